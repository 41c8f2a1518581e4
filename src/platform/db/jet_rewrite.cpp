/*
 * Rewrites a parsed Jet SQL token tree in place, where each Node is a token or a bracket group
 * whose kids hold its contents. The public rewrites mostly recurse into groups and then scan their
 * own level with the lexer's helpers. scanExpression finds where an expression ends and its
 * top-level operators; textualRange uses it to decide whether an expression is text, and
 * rewriteChain uses that to turn joins into "||" or CONCAT. For "\" and Mod, rewriteFirstOperator
 * widens an operator's operands over operators that bind tighter and replaces the whole span with
 * a group parsed from the adapter's text. rewriteArithmetic depends on this step order: "\" first,
 * then Mod, then "/".
 */
#include "platform/db/jet_rewrite.h"

#include <QSet>
#include <algorithm>

namespace db::jet
{

namespace
{

using L = QLatin1StringView;

// An operator is the word MOD or an ungrouped punctuation node with one of the symbols below;
// scanExpression stops an expression at the first node in operator position that fails this test.
bool isOperator(const Node &n)
{
    if (n.kind == Tok::Word)
        return isWord(n, L("MOD"));
    static const QSet<QString> ops = {QStringLiteral("+"), QStringLiteral("-"),  QStringLiteral("*"),
                                      QStringLiteral("/"), QStringLiteral("\\"), QStringLiteral("^"),
                                      QStringLiteral("&"), QStringLiteral("||"), QStringLiteral("%")};
    return n.kind == Tok::Punct && !n.group && ops.contains(n.text);
}

// Compares the upper-cased text, so "select" and "Select" both match; LEFT and RIGHT are listed,
// and callers treat them as function names when a group follows.
bool isKeyword(const Node &n)
{
    static const QSet<QString> words = {
        QStringLiteral("SELECT"),  QStringLiteral("FROM"),     QStringLiteral("WHERE"),
        QStringLiteral("AS"),      QStringLiteral("AND"),      QStringLiteral("OR"),
        QStringLiteral("NOT"),     QStringLiteral("XOR"),      QStringLiteral("ON"),
        QStringLiteral("SET"),     QStringLiteral("THEN"),     QStringLiteral("ELSE"),
        QStringLiteral("WHEN"),    QStringLiteral("END"),      QStringLiteral("CASE"),
        QStringLiteral("BETWEEN"), QStringLiteral("LIKE"),     QStringLiteral("IS"),
        QStringLiteral("IN"),      QStringLiteral("ORDER"),    QStringLiteral("GROUP"),
        QStringLiteral("BY"),      QStringLiteral("HAVING"),   QStringLiteral("UNION"),
        QStringLiteral("ALL"),     QStringLiteral("DISTINCT"), QStringLiteral("DISTINCTROW"),
        QStringLiteral("ASC"),     QStringLiteral("DESC"),     QStringLiteral("JOIN"),
        QStringLiteral("INNER"),   QStringLiteral("LEFT"),     QStringLiteral("RIGHT"),
        QStringLiteral("OUTER"),   QStringLiteral("VALUES"),   QStringLiteral("INTO"),
        QStringLiteral("ESCAPE"),  QStringLiteral("LIMIT"),    QStringLiteral("TOP"),
        QStringLiteral("UPDATE"),  QStringLiteral("DELETE"),   QStringLiteral("INSERT"),
        QStringLiteral("EXISTS"),  QStringLiteral("MOD")};
    return n.kind == Tok::Word && words.contains(n.text.toUpper());
}

// Maps Jet's wildcards one for one, e.g. "A*?" becomes "A%_"; the parameter is taken by value, so
// replace edits the local copy.
QString likePattern(QString pattern)
{
    return pattern.replace(u'*', u'%').replace(u'?', u'_');
}

// The "=" of UPDATE ... SET that assign, by index in the statement's top level.
std::vector<bool> assignments(const Seq &seq)
{
    // Starts all false; only the "=" nodes between SET and the first WHERE or FROM become true, so
    // in "UPDATE T SET a = 1 WHERE b = 2" only the first "=" counts as an assignment.
    std::vector<bool> assign(seq.size());
    const int u = nextSig(seq, -1);
    if (u >= int(seq.size()) || !isWord(seq[u], L("UPDATE")))
        return assign;
    // When no SET follows, j reaches the end and the marking loop does not run.
    int j = u + 1;
    while (j < int(seq.size()) && !isWord(seq[j], L("SET")))
        ++j;
    for (; j < int(seq.size()) && !isWord(seq[j], L("WHERE")) && !isWord(seq[j], L("FROM")); ++j)
        assign[j] = isPunct(seq[j], L("="));
    return assign;
}

void rewriteComparisonsIn(Seq &seq, bool top)
{
    // SET assignments appear only at the statement's top level, so nested groups get a vector that
    // is all false but still sized to index by prevSig.
    const std::vector<bool> assign = top ? assignments(seq) : std::vector<bool>(seq.size());
    for (int i = 0; i < int(seq.size()); ++i) {
        Node &n = seq[i];
        if (n.group) {
            rewriteComparisonsIn(n.kids, false);
            continue;
        }
        if (n.kind != Tok::Word)
            continue;
        const int p = prevSig(seq, i);
        // An assigning "=" is excluded, so "SET f = Null" and "SET f = True" stay assignments and
        // only their value may change.
        const bool equals = p >= 0 && isPunct(seq[p], L("=")) && !assign[p];
        const bool differs = p >= 0 && (isPunct(seq[p], L("<>")) || isPunct(seq[p], L("!=")));
        // "x = Null" becomes "x IS Null" and "x <> Null" becomes "x IS NOT Null"; the NULL word
        // itself is kept.
        if (isWord(n, L("NULL"))) {
            if (equals)
                setSpaced(seq, p, QStringLiteral("IS"));
            else if (differs)
                setSpaced(seq, p, QStringLiteral("IS NOT"));
            continue;
        }
        const bool yesNo = isWord(n, L("YES")) || isWord(n, L("NO"));
        if (!yesNo && !isWord(n, L("TRUE")) && !isWord(n, L("FALSE")))
            continue;
        const int next = nextSig(seq, i);
        // T.Yes or Yes.X names a table or column, not a literal; only directly adjacent nodes are
        // checked.
        const bool qualified = (i > 0 && isPunct(seq[i - 1], L("."))) ||
                               (i + 1 < int(seq.size()) && isPunct(seq[i + 1], L(".")));
        const bool call = next < int(seq.size()) && seq[next].group;
        // Yes and No are treated as values only after an ungrouped punctuation operator, or first
        // in a nested group; elsewhere they may be column names.
        const bool valuePlace = (p >= 0 && seq[p].kind == Tok::Punct && !seq[p].group) || (p < 0 && !top);
        if (qualified || call || (yesNo && !valuePlace) || (p >= 0 && isWord(seq[p], L("AS"))))
            continue;
        const bool value = isWord(n, L("TRUE")) || isWord(n, L("YES"));
        n.kind = Tok::Number;
        // Worked cases: "x = True" gives "x <> 0", "x <> True" gives "x = 0", "x = False" gives "x
        // = 0", and a bare "True" gives "1".
        n.text = value && !equals && !differs ? QStringLiteral("1") : QStringLiteral("0");
        if (value && equals)
            seq[p].text = QStringLiteral("<>");
        else if (value && differs)
            seq[p].text = QStringLiteral("=");
    }
}

// The last node of the expression starting at i and ending before end, with its top-level
// operators; -1 when no operand starts at i.
int scanExpression(const Seq &seq, int i, int end, std::vector<int> &ops)
{
    // ops is cleared on every call and receives the indices of operators between operands of this
    // expression only.
    ops.clear();
    int last = -1;
    // The scan alternates operand and operator and stops at the first node that does not fit.
    bool expectOperand = true;
    for (int j = i; j < end; ++j) {
        const Node &t = seq[j];
        if (t.kind == Tok::Space)
            continue;
        if (!expectOperand) {
            if (!isOperator(t))
                break;
            ops.push_back(j);
            expectOperand = true;
            continue;
        }
        // Signs set no last, so a range holding only "-" returns -1.
        if (isPunct(t, L("-")) || isPunct(t, L("+")))
            continue; // unary sign
        if (t.group || t.kind == Tok::String || t.kind == Tok::Number || t.kind == Tok::Date ||
            t.kind == Tok::Param || isPunct(t, L("?"))) {
            last = j;
        } else if (t.kind == Tok::Word || t.kind == Tok::Ident) {
            int k = j;
            const int g = nextSig(seq, k);
            const bool call = t.kind == Tok::Word && g < end && seq[g].group;
            // LEFT and RIGHT are keywords, and Jet functions too
            if (isKeyword(t) && !(call && (isWord(t, L("LEFT")) || isWord(t, L("RIGHT")))))
                break;
            if (call) {
                k = g;
            } else {
                // Without a call, a dotted name such as T.Col or T.* is taken as one operand; the
                // dots must touch their neighbours.
                while (k + 2 < end && isPunct(seq[k + 1], L(".")) &&
                       (seq[k + 2].kind == Tok::Word || seq[k + 2].kind == Tok::Ident ||
                        isPunct(seq[k + 2], L("*"))))
                    k += 2;
            }
            // j jumps to the unit's last node so the scan resumes after the call or dotted name.
            last = j = k;
        } else {
            break;
        }
        expectOperand = false;
    }
    // A trailing operator with no operand after it is dropped: for "a +" last stays at a and ops
    // ends empty.
    while (!ops.empty() && ops.back() > last)
        ops.pop_back();
    return last;
}

// Declared ahead because textualRange and textualCall call each other.
bool textualRange(const Seq &seq, int a, int b);

// Listed text functions are always text; IIf and If skip the condition and are text when either
// branch is; Nz, IfNull and Coalesce are text when any argument is; every other call is not.
bool textualCall(const Node &name, const Node &args)
{
    static const QSet<QString> textFunctions = {
        QStringLiteral("FORMAT"),      QStringLiteral("MID"),       QStringLiteral("LEFT"),
        QStringLiteral("RIGHT"),       QStringLiteral("TRIM"),      QStringLiteral("LTRIM"),
        QStringLiteral("RTRIM"),       QStringLiteral("UCASE"),     QStringLiteral("LCASE"),
        QStringLiteral("UPPER"),       QStringLiteral("LOWER"),     QStringLiteral("CSTR"),
        QStringLiteral("STR"),         QStringLiteral("SPACE"),     QStringLiteral("STRING"),
        QStringLiteral("CHR"),         QStringLiteral("CONCAT"),    QStringLiteral("CONCAT_WS"),
        QStringLiteral("DATE_FORMAT"), QStringLiteral("SUBSTRING"), QStringLiteral("SUBSTR"),
        QStringLiteral("REPLACE"),     QStringLiteral("LPAD"),      QStringLiteral("RPAD")};
    const QString upper = name.text.toUpper();
    if (textFunctions.contains(upper))
        return true;
    const auto parts = splitArgs(args.kids);
    int first = 0, count = int(parts.size());
    if (upper == u"IIF" || upper == u"IF")
        first = 1;
    else if (upper != u"NZ" && upper != u"IFNULL" && upper != u"COALESCE")
        return false;
    for (int k = first; k < count; ++k)
        if (textualRange(args.kids, parts[k].first, parts[k].second))
            return true;
    return false;
}

// True when an expression is text by its looks: a literal, a text function, a join of them.
bool textualRange(const Seq &seq, int a, int b)
{
    trimRange(seq, a, b);
    if (a >= b)
        return false;
    std::vector<int> ops;
    const int last = scanExpression(seq, a, b, ops);
    // The range must be exactly one expression; anything after where the scan stopped makes the
    // answer false.
    if (last != b - 1)
        return false;
    // Any "&" or "||" makes it text, any operator other than "+" makes it not text, and a "+"
    // chain is text when one of its parts is: "'a' + x" is text, "x + 1" and "x * 'a'" are not.
    if (!ops.empty()) {
        int from = a;
        bool plusText = false;
        for (int op : ops) {
            if (isPunct(seq[op], L("&")) || isPunct(seq[op], L("||")))
                return true;
            if (!isPunct(seq[op], L("+")))
                return false;
            plusText = plusText || textualRange(seq, from, op);
            from = op + 1;
        }
        return plusText || textualRange(seq, from, b);
    }
    const Node &n = seq[a];
    // A string literal counts only when it stands alone in the range.
    if (n.kind == Tok::String)
        return a + 1 == b;
    if (n.group)
        return textualRange(n.kids, 0, int(n.kids.size()));
    // scanExpression ends a call at its group, so a single word operand whose last node is a group
    // is a call.
    return n.kind == Tok::Word && seq[b - 1].group && textualCall(n, seq[b - 1]);
}

// Rewrites the chain [from, to) when it is a string join; returns the index after it.
int rewriteChain(Seq &seq, int from, int to, const std::vector<int> &ops, JoinStyle style)
{
    // When any "&" is present only the "&" operators join; a "+" stays arithmetic inside the
    // operand around it.
    std::vector<int> chain;
    for (int op : ops)
        if (isPunct(seq[op], L("&")))
            chain.push_back(op);
    // Without "&", the k loop visits chain.size() + 1 operands; "x + 'a' + 1" has the text part
    // 'a', so the whole "+" chain becomes a join, while "x + 1" returns to unchanged.
    if (chain.empty()) {
        for (int op : ops)
            if (isPunct(seq[op], L("+")))
                chain.push_back(op);
        bool text = false;
        for (size_t k = 0; k <= chain.size() && !chain.empty() && !text; ++k)
            text = textualRange(seq, k == 0 ? from : chain[k - 1] + 1, k == chain.size() ? to : chain[k]);
        if (!text)
            return to;
    }
    // The size is kept so the returned index can make up for nodes grouped away.
    const int size = int(seq.size());
    // Each joining operator becomes ",", and the range becomes a group after CONCAT: "a & b" turns
    // into CONCAT(a , b); the index after that group is returned.
    if (style == JoinStyle::Concat) {
        for (int op : chain)
            seq[op].text = QStringLiteral(",");
        Node call = makeGroup(Seq(seq.begin() + from, seq.begin() + to));
        seq.erase(seq.begin() + from, seq.begin() + to);
        seq.insert(seq.begin() + from, {makeNode(Tok::Word, QStringLiteral("CONCAT")), std::move(call)});
        return from + 2;
    }
    // "||" binds tighter than any other operator: operands with operators get parentheses.
    for (int k = int(chain.size()); k >= 0; --k) {
        int a = k == 0 ? from : chain[k - 1] + 1;
        int b = k == int(chain.size()) ? to : chain[k];
        trimRange(seq, a, b);
        bool compound = false;
        // An operand counts as compound when any recorded operator lies strictly inside it, e.g.
        // "a + 1 & b" becomes "(a + 1) || b".
        for (int op : ops)
            compound = compound || (op > a && op < b);
        if (compound) {
            Node g = makeGroup(Seq(seq.begin() + a, seq.begin() + b));
            seq.erase(seq.begin() + a, seq.begin() + b);
            seq.insert(seq.begin() + a, std::move(g));
        }
        if (k > 0)
            seq[chain[k - 1]].text = QStringLiteral("||");
    }
    // The end index shifts left by the nodes removed through grouping.
    return to - (size - int(seq.size()));
}

// Precedence of Jet's arithmetic operators; 0 for anything else.
int precedence(const Node &n)
{
    if (n.group)
        return 0;
    if (isWord(n, L("MOD")))
        return 3;
    if (n.kind != Tok::Punct)
        return 0;
    if (n.text == u"^")
        return 6;
    if (n.text == u"*" || n.text == u"/")
        return 5;
    if (n.text == u"\\")
        return 4;
    if (n.text == u"+" || n.text == u"-")
        return 2;
    if (n.text == u"&")
        return 1;
    return 0;
}

// True when a node ends an operand (so that a following "-" is binary).
bool endsOperand(const Node &n)
{
    if (n.group)
        return true;
    switch (n.kind) {
    case Tok::Ident:
    case Tok::Number:
    case Tok::String:
    case Tok::Param:
    case Tok::Date:
        return true;
    case Tok::Word:
        return !isKeyword(n);
    default:
        return isPunct(n, L("?"));
    }
}

// First node of the operand unit ending at j (a call, a qualified name, a literal, a group),
// with its unary signs; -1 when none ends there.
int unitStart(const Seq &s, int j)
{
    if (j < 0 || !endsOperand(s[j]))
        return -1;
    int k = j;
    if (s[j].group) {
        const int p = prevSig(s, j);
        if (p >= 0 && s[p].kind == Tok::Word &&
            (!isKeyword(s[p]) || isWord(s[p], L("LEFT")) || isWord(s[p], L("RIGHT"))))
            k = p;
    } else {
        while (k >= 2 && isPunct(s[k - 1], L(".")) &&
               (s[k - 2].kind == Tok::Word || s[k - 2].kind == Tok::Ident))
            k -= 2;
    }
    for (int p = prevSig(s, k); p >= 0 && (isPunct(s[p], L("-")) || isPunct(s[p], L("+")));) {
        const int before = prevSig(s, p);
        if (before >= 0 && endsOperand(s[before]))
            break; // a binary sign
        k = p;
        p = before;
    }
    return k;
}

// Last node of the operand unit starting at i (signs, then a call, name, literal or group);
// -1 when none starts there.
int unitEnd(const Seq &s, int i)
{
    while (i < int(s.size()) && (isPunct(s[i], L("-")) || isPunct(s[i], L("+")) || s[i].kind == Tok::Space))
        ++i;
    if (i >= int(s.size()) || !endsOperand(s[i]))
        return -1;
    if (s[i].kind == Tok::Word) {
        const int g = nextSig(s, i);
        if (g < int(s.size()) && s[g].group)
            return g;
    }
    int k = i;
    while (k + 2 < int(s.size()) && isPunct(s[k + 1], L(".")) &&
           (s[k + 2].kind == Tok::Word || s[k + 2].kind == Tok::Ident))
        k += 2;
    return k;
}

// Rewrites the first binary operator of the given precedence in seq; false when none is left.
bool rewriteFirstOperator(Seq &s, int level, QString (*make)(const QString &, const QString &))
{
    for (int i = 0; i < int(s.size()); ++i) {
        if (precedence(s[i]) != level)
            continue;
        int left = unitStart(s, prevSig(s, i));
        // An operator without an operand unit on one side is skipped, and the scan goes on to the
        // next operator of this level.
        if (left < 0)
            continue;
        for (int p = prevSig(s, left); p >= 0 && precedence(s[p]) > level;) {
            const int start = unitStart(s, prevSig(s, p));
            if (start < 0)
                break;
            left = start;
            p = prevSig(s, left);
        }
        int right = unitEnd(s, i + 1);
        if (right < 0)
            continue;
        for (int n = nextSig(s, right); n < int(s.size()) && precedence(s[n]) > level;) {
            const int end = unitEnd(s, n + 1);
            if (end < 0)
                break;
            right = end;
            n = nextSig(s, right);
        }
        // The operand texts are rendered and trimmed for make, and its result is parsed back into
        // nodes, so the span from left to right becomes one group and later rewrites see it as one
        // unit.
        const QString text = make(toText(s, left, i).trimmed(), toText(s, i + 1, right + 1).trimmed());
        Seq made = parse(text);
        s.erase(s.begin() + left, s.begin() + right + 1);
        s.insert(s.begin() + left, makeGroup(std::move(made)));
        return true;
    }
    return false;
}

// Searches from index from to the end, and every group at any depth.
bool hasJoin(const Seq &s, int from)
{
    for (int i = from; i < int(s.size()); ++i) {
        if (isWord(s[i], L("JOIN")))
            return true;
        if (s[i].group && hasJoin(s[i].kids, 0))
            return true;
    }
    return false;
}

} // namespace

void rewriteArithmetic(Seq &seq, const Arithmetic &style)
{
    // Groups are rewritten first, so at this level each group is already finished and counts as
    // one operand.
    for (Node &n : seq)
        if (n.group)
            rewriteArithmetic(n.kids, style);
    // Each call rewrites one operator, so the loop runs until none of this level is left.
    while (rewriteFirstOperator(seq, 4, style.intDiv)) {
    }
    // Mod ranks below integer division: "a Mod b \ c" is a Mod (b \ c).
    while (rewriteFirstOperator(seq, 3, style.mod)) {
    }
    // A "#" left means a date that is not one (#02/30/2019#): it stays as written.
    if (std::any_of(seq.begin(), seq.end(), [](const Node &n) { return isPunct(n, L("#")); }))
        return;
    // Each "/" becomes "* 1e0 /", so "a / b" turns into "a * 1e0 / b" and the division works on
    // reals.
    for (int i = 0; i < int(seq.size()); ++i) {
        if (!isPunct(seq[i], L("/")))
            continue;
        const int p = prevSig(seq, i);
        const int pp = p >= 0 ? prevSig(seq, p) : -1;
        // A "/" already preceded by "* 1e0" is skipped, so that form is not doubled.
        if (p >= 0 && seq[p].kind == Tok::Number && seq[p].text == u"1e0" && pp >= 0 &&
            isPunct(seq[pp], L("*")))
            continue; // already rewritten

        setSpaced(seq, i, QStringLiteral("* 1e0 /"));
    }
}

// hasJoin looks from the DISTINCTROW onward, nested groups included, so a JOIN later in the
// statement turns it into DISTINCT.
void rewriteDistinctRow(Seq &seq)
{
    for (Node &n : seq)
        if (n.group)
            rewriteDistinctRow(n.kids);
    for (int i = 0; i < int(seq.size()); ++i) {
        if (!isWord(seq[i], L("DISTINCTROW")))
            continue;
        if (hasJoin(seq, i)) {
            seq[i].text = QStringLiteral("DISTINCT");
        } else {
            // The keyword and one following blank are erased; --i rechecks the index the next node
            // has moved into.
            seq.erase(seq.begin() + i);
            if (i < int(seq.size()) && seq[i].kind == Tok::Space)
                seq.erase(seq.begin() + i);
            --i;
        }
    }
}

void rewriteYesNoComparisons(Seq &seq, const QSet<QString> &yesNo)
{
    // An empty set returns before any recursion, leaving the tree untouched.
    if (yesNo.isEmpty())
        return;
    for (Node &n : seq)
        if (n.group)
            rewriteYesNoComparisons(n.kids, yesNo);
    for (int i = 0; i < int(seq.size()); ++i) {
        if (!(isPunct(seq[i], L("=")) || isPunct(seq[i], L("<>"))))
            continue;
        const int minus = nextSig(seq, i);
        // When the "-" is past the end, one equals it and the bounds test below rejects the match.
        const int one = minus < int(seq.size()) ? nextSig(seq, minus) : minus;
        if (one >= int(seq.size()) || !isPunct(seq[minus], L("-")) || seq[one].kind != Tok::Number ||
            seq[one].text != u"1")
            continue;
        const int name = prevSig(seq, i);
        if (name < 0 || !(seq[name].kind == Tok::Word || seq[name].kind == Tok::Ident))
            continue;
        QString column = seq[name].text;
        // A delimited identifier loses its first and last character before the upper-case lookup,
        // so "[Done]" is looked up as "DONE".
        if (seq[name].kind == Tok::Ident)
            column = column.mid(1, column.size() - 2);
        if (!yesNo.contains(column.toUpper()))
            continue;
        seq[i].text = isPunct(seq[i], L("=")) ? QStringLiteral("<>") : QStringLiteral("=");
        // Erasing from the "-" up to the "1" moves the "1" to index minus, where it becomes "0":
        // "[Done] = -1" gives "[Done] <> 0".
        seq.erase(seq.begin() + minus, seq.begin() + one);
        seq[minus].text = QStringLiteral("0");
    }
}

void rewriteLiterals(Seq &seq)
{
    for (int i = 0; i < int(seq.size()); ++i) {
        Node &n = seq[i];
        if (n.group) {
            rewriteLiterals(n.kids);
        } else if (n.kind == Tok::Date) {
            QString iso;
            // The date text goes to jetDateToIso without its enclosing "#" characters, and the
            // result replaces the node as a quoted string.
            jetDateToIso(n.text.mid(1, n.text.size() - 2), iso);
            n = makeNode(Tok::String, quoteString(iso));
        } else if (n.kind == Tok::String) {
            const int p = prevSig(seq, i);
            const bool like = p >= 0 && isWord(seq[p], L("LIKE"));
            // A literal right after LIKE has its wildcards mapped and is requoted; other literals
            // are requoted only when they start with a double quote.
            if (like)
                n.text = quoteString(likePattern(stringValue(n.text)));
            else if (n.text.startsWith(u'"'))
                n.text = quoteString(stringValue(n.text));
        }
    }
}

// Applies only when the statement's first significant word is DELETE, followed by "*" or "name.*"
// with the dot touching, then FROM; everything between DELETE and FROM becomes one blank, so
// "DELETE T.* FROM T" gives "DELETE FROM T".
void removeDeleteStar(Seq &seq)
{
    const int d = nextSig(seq, -1);
    if (d >= int(seq.size()) || !isWord(seq[d], L("DELETE")))
        return;
    const int j = nextSig(seq, d);
    int end = -1;
    if (j < int(seq.size()) && isPunct(seq[j], L("*")))
        end = j + 1;
    else if (j + 2 < int(seq.size()) && (seq[j].kind == Tok::Word || seq[j].kind == Tok::Ident) &&
             isPunct(seq[j + 1], L(".")) && isPunct(seq[j + 2], L("*")))
        end = j + 3;
    if (end < 0)
        return;
    const int from = nextSig(seq, end - 1);
    if (from >= int(seq.size()) || !isWord(seq[from], L("FROM")))
        return;
    seq.erase(seq.begin() + d + 1, seq.begin() + from);
    seq.insert(seq.begin() + d + 1, space());
}

void rewriteComparisons(Seq &seq)
{
    // Only the statement level looks for UPDATE ... SET assignments.
    rewriteComparisonsIn(seq, true);
}

// Each SELECT TOP n whose n is a number without "." is rewritten; "SELECT TOP 5 a FROM t;" becomes
// "SELECT a FROM t LIMIT 5;".
void rewriteTop(Seq &seq)
{
    for (Node &n : seq)
        if (n.group)
            rewriteTop(n.kids);
    for (int i = 0; i < int(seq.size()); ++i) {
        if (!isWord(seq[i], L("SELECT")))
            continue;
        int top = nextSig(seq, i);
        if (top < int(seq.size()) && (isWord(seq[top], L("DISTINCT")) || isWord(seq[top], L("ALL"))))
            top = nextSig(seq, top);
        const int count = nextSig(seq, top);
        if (count >= int(seq.size()) || !isWord(seq[top], L("TOP")) || seq[count].kind != Tok::Number ||
            seq[count].text.contains(u'.'))
            continue;
        bool compound = false; // a LIMIT at the end would cut the whole UNION
        for (int k = count; k < int(seq.size()); ++k)
            compound = compound || isWord(seq[k], L("UNION"));
        if (compound)
            continue;
        const QString n = seq[count].text;
        // Erases TOP, the number and the blanks up to the next significant node.
        seq.erase(seq.begin() + top, seq.begin() + nextSig(seq, count));
        // LIMIT goes at the end of this sequence, before a trailing ";" when there is one.
        int end = prevSig(seq, int(seq.size()));
        if (end >= 0 && isPunct(seq[end], L(";")))
            end = prevSig(seq, end);
        seq.insert(seq.begin() + end + 1, {space(), makeNode(Tok::Word, QStringLiteral("LIMIT")), space(),
                                           makeNode(Tok::Number, n)});
    }
}

void rewriteStringJoins(Seq &seq, JoinStyle style)
{
    std::vector<int> ops;
    // Blanks are skipped; an expression without operators or operands moves i past it, and max
    // keeps the loop moving when last is -1.
    for (int i = 0; i < int(seq.size());) {
        if (seq[i].kind == Tok::Space) {
            ++i;
            continue;
        }
        const int last = scanExpression(seq, i, int(seq.size()), ops);
        if (last < 0 || ops.empty())
            i = std::max(i, last) + 1;
        else
            i = rewriteChain(seq, i, last + 1, ops, style);
    }
    // Groups are handled after this level, so groups that rewriteChain made around compound
    // operands are also visited.
    for (Node &n : seq)
        if (n.group)
            rewriteStringJoins(n.kids, style);
}

// Groups are visited first; within a sequence calls run right to left, so when f changes nodes
// from name onward, the indices of calls not yet visited to the left stay valid.
void forEachCall(Seq &seq, const std::function<void(Seq &, int, int)> &f)
{
    for (Node &n : seq)
        if (n.group)
            forEachCall(n.kids, f);
    for (int i = int(seq.size()) - 1; i >= 0; --i) {
        if (seq[i].kind != Tok::Word)
            continue;
        const int g = nextSig(seq, i);
        if (g < int(seq.size()) && seq[g].group)
            f(seq, i, g);
    }
}

int attachCall(Seq &seq, int name, int group)
{
    // Erases only the nodes strictly between name and group, so the group ends up right after the
    // name.
    seq.erase(seq.begin() + name + 1, seq.begin() + group);
    return name + 1;
}

// Adds a blank only on a side where a neighbour that is not a blank would touch the new text, so
// "x=Null" gets " IS " and "x = Null" gets "IS".
void setSpaced(Seq &seq, int i, const QString &text)
{
    QString t = text;
    if (i > 0 && seq[i - 1].kind != Tok::Space)
        t.prepend(u' ');
    if (i + 1 < int(seq.size()) && seq[i + 1].kind != Tok::Space)
        t.append(u' ');
    seq[i].text = t;
}

} // namespace db::jet
