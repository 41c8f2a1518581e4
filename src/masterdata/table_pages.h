#pragma once
// Pages of the table forms: one live query a page with its table label, the columns it edits,
// how new rows take their code, which rows may be deleted, a code typed by hand, and the rows of
// a detail table that follow the current row (payment days, unit conversions). The
// administrative, the catalogue and the adoption tables use them.

#include "platform/db/dataset.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

// One column edited on a page.
struct CampoPagina {
    // Data: stored "yyyymmdd"; Immagine: a picture's name inside the photo folder, shown beside
    enum class Tipo { Testo, Intero, Decimale, Voci, Codici, Flag, File, Data, Immagine };
    QString colonna;
    QString etichetta;
    Tipo tipo = Tipo::Testo;
    QStringList voci;      // Voci: the item texts, stored as their position
    QStringList sqlCodici; // Codici: "SELECT code, text ..." of the list, refilled when the page is shown
    bool solaLettura = false;
    bool codiciTesto = false; // Codici: the codes are texts
    bool voceVuota = false;   // Codici: an empty first entry (no code)
    bool zeroSeVuoto = false; // Voci: no entry shown stores 0
    QString disabilitatoDa;   // a Flag column: while it is ticked this field is disabled and stored as 0
    QString dopo;             // a text after the editor ("%")
    QString suggerimento;     // the editor's hint
    QString testoBottone;     // Immagine: the caption of the button that chooses the picture
    bool immagineIlleggibileSegnalata = false; // Immagine: a picture that cannot be read is reported
    // Codici: a code must be chosen before the row is saved; when the list has no entry, the
    // message names this page (the table to fill first).
    QString obbligatorioDa;
};

// Building blocks of the page definitions.
namespace pagine
{
// A field of a column with its label and type.
CampoPagina campo(const char *colonna, const char *etichetta,
                  CampoPagina::Tipo tipo = CampoPagina::Tipo::Testo);
// The row's CODICE, shown read-only.
CampoPagina codiceSistema(const char *etichetta = "Codice :");
} // namespace pagine

struct DefinizionePagina {
    QString titolo;             // page caption
    QString tabella;            // table written
    QStringList sql;            // the page's query
    QString etichetta;          // "Tabella : ..."
    bool codiceGenerato = true; // new rows take GENERA_CODICE of the table, retried on a duplicate
    QList<CampoPagina> campi;
    QString nomeQuery; // the live query's name; empty: "Q_" + table
    QStringList colonneGriglia;
    QStringList titoliGriglia; // headings of colonneGriglia, in order; empty: the column names
    QString colonnaColore;     // rows painted in the colour this column stores (not 0), see COLORE_RGB
    std::function<void(db::DataSet &)> nuovaRiga;      // defaults of a new row
    std::function<void(db::DataSet &)> primaDiSalvare; // before every post
    std::function<void(db::DataSet &)> dopoSalva;      // after every post
    bool ricaricaDopoSalva = false;                    // the rows are read again after each post
    // Deletion: why the current row may not be deleted (empty: it may).
    std::function<QString(db::DataSet &)> rifiutoEliminazione;
    // The code may be typed over the shown one (a double click on it). A typed code is kept as
    // typed: a duplicate is reported with messaggioCodiceDuplicato ("%1": the code), never
    // replaced by a fresh one. With invioSalvaCodice, Enter in the code also posts the row.
    bool codiceManuale = false;
    bool invioSalvaCodice = false;
    QString messaggioCodiceDuplicato;
    // A detail page: its query names :CODICE, the master's current code, and colonnaLegame
    // takes that code before a row is posted.
    QString colonnaLegame;
    std::shared_ptr<const DefinizionePagina> dettaglio;
};

// The live query of a page.
class PaginaTabella : public QObject
{
    Q_OBJECT
  public:
    explicit PaginaTabella(const DefinizionePagina &definizione, QObject *parent = nullptr);

    const DefinizionePagina &DEFINIZIONE() const { return m_definizione; }
    db::Query Q_TABELLA;

    // The master's current code (a detail page).
    QVariant CODICE_MASTER;

    void APRI();
    bool IN_MODIFICA() const;
    bool HA_RIGA();
    // A new row in edit; none on a detail page without the master's row.
    void NUOVO();
    // Writes the values (column -> value) into the row (editing it first) and posts it; false,
    // with the row still in edit, when a code typed by hand is already used (reported).
    bool SALVA(const QVariantMap &valori);
    // Deletes the current row; false when there is none, it is being edited, or the page's rule
    // refuses it (the refusal is reported).
    bool ELIMINA();
    void ANNULLA();
    // The code typed by hand for the current row (put in edit first).
    void IMPOSTA_CODICE(int codice);

  private:
    DefinizionePagina m_definizione;
    bool m_codiceManuale = false;
};

// Pictures of the tables are stored by name inside the photo folder LINK_FOTO: a chosen file
// inside that folder keeps the path after it ("\" or "/"), any other keeps its whole path.
QString NOME_IMMAGINE_RELATIVO(const QString &fileScelto);
// The file of a stored picture name; empty when there is none or it does not exist.
QString FILE_IMMAGINE(const QString &nome);
// A stored colour (red in the low byte, blue in the third) as 0xRRGGBB; -1 for 0, for an empty
// value and for the system colours (negative), which are not painted.
int COLORE_RGB(const QVariant &colore);

// A rule of deletion shared by lookup tables: row 0 is never deleted, nor a row whose code the
// column colonnaUso of tabellaUso still holds (messaggioUso). An empty tabellaUso checks row 0 only.
std::function<QString(db::DataSet &)> RIFIUTA_RIGA_ZERO_O_USATA(const QString &tabellaUso = {},
                                                                const QString &colonnaUso = {},
                                                                const QString &messaggioUso = {});

// The pages of TFRM_TABELLE_A.
DefinizionePagina PAGINA_PAGAMENTI();
DefinizionePagina PAGINA_IVA();
DefinizionePagina PAGINA_NAZIONI();
DefinizionePagina PAGINA_UNITAMISURA();
DefinizionePagina PAGINA_TIPIDOC();
DefinizionePagina PAGINA_MONETE();
DefinizionePagina PAGINA_TIPOANAGRAFICA();
DefinizionePagina PAGINA_SCADENZIARIO_TIPO();
DefinizionePagina PAGINA_ZONE();
// The pages of TFRM_TABELLE_A, in their order.
QList<DefinizionePagina> tablePagesAdministrative();

// "Aggiorna schedario prodotti": every article with the VAT code da gets the code a; returns
// the articles moved.
int AGGIORNA_IVA_ARTICOLI(int da, int a);
