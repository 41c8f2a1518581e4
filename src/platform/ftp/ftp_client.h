#pragma once
// FTP client over libcurl: log in once, then store local files in a remote folder, in binary
// mode with an active data connection (PORT), reporting the bytes sent. Not thread-bound, but
// one client is used by one thread at a time.

#include <QString>
#include <functional>
#include <memory>

namespace ftp
{

struct Account {
    QString host;
    int port = 21;
    QString user;
    QString password;
    int timeoutMs = 20000;
    bool passive = false; // false: the data connection is announced with PORT
};

enum class Result { Ok, LoginFailed, ConnectFailed, Failed };

class Client
{
  public:
    // Bytes sent of the file in transfer and its size.
    using Progress = std::function<void(qint64 sent, qint64 total)>;

    explicit Client(const Account &account);
    ~Client();
    Client(const Client &) = delete;
    Client &operator=(const Client &) = delete;

    // Connects and logs in.
    Result connectToHost();
    // Stores a local file as remoteName in the folder (path below the login folder, "/" separated).
    Result upload(const QString &localFile, const QString &remoteFolder, const QString &remoteName,
                  const Progress &progress = {});
    // Closes the connection.
    void disconnect();

    // The last error's text (never holds the password).
    QString errorString() const { return m_error; }

  private:
    QString url(const QString &folder, const QString &name) const;
    Result perform();

    Account m_account;
    void *m_curl = nullptr;
    QString m_error;
};

} // namespace ftp
