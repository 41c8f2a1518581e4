#pragma once
// Files written into, and read from, folders that other users may share (a folder its group may
// write): another user may leave a link, a pipe or a device under any name there. A file written
// is never written through a link at its name, and a file read is read only when it is a regular
// file, and only up to a bound. In a shared folder (its group or others may write it) no link at a
// name is followed, and a file with another name too (a hard link) is taken for a link.

#include <QFile>
#include <QString>

#include <functional>
#include <memory>
#include <sys/stat.h>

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

// Why a file with more than one name in a shared folder is refused, and what to do.
QString hardLinked();

// The folder of a file name, opened once (through a link at the folder's own name): the file is
// then opened relative to it, never by its whole name again.
class Folder
{
  public:
    explicit Folder(const QString &fileName);
    ~Folder();
    Folder(const Folder &) = delete;
    Folder &operator=(const Folder &) = delete;

    bool isOpen() const { return m_fd >= 0; }
    int error() const { return m_error; }
    int descriptor() const { return m_fd; }
    // The file's own name.
    const QByteArray &name() const { return m_name; }
    // Whether its group or others may write it: then no link at the file's name is followed.
    bool shared() const;
    bool groupMayWrite() const;
    gid_t group() const;
    // openat of the file's name with flags (no-follow added in a shared folder); -1 with errno.
    int open(int flags, mode_t mode = 0) const;

  private:
    int m_fd = -1;
    int m_error = 0;
    QByteArray m_name;
    struct stat m_stat {
    };
};

// A file created or replaced whole. What is written goes into a temporary file made exclusively
// in the same folder, given its mode and group on its descriptor; commit() syncs it and renames
// it over the name, which replaces a link there rather than its target. Nothing appears under
// the name until then, and a file not committed is removed. The temporary file stays locked while
// it is written; one an interrupted write left is removed by the next write of the same name.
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
    // Puts the file under its name; false, with reason(), when it was not written whole. With
    // Replace::No a name that exists is left as it is and the commit refused (taken() then true).
    enum class Replace { Yes, No };
    bool commit(Replace replace = Replace::Yes);
    bool taken() const { return m_taken; }
    // Drops what was written.
    void cancel();
    const QString &fileName() const { return m_name; }
    // Why the file could not be written, in Italian.
    const QString &reason() const { return m_reason; }

  private:
    bool fail(int error);

    QString m_name;
    std::unique_ptr<Folder> m_folder;
    QByteArray m_temporary; // its name in the folder
    int m_descriptor = -1;
    Access m_access;
    QFile m_file;
    QString m_reason;
    bool m_taken = false;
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
// link; false for a link (left as it is), a special file, a file it cannot change, or a file an
// archive of this process uses.
bool protect(const QString &name);

// The SQLite archives this process has open. A POSIX lock belongs to a process and a file, and
// closing any descriptor of the file drops every lock the process holds on it, SQLite's included:
// another copy of the program would then take the archive for unused and remove its -wal and
// -shm. So no file an open archive uses (the archive, its -wal, -shm and -journal) is opened here
// and closed again while the archive is open: a reader or a writer of this module refuses it,
// judged before its open (same device and inode), or after the open on the descriptor, which is
// then kept until the archive is closed.
struct FileId {
    dev_t device = 0;
    ino_t inode = 0;
    bool valid() const { return inode != 0; }
};

// Makes a new archive file, empty, exclusively, without following a link at its name, with the
// access of its folder set on its descriptor; true too when the name exists already (then it is
// left as it is). False, with the reason in Italian, when it cannot be made.
bool createArchive(const QString &name, QString *why = nullptr);
// A connection to the archive was opened. The first one of this process opens its -wal and -shm
// (without following a link), gives them the access of the folder on those descriptors and keeps
// them open until the last connection is closed. What to hand to archiveClosed.
FileId archiveOpened(const QString &archive);
// A connection archiveOpened counted has been closed.
void archiveClosed(const FileId &archive);
// Why a name that is a file an open archive uses is not read.
QString archiveInUse();

// Whether to read a file through a link at its name: yes for files from outside (a link to a
// regular file is read), no for the program's own files.
enum class Links { Follow, Refuse };

// Opens a file to read: without waiting (a pipe never blocks the open) and checked on the open
// descriptor, where anything but a regular file is refused. False, with the reason in Italian
// ("file non trovato", "non è un file ordinario ma una pipe (FIFO)"); refused tells a link or a
// special file apart from the other failures. In a shared folder a link is refused whatever links
// says. A file built into the program (":/...") is opened as it is.
bool openToRead(QFile &file, QString *why = nullptr, Links links = Links::Follow, bool *refused = nullptr);

// The first bound + 1 bytes at most of a file opened as openToRead does (so a file longer than
// bound reads longer than it, whatever size it tells); false, with the reason, when it cannot be
// read. In a shared folder what was read is kept only when, after the read, the name still names
// the file read and that file has no other name (else refused, as a link is).
bool readFile(const QString &name, qint64 bound, QByteArray &data, QString *why = nullptr,
              Links links = Links::Follow, bool *refused = nullptr);
// openToRead with the file's folder already open (kept for readAlone).
bool openToRead(QFile &file, const Folder &folder, QString *why = nullptr, Links links = Links::Follow,
                bool *refused = nullptr);
// After the last read of a file opened from folder on fd, before anything read is used: in a
// shared folder, whether the name still names that file and the file has no other name, both from
// one look at the name. False (refused), with the reason, otherwise.
bool readAlone(const Folder &folder, int fd, QString *why = nullptr);
// The same of a file openToRead opened.
bool readOpen(QFile &file, qint64 bound, QByteArray &data, QString *why = nullptr);

// Moves a file to another name of the same folder, relative to the folder's descriptor and never
// over a name that exists there (whatever it is: a file, a link, a dangling link): such a move is
// refused. Where the file system cannot rename without replacing, the file is linked to the new
// name and its old name then removed, never copied. False, with the reason in Italian ("il file
// esiste già" when the new name is taken).
bool move(const QString &from, const QString &to, QString *why = nullptr);

// Tests: run when a file has been opened to read, before it is checked, and before each move (with
// the two names); empty: none.
void setOpenedToReadHook(std::function<void(const QString &name)> hook);
void setMoveHook(std::function<void(const QString &from, const QString &to)> hook);
// Tests: moves as on a file system without a rename that refuses to replace.
void setNoReplaceRenameMissing(bool missing);
// Tests: run after the last read of a file from a shared folder, right before the look that
// checks its name (looked: false) and right after it (looked: true), with the file's own name.
void setReadCheckHook(std::function<void(const QString &name, bool looked)> hook);

// A folder of the user's own in the system's temporary folder, for a library that writes by name;
// removed with what it holds at the end. It stays locked while it exists.
class PrivateFolder
{
  public:
    PrivateFolder();
    ~PrivateFolder();
    PrivateFolder(const PrivateFolder &) = delete;
    PrivateFolder &operator=(const PrivateFolder &) = delete;

    bool isValid() const { return m_fd >= 0; }
    QString filePath(const QString &name) const;

  private:
    QString m_path;
    int m_fd = -1;
};

// At a start: removes the private folders of this program that no running instance holds.
void removeLeftoverFolders();

} // namespace files
