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
#include "core/services/fiscal_code.h"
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

#include <atomic>
#include <functional>
#include <memory>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <thread>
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
         [this](const QString &f) {
             ZUP_ParametriDB p;
             p.SERVER = s("127.0.0.1");
             p.DATABASE = s("zup");
             // Written in place of the file: the other data sources at the link's target would go.
             EXPECT_FALSE(SCRIVI_ODBC_INI(p, f));
             EXPECT_EQ(
                 ambiente.messaggi->messages.filter(s("Il file %1 non si può scrivere (").arg(f)).size(), 1);
         },
         Esito::Rifiutato},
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

// What is planted at a name at the instant a file is moved or read there.
enum class Piantato { Simbolico, Pendente, Fisico };

const char *nomePiantato(Piantato p)
{
    return p == Piantato::Simbolico ? "link" : p == Piantato::Pendente ? "dangling link" : "hard link";
}

// Every mover of files in a shared folder, with a link, a dangling link or a hard link appearing at
// the new name at the instant of the move: nothing is written through it, the move is refused and
// said once, and no row of the editor takes another row's note.
TEST_F(CartellaCondivisa, NoMoveGoesThroughANameThatAppearsAtItsDestination)
{
    const auto pianta = [&](const QString &file, Piantato p) {
        ::unlink(nome(file).constData());
        if (p == Piantato::Fisico)
            ASSERT_EQ(::link(nome(segreto).constData(), nome(file).constData()), 0);
        else
            collega(file, p == Piantato::Simbolico ? segreto : mancante);
    };
    const auto piantatoAncora = [&](const QString &file, Piantato p, const std::string &caso) {
        struct stat st {
        };
        ASSERT_EQ(::lstat(nome(file).constData(), &st), 0) << caso;
        EXPECT_EQ(S_ISLNK(st.st_mode), p != Piantato::Fisico) << caso;
    };
    const documenti::NoteRighe note(s("0000"));
    for (const Piantato p : {Piantato::Simbolico, Piantato::Pendente, Piantato::Fisico})
        for (const bool senzaRename : {false, true}) {
            // The helper itself, also where the file system has no rename that refuses to replace
            // (a link to the new name, then the old one removed).
            files::setNoReplaceRenameMissing(senzaRename);
            const std::string caso =
                std::string("spostamento (") + nomePiantato(p) + (senzaRename ? ", per collegamento)" : ")");
            const QString da = cartella + s("/da.txt"), a = cartella + s("/a.txt");
            ASSERT_TRUE(files::writeFile(da, "contenuto"));
            files::setMoveHook([&](const QString &, const QString &verso) { pianta(verso, p); });
            QString motivo;
            EXPECT_FALSE(files::move(da, a, &motivo)) << caso;
            files::setMoveHook({});
            EXPECT_EQ(motivo, s("il file esiste già")) << caso;
            EXPECT_EQ(contenuto(da), QByteArray("contenuto")) << caso;
            piantatoAncora(a, p, caso);
            bersagliIntatti(caso);
            ::unlink(nome(a).constData());
            // With nothing at the new name the file moves, itself (the same inode), not a copy.
            struct stat prima {
            }, dopo{};
            ASSERT_EQ(::stat(nome(da).constData(), &prima), 0);
            EXPECT_TRUE(files::move(da, a)) << caso;
            files::setNoReplaceRenameMissing(false);
            EXPECT_FALSE(QFileInfo::exists(da)) << caso;
            ASSERT_EQ(::stat(nome(a).constData(), &dopo), 0) << caso;
            EXPECT_EQ(dopo.st_ino, prima.st_ino) << caso;
            EXPECT_EQ(dopo.st_nlink, 1u) << caso;
            ::unlink(nome(a).constData());
        }
    for (const Piantato p : {Piantato::Simbolico, Piantato::Pendente, Piantato::Fisico}) {
        // The line notes' renumbering after a row deletion, the name appearing at the second of
        // three moves: the first note moved, the two others stay with their rows.
        {
            const std::string caso = std::string("note di riga (") + nomePiantato(p) + ")";
            const QStringList testi{s("uno"), s("due"), s("tre"), s("quattro")};
            for (int r = 1; r <= 4; ++r)
                note.scrivi(r, testi.at(r - 1));
            int mosse = 0;
            files::setMoveHook([&](const QString &, const QString &verso) {
                if (++mosse == 2)
                    pianta(verso, p);
            });
            ambiente.messaggi->messages.clear();
            EXPECT_NO_THROW(note.rigaEliminata(1, 4)) << caso;
            files::setMoveHook({});
            EXPECT_EQ(mosse, 2) << caso;
            EXPECT_EQ(note.leggi(1), s("due")) << caso;
            EXPECT_EQ(note.leggi(2), s("tre")) << caso;
            EXPECT_EQ(note.leggi(3), s("quattro")) << caso;
            QStringList memo;
            EXPECT_TRUE(note.LEGGI_NOTA_RIGA_FILE(3, memo)) << caso;
            EXPECT_EQ(memo, QStringList{s("quattro")}) << caso;
            EXPECT_FALSE(note.esiste(4)) << caso;
            EXPECT_FALSE(QFileInfo::exists(note.nomeFile(3))) << caso;
            ASSERT_EQ(ambiente.messaggi->messages.size(), 1)
                << caso << ambiente.messaggi->messages.join(s("|")).toStdString();
            EXPECT_TRUE(ambiente.messaggi->messages.first().startsWith(
                s("La nota %1 non si può spostare in %2 (il file esiste già)")
                    .arg(note.nomeFile(3), note.nomeFile(2))))
                << caso << ambiente.messaggi->messages.first().toStdString();
            piantatoAncora(note.nomeFile(2), p, caso);
            bersagliIntatti(caso);
            // A note written again for a row goes back to its file.
            note.scrivi(2, s("tre bis"));
            EXPECT_EQ(note.leggi(2), s("tre bis")) << caso;
            note.cancellaTutte();
            for (int r = 1; r <= 4; ++r)
                ::unlink(nome(note.nomeFile(r)).constData());
        }
    }

    // A note that cannot be read when it is kept is said lost, naming its row, once.
    for (int r = 1; r <= 3; ++r)
        note.scrivi(r, s("nota %1").arg(r));
    collega(note.nomeFile(3), segreto);
    files::setMoveHook([&](const QString &, const QString &verso) { collega(verso, mancante); });
    ambiente.messaggi->messages.clear();
    note.rigaEliminata(1, 3);
    files::setMoveHook({});
    EXPECT_EQ(note.leggi(1), s("nota 2"));
    EXPECT_FALSE(note.esiste(2));
    EXPECT_EQ(ambiente.messaggi->messages.filter(s("La nota della riga 2 è andata persa")).size(), 1)
        << ambiente.messaggi->messages.join(s("|")).toStdString();
    bersagliIntatti("nota persa");
    note.cancellaTutte();

    // One smoke round: another thread plants links at the destination while the helper moves.
    std::atomic<bool> fine{false};
    const QString a = cartella + s("/conteso.txt");
    std::thread rivale([&] {
        while (!fine) {
            ::unlink(nome(a).constData());
            ::symlink(nome(mancante).constData(), nome(a).constData());
        }
    });
    for (int i = 0; i < 300; ++i) {
        const QString da = cartella + s("/mosso%1.txt").arg(i);
        ASSERT_TRUE(files::writeFile(da, "contenuto"));
        if (!files::move(da, a)) {
            EXPECT_EQ(contenuto(da), QByteArray("contenuto"));
            ::unlink(nome(da).constData());
        }
    }
    fine = true;
    rivale.join();
    bersagliIntatti("spostamenti contesi");
}

// A name that, between the open and the check, stops naming the file opened (the other name of a
// hard link removed) or gets another name: what was read is dropped, said in Italian.
TEST_F(CartellaCondivisa, AFileRenamedOrLinkedWhileReadIsDropped)
{
    const documenti::NoteRighe note(s("0000"));
    const QString file = note.nomeFile(1);
    const struct {
        const char *caso;
        std::function<void()> pianta, tra;
        const char *motivo;
    } casi[] = {
        {"hard link rimosso",
         [&] { ASSERT_EQ(::link(nome(segreto).constData(), nome(file).constData()), 0); },
         [&] { ::unlink(nome(file).constData()); }, "sostituito"},
        {"hard link aggiunto", [&] { ASSERT_TRUE(files::writeFile(file, "nota")); },
         [&] {
             ::unlink(nome(privata + s("/altro")).constData());
             ::link(nome(file).constData(), nome(privata + s("/altro")).constData());
         },
         "collegamento fisico"},
        {"nome scambiato", [&] { ASSERT_TRUE(files::writeFile(file, "nota")); },
         [&] {
             ::unlink(nome(file).constData());
             files::writeFile(file, "altra");
         },
         "sostituito"},
    };
    for (const auto &c : casi) {
        c.pianta();
        files::setOpenedToReadHook([&](const QString &) { c.tra(); });
        QByteArray dati;
        QString motivo;
        bool rifiutato = false;
        EXPECT_FALSE(files::readFile(file, 1000, dati, &motivo, files::Links::Follow, &rifiutato)) << c.caso;
        EXPECT_TRUE(rifiutato) << c.caso;
        EXPECT_TRUE(dati.isEmpty()) << c.caso;
        EXPECT_TRUE(motivo.contains(s(c.motivo))) << c.caso << ": " << motivo.toStdString();
        // The line note: the row goes on without it, said once.
        c.pianta();
        ambiente.messaggi->messages.clear();
        QStringList memo;
        EXPECT_FALSE(note.LEGGI_NOTA_RIGA_FILE(1, memo)) << c.caso;
        EXPECT_EQ(ambiente.messaggi->messages.filter(s("non viene letta")).size(), 1) << c.caso;
        files::setOpenedToReadHook({});
        bersagliIntatti(c.caso);
        ::unlink(nome(file).constData());
        ::unlink(nome(privata + s("/altro")).constData());
    }
    // Nothing changed meanwhile: read.
    ASSERT_TRUE(files::writeFile(file, "nota"));
    QByteArray dati;
    EXPECT_TRUE(files::readFile(file, 1000, dati));
    EXPECT_EQ(dati, QByteArray("nota"));
}

// The look after the last read, timed exactly: a second name given to the user's own file there
// when the name is looked at, taken away right after (the open found one name), or the name
// given to another file before a worksheet is read. Each reader drops what it read: nothing is
// returned, no row, no letter to merge.
TEST_F(CartellaCondivisa, WhatANameNamesWhenTheReadIsCheckedDecidesForEveryReader)
{
    const QString modello = base.filePath(s("modello.docx"));
    ASSERT_TRUE(zippackage::write(modello, {{s("word/document.xml"), kDocumento}}));
    const QByteArray foglio = contenuto(s(ZUP_FIXTURES_DIR "/spreadsheet/formule.xlsx"));
    const QString mio = privata + s("/mio");
    QString file;
    const auto lega = [&] { ::link(nome(mio).constData(), nome(file).constData()); };
    const auto togli = [&] { ::unlink(nome(file).constData()); };
    const auto scambia = [&] {
        togli();
        lega();
    };
    const auto leggiFoglio = [](const QString &f) {
        spreadsheet::SheetReader r;
        if (!r.open(f))
            return r.error();
        spreadsheet::Sheet foglio;
        const bool letto = r.read(r.sheetNames().value(0), foglio);
        return letto || !foglio.rows.isEmpty() ? QString() : r.error();
    };
    const struct {
        const char *caso;
        const char *nomeFile;
        QByteArray valido;
        bool legato;   // the name is a second name of the user's file, gone at the open
        int controllo; // the look (1: the first) before which the name changes
        std::function<void()> prima;
        std::function<QString(const QString &)> leggi;
        const char *motivo;
    } casi[] = {
        {"lettura", "nota.txt", "riservato", true, 1, lega,
         [](const QString &f) {
             QByteArray dati;
             QString motivo;
             return files::readFile(f, 1000, dati, &motivo) || !dati.isEmpty() ? QString() : motivo;
         },
         "collegamento fisico"},
        {"modello di lettera", "modello.docx", contenuto(modello), true, 1, lega,
         [](const QString &f) {
             letters::WordDocument w;
             return w.open(f) ? QString() : w.error();
         },
         "collegamento fisico"},
        {"cartella di lavoro", "listino.xlsx", foglio, true, 1, lega, leggiFoglio, "collegamento fisico"},
        {"foglio letto dopo l'apertura", "listino.xlsx", foglio, false, 2, scambia, leggiFoglio,
         "sostituito"},
    };
    for (const auto &c : casi) {
        ASSERT_TRUE(files::writeFile(mio, c.valido, nullptr, files::Access::Owner));
        file = cartella + QLatin1Char('/') + s(c.nomeFile);
        if (c.legato)
            lega();
        else
            ASSERT_TRUE(files::writeFile(file, c.valido));
        int controlli = 0;
        files::setOpenedToReadHook([&](const QString &) {
            if (c.legato)
                togli();
        });
        files::setReadCheckHook([&](const QString &, bool guardato) {
            if (!guardato && ++controlli == c.controllo)
                c.prima();
            else if (guardato && controlli == c.controllo)
                togli();
        });
        const QString detto = c.leggi(file);
        files::setOpenedToReadHook({});
        files::setReadCheckHook({});
        EXPECT_TRUE(detto.contains(s(c.motivo))) << c.caso << ": " << detto.toStdString();
        togli();

        // Nothing changes: read.
        ASSERT_TRUE(files::writeFile(file, c.valido));
        EXPECT_EQ(c.leggi(file), QString()) << c.caso;
        togli();
    }
}

// The municipalities file and the editor's work file far over their bound (3 GB, sparse): refused
// in Italian under an address-space cap of a quarter of a gigabyte over what the process holds.
TEST_F(CartellaCondivisa, OversizedMunicipalitiesAndWorkFilesAreRefusedWithinTheMemoryCap)
{
    const auto enorme = [](const QString &file) {
        QFile f(file);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        ASSERT_TRUE(f.resize(3LL * 1024 * 1024 * 1024));
    };
    const QString comuni = cartella + s("/COMUNI.txt");
    enorme(comuni);
    const QString lavoro = documenti::NOME_FILE_LAVORO(s("0005"));
    enorme(lavoro);
    const struct {
        const char *caso;
        std::function<QString()> leggi;
        QString atteso;
    } casi[] = {
        {"comuni", [&] { return detto([&] { CERCA_CODICE_CATASTALE(s("ROMA"), s("RM"), cartella); }); },
         s("Il file %1 supera 16 MB: non è un elenco dei comuni.").arg(comuni)},
        {"file di lavoro",
         [&] {
             ambiente.messaggi->messages.clear();
             const QList<documenti::RIGA_FILE_LAVORO> righe = documenti::LEGGI_FILE_LAVORO(s("0005"));
             documenti::RIGA_FILE_LAVORO r;
             r.setArticolo(5);
             documenti::AGGIORNA_RECORD_FILE_LAVORO({r}, s("0005"));
             return righe.isEmpty() ? ambiente.messaggi->messages.join(s("|")) : s("letto");
         },
         s("Il file di lavoro %1 supera 16 MB: il documento prosegue senza file di lavoro.").arg(lavoro)},
    };
    for (const auto &c : casi) {
        std::fflush(nullptr);
        const pid_t figlio = ::fork();
        ASSERT_GE(figlio, 0);
        if (figlio == 0) {
            // The process's own size now, plus 256 MB.
            QFile statm(s("/proc/self/statm"));
            statm.open(QIODevice::ReadOnly);
            const qint64 pagine = statm.readAll().split(' ').value(0).toLongLong();
            const rlimit limite{rlim_t(pagine * ::sysconf(_SC_PAGESIZE) + 256LL * 1024 * 1024),
                                rlim_t(pagine * ::sysconf(_SC_PAGESIZE) + 256LL * 1024 * 1024)};
            ::setrlimit(RLIMIT_AS, &limite);
            int esito = 3;
            try {
                esito = c.leggi() == c.atteso ? 0 : 1;
            } catch (const std::bad_alloc &) {
                esito = 2;
            }
            ::_exit(esito);
        }
        int stato = 0;
        ASSERT_EQ(::waitpid(figlio, &stato, 0), figlio);
        ASSERT_TRUE(WIFEXITED(stato)) << c.caso;
        EXPECT_EQ(WEXITSTATUS(stato), 0) << c.caso << " (1: another message, 2: bad_alloc)";
    }
    // The same in this process, for the message itself.
    for (const auto &c : casi)
        EXPECT_EQ(c.leggi(), c.atteso) << c.caso;
}

} // namespace
