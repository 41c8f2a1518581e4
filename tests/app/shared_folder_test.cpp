// A folder a group shares, where another member of the group leaves a link, a pipe or a device
// under a name the program is about to write or read. A link, to a file of the user's own or
// dangling, never gets its target changed or made: the file is written in its place, with the
// folder's mode and group, or the write is refused. A reader takes only a regular file (a link to
// one is read), refuses anything else at once in Italian, and reads no more than its bound. A
// folder whose name holds a "\" is used as written.

#include "core/base/file_modes.h"
#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/data/odbc_ini.h"
#include "core/services/barcodes.h"
#include "core/services/siblings.h"
#include "documents/editor/line_notes.h"
#include "documents/editor/work_file.h"
#include "documents/exchange.h"
#include "masterdata/account_browser.h"
#include "masterdata/article_notes.h"
#include "output/sdi_receipts.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/files/safe_files.h"
#include "platform/jpeg/jpeg.h"
#include "platform/letters/docx.h"
#include "platform/report/picture.h"
#include "platform/spreadsheet/sheet_reader.h"
#include "platform/spreadsheet/xlsx_writer.h"
#include "reservations/receipt_file.h"
#include "schools/adoption_xml.h"
#include "stock/stock_count.h"
#include "stock/stocktaking.h"

#include "support/planted_link.h"
#include "support/sample_report.h"
#include "support/test_environment.h"
#include "support/test_main_forms.h"
#include "support/zip_package.h"

#include <QStandardItemModel>
#include <QTemporaryDir>

#include <functional>
#include <memory>
#include <sys/stat.h>
#include <unistd.h>

namespace
{

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

using namespace linkpiantato;

const QByteArray kDocumento =
    "<w:document xmlns:w=\"http://schemas.openxmlformats.org/wordprocessingml/2006/main\">"
    "<w:body><w:p><w:r><w:t>Gentile</w:t></w:r></w:p></w:body></w:document>";

class CartellaCondivisa : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        cartella = base.filePath(s("condivisa"));
        privata = base.filePath(s("privata"));
        gruppo = condividi(cartella);
        bersagli = std::make_unique<Bersagli>(privata);
        segreto = bersagli->segreto;
        mancante = bersagli->mancante;
        IMPOSTAZIONI.DIR_TRASFERIMENTO = cartella;
        IMPOSTAZIONI.SENTIERO_LOG = cartella;
        IMPOSTAZIONI.DB_Principale = cartella + s("/archivio.db");
    }

    void bersagliIntatti(const std::string &caso) { bersagli->intatti(caso); }

    testenv::Ambiente ambiente;
    QTemporaryDir base;
    QString cartella, privata, segreto, mancante;
    std::unique_ptr<Bersagli> bersagli;
    gid_t gruppo = 0;
};

// How a writer meets a link at its name.
enum class Esito {
    Sostituito, // the file written in the link's place, with the folder's mode and group
    Privato,    // the same, its owner's only (a file that holds a password)
    Rifiutato,  // appended to or updated in place: not written at all
};

struct Scrittore {
    const char *caso;
    std::function<QString(const QString &cartella)> file;
    std::function<void(const QString &file)> scrivi;
    Esito esito;
};

TEST_F(CartellaCondivisa, NoWriterFollowsALinkLeftUnderItsName)
{
    const QString modello = base.filePath(s("modello.docx"));
    ASSERT_TRUE(zippackage::write(modello, {{s("word/document.xml"), kDocumento}}));
    const std::vector<Scrittore> scrittori = {
        {"scontrino", [](const QString &c) { return c + s("/SCONTRINO.txt"); },
         [](const QString &) {
             SCRIVI_SCONTRINO({{1, s("Dizionario"), 12.5, 1}});
         },
         Esito::Sostituito},
        {"conteggio di magazzino", [](const QString &c) { return c + s("/tempo.txt"); },
         [](const QString &f) {
             RIGA_CONTEGGIO r;
             r.CODICE = 1;
             r.DESCRIZIONE = s("Atlante");
             EXPECT_EQ(ESPORTA_CONTEGGIO({r}), f);
         },
         Esito::Sostituito},
        {"elenco anagrafiche", [](const QString &c) { return c + s("/ELENCO_ANAGRAFICHE_C.xlsx"); },
         [](const QString &f) {
             db::Query elenco;
             QString errore;
             EXPECT_TRUE(ESPORTA_ELENCO_ANAGRAFICHE(elenco, s("C"), f, errore)) << errore.toStdString();
         },
         Esito::Sostituito},
        {"foglio d'inventario", [](const QString &c) { return c + s("/INVENTARIO_000120240614.xlsx"); },
         [](const QString &f) {
             QString errore;
             EXPECT_TRUE(ESPORTA_INVENTARIO_XLSX({}, 1, s("20240614"), f, errore)) << errore.toStdString();
         },
         Esito::Sostituito},
        {"griglia esportata", [](const QString &c) { return c + s("/griglia.xlsx"); },
         [](const QString &f) {
             QStandardItemModel m(1, 1);
             m.setItem(0, 0, new QStandardItem(s("Rossi")));
             EXPECT_TRUE(spreadsheet::exportModel(m, f));
         },
         Esito::Sostituito},
        {"stampa in PDF", [](const QString &c) { return c + s("/stampa.pdf"); },
         [](const QString &f) {
             testreport::SampleReport r(3);
             EXPECT_TRUE(r.report.ExportPdf(f));
         },
         Esito::Sostituito},
        {"richiesta a un programma fratello",
         [](const QString &c) { return c + s("/DOCUMENTO_20240307.TXT"); },
         [](const QString &f) {
             SCRIVI_RICHIESTA_MAIL(s("a@b.it"), f, {}, s("Fattura"), {s("In allegato")});
         },
         Esito::Sostituito},
        {"etichette", [](const QString &c) { return c + QLatin1Char('/') + NOME_FILE_ETICHETTE; },
         [](const QString &) {
             const auto uscita = APRI_FILE_ETICHETTE();
             ASSERT_TRUE(uscita);
             EXPECT_TRUE(uscita->Scrivi(Etichetta{}));
             EXPECT_TRUE(uscita->Chiudi());
         },
         Esito::Sostituito},
        {"lettera", [](const QString &c) { return c + s("/lettera.docx"); },
         [modello](const QString &f) {
             letters::WordDocument d;
             ASSERT_TRUE(d.open(modello)) << d.error().toStdString();
             EXPECT_TRUE(d.saveAs(f));
         },
         Esito::Sostituito},
        {"nota di riga", [](const QString &) { return documenti::NoteRighe(s("0000")).nomeFile(1); },
         [](const QString &) { documenti::NoteRighe(s("0000")).scrivi(1, s("consegnare a Mario")); },
         Esito::Sostituito},
        {"odbc.ini", [](const QString &c) { return c + s("/odbc.ini"); },
         [](const QString &f) {
             ZUP_ParametriDB p;
             p.SERVER = s("127.0.0.1");
             p.DATABASE = s("zup");
             EXPECT_TRUE(SCRIVI_ODBC_INI(p, f));
         },
         Esito::Privato},
        {"log", [](const QString &) { return NOME_FILE_LOG(s(".log"), testenv::kOra); },
         [](const QString &) { SCRIVI_LOG(s("riga di prova"), s(".log")); }, Esito::Rifiutato},
        {"file di lavoro", [](const QString &) { return documenti::NOME_FILE_LAVORO(s("0000")); },
         [](const QString &) {
             documenti::RIGA_FILE_LAVORO r;
             r.setArticolo(5);
             documenti::SCRIVI_RECORD_FILE_LAVORO(r, false, s("0000"));
             documenti::AGGIORNA_RECORD_FILE_LAVORO({r}, s("0000"));
         },
         Esito::Rifiutato},
    };
    enum Piantato { Simbolico, Pendente, Fisico };
    for (const Scrittore &w : scrittori) {
        for (const Piantato p : {Simbolico, Pendente, Fisico}) {
            const std::string caso = std::string(w.caso) + (p == Simbolico  ? " (link)"
                                                            : p == Pendente ? " (dangling)"
                                                                            : " (hard link)");
            const QString file = w.file(cartella);
            if (p == Fisico) {
                ::unlink(nome(file).constData());
                ASSERT_EQ(::link(nome(segreto).constData(), nome(file).constData()), 0) << caso;
            } else {
                collega(file, p == Simbolico ? segreto : mancante);
            }
            ambiente.messaggi->messages.clear();
            try {
                w.scrivi(file);
            } catch (const std::exception &e) {
                ADD_FAILURE() << caso << ": " << e.what();
            }
            bersagliIntatti(caso);
            if (w.esito == Esito::Rifiutato && p == Fisico)
                EXPECT_EQ(QFileInfo(file).size(), QFileInfo(segreto).size()) << caso;
            else if (w.esito == Esito::Rifiutato)
                EXPECT_TRUE(QFileInfo(file).isSymLink()) << caso;
            else if (w.esito == Esito::Privato)
                scrittoAlPosto(file, 0600, ::getegid(), caso);
            else
                scrittoAlPosto(file, 0660, gruppo, caso);
        }
    }
}

TEST_F(CartellaCondivisa, TheWorkFileAtALinkIsSaidOnceAndTheEditorWorksOn)
{
    const QString lavoro = documenti::NOME_FILE_LAVORO(s("0007"));
    collega(lavoro, segreto);
    documenti::RIGA_FILE_LAVORO r;
    r.setArticolo(9);
    for (int i = 0; i < 3; ++i)
        EXPECT_NO_THROW(documenti::SCRIVI_RECORD_FILE_LAVORO(r, false, s("0007")));
    EXPECT_TRUE(documenti::LEGGI_FILE_LAVORO(s("0007")).isEmpty());
    ASSERT_EQ(ambiente.messaggi->messages.size(), 1)
        << ambiente.messaggi->messages.join(s("|")).toStdString();
    EXPECT_EQ(ambiente.messaggi->messages.first(), s("Il file di lavoro %1 non si può scrivere (al suo nome "
                                                     "c'è un collegamento simbolico): il documento "
                                                     "prosegue senza file di lavoro.")
                                                       .arg(lavoro));
    bersagliIntatti("file di lavoro");
}

// SQLite writes its archive and the files beside it by their names: a link among them stops the
// archive from being opened, naming it; the modes are set without following one.
TEST_F(CartellaCondivisa, TheArchiveAndItsCompanionsAreNeverOpenedThroughALink)
{
    const QString archivio = cartella + s("/archivio.db");
    db::ConnectionParams p;
    p.backend = db::Backend::SQLite;
    p.file = archivio;
    db::Database::open(s("prova"), p).exec(s("CREATE TABLE T (A INTEGER)"));
    db::Database::close(s("prova"));
    for (const char *suffisso : {"", "-wal", "-shm", "-journal"}) {
        for (const QString &bersaglio : {segreto, mancante, QString()}) {
            const QString file = archivio + QLatin1String(suffisso);
            const bool fisico = bersaglio.isEmpty();
            const std::string caso = file.toStdString() + (bersaglio == segreto ? " (link)"
                                                           : fisico             ? " (hard link)"
                                                                                : " (dangling)");
            QFile::rename(archivio, archivio + s(".vero"));
            if (fisico)
                ASSERT_EQ(::link(nome(segreto).constData(), nome(file).constData()), 0) << caso;
            else
                collega(file, bersaglio);
            if (*suffisso)
                QFile::rename(archivio + s(".vero"), archivio);
            try {
                db::Database::open(s("prova"), p);
                ADD_FAILURE() << caso << ": opened";
            } catch (const db::DbError &e) {
                EXPECT_EQ(
                    e.message(),
                    fisico
                        ? s("Il file %1 ha anche un altro nome (un collegamento fisico): l'archivio non "
                            "viene aperto; copiarlo con un nome nuovo.")
                              .arg(file)
                        : s("Il file %1 è un collegamento simbolico: l'archivio non viene aperto.").arg(file))
                    << caso;
            }
            db::Database::close(s("prova"));
            PROTEGGI_ARCHIVIO(archivio);
            bersagliIntatti(caso);
            QFile::remove(file);
            if (!*suffisso)
                QFile::rename(archivio + s(".vero"), archivio);
        }
    }
    // A pipe in a companion's place is refused too; the archive alone opens.
    ASSERT_EQ(::mkfifo(nome(archivio + s("-journal")).constData(), 0660), 0);
    EXPECT_THROW(db::Database::open(s("prova"), p), db::DbError);
    QFile::remove(archivio + s("-journal"));
    EXPECT_NO_THROW(db::Database::open(s("prova"), p));
    db::Database::close(s("prova"));

    // A file that is no archive is named in Italian, not in SQLite's words.
    ASSERT_TRUE(files::writeFile(archivio, QByteArray(4096, 'x')));
    try {
        db::Database::open(s("prova"), p);
        ADD_FAILURE() << "opened";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.message(), s("Il file %1 non è un archivio del programma o è danneggiato: l'archivio non "
                                 "viene aperto.")
                                   .arg(archivio));
    }
    db::Database::close(s("prova"));
}

// What a reader says of the file, empty when it read it.
struct Lettore {
    const char *caso;
    std::function<QString(const QString &cartella)> nomeFile; // its file in that folder
    QByteArray valido;                                        // a file it reads
    std::function<QString(const QString &file)> leggi;
    QString letto; // what it says of that file
};

template <class F> QString detto(F &&leggi)
{
    try {
        leggi();
        return QString();
    } catch (const std::exception &e) {
        return QString::fromStdString(e.what());
    }
}

const QString kNonLetto = s("non letto");

// In the shared folder every reader refuses a link (symbolic or hard) to a file of the user's,
// a pipe and a device, at once and in Italian; in a folder of the user's own a link to a regular
// file is read.
TEST_F(CartellaCondivisa, ReadersTakeOnlyRegularFilesAndRefuseOthersAtOnce)
{
    // A reader that waits on a pipe would stop the test here: it fails instead of hanging.
    ::alarm(120);
    db::ConnectionParams p;
    p.backend = db::Backend::SQLite;
    p.file = base.filePath(s("letture.db"));
    db::Database &d = db::Database::open(s("letture"), p);
    const QString modello = base.filePath(s("modello.docx"));
    ASSERT_TRUE(zippackage::write(modello, {{s("word/document.xml"), kDocumento}}));
    QByteArray ricevuta = contenuto(s(ZUP_FIXTURES_DIR "/output/notifiche/IT01234567890_11111_RC_001.xml"));
    ASSERT_FALSE(ricevuta.isEmpty());
    const QByteArray logo = contenuto(s(ZUP_FIXTURES_DIR "/report/logo.jpg"));
    const QByteArray foglio = contenuto(s(ZUP_FIXTURES_DIR "/spreadsheet/formule.xlsx"));
    auto inCartella = [](const char *nome) {
        return [nome](const QString &c) { return c + QLatin1Char('/') + s(nome); };
    };

    const std::vector<Lettore> lettori = {
        {"nota di riga", [](const QString &) { return documenti::NoteRighe(s("0000")).nomeFile(2); },
         "consegnare a Mario",
         [](const QString &) { return detto([] { documenti::NoteRighe(s("0000")).leggi(2); }); }},
        {"lista della classe", inCartella("20240057.XML"), "<S_CLASSE/>",
         [&d](const QString &f) { return IMPORTA_CLASSE_XML_FILE(d, f).messaggio; }},
        {"ricevuta SDI", inCartella("IT01234567890_11111_RC_001.xml"), ricevuta,
         [](const QString &f) {
             QStringList righe;
             QString tempo, tipo, esito;
             return detto([&] { LEGGI_RICEVUTA_SDI(f, righe, tempo, tipo, esito); });
         }},
        {"modello di lettera", inCartella("modello.docx"), contenuto(modello),
         [](const QString &f) {
             letters::WordDocument w;
             return w.open(f) ? QString() : w.error();
         }},
        {"documento scambiato", inCartella("00010000001.XML"), "<ALTRO/>",
         [](const QString &f) {
             scambio::EsportazioneDocumenti e;
             return detto([&] { e.IMPORTA_DOCUMENTO(f); });
         },
         s("Il file 00010000001.XML non contiene un documento.")},
        {"logo di una stampa", inCartella("logo.jpg"), logo,
         [](const QString &f) {
             report::Picture p;
             return p.LoadFromFile(f) ? QString() : kNonLetto;
         }},
        {"foto di un articolo", inCartella("foto.jpg"), logo,
         [](const QString &f) {
             QString motivo;
             return jpeg::readPicture(f, &motivo).isNull() ? motivo : QString();
         }},
        {"cartella di lavoro", inCartella("listino.xlsx"), foglio,
         [](const QString &f) {
             spreadsheet::SheetReader r;
             return r.open(f) ? QString() : r.error();
         }},
    };
    const QString vero = privata + s("/valido");
    for (const Lettore &l : lettori) {
        QFile v(vero);
        ASSERT_TRUE(v.open(QIODevice::WriteOnly));
        v.write(l.valido);
        v.close();

        // The user's own folder: a link to a regular file is read.
        IMPOSTAZIONI.SENTIERO_LOG = privata;
        const QString proprio = l.nomeFile(privata);
        collega(proprio, vero);
        EXPECT_EQ(l.leggi(proprio), l.letto) << l.caso;
        ::unlink(nome(proprio).constData());

        // The shared folder: links, a pipe and a device are refused unread, in Italian.
        IMPOSTAZIONI.SENTIERO_LOG = cartella;
        const QString file = l.nomeFile(cartella);
        const struct {
            const char *cosa;
            std::function<void()> metti;
            const char *motivo;
        } speciali[] = {
            {"link", [&] { collega(file, vero); }, "collegamento simbolico"},
            {"hard link", [&] { ASSERT_EQ(::link(nome(vero).constData(), nome(file).constData()), 0); },
             "collegamento fisico"},
            {"pipe", [&] { ASSERT_EQ(::mkfifo(nome(file).constData(), 0660), 0); },
             "non è un file ordinario ma una pipe (FIFO)"},
            {"dispositivo", [&] { collega(file, s("/dev/zero")); }, "collegamento simbolico"},
        };
        for (const auto &sp : speciali) {
            ::unlink(nome(file).constData());
            sp.metti();
            const QString detto = l.leggi(file);
            EXPECT_FALSE(detto.isEmpty()) << l.caso << " " << sp.cosa;
            if (detto != kNonLetto)
                EXPECT_TRUE(detto.contains(s(sp.motivo)))
                    << l.caso << " " << sp.cosa << ": " << detto.toStdString();
        }
        ::unlink(nome(file).constData());
        // A regular file of the shared folder is read.
        QFile::copy(vero, file);
        EXPECT_EQ(l.leggi(file), l.letto) << l.caso;
        QFile::remove(file);
    }
    db::Database::close(s("letture"));
    ::alarm(0);
}

// A photo folder and a log folder that are themselves links, to a folder of the user's and to
// a shared one, still read the regular files in them and write the log.
TEST_F(CartellaCondivisa, FoldersThatAreLinksStillReadTheirFiles)
{
    const QByteArray logo = contenuto(s(ZUP_FIXTURES_DIR "/report/logo.jpg"));
    for (const QString &verso : {privata, cartella}) {
        const QString cartellaLink = base.filePath(s("collegata"));
        collega(cartellaLink, verso);
        IMPOSTAZIONI.LINK_FOTO = cartellaLink;
        IMPOSTAZIONI.SENTIERO_LOG = cartellaLink;
        {
            QFile f(verso + s("/foto.jpg"));
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(logo);
        }
        EXPECT_FALSE(jpeg::readPicture(FILE_FOTO(s("foto.jpg"))).isNull()) << verso.toStdString();
        documenti::NoteRighe note(s("0000"));
        note.scrivi(1, s("consegnare a Mario"));
        EXPECT_EQ(note.leggi(1), s("consegnare a Mario")) << verso.toStdString();
        QStringList memo;
        EXPECT_TRUE(note.LEGGI_NOTA_RIGA_FILE(1, memo)) << verso.toStdString();
        SCRIVI_LOG(s("riga di prova"), s(".log"));
        EXPECT_TRUE(testenv::Ambiente::log(s(".log")).contains(s("riga di prova"))) << verso.toStdString();
        QFile::remove(NOME_FILE_LOG(s(".log"), testenv::kOra));
        note.cancella(1);
        ::unlink(nome(cartellaLink).constData());
    }
}

TEST_F(CartellaCondivisa, ReadersReadNoMoreThanTheirBound)
{
    // A note is far smaller than 1 MB; a bigger file is refused, not read whole.
    const documenti::NoteRighe note(s("0000"));
    QFile f(note.nomeFile(3));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write(QByteArray(3 * 1024 * 1024, 'x'));
    f.close();
    try {
        note.leggi(3);
        ADD_FAILURE() << "read";
    } catch (const std::exception &e) {
        EXPECT_TRUE(QString::fromStdString(e.what()).endsWith(s("supera 1 MB"))) << e.what();
    }
    QByteArray dati;
    ASSERT_TRUE(files::readFile(f.fileName(), 1000, dati));
    EXPECT_EQ(dati.size(), 1001);
    ASSERT_TRUE(files::readFile(f.fileName(), 10 * 1024 * 1024, dati));
    EXPECT_EQ(dati.size(), 3 * 1024 * 1024);
    QString motivo;
    EXPECT_FALSE(files::readFile(cartella + s("/manca"), 10, dati, &motivo));
    EXPECT_EQ(motivo, s("file non trovato"));
}

// A folder whose name holds a "\" (a character of a Linux name) is used as it is written: the
// files land inside it, none in a folder the "\" would make.
TEST_F(CartellaCondivisa, AFolderNamedWithABackslashIsUsedAsWritten)
{
    const QString conBarra = base.filePath(s("ufficio\\cassa"));
    ASSERT_TRUE(QDir().mkpath(conBarra));
    IMPOSTAZIONI.DIR_TRASFERIMENTO = conBarra;
    IMPOSTAZIONI.SENTIERO_LOG = conBarra;
    SCRIVI_SCONTRINO({{1, s("Dizionario"), 12.5, 1}});
    SCRIVI_LOG(s("riga di prova"), s(".log"));
    documenti::RIGA_FILE_LAVORO r;
    r.setArticolo(5);
    documenti::SCRIVI_RECORD_FILE_LAVORO(r, false, s("0003"));
    documenti::NoteRighe(s("0003")).scrivi(1, s("consegnare a Mario"));
    EXPECT_EQ(QDir(conBarra).entryList(QDir::Files, QDir::Name).size(), 4)
        << QDir(conBarra).entryList(QDir::Files).join(s(" ")).toStdString();
    EXPECT_FALSE(QFileInfo::exists(base.filePath(s("ufficio"))));
    EXPECT_TRUE(NOME_FILE_CLASSE_XML(conBarra, 2024, 57).startsWith(conBarra + QLatin1Char('/')));
}

} // namespace
