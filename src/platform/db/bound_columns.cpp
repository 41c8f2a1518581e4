// The columns the bound values of a writing statement are assigned to or compared with, read
// from the statement's text, so that every value is checked against its column before it runs.

#include "platform/db/statement.h"

#include <QStringView>
#include <cmath>

namespace db
{

namespace
{

struct Token {
    enum Kind { Word, Name, Text, Number, Mark, Symbol };
    Kind kind = Symbol;
    QStringView text; // a name without its quotes
    int mark = -1;    // Mark: its position among the statement's marks
};

bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_' || c == u'$';
}

QVector<Token> tokens(const QString &sql)
{
    QVector<Token> out;
    const QStringView s(sql);
    const qsizetype n = s.size();
    int marks = 0;
    qsizetype i = 0;
    while (i < n) {
        const QChar c = s.at(i);
        if (c.isSpace()) {
            ++i;
            continue;
        }
        Token t;
        if (c == u'\'') {
            qsizetype j = i + 1;
            while (j < n && !(s.at(j) == u'\'' && (j + 1 >= n || s.at(j + 1) != u'\'')))
                j += s.at(j) == u'\'' ? 2 : 1;
            t.kind = Token::Text;
            t.text = s.mid(i, std::min(j + 1, n) - i);
            i = j + 1;
        } else if (c == u'"' || c == u'`' || c == u'[') {
            const QChar close = c == u'[' ? QChar(u']') : c;
            qsizetype j = i + 1;
            while (j < n && s.at(j) != close)
                ++j;
            t.kind = Token::Name;
            t.text = s.mid(i + 1, j - i - 1);
            i = j + 1;
        } else if (c == u'?') {
            t.kind = Token::Mark;
            t.text = s.mid(i, 1);
            t.mark = marks++;
            ++i;
        } else if (c.isDigit()) {
            qsizetype j = i;
            while (j < n && (s.at(j).isLetterOrNumber() || s.at(j) == u'.'))
                ++j;
            t.kind = Token::Number;
            t.text = s.mid(i, j - i);
            i = j;
        } else if (isWordChar(c)) {
            qsizetype j = i;
            while (j < n && isWordChar(s.at(j)))
                ++j;
            t.kind = Token::Word;
            t.text = s.mid(i, j - i);
            i = j;
        } else {
            qsizetype len = 1;
            if (i + 1 < n) {
                const QChar d = s.at(i + 1);
                if ((c == u'<' && (d == u'>' || d == u'=')) || (c == u'>' && d == u'=') ||
                    (c == u'!' && d == u'='))
                    len = 2;
            }
            t.kind = Token::Symbol;
            t.text = s.mid(i, len);
            i += len;
        }
        out << t;
    }
    return out;
}

bool is(const Token &t, const char *word)
{
    return t.kind == Token::Word && t.text.compare(QLatin1String(word), Qt::CaseInsensitive) == 0;
}

bool isSymbol(const Token &t, const char *symbol)
{
    return t.kind == Token::Symbol && t.text == QLatin1String(symbol);
}

bool isName(const Token &t)
{
    return t.kind == Token::Word || t.kind == Token::Name;
}

// The statement as tokens, with what reading it needs.
class Reader
{
  public:
    Reader(const Database &db, const QString &sql) : m_db(db), m_t(tokens(sql)) {}

    QVector<BoundColumn> read()
    {
        if (m_t.isEmpty())
            return {};
        if (is(m_t[0], "INSERT") || is(m_t[0], "REPLACE"))
            readInsert();
        else if (is(m_t[0], "UPDATE"))
            readUpdate();
        else if (is(m_t[0], "DELETE"))
            readDelete();
        return m_out;
    }

  private:
    const Database &m_db;
    QVector<Token> m_t;
    QVector<BoundColumn> m_out;
    QStringList m_tables;              // target first
    QHash<QString, QString> m_aliases; // upper-case alias or table -> table

    int size() const { return int(m_t.size()); }

    // A table name at i (a schema-qualified one by its last part); the index after it.
    int tableName(int i, QString &table) const
    {
        if (i >= size() || !isName(m_t[i]))
            return -1;
        table = m_t[i].text.toString();
        ++i;
        while (i + 1 < size() && isSymbol(m_t[i], ".") && isName(m_t[i + 1])) {
            table = m_t[i + 1].text.toString();
            i += 2;
        }
        return i;
    }

    void addTable(const QString &table, const QString &alias)
    {
        m_tables << table;
        m_aliases.insert(table.toUpper(), table);
        if (!alias.isEmpty())
            m_aliases.insert(alias.toUpper(), table);
    }

    // The index after the parenthesis closing the one at i.
    int skipParens(int i) const
    {
        int depth = 0;
        for (; i < size(); ++i) {
            if (isSymbol(m_t[i], "("))
                ++depth;
            else if (isSymbol(m_t[i], ")") && --depth == 0)
                return i + 1;
        }
        return size();
    }

    // The mark of an expression [from, to) that is a bound value alone: "?", "? COLLATE x",
    // "CONVERT(? USING x) [COLLATE y]"; -1 otherwise.
    int markOf(int from, int to) const
    {
        if (to > from + 1 && is(m_t[to - 2], "COLLATE"))
            to -= 2;
        if (to == from + 1 && m_t[from].kind == Token::Mark)
            return m_t[from].mark;
        if (to == from + 6 && is(m_t[from], "CONVERT") && isSymbol(m_t[from + 1], "(") &&
            m_t[from + 2].kind == Token::Mark && is(m_t[from + 3], "USING") && isSymbol(m_t[from + 5], ")"))
            return m_t[from + 2].mark;
        return -1;
    }

    // Splits [from, to) at its top-level commas.
    QVector<std::pair<int, int>> items(int from, int to) const
    {
        QVector<std::pair<int, int>> out;
        int depth = 0, start = from;
        for (int i = from; i < to; ++i) {
            if (isSymbol(m_t[i], "("))
                ++depth;
            else if (isSymbol(m_t[i], ")"))
                --depth;
            else if (depth == 0 && isSymbol(m_t[i], ",")) {
                out.append({start, i});
                start = i + 1;
            }
        }
        if (start < to)
            out.append({start, to});
        return out;
    }

    void add(int mark, const QString &table, const QString &column, bool assigned)
    {
        if (mark < 0)
            return;
        const ColumnInfo *info = m_db.column(table, column);
        if (!info || info->kind == ColumnInfo::Kind::Other)
            return;
        m_out.append({mark, *info, assigned});
    }

    // A column reference at [from, to): "c" or "q.c", with its table.
    bool columnRef(int from, int to, QString &table, QString &column) const
    {
        if (to == from + 1 && isName(m_t[from])) {
            column = m_t[from].text.toString();
            for (const QString &t : m_tables)
                if (m_db.column(t, column)) {
                    table = t;
                    return true;
                }
            return false;
        }
        if (to == from + 3 && isName(m_t[from]) && isSymbol(m_t[from + 1], ".") && isName(m_t[from + 2])) {
            table = m_aliases.value(m_t[from].text.toString().toUpper());
            column = m_t[from + 2].text.toString();
            return !table.isEmpty();
        }
        return false;
    }

    void readInsert()
    {
        int i = 1;
        while (i < size() && !is(m_t[i], "INTO"))
            ++i;
        QString table;
        i = tableName(i + 1, table);
        if (i < 0)
            return;
        addTable(table, QString());
        QStringList columns;
        if (i < size() && isSymbol(m_t[i], "(")) {
            const int end = skipParens(i);
            for (const auto &[a, b] : items(i + 1, end - 1)) {
                if (b != a + 1 || !isName(m_t[a]))
                    return;
                columns << m_t[a].text.toString();
            }
            i = end;
        } else {
            for (const ColumnInfo &c : m_db.columnInfo(table))
                columns << c.name;
        }
        if (i < size() && is(m_t[i], "VALUES")) {
            ++i;
            while (i < size() && isSymbol(m_t[i], "(")) {
                const int end = skipParens(i);
                const auto values = items(i + 1, end - 1);
                for (int k = 0; k < values.size() && k < columns.size(); ++k)
                    add(markOf(values[k].first, values[k].second), table, columns.at(k), true);
                i = end;
                if (i < size() && isSymbol(m_t[i], ","))
                    ++i;
                else
                    break;
            }
            return;
        }
        if (i < size() && isSymbol(m_t[i], "("))
            ++i;
        if (i >= size() || !is(m_t[i], "SELECT"))
            return;
        ++i;
        if (i < size() && (is(m_t[i], "DISTINCT") || is(m_t[i], "ALL")))
            ++i;
        int end = i, depth = 0;
        for (; end < size(); ++end) {
            if (isSymbol(m_t[end], "("))
                ++depth;
            else if (isSymbol(m_t[end], ")") && --depth < 0)
                break;
            else if (depth == 0 && is(m_t[end], "FROM"))
                break;
        }
        const auto values = items(i, end);
        for (int k = 0; k < values.size() && k < columns.size(); ++k)
            add(markOf(values[k].first, values[k].second), table, columns.at(k), true);
    }

    // Table references from i up to a word in `stop`; the index of that word.
    int readTables(int i, std::initializer_list<const char *> stop)
    {
        bool expectTable = true;
        for (; i < size(); ++i) {
            for (const char *s : stop)
                if (is(m_t[i], s))
                    return i;
            if (isSymbol(m_t[i], "(")) {
                // A derived table's columns are not a table's: skipped.
                i = skipParens(i) - 1;
                expectTable = false;
                continue;
            }
            if (is(m_t[i], "JOIN") || isSymbol(m_t[i], ",")) {
                expectTable = true;
                continue;
            }
            if (expectTable && isName(m_t[i])) {
                QString table;
                int j = tableName(i, table);
                QString alias;
                if (j < size() && is(m_t[j], "AS"))
                    ++j;
                if (j < size() && isName(m_t[j]) && !isKeyword(m_t[j])) {
                    alias = m_t[j].text.toString();
                    ++j;
                }
                addTable(table, alias);
                i = j - 1;
                expectTable = false;
            }
        }
        return i;
    }

    static bool isKeyword(const Token &t)
    {
        if (t.kind != Token::Word)
            return false;
        for (const char *k : {"SET", "WHERE", "INNER", "LEFT", "RIGHT", "OUTER", "CROSS", "JOIN", "ON",
                              "FROM", "ORDER", "LIMIT", "USING", "AS", "GROUP", "HAVING", "UNION"})
            if (is(t, k))
                return true;
        return false;
    }

    void readUpdate()
    {
        int i = readTables(1, {"SET"});
        if (i >= size() || m_tables.isEmpty())
            return;
        ++i;
        int end = i, depth = 0;
        for (; end < size(); ++end) {
            if (isSymbol(m_t[end], "("))
                ++depth;
            else if (isSymbol(m_t[end], ")"))
                --depth;
            else if (depth == 0 && (is(m_t[end], "WHERE") || is(m_t[end], "FROM") || is(m_t[end], "ORDER") ||
                                    is(m_t[end], "LIMIT")))
                break;
        }
        for (const auto &[a, b] : items(i, end)) {
            int eq = a;
            while (eq < b && !isSymbol(m_t[eq], "="))
                ++eq;
            QString table, column;
            if (eq < b && columnRef(a, eq, table, column))
                add(markOf(eq + 1, b), table, column, true);
        }
        if (end < size() && is(m_t[end], "FROM"))
            end = readTables(end + 1, {"WHERE", "ORDER", "LIMIT"});
        if (end < size() && is(m_t[end], "WHERE"))
            readConditions(end + 1);
    }

    void readDelete()
    {
        int i = 1;
        while (i < size() && !is(m_t[i], "FROM"))
            ++i;
        i = readTables(i + 1, {"WHERE", "ORDER", "LIMIT", "USING"});
        if (i < size() && is(m_t[i], "WHERE"))
            readConditions(i + 1);
    }

    // "column op mark" and "mark op column" outside subqueries.
    void readConditions(int i)
    {
        static const char *const operators[] = {"=", "<>", "!=", "<", ">", "<=", ">="};
        auto isOperator = [](const Token &t) {
            for (const char *o : operators)
                if (isSymbol(t, o))
                    return true;
            return false;
        };
        // The extent of an operand ending before op, or starting after it.
        auto before = [&](int op) {
            if (op >= 3 && isSymbol(m_t[op - 2], ".") && isName(m_t[op - 3]) && isName(m_t[op - 1]))
                return op - 3;
            return op - 1;
        };
        for (; i < size(); ++i) {
            if (isSymbol(m_t[i], "(") && i + 1 < size() && is(m_t[i + 1], "SELECT")) {
                i = skipParens(i) - 1;
                continue;
            }
            if (!isOperator(m_t[i]) || i == 0 || i + 1 >= size())
                continue;
            QString table, column;
            const int from = before(i);
            // The operand after: a mark, possibly in its ODBC form "CONVERT(? USING x)".
            int mark = m_t[i + 1].kind == Token::Mark ? m_t[i + 1].mark : -1;
            if (mark < 0 && i + 7 <= size() && is(m_t[i + 1], "CONVERT"))
                mark = markOf(i + 1, i + 7);
            if (mark >= 0) {
                if (from >= 0 && columnRef(from, i, table, column))
                    add(mark, table, column, false);
                continue;
            }
            if (m_t[i - 1].kind == Token::Mark) {
                const int to = i + 2 < size() && isSymbol(m_t[i + 2], ".") && i + 3 < size() ? i + 4 : i + 2;
                if (to <= size() && columnRef(i + 1, to, table, column))
                    add(m_t[i - 1].mark, table, column, false);
            }
        }
    }
};

// A value compared with a number column that is not a number: some backends compare it as a
// number read from its start (12 for '12abc'), others as text.
void checkComparedValue(const ColumnInfo &column, const QVariant &value)
{
    if (column.kind != ColumnInfo::Kind::Integer && column.kind != ColumnInfo::Kind::Real &&
        column.kind != ColumnInfo::Kind::Decimal)
        return;
    const int type = value.typeId();
    if (type != QMetaType::QString && type != QMetaType::QByteArray)
        return;
    bool ok = false;
    value.toString().trimmed().toDouble(&ok);
    if (!ok)
        throw DbError::invalidValue(invalidValueMessage(
            column.name, column.kind == ColumnInfo::Kind::Integer ? QStringLiteral("non è un numero intero")
                                                                  : QStringLiteral("non è un numero")));
}

} // namespace

QVector<BoundColumn> readBoundColumns(const Database &db, const QString &statement)
{
    return Reader(db, statement).read();
}

void checkBoundValues(const QVector<BoundColumn> &columns, const QVariantList &values)
{
    for (const BoundColumn &b : columns) {
        if (b.mark >= values.size())
            continue;
        const QVariant &v = values.at(b.mark);
        if (isNullValue(v))
            continue;
        if (b.assigned)
            checkColumnValue(b.column, v);
        else
            checkComparedValue(b.column, v);
    }
}

} // namespace db
