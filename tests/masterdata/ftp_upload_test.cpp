// The upload of an account's linked files to a real FTP server started on 127.0.0.1: the files
// arrive byte for byte in "Documenti" under their own names, a missing file is skipped and
// logged; a wrong password and an unreachable server give their messages, the card stays
// usable and the password reaches no log.

#include "masterdata/forms/account_card.h"
#include "masterdata/ftp_upload.h"
#include "platform/files/safe_files.h"
#include "platform/ftp/ftp_client.h"

#include "accounts_fixture.h"
#include "support/test_main_forms.h"

#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QTemporaryDir>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <unistd.h>

using namespace accounts_test;

namespace
{

const QString kUtente = QStringLiteral("libreria@sito.it");
const QString kPassword = QStringLiteral("k3y9x2m7qa");

// Python script run by the server process: it takes the user, password and home folder from its
// arguments, binds port 0 so the system picks a free port, and prints that port with a flush so
// the test can read it before serve_forever blocks.
const char *const kServer = R"(
import sys
from pyftpdlib.authorizers import DummyAuthorizer
from pyftpdlib.handlers import FTPHandler
from pyftpdlib.servers import FTPServer
a = DummyAuthorizer()
a.add_user(sys.argv[1], sys.argv[2], sys.argv[3], perm='elradfmwMT')
FTPHandler.authorizer = a
s = FTPServer(('127.0.0.1', 0), FTPHandler)
print(s.socket.getsockname()[1], flush=True)
s.serve_forever()
)";

// A port of 127.0.0.1 that nothing listens on.
int portaLibera()
{
    // Binding port 0 on the loopback address makes the system choose an unused port; getsockname
    // reads which one, and closing the socket leaves that port with no listener, so a connection
    // to it is refused.
    const int s = ::socket(AF_INET, SOCK_STREAM, 0);
    sockaddr_in indirizzo{};
    indirizzo.sin_family = AF_INET;
    indirizzo.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
    socklen_t lunghezza = sizeof indirizzo;
    ::bind(s, reinterpret_cast<sockaddr *>(&indirizzo), sizeof indirizzo);
    ::getsockname(s, reinterpret_cast<sockaddr *>(&indirizzo), &lunghezza);
    ::close(s);
    return ntohs(indirizzo.sin_port);
}

class FtpTest : public ::testing::Test
{
  protected:
    // Each test gets its own server process and its own temporary folders, so files left by one
    // test never reach another.
    void SetUp() override
    {
        // The server's home is radice, so the remote folder sito.it/Documenti exists before any
        // upload and the tests read what arrives under radice.
        QDir(radice.path()).mkpath(QStringLiteral("sito.it/Documenti"));
        // The three values after the script become sys.argv[1], [2] and [3] in it: the user, the
        // password and the home folder.
        server.start(QStringLiteral("/usr/bin/python3"),
                     {QStringLiteral("-c"), QString::fromUtf8(kServer), kUtente, kPassword, radice.path()});
        ASSERT_TRUE(server.waitForStarted(10000));
        // The first line on standard output is the port; if none comes, standard error is shown,
        // where a Python error such as a missing pyftpdlib would appear.
        ASSERT_TRUE(server.waitForReadyRead(10000)) << server.readAllStandardError().toStdString();
        porta = server.readLine().trimmed().toInt();
        ASSERT_GT(porta, 0);
        // Account 50, of type C, is the one that every linked file and every opened card in these
        // tests refers to.
        a.esegui({"INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (50, 'C', 'CLIENTE WEB')"});
    }
    void TearDown() override
    {
        // Killing and then waiting reaps the process, so no server outlives its test.
        server.kill();
        server.waitForFinished(5000);
    }

    // The port is a parameter so that a test can point the settings at the live server or at a
    // closed port.
    void impostaSito(const QString &password, int p)
    {
        SCRIVI_IMPOSTAZIONI_FTP_DOCUMENTI(
            {QStringLiteral("127.0.0.1"), p, kUtente, password, QStringLiteral("sito.it")});
    }
    // Each row links one path to account 50, with the other keys 0; the path is bound through the
    // :L parameter, so backslashes or spaces in it reach the table unchanged.
    QString collega(const QString &file)
    {
        a.archivio.db().exec(
            QStringLiteral(
                "INSERT INTO TB_DOCUMENTI_COLLEGATI (COD_DOCUMENTO, COD_SCHEDARIO, COD_ANAGRAFICA, "
                "COD_PRIMANOTA, COD_ARTICOLO, LINK_DOCUMENTO) VALUES (0, 0, 50, 0, 0, :L)"),
            {{QStringLiteral("L"), file}});
        return file;
    }
    // Joins every Log* file of the log folder, read as UTF-8, so a test can check that a password
    // appears in none of them.
    QString log()
    {
        QString tutto;
        QDirIterator it(IMPOSTAZIONI.SENTIERO_LOG, {QStringLiteral("Log*")}, QDir::Files);
        while (it.hasNext()) {
            QFile f(it.next());
            f.open(QIODevice::ReadOnly);
            tutto += QString::fromUtf8(f.readAll());
        }
        return tutto;
    }
    // Joins the *.ftp files, where the tests look for skipped files and login failures.
    QString logFtp()
    {
        QString tutto;
        for (const QString &nome :
             QDir(IMPOSTAZIONI.SENTIERO_LOG).entryList({QStringLiteral("*.ftp")}, QDir::Files)) {
            QFile f(IMPOSTAZIONI.SENTIERO_LOG + QLatin1Char('/') + nome);
            f.open(QIODevice::ReadOnly);
            tutto += QString::fromLatin1(f.readAll());
        }
        return tutto;
    }
    // qWaitFor keeps the event loop running while it polls, so the transfer can progress and
    // report; it gives up after 20 seconds and returns false.
    bool attendiMessaggio()
    {
        return QTest::qWaitFor([&] { return !a.messaggi->messages.isEmpty(); }, 20000);
    }

    Archivio a;
    QTemporaryDir radice;
    QTemporaryDir locale;
    QProcess server;
    int porta = 0;
};

} // namespace

TEST_F(FtpTest, LinkedFilesArriveByteForByteUnderTheirOwnNames)
{
    QByteArray binario;
    // i * 7 % 256 runs through all 256 byte values, since 7 and 256 share no factor; for example i
    // = 37 gives 259 % 256 = 3.
    for (int i = 0; i < 70000; ++i)
        binario.append(char(i * 7 % 256));
    // The length 10 is given so the NUL byte is kept; a text-mode transfer would change the CR and
    // LF bytes, so equality on arrival shows a binary transfer.
    binario.append("\r\n\n\r\0fine", 10);
    QDir(locale.path()).mkpath(QStringLiteral("fatture"));
    // The name has a space and sits in a subfolder: on the server it must keep the space and lose
    // the folder.
    const QString fattura = locale.path() + QStringLiteral("/fatture/fattura 12.pdf");
    const QString testo = locale.path() + QStringLiteral("/listino.txt");
    for (const auto &[file, contenuto] :
         {std::pair{fattura, binario}, std::pair{testo, QByteArray("riga 1\r\nriga 2\n")}}) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(contenuto);
    }
    // stored with "\" separators, as the original wrote them
    collega(QString(fattura).replace(QLatin1Char('/'), QLatin1Char('\\')));
    // This file is never created, so the upload must skip it; it is linked between the two real
    // files, so the file after it must still be sent.
    collega(locale.path() + QStringLiteral("/mancante.pdf"));
    collega(testo);
    impostaSito(kPassword, porta);

    TFRM_SCHEDA_002 scheda;
    // A 50 ms pause keeps the card's FTP steps quick in the test.
    scheda.PAUSA_FTP_MS = 50;
    scheda.APRI_ANAGRAFICA(50, 0, QStringLiteral("C"), false);
    scheda.COLLEGA_FTP_DOCUMENTI();
    ASSERT_TRUE(attendiMessaggio());
    // Exactly one message: the missing file goes to the FTP log, not to a message of its own.
    EXPECT_EQ(a.messaggi->messages, QStringList{QStringLiteral("Fine trasferimento Dati")});
    EXPECT_EQ(w<QLabel>(scheda, "PANEL_0")->text(), QStringLiteral("Sistema DISCONNESSO"));
    // listino.txt is linked last, so the status panel ends on it, shown with its local path.
    EXPECT_EQ(w<QLabel>(scheda, "PANEL_1")->text(),
              QStringLiteral("File : listino.txt > Spedito (%1)").arg(testo));

    const QString documenti = radice.path() + QStringLiteral("/sito.it/Documenti/");
    QFile ricevuta(documenti + QStringLiteral("fattura 12.pdf"));
    ASSERT_TRUE(ricevuta.open(QIODevice::ReadOnly));
    EXPECT_EQ(ricevuta.readAll(), binario);
    QFile listino(documenti + QStringLiteral("listino.txt"));
    ASSERT_TRUE(listino.open(QIODevice::ReadOnly));
    EXPECT_EQ(listino.readAll(), QByteArray("riga 1\r\nriga 2\n"));
    // Exactly two files, so nothing was created for the missing one.
    EXPECT_EQ(QDir(documenti).entryList(QDir::Files).size(), 2);
    EXPECT_TRUE(logFtp().contains(QStringLiteral("mancante.pdf")));
    EXPECT_FALSE(log().contains(kPassword));
}

TEST_F(FtpTest, WrongPasswordAndUnreachableServerGiveTheirMessagesAndTheCardStaysUsable)
{
    // Only a missing file is linked: the login outcome is what these steps check.
    collega(locale.path() + QStringLiteral("/mancante.pdf"));
    TFRM_SCHEDA_002 scheda;
    scheda.PAUSA_FTP_MS = 50;
    scheda.APRI_ANAGRAFICA(50, 0, QStringLiteral("C"), false);

    // no site set
    scheda.COLLEGA_FTP_DOCUMENTI();
    EXPECT_EQ(a.messaggi->messages, QStringList{QStringLiteral("Parametri FTP non impostati")});
    a.messaggi->messages.clear();

    impostaSito(QStringLiteral("sbagliata1"), porta);
    scheda.COLLEGA_FTP_DOCUMENTI();
    // The status panel is filled when the login fails; the short extra wait lets any late message
    // arrive before the list is checked to be empty.
    ASSERT_TRUE(QTest::qWaitFor([&] { return !w<QLabel>(scheda, "PANEL_2")->text().isEmpty(); }, 20000));
    QTest::qWait(200);
    EXPECT_EQ(w<QLabel>(scheda, "PANEL_2")->text(), QStringLiteral("Utente e password errati"));
    EXPECT_TRUE(logFtp().contains(QStringLiteral("Utente e password errati (FAILED)")));
    // A wrong password is reported in the panel and the FTP log, not as a message.
    EXPECT_TRUE(a.messaggi->messages.isEmpty());
    EXPECT_FALSE(log().contains(QStringLiteral("sbagliata1")));

    // nobody listens on the port any more
    const int chiusa = portaLibera();
    impostaSito(kPassword, chiusa);
    scheda.COLLEGA_FTP_DOCUMENTI();
    ASSERT_TRUE(attendiMessaggio());
    EXPECT_EQ(a.messaggi->messages.size(), 1);
    EXPECT_FALSE(a.messaggi->messages.first().isEmpty());
    EXPECT_NE(w<QLabel>(scheda, "PANEL_0")->text(), QStringLiteral("Sistema CONNESSO"));

    // the card still saves, and the right password still sends
    digita(w<QLineEdit>(scheda, "TEL"), QStringLiteral("0422 5"));
    w<QPushButton>(scheda, "SB_SALVA")->click();
    EXPECT_EQ(a.valore(QStringLiteral("SELECT TEL FROM TB_ANAGRAFICA WHERE CODICE = 50")).toString(),
              QStringLiteral("0422 5"));
    a.messaggi->messages.clear();
    // The same live server still accepts the right password after the earlier failures.
    impostaSito(kPassword, porta);
    scheda.COLLEGA_FTP_DOCUMENTI();
    ASSERT_TRUE(attendiMessaggio());
    EXPECT_EQ(a.messaggi->messages, QStringList{QStringLiteral("Fine trasferimento Dati")});
    EXPECT_FALSE(log().contains(kPassword));
}

// A file sent from a shared folder is read whole and checked before the first byte leaves: a second
// name given to the user's own file when the name is looked at after that read (the open found
// one name) stops the upload, and the server receives nothing; unchanged, the same file arrives.
TEST_F(FtpTest, AFileGivenAnotherNameWhenItsReadIsCheckedIsNeverSent)
{
    const QString condivisa = locale.path() + QStringLiteral("/condivisa");
    ASSERT_TRUE(QDir().mkpath(condivisa));
    // Mode 0770 makes the folder writable by its group, so it counts as shared.
    ASSERT_EQ(::chmod(QFile::encodeName(condivisa).constData(), 0770), 0);
    const QString mio = locale.path() + QStringLiteral("/riservato.pdf");
    // 100000 bytes readable by the owner only: the user's own private file.
    ASSERT_TRUE(files::writeFile(mio, QByteArray(100000, 'r'), nullptr, files::Access::Owner));
    const QString file = condivisa + QStringLiteral("/fattura.pdf");
    const QByteArray a = QFile::encodeName(mio), b = QFile::encodeName(file);
    // A hard link gives the private file a second name inside the shared folder.
    ASSERT_EQ(::link(a.constData(), b.constData()), 0);
    // The hooks unlink and relink the shared name: the open hook drops it right after the file is
    // opened, and the check hook adds it back when called with false and drops it when called with
    // true, so the names seen at the open and at the check differ.
    files::setOpenedToReadHook([&](const QString &) { ::unlink(b.constData()); });
    files::setReadCheckHook([&](const QString &, bool guardato) {
        if (guardato)
            ::unlink(b.constData());
        else
            ::link(a.constData(), b.constData());
    });
    // The client is used directly, without the card, so the check is tested on a single upload.
    ftp::Client client({QStringLiteral("127.0.0.1"), porta, kUtente, kPassword});
    ASSERT_EQ(client.connectToHost(), ftp::Result::Ok) << client.errorString().toStdString();
    EXPECT_EQ(client.upload(file, QStringLiteral("sito.it/Documenti"), QStringLiteral("fattura.pdf")),
              ftp::Result::Failed);
    // The hooks capture the local names by reference, so they are cleared before those names go
    // out of scope and before the second upload.
    files::setOpenedToReadHook({});
    files::setReadCheckHook({});
    EXPECT_TRUE(client.errorString().contains(QStringLiteral("collegamento fisico")))
        << client.errorString().toStdString();
    // The remote folder is empty: not even a partial file was left.
    EXPECT_TRUE(QDir(radice.path() + QStringLiteral("/sito.it/Documenti")).isEmpty());

    // With the hooks cleared, the shared name is written with plain content and the same upload
    // must succeed.
    ASSERT_TRUE(files::writeFile(file, "fattura"));
    ASSERT_EQ(client.upload(file, QStringLiteral("sito.it/Documenti"), QStringLiteral("fattura.pdf")),
              ftp::Result::Ok)
        << client.errorString().toStdString();
    QFile arrivato(radice.path() + QStringLiteral("/sito.it/Documenti/fattura.pdf"));
    ASSERT_TRUE(arrivato.open(QIODevice::ReadOnly));
    EXPECT_EQ(arrivato.readAll(), QByteArray("fattura"));
}
