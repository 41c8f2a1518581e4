#pragma once
// The cash book (TB_MOVIMENTI): the entry that registers the payment of an accounting card,
// inserted from the card, refreshed from it, or deleted when the card is no longer paid.
//
// Keys of these tables, whose names mislead:
//   TB_MOVIMENTI.CODICE         the cash-book entry
//   TB_MOVIMENTI.COD_MOVIMENTO  the document (TB_DOCUMENTI.CODICE), not a line of TB_MOVIMENTO
//   TB_MOVIMENTI.COD_SCHEDARIO  the accounting card (TB_SCHEDARIO.CODICE)
//   TB_SCHEDARIO.COD_PRIMANOTA, TB_SCADENZIARIO.COD_PRIMANOTA  the entry (TB_MOVIMENTI.CODICE)
//   TB_SCADENZIARIO.COD_DOCUMENTO  the accounting card (TB_SCHEDARIO.CODICE), not the document

#include "platform/db/dataset.h"

#include <QObject>
#include <QString>
#include <QVariantMap>
#include <functional>

namespace contabilita
{

inline const QString MSG_REGISTRAZIONE_CANCELLATA = QStringLiteral("REGISTRAZIONE PRIMA NOTA CANCELLATE");
inline const QString DOMANDA_ELIMINA_REGISTRAZIONE =
    QStringLiteral("Vuoi eliminare la registrazione di prima nota ?");
inline const QString TABELLA_SCHEDARIO = QStringLiteral("TB_SCHEDARIO");

// What a caller asks of the cash book: the public fields of the registration window.
struct RichiestaPrimaNota {
    int CODICE_SCHEDA_CONTABILE = 0;
    QString TABELLA_PROVENIENZA;       // "TB_SCHEDARIO": the entry code is written into the card
    int CODICE_DOCUMENTO = 0;          // not written: the entry takes the card's document
    int NUMERO_RATA = 0;               // ORDINE of the entry
    int CODICE_REGISTRAZIONE = 0;      // the entry to work on; none (0, -1): a new one
    int VERSO = 0;                     // FLAG_EU: 2 money received, 1 money paid out; 0 leaves it
    bool REGISTRAZIONE_PAGATA = false; // false: the entry named is deleted
    double IMPORTO_REGISTRAZIONE = 0;  // 0: the card's totals
    QString DATA_REGISTRAZIONE;        // stored-date text "yyyymmdd"
};

// The direction of a card's payment by its side: 2 for "Avere" (1), 1 for "Dare" (3), else 0.
int versoDaDareAvere(int dareAvere);

// Deletes a cash-book entry and clears every pointer to it (the cards' and the due dates'
// COD_PRIMANOTA), in one transaction. With scheda above 0, only an entry of that card is deleted
// (codes are reissued: a stale pointer must not delete another card's payment). True when an
// entry was deleted.
bool ELIMINA_REGISTRAZIONE_PRIMANOTA(int registrazione, int scheda);

// The registration of one card's payment, as the window works it.
class RegistrazionePrimaNota : public QObject
{
    Q_OBJECT
  public:
    explicit RegistrazionePrimaNota(QObject *parent = nullptr);

    RichiestaPrimaNota richiesta;

    // The card (read only) and the entry being worked on.
    db::Query Q_SCHEDARIO;
    db::Query Q_MOVIMENTI;

    enum class Esito { Nuova, Cancellata, Aggiornata, Mostrata };
    // What the window does on show: the entry named is deleted (not paid), refreshed from the
    // card (paid, SQLite and ODBC archives) or shown; a code that names no entry of the card
    // starts a new one, which the user saves.
    Esito APRI();
    // A new entry from the card, with the cost centre and the account chosen (empty, 0: none).
    void NUOVA(const QString &centroCosto = QString(), int conto = 0);
    bool IN_MODIFICA() const;
    // Writes the typed values (column -> value) and posts the entry; a card source also takes the
    // entry code into its COD_PRIMANOTA, in the same transaction. The entry code is left in
    // richiesta.CODICE_REGISTRAZIONE.
    void SALVA(const QVariantMap &valori = {});
    void ANNULLA();
    // Deletes the current entry (after the caller's confirmation) with its pointers.
    void ELIMINA();

  private:
    void caricaScheda();
    void importi(double &imponibile, double &iva);
};

// The caller's side of a registration: the program shows the window (the service
// confermaPrimaNota), where the user checks and saves the entry; without a window (tests, batch)
// the entry is saved as proposed. Returns the entry code afterwards (0 when deleted or not saved).
int ESEGUI_REGISTRAZIONE_PRIMANOTA(const RichiestaPrimaNota &richiesta);
// Without a window: opens as the window does and saves a new or refreshed entry.
int REGISTRA_SENZA_FINESTRA(const RichiestaPrimaNota &richiesta);

} // namespace contabilita
