#pragma once
// The payment store: the only code that changes a card's paid state (TB_SCHEDARIO.PAGATO), its due
// dates' (TB_SCADENZIARIO.STATO), their pointers to the cash book (COD_PRIMANOTA) and the card's
// cash-book entries. A payment is money registered once in the cash book. A card is paid either as
// a whole (its own entry, source "TB_SCHEDARIO") or due date by due date (each instalment its own
// entry), never both. In the single-due-date installations a card whose due dates are exactly one,
// not presented (or none), is paid as a whole and its due date is the same payment: both ticks
// move together and both name the one entry.
//
// Every operation runs in one transaction (joined to the caller's) that first locks the card's row,
// then reads its due dates and entries with locking reads, and decides from them, never from what a
// window read earlier. The order is always the card, its due dates, the entries; every regeneration
// of a card's due dates takes the same lock first (bloccaScheda). The operations are what the user
// did: an operation that changes a tick names the state the window showed, and is refused when the
// stored state is no longer that one (nothing written).

#include "accounts/cash_book.h"
#include "accounts/due_dates.h"
#include "platform/db/database.h"

#include <QDate>
#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <optional>

namespace contabilita
{

inline const QString MSG_STATO_PAGAMENTO_CAMBIATO =
    QStringLiteral("Lo stato di pagamento è stato cambiato da un'altra postazione: i dati sono stati "
                   "ricaricati. Controllare e salvare di nuovo.");
inline const QString MSG_SCADENZA_NON_PAGATA =
    QStringLiteral("La scadenza non risulta più pagata: il pagamento non viene registrato.");
inline const QString MSG_SCHEDA_NON_PAGATA =
    QStringLiteral("La scheda non risulta più pagata: il pagamento non viene registrato.");
inline const QString MSG_SCHEDA_NON_ESISTE =
    QStringLiteral("La scheda non esiste più: il pagamento non viene registrato.");
inline const QString MSG_SCHEDA_NON_ESISTE_MODIFICHE =
    QStringLiteral("La scheda non esiste più: le modifiche non vengono salvate.");
inline const QString MSG_SCADENZA_NON_ESISTE =
    QStringLiteral("La scadenza non esiste più: il pagamento non viene registrato.");
// One line of the entries of the card that no pointer names (number, day, amount).
inline const QString MSG_GIA_IN_PRIMA_NOTA =
    QStringLiteral("Già in prima nota per questa scheda: n. %1 del %2, € %3");
// An unpay that deletes no entry while the card has entries no pointer names (their lines after).
inline const QString MSG_VOCI_NON_COLLEGATE =
    QStringLiteral("Nessuna registrazione di prima nota eliminata: la scheda ne ha che nessun pagamento "
                   "nomina; eliminarle dalla prima nota se non sono più valide.");
// A cancelled cash-book window, or its "&Elimina": where the payment can be registered later (the
// card's own tick; a due date paid without its entry; the due dates a card's whole entry left
// unpaid; a card paid as a whole without due dates, where only "&Nuova" registers).
inline const QString MSG_NON_REGISTRATO_SCHEDA =
    QStringLiteral("Il pagamento non è registrato in prima nota. Per registrarlo: sulla scheda contabile "
                   "togliere \"Pagato\" e salvare, poi rimetterlo e salvare di nuovo.");
inline const QString MSG_NON_REGISTRATO_SCADENZA =
    QStringLiteral("Il pagamento non è registrato in prima nota. Per registrarlo: nello scadenziario segnare "
                   "la scadenza non pagata e salvare, poi di nuovo pagata e salvare.");
inline const QString MSG_NON_REGISTRATO_RATE =
    QStringLiteral("Il pagamento non è registrato in prima nota. Per registrarlo: nello scadenziario segnare "
                   "pagate le scadenze non pagate e salvare.");
inline const QString MSG_NON_REGISTRATO_NUOVA =
    QStringLiteral("Il pagamento non è registrato in prima nota. La scheda non ha scadenze: per registrarlo "
                   "usare \"Nuova\" nella finestra di registrazione in prima nota della scheda.");
inline const QString MSG_NON_REGISTRATO_FUORI =
    QStringLiteral("Il pagamento non è registrato in prima nota e in questa installazione nessuna finestra "
                   "lo registra: resta fuori dalla prima nota.");
// Due dates kept by a regeneration because one is paid or presented.
inline const QString MSG_SCADENZE_DA_SCADENZIARIO =
    QStringLiteral("Scadenze già pagate o presentate: aggiornarle dallo scadenziario.");
inline const QString MSG_SCADENZE_DA_SCHEDA =
    QStringLiteral("Scadenze già pagate o presentate: aggiornarle dalla scheda contabile.");
inline const QString MSG_SCADENZE_FATTURA_DA_SCADENZIARIO =
    QStringLiteral("Scadenze della fattura n° %1 già pagate o presentate: aggiornarle dallo scadenziario.");
inline const QString MSG_SCADENZE_FATTURA_DA_SCHEDA = QStringLiteral(
    "Scadenze della fattura n° %1 già pagate o presentate: aggiornarle dalla scheda contabile.");
// A due date of a card paid as a whole changed on its own (its entry's number).
inline const QString MSG_SCHEDA_PAGATA_PER_INTERO =
    QStringLiteral("La scheda è pagata per intero (registrazione n. %1): per cambiare le scadenze toglierne "
                   "prima il pagamento dalla scheda contabile.");
// The card's untick that deleted its whole entry where the card's tick registers nothing itself;
// for a card without due dates, only "&Nuova" registers the payment again.
inline const QString MSG_PAGAMENTO_DA_SCADENZIARIO =
    QStringLiteral("Registrazione di prima nota n. %1 eliminata e scadenze segnate non pagate: se il "
                   "pagamento è stato ricevuto, registrarlo ora scadenza per scadenza nello scadenziario.");
inline const QString MSG_PAGAMENTO_DA_NUOVA =
    QStringLiteral("Registrazione di prima nota n. %1 eliminata: la scheda non ha scadenze; se il pagamento "
                   "è stato ricevuto, registrarlo con \"Nuova\" nella finestra di registrazione in prima "
                   "nota della scheda.");
// A due date paid by an entry of its own, kept when the card's whole entry is deleted.
inline const QString MSG_SCADENZA_RESTA_PAGATA =
    QStringLiteral("La scadenza di € %1 resta pagata dalla sua registrazione di prima nota n. %2.");
inline const QString MSG_IMPORTO_SCADENZA_PAGATA =
    QStringLiteral("La scadenza è pagata: per cambiarne l'importo toglierne prima il pagamento e salvare.");

// The refusal of a tick changed against a state no longer stored (MSG_STATO_PAGAMENTO_CAMBIATO).
bool statoPagamentoCambiato(const db::DbError &e);

// Installations where a card with a single due date is one payment with it (card and due date
// tick together and name the same entry).
bool SCADENZA_UNICA_CON_PRIMANOTA(int installazione);

// A due date of the card as the store reads it.
struct ScadenzaPagamento {
    int ORDINE = 0;
    bool STATO = false;
    bool FLAG_PRESENTATO = false;
    int COD_PRIMANOTA = 0;
    double IMPORTO = 0;
};
// A live entry of the card (TB_MOVIMENTI.COD_SCHEDARIO the card).
struct VoceScheda {
    int CODICE = 0;
    QDate MOV_DATA;
    double importo = 0; // taxable + VAT
    QString TB_PROVENIENZA;
};

// A card's payments as stored, read under the card's lock.
struct PagamentiScheda {
    int scheda = 0;
    bool esiste = false;
    bool PAGATO = false;
    int COD_PRIMANOTA = 0;
    int COD_DOCUMENTO = 0;
    bool singola = false; // a single-due-date installation
    // Card and due date are one payment: a single-due-date installation, and the card has one due
    // date, not presented, or none (or one, whatever its state, that the card's whole entry pays).
    bool unica = false;
    QList<ScadenzaPagamento> scadenze; // the card's own rows, by ORDINE
    QList<VoceScheda> voci;

    const ScadenzaPagamento *scadenza(int ordine) const;
    const VoceScheda *voce(int codice) const; // a live entry of this card, else nullptr
    // The entry that pays the card as a whole (0: none), read from the entries, never from how
    // many due dates there are: the card's own entry with source "TB_SCHEDARIO"; in a
    // single-due-date installation with at most one due date, also the entry the card or that due
    // date names, whatever its source. While it is live every due date of the card is paid by it.
    int voceIntera() const;
    // The due date's own live entry (0: none).
    int voceScadenza(int ordine) const;
    // A live entry named by one of the due dates (0: none).
    int voceDiUnaScadenza() const;
    // The card's live entries that no pointer names, or that only the card names without being
    // its whole payment (an instalment's entry written there by an older program).
    QList<VoceScheda> nonCollegate() const;
};

// Locks the card's row (SELECT ... FOR UPDATE on the server) and reads its due dates and entries
// with locking reads, inside the caller's transaction (open one first).
PagamentiScheda bloccaScheda(db::Database &db, int scheda);
// The card read by a window (its code and its document, documento; below 0: not checked) is the
// one stored: otherwise throws the refusal MSG_SCHEDA_NON_ESISTE (a card deleted, or another card
// under its code).
void controllaScheda(const PagamentiScheda &p, int documento);
// The entry that pays the card as a whole (0: none), read under its lock.
int VOCE_INTERA(db::Database &db, int scheda);

// What a pay or unpay leaves to its caller once its transaction has committed.
struct EsitoPagamento {
    // The cash-book window to open for the new payment (none: nothing to register).
    std::optional<RichiestaPrimaNota> registrazione;
    int voceEliminata = 0; // the entry deleted (0: none)
    QStringList avvisi;    // to be shown after the commit
};

// Roads that register no entry in the installation (the card in 1016 and 1068, a type 31 card in
// 1006, 1116 and 1119; the due-date editor in 1016 and 1110) still set the ticks.
bool schedaRegistraPrimaNota(int codTipo);
bool scadenziarioRegistraPrimaNota();

// The user ticked (pagato) or unticked the card's "Pagato", shown the other way. Throws DbError
// (isConflict(), MSG_STATO_PAGAMENTO_CAMBIATO) when the stored state is no longer the one shown,
// and the conflict when the card does not exist; nothing written then. Where the card is paid as
// a whole the tick registers its entry (returned as the window to open) or deletes it; elsewhere
// it is a flag.
// Unpaying the whole entry deletes it and unticks the due dates it carried. documento: the card's
// document as the window read it (controllaScheda).
EsitoPagamento PAGA_SCHEDA(db::Database &db, int scheda, bool pagato, int documento = -1);
// The same for the due date of that ORDINE (in the single-due-date case: the card's whole payment,
// both ticks). The entry of an instalment has its amount; unpaying deletes the entry it names. A
// due date of a card paid as a whole is refused (MSG_SCHEDA_PAGATA_PER_INTERO, nothing written).
EsitoPagamento PAGA_SCADENZA(db::Database &db, int scheda, int ordine, bool pagata, int documento = -1);
// What PAGA_SCADENZA gives after ticking that due date, read from the stored state (a tick whose
// commit the server confirmed only later): the cash-book window to open when the due date is paid
// and no entry pays it, or the notices why not. Writes nothing.
EsitoPagamento REGISTRAZIONE_SCADENZA_PAGATA(db::Database &db, int scheda, int ordine);
// The same for the card's own tick (PAGA_SCHEDA).
EsitoPagamento REGISTRAZIONE_SCHEDA_PAGATA(db::Database &db, int scheda);
// A card just created in the caller's transaction with its due dates (posting): its paid state.
// Paid, its single due date is paid too; a single due date the generator wrote paid (a customer's
// bank receipts) makes the card paid. No entry is registered here.
void PAGAMENTO_SCHEDA_CREATA(db::Database &db, int scheda, bool pagato);

// The cash-book window that registers the card's payment as a whole: its amount due, source
// "TB_SCHEDARIO", with its one due date in the single-due-date case (the document editor's save of
// a new paid document). A plain read: the window's confirmation judges it under the lock.
RichiestaPrimaNota RICHIESTA_PAGAMENTO_INTERO(db::Database &db, int scheda);
// A card just created paid, in the posting's transaction, whose cash-book window follows the
// commit (the document editor's save of a new paid document): its payment marked with this
// program, keyed as RICHIESTA_PAGAMENTO_INTERO gives it (togliInAttesa clears it).
void SEGNA_PAGAMENTO_INTERO(db::Database &db, int scheda);
// A card created paid by the start's completion of an interrupted posting: no window follows. Its
// payment is marked, in the posting's transaction, for the completion's message
// (RIGA_PAGAMENTO_COMPLETATO), never for AVVISA_PAGAMENTI_INTERROTTI.
void SEGNA_PAGAMENTO_COMPLETATO(db::Database &db, int scheda);
// The completion's line of the document's payment (a plain read): its card marked by
// SEGNA_PAGAMENTO_COMPLETATO and still paid without an entry, named as AVVISA_PAGAMENTI_INTERROTTI
// names it; empty otherwise.
QString RIGA_PAGAMENTO_COMPLETATO(db::Database &db, int documento);
// Clears the completion's marks of the documents' cards, once their message was shown.
void TOGLI_PAGAMENTI_COMPLETATI(db::Database &db, const QList<int> &documenti);

// The cash-book window confirmed a payment: the entry v inserted with its pointers (a due date's
// payment: the due date and the card; a whole payment: the card, and its one due date), judged
// again under the card's lock. Refused (DbError isConflict(), with the message the user reads;
// nothing inserted) when the card or due date no longer exists or is no longer paid, or when the
// payment is already registered. The card's whole entry carries its due dates: they are ticked
// paid with its insert. documento: as for PAGA_SCHEDA. Returns the entry's code.
// dallaScheda: the card's window paid (MSG_SCHEDA_NON_PAGATA rather than the due date's text).
int REGISTRA_PAGAMENTO(db::Database &db, const VocePrimaNota &v, int scheda, int ordine, int documento = -1,
                       bool dallaScheda = false);
// "&Nuova" in the cash-book window: an entry of the card that no pointer names. Refused (DbError
// isConflict(), MSG_SCHEDA_NON_ESISTE; nothing inserted) when the card no longer exists or is no
// longer the one the window read (the document v.COD_MOVIMENTO, when above 0).
int REGISTRA_VOCE_LIBERA(db::Database &db, const VocePrimaNota &v, int scheda);
inline const QString MSG_VOCE_NON_ESISTE =
    QStringLiteral("La registrazione n. %1 non esiste più o è cambiata: non viene eliminata.");
// Deletes the entry shown with every pointer to it, under its card's lock; the ticks stay, but for
// the due dates a card's whole entry carried (outside the single-due-date case), unticked with it.
// Only when the stored entry is still the one shown (its code, its card, its amounts and day); else
// nothing is deleted (MSG_VOCE_NON_ESISTE is what the user reads). True when it was deleted.
bool ELIMINA_PAGAMENTO(db::Database &db, const VoceMostrata &voce);
// What the entry pays, as the request that registered it (none: an entry of no card); a plain read,
// for the message after its deletion (PAGAMENTO_SENZA_VOCE).
std::optional<RichiestaPrimaNota> PAGAMENTO_DELLA_VOCE(db::Database &db, int voce);
// The message of a payment left outside the cash book (a cancelled window, "&Elimina"): how to
// register it later in this installation.
QString MESSAGGIO_NON_REGISTRATO(const RichiestaPrimaNota &richiesta);
// True when the payment the request registers is still paid and names no entry (a plain read,
// for the message after the window).
bool PAGAMENTO_SENZA_VOCE(db::Database &db, const RichiestaPrimaNota &richiesta);
// A payment whose cash-book window is to open is marked, in the tick's transaction, with this
// program; the mark goes when the window ends (togliInAttesa), whatever it did. A mark left by a
// program that ended in between (killed before the confirmation) is taken by the next start, which
// names the payment once if it is still paid without an entry (AVVISA_PAGAMENTI_INTERROTTI).
void togliInAttesa(db::Database &db, const RichiestaPrimaNota &richiesta);
inline const QString MSG_PAGAMENTI_INTERROTTI =
    QStringLiteral("Il programma si è chiuso prima di registrare in prima nota questi pagamenti, che restano "
                   "segnati pagati senza registrazione:");
// At the start: the marks of programs that ended, taken in one transaction (each by one program);
// the payments still paid without an entry told in one message. Returns their lines.
QStringList AVVISA_PAGAMENTI_INTERROTTI();
// The lines MSG_GIA_IN_PRIMA_NOTA of the card's entries that no pointer names (a plain read).
QStringList VOCI_NON_COLLEGATE(db::Database &db, int scheda);

// The card's party changed ("Cambia anagrafica"), in the caller's transaction: the entries the card
// or its due dates name follow it.
void ANAGRAFICA_PAGAMENTI(db::Database &db, int scheda, int anagrafica, const QString &tipo);

// The card's amount due (CALCOLA_TOTALE_SCHEDARIO: withholding and split-payment VAT taken off,
// carried rounding applied) and the VAT it holds (0 under split payment).
struct DovutoScheda {
    double dovuto = 0;
    double iva = 0;
};
DovutoScheda dovutoScheda(db::Database &db, int scheda);
// The same for the cards of a condition on TB_SCHEDARIO S (e.g. "S.ANAGRAFICA = ?"), by card.
QHash<int, DovutoScheda> dovutiSchede(db::Database &db, const QString &condizione,
                                      const QVariantList &valori);

// Whether the card's due dates may be regenerated (a due date the generator itself writes paid,
// naming no entry, holds nothing back when the regeneration writes it paid again:
// rigenerataPagata).
ScadenzeBloccate scadenzeBloccate(const PagamentiScheda &p, bool rigenerataPagata);

} // namespace contabilita
