// Jet SQL for MariaDB, raw or as TRADUCI_SQL left it (dialect 1 rewrites only the first of
// each construct on a line, dialect 2 hardly anything). Every rewrite recognises its own output
// and TRADUCI_SQL's, so a second pass changes nothing.

#include "platform/db/jet.h"
#include "platform/db/jet_format.h"
#include "platform/db/jet_rewrite.h"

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
        // Val and the C... conversions as casts that keep Jet's type
        static const QHash<QString, QString> casts = {{QStringLiteral("VAL"), QStringLiteral("DOUBLE")},
                                                      {QStringLiteral("CDBL"), QStringLiteral("DOUBLE")},
                                                      {QStringLiteral("CSTR"), QStringLiteral("CHAR")},
                                                      {QStringLiteral("CLNG"), QStringLiteral("SIGNED")},
                                                      {QStringLiteral("CINT"), QStringLiteral("SIGNED")}};
        const QString function = s[name].text.toUpper();
        Seq &kids = s[group].kids;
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

} // namespace

QString adaptToMariaDB(const QString &sql)
{
    Seq seq = parse(sql);
    restoreStars(seq);
    rewriteLiterals(seq);
    quoteIdentifiers(seq);
    removeDeleteStar(seq);
    rewriteComparisons(seq);
    rewriteStringJoins(seq, JoinStyle::Concat);
    rewriteFunctions(seq);
    rewriteTop(seq);
    return toText(seq);
}

} // namespace db
