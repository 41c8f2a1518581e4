/*
 * Keeps a card's paid flag, its due dates' ticks and its first-note entries in step. Each
 * operation reads a snapshot with bloccaScheda: the card, its due dates ordered by ORDINE and its
 * entries ordered by CODICE, each read with the clause bound::forUpdate gives. It checks the
 * window's view against that snapshot, writes the ticks and links, and returns an EsitoPagamento
 * whose registrazione describes an entry still to be written; REGISTRA_PAGAMENTO inserts such an
 * entry and links it. A mark in TB_PRIMANOTA_IN_ATTESA is stored in the same transaction, so
 * AVVISA_PAGAMENTI_INTERROTTI can later report payments left without their entry. voceIntera and
 * unica decide whether the card and its single due date count as one payment.
 */
#include "accounts/payment_store.h"

#include "accounts/cash_book_store.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/records_documents.h"
#include "documents/computations.h"
#include "documents/pending_postings.h"

namespace contabilita
{

namespace
{

// Installation switches that stop a tick from asking for a first-note entry; variantiPagamenti
// maps each switch to its installation codes.
enum class VariantePagamenti {
    SchedaSenzaPrimaNota,   // the card's tick registers no entry
    SchedaSenzaPrimaNota31, // ... nor a type 31 card's
    ScadenzeSenzaPrimaNota, // the due-date editor registers none
};

// The table is a function-local static, built on the first call and shared by every later one.
const installazione::Varianti<VariantePagamenti> &variantiPagamenti()
{
    using V = VariantePagamenti;
    static const installazione::Varianti<V> tabella{
        {V::SchedaSenzaPrimaNota, {1016, 1068}},
        {V::SchedaSenzaPrimaNota31, {1006, 1116, 1119}},
        {V::ScadenzeSenzaPrimaNota, {1016, 1110}},
    };
    return tabella;
}

// The card's own due dates: the due-date editor of installation 1110 keeps a party's rows under
// the same code.
const QString kDiScheda =
    QStringLiteral("COD_DOCUMENTO = ? AND (TB_COLLEGATO = 'TB_SCHEDARIO' OR TB_COLLEGATO IS NULL)");

// Every refusal carries the where value "pagamenti", so statoPagamentoCambiato can tell a
// stale-tick refusal from other conflicts by where and message together.
db::DbError rifiuto(const QString &messaggio)
{
    return db::DbError::conflict(QStringLiteral("TB_SCHEDARIO"), QStringLiteral("pagamenti"), messaggio);
}

// Stored as 1 or 0. Callers compare with the snapshot before calling, so a write happens only on a
// change.
void scriviPagato(db::Database &db, int scheda, bool pagato)
{
    bound::exec(db, QStringLiteral("UPDATE TB_SCHEDARIO SET PAGATO = ? WHERE CODICE = ?"),
                {pagato ? 1 : 0, scheda});
}

// Uses the kDiScheda condition, so a row under the same code that is linked to another table is
// never touched here.
void scriviStato(db::Database &db, int scheda, int ordine, bool pagata)
{
    bound::exec(db,
                QStringLiteral("UPDATE TB_SCADENZIARIO SET STATO = ? WHERE ") + kDiScheda +
                    QStringLiteral(" AND ORDINE = ?"),
                {pagata ? 1 : 0, scheda, ordine});
}

// A pointer of this object to something that is not a live entry of the card is only cleared.
void pulisciPuntatori(db::Database &db, const PagamentiScheda &p, bool scheda, int ordine)
{
    // The card's own pointer is checked only when scheda is true (PAGA_SCADENZA passes p.unica). A
    // code that is positive but not among the card's live entries is set to 0 through
    // collegaScheda.
    if (scheda && p.COD_PRIMANOTA > 0 && !p.voce(p.COD_PRIMANOTA))
        collegaScheda(db, p.scheda, 0);
    // The due date of ordine, when the snapshot holds it, is checked the same way; its pointer is
    // cleared through collegaScadenza.
    if (const ScadenzaPagamento *s = p.scadenza(ordine);
        s && s->COD_PRIMANOTA > 0 && !p.voce(s->COD_PRIMANOTA))
        collegaScadenza(db, p.scheda, ordine, 0);
}

// The due dates the card's whole entry carries: ticked paid with its insert, unticked with its
// deletion. A due date paid by an entry of its own keeps it (an archive written before).
void portaScadenze(db::Database &db, const PagamentiScheda &p, bool pagate, int intera)
{
    for (const ScadenzaPagamento &s : p.scadenze) {
        // Example: whole entry 40, and due dates naming 40, 0 and a live 55. The first two take
        // the new state; the one naming 55 keeps its own.
        const bool propria = s.COD_PRIMANOTA != intera && p.voce(s.COD_PRIMANOTA);
        if (!propria && s.STATO != pagate)
            scriviStato(db, p.scheda, s.ORDINE, pagate);
    }
}

// One warning line per entry: its code, its date as dd/MM/yyyy and its amount with two decimals,
// filling MSG_GIA_IN_PRIMA_NOTA's three placeholders in that order.
QString riga(const VoceScheda &v)
{
    return MSG_GIA_IN_PRIMA_NOTA.arg(v.CODICE)
        .arg(v.MOV_DATA.toString(QStringLiteral("dd/MM/yyyy")))
        .arg(mostraDecimale(v.importo, 2, true));
}

// An unpay that deleted nothing: the entries no pointer names, when there are some.
void avvisaNonCollegate(const PagamentiScheda &p, EsitoPagamento &e)
{
    // The unlinked entries become one warning: the header, then one line per entry, joined by
    // newlines.
    const QList<VoceScheda> libere = p.nonCollegate();
    if (libere.isEmpty())
        return;
    QStringList testo{MSG_VOCI_NON_COLLEGATE};
    for (const VoceScheda &v : libere)
        testo << riga(v);
    e.avvisi << testo.join(QLatin1Char('\n'));
}

// The request for the card's whole payment. Its amount is dovutoScheda's due, and
// TABELLA_SCHEDARIO as provenance marks it as whole for MESSAGGIO_NON_REGISTRATO and
// PAGAMENTO_SENZA_VOCE.
RichiestaPrimaNota richiestaIntera(db::Database &db, int scheda, int ordine)
{
    RichiestaPrimaNota r;
    r.CODICE_SCHEDA_CONTABILE = scheda;
    r.TABELLA_PROVENIENZA = TABELLA_SCHEDARIO;
    r.ORDINE_SCADENZA = ordine;
    r.REGISTRAZIONE_PAGATA = true;
    r.IMPORTO_REGISTRAZIONE = dovutoScheda(db, scheda).dovuto;
    return r;
}

// The mark names this program and is written inside the tick's transaction, so it commits or rolls
// back together with the tick.
void segnaInAttesa(db::Database &db, const RichiestaPrimaNota &r)
{
    bound::exec(
        db,
        QStringLiteral("INSERT INTO TB_PRIMANOTA_IN_ATTESA (COD_SCHEDARIO, ORDINE, TB_PROVENIENZA, "
                       "PROGRAMMA) VALUES (?, ?, ?, ?)"),
        {r.CODICE_SCHEDA_CONTABILE, r.ORDINE_SCADENZA, r.TABELLA_PROVENIENZA, documenti::questoProgramma()});
}

// The program of the marks the start's completion leaves for its own message: never one that ran.
const QString kCompletamento = QStringLiteral("completamento");

// Like segnaInAttesa, but for a card read here and under a given program name. A missing card
// writes no mark. The order is the single due date's ORDINE when the card is unica, otherwise 0.
void segnaInteroInAttesa(db::Database &db, int scheda, const QString &programma)
{
    const PagamentiScheda p = bloccaScheda(db, scheda);
    if (!p.esiste)
        return;
    bound::exec(db,
                QStringLiteral("INSERT INTO TB_PRIMANOTA_IN_ATTESA (COD_SCHEDARIO, ORDINE, TB_PROVENIENZA, "
                               "PROGRAMMA) VALUES (?, ?, ?, ?)"),
                {scheda, p.unica && !p.scadenze.isEmpty() ? p.scadenze.first().ORDINE : 0, TABELLA_SCHEDARIO,
                 programma});
}

// A payment left paid without its entry, as the start names it.
QString rigaInterrotto(db::Database &db, const PagamentiScheda &p, const RichiestaPrimaNota &r)
{
    // The card's NUM_MOVIMENTO, trimmed, names the document in the line.
    const QString numero =
        bound::scalar(db, QStringLiteral("SELECT NUM_MOVIMENTO FROM TB_SCHEDARIO WHERE CODICE = ?"),
                      {r.CODICE_SCHEDA_CONTABILE})
            .toString()
            .trimmed();
    QString riga =
        QStringLiteral("scheda contabile n° %1 (documento n° %2)").arg(r.CODICE_SCHEDA_CONTABILE).arg(numero);
    // The due date's amount is added only for a per-due-date request (provenance other than
    // TABELLA_SCHEDARIO) whose due date the snapshot holds.
    if (const ScadenzaPagamento *sc = p.scadenza(r.ORDINE_SCADENZA);
        sc && r.TABELLA_PROVENIENZA != TABELLA_SCHEDARIO)
        riga += QStringLiteral(", scadenza di € %1").arg(mostraDecimale(sc->IMPORTO, 2, true));
    return riga + QStringLiteral(": ") + MESSAGGIO_NON_REGISTRATO(r);
}

// A card whose whole entry is live, while its due dates are kept separate, cannot have one due
// date ticked on its own; the error names that entry.
void vietaScadenzaDaSola(const PagamentiScheda &p)
{
    if (const int intera = p.voceIntera(); intera > 0 && !p.unica)
        throw db::DbError(MSG_SCHEDA_PAGATA_PER_INTERO.arg(intera));
}

} // namespace

// bloccaScheda passes the current installation's code here to set singola.
bool SCADENZA_UNICA_CON_PRIMANOTA(int installazione)
{
    return installazione::scadenzaUnicaConPrimaNota(installazione);
}

// A documento below 0 skips the document check, so a caller with no document to compare passes -1.
void controllaScheda(const PagamentiScheda &p, int documento)
{
    if (!p.esiste || (documento >= 0 && p.COD_DOCUMENTO != documento))
        throw rifiuto(MSG_SCHEDA_NON_ESISTE);
}

int VOCE_INTERA(db::Database &db, int scheda)
{
    return bloccaScheda(db, scheda).voceIntera();
}

// DOCUMENTO_SCHEDA is -1 when the card does not exist. The order follows the same unica rule as
// segnaInteroInAttesa.
RichiestaPrimaNota RICHIESTA_PAGAMENTO_INTERO(db::Database &db, int scheda)
{
    const PagamentiScheda p = bloccaScheda(db, scheda);
    RichiestaPrimaNota r =
        richiestaIntera(db, scheda, p.unica && !p.scadenze.isEmpty() ? p.scadenze.first().ORDINE : 0);
    r.DOCUMENTO_SCHEDA = p.esiste ? p.COD_DOCUMENTO : -1;
    return r;
}

void SEGNA_PAGAMENTO_INTERO(db::Database &db, int scheda)
{
    segnaInteroInAttesa(db, scheda, documenti::questoProgramma());
}

// The mark is stored under kCompletamento instead of this program's name.
// RIGA_PAGAMENTO_COMPLETATO reads it back and TOGLI_PAGAMENTI_COMPLETATI removes it.
void SEGNA_PAGAMENTO_COMPLETATO(db::Database &db, int scheda)
{
    segnaInteroInAttesa(db, scheda, kCompletamento);
}

// Only the document's first completion mark, by lowest card code, is looked at. The result is
// empty when there is no mark or when that payment already has its entry.
QString RIGA_PAGAMENTO_COMPLETATO(db::Database &db, int documento)
{
    RichiestaPrimaNota richiesta;
    richiesta.TABELLA_PROVENIENZA = TABELLA_SCHEDARIO;
    {
        bound::Rows r(
            db,
            QStringLiteral("SELECT A.COD_SCHEDARIO, A.ORDINE FROM TB_PRIMANOTA_IN_ATTESA A INNER JOIN "
                           "TB_SCHEDARIO S ON S.CODICE = A.COD_SCHEDARIO WHERE S.COD_DOCUMENTO = ? "
                           "AND A.PROGRAMMA = ? ORDER BY A.COD_SCHEDARIO"),
            {documento, kCompletamento});
        // The block around the reader ends it before the snapshot queries below run.
        if (!r.next())
            return QString();
        richiesta.CODICE_SCHEDA_CONTABILE = r.integer(0);
        richiesta.ORDINE_SCADENZA = r.integer(1);
    }
    if (!PAGAMENTO_SENZA_VOCE(db, richiesta))
        return QString();
    return rigaInterrotto(db, bloccaScheda(db, richiesta.CODICE_SCHEDA_CONTABILE), richiesta);
}

void TOGLI_PAGAMENTI_COMPLETATI(db::Database &db, const QList<int> &documenti)
{
    // An empty list returns before any transaction is opened.
    if (documenti.isEmpty())
        return;
    // All deletions share one transaction, and retryOnDeadlock runs the whole lambda again on a
    // deadlock.
    db::retryOnDeadlock(db, [&] {
        db::Transaction tr(db);
        for (int documento : documenti)
            bound::exec(
                db,
                QStringLiteral("DELETE FROM TB_PRIMANOTA_IN_ATTESA WHERE PROGRAMMA = ? AND COD_SCHEDARIO IN "
                               "(SELECT CODICE FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?)"),
                {kCompletamento, documento});
        tr.commit();
    });
}

bool statoPagamentoCambiato(const db::DbError &e)
{
    // Matches only the refusal of a tick whose state already equals the stored one, so other
    // conflicts under "pagamenti" are not mistaken for it.
    return e.isConflict() && e.where() == QLatin1String("pagamenti") &&
           e.message() == MSG_STATO_PAGAMENTO_CAMBIATO;
}

bool schedaRegistraPrimaNota(int codTipo)
{
    // Example: an installation listed for SchedaSenzaPrimaNota31 gets false for codTipo 31 and
    // true for 30, unless it is also listed for SchedaSenzaPrimaNota.
    return !variantiPagamenti().attiva(VariantePagamenti::SchedaSenzaPrimaNota) &&
           !(variantiPagamenti().attiva(VariantePagamenti::SchedaSenzaPrimaNota31) && codTipo == 31);
}

bool scadenziarioRegistraPrimaNota()
{
    return !variantiPagamenti().attiva(VariantePagamenti::ScadenzeSenzaPrimaNota);
}

const ScadenzaPagamento *PagamentiScheda::scadenza(int ordine) const
{
    // A linear search returning the first due date with that ORDINE. The pointer points into
    // scadenze, so it stays valid only while this snapshot is alive and unchanged.
    for (const ScadenzaPagamento &s : scadenze)
        if (s.ORDINE == ordine)
            return &s;
    return nullptr;
}

const VoceScheda *PagamentiScheda::voce(int codice) const
{
    // Codes of 0 or below mean no entry. Only entries loaded for this card count as live.
    if (codice <= 0)
        return nullptr;
    for (const VoceScheda &v : voci)
        if (v.CODICE == codice)
            return &v;
    return nullptr;
}

int PagamentiScheda::voceIntera() const
{
    // Returns the entry that pays the card as a whole. It is the card's pointer when that pointer
    // names a live entry whose provenance PROVENIENZA_SCHEDA_INTERA accepts.
    const VoceScheda *v = voce(COD_PRIMANOTA);
    if (v && PROVENIENZA_SCHEDA_INTERA(v->TB_PROVENIENZA))
        return v->CODICE;
    // When the due dates are kept separate (not singola, or more than one due date), no other
    // entry counts as whole.
    if (!singola || scadenze.size() > 1)
        return 0;
    if (v)
        return v->CODICE;
    // Example: singola, one unpresented due date at ORDINE 1 pointing to live entry 57, and a card
    // pointer of 0 gives 57. A presented due date, or none at all, gives 0.
    return scadenze.isEmpty() || scadenze.first().FLAG_PRESENTATO ? 0 : voceScadenza(scadenze.first().ORDINE);
}

int PagamentiScheda::voceScadenza(int ordine) const
{
    const ScadenzaPagamento *s = scadenza(ordine);
    return s && voce(s->COD_PRIMANOTA) ? s->COD_PRIMANOTA : 0;
}

int PagamentiScheda::voceDiUnaScadenza() const
{
    // Returns the first due date by ORDINE, since scadenze is loaded in that order.
    for (const ScadenzaPagamento &s : scadenze)
        if (voce(s.COD_PRIMANOTA))
            return s.COD_PRIMANOTA;
    return 0;
}

QList<VoceScheda> PagamentiScheda::nonCollegate() const
{
    QList<VoceScheda> libere;
    const int intera = voceIntera();
    // An entry is free when it is neither the whole entry nor named by any due date. Each due date
    // is checked for each entry.
    for (const VoceScheda &v : voci) {
        bool nominata = v.CODICE == intera;
        for (const ScadenzaPagamento &s : scadenze)
            nominata = nominata || s.COD_PRIMANOTA == v.CODICE;
        if (!nominata)
            libere << v;
    }
    return libere;
}

PagamentiScheda bloccaScheda(db::Database &db, int scheda)
{
    PagamentiScheda p;
    p.scheda = scheda;
    // A code of 0 or below returns an empty snapshot with esiste false, and no query runs.
    if (scheda <= 0)
        return p;
    // The same clause is appended to all three reads, so the card, its due dates and its entries
    // are read under the same lock request.
    const QString blocca = bound::forUpdate(db);
    {
        bound::Rows r(
            db,
            QStringLiteral("SELECT PAGATO, COD_PRIMANOTA, COD_DOCUMENTO FROM TB_SCHEDARIO WHERE CODICE = ?") +
                blocca,
            {scheda});
        if (r.next()) {
            p.esiste = true;
            p.PAGATO = r.integer(0) != 0;
            p.COD_PRIMANOTA = r.integer(1);
            p.COD_DOCUMENTO = r.integer(2);
        }
    }
    {
        bound::Rows r(db,
                      QStringLiteral("SELECT ORDINE, STATO, FLAG_PRESENTATO, COD_PRIMANOTA, IMPORTO FROM "
                                     "TB_SCADENZIARIO WHERE ") +
                          kDiScheda + QStringLiteral(" ORDER BY ORDINE") + blocca,
                      {scheda});
        while (r.next())
            p.scadenze << ScadenzaPagamento{r.integer(0), r.integer(1) != 0, r.integer(2) != 0, r.integer(3),
                                            r.number(4)};
    }
    {
        bound::Rows r(
            db,
            QStringLiteral("SELECT CODICE, MOV_DATA, IMPORTO_IMPONIBILE, IMPORTO_IVA, TB_PROVENIENZA "
                           "FROM TB_MOVIMENTI WHERE COD_SCHEDARIO = ? ORDER BY CODICE") +
                blocca,
            {scheda});
        while (r.next())
            p.voci << VoceScheda{r.integer(0), r.date(1), r.number(2) + r.number(3), r.text(4).trimmed()};
    }
    // singola must be set before unica is computed, because voceIntera, called inside the unica
    // test, reads singola.
    p.singola = p.esiste && SCADENZA_UNICA_CON_PRIMANOTA(installazione::codice());
    // Card and due date count as one payment when there are no due dates, or exactly one that is
    // not presented or already has a whole entry. For example, one presented due date with no
    // entry gives unica false.
    p.unica = p.singola &&
              (p.scadenze.isEmpty() ||
               (p.scadenze.size() == 1 && (!p.scadenze.first().FLAG_PRESENTATO || p.voceIntera() > 0)));
    return p;
}

EsitoPagamento PAGA_SCHEDA(db::Database &db, int scheda, bool pagato, int documento)
{
    EsitoPagamento e;
    db::Transaction tr(db);
    const PagamentiScheda p = bloccaScheda(db, scheda);
    // A card that vanished is a conflict on the card itself, not one of the "pagamenti" refusals.
    if (!p.esiste)
        throw db::DbError::conflict(QStringLiteral("TB_SCHEDARIO %1").arg(scheda),
                                    QStringLiteral("schede contabili"));
    controllaScheda(p, documento);
    // A request equal to the stored state means the window showed stale data, and it is refused.
    if (p.PAGATO == pagato)
        throw rifiuto(MSG_STATO_PAGAMENTO_CAMBIATO);
    scriviPagato(db, scheda, pagato);
    // With unica, the single due date follows the card's tick; otherwise the due dates keep their
    // own ticks.
    const int ordine = p.unica && !p.scadenze.isEmpty() ? p.scadenze.first().ORDINE : 0;
    if (ordine > 0 && p.scadenze.first().STATO != pagato)
        scriviStato(db, scheda, ordine, pagato);
    const int intera = p.voceIntera();
    if (pagato) {
        // COD_TIPO is read only when unica, since only that case can ask for an entry.
        int tipo = 0;
        if (p.unica)
            tipo = bound::scalar(db, QStringLiteral("SELECT COD_TIPO FROM TB_SCHEDARIO WHERE CODICE = ?"),
                                 {scheda})
                       .toInt();
        if (p.unica && intera > 0)
            e.avvisi << MSG_PAGAMENTO_GIA_REGISTRATO.arg(intera);
        else if (p.unica && schedaRegistraPrimaNota(tipo)) {
            e.registrazione = richiestaIntera(db, scheda, ordine);
            e.registrazione->DOCUMENTO_SCHEDA = p.COD_DOCUMENTO;
            e.registrazione->DALLA_SCHEDA = true;
        }
    } else if (intera > 0) {
        // Unticking deletes the whole entry. Whether due dates it carried are unticked depends on
        // unica: with unica the single due date was already written above.
        eliminaVoce(db, intera, scheda);
        e.voceEliminata = intera;
        if (!p.unica) {
            // The due dates it carried go with it; one paid by an entry of its own stays, named.
            portaScadenze(db, p, false, intera);
            for (const ScadenzaPagamento &s : p.scadenze)
                if (s.COD_PRIMANOTA != intera && p.voce(s.COD_PRIMANOTA))
                    e.avvisi << MSG_SCADENZA_RESTA_PAGATA.arg(mostraDecimale(s.IMPORTO, 2, true))
                                    .arg(s.COD_PRIMANOTA);
        }
        // A card outside the single-due-date rule also warns where its payment must now be
        // registered: by a new entry when it has no due dates, otherwise through the due-date
        // list.
        if (!p.singola)
            e.avvisi << (p.scadenze.isEmpty() ? MSG_PAGAMENTO_DA_NUOVA : MSG_PAGAMENTO_DA_SCADENZIARIO)
                            .arg(intera);
    } else {
        // With no whole entry, unticking only clears dangling pointers and warns about entries
        // left unlinked.
        pulisciPuntatori(db, p, true, ordine);
        avvisaNonCollegate(p, e);
    }
    // The mark is inserted before commit, so it exists only when the tick committed.
    if (e.registrazione)
        segnaInAttesa(db, *e.registrazione);
    tr.commit();
    return e;
}

namespace
{

// The entry a due date just paid asks for (none when an entry already pays it).
void registrazioneScadenza(db::Database &db, const PagamentiScheda &p, int scheda, const ScadenzaPagamento &s,
                           EsitoPagamento &e)
{
    const int ordine = s.ORDINE;
    // With unica, the card's whole entry counts as the due date's own; otherwise only the due
    // date's own pointer counts.
    const int propria = p.unica ? p.voceIntera() : p.voceScadenza(ordine);
    const int intera = p.voceIntera();
    if (propria > 0)
        e.avvisi << MSG_PAGAMENTO_GIA_REGISTRATO.arg(propria);
    else if (!p.unica && intera > 0)
        e.avvisi << MSG_PAGAMENTO_GIA_REGISTRATO.arg(intera);
    else if (scadenziarioRegistraPrimaNota()) {
        // With unica the request covers the whole card's due. Otherwise it is the due date's
        // IMPORTO, with the provenance left at its default, so readers treat it as per due date.
        if (p.unica) {
            e.registrazione = richiestaIntera(db, scheda, ordine);
        } else {
            RichiestaPrimaNota r;
            r.CODICE_SCHEDA_CONTABILE = scheda;
            r.ORDINE_SCADENZA = ordine;
            r.REGISTRAZIONE_PAGATA = true;
            r.IMPORTO_REGISTRAZIONE = s.IMPORTO;
            e.registrazione = r;
        }
        e.registrazione->DOCUMENTO_SCHEDA = p.COD_DOCUMENTO;
    }
}

} // namespace

EsitoPagamento REGISTRAZIONE_SCHEDA_PAGATA(db::Database &db, int scheda)
{
    EsitoPagamento e;
    db::Transaction tr(db);
    const PagamentiScheda p = bloccaScheda(db, scheda);
    // Writes nothing and stores no mark. It only rebuilds the request for a paid card with unica,
    // or warns when its entry is already there.
    if (p.esiste && p.PAGATO && p.unica) {
        const int ordine = !p.scadenze.isEmpty() ? p.scadenze.first().ORDINE : 0;
        const int intera = p.voceIntera();
        const int tipo =
            bound::scalar(db, QStringLiteral("SELECT COD_TIPO FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda})
                .toInt();
        if (intera > 0)
            e.avvisi << MSG_PAGAMENTO_GIA_REGISTRATO.arg(intera);
        else if (schedaRegistraPrimaNota(tipo)) {
            e.registrazione = richiestaIntera(db, scheda, ordine);
            e.registrazione->DOCUMENTO_SCHEDA = p.COD_DOCUMENTO;
            e.registrazione->DALLA_SCHEDA = true;
        }
    }
    tr.commit();
    return e;
}

EsitoPagamento REGISTRAZIONE_SCADENZA_PAGATA(db::Database &db, int scheda, int ordine)
{
    EsitoPagamento e;
    db::Transaction tr(db);
    const PagamentiScheda p = bloccaScheda(db, scheda);
    // Asks only for a due date that exists and is ticked; otherwise the result is empty.
    if (const ScadenzaPagamento *s = p.scadenza(ordine); s && s->STATO)
        registrazioneScadenza(db, p, scheda, *s, e);
    tr.commit();
    return e;
}

EsitoPagamento PAGA_SCADENZA(db::Database &db, int scheda, int ordine, bool pagata, int documento)
{
    EsitoPagamento e;
    db::Transaction tr(db);
    const PagamentiScheda p = bloccaScheda(db, scheda);
    // Unlike PAGA_SCHEDA, a card that does not exist is refused only when a documento of 0 or more
    // is given.
    if (documento >= 0)
        controllaScheda(p, documento);
    const ScadenzaPagamento *s = p.scadenza(ordine);
    if (!s) {
        // A row the card's list does not hold (installation 1110's rows of a party): its tick only.
        const QVariant stato = bound::scalar(
            db,
            QStringLiteral("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = ?") +
                bound::forUpdate(db),
            {scheda, ordine});
        // Null means no such row; it is reported as a conflict on the due-date list.
        if (stato.isNull())
            throw db::DbError::conflict(QStringLiteral("TB_SCADENZIARIO %1").arg(ordine),
                                        QStringLiteral("scadenze"));
        if ((stato.toInt() != 0) == pagata)
            throw rifiuto(MSG_STATO_PAGAMENTO_CAMBIATO);
        bound::exec(
            db, QStringLiteral("UPDATE TB_SCADENZIARIO SET STATO = ? WHERE COD_DOCUMENTO = ? AND ORDINE = ?"),
            {pagata ? 1 : 0, scheda, ordine});
        tr.commit();
        return e;
    }
    // The check runs before the stale-state test, so a card paid as a whole refuses even a change
    // to a due date's tick.
    vietaScadenzaDaSola(p);
    if (s->STATO == pagata)
        throw rifiuto(MSG_STATO_PAGAMENTO_CAMBIATO);
    scriviStato(db, scheda, ordine, pagata);
    // With unica, the card's tick follows the single due date's.
    if (p.unica && p.PAGATO != pagata)
        scriviPagato(db, scheda, pagata);
    // Computed from the snapshot taken before these writes, so it still names the entry that
    // unticking deletes.
    const int propria = p.unica ? p.voceIntera() : p.voceScadenza(ordine);
    if (pagata) {
        registrazioneScadenza(db, p, scheda, *s, e);
    } else if (propria > 0) {
        eliminaVoce(db, propria, scheda);
        e.voceEliminata = propria;
    } else {
        pulisciPuntatori(db, p, p.unica, ordine);
        avvisaNonCollegate(p, e);
    }
    if (e.registrazione)
        segnaInAttesa(db, *e.registrazione);
    tr.commit();
    return e;
}

void PAGAMENTO_SCHEDA_CREATA(db::Database &db, int scheda, bool pagato)
{
    // Runs no transaction of its own. A missing card does nothing.
    const PagamentiScheda p = bloccaScheda(db, scheda);
    if (!p.esiste)
        return;
    // The state can only rise: the request, the stored flag and, with unica, the single due date's
    // tick are combined by OR. For example, a card not paid with a paid single due date becomes
    // paid.
    bool stato = pagato || p.PAGATO;
    if (p.unica && !p.scadenze.isEmpty())
        stato = stato || p.scadenze.first().STATO;
    if (stato != p.PAGATO)
        scriviPagato(db, scheda, stato);
    if (p.unica && !p.scadenze.isEmpty() && p.scadenze.first().STATO != stato)
        scriviStato(db, scheda, p.scadenze.first().ORDINE, stato);
    // Due dates written again while the card's whole entry is live are paid by it (the single one
    // names it too).
    if (const int intera = p.voceIntera(); intera > 0 && !p.unica)
        portaScadenze(db, p, true, intera);
    else if (intera > 0 && p.scadenze.size() == 1 && p.scadenze.first().COD_PRIMANOTA != intera)
        collegaScadenza(db, scheda, p.scadenze.first().ORDINE, intera);
}

int REGISTRA_PAGAMENTO(db::Database &db, const VocePrimaNota &v, int scheda, int ordine, int documento,
                       bool dallaScheda)
{
    db::Transaction tr(db);
    const PagamentiScheda p = bloccaScheda(db, scheda);
    controllaScheda(p, documento);
    // An order of 0 means the card as a whole; a positive order must exist in the snapshot or the
    // request is refused.
    const ScadenzaPagamento *s = ordine > 0 ? p.scadenza(ordine) : nullptr;
    if (ordine > 0 && !s)
        throw rifiuto(MSG_SCADENZA_NON_ESISTE);
    // With unica, even a due-date request registers the whole payment.
    const bool intera = p.unica || ordine == 0;
    if (intera) {
        const bool pagata = s ? s->STATO : p.PAGATO;
        if (!pagata)
            throw rifiuto(s && !dallaScheda ? MSG_SCADENZA_NON_PAGATA : MSG_SCHEDA_NON_PAGATA);
        int gia = p.voceIntera();
        // With separate due dates, an entry already held by any due date also blocks a whole
        // payment.
        if (gia == 0 && !p.unica)
            gia = p.voceDiUnaScadenza();
        if (gia > 0)
            throw rifiuto(MSG_PAGAMENTO_GIA_REGISTRATO.arg(gia));
    } else {
        if (!s->STATO)
            throw rifiuto(MSG_SCADENZA_NON_PAGATA);
        // A due date is blocked by its own entry and also by a whole entry.
        int gia = p.voceScadenza(ordine);
        if (gia == 0)
            gia = p.voceIntera();
        if (gia > 0)
            throw rifiuto(MSG_PAGAMENTO_GIA_REGISTRATO.arg(gia));
    }
    const int codice = inserisciVoce(db, v, scheda);
    // The new entry is linked from the given due date, or from the single due date when unica.
    if (s)
        collegaScadenza(db, scheda, ordine, codice);
    else if (p.unica && !p.scadenze.isEmpty())
        collegaScadenza(db, scheda, p.scadenze.first().ORDINE, codice);
    // A whole payment of a card with separate due dates ticks all of them and points them at the
    // new entry, except those paid by an entry of their own.
    if (intera && !p.unica)
        portaScadenze(db, p, true, codice);
    tr.commit();
    return codice;
}

int REGISTRA_VOCE_LIBERA(db::Database &db, const VocePrimaNota &v, int scheda)
{
    db::Transaction tr(db);
    if (scheda > 0) {
        // The card the window read: still there, and of the same document (when it names one).
        const PagamentiScheda p = bloccaScheda(db, scheda);
        // A COD_MOVIMENTO of 0 or less skips the document comparison.
        if (!p.esiste ||
            (v.COD_MOVIMENTO > 0 &&
             bound::scalar(db, QStringLiteral("SELECT COD_DOCUMENTO FROM TB_SCHEDARIO WHERE CODICE = ?"),
                           {scheda})
                     .toInt() != v.COD_MOVIMENTO))
            throw rifiuto(MSG_SCHEDA_NON_ESISTE);
    }
    // The entry is inserted through the overload that is given no card.
    const int codice = inserisciVoce(db, v);
    tr.commit();
    return codice;
}

bool ELIMINA_PAGAMENTO(db::Database &db, const VoceMostrata &voce)
{
    // A code of 0 or below returns false without opening a transaction.
    if (voce.CODICE <= 0)
        return false;
    db::Transaction tr(db);
    // The card the entry was shown under; a whole entry deleted takes its carried ticks with it.
    const PagamentiScheda p =
        voce.COD_SCHEDARIO > 0 ? bloccaScheda(db, voce.COD_SCHEDARIO) : PagamentiScheda{};
    // The delete runs only if voceComeMostrata still finds the entry as the window showed it,
    // thanks to the short-circuit.
    const bool eliminata = voceComeMostrata(db, voce) && eliminaVoce(db, voce.CODICE, 0);
    // p was read before the delete, so voceIntera still names the deleted entry, and the due dates
    // it carried are unticked.
    if (eliminata && voce.COD_SCHEDARIO > 0 && !p.unica && p.voceIntera() == voce.CODICE)
        portaScadenze(db, p, false, voce.CODICE);
    tr.commit();
    return eliminata;
}

std::optional<RichiestaPrimaNota> PAGAMENTO_DELLA_VOCE(db::Database &db, int voce)
{
    const std::optional<VocePrimaNota> v = leggiVoce(db, voce);
    // Returns nothing for an entry that is not found or that belongs to no card.
    if (!v || v->COD_SCHEDARIO <= 0)
        return std::nullopt;
    const PagamentiScheda p = bloccaScheda(db, v->COD_SCHEDARIO);
    if (!p.esiste)
        return std::nullopt;
    RichiestaPrimaNota r;
    r.CODICE_SCHEDA_CONTABILE = p.scheda;
    // A whole entry yields the card's request, with the single due date's order when unica. An
    // entry named only by a due date yields that order with the default provenance.
    if (p.voceIntera() == voce) {
        r.TABELLA_PROVENIENZA = TABELLA_SCHEDARIO;
        if (p.unica && !p.scadenze.isEmpty())
            r.ORDINE_SCADENZA = p.scadenze.first().ORDINE;
        return r;
    }
    for (const ScadenzaPagamento &s : p.scadenze)
        if (s.COD_PRIMANOTA == voce) {
            r.ORDINE_SCADENZA = s.ORDINE;
            return r;
        }
    return std::nullopt;
}

QString MESSAGGIO_NON_REGISTRATO(const RichiestaPrimaNota &r)
{
    db::Database &db = archivio();
    // Example of the message choice: a whole request, card not unica, two due dates, and the
    // due-date list allowed to register gives MSG_NON_REGISTRATO_RATE.
    const bool intera = r.TABELLA_PROVENIENZA == TABELLA_SCHEDARIO;
    const PagamentiScheda p = bloccaScheda(db, r.CODICE_SCHEDA_CONTABILE);
    // For a unica card whose tick does not register an entry, the checks below decide the message.
    if (intera && p.unica) {
        // card and due date one payment: the card's tick registers it where it registers at all
        const int tipo =
            bound::scalar(db, QStringLiteral("SELECT COD_TIPO FROM TB_SCHEDARIO WHERE CODICE = ?"),
                          {r.CODICE_SCHEDA_CONTABILE})
                .toInt();
        if (schedaRegistraPrimaNota(tipo))
            return MSG_NON_REGISTRATO_SCHEDA;
    } else if (intera && p.scadenze.isEmpty()) {
        // A whole payment of a card that has no due dates can only be registered as a new entry.
        return MSG_NON_REGISTRATO_NUOVA;
    }
    if (!scadenziarioRegistraPrimaNota())
        return MSG_NON_REGISTRATO_FUORI;
    // A card's whole payment leaves its due dates unpaid (never carried, or unticked with its
    // entry): ticking them registers it. A due date paid without its entry is unticked first.
    return intera && !p.unica ? MSG_NON_REGISTRATO_RATE : MSG_NON_REGISTRATO_SCADENZA;
}

bool PAGAMENTO_SENZA_VOCE(db::Database &db, const RichiestaPrimaNota &r)
{
    const PagamentiScheda p = bloccaScheda(db, r.CODICE_SCHEDA_CONTABILE);
    const ScadenzaPagamento *s = r.ORDINE_SCADENZA > 0 ? p.scadenza(r.ORDINE_SCADENZA) : nullptr;
    bool senza = false;
    // A request for an order that the snapshot does not hold, or for a missing card, is never
    // reported.
    if (p.esiste && (r.ORDINE_SCADENZA == 0 || s)) {
        // The request is whole when unica, when its provenance is the card, or when it names no
        // due date. In that case it needs the paid state and no whole entry.
        const bool intera = p.unica || r.TABELLA_PROVENIENZA == TABELLA_SCHEDARIO || !s;
        if (intera)
            senza = (s ? s->STATO : p.PAGATO) && p.voceIntera() == 0;
        else
            senza = s->STATO && p.voceScadenza(s->ORDINE) == 0 && p.voceIntera() == 0;
    }
    return senza;
}

void ANAGRAFICA_PAGAMENTI(db::Database &db, int scheda, int anagrafica, const QString &tipo)
{
    const PagamentiScheda p = bloccaScheda(db, scheda);
    QList<int> nominate;
    // Each live entry named by the card or by a due date is updated once, even when several due
    // dates name it.
    if (p.voce(p.COD_PRIMANOTA))
        nominate << p.COD_PRIMANOTA;
    for (const ScadenzaPagamento &s : p.scadenze)
        if (p.voce(s.COD_PRIMANOTA) && !nominate.contains(s.COD_PRIMANOTA))
            nominate << s.COD_PRIMANOTA;
    for (int v : std::as_const(nominate))
        anagraficaVoce(db, v, anagrafica, tipo);
}

void togliInAttesa(db::Database &db, const RichiestaPrimaNota &r)
{
    // Removes only this program's mark for that card and order.
    bound::exec(
        db,
        QStringLiteral("DELETE FROM TB_PRIMANOTA_IN_ATTESA WHERE COD_SCHEDARIO = ? AND ORDINE = ? AND "
                       "PROGRAMMA = ?"),
        {r.CODICE_SCHEDA_CONTABILE, r.ORDINE_SCADENZA, documenti::questoProgramma()});
}

QStringList AVVISA_PAGAMENTI_INTERROTTI()
{
    db::Database &db = archivio();
    const QStringList righe = db::retryOnDeadlock(db, [&] {
        QStringList v;
        db::Transaction tr(db);
        struct Segno {
            RichiestaPrimaNota r;
            QString programma;
        };
        QList<Segno> segni;
        {
            // Marks are read first and handled afterwards, so no reader stays open while rows are
            // deleted.
            bound::Rows r(db, QStringLiteral("SELECT COD_SCHEDARIO, ORDINE, TB_PROVENIENZA, PROGRAMMA FROM "
                                             "TB_PRIMANOTA_IN_ATTESA ORDER BY COD_SCHEDARIO, ORDINE"));
            while (r.next()) {
                Segno s;
                s.r.CODICE_SCHEDA_CONTABILE = r.integer(0);
                s.r.ORDINE_SCADENZA = r.integer(1);
                s.r.TABELLA_PROVENIENZA = r.text(2).trimmed();
                s.programma = r.text(3);
                // Marks whose program programmaFinito does not report as finished are left for
                // later.
                if (documenti::programmaFinito(s.programma))
                    segni << s;
            }
        }
        for (const Segno &s : std::as_const(segni)) {
            // the card first, as the tick that wrote the mark; taken by the first program whose
            // delete finds it
            const PagamentiScheda p = bloccaScheda(db, s.r.CODICE_SCHEDA_CONTABILE);
            // A delete that removes 0 rows means another program already took the mark, so only
            // the program that removes it reports it. A payment that has its entry by now is
            // dropped silently.
            if (bound::exec(db,
                            QStringLiteral("DELETE FROM TB_PRIMANOTA_IN_ATTESA WHERE COD_SCHEDARIO = ? AND "
                                           "ORDINE = ? AND PROGRAMMA = ?"),
                            {s.r.CODICE_SCHEDA_CONTABILE, s.r.ORDINE_SCADENZA, s.programma}) == 0 ||
                !PAGAMENTO_SENZA_VOCE(db, s.r))
                continue;
            v << rigaInterrotto(db, p, s.r);
        }
        tr.commit();
        return v;
    });
    // The notice is shown once, after commit, and only when there are lines.
    if (!righe.isEmpty())
        NOTIFICA().information(MSG_PAGAMENTI_INTERROTTI + QLatin1Char('\n') + righe.join(QLatin1Char('\n')));
    return righe;
}

QStringList VOCI_NON_COLLEGATE(db::Database &db, int scheda)
{
    const PagamentiScheda p = bloccaScheda(db, scheda);
    QStringList righe;
    // The same lines the unpay warning lists, one per free entry.
    for (const VoceScheda &v : p.nonCollegate())
        righe << riga(v);
    return righe;
}

QHash<int, DovutoScheda> dovutiSchede(db::Database &db, const QString &condizione, const QVariantList &valori)
{
    QHash<int, DovutoScheda> dovuti;
    // The caller's condition is appended after WHERE and can use the alias S. The two subqueries
    // add the orders' highest ESIGIBILITAIVA and the party's rounding flag.
    bound::Rows r(
        db,
        QStringLiteral("SELECT S.CODICE, S.COD_DOCUMENTO, S.ANAGRAFICA, S.TOTALE_IMPONIBILE, S.TOTALE_IVA, "
                       "S.IMPORTO_ARROTONDAMENTO, S.RA_IMPORTO, S.V_CAUZIONE, S.V_RESO, (SELECT "
                       "MAX(O.ESIGIBILITAIVA) FROM TB_DOCUMENTI_ORDINI O WHERE O.COD_DOCUMENTO = "
                       "S.COD_DOCUMENTO AND O.COD_ANAGRAFICA = S.ANAGRAFICA), (SELECT "
                       "A.FLAG_ARROTONDAMENTO FROM TB_ANAGRAFICA A WHERE A.CODICE = S.ANAGRAFICA) "
                       "FROM TB_SCHEDARIO S WHERE ") +
            condizione,
        valori);
    while (r.next()) {
        SCH_SCHEDARIO s;
        s.COD_DOCUMENTO = r.integer(1);
        s.ANAGRAFICA = r.integer(2);
        s.TOTALE_IMPONIBILE = r.number(3);
        s.TOTALE_IVA = r.number(4);
        s.IMPORTO_ARROTONDAMENTO = r.number(5);
        s.RA_IMPORTO = r.number(6);
        s.V_CAUZIONE = r.number(7);
        s.V_RESO = r.number(8);
        // Only the first character of the trimmed value is kept.
        s.ESIGIBILITAIVA = r.text(9).trimmed().left(1);
        // Results are keyed by card code.
        DovutoScheda &d = dovuti[r.integer(0)];
        d.dovuto = documenti::CALCOLA_TOTALE_SCHEDARIO(s, r.integer(10));
        // VAT counts as 0 when the code is "S".
        d.iva = s.ESIGIBILITAIVA == QLatin1String("S") ? 0 : s.TOTALE_IVA;
    }
    return dovuti;
}

DovutoScheda dovutoScheda(db::Database &db, int scheda)
{
    // A card that is not found gives a default-constructed DovutoScheda.
    return dovutiSchede(db, QStringLiteral("S.CODICE = ?"), {scheda}).value(scheda);
}

ScadenzeBloccate scadenzeBloccate(const PagamentiScheda &p, bool rigenerataPagata)
{
    bool pagate = false, presentate = false;
    for (const ScadenzaPagamento &s : p.scadenze) {
        presentate = presentate || s.FLAG_PRESENTATO;
        // Example: with rigenerataPagata, a ticked due date whose entry is not live does not lock
        // the list. Any other ticked one gives Pagate, which outranks Presentate.
        pagate = pagate || (s.STATO && !(rigenerataPagata && !p.voce(s.COD_PRIMANOTA)));
    }
    return pagate       ? ScadenzeBloccate::Pagate
           : presentate ? ScadenzeBloccate::Presentate
                        : ScadenzeBloccate::Libere;
}

} // namespace contabilita
