#pragma once
// The due dates of an account card (TB_SCADENZIARIO): one row per instalment of the card's
// payment term, regenerated from scratch unless one of them was presented to the bank.

#include <QDate>
#include <QList>
#include <QString>
#include <QVariant>
#include <optional>

namespace contabilita
{

inline const QString MSG_SCADENZE_PRESENTATE =
    QStringLiteral("Le scadenze non sono modificabili perhè già presentate in Banca");

// Whether a card's due dates may be regenerated: Libere; kept because one is paid (Pagate), or
// because only presented ones hold them (Presentate).
enum class ScadenzeBloccate { Libere, Presentate, Pagate };

// Regenerates the due dates of the card in one transaction (joining the caller's) and returns
// the number of instalment days of its term: 0 when refused (the message is shown once the
// outermost transaction has ended) or when a single due date was written without a term.
// kind: the party kind "C" or "F". The term's collection charges are the document's own (its save
// stores them), already in the card's totals. The card's row is locked first (the payment store's
// lock); a due date paid or presented keeps them all as they are (MSG_SCADENZE_PAGATE(), or
// MSG_SCADENZE_PRESENTATE when only presented ones hold them).
int GENERAZIONE_SCADENZE(const QString &tipoAnagrafica, int scheda);
// The same inside a transaction the caller holds and ends, showing the messages afterwards
// (the posting of a document). With bloccate, the caller learns why nothing was regenerated and
// tells the user itself (no message here).
int generaScadenzeNellaTransazione(const QString &tipoAnagrafica, int scheda,
                                   ScadenzeBloccate *bloccate = nullptr);
// The message of due dates kept because one is paid: where to update them in this installation,
// or for a card paid as a whole (scheda, 0: none), from the accounting card.
const QString &MSG_SCADENZE_PAGATE(int scheda = 0);

// After a document's VAT chargeability (ESIGIBILITAIVA) changed, inside the caller's transaction:
// the due dates of its card follow the split payment again, unless one of them is presented or
// paid or the card's amounts are locked; then the user is told that they no longer follow it (the
// caller keeps the messages until its transaction has ended). Nothing for a document without a
// card.
void scadenzeDopoEsigibilita(int documento);
inline const QString MSG_SCADENZE_SENZA_SCISSIONE =
    QStringLiteral("Le scadenze del documento n° %1 non seguono più la scissione dei pagamenti: sono già "
                   "pagate o presentate, o gli importi sono bloccati. Aggiornarle dalla scheda contabile.");

// A payment term as the due dates take it: its kind, days (ascending) and charges.
struct TerminePagamento {
    QString tipoScadenza;
    int giorniSuccessivi = 0;
    bool riba = false;
    bool senzaSpese = false;
    bool primaRataIva = false;
    double speseIncasso = 0;
    QList<int> giorni;
};
// The columns of a term for a read that joins it as TB_PAGAMENTI (its days in one column), and
// the term from their values in that order (no term: the values are null).
QString colonneTermine();
TerminePagamento termineDaColonne(const QVariantList &valori);

// A card just written in the caller's transaction, as the generator would read it back, with its
// party's bank and rounding flag (conAnagrafica false: the party does not exist).
struct SchedaCreata {
    QDate dataMovimento;
    QDate ricevimento; // RICEVIMENTO_DATA, when the card was created with one
    bool pa = false;   // the document's FLAG_PA
    double iva = 0;
    double imponibile = 0;
    double arrotondamento = 0;
    double cauzione = 0;
    double reso = 0;
    int documento = 0;
    int anagrafica = 0;
    int pagamento = 0;
    bool conAnagrafica = false;
    QString ccBanca;
    QVariant codBanca;
    int flagArrotondamento = 0;
    std::optional<TerminePagamento> termine; // the term of pagamento, when read already
};
// The due dates of such a card: written without reading it back, and with no earlier rows to
// check or replace (a card created in this transaction has none).
int generaScadenzeSchedaCreata(const QString &tipoAnagrafica, int scheda, const SchedaCreata &c);

// The amount a card's due dates spread: taxable less withholding, with the carried-rounding
// adjustment (1118: and the containers), plus the VAT unless split payment.
double importoDovuto(int scheda);

// The start date of a term's days: "DF" the card's date, "FM" the end of its month (1116: of the
// even month after an odd one), "RF" the date of receipt; invalid for any other kind.
QDate inizioScadenze(const QString &tipoScadenza, const QDate &dataMovimento, const QDate &ricevimento);
// A due date: start + days − 1 (0 days: the start date), the month-end rule for "FM", then the
// days after it.
QDate dataScadenza(const QString &tipoScadenza, const QDate &inizio, int giorni, int giorniSuccessivi);

} // namespace contabilita
