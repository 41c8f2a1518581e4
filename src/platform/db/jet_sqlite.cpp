// Jet SQL for SQLite. SQLite reads [identifiers], IIf and Is Null as Jet writes them; the rest
// is rewritten here, and the Jet functions come from registerJetFunctions.

#include "platform/db/jet.h"
#include "platform/db/jet_rewrite.h"

#include <sqlite3.h>

static_assert(SQLITE_VERSION_NUMBER >= 3039000, "iif(), UPDATE ... FROM and RIGHT JOIN need SQLite 3.39");

namespace db
{

namespace
{

using namespace jet;
using L = QLatin1StringView;

// isnull, left and right are SQLite keywords: IsNull(x) becomes ((x) IS NULL), and Left/Right
// are called by their quoted names.
void rewriteKeywordCalls(Seq &seq)
{
    forEachCall(seq, [](Seq &s, int name, int group) {
        if (isWord(s[name], L("ISNULL"))) {
            group = attachCall(s, name, group);
            Seq test;
            test.push_back(std::move(s[group]));
            test.insert(test.end(), {space(), makeNode(Tok::Word, QStringLiteral("IS")), space(),
                                     makeNode(Tok::Word, QStringLiteral("NULL"))});
            s[group] = makeGroup(std::move(test));
            s.erase(s.begin() + name);
        } else if (isWord(s[name], L("LEFT")) || isWord(s[name], L("RIGHT"))) {
            attachCall(s, name, group);
            s[name] = makeNode(Tok::Ident, u'"' + s[name].text + u'"');
        }
    });
}

// Jet orders text ignoring case, computed values (IIf(...), joins) too: every ORDER BY term
// gets NOCASE, which leaves numbers and dates as they were.
void orderIgnoringCase(Seq &seq)
{
    for (Node &n : seq)
        if (n.group)
            orderIgnoringCase(n.kids);
    int by = -1;
    for (int i = 0; i < int(seq.size()) && by < 0; ++i)
        if (isWord(seq[i], L("ORDER")) && nextSig(seq, i) < int(seq.size()) &&
            isWord(seq[nextSig(seq, i)], L("BY")))
            by = nextSig(seq, i);
    if (by < 0)
        return;
    int end = by + 1;
    while (end < int(seq.size()) && !isPunct(seq[end], L(";")) && !isWord(seq[end], L("LIMIT")))
        ++end;
    for (int i = end; i > by; --i) { // terms right to left, so insertions keep the indices ahead
        if (i != end && !isPunct(seq[i], L(",")))
            continue;
        int from = i - 1, to = i;
        while (from > by && !isPunct(seq[from], L(",")))
            --from;
        ++from;
        trimRange(seq, from, to);
        bool collated = false;
        for (int k = from; k < to; ++k)
            collated = collated || isWord(seq[k], L("COLLATE"));
        if (from >= to || collated)
            continue;
        if (isWord(seq[to - 1], L("ASC")) || isWord(seq[to - 1], L("DESC")))
            to = prevSig(seq, to - 1) + 1;
        seq.insert(seq.begin() + to, {space(), makeNode(Tok::Word, QStringLiteral("COLLATE")), space(),
                                      makeNode(Tok::Word, QStringLiteral("NOCASE"))});
    }
}

// A text column of a CREATE TABLE or ALTER TABLE ... ADD: its type gets COLLATE NOCASE, so that
// text compares ignoring case as in Jet (a column already collated stays as it is).
void collateTextColumn(Seq &s, int from, int to)
{
    static const char *const textTypes[] = {"TEXT",     "VARCHAR",  "CHAR", "MEMO",
                                            "LONGTEXT", "NVARCHAR", "NCHAR"};
    const int type = nextSig(s, nextSig(s, from - 1));
    if (type >= to || s[type].kind != Tok::Word)
        return;
    bool text = false;
    for (const char *t : textTypes)
        text = text || isWord(s[type], L(t));
    for (int k = from; k < to; ++k)
        text = text && !isWord(s[k], L("COLLATE"));
    if (!text)
        return;
    int at = type + 1;
    if (nextSig(s, type) < to && s[nextSig(s, type)].group)
        at = nextSig(s, type) + 1;
    s.insert(s.begin() + at, {space(), makeNode(Tok::Word, QStringLiteral("COLLATE")), space(),
                              makeNode(Tok::Word, QStringLiteral("NOCASE"))});
}

void textColumnsIgnoreCase(Seq &s)
{
    const int first = nextSig(s, -1);
    const int second = nextSig(s, first);
    if (second >= int(s.size()) || !isWord(s[second], L("TABLE")))
        return;
    if (isWord(s[first], L("CREATE"))) {
        int g = second;
        while (g < int(s.size()) && !s[g].group)
            ++g;
        if (g == int(s.size()))
            return;
        Seq &kids = s[g].kids;
        const auto columns = splitArgs(kids);
        for (auto it = columns.rbegin(); it != columns.rend(); ++it)
            collateTextColumn(kids, it->first, it->second);
    } else if (isWord(s[first], L("ALTER"))) {
        int add = second;
        while (add < int(s.size()) && !isWord(s[add], L("ADD")))
            ++add;
        if (add == int(s.size()))
            return;
        int name = nextSig(s, add);
        if (name < int(s.size()) && isWord(s[name], L("COLUMN")))
            name = nextSig(s, name);
        collateTextColumn(s, name, int(s.size()));
    }
}

bool isSelectGroup(const Node &n)
{
    return n.group && nextSig(n.kids, -1) < int(n.kids.size()) &&
           isWord(n.kids[nextSig(n.kids, -1)], L("SELECT"));
}

// SQLite refuses parentheses around the members of a UNION: (SELECT ...) UNION (SELECT ...).
void unwrapUnionMembers(Seq &seq)
{
    for (Node &n : seq)
        if (n.group)
            unwrapUnionMembers(n.kids);
    std::vector<int> members;
    for (int i = 0; i < int(seq.size()); ++i) {
        if (!isWord(seq[i], L("UNION")))
            continue;
        members.push_back(prevSig(seq, i));
        int next = nextSig(seq, i);
        if (next < int(seq.size()) && isWord(seq[next], L("ALL")))
            next = nextSig(seq, next);
        members.push_back(next);
    }
    for (auto it = members.rbegin(); it != members.rend(); ++it) {
        const int m = *it;
        if (m < 0 || m >= int(seq.size()) || !isSelectGroup(seq[m]))
            continue;
        Seq kids = std::move(seq[m].kids);
        kids.insert(kids.begin(), space());
        kids.push_back(space());
        seq.erase(seq.begin() + m);
        seq.insert(seq.begin() + m, kids.begin(), kids.end());
    }
}

// The tables and ON conditions of an INNER JOIN tree, as UPDATE writes it.
struct JoinTree {
    struct Table {
        Seq nodes;    // name [AS alias]
        QString name; // the name the statement refers to it by
    };
    std::vector<Table> tables;
    std::vector<Seq> conditions;
};

QString bareName(const Node &n)
{
    return n.kind == Tok::Ident ? n.text.mid(1, n.text.size() - 2) : n.text;
}

bool isJoinWord(const Node &n)
{
    static const char *const words[] = {"INNER", "JOIN", "LEFT", "RIGHT", "OUTER",
                                        "ON",    "SET",  "AS",   "WHERE"};
    for (const char *w : words)
        if (isWord(n, L(w)))
            return true;
    return false;
}

bool isName(const Node &n)
{
    return n.kind == Tok::Ident || (n.kind == Tok::Word && !isJoinWord(n));
}

int parseJoin(const Seq &s, int i, JoinTree &tree);

// A table, or a parenthesised join; returns the index after it, -1 when it is neither.
int parseJoinOperand(const Seq &s, int i, JoinTree &tree)
{
    i = nextSig(s, i - 1);
    if (i >= int(s.size()))
        return -1;
    if (s[i].group) {
        const int end = parseJoin(s[i].kids, 0, tree);
        return end >= 0 && nextSig(s[i].kids, end - 1) == int(s[i].kids.size()) ? i + 1 : -1;
    }
    if (!isName(s[i]))
        return -1;
    int end = i + 1;
    QString name = bareName(s[i]);
    int k = nextSig(s, i);
    if (k < int(s.size()) && isWord(s[k], L("AS")))
        k = nextSig(s, k);
    if (k < int(s.size()) && isName(s[k])) {
        name = bareName(s[k]);
        end = k + 1;
    }
    tree.tables.push_back({Seq(s.begin() + i, s.begin() + end), name});
    return end;
}

// operand { [INNER] JOIN operand ON condition }; returns the index after it, -1 when the text
// is not such a join (LEFT and RIGHT joins included).
int parseJoin(const Seq &s, int i, JoinTree &tree)
{
    i = parseJoinOperand(s, i, tree);
    while (i >= 0) {
        int k = nextSig(s, i - 1);
        if (k < int(s.size()) && isWord(s[k], L("INNER")))
            k = nextSig(s, k);
        if (k >= int(s.size()) || !isWord(s[k], L("JOIN")))
            return k < int(s.size()) && (isWord(s[k], L("LEFT")) || isWord(s[k], L("RIGHT"))) ? -1 : i;
        i = parseJoinOperand(s, k + 1, tree);
        if (i < 0)
            return -1;
        k = nextSig(s, i - 1);
        if (k >= int(s.size()) || !isWord(s[k], L("ON")))
            return -1;
        int end = k + 1;
        while (end < int(s.size()) && !isJoinWord(s[end]))
            ++end;
        int from = k + 1, to = end;
        trimRange(s, from, to);
        tree.conditions.emplace_back(s.begin() + from, s.begin() + to);
        i = end;
    }
    return -1;
}

// The qualifier of an assignment's target ("T" of T.X = ...), empty when there is none.
QString targetQualifier(const Seq &s, int from, int to)
{
    const int a = nextSig(s, from - 1);
    return a + 2 < to && isPunct(s[a + 1], L(".")) ? bareName(s[a]) : QString();
}

// SQLite's UPDATE names its target unqualified: SET T.X = ... becomes SET X = ...
void stripSetQualifiers(Seq &s, int set, int end)
{
    for (int i = end - 1; i > set; --i) {
        const int start = prevSig(s, i);
        if (!(i == nextSig(s, set) || (start >= 0 && isPunct(s[start], L(",")) && i == nextSig(s, start))))
            continue;
        if (isName(s[i]) && i + 2 < end && isPunct(s[i + 1], L(".")) && nextSig(s, i + 2) < end &&
            isPunct(s[nextSig(s, i + 2)], L("=")))
            s.erase(s.begin() + i, s.begin() + i + 2);
    }
}

void appendWord(Seq &out, const char *word)
{
    out.insert(out.end(), {space(), makeNode(Tok::Word, QString::fromLatin1(word)), space()});
}

// UPDATE A INNER JOIN B ON c SET B.x = A.y WHERE w
//   -> UPDATE B SET x = A.y FROM A WHERE (c) AND (w)
void rewriteUpdate(Seq &s)
{
    const int u = nextSig(s, -1);
    if (u >= int(s.size()) || !isWord(s[u], L("UPDATE")))
        return;
    int set = u + 1;
    while (set < int(s.size()) && !isWord(s[set], L("SET")))
        ++set;
    int where = set;
    while (where < int(s.size()) && !isWord(s[where], L("WHERE")))
        ++where;
    if (set >= int(s.size()))
        return;

    JoinTree tree;
    const int joinEnd = parseJoin(s, u + 1, tree);
    if (joinEnd < 0 || nextSig(s, joinEnd - 1) != set || tree.tables.size() < 2) {
        stripSetQualifiers(s, set, where);
        return;
    }
    // The target is the table the assignments qualify (the first table when they do not).
    QString target;
    int start = set + 1;
    for (int i = set + 1; i <= where; ++i) {
        if (i < where && !isPunct(s[i], L(",")))
            continue;
        const QString q = targetQualifier(s, start, i);
        if (!q.isEmpty() && !target.isEmpty() && q.compare(target, Qt::CaseInsensitive) != 0)
            return; // two target tables: no SQLite counterpart
        if (!q.isEmpty())
            target = q;
        start = i + 1;
    }
    if (target.isEmpty())
        target = tree.tables.front().name;
    auto targetTable = std::find_if(tree.tables.begin(), tree.tables.end(), [&](const JoinTree::Table &t) {
        return t.name.compare(target, Qt::CaseInsensitive) == 0;
    });
    if (targetTable == tree.tables.end())
        return;

    Seq out(s.begin(), s.begin() + u + 1);
    out.push_back(space());
    out.insert(out.end(), targetTable->nodes.begin(), targetTable->nodes.end());
    out.push_back(space());
    int from = set, to = where;
    trimRange(s, from, to);
    const int setAt = int(out.size());
    out.insert(out.end(), s.begin() + from, s.begin() + to);
    stripSetQualifiers(out, setAt, int(out.size()));

    appendWord(out, "FROM");
    bool first = true;
    for (const JoinTree::Table &t : tree.tables) {
        if (&t == &*targetTable)
            continue;
        if (!first)
            out.insert(out.end(), {makeNode(Tok::Punct, QStringLiteral(",")), space()});
        out.insert(out.end(), t.nodes.begin(), t.nodes.end());
        first = false;
    }
    appendWord(out, "WHERE");
    for (size_t k = 0; k < tree.conditions.size(); ++k) {
        if (k > 0)
            appendWord(out, "AND");
        out.push_back(makeGroup(tree.conditions[k]));
    }
    if (where < int(s.size())) {
        from = where + 1;
        to = int(s.size());
        trimRange(s, from, to);
        const bool semicolon = to > from && isPunct(s[to - 1], L(";"));
        if (semicolon)
            trimRange(s, from, --to);
        appendWord(out, "AND");
        out.push_back(makeGroup(Seq(s.begin() + from, s.begin() + to)));
        if (semicolon)
            out.push_back(makeNode(Tok::Punct, QStringLiteral(";")));
    }
    s = std::move(out);
}

QString sqliteIntDiv(const QString &a, const QString &b)
{
    return QStringLiteral("JetIntDiv(%1, %2)").arg(a, b);
}

QString sqliteMod(const QString &a, const QString &b)
{
    return QStringLiteral("JetMod(%1, %2)").arg(a, b);
}

} // namespace

QString adaptToSqlite(const QString &jetSql, const QSet<QString> &yesNo)
{
    Seq seq = parse(jetSql);
    rewriteLiterals(seq);
    removeDeleteStar(seq);
    rewriteYesNoComparisons(seq, yesNo);
    rewriteComparisons(seq);
    rewriteDistinctRow(seq);
    rewriteArithmetic(seq, {sqliteIntDiv, sqliteMod});
    rewriteStringJoins(seq, JoinStyle::Pipes);
    rewriteKeywordCalls(seq);
    rewriteTop(seq);
    orderIgnoringCase(seq);
    unwrapUnionMembers(seq);
    rewriteUpdate(seq);
    textColumnsIgnoreCase(seq);
    return toText(seq);
}

} // namespace db
