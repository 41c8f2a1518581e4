/*
 * Stores local files on an FTP server through one libcurl easy handle per Client. connectToHost
 * makes the handle and logs in by asking for the login folder without its body; a failed login
 * drops the handle again. upload needs that handle: it copies the local file into a private
 * temporary file, within kMaxUploadBytes, with files::readAlone checking it after the last read,
 * and only then sends the copy. The options one transfer sets are reset after perform, so the same
 * handle serves the next call. Every failure leaves its text in m_error.
 */
#include "platform/ftp/ftp_client.h"

#include "platform/files/safe_files.h"

#include <QDir>
#include <QFile>
#include <QTemporaryFile>
#include <QUrl>

#include <curl/curl.h>

#include <cerrno>

namespace ftp
{

namespace
{

// What a file sent may hold: it is copied whole before anything is sent.
constexpr qint64 kMaxUploadBytes = 2LL * 1024 * 1024 * 1024;

// Handed to readChunk and transferInfo as their data pointer. It lives on upload's stack, so the
// pointers to it are cleared once perform returns.
struct Upload {
    QFile *file;
    Client::Progress progress;
    qint64 total;
};

// libcurl asks for up to size * count bytes. A read error aborts the transfer, and 0 at the end of
// the copy ends the upload.
size_t readChunk(char *buffer, size_t size, size_t count, void *data)
{
    auto *u = static_cast<Upload *>(data);
    const qint64 read = u->file->read(buffer, qint64(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

// Only the bytes sent are used. total is the size copied, not libcurl's own figure. Returning 0
// lets the transfer go on.
int transferInfo(void *data, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
{
    auto *u = static_cast<Upload *>(data);
    if (u && u->progress)
        u->progress(qint64(sent), u->total);
    return 0;
}

// Takes every byte offered, so the listing read at login never fails as a short write.
size_t discard(char *, size_t size, size_t count, void *)
{
    return size * count;
}

struct GlobalInit {
    GlobalInit() { curl_global_init(CURL_GLOBAL_DEFAULT); }
};

} // namespace

Client::Client(const Account &account) : m_account(account)
{
    // A function-local static, so curl_global_init runs only once, when the first Client is made.
    static GlobalInit init;
}

Client::~Client()
{
    disconnect();
}

QString Client::url(const QString &folder, const QString &name) const
{
    QString path;
    for (const QString &part : folder.split(QLatin1Char('/'), Qt::SkipEmptyParts))
        path += QString::fromLatin1(QUrl::toPercentEncoding(part)) + QLatin1Char('/');
    path += QString::fromLatin1(QUrl::toPercentEncoding(name));
    return QStringLiteral("ftp://%1:%2/%3").arg(m_account.host).arg(m_account.port).arg(path);
}

// The buffer is local, so it is unset after the call. The text prefers libcurl's detailed message,
// else the generic text of the code.
Result Client::perform()
{
    char buffer[CURL_ERROR_SIZE] = {};
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, buffer);
    const CURLcode code = curl_easy_perform(m_curl);
    curl_easy_setopt(m_curl, CURLOPT_ERRORBUFFER, nullptr);
    if (code == CURLE_OK) {
        m_error.clear();
        return Result::Ok;
    }
    m_error = QString::fromUtf8(buffer[0] ? buffer : curl_easy_strerror(code));
    switch (code) {
    case CURLE_LOGIN_DENIED:
        return Result::LoginFailed;
    case CURLE_COULDNT_CONNECT:
    case CURLE_COULDNT_RESOLVE_HOST:
    case CURLE_OPERATION_TIMEDOUT:
    case CURLE_FTP_WEIRD_SERVER_REPLY:
        return Result::ConnectFailed;
    default:
        return Result::Failed;
    }
}

Result Client::connectToHost()
{
    disconnect();
    m_curl = curl_easy_init();
    if (!m_curl) {
        m_error = QStringLiteral("libcurl non disponibile");
        return Result::Failed;
    }
    const QByteArray user = m_account.user.toUtf8();
    const QByteArray password = m_account.password.toUtf8();
    curl_easy_setopt(m_curl, CURLOPT_USERNAME, user.constData());
    curl_easy_setopt(m_curl, CURLOPT_PASSWORD, password.constData());
    curl_easy_setopt(m_curl, CURLOPT_CONNECTTIMEOUT_MS, long(m_account.timeoutMs));
    // Rounds up to whole seconds: 20000 ms gives 20, and 1500 gives 2.
    curl_easy_setopt(m_curl, CURLOPT_SERVER_RESPONSE_TIMEOUT, long((m_account.timeoutMs + 999) / 1000));
    curl_easy_setopt(m_curl, CURLOPT_NOSIGNAL, 1L);
    if (!m_account.passive)
        curl_easy_setopt(m_curl, CURLOPT_FTPPORT, "-");
    curl_easy_setopt(m_curl, CURLOPT_TRANSFERTEXT, 0L);
    // Logging in: the listing of the login folder is read and dropped.
    const QByteArray address = url(QString(), QString()).toUtf8();
    curl_easy_setopt(m_curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 1L);
    curl_easy_setopt(m_curl, CURLOPT_WRITEFUNCTION, discard);
    const Result r = perform();
    // Reset so the next transfer sends and reads data again.
    curl_easy_setopt(m_curl, CURLOPT_NOBODY, 0L);
    if (r != Result::Ok)
        disconnect();
    return r;
}

Result Client::upload(const QString &localFile, const QString &remoteFolder, const QString &remoteName,
                      const Progress &progress)
{
    if (!m_curl) {
        m_error = QStringLiteral("Non connesso");
        return Result::Failed;
    }
    // The folder is opened once. The file is opened relative to it, and readAlone later checks the
    // name in that same folder.
    const files::Folder folder(localFile);
    QFile file(localFile);
    if (!files::openToRead(file, folder, &m_error)) {
        m_error = QStringLiteral("Impossibile aprire il file %1: %2").arg(localFile, m_error);
        return Result::Failed;
    }
    // Read whole, within its bound, into a private copy and checked after that last read: nothing
    // leaves before the check, and what is sent is what was checked.
    QTemporaryFile copy(QDir::tempPath() + QStringLiteral("/zup-invio-XXXXXX"));
    if (!copy.open()) {
        m_error = QStringLiteral("Impossibile preparare l'invio del file %1: %2")
                      .arg(localFile, files::reason(errno ? errno : EIO));
        return Result::Failed;
    }
    QByteArray chunk(64 * 1024, Qt::Uninitialized);
    qint64 copied = 0;
    for (;;) {
        const qint64 n = file.read(chunk.data(), chunk.size());
        if (n < 0) {
            m_error = QStringLiteral("Impossibile leggere il file %1: %2").arg(localFile, file.errorString());
            return Result::Failed;
        }
        if (n == 0)
            break;
        copied += n;
        // Checked before the chunk is written, so a file one chunk past the bound stops without
        // writing it.
        if (copied > kMaxUploadBytes) {
            m_error = QStringLiteral("Il file %1 supera i %2 MB: non viene inviato.")
                          .arg(localFile)
                          .arg(kMaxUploadBytes / (1024 * 1024));
            return Result::Failed;
        }
        if (copy.write(chunk.constData(), n) != n) {
            m_error = QStringLiteral("Impossibile preparare l'invio del file %1: %2")
                          .arg(localFile, copy.errorString());
            return Result::Failed;
        }
    }
    // Runs while the file's descriptor is still open, after its last read and before any of the
    // copy is sent.
    if (!files::readAlone(folder, file.handle(), &m_error)) {
        m_error = QStringLiteral("Il file %1 non viene inviato: %2").arg(localFile, m_error);
        return Result::Failed;
    }
    file.close();
    // Writes out what QTemporaryFile buffered and rewinds it, so readChunk reads the copy from its
    // first byte.
    if (!copy.flush() || !copy.seek(0)) {
        m_error = QStringLiteral("Impossibile preparare l'invio del file %1: %2")
                      .arg(localFile, copy.errorString());
        return Result::Failed;
    }
    Upload u{&copy, progress, copied};
    const QByteArray address = url(remoteFolder, remoteName).toUtf8();
    curl_easy_setopt(m_curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, &u);
    // The size comes from the bytes copied, the same bytes that will be sent.
    curl_easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(u.total));
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, transferInfo);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, &u);
    const Result r = perform();
    curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, nullptr);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, nullptr);
    // A last report of the whole size, whatever the last callback told.
    if (r == Result::Ok && progress)
        progress(u.total, u.total);
    return r;
}

void Client::disconnect()
{
    if (m_curl) {
        curl_easy_cleanup(m_curl);
        m_curl = nullptr;
    }
}

} // namespace ftp
