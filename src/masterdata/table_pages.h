#pragma once
// Pages of the table forms: one live query a page with its table label, the columns it edits,
// how new rows take their code, and the rows of a detail table that follow the current row
// (payment days, unit conversions). The administrative and the catalogue tables use them.

#include "platform/db/dataset.h"

#include <QObject>
#include <QStringList>
#include <functional>
#include <memory>

// One column edited on a page.
struct CampoPagina {
    enum class Tipo { Testo, Intero, Decimale, Voci, Codici, Flag, File, Data }; // Data: stored "yyyymmdd"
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
};

struct DefinizionePagina {
    QString titolo;             // page caption
    QString tabella;            // table written
    QStringList sql;            // the page's query
    QString etichetta;          // "Tabella : ..."
    bool codiceGenerato = true; // new rows take GENERA_CODICE of the table, retried on a duplicate
    QList<CampoPagina> campi;
    QStringList colonneGriglia;
    std::function<void(db::DataSet &)> nuovaRiga;      // defaults of a new row
    std::function<void(db::DataSet &)> primaDiSalvare; // before every post
    std::function<void(db::DataSet &)> dopoSalva;      // after every post
    bool ricaricaDopoSalva = false;                    // the rows are read again after each post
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
    void NUOVO();
    // Writes the values (column -> value) into the row (editing it first) and posts it.
    void SALVA(const QVariantMap &valori);
    void ELIMINA();
    void ANNULLA();

  private:
    DefinizionePagina m_definizione;
};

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
