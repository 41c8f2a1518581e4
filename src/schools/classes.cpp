/*
 * Reads and writes a school's classes through the bound SQL helpers. Each write opens a
 * db::Transaction and commits only at its end, so an early return or a thrown error leaves the
 * commit undone. The writes that must find their class first lock its row with lockedRowExists
 * inside that transaction. New list rows take their codes from GENERA_CODICE. The last two
 * functions only compute and format the booking percentage.
 */
#include "schools/classes.h"

#include "core/base/conversions.h"
#include "core/base/log.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"

QString RIGA_CLASSE::Descrizione() const
{
    // Example: CLASSE 3 with SEZIONE "B" gives "3 B"; with an empty section it gives just "3".
    QString testo = QString::number(CLASSE);
    if (!SEZIONE.isEmpty())
        testo += QLatin1Char(' ') + SEZIONE;
    return testo;
}

QList<RIGA_CLASSE> CARICA_ELENCO_CLASSI(db::Database &db, int scuola)
{
    // The inner join with SCUO_SPECIALIZZA leaves out any class whose MATERIA has no course row,
    // and INDIRIZZO takes that course's name.
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT SCUO_CLASSE.CODICE, SCUO_CLASSE.AGG_DATA, SCUO_CLASSE.CLASSE, SCUO_CLASSE.SEZIONE, "
            "SCUO_SPECIALIZZA.SPECIALIZZA, SCUO_CLASSE.FLAG_IMPORTA, SCUO_CLASSE.NUM_ALUNNI "
            "FROM SCUO_SPECIALIZZA INNER JOIN SCUO_CLASSE ON SCUO_SPECIALIZZA.CODICE = SCUO_CLASSE.MATERIA "
            "WHERE SCUO_CLASSE.SCUOLA = ? ORDER BY SCUO_CLASSE.CLASSE, SCUO_CLASSE.SEZIONE"),
        {scuola});
    QList<RIGA_CLASSE> classi;
    while (r.next()) {
        RIGA_CLASSE c;
        c.CODICE = r.integer(0);
        c.AGG_DATA = r.value(1).toDateTime();
        c.CLASSE = r.integer(2);
        c.SEZIONE = r.text(3);
        c.INDIRIZZO = r.text(4);
        c.FLAG_IMPORTA = r.integer(5);
        c.NUM_ALUNNI = r.value(6);
        classi.append(c);
    }
    return classi;
}

EsitoCopiaLista COPIA_LISTA_CLASSE(db::Database &db, int origine, int destinazione)
{
    // Checked before the transaction, so copying a class onto itself reads and locks nothing.
    if (origine == destinazione)
        return EsitoCopiaLista::StessaClasse;
    db::Transaction tr(db, db::TransactionMode::RowLocked);
    // The target's row is locked first; a target that is gone returns before anything is written.
    if (!bound::lockedRowExists(db, QStringLiteral("SCUO_CLASSE"), QStringLiteral("CODICE"), destinazione))
        return EsitoCopiaLista::DestinazioneAssente;
    bound::Rows righe(
        db, QStringLiteral("SELECT LIBRO, A, B FROM SCUO_LISTALIBRI WHERE CLASSE = ? ORDER BY CODICE"),
        {origine});
    // An empty source leaves the target's list as it was rather than clearing it.
    if (righe.size() == 0)
        return EsitoCopiaLista::OrigineVuota;
    // The source rows are already read, so the target's list can be deleted first. Each source
    // row's LIBRO, A and B are then inserted in the source's code order, each under a new code.
    bound::exec(db, QStringLiteral("DELETE FROM SCUO_LISTALIBRI WHERE CLASSE = ?"), {destinazione});
    while (righe.next())
        bound::exec(db,
                    QStringLiteral(
                        "INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (?, ?, ?, ?, ?)"),
                    {GENERA_CODICE(QStringLiteral("SCUO_LISTALIBRI")), destinazione, righe.value(0),
                     righe.value(1), righe.value(2)});
    tr.commit();
    return EsitoCopiaLista::Copiata;
}

void CAMBIA_CLASSE_ALUNNO(db::Database &db, int alunno, int nuova, int vecchia)
{
    db::Transaction tr(db);
    // The pupil's own row is updated even when nuova equals vecchia.
    bound::exec(db, QStringLiteral("UPDATE TB_ANAGRAFICA SET RIF_LISTA = ? WHERE CODICE = ?"),
                {nuova, alunno});
    // The same class again: the reservations already are where they belong.
    if (nuova != vecchia) {
        bound::Rows titoli(db, QStringLiteral("SELECT DISTINCT LIBRO FROM SCUO_LISTALIBRI WHERE CLASSE = ?"),
                           {nuova});
        while (titoli.next()) {
            const QVariant libro = titoli.value(0);
            // Counts the pupil's reservations for this title on the old list or on no list
            // (RIF_LISTA 0). The update below moves only those whose RIF_LISTA equals vecchia.
            const int trovate =
                bound::scalar(db,
                              QStringLiteral("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = ? "
                                             "AND (RIF_LISTA = ? OR RIF_LISTA = 0) AND LIBRO = ?"),
                              {alunno, vecchia, libro})
                    .toInt();
            if (trovate > 0)
                bound::exec(db,
                            QStringLiteral("UPDATE TB_PRENOTAZIONI SET RIF_LISTA = ? "
                                           "WHERE CLIENTE = ? AND LIBRO = ? AND RIF_LISTA = ?"),
                            {nuova, alunno, libro, vecchia});
        }
        // What is left on the old list is outside any list now.
        const QString extra =
            QStringLiteral("UPDATE TB_PRENOTAZIONI SET RIF_LISTA = 0 WHERE CLIENTE = ? AND RIF_LISTA = ?");
        try {
            // The reservations for titles the new list holds have already moved, so this count
            // sees only the old-list reservations of other titles.
            if (bound::scalar(db,
                              QStringLiteral(
                                  "SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = ? AND RIF_LISTA = ?"),
                              {alunno, vecchia})
                    .toInt() > 0)
                bound::exec(db, extra, {alunno, vecchia});
        } catch (const db::DbError &e) {
            // A busy error is passed up and undoes the whole move. Any other error here is logged
            // with the statement and its values, and the transaction still commits the steps
            // before it.
            if (e.isBusy())
                throw;
            SCRIVI_LOG_RIGHE({e.message(), bound::marked(db, extra, {alunno, vecchia})});
        }
    }
    tr.commit();
}

EsitoEliminaClasse ELIMINA_CLASSE(db::Database &db, int classe)
{
    db::Transaction tr(db, db::TransactionMode::RowLocked);
    if (!bound::lockedRowExists(db, QStringLiteral("SCUO_CLASSE"), QStringLiteral("CODICE"), classe))
        return EsitoEliminaClasse::Assente;
    // Reservations and pupils pointing at the class are summed; one reference of either kind is
    // enough to refuse.
    const int riferimenti =
        bound::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE RIF_LISTA = ?"),
                      {classe})
            .toInt() +
        bound::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE RIF_LISTA = ?"), {classe})
            .toInt();
    if (riferimenti > 0)
        return EsitoEliminaClasse::InUso;
    try {
        // The list rows are deleted before the class row, both inside the locked transaction.
        bound::exec(db, QStringLiteral("DELETE FROM SCUO_LISTALIBRI WHERE CLASSE = ?"), {classe});
        bound::exec(db, QStringLiteral("DELETE FROM SCUO_CLASSE WHERE CODICE = ?"), {classe});
        tr.commit();
    } catch (const db::DbError &) {
        // The error is logged and then rethrown, so the caller still sees it.
        SCRIVI_LOG(QStringLiteral("ERRORE : Eliminazione della classe non avvenuta"), QStringLiteral(".log"));
        throw;
    }
    return EsitoEliminaClasse::Eliminata;
}

int ASSEGNA_LIBRO_CLASSI(db::Database &db, int libro, const QList<int> &classi)
{
    db::Transaction tr(db, db::TransactionMode::RowLocked);
    int aggiunte = 0;
    for (const int classe : classi) {
        // One missing class returns before tr.commit(), so the rows inserted for earlier classes
        // in this loop are not committed.
        if (!bound::lockedRowExists(db, QStringLiteral("SCUO_CLASSE"), QStringLiteral("CODICE"), classe))
            return kClasseAssente;
        // A class that already lists the title is skipped and not counted. A class given twice in
        // classi is skipped the second time, because the first insert is already visible inside
        // the transaction.
        if (bound::scalar(
                db, QStringLiteral("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE CLASSE = ? AND LIBRO = ?"),
                {classe, libro})
                .toInt() > 0)
            continue;
        // New rows get A 0, which the list card reads as adopted, and B 0.
        bound::exec(db,
                    QStringLiteral(
                        "INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (?, ?, ?, 0, 0)"),
                    {GENERA_CODICE(QStringLiteral("SCUO_LISTALIBRI")), classe, libro});
        ++aggiunte;
    }
    tr.commit();
    return aggiunte;
}

double PERCENTUALE_PRENOTATI(double alunni, int previsti)
{
    // Example: 18 pupils with 24 expected give 75. With 0 or fewer expected the result is 100,
    // whatever the pupils.
    return previsti > 0 ? alunni * 100 / previsti : 100;
}

QString TESTO_PERCENTUALE(double percentuale)
{
    // A zero percentage, as from no booked pupils, shows as an empty cell.
    if (percentuale == 0)
        return QString();
    // rightJustified pads shorter text to 6 characters but does not cut longer text, so a longer
    // formatted value keeps its full length.
    return (formattaConMaschera(QStringLiteral("#,##.00"), percentuale) + QLatin1Char('%'))
        .rightJustified(6, QLatin1Char(' '));
}
