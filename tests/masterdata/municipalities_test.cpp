// Municipalities, provinces and banks: the shipped file for the fiscal code, the fill of a new
// archive, the locality and bank searches (also on the servers), and the dialogs.

#include "core/services/fiscal_code.h"
#include "masterdata/banks.h"
#include "masterdata/forms/banks.h"
#include "masterdata/forms/municipalities.h"
#include "masterdata/forms/presenting_bank.h"
#include "masterdata/lookup_lists.h"
#include "masterdata/municipalities.h"

#include "accounts_fixture.h"
#include "support/test_main_forms.h"

#include <QFile>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QTemporaryDir>

using namespace accounts_test;

TEST(ComuniSpediti, TheProgramsFileHoldsEveryTownOfTheListWithItsCadastralCode)
{
    // The list built into the program has 7904 towns.
    const QList<ComuneIstat> &comuni = COMUNI_ISTAT();
    ASSERT_EQ(comuni.size(), 7904);
    QFile file(CARTELLA_COMUNI_PROGRAMMA() + QStringLiteral("/COMUNI.txt"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray byte = file.readAll();
    // One CRLF ends each line, so the shipped file has one line for each town.
    EXPECT_EQ(byte.count("\r\n"), 7904);
    // towns all over the list (accents and apostrophes too) are found by their own name
    for (qsizetype i = 0; i < comuni.size(); i += 61) {
        const ComuneIstat &c = comuni[i];
        ASSERT_EQ(CERCA_CODICE_CATASTALE(c.NOME.toUpper(), c.SIGLA_PROVINCIA, CARTELLA_COMUNI_PROGRAMMA()),
                  c.CODICE_CATASTALE)
            << c.NOME.toStdString();
    }
    // a COMUNI.txt beside the archive wins
    QTemporaryDir cartella;
    // With no COMUNI.txt in the archive's folder, the program's own folder is used.
    EXPECT_EQ(CARTELLA_COMUNI(cartella.path() + QStringLiteral("/ARCHIVIO.db")), CARTELLA_COMUNI_PROGRAMMA());
    // An empty file is enough, since only its presence matters; its name is in another case, so
    // the search for the file ignores case.
    QFile proprio(cartella.path() + QStringLiteral("/comuni.TXT"));
    ASSERT_TRUE(proprio.open(QIODevice::WriteOnly));
    proprio.close();
    EXPECT_EQ(CARTELLA_COMUNI(cartella.path() + QStringLiteral("/ARCHIVIO.db")), cartella.path());
}

namespace
{

// Each test runs once for every available database backend.
class ComuniTest : public ::testing::TestWithParam<db::Backend>
{
  protected:
    // A fresh archive per test, so the fill counts start from empty tables.
    void SetUp() override { a = std::make_unique<Archivio>(GetParam()); }
    void TearDown() override { a.reset(); }
    // Collects DESCR_LOCALITA of every row, in the order the query returns them.
    QStringList localita(db::Query &q)
    {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("DESCR_LOCALITA")).AsString();
        return r;
    }
    std::unique_ptr<Archivio> a;
};

} // namespace

TEST_P(ComuniTest, NewArchiveGetsProvincesAndTownsOnceAndSearchesMatchLiterally)
{
    // The second fill returns 0: towns already present are not added again.
    EXPECT_EQ(RIEMPI_PROVINCE_E_COMUNI(), 7904);
    EXPECT_EQ(RIEMPI_PROVINCE_E_COMUNI(), 0);
    EXPECT_EQ(a->valore(QStringLiteral("SELECT Count(*) FROM Province")).toInt(), 107);
    // every town of the list, in its order and with consecutive codes, across the blocks of rows
    {
        const QList<ComuneIstat> &comuni = COMUNI_ISTAT();
        QSqlQuery righe(db::Database::byName(ARCHIVIO_DATI).sql());
        ASSERT_TRUE(righe.exec(
            QStringLiteral("SELECT CODICE, DESCR_LOCALITA, COD_PROV, CAP FROM Localita ORDER BY CODICE")));
        int n = 0;
        int primo = 0;
        for (; righe.next(); ++n) {
            ASSERT_LT(n, comuni.size());
            if (n == 0)
                primo = righe.value(0).toInt();
            ASSERT_EQ(righe.value(0).toInt(), primo + n);
            ASSERT_EQ(righe.value(1).toString(), comuni[n].NOME) << n;
            ASSERT_EQ(righe.value(2).toString(), comuni[n].SIGLA_PROVINCIA) << n;
            ASSERT_TRUE(righe.value(3).isNull()) << n;
        }
        EXPECT_EQ(n, comuni.size());
    }
    // The accented name must come back unchanged from each backend.
    EXPECT_EQ(a->valore(QStringLiteral("SELECT DESPRO FROM Province WHERE CODPRO = 'FC'")).toString(),
              QStringLiteral("Forlì-Cesena"));
    // Two postal codes are set so that the postal-code search has something to find.
    a->esegui({"UPDATE Localita SET CAP = '31100' WHERE DESCR_LOCALITA = 'Treviso'",
               "UPDATE Localita SET CAP = '31021' WHERE DESCR_LOCALITA = 'Mogliano Veneto'"});

    db::Query q;
    // two words: either; a postal code of two words: both
    CERCA_LOCALITA(q, QStringLiteral("treviso mogliano"), QString(), QStringLiteral("TV"));
    EXPECT_EQ(localita(q),
              (QStringList{QStringLiteral("Mogliano Veneto"), QStringLiteral("Monastier di Treviso"),
                           QStringLiteral("Quinto di Treviso"), QStringLiteral("Treviso")}));
    // Postal-code words must all match: Treviso's 31100 holds both 31 and 100, while Mogliano's
    // 31021 holds 31 but not 100.
    CERCA_LOCALITA(q, QString(), QStringLiteral("31 100"), QString());
    EXPECT_EQ(localita(q), QStringList{QStringLiteral("Treviso")});
    // The apostrophe is matched as written and does not break the query.
    CERCA_LOCALITA(q, QStringLiteral("d'ivrea"), QString(), QString());
    EXPECT_EQ(localita(q),
              (QStringList{QStringLiteral("Albiano d'Ivrea"), QStringLiteral("Borgofranco d'Ivrea"),
                           QStringLiteral("Cascinette d'Ivrea")}));
    // % is taken literally, not as a wildcard, so no town matches.
    CERCA_LOCALITA(q, QStringLiteral("%"), QString(), QString());
    EXPECT_TRUE(localita(q).isEmpty());
}

// The lists and look-ups of provinces, localities and streets read their tables by the names the
// schema gives them (Province, Localita, Tb_Multicap), which a server with MariaDB's default
// options compares with their case.
TEST_P(ComuniTest, ProvinceLocalityAndStreetLookupsReadTheirTables)
{
    ASSERT_EQ(RIEMPI_PROVINCE_E_COMUNI(), 7904);
    // One short code per province, 107 in all.
    EXPECT_EQ(VOCI_SIGLE_PROVINCE().size(), 107);
    const VOCI_COMBO province = VOCI_PROVINCE();
    ASSERT_EQ(province.size(), 107);
    // The first combo entry is Agrigento, so the entries come ordered by name.
    EXPECT_EQ(province.first().TESTO, QStringLiteral("Agrigento"));
    EXPECT_EQ(DESCRIZIONE_PROVINCIA(QStringLiteral("FC")), QStringLiteral("Forlì-Cesena"));
    db::Query q;
    APRI_PROVINCE(q);
    EXPECT_EQ(q.RecordCount(), 107);
    APRI_LOCALITA_PROVINCIA(q, QStringLiteral("TV"));
    // Every row returned by the province filter must belong to TV.
    EXPECT_GT(q.RecordCount(), 50);
    for (q.First(); !q.Eof(); q.Next())
        EXPECT_EQ(q.FieldByName(QStringLiteral("COD_PROV")).AsString(), QStringLiteral("TV"));
    EXPECT_FALSE(APRI_VIE(q, QStringLiteral("TV"))); // no street is shipped
    // Even the empty localities query leaves the query open.
    APRI_LOCALITA_VUOTA(q);
    EXPECT_TRUE(q.Active());
    // Any message recorded by the look-ups above fails the test and is printed joined by |.
    EXPECT_TRUE(a->messaggi->messages.isEmpty())
        << a->messaggi->messages.join(QLatin1Char('|')).toStdString();
}

TEST_P(ComuniTest, BankSearchBindsEveryFieldAndNewBranchesTakeTheNextCode)
{
    a->esegui({"INSERT INTO TB_BANCHE (CODICE, BANCA, SPORTELLO, LOCALITA, COMUNE, PR, ABI, CAB) VALUES "
               "(1, 'BANCA POPOLARE', 'AG. 1', 'Treviso', 'Treviso', 'TV', 5728, '12000')",
               "INSERT INTO TB_BANCHE (CODICE, BANCA, SPORTELLO, LOCALITA, COMUNE, PR, ABI, CAB) VALUES "
               "(2, 'BANCA D''ITALIA', 'SEDE', 'Roma', 'Roma', 'RM', 1000, '03200')",
               "INSERT INTO TB_BANCHE (CODICE, BANCA, SPORTELLO, LOCALITA, COMUNE, PR, ABI, CAB) VALUES "
               "(3, 'BANCA POPOLARE', 'AG. 2', 'Mogliano', 'Treviso', 'TV', 5728, '12001')"});
    db::Query q;
    const auto banche = [&] {
        QStringList r;
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("CODICE")).AsString();
        return r;
    };
    // "(Nessuno)" as the town filter means no filter, so all three banks come back; 3 before 1
    // shows the order is not by code.
    CERCA_BANCHE(q, QString(), QStringLiteral("(Nessuno)"), QString(), QString(), QString());
    EXPECT_EQ(banche(), (QStringList{QStringLiteral("2"), QStringLiteral("3"), QStringLiteral("1")}));
    // The apostrophe is matched as written.
    CERCA_BANCHE(q, QStringLiteral("d'italia"), QString(), QString(), QString(), QString());
    EXPECT_EQ(banche(), QStringList{QStringLiteral("2")});
    // All five filters apply together: Treviso as town fits banks 1 and 3, and CAB 12001 leaves
    // only 3.
    CERCA_BANCHE(q, QStringLiteral("popolare"), QStringLiteral("Treviso"), QStringLiteral("5728"),
                 QStringLiteral("12001"), QStringLiteral("TV"));
    EXPECT_EQ(banche(), QStringList{QStringLiteral("3")});
    // % is literal here too, so no bank matches.
    CERCA_BANCHE(q, QStringLiteral("%"), QString(), QString(), QString(), QString());
    EXPECT_TRUE(banche().isEmpty());
    // The text given for ABI is taken as a value, not as SQL, so it matches no bank.
    CERCA_BANCHE(q, QString(), QString(), QStringLiteral("1 OR 1=1"), QString(), QString());
    EXPECT_TRUE(banche().isEmpty());

    // a new branch takes the highest code + 1, another one if that is taken meanwhile
    CERCA_BANCHE(q, QString(), QString(), QString(), QString(), QString());
    q.Insert();
    // The highest code so far is 3, so the new row is offered 4.
    EXPECT_EQ(q.FieldByName(QStringLiteral("CODICE")).AsInteger(), 4);
    q.FieldByName(QStringLiteral("BANCA")).SetValue(QStringLiteral("NUOVA BANCA"));
    // Another row takes code 4 before the new one is posted.
    a->esegui({"INSERT INTO TB_BANCHE (CODICE, BANCA) VALUES (4, 'ALTRA')"});
    // Post finds 4 taken and stores the new row under 5.
    q.Post();
    EXPECT_EQ(a->valore(QStringLiteral("SELECT CODICE FROM TB_BANCHE WHERE BANCA = 'NUOVA BANCA'")).toInt(),
              5);
}

// Instantiates the suite over every backend the test setup can reach.
INSTANTIATE_TEST_SUITE_P(Backend, ComuniTest, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

// A separate suite so that the dialog tests run on SQLite alone.
class DialoghiTest : public ComuniTest
{
};

TEST_P(DialoghiTest, MunicipalitiesDialogHandsBackTheAcceptedPlace)
{
    TFRM_CAP dialogo;
    // Opening the dialog by itself fills the localities table.
    EXPECT_GT(a->valore(QStringLiteral("SELECT Count(*) FROM Localita")).toInt(), 7000); // filled when opened
    // accepting with nothing searched returns no place
    w<QPushButton>(dialogo, "SB_ACCETTA")->click();
    // Code 0 stands for no place chosen.
    EXPECT_EQ(dialogo.LOCALITA_SCELTA.CODICE, 0);

    TFRM_CAP cap;
    auto *provincia = w<QComboBox>(cap, "CB_PROVINCIA");
    // The province filter limits the search to TO.
    provincia->setCurrentIndex(provincia->findText(QStringLiteral("Torino")));
    // Lowercase with an accent: the search must still find Agliè.
    digita(w<QLineEdit>(cap, "RIC_LOCALITA"), QStringLiteral("agliè"));
    QTest::keyClick(w<QLineEdit>(cap, "RIC_LOCALITA"), Qt::Key_Return); // Enter searches
    EXPECT_EQ(w<QLabel>(cap, "L_TROVATE")->text(), QStringLiteral("1"));
    // the postal code typed by the user is kept
    digita(w<QLineEdit>(cap, "E_CAP"), QStringLiteral("10011"));
    w<QPushButton>(cap, "SB_SALVA")->click();
    EXPECT_EQ(a->valore(QStringLiteral("SELECT CAP FROM Localita WHERE DESCR_LOCALITA = 'Agliè'")).toString(),
              QStringLiteral("10011"));
    w<QPushButton>(cap, "SB_ACCETTA")->click();
    // The accepted place carries the typed code, the province TO and an empty COMUNE.
    EXPECT_GT(cap.LOCALITA_SCELTA.CODICE, 0);
    EXPECT_EQ(cap.LOCALITA_SCELTA.DESCR_LOCALITA, QStringLiteral("Agliè"));
    EXPECT_EQ(cap.LOCALITA_SCELTA.CAP, QStringLiteral("10011"));
    EXPECT_EQ(cap.LOCALITA_SCELTA.COD_PROV, QStringLiteral("TO"));
    EXPECT_TRUE(cap.LOCALITA_SCELTA.COMUNE.isEmpty());

    // a new municipality with its own code
    TFRM_CAP nuova;
    // The fill gave 7904 codes, so the new place takes 7905.
    w<QPushButton>(nuova, "SB_NUOVA")->click();
    digita(w<QLineEdit>(nuova, "E_DESCR_LOCALITA"), QStringLiteral("Nuovo Comune"));
    digita(w<QLineEdit>(nuova, "E_CAP"), QStringLiteral("99999"));
    w<QPushButton>(nuova, "SB_SALVA")->click();
    EXPECT_EQ(a->valore(QStringLiteral("SELECT CODICE FROM Localita WHERE DESCR_LOCALITA = 'Nuovo Comune'"))
                  .toInt(),
              7905);
}

TEST_P(DialoghiTest, MunicipalitiesDialogAsksBeforeDroppingATypedPostalCode)
{
    using S = Notifier::Salvataggio;
    // Each case holds the answer to the save prompt, the postal code expected in the table
    // afterwards, and whether the dialog closes.
    const struct {
        S risposta;
        const char *cap;
        bool chiusa;
    } casi[] = {{S::Salva, "10099", true}, {S::NonSalvare, "", true}, {S::Annulla, "", false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(int(c.risposta));
        // The Save case writes the code, so each round starts again from an empty one.
        a->esegui({"UPDATE Localita SET CAP = '' WHERE DESCR_LOCALITA = 'Agliè'"});
        TFRM_CAP cap;
        // Shown so that isVisible tells whether reject closed it.
        cap.show();
        digita(w<QLineEdit>(cap, "RIC_LOCALITA"), QStringLiteral("agliè"));
        w<QPushButton>(cap, "SB_TROVA")->click();
        ASSERT_EQ(w<QLabel>(cap, "L_TROVATE")->text(), QStringLiteral("1"));
        digita(w<QLineEdit>(cap, "E_CAP"), QStringLiteral("10099"));
        a->messaggi->messages.clear();
        // The queued answer goes to the save prompt that reject raises.
        a->messaggi->saveAnswers = {c.risposta};
        // Closing with an unsaved postal code asks once whether to save.
        cap.reject();
        EXPECT_EQ(a->messaggi->messages, QStringList{kSalvareModifiche});
        EXPECT_EQ(cap.isVisible(), !c.chiusa);
        EXPECT_EQ(
            a->valore(QStringLiteral("SELECT CAP FROM Localita WHERE DESCR_LOCALITA = 'Agliè'")).toString(),
            QLatin1String(c.cap));
        if (!c.chiusa)
            EXPECT_EQ(w<QLineEdit>(cap, "E_CAP")->text(), QStringLiteral("10099"));
    }
}

TEST_P(DialoghiTest, BanksDialogAndPresentingBank)
{
    a->esegui({"INSERT INTO TB_BANCHE (CODICE, BANCA, SPORTELLO, COMUNE, PR) VALUES (7, 'BANCA UNO', 'AG. "
               "3', 'Treviso', 'TV')"});
    TFRM_SCHBANCHE banche;
    // Set to 0 so the accept below shows that the dialog wrote the code.
    banche.CODICE_BANCA = 0;
    // The town filter starts at "(Nessuno)", which means no filter.
    EXPECT_EQ(w<QComboBox>(banche, "CB_COMUNE")->currentText(), QStringLiteral("(Nessuno)"));
    digita(w<QLineEdit>(banche, "RIC_BANCA"), QStringLiteral("nessuna"));
    w<QPushButton>(banche, "SB_TROVA")->click();
    // No match shows its own text, not a count of zero.
    EXPECT_EQ(w<QLabel>(banche, "L_TROVATE")->text(), QStringLiteral("Nessuna banca trovata "));
    digita(w<QLineEdit>(banche, "RIC_BANCA"), QString());
    // Enter on the town combo runs the search; with no name and no town, bank 7 is the only one
    // found.
    QTest::keyClick(w<QComboBox>(banche, "CB_COMUNE"), Qt::Key_Enter); // Enter searches
    EXPECT_EQ(w<QLabel>(banche, "L_TROVATE")->text(), QStringLiteral("Banche Trovate n° 1"));
    w<QPushButton>(banche, "SB_ACCETTA")->click();
    EXPECT_EQ(banche.CODICE_BANCA, 7);

    TFRM_BANCA_PRESENTAZIONE vuota;
    // Preset to 7 so the reset shows: with no bank linked to the firm, choosing yields 0.
    vuota.CODICE_BANCA = 7;
    w<QPushButton>(vuota, "SB_SELEZIONA")->click();
    EXPECT_EQ(vuota.CODICE_BANCA, 0);
    // Links bank 7 to firm 1 with an IBAN, so the grid has one row.
    a->esegui({"INSERT INTO TB_DITTA_BANCA (COD_DITTA, COD_BANCA, IBAN) VALUES (1, 7, "
               "'IT60X0542811101000000123456')"});
    TFRM_BANCA_PRESENTAZIONE presentazione;
    // Each grid row shows the IBAN, then the bank and its branch.
    EXPECT_EQ(w<QTableView>(presentazione, "DBGrid1")->model()->index(0, 0).data().toString(),
              QStringLiteral("IT60X0542811101000000123456 - BANCA UNO, AG. 3"));
    w<QPushButton>(presentazione, "SB_SELEZIONA")->click();
    EXPECT_EQ(presentazione.CODICE_BANCA, 7);
}

// The dialog tests run on SQLite alone.
INSTANTIATE_TEST_SUITE_P(Backend, DialoghiTest, ::testing::Values(db::Backend::SQLite),
                         testdb::BackendName());
