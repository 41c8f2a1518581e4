#include "core/data/bound_sql.h"

#include "platform/db/statement.h"

#include <QDateTime>
#include <QSqlError>
#include <QSqlRecord>
#include <QStringList>
#include <algorithm>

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

// Rows that stopped coming with an error (a connection lost while they were read) are a failure,
// never the end of the rows; they are not read again.
void failIfCut(db::Database &db, const QSqlError &error, const QString &statement)
{
    if (!error.isValid())
        return;
    const db::DbError e = db::busyError(error, statement, QStringLiteral("next"), db.inTransaction());
    db.noteFailure(e);
    throw e;
}

} // namespace

Rows::Rows(db::Database &db, const QString &sql, const QVariantList &values, int firstRowOnly)
{
    // The prepared form is kept: a posting or an engine step repeats the same reads.
    const QString text = marked(db, sql, values);
    db.aboutToRun(text);
    QSqlQuery &q = db.run(nullptr, text, values, true);
    // One block for every value: a vector a row cost an allocation each (most of the time of a
    // read of a thousand lines).
    db::Database::PreparedStatement &prepared = db.prepared(text);
    if (!prepared.rows)
        prepared.rows = db::RowReader(db.backend(), q.record());
    const db::RowReader &reader = *prepared.rows;
    m_width = reader.columns();
    if (q.size() > 0)
        m_values.reserve(qsizetype(q.size()) * m_width);
    while (q.next()) {
        for (int i = 0; i < m_width; ++i)
            m_values.push_back(i < firstRowOnly && m_count > 0 ? QVariant() : reader.value(q, i));
        ++m_count;
    }
    const QSqlError error = q.lastError();
    q.finish();
    failIfCut(db, error, text);
}

Cursor::Cursor(db::Database &db, const QString &sql, const QVariantList &values) : m_db(db), m_query(db.sql())
{
    m_query.setForwardOnly(true);
    // Run again on a connection found lost only here, before any row is read.
    const QString text = marked(db, sql, values);
    db.aboutToRun(text);
    m_text = text;
    db.run(&m_query, text, values, true);
    m_reader = db::RowReader(db.backend(), m_query.record());
}

bool Cursor::next()
{
    const bool row = m_query.next();
    m_any = m_any || row;
    if (!row) {
        m_row.clear();
        failIfCut(m_db, m_query.lastError(), m_text);
        return false;
    }
    m_row.resize(m_reader.columns());
    m_reader.read(m_query, m_row.data());
    return true;
}

QVariant Cursor::value(int column) const
{
    return m_row.value(column);
}

bool Rows::next()
{
    return ++m_row < m_count;
}

QVariant Rows::value(int column) const
{
    if (m_row < 0 || m_row >= m_count || column < 0 || column >= m_width)
        return QVariant();
    return m_values[qsizetype(m_row) * m_width + column];
}

namespace
{

QDate comeGiorno(const QVariant &v)
{
    if (v.isNull())
        return QDate();
    if (v.typeId() == QMetaType::QDate)
        return v.toDate();
    return v.toDateTime().date();
}

} // namespace

QDate Rows::date(int column) const
{
    return comeGiorno(value(column));
}

QDate Cursor::date(int column) const
{
    return comeGiorno(value(column));
}

int exec(db::Database &db, const QString &sql, const QVariantList &values)
{
    // Writes reuse the connection's prepared statements: the engine repeats a few of them often.
    return db.execPrepared(marked(db, sql, values), values);
}

void insertRows(db::Database &db, const QString &table, const QString &columns,
                const QList<QVariantList> &rows)
{
    if (rows.isEmpty())
        return;
    QStringList marks(rows.first().size(), QStringLiteral("?"));
    const QString tuple = QLatin1Char('(') + marks.join(QStringLiteral(", ")) + QLatin1Char(')');
    const QString head = QStringLiteral("INSERT INTO %1 (%2) VALUES ").arg(table, columns);
    const qsizetype perStatement = std::max<qsizetype>(1, 900 / std::max<qsizetype>(1, rows.first().size()));
    for (qsizetype start = 0; start < rows.size(); start += perStatement) {
        QStringList tuples;
        QVariantList values;
        for (const QVariantList &row : rows.mid(start, perStatement)) {
            tuples << tuple;
            values << row;
        }
        exec(db, head + tuples.join(QStringLiteral(", ")), values);
    }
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

bool lockedRowExists(db::Database &db, const QString &table, const QString &keyColumn, const QVariant &key)
{
    Rows r(db, QStringLiteral("SELECT %1 FROM %2 WHERE %1 = ?").arg(keyColumn, table) + forUpdate(db), {key});
    return r.next();
}

QVariant day(const QDate &date)
{
    return QDateTime(date, QTime(0, 0));
}

} // namespace bound
