// The readers of pictures and workbooks given what is no file to read: a pipe, a link to a
// device, a socket, and a pipe swapped in under the name while they open it. Each refuses at
// once (a watchdog stops a reader that waits) in a process whose memory is capped, saying what the
// file is; none reads a byte of a device.

#include "core/services/jpeg_size.h"
#include "platform/jpeg/jpeg.h"
#include "platform/report/picture.h"
#include "platform/spreadsheet/sheet_reader.h"

#include "support/capped_process.h"
#include "support/planted_link.h"
#include "support/test_main_forms.h"

#include <QTemporaryDir>

#include <atomic>
#include <csignal>
#include <cstring>
#include <functional>
#include <sys/socket.h>
#include <sys/un.h>
#include <thread>
#include <unistd.h>

namespace
{

using namespace linkpiantato;

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// What a reader says of the file: empty when it read it.
struct Lettore {
    const char *caso;
    QString valido; // a file it reads
    std::function<QString(const QString &file)> leggi;
};

const QString kNonLetto = s("non letto");

std::vector<Lettore> lettori(const QString &png)
{
    const QString logo = s(ZUP_FIXTURES_DIR "/report/logo.jpg");
    const QString foglio = s(ZUP_FIXTURES_DIR "/spreadsheet/formule.xlsx");
    const QString xls = s(ZUP_FIXTURES_DIR "/spreadsheet/formule.xls");
    auto foto = [](const QString &f) {
        QString motivo;
        return jpeg::readPicture(f, &motivo).isNull() ? motivo : QString();
    };
    auto cartella = [](const QString &f) {
        spreadsheet::SheetReader r;
        if (!r.open(f))
            return r.error();
        spreadsheet::Sheet foglio;
        return r.read(r.sheetNames().value(0), foglio) ? QString() : r.error();
    };
    return {
        {"logo di una stampa", logo,
         [](const QString &f) {
             report::Picture p;
             p.Stretch = true;
             p.Width = 100;
             p.Height = 50;
             return p.LoadFromFile(f) ? QString() : kNonLetto;
         }},
        {"foto (jpeg)", logo, foto},
        {"foto (png)", png, foto},
        {"dimensioni jpeg", logo,
         [](const QString &f) {
             try {
                 int altezza = 0, larghezza = 0;
                 LEGGI_DIMENSIONI_JPEG(f, altezza, larghezza);
                 return altezza > 0 && larghezza > 0 ? QString() : kNonLetto;
             } catch (const std::exception &e) {
                 return QString::fromStdString(e.what());
             }
         }},
        {"jpeg decodificato", logo,
         [](const QString &f) { return jpeg::decode(f).isNull() ? kNonLetto : QString(); }},
        {"cartella di lavoro .xlsx", foglio, cartella},
        {"cartella di lavoro .xls", xls, cartella},
    };
}

// A watchdog for the whole test: a reader that waits on a pipe ends the capped run.
struct Guardia {
    explicit Guardia(unsigned secondi) { ::alarm(secondi); }
    ~Guardia() { ::alarm(0); }
};

TEST(LettoriOstili, PipesDevicesAndSocketsAreRefusedAtOnce)
{
    if (!testmain::inProcessoLimitato(1LL << 30, 240))
        return;
    const Guardia guardia(120);
    QTemporaryDir dir;
    const QString file = dir.filePath(s("file"));
    const QString png = dir.filePath(s("logo.png"));
    ASSERT_TRUE(QImage(40, 20, QImage::Format_RGB32).save(png));
    for (const Lettore &l : lettori(png)) {
        ASSERT_EQ(l.leggi(l.valido), QString()) << l.caso;
        const struct {
            const char *cosa;
            std::function<void()> metti;
            const char *detto; // in the reason, where the reader gives one
        } speciali[] = {
            {"pipe", [&] { ASSERT_EQ(::mkfifo(nome(file).constData(), 0600), 0); }, "pipe (FIFO)"},
            {"/dev/zero", [&] { collega(file, s("/dev/zero")); }, "dispositivo"},
            {"/dev/urandom", [&] { collega(file, s("/dev/urandom")); }, "dispositivo"},
            {"socket",
             [&] {
                 const int fd = ::socket(AF_UNIX, SOCK_STREAM, 0);
                 sockaddr_un a{};
                 a.sun_family = AF_UNIX;
                 std::strncpy(a.sun_path, nome(file).constData(), sizeof a.sun_path - 1);
                 ASSERT_EQ(::bind(fd, reinterpret_cast<sockaddr *>(&a), sizeof a), 0);
                 ::close(fd);
             },
             "socket"},
        };
        for (const auto &sp : speciali) {
            ::unlink(nome(file).constData());
            sp.metti();
            const QString detto = l.leggi(file);
            EXPECT_FALSE(detto.isEmpty()) << l.caso << " " << sp.cosa;
            if (detto != kNonLetto)
                EXPECT_TRUE(detto.contains(s(sp.detto)))
                    << l.caso << " " << sp.cosa << ": " << detto.toStdString();
        }
        ::unlink(nome(file).constData());
    }
}

// Another member swaps a pipe and the file under the name again and again: every open either
// reads the file or refuses, none waits.
TEST(LettoriOstili, APipeSwappedInWhileTheReaderOpensNeverStopsIt)
{
    if (!testmain::inProcessoLimitato(1LL << 30, 240))
        return;
    const Guardia guardia(120);
    QTemporaryDir dir;
    const QString file = dir.filePath(s("file"));
    const QString tubo = dir.filePath(s("tubo"));
    const QString vero = dir.filePath(s("vero"));
    const QString png = dir.filePath(s("logo.png"));
    ASSERT_TRUE(QImage(40, 20, QImage::Format_RGB32).save(png));
    for (const Lettore &l : lettori(png)) {
        QFile::remove(vero);
        ASSERT_TRUE(QFile::copy(l.valido, vero)) << l.caso;
        std::atomic<bool> fine{false};
        std::thread scambia([&] {
            for (int i = 0; !fine; ++i) {
                if (i % 2) {
                    ::mkfifo(nome(tubo).constData(), 0600);
                    ::rename(nome(tubo).constData(), nome(file).constData());
                } else {
                    ::link(nome(vero).constData(), nome(tubo).constData());
                    ::rename(nome(tubo).constData(), nome(file).constData());
                }
            }
        });
        int letti = 0;
        for (int i = 0; i < 200; ++i)
            letti += l.leggi(file).isEmpty();
        fine = true;
        scambia.join();
        EXPECT_LT(letti, 200) << l.caso << ": the pipe was never met";
        ::unlink(nome(file).constData());
    }
}

} // namespace
