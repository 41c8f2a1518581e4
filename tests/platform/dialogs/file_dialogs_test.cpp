// A data folder browsed while its archive is open: the archive keeps the locks that tell other
// workstations it is in use.

#include "platform/dialogs/file_dialogs.h"
#include "support/test_main_forms.h"

#include <QFileDialog>
#include <QFileSystemModel>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QTemporaryDir>
#include <QTest>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

// Whether this process holds a POSIX lock on the file, as Linux lists them in /proc/locks
// ("1: POSIX  ADVISORY  READ 25220 fe:00:10986379 128 128").
bool holdsLock(const QString &file)
{
    struct stat st {
    };
    if (::stat(QFile::encodeName(file).constData(), &st) != 0)
        return false;
    QFile locks(QStringLiteral("/proc/locks"));
    if (!locks.open(QIODevice::ReadOnly))
        return false;
    const QByteArray pid = QByteArray::number(::getpid());
    const QByteArray inode = ':' + QByteArray::number(static_cast<qulonglong>(st.st_ino));
    for (const QByteArray &line : locks.readAll().split('\n')) {
        const QList<QByteArray> f = line.simplified().split(' ');
        if (f.size() >= 6 && f[4] == pid && f[5].endsWith(inode))
            return true;
    }
    return false;
}

} // namespace

TEST(FileDialogs, BrowsingTheDataFolderKeepsTheArchiveLocks)
{
    QTemporaryDir dir;
    const QString archivio = dir.filePath(QStringLiteral("archivio.db"));
    {
        QSqlDatabase db = QSqlDatabase::addDatabase(QStringLiteral("QSQLITE"), QStringLiteral("lucchetti"));
        db.setDatabaseName(archivio);
        ASSERT_TRUE(db.open());
        QSqlQuery q(db);
        ASSERT_TRUE(q.exec(QStringLiteral("PRAGMA journal_mode = WAL")));
        ASSERT_TRUE(q.exec(QStringLiteral("CREATE TABLE T (A INTEGER)")));
        ASSERT_TRUE(q.exec(QStringLiteral("INSERT INTO T VALUES (1)")));
        // The write-ahead log's index is locked for as long as the connection is open.
        ASSERT_TRUE(holdsLock(archivio + QStringLiteral("-shm")));

        QFileDialog dialogo;
        dialogs::prepare(dialogo);
        dialogo.setViewMode(QFileDialog::Detail);
        dialogo.setDirectory(dir.path());
        dialogo.show();
        auto *modello = dialogo.findChild<QFileSystemModel *>();
        ASSERT_TRUE(modello);
        const QModelIndex cartella = modello->index(dir.path());
        // The archive, its log and the log's index, listed with their icons and types: the icon
        // provider has looked at every file.
        QTRY_COMPARE(modello->rowCount(cartella), 3);
        const auto descritti = [&] {
            for (int r = 0; r < 3; ++r) {
                modello->data(modello->index(r, 0, cartella), Qt::DecorationRole);
                if (modello->data(modello->index(r, 2, cartella)).toString().isEmpty())
                    return false;
            }
            return true;
        };
        EXPECT_TRUE(QTest::qWaitFor(descritti, 5000));
        EXPECT_TRUE(holdsLock(archivio + QStringLiteral("-shm")));
        dialogo.close();
        db.close();
    }
    QSqlDatabase::removeDatabase(QStringLiteral("lucchetti"));
}
