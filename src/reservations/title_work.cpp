/*
 * Implements the per-title unit of work and a helper that runs one statement over many rows in
 * batches. LavoroTitolo opens or joins a row-locked transaction and then takes the title's lock
 * through blocca, which does a locking read on servers and nothing on SQLite. PER_RIGHE splits a
 * long key list into statements of at most a hundred rows each.
 */
#include "reservations/title_work.h"

#include "core/data/bound_sql.h"

#include <algorithm>

namespace
{

// The SELECT runs only for the lock it takes; its rows are never read. tabella is built into the
// SQL text, so callers pass fixed table names.
void blocca(db::Database &db, const QString &tabella, int codice)
{
    // SQLite: the transaction took the write lock of the archive when it began.
    if (db.backend() != db::Backend::SQLite)
        bound::Rows(db,
                    QStringLiteral("SELECT CODICE FROM %1 WHERE CODICE = ?").arg(tabella) +
                        db.lockingReadClause(),
                    {codice});
}

} // namespace

// m_propria is initialised before m_tx because members initialise in declaration order. It
// therefore records whether a transaction was already open before this unit began its own.
LavoroTitolo::LavoroTitolo(db::Database &db, int libro)
    : m_db(db), m_propria(!db.inTransaction()), m_tx(db, db::TransactionMode::RowLocked)
{
    if (libro != 0)
        blocca(db, QStringLiteral("TB_ARTICOLO"), libro);
}

void LavoroTitolo::bloccaAnagrafica(int codice)
{
    blocca(m_db, QStringLiteral("TB_ANAGRAFICA"), codice);
}

int PER_RIGHE(db::Database &db, const QString &sql, const QStringList &colonne, const QVariantList &chiavi,
              const QVariantList &prima)
{
    QStringList uguali;
    for (const QString &c : colonne)
        uguali << c + QStringLiteral(" = ?");
    const QString termine = QLatin1Char('(') + uguali.join(QStringLiteral(" AND ")) + QLatin1Char(')');
    constexpr int kRighePerIstruzione = 100;
    const qsizetype perRiga = colonne.size();
    int cambiate = 0;
    // Each statement covers perRiga × 100 keys. With 2 columns and 250 rows, it runs three
    // statements of 100, 100 and 50 terms, and prima is bound again at the front of each one. An
    // empty chiavi runs nothing and returns 0.
    for (qsizetype i = 0; i < chiavi.size(); i += perRiga * kRighePerIstruzione) {
        const qsizetype fine = std::min(chiavi.size(), i + perRiga * kRighePerIstruzione);
        QStringList termini;
        QVariantList valori = prima;
        for (qsizetype j = i; j < fine; j += perRiga) {
            termini << termine;
            valori << chiavi.mid(j, perRiga);
        }
        cambiate += bound::exec(db, sql.arg(termini.join(QStringLiteral(" OR "))), valori);
    }
    return cambiate;
}
