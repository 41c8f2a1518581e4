/*
 * Keeps the table TB_DOCUMENTI_DA_CONTABILIZZARE, whose COMPLETATO column tracks each mark: 0
 * awaits posting, 1 is posted at a start but not yet told, and 2 is being told by the program
 * named in AVVISO. A save adds 0 rows and the posting deletes them. A recovery adds 1 rows, which
 * prendiCompletatiDaAvvisare claims as 2 for this program, and togliCompletatiAvvisati deletes
 * them once told. A program is named host/pid, so a running program can take over the rows of one
 * that ended on the same computer.
 */
#include "documents/pending_postings.h"

#include "core/base/installation.h"
#include "core/data/bound_sql.h"
#include "documents/model.h"

#include <QCoreApplication>
#include <QSysInfo>
#include <cerrno>
#include <signal.h>

namespace
{

// The installation variants of the pending postings, one row each.
enum class VarianteDaContabilizzare {
    // Installation codes that enable this variant are listed in variantiDaContabilizzare.
    SpedizioniContabilizzate, // shipments are posted
};

// Built once on first use; shipments are posted only in installations 1029, 1031 and 1053.
const installazione::Varianti<VarianteDaContabilizzare> &variantiDaContabilizzare()
{
    static const installazione::Varianti<VarianteDaContabilizzare> tabella{
        {VarianteDaContabilizzare::SpedizioniContabilizzate, {1029, 1031, 1053}},
    };
    return tabella;
}

// Ends in WHERE so each caller appends its own condition. DISTINCT collapses the several mark rows
// one document can have into one entry.
const QString &selezioneDocumenti()
{
    static const QString sql = QStringLiteral(
        "SELECT DISTINCT D.CODICE, D.COD_TIPO, D.COD_ANAG, T.DESCRIZONE, D.MOVIM_NUM, D.MOVIM_DATA FROM "
        "(TB_DOCUMENTI_DA_CONTABILIZZARE M INNER JOIN TB_DOCUMENTI D ON D.CODICE = M.COD_DOCUMENTO) LEFT "
        "JOIN TB_TIPIDOC T ON T.CODICE = D.COD_TIPO WHERE ");
    return sql;
}

// Type description, number and account trimmed; the date is read unchanged.
QList<documenti::DocumentoDaContabilizzare> leggiDocumenti(db::Database &db, const QString &sql,
                                                           const QVariantList &valori)
{
    QList<documenti::DocumentoDaContabilizzare> elenco;
    bound::Rows r(db, sql, valori);
    while (r.next())
        elenco << documenti::DocumentoDaContabilizzare{r.integer(0),        r.integer(1),        r.integer(2),
                                                       r.text(3).trimmed(), r.text(4).trimmed(), r.date(5)};
    return elenco;
}

} // namespace

namespace documenti
{

QString questoProgramma()
{
    // Cut to 80 characters, and programmaFinito compares against the same cut, so the two must
    // stay in step.
    return QSysInfo::machineHostName().left(80) + QLatin1Char('/') +
           QString::number(QCoreApplication::applicationPid());
}

bool programmaFinito(const QString &programma)
{
    const qsizetype barra = programma.lastIndexOf(QLatin1Char('/'));
    // A name from another host, or with no slash, is never judged finished, because its process
    // cannot be checked here.
    if (barra < 0 || programma.left(barra) != QSysInfo::machineHostName().left(80))
        return false;
    bool ok = false;
    const qint64 pid = programma.mid(barra + 1).toLongLong(&ok);
    // This program's own pid never counts as finished, which keeps it from taking over its own
    // rows.
    if (!ok || pid <= 0 || pid == QCoreApplication::applicationPid())
        return false;
    // Signal 0 only probes the pid. ESRCH means no such process, while other errors such as EPERM
    // (the process exists but belongs to another user) count as still running.
    return ::kill(pid_t(pid), 0) != 0 && errno == ESRCH;
}

bool postatoDopoIlSalvataggio(int tipo)
{
    // Invoice types always qualify, while shipments do so only where the installation variant is
    // on.
    return tra(tipo, {tipo::FATTURA, tipo::NOTA_CREDITO, tipo::FATTURA_DIFFERITA, tipo::FATTURA_VARIANTE}) ||
           (tipo == tipo::SPEDIZIONE &&
            variantiDaContabilizzare().attiva(VarianteDaContabilizzare::SpedizioniContabilizzate));
}

// Plain insert with no check for an existing row, so repeated saves leave several 0 rows.
void segnaDaContabilizzare(db::Database &db, int documento)
{
    // A row each save: the posting clears them all, and no two saves meet on a key.
    bound::exec(db,
                QStringLiteral(
                    "INSERT INTO TB_DOCUMENTI_DA_CONTABILIZZARE (COD_DOCUMENTO, COMPLETATO) VALUES (?, 0)"),
                {documento});
}

bool togliSegnoDaContabilizzare(db::Database &db, int documento)
{
    // Deletes every 0 row of the document at once, and leaves rows in states 1 and 2 untouched.
    return bound::exec(
               db,
               QStringLiteral(
                   "DELETE FROM TB_DOCUMENTI_DA_CONTABILIZZARE WHERE COD_DOCUMENTO = ? AND COMPLETATO = 0"),
               {documento}) > 0;
}

bool daContabilizzare(db::Database &db, int documento)
{
    // MIN always returns one row, NULL when no 0 row matches, so the null test answers whether any
    // mark exists.
    return !bound::scalar(
                db,
                QStringLiteral("SELECT MIN(COD_DOCUMENTO) FROM TB_DOCUMENTI_DA_CONTABILIZZARE WHERE "
                               "COD_DOCUMENTO = ? AND COMPLETATO = 0"),
                {documento})
                .isNull();
}

void segnaCompletato(db::Database &db, int documento)
{
    // State 1: posted, the user not yet told; prendiCompletatiDaAvvisare picks it up.
    bound::exec(db,
                QStringLiteral(
                    "INSERT INTO TB_DOCUMENTI_DA_CONTABILIZZARE (COD_DOCUMENTO, COMPLETATO) VALUES (?, 1)"),
                {documento});
}

QList<DocumentoDaContabilizzare> prendiCompletatiDaAvvisare(db::Database &db)
{
    const QString io = documenti::questoProgramma();
    // On a deadlock the whole lambda runs again in a fresh transaction, so each step must be safe
    // to repeat.
    return db::retryOnDeadlock(db, [&] {
        db::Transaction transazione(db);
        // A row is taken by the first program whose update finds it still untold.
        bound::exec(
            db,
            QStringLiteral("UPDATE TB_DOCUMENTI_DA_CONTABILIZZARE SET COMPLETATO = 2, AVVISO = ? WHERE "
                           "COMPLETATO = 1"),
            {io});
        QStringList altri;
        bound::Rows r(db,
                      QStringLiteral("SELECT DISTINCT AVVISO FROM TB_DOCUMENTI_DA_CONTABILIZZARE WHERE "
                                     "COMPLETATO = 2 AND AVVISO <> ?"),
                      {io});
        while (r.next())
            altri << r.text(0);
        // Rows claimed by a program on this host that has since ended are renamed to this one, so
        // their telling is not lost.
        for (const QString &altro : altri)
            if (programmaFinito(altro))
                bound::exec(db,
                            QStringLiteral("UPDATE TB_DOCUMENTI_DA_CONTABILIZZARE SET AVVISO = ? WHERE "
                                           "COMPLETATO = 2 AND AVVISO = ?"),
                            {io, altro});
        // A document deleted since has nothing to tell.
        bound::exec(
            db,
            QStringLiteral("DELETE FROM TB_DOCUMENTI_DA_CONTABILIZZARE WHERE COMPLETATO = 2 AND AVVISO = ? "
                           "AND NOT EXISTS (SELECT D.CODICE FROM TB_DOCUMENTI D WHERE D.CODICE = "
                           "TB_DOCUMENTI_DA_CONTABILIZZARE.COD_DOCUMENTO)"),
            {io});
        // Reads only rows now named after this program; it includes leftovers from an earlier,
        // unfinished telling by this same name.
        const QList<DocumentoDaContabilizzare> elenco = leggiDocumenti(
            db, selezioneDocumenti() + QStringLiteral("M.COMPLETATO = 2 AND M.AVVISO = ? ORDER BY D.CODICE"),
            {io});
        transazione.commit();
        return elenco;
    });
}

void togliSegniSenzaDocumento(db::Database &db)
{
    // Only 0 marks are removed; marks in states 1 and 2 are handled by the telling path.
    db::retryOnDeadlock(db, [&] {
        db::Transaction transazione(db);
        bound::exec(db,
                    QStringLiteral("DELETE FROM TB_DOCUMENTI_DA_CONTABILIZZARE WHERE COMPLETATO = 0 AND NOT "
                                   "EXISTS (SELECT D.CODICE FROM TB_DOCUMENTI D WHERE D.CODICE = "
                                   "TB_DOCUMENTI_DA_CONTABILIZZARE.COD_DOCUMENTO)"));
        transazione.commit();
    });
}

void togliCompletatiAvvisati(db::Database &db)
{
    db::retryOnDeadlock(db, [&] {
        db::Transaction transazione(db);
        // Deletes only the rows this program claimed, leaving other programs' claims in place.
        bound::exec(
            db,
            QStringLiteral("DELETE FROM TB_DOCUMENTI_DA_CONTABILIZZARE WHERE COMPLETATO = 2 AND AVVISO = ?"),
            {documenti::questoProgramma()});
        transazione.commit();
    });
}

QList<DocumentoDaContabilizzare> documentiDaContabilizzare(db::Database &db, int anagrafica, int tranne)
{
    // A value of 0 or less for anagrafica or tranne adds no filter, e.g. (db, 12, 0) lists all of
    // account 12's waiting documents.
    QString sql = selezioneDocumenti() + QStringLiteral("M.COMPLETATO = 0");
    QVariantList valori;
    if (anagrafica > 0) {
        sql += QStringLiteral(" AND D.COD_ANAG = ?");
        valori << anagrafica;
    }
    if (tranne > 0) {
        sql += QStringLiteral(" AND D.CODICE <> ?");
        valori << tranne;
    }
    sql += QStringLiteral(" ORDER BY D.CODICE");
    return leggiDocumenti(db, sql, valori);
}

} // namespace documenti
