#pragma once
// File choosers that never read the files they list.
//
// Qt's own icon provider finds a file's type by opening it and reading its first bytes. Opening
// and closing an SQLite archive (or its -wal and -shm files) from any code of a process drops
// every POSIX lock SQLite holds on it in that process: another workstation may then checkpoint
// and delete the write-ahead log under it. These choosers tell files and folders apart by name
// only, so a data folder can be browsed while its archive is open.

#include <QString>

class QFileDialog;
class QWidget;

namespace dialogs
{

// Makes a caller's own QFileDialog safe in the same way (Qt's dialog, names-only icons).
void prepare(QFileDialog &dialog);

QString openFileName(QWidget *parent, const QString &caption, const QString &dir = {},
                     const QString &filter = {});
QString saveFileName(QWidget *parent, const QString &caption, const QString &dir = {},
                     const QString &filter = {});
QString existingDirectory(QWidget *parent, const QString &caption, const QString &dir = {});

} // namespace dialogs
