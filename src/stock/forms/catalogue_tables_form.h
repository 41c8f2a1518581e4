#pragma once
// TFRM_TABELLE ("Gestione tabelle collegate"): article categories, publishers, article
// subcategories and customer subcategories, with the links between them.

#include <QDialog>
#include <memory>

class QComboBox;
class QLabel;
class QLineEdit;
class QListWidget;
class QTableView;
class QWidget;
class TablePage;
struct DISTRIBUTORE_MARCA;
namespace griglia
{
template <typename Riga> class ModelloGriglia;
}
namespace Ui
{
class TFRM_TABELLE;
}

class TFRM_TABELLE : public QDialog
{
    Q_OBJECT

  public:
    explicit TFRM_TABELLE(QWidget *parent = nullptr);
    ~TFRM_TABELLE() override;

    // The page of a table (TB_CATEGORIA, TB_MARCA, TB_SUBCATEG, TB_SUBCATEGCLI).
    TablePage *PAGINA(const QString &tabella) const;
    // Shows the page at a position of the button list.
    void MOSTRA_PAGINA(int indice);

  public slots:
    void ESEGUI_TRASFORMAClick();
    void TROVA_MARCA(const QString &testo);
    void IMPOSTA_DATA_INVENTARIOClick();
    void CALCOLA_SCONTIClick();
    // Installation 1041, double click on the EAN label: publishers from the barcodes.
    void L_EANDblClick();

  protected:
    void done(int risultato) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    void categoriaCambiata();
    void marcaCambiata();
    void creaCategorie(TablePage *p);
    void creaMarche(TablePage *p);
    void creaSottocategorie(TablePage *p);
    void creaSottocategorieClienti(TablePage *p);
    void caricaCollegamentiClienti();
    int codice(TablePage *p) const;

    std::unique_ptr<Ui::TFRM_TABELLE> ui;
    QList<TablePage *> m_pagine;
    QLabel *m_totale = nullptr;
    QListWidget *m_collegate = nullptr;
    QWidget *m_trasforma = nullptr;
    QComboBox *m_destinazione = nullptr;
    QTableView *m_distributori = nullptr;
    griglia::ModelloGriglia<DISTRIBUTORE_MARCA> *m_righeDistributori = nullptr;
    QLabel *m_ean = nullptr;
    QListWidget *m_collegateSotto = nullptr;
    QComboBox *m_tipoCliente = nullptr;
    QListWidget *m_collegateClienti = nullptr;
    QLineEdit *m_traduzioni[3] = {nullptr, nullptr, nullptr};
};
