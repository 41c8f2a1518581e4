// Jet SQL for MariaDB, raw or as TRADUCI_SQL left it (dialect 1 rewrites only the first of
// each construct on a line, dialect 2 hardly anything). Every rewrite recognises its own output
// and TRADUCI_SQL's, so a second pass changes nothing.

#include "platform/db/jet.h"
#include "platform/db/jet_format.h"
#include "platform/db/jet_rewrite.h"

#include "platform/db/database.h"

#include <QHash>

namespace db
{

namespace
{

using namespace jet;
using L = QLatin1StringView;

// Jet has no "%" operator: one outside a literal is a "*" that TRADUCI_SQL turned into a
// wildcard together with the LIKE patterns of its line (SELECT %, Count(%), A%B).
void restoreStars(Seq &seq)
{
    for (Node &n : seq) {
        if (n.group)
            restoreStars(n.kids);
        else if (isPunct(n, L("%")))
            n.text = QStringLiteral("*");
    }
}

void quoteIdentifiers(Seq &seq)
{
    for (Node &n : seq) {
        if (n.group)
            quoteIdentifiers(n.kids);
        else if (n.kind == Tok::Ident && n.text.startsWith(u'['))
            n.text = u'`' + n.text.mid(1, n.text.size() - 2).replace(u'`', QStringLiteral("``")) + u'`';
    }
}

// The mask with its MariaDB specifiers ("%d") left out.
QString jetPartsOf(const QString &mask)
{
    QString out;
    for (int i = 0; i < mask.size(); ++i) {
        if (mask[i] == u'%' && i + 1 < mask.size())
            ++i;
        else
            out += mask[i];
    }
    return out;
}

// A mask half in MariaDB's letters, half in Jet's: the Jet runs translated, the rest kept.
QString finishDateMask(const QString &mask)
{
    QString out, run;
    auto flush = [&]() {
        if (!run.isEmpty())
            out +=
                isDateMask(run) ? dateMaskToMariaDB(run) : QString(run).replace(u'%', QStringLiteral("%%"));
        run.clear();
    };
    for (int i = 0; i < mask.size(); ++i) {
        if (mask[i] == u'%' && i + 1 < mask.size()) {
            flush();
            out += mask.mid(i, 2);
            ++i;
        } else {
            run += mask[i];
        }
    }
    flush();
    return out;
}

// Jet's Val: the leading number of a text with its blanks skipped, 0 when there is none.
QString jetValExpression(const QString &arg)
{
    return QStringLiteral(
               "CAST(REPLACE(REPLACE(REPLACE(REPLACE(%1,' ',''),CHAR(9),''),CHAR(10),''),CHAR(13),'') AS "
               "DOUBLE)")
        .arg(arg);
}

bool isBlank(const Seq &kids)
{
    return nextSig(kids, -1) == int(kids.size());
}

// Format(x, mask) and a DATE_FORMAT that TRADUCI_SQL made of a number mask ('0000').
void rewriteFormat(Seq &s, int name, int group)
{
    const QString function = s[name].text.toUpper();
    Seq &kids = s[group].kids;
    const auto args = splitArgs(kids);
    if (args.size() != 2)
        return;
    int from = args[1].first, to = args[1].second;
    trimRange(kids, from, to);
    if (to != from + 1 || kids[from].kind != Tok::String)
        return;
    const QString mask = stringValue(kids[from].text);
    NumberMask number;
    if (function == u"FORMAT" && isDateMask(mask)) {
        s[name].text = QStringLiteral("DATE_FORMAT");
        kids[from].text = quoteString(dateMaskToMariaDB(mask));
        attachCall(s, name, group);
    } else if (function == u"DATE_FORMAT" && mask.contains(u'%') && isDateMask(jetPartsOf(mask))) {
        // TRADUCI_SQL turns only dd, mm and yyyy into MariaDB's letters: the rest ("hh:nn")
        // is still Jet's.
        kids[from].text = quoteString(finishDateMask(mask));
    } else if (function == u"DATE_FORMAT" && !mask.contains(u'%') && isDateMask(mask)) {
        kids[from].text = quoteString(dateMaskToMariaDB(mask));
    } else if ((function == u"FORMAT" || !mask.contains(u'%')) && parseNumberMask(mask, number)) {
        from = args[0].first;
        to = args[0].second;
        trimRange(kids, from, to);
        const QString sql = numberMaskToMariaDB(toText(kids, from, to), number);
        if (sql.isEmpty())
            return;
        s.erase(s.begin() + name + 1, s.begin() + group + 1);
        s[name] = makeNode(Tok::Ident, sql);
    }
}

// Jet functions under MariaDB's names.
void rewriteFunctions(Seq &seq)
{
    forEachCall(seq, [](Seq &s, int name, int group) {
        static const QHash<QString, QString> renames = {
            {QStringLiteral("IIF"), QStringLiteral("IF")},
            {QStringLiteral("MID"), QStringLiteral("SUBSTRING")},
            {QStringLiteral("LEN"), QStringLiteral("CHAR_LENGTH")},
            {QStringLiteral("UCASE"), QStringLiteral("UPPER")},
            {QStringLiteral("LCASE"), QStringLiteral("LOWER")},
            {QStringLiteral("INT"), QStringLiteral("FLOOR")},
            {QStringLiteral("NZ"), QStringLiteral("IFNULL")}};
        // The C... conversions as casts that keep Jet's type
        static const QHash<QString, QString> casts = {{QStringLiteral("CDBL"), QStringLiteral("DOUBLE")},
                                                      {QStringLiteral("CSTR"), QStringLiteral("CHAR")},
                                                      {QStringLiteral("CLNG"), QStringLiteral("SIGNED")},
                                                      {QStringLiteral("CINT"), QStringLiteral("SIGNED")}};
        const QString function = s[name].text.toUpper();
        Seq &kids = s[group].kids;
        const auto args = splitArgs(kids);
        auto arg = [&kids, &args](size_t k) {
            int from = args[k].first, to = args[k].second;
            trimRange(kids, from, to);
            return toText(kids, from, to);
        };
        if (function == u"VAL" && args.size() == 1) {
            s[name] = makeNode(Tok::Ident, jetValExpression(arg(0)));
            s.erase(s.begin() + name + 1, s.begin() + group + 1);
            return;
        }
        if (function == u"CAST" && args.size() == 1) {
            // TRADUCI_SQL's Val: CAST(x AS UNSIGNED) reads -5 as 18446744073709551611.
            const int last = prevSig(kids, int(kids.size()));
            const int as = last >= 0 ? prevSig(kids, last) : -1;
            if (as >= 0 && isWord(kids[last], L("UNSIGNED")) && isWord(kids[as], L("AS"))) {
                int from = nextSig(kids, -1), to = as;
                trimRange(kids, from, to);
                s[name] = makeNode(Tok::Ident, jetValExpression(toText(kids, from, to)));
                s.erase(s.begin() + name + 1, s.begin() + group + 1);
            }
            return;
        }
        if (function == u"INSTR" && (args.size() == 2 || args.size() == 3)) {
            // InStr([start,] text, sought) is LOCATE(sought, text[, start])
            const QString call = args.size() == 2
                                     ? QStringLiteral("LOCATE(%1, %2)").arg(arg(1), arg(0))
                                     : QStringLiteral("LOCATE(%1, %2, %3)").arg(arg(2), arg(1), arg(0));
            s[name] = makeNode(Tok::Ident, call);
            s.erase(s.begin() + name + 1, s.begin() + group + 1);
            return;
        }
        if (renames.contains(function)) {
            s[name].text = renames.value(function);
            if (function == u"NZ" && splitArgs(kids).size() == 1) // Jet's Nz gives "" in a query
                kids.insert(kids.end(), {makeNode(Tok::Punct, QStringLiteral(",")), space(),
                                         makeNode(Tok::String, QStringLiteral("''"))});
            attachCall(s, name, group);
        } else if (casts.contains(function) && splitArgs(kids).size() == 1) {
            s[name].text = QStringLiteral("CAST");
            kids.insert(kids.end(), {space(), makeNode(Tok::Word, QStringLiteral("AS")), space(),
                                     makeNode(Tok::Word, casts.value(function))});
            attachCall(s, name, group);
        } else if (function == u"DATE" && isBlank(kids)) {
            s[name].text = QStringLiteral("CURDATE");
            attachCall(s, name, group);
        } else if (function == u"FORMAT" || function == u"DATE_FORMAT") {
            rewriteFormat(s, name, group);
        }
    });
}

// Jet rounds the operands of integer division and Mod half to even.
QString halfEven(const QString &x)
{
    return QStringLiteral(
               "IF(ABS((%1) - TRUNCATE((%1), 0)) = 0.5 AND MOD(TRUNCATE((%1), 0), 2) = 0, TRUNCATE((%1), 0), "
               "ROUND(%1))")
        .arg(x);
}

QString mariaIntDiv(const QString &a, const QString &b)
{
    return halfEven(a) + QStringLiteral(" DIV ") + halfEven(b);
}

QString mariaMod(const QString &a, const QString &b)
{
    return QStringLiteral("MOD(%1, %2)").arg(halfEven(a), halfEven(b));
}

bool isTextType(const Node &n)
{
    static const char *const textTypes[] = {"TEXT",     "VARCHAR", "CHAR",       "MEMO",    "LONGTEXT",
                                            "NVARCHAR", "NCHAR",   "MEDIUMTEXT", "TINYTEXT"};
    for (const char *t : textTypes)
        if (isWord(n, L(t)))
            return true;
    return false;
}

// CREATE TABLE gets our character set and collation as its table options (in place of any
// it names); a text column added by ALTER TABLE gets them on the column.
void collateText(Seq &s)
{
    const int first = nextSig(s, -1);
    const int second = nextSig(s, first);
    if (second >= int(s.size()) || !isWord(s[second], L("TABLE")))
        return;
    if (isWord(s[first], L("CREATE"))) {
        int g = second;
        while (g < int(s.size()) && !s[g].group)
            ++g;
        if (g == int(s.size()) || nextSig(s, -1) != first)
            return;
        int end = int(s.size());
        if (prevSig(s, end) > g && isPunct(s[prevSig(s, end)], L(";")))
            end = prevSig(s, end);
        // Drop the character set and collation options the statement names.
        Seq options(s.begin() + g + 1, s.begin() + end);
        Seq kept;
        for (int i = 0; i < int(options.size()); ++i) {
            const Node &n = options[i];
            const bool charset = isWord(n, L("CHARSET")) || isWord(n, L("COLLATE")) ||
                                 (isWord(n, L("CHARACTER")) && nextSig(options, i) < int(options.size()) &&
                                  isWord(options[nextSig(options, i)], L("SET")));
            if (!charset) {
                kept.push_back(n);
                continue;
            }
            if (isWord(n, L("CHARACTER")))
                i = nextSig(options, i);
            int v = nextSig(options, i);
            if (v < int(options.size()) && isPunct(options[v], L("=")))
                v = nextSig(options, v);
            i = v;
            int p = int(kept.size()) - 1;
            while (p >= 0 && kept[p].kind == Tok::Space)
                --p;
            if (p >= 0 && isWord(kept[p], L("DEFAULT")))
                kept.erase(kept.begin() + p, kept.end());
        }
        while (!kept.empty() && kept.back().kind == Tok::Space)
            kept.pop_back();
        Seq tail = parse(u' ' + mariaDbTableOptions());
        kept.insert(kept.end(), tail.begin(), tail.end());
        s.erase(s.begin() + g + 1, s.begin() + end);
        s.insert(s.begin() + g + 1, kept.begin(), kept.end());
    } else if (isWord(s[first], L("ALTER"))) {
        int add = second;
        while (add < int(s.size()) && !isWord(s[add], L("ADD")))
            ++add;
        int name = nextSig(s, add);
        if (name < int(s.size()) && isWord(s[name], L("COLUMN")))
            name = nextSig(s, name);
        const int type = nextSig(s, name);
        if (type >= int(s.size()) || !isTextType(s[type]))
            return;
        for (const Node &n : s)
            if (isWord(n, L("COLLATE")))
                return;
        int at = type + 1;
        if (nextSig(s, type) < int(s.size()) && s[nextSig(s, type)].group)
            at = nextSig(s, type) + 1;
        const Seq collation =
            parse(QStringLiteral(" CHARACTER SET utf8mb4 COLLATE ") + QLatin1String(kMariaDbCollation));
        s.insert(s.begin() + at, collation.begin(), collation.end());
    }
}

// A LIKE without ESCAPE takes the backslash as its escape character even under
// NO_BACKSLASH_ESCAPES; in Jet it is an ordinary character. Such a LIKE whose pattern is one
// literal, parameter, call or group gets an escape character no text holds.
void escapeLike(Seq &seq)
{
    for (int i = 0; i < int(seq.size()); ++i) {
        if (seq[i].group) {
            escapeLike(seq[i].kids);
            continue;
        }
        if (!isWord(seq[i], L("LIKE")))
            continue;
        int last = nextSig(seq, i);
        if (last >= int(seq.size()))
            return;
        const Node &operand = seq[last];
        if (operand.kind == Tok::Word && last + 1 < int(seq.size()) && seq[last + 1].group)
            ++last;
        else if (operand.kind != Tok::String && operand.kind != Tok::Param && !operand.group &&
                 !isPunct(operand, L("?")))
            continue;
        const int next = nextSig(seq, last);
        if (next < int(seq.size()) && isWord(seq[next], L("ESCAPE")))
            continue;
        const Seq escape = parse(QStringLiteral(" ESCAPE CHAR(1)"));
        seq.insert(seq.begin() + last + 1, escape.begin(), escape.end());
        i = last + int(escape.size());
    }
}

} // namespace

QString mariaDbTableOptions()
{
    return QStringLiteral("DEFAULT CHARSET=utf8mb4 COLLATE=") + QLatin1String(kMariaDbCollation);
}

QString adaptToMariaDB(const QString &sql, const QSet<QString> &yesNo)
{
    Seq seq = parse(sql);
    restoreStars(seq);
    rewriteLiterals(seq);
    quoteIdentifiers(seq);
    removeDeleteStar(seq);
    rewriteYesNoComparisons(seq, yesNo);
    rewriteComparisons(seq);
    rewriteDistinctRow(seq);
    rewriteArithmetic(seq, {mariaIntDiv, mariaMod});
    collateText(seq);
    rewriteStringJoins(seq, JoinStyle::Concat);
    rewriteFunctions(seq);
    rewriteTop(seq);
    escapeLike(seq);
    return toText(seq);
}

} // namespace db
