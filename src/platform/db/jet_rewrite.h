#pragma once
// Rewrites of Jet constructs that the SQLite and MariaDB adapters share. Each works on the
// bracket tree in place and leaves every node it does not rewrite as it was.

#include "platform/db/jet_lexer.h"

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
