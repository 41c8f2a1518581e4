#pragma once
// TFRM_TABELLE_A: the administrative tables, one page a table.

#include <QDialog>
#include <memory>

class QComboBox;
class TablePage;
namespace Ui
{
class TFRM_TABELLE_A;
}

class TFRM_TABELLE_A : public QDialog
{
    Q_OBJECT

  public:
    explicit TFRM_TABELLE_A(QWidget *parent = nullptr);
    ~TFRM_TABELLE_A() override;

    // 0: the payments page; 3: the nations page; otherwise the first page.
    int PAGINA_INIZIALE = -1;
    // The page of a table (nullptr when the form has none).
    TablePage *PAGINA(const QString &tabella) const;

  protected:
    void showEvent(QShowEvent *evento) override;
    void done(int risultato) override;

  private:
    void mostraPagina(int indice);
    void aggiungiAvanzate(TablePage *iva);

    std::unique_ptr<Ui::TFRM_TABELLE_A> ui;
    QList<TablePage *> m_pagine;
    bool m_mostrato = false;
    // The page shown last, left only once its unsaved row is saved or dropped.
    int m_paginaCorrente = -1;
    bool m_ritorno = false;
    QComboBox *m_nuovaIva = nullptr;
};
