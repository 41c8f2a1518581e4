#pragma once
// The due dates of one accounting card as the due-date editor shows and edits them
// (TB_SCADENZIARIO, whose COD_DOCUMENTO is the card's TB_SCHEDARIO.CODICE). A tick the user
// changed pays or unpays the due date through the payment store (accounts/payment_store.h): paid,
// its payment is registered in the cash book (the entry named by the due date and the card);
// unpaid, the entry it names is deleted. A tick left as shown changes no paid state.

#include "core/data/commit_in_doubt.h"
#include "platform/db/dataset.h"

#include <QDate>
#include <QObject>
#include <QString>
#include <QVariantMap>
#include <optional>

namespace contabilita
{

// A due date as the editor's window edits it.
struct ValoriScadenza {
    QDate DM_SCADENZA;
    double IMPORTO = 0;
    bool STATO = false; // paid
    bool FLAG_PRESENTATO = false;
    int COD_TIPOSCADENZA = 0;
    QString NOTA;
    int ORDINE = 0; // the due date the values were read from (a new one: its proposed ORDINE)
};

// True where the due-date editor lists a party's due dates rather than one card's: a card's due
// dates are then updated from the accounting card.
bool SCADENZIARIO_ANAGRAFICA();

struct EsitoPagamento;

inline const QString MSG_NESSUNA_SCADENZA = QStringLiteral("Non sono presenti scadenze");
inline const QString MSG_ELIMINA_SCADENZA_PAGATA =
    QStringLiteral("La scadenza è pagata: per eliminarla toglierne prima il pagamento e salvare.");

class ScadenzeScheda : public QObject
{
    Q_OBJECT
  public:
    explicit ScadenzeScheda(QObject *parent = nullptr);

    int CODICE_SCHEDA_SCADENZE = 0;
    int ANAGRAFICA_SCADENZE = 0;
    int DAREAVERE_SCADENZE = 0;
    int DITTA_SCADENZE = 0;
    QString TABELLA_SCADENZE = QStringLiteral("TB_SCHEDARIO");
    QDate DATA_SCADENZE;

    // The due dates, with the calculated D_IMPORTO.
    db::Query Q_SCADENZE;
    // Read by CARICA_SCADENZE: the card's party, kind letter, description and document.
    int ANAGRAFICA_SCHEDA = 0;
    QString TIPO_CLIENTE;
    QString DESCRIZIONE;
    int DOCUMENTO_SCHEDA = 0;

    // Reads the due dates (installation 1110: the party's, on DATA_SCADENZE) and the card; true
    // when there is at least one.
    bool CARICA_SCADENZE();
    void NUOVA();
    bool IN_MODIFICA() const;
    // The current due date's values (a new one's as proposed).
    ValoriScadenza valori();
    // Writes the values that differ from those shown into the current due date and posts them,
    // under the card's lock; a tick changed here pays or unpays it through the payment store, and
    // the cash-book window opens after the commit for a payment to register. A tick changed against
    // a state no longer stored is refused (DbError MSG_STATO_PAGAMENTO_CAMBIATO, nothing written):
    // the row is read again with the other values typed here on it and the stored tick. The amount
    // of a paid due date is refused (MSG_IMPORTO_SCADENZA_PAGATA) unless unticked in the same save.
    // Values read from another due date than the current one are refused (a conflict DbError,
    // nothing written). Returns the entry registered (0: none).
    // A save whose commit the server never confirmed keeps the window's values and its message;
    // the next SALVA settles it first: the row holding what that save wrote is shown as stored
    // (and the cash-book window of a tick follows once), the row as read is saved again, a row
    // changed elsewhere is handled as another workstation's change.
    int SALVA(const ValoriScadenza &valori);
    // Deletes the current due date under the card's lock. A paid one (as shown or as stored) is
    // refused (MSG_ELIMINA_SCADENZA_PAGATA, the rows read again): it goes only once unticked.
    void ELIMINA();
    void ANNULLA();
    bool salvataggioInDubbio() const { return m_inDubbio.has_value(); }
    // Settles a save left in doubt without saving (the window's close), `v` what the window shows
    // now. Stored: the row as stored, what was typed since the message re-applied on it (in Edit,
    // the tick included) and said; the cash-book window of a tick it stored follows once, unless
    // the tick was changed back since. Not stored: the row as read, the values still to be saved.
    // The outcome not known yet: DbError, still in doubt. A row changed elsewhere: the conflict
    // DbError of SALVA.
    Accertato ACCERTA_IN_DUBBIO(const ValoriScadenza &v, int &registrazione);
    // Whether the save left in doubt changed the tick (to paid when `pagata`).
    bool spuntaInDubbio(bool *pagata = nullptr) const
    {
        if (pagata)
            *pagata = m_inDubbio && m_inDubbio->pagata;
        return m_inDubbio && m_inDubbio->cambiata;
    }
    // Gives up a save whose outcome is not known (the window closed again): nothing settled.
    void dimenticaInDubbio() { m_inDubbio.reset(); }
    // A tick found stored whose payment waited because it was taken off after the message: once
    // what was typed since is dropped, the tick stands and its cash-book window follows, once.
    int REGISTRA_PAGAMENTO_SOSPESO();

  private:
    // The card's document as CARICA_SCADENZE read it (-1: no card read): a save checks that the card
    // under the code is still that one.
    int m_documentoLetto = -1;
    struct SalvataggioInDubbio {
        int scheda = 0;
        int ordine = 0;
        ValoriScadenza letti;
        QVariantMap scritto;   // column -> the value the save wrote
        QVariantMap comeLetto; // the same columns as the window read them
        bool cambiata = false; // the tick changed
        bool pagata = false;
        ValoriScadenza inviati; // the values the save was given
    };
    std::optional<SalvataggioInDubbio> m_inDubbio;
    struct PagamentoSospeso {
        int scheda = 0;
        int ordine = 0;
        QDate giorno;
    };
    std::optional<PagamentoSospeso> m_sospeso;
    // After a tick's commit: the notices, then the cash-book window for the payment to register.
    int registraPagamento(const EsitoPagamento &esito, const QDate &giorno, int ordine);
    // Read again after the cash book's store changed the row's pointer, on the same due date.
    void rileggi(int ordine);
    // After a refused tick, in the row read again (in Edit): the fields the user changed since
    // letti re-applied (one question where both changed the same one).
    void riapplica(const ValoriScadenza &letti, const ValoriScadenza &mie);
};

} // namespace contabilita
