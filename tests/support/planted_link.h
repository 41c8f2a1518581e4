#pragma once
// A folder a group shares, where another member leaves a link under a name the program is about
// to write: to a file of the user's own outside the folder, or dangling. For the tests of the
// writers: the targets are checked untouched, and the file written in the link's place.

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QString>
#include <gtest/gtest.h>

#include <grp.h>
#include <sys/stat.h>
#include <unistd.h>

namespace linkpiantato
{

inline QByteArray nome(const QString &f)
{
    return QFile::encodeName(f);
}

// Makes the folder its group's to write (0770), with a group other than the process's own where
// one exists: files made there must take it. Returns that group.
inline gid_t condividi(const QString &cartella)
{
    gid_t gruppo = ::getegid();
    for (const char *g : {"users", "staff", "adm", "daemon", "nogroup"})
        if (const group *gr = ::getgrnam(g); gr && gr->gr_gid != ::getegid()) {
            gruppo = gr->gr_gid;
            break;
        }
    QDir().mkpath(cartella);
    EXPECT_EQ(::chown(nome(cartella).constData(), uid_t(-1), gruppo), 0);
    EXPECT_EQ(::chmod(nome(cartella).constData(), 0770), 0);
    return gruppo;
}

inline QByteArray contenuto(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The two targets of a link: the user's own file (0600) and a name that does not exist.
struct Bersagli {
    QString segreto, mancante;

    explicit Bersagli(const QString &privata)
        : segreto(privata + QStringLiteral("/segreto.txt")), mancante(privata + QStringLiteral("/creato.txt"))
    {
        QDir().mkpath(privata);
        QFile f(segreto);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("dati dell'utente");
        f.close();
        EXPECT_EQ(::chmod(nome(segreto).constData(), 0600), 0);
    }

    // The user's file is as it was; the dangling link's target was not made.
    void intatti(const std::string &caso) const
    {
        EXPECT_EQ(contenuto(segreto), QByteArray("dati dell'utente")) << caso;
        struct stat st {
        };
        ASSERT_EQ(::stat(nome(segreto).constData(), &st), 0);
        EXPECT_EQ(st.st_mode & 07777, 0600u) << caso;
        EXPECT_EQ(st.st_gid, ::getegid()) << caso;
        EXPECT_FALSE(QFileInfo::exists(mancante)) << caso;
    }
};

// Puts a link to the target under the name, in place of whatever was there.
inline void collega(const QString &file, const QString &bersaglio)
{
    ::unlink(nome(file).constData());
    ASSERT_EQ(::symlink(nome(bersaglio).constData(), nome(file).constData()), 0) << file.toStdString();
}

// The file written in the link's place: a regular file of that mode and group, with no temporary
// file left beside it.
inline void scrittoAlPosto(const QString &file, unsigned modo, gid_t gruppo, const std::string &caso)
{
    struct stat st {
    };
    ASSERT_EQ(::lstat(nome(file).constData(), &st), 0) << caso;
    EXPECT_TRUE(S_ISREG(st.st_mode)) << caso;
    EXPECT_GT(st.st_size, 0) << caso;
    EXPECT_EQ(st.st_mode & 0777, modo) << caso;
    EXPECT_EQ(st.st_gid, gruppo) << caso;
    const QDir cartella = QFileInfo(file).absoluteDir();
    for (const QString &voce : cartella.entryList(QDir::Hidden | QDir::Files | QDir::System))
        EXPECT_FALSE(voce.startsWith(QLatin1Char('.'))) << caso << ": " << voce.toStdString();
}

} // namespace linkpiantato
