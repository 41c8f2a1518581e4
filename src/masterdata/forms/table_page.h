#pragma once
// A page of a table form: a read-only grid of the rows, an editor per column and the navigator
// "&Salva", "&Elimina", "&Annulla", "&Nuovo". Typing in an editor puts the row in edit; moving
// to another row, or "&Nuovo", posts the row in edit first and stays on it when that fails.

#include "masterdata/table_pages.h"

#include <QHash>
#include <QWidget>
#include <functional>

namespace db
{
class DataSetModel;
}
class QFormLayout;
class QHBoxLayout;
class QLineEdit;
class QTableView;
class QVBoxLayout;

class TablePage : public QWidget
{
    Q_OBJECT
  public:
    // How a picture is chosen (tests answer without a dialog); none: the file dialog.
    using SceltaImmagine = std::function<QString(QWidget *padre, const QString &cartella)>;
    static void IMPOSTA_SCELTA_IMMAGINE(SceltaImmagine scelta);

    TablePage(const DefinizionePagina &definizione, QWidget *parent = nullptr);

    PaginaTabella &PAGINA() const { return *m_pagina; }
    QWidget *EDITORE(const QString &colonna) const { return m_editori.value(colonna); }
    QTableView *GRIGLIA() const { return m_griglia; }
    // The row shown is no longer stored and is shown empty: the query's current row is another.
    bool RIGA_VUOTA() const { return m_rigaVuota; }
    // The code typed by hand (a page whose code may be typed; hidden until the code is
    // double-clicked), else nullptr.
    QLineEdit *EDIT_CODICE() const { return m_editCodice; }
    // The page of the detail rows (nullptr when the page has none).
    TablePage *DETTAGLIO() const { return m_dettaglio; }
    // Where a form adds its own widgets under the page's fields.
    QVBoxLayout *AREA() const { return m_area; }
    // Before the page is left: a row in edit here or in the detail asks "Salvare le modifiche?";
    // Sì saves it, No drops it. False when the page must stay (Annulla, or a save refused).
    bool LASCIA();

  public slots:
    // Showing the page (re)opens its query and refills its lists.
    void MOSTRA_PAGINA();
    void SB_SALVAClick();
    void SB_ELIMINAClick();
    void SB_ANNULLAClick();
    void SB_NUOVOClick();

    // Shows the current row of the page's query in the editors (after it was moved from outside).
    void MOSTRA_RIGA();

  signals:
    // The current row changed (or was read again).
    void rigaCambiata();

  protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    QHBoxLayout *creaNavigatore();
    void creaGriglia(const DefinizionePagina &definizione);
    QFormLayout *creaCampi(const DefinizionePagina &definizione);
    QWidget *creaEditore(const CampoPagina &c);
    QWidget *creaEditoreFile(const CampoPagina &c);
    QWidget *creaEditoreImmagine(const CampoPagina &c);
    void mostraRiga();
    void applicaRegole();
    QVariantMap valori() const;
    bool salva();
    // The row shown no longer stored: shown empty, none other in its place.
    void svuotaRiga();
    void entraInModifica();
    void creaEditCodice(QLineEdit *codice);
    void applicaCodice();
    void selezionaRigaCorrente();
    void mostraImmagine(const CampoPagina &c);
    void scegliImmagine(const CampoPagina &c);

    PaginaTabella *m_pagina;
    db::DataSetModel *m_modello;
    QTableView *m_griglia;
    QHash<QString, QWidget *> m_editori;
    TablePage *m_dettaglio = nullptr;
    QVBoxLayout *m_area = nullptr;
    QLineEdit *m_editCodice = nullptr;
    bool m_codiceDigitato = false;
    bool m_caricamento = false;
    bool m_selezionando = false;
    bool m_rigaVuota = false; // the row shown is no longer stored: no fields shown
};
