#pragma once
// The accounting card of a document or of a party (TB_SCHEDARIO), as the card window edits it: the
// card a typed value of the cards' store (accounts/card_store.h), its document's header one of the
// document store's, both written only where they changed since they were read. Opened or prepared
// new, saved with everything it keeps in step (due dates, the single due date's amount, the
// document's payment state, number, date, term and agent, the electronic-invoice data, the agent
// commission), re-posted, and deleted with everything that hangs on it. The paid state and its
// cash-book entry change only through the payment store (accounts/payment_store.h), when the
// window's user changed "Pagato".
//
// Keys of these tables, whose names mislead:
//   TB_SCHEDARIO.CODICE         the card;  TB_SCHEDARIO.COD_DOCUMENTO the document (0: a card
//                               entered by hand)
//   TB_SCADENZIARIO.COD_DOCUMENTO  the card (TB_SCHEDARIO.CODICE), not the document
//   TB_MOVIMENTI.COD_MOVIMENTO     the document; TB_MOVIMENTI.COD_SCHEDARIO the card
//   TB_SCHEDARIO.COD_PRIMANOTA     the card's cash-book entry (TB_MOVIMENTI.CODICE)
//   TB_SCHEDARIO_PAGAMENTO.CODICE_COLLEGATO  the card; TB_CONTABILITA_DETTAGLIO.COD_SCHEDARIO the card

#include "accounts/card_store.h"
#include "accounts/cash_book.h"
#include "accounts/payment_store.h"
#include "core/data/commit_in_doubt.h"
#include "core/records/records.h"
#include "core/records/records_documents.h"
#include "core/records/three_way_merge.h"
#include "documents/document.h"

#include <QDate>
#include <QList>
#include <QObject>
#include <QString>
#include <QStringList>
#include <QVariantMap>
#include <optional>

namespace contabilita
{

inline const QString DOMANDA_ELIMINA_SCHEDA = QStringLiteral("Vuoi eliminare la scheda contabile ?");
inline const QString DOMANDA_REINVIO_SDI = QStringLiteral("Vuoi REINVIARE la fattura ? ");
inline const QString DOMANDA_SOLLECITO = QStringLiteral("Vuoi Inviare il sollecito ?");
inline const QString DOMANDA_INVIO_MAIL = QStringLiteral("Vuoi inviare il documento per mail");
inline const QString MSG_MAIL_NON_STAMPATO =
    QStringLiteral("Il documento non è stato stampato in PDF: la mail non è stata preparata.");
inline const QString MSG_MAIL_TIPO_NON_STAMPATO =
    QStringLiteral("Questo tipo di documento non si stampa in PDF: la mail non è stata preparata.");

// The description of a VAT code (TB_IVA), empty when there is none.
QString DESCRIZIONE_IVA(int codice);

// The card of a document (the last one when there are several), 0 when it has none.
int SCHEDA_DEL_DOCUMENTO(int documento);

// The account number of an Italian IBAN as the card stores it: dots removed, the first 15
// characters dropped, trimmed; empty when nothing is left.
QString CONTO_DA_IBAN(const QString &iban);

// The electronic-invoice data of the card's document (TB_DOCUMENTI_ORDINI).
struct DatiPA {
    bool esiste = false;
    QString CUP;
    QString CIG;
    QString PROGRESSIVO_INVIO;                    // typed text; empty: stored as Null
    QString ESIGIBILITAIVA = QStringLiteral("I"); // "I", "D" or "S"
    QString FORMATOTRASMISSIONE = QStringLiteral("FPA12");
};

// The agent commission row of the card's document (TB_DOCUMENTI_AGENTE).
struct DatiAgente {
    bool esiste = false;
    int COD_AGENTE = 0;
    double PERCENTUALE = 0;
    bool PAGATO = false;
};

// A reference document the electronic invoice quotes: a header whose COD_DOCUMENTO_PROV is the
// card's document, with its type's description.
struct RiferimentoPA {
    documenti::TestataDocumento testata;
    QString ST_TIPO;
};

class SchedaContabile : public QObject
{
    Q_OBJECT
  public:
    explicit SchedaContabile(QObject *parent = nullptr);

    // Set by the caller before a new card is prepared.
    int ANAGRAFICA_NUOVA_SCHEDA = 0;
    QString NOMINATIVO_NUOVA_SCHEDA;
    QString TIPO_NUOVA_SCHEDA;
    double IMPORTO_NUOVA_SCHEDA = 0;
    QDate DATA_NUOVA_SCHEDA;
    // The card's cash-book entry after a save.
    int CODICE_PRIMANOTA = 0;

    // The card as shown and edited: the window writes the fields the user typed here.
    Scheda scheda;
    // The card's document header as shown and edited ("Avanzate", "Trasporto"); meaningful while
    // CON_DOCUMENTO().
    documenti::TestataDocumento documento;
    SCH_ANAGRAFICA anagrafica; // the card's party
    QString tipoAnagrafica;    // its kind letter
    DatiPA datiPA;             // shown and edited on the P.A. tab
    bool datiPAModificati = false;
    DatiAgente agente; // shown and edited on the "Avanzate" tab
    bool agenteModificato = false;
    // The window's captions by column (card, document and P.A. fields; the agent's apart): the
    // question of a save that met another workstation's change names the fields by them.
    fusione::Etichette etichette;
    fusione::Etichette etichetteAgente;

    // The card shown now (CODICE), 0 when none.
    int codiceScheda() const { return m_codice; }
    int codiceDocumento() const { return CON_SCHEDA() ? scheda.COD_DOCUMENTO : 0; }
    // A card is shown: a stored one or a new one not yet saved.
    bool CON_SCHEDA() const { return m_nuova || m_letta.has_value(); }
    // The card's document was read (the card has one and it exists).
    bool CON_DOCUMENTO() const { return m_documentoLetto.has_value(); }
    // A new card not yet saved, or a stored one being changed.
    bool IN_MODIFICA() const { return m_nuova || m_modifica; }
    bool NUOVA_IN_CORSO() const { return m_nuova; }
    // A save whose commit was left in doubt waits to be settled by the next one.
    bool salvataggioInDubbio() const { return m_inDubbio.has_value(); }
    // Settles a save left in doubt without saving (SALVA and the window's close). Stored: the card
    // as stored, shown as after its save (the cash-book window of a tick it stored follows once,
    // unless the tick was changed back since), with what was typed since the message re-applied
    // and said (still in modification). Not stored, or changed elsewhere: what was typed stays,
    // for the save to store or meet. Not known yet: DbError, still in doubt.
    Accertato ACCERTA_IN_DUBBIO();
    // Whether the save left in doubt set the card paid.
    bool pagamentoInDubbio() const { return m_inDubbio && m_inDubbio->pagamento.value_or(false); }
    // Gives up a save whose outcome is not known (the window closed again): nothing settled.
    void dimenticaInDubbio() { m_inDubbio.reset(); }

    // The card as the money routines take it (CALCOLA_TOTALE_SCHEDARIO), with its document's VAT
    // chargeability.
    SCH_SCHEDARIO RECORD_SCHEDA() const;

    // Opens an existing card (true when it exists), or a new one (false).
    bool APRI_SCHEDA_CONTABILE(int codice, bool nuova);
    // A card entered by hand for the party of the caller's fields; the card is new until saved.
    void PREPARA_NUOVA_SCHEDA();
    // A new card of the party given by the caller (else the card's own), kind and side with it.
    void NUOVA();
    // The card shown is being changed (the window's fields differ from the card).
    void MODIFICA();
    // Saves the card (scheda) and its document (documento) as the window left them: before-save
    // steps, the card, the after-save steps and the document's own fields, in one transaction;
    // the cash-book window (when a payment is to be registered) opens after the commit.
    void SALVA();
    // The card and its document as stored.
    void ANNULLA();
    // The card and its document read again after its document was saved elsewhere (the editor's
    // "Riedita"), with what was typed here and not saved re-applied as after a refused save.
    void RILEGGI();
    // Writes the card's paid state, number, date, term, agent and rounding back into its document
    // (types 1, 4 and 5; a deferred invoice's delivery notes first), what changed since read.
    void AGGIORNA_DOCUMENTO();
    // "Rigenera scadenze"; returns the generator's result.
    int RIGENERA_SCADENZE();
    // "Rigenerazione totali fattura": the document re-posted into this card.
    void RIGENERA_TOTALI();
    // The party chosen by the account search: the card (and its document) take it, saved at once.
    void CAMBIA_ANAGRAFICA(int codice, const QString &tipo);
    // Re-send to the exchange system (state 1, 2 or 3): state 0 and the next send progressive of
    // all documents, under the numbering lock. False when the state does not allow it.
    bool REINVIA_SDI();
    int statoSdi() const;
    // The exchange system's receipt of the document's invoice: its identifier and delivery
    // date (empty when there is no linked receipt).
    QString IDENTIFICATIVO_SDI;
    QDate DATA_CONSEGNA_SDI;
    // The agent row of the document, created on first showing of the "Avanzate" tab.
    void PREPARA_AGENTE(int agenteCorrente);

    // Reference documents the electronic invoice quotes, through the document store; the current
    // one (riferimento, -1 none) is edited in the window's fields.
    QList<RiferimentoPA> riferimenti;
    int riferimento = -1;
    void APRI_RIFERIMENTI();
    // A new reference (written by SALVA_RIFERIMENTO); true while one is pending.
    void NUOVO_RIFERIMENTO();
    bool RIFERIMENTO_IN_MODIFICA() const { return m_nuovoRiferimento.has_value(); }
    // The reference shown (the pending new one first), nullptr when none.
    const RiferimentoPA *riferimentoCorrente() const;
    // Writes the type, number and date into the current reference (the new one inserted).
    void SALVA_RIFERIMENTO(int tipo, const QString &numero, const QDate &data);
    void ELIMINA_RIFERIMENTO();
    void ANNULLA_RIFERIMENTO();

    // Courier parcels of the document (TB_DOCUMENTI_CORRIERE): the list's lines, headed "Elenco
    // Segnacolli BARTOLINI ", empty when the document has none; and their deletion.
    QStringList ELENCO_SEGNACOLLI();
    void CANCELLA_SEGNACOLLI();
    // Containers flag of the document (TB_DOCUMENTI.FLAG_VUOTI), as read, and its toggle written
    // through the document store (a change made meanwhile elsewhere is a conflict).
    bool VUOTI() const;
    void CAMBIA_VUOTI();

    // Deletes the card with its document and everything keyed by them, in one transaction;
    // returns the memo lines (also written to the ".log" file after the commit).
    QStringList ELIMINA_SCHEDA();

    // The payment reminder letter to the card's party (installations 1012 and 1116): its due
    // dates, their total and the signature; the notice number is the caller's.
    QStringList TESTO_SOLLECITO(int numeroAvviso);

    // Mail of the document as a PDF: the file name in the transfer folder.
    QString NOME_PDF_MAIL();
    QStringList TESTO_MAIL();

  private:
    void apriScheda(int codice);
    void apriDocumento();
    void caricaAnagrafica(int codice);
    void leggiPA();
    // true when the VAT chargeability changed
    bool salvaPA(db::Database &d, int documento);
    void salvaAgente(db::Database &d, int documento);
    // pagamento: the paid state this window's user gave the card (none: the tick was left as shown,
    // and no paid state changes).
    void dopoSalvataggio(db::Database &d, bool cambiatiImporti, std::optional<bool> pagamento,
                         std::optional<RichiestaPrimaNota> &registra, QStringList &avvisi);
    // After a save refused by another workstation's change, on the card as stored again: the
    // fields this window's user changed (card, document, P.A. data and agent: as read -> as typed)
    // re-applied, one question where both changed the same field. Nothing is written.
    fusione::Versione riapplica(const Scheda &letta, const Scheda &mia,
                                const std::optional<documenti::TestataDocumento> &documentoLetto,
                                const documenti::TestataDocumento &documentoMio,
                                const std::optional<std::pair<DatiPA, DatiPA>> &pa,
                                const std::optional<std::pair<DatiAgente, DatiAgente>> &agenteMio);
    // The card's paid state, number, date, term, agent and rounding written back into its document
    // (types 1, 4 and 5; a deferred invoice's delivery notes first), with the fields typed on the
    // document's own tabs and the term's collection charges.
    void aggiornaDocumento(db::Database &d);
    std::optional<Scheda> m_letta;                               // the card as read (none: a new card)
    std::optional<documenti::TestataDocumento> m_documentoLetto; // its document as read
    bool m_nuova = false;
    bool m_modifica = false;
    // The document's P.A. and agent rows as read (empty: none), for a save that writes only
    // what was changed here and refuses a row another workstation changed meanwhile.
    QVariantMap m_paLetti;
    DatiPA m_paMostrati;
    QVariantMap m_agenteLetto;
    DatiAgente m_agenteMostrato;
    bool leggiAgente(db::Database &d, int documento);
    int m_codice = 0;
    // A new card's save whose commit the server never confirmed: the code it used and what it
    // wrote; the next save settles it before anything is written.
    struct SchedaInDubbio {
        int codice = 0;
        QVariantMap scritto;
        std::optional<bool> pagamento;
        // An update of a stored card: the card as read and as the save wrote it.
        std::optional<Scheda> letta, scritta;
        // The window as the save sent it (the card with the tick shown): what was typed since is
        // what differs from it now.
        Scheda inviata;
        documenti::TestataDocumento documentoInviato;
        DatiPA paInviati;
        DatiAgente agenteInviato;
    };
    std::optional<SchedaInDubbio> m_inDubbio;
    bool m_codiceProprio = false;
    // Records what the window sent with m_inDubbio; the error with the window's message.
    db::DbError inDubbio(const db::DbError &e);
    int m_protocolloProposto = 0;
    std::optional<RiferimentoPA> m_nuovoRiferimento;
};

} // namespace contabilita
