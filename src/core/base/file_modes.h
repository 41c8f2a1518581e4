#pragma once
// Modes of the files that hold pupils' data and users' password hashes (the archive with its
// -wal and -shm files, the logs): no rights for others. In a folder that a group shares (the
// folder is group-writable) the files are readable and writable by that group, else by their
// owner only; folders the program makes are its owner's only.

#include <QString>

// Before a new SQLite archive is opened: makes its file exclusively, or gives an empty one found
// there, the mode of its folder (and, in a shared folder, its group) on a descriptor opened
// without following a link: a link is left as it is. The -wal and -shm get theirs when the
// archive is opened (platform/db), on descriptors kept open while it is; files the program
// writes get theirs as they are made (platform/files).
void PROTEGGI_ARCHIVIO(const QString &file);
// Makes a folder (and the missing ones above it) readable by its owner only (0700).
bool CREA_CARTELLA_PRIVATA(const QString &cartella);
