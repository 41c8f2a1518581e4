#pragma once
// Files written into, and read from, folders that other users may share (a folder its group may
// write): another user may leave a link, a pipe or a device under any name there. A file written
// is never written through a link at its name, and a file read is read only when it is a regular
// file, and only up to a bound.

#include <QFile>
#include <QString>

namespace files
{

// Who may read and write a file the program writes: as its folder asks (read and write for the
// folder's group, with the folder's group, in a folder its group may write; else the owner's
// only), or its owner only whatever the folder.
enum class Access { Folder, Owner };

// The mode of a file of the folder: 0660 where its group may write the folder, else 0600.
int folderMode(const QString &folder);

// A system error (errno) in Italian, for the user: "permesso negato".
QString reason(int error);

// A file created or replaced whole. What is written goes into a temporary file made exclusively
// in the same folder, given its mode and group on its descriptor; commit() syncs it and renames
// it over the name, which replaces a link there rather than its target. Nothing appears under
// the name until then, and a file not committed is removed.
class NewFile
{
  public:
    explicit NewFile(const QString &name, Access access = Access::Folder);
    ~NewFile();
    NewFile(const NewFile &) = delete;
    NewFile &operator=(const NewFile &) = delete;

    // Makes the temporary file; false, with reason(), when it cannot.
    bool open();
    // Where to write, open while the file is (every write goes through its descriptor).
    QIODevice *device() { return &m_file; }
    bool write(const QByteArray &data);
    // Puts the file under its name; false, with reason(), when it was not written whole.
    bool commit();
    // Drops what was written.
    void cancel();
    const QString &fileName() const { return m_name; }
    // Why the file could not be written, in Italian.
    const QString &reason() const { return m_reason; }

  private:
    bool fail(int error);

    QString m_name;
    QString m_temporary;
    int m_descriptor = -1;
    Access m_access;
    QFile m_file;
    QString m_reason;
};

// Writes a whole file as NewFile does; false, with the reason in Italian, when it cannot.
bool writeFile(const QString &name, const QByteArray &data, QString *why = nullptr,
               Access access = Access::Folder);

// Opens a file to append to or update in place (mode: WriteOnly, ReadWrite, Append; with
// ExistingOnly a missing file is not made). Never through a link at its name: a link, or
// anything but a regular file, is refused. A file made here gets its access on its descriptor
// before anything is written; an existing one is narrowed to it when it allows more.
// False, with the reason in Italian, when it cannot be opened; refused tells a link or a
// special file apart from the other failures.
bool openInPlace(QFile &file, QIODevice::OpenMode mode, QString *why = nullptr, bool *refused = nullptr,
                 Access access = Access::Folder);

// Gives an existing file the access of its folder on a descriptor opened without following a
// link; false for a link (left as it is), a special file, or a file it cannot change.
bool protect(const QString &name);

// Whether to read a file through a link at its name: yes for files from outside (a link to a
// regular file is read), no for the program's own files.
enum class Links { Follow, Refuse };

// Opens a file to read: without waiting (a pipe never blocks the open) and checked on the open
// descriptor, where anything but a regular file is refused. False, with the reason in Italian
// ("file non trovato", "non è un file ordinario ma una pipe (FIFO)"). A file built into the
// program (":/...") is opened as it is.
bool openToRead(QFile &file, QString *why = nullptr, Links links = Links::Follow);

// The first bound + 1 bytes at most of a file opened as openToRead does (so a file longer than
// bound reads longer than it, whatever size it tells); false, with the reason, when it cannot be
// read.
bool readFile(const QString &name, qint64 bound, QByteArray &data, QString *why = nullptr,
              Links links = Links::Follow);

} // namespace files
