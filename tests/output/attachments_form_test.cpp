// Linked files: the list of one object chosen by its keys, new rows with the keys, saves and
// deletions of rows without a primary key on every backend, the 255-character link; the form
// opened from a card and for an account (also through the account browser's command), PDF and
// XML links with their viewer and signing steps, and the "STATO F.E." tab reading receipts.

#include "output/attachments.h"
#include "output/forms/attachments_form.h"
#include "output/register.h"

#include "core/base/local_paths.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/loaders_accounts.h"
#include "core/records/records.h"
#include "core/shell/commands.h"
#include "masterdata/account_browser.h"
#include "platform/registry/registry.h"

#include "support/document_builder.h"
#include "support/form_windows.h"
#include "support/test_main_forms.h"
#include "support/upgraded_archive.h"

#include <QApplication>
#include <QDir>
#include <QFile>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QSqlQuery>
#include <QSqlRecord>
#include <QTabWidget>
#include <QTableView>
#include <QTcpServer>
#include <QTemporaryDir>
#include <QTimer>
#include <QToolButton>
#include <gtest/gtest.h>

namespace
{

// Fixture for each backend, on a fresh copy of the upgraded archive. Global settings, registry
// file and notifier are replaced and restored in TearDown. The seed is five linked-file rows: two
// for document 93 on card 7, one for document 94 on card 8, one for account 50 alone and one for
// account 51 with article 12. Account 50 thus owns four of them.
class Allegati : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        // Tests change IMPOSTAZIONI (the label printer, for one), so the whole struct is kept here
        // and put back in TearDown.
        salvate = IMPOSTAZIONI;
        archivio = testdb::UpgradedArchive::copyFor(GetParam());
        // The registry file lives in the temporary folder, so the path map written by one test
        // stays out of the user's registry.
        Registry::setCurrentUserFile(cartella.filePath(QStringLiteral("registry.ini")));
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.SENTIERO_LOG = cartella.path();
        IMPOSTAZIONI.PA_DOCUMENTI_IN = cartella.filePath(QStringLiteral("IN"));
        // The receipt tests write their notices into IN/BACKUP, so the folder must exist before
        // any form reads it.
        QDir(cartella.path()).mkpath(QStringLiteral("IN/BACKUP"));
        auto n = std::make_unique<RecordingNotifier>();
        // The notifier is owned by IMPOSTA_NOTIFICA once moved; this pointer stays valid until
        // TearDown sets the notifier to null.
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        // No viewer is started: each launch is recorded as "program arguments" and reported as
        // successful, and tests compare avvii with strings such as "AcroRd32.exe /doc/bolla.pdf".
        IMPOSTA_AVVIO_VISUALIZZATORE([this](const QString &programma, const QStringList &argomenti) {
            avvii << programma + QLatin1Char(' ') + argomenti.join(QLatin1Char(' '));
            return true;
        });
        // Document type 1 is deleted before the insert, so the insert cannot collide with a row
        // the archive copy may already hold.
        esegui({"DELETE FROM TB_TIPIDOC WHERE CODICE = 1",
                "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE) VALUES (1, 'Fattura')",
                "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, SDI_PA) VALUES (50, 'C', 'COMUNE DI "
                "PROVA', 1)",
                "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, SDI_PA) VALUES (51, 'F', 'EDITORE "
                "SRL', 0)"});
        // Document 93 for account 50, number 12 of 15/09/2026, with no lines; its type, number and
        // date make up the text "Fattura, n° 12 del 15/09/2026" expected by the tests.
        provadoc::scriviDocumento(
            archivio->db(), {.anagrafica = 50, .data = QDate(2026, 9, 15), .numero = QStringLiteral("12")},
            {}, 93);
        collega(93, 7, 50, 0, "C:\\FE\\IT01234567890_00012.xml", "Generata fattura P.A.");
        collega(93, 7, 50, 0, "/doc/bolla.pdf", nullptr);
        collega(94, 8, 50, 0, "/doc/altra.pdf", "Altra fattura");
        collega(0, 0, 50, 0, "/doc/contratto.pdf", nullptr);
        collega(0, 0, 51, 12, "/doc/scheda.pdf", nullptr);
        // Setup messages are dropped, so every test sees only its own.
        messaggi->messages.clear();
    }
    // Hooks are cleared and the archive is released before the notifier is removed and the
    // settings restored.
    void TearDown() override
    {
        IMPOSTA_AVVIO_VISUALIZZATORE(nullptr);
        TFRM_ELENCO_DOCUMENTI_ESTERNI::IMPOSTA_SCELTA_FILE(nullptr);
        TFRM_ELENCO_DOCUMENTI_ESTERNI::IMPOSTA_RICERCA_ANAGRAFICA(nullptr);
        archivio.reset();
        IMPOSTA_NOTIFICA(nullptr);
        IMPOSTAZIONI = salvate;
    }

    // Statements run one after another; their results are not checked.
    void esegui(std::initializer_list<const char *> istruzioni)
    {
        for (const char *i : istruzioni)
            archivio->db().exec(QString::fromUtf8(i));
    }
    // COD_PRIMANOTA is always 0. A null description binds an empty QVariant, so DESCRIZIONE stays
    // NULL.
    void collega(int documento, int schedario, int anagrafica, int articolo, const char *link,
                 const char *descrizione)
    {
        archivio->db().exec(
            QStringLiteral("INSERT INTO TB_DOCUMENTI_COLLEGATI (COD_DOCUMENTO, COD_SCHEDARIO, "
                           "COD_ANAGRAFICA, COD_PRIMANOTA, COD_ARTICOLO, LINK_DOCUMENTO, DESCRIZIONE) "
                           "VALUES (:D, :S, :A, 0, :R, :L, :T)"),
            {{QStringLiteral("D"), documento},
             {QStringLiteral("S"), schedario},
             {QStringLiteral("A"), anagrafica},
             {QStringLiteral("R"), articolo},
             {QStringLiteral("L"), QString::fromUtf8(link)},
             {QStringLiteral("T"), descrizione ? QVariant(QString::fromUtf8(descrizione)) : QVariant()}});
    }
    // Each result row becomes its fields joined by '|', e.g. "93|7|50|0|0", so a whole row can be
    // compared as one string. A NULL field reads as an empty string.
    QStringList righe(const QString &sql)
    {
        QStringList r;
        QSqlQuery q(archivio->db().sql());
        EXPECT_TRUE(q.exec(sql)) << sql.toStdString();
        while (q.next()) {
            QStringList campi;
            for (int i = 0; i < q.record().count(); ++i)
                campi << q.value(i).toString();
            r << campi.join(QLatin1Char('|'));
        }
        return r;
    }
    // Walks the query from First to Eof and leaves the cursor past the last row; callers that need
    // a row must Locate it afterwards.
    static QStringList colonna(db::Query &q, const char *campo)
    {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QLatin1String(campo)).AsString();
        return r;
    }
    // Creates any missing parent folders under the temporary folder, writes the data ("<x/>"
    // unless given) and returns the full path.
    QString file(const QString &nome, const QByteArray &dati = "<x/>")
    {
        const QString percorso = cartella.filePath(nome);
        QDir().mkpath(QFileInfo(percorso).path());
        QFile f(percorso);
        EXPECT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dati);
        return percorso;
    }
    // Reads the sample notice of the given kind from the fixtures; a missing sample fails the test
    // and yields an empty array.
    static QByteArray campione(const char *tipo)
    {
        QFile f(QStringLiteral(ZUP_FIXTURES_DIR "/output/notifiche/IT01234567890_11111_%1_001.xml")
                    .arg(QLatin1String(tipo)));
        EXPECT_TRUE(f.open(QIODevice::ReadOnly));
        return f.readAll().replace("IT01234567890_11111", "IT01234567890_00012"); // names the fixture invoice
    }

    // Settings in force before SetUp, put back by TearDown.
    ZUP_Setting salvate;
    // Temporary folder for the registry, log, IN and FE files; it is removed with the fixture.
    QTemporaryDir cartella;
    std::unique_ptr<testdb::TestDatabase> archivio;
    // Not owned: points into the notifier handed to IMPOSTA_NOTIFICA.
    RecordingNotifier *messaggi = nullptr;
    // One entry per viewer launch, filled by the hook installed in SetUp.
    QStringList avvii;
};

// Message expected whenever a link longer than 255 characters is refused, from the list and from
// the form alike.
const QString kLinkTroppoLungo =
    QStringLiteral("Il valore del campo Link e nome file del documento collegato non "
                   "è valido: al massimo 255 caratteri.");

} // namespace

TEST_P(Allegati, CardListsItsFilesAndNewRowsTakeItsKeys)
{
    ElencoDocumentiEsterni elenco;
    elenco.COD_DOCUMENTO = 93;
    elenco.COD_SCHEDARIO = 7;
    elenco.COD_ANAGRAFICA = 50;
    // Document, card and account are all set, and the card key wins: both rows of document 93 on
    // card 7 are listed.
    EXPECT_EQ(elenco.APRI(), ElencoDocumentiEsterni::Chiave::Schedario);
    db::Query &q = elenco.Q_ELENCO_DOCUMENTI;
    EXPECT_EQ(colonna(q, "LINK_DOCUMENTO"), (QStringList{QStringLiteral("/doc/bolla.pdf"),
                                                         QStringLiteral("C:\\FE\\IT01234567890_00012.xml")}));
    EXPECT_EQ(colonna(q, "ST_DESCRIZIONE"), QStringList(2, QStringLiteral("Fattura, n° 12 del 15/09/2026")));

    // A new row takes the list's keys: document 93, card 7, account 50, with prima nota and
    // article 0.
    elenco.NUOVA();
    ASSERT_TRUE(elenco.SALVA({{QStringLiteral("DESCRIZIONE"), QStringLiteral("Bolla firmata")},
                              {QStringLiteral("LINK_DOCUMENTO"), QStringLiteral("/doc/firmata.pdf")}}));
    EXPECT_EQ(righe(QStringLiteral(
                  "SELECT COD_DOCUMENTO, COD_SCHEDARIO, COD_ANAGRAFICA, COD_PRIMANOTA, COD_ARTICOLO "
                  "FROM TB_DOCUMENTI_COLLEGATI WHERE LINK_DOCUMENTO = '/doc/firmata.pdf'")),
              QStringList{QStringLiteral("93|7|50|0|0")});

    // an edit and a deletion touch their own row only, in a table without a key
    ASSERT_TRUE(q.Locate({QStringLiteral("LINK_DOCUMENTO")}, {QStringLiteral("/doc/bolla.pdf")}));
    ASSERT_TRUE(elenco.SALVA({{QStringLiteral("IDENTIFICATIVOSDI"), QStringLiteral("111")}}));
    EXPECT_EQ(righe(QStringLiteral(
                  "SELECT LINK_DOCUMENTO FROM TB_DOCUMENTI_COLLEGATI WHERE IDENTIFICATIVOSDI = '111'")),
              QStringList{QStringLiteral("/doc/bolla.pdf")});
    ASSERT_TRUE(q.Locate({QStringLiteral("LINK_DOCUMENTO")}, {QStringLiteral("/doc/firmata.pdf")}));
    // Deletes the located new row, so the count goes back to the five seeded rows.
    elenco.ELIMINA();
    EXPECT_EQ(archivio->db().scalar(QStringLiteral("SELECT COUNT(*) FROM TB_DOCUMENTI_COLLEGATI")).toInt(),
              5);
}

// The key comes from which codes are non-zero, with prima nota above card, card above document and
// document above account. With only an article, the list also takes the account of that article's
// row.
TEST_P(Allegati, KeysChooseTheRows)
{
    const struct {
        int primaNota, schedario, documento, articolo, anagrafica;
        ElencoDocumentiEsterni::Chiave chiave;
        int righe;
        int anagraficaDopo;
    } casi[] = {
        {0, 0, 0, 0, 50, ElencoDocumentiEsterni::Chiave::Anagrafica, 4, 50}, // whatever the other keys
        {0, 0, 93, 0, 50, ElencoDocumentiEsterni::Chiave::Documento, 2, 50},
        {0, 8, 93, 0, 50, ElencoDocumentiEsterni::Chiave::Schedario, 1, 50},
        {3, 7, 93, 0, 50, ElencoDocumentiEsterni::Chiave::PrimaNota, 0, 50},
        {0, 0, 0, 12, 0, ElencoDocumentiEsterni::Chiave::Articolo, 1, 51}, // the account of its row
        {0, 0, 0, 0, 0, ElencoDocumentiEsterni::Chiave::Nessuna, 0, 0},
    };
    // The number of rows serves as the trace label, so cases with the same count print the same
    // label.
    for (const auto &c : casi) {
        SCOPED_TRACE(c.righe);
        ElencoDocumentiEsterni elenco;
        elenco.COD_PRIMANOTA = c.primaNota;
        elenco.COD_SCHEDARIO = c.schedario;
        elenco.COD_DOCUMENTO = c.documento;
        elenco.COD_ARTICOLO = c.articolo;
        elenco.COD_ANAGRAFICA = c.anagrafica;
        EXPECT_EQ(elenco.APRI(), c.chiave);
        EXPECT_EQ(elenco.Q_ELENCO_DOCUMENTI.RecordCount(), c.righe);
        EXPECT_EQ(elenco.COD_ANAGRAFICA, c.anagraficaDopo);
    }
}

TEST_P(Allegati, LinkOf255CharactersIsKeptWholeALongerOneRefused)
{
    ElencoDocumentiEsterni elenco;
    elenco.COD_ANAGRAFICA = 51;
    elenco.APRI();
    // 5 characters of "/doc/", 246 of 'a' and 4 of ".pdf" make exactly 255; adding 'x' gives 256.
    const QString lungo = QStringLiteral("/doc/") + QString(246, QLatin1Char('a')) + QStringLiteral(".pdf");
    ASSERT_EQ(lungo.size(), 255);
    // A refused attach leaves the list out of edit mode, while the refused save further down keeps
    // it in edit mode so the link can be corrected.
    EXPECT_FALSE(elenco.ALLEGA(lungo + QLatin1Char('x')));
    EXPECT_EQ(messaggi->messages, QStringList{kLinkTroppoLungo});
    EXPECT_FALSE(elenco.IN_MODIFICA());
    ASSERT_TRUE(elenco.ALLEGA(lungo));
    EXPECT_FALSE(elenco.SALVA({{QStringLiteral("LINK_DOCUMENTO"), lungo + QLatin1Char('x')}}));
    EXPECT_TRUE(elenco.IN_MODIFICA());
    ASSERT_TRUE(elenco.SALVA({{QStringLiteral("LINK_DOCUMENTO"), lungo}}));
    EXPECT_EQ(
        righe(QStringLiteral("SELECT LINK_DOCUMENTO FROM TB_DOCUMENTI_COLLEGATI WHERE COD_ANAGRAFICA = 51")),
        QStringList{lungo});
}

INSTANTIATE_TEST_SUITE_P(Backend, Allegati, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

// The viewer and the picture index follow the extension whatever its case (A.PDF as a.pdf). An
// unknown extension or an empty link gives no program and -1.
TEST(AllegatiVisualizzatori, ProgramAndPictureByKind)
{
    const struct {
        const char *link, *programma;
        int glifo;
    } casi[] = {
        {"C:\\Doc\\a.pdf", "AcroRd32.exe", 36},
        {"/doc/A.PDF", "AcroRd32.exe", 36},
        {"/doc/conti.xls", "Excel.exe", 38},
        {"/doc/conti.xlsx", "Excel.exe", 38},
        {"/doc/lettera.doc", "WinWord.exe", 42},
        {"/fe/IT01234567890_00012.xml", "NotePad.exe", 60},
        {"/doc/foto.jpg", "", -1},
        {"", "", -1},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.link);
        EXPECT_EQ(VISUALIZZATORE_FILE(QLatin1String(c.link)), QLatin1String(c.programma));
        EXPECT_EQ(GLIFO_TIPO_FILE(QLatin1String(c.link)), c.glifo);
    }
}

// Same fixture for the form tests, instantiated for SQLite alone.
class FormAllegati : public Allegati
{
};

TEST_P(FormAllegati, OpenedFromACardAndForAnAccount)
{
    {
        TFRM_ELENCO_DOCUMENTI_ESTERNI form;
        form.COD_DOCUMENTO = 93;
        form.COD_SCHEDARIO = 7;
        form.ANAGRAFICA.CODICE = 50;
        form.show();
        // The card key applies here too, so the grid shows the two rows of document 93 on card 7.
        EXPECT_EQ(w<QTableView>(form, "DBGrid1")->model()->rowCount(), 2);
        EXPECT_EQ(form.windowTitle().trimmed().toStdString(), "Elenco documenti : COMUNE DI PROVA");
        EXPECT_TRUE(w<QWidget>(form, "P_ANAGRAFICA")->isVisible());
        EXPECT_TRUE(w<QWidget>(form, "P_DOCUMENTO")->isVisible());
        EXPECT_EQ(w<QLabel>(form, "LBL_DOCUMENTO")->text(), QStringLiteral("Fattura, n° 12 del 15/09/2026"));
        EXPECT_FALSE(w<QPushButton>(form, "SB_ETICHETTA")->isVisible()); // no label printer

        // a new row: description typed, file chosen, saved with the card's keys
        TFRM_ELENCO_DOCUMENTI_ESTERNI::IMPOSTA_SCELTA_FILE(
            [](QWidget *, const QString &) { return QStringLiteral("/doc/ricevuta.pdf"); });
        // The file chooser hook set above supplies the path, so no dialog opens.
        w<QPushButton>(form, "SB_NUOVA")->click();
        w<QLineEdit>(form, "E_DESCRIZIONE")->setText(QStringLiteral("Ricevuta"));
        // setText does not emit textEdited, which Qt only sends for user edits, so the signal is
        // raised by hand for the form to see a typed description.
        emit w<QLineEdit>(form, "E_DESCRIZIONE")->textEdited(QStringLiteral("Ricevuta"));
        w<QPushButton>(form, "SB_ALLEGA")->click();
        EXPECT_EQ(w<QLineEdit>(form, "E_LINK_DOCUMENTO")->text(), QStringLiteral("/doc/ricevuta.pdf"));
        EXPECT_EQ(w<QLineEdit>(form, "E_DESCRIZIONE")->text(), QStringLiteral("Ricevuta"));
        w<QPushButton>(form, "SB_SALVA")->click();
        EXPECT_EQ(
            righe(QStringLiteral("SELECT COD_DOCUMENTO, COD_SCHEDARIO, COD_ANAGRAFICA, DESCRIZIONE FROM "
                                 "TB_DOCUMENTI_COLLEGATI WHERE LINK_DOCUMENTO = '/doc/ricevuta.pdf'")),
            QStringList{QStringLiteral("93|7|50|Ricevuta")});
        // The grid picks up the saved row: 2 rows become 3.
        EXPECT_EQ(w<QTableView>(form, "DBGrid1")->model()->rowCount(), 3);
        EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'\n').toStdString();
    }

    // the account browser's command: document and card 0, the chosen account
    REGISTRA_FINESTRE_USCITA();
    ASSERT_TRUE(COMANDO_DISPONIBILE(ComandiAnagrafica::DOCUMENTI_ALLEGATI));
    // The account browser's command works on the current account, here account 50.
    CARICA_ANAGRAFICA_DA_DATABASE(50, true, ANAGRAFICA_CORRENTE);
    int righeMostrate = -1;
    QString titolo;
    // The window runs modal: read and closed as soon as it is shown (any other modal window fails
    // the test and is closed).
    EXPECT_TRUE(suModale<TFRM_ELENCO_DOCUMENTI_ESTERNI>(
        [] { EXPECT_TRUE(ESEGUI_COMANDO(ComandiAnagrafica::DOCUMENTI_ALLEGATI)); },
        [&](TFRM_ELENCO_DOCUMENTI_ESTERNI *f) {
            righeMostrate = w<QTableView>(*f, "DBGrid1")->model()->rowCount();
            titolo = f->windowTitle();
        }));
    // Five rows: the four seeded rows of account 50 and the ricevuta row saved above with account
    // 50.
    EXPECT_EQ(righeMostrate, 5);
    EXPECT_EQ(titolo.trimmed().toStdString(), "Elenco documenti : COMUNE DI PROVA");
    // Registers an empty handler for the command once the test is done with it.
    REGISTRA_COMANDO(ComandiAnagrafica::DOCUMENTI_ALLEGATI, {});
}

// Closing with a typed description asks once. Salva saves and closes, NonSalvare drops the text
// and closes, and Annulla keeps the form open with the text still in the field.
TEST_P(FormAllegati, ClosedWithADescriptionTypedAsksBeforeDroppingIt)
{
    using S = Notifier::Salvataggio;
    const struct {
        S risposta;
        const char *descrizione;
        bool chiusa;
    } casi[] = {{S::Salva, "Bolla firmata", true}, {S::NonSalvare, "", true}, {S::Annulla, "", false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(int(c.risposta));
        // Each case starts from a NULL description, since the Salva case writes one; NULL reads
        // back as the empty string expected by the other cases.
        esegui(
            {"UPDATE TB_DOCUMENTI_COLLEGATI SET DESCRIZIONE = NULL WHERE LINK_DOCUMENTO = '/doc/bolla.pdf'"});
        TFRM_ELENCO_DOCUMENTI_ESTERNI form;
        form.COD_DOCUMENTO = 93;
        form.COD_SCHEDARIO = 7;
        form.ANAGRAFICA.CODICE = 50;
        form.show();
        auto *griglia = w<QTableView>(form, "DBGrid1");
        // The row order of the grid is not assumed: rows are walked until the link field shows
        // bolla.pdf.
        for (int r = 0; r < griglia->model()->rowCount(); ++r) {
            griglia->setCurrentIndex(griglia->model()->index(r, 0));
            if (w<QLineEdit>(form, "E_LINK_DOCUMENTO")->text() == QStringLiteral("/doc/bolla.pdf"))
                break;
        }
        ASSERT_EQ(w<QLineEdit>(form, "E_LINK_DOCUMENTO")->text(), QStringLiteral("/doc/bolla.pdf"));
        auto *descrizione = w<QLineEdit>(form, "E_DESCRIZIONE");
        descrizione->setText(QStringLiteral("Bolla firmata"));
        emit descrizione->textEdited(descrizione->text());
        messaggi->messages.clear();
        messaggi->saveAnswers = {c.risposta};
        w<QPushButton>(form, "CHIUDI")->click();
        EXPECT_EQ(messaggi->messages, QStringList{kSalvareModifiche});
        EXPECT_EQ(form.isVisible(), !c.chiusa);
        EXPECT_EQ(
            righe(QStringLiteral("SELECT DESCRIZIONE FROM TB_DOCUMENTI_COLLEGATI WHERE LINK_DOCUMENTO = "
                                 "'/doc/bolla.pdf'")),
            QStringList{QLatin1String(c.descrizione)});
        if (!c.chiusa)
            EXPECT_EQ(descrizione->text(), QStringLiteral("Bolla firmata"));
    }
}

TEST_P(FormAllegati, PdfAndXmlLinksWithTheirViewerAndSigningSteps)
{
    const QString fattura = file(QStringLiteral("FE/IT01234567890_00012.xml"));
    // Only the real invoice file and a PDF remain linked, both to document 93.
    esegui({"DELETE FROM TB_DOCUMENTI_COLLEGATI"});
    collega(93, 0, 50, 0, fattura.toUtf8().constData(), nullptr);
    collega(93, 0, 50, 0, "/doc/bolla.pdf", nullptr);

    // After Locate, DS_DOCUMENTIDataChange is called so the panels follow the located row.
    const auto mostra = [&](const QString &link, TFRM_ELENCO_DOCUMENTI_ESTERNI &form) {
        form.COD_DOCUMENTO = 93;
        form.ANAGRAFICA.CODICE = 50;
        form.show();
        ASSERT_TRUE(form.ELENCO().Q_ELENCO_DOCUMENTI.Locate({QStringLiteral("LINK_DOCUMENTO")}, {link}));
        form.DS_DOCUMENTIDataChange();
    };
    {
        TFRM_ELENCO_DOCUMENTI_ESTERNI form;
        mostra(QStringLiteral("/doc/bolla.pdf"), form);
        EXPECT_TRUE(w<QToolButton>(form, "TIPO_FILE_APRI")->isVisible());
        EXPECT_FALSE(w<QWidget>(form, "PANNELLO_PA")->isVisible());
        w<QToolButton>(form, "TIPO_FILE_APRI")->click();
        // The PDF goes to its viewer with the link as the only argument, and the e-invoice panel
        // stays hidden.
        EXPECT_EQ(avvii, QStringList{QStringLiteral("AcroRd32.exe /doc/bolla.pdf")});
    }
    {
        TFRM_ELENCO_DOCUMENTI_ESTERNI form;
        mostra(fattura, form);
        EXPECT_TRUE(w<QWidget>(form, "PANNELLO_PA")->isVisible());
        // With only the plain XML present, step 1 is on and step 2 is off; step 2 follows the .P7M
        // copy, as the following blocks show.
        EXPECT_TRUE(w<QLabel>(form, "PA_PASSO_01")->isEnabled());
        EXPECT_FALSE(w<QLabel>(form, "PA_PASSO_02")->isEnabled());
        w<QToolButton>(form, "TIPO_FILE_APRI")->click();
        EXPECT_EQ(avvii.last(), QStringLiteral("NotePad.exe ") + fattura);
        // The double click shows the file name alone, without its folder.
        form.Label6DblClick();
        EXPECT_EQ(w<QLabel>(form, "Label6")->text(), QStringLiteral("IT01234567890_00012.xml"));
    }
    // the signed copy, whatever the case of its extension
    file(QStringLiteral("FE/IT01234567890_00012.xml.P7M"));
    {
        TFRM_ELENCO_DOCUMENTI_ESTERNI form;
        mostra(fattura, form);
        EXPECT_TRUE(w<QLabel>(form, "PA_PASSO_01")->isEnabled());
        EXPECT_TRUE(w<QLabel>(form, "PA_PASSO_02")->isEnabled());
    }
    // the signed copy alone
    QFile::remove(fattura);
    {
        TFRM_ELENCO_DOCUMENTI_ESTERNI form;
        mostra(fattura, form);
        EXPECT_TRUE(w<QWidget>(form, "PANNELLO_PA")->isVisible());
        EXPECT_FALSE(w<QLabel>(form, "PA_PASSO_01")->isEnabled());
        EXPECT_TRUE(w<QLabel>(form, "PA_PASSO_02")->isEnabled());
    }
}

TEST_P(FormAllegati, PathOver255CharactersIsRefused)
{
    // "/doc/", 300 characters and ".pdf" make 309, well over 255.
    const QString lungo = QStringLiteral("/doc/") + QString(300, QLatin1Char('b')) + QStringLiteral(".pdf");
    TFRM_ELENCO_DOCUMENTI_ESTERNI::IMPOSTA_SCELTA_FILE([&](QWidget *, const QString &) { return lungo; });
    TFRM_ELENCO_DOCUMENTI_ESTERNI form;
    form.ANAGRAFICA.CODICE = 51;
    form.show();
    const QString prima = w<QLineEdit>(form, "E_LINK_DOCUMENTO")->text();
    w<QPushButton>(form, "SB_ALLEGA")->click();
    EXPECT_EQ(messaggi->messages, QStringList{kLinkTroppoLungo});
    // The refused path never reaches the field, which keeps its earlier text.
    EXPECT_EQ(w<QLineEdit>(form, "E_LINK_DOCUMENTO")->text(), prima);
    EXPECT_EQ(w<QLineEdit>(form, "E_LINK_DOCUMENTO")->maxLength(), 255); // typing stops at the column's size
    // Saving afterwards writes nothing: account 51 still has only its seeded link.
    w<QPushButton>(form, "SB_SALVA")->click();
    EXPECT_EQ(
        righe(QStringLiteral("SELECT LINK_DOCUMENTO FROM TB_DOCUMENTI_COLLEGATI WHERE COD_ANAGRAFICA = 51")),
        QStringList{QStringLiteral("/doc/scheda.pdf")});
}

TEST_P(FormAllegati, StatoFeListsAndReadsTheReceiptsOfALowerCaseLink)
{
    esegui({"DELETE FROM TB_DOCUMENTI_COLLEGATI"});
    // The link is lower case but the notices are upper case, and they are still matched to it.
    collega(93, 0, 50, 0, "C:\\FE\\it01234567890_00012.xml", nullptr);
    collega(93, 0, 50, 0, "/doc/bolla.pdf", nullptr);
    file(QStringLiteral("IN/BACKUP/IT01234567890_00012_RC_001.xml"), campione("RC"));
    file(QStringLiteral("IN/BACKUP/IT01234567890_00012_NS_001.XML"), campione("NS"));
    file(QStringLiteral("IN/BACKUP/IT01234567890_00012_DT_001.xml"), campione("DT"));
    // The notice of invoice 00013 must not be listed.
    file(QStringLiteral("IN/BACKUP/IT01234567890_00013_RC_001.xml"), campione("RC"));

    TFRM_ELENCO_DOCUMENTI_ESTERNI form;
    form.COD_DOCUMENTO = 93;
    form.ANAGRAFICA.CODICE = 50;
    form.show();
    w<QTabWidget>(form, "PageControl1")->setCurrentIndex(1);
    auto *ricevute = w<QListWidget>(form, "ELENCO_RISPOSTE");
    // Three notices of invoice 00012 are listed, in the order DT, NS, RC; the NS file's upper-case
    // extension does not hide it.
    ASSERT_EQ(ricevute->count(), 3);
    EXPECT_EQ(ricevute->item(0)->text(), QStringLiteral("IT01234567890_00012_DT_001.xml"));
    EXPECT_EQ(ricevute->item(2)->text(), QStringLiteral("IT01234567890_00012_RC_001.xml"));
    // The hidden file list holds all four files of the folder, including the one of invoice 00013.
    EXPECT_EQ(w<QListWidget>(form, "FLB_FILES")->count(), 4);
    EXPECT_FALSE(w<QListWidget>(form, "FLB_FILES")->isVisible());

    // The RC notice reads as three lines, starting with the time of receipt.
    ricevute->setCurrentRow(2);
    const QStringList cronologia = w<QPlainTextEdit>(form, "MESSAGGI")->toPlainText().split(u'\n');
    ASSERT_EQ(cronologia.size(), 3);
    EXPECT_EQ(cronologia[0], QStringLiteral("DataOraRicezione : 06/06/2013 12:00:00"));
    EXPECT_TRUE(cronologia[2].startsWith(QLatin1String("[01]RicevutaConsegna : ")))
        << cronologia[2].toStdString();
    ricevute->setCurrentRow(1);
    EXPECT_TRUE(
        w<QPlainTextEdit>(form, "MESSAGGI")->toPlainText().startsWith(QLatin1String("CODICE : 00100")));
    EXPECT_TRUE(messaggi->messages.isEmpty());

    // without a document code the tab stays empty
    TFRM_ELENCO_DOCUMENTI_ESTERNI perAnagrafica;
    perAnagrafica.ANAGRAFICA.CODICE = 50;
    perAnagrafica.show();
    w<QTabWidget>(perAnagrafica, "PageControl1")->setCurrentIndex(1);
    EXPECT_EQ(w<QListWidget>(perAnagrafica, "ELENCO_RISPOSTE")->count(), 0);
}

// A notice that asks for an outside entity, and a cut one: the reader's error is shown in the tab
// and as a message, nothing is fetched.
TEST_P(FormAllegati, StatoFeShowsTheReadersErrorAndFetchesNothing)
{
    // A local server that nothing should contact; a connection to it would mean the reader fetched
    // the declared entity.
    QTcpServer server;
    ASSERT_TRUE(server.listen(QHostAddress::LocalHost));
    esegui({"DELETE FROM TB_DOCUMENTI_COLLEGATI"});
    collega(93, 0, 50, 0, "/fe/IT01234567890_00012.xml", nullptr);
    file(QStringLiteral("IN/BACKUP/IT01234567890_00012_NE_001.xml"),
         QStringLiteral(
             "<?xml version=\"1.0\"?>\n<!DOCTYPE n [<!ENTITY e SYSTEM \"http://127.0.0.1:%1/e\">]>\n"
             "<types:NotificaEsito><EsitoCommittente><Esito>&e;</Esito></EsitoCommittente>"
             "</types:NotificaEsito>\n")
             .arg(server.serverPort())
             .toUtf8());
    const QByteArray rc = campione("RC");
    // The RC sample with its last 40 bytes cut off, so its XML is incomplete.
    file(QStringLiteral("IN/BACKUP/IT01234567890_00012_RC_001.xml"), rc.left(rc.size() - 40));

    TFRM_ELENCO_DOCUMENTI_ESTERNI form;
    form.COD_DOCUMENTO = 93;
    form.show();
    w<QTabWidget>(form, "PageControl1")->setCurrentIndex(1);
    auto *ricevute = w<QListWidget>(form, "ELENCO_RISPOSTE");
    ASSERT_EQ(ricevute->count(), 2);
    // For both notices, the tab starts with "ERRORE : " and ends with the same text as the single
    // message shown.
    for (int i = 0; i < 2; ++i) {
        messaggi->messages.clear();
        ricevute->setCurrentRow(i);
        const QString cronologia = w<QPlainTextEdit>(form, "MESSAGGI")->toPlainText();
        EXPECT_TRUE(cronologia.startsWith(QLatin1String("ERRORE : "))) << cronologia.toStdString();
        ASSERT_EQ(messaggi->messages.size(), 1);
        EXPECT_TRUE(cronologia.endsWith(messaggi->messages.first()));
    }
    // Pending events run first, so any fetch started by the reader would be seen as a connection
    // within the 100 ms wait.
    QCoreApplication::processEvents();
    EXPECT_FALSE(server.waitForNewConnection(100));
}

TEST_P(FormAllegati, DeliveryCommandsOfTheLink)
{
    esegui({"DELETE FROM TB_DOCUMENTI_COLLEGATI"});
    const QString fattura = file(QStringLiteral("FE/IT01234567890_00012.xml"));
    collega(93, 0, 50, 0, fattura.toUtf8().constData(), nullptr);
    file(QStringLiteral("IN/BACKUP/IT01234567890_00012_RC_001.xml"), campione("RC"));
    file(QStringLiteral("IN/BACKUP/IT01234567890_00012_NE_001.xml"), campione("NE"));
    // A copy in FE/BACKUP with its modification time set to 16/09/2026 08:00; Label11 reads that
    // date from it.
    QFile fuori(file(QStringLiteral("FE/BACKUP/IT01234567890_00012.xml")));
    ASSERT_TRUE(fuori.open(QIODevice::ReadWrite));
    fuori.setFileTime(QDateTime(QDate(2026, 9, 16), QTime(8, 0)), QFileDevice::FileModificationTime);
    fuori.close();

    TFRM_ELENCO_DOCUMENTI_ESTERNI form;
    form.COD_DOCUMENTO = 93;
    form.ANAGRAFICA.CODICE = 50; // a public body
    form.show();
    // With both RC and NE notices present, the delivery is reported as completed.
    form.Label9Click();
    EXPECT_EQ(messaggi->messages, QStringList{QStringLiteral("Processo di consegna completato")});
    // The backup path comes back as a message, and the link field keeps the original file.
    form.Label10DblClick();
    EXPECT_EQ(messaggi->messages.last(),
              cartella.filePath(QStringLiteral("FE/BACKUP/IT01234567890_00012.xml")));
    EXPECT_EQ(w<QLineEdit>(form, "E_LINK_DOCUMENTO")->text(), fattura);
    form.Label11DblClick();
    EXPECT_EQ(w<QLabel>(form, "Label12")->text(), QStringLiteral("- 16/09/2026 (IT01234567890_00012.xml)"));

    // With the NE notice and the backup copy gone, Label9 reports nothing and Label11 reports the
    // file as not found.
    QFile::remove(cartella.filePath(QStringLiteral("IN/BACKUP/IT01234567890_00012_NE_001.xml")));
    QFile::remove(cartella.filePath(QStringLiteral("FE/BACKUP/IT01234567890_00012.xml")));
    messaggi->messages.clear();
    form.Label9Click();
    EXPECT_TRUE(messaggi->messages.isEmpty());
    form.Label11DblClick();
    EXPECT_EQ(w<QLabel>(form, "Label12")->text(), QStringLiteral("- File non Trovato "));
}

TEST_P(FormAllegati, LabelButtonOnlyWithALabelPrinter)
{
    // The default settings of the fixture hide the button (see the first form test); setting
    // STAMPANTE_ETICHETTE to "0" shows it.
    IMPOSTAZIONI.STAMPANTE_ETICHETTE = QStringLiteral("0");
    TFRM_ELENCO_DOCUMENTI_ESTERNI form;
    form.COD_DOCUMENTO = 93;
    form.show();
    EXPECT_TRUE(w<QPushButton>(form, "SB_ETICHETTA")->isVisible());
}

TEST_P(FormAllegati, AccountChosenBySearchGoesIntoTheRow)
{
    // The search hook gets the text typed in E_NOMINATIVO and answers with account 51, standing
    // for the user's choice.
    TFRM_ELENCO_DOCUMENTI_ESTERNI::IMPOSTA_RICERCA_ANAGRAFICA(
        [](QWidget *, const QString &testo, SCH_ANAGRAFICA &scelta) {
            EXPECT_EQ(testo, QStringLiteral("EDI"));
            CARICA_ANAGRAFICA_DA_DATABASE(51, false, scelta);
            return true;
        });
    TFRM_ELENCO_DOCUMENTI_ESTERNI form;
    form.COD_DOCUMENTO = 94;
    form.show();
    w<QLineEdit>(form, "E_NOMINATIVO")->setText(QStringLiteral("EDI"));
    w<QToolButton>(form, "SB_CERCA_ANAGR")->click();
    EXPECT_EQ(w<QLineEdit>(form, "E_NOMINATIVO")->text().trimmed(), QStringLiteral("EDITORE SRL"));
    // The row of document 94, seeded for account 50, is saved with account 51.
    w<QPushButton>(form, "SB_SALVA")->click();
    EXPECT_EQ(
        righe(QStringLiteral("SELECT COD_ANAGRAFICA FROM TB_DOCUMENTI_COLLEGATI WHERE COD_DOCUMENTO = 94")),
        QStringList{QStringLiteral("51")});
}

// A link never reaches the viewer as an option, nor opens a file outside its mapped folder.
TEST_P(FormAllegati, LinksReachTheViewerAsFilesInsideTheirFolder)
{
    // The Windows folder C:\Archivio is mapped to the temporary "archivio" folder.
    SCRIVI_REGISTRO(RegKeys::Cliente, CHIAVE_MAPPA_PERCORSI, REG_TESTO,
                    QStringLiteral("C:\\Archivio=") + cartella.filePath(QStringLiteral("archivio")));
    const QString documenti = file(QStringLiteral("archivio/Documenti/Bolla.pdf"));
    // "-dump.pdf" reaches the viewer as an absolute path under the current folder, never as a
    // leading-dash argument. The mapped path matches the real file whatever its case. Too many
    // ".." are refused as leaving the drive, and one ".." leaves the mapped folder, so it has no
    // local match.
    const struct {
        const char *link;
        QString avvio; // empty: no viewer started
        QString messaggio;
    } casi[] = {
        {"-dump.pdf",
         QStringLiteral("AcroRd32.exe ") + QDir::current().absoluteFilePath(QStringLiteral("-dump.pdf")),
         {}},
        {"C:\\ARCHIVIO\\documenti\\bolla.PDF", QStringLiteral("AcroRd32.exe ") + documenti, {}},
        {"C:\\Archivio\\..\\..\\..\\..\\etc\\passwd.xml",
         {},
         QStringLiteral("Il percorso C:\\Archivio\\..\\..\\..\\..\\etc\\passwd.xml non è valido: risale "
                        "oltre la sua unità.")},
        {"C:\\Archivio\\..\\etc\\passwd.xml",
         {},
         QStringLiteral("Il percorso C:\\Archivio\\..\\etc\\passwd.xml non corrisponde a nessuna cartella "
                        "locale: impostare la corrispondenza dei percorsi Windows.")},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.link);
        avvii.clear();
        messaggi->messages.clear();
        // The result is true only when a viewer was started, and each refusal gives exactly one
        // message.
        EXPECT_EQ(APRI_FILE_COLLEGATO(QString::fromUtf8(c.link)), !c.avvio.isEmpty());
        EXPECT_EQ(avvii, c.avvio.isEmpty() ? QStringList() : QStringList{c.avvio});
        EXPECT_EQ(messaggi->messages, c.messaggio.isEmpty() ? QStringList() : QStringList{c.messaggio});
    }
}

// The form tests run on SQLite alone.
INSTANTIATE_TEST_SUITE_P(Backend, FormAllegati, ::testing::Values(db::Backend::SQLite),
                         testdb::BackendName());
