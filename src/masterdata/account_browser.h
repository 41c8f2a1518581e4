#pragma once
// The account browser's logic: the search of one account kind by name, street, province,
// locality and category (typed text bound and matched literally), the calculated columns of a
// listed account, the print programs offered, the account list spreadsheet and the Word letter.

#include "core/records/records.h"
#include "platform/db/dataset.h"

#include <QHash>
#include <QString>
#include <QStringList>
#include <QVector>

namespace db
{
class Database;
}

// The search inputs.
struct RICERCA_ANAGRAFICA {
    QString TIPO;            // kind letter
    bool SOLO_ATTIVE = true; // "Solo ATTIVE": archived accounts left out
    bool AVANZATA = false;   // advanced layout: name, surname and first name apart
    QString RAGSOC;
    QString NOME;
    QString COGNOME;
    QString VIA;
    QString PROVINCIA; // empty or "(Nessuno)": any
    QString LOCALITA;  // empty or "(Nessuno)": any
    int CATEGORIA = 0; // 0: any
};

// Rebuilds and opens the list query (Q_ANAGRAFICHE) for the inputs.
void CERCA_ANAGRAFICHE_ELENCO(db::Query &query, const RICERCA_ANAGRAFICA &ricerca);

// The calculated columns of one listed account.
struct CAMPI_ANAGRAFICA {
    QString S_RAGSOC;
    QString I_FISCMERCE;
    QString I_FISCVIA;
    QString I_DESTMERCE;
    QString ST_PRINCIPALE;
    double QTA_ORDINATA = 0;
};

// The text columns of row riga of the list (no query).
CAMPI_ANAGRAFICA CAMPI_TESTO_ANAGRAFICA(db::DataSet &elenco, int riga);
// "Principale", the principal's name and locality for a goods destination, else empty.
QString STATO_PRINCIPALE(db::Database &db, int codice);

// The calculated columns of the rows of one search, each computed when first asked for and
// kept until the next search (clear()).
class CAMPI_CALCOLATI_ANAGRAFICHE
{
  public:
    const CAMPI_ANAGRAFICA &riga(db::Database &db, db::DataSet &elenco, int riga);
    void clear() { m_righe.clear(); }

  private:
    QHash<int, CAMPI_ANAGRAFICA> m_righe;
};

// --- Print window -------------------------------------------------------------------------

// How the arguments of a print program are made.
enum class ARGOMENTI_STAMPA { Elenco, Codice, Saggi, Iva, Deposito, Nessuno };

struct VOCE_STAMPA {
    QString TESTO;
    QString PROGRAMMA; // empty: the deliveries print form of the account
    ARGOMENTI_STAMPA ARGOMENTI = ARGOMENTI_STAMPA::Nessuno;
};

// The entries of the print window for the kind: each listed only when its program is there.
QVector<VOCE_STAMPA> VOCI_STAMPA_ANAGRAFICHE(const QString &tipo);
// The program the entry runs (the labels program of some installations) and its arguments.
QString PROGRAMMA_STAMPA(const VOCE_STAMPA &voce);
QStringList ARGOMENTI_VOCE_STAMPA(const VOCE_STAMPA &voce, const QString &tipo, const QString &categoria,
                                  const QString &provincia, const QString &localita, int codice);

// --- Export and letter --------------------------------------------------------------------

// The file of the account list spreadsheet of a kind.
QString FILE_ELENCO_ANAGRAFICHE(const QString &tipo);
// Writes name, telephone and e-mail of every row of the list; false (with the reason) when the
// file cannot be written.
bool ESPORTA_ELENCO_ANAGRAFICHE(db::DataSet &elenco, const QString &tipo, const QString &file,
                                QString &errore);

// The Word letter of an account, with the address of the schools where it teaches or its own;
// returns the letters written (none when the account query finds no row). conRigaVuota adds the
// column NN, a blank line to fill in by hand.
int LETTERA_ANAGRAFICA(int codice, bool indirizzoScuola, bool conRigaVuota = false);

// The browser's commands whose forms belong to other parts of the program. Their openers read
// the account from ANAGRAFICA_CORRENTE (and the book from CODICE_LIBRO_CORRENTE); until one is
// registered the browser shows the command disabled.
namespace ComandiAnagrafica
{
inline const QString FATTURE_MOVIMENTI = QStringLiteral("Fatture/Movimenti");          // ledger, modal
inline const QString DOCUMENTI_VARI = QStringLiteral("Documenti vari");                // other documents
inline const QString NUOVO_DOCUMENTO = QStringLiteral("Nuovo Documento");              // document chooser
inline const QString SCHEDARIO_CLIENTE = QStringLiteral("Schedario del cliente");      // movements, mode 1
inline const QString GENERA_ORDINE = QStringLiteral("Gener.ordine");                   // automatic order
inline const QString GENERAZIONE_RESE = QStringLiteral("Generazione automatica RESE"); // automatic returns
inline const QString DOCUMENTI_ALLEGATI = QStringLiteral("Documenti Allegati");        // linked files
inline const QString SITUAZIONE_PRENOTAZIONI =
    QStringLiteral("Situazione Prenotazioni"); // booking situation, mode 2
inline const QString STAMPA_CONSEGNATO = QStringLiteral("6   - Stampa Consegnato"); // deliveries print
inline const QString SITUAZIONE_PRENOT_CLASSI =
    QStringLiteral("Situazione Prenot./Classi"); // per-title adoptions
} // namespace ComandiAnagrafica
