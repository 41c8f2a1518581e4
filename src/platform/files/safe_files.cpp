#include "platform/files/safe_files.h"

#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QMutex>
#include <QRandomGenerator>
#include <QRegularExpression>
#include <QSysInfo>

#include <algorithm>
#include <cerrno>
#include <cstdio>
#include <dirent.h>
#include <fcntl.h>
#include <sys/file.h>
#include <sys/stat.h>
#include <unistd.h>
#include <vector>

namespace files
{

namespace
{

QByteArray encoded(const QString &name)
{
    return QFile::encodeName(name);
}

// Whether the folder's group may write it, with that group.
bool sharedFolder(const QString &folder, gid_t *group = nullptr)
{
    struct stat st {
    };
    if (::stat(encoded(folder).constData(), &st) != 0)
        return false;
    if (group)
        *group = st.st_gid;
    return (st.st_mode & S_IWGRP) != 0;
}

void setWhy(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

// The mode (and, in a folder its group may write, the group) the file's access asks, set on its
// descriptor. The group is the folder's where the user belongs to it, else the file keeps its own.
bool setAccess(int fd, const Folder &folder, Access access)
{
    const bool shared = access == Access::Folder && folder.groupMayWrite();
    if (shared) {
        // Refused to a user outside the group: the file then keeps its own.
        [[maybe_unused]] const int kept = ::fchown(fd, static_cast<uid_t>(-1), folder.group());
    }
    return ::fchmod(fd, shared ? 0660 : 0600) == 0;
}

QString notRegular(mode_t mode)
{
    QString kind = QStringLiteral("un file speciale");
    if (S_ISDIR(mode))
        kind = QStringLiteral("una cartella");
    else if (S_ISFIFO(mode))
        kind = QStringLiteral("una pipe (FIFO)");
    else if (S_ISCHR(mode) || S_ISBLK(mode))
        kind = QStringLiteral("un dispositivo");
    else if (S_ISSOCK(mode))
        kind = QStringLiteral("un socket");
    return QStringLiteral("non è un file ordinario ma ") + kind;
}

// The descriptor, checked: a regular file (in a shared folder with no other name), made blocking
// again. -1 (closed, with why) otherwise.
int regularOnly(int fd, const Folder &folder, QString *why, struct stat &st)
{
    if (::fstat(fd, &st) != 0) {
        setWhy(why, reason(errno));
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode) || (folder.shared() && st.st_nlink > 1)) {
        setWhy(why, S_ISREG(st.st_mode) ? hardLinked() : notRegular(st.st_mode));
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

// Why the name could not be opened: for a socket (ENXIO), what it is.
QString openFailure(int error, const Folder &folder, bool follow)
{
    struct stat st {
    };
    if (error == ENXIO &&
        ::fstatat(folder.descriptor(), folder.name().constData(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) ==
            0 &&
        !S_ISREG(st.st_mode))
        return notRegular(st.st_mode);
    return reason(error);
}

constexpr QIODevice::OpenMode kOpenFlagsOnly =
    QIODevice::ExistingOnly | QIODevice::NewOnly | QIODevice::Truncate;

// This machine, in the names of the temporary files it makes: a leftover of another workstation is
// judged by its age, one of this machine by its lock.
const QString &machineTag()
{
    static const QString tag = QString::fromLatin1(
        QCryptographicHash::hash(QSysInfo::machineUniqueId() + QSysInfo::machineHostName().toUtf8(),
                                 QCryptographicHash::Sha1)
            .toHex()
            .left(8));
    return tag;
}

// A leftover of another workstation is taken for an interrupted write only after this long
// without a change; a write in progress changes its file far more often.
constexpr qint64 kLeftoverSeconds = 3600;

// Takes the lock a live writer keeps on its temporary file or folder, without waiting.
bool tryLock(int fd)
{
    return ::flock(fd, LOCK_EX | LOCK_NB) == 0;
}

// Whether the name still names the file open on fd (not removed, not replaced).
bool stillNamed(int folder, const QByteArray &name, int fd)
{
    struct stat open {
    }, named{};
    return ::fstat(fd, &open) == 0 && open.st_nlink > 0 &&
           ::fstatat(folder, name.constData(), &named, AT_SYMLINK_NOFOLLOW) == 0 &&
           named.st_dev == open.st_dev && named.st_ino == open.st_ino;
}

// Removes the temporary files an interrupted write of `base` left in the folder: only a name of
// the writer's exact pattern, a regular file of this user, not locked by a live writer (of another
// workstation: unchanged for an hour too).
void removeLeftovers(int folder, const QString &base)
{
    static const QRegularExpression any(QStringLiteral("^\\.(.*)\\.([0-9a-f]{8})-[0-9a-z]{13}\\.tmp$"));
    const int listed = ::openat(folder, ".", O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    DIR *dir = listed >= 0 ? ::fdopendir(listed) : nullptr;
    if (!dir) {
        if (listed >= 0)
            ::close(listed);
        return;
    }
    QList<QPair<QByteArray, bool>> found;
    while (const dirent *entry = ::readdir(dir)) {
        const QString name = QFile::decodeName(entry->d_name);
        const QRegularExpressionMatch m = any.match(name);
        if (m.hasMatch() && m.captured(1) == base.left(64))
            found.append({QByteArray(entry->d_name), m.captured(2) == machineTag()});
    }
    ::closedir(dir);
    const qint64 now = QDateTime::currentSecsSinceEpoch();
    for (const auto &[name, here] : std::as_const(found)) {
        const int fd = ::openat(folder, name.constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {
        };
        if (::fstat(fd, &st) == 0 && S_ISREG(st.st_mode) && st.st_uid == ::geteuid() &&
            (here || now - st.st_mtime > kLeftoverSeconds) && tryLock(fd) && stillNamed(folder, name, fd))
            ::unlinkat(folder, name.constData(), 0);
        ::close(fd);
    }
}

const QString kFolderPrefix = QStringLiteral("zup-lavoro-");

// An archive this process has open, with the descriptors of its files kept open while it is.
struct OpenArchive {
    FileId id;
    QByteArray path;
    int connections = 0;
    std::vector<int> kept;
    std::vector<FileId> keptIds;
};

QMutex &archivesMutex()
{
    static QMutex mutex;
    return mutex;
}

std::vector<OpenArchive> &openArchives()
{
    static std::vector<OpenArchive> archives;
    return archives;
}

FileId idOf(const struct stat &st)
{
    return {st.st_dev, st.st_ino};
}

bool sameFile(const FileId &a, const FileId &b)
{
    return a.valid() && a.device == b.device && a.inode == b.inode;
}

const char *const kCompanions[] = {"-wal", "-shm", "-journal"};

// The open archive that uses the file, or null (archivesMutex held).
OpenArchive *usedByArchive(const FileId &file)
{
    for (OpenArchive &a : openArchives()) {
        if (sameFile(a.id, file))
            return &a;
        for (const FileId &k : a.keptIds)
            if (sameFile(k, file))
                return &a;
        for (const char *suffix : kCompanions) {
            struct stat st {
            };
            if (::stat((a.path + suffix).constData(), &st) == 0 && sameFile(idOf(st), file))
                return &a;
        }
    }
    return nullptr;
}

// Whether the name in the folder (followed where the open would follow it) is a file an open
// archive uses: looked at by name, never opened.
bool archiveAt(const Folder &folder, bool follow)
{
    struct stat st {
    };
    if (!folder.isOpen() ||
        ::fstatat(folder.descriptor(), folder.name().constData(), &st, follow ? 0 : AT_SYMLINK_NOFOLLOW) != 0)
        return false;
    const QMutexLocker lock(&archivesMutex());
    return usedByArchive(idOf(st)) != nullptr;
}

// Whether the descriptor just opened is of a file an open archive uses: then it is kept open
// with the archive (closing it would drop the archive's locks) and true.
bool keptForArchive(int fd)
{
    struct stat st {
    };
    if (::fstat(fd, &st) != 0)
        return false;
    const FileId file = idOf(st);
    const QMutexLocker lock(&archivesMutex());
    OpenArchive *a = usedByArchive(file);
    if (!a)
        return false;
    a->kept.push_back(fd);
    a->keptIds.push_back(file);
    return true;
}

} // namespace

QString archiveInUse()
{
    return QStringLiteral("È l'archivio in uso: non viene letto.");
}

bool createArchive(const QString &name, QString *why)
{
    const Folder folder(name);
    const int fd = folder.open(O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NONBLOCK, 0600);
    if (fd < 0) {
        if (errno == EEXIST)
            return true;
        setWhy(why, reason(errno));
        return false;
    }
    // A new file: no connection of this process has a lock on it to lose at the close.
    const bool ok = setAccess(fd, folder, Access::Folder);
    const int error = errno;
    ::close(fd);
    if (!ok)
        setWhy(why, reason(error));
    return ok;
}

FileId archiveOpened(const QString &archive)
{
    const QByteArray path = encoded(QFileInfo(archive).absoluteFilePath());
    struct stat st {
    };
    if (::stat(path.constData(), &st) != 0)
        return {};
    const FileId id = idOf(st);
    const QMutexLocker lock(&archivesMutex());
    for (OpenArchive &a : openArchives())
        if (sameFile(a.id, id)) {
            ++a.connections;
            return id;
        }
    OpenArchive a;
    a.id = id;
    a.path = path;
    a.connections = 1;
    for (const char *suffix : {"-wal", "-shm"}) {
        const QString name = QFile::decodeName(path + suffix);
        const Folder folder(name);
        const int fd = folder.open(O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
        if (fd < 0)
            continue;
        struct stat companion {
        };
        if (::fstat(fd, &companion) == 0 && S_ISREG(companion.st_mode) &&
            !(folder.shared() && companion.st_nlink > 1))
            setAccess(fd, folder, Access::Folder);
        // Kept whatever it is: closed only after the archive's last connection.
        a.kept.push_back(fd);
        a.keptIds.push_back(idOf(companion));
    }
    openArchives().push_back(std::move(a));
    return id;
}

void archiveClosed(const FileId &archive)
{
    if (!archive.valid())
        return;
    const QMutexLocker lock(&archivesMutex());
    auto &archives = openArchives();
    for (auto it = archives.begin(); it != archives.end(); ++it) {
        if (!sameFile(it->id, archive) || --it->connections > 0)
            continue;
        for (const int fd : it->kept)
            ::close(fd);
        archives.erase(it);
        return;
    }
}

QString hardLinked()
{
    return QStringLiteral("ha anche un altro nome (un collegamento fisico): copiarlo con un nome nuovo");
}

Folder::Folder(const QString &fileName)
{
    const QFileInfo info(fileName);
    m_name = encoded(info.fileName());
    if (m_name.isEmpty()) {
        m_error = EISDIR;
        return;
    }
    const QByteArray path = encoded(info.absolutePath());
    m_fd = ::open(path.constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0 && errno == EACCES) // a folder one may enter but not list
        m_fd = ::open(path.constData(), O_PATH | O_DIRECTORY | O_CLOEXEC);
    if (m_fd < 0 || ::fstat(m_fd, &m_stat) != 0)
        m_error = errno;
}

Folder::~Folder()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool Folder::shared() const
{
    return m_fd >= 0 && (m_stat.st_mode & (S_IWGRP | S_IWOTH)) != 0;
}

bool Folder::groupMayWrite() const
{
    return m_fd >= 0 && (m_stat.st_mode & S_IWGRP) != 0;
}

gid_t Folder::group() const
{
    return m_stat.st_gid;
}

int Folder::open(int flags, mode_t mode) const
{
    if (m_fd < 0) {
        errno = m_error;
        return -1;
    }
    if (shared())
        flags |= O_NOFOLLOW;
    return ::openat(m_fd, m_name.constData(), flags | O_CLOEXEC, mode);
}

int folderMode(const QString &folder)
{
    return sharedFolder(folder) ? 0660 : 0600;
}

QString reason(int error)
{
    switch (error) {
    case ENOENT:
        return QStringLiteral("file non trovato");
    case EACCES:
    case EPERM:
        return QStringLiteral("permesso negato");
    case ELOOP:
        return QStringLiteral("al suo nome c'è un collegamento simbolico");
    case EISDIR:
        return QStringLiteral("è una cartella");
    case ENOTDIR:
        return QStringLiteral("una parte del percorso non è una cartella");
    case ENXIO:
        return QStringLiteral("non è un file ordinario");
    case ENOSPC:
        return QStringLiteral("spazio su disco esaurito");
    case EDQUOT:
        return QStringLiteral("spazio concesso sul disco esaurito");
    case EROFS:
        return QStringLiteral("il disco è di sola lettura");
    case ENAMETOOLONG:
        return QStringLiteral("nome troppo lungo");
    case EEXIST:
        return QStringLiteral("il file esiste già");
    case EBUSY:
    case ETXTBSY:
        return QStringLiteral("il file è in uso");
    case EMFILE:
    case ENFILE:
        return QStringLiteral("troppi file aperti");
    case EIO:
        return QStringLiteral("errore di lettura o scrittura del disco");
    default:
        return QStringLiteral("errore di sistema n. %1").arg(error);
    }
}

namespace
{

bool &noReplaceRenameMissing()
{
    static bool missing = false;
    return missing;
}

// Renames relative to two folders' descriptors, never over a name that exists (EEXIST). Where the
// file system cannot rename without replacing, the file is linked to the new name and its old
// name then removed: a new name that exists is never replaced by a link either, and a link at the
// old name is moved as itself. False with errno.
bool moveNoReplace(int a, const char *oldName, int b, const char *newName)
{
    const int renamed = noReplaceRenameMissing() ? (errno = EINVAL, -1)
                                                 : ::renameat2(a, oldName, b, newName, RENAME_NOREPLACE);
    if (renamed == 0)
        return true;
    if (errno != EINVAL && errno != ENOSYS && errno != EOPNOTSUPP)
        return false;
    if (::linkat(a, oldName, b, newName, 0) != 0)
        return false;
    if (::unlinkat(a, oldName, 0) != 0) {
        const int error = errno;
        ::unlinkat(b, newName, 0);
        errno = error;
        return false;
    }
    return true;
}

} // namespace

NewFile::NewFile(const QString &name, Access access) : m_name(name), m_access(access) {}

NewFile::~NewFile()
{
    cancel();
}

bool NewFile::fail(int error)
{
    m_reason = files::reason(error);
    cancel();
    return false;
}

bool NewFile::open()
{
    cancel();
    m_reason.clear();
    m_folder = std::make_unique<Folder>(m_name);
    if (!m_folder->isOpen())
        return fail(m_folder->error());
    const QString base = QFileInfo(m_name).fileName();
    removeLeftovers(m_folder->descriptor(), base);
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        const QString temporary =
            QStringLiteral(".%1.%2-%3.tmp")
                .arg(base.left(64), machineTag(),
                     QString::number(QRandomGenerator::global()->generate64(), 36).rightJustified(13, u'0'));
        const QByteArray name = encoded(temporary);
        fd = ::openat(m_folder->descriptor(), name.constData(),
                      O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC, 0600);
        if (fd < 0 && errno != EEXIST)
            return fail(errno);
        if (fd < 0)
            continue;
        // Held until the file is renamed or removed: a clean-up leaves a locked file alone. One
        // removed by a clean-up before the lock was taken is made again.
        if (::flock(fd, LOCK_EX) != 0 || !stillNamed(m_folder->descriptor(), name, fd)) {
            ::close(fd);
            fd = -1;
            continue;
        }
        m_temporary = name;
    }
    if (fd < 0)
        return fail(EEXIST);
    if (!setAccess(fd, *m_folder, m_access)) {
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    // The descriptor stays ours: a library that closes the device it was given (a zip writer)
    // leaves it open for the sync and the rename.
    m_descriptor = fd;
    m_file.setFileName(QFileInfo(m_name).absolutePath() + QLatin1Char('/') + QFile::decodeName(m_temporary));
    if (!m_file.open(fd, QIODevice::WriteOnly, QFileDevice::DontCloseHandle))
        return fail(EIO);
    return true;
}

bool NewFile::write(const QByteArray &data)
{
    if (m_file.isOpen() && m_file.write(data) == data.size())
        return true;
    if (m_reason.isEmpty())
        m_reason = files::reason(errno ? errno : EIO);
    return false;
}

bool NewFile::commit(Replace replace)
{
    m_taken = false;
    if (m_descriptor < 0) {
        if (m_reason.isEmpty())
            m_reason = files::reason(EBADF);
        cancel();
        return false;
    }
    if ((m_file.isOpen() && !m_file.flush()) || m_file.error() != QFileDevice::NoError) {
        const int error = errno;
        return fail(error == 0 || error == EAGAIN || error == EINTR ? EIO : error);
    }
    m_file.close();
    if (::fsync(m_descriptor) != 0)
        return fail(errno);
    const int folder = m_folder->descriptor();
    if (replace == Replace::No) {
        if (!moveNoReplace(folder, m_temporary.constData(), folder, m_folder->name().constData())) {
            m_taken = errno == EEXIST;
            return fail(errno);
        }
    } else if (::renameat(folder, m_temporary.constData(), folder, m_folder->name().constData()) != 0)
        return fail(errno);
    m_temporary.clear();
    ::close(m_descriptor);
    m_descriptor = -1;
    m_folder.reset();
    return true;
}

void NewFile::cancel()
{
    if (m_file.isOpen())
        m_file.close();
    // Removed while still locked: no clean-up takes it meanwhile for a leftover.
    if (!m_temporary.isEmpty() && m_folder)
        ::unlinkat(m_folder->descriptor(), m_temporary.constData(), 0);
    m_temporary.clear();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    m_folder.reset();
}

bool writeFile(const QString &name, const QByteArray &data, QString *why, Access access)
{
    NewFile file(name, access);
    if (file.open() && file.write(data) && file.commit())
        return true;
    setWhy(why, file.reason());
    return false;
}

bool openInPlace(QFile &file, QIODevice::OpenMode mode, QString *why, bool *refused, Access access)
{
    if (refused)
        *refused = false;
    if (file.isOpen())
        file.close();
    const Folder folder(file.fileName());
    int flags = O_NOFOLLOW | O_NONBLOCK;
    if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
        flags |= O_RDWR;
    else if (mode & (QIODevice::WriteOnly | QIODevice::Append))
        flags |= O_WRONLY;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    const auto inUse = [&] {
        if (refused)
            *refused = true;
        setWhy(why, QStringLiteral("È l'archivio in uso: non viene scritto."));
        return false;
    };
    if (archiveAt(folder, false))
        return inUse();
    bool made = false;
    int fd = folder.open(flags);
    if (fd >= 0 && keptForArchive(fd))
        return inUse();
    if (fd < 0 && errno == ENOENT && !(mode & QIODevice::ExistingOnly)) {
        fd = folder.open(flags | O_CREAT | O_EXCL, 0600);
        made = fd >= 0;
        if (fd < 0 && errno == EEXIST) // made meanwhile by another workstation
            fd = folder.open(flags);
    }
    if (fd < 0) {
        const int error = errno;
        // A link, or a pipe with no reader, at the name.
        if (refused)
            *refused = error == ELOOP || error == ENXIO;
        setWhy(why, openFailure(error, folder, false));
        return false;
    }
    struct stat st {
    };
    if (regularOnly(fd, folder, why, st) < 0) {
        if (refused)
            *refused = true;
        return false;
    }
    auto failure = [&](int error) {
        setWhy(why, reason(error));
        ::close(fd);
        return false;
    };
    // Narrowed before anything is written; another user's file that already gives nothing to
    // others is written as it is.
    const int wanted = access == Access::Folder && folder.groupMayWrite() ? 0660 : 0600;
    if (made ? !setAccess(fd, folder, access)
             : int(st.st_mode & 0777) != wanted && !setAccess(fd, folder, access) && (st.st_mode & 0007) != 0)
        return failure(errno);
    if ((mode & QIODevice::Truncate) && ::ftruncate(fd, 0) != 0)
        return failure(errno);
    if (!file.open(fd, mode & ~kOpenFlagsOnly, QFileDevice::AutoCloseHandle))
        return failure(EIO);
    return true;
}

bool protect(const QString &name)
{
    const Folder folder(name);
    if (archiveAt(folder, false))
        return false;
    const int fd = folder.open(O_RDONLY | O_NOFOLLOW | O_NONBLOCK);
    if (fd < 0 || keptForArchive(fd))
        return false;
    struct stat st {
    };
    if (regularOnly(fd, folder, nullptr, st) < 0)
        return false;
    const bool ok = setAccess(fd, folder, Access::Folder);
    ::close(fd);
    return ok;
}

namespace
{

std::function<void(const QString &)> &openedToReadHook()
{
    static std::function<void(const QString &)> hook;
    return hook;
}

std::function<void(const QString &, bool)> &readCheckHook()
{
    static std::function<void(const QString &, bool)> hook;
    return hook;
}

std::function<void(const QString &, const QString &)> &moveHook()
{
    static std::function<void(const QString &, const QString &)> hook;
    return hook;
}

// openToRead in a folder already open.
bool openToReadIn(QFile &file, const Folder &folder, QString *why, Links links, bool *refused)
{
    const auto inUse = [&] {
        if (refused)
            *refused = true;
        setWhy(why, archiveInUse());
        return false;
    };
    if (archiveAt(folder, links == Links::Follow && !folder.shared()))
        return inUse();
    int fd = folder.open(O_RDONLY | O_NONBLOCK | (links == Links::Refuse ? O_NOFOLLOW : 0));
    if (fd >= 0 && keptForArchive(fd))
        return inUse();
    if (fd < 0) {
        const int error = errno;
        if (refused)
            *refused = error == ELOOP || error == ENXIO;
        setWhy(why, openFailure(error, folder, links == Links::Follow && !folder.shared()));
        return false;
    }
    if (openedToReadHook())
        openedToReadHook()(file.fileName());
    struct stat st {
    };
    fd = regularOnly(fd, folder, why, st);
    if (fd < 0) {
        if (refused)
            *refused = true;
        return false;
    }
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        setWhy(why, reason(EIO));
        ::close(fd);
        return false;
    }
    return true;
}

} // namespace

void setOpenedToReadHook(std::function<void(const QString &)> hook)
{
    openedToReadHook() = std::move(hook);
}

void setMoveHook(std::function<void(const QString &, const QString &)> hook)
{
    moveHook() = std::move(hook);
}

void setReadCheckHook(std::function<void(const QString &, bool)> hook)
{
    readCheckHook() = std::move(hook);
}

bool openToRead(QFile &file, const Folder &folder, QString *why, Links links, bool *refused)
{
    if (file.fileName().startsWith(QLatin1Char(':')))
        return openToRead(file, why, links, refused);
    if (refused)
        *refused = false;
    if (file.isOpen())
        file.close();
    return openToReadIn(file, folder, why, links, refused);
}

bool readAlone(const Folder &folder, int fd, QString *why)
{
    if (!folder.shared())
        return true;
    const QString name = QFile::decodeName(folder.name());
    if (readCheckHook())
        readCheckHook()(name, false);
    // Whether the name names the file and how many names the file has, from the same look: at
    // that instant another name given to it is there to be counted.
    struct stat open {
    }, named{};
    const bool found =
        ::fstatat(folder.descriptor(), folder.name().constData(), &named, AT_SYMLINK_NOFOLLOW) == 0;
    if (readCheckHook())
        readCheckHook()(name, true);
    const bool same =
        found && ::fstat(fd, &open) == 0 && named.st_dev == open.st_dev && named.st_ino == open.st_ino;
    if (same && named.st_nlink == 1)
        return true;
    setWhy(why, same ? hardLinked() : QStringLiteral("il file è stato sostituito durante la lettura"));
    return false;
}

void setNoReplaceRenameMissing(bool missing)
{
    noReplaceRenameMissing() = missing;
}

bool openToRead(QFile &file, QString *why, Links links, bool *refused)
{
    if (refused)
        *refused = false;
    if (file.isOpen())
        file.close();
    // A file built into the program (":/..."): no descriptor, and nothing anyone can plant.
    if (file.fileName().startsWith(QLatin1Char(':'))) {
        if (file.open(QIODevice::ReadOnly))
            return true;
        setWhy(why, reason(ENOENT));
        return false;
    }
    const Folder folder(file.fileName());
    return openToReadIn(file, folder, why, links, refused);
}

bool readFile(const QString &name, qint64 bound, QByteArray &data, QString *why, Links links, bool *refused)
{
    data.clear();
    if (refused)
        *refused = false;
    QFile file(name);
    if (name.startsWith(QLatin1Char(':')))
        return openToRead(file, why, links, refused) && readOpen(file, bound, data, why);
    const Folder folder(name);
    if (!openToReadIn(file, folder, why, links, refused) || !readOpen(file, bound, data, why))
        return false;
    // Another name given to the file, or the name given to another file, while it was read: what
    // was read may be another user's file, so it is dropped.
    if (!readAlone(folder, file.handle(), why)) {
        data.clear();
        if (refused)
            *refused = true;
        return false;
    }
    return true;
}

bool move(const QString &from, const QString &to, QString *why)
{
    const Folder source(from), target(to);
    if (!source.isOpen() || !target.isOpen()) {
        setWhy(why, reason(source.isOpen() ? target.error() : source.error()));
        return false;
    }
    if (moveHook())
        moveHook()(from, to);
    if (moveNoReplace(source.descriptor(), source.name().constData(), target.descriptor(),
                      target.name().constData()))
        return true;
    setWhy(why, reason(errno));
    return false;
}

bool readOpen(QFile &file, qint64 bound, QByteArray &data, QString *why)
{
    data.clear();
    const qint64 wanted = std::max<qint64>(0, bound) + 1;
    const int fd = file.handle();
    if (fd < 0) { // built into the program
        data = file.read(wanted);
        return true;
    }
    data.reserve(qsizetype(std::min(file.size(), wanted)));
    while (data.size() < wanted) {
        const qsizetype before = data.size();
        const qsizetype chunk = qsizetype(std::min<qint64>(64 * 1024, wanted - before));
        data.resize(before + chunk);
        const ssize_t n = ::read(fd, data.data() + before, size_t(chunk));
        const int error = errno;
        data.resize(before + std::max<qsizetype>(0, n));
        if (n < 0 && error == EINTR)
            continue;
        if (n < 0) {
            setWhy(why, reason(error));
            data.clear();
            return false;
        }
        if (n == 0)
            break;
    }
    return true;
}

PrivateFolder::PrivateFolder()
{
    for (int attempt = 0; m_fd < 0 && attempt < 10; ++attempt) {
        QByteArray name =
            encoded(QDir::tempPath() + QLatin1Char('/') + kFolderPrefix + QStringLiteral("XXXXXX"));
        if (!::mkdtemp(name.data()))
            return;
        const int fd = ::open(name.constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        struct stat st {
        };
        // Held while in use: a start's clean-up leaves a locked folder alone, and one it removed
        // before the lock was taken is made again.
        if (fd >= 0 && ::flock(fd, LOCK_SH) == 0 && ::fstat(fd, &st) == 0 && st.st_nlink > 0) {
            m_fd = fd;
            m_path = QFile::decodeName(name);
        } else if (fd >= 0) {
            ::close(fd);
        }
    }
}

PrivateFolder::~PrivateFolder()
{
    if (m_fd < 0)
        return;
    QDir(m_path).removeRecursively();
    ::close(m_fd);
}

QString PrivateFolder::filePath(const QString &name) const
{
    return m_path + QLatin1Char('/') + name;
}

void removeLeftoverFolders()
{
    const QDir temp(QDir::tempPath());
    for (const QString &name : temp.entryList({kFolderPrefix + QStringLiteral("??????")},
                                              QDir::Dirs | QDir::Hidden | QDir::NoSymLinks)) {
        const QString path = temp.filePath(name);
        const int fd = ::open(encoded(path).constData(), O_RDONLY | O_DIRECTORY | O_NOFOLLOW | O_CLOEXEC);
        if (fd < 0)
            continue;
        struct stat st {
        };
        if (::fstat(fd, &st) == 0 && st.st_uid == ::geteuid() && tryLock(fd))
            QDir(path).removeRecursively();
        ::close(fd);
    }
}

} // namespace files
