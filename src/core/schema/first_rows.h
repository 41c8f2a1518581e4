#pragma once
// The rows a new archive needs before its first account or book can be entered: the account
// kinds, Italy and the euro, the Italian VAT codes, the book category, the customer and supplier
// categories and the school types. Written only into an archive that holds no account and no
// article yet, and into each table only where it lacks them, so an archive in use is never touched.

#include <QStringList>

namespace schema
{

// Writes them into the main database "ARCHIVIO_DATI" after the upgrade; the names of the tables
// that got rows (empty when the archive is not new or already had them). Errors pass to the caller.
QStringList RIGHE_INIZIALI_ARCHIVIO_NUOVO();

} // namespace schema
