#pragma once
// Pages of the table forms: one live query a page with its table label, the columns it edits
// and how new rows take their code. The administrative tables use them; further pages are
// added to the list of tablePagesAdministrative().

#include "platform/db/dataset.h"

#include <QObject>
#include <QStringList>
#include <functional>

// One column edited on a page.
struct CampoPagina {
    enum class Tipo { Testo, Intero, Decimale, Voci, Codici, Flag };
    QString colonna;
    QString etichetta;
    Tipo tipo = Tipo::Testo;
    QStringList voci;       // Voci: the item texts, stored as their position
    QStringList sqlCodici;  // Codici: "SELECT code, text ..." of the list, refilled when the page is shown
    bool solaLettura = false;
};

struct DefinizionePagina {
    QString titolo;     // page caption
    QString tabella;    // table written
    QStringList sql;    // the page's query
    QString etichetta;  // "Tabella : ..."
    bool codiceGenerato = true; // new rows take GENERA_CODICE of the table, retried on a duplicate
    QList<CampoPagina> campi;
    QStringList colonneGriglia;
    std::function<void(db::DataSet &)> nuovaRiga; // defaults of a new row
};

// The live query of a page.
class PaginaTabella : public QObject
{
    Q_OBJECT
public:
    explicit PaginaTabella(const DefinizionePagina &definizione, QObject *parent = nullptr);

    const DefinizionePagina &DEFINIZIONE() const { return m_definizione; }
    db::Query Q_TABELLA;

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

// "Elenco &Nazioni".
DefinizionePagina PAGINA_NAZIONI();
// The pages of TFRM_TABELLE_A, in their order.
QList<DefinizionePagina> tablePagesAdministrative();
