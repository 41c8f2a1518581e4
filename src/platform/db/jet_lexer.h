#pragma once
// Tokens of Jet SQL text arranged as a bracket tree, so the adapters rewrite constructs
// without ever touching the inside of string literals.

#include <QString>
#include <vector>

namespace db::jet
{

enum class Tok { Space, String, Date, Ident, Word, Number, Param, Punct };

// A token, or a parenthesised group of nodes ("(" kids ")").
struct Node {
    Tok kind = Tok::Punct;
    QString text; // the token's text; "(" for a group
    bool group = false;
    std::vector<Node> kids; // a group's content
    QString close;          // a group's ")"; empty when the text ended first
};
using Seq = std::vector<Node>;

Seq parse(const QString &sql);
QString toText(const Seq &seq);
QString toText(const Seq &seq, int from, int to); // nodes [from, to)

Node makeNode(Tok kind, const QString &text);
inline Node space()
{
    return makeNode(Tok::Space, QStringLiteral(" "));
}
Node makeGroup(Seq kids);

bool isWord(const Node &n, QLatin1StringView upper);
bool isPunct(const Node &n, QLatin1StringView text);
// Index of the next / previous node that is not blank; seq.size() / -1 when none.
int nextSig(const Seq &seq, int i);
int prevSig(const Seq &seq, int i);
// Ranges [first, last) of a group's content between top-level commas.
std::vector<std::pair<int, int>> splitArgs(const Seq &kids);
// The range with blanks at both ends left out.
void trimRange(const Seq &seq, int &from, int &to);

// The value of a '...' or "..." literal, and a value written as a '...' literal.
QString stringValue(const QString &literal);
QString quoteString(const QString &value);
// "mm/dd/yyyy[ hh:nn[:ss]]" (also yyyy-mm-dd, day first when the month cannot be one, two-digit
// years, AM/PM) as "yyyy-MM-dd hh:mm:ss"; false when it is not a valid date.
bool jetDateToIso(const QString &text, QString &iso);

} // namespace db::jet
