// The account quick search on every backend: typed text with quotes, "%" and "*" finds exactly
// the accounts holding it, archived accounts are never offered, the opening search by code;
// and the picker's caller contract (automatic choice, "(Nessuno)", nothing found).

#include "masterdata/account_search.h"
#include "masterdata/forms/account_search.h"
#include "masterdata/register.h"

#include "core/records/loaders_letterhead.h"
#include "core/session/data_module.h"
#include "core/shell/commands.h"
#include "core/shell/main_window.h"

#include "accounts_fixture.h"
#include "support/test_main_forms.h"

#include <QAction>
#include <QGroupBox>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTimer>

using namespace accounts_test;

namespace
{

// Parameterised over db::Backend, so every test runs once per backend. SetUp builds a fresh
// Archivio and adds nine accounts, codes 21 to 29. They are chosen so that an apostrophe, a
// literal "%", a "*" and double quotes each appear in one name only, and so that an archived row
// and a supplier also hold ROSSI.
class RicercaTest : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override
    {
        // The Archivio constructor installs the global settings and the recording notifier, so it
        // has to exist before any row goes in through esegui.
        a = std::make_unique<Archivio>(GetParam());
        // 21/22 differ only by the apostrophe and 23/24 only by "%", so a search that let either
        // character act as a wildcard would return both codes of a pair. 27 has an empty RAGSOC
        // and only COGNOME/NOME, 28 is archived (ANNULLATO 1), and 29 is a supplier ('F').
        // Localities and COD_SUBCATCLI 5 feed the filter checks.
        a->esegui({"INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, RAGSOC2, COGNOME, NOME, ANNULLATO, "
                   "FISC_LOCALITA, COD_SUBCATCLI) "
                   "VALUES (21, 'C', 'L''ARTE DEL LIBRO', '', '', '', 0, 'Roma', 5)",
                   "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, RAGSOC2, COGNOME, NOME, ANNULLATO, "
                   "FISC_LOCALITA, COD_SUBCATCLI) "
                   "VALUES (22, 'C', 'LARTE SRL', '', '', '', 0, 'Roma', 5)",
                   "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, RAGSOC2, COGNOME, NOME, ANNULLATO, "
                   "FISC_LOCALITA, COD_SUBCATCLI) "
                   "VALUES (23, 'C', 'SCONTO 50% SPA', '', '', '', 0, 'Milano', 0)",
                   "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, RAGSOC2, COGNOME, NOME, ANNULLATO, "
                   "FISC_LOCALITA, COD_SUBCATCLI) "
                   "VALUES (24, 'C', 'SCONTO 50 SPA', '', '', '', 0, 'Milano', 0)",
                   "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, RAGSOC2, COGNOME, NOME, ANNULLATO, "
                   "FISC_LOCALITA, COD_SUBCATCLI) "
                   "VALUES (25, 'C', 'STELLA * ROSSA', '', '', '', 0, 'Roma', 5)",
                   "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, RAGSOC2, COGNOME, NOME, ANNULLATO, "
                   "FISC_LOCALITA, COD_SUBCATCLI) "
                   "VALUES (26, 'C', 'CARTOLERIA \"IL PUNTO\"', '', '', '', 0, 'Roma', 5)",
                   "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, RAGSOC2, COGNOME, NOME, ANNULLATO, "
                   "FISC_LOCALITA, COD_SUBCATCLI) "
                   "VALUES (27, 'C', '', '', 'ROSSI', 'MARIO', 0, 'Roma', 5)",
                   "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, RAGSOC2, COGNOME, NOME, ANNULLATO, "
                   "FISC_LOCALITA, COD_SUBCATCLI) "
                   "VALUES (28, 'C', 'ROSSI ARCHIVIATO', '', 'ROSSI', 'LUCA', 1, 'Roma', 5)",
                   "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, RAGSOC2, COGNOME, NOME, ANNULLATO, "
                   "FISC_LOCALITA, COD_SUBCATCLI) "
                   "VALUES (29, 'F', 'ROSSI FORNITORE', '', '', '', 0, 'Roma', 0)"});
    }
    // Dropping the Archivio restores the saved settings and detaches the notifier before the next
    // parameter's SetUp.
    void TearDown() override { a.reset(); }

    // Reads CODICE from every row of the query, then sorts it, so expectations do not depend on
    // each backend's row order. An inactive query gives an empty list, which is how "nothing
    // searched" shows up in the assertions.
    QList<int> codici(db::Query &q)
    {
        QList<int> r;
        if (q.Active())
            for (q.First(); !q.Eof(); q.Next())
                r << q.FieldByName(QStringLiteral("CODICE")).AsInteger();
        std::sort(r.begin(), r.end());
        return r;
    }

    // Owns the archive copy; tests reach its messaggi and esegui through it.
    std::unique_ptr<Archivio> a;
};

} // namespace

TEST_P(RicercaTest, TypedTextFindsExactlyTheAccountsHoldingIt)
{
    // "arte" returns 21 and 22 because both names contain ARTE as plain text, while "l'arte"
    // returns only 21. "%" alone returns only 23, so it is taken literally. "rossi mario" finds
    // 27, whose RAGSOC is empty, so the match comes from surname and first name. 28 and 29 also
    // hold ROSSI but are left out, being archived and a supplier.
    const std::pair<const char *, QList<int>> casi[] = {
        {"l'arte", {21}},       {"50%", {23}},   {"*", {25}},
        {"\"il punto\"", {26}}, {"rossi", {27}}, // the archived account and the supplier are never offered
        {"rossi mario", {27}},  {"%", {23}},     {"arte", {21, 22}},
    };
    db::Query q;
    for (const auto &[testo, attesi] : casi) {
        // An empty locality and subcategory 0 act as no filter, as the unfiltered expectations
        // show.
        CERCA_ANAGRAFICHE(q, QStringLiteral("C"), QString::fromUtf8(testo), QString(), 0);
        EXPECT_EQ(codici(q), attesi) << testo;
        // The opening search with code 0 and the same text must return the same set. It reports
        // whether it searched, and here it must have.
        ASSERT_TRUE(RICERCA_INIZIALE_ANAGRAFICHE(q, QStringLiteral("C"), 0, QString::fromUtf8(testo)));
        EXPECT_EQ(codici(q), attesi) << "opening " << testo;
    }
    // filters: locality and subcategory
    CERCA_ANAGRAFICHE(q, QStringLiteral("C"), QStringLiteral("sconto"), QStringLiteral("Milano"), 0);
    // Both SCONTO accounts are in Milano, so the locality filter keeps 23 and 24 together.
    EXPECT_EQ(codici(q), (QList<int>{23, 24}));
    CERCA_ANAGRAFICHE(q, QStringLiteral("C"), QString(), QStringLiteral("Roma"), 5);
    // With no text, Roma plus subcategory 5 gives every Roma/5 customer except 28, which is
    // archived. 29 is excluded by its kind and by its subcategory 0.
    EXPECT_EQ(codici(q), (QList<int>{21, 22, 25, 26, 27}));
    // by code: an archived account is not offered either
    ASSERT_TRUE(RICERCA_INIZIALE_ANAGRAFICHE(q, QStringLiteral("C"), 25, QString()));
    EXPECT_EQ(codici(q), QList<int>{25});
    // The code exists but is archived: the search still runs, yet returns no row.
    ASSERT_TRUE(RICERCA_INIZIALE_ANAGRAFICHE(q, QStringLiteral("C"), 28, QString()));
    EXPECT_TRUE(codici(q).isEmpty());
    // The "(Nessuno)" placeholder, even with spaces around it, is not searched at all: the call
    // returns false.
    EXPECT_FALSE(RICERCA_INIZIALE_ANAGRAFICHE(q, QStringLiteral("C"), 0, QStringLiteral(" (Nessuno) ")));
}

// One instance per backend that testdb reports available, named by BackendName.
INSTANTIATE_TEST_SUITE_P(Backend, RicercaTest, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

// Same data and SetUp as RicercaTest, but instantiated only for SQLite.
class PickerTest : public RicercaTest
{
};

TEST_P(PickerTest, SingleHitIsChosenAndClosesThePickerByItself)
{
    TFRM_RICVELOCEANAGR ricerca;
    // A preset code with SCELTA_AUTOMATICA makes the opening search run by code. A single hit is
    // then chosen with no user input.
    ricerca.CODICE_SCELTO = 25;
    ricerca.TIPO_ANAGRAFICA = QStringLiteral("C");
    ricerca.SCELTA_AUTOMATICA = true;
    QSignalSpy chiuso(&ricerca, &QDialog::accepted);
    ricerca.show();
    // The dialog is accepted through the event loop, not inside show(), so the spy waits up to
    // 3000 ms.
    EXPECT_TRUE(chiuso.wait(3000));
    EXPECT_EQ(ricerca.CODICE_SCELTO, 25);
    EXPECT_EQ(ricerca.ANAGRAFICA_SCELTA.CODICE, 25);
    // The chosen account's name is written back as the search text, trailing space included, as
    // the expected value shows.
    EXPECT_EQ(ricerca.TESTO_RICERCA, QStringLiteral("STELLA * ROSSA "));
    EXPECT_EQ(ricerca.TIPO_ANAGRAFICA, QStringLiteral("C"));
}

TEST_P(PickerTest, NothingChosenLeavesTheCallersValuesAndNessunoSearchesNothing)
{
    // Street and number are set on 27 so grid column 2 can be checked against their joined form.
    a->esegui({"UPDATE TB_ANAGRAFICA SET FISC_VIA = 'Via dei Servi', FISC_NCIV = '5' WHERE CODICE = 27"});
    {
        TFRM_RICVELOCEANAGR ricerca;
        ricerca.TESTO_RICERCA = QStringLiteral("(Nessuno)");
        ricerca.TIPO_ANAGRAFICA = QStringLiteral("C");
        ricerca.show();
        // With "(Nessuno)" as start text no search runs, so the grid's group box stays hidden.
        EXPECT_FALSE(w<QGroupBox>(ricerca, "GB_GRIGLIA")->isVisible());
        // "&Trova" with the typed text; Space on the row chooses it
        digita(w<QLineEdit>(ricerca, "RIC_RAGSOC"), QStringLiteral("rossi mario"));
        auto *categoria = w<QComboBox>(ricerca, "CB_SUBCATEGORIA");
        // PRIVATI is subcategory 5, seeded by the fixture and linked to kind C.
        categoria->setCurrentIndex(categoria->findText(QStringLiteral("PRIVATI")));
        w<QPushButton>(ricerca, "SB_TROVA")->click();
        auto *griglia = w<QTableView>(ricerca, "DBG_ANAGRAFICHE");
        EXPECT_TRUE(a->messaggi->messages.isEmpty())
            << a->messaggi->messages.join(QLatin1Char('|')).toStdString();
        EXPECT_TRUE(griglia->isVisible());
        // Only 27: 28 also matches ROSSI but is archived.
        EXPECT_EQ(griglia->model()->rowCount(), 1);
        // street and number apart
        EXPECT_EQ(griglia->model()->index(0, 2).data().toString(), QStringLiteral("Via dei Servi 5"));
        QSignalSpy chiuso(&ricerca, &QDialog::accepted);
        // Space on the focused row chooses it and accepts the dialog.
        QTest::keyClick(griglia, Qt::Key_Space);
        EXPECT_TRUE(chiuso.wait(3000));
        EXPECT_EQ(ricerca.CODICE_SCELTO, 27);
        // The search text is replaced by the chosen account's surname and first name.
        EXPECT_EQ(ricerca.TESTO_RICERCA, QStringLiteral("ROSSI MARIO"));
    }
    // Second case: automatic choice with text that matches nothing.
    TFRM_RICVELOCEANAGR ricerca;
    ricerca.CODICE_SCELTO = 0;
    ricerca.TESTO_RICERCA = QStringLiteral("NESSUNO HA QUESTO NOME");
    ricerca.TIPO_ANAGRAFICA = QStringLiteral("C");
    ricerca.SCELTA_AUTOMATICA = true;
    ricerca.show();
    EXPECT_EQ(w<QTableView>(ricerca, "DBG_ANAGRAFICHE")->model()->rowCount(), 0);
    // Nothing chosen, so no closing is pending: the window stays.
    QCoreApplication::processEvents();
    for (const QTimer *t : ricerca.findChildren<QTimer *>(Qt::FindDirectChildrenOnly))
        EXPECT_FALSE(t->isActive());
    EXPECT_TRUE(ricerca.isVisible());
    // The caller's preset code stays 0 because nothing was chosen.
    EXPECT_EQ(ricerca.CODICE_SCELTO, 0);
}

// The menu "Anagrafiche" of the main window: the picker on customers with no start text.
TEST_P(PickerTest, MainWindowMenuOpensThePickerOnCustomers)
{
    // Company 1 with ZUPCOD 1001 matches the CODICEDITTA and ZUPCOD that Archivio puts in
    // IMPOSTAZIONI.
    a->esegui({"INSERT INTO TB_DITTA (CODICE, RAGSOC, ZUPCOD) VALUES (1, 'Libreria Alfa', 1001)"});
    // Global data module, created by the test and deleted at the end. It is reset to nullptr so
    // later tests do not see a dangling pointer.
    Accesso_dati = new TAccesso_dati;
    APRI_QUERY_DITTA(Accesso_dati->Q_DITTA, IMPOSTAZIONI.CODICEDITTA);
    // Registers the masterdata commands that the menu action and ESEGUI_COMANDO look up.
    registerMasterdataCommands();
    {
        // Scoped so the main window is destroyed before Accesso_dati is deleted.
        TFRM_MAIN finestra;
        auto *voce = finestra.findChild<QAction *>(QStringLiteral("MI_ANAGRAFICHE"));
        ASSERT_NE(voce, nullptr);
        EXPECT_TRUE(voce->isEnabled());
        bool aperta = false;
        // The handler is registered before the menu is triggered, because the picker runs modally.
        // The test needs aperta to read true once trigger returns.
        sulDialogo<TFRM_RICVELOCEANAGR>(
            [&](TFRM_RICVELOCEANAGR &finestra) {
                auto *ricerca = &finestra;
                EXPECT_EQ(ricerca->TIPO_ANAGRAFICA, QStringLiteral("C"));
                EXPECT_FALSE(ricerca->SCELTA_AUTOMATICA);
                auto *tipo = w<QComboBox>(*ricerca, "CB_TIPOANAGR");
                // From the main menu only customers can be picked, so the kind combo holds one
                // entry.
                EXPECT_EQ(tipo->count(), 1);
                EXPECT_EQ(tipo->currentText(), QStringLiteral("Clienti"));
                EXPECT_FALSE(w<QGroupBox>(*ricerca, "GB_GRIGLIA")->isVisible()); // nothing searched yet
                // the archived ROSSI and the supplier ROSSI are not offered
                digita(w<QLineEdit>(*ricerca, "RIC_RAGSOC"), QStringLiteral("rossi"));
                auto *categoria = w<QComboBox>(*ricerca, "CB_SUBCATEGORIA");
                categoria->setCurrentIndex(categoria->findText(QStringLiteral("PRIVATI")));
                w<QPushButton>(*ricerca, "SB_TROVA")->click();
                auto *griglia = w<QTableView>(*ricerca, "DBG_ANAGRAFICHE");
                EXPECT_EQ(griglia->model()->rowCount(), 1);
                QTest::keyClick(griglia, Qt::Key_Space);
                // closed by the choice
                EXPECT_TRUE(QTest::qWaitFor([ricerca] { return !ricerca->isVisible(); }, 5000));
            },
            &aperta);
        voce->trigger();
        EXPECT_TRUE(aperta);
        EXPECT_TRUE(a->messaggi->messages.isEmpty())
            << a->messaggi->messages.join(QLatin1Char('|')).toStdString();

        // the articles' commands open their windows too
        const QList<QPair<QString, const char *>> comandi = {{Comandi::RICERCA_ARTICOLI, "TFRM_RICARTVELOCE"},
                                                             {Comandi::ASSOCIA_EDITORI, "TFRM_ASSOCIA"}};
        for (const auto &[comando, classe] : comandi) {
            QString aperta;
            // Records the class name of the dialog it is handed, so the loop can compare it with
            // the expected class.
            FinestreModali finestre([&aperta](QWidget *dialogo) {
                aperta = QString::fromLatin1(dialogo->metaObject()->className());
                return true;
            });
            EXPECT_TRUE(COMANDO_DISPONIBILE(comando));
            // The command must be reported available and must then run.
            EXPECT_TRUE(ESEGUI_COMANDO(comando));
            EXPECT_EQ(aperta, QLatin1String(classe));
        }
    }
    // Deleted only after the window scope has ended.
    delete Accesso_dati;
    Accesso_dati = nullptr;
}

// The picker tests run on SQLite only.
INSTANTIATE_TEST_SUITE_P(Backend, PickerTest, ::testing::Values(db::Backend::SQLite), testdb::BackendName());
