#include "reservations/title_work.h"

#include "core/data/bound_sql.h"

namespace
{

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
