#include "platform/db/jet_lexer.h"

#include <QDate>
#include <QRegularExpression>
#include <QTime>

namespace db::jet
{

namespace
{

bool isWordStart(QChar c)
{
    return c.isLetter() || c == u'_';
}
bool isWordChar(QChar c)
{
    return c.isLetterOrNumber() || c == u'_';
}

int scanWord(const QString &s, int i)
{
    while (i < s.size() && isWordChar(s[i]))
        ++i;
    return i;
}

int scanDigits(const QString &s, int i)
{
    while (i < s.size() && s[i].isDigit())
        ++i;
    return i;
}

// End of a quoted run starting at i; a doubled quote stays inside.
int scanQuoted(const QString &s, int i, QChar quote)
{
    for (int j = i + 1; j < s.size(); ++j) {
        if (s[j] != quote)
            continue;
        if (j + 1 < s.size() && s[j + 1] == quote)
            ++j;
        else
            return j + 1;
    }
    return s.size();
}

int scanNumber(const QString &s, int i)
{
    i = scanDigits(s, i);
    if (i < s.size() && s[i] == u'.')
        i = scanDigits(s, i + 1);
    if (i + 1 < s.size() && (s[i] == u'e' || s[i] == u'E')) {
        int j = i + 1;
        if (s[j] == u'+' || s[j] == u'-')
            ++j;
        if (j < s.size() && s[j].isDigit())
            i = scanDigits(s, j);
    }
    return i;
}

struct RawToken {
    Tok kind;
    int begin;
    int end;
};

std::vector<RawToken> tokenize(const QString &s)
{
    std::vector<RawToken> out;
    const int n = s.size();
    int i = 0;
    while (i < n) {
        const QChar c = s[i];
        Tok kind = Tok::Punct;
        int end = i + 1;
        if (c.isSpace()) {
            kind = Tok::Space;
            while (end < n && s[end].isSpace())
                ++end;
        } else if (c == u'\'' || c == u'"') {
            kind = Tok::String;
            end = scanQuoted(s, i, c);
        } else if (c == u'[' || c == u'`') {
            kind = Tok::Ident;
            const int close = s.indexOf(c == u'[' ? u']' : u'`', i + 1);
            end = close < 0 ? n : close + 1;
        } else if (c == u'#') {
            const int close = s.indexOf(u'#', i + 1);
            QString iso;
            if (close > i && close - i <= 40 && jetDateToIso(s.mid(i + 1, close - i - 1), iso)) {
                kind = Tok::Date;
                end = close + 1;
            }
        } else if (isWordStart(c)) {
            kind = Tok::Word;
            end = scanWord(s, i);
        } else if (c.isDigit() ||
                   (c == u'.' && i + 1 < n && s[i + 1].isDigit() &&
                    (out.empty() || (out.back().kind != Tok::Word && out.back().kind != Tok::Ident &&
                                     s[out.back().end - 1] != u')')))) {
            kind = Tok::Number;
            end = scanNumber(s, i);
        } else if (c == u':' && i + 1 < n && isWordStart(s[i + 1])) {
            kind = Tok::Param;
            end = scanWord(s, i + 1);
        } else if (i + 1 < n) {
            static const QStringList pairs = {QStringLiteral("<>"), QStringLiteral("<="),
                                              QStringLiteral(">="), QStringLiteral("!="),
                                              QStringLiteral("||")};
            if (pairs.contains(s.mid(i, 2)))
                end = i + 2;
        }
        out.push_back({kind, i, end});
        i = end;
    }
    return out;
}

void appendText(QString &out, const Seq &seq)
{
    for (const Node &n : seq) {
        out += n.text;
        if (n.group) {
            appendText(out, n.kids);
            out += n.close;
        }
    }
}

} // namespace

Node makeNode(Tok kind, const QString &text)
{
    Node n;
    n.kind = kind;
    n.text = text;
    return n;
}

Node makeGroup(Seq kids)
{
    Node g = makeNode(Tok::Punct, QStringLiteral("("));
    g.group = true;
    g.kids = std::move(kids);
    g.close = QStringLiteral(")");
    return g;
}

Seq parse(const QString &sql)
{
    std::vector<Node> stack(1);
    for (const RawToken &t : tokenize(sql)) {
        Node n = makeNode(t.kind, sql.mid(t.begin, t.end - t.begin));
        if (t.kind == Tok::Punct && n.text == u'(') {
            n.group = true;
            stack.push_back(std::move(n));
        } else if (t.kind == Tok::Punct && n.text == u')' && stack.size() > 1) {
            Node g = std::move(stack.back());
            stack.pop_back();
            g.close = n.text;
            stack.back().kids.push_back(std::move(g));
        } else {
            stack.back().kids.push_back(std::move(n));
        }
    }
    while (stack.size() > 1) {
        Node g = std::move(stack.back());
        stack.pop_back();
        stack.back().kids.push_back(std::move(g));
    }
    return std::move(stack.front().kids);
}

QString toText(const Seq &seq)
{
    QString out;
    appendText(out, seq);
    return out;
}

QString toText(const Seq &seq, int from, int to)
{
    return toText(Seq(seq.begin() + from, seq.begin() + to));
}

bool isWord(const Node &n, QLatin1StringView upper)
{
    return n.kind == Tok::Word && n.text.compare(upper, Qt::CaseInsensitive) == 0;
}

bool isPunct(const Node &n, QLatin1StringView text)
{
    return n.kind == Tok::Punct && !n.group && n.text == text;
}

int nextSig(const Seq &seq, int i)
{
    int j = i + 1;
    while (j < int(seq.size()) && seq[j].kind == Tok::Space)
        ++j;
    return j;
}

int prevSig(const Seq &seq, int i)
{
    int j = i - 1;
    while (j >= 0 && seq[j].kind == Tok::Space)
        --j;
    return j;
}

std::vector<std::pair<int, int>> splitArgs(const Seq &kids)
{
    std::vector<std::pair<int, int>> args;
    int start = 0;
    for (int i = 0; i < int(kids.size()); ++i) {
        if (isPunct(kids[i], QLatin1StringView(","))) {
            args.emplace_back(start, i);
            start = i + 1;
        }
    }
    if (start < int(kids.size()) || !args.empty())
        args.emplace_back(start, int(kids.size()));
    return args;
}

void trimRange(const Seq &seq, int &from, int &to)
{
    while (from < to && seq[from].kind == Tok::Space)
        ++from;
    while (to > from && seq[to - 1].kind == Tok::Space)
        --to;
}

QString stringValue(const QString &literal)
{
    if (literal.isEmpty())
        return literal;
    const QChar q = literal.front();
    QString body = literal.mid(1);
    if (body.endsWith(q))
        body.chop(1);
    return body.replace(QString(2, q), QString(q));
}

QString quoteString(const QString &value)
{
    return u'\'' + QString(value).replace(u'\'', QStringLiteral("''")) + u'\'';
}

bool jetDateToIso(const QString &text, QString &iso)
{
    static const QRegularExpression re(
        QStringLiteral("^\\s*(?:(\\d{1,4})([/\\-.])(\\d{1,2})\\2(\\d{1,4}))?"
                       "\\s*(?:(\\d{1,2}):(\\d{1,2})(?::(\\d{1,2}))?\\s*(AM|PM)?)?\\s*$"),
        QRegularExpression::CaseInsensitiveOption);
    const auto m = re.match(text);
    if (!m.hasMatch() || (m.captured(1).isEmpty() && m.captured(5).isEmpty()))
        return false;

    QDate date(1899, 12, 30); // Jet's day zero, for a time alone
    if (!m.captured(1).isEmpty()) {
        int a = m.captured(1).toInt(), b = m.captured(3).toInt(), y = m.captured(4).toInt();
        int month = a, day = b;
        if (m.captured(1).size() == 4) { // year first
            y = a;
            month = b;
            day = m.captured(4).toInt();
            if (m.captured(4).size() > 2)
                return false;
        } else if (month > 12 && day <= 12) {
            std::swap(month, day);
        }
        if (m.captured(1).size() != 4 && m.captured(4).size() <= 2)
            y += y < 30 ? 2000 : 1900;
        date = QDate(y, month, day);
    }
    QTime time(0, 0);
    if (!m.captured(5).isEmpty()) {
        int h = m.captured(5).toInt();
        const QString ampm = m.captured(8).toUpper();
        if (!ampm.isEmpty()) {
            if (h < 1 || h > 12)
                return false;
            h = h % 12 + (ampm == u"PM" ? 12 : 0);
        }
        time = QTime(h, m.captured(6).toInt(), m.captured(7).toInt());
    }
    if (!date.isValid() || !time.isValid())
        return false;
    iso = date.toString(QStringLiteral("yyyy-MM-dd ")) + time.toString(QStringLiteral("HH:mm:ss"));
    return true;
}

} // namespace db::jet
