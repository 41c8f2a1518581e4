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
#include "support/grid_typing.h"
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
#include <QTimer>
#include <functional>

namespace
{

QString testoVisibile(QString t)
{
    return t.remove(QLatin1Char('&')).trimmed();
}

template <class T> T *w(QObject *padre, const char *nome)
{
    T *trovato = padre->findChild<T *>(QLatin1String(nome));
    EXPECT_NE(trovato, nullptr) << nome;
    return trovato;
}

void digita(QLineEdit *edit, const QString &testo)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    QTest::keyClicks(edit, testo);
}

void scegli(QComboBox *combo, const QString &testo)
{
    ASSERT_NE(combo, nullptr);
    const int i = combo->findText(testo);
    ASSERT_GE(i, 0) << testo.toStdString();
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

void scegliScheda(QTabWidget *pagine, const QString &titolo)
{
    ASSERT_NE(pagine, nullptr);
    for (int i = 0; i < pagine->count(); ++i) {
        if (testoVisibile(pagine->tabText(i)) == titolo) {
            pagine->setCurrentIndex(i);
            return;
        }
    }
    FAIL() << "nessuna scheda " << titolo.toStdString();
}

// The picture of a step's window, when asked for.
void foto(QWidget *finestra, const char *nome)
{
    const QString cartella = qEnvironmentVariable("ZUP_PRIMI_PASSI");
    if (cartella.isEmpty() || !finestra)
        return;
    QCoreApplication::processEvents();
    EXPECT_TRUE(finestra->window()->grab().save(
        QDir(cartella).filePath(QString::fromUtf8(nome) + QStringLiteral(".png"))))
        << nome;
}

// Acts on the modal dialog of class D that the next command opens, once it is shown; a dialog
// the action leaves open is closed, and one that never opens is a failure, so the walk never
// hangs.
template <class D> void quandoAperta(std::function<void(D &)> azione, const char *cosa)
{
    auto *attesa = new QTimer;
    attesa->setInterval(20);
    QObject::connect(attesa, &QTimer::timeout, [attesa, azione, cosa, giri = 0]() mutable {
        auto *dialogo = qobject_cast<D *>(QApplication::activeModalWidget());
        if (!dialogo || !dialogo->isVisible()) {
            if (++giri < 1500)
                return;
            ADD_FAILURE() << "non si è aperta: " << cosa;
            if (QWidget *altro = QApplication::activeModalWidget())
                altro->close();
        } else {
            attesa->stop();
            azione(*dialogo);
            if (dialogo->isVisible())
                dialogo->close();
        }
        attesa->stop();
        attesa->deleteLater();
    });
    attesa->start();
}

// The sole script line that gives a new machine its archive and installation code.
QString codiceDiScriptsRun()
{
    QFile script(QStringLiteral(ZUP_FIXTURES_DIR "/../../scripts/run"));
    EXPECT_TRUE(script.open(QIODevice::ReadOnly));
    const QRegularExpression riga(QStringLiteral(R"(set -- "\$DATA/archivio\.db" (\d+))"));
    const QRegularExpressionMatch m = riga.match(QString::fromUtf8(script.readAll()));
    EXPECT_TRUE(m.hasMatch());
    return m.captured(1);
}

class PrimiPassi : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        ASSERT_TRUE(casa.isValid());
        // A machine without settings: its own home, no settings file.
        qputenv("HOME", casa.path().toLocal8Bit());
        qputenv("XDG_CONFIG_HOME", casa.filePath(QStringLiteral(".config")).toLocal8Bit());
        qputenv("XDG_DATA_HOME", casa.filePath(QStringLiteral(".local/share")).toLocal8Bit());
        qunsetenv("ZUP_REGISTRY_FILE");
        Registry::setCurrentUserFile(casa.filePath(QStringLiteral(".config/zup-prenotazioni/registry.ini")));
        IMPOSTAZIONI = ZUP_Setting();
        PREPARA_PROGRAMMA();
        // The program's message boxes, answered by the test ("Sì" to every question).
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
    }
    void TearDown() override
    {
        if (FRM_MAIN) {
            for (QMdiSubWindow *f : FRM_MAIN->findChildren<QMdiSubWindow *>())
                if (auto *doc = qobject_cast<TFRM_001_DOCUMENTO *>(f->widget()))
                    doc->CONTATORE_CHIUSURA = 1;
        }
        delete login.data();
        delete FRM_MAIN;
        FRM_MAIN = nullptr;
        delete Accesso_dati;
        Accesso_dati = nullptr;
        db::Database::close(QStringLiteral("ARCHIVIO_DATI"));
        IMPOSTA_NOTIFICA(nullptr);
    }

    // A menu item of the main window by the words on screen; it must be there for this user.
    QAction *voce(const QString &menu, const QString &titolo)
    {
        for (QAction *m : FRM_MAIN->menuBar()->actions()) {
            if (!m->menu() || testoVisibile(m->text()) != menu)
                continue;
            for (QAction *a : m->menu()->actions()) {
                if (testoVisibile(a->text()) == titolo) {
                    EXPECT_TRUE(a->isVisible()) << titolo.toStdString();
                    EXPECT_TRUE(a->isEnabled()) << titolo.toStdString();
                    return a;
                }
            }
        }
        ADD_FAILURE() << "nessuna voce " << menu.toStdString() << " > " << titolo.toStdString();
        return nullptr;
    }

    QString elenco() const { return messaggi->messages.join(QStringLiteral(" | ")); }
    QVariant valore(const QString &sql) { return Accesso_dati->Archivio().scalar(sql); }

    QTemporaryDir casa;
    RecordingNotifier *messaggi = nullptr;
    QPointer<TFRM_LOGINT> login;
};

TEST_F(PrimiPassi, FromTheProgramsStartToACustomersElectronicInvoice)
{
    // 1. scripts/run on a machine without settings: a new archive in the data folder, the
    // installation code of the script.
    const QString codice = codiceDiScriptsRun();
    ASSERT_FALSE(codice.isEmpty());
    const QString dati = casa.filePath(QStringLiteral(".local/share/zup-prenotazioni"));
    ASSERT_TRUE(QDir().mkpath(dati));
    const QString archivio = QDir(dati).filePath(QStringLiteral("archivio.db"));
    FRM_MAIN = new TFRM_MAIN;
    FRM_LOGINT = new TFRM_LOGINT({archivio, codice});
    login = FRM_LOGINT;
    login->show();

    // 2. user admin, password admin; the first start makes the archive.
    QTest::keyClicks(w<QLineEdit>(login, "E_LOGIN"), s("admin"));
    QTest::keyClicks(w<QLineEdit>(login, "Edit_PASSWORD"), s("admin"));
    foto(login, "01-login");
    QTest::keyClick(w<QLineEdit>(login, "Edit_PASSWORD"), Qt::Key_Return);
    ASSERT_TRUE(FRM_MAIN->isVisible()) << elenco().toStdString();
    EXPECT_TRUE(QFile::exists(archivio));
    EXPECT_EQ(messaggi->messages, QStringList{s("Termine Elaborazione")});
    messaggi->messages.clear();
    FRM_MAIN->resize(1280, 800);
    foto(FRM_MAIN, "02-finestra-principale");

    // 3. what the first start filled: the payment terms of the e-invoice methods among them
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PAGAMENTI WHERE PAGA_DESCR = 'bonifico' AND "
                       "SDI_MODALITAPAGAMENTO = 'MP05'"))
                  .toInt(),
              1);

    // 4. a payment term of the shop's own: its kind, then the term and its instalment
    quandoAperta<TFRM_TABELLE_A>(
        [&](TFRM_TABELLE_A &tabelle) {
            auto *pagine = w<QTabWidget>(&tabelle, "PageControl1");
            const auto testo = [](TablePage *p, const char *colonna) {
                return static_cast<QLineEdit *>(p->EDITORE(QString::fromUtf8(colonna)));
            };
            scegliScheda(pagine, s("Tipo pagamenti"));
            auto *tipi = qobject_cast<TablePage *>(pagine->currentWidget());
            ASSERT_NE(tipi, nullptr);
            w<QPushButton>(tipi, "SB_NUOVO")->click();
            digita(testo(tipi, "TIPO_SCADENZA"), s("Bonifico bancario"));
            foto(&tabelle, "03-tipo-pagamenti");
            w<QPushButton>(tipi, "SB_SALVA")->click();

            scegliScheda(pagine, s("Pagamenti"));
            auto *termini = qobject_cast<TablePage *>(pagine->currentWidget());
            ASSERT_NE(termini, nullptr);
            w<QPushButton>(termini, "SB_NUOVO")->click();
            digita(testo(termini, "PAGA_DESCR"), s("Bonifico 30 gg data fattura"));
            digita(testo(termini, "TIPOSCADENZA"), s("DF"));
            scegli(static_cast<QComboBox *>(termini->EDITORE(s("COD_TIPOSCADENZA"))), s("Bonifico bancario"));
            digita(testo(termini, "SDI_MODALITAPAGAMENTO"), s("MP05"));
            w<QPushButton>(termini, "SB_SALVA")->click();
            TablePage *giorni = termini->DETTAGLIO();
            ASSERT_NE(giorni, nullptr);
            w<QPushButton>(giorni, "SB_NUOVO")->click();
            digita(testo(giorni, "GIORNI"), s("30"));
            w<QPushButton>(giorni, "SB_SALVA")->click();
            foto(&tabelle, "04-nuovo-pagamento");
        },
        "Tabelle Amministrative");
    voce(s("Tabelle"), s("Tabelle Amministrative"))->trigger();
    EXPECT_TRUE(messaggi->messages.isEmpty()) << elenco().toStdString();
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_PAGAGIORNI G INNER JOIN TB_PAGAMENTI P ON P.CODICE = "
                 "G.COD_PAGAMENTO WHERE P.PAGA_DESCR = 'Bonifico 30 gg data fattura' AND G.GIORNI = 30"))
            .toInt(),
        1);

    // 5. the company: "Scheda ditta", its data, "Salva", Esc, "Seleziona"
    quandoAperta<TFRM_ELENCODITTE>(
        [&](TFRM_ELENCODITTE &elenco) {
            quandoAperta<TFRM_DITTA>(
                [&](TFRM_DITTA &scheda) {
                    digita(w<QLineEdit>(&scheda, "E_RAGSOC"), s("Libreria Esempio srl"));
                    digita(w<QLineEdit>(&scheda, "E_FISC_VIA"), s("Via Roma"));
                    digita(w<QLineEdit>(&scheda, "E_FISC_NCIV"), s("1"));
                    digita(w<QLineEdit>(&scheda, "E_FISC_LOCALITA"), s("Treviso"));
                    digita(w<QLineEdit>(&scheda, "E_FISC_PROV"), s("TV"));
                    digita(w<QLineEdit>(&scheda, "E_FISC_CAP"), s("31100"));
                    digita(w<QLineEdit>(&scheda, "E_PIVA"), s("01234560157"));
                    scegli(w<QComboBox>(&scheda, "CB_REGIMEFISCALE"), s("Ordinario"));
                    foto(&scheda, "05-dati-ditta");
                    w<QPushButton>(&scheda, "SB_SALVA")->click();
                    QTest::keyClick(&scheda, Qt::Key_Escape);
                },
                "Scheda ditta");
            w<QPushButton>(&elenco, "SB_SCHEDA")->click();
            w<QPushButton>(&elenco, "SB_SELEZIONA")->click();
            EXPECT_FALSE(elenco.isVisible());
        },
        "Dati anagrafici DITTA");
    voce(s("File"), s("Dati anagrafici DITTA"))->trigger();
    EXPECT_TRUE(messaggi->messages.isEmpty()) << elenco().toStdString();
    EXPECT_EQ(valore(s("SELECT PIVA FROM TB_DITTA")).toString(), s("01234560157"));

    // 6. the folder of the electronic invoices
    const QString fatture = casa.filePath(QStringLiteral("Fatture elettroniche"));
    ASSERT_TRUE(QDir().mkpath(fatture));
    quandoAperta<TFRM_CONFGENERALE>(
        [&](TFRM_CONFGENERALE &opzioni) {
            scegliScheda(w<QTabWidget>(&opzioni, "PageControl1"), s("4. Stampe e Documenti"));
            digita(w<QLineEdit>(&opzioni, "E_PA_DOCUMENTI"), fatture);
            foto(&opzioni, "06-opzioni-cartella-fatture");
            w<QPushButton>(&opzioni, "SB_APPLICA")->click();
        },
        "Opzioni");
    voce(s("File"), s("Opzioni"))->trigger();
    EXPECT_TRUE(messaggi->messages.isEmpty()) << elenco().toStdString();

    // 7. a customer: the customers' window finds none and offers a new one
    quandoAperta<TFRM_SCHEDA_002>(
        [&](TFRM_SCHEDA_002 &scheda) {
            auto *pagine = w<QTabWidget>(&scheda, "PageControl1");
            scegli(w<QComboBox>(&scheda, "CB_SUBCATEGCLI"), s("PRIVATI"));
            digita(w<QLineEdit>(&scheda, "RAGSOC"), s("Cartoleria Rossi srl"));
            digita(w<QLineEdit>(&scheda, "PIVA_NAZIONE"), s("IT"));
            digita(w<QLineEdit>(&scheda, "PIVA"), s("07654320022"));
            digita(w<QLineEdit>(&scheda, "SDI_CODICEDESTINATARIO"), s("ABC1234"));
            foto(&scheda, "07-scheda-cliente");
            scegliScheda(pagine, s("2 Indirizzo FISCALE"));
            scegli(w<QComboBox>(&scheda, "FISC_PROV"), s("TV"));
            auto *localita = w<QComboBox>(&scheda, "DBLC_LOCALITA");
            localita->setFocus();
            scegli(localita, s("Treviso"));
            digita(w<QLineEdit>(&scheda, "FISC_VIA"), s("Via dei Servi"));
            digita(w<QLineEdit>(&scheda, "FISC_NCIV"), s("5"));
            digita(w<QLineEdit>(&scheda, "CAP"), s("31100"));
            foto(&scheda, "08-scheda-cliente-indirizzo");
            scegliScheda(pagine, s("4 Altri dati amministrativi"));
            scegli(w<QComboBox>(&scheda, "CONDIZ_PAGA"), s("Bonifico 30 gg data fattura"));
            w<QPushButton>(&scheda, "SB_SALVA")->click();
            QTest::keyClick(&scheda, Qt::Key_Escape);
        },
        "Scheda ANAGRAFICA");
    voce(s("Archivi"), s("Gestione prenotazioni multiple"))->trigger();
    EXPECT_EQ(messaggi->messages,
              QStringList{s("Nessuna anagrafica \"Clienti\" trovata: vuoi inserirne una nuova ?")});
    messaggi->messages.clear();
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE COD_TIPO = 'C' AND RAGSOC = 'Cartoleria "
                       "Rossi srl' AND PIVA = '07654320022' AND SDI_CODICEDESTINATARIO = 'ABC1234' AND "
                       "FISC_PROV = 'TV' "
                       "AND FISC_LOCALITA = 'Treviso' AND CAP = '31100'"))
                  .toInt(),
              1);
    auto *clienti = FRM_MAIN->findChild<TFRM_ANAGRAFICA *>();
    ASSERT_NE(clienti, nullptr);
    w<QComboBox>(clienti, "CB_CATEGORIA")->setCurrentText(QString());
    w<QPushButton>(clienti, "SB_TROVA")->click();
    auto *righe = w<QTableView>(clienti, "DBG_ANAGRAFICHE");
    ASSERT_EQ(righe->model()->rowCount(), 1);
    foto(FRM_MAIN, "09-clienti");

    // 8. the invoice: "Nuovo Documento", "Fattura", "Conferma", a line of its own, "Salva"
    righe->setCurrentIndex(righe->model()->index(0, 0));
    quandoAperta<TFRM_SELEZIONEDOC>(
        [&](TFRM_SELEZIONEDOC &scelta) {
            auto *tipi = w<QTableView>(&scelta, "DBG_ELDOC");
            QAbstractItemModel *m = tipi->model();
            for (int r = 0; r < m->rowCount(); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    if (m->index(r, c).data().toString() == s("Fattura"))
                        tipi->setCurrentIndex(m->index(r, c));
            foto(&scelta, "10-scelta-documento");
            w<QPushButton>(&scelta, "BottoneConferma")->click();
        },
        "scelta del documento");
    w<QPushButton>(clienti, "SB_NUOVO_DOCUMENTO")->click();
    auto *fattura = FRM_MAIN->findChild<TFRM_001_DOCUMENTO *>();
    ASSERT_NE(fattura, nullptr) << elenco().toStdString();
    {
        // on a 1280-pixel screen the editor fits beside the side bar, nothing cut at its right
        const QWidget *area = FRM_MAIN->findChild<QMdiArea *>()->viewport();
        const int cornice = fattura->parentWidget()->width() - fattura->width();
        EXPECT_LE(fattura->minimumSizeHint().width() + cornice, 1280 - (FRM_MAIN->width() - area->width()));
        EXPECT_LE(fattura->parentWidget()->geometry().right(), area->width());
    }
    QTest::mouseClick(w<QPushButton>(fattura, "abcPicSpeedBtn3"), Qt::LeftButton);
    auto *griglia = w<QTableView>(fattura, "SG_INSERISCO");
    // typed cell by cell, as a user does, each cell's change settled before the next
    const auto cella = [&](int colonna, const QString &testo) {
        digitazione::scriviCella(griglia, 0, colonna, testo);
        QTest::qWait(20);
    };
    cella(documenti::colonna::DESCRIZIONE, s("Risme carta A4"));
    cella(documenti::colonna::QTA, s("2"));
    cella(documenti::colonna::PREZZO, s("30"));
    cella(documenti::colonna::IVA, s("22"));
    foto(FRM_MAIN, "11-riga-fattura");
    const documenti::RigaGriglia &riga = fattura->documento().righe.value(0);
    EXPECT_EQ(riga.quantita, 2);
    EXPECT_EQ(riga.prezzo, 30);
    EXPECT_EQ(riga.aliquota, 22);
    EXPECT_EQ(w<QLabel>(fattura, "LBL_TOTALE")->text(), s("73,20"));
    const QString pdf = casa.filePath(QStringLiteral("fattura.pdf"));
    quandoAperta<report::PreviewWindow>(
        [&](report::PreviewWindow &anteprima) {
            foto(&anteprima, "12-anteprima-fattura");
            quandoAperta<QFileDialog>(
                [&](QFileDialog &scelta) {
                    auto *nome = w<QLineEdit>(&scelta, "fileNameEdit");
                    ASSERT_NE(nome, nullptr);
                    nome->setText(pdf);
                    QTest::keyClick(nome, Qt::Key_Return);
                },
                "Salva PDF");
            w<QPushButton>(&anteprima, "PB_SALVA_PDF")->click();
        },
        "anteprima della fattura");
    QTest::mouseClick(w<QPushButton>(fattura, "BT_SALVA"), Qt::LeftButton);
    QFile stampa(pdf);
    ASSERT_TRUE(stampa.open(QIODevice::ReadOnly)) << elenco().toStdString();
    EXPECT_TRUE(stampa.read(5) == "%PDF-");
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_TIPO = 1")).toInt(), 1);
    EXPECT_TRUE(messaggi->messages.isEmpty()) << elenco().toStdString();
    // the term's one instalment for the whole amount
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE IMPORTO = 73.2")).toInt(), 1);

    // 9. "Fatture/Movimenti", the invoice, "Esporta F.E."
    messaggi->messages.clear();
    quandoAperta<TFRM_FATTMOVIMENTI>(
        [&](TFRM_FATTMOVIMENTI &schedario) {
            auto *movimenti = w<QTableView>(&schedario, "DBG_SCHEDARIO");
            ASSERT_GE(movimenti->model()->rowCount(), 1);
            const QModelIndex prima = movimenti->model()->index(0, 1);
            movimenti->setCurrentIndex(prima);
            foto(&schedario, "13-fatture-movimenti");
            quandoAperta<TFRM_SCHEDA_003>(
                [&](TFRM_SCHEDA_003 &scheda) {
                    foto(&scheda, "14-scheda-contabile");
                    // the window writes the file as it opens and says what it wrote
                    quandoAperta<TFRM_MODULO_PA>(
                        [&](TFRM_MODULO_PA &fe) {
                            QCoreApplication::processEvents();
                            foto(&fe, "15-fattura-elettronica");
                        },
                        "Esporta F.E.");
                    w<QPushButton>(&scheda, "SB_ESPORTA_PA")->click();
                },
                "scheda contabile");
            emit movimenti->doubleClicked(prima);
        },
        "Fatture/Movimenti");
    w<QPushButton>(clienti, "SB_FATTURE")->click();
    const QStringList scritte = QDir(fatture).entryList({QStringLiteral("*.xml")}, QDir::Files);
    ASSERT_EQ(scritte.size(), 1) << elenco().toStdString();
    EXPECT_TRUE(scritte[0].startsWith(s("IT01234560157_"))) << scritte[0].toStdString();
    if (!sdi::disponibile())
        GTEST_SKIP() << "python3 non c'è: controllo dello SDI non eseguito";
    const QString file = QDir(fatture).filePath(scritte[0]);
    EXPECT_EQ(sdi::errori(file), QStringList());
}

} // namespace
