#pragma once
// Rewrites of Jet constructs that the SQLite and MariaDB adapters share. Each works on the
// bracket tree in place and leaves every node it does not rewrite as it was.

#include "platform/db/jet_lexer.h"

#include <QSet>
#include <functional>

namespace db::jet
{

// "..." literals become '...', #dates# become 'yyyy-MM-dd hh:mm:ss', and LIKE patterns
// written as literals get "%" and "_" for Jet's "*" and "?".
void rewriteLiterals(Seq &seq);

// DELETE * FROM and DELETE T.* FROM become DELETE FROM.
void removeDeleteStar(Seq &seq);

// "= Null" and "<> Null" become IS [NOT] NULL; True/False (Yes/No as values) become 1/0, and
// "x = True" becomes "x <> 0" so that a migrated Jet True (-1) still counts. The assignments
// of UPDATE ... SET stay assignments.
void rewriteComparisons(Seq &seq);

// Jet's arithmetic: "/" divides as reals ("a * 1e0 / b"); "a \ b" and "a Mod b" work on the
// operands rounded half to even and become what intDiv / mod make of the two operand texts.
struct Arithmetic {
    QString (*intDiv)(const QString &a, const QString &b);
    QString (*mod)(const QString &a, const QString &b);
};
void rewriteArithmetic(Seq &seq, const Arithmetic &style);

// DISTINCTROW: dropped for one table (Jet ignores it there); DISTINCT over a join, whose
// selected rows Jet gives once.
void rewriteDistinctRow(Seq &seq);

// "X = -1" and "X <> -1" (Jet's True) on a Yes/No column become "X <> 0" and "X = 0", so that
// 1 and a migrated -1 both count; yesNo holds the upper-case names of the Yes/No columns.
void rewriteYesNoComparisons(Seq &seq, const QSet<QString> &yesNo);

// SELECT [DISTINCT] TOP n ... becomes SELECT [DISTINCT] ... LIMIT n.
void rewriteTop(Seq &seq);

// "&" joins, and "+" chains with a text operand: "a || b" (operands with other operators
// parenthesised) or CONCAT(a, b).
enum class JoinStyle { Pipes, Concat };
void rewriteStringJoins(Seq &seq, JoinStyle style);

// Calls f(seq, name, group) for every call "name(...)", innermost first, right to left within a
// sequence, so f may rewrite the nodes from name to group.
void forEachCall(Seq &seq, const std::function<void(Seq &, int, int)> &f);
// Removes the blanks between a call's name and its "("; returns the group's new index.
int attachCall(Seq &seq, int name, int group);
// Sets an operator's text, with blanks where it would touch its neighbours.
void setSpaced(Seq &seq, int i, const QString &text);

} // namespace db::jet
