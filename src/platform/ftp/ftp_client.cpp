#include "platform/ftp/ftp_client.h"

#include "platform/files/safe_files.h"

#include <QFile>
#include <QUrl>

#include <curl/curl.h>

namespace ftp
{

namespace
{

struct Upload {
    QFile *file;
    Client::Progress progress;
    qint64 total;
};

size_t readChunk(char *buffer, size_t size, size_t count, void *data)
{
    auto *u = static_cast<Upload *>(data);
    const qint64 read = u->file->read(buffer, qint64(size * count));
    return read < 0 ? CURL_READFUNC_ABORT : size_t(read);
}

int transferInfo(void *data, curl_off_t, curl_off_t, curl_off_t, curl_off_t sent)
{
    auto *u = static_cast<Upload *>(data);
    if (u && u->progress)
        u->progress(qint64(sent), u->total);
    return 0;
}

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
    QFile file(localFile);
    if (!files::openToRead(file, &m_error)) {
        m_error = QStringLiteral("Impossibile aprire il file %1: %2").arg(localFile, m_error);
        return Result::Failed;
    }
    Upload u{&file, progress, file.size()};
    const QByteArray address = url(remoteFolder, remoteName).toUtf8();
    curl_easy_setopt(m_curl, CURLOPT_URL, address.constData());
    curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 1L);
    curl_easy_setopt(m_curl, CURLOPT_READFUNCTION, readChunk);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, &u);
    curl_easy_setopt(m_curl, CURLOPT_INFILESIZE_LARGE, curl_off_t(u.total));
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 0L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFOFUNCTION, transferInfo);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, &u);
    const Result r = perform();
    curl_easy_setopt(m_curl, CURLOPT_UPLOAD, 0L);
    curl_easy_setopt(m_curl, CURLOPT_NOPROGRESS, 1L);
    curl_easy_setopt(m_curl, CURLOPT_XFERINFODATA, nullptr);
    curl_easy_setopt(m_curl, CURLOPT_READDATA, nullptr);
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
