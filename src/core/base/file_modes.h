#pragma once
// Modes of the files that hold pupils' data and users' password hashes (the archive with its
// -wal and -shm files, the logs): no rights for others. In a folder that a group shares (the
// folder is group-writable) the files are readable and writable by that group, else by their
// owner only; folders the program makes are its owner's only.

#include <QFile>
#include <QString>

// 0660 in a group-writable folder, else 0600.
int MODO_FILE_DATI(const QString &cartella);
// Gives a file the mode of its folder (MODO_FILE_DATI) and, in a shared folder, the folder's
// group; false when the mode cannot be set.
bool PROTEGGI_FILE_DATI(const QString &file);
// Opens the file with the mode given, creating it with the mode of its folder (never readable by
// others, not even for an instant) and giving an existing one that mode before anything is
// written; false when it cannot (the file is left closed).
bool APRI_FILE_DATI(QFile &file, QIODevice::OpenMode modo);
// Creates the file empty (or empties it) with the mode of its folder before any data is written
// to it, so that what follows is never readable by others; false when it cannot.
bool CREA_FILE_DATI(const QString &file);
// An SQLite archive and the -wal and -shm files beside it.
void PROTEGGI_ARCHIVIO(const QString &file);
// Makes a folder (and the missing ones above it) readable by its owner only (0700).
bool CREA_CARTELLA_PRIVATA(const QString &cartella);
