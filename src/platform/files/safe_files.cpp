#include "platform/files/safe_files.h"

#include <QFileInfo>
#include <QRandomGenerator>

#include <algorithm>
#include <cerrno>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace files
{

namespace
{

QByteArray encoded(const QString &name)
{
    return QFile::encodeName(name);
}

QString folderOf(const QString &name)
{
    return QFileInfo(name).absolutePath();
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

// The mode (and, in a shared folder, the group) the file's access asks, set on its descriptor.
// The group is the folder's where the user belongs to it, else the file keeps its own.
bool setAccess(int fd, const QString &folder, Access access)
{
    gid_t group = 0;
    const bool shared = access == Access::Folder && sharedFolder(folder, &group);
    if (shared) {
        // Refused to a user outside the group: the file then keeps its own.
        [[maybe_unused]] const int kept = ::fchown(fd, static_cast<uid_t>(-1), group);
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

void setWhy(QString *why, const QString &text)
{
    if (why)
        *why = text;
}

// The descriptor, checked: a regular file, made blocking again. -1 (closed, with why) otherwise.
int regularOnly(int fd, QString *why, struct stat &st)
{
    if (::fstat(fd, &st) != 0) {
        setWhy(why, reason(errno));
        ::close(fd);
        return -1;
    }
    if (!S_ISREG(st.st_mode)) {
        setWhy(why, notRegular(st.st_mode));
        ::close(fd);
        return -1;
    }
    const int flags = ::fcntl(fd, F_GETFL);
    if (flags != -1)
        ::fcntl(fd, F_SETFL, flags & ~O_NONBLOCK);
    return fd;
}

constexpr QIODevice::OpenMode kOpenFlagsOnly =
    QIODevice::ExistingOnly | QIODevice::NewOnly | QIODevice::Truncate;

} // namespace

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
    const QFileInfo info(m_name);
    if (info.fileName().isEmpty())
        return fail(EISDIR);
    const QString folder = info.absolutePath();
    int fd = -1;
    for (int attempt = 0; fd < 0 && attempt < 100; ++attempt) {
        const QString temporary = folder + QStringLiteral("/.") + info.fileName().left(64) +
                                  QLatin1Char('.') +
                                  QString::number(QRandomGenerator::global()->generate64(), 36);
        fd = ::open(encoded(temporary).constData(), O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_CLOEXEC,
                    0600);
        if (fd >= 0)
            m_temporary = temporary;
        else if (errno != EEXIST)
            return fail(errno);
    }
    if (fd < 0)
        return fail(EEXIST);
    if (!setAccess(fd, folder, m_access)) {
        const int error = errno;
        ::close(fd);
        return fail(error);
    }
    // The descriptor stays ours: a library that closes the device it was given (a zip writer)
    // leaves it open for the sync and the rename.
    m_descriptor = fd;
    m_file.setFileName(m_temporary);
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

bool NewFile::commit()
{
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
    ::close(m_descriptor);
    m_descriptor = -1;
    if (::rename(encoded(m_temporary).constData(), encoded(m_name).constData()) != 0)
        return fail(errno);
    m_temporary.clear();
    return true;
}

void NewFile::cancel()
{
    if (m_file.isOpen())
        m_file.close();
    if (m_descriptor >= 0)
        ::close(m_descriptor);
    m_descriptor = -1;
    if (!m_temporary.isEmpty())
        ::unlink(encoded(m_temporary).constData());
    m_temporary.clear();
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
    const QByteArray name = encoded(file.fileName());
    int flags = O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC;
    if ((mode & QIODevice::ReadWrite) == QIODevice::ReadWrite)
        flags |= O_RDWR;
    else if (mode & (QIODevice::WriteOnly | QIODevice::Append))
        flags |= O_WRONLY;
    if (mode & QIODevice::Append)
        flags |= O_APPEND;
    bool made = false;
    int fd = ::open(name.constData(), flags);
    if (fd < 0 && errno == ENOENT && !(mode & QIODevice::ExistingOnly)) {
        fd = ::open(name.constData(), flags | O_CREAT | O_EXCL, 0600);
        made = fd >= 0;
        if (fd < 0 && errno == EEXIST) // made meanwhile by another workstation
            fd = ::open(name.constData(), flags);
    }
    if (fd < 0) {
        const int error = errno;
        // A link, or a pipe with no reader, at the name.
        if (refused)
            *refused = error == ELOOP || error == ENXIO;
        setWhy(why, reason(error));
        return false;
    }
    struct stat st {
    };
    if (regularOnly(fd, why, st) < 0) {
        if (refused)
            *refused = true;
        return false;
    }
    auto failure = [&](int error) {
        setWhy(why, reason(error));
        ::close(fd);
        return false;
    };
    const QString folder = folderOf(file.fileName());
    // Narrowed before anything is written; another user's file that already gives nothing to
    // others is written as it is.
    const int wanted = access == Access::Owner ? 0600 : folderMode(folder);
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
    const int fd = ::open(encoded(name).constData(), O_RDONLY | O_NOFOLLOW | O_NONBLOCK | O_CLOEXEC);
    if (fd < 0)
        return false;
    struct stat st {
    };
    if (regularOnly(fd, nullptr, st) < 0)
        return false;
    const bool ok = setAccess(fd, folderOf(name), Access::Folder);
    ::close(fd);
    return ok;
}

bool openToRead(QFile &file, QString *why, Links links)
{
    if (file.isOpen())
        file.close();
    // A file built into the program (":/..."): no descriptor, and nothing anyone can plant.
    if (file.fileName().startsWith(QLatin1Char(':'))) {
        if (file.open(QIODevice::ReadOnly))
            return true;
        setWhy(why, reason(ENOENT));
        return false;
    }
    int flags = O_RDONLY | O_NONBLOCK | O_CLOEXEC;
    if (links == Links::Refuse)
        flags |= O_NOFOLLOW;
    int fd = ::open(encoded(file.fileName()).constData(), flags);
    if (fd < 0) {
        setWhy(why, reason(errno));
        return false;
    }
    struct stat st {
    };
    fd = regularOnly(fd, why, st);
    if (fd < 0)
        return false;
    if (!file.open(fd, QIODevice::ReadOnly, QFileDevice::AutoCloseHandle)) {
        setWhy(why, reason(EIO));
        ::close(fd);
        return false;
    }
    return true;
}

bool readFile(const QString &name, qint64 bound, QByteArray &data, QString *why, Links links)
{
    data.clear();
    QFile file(name);
    if (!openToRead(file, why, links))
        return false;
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

} // namespace files
