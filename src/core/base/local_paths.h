#pragma once
// Paths stored in data by Windows workstations ("C:\Archivio\Doc\a.pdf", "\\server\dati\...")
// read on this system: a setting maps Windows prefixes to local folders, one pair a line or
// separated by ";" ("C:\Archivio=/srv/archivio"). Prefixes are compared ignoring case and "\"
// or "/", longest first, and end at a separator. Stored paths are never rewritten.

#include <QString>

// The local path of a stored one through the map given; a Windows path with a drive or a
// server that no prefix maps gives an empty path and, in errore, a message naming it. The "."
// and ".." of a Windows path are resolved before it is mapped (one climbing above its drive or
// server is refused the same way), so a mapped path never leaves its local folder; each folder
// and the file below the local folder is looked up ignoring case when not found as written. A relative path
// only has its separators turned; a local path stays as it is.
QString MAPPA_PERCORSO(const QString &memorizzato, const QString &mappa, QString *errore = nullptr);
// The same through the installation's setting MAPPA_PERCORSI.
QString PERCORSO_LOCALE(const QString &memorizzato, QString *errore = nullptr);
// The setting's name in the installation's registry key.
inline const QString CHIAVE_MAPPA_PERCORSI = QStringLiteral("MAPPA_PERCORSI");

// A folder of the settings (logs, transfers) with a "/" at its end, empty when none is set: an
// absolute folder that exists as written is used as written (a "\" in a Linux folder's name is a
// character of it); any other is read as a stored path (PERCORSO_LOCALE), or with "\" read as
// "/" where no local folder maps it.
QString CARTELLA_CONFIGURATA(const QString &cartella);

// The folder part of a path, up to and including its last "\" or "/" (empty when none).
QString ESTRAI_CARTELLA(const QString &percorso);

// A file name made from stored or typed text (a document number, a type's description): the
// characters a file name may not hold ("\ / : * ? \" < > |" and control characters) become "_",
// and a name of dots only becomes "_", so the name is one file of the folder it is joined to.
QString NOME_FILE_SICURO(const QString &testo);
