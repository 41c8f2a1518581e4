// A new archive as its first start leaves it, on every backend: the rows a bookshop needs are
// there, and a customer, a supplier with its category and a textbook with a new publisher are
// made through the windows alone. Lists still empty tell the clerk which table to fill.

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/base/settings_load.h"
#include "core/records/records.h"
#include "core/session/data_module.h"
#include "documents/type_chooser.h"
#include "masterdata/forms/account_card.h"
#include "masterdata/forms/account_search.h"
#include "masterdata/forms/admin_tables.h"
#include "masterdata/forms/article_card.h"
#include "masterdata/forms/lookup_add.h"
#include "masterdata/forms/table_page.h"
#include "platform/registry/registry.h"

#include "support/form_windows.h"
#include "support/server_start.h"
#include "support/test_main_forms.h"
#include "support/testdb.h"
#include "support/text.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTemporaryDir>
#include <QTest>
#include <QTimer>
#include <QToolButton>
#include <functional>

namespace
{

// Archive code under which the registry keys are written; the customer keys live under
// RegKeys::Cliente followed by this code.
const QString kCodice = QStringLiteral("1000");

// Qt emits textEdited only for user edits, not for setText, so it is emitted by hand to let the
// window react as if the text were typed.
void digita(QLineEdit *edit, const QString &testo)
{
    edit->setText(testo);
    emit edit->textEdited(testo);
}

// Looks the item up by its visible text. The ASSERT ends this helper with the missing text in the
// message. Qt's setCurrentIndex does not emit activated, so it is emitted here to run the window's
// handler for a user choice.
void scegli(QComboBox *combo, const QString &testo)
{
    const int i = combo->findText(testo);
    ASSERT_GE(i, 0) << testo.toStdString();
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

// A private registry and log folder; the archive is new: an SQLite file not yet there, or an
// empty server database.
class PrimoGiorno : public ::testing::TestWithParam<db::Backend>
{
  protected:
    // Server backends are skipped when no test server is reachable. The recording notifier is
    // handed to IMPOSTA_NOTIFICA, and only a raw pointer is kept for reading the messages. The
    // registry file inside the temporary folder holds the archive code, the log folder and the
    // SQLite path.
    void SetUp() override
    {
        if (GetParam() != db::Backend::SQLite && !testdb::serverAvailable())
            GTEST_SKIP() << "nessun server MariaDB di prova";
        ASSERT_TRUE(dir.isValid());
        Registry::setCurrentUserFile(dir.filePath(QStringLiteral("registry.ini")));
        IMPOSTAZIONI = ZUP_Setting();
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        scrivi(RegKeys::Generale, QStringLiteral("ZUPCOD"), kCodice);
        // The log folder is written with a trailing slash.
        scrivi(RegKeys::Cliente + kCodice, QStringLiteral("SENTIERO_LOG"), dir.path() + QLatin1Char('/'));
        scrivi(RegKeys::Cliente + kCodice, QStringLiteral("DB_Principale"),
               dir.filePath(QStringLiteral("archivio.db")));
        // For server backends an empty test database named NUOVO is made; on SQLite the file
        // written above does not exist yet.
        if (GetParam() != db::Backend::SQLite)
            server = std::make_unique<testdb::TestDatabase>(GetParam(), QStringLiteral("NUOVO"));
    }
    // The data module is destroyed and the global pointer cleared before the ARCHIVIO_DATI
    // connection is closed and the server database dropped. The notifier and settings are then
    // reset so the next test starts from scratch.
    void TearDown() override
    {
        modulo.reset();
        Accesso_dati = nullptr;
        db::Database::close(QStringLiteral("ARCHIVIO_DATI"));
        server.reset();
        IMPOSTA_NOTIFICA(nullptr);
        IMPOSTAZIONI = ZUP_Setting();
    }

    // Each write is synced to the registry file at once, so the start in avvia reads it back.
    static void scrivi(const QString &chiave, const QString &nome, const QString &valore)
    {
        Registry::currentUser().writeString(chiave, nome, valore);
        Registry::currentUser().sync();
    }

    // The first start as the login runs it, as admin with the password of a new archive. A
    // server reached directly gets its tables from a start through the ODBC source first.
    void primoAvvio()
    {
        // After this first start through ODBC, the module is destroyed and the global pointer
        // cleared before the settings are pointed at the server directly.
        if (GetParam() == db::Backend::MariaDB) {
            testdb::pointSettingsAtServer(db::Backend::ODBC, server->params(), kCodice);
            avvia();
            modulo.reset();
            Accesso_dati = nullptr;
        }
        // On SQLite the settings keep the DB_Principale path written in SetUp.
        if (GetParam() != db::Backend::SQLite)
            testdb::pointSettingsAtServer(GetParam(), server->params(), kCodice);
        avvia();
    }
    // Loads the settings from the registry, sets admin/admin as the current user and saves them
    // again so the start reads them. It then builds a fresh data module and publishes it in the
    // global Accesso_dati, which the windows use. Startup must return Riuscito, otherwise the
    // connection error is printed. Startup messages are cleared so later checks see only the
    // test's own messages.
    void avvia()
    {
        CARICA_IMPOSTAZIONI();
        IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
        IMPOSTAZIONI.PASSWORD_CORRENTE = QStringLiteral("admin");
        SALVA_IMPOSTAZIONI();
        modulo.reset();
        modulo = std::make_unique<TAccesso_dati>();
        Accesso_dati = modulo.get();
        ASSERT_EQ(modulo->ACCESSO_DATICreate(), TAccesso_dati::EsitoAvvio::Riuscito)
            << modulo->ErroreConnessione.toStdString();
        messaggi->messages.clear();
    }
    // Runs a scalar query on the module's archive, so it needs avvia to have succeeded.
    QVariant valore(const QString &sql) { return modulo->Archivio().scalar(sql); }

    QTemporaryDir dir;
    // Not owned: the notifier itself belongs to whatever IMPOSTA_NOTIFICA installed.
    RecordingNotifier *messaggi = nullptr;
    // Stays null on SQLite.
    std::unique_ptr<testdb::TestDatabase> server;
    std::unique_ptr<TAccesso_dati> modulo;
};

// "Nuova ANAGRAFICA" of the quick search for a kind, acting on the card it opens.
void nuovaAnagrafica(const QString &tipo, const QString &categoria,
                     std::function<void(TFRM_SCHEDA_002 &)> azione)
{
    // The subcategory is chosen in the search before "new" is clicked. The card handler is
    // registered before the click because the card is opened during the click. aperta reports
    // whether the card appeared, and a failure names the kind.
    TFRM_RICVELOCEANAGR ricerca;
    ricerca.TIPO_ANAGRAFICA = tipo;
    ricerca.show();
    scegli(w<QComboBox>(ricerca, "CB_SUBCATEGORIA"), categoria);
    bool aperta = false;
    sulDialogo<TFRM_SCHEDA_002>(azione, &aperta);
    w<QPushButton>(ricerca, "SB_NUOVA")->click();
    EXPECT_TRUE(aperta) << tipo.toStdString();
    ricerca.close();
}

} // namespace

TEST_P(PrimoGiorno, NewArchiveTakesACustomerASupplierAndATextbookThroughTheWindows)
{
    primoAvvio();
    if (HasFatalFailure())
        return;
    // What the lists and codes of the program take for granted.
    EXPECT_EQ(valore(s("SELECT DESCR FROM TB_TIPOANAGRAFICA WHERE CODICE = 'F'")).toString(), s("Fornitori"));
    // Six kinds of master record are preset.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_TIPOANAGRAFICA")).toInt(), 6);
    EXPECT_EQ(valore(s("SELECT NAZIONE FROM TB_NAZIONI WHERE CODICE = 1")).toString(), s("Italia"));
    EXPECT_DOUBLE_EQ(valore(s("SELECT VALORE FROM TB_IVA WHERE CODICE = 4")).toDouble(), 4.0);
    EXPECT_DOUBLE_EQ(valore(s("SELECT VALORE FROM TB_IVA WHERE CODICE = 10")).toDouble(), 22.0);
    // 4, 5, 10, 22 % and the sundry costs' 22 % (code 11).
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_IVA WHERE VALORE IN (4, 5, 10, 22)")).toInt(), 5);
    EXPECT_DOUBLE_EQ(valore(s("SELECT VALORE FROM TB_IVA WHERE CODICE = 11")).toDouble(), 22.0);
    // VAT code 22 carries the e-invoice nature N4.
    EXPECT_EQ(valore(s("SELECT SDI_NATURA FROM TB_IVA WHERE CODICE = 22")).toString(), s("N4"));
    EXPECT_EQ(valore(s("SELECT DESCRIZIONE FROM TB_CATEGORIA WHERE CODICE = 1")).toString(), s("LIBRI"));
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TBU_SUBCATGCLI WHERE COD_CATEGCLI = 'C' AND COD_SUBCATEGCLI = 1"))
            .toInt(),
        1);
    // At least five school categories besides code 0.
    EXPECT_GE(valore(s("SELECT COUNT(*) FROM SCUO_CATEGORIA WHERE CODICE <> 0")).toInt(), 5);

    // The customer is saved through the card under the PRIVATI subcategory. The check below shows
    // it stored with subcategory 2 and nation 1 (Italia), which were never typed.
    nuovaAnagrafica(s("C"), s("PRIVATI"), [](TFRM_SCHEDA_002 &scheda) {
        digita(w<QLineEdit>(scheda, "COGNOME"), s("Rossi"));
        digita(w<QLineEdit>(scheda, "NOME"), s("Anna"));
        digita(w<QLineEdit>(scheda, "RAGSOC"), s("Rossi Anna"));
        digita(w<QLineEdit>(scheda, "E_MAIL"), s("anna.rossi@esempio.it"));
        w<QPushButton>(scheda, "SB_SALVA")->click();
    });
    nuovaAnagrafica(s("F"), s("EDITORI"), [](TFRM_SCHEDA_002 &scheda) {
        // The card takes its subcategory from the choice made in the search window.
        EXPECT_EQ(w<QComboBox>(scheda, "CB_SUBCATEGCLI")->currentText(), s("EDITORI"));
        digita(w<QLineEdit>(scheda, "RAGSOC"), s("Zanichelli Editore"));
        w<QPushButton>(scheda, "SB_SALVA")->click();
    });
    // Neither save produced a message.
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(valore(s("SELECT E_MAIL FROM TB_ANAGRAFICA WHERE COD_TIPO = 'C' AND RAGSOC = 'Rossi Anna' "
                       "AND COD_SUBCATCLI = 2 AND COD_NAZIONE = 1"))
                  .toString(),
              s("anna.rossi@esempio.it"));
    EXPECT_EQ(valore(s("SELECT COD_SUBCATCLI FROM TB_ANAGRAFICA WHERE COD_TIPO = 'F' AND "
                       "RAGSOC = 'Zanichelli Editore'"))
                  .toInt(),
              10);

    // A textbook, its publisher added with "+" and chosen at once.
    TFRM_01_SCHEDA libro;
    libro.APRI_ARTICOLO(0, 0);
    libro.show();
    auto *codbar = w<QLineEdit>(libro, "E_CODBAR_UNITARIO");
    codbar->setFocus();
    // The barcode is typed with real key events and confirmed with Return, as a clerk would do.
    QTest::keyClicks(codbar, s("9788808123459"));
    QTest::keyClick(codbar, Qt::Key_Return);
    // The add-table dialog handler is set up before "+" is clicked. It types the publisher and
    // saves it, and the article's combo then shows the new publisher selected.
    sulDialogo<TFRM_ADDTABELLA>([](TFRM_ADDTABELLA &aggiunta) {
        QTest::keyClicks(w<QLineEdit>(aggiunta, "E_DESCRIZIONE"), s("ZANICHELLI"));
        w<QPushButton>(aggiunta, "BT_SALVA")->click();
    });
    w<QPushButton>(libro, "BT_ADD_MARCA")->click();
    EXPECT_EQ(w<QComboBox>(libro, "CB_MARCA")->currentText(), s("ZANICHELLI"));
    scegli(w<QComboBox>(libro, "CB_CATEGORIA"), s("LIBRI"));
    auto *iva = w<QComboBox>(libro, "CB_COD_IVA");
    // VAT is chosen by item data, code 4, whose rate is 4 %, and not by text.
    iva->setCurrentIndex(iva->findData(4));
    emit iva->activated(iva->currentIndex());
    auto *descrizione = w<QLineEdit>(libro, "E_DESCRIZIONE");
    descrizione->setFocus();
    QTest::keyClicks(descrizione, s("Matematica verde 1"));
    auto *prezzo = w<QLineEdit>(libro, "E_PREZZO");
    prezzo->setFocus();
    // Selecting all makes the typed price replace the field's text. "24,90" with a decimal comma
    // is stored as 24.9.
    prezzo->selectAll();
    QTest::keyClicks(prezzo, s("24,90"));
    QTest::mouseClick(w<QToolButton>(libro, "SB_SALVA"), Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
    // One article joins to the new publisher with the barcode, category 1, VAT code 4 and the
    // price as entered.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_ARTICOLO A INNER JOIN TB_MARCA M ON M.CODICE = A.MARCA "
                       "WHERE A.CODBAR_UNITARIO = '9788808123459' AND M.DESCRIZIONE = 'ZANICHELLI' AND "
                       "A.CATEGORIA = 1 AND A.COD_IVA = 4 AND A.PREZZO = 24.9"))
                  .toInt(),
              1);
}

// Collects the DOCUMENTO label of each type, in the order given.
QStringList etichette(const QList<documenti::TipoDocumentoScelta> &tipi)
{
    QStringList e;
    for (const auto &t : tipi)
        e << t.DOCUMENTO;
    return e;
}

TEST_P(PrimoGiorno, NewArchiveOffersTheDocumentTypesAndKeepsTheShopsOwnLater)
{
    primoAvvio();
    if (HasFatalFailure())
        return;
    const auto clienti = documenti::CARICA_TIPI_DOCUMENTO(s("C"));
    const QStringList c = etichette(clienti);
    for (const char *atteso :
         {"Fattura", "D.d.t. (Documento di trasporto)", "Nota di Credito", "Fattura Differita", "Ordine",
          "Preventivo", "Saggi", "Nota di Debito", "Parcella"})
        EXPECT_TRUE(c.contains(s(atteso))) << atteso << " in " << c.join(s("|")).toStdString();
    EXPECT_FALSE(c.contains(s("Lotto")));
    for (const auto &t : clienti) {
        // Types 1, 3 and 10 start their numbering at "1".
        if (t.CODICE == 1 || t.CODICE == 3 || t.CODICE == 10) {
            EXPECT_EQ(t.NUMERO, s("1")) << t.CODICE;
        }
    }
    const auto fornitori = documenti::CARICA_TIPI_DOCUMENTO(s("F"));
    const QStringList f = etichette(fornitori);
    EXPECT_FALSE(f.contains(s("Packing list")));
    EXPECT_FALSE(f.contains(s("Preventivo")));
    int provvigioni = 0, differite = 0;
    // editoreDelTipo classifies each supplier type by code and COD_SINT. Exactly one type must map
    // to commissions and exactly one to deferred.
    for (const auto &t : fornitori) {
        const auto editore = documenti::editoreDelTipo(t.CODICE, t.COD_SINT);
        provvigioni += editore == documenti::EditoreDocumento::Provvigioni;
        differite += editore == documenti::EditoreDocumento::Differita;
        EXPECT_NE(t.COD_SINT, s("R")) << t.CODICE; // "R" lists returns only
    }
    EXPECT_EQ(provvigioni, 1);
    EXPECT_EQ(differite, 1);
    // Posting, the e-invoice kind and the print-out as the program reads them.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_TIPIDOC WHERE FLAG_CONTABILIZZATO = 1 AND CODICE IN (1, 4, "
                       "5, 90, 91)"))
                  .toInt(),
              5);
    // Together with the count above, no type other than codes 1, 4, 5, 90 and 91 is flagged as
    // posted.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_TIPIDOC WHERE FLAG_CONTABILIZZATO = 1")).toInt(), 5);
    EXPECT_EQ(valore(s("SELECT CODICE_PA FROM TB_TIPIDOC WHERE CODICE = 4")).toString(), s("TD04"));
    EXPECT_EQ(valore(s("SELECT NOME_STAMPA FROM TB_TIPIDOC WHERE CODICE = 5")).toString(), s("STAMPA004"));
    EXPECT_EQ(valore(s("SELECT NOME_STAMPA FROM TB_TIPIDOC WHERE CODICE = 3")).toString(), s("STAMPA002"));

    // The shop's own changes survive the next start: nothing is put back or rewritten.
    modulo->Archivio().exec(
        s("UPDATE TB_TIPIDOC SET DESCRIZONE = 'Fattura accompagnatoria' WHERE CODICE = 1"));
    modulo->Archivio().exec(s("DELETE FROM TB_TIPIDOC WHERE CODICE = 30"));
    const int righe = valore(s("SELECT COUNT(*) FROM TB_TIPIDOC")).toInt();
    // A full restart: the module is destroyed, the global pointer cleared and avvia run again. The
    // unchanged count shows the deleted type 30 is not recreated, and the kept text shows type 1
    // is not overwritten.
    modulo.reset();
    Accesso_dati = nullptr;
    avvia();
    if (HasFatalFailure())
        return;
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_TIPIDOC")).toInt(), righe);
    EXPECT_EQ(valore(s("SELECT DESCRIZONE FROM TB_TIPIDOC WHERE CODICE = 1")).toString(),
              s("Fattura accompagnatoria"));
}

TEST_P(PrimoGiorno, EmptyKindsAndCategoriesSayWhichTableToFill)
{
    // Runs on SQLite only, as the check does not depend on the backend.
    if (GetParam() != db::Backend::SQLite)
        GTEST_SKIP() << "non dipende dall'archivio";
    primoAvvio();
    if (HasFatalFailure())
        return;
    // An archive the shop emptied: the rows are not put back, and the windows say where to add them.
    modulo->Archivio().exec(s("DELETE FROM TBU_SUBCATGCLI WHERE COD_CATEGCLI = 'F'"));
    {
        TFRM_RICVELOCEANAGR ricerca;
        ricerca.TIPO_ANAGRAFICA = s("F");
        ricerca.show();
        w<QPushButton>(ricerca, "SB_NUOVA")->click();
        ASSERT_EQ(messaggi->messages.size(), 1);
        EXPECT_TRUE(messaggi->messages[0].contains(s("Sotto categorie ANAGRAFICHE")))
            << messaggi->messages[0].toStdString();
        TFRM_SCHEDA_002 scheda;
        scheda.APRI_ANAGRAFICA(0, 0, s("F"), true);
        EXPECT_TRUE(w<QComboBox>(scheda, "CB_SUBCATEGCLI")->toolTip().contains(s("Tabelle Principali")));
    }
    messaggi->messages.clear();
    // With every kind deleted, the search is opened with no kind set, and its single message names
    // the kinds table.
    modulo->Archivio().exec(s("DELETE FROM TB_TIPOANAGRAFICA"));
    TFRM_RICVELOCEANAGR ricerca;
    ricerca.show();
    w<QPushButton>(ricerca, "SB_NUOVA")->click();
    ASSERT_EQ(messaggi->messages.size(), 1);
    EXPECT_TRUE(messaggi->messages[0].contains(s("Tipo anagrafiche"))) << messaggi->messages[0].toStdString();
}

TEST_P(PrimoGiorno, NewArchiveHasItsPaymentTermsAndTakesANewOneThroughTheWindow)
{
    primoAvvio();
    if (HasFatalFailure())
        return;
    // the terms of the e-invoice payment methods, from the first start on
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PAGAMENTI")).toInt(), 10);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PAGAMENTI WHERE PAGA_DESCR = 'bonifico' AND "
                       "SDI_MODALITAPAGAMENTO = 'MP05'"))
                  .toInt(),
              1);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCADENZIARIO_TIPO")).toInt(), 0);

    TFRM_TABELLE_A tabelle;
    tabelle.PAGINA_INIZIALE = 0;
    tabelle.show();
    auto *pagine = w<QTabWidget>(tabelle, "PageControl1");
    // Returns the page's editor for a column; the test treats the editors of these text columns as
    // line edits.
    const auto testo = [](TablePage *p, const char *colonna) {
        return static_cast<QLineEdit *>(p->EDITORE(QString::fromUtf8(colonna)));
    };
    // a kind first, with no term of its own
    TablePage *tipi = tabelle.PAGINA(s("TB_SCADENZIARIO_TIPO"));
    pagine->setCurrentWidget(tipi);
    w<QPushButton>(*tipi, "SB_NUOVO")->click();
    digita(testo(tipi, "TIPO_SCADENZA"), s("Bonifico bancario"));
    w<QPushButton>(*tipi, "SB_SALVA")->click();
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
    // The saved kind is read back by its text. COD_PAGAMENTO being NULL shows the kind was saved
    // without a term.
    const int tipo = valore(s("SELECT CODICE FROM TB_SCADENZIARIO_TIPO WHERE TIPO_SCADENZA = 'Bonifico "
                              "bancario' AND COD_PAGAMENTO IS NULL"))
                         .toInt();
    EXPECT_GT(tipo, 0);

    // then the term with its kind
    TablePage *termini = tabelle.PAGINA(s("TB_PAGAMENTI"));
    pagine->setCurrentWidget(termini);
    w<QPushButton>(*termini, "SB_NUOVO")->click();
    digita(testo(termini, "PAGA_DESCR"), s("Bonifico 30 gg"));
    digita(testo(termini, "TIPOSCADENZA"), s("DF"));
    // The new kind is chosen by the text shown in the combo.
    scegli(static_cast<QComboBox *>(termini->EDITORE(s("COD_TIPOSCADENZA"))), s("Bonifico bancario"));
    w<QPushButton>(*termini, "SB_SALVA")->click();
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
    const QString termine = s("SELECT %1 FROM TB_PAGAMENTI WHERE PAGA_DESCR = 'Bonifico 30 gg'");
    EXPECT_EQ(valore(termine.arg(s("COD_TIPOSCADENZA"))).toInt(), tipo);
    EXPECT_EQ(valore(termine.arg(s("TIPOSCADENZA"))).toString(), s("DF"));

    // its kind cleared: the save is refused with the reason, the stored kind stays
    auto *lista = static_cast<QComboBox *>(termini->EDITORE(s("COD_TIPOSCADENZA")));
    // Item 0 is the empty "none" entry. Choosing it on a term and saving gives exactly the
    // required-field message, and the stored kind is unchanged.
    ASSERT_EQ(lista->itemText(0), QString());
    lista->setCurrentIndex(0);
    emit lista->activated(0);
    w<QPushButton>(*termini, "SB_SALVA")->click();
    EXPECT_EQ(messaggi->messages,
              QStringList{s("Il campo \"Tipo Pagamento\" è obbligatorio: sceglierne una voce.")});
    EXPECT_EQ(valore(termine.arg(s("COD_TIPOSCADENZA"))).toInt(), tipo);
    // and a kind's term can be taken away again
    messaggi->messages.clear();
    // The refused edit is cancelled first. Every kind is then given term 1 directly in the
    // database, and the empty entry is chosen on the kinds page. Saving there succeeds and stores
    // NULL, so on a kind the term stays optional.
    w<QPushButton>(*termini, "SB_ANNULLA")->click();
    modulo->Archivio().exec(s("UPDATE TB_SCADENZIARIO_TIPO SET COD_PAGAMENTO = 1"));
    pagine->setCurrentWidget(tipi);
    auto *pagamento = static_cast<QComboBox *>(tipi->EDITORE(s("COD_PAGAMENTO")));
    pagamento->setCurrentIndex(0);
    emit pagamento->activated(0);
    w<QPushButton>(*tipi, "SB_SALVA")->click();
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
    EXPECT_TRUE(valore(s("SELECT COD_PAGAMENTO FROM TB_SCADENZIARIO_TIPO")).isNull());
}

// Instantiated for every available backend; the server ones skip themselves in SetUp when no
// server is reachable.
INSTANTIATE_TEST_SUITE_P(Archivi, PrimoGiorno, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());
