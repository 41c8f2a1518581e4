// The card's save, the deposits and the section change: the writes of the reservation card.

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "reservations/receipt_file.h"
#include "reservations/reservation_card.h"
#include "reservations/title_work.h"

using bound::Rows;

namespace
{

// ASSEGNA_COPIE_ARRIVATE on a title with the stock given (or as stored).
void assegnaCopie(db::Database &db, int libro, double giacenza)
{
    // The stock goes into the article record's QTA. inserisci passes the stored value read under
    // lock, and aggiorna passes the value it has just written.
    SCH_ARTICOLO a;
    a.CODICE = libro;
    a.QTA = giacenza;
    ASSEGNA_COPIE_ARRIVATE(db, a);
}

// Reads the title's stored stock with bound::forUpdate appended, so the caller also holds the
// title row's lock. controllaMemorizzate calls it only for that lock and discards the value.
double giacenzaMemorizzata(db::Database &db, int libro)
{
    return bound::scalar(
               db, QStringLiteral("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = ?") + bound::forUpdate(db),
               {libro})
        .toDouble();
}

// Inserts one card row as a new reservation, then records the copies already collected and reruns
// the arrival assignment for the title with its stored stock.
void inserisci(db::Database &db, const SchedaPrenotazione &s, const RIGA_SCHEDA_PRENOTAZIONE &r)
{
    NUOVA_PRENOTAZIONE p;
    p.CLIENTE = s.ALUNNO;
    p.LIBRO = r.LIBRO;
    p.RIF_LISTA = r.RIF_LISTA;
    // A row not taken from a list (RIF_LISTA 0) keeps the card's class in EXTRA_LISTA; a list row
    // stores 0 there.
    p.EXTRA_LISTA = r.RIF_LISTA == 0 ? s.CLASSE : 0;
    p.COD_DITTA = IMPOSTAZIONI.CODICEDITTA;
    p.DATA_PRENOT = s.DATA;
    p.QTA = r.QTA;
    // Only the text "X" sets the cover flag; any other value stores 0.
    p.FLAG_COLIBRI = r.COPERTINA == QLatin1String("X") ? 1 : 0;
    p.FLAG_PAUSA_ORDINI = 0;
    INSERISCI_PRENOTAZIONE(db, p);
    // QTA_RIT is written by a second statement, and only when copies were collected.
    if (r.ritirati() != 0)
        bound::exec(db,
                    QStringLiteral("UPDATE TB_PRENOTAZIONI SET QTA_RIT = ? WHERE CLIENTE = ? AND LIBRO = ?"),
                    {r.ritirati(), s.ALUNNO, r.LIBRO});
    assegnaCopie(db, r.LIBRO, giacenzaMemorizzata(db, r.LIBRO));
}

void aggiorna(db::Database &db, const SchedaPrenotazione &s, const RIGA_SCHEDA_PRENOTAZIONE &r)
{
    // Placeholders and values are appended in step: QTA_RIT, QTA, FLAG_COLIBRI, then DATA_CONSEGNA
    // when delivered, then the two keys of the WHERE. Changing one list without the other misbinds
    // every later value.
    QString sql = QStringLiteral("UPDATE TB_PRENOTAZIONI SET QTA_RIT = ?, QTA = ?, FLAG_COLIBRI = ?");
    QVariantList v{r.ritirati(), r.QTA, r.COPERTINA == QLatin1String("X") ? 1 : 0};
    // State "TR" writes STATO 3 and picks STATO_PRENOTAZIONE from the delivery: 1 with today's
    // date when copies are delivered now, 2 otherwise. "PR" writes STATO 2. Any other state leaves
    // both columns as stored.
    if (r.STATO == QLatin1String("TR")) {
        sql += QStringLiteral(", STATO = 3");
        if (r.CONSEGNATI != 0) {
            sql += QStringLiteral(", DATA_CONSEGNA = ?, STATO_PRENOTAZIONE = 1");
            v << bound::day(OGGI_PRENOTAZIONI());
        } else {
            sql += QStringLiteral(", STATO_PRENOTAZIONE = 2");
        }
    } else if (r.STATO == QLatin1String("PR")) {
        sql += QStringLiteral(", STATO = 2");
    }
    sql += QStringLiteral(" WHERE CLIENTE = ? AND LIBRO = ?");
    v << s.ALUNNO << r.LIBRO;
    bound::exec(db, sql, v);

    // The stock lowered by the copies delivered now; copies collected earlier were taken then.
    const double stock = giacenzaMemorizzata(db, r.LIBRO);
    // Worked: stock 5 and 2 delivered give 3. Stock 1 and 3 delivered give -2, which is clamped to
    // 0 and logged. Stock 0 or below always gives 0; it is logged only when something was
    // delivered, but 0 is written back either way.
    double nuova = stock > 0 ? stock - r.CONSEGNATI : 0;
    if (nuova < 0 || (stock <= 0 && r.CONSEGNATI != 0)) {
        nuova = 0;
        SCRIVI_LOG(
            QStringLiteral("!!! ATTENZIONE !!! (U2_PRENOTAZIONE) : consegnato articolo con qta magazzino <=0 "
                           "- qta : %1 Codice Cliente : %2, Articolo : %3")
                .arg(r.CONSEGNATI)
                .arg(s.ALUNNO)
                .arg(r.LIBRO),
            QStringLiteral(".log"));
    }
    bound::exec(db, QStringLiteral("UPDATE TB_ARTICOLO SET QTA = ? WHERE CODICE = ?"), {nuova, r.LIBRO});
    // The assignment runs with the stock just written, not with a fresh read.
    assegnaCopie(db, r.LIBRO, nuova);
}

// Each row the save writes must still hold, under its title's lock, what the card read: a row
// another workstation changed, added or deleted meanwhile refuses the save before anything is
// written (a copy held for this pupil may have gone to another).
void controllaMemorizzate(db::Database &db, const SchedaPrenotazione &s)
{
    for (const RIGA_SCHEDA_PRENOTAZIONE &r : s.righe) {
        // Rows the save leaves alone (quantity 0 and not marked for removal) are not checked, so
        // changes made elsewhere to them do not block the save.
        if (r.QTA == 0 && !r.daRimuovere())
            continue;
        giacenzaMemorizzata(db, r.LIBRO);
        Rows p(
            db,
            QStringLiteral("SELECT QTA, QTA_RIT, STATO, FLAG_COLIBRI FROM TB_PRENOTAZIONI WHERE CLIENTE = ? "
                           "AND LIBRO = ?") +
                bound::forUpdate(db),
            {s.ALUNNO, r.LIBRO});
        // A row that exists now but did not when read, or the reverse, fails at once. Only when it
        // exists on both sides are its read values compared.
        const bool presente = p.next();
        bool uguale = presente == r.esistente;
        if (uguale && presente) {
            // The state only where the save writes it.
            const bool stato =
                r.daRimuovere() || r.STATO == QLatin1String("PR") || r.STATO == QLatin1String("TR");
            // Quantities are compared exactly as doubles. The cover flag is always compared; the
            // state only when this save would overwrite it.
            uguale = p.number(0) == r.QTA_LETTA && p.number(1) == r.QTA_RIT_LETTA &&
                     p.integer(3) == r.COLIBRI_LETTO && (!stato || p.integer(2) == r.STATO_LETTO);
        }
        if (!uguale)
            throw db::DbError::conflict(QStringLiteral("TB_PRENOTAZIONI"));
    }
}

} // namespace

// Saves the card's rows and the pupil's fields in one row-locked transaction, which is rerun as a
// whole on deadlock. A conflict thrown inside stops before the commit and leaves SALVATA false, so
// the same card can be saved again.
void SchedaPrenotazione::SALVA(db::Database &db)
{
    // A card already saved returns at once, so a second call writes nothing and prints no second
    // receipt.
    if (SALVATA)
        return;
    // Messages of the engine wait for the commit.
    MessaggiDifferiti differiti;
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db, db::TransactionMode::RowLocked);
        // The pupil first, under its lock: nothing is written for a pupil deleted meanwhile.
        if (!ALUNNO_PRESENTE(db, ALUNNO))
            throw db::DbError::conflict(QStringLiteral("TB_ANAGRAFICA"));
        if (NUOVA) {
            // Another workstation may have saved a new card of the pupil meanwhile.
            controllaMemorizzate(db, *this);
            // Inserted rows are counted so that a new card with no positive quantity marks the
            // pupil as paused.
            int inserite = 0;
            for (const RIGA_SCHEDA_PRENOTAZIONE &r : righe) {
                // Zero and negative quantities are not inserted on a new card.
                if (r.QTA <= 0)
                    continue;
                inserisci(db, *this, r);
                ++inserite;
            }
            // The pupil's class and reservation date are written only for a new card.
            bound::exec(db,
                        QStringLiteral(
                            "UPDATE TB_ANAGRAFICA SET RIF_LISTA = ?, DATA_PRENOTAZIONE = ? WHERE CODICE = ?"),
                        {CLASSE, bound::day(DATA), ALUNNO});
            if (inserite == 0)
                bound::exec(db,
                            QStringLiteral("UPDATE TB_ANAGRAFICA SET FLAG_PAUSA_ORDINI = 1 WHERE CODICE = ?"),
                            {ALUNNO});
        } else {
            controllaMemorizzate(db, *this);
            for (const RIGA_SCHEDA_PRENOTAZIONE &r : righe) {
                // On an existing card any nonzero quantity, negative ones included, is written. It
                // is inserted when the pupil has no row for the title yet, and updated in place
                // otherwise.
                if (r.QTA != 0) {
                    const bool presente =
                        bound::scalar(
                            db,
                            QStringLiteral(
                                "SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = ? AND LIBRO = ?"),
                            {ALUNNO, r.LIBRO})
                            .toInt() > 0;
                    if (!presente) {
                        inserisci(db, *this, r);
                        SCRIVI_LOG(QStringLiteral(" Inserimento successivo : InseriscoPrenotazione"),
                                   QStringLiteral(".log"));
                    } else {
                        aggiorna(db, *this, r);
                    }
                } else if (r.daRimuovere()) {
                    bound::exec(db,
                                QStringLiteral("DELETE FROM TB_PRENOTAZIONI WHERE CLIENTE = ? AND LIBRO = ?"),
                                {ALUNNO, r.LIBRO});
                }
            }
            // Every reservation of the pupil takes the card's date, including reservations whose
            // titles are not on this card.
            bound::exec(db, QStringLiteral("UPDATE TB_PRENOTAZIONI SET DATA_PRENOT = ? WHERE CLIENTE = ?"),
                        {bound::day(DATA), ALUNNO});
        }
        // The deposit and cover flag are written for both new and existing cards.
        bound::exec(
            db,
            QStringLiteral("UPDATE TB_ANAGRAFICA SET SCU_ACCONTO_L = ?, FLAG_COLIBRI = ? WHERE CODICE = ?"),
            {SCU_ACCONTO_L, FLAG_COLIBRI, ALUNNO});
        tx.commit();
    });
    // Set only after the commit has returned. The deferred messages are shown and, for an existing
    // card, the receipt is printed only after that point.
    SALVATA = true;
    differiti.mostra();
    if (!NUOVA)
        SCRIVI_SCONTRINO(Elenco_Carico());
}

// Worked: an initial deposit of 50, with 120 booked and 100 delivered, leaves 20 outstanding. That
// is below 50, so 30 is proposed. With 80 outstanding, the full 50 is proposed.
double PROPOSTA_ACCONTO(double accontoIniziale, const TOTALI_PRENOTAZIONE &t)
{
    const double resto = t.prenotatoImporto - t.consegnaImporto;
    return resto < accontoIniziale ? accontoIniziale - resto : accontoIniziale;
}

void SCALA_ACCONTO(db::Database &db, int alunno, double importo)
{
    // The initial deposit stays as paid: the deduction is the row, and "Acconto a SALDO" is
    // the deposit less the rows (lowering SCU_ACCONTO_L too would take the amount twice).
    RIGA_ACCONTO r;
    // The deduction row is dated by OGGI_PRENOTAZIONI and flagged 1, and is saved without a read
    // copy to compare against.
    r.DATA_VERSAMENTO = OGGI_PRENOTAZIONI();
    r.IMPORTO = importo;
    r.FLAG = 1;
    SALVA_ACCONTO(db, alunno, r);
}

QVector<RIGA_ACCONTO> LEGGI_ACCONTI(db::Database &db, int alunno)
{
    // Oldest payment first, with ties broken by code; a NULL date becomes an invalid QDate.
    Rows r(db,
           QStringLiteral(
               "SELECT CODICE, DATA_VERSAMENTO, IMPORTO, FLAG FROM SCUO_ACCONTI WHERE CODICE_CLIENTE = ? "
               "ORDER BY DATA_VERSAMENTO, CODICE"),
           {alunno});
    QVector<RIGA_ACCONTO> out;
    while (r.next())
        out.append({r.integer(0), r.isNull(1) ? QDate() : r.date(1), r.number(2), r.integer(3)});
    return out;
}

namespace
{

// The deposit row, under its lock, still the pupil's and, given letta, as it was read.
bool accontoComeLetto(db::Database &db, int alunno, int codice, const RIGA_ACCONTO *letta)
{
    // The row is read by code alone and the owner is checked afterwards, so a code belonging to
    // another pupil answers false just like a missing row.
    Rows r(db,
           QStringLiteral(
               "SELECT CODICE_CLIENTE, DATA_VERSAMENTO, IMPORTO, FLAG FROM SCUO_ACCONTI WHERE CODICE = ?") +
               bound::forUpdate(db),
           {codice});
    if (!r.next() || r.integer(0) != alunno)
        return false;
    // Without letta, only existence and owner are checked.
    if (!letta)
        return true;
    const QDate data = r.isNull(1) ? QDate() : r.date(1);
    // Amounts count as equal within 0.000001; the date and the flag must match exactly.
    return data == letta->DATA_VERSAMENTO && qAbs(r.number(2) - letta->IMPORTO) < 0.000001 &&
           r.integer(3) == letta->FLAG;
}

} // namespace

bool ALUNNO_PRESENTE(db::Database &db, int alunno)
{
    return bound::lockedRowExists(db, QStringLiteral("TB_ANAGRAFICA"), QStringLiteral("CODICE"), alunno);
}

int SALVA_ACCONTO(db::Database &db, int alunno, const RIGA_ACCONTO &riga, const RIGA_ACCONTO *letta)
{
    // An invalid date is bound as NULL.
    const QVariant data = riga.DATA_VERSAMENTO.isValid() ? bound::day(riga.DATA_VERSAMENTO) : QVariant();
    // Records whether a transaction was already open when the function was called; in that case a
    // failure is rethrown rather than retried here.
    const bool esterna = db.inTransaction();
    for (int tentativo = 0;; ++tentativo) {
        try {
            // Reset on every attempt, so a code generated by a failed attempt is never returned.
            int codice = riga.CODICE;
            db::retryOnDeadlock(db, [&] {
                db::Transaction tx(db, db::TransactionMode::RowLocked);
                // A nonzero code updates that row, after checking it is still the pupil's and,
                // given letta, unchanged. A zero code inserts a new row under a fresh code.
                if (riga.CODICE != 0) {
                    if (!accontoComeLetto(db, alunno, riga.CODICE, letta))
                        throw db::DbError::conflict(QStringLiteral("SCUO_ACCONTI"));
                    bound::exec(
                        db,
                        QStringLiteral("UPDATE SCUO_ACCONTI SET DATA_VERSAMENTO = ?, IMPORTO = ?, FLAG = ? "
                                       "WHERE CODICE = ?"),
                        {data, riga.IMPORTO, riga.FLAG, riga.CODICE});
                } else {
                    // Money recorded against a pupil only while the pupil is stored.
                    if (!ALUNNO_PRESENTE(db, alunno))
                        throw db::DbError::conflict(QStringLiteral("TB_ANAGRAFICA"));
                    codice = GENERA_CODICE(QStringLiteral("SCUO_ACCONTI"));
                    bound::exec(
                        db,
                        QStringLiteral("INSERT INTO SCUO_ACCONTI (CODICE, CODICE_CLIENTE, DATA_VERSAMENTO, "
                                       "IMPORTO, FLAG) VALUES (?, ?, ?, ?, ?)"),
                        {codice, alunno, data, riga.IMPORTO, riga.FLAG});
                }
                tx.commit();
            });
            return codice;
        } catch (const db::DbError &e) {
            // A duplicate key outside a transaction: a new code and again.
            if (riga.CODICE != 0 || e.isConflict() || CONTROLLA_CHIAVE_DUPLICATA(e) || tentativo >= 3 ||
                esterna)
                throw;
        }
    }
}

bool ELIMINA_ACCONTO(db::Database &db, int alunno, const RIGA_ACCONTO &letta)
{
    bool eliminato = false;
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db, db::TransactionMode::RowLocked);
        // The delete runs only after the check passes. When the check fails or no row is deleted,
        // the transaction is left uncommitted and false is returned.
        eliminato =
            accontoComeLetto(db, alunno, letta.CODICE, &letta) &&
            bound::exec(db, QStringLiteral("DELETE FROM SCUO_ACCONTI WHERE CODICE = ?"), {letta.CODICE}) > 0;
        if (eliminato)
            tx.commit();
    });
    return eliminato;
}

QVector<SEZIONE_ALTERNATIVA> SEZIONI_ALTERNATIVE(db::Database &db, int classe)
{
    // Lists the other sections of the same school and class as the given class. COALESCE makes
    // NULL and empty sections compare equal, so the current section is never offered.
    Rows r(db,
           QStringLiteral(
               "SELECT C.CODICE, C.SEZIONE, C.MATERIA, S.SPECIALIZZA FROM SCUO_CLASSE C INNER JOIN "
               "SCUO_CLASSE K ON K.SCUOLA = C.SCUOLA AND K.CLASSE = C.CLASSE LEFT JOIN SCUO_SPECIALIZZA S "
               "ON S.CODICE = C.MATERIA WHERE K.CODICE = ? AND COALESCE(C.SEZIONE, '') <> "
               "COALESCE(K.SEZIONE, '') ORDER BY C.SEZIONE, C.CODICE"),
           {classe});
    QVector<SEZIONE_ALTERNATIVA> out;
    while (r.next()) {
        QString testo = r.text(1);
        // The specialisation text is appended only for a positive subject that has a description;
        // for example, section "B" with description "X" gives "B, X".
        if (r.integer(2) > 0 && !r.text(3).isEmpty())
            testo += QStringLiteral(", ") + r.text(3);
        out.append({r.integer(0), testo});
    }
    return out;
}

// Runs two steps in this order. First, rows on the old section whose title is also on the new
// section's list move to the new section. Then whatever is still on the old section becomes
// extra-list (RIF_LISTA 0). Swapping the steps would zero every row first and leave nothing to
// move.
void CAMBIA_SEZIONE_PRENOTAZIONI(db::Database &db, int alunno, int vecchia, int nuova)
{
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db);
        bound::exec(
            db,
            QStringLiteral("UPDATE TB_PRENOTAZIONI SET RIF_LISTA = ? WHERE CLIENTE = ? AND RIF_LISTA = ? AND "
                           "LIBRO IN (SELECT LIBRO FROM SCUO_LISTALIBRI WHERE CLASSE = ?)"),
            {nuova, alunno, vecchia, nuova});
        bound::exec(
            db,
            QStringLiteral("UPDATE TB_PRENOTAZIONI SET RIF_LISTA = 0 WHERE CLIENTE = ? AND RIF_LISTA = ?"),
            {alunno, vecchia});
        tx.commit();
    });
}
