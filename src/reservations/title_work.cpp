#include "reservations/title_work.h"

#include "core/settings.h"
#include "documents/bound_sql.h"

namespace {

void blocca(db::Database &db, const QString &tabella, int codice)
{
    if (db.backend() == db::Backend::SQLite) {
        // A write statement takes the write lock even when it changes nothing.
        bound::exec(db, QStringLiteral("UPDATE %1 SET CODICE = CODICE WHERE CODICE = ?").arg(tabella), {codice});
    } else {
        bound::Rows(db, QStringLiteral("SELECT CODICE FROM %1 WHERE CODICE = ? FOR UPDATE").arg(tabella), {codice});
    }
}

} // namespace

LavoroTitolo::LavoroTitolo(db::Database &db, int libro) : m_db(db), m_propria(!db.inTransaction()), m_tx(db)
{
    if (libro != 0)
        blocca(db, QStringLiteral("TB_ARTICOLO"), libro);
}

void LavoroTitolo::bloccaAnagrafica(int codice)
{
    blocca(m_db, QStringLiteral("TB_ANAGRAFICA"), codice);
}

QString filtroDitta(QVariantList &valori, const QString &tabella)
{
    if (IMPOSTAZIONI.MULTIDITTA != QLatin1String("S"))
        return QString();
    valori << IMPOSTAZIONI.CODICEDITTA;
    return QStringLiteral(" AND %1.COD_DITTA = ?").arg(tabella);
}
