// A new user's first hour, as the README's first steps tell it: the program started as
// scripts/run starts it on a machine without settings, the login, then the menus and windows
// alone up to a customer's invoice, its PDF and its electronic invoice, which the exchange
// system's checks accept. With ZUP_PRIMI_PASSI set to a folder, each step's window is saved
// there as a picture (scripts/screenshots).

#include "accounts/forms/accounting_card_form.h"
#include "accounts/forms/ledger_form.h"
#include "app/startup.h"
#include "core/admin/forms/company_card.h"
#include "core/admin/forms/company_list.h"
#include "core/admin/forms/settings_dialogs_general.h"
#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/session/data_module.h"
#include "core/shell/login.h"
#include "core/shell/main_window.h"
#include "documents/forms/document_editor_form.h"
#include "documents/forms/line_grid.h"
#include "documents/forms/type_chooser_form.h"
#include "masterdata/forms/account_browser_form.h"
#include "masterdata/forms/account_card.h"
#include "masterdata/forms/admin_tables.h"
#include "masterdata/forms/table_page.h"
#include "output/forms/einvoice_form.h"
#include "platform/db/database.h"
#include "platform/registry/registry.h"
#include "platform/report/preview.h"

#include "output/sdi_check.h"
#include "support/form_windows.h"
#include "support/grid_typing.h"
#include "support/program_walk.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"
#include "support/text.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDir>
#include <QFile>
#include <QFileDialog>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QMenu>
#include <QMenuBar>
#include <QPointer>
#include <QPushButton>
#include <QRegularExpression>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTest>

namespace
{

using namespace percorso;

// The picture of a step's window, when asked for.
void foto(QWidget *finestra, const char *nome)
{
    // No folder in ZUP_PRIMI_PASSI, or no window, means no picture and no check, so an ordinary
    // run of the test saves nothing.
    const QString cartella = qEnvironmentVariable("ZUP_PRIMI_PASSI");
    if (cartella.isEmpty() || !finestra)
        return;
    // Events still queued, such as a resize or a tab just chosen, are handled first so the grabbed
    // picture shows the step as it now stands.
    QCoreApplication::processEvents();
    // The whole top-level window is grabbed, not just the given widget, so a page inside a dialog
    // gives the entire dialog; the file is the step's name plus ".png", and a failed save fails
    // the check with that name.
    EXPECT_TRUE(finestra->window()->grab().save(
        QDir(cartella).filePath(QString::fromUtf8(nome) + QStringLiteral(".png"))))
        << nome;
}

// The sole script line that gives a new machine its archive and installation code.
QString codiceDiScriptsRun()
{
    // The script is found from the fixtures folder, two levels up, so the test reads the same
    // scripts/run a user starts.
    QFile script(QStringLiteral(ZUP_FIXTURES_DIR "/../../scripts/run"));
    EXPECT_TRUE(script.open(QIODevice::ReadOnly));
    // Matches a line like set -- "$DATA/archivio.db" 42: the escaped dollar and dot stand for
    // themselves, and the digits after the archive path are captured, here "42".
    const QRegularExpression riga(QStringLiteral(R"(set -- "\$DATA/archivio\.db" (\d+))"));
    const QRegularExpressionMatch m = riga.match(QString::fromUtf8(script.readAll()));
    // With no match, captured(1) is an empty string, which the test's first assertion then stops
    // on.
    EXPECT_TRUE(m.hasMatch());
    return m.captured(1);
}

// Each test gets a fresh temporary home, a default settings object and a recording notifier, and
// TearDown undoes them in order.
class PrimiPassi : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // An invalid temporary folder means none of the paths below can be made, so nothing
        // further runs.
        ASSERT_TRUE(casa.isValid());
        // A machine without settings: its own home, no settings file.
        qputenv("HOME", casa.path().toLocal8Bit());
        // Config and data folders are placed inside the temporary home, so step 1's data folder
        // (.local/share/zup-prenotazioni) lies under it and disappears with it.
        qputenv("XDG_CONFIG_HOME", casa.filePath(QStringLiteral(".config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", casa.filePath(QStringLiteral(".local/share")).toLocal8Bit());
        // The registry is pointed at a file under the temporary home instead of one named by the
        // environment of the run.
        qunsetenv("ZUP_REGISTRY_FILE");
        Registry::setCurrentUserFile(casa.filePath(QStringLiteral(".config/zup-prenotazioni/registry.ini")));
        // Settings are reset to a default-constructed ZUP_Setting so nothing set by an earlier
        // test carries over.
        IMPOSTAZIONI = ZUP_Setting();
        PREPARA_PROGRAMMA();
        // The program's message boxes, answered by the test ("Sì" to every question).
        auto n = std::make_unique<RecordingNotifier>();
        // The raw pointer is taken before ownership moves to IMPOSTA_NOTIFICA; it stays valid
        // until TearDown installs nullptr.
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
    }
    void TearDown() override
    {
        // Every document editor still open in the main window's MDI area gets CONTATORE_CHIUSURA
        // set to 1 before the main window is deleted.
        if (FRM_MAIN) {
            for (QMdiSubWindow *f : FRM_MAIN->findChildren<QMdiSubWindow *>())
                if (auto *doc = qobject_cast<TFRM_001_DOCUMENTO *>(f->widget()))
                    doc->CONTATORE_CHIUSURA = 1;
        }
        // The QPointer is null if the login window already went away, and deleting null does
        // nothing.
        delete login.data();
        // Global pointers are cleared after deletion so a later test never sees a dangling main
        // window or data module.
        delete FRM_MAIN;
        FRM_MAIN = nullptr;
        delete Accesso_dati;
        Accesso_dati = nullptr;
        // The named connection is closed after the windows that use it are gone, so the next test
        // opens its own archive.
        db::Database::close(QStringLiteral("ARCHIVIO_DATI"));
        // The notifier is removed last, so messages raised while windows close still reach the
        // recorder.
        IMPOSTA_NOTIFICA(nullptr);
    }

    // Used only in failure output, to show every message the program gave.
    QString elenco() const { return messaggi->messages.join(QStringLiteral(" | ")); }
    // Reads one value from the archive of the data module; usable only after the login has created
    // Accesso_dati.
    QVariant valore(const QString &sql) { return Accesso_dati->Archivio().scalar(sql); }

    // Lives as long as the fixture; QTemporaryDir removes the folder and all it holds when
    // destroyed.
    QTemporaryDir casa;
    RecordingNotifier *messaggi = nullptr;
    // Guarded pointer: becomes null if the login window deletes itself after a successful login.
    QPointer<TFRM_LOGINT> login;
};

TEST_F(PrimiPassi, FromTheProgramsStartToACustomersElectronicInvoice)
{
    // 1. scripts/run on a machine without settings: a new archive in the data folder, the
    // installation code of the script.
    const QString codice = codiceDiScriptsRun();
    // An empty code means the script line was not found, and every later step would start from a
    // wrong archive.
    ASSERT_FALSE(codice.isEmpty());
    const QString dati = casa.filePath(QStringLiteral(".local/share/zup-prenotazioni"));
    ASSERT_TRUE(QDir().mkpath(dati));
    // Same file name the script passes as "$DATA/archivio.db", so the login creates the archive
    // where a real start would.
    const QString archivio = QDir(dati).filePath(QStringLiteral("archivio.db"));
    // The main window exists before the login, which is given the archive path and the
    // installation code as the script gives them.
    FRM_MAIN = new TFRM_MAIN;
    FRM_LOGINT = new TFRM_LOGINT({archivio, codice});
    login = FRM_LOGINT;
    login->show();

    // 2. user admin, password admin; the first start makes the archive.
    QTest::keyClicks(figlio<QLineEdit>(login, "E_LOGIN"), s("admin"));
    QTest::keyClicks(figlio<QLineEdit>(login, "Edit_PASSWORD"), s("admin"));
    foto(login, "01-login");
    // Return in the password field submits the login; a hidden main window afterwards means the
    // start failed, and the messages say why.
    QTest::keyClick(figlio<QLineEdit>(login, "Edit_PASSWORD"), Qt::Key_Return);
    ASSERT_TRUE(FRM_MAIN->isVisible()) << elenco().toStdString();
    EXPECT_TRUE(QFile::exists(archivio));
    // The first start's only message; the list is cleared so every later step checks its own
    // messages from empty.
    EXPECT_EQ(messaggi->messages, QStringList{s("Termine Elaborazione")});
    messaggi->messages.clear();
    // The 1280-pixel width is what step 8's layout check measures against.
    FRM_MAIN->resize(1280, 800);
    foto(FRM_MAIN, "02-finestra-principale");

    // 3. what the first start filled: the payment terms of the e-invoice methods among them
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PAGAMENTI WHERE PAGA_DESCR = 'bonifico' AND "
                       "SDI_MODALITAPAGAMENTO = 'MP05'"))
                  .toInt(),
              1);

    // 4. a payment term of the shop's own: its kind, then the term and its instalment
    EXPECT_TRUE(suModale<TFRM_TABELLE_A>(
        [&] { voce(s("Tabelle"), s("Tabelle Amministrative"))->trigger(); },
        [&](TFRM_TABELLE_A *d) {
            TFRM_TABELLE_A &tabelle = *d;
            auto *pagine = figlio<QTabWidget>(&tabelle, "PageControl1");
            // Gives a column's editor as a line edit, used only for columns whose editor is one.
            const auto testo = [](TablePage *p, const char *colonna) {
                return static_cast<QLineEdit *>(p->EDITORE(QString::fromUtf8(colonna)));
            };
            scegliScheda(pagine, s("Tipo pagamenti"));
            auto *tipi = qobject_cast<TablePage *>(pagine->currentWidget());
            ASSERT_NE(tipi, nullptr);
            figlio<QPushButton>(tipi, "SB_NUOVO")->click();
            digita(testo(tipi, "TIPO_SCADENZA"), s("Bonifico bancario"));
            foto(&tabelle, "03-tipo-pagamenti");
            // The kind is saved before the Pagamenti page is opened, because the new term then
            // picks "Bonifico bancario" from the kinds combo.
            figlio<QPushButton>(tipi, "SB_SALVA")->click();

            scegliScheda(pagine, s("Pagamenti"));
            auto *termini = qobject_cast<TablePage *>(pagine->currentWidget());
            ASSERT_NE(termini, nullptr);
            figlio<QPushButton>(termini, "SB_NUOVO")->click();
            digita(testo(termini, "PAGA_DESCR"), s("Bonifico 30 gg data fattura"));
            digita(testo(termini, "TIPOSCADENZA"), s("DF"));
            scegli(static_cast<QComboBox *>(termini->EDITORE(s("COD_TIPOSCADENZA"))), s("Bonifico bancario"));
            digita(testo(termini, "SDI_MODALITAPAGAMENTO"), s("MP05"));
            // The term must be saved before DETTAGLIO, the instalment page of the current term, is
            // used; the 30-day instalment belongs to it.
            figlio<QPushButton>(termini, "SB_SALVA")->click();
            TablePage *giorni = termini->DETTAGLIO();
            ASSERT_NE(giorni, nullptr);
            figlio<QPushButton>(giorni, "SB_NUOVO")->click();
            digita(testo(giorni, "GIORNI"), s("30"));
            figlio<QPushButton>(giorni, "SB_SALVA")->click();
            foto(&tabelle, "04-nuovo-pagamento");
        }))
        << "Tabelle Amministrative";
    EXPECT_TRUE(messaggi->messages.isEmpty()) << elenco().toStdString();
    // One instalment row of 30 days joined to the new term proves the kind, term and detail saves
    // all reached the archive.
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_PAGAGIORNI G INNER JOIN TB_PAGAMENTI P ON P.CODICE = "
                 "G.COD_PAGAMENTO WHERE P.PAGA_DESCR = 'Bonifico 30 gg data fattura' AND G.GIORNI = 30"))
            .toInt(),
        1);

    // 5. the company: "Scheda ditta", its data, "Salva", Esc, "Seleziona"
    EXPECT_TRUE(suModale<TFRM_ELENCODITTE>(
        [&] { voce(s("File"), s("Dati anagrafici DITTA"))->trigger(); },
        [&](TFRM_ELENCODITTE *d) {
            // Inside this lambda the name elenco is the company list dialog and hides the
            // fixture's elenco() message join.
            TFRM_ELENCODITTE &elenco = *d;
            EXPECT_TRUE(suModale<TFRM_DITTA>(
                [&] { figlio<QPushButton>(&elenco, "SB_SCHEDA")->click(); },
                [&](TFRM_DITTA *d) {
                    TFRM_DITTA &scheda = *d;
                    digita(figlio<QLineEdit>(&scheda, "E_RAGSOC"), s("Libreria Esempio srl"));
                    digita(figlio<QLineEdit>(&scheda, "E_FISC_VIA"), s("Via Roma"));
                    digita(figlio<QLineEdit>(&scheda, "E_FISC_NCIV"), s("1"));
                    digita(figlio<QLineEdit>(&scheda, "E_FISC_LOCALITA"), s("Treviso"));
                    digita(figlio<QLineEdit>(&scheda, "E_FISC_PROV"), s("TV"));
                    digita(figlio<QLineEdit>(&scheda, "E_FISC_CAP"), s("31100"));
                    digita(figlio<QLineEdit>(&scheda, "E_PIVA"), s("01234560157"));
                    scegli(figlio<QComboBox>(&scheda, "CB_REGIMEFISCALE"), s("Ordinario"));
                    foto(&scheda, "05-dati-ditta");
                    figlio<QPushButton>(&scheda, "SB_SALVA")->click();
                    // Escape closes the company card after its save, bringing back the list, where
                    // Seleziona then closes the list too.
                    QTest::keyClick(&scheda, Qt::Key_Escape);
                }))
                << "Scheda ditta";
            figlio<QPushButton>(&elenco, "SB_SELEZIONA")->click();
            EXPECT_FALSE(elenco.isVisible());
        }))
        << "Dati anagrafici DITTA";
    EXPECT_TRUE(messaggi->messages.isEmpty()) << elenco().toStdString();
    // No WHERE clause: the scalar is the first row's PIVA, which is the company just saved in a
    // new archive.
    EXPECT_EQ(valore(s("SELECT PIVA FROM TB_DITTA")).toString(), s("01234560157"));

    // 6. the folder of the electronic invoices
    const QString fatture = casa.filePath(QStringLiteral("Fatture elettroniche"));
    // The folder must already exist, since the options only record its path.
    ASSERT_TRUE(QDir().mkpath(fatture));
    EXPECT_TRUE(suModale<TFRM_CONFGENERALE>(
        [&] { voce(s("File"), s("Opzioni"))->trigger(); },
        [&](TFRM_CONFGENERALE *d) {
            TFRM_CONFGENERALE &opzioni = *d;
            scegliScheda(figlio<QTabWidget>(&opzioni, "PageControl1"), s("4. Stampe e Documenti"));
            digita(figlio<QLineEdit>(&opzioni, "E_PA_DOCUMENTI"), fatture);
            foto(&opzioni, "06-opzioni-cartella-fatture");
            // Applying stores the folder that step 9's export writes into.
            figlio<QPushButton>(&opzioni, "SB_APPLICA")->click();
        }))
        << "Opzioni";
    EXPECT_TRUE(messaggi->messages.isEmpty()) << elenco().toStdString();

    // 7. a customer: the customers' window finds none and offers a new one
    EXPECT_TRUE(suModale<TFRM_SCHEDA_002>(
        [&] { voce(s("Archivi"), s("Gestione prenotazioni multiple"))->trigger(); },
        [&](TFRM_SCHEDA_002 *d) {
            // The question asked on opening, answered "Sì" by the recorder, is what brings up this
            // new customer card.
            TFRM_SCHEDA_002 &scheda = *d;
            auto *pagine = figlio<QTabWidget>(&scheda, "PageControl1");
            scegli(figlio<QComboBox>(&scheda, "CB_SUBCATEGCLI"), s("PRIVATI"));
            digita(figlio<QLineEdit>(&scheda, "RAGSOC"), s("Cartoleria Rossi srl"));
            digita(figlio<QLineEdit>(&scheda, "PIVA_NAZIONE"), s("IT"));
            digita(figlio<QLineEdit>(&scheda, "PIVA"), s("07654320022"));
            digita(figlio<QLineEdit>(&scheda, "SDI_CODICEDESTINATARIO"), s("ABC1234"));
            foto(&scheda, "07-scheda-cliente");
            scegliScheda(pagine, s("2 Indirizzo FISCALE"));
            scegli(figlio<QComboBox>(&scheda, "FISC_PROV"), s("TV"));
            auto *localita = figlio<QComboBox>(&scheda, "DBLC_LOCALITA");
            // The locality combo gets focus first, as a user's click would give it, before its
            // item is picked.
            localita->setFocus();
            scegli(localita, s("Treviso"));
            digita(figlio<QLineEdit>(&scheda, "FISC_VIA"), s("Via dei Servi"));
            digita(figlio<QLineEdit>(&scheda, "FISC_NCIV"), s("5"));
            digita(figlio<QLineEdit>(&scheda, "CAP"), s("31100"));
            foto(&scheda, "08-scheda-cliente-indirizzo");
            scegliScheda(pagine, s("4 Altri dati amministrativi"));
            scegli(figlio<QComboBox>(&scheda, "CONDIZ_PAGA"), s("Bonifico 30 gg data fattura"));
            figlio<QPushButton>(&scheda, "SB_SALVA")->click();
            QTest::keyClick(&scheda, Qt::Key_Escape);
        }))
        << "Scheda ANAGRAFICA";
    // The only message of the step is that question, which the recorder answered with "Sì".
    EXPECT_EQ(messaggi->messages,
              QStringList{s("Nessuna anagrafica \"Clienti\" trovata: vuoi inserirne una nuova ?")});
    messaggi->messages.clear();
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE COD_TIPO = 'C' AND RAGSOC = 'Cartoleria "
                       "Rossi srl' AND PIVA = '07654320022' AND SDI_CODICEDESTINATARIO = 'ABC1234' AND "
                       "FISC_PROV = 'TV' "
                       "AND FISC_LOCALITA = 'Treviso' AND CAP = '31100'"))
                  .toInt(),
              1);
    // The customers' window stays in the main window after the card closes, and later steps start
    // from it.
    auto *clienti = FRM_MAIN->findChild<TFRM_ANAGRAFICA *>();
    ASSERT_NE(clienti, nullptr);
    // An empty category clears the filter, so Trova lists every account; exactly one row means
    // only the new customer exists.
    figlio<QComboBox>(clienti, "CB_CATEGORIA")->setCurrentText(QString());
    figlio<QPushButton>(clienti, "SB_TROVA")->click();
    auto *righe = figlio<QTableView>(clienti, "DBG_ANAGRAFICHE");
    ASSERT_EQ(righe->model()->rowCount(), 1);
    foto(FRM_MAIN, "09-clienti");

    // 8. the invoice: "Nuovo Documento", "Fattura", "Conferma", a line of its own, "Salva"
    righe->setCurrentIndex(righe->model()->index(0, 0));
    EXPECT_TRUE(
        suModale<TFRM_SELEZIONEDOC>([&] { figlio<QPushButton>(clienti, "SB_NUOVO_DOCUMENTO")->click(); },
                                    [&](TFRM_SELEZIONEDOC *scelta) {
                                        scegliTipoDocumento(scelta, s("Fattura"));
                                        foto(scelta, "10-scelta-documento");
                                        figlio<QPushButton>(scelta, "BottoneConferma")->click();
                                    }))
        << "scelta del documento";
    auto *fattura = FRM_MAIN->findChild<TFRM_001_DOCUMENTO *>();
    ASSERT_NE(fattura, nullptr) << elenco().toStdString();
    {
        // on a 1280-pixel screen the editor fits beside the side bar, nothing cut at its right
        const QWidget *area = FRM_MAIN->findChild<QMdiArea *>()->viewport();
        // The subwindow's width minus the editor's is the frame the MDI area adds around it.
        const int cornice = fattura->parentWidget()->width() - fattura->width();
        // With the main window 1280 wide and a viewport of, say, 1000, the side bar takes 280, so
        // the editor's minimum width plus its frame must be at most 1000.
        EXPECT_LE(fattura->minimumSizeHint().width() + cornice, 1280 - (FRM_MAIN->width() - area->width()));
        EXPECT_LE(fattura->parentWidget()->geometry().right(), area->width());
    }
    // Line without article: 2 at 30 with 22% VAT.
    rigaSenzaArticolo(fattura, s("Risme carta A4"), s("2"), s("30"), s("22"));
    foto(FRM_MAIN, "11-riga-fattura");
    const documenti::RigaGriglia &riga = fattura->documento().righe().value(0);
    EXPECT_EQ(riga.quantita, 2);
    EXPECT_EQ(riga.prezzo, 30);
    EXPECT_EQ(riga.aliquota, 22);
    // 2 × 30 = 60, plus 22% = 13.20, gives 73.20, shown with a decimal comma.
    EXPECT_EQ(figlio<QLabel>(fattura, "LBL_TOTALE")->text(), s("73,20"));
    const QString pdf = casa.filePath(QStringLiteral("fattura.pdf"));
    EXPECT_TRUE(suModale<report::PreviewWindow>(
        [&] { QTest::mouseClick(figlio<QPushButton>(fattura, "BT_SALVA"), Qt::LeftButton); },
        [&](report::PreviewWindow *d) {
            report::PreviewWindow &anteprima = *d;
            foto(&anteprima, "12-anteprima-fattura");
            EXPECT_TRUE(
                suModale<QFileDialog>([&] { figlio<QPushButton>(&anteprima, "PB_SALVA_PDF")->click(); },
                                      [&](QFileDialog *d) {
                                          QFileDialog &scelta = *d;
                                          auto *nome = figlio<QLineEdit>(&scelta, "fileNameEdit");
                                          ASSERT_NE(nome, nullptr);
                                          // The name edit of the widget-based file dialog takes
                                          // the full path, and Return accepts it.
                                          nome->setText(pdf);
                                          QTest::keyClick(nome, Qt::Key_Return);
                                      }))
                << "Salva PDF";
        }))
        << "anteprima della fattura";
    QFile stampa(pdf);
    ASSERT_TRUE(stampa.open(QIODevice::ReadOnly)) << elenco().toStdString();
    // A written PDF starts with the five bytes "%PDF-".
    EXPECT_TRUE(stampa.read(5) == "%PDF-");
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_TIPO = 1")).toInt(), 1);
    EXPECT_TRUE(messaggi->messages.isEmpty()) << elenco().toStdString();
    // the term's one instalment for the whole amount
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE IMPORTO = 73.2")).toInt(), 1);

    // 9. "Fatture/Movimenti", the invoice, "Esporta F.E."
    messaggi->messages.clear();
    EXPECT_TRUE(suModale<TFRM_FATTMOVIMENTI>(
        [&] { figlio<QPushButton>(clienti, "SB_FATTURE")->click(); },
        [&](TFRM_FATTMOVIMENTI *d) {
            TFRM_FATTMOVIMENTI &schedario = *d;
            auto *movimenti = figlio<QTableView>(&schedario, "DBG_SCHEDARIO");
            ASSERT_GE(movimenti->model()->rowCount(), 1);
            // Column 1 of the first row is the cell the double-click below is sent for.
            const QModelIndex prima = movimenti->model()->index(0, 1);
            movimenti->setCurrentIndex(prima);
            foto(&schedario, "13-fatture-movimenti");
            EXPECT_TRUE(suModale<TFRM_SCHEDA_003>(
                [&] { emit movimenti->doubleClicked(prima); },
                [&](TFRM_SCHEDA_003 *d) {
                    TFRM_SCHEDA_003 &scheda = *d;
                    foto(&scheda, "14-scheda-contabile");
                    // the window writes the file as it opens and says what it wrote
                    EXPECT_TRUE(suModale<TFRM_MODULO_PA>(
                        [&] { figlio<QPushButton>(&scheda, "SB_ESPORTA_PA")->click(); },
                        [&](TFRM_MODULO_PA *d) {
                            TFRM_MODULO_PA &fe = *d;
                            // Pending events are handled so the window finishes what it does on
                            // opening before the picture is taken.
                            QCoreApplication::processEvents();
                            foto(&fe, "15-fattura-elettronica");
                        }))
                        << "Esporta F.E.";
                }))
                << "scheda contabile";
        }))
        << "Fatture/Movimenti";
    // Exactly one XML in the folder chosen in step 6 shows the export wrote one file and wrote it
    // there.
    const QStringList scritte = QDir(fatture).entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_EQ(scritte.size(), 1) << elenco().toStdString();
    // The name starts with IT, the company VAT number from step 5 and an underscore.
    EXPECT_TRUE(scritte[0].startsWith(s("IT01234560157_"))) << scritte[0].toStdString();
    // Without python3 the exchange checks cannot run; the checks above this line still count.
    if (!sdi::disponibile())
        GTEST_SKIP() << "python3 non c'è: controllo dello SDI non eseguito";
    const QString file = QDir(fatture).filePath(scritte[0]);
    // An empty list means the checks found no error in the written file.
    EXPECT_EQ(sdi::errori(file), QStringList());
}

// Every service between the layers is installed by the program's own start; one missing stops it,
// and the user is told which.
TEST_F(PrimiPassi, TheStartChecksEveryServiceBetweenTheLayers)
{
    // The fixture's start already installed every service, so none is missing and the check passes
    // silently.
    EXPECT_EQ(SERVIZI_MANCANTI(), QStringList());
    EXPECT_TRUE(SERVIZI_PRONTI());
    EXPECT_TRUE(messaggi->messages.isEmpty()) << elenco().toStdString();

    // The service contabilizzaComeNuovo is replaced by null through senza, so the check must now
    // fail.
    ServizioSostituito<void(int, int)> senza(SERVIZI().contabilizzaComeNuovo, nullptr);
    EXPECT_FALSE(SERVIZI_PRONTI());
    // Exactly one message, naming the missing service as listed after the colon.
    ASSERT_EQ(messaggi->messages.size(), 1);
    EXPECT_EQ(messaggi->messages.first(),
              QStringLiteral("Il programma non può partire: servizi non installati: contabilizzaComeNuovo."));
}

} // namespace
