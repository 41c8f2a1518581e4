#pragma once
// The user's unixODBC data source "CONTABILITA_ODBC" (~/.odbc.ini, or $ODBCINI when set).

#include <QString>

struct ZUP_ParametriDB;

// The odbc.ini file of the current user.
QString FILE_ODBC_INI();

// Writes the source's SERVER, PORT, DATABASE, USER and PASSWORD into its section of the file,
// keeping the other sections and the section's other values (a missing Driver becomes the
// MariaDB Connector/ODBC). The file is readable by its owner only. Without a server or a
// database nothing is written (such a section would hide a system source of that name). A link,
// a file with another name in a shared folder or a special file at the name is neither read nor
// replaced: the user is told. False when nothing was written.
bool SCRIVI_ODBC_INI(const ZUP_ParametriDB &parametri, const QString &file = FILE_ODBC_INI());
