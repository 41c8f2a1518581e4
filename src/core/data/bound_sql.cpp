#include "core/data/bound_sql.h"

#include "platform/db/statement.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlRecord>

namespace bound
{

QString marked(db::Database &db, const QString &sql, const QVariantList &values)
{
    if (db.backend() != db::Backend::ODBC)
        return sql;
    QString out;
    out.reserve(sql.size() + 32);
    int n = 0;
    QChar quote;
    for (const QChar c : sql) {
        if (!quote.isNull()) {
            if (c == quote)
                quote = QChar();
            out += c;
        } else if (c == QLatin1Char('\'') || c == QLatin1Char('"')) {
            quote = c;
            out += c;
        } else if (c == QLatin1Char('?')) {
            out += db.placeholder(n < values.size() ? values.at(n) : QVariant());
            ++n;
        } else {
            out += c;
        }
    }
    return out;
}

namespace
{

void prepareAndRun(db::Database &db, QSqlQuery &q, const QString &sql, const QVariantList &values)
{
    const QString text = marked(db, sql, values);
    db.aboutToRun(text);
    if (!q.prepare(text))
        throw db::DbError(q.lastError(), text, QStringLiteral("prepare"));
    for (int i = 0; i < values.size(); ++i)
        q.bindValue(i, db::bindableValue(db.backend(), values.at(i)));
    if (!q.exec()) {
        // A lock held elsewhere past the wait dooms the open transaction, as for every statement.
        const db::DbError e = db::busyError(q.lastError(), text, QStringLiteral("exec"), db.inTransaction());
        db.noteFailure(e);
        throw e;
    }
}

} // namespace

Rows::Rows(db::Database &db, const QString &sql, const QVariantList &values)
{
    QSqlQuery q(db.sql());
    q.setForwardOnly(true);
    prepareAndRun(db, q, sql, values);
    const int width = q.record().count();
    while (q.next()) {
        QVector<QVariant> row(width);
        for (int i = 0; i < width; ++i)
            row[i] = db::normalizeValue(db.backend(), q.value(i));
        m_rows.push_back(std::move(row));
    }
}

bool Rows::next()
{
    return ++m_row < int(m_rows.size());
}

QVariant Rows::value(int column) const
{
    if (m_row < 0 || m_row >= int(m_rows.size()) || column < 0 || column >= m_rows[m_row].size())
        return QVariant();
    return m_rows[m_row].at(column);
}

QDate Rows::date(int column) const
{
    const QVariant v = value(column);
    if (v.isNull())
        return QDate();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return v.toDateTime().date();
}

int exec(db::Database &db, const QString &sql, const QVariantList &values)
{
    // Writes reuse the connection's prepared statements: the engine repeats a few of them often.
    return db.execPrepared(marked(db, sql, values), values);
}

QVariant scalar(db::Database &db, const QString &sql, const QVariantList &values)
{
    Rows r(db, sql, values);
    return r.next() ? r.value(0) : QVariant();
}

QString forUpdate(db::Database &db)
{
    return db.inTransaction() ? db.lockingReadClause() : QString();
}

QVariant day(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

} // namespace bound
