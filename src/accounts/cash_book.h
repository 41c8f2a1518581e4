#pragma once
// The cash book (TB_MOVIMENTI): the entry that registers the payment of an accounting card or of
// one of its due dates, as the cash-book window proposes, shows, saves or deletes it, through the
// payment store (accounts/payment_store.h) and the cash book's store (accounts/cash_book_store.h).

#include "accounts/cash_book_store.h"
#include "core/data/commit_in_doubt.h"

#include <QDate>
#include <QHash>
#include <QString>
#include <QStringList>
#include <functional>
#include <optional>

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
    int ORDINE_SCADENZA = 0;           // the card's due date paid (its ORDINE): it names the entry too
    int CODICE_REGISTRAZIONE = 0;      // the entry to work on; none (0, -1): a new one
    int VERSO = 0;                     // FLAG_EU: 2 money received, 1 money paid out; 0 leaves it
    bool REGISTRAZIONE_PAGATA = false; // false: the entry named is deleted
    double IMPORTO_REGISTRAZIONE = 0;  // the amount (0 is an amount), split as the amount due splits
    QString DATA_REGISTRAZIONE;        // stored-date text "yyyymmdd"
    int DOCUMENTO_SCHEDA = -1;         // the card's document as the caller read it (-1: not checked)
    bool DALLA_SCHEDA = false;         // the card's "Pagato" paid (a refusal speaks of the card)
};

// The direction of a card's payment by its side: 2 for "Avere" (1), 1 for "Dare" (3), else 0.
int versoDaDareAvere(int dareAvere);

// What the registration window lets the user type over the entry it proposes.
struct ValoriPrimaNota {
    QString DESCRIZIONE;
    double IMPORTO_IMPONIBILE = 0;
    double IMPORTO_IVA = 0;
    QDate MOV_DATA;
    QString N_FATTURA;
    QString N_ASSEGNO;
    std::optional<QString> COD_COSTO; // the cost centre chosen (none: the entry keeps its own)
    std::optional<int> COD_CONTO;     // the account of the chart chosen (none: kept)
};

// The registration of one card's payment, as the window works it: the entry (a typed value of the
// cash book's store, accounts/cash_book_store.h) proposed from the card, shown, saved or deleted.
class RegistrazionePrimaNota
{
  public:
    RichiestaPrimaNota richiesta;
    // The window's captions by column: the question of a save that met another workstation's
    // change names the fields by them.
    QHash<QString, QString> etichette;

    enum class Esito { Nuova, Cancellata, Mostrata };
    // What the window does on show: the entry named is deleted (not paid) or shown as stored; a
    // code that names no entry of the card proposes the payment's new entry, which the user saves.
    Esito APRI();
    // The card's entries that no pointer names, listed above a new payment so that the user can
    // cancel it (lines "Già in prima nota per questa scheda: ...").
    QStringList GIA_IN_PRIMA_NOTA() const;
    // A new entry from the card, with the cost centre and the account chosen (empty, 0: none).
    void NUOVA(const QString &centroCosto = QString(), int conto = 0);
    // True while an entry is shown: a new one not yet saved, or a stored one.
    bool CON_VOCE() const { return m_nuova || m_letta.has_value(); }
    bool NUOVA_IN_CORSO() const { return m_nuova; }
    // The entry shown (empty when none), and what the window lets the user type over it.
    const VocePrimaNota &voce() const { return m_voce; }
    ValoriPrimaNota valori() const;
    // Saves the entry with the values typed (none: as proposed). The payment proposed is inserted
    // with its pointers through the payment store (accounts/payment_store.h), judged again under the
    // card's lock: refused (DbError isConflict(), the reason in its message, nothing written) when
    // the card or due date is gone or no longer paid, or the payment is already registered; the new
    // entry is dropped then. An entry added with NUOVA is named by nothing. The entry code is left
    // in richiesta.CODICE_REGISTRAZIONE.
    void SALVA(const std::optional<ValoriPrimaNota> &valori = std::nullopt);
    // A new entry not saved is dropped; a stored one shows as stored.
    void ANNULLA();
    // Deletes the entry shown (after the caller's confirmation) with its pointers; the ticks stay.
    // False when the stored entry is no longer the one shown (deleted or changed elsewhere):
    // nothing deleted, and the window shows it as stored now, or none (MSG_VOCE_NON_ESISTE).
    bool ELIMINA();

  private:
    // The card the entry is of, as the entry takes it.
    struct SchedaDellaVoce {
        bool esiste = false;
        int ANAGRAFICA = 0;
        int COD_DOCUMENTO = 0;
        QString CLI_FOR;
        QString DESCRIZIONE;
        int COD_DITTA = 0;
        QString NUM_MOVIMENTO;
        int COD_PAGAMENTO = 0;
        QString COD_CENTROCOSTO;
    };
    void caricaScheda();
    void importi(double &imponibile, double &iva) const;
    SchedaDellaVoce m_scheda;
    VocePrimaNota m_voce;
    std::optional<VocePrimaNota> m_letta; // the stored entry shown, as read or last saved
    bool m_nuova = false;
    bool m_pagamento = false; // the new entry is the payment APRI proposed
    // A new entry whose commit the server never confirmed: the code it used and what it wrote; the
    // next save settles it before anything is written.
    struct VoceInDubbio {
        int codice = 0;
        QVariantMap scritto;
        VocePrimaNota inviata; // the entry as the save sent it
        bool pagamento = false;
    };
    std::optional<VoceInDubbio> m_inDubbio;
    bool m_riapplicate = false; // what was typed after a save left in doubt, not yet saved
    // The entry as SALVA writes it, from what the window shows.
    VocePrimaNota daSalvare(const std::optional<ValoriPrimaNota> &valori) const;

  public:
    bool salvataggioInDubbio() const { return m_inDubbio.has_value(); }
    // Settles a save left in doubt without saving (SALVA and the window's close), `valori` what the
    // window shows. Stored: the entry as stored, with what was typed since the message re-applied
    // and said (daSalvare). Not stored: saved again by SALVA. Not known yet: DbError, still in doubt.
    Accertato ACCERTA_IN_DUBBIO(const std::optional<ValoriPrimaNota> &valori);
    // The entry shown holds values re-applied after a save left in doubt, not yet saved.
    bool modificheDaSalvare() const { return m_riapplicate; }
    // Whether the save left in doubt registered a payment.
    bool pagamentoInDubbio() const { return m_inDubbio && m_inDubbio->pagamento; }
    // Gives up a save whose outcome is not known (the window closed again): nothing settled.
    void dimenticaInDubbio() { m_inDubbio.reset(); }
};
// The cash-book window the program installs as SERVIZI().confermaPrimaNota: the entry afterwards.
using ConfermaPrimaNota = std::function<int(const RichiestaPrimaNota &richiesta)>;
// The caller's side of a registration: the program shows the window (the service
// confermaPrimaNota), where the user checks and saves the entry (a window closed without it says
// how to register the payment later); without a window (tests, batch) the entry is saved as
// proposed, and a refusal is told through the notifier. Returns the entry code afterwards (0 when
// deleted or not saved).
int ESEGUI_REGISTRAZIONE_PRIMANOTA(const RichiestaPrimaNota &richiesta);
// Without a window: opens as the window does and saves a new or refreshed entry.
int REGISTRA_SENZA_FINESTRA(const RichiestaPrimaNota &richiesta);

} // namespace contabilita
