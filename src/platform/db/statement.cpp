/*
 * Prepares and runs SQL statements on a Database for the SQLite and ODBC backends. runStatement is
 * the main path. It marks the run, sorts the statement into read or write, rewrites its dialect
 * (cached per thread) and swaps :NAME placeholders for markers the connection picks. It then
 * gathers values by case-insensitive name, checks written values against their columns, drops
 * cached table layouts, and hands everything to Database::run. bindableValue and normalizeValue
 * convert values on the way in and out, and isNullValue and sameFieldValue compare them.
 */
#include "platform/db/statement.h"

#include <QHash>

#if __has_include("platform/db/jet.h")
#include "platform/db/jet.h"
// Without the rewrite header, adaptStatement returns the text unchanged and SQLite connections get
// no registered functions.
#define ZUP_HAVE_JET 1
#endif

#include <QDateTime>
#include <QRegularExpression>
#include <QSqlError>
#include <QSqlQuery>

namespace db
{

QString adaptStatement(Backend backend, const QString &jetSql, const QSet<QString> &yesNo)
{
#ifdef ZUP_HAVE_JET
    // With Yes/No columns the result depends on that set as well as the text, so it skips the
    // text-keyed cache.
    if (!yesNo.isEmpty())
        return backend == Backend::SQLite ? adaptToSqlite(jetSql, yesNo) : adaptToMariaDB(jetSql, yesNo);
    // The rewrite depends on the text alone: routines that run the same statements title after
    // title rewrite each once.
    struct Riscritte {
        QHash<QString, QString> testi[2];
    };
    // Each thread keeps its own pair of maps, index 0 for SQLite and 1 for any other backend, so
    // no locking is needed.
    thread_local Riscritte cache;
    QHash<QString, QString> &testi = cache.testi[backend == Backend::SQLite ? 0 : 1];
    const auto it = testi.constFind(jetSql);
    if (it != testi.constEnd())
        return *it;
    // At 512 cached texts the whole map is emptied before the new entry goes in.
    if (testi.size() >= 512)
        testi.clear();
    const QString adattata = backend == Backend::SQLite ? adaptToSqlite(jetSql) : adaptToMariaDB(jetSql);
    testi.insert(jetSql, adattata);
    return adattata;
#else
    return jetSql;
#endif
}

void prepareSqliteConnection(QSqlDatabase &s)
{
#ifdef ZUP_HAVE_JET
    registerJetFunctions(s);
#endif
    QSqlQuery q(s);
    // Every connection prepared here runs with foreign-key enforcement off; the exec result is not
    // checked.
    q.exec(QStringLiteral("PRAGMA foreign_keys = OFF"));
}

QString positionalPlaceholders(const QString &sql, QStringList &names,
                               const std::function<QString(const QString &)> &marker)
{
    QString out;
    out.reserve(sql.size());
    const int n = sql.size();
    int i = 0;
    while (i < n) {
        const QChar c = sql.at(i);
        // Quoted spans are copied verbatim, so a colon inside a literal or a quoted name never
        // becomes a placeholder.
        if (c == QLatin1Char('\'') || c == QLatin1Char('"') || c == QLatin1Char('`') ||
            c == QLatin1Char('[')) {
            const QChar close = c == QLatin1Char('[') ? QLatin1Char(']') : c;
            int j = i + 1;
            while (j < n) {
                if (sql.at(j) == close) {
                    // A doubled quote such as 'it''s' is an escaped quote and continues the span;
                    // a bracket has no such escape.
                    if (close != QLatin1Char(']') && j + 1 < n && sql.at(j + 1) == close) {
                        j += 2;
                        continue;
                    }
                    break;
                }
                ++j;
            }
            // For an unterminated span j reaches n: the copy stops at the end and i = n + 1 ends
            // the scan.
            out += QStringView(sql).mid(i, std::min(j + 1, n) - i);
            i = j + 1;
            continue;
        }
        // A colon starts a name only before a letter or underscore and not after a letter, digit
        // or colon. So "x::int" stays text. Example: "ID = :id AND T = '10:30'" becomes "ID = ?
        // AND T = '10:30'" with names ["ID"].
        if (c == QLatin1Char(':') && i + 1 < n &&
            (sql.at(i + 1).isLetter() || sql.at(i + 1) == QLatin1Char('_')) &&
            (i == 0 || !(sql.at(i - 1).isLetterOrNumber() || sql.at(i - 1) == QLatin1Char(':')))) {
            int j = i + 1;
            while (j < n && (sql.at(j).isLetterOrNumber() || sql.at(j) == QLatin1Char('_')))
                ++j;
            // Names are upper-cased, and a name used twice is listed twice, each with its own
            // marker.
            names << sql.mid(i + 1, j - i - 1).toUpper();
            out += marker ? marker(names.last()) : QStringLiteral("?");
            i = j;
            continue;
        }
        out += c;
        ++i;
    }
    return out;
}

bool isNullValue(const QVariant &v)
{
    // A variant made without a value is caught here; the switch looks inside for a null string,
    // byte array, date, time or date-time.
    if (v.isNull())
        return true;
    switch (v.typeId()) {
    case QMetaType::QString:
        return static_cast<const QString *>(v.constData())->isNull();
    case QMetaType::QByteArray:
        return static_cast<const QByteArray *>(v.constData())->isNull();
    case QMetaType::QDate:
        return static_cast<const QDate *>(v.constData())->isNull();
    case QMetaType::QTime:
        return static_cast<const QTime *>(v.constData())->isNull();
    case QMetaType::QDateTime:
        return static_cast<const QDateTime *>(v.constData())->isNull();
    default:
        return false;
    }
}

bool sameFieldValue(const QVariant &a, const QVariant &b)
{
    const bool aNull = isNullValue(a);
    if (aNull != isNullValue(b))
        return false;
    // Besides equality, the texts must match, so two values that compare equal but print
    // differently count as changed.
    return aNull || (a == b && a.toString() == b.toString());
}

QVariant bindableValue(Backend backend, const QVariant &v)
{
    // A NUL character never reaches a statement (drivers cut the text there, or keep it).
    if (v.typeId() == QMetaType::QString && !v.isNull() &&
        static_cast<const QString *>(v.constData())->contains(QChar(0))) {
        QString text = v.toString();
        text.remove(QChar(0));
        // The cleaned text goes through again to get the backend's conversion; it holds no NUL
        // now, so this recursion is one level deep.
        return bindableValue(backend, text);
    }
    if (backend == Backend::ODBC && v.typeId() == QMetaType::QString && !v.isNull())
        return v.toString().toUtf8();
    // Nulls and other non-SQLite values pass as they are; SQLite gets date-times as text and
    // booleans as 1 or 0.
    if (backend != Backend::SQLite || v.isNull())
        return v;
    switch (v.typeId()) {
    case QMetaType::QDateTime:
        return v.toDateTime().toString(QStringLiteral("yyyy-MM-dd hh:mm:ss"));
    case QMetaType::QDate:
        // A bare date gets midnight so it has the 19-character form normalizeValue reads back.
        return v.toDate().toString(QStringLiteral("yyyy-MM-dd 00:00:00"));
    case QMetaType::Bool:
        return v.toBool() ? 1 : 0;
    default:
        return v;
    }
}

namespace
{

int digits(const QChar *c, int n)
{
    int v = 0;
    for (int i = 0; i < n; ++i) {
        const char16_t d = c[i].unicode();
        // Any non-digit gives -1, which every range check below rejects.
        if (d < u'0' || d > u'9')
            return -1;
        v = v * 10 + (d - u'0');
    }
    return v;
}

} // namespace

QVariant normalizeValue(Backend backend, const QVariant &v)
{
    if (backend != Backend::SQLite) {
        // A Null of any column as SQLite gives it: a null text, never a typed zero that reads
        // as "0".
        if (v.isNull() && v.typeId() != QMetaType::QString)
            return QVariant(QMetaType::fromType<QString>());
        return v;
    }
    // For SQLite only a text of exactly 19 characters with its separators in place is turned into
    // a date-time; anything else returns unchanged.
    if (v.typeId() != QMetaType::QString)
        return v;
    const QString &s = *static_cast<const QString *>(v.constData());
    // The stored date form "yyyy-MM-dd hh:mm:ss", read by hand (a format parse per cell is
    // what made date columns slow).
    if (s.size() != 19)
        return v;
    const QChar *c = s.constData();
    if (c[4] != u'-' || c[7] != u'-' || c[10] != u' ' || c[13] != u':' || c[16] != u':')
        return v;
    const int y = digits(c, 4), mo = digits(c + 5, 2), d = digits(c + 8, 2);
    const int h = digits(c + 11, 2), mi = digits(c + 14, 2), se = digits(c + 17, 2);
    // Days up to 31 pass in any month here; for example "2023-02-30 00:00:00" fails the QDate
    // check below and stays text.
    if (y < 0 || mo < 1 || mo > 12 || d < 1 || d > 31 || h < 0 || h > 23 || mi < 0 || mi > 59 || se < 0 ||
        se > 59)
        return v;
    // A local date-time costs a time-zone look-up to make (microseconds each, most of a long
    // listing's time): the values of a read repeat (a day's documents), so each is made once.
    // In these ranges the key is one value's alone.
    const qint64 chiave = ((((qint64(y) * 13 + mo) * 32 + d) * 24 + h) * 60 + mi) * 60 + se;
    thread_local QHash<qint64, QDateTime> fatti;
    const auto fatto = fatti.constFind(chiave);
    // Only valid values are ever inserted, so a hit skips the validity check safely.
    if (fatto != fatti.constEnd())
        return *fatto;
    const QDate date(y, mo, d);
    const QTime time(h, mi, se);
    if (!date.isValid() || !time.isValid())
        return v;
    // At 16384 entries the whole cache is emptied before the new entry.
    if (fatti.size() >= 16384)
        fatti.clear();
    const QDateTime valore(date, time);
    fatti.insert(chiave, valore);
    return valore;
}

bool changesLayout(const QString &statement)
{
    // Only leading whitespace is skipped: a statement starting with a parenthesis or comment gives
    // false.
    qsizetype i = 0;
    while (i < statement.size() && statement.at(i).isSpace())
        ++i;
    const QStringView rest = QStringView(statement).mid(i);
    return rest.startsWith(QLatin1String("ALTER"), Qt::CaseInsensitive) ||
           rest.startsWith(QLatin1String("CREATE"), Qt::CaseInsensitive) ||
           rest.startsWith(QLatin1String("DROP"), Qt::CaseInsensitive);
}

namespace
{

// Reads the words of a statement and the name of a table (bare, "quoted", `quoted` or
// [bracketed]); a name followed by a dot (another schema's table) is not read.
class Parole
{
  public:
    explicit Parole(QStringView testo) : m_testo(testo) {}
    bool parola(QLatin1String attesa)
    {
        spazi();
        // The word must end where the next character cannot continue a name, so "TABLES" does not
        // match TABLE. On failure only the spaces are consumed.
        const qsizetype fine = m_i + attesa.size();
        if (m_testo.mid(m_i, attesa.size()).compare(attesa, Qt::CaseInsensitive) != 0 ||
            (fine < m_testo.size() && semplice(m_testo.at(fine))))
            return false;
        m_i = fine;
        return true;
    }
    QString nome()
    {
        spazi();
        if (m_i >= m_testo.size())
            return QString();
        QString nome;
        const QChar apre = m_testo.at(m_i);
        const QChar chiude = apre == QLatin1Char('[') ? QLatin1Char(']') : apre;
        if (apre == QLatin1Char('"') || apre == QLatin1Char('`') || apre == QLatin1Char('[')) {
            for (++m_i;; ++m_i) {
                // An unterminated quoted name gives an empty result.
                if (m_i >= m_testo.size())
                    return QString();
                if (m_testo.at(m_i) == chiude) {
                    // A doubled closing mark stands for itself.
                    if (chiude == QLatin1Char(']') || m_i + 1 >= m_testo.size() ||
                        m_testo.at(m_i + 1) != chiude)
                        break;
                    ++m_i;
                }
                nome += m_testo.at(m_i);
            }
            ++m_i;
        } else {
            while (m_i < m_testo.size() && semplice(m_testo.at(m_i)))
                nome += m_testo.at(m_i++);
        }
        // A name followed by a dot is schema-qualified, so the result is empty.
        if (m_i < m_testo.size() && m_testo.at(m_i) == QLatin1Char('.'))
            return QString();
        return nome;
    }

  private:
    static bool semplice(QChar c)
    {
        return c.isLetterOrNumber() || c == QLatin1Char('_') || c == QLatin1Char('$');
    }
    void spazi()
    {
        while (m_i < m_testo.size() && m_testo.at(m_i).isSpace())
            ++m_i;
    }
    QStringView m_testo;
    qsizetype m_i = 0;
};

} // namespace

QString layoutTable(const QString &statement)
{
    // More than one statement (or a ";" in a text): any table.
    const qsizetype fine = statement.indexOf(QLatin1Char(';'));
    // A single trailing semicolon followed only by whitespace is allowed. Example: "CREATE INDEX
    // ix ON [Orders] (a);" gives "Orders".
    if (fine >= 0 && !QStringView(statement).mid(fine + 1).trimmed().isEmpty())
        return QString();
    Parole p(statement);
    if (p.parola(QLatin1String("ALTER"))) {
        if (!p.parola(QLatin1String("TABLE")))
            return QString();
        // IF must be followed by EXISTS; otherwise no single table is claimed.
        if (p.parola(QLatin1String("IF")) && !p.parola(QLatin1String("EXISTS")))
            return QString();
        // A renamed table leaves its name and takes another.
        static const QRegularExpression rinomina(QStringLiteral("\\bRENAME\\b"),
                                                 QRegularExpression::CaseInsensitiveOption);
        // Example: "ALTER TABLE t RENAME TO u" gives an empty result, so forgetLayout forgets
        // every table.
        return rinomina.match(statement).hasMatch() ? QString() : p.nome();
    }
    if (!p.parola(QLatin1String("CREATE")))
        return QString();
    // UNIQUE is consumed first; if INDEX does not follow, the statement gives an empty result
    // below.
    const bool unico = p.parola(QLatin1String("UNIQUE"));
    if (p.parola(QLatin1String("INDEX"))) {
        if (p.parola(QLatin1String("IF")) &&
            !(p.parola(QLatin1String("NOT")) && p.parola(QLatin1String("EXISTS"))))
            return QString();
        if (p.nome().isEmpty() || !p.parola(QLatin1String("ON")))
            return QString();
        return p.nome();
    }
    if (unico)
        return QString();
    // CREATE OR REPLACE TABLE drops the table it replaces: not read here.
    if (!p.parola(QLatin1String("TEMPORARY")))
        p.parola(QLatin1String("TEMP"));
    if (!p.parola(QLatin1String("TABLE")))
        return QString();
    if (p.parola(QLatin1String("IF")) &&
        !(p.parola(QLatin1String("NOT")) && p.parola(QLatin1String("EXISTS"))))
        return QString();
    return p.nome();
}

void forgetLayout(Database &db, const QString &statement)
{
    const QString table = layoutTable(statement);
    // An empty table name means the statement could touch any table, so the whole cache is
    // dropped.
    if (table.isEmpty())
        db.forgetColumns();
    else
        db.forgetColumns(table);
}

bool onlyReads(const QString &statement)
{
    static const QRegularExpression lettura(QStringLiteral("^[\\s(]*(SELECT|WITH)\\b"),
                                            QRegularExpression::CaseInsensitiveOption);
    static const QRegularExpression into(QStringLiteral("\\bINTO\\b"),
                                         QRegularExpression::CaseInsensitiveOption);
    // Leading whitespace and parentheses may come before the keyword. An INTO anywhere in the
    // text, quoted or not, makes it a write.
    return lettura.match(statement).hasMatch() && !into.match(statement).hasMatch();
}

QString withoutFinalOrder(const QString &statement)
{
    const auto parolaA = [&statement](qsizetype i, QLatin1String parola) {
        const auto fine = i + parola.size();
        // The word must not follow a letter or digit, nor be followed by a letter, digit or
        // underscore.
        return statement.mid(i, parola.size()).compare(parola, Qt::CaseInsensitive) == 0 &&
               (i == 0 || !statement.at(i - 1).isLetterOrNumber()) &&
               (fine >= statement.size() ||
                !(statement.at(fine).isLetterOrNumber() || statement.at(fine) == u'_'));
    };
    qsizetype ordine = -1;
    int livello = 0;
    QChar chiusura; // the closing quote or bracket of the text being skipped
    for (qsizetype i = 0; i < statement.size(); ++i) {
        const QChar c = statement.at(i);
        // Inside a quote or bracket every character is skipped up to the closing mark; a doubled
        // quote closes and reopens, which comes to the same thing.
        if (!chiusura.isNull()) {
            if (c == chiusura)
                chiusura = QChar();
            continue;
        }
        if (c == u'\'' || c == u'"' || c == u'`')
            chiusura = c;
        else if (c == u'[')
            chiusura = u']';
        else if (c == u'(')
            ++livello;
        else if (c == u')')
            --livello;
        else if (livello == 0 && parolaA(i, QLatin1String("ORDER")))
            ordine = i;
        else if (livello == 0 && ordine >= 0 &&
                 (parolaA(i, QLatin1String("LIMIT")) || parolaA(i, QLatin1String("OFFSET")) ||
                  parolaA(i, QLatin1String("UNION"))))
            return statement;
    }
    // The last top-level ORDER wins. Example: "SELECT a FROM t ORDER BY a" gives "SELECT a FROM t
    // " with its trailing space.
    return ordine >= 0 ? statement.left(ordine) : statement;
}

QString adaptStatement(Database &db, const QString &jetSql)
{
    // The Yes/No columns are fetched only when the text contains "-1"; otherwise the empty set
    // lets the rewrite cache be used.
    return adaptStatement(db.backend(), jetSql,
                          jetSql.contains(QLatin1String("-1")) ? db.yesNoColumns() : QSet<QString>());
}

void runStatement(Database &db, QSqlQuery &q, const QString &statement, const QVariantMap &params,
                  bool native)
{
    // aboutToRun comes first, and beforeWrite runs for every non-read before the statement is
    // rewritten or bound.
    db.aboutToRun(statement);
    const bool reads = onlyReads(statement);
    if (!reads)
        db.beforeWrite();
    const QString adapted = native ? statement : adaptStatement(db, statement);
    // An exact key is tried first, then a linear case-insensitive scan. Placeholder names are
    // upper-cased, so lower-case parameter keys are found by the scan.
    auto find = [&params](const QString &name) {
        auto it = params.constFind(name);
        if (it == params.constEnd()) {
            // Names are matched ignoring case.
            for (auto p = params.constBegin(); p != params.constEnd(); ++p)
                if (p.key().compare(name, Qt::CaseInsensitive) == 0)
                    return p;
        }
        return it;
    };
    QStringList names;
    const QString text = positionalPlaceholders(adapted, names, [&](const QString &name) {
        auto it = find(name);
        // A missing parameter gives a null variant, both to pick the marker and as the bound
        // value.
        return db.placeholder(it == params.constEnd() ? QVariant() : *it);
    });
    QVariantList values;
    values.reserve(names.size());
    for (const QString &name : std::as_const(names)) {
        auto it = find(name);
        values << (it == params.constEnd() ? QVariant() : *it);
    }
    // Written values are checked against the columns read from the rewritten text, in placeholder
    // order.
    if (!reads && !values.isEmpty())
        checkBoundValues(db.boundColumns(text), values);
    // A statement that changes a table's layout: the columns read of tables are read again.
    if (!reads && changesLayout(statement))
        forgetLayout(db, statement);
    // run gets the final text and the values in marker order, plus the read flag and the original
    // statement.
    db.run(&q, text, values, reads, statement);
}

} // namespace db
