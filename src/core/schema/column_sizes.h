#pragma once
// The size of a text column as the schema creates it (base tables, tables and columns of the
// upgrade): what an edit bound to that column may hold.

#include <QString>

namespace schema
{

// Characters a TEXT column holds (its TEXT(n), 255 without a size); 0 when the table has no
// such column or the column is not a sized text (numbers, dates, MEMO). Names ignore case.
int DIMENSIONE_COLONNA(const QString &tabella, const QString &colonna);

} // namespace schema
