// Writes killed half-way, in a folder a group shares: nothing partial ever stands under the name,
// the next write of the same name removes what the killed one left (its own temporary files
// only), a write of the same name in progress in another process goes on undisturbed, and a start
// removes the work folders of instances that died, never one in use.

#include "platform/files/safe_files.h"
#include "platform/spreadsheet/sheet_reader.h"
#include "platform/spreadsheet/xlsx_writer.h"

#include "support/helper_process.h"
#include "support/planted_link.h"
#include "support/sample_report.h"
#include "support/test_main_forms.h"

#include <QDir>
#include <QStandardItemModel>
#include <QTemporaryDir>

#include <csignal>
#include <fcntl.h>
#include <iostream>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

using namespace linkpiantato;

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

const QByteArray kDati = QByteArray(2 * 1024 * 1024, 'x') + "fine";

// One write of each writer of the program's kinds: a whole file, a print-out, a workbook.
void scrivi(const QString &tipo, const QString &file)
{
    if (tipo == s("file")) {
        files::writeFile(file, kDati);
    } else if (tipo == s("pdf")) {
        testreport::SampleReport r(400);
        r.report.ExportPdf(file);
    } else {
        QStandardItemModel m(2000, 4);
        for (int i = 0; i < 2000; ++i)
            for (int c = 0; c < 4; ++c)
                m.setItem(i, c, new QStandardItem(QStringLiteral("cella %1 %2").arg(i).arg(c)));
        spreadsheet::exportModel(m, file);
    }
}

// Whether what stands under the name is a whole file of its writer.
bool intero(const QString &tipo, const QString &file)
{
    const QByteArray dati = contenuto(file);
    if (tipo == s("file"))
        return dati == kDati;
    if (tipo == s("pdf"))
        return dati.startsWith("%PDF") && dati.trimmed().endsWith("%%EOF");
    spreadsheet::SheetReader r;
    return r.open(file);
}

// The other workstation: writes the file again and again until it is killed.
int scriveSenzaFine(const QStringList &args)
{
    for (int volta = 0;; ++volta) {
        scrivi(args.value(2), args.value(3));
        if (volta == 0)
            std::cout << "scritto" << std::endl;
    }
}
const testmain::HelperProcess kScriveSenzaFine("--scrive-senza-fine", scriveSenzaFine);

// A write in progress: half written, it waits for a line on its input, then ends the write.
int scriveInDueTempi(const QStringList &args)
{
    files::NewFile f(args.value(2));
    if (!f.open() || !f.write("prima metà "))
        return 1;
    std::cout << "a metà" << std::endl;
    std::string riga;
    std::getline(std::cin, riga);
    return f.write("seconda metà") && f.commit() ? 0 : 2;
}
const testmain::HelperProcess kScriveInDueTempi("--scrive-in-due-tempi", scriveInDueTempi);

// An instance using its work folder, until it is killed.
int tieneCartella(const QStringList &)
{
    files::PrivateFolder p;
    QFile f(p.filePath(QStringLiteral("foglio.xlsx")));
    if (!p.isValid() || !f.open(QIODevice::WriteOnly))
        return 1;
    std::cout << "in uso" << std::endl;
    for (;;)
        ::pause();
}
const testmain::HelperProcess kTieneCartella("--tiene-cartella", tieneCartella);

// The hidden files of the folder: what a write may leave.
QStringList nascosti(const QString &cartella)
{
    return QDir(cartella).entryList({s(".*")}, QDir::Files | QDir::Hidden | QDir::System);
}

class ScrittureInterrotte : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        cartella = base.filePath(s("condivisa"));
        condividi(cartella);
        temporanea = base.filePath(s("tmp"));
        QDir().mkpath(temporanea);
        qputenv("TMPDIR", QFile::encodeName(temporanea));
    }
    void TearDown() override { qunsetenv("TMPDIR"); }

    QTemporaryDir base;
    QString cartella, temporanea;
};

TEST_F(ScrittureInterrotte, AKilledWriteLeavesNothingPartialAndTheNextWriteClearsItsLeftovers)
{
    for (const char *tipo : {"file", "pdf", "xlsx"}) {
        const QString file = cartella + QStringLiteral("/uscita.") + s(tipo);
        for (int giro = 0; giro < 3; ++giro) {
            const std::string caso = std::string(tipo) + " " + std::to_string(giro);
            auto altra = testmain::startHelper({s("--scrive-senza-fine"), s(tipo), file});
            ASSERT_TRUE(altra->waitForStarted()) << caso;
            // Killed somewhere in a later write, once one has ended.
            while (!altra->canReadLine() && altra->waitForReadyRead(120000)) {
            }
            ASSERT_TRUE(altra->canReadLine()) << caso;
            ::usleep(useconds_t(1000 * (giro * 37 % 50)));
            altra->kill();
            altra->waitForFinished();
            EXPECT_TRUE(intero(s(tipo), file)) << caso;

            scrivi(s(tipo), file);
            EXPECT_TRUE(intero(s(tipo), file)) << caso;
            EXPECT_EQ(nascosti(cartella), QStringList()) << caso;
        }
        QFile::remove(file);
    }
    // The work folders of the killed workbook writers go at the next start.
    files::removeLeftoverFolders();
    EXPECT_EQ(QDir(temporanea).entryList({s("zup-lavoro-*")}, QDir::AllEntries | QDir::Hidden),
              QStringList());
}

TEST_F(ScrittureInterrotte, AWriteInProgressElsewhereIsLeftAlone)
{
    const QString file = cartella + s("/stampa.pdf");
    auto altra = testmain::startHelper({s("--scrive-in-due-tempi"), file});
    ASSERT_TRUE(altra->waitForStarted());
    while (!altra->canReadLine() && altra->waitForReadyRead(60000)) {
    }
    ASSERT_TRUE(altra->canReadLine());
    const QStringList suo = nascosti(cartella);
    ASSERT_EQ(suo.size(), 1);

    // This workstation writes the same name meanwhile: the other's temporary file stays.
    ASSERT_TRUE(files::writeFile(file, "di questa postazione"));
    EXPECT_EQ(nascosti(cartella), suo);
    altra->write("avanti\n");
    altra->closeWriteChannel();
    ASSERT_TRUE(altra->waitForFinished(60000));
    EXPECT_EQ(altra->exitCode(), 0);
    EXPECT_EQ(contenuto(file), QByteArray("prima metà seconda metà"));
    EXPECT_EQ(nascosti(cartella), QStringList());
}

// What a clean-up removes: only its writer's exact pattern, a regular file of the same user; of
// another workstation only what has not changed for long.
TEST_F(ScrittureInterrotte, OnlyTheWritersOwnLeftoversAreRemoved)
{
    const QString file = cartella + s("/elenco.xlsx");
    // This machine's pattern, read off a write in progress.
    QString nostro;
    {
        files::NewFile f(file);
        ASSERT_TRUE(f.open());
        ASSERT_EQ(nascosti(cartella).size(), 1);
        nostro = nascosti(cartella).first();
    }
    const QString macchina = nostro.section(QLatin1Char('.'), -2, -2).section(QLatin1Char('-'), 0, 0);
    auto pianta = [&](const QString &nome, qint64 anniFa = 0) {
        const QString f = cartella + QLatin1Char('/') + nome;
        EXPECT_TRUE(files::writeFile(base.filePath(s("x")), "avanzo"));
        EXPECT_TRUE(QFile::rename(base.filePath(s("x")), f));
        if (anniFa) {
            const timespec t[2] = {{::time(nullptr) - anniFa, 0}, {::time(nullptr) - anniFa, 0}};
            EXPECT_EQ(::utimensat(AT_FDCWD, QFile::encodeName(f).constData(), t, AT_SYMLINK_NOFOLLOW), 0);
        }
        return f;
    };
    const QString resta[] = {
        pianta(s(".elenco.xlsx.bak")),
        pianta(s(".elenco.xlsx.%1-0000000000abc.tmp.old").arg(macchina)),
        pianta(s(".altro.xlsx.%1-0000000000abc.tmp").arg(macchina)),
        pianta(s(".elenco.xlsx.0badcafe-0000000000abc.tmp")),         // another workstation's, recent
        pianta(s(".elenco.xlsx.%1-00000000000xy.tmp").arg(macchina)), // another user's
    };
    ASSERT_EQ(::chown(QFile::encodeName(resta[4]).constData(), 4321, uid_t(-1)), 0);
    const QString vanno[] = {
        pianta(s(".elenco.xlsx.%1-000000000000a.tmp").arg(macchina)),
        pianta(s(".elenco.xlsx.0badcafe-000000000000b.tmp"), 2 * 3600), // another's, long unchanged
    };
    // A link and a pipe under the pattern are not followed nor removed.
    const QString collegamento = cartella + s("/.elenco.xlsx.%1-000000000000c.tmp").arg(macchina);
    const QString tubo = cartella + s("/.elenco.xlsx.%1-000000000000d.tmp").arg(macchina);
    collega(collegamento, base.filePath(s("x2")));
    ASSERT_EQ(::mkfifo(nome(tubo).constData(), 0600), 0);

    ASSERT_TRUE(files::writeFile(file, "nuovo"));
    for (const QString &f : resta)
        EXPECT_TRUE(QFileInfo::exists(f)) << f.toStdString();
    for (const QString &f : vanno)
        EXPECT_FALSE(QFileInfo::exists(f)) << f.toStdString();
    EXPECT_TRUE(QFileInfo(collegamento).isSymLink());
    EXPECT_TRUE(QFileInfo::exists(tubo));
}

TEST_F(ScrittureInterrotte, AStartRemovesOnlyWorkFoldersNobodyHolds)
{
    // One in use by this instance, one a killed instance left, one of the same name pattern that
    // is a link: only the second goes.
    files::PrivateFolder inUso;
    ASSERT_TRUE(inUso.isValid());
    ASSERT_TRUE(inUso.filePath(s("a")).startsWith(temporanea + s("/zup-lavoro-")));
    {
        auto altra = testmain::startHelper({s("--tiene-cartella")});
        ASSERT_TRUE(altra->waitForStarted());
        while (!altra->canReadLine() && altra->waitForReadyRead(120000)) {
        }
        altra->kill();
        altra->waitForFinished();
    }
    const QDir tmp(temporanea);
    ASSERT_EQ(tmp.entryList({s("zup-lavoro-*")}, QDir::Dirs).size(), 2);
    collega(temporanea + s("/zup-lavoro-abcdef"), base.filePath(s("condivisa")));
    QFile in(inUso.filePath(s("foglio.xlsx")));
    ASSERT_TRUE(in.open(QIODevice::WriteOnly));
    in.close();

    files::removeLeftoverFolders();
    const QString mia = QFileInfo(inUso.filePath(s("a"))).dir().dirName();
    QStringList restano = tmp.entryList({s("zup-lavoro-*")}, QDir::Dirs | QDir::System);
    restano.sort();
    QStringList attese{s("zup-lavoro-abcdef"), mia};
    attese.sort();
    EXPECT_EQ(restano, attese);
    EXPECT_TRUE(QFileInfo::exists(inUso.filePath(s("foglio.xlsx"))));
    EXPECT_TRUE(QFileInfo::exists(cartella));
}

} // namespace
