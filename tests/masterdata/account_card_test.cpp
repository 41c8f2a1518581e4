// The account card: a new private customer's fiscal code from the shipped municipalities, the
// field checks, the province -> town -> postal code aids, a multi-postcode city's streets, a
// save on a code taken meanwhile, the causal, and the note window; on every backend, installation
// 1068's internal code and a codes' connection ended by the server while a new account takes its code.

#include "masterdata/forms/account_card.h"
#include "masterdata/forms/account_note.h"
#include "masterdata/forms/account_screenshots.h"
#include "masterdata/forms/banks.h"
#include "masterdata/forms/municipalities.h"
#include "masterdata/forms/presenting_bank.h"
#include "masterdata/municipalities.h"
#include "masterdata/notes.h"

#include "accounts_fixture.h"
#include "support/decimal_typing.h"
#include "support/form_windows.h"
#include "support/test_main_forms.h"

#include <QCheckBox>
#include <QDir>
#include <QImage>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRadioButton>
#include <QTabWidget>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>

using namespace accounts_test;

namespace
{

// Fixture for the card tests; gtest builds a new instance for each TEST_F, so the member a starts
// anew in every test, and cf reads back the fiscal code stored for an account.
class SchedaTest : public ::testing::Test
{
  protected:
    Archivio a;

    // Reads the CF column of the TB_ANAGRAFICA row whose CODICE equals codice and returns it as
    // text; the tests compare it to the expected fiscal code or check that none was written.
    QString cf(int codice)
    {
        return a
            .valore(QStringLiteral("SELECT CF FROM TB_ANAGRAFICA WHERE CODICE = :C"),
                    {{QStringLiteral("C"), codice}})
            .toString();
    }
};

// The ANNULLATO box is the inverse of its column: ticked with the text "ANAGRAFICA ATTIVA" when
// the stored value is 0, unticked with "ARCHIVIATA" when it is 1, and a click followed by a save
// stores the opposite value.
TEST_F(SchedaTest, TheStateBoxIsTickedWhileTheAccountIsActive)
{
    a.esegui(
        {"INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, ANNULLATO) VALUES (41, 'C', 'ATTIVO', 0)",
         "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, ANNULLATO) VALUES (42, 'C', 'VECCHIO', 1)"});
    // Reads ANNULLATO as an integer so that each save can be checked against 0 or 1.
    const auto stato = [&](int codice) {
        return a
            .valore(QStringLiteral("SELECT ANNULLATO FROM TB_ANAGRAFICA WHERE CODICE = :C"),
                    {{QStringLiteral("C"), codice}})
            .toInt();
    };
    TFRM_SCHEDA_002 attivo;
    attivo.APRI_ANAGRAFICA(41, 0, QStringLiteral("C"), false);
    auto *casella = w<QCheckBox>(attivo, "ANNULLATO");
    // Account 41 was inserted with ANNULLATO = 0, so the box must start ticked.
    EXPECT_TRUE(casella->isChecked());
    EXPECT_EQ(casella->text(), QStringLiteral("ANAGRAFICA ATTIVA"));
    // unticked: archived, as stored
    casella->click();
    EXPECT_EQ(casella->text(), QStringLiteral("ARCHIVIATA"));
    w<QPushButton>(attivo, "SB_SALVA")->click();
    // One click and "Salva" turn the stored 0 into 1.
    EXPECT_EQ(stato(41), 1);

    TFRM_SCHEDA_002 archiviato;
    archiviato.APRI_ANAGRAFICA(42, 0, QStringLiteral("C"), false);
    EXPECT_FALSE(w<QCheckBox>(archiviato, "ANNULLATO")->isChecked());
    EXPECT_EQ(w<QCheckBox>(archiviato, "ANNULLATO")->text(), QStringLiteral("ARCHIVIATA"));
    w<QCheckBox>(archiviato, "ANNULLATO")->click();
    w<QPushButton>(archiviato, "SB_SALVA")->click();
    // The archived account goes the other way: unticked on opening, then ticked and saved, which
    // stores 0.
    EXPECT_EQ(stato(42), 0);
}

// One birth-data case, all as UTF-8 C strings; sesso is appended to "TW_SESSO_" to find the radio
// button, so "M" gives TW_SESSO_M and "D" gives TW_SESSO_D; atteso is the fiscal code the save
// must store.
struct Nascita {
    const char *cognome, *nome, *sesso, *luogo, *prov, *data, *atteso;
};

} // namespace

// Each case opens a new card, types surname, name, sex, birthplace, province and date into the
// birth-data window rather than the card, saves, and checks the stored fiscal code; "forlì" is
// typed in lower case and "Agliè" with an accent, and both must still be found.
TEST_F(SchedaTest, NewPrivateCustomerTypedWithBirthDataGetsTheFiscalCode)
{
    const Nascita casi[] = {
        {"Rossi", "Mario", "M", "Agliè", "TO", "15/03/1980", "RSSMRA80C15A074J"},
        {"Bianchi", "Laura", "D", "forlì", "FC", "15/05/1992", "BNCLRA92E55D704M"},
        {"Verdi", "Giuseppe", "M", "Roma", "RM", "01/01/2001", "VRDGPP01A01H501D"},
    };
    for (const Nascita &c : casi) {
        TFRM_SCHEDA_002 scheda;
        // Code 0 with true opens a new card; 5 and "C" become the subcategory and kind checked on
        // the stored row below.
        scheda.APRI_ANAGRAFICA(0, 5, QStringLiteral("C"), true);
        // The birth-data window holds its own edits (TW_COGNOME, NATO_LUOGO, ...), so they are
        // searched there and not in the card.
        QWidget &nato = *scheda.TW_NATOANAGRAFICA();
        digita(w<QLineEdit>(nato, "TW_COGNOME"), QString::fromUtf8(c.cognome));
        digita(w<QLineEdit>(nato, "TW_NOME"), QString::fromUtf8(c.nome));
        w<QRadioButton>(nato, QByteArray("TW_SESSO_").append(c.sesso).constData())->click();
        digita(w<QLineEdit>(nato, "NATO_LUOGO"), QString::fromUtf8(c.luogo));
        digita(w<QLineEdit>(nato, "NATO_PROVI"), QString::fromUtf8(c.prov));
        digita(w<QLineEdit>(nato, "NATO_DATA"), QString::fromUtf8(c.data));
        // the card's own fields follow the tool window
        EXPECT_EQ(w<QLineEdit>(scheda, "COGNOME")->text(), QString::fromUtf8(c.cognome));
        // The code is read from the card before saving, because the stored row is then looked up
        // by it.
        const int codice = w<QLineEdit>(scheda, "CODICE")->text().toInt();
        w<QPushButton>(scheda, "SB_SALVA")->click();
        // Any message raised by the save fails the test, and the join lists all of them in the
        // failure output.
        EXPECT_TRUE(a.messaggi->messages.isEmpty())
            << a.messaggi->messages.join(QLatin1Char('|')).toStdString();
        // The town is streamed into the failure text, so a failing case can be told apart from the
        // other two.
        EXPECT_EQ(cf(codice), QString::fromUtf8(c.atteso)) << c.luogo;
    }
    // A new customer from the browser: kind, subcategory, nation, active; no internal code.
    const int ultimo = a.valore(QStringLiteral("SELECT Max(CODICE) FROM TB_ANAGRAFICA")).toInt();
    EXPECT_EQ(a.valore(QStringLiteral("SELECT COD_TIPO FROM TB_ANAGRAFICA WHERE CODICE = :C"),
                       {{QStringLiteral("C"), ultimo}})
                  .toString(),
              QStringLiteral("C"));
    // The 5 passed to APRI_ANAGRAFICA ends up as COD_SUBCATCLI.
    EXPECT_EQ(a.valore(QStringLiteral("SELECT COD_SUBCATCLI FROM TB_ANAGRAFICA WHERE CODICE = :C"),
                       {{QStringLiteral("C"), ultimo}})
                  .toInt(),
              5);
    // No nation was typed, yet COD_NAZIONE is 1 on a new customer.
    EXPECT_EQ(a.valore(QStringLiteral("SELECT COD_NAZIONE FROM TB_ANAGRAFICA WHERE CODICE = :C"),
                       {{QStringLiteral("C"), ultimo}})
                  .toInt(),
              1);
    // A new customer is stored as active, ANNULLATO 0.
    EXPECT_EQ(a.valore(QStringLiteral("SELECT ANNULLATO FROM TB_ANAGRAFICA WHERE CODICE = :C"),
                       {{QStringLiteral("C"), ultimo}})
                  .toInt(),
              0);
    // The internal code is left empty here; CALCOLA_CODICE_INTERNO is empty outside installation
    // 1068, as a later test checks.
    EXPECT_TRUE(a.valore(QStringLiteral("SELECT COD_INTERNO FROM TB_ANAGRAFICA WHERE CODICE = :C"),
                         {{QStringLiteral("C"), ultimo}})
                    .toString()
                    .isEmpty());
}

// A new card asked for subcategory 0 must propose a category other than 1 (ALUNNI), while one
// asked for 1 keeps it; the country and VAT number boxes carry placeholders, and a full number
// typed into the country box is split between the two.
TEST_F(SchedaTest, NewCustomerCardProposesACategoryOtherThanThePupilsAndLabelsTheVatBoxes)
{
    // Any existing subcategory 1 and its link are deleted first so the inserts cannot collide; the
    // link in TBU_SUBCATGCLI ties subcategory 1 to category 'C' so it appears in the customers'
    // list.
    a.esegui({"DELETE FROM TBU_SUBCATGCLI WHERE COD_SUBCATEGCLI = 1",
              "DELETE FROM TB_SUBCATEGCLI WHERE CODICE = 1",
              "INSERT INTO TB_SUBCATEGCLI (CODICE, DESCR_SUBCATCLI) VALUES (1, 'ALUNNI')",
              "INSERT INTO TBU_SUBCATGCLI (COD_CATEGCLI, COD_SUBCATEGCLI) VALUES ('C', 1)"});
    {
        // pupils (1) are made at the reservation desk; asked for, their category stays
        TFRM_SCHEDA_002 alunno;
        // Asked for explicitly, subcategory 1 is kept.
        alunno.APRI_ANAGRAFICA(0, 1, QStringLiteral("C"), true);
        EXPECT_EQ(w<QComboBox>(alunno, "CB_SUBCATEGCLI")->currentData().toInt(), 1);
    }
    TFRM_SCHEDA_002 scheda;
    scheda.APRI_ANAGRAFICA(0, 0, QStringLiteral("C"), true);
    auto *categoria = w<QComboBox>(scheda, "CB_SUBCATEGCLI");
    // The pupils entry is in the list; it just must not be the one proposed.
    EXPECT_GE(categoria->findData(1), 0);
    EXPECT_NE(categoria->currentData().toInt(), 1);
    // Some category is still chosen, so the save does not store an empty one.
    EXPECT_FALSE(categoria->currentText().isEmpty());

    // the country box says what it takes; a number typed there goes on in the number box
    auto *paese = w<QLineEdit>(scheda, "PIVA_NAZIONE");
    EXPECT_EQ(paese->placeholderText(), QStringLiteral("IT"));
    EXPECT_FALSE(w<QLineEdit>(scheda, "PIVA")->placeholderText().isEmpty());
    digita(w<QLineEdit>(scheda, "RAGSOC"), QStringLiteral("Cartoleria Rossi srl"));
    paese->setFocus();
    // keyClicks sends one key event per character, so the box's own key handling runs, which
    // setText would bypass: "IT07654320022" leaves the 2-letter country "IT" here and sends the 11
    // digits on to PIVA.
    QTest::keyClicks(paese, QStringLiteral("IT07654320022"));
    EXPECT_EQ(paese->text(), QStringLiteral("IT"));
    EXPECT_EQ(w<QLineEdit>(scheda, "PIVA")->text(), QStringLiteral("07654320022"));
    const int codice = w<QLineEdit>(scheda, "CODICE")->text().toInt();
    w<QPushButton>(scheda, "SB_SALVA")->click();
    EXPECT_TRUE(a.messaggi->messages.isEmpty()) << a.messaggi->messages.join(QLatin1Char('|')).toStdString();
    // The column name is spliced in with arg because SQL cannot bind a column name as a parameter;
    // only the code is bound.
    const auto campo = [&](const char *c) {
        return a
            .valore(QStringLiteral("SELECT %1 FROM TB_ANAGRAFICA WHERE CODICE = :C").arg(QLatin1String(c)),
                    {{QStringLiteral("C"), codice}})
            .toString();
    };
    EXPECT_EQ(campo("PIVA_NAZIONE"), QStringLiteral("IT"));
    EXPECT_EQ(campo("PIVA"), QStringLiteral("07654320022"));
    // The stored subcategory must match the one the card proposed, compared as text.
    EXPECT_EQ(campo("COD_SUBCATCLI"), categoria->currentData().toString());
}

// A list of municipalities beside the archive that cannot be read (here over its bound): the card
// is saved without the fiscal code, and the user reads why.
TEST_F(SchedaTest, AnUnreadableMunicipalitiesListIsSaidWhenTheFiscalCodeIsNotMade)
{
    // The temporary directory and its COMUNI.txt are removed when dir goes out of scope at the end
    // of the test.
    QTemporaryDir dir;
    const QString comuni = dir.filePath(QStringLiteral("COMUNI.txt"));
    {
        QFile f(comuni);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        // resize extends the file to 17 × 1024 × 1024 = 17,825,792 bytes without writing data,
        // which is over the 16 MB bound named in the expected message.
        ASSERT_TRUE(f.resize(17LL * 1024 * 1024)); // sparse
    }
    // The global archive path is saved and pointed into the temporary directory, so the
    // municipalities list is looked up beside it; it is restored right after the save because the
    // global outlives this test.
    const QString prima = IMPOSTAZIONI.DB_Principale;
    IMPOSTAZIONI.DB_Principale = dir.filePath(QStringLiteral("archivio.db"));
    TFRM_SCHEDA_002 scheda;
    scheda.APRI_ANAGRAFICA(0, 5, QStringLiteral("C"), true);
    QWidget &nato = *scheda.TW_NATOANAGRAFICA();
    digita(w<QLineEdit>(nato, "TW_COGNOME"), QStringLiteral("Rossi"));
    digita(w<QLineEdit>(nato, "TW_NOME"), QStringLiteral("Mario"));
    w<QRadioButton>(nato, "TW_SESSO_M")->click();
    digita(w<QLineEdit>(nato, "NATO_LUOGO"), QStringLiteral("Agliè"));
    digita(w<QLineEdit>(nato, "NATO_PROVI"), QStringLiteral("TO"));
    digita(w<QLineEdit>(nato, "NATO_DATA"), QStringLiteral("15/03/1980"));
    const int codice = w<QLineEdit>(scheda, "CODICE")->text().toInt();
    // Earlier messages are dropped so that only the save's message is compared.
    a.messaggi->messages.clear();
    w<QPushButton>(scheda, "SB_SALVA")->click();
    IMPOSTAZIONI.DB_Principale = prima;
    // The card is still saved, only without a fiscal code.
    EXPECT_TRUE(cf(codice).isEmpty());
    // Exactly one message, giving the reason with the file's full path.
    EXPECT_EQ(
        a.messaggi->messages,
        QStringList{QStringLiteral("Il codice fiscale non viene calcolato: Il file %1 supera 16 MB: non è un "
                                   "elenco dei comuni.")
                        .arg(comuni)});
}

// Without a sex chosen the save leaves CF empty; once the sex is chosen, the double-click handler
// computes the code into TW_CF, and the next save stores it under the same code.
TEST_F(SchedaTest, FiscalCodeStaysEmptyWithoutSexAndDoubleClickFillsIt)
{
    TFRM_SCHEDA_002 scheda;
    scheda.APRI_ANAGRAFICA(0, 5, QStringLiteral("C"), true);
    QWidget &nato = *scheda.TW_NATOANAGRAFICA();
    digita(w<QLineEdit>(nato, "TW_COGNOME"), QStringLiteral("Rossi"));
    digita(w<QLineEdit>(nato, "TW_NOME"), QStringLiteral("Mario"));
    digita(w<QLineEdit>(nato, "NATO_LUOGO"), QStringLiteral("Agliè"));
    digita(w<QLineEdit>(nato, "NATO_PROVI"), QStringLiteral("TO"));
    digita(w<QLineEdit>(nato, "NATO_DATA"), QStringLiteral("15/03/1980"));
    const int codice = w<QLineEdit>(scheda, "CODICE")->text().toInt();
    w<QPushButton>(scheda, "SB_SALVA")->click();
    // All other birth data are present, so the missing sex alone keeps the code empty.
    EXPECT_TRUE(cf(codice).isEmpty());

    w<QRadioButton>(nato, "TW_SESSO_M")->click();
    // The slot is called directly; no mouse event is needed.
    scheda.TW_CFDblClick();
    EXPECT_EQ(w<QLineEdit>(nato, "TW_CF")->text(), QStringLiteral("RSSMRA80C15A074J"));
    // A second save on the same card updates the row read at the start.
    w<QPushButton>(scheda, "SB_SALVA")->click();
    EXPECT_EQ(cf(codice), QStringLiteral("RSSMRA80C15A074J"));
}

// Leaving a field runs its check, which sets the "errato" property and a tooltip hint but never
// blocks the save; each case types a VAT number and a fiscal code and then leaves the VAT box.
TEST_F(SchedaTest, FieldChecksMarkTheFieldRedWithThePartHint)
{
    struct Caso {
        const char *piva, *cf;
        bool rosso;
        const char *suggerimento;
    };
    // 10 characters give the length hint; both boxes empty give "obligatory"; a fiscal code alone
    // is enough; "01234567897" is accepted while "01234567890", which differs only in its last
    // digit, and one ending in a letter are refused.
    const Caso casi[] = {
        {"1234567890", "", true, "La partita Iva deve essere di 11 Caratteri."},
        {"", "", true, "La partita Iva o il Codice Fiscale sono obbligatori."},
        {"", "RSSMRA80C15A074J", false, nullptr},
        {"01234567897", "", false, nullptr},
        {"01234567890", "", true, "La partita Iva è ERRATA"},
        {"0123456789A", "", true, "La partita Iva è ERRATA"},
    };
    TFRM_SCHEDA_002 scheda;
    scheda.APRI_ANAGRAFICA(0, 5, QStringLiteral("C"), true);
    auto *piva = w<QLineEdit>(scheda, "PIVA");
    for (const Caso &c : casi) {
        digita(piva, QString::fromUtf8(c.piva));
        // An empty case clears the box explicitly, so the previous case's text cannot stay behind.
        if (!*c.piva)
            piva->clear();
        digita(w<QLineEdit>(scheda, "CF"), QString::fromUtf8(c.cf));
        if (!*c.cf)
            w<QLineEdit>(scheda, "CF")->clear();
        // The exit handler is called directly in place of a focus change.
        scheda.PIVAExit();
        EXPECT_EQ(piva->property("errato").toBool(), c.rosso) << c.piva;
        // A null hint means only the red mark is checked, not the tooltip.
        if (c.suggerimento) {
            EXPECT_EQ(piva->toolTip(), QString::fromUtf8(c.suggerimento)) << c.piva;
        }
    }
    auto *nciv = w<QLineEdit>(scheda, "FISC_NCIV");
    // The street number is red when empty or 8 characters long and fine at 7.
    for (const auto &[testo, rosso] :
         {std::pair{"", true}, std::pair{"12345678", true}, std::pair{"1234567", false}}) {
        // setText is enough here; the check runs in FISC_NCIVExit, not on key events.
        nciv->setText(QString::fromUtf8(testo));
        scheda.FISC_NCIVExit();
        EXPECT_EQ(nciv->property("errato").toBool(), rosso) << testo;
    }
    auto *cap = w<QLineEdit>(scheda, "CAP");
    cap->clear();
    scheda.CAPExit();
    // An empty postal code is marked red with the hint "CAP OBBLIGATORIO".
    EXPECT_TRUE(cap->property("errato").toBool());
    EXPECT_EQ(cap->toolTip(), QStringLiteral("CAP OBBLIGATORIO"));
    // none of the checks blocks the save
    w<QPushButton>(scheda, "SB_SALVA")->click();
    // IN_MODIFICA false after the click shows that the save went through despite three red fields.
    EXPECT_FALSE(scheda.SCHEDA().IN_MODIFICA());
}

// Choosing a province fills its name label and limits the town list to that province; leaving the
// town fills its postal code unless one has already been typed.
TEST_F(SchedaTest, ProvinceFiltersTownsAndTheTownGivesItsPostalCode)
{
    RIEMPI_PROVINCE_E_COMUNI();
    // The postal code of Agliè is set, so the fill from the town has a known value to check.
    a.esegui({"UPDATE Localita SET CAP = '10011' WHERE DESCR_LOCALITA = 'Agliè'"});
    TFRM_SCHEDA_002 scheda;
    scheda.APRI_ANAGRAFICA(0, 5, QStringLiteral("C"), true);
    scegli(w<QComboBox>(scheda, "FISC_PROV"), QStringLiteral("TO"));
    EXPECT_EQ(w<QLabel>(scheda, "DESPRO")->text(), QStringLiteral("Torino"));
    auto *localita = w<QComboBox>(scheda, "DBLC_LOCALITA");
    // The count from the table must exceed 300 so that an empty or partial fill is caught, and the
    // combo must hold exactly that many towns, neither fewer nor towns from elsewhere.
    const int torino =
        a.valore(QStringLiteral("SELECT Count(*) FROM Localita WHERE COD_PROV = 'TO'")).toInt();
    EXPECT_GT(torino, 300);
    EXPECT_EQ(localita->count(), torino);
    EXPECT_GE(localita->findText(QStringLiteral("Agliè")), 0);
    // A town of another province is not offered.
    EXPECT_LT(localita->findText(QStringLiteral("Milano")), 0);

    localita->setCurrentIndex(localita->findText(QStringLiteral("Agliè")));
    // setCurrentIndex alone does not emit activated, which Qt sends only on user choice, so the
    // signal is emitted by hand to stand for the click.
    emit localita->activated(localita->currentIndex());
    scheda.DBLC_LOCALITAExit();
    // With the postal code still empty, leaving the town copies its 10011.
    EXPECT_EQ(w<QLineEdit>(scheda, "CAP")->text(), QStringLiteral("10011"));
    // a typed postal code is kept
    digita(w<QLineEdit>(scheda, "CAP"), QStringLiteral("10099"));
    scheda.DBLC_LOCALITAExit();
    // A typed 10099 survives a second exit from the town.
    EXPECT_EQ(w<QLineEdit>(scheda, "CAP")->text(), QStringLiteral("10099"));
    w<QPushButton>(scheda, "SB_SALVA")->click();
    // The save stores the town; it is the only row with province TO.
    EXPECT_EQ(
        a.valore(QStringLiteral("SELECT FISC_LOCALITA FROM TB_ANAGRAFICA WHERE FISC_PROV = 'TO'")).toString(),
        QStringLiteral("Agliè"));
}

// Roma has rows in Tb_Multicap, so leaving that town swaps the street edit for a combo of its
// streets, each prefixed with its toponym type, and choosing a street fills that street's postal
// code.
TEST_F(SchedaTest, ChiefTownOfAMultiPostcodeCityOffersItsStreets)
{
    RIEMPI_PROVINCE_E_COMUNI();
    // Type 1 has the prefix "VIA" and type 2 an empty one, so the RM rows show as "VIA APPIA
    // NUOVA" and "LARGO ARGENTINA"; the MI row must not appear, giving 2 entries in alphabetical
    // order.
    a.esegui({"INSERT INTO Tb_TipoTopon (CODICE, TOPONIMO, DESCRIZIONE) VALUES (1, 'VIA', 'VIA')",
              "INSERT INTO Tb_TipoTopon (CODICE, TOPONIMO, DESCRIZIONE) VALUES (2, '', '')",
              "INSERT INTO Tb_Multicap (CODPRO, TOPONIMO, COD_TOPOMASTICO, CAP, N_CIV) VALUES ('RM', 'APPIA "
              "NUOVA', 1, '00179', '')",
              "INSERT INTO Tb_Multicap (CODPRO, TOPONIMO, COD_TOPOMASTICO, CAP, N_CIV) VALUES ('RM', 'LARGO "
              "ARGENTINA', 2, '00186', '')",
              "INSERT INTO Tb_Multicap (CODPRO, TOPONIMO, COD_TOPOMASTICO, CAP, N_CIV) VALUES ('MI', "
              "'DANTE', 1, '20121', '')"});
    TFRM_SCHEDA_002 scheda;
    scheda.APRI_ANAGRAFICA(0, 5, QStringLiteral("C"), true);
    // The card is shown because isVisible is false for every widget of a hidden window.
    scheda.show();
    // The street widgets sit on the second tab, which must be current for their visibility to be
    // checked.
    w<QTabWidget>(scheda, "PageControl1")->setCurrentIndex(1);
    scegli(w<QComboBox>(scheda, "FISC_PROV"), QStringLiteral("RM"));
    auto *localita = w<QComboBox>(scheda, "DBLC_LOCALITA");
    // The town is typed into the combo's edit rather than chosen from the list.
    localita->setEditText(QStringLiteral("Roma"));
    scheda.DBLC_LOCALITAExit();
    auto *vie = w<QComboBox>(scheda, "DBLC_VIE");
    auto *via = w<QLineEdit>(scheda, "FISC_VIA");
    EXPECT_TRUE(vie->isVisible());
    EXPECT_FALSE(via->isVisible());
    EXPECT_EQ(vie->count(), 2);
    EXPECT_EQ(vie->itemText(0), QStringLiteral("LARGO ARGENTINA"));
    EXPECT_EQ(vie->itemText(1), QStringLiteral("VIA APPIA NUOVA"));

    vie->setCurrentIndex(1);
    // The activated signal is emitted by hand, as for the town combo, so the choice counts as the
    // user's.
    emit vie->activated(1);
    scheda.DBLC_VIEExit();
    // The chosen street gives its own postal code, 00179.
    EXPECT_EQ(w<QLineEdit>(scheda, "CAP")->text(), QStringLiteral("00179"));

    // another town: the plain street edit again
    localita->setEditText(QStringLiteral("Fiumicino"));
    scheda.DBLC_LOCALITAExit();
    EXPECT_FALSE(vie->isVisible());
    EXPECT_TRUE(via->isVisible());
    w<QPushButton>(scheda, "SB_SALVA")->click();
    // The street chosen from the combo is stored in FISC_VIA and kept after the switch to a town
    // without streets.
    EXPECT_EQ(
        a.valore(QStringLiteral("SELECT FISC_VIA FROM TB_ANAGRAFICA WHERE FISC_PROV = 'RM'")).toString(),
        QStringLiteral("VIA APPIA NUOVA"));
}

// The postal-code dialog changes the card only when a place is accepted: closed without a choice
// it leaves everything alone; accepted, it fills province, town and postal code.
TEST_F(SchedaTest, LocalityDialogFillsTheAddressOnlyWhenAPlaceIsAccepted)
{
    RIEMPI_PROVINCE_E_COMUNI();
    a.esegui({"UPDATE Localita SET CAP = '10011' WHERE DESCR_LOCALITA = 'Agliè'"});
    TFRM_SCHEDA_002 scheda;
    scheda.APRI_ANAGRAFICA(0, 5, QStringLiteral("C"), true);
    scheda.show();
    digita(w<QLineEdit>(scheda, "RAGSOC"), QStringLiteral("LIBRERIA DEL BORGO"));
    // A dummy postal code lets the test see whether the dialog wrote anything.
    digita(w<QLineEdit>(scheda, "CAP"), QStringLiteral("00000"));
    // closed without a choice: nothing changes
    sulDialogo<TFRM_CAP>([](TFRM_CAP &cap) { w<QPushButton>(cap, "SB_CHIUDI")->click(); });
    w<QPushButton>(scheda, "SB_LOCALITA_CAP")->click();
    EXPECT_EQ(w<QLineEdit>(scheda, "CAP")->text(), QStringLiteral("00000"));
    // Read through SCHEDA().VALORE, the province is still empty.
    EXPECT_TRUE(scheda.SCHEDA().VALORE(QStringLiteral("FISC_PROV")).toString().isEmpty());

    sulDialogo<TFRM_CAP>([](TFRM_CAP &cap) {
        auto *provincia = w<QComboBox>(cap, "CB_PROVINCIA");
        provincia->setCurrentIndex(provincia->findText(QStringLiteral("Torino")));
        // The search is typed in lower case, "agliè", and must still find "Agliè" in Torino.
        digita(w<QLineEdit>(cap, "RIC_LOCALITA"), QStringLiteral("agliè"));
        w<QPushButton>(cap, "SB_TROVA")->click();
        w<QPushButton>(cap, "SB_ACCETTA")->click();
    });
    w<QPushButton>(scheda, "SB_LOCALITA_CAP")->click();
    EXPECT_EQ(w<QComboBox>(scheda, "FISC_PROV")->currentText(), QStringLiteral("TO"));
    EXPECT_EQ(w<QComboBox>(scheda, "DBLC_LOCALITA")->currentText(), QStringLiteral("Agliè"));
    EXPECT_EQ(w<QLineEdit>(scheda, "CAP")->text(), QStringLiteral("10011"));
    w<QPushButton>(scheda, "SB_SALVA")->click();
    EXPECT_TRUE(a.messaggi->messages.isEmpty()) << a.messaggi->messages.join(QLatin1Char('|')).toStdString();
    // The three columns are joined with || in one query, so the expected text is "TO|Agliè|10011".
    EXPECT_EQ(
        a.valore(QStringLiteral("SELECT FISC_PROV || '|' || FISC_LOCALITA || '|' || CAP FROM TB_ANAGRAFICA "
                                "WHERE RAGSOC = 'LIBRERIA DEL BORGO'"))
            .toString(),
        QStringLiteral("TO|Agliè|10011"));
}

// The banks dialog sets the account's bank and the four label lines, the presenting-bank dialog
// picks from the company's banks, and "Cancella Banca associata" clears the bank and its account
// number but not the presenting bank.
TEST_F(SchedaTest, BankButtonsChooseClearAndPresentTheAccountsBanks)
{
    // Bank 7 is also one of company 1's banks in TB_DITTA_BANCA, and account 30 starts with 0 in
    // both bank columns.
    a.esegui({"INSERT INTO TB_BANCHE (CODICE, BANCA, SPORTELLO, INDIRIZZO, LOCALITA, PR, ABI, CAB) "
              "VALUES (7, 'BANCA UNO', 'AG. 3', 'Via Roma 1', 'Treviso', 'TV', 1234, '56789')",
              "INSERT INTO TB_DITTA_BANCA (COD_DITTA, COD_BANCA, IBAN) VALUES (1, 7, "
              "'IT60X0542811101000000123456')",
              "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_SUBCATCLI, RAGSOC, COD_BANCA, "
              "COD_BANCA_PRESENTAZIONE) "
              "VALUES (30, 'C', 5, 'CARTOLIBRERIA', 0, 0)"});
    // Reads one column of account 30; the name is spliced in because a column cannot be bound as a
    // parameter.
    const auto colonna = [this](const char *nome) {
        return a.valore(
            QStringLiteral("SELECT %1 FROM TB_ANAGRAFICA WHERE CODICE = 30").arg(QLatin1String(nome)));
    };
    TFRM_SCHEDA_002 scheda;
    scheda.APRI_ANAGRAFICA(30, 0, QStringLiteral("C"), false);
    scheda.show();
    // The bank labels and buttons are on page TS_4, which must be current for their visibility to
    // be checked.
    w<QTabWidget>(scheda, "PageControl1")->setCurrentWidget(w<QWidget>(scheda, "TS_4"));
    // With no bank, the first line starts with "- - -" and the clear button is hidden.
    EXPECT_TRUE(w<QLabel>(scheda, "L_BANCA_1")->text().startsWith(QStringLiteral("- - -")));
    EXPECT_FALSE(w<QPushButton>(scheda, "SB_CANCELLA_BANCA")->isVisible());

    // the bank chosen in the banks dialog: the four lines, the account number shown
    sulDialogo<TFRM_SCHBANCHE>([](TFRM_SCHBANCHE &banche) {
        // The dialog starts from the account's bank, which is none yet, so 0.
        EXPECT_EQ(banche.CODICE_BANCA, 0);
        // Searching finds the only bank, 7, and accepting hands it to the card.
        w<QPushButton>(banche, "SB_TROVA")->click();
        w<QPushButton>(banche, "SB_ACCETTA")->click();
    });
    w<QPushButton>(scheda, "SB_BANCA")->click();
    EXPECT_EQ(w<QLabel>(scheda, "L_BANCA_1")->text(), QStringLiteral("BANCA UNO"));
    EXPECT_EQ(w<QLabel>(scheda, "L_BANCA_2")->text(), QStringLiteral("AG. 3"));
    // The third line joins address, town and "(PR)": "Via Roma 1" + " Treviso" + " (TV)".
    EXPECT_EQ(w<QLabel>(scheda, "L_BANCA_3")->text(), QStringLiteral("Via Roma 1 Treviso (TV)"));
    // The fourth line shows ABI and CAB in this exact layout, with two spaces after the semicolon.
    EXPECT_EQ(w<QLabel>(scheda, "L_BANCA_4")->text(), QStringLiteral("ABI : 1234;  CAB : 56789"));
    EXPECT_TRUE(w<QPushButton>(scheda, "SB_CANCELLA_BANCA")->isVisible());
    digita(w<QLineEdit>(scheda, "CC_BANCA"), QStringLiteral("000012345"));

    // the presenting bank from the company's accounts
    sulDialogo<TFRM_BANCA_PRESENTAZIONE>([](TFRM_BANCA_PRESENTAZIONE &presentazione) {
        // The first row of the grid is bank 7, the only bank linked to the company.
        w<QTableView>(presentazione, "DBGrid1")
            ->setCurrentIndex(w<QTableView>(presentazione, "DBGrid1")->model()->index(0, 0));
        w<QPushButton>(presentazione, "SB_SELEZIONA")->click();
    });
    w<QPushButton>(scheda, "SB_BANCA_PRESENTAZIONE")->click();
    // The presenting bank is shown as "BANCA, SPORTELLO".
    EXPECT_EQ(w<QLabel>(scheda, "L_BANCA_PRESENTAZIONE")->text(), QStringLiteral("BANCA UNO, AG. 3"));
    w<QPushButton>(scheda, "SB_SALVA")->click();
    EXPECT_EQ(colonna("COD_BANCA").toInt(), 7);
    EXPECT_EQ(colonna("CC_BANCA").toString(), QStringLiteral("000012345"));
    EXPECT_EQ(colonna("COD_BANCA_PRESENTAZIONE").toInt(), 7);

    // the banks dialog opened again starts from the account's bank; closed, nothing changes
    sulDialogo<TFRM_SCHBANCHE>([](TFRM_SCHBANCHE &banche) { EXPECT_EQ(banche.CODICE_BANCA, 7); });
    w<QPushButton>(scheda, "SB_BANCA")->click();
    EXPECT_EQ(w<QLabel>(scheda, "L_BANCA_1")->text(), QStringLiteral("BANCA UNO"));

    // "Cancella Banca associata": no bank, no account number
    w<QPushButton>(scheda, "SB_CANCELLA_BANCA")->click();
    EXPECT_TRUE(w<QLabel>(scheda, "L_BANCA_1")->text().startsWith(QStringLiteral("- - -")));
    EXPECT_FALSE(w<QPushButton>(scheda, "SB_CANCELLA_BANCA")->isVisible());
    w<QPushButton>(scheda, "SB_SALVA")->click();
    EXPECT_EQ(colonna("COD_BANCA").toInt(), 0);
    EXPECT_TRUE(colonna("CC_BANCA").toString().isEmpty());
    // Clearing the bank leaves the presenting bank at 7.
    EXPECT_EQ(colonna("COD_BANCA_PRESENTAZIONE").toInt(), 7);
}

// If another workstation stores an account under the code the new card showed, the save takes a
// fresh positive code, leaves the other row as it is, and shows the new code in the card.
TEST_F(SchedaTest, CardSavedOnACodeTakenMeanwhileGetsAFreshOne)
{
    TFRM_SCHEDA_002 scheda;
    scheda.APRI_ANAGRAFICA(0, 5, QStringLiteral("C"), true);
    // The code shown before saving is the one the other workstation takes.
    const int preso = w<QLineEdit>(scheda, "CODICE")->text().toInt();
    digita(w<QLineEdit>(scheda, "RAGSOC"), QStringLiteral("LIBRERIA NUOVA"));
    // another workstation saves an account with the same code first
    a.archivio.db().exec(
        QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (:C, 'C', 'ALTRA')"),
        {{QStringLiteral("C"), preso}});
    w<QPushButton>(scheda, "SB_SALVA")->click();
    EXPECT_TRUE(a.messaggi->messages.isEmpty()) << a.messaggi->messages.join(QLatin1Char('|')).toStdString();
    const int nuovo =
        a.valore(QStringLiteral("SELECT CODICE FROM TB_ANAGRAFICA WHERE RAGSOC = 'LIBRERIA NUOVA'")).toInt();
    EXPECT_NE(nuovo, preso);
    EXPECT_GT(nuovo, 0);
    EXPECT_EQ(a.valore(QStringLiteral("SELECT RAGSOC FROM TB_ANAGRAFICA WHERE CODICE = :C"),
                       {{QStringLiteral("C"), preso}})
                  .toString(),
              QStringLiteral("ALTRA"));
    // The card's code edit is updated to the code actually used.
    EXPECT_EQ(w<QLineEdit>(scheda, "CODICE")->text().toInt(), nuovo);
}

// Another workstation changed the account meanwhile, partly the same fields: the question comes
// first and names those fields by their captions, then the message says what the answer did; the
// fields changed only here keep what was typed, and nothing is written before "Salva".
TEST_F(SchedaTest, ConflictAsksByCaptionBeforeTheMessageThatMatchesTheAnswer)
{
    // Row 60 starts with RAGSOC2 'SRL', TEL '1', FAX '5'.
    a.esegui({"INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_SUBCATCLI, RAGSOC, RAGSOC2, TEL, FAX) "
              "VALUES (60, 'C', 5, 'ROSSI', 'SRL', '1', '5')"});
    // The same conflict is run once for each answer: Propria keeps what was typed here, Altrui
    // takes the other workstation's values.
    for (const auto versione : {Notifier::Versione::Propria, Notifier::Versione::Altrui}) {
        const bool propria = versione == Notifier::Versione::Propria;
        // Each round resets the three fields, because the previous round's concurrent update left
        // 'SAS' and '3'.
        a.esegui({"UPDATE TB_ANAGRAFICA SET RAGSOC2 = 'SRL', TEL = '1', FAX = '5' WHERE CODICE = 60"});
        TFRM_SCHEDA_002 scheda;
        scheda.APRI_ANAGRAFICA(60, 5, QStringLiteral("C"), false);
        digita(w<QLineEdit>(scheda, "RAGSOC2"), QStringLiteral("SPA"));
        digita(w<QLineEdit>(scheda, "TEL"), QStringLiteral("2"));
        digita(w<QLineEdit>(scheda, "FAX"), QStringLiteral("6"));
        // The concurrent change touches RAGSOC2 and TEL, two of the three fields typed here, but
        // not FAX.
        a.esegui({"UPDATE TB_ANAGRAFICA SET RAGSOC2 = 'SAS', TEL = '3' WHERE CODICE = 60"});
        a.messaggi->messages.clear();
        // The answer to the version question is queued before the click that asks it.
        a.messaggi->versionAnswers = {versione};
        w<QPushButton>(scheda, "SB_SALVA")->click();

        // The question and the outcome message; anything else fails the round before the indexed
        // reads.
        ASSERT_EQ(a.messaggi->messages.size(), 2)
            << a.messaggi->messages.join(QLatin1Char('|')).toStdString();
        const QString domanda = a.messaggi->messages.at(0);
        EXPECT_TRUE(domanda.endsWith(QStringLiteral("Quale versione tenere?"))) << domanda.toStdString();
        // The conflicting fields are named by their captions, not by their column names, and Fax,
        // changed only here, is left out.
        EXPECT_TRUE(domanda.contains(QStringLiteral("Rag. sociale (seconda riga)"))) << domanda.toStdString();
        EXPECT_TRUE(domanda.contains(QStringLiteral("Telefono"))) << domanda.toStdString();
        EXPECT_FALSE(domanda.contains(QStringLiteral("RAGSOC2"))) << domanda.toStdString();
        EXPECT_FALSE(domanda.contains(QStringLiteral("Fax"))) << domanda.toStdString();
        // The second message depends on the answer given.
        EXPECT_EQ(a.messaggi->messages.at(1),
                  propria ? db::reappliedConflictMessage() : db::reappliedKeepingTheirsConflictMessage());
        EXPECT_EQ(w<QLineEdit>(scheda, "RAGSOC2")->text(),
                  propria ? QStringLiteral("SPA") : QStringLiteral("SAS"));
        EXPECT_EQ(w<QLineEdit>(scheda, "TEL")->text(), propria ? QStringLiteral("2") : QStringLiteral("3"));
        // FAX keeps the typed 6 whichever answer was given.
        EXPECT_EQ(w<QLineEdit>(scheda, "FAX")->text(), QStringLiteral("6"));
        // The click that met the conflict writes nothing: FAX in the table is still 5.
        EXPECT_EQ(a.valore(QStringLiteral("SELECT FAX FROM TB_ANAGRAFICA WHERE CODICE = 60")).toString(),
                  QStringLiteral("5"));
        // The card's pending edits are dropped before the next round.
        scheda.SCHEDA().ANNULLA();
    }
}

// The causal is stored as a row of TB_ANAGRAFICA_PARAMETRI named 'CAUSALE_DOC'; a later save of
// another field keeps it and adds no second row; opening with the wrong kind finds nothing;
// deleting asks first.
TEST_F(SchedaTest, CausalIsStoredAndNotBlankedByALaterSave)
{
    TFRM_SCHEDA_002 scheda;
    scheda.APRI_ANAGRAFICA(0, 5, QStringLiteral("C"), true);
    const int codice = w<QLineEdit>(scheda, "CODICE")->text().toInt();
    digita(w<QLineEdit>(scheda, "RAGSOC"), QStringLiteral("SCUOLA MEDIA"));
    digita(w<QLineEdit>(scheda, "E_CAUSALE"), QStringLiteral("VENDITA LIBRI"));
    w<QPushButton>(scheda, "SB_SALVA")->click();
    const QString sql =
        QStringLiteral("SELECT VALORE_PARAMETRO FROM TB_ANAGRAFICA_PARAMETRI WHERE COD_ANAGRAFICA = :C "
                       "AND NOME_PARAMETRO = 'CAUSALE_DOC'");
    EXPECT_EQ(a.valore(sql, {{QStringLiteral("C"), codice}}).toString(), QStringLiteral("VENDITA LIBRI"));

    TFRM_SCHEDA_002 altra;
    altra.APRI_ANAGRAFICA(codice, 0, QStringLiteral("C"), false);
    // An unchanged saved account can be deleted but not saved.
    EXPECT_TRUE(w<QPushButton>(altra, "SB_ELIMINA")->isEnabled());
    EXPECT_FALSE(w<QPushButton>(altra, "SB_SALVA")->isEnabled());
    digita(w<QLineEdit>(altra, "TEL"), QStringLiteral("0422 1"));
    // An edit swaps the two buttons: "Salva" on, "Elimina" off.
    EXPECT_TRUE(w<QPushButton>(altra, "SB_SALVA")->isEnabled());
    EXPECT_FALSE(w<QPushButton>(altra, "SB_ELIMINA")->isEnabled());
    w<QPushButton>(altra, "SB_SALVA")->click();
    EXPECT_EQ(a.valore(sql, {{QStringLiteral("C"), codice}}).toString(), QStringLiteral("VENDITA LIBRI"));
    // One parameter row only: the second save updated the causal row rather than adding one.
    EXPECT_EQ(
        a.valore(QStringLiteral("SELECT Count(*) FROM TB_ANAGRAFICA_PARAMETRI WHERE COD_ANAGRAFICA = :C"),
                 {{QStringLiteral("C"), codice}})
            .toInt(),
        1);

    // the wrong kind finds nothing and leaves ANAGRAFICA_CORRENTE alone
    ANAGRAFICA_CORRENTE.CODICE = 777;
    TFRM_SCHEDA_002 fornitore;
    // Account codice is a customer, so opening it as kind "F" shows an empty card and leaves the
    // 777 in ANAGRAFICA_CORRENTE.
    fornitore.APRI_ANAGRAFICA(codice, 0, QStringLiteral("F"), false);
    EXPECT_TRUE(w<QLineEdit>(fornitore, "RAGSOC")->text().isEmpty());
    EXPECT_EQ(ANAGRAFICA_CORRENTE.CODICE, 777);

    // deletion after the question
    a.messaggi->answers = {true};
    // The click goes to altra, whose save above turned "Elimina" back on.
    w<QPushButton>(altra, "SB_ELIMINA")->click();
    EXPECT_EQ(a.valore(QStringLiteral("SELECT Count(*) FROM TB_ANAGRAFICA WHERE CODICE = :C"),
                       {{QStringLiteral("C"), codice}})
                  .toInt(),
              0);
}

// Every edit of the card and of its birth-data window, typed into an existing account: each
// enables "Salva" by itself, and after the save each value is in its column and back in its edit
// on reopening. An edit that the table does not name fails the test, so none can be skipped.
TEST_F(SchedaTest, EveryEditOfTheCardIsSavedAndShownAgain)
{
    // One row for each edit that maps to a column: the edit's name, the column, and the text
    // typed.
    struct Campo {
        const char *edit, *colonna, *valore;
    };
    const Campo campi[] = {
        {"RAGSOC", "RAGSOC", "Libreria Rossi"},
        {"RAGSOC2", "RAGSOC2", "di Mario Rossi"},
        {"COGNOME", "COGNOME", "Rossi"},
        {"NOME", "NOME", "Mario"},
        {"PIVA_NAZIONE", "PIVA_NAZIONE", "IT"},
        {"PIVA", "PIVA", "01234567897"},
        {"CF", "CF", "RSSMRA80C15A074J"},
        {"COD_INTERNO", "COD_INTERNO", "A-17"},
        {"PERC_AGENTI", "PERC_AGENTI", "2,5"},
        {"NOME_PROGRAMMA_ESPORTA", "NOME_PROGRAMMA_ESPORTA", "esporta.exe"},
        {"SCONTO_INCONDIZIONATO", "SCONTO_INCONDIZIONATO", "15"},
        {"SDI_CODICEDESTINATARIO", "SDI_CODICEDESTINATARIO", "M5UXCR1"},
        {"FISC_LOCALITA", "FISC_LOCALITA", "Treviso"},
        {"FISC_COMUNE", "FISC_COMUNE", "Treviso"},
        {"FISC_VIA", "FISC_VIA", "Via Roma"},
        {"FISC_NCIV", "FISC_NCIV", "12/b"},
        {"CAP", "CAP", "31100"},
        {"TEL", "TEL", "0422 123456"},
        {"TEL_UFFICIO", "TEL_UFFICIO", "0422 654321"},
        {"FAX", "FAX", "0422 111111"},
        {"CELLULARE", "CELLULARE", "333 1234567"},
        {"CELLULARE_2", "CELLULARE_2", "334 7654321"},
        {"E_MAIL", "E_MAIL", "mario@esempio.it"},
        {"E_MAIL_CC", "E_MAIL_CC", "ufficio@esempio.it"},
        {"E_MAIL_PEC", "E_MAIL_PEC", "rossi@pec.esempio.it"},
        {"INDIRIZZO_WEB", "INDIRIZZO_WEB", "www.esempio.it"},
        {"MRAGSOC", "MRAGSOC", "Magazzino Rossi"},
        {"MRAGSOC2", "MRAGSOC2", "retro"},
        {"MERCE_VIA", "MERCE_VIA", "Via Po"},
        {"MERCE_NCIV", "MERCE_NCIV", "3"},
        {"MERCE_LOCALITA", "MERCE_LOCALITA", "Preganziol"},
        {"MERCE_PROV", "MERCE_PROV", "TV"},
        {"MERCE_CAP", "MERCE_CAP", "31022"},
        {"CC_BANCA", "CC_BANCA", "000012345678"},
        {"CIN_BANCA", "CIN_BANCA", "X"},
        {"IBAN", "IBAN", "IT60X0542811101000000123456"},
        {"SP_TRASPORTO", "SP_TRASPORTO", "7,5"},
        {"REA_UFFICIO", "REA_UFFICIO", "TV"},
        {"REA_NUMERO", "REA_NUMERO", "123456"},
        {"REA_CAPITALE", "REA_CAPITALE", "750"},
        {"REA_LIQUIDAZIONE", "REA_LIQUIDAZIONE", "LN"},
        {"NATO_LUOGO", "NATO_LUOGO", "Agliè"},
        {"NATO_PROVI", "NATO_PROVI", "TO"},
        {"NATO_DATA", "NATO_DATA", "15/03/1980"},
    };
    // edits that show another column's value or are not columns of the account
    const QStringList altri = {QStringLiteral("CODICE"),     QStringLiteral("COD_TIPO"),
                               QStringLiteral("TW_COGNOME"), QStringLiteral("TW_NOME"),
                               QStringLiteral("TW_CF"),      QStringLiteral("MANUALE_PROV"),
                               QStringLiteral("E_CAUSALE")};

    a.esegui({"INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COD_SUBCATCLI, COD_NAZIONE) "
              "VALUES (40, 'C', 'Da completare', 5, 1)"});
    TFRM_SCHEDA_002 scheda;
    scheda.APRI_ANAGRAFICA(40, 0, QStringLiteral("C"), false);
    QWidget &nato = *scheda.TW_NATOANAGRAFICA();
    // Looks the edit up in the card first and then in the birth-data window, where the NATO_*
    // fields live.
    const auto edit = [&](const char *nome) {
        auto *e = scheda.findChild<QLineEdit *>(QLatin1String(nome));
        return e ? e : nato.findChild<QLineEdit *>(QLatin1String(nome));
    };
    QStringList nominati = altri;
    for (const Campo &c : campi)
        nominati << QLatin1String(c.edit);
    // Every line edit of both windows; duplicates do no harm, since each is only checked for being
    // named.
    QList<QLineEdit *> tutte = scheda.findChildren<QLineEdit *>() + nato.findChildren<QLineEdit *>();
    for (QLineEdit *e : std::as_const(tutte))
        if (!e->objectName().isEmpty() && !e->objectName().startsWith(QLatin1String("qt_")) &&
            !qobject_cast<QComboBox *>(e->parent())) {
            // An edit added without a table row, or not listed in altri, fails here with its name.
            EXPECT_TRUE(nominati.contains(e->objectName()))
                << "campo senza prova: " << e->objectName().toStdString();
        }

    auto *salva = w<QPushButton>(scheda, "SB_SALVA");
    for (const Campo &c : campi) {
        QLineEdit *e = edit(c.edit);
        ASSERT_NE(e, nullptr) << c.edit;
        // Each edit is saved on its own, so "Salva" going from off to on proves that this edit
        // alone marks the card as changed.
        digita(e, QString::fromUtf8(c.valore));
        EXPECT_TRUE(salva->isEnabled()) << c.edit;
        // each field by itself: save, so that the next one must enable "Salva" again
        salva->click();
        EXPECT_FALSE(salva->isEnabled()) << c.edit;
    }
    // The notes are plain-text edits, not QLineEdit, so they are set and saved after the table.
    w<QPlainTextEdit>(scheda, "NOTE")->setPlainText(QStringLiteral("Cliente dal 2020"));
    w<QPlainTextEdit>(scheda, "NOTA_DOCUMENTO")->setPlainText(QStringLiteral("Consegna al mattino"));
    salva->click();
    EXPECT_TRUE(a.messaggi->messages.isEmpty()) << a.messaggi->messages.join(QLatin1Char('|')).toStdString();

    for (const Campo &c : campi) {
        const QVariant v = a.valore(
            QStringLiteral("SELECT %1 FROM TB_ANAGRAFICA WHERE CODICE = 40").arg(QLatin1String(c.colonna)));
        const QString atteso = QString::fromUtf8(c.valore);
        // Columns that come back as numbers are compared as doubles after turning the decimal
        // comma into a point: "2,5" becomes 2.5 and "750" becomes 750; any other column is
        // compared as text.
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int ||
            v.typeId() == QMetaType::LongLong)
            EXPECT_DOUBLE_EQ(v.toDouble(),
                             QString(atteso).replace(QLatin1Char(','), QLatin1Char('.')).toDouble())
                << c.colonna;
        else
            EXPECT_EQ(v.toString(), atteso) << c.colonna;
    }
    EXPECT_EQ(a.valore(QStringLiteral("SELECT NOTE FROM TB_ANAGRAFICA WHERE CODICE = 40")).toString(),
              QStringLiteral("Cliente dal 2020"));
    EXPECT_EQ(
        a.valore(QStringLiteral("SELECT NOTA_DOCUMENTO FROM TB_ANAGRAFICA WHERE CODICE = 40")).toString(),
        QStringLiteral("Consegna al mattino"));

    // A new card on account 40 shows that each stored value is read back into its edit.
    TFRM_SCHEDA_002 riaperta;
    riaperta.APRI_ANAGRAFICA(40, 0, QStringLiteral("C"), false);
    QWidget &nato2 = *riaperta.TW_NATOANAGRAFICA();
    for (const Campo &c : campi) {
        auto *e = riaperta.findChild<QLineEdit *>(QLatin1String(c.edit));
        if (!e)
            e = nato2.findChild<QLineEdit *>(QLatin1String(c.edit));
        ASSERT_NE(e, nullptr) << c.edit;
        EXPECT_EQ(e->text(), QString::fromUtf8(c.valore)) << c.edit;
    }
    EXPECT_EQ(w<QPlainTextEdit>(riaperta, "NOTE")->toPlainText(), QStringLiteral("Cliente dal 2020"));
}

// The note window stores its text and position on closing; a second close updates the same row;
// with no account set it is empty and read-only and leaves account 41's note alone; a note still
// open when the program ends is stored.
TEST_F(SchedaTest, AccountNoteIsInsertedOnceAndTheWindowReopensWhereItWas)
{
    a.esegui(
        {"INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (40, 'C', 'ROSSI')",
         "INSERT INTO TB_DOCUMENTI_NOTA (COD_ANAGRAFICA, COD_DOCUMENTO, NOTA) VALUES (41, 0, 'ALTRUI')"});
    {
        auto *nota = new TFRM_NOTADOCUMENTOANAGR;
        // COD_ANAGRAFICA is set before APRI_NOTA, which reads the note of that account.
        nota->COD_ANAGRAFICA = 40;
        nota->APRI_NOTA();
        nota->show();
        auto *memo = w<QPlainTextEdit>(*nota, "DBMemo1");
        EXPECT_TRUE(memo->toPlainText().isEmpty());
        memo->setPlainText(QStringLiteral("Paga sempre in contanti"));
        // The window is moved before closing, so the position stored on closing can be checked on
        // reopening.
        nota->move(120, 80);
        nota->close();
    }
    EXPECT_EQ(
        a.valore(QStringLiteral(
                     "SELECT NOTA FROM TB_DOCUMENTI_NOTA WHERE COD_ANAGRAFICA = 40 AND COD_DOCUMENTO = 0"))
            .toString(),
        QStringLiteral("Paga sempre in contanti"));
    auto *nota = new TFRM_NOTADOCUMENTOANAGR;
    nota->COD_ANAGRAFICA = 40;
    nota->APRI_NOTA();
    EXPECT_EQ(w<QPlainTextEdit>(*nota, "DBMemo1")->toPlainText(), QStringLiteral("Paga sempre in contanti"));
    // The reopened window is placed where the previous one was closed.
    EXPECT_EQ(nota->pos(), QPoint(120, 80));
    w<QPlainTextEdit>(*nota, "DBMemo1")->setPlainText(QStringLiteral("Paga con bonifico"));
    nota->close();
    // Still one row for account 40: the second close updated the note rather than adding one.
    EXPECT_EQ(
        a.valore(QStringLiteral("SELECT Count(*) FROM TB_DOCUMENTI_NOTA WHERE COD_ANAGRAFICA = 40")).toInt(),
        1);
    EXPECT_EQ(
        a.valore(QStringLiteral("SELECT NOTA FROM TB_DOCUMENTI_NOTA WHERE COD_ANAGRAFICA = 40")).toString(),
        QStringLiteral("Paga con bonifico"));

    // account 0 never edits another account's note
    auto *zero = new TFRM_NOTADOCUMENTOANAGR;
    // COD_ANAGRAFICA is left unset, the account-0 case.
    zero->APRI_NOTA();
    EXPECT_TRUE(w<QPlainTextEdit>(*zero, "DBMemo1")->toPlainText().isEmpty());
    EXPECT_TRUE(w<QPlainTextEdit>(*zero, "DBMemo1")->isReadOnly());
    zero->close();
    EXPECT_EQ(
        a.valore(QStringLiteral("SELECT NOTA FROM TB_DOCUMENTI_NOTA WHERE COD_ANAGRAFICA = 41")).toString(),
        QStringLiteral("ALTRUI"));

    // a note still open when the program ends is stored
    auto *aperta = new TFRM_NOTADOCUMENTOANAGR;
    aperta->COD_ANAGRAFICA = 40;
    aperta->APRI_NOTA();
    aperta->show();
    w<QPlainTextEdit>(*aperta, "DBMemo1")->setPlainText(QStringLiteral("Scritta prima di uscire"));
    // quit is queued and the event loop started, so the loop ends at once and the program-end path
    // runs while the note window is still open.
    QTimer::singleShot(0, qApp, &QCoreApplication::quit);
    QCoreApplication::exec();
    EXPECT_EQ(
        a.valore(QStringLiteral("SELECT NOTA FROM TB_DOCUMENTI_NOTA WHERE COD_ANAGRAFICA = 40")).toString(),
        QStringLiteral("Scritta prima di uscire"));
}

// --- Pictures for the documentation ---------------------------------------------------------

TEST_F(SchedaTest, ScreenshotsOfTheAccountCardAndTheMunicipalitiesDialog)
{
    RIEMPI_PROVINCE_E_COMUNI();
    a.esegui({"UPDATE Localita SET CAP = '31100' WHERE DESCR_LOCALITA = 'Treviso'",
              "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_SUBCATCLI, RAGSOC, COGNOME, NOME, PIVA, CF, "
              "FISC_VIA, FISC_NCIV, "
              "FISC_LOCALITA, FISC_PROV, CAP, TEL, E_MAIL, ANNULLATO, COD_NAZIONE) VALUES (12, 'C', 5, '', "
              "'ROSSI', 'MARIO', '', "
              "'RSSMRA80C15A074J', 'Via Roma', '5', 'Treviso', 'TV', '31100', '0422 123456', "
              "'mario.rossi@esempio.it', 0, 1)"});
    // Pictures go to ZUP_DOCS_DIR when it is set; otherwise to the temporary directory from
    // a.archivio.tempDir().
    const QString cartella = qEnvironmentVariableIsEmpty("ZUP_DOCS_DIR")
                                 ? a.archivio.tempDir()
                                 : qEnvironmentVariable("ZUP_DOCS_DIR");
    // Both files must be readable images: the account card and the municipalities and postal-code
    // dialog.
    EXPECT_TRUE(saveAccountScreenshots(cartella));
    EXPECT_FALSE(QImage(QDir(cartella).filePath(QStringLiteral("scheda-anagrafica.png"))).isNull());
    EXPECT_FALSE(QImage(QDir(cartella).filePath(QStringLiteral("comuni-cap.png"))).isNull());
}

// Installation 1068 numbers internal codes as 7-digit zero-padded numbers after the largest
// numeric code of a customer: of the rows below, 'C0099' is not numeric and '0000500' belongs to a
// supplier ('F'), so the largest is 41 and the next is "0000042".
TEST_F(SchedaTest, Installation1068NumbersInternalCodesFromTheHighestNumericCustomerCode)
{
    a.esegui(
        {"INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COD_INTERNO) VALUES (1, 'C', 'UNO', "
         "'0000041')",
         "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COD_INTERNO) VALUES (2, 'C', 'DUE', 'C0099')",
         "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COD_INTERNO) VALUES (3, 'F', 'TRE', "
         "'0000500')",
         "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COD_INTERNO) VALUES (4, 'C', 'QUATTRO', "
         "'0000007')"});
    // Before ZUPCOD is set, CALCOLA_CODICE_INTERNO gives no code.
    EXPECT_TRUE(CALCOLA_CODICE_INTERNO().isEmpty()); // every other installation
    IMPOSTAZIONI.ZUPCOD = 1068;
    // The general options are saved so FIND_CODICE can be changed and restored at the end.
    const Parametri_Generali opzioni = OPZIONI_GENERALI;
    OPZIONI_GENERALI.FIND_CODICE = 1;
    // the counter gives 1: it starts again from the codes in use
    a.esegui({"INSERT INTO TB_PROTOCOLLI (TABELLA, NPROTOCOLLO) VALUES ('TB_ANAGRAFICA.COD_INTERNO', 0)"});
    TFRM_SCHEDA_002 scheda;
    scheda.APRI_ANAGRAFICA(0, 5, QStringLiteral("C"), true);
    digita(w<QLineEdit>(scheda, "RAGSOC"), QStringLiteral("NUOVO"));
    w<QPushButton>(scheda, "SB_SALVA")->click();
    EXPECT_EQ(
        a.valore(QStringLiteral("SELECT COD_INTERNO FROM TB_ANAGRAFICA WHERE RAGSOC = 'NUOVO'")).toString(),
        QStringLiteral("0000042"));
    EXPECT_EQ(
        a.valore(QStringLiteral(
                     "SELECT NPROTOCOLLO FROM TB_PROTOCOLLI WHERE TABELLA = 'TB_ANAGRAFICA.COD_INTERNO'"))
            .toInt(),
        42);
    // without its counter (and with one behind the codes in use): the next code after the
    // largest numeric one, never one that exists
    const struct {
        int contatore; // -1: no counter row
        const char *atteso;
    } casi[] = {{-1, "0000043"}, {10, "0000044"}};
    for (const auto &c : casi) {
        // Each round starts without the counter row, and only the case with a value puts one back.
        a.esegui({"DELETE FROM TB_PROTOCOLLI WHERE TABELLA = 'TB_ANAGRAFICA.COD_INTERNO'"});
        if (c.contatore >= 0)
            a.archivio.db().exec(QStringLiteral("INSERT INTO TB_PROTOCOLLI (TABELLA, NPROTOCOLLO) VALUES "
                                                "('TB_ANAGRAFICA.COD_INTERNO', :N)"),
                                 {{QStringLiteral("N"), c.contatore}});
        EXPECT_EQ(CALCOLA_CODICE_INTERNO(), QString::fromUtf8(c.atteso)) << c.contatore;
        // The code returned is stored on a new customer, so the next case must go past it; 100 +
        // contatore gives the distinct codes 99 and 110.
        a.archivio.db().exec(
            QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COD_INTERNO) VALUES "
                           "(:C, 'C', 'ALTRO', :I)"),
            {{QStringLiteral("C"), 100 + c.contatore}, {QStringLiteral("I"), QString::fromUtf8(c.atteso)}});
    }
    OPZIONI_GENERALI = opzioni;
}

TEST_F(SchedaTest, DiscountTypedAndPasted)
{
    a.esegui({"INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_SUBCATCLI, RAGSOC, SCONTO_INCONDIZIONATO) "
              "VALUES (30, 'C', 5, 'CARTOLIBRERIA', 0)"});
    TFRM_SCHEDA_002 scheda;
    scheda.APRI_ANAGRAFICA(30, 0, QStringLiteral("C"), false);
    scheda.show();
    QApplication::setActiveWindow(&scheda);
    auto *sconto = w<QLineEdit>(scheda, "SCONTO_INCONDIZIONATO");
    w<QTabWidget>(scheda, "PageControl1")->setCurrentWidget(sconto->parentWidget());
    digitazione::provaCasi(
        a.messaggi,
        QStringLiteral("Il valore del campo Sconto incondizionato (default) non è valido: non è un numero."),
        QVariant(), [&] { return sconto; }, [&] { w<QPushButton>(scheda, "SB_SALVA")->click(); },
        [&] {
            return a.valore(
                QStringLiteral("SELECT SCONTO_INCONDIZIONATO FROM TB_ANAGRAFICA WHERE CODICE = 30"));
        });
    // the stored value shown back in Italian form
    sconto->selectAll();
    QTest::keyClicks(sconto, QStringLiteral("7.5"));
    w<QPushButton>(scheda, "SB_SALVA")->click();
    EXPECT_EQ(sconto->text(), QStringLiteral("7,5"));
}

namespace
{

// The account card's codes on every backend (the server's codes taken on a connection of their own).
class SchedaSuOgniArchivio : public ::testing::TestWithParam<db::Backend>
{
  protected:
    // Clears any statement hook a test installed and restores the general options saved when the
    // fixture was built.
    void TearDown() override
    {
        db::Database::setStatementHook({});
        OPZIONI_GENERALI = m_opzioni;
    }
    // A new customer typed and saved in the card; the error of its save, empty when saved.
    QString salvaNuovo(const QString &ragsoc)
    {
        SchedaAnagrafica scheda;
        scheda.APRI_ANAGRAFICA(0, 5, QStringLiteral("C"), true);
        scheda.SCRIVI(QStringLiteral("RAGSOC"), ragsoc);
        try {
            scheda.SALVA();
        } catch (const db::DbError &e) {
            return e.message();
        }
        return {};
    }
    // Reads one column of the account found by its business name, used to find the customers saved
    // through salvaNuovo.
    QVariant diNome(const char *colonna, const QString &ragsoc)
    {
        return a.valore(
            QStringLiteral("SELECT %1 FROM TB_ANAGRAFICA WHERE RAGSOC = :R").arg(QLatin1String(colonna)),
            {{QStringLiteral("R"), ragsoc}});
    }

    // GetParam() is usable in a member initializer because gtest sets the parameter before
    // building the fixture.
    Archivio a{GetParam()};

  private:
    // Taken when the fixture is built, before the test body changes any option, and put back in
    // TearDown.
    Parametri_Generali m_opzioni = OPZIONI_GENERALI;
};

} // namespace

// Installation 1068 numbers the customers' internal codes from its counter, above the numeric codes
// in use: a new customer is saved at once, with no other workstation connected, whether the
// counter's row is there, ahead or behind.
TEST_P(SchedaSuOgniArchivio, Installation1068SavesANewCustomerWithItsInternalCodeFromTheCounter)
{
    // With ZUPCOD 1068 and FIND_CODICE 1, a customer with '0000041' is in use.
    IMPOSTAZIONI.ZUPCOD = 1068;
    OPZIONI_GENERALI.FIND_CODICE = 1;
    a.esegui({"INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COD_INTERNO) VALUES (1, 'C', 'UNO', "
              "'0000041')"});
    const struct {
        int contatore; // -1: no counter row
        const char *ragsoc;
        const char *atteso;
    } casi[] = {{-1, "SENZA CONTATORE", "0000042"},
                {60, "CONTATORE AVANTI", "0000061"},
                {10, "CONTATORE INDIETRO", "0000062"}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.ragsoc);
        // Each round starts without the counter row, and only a case with a value puts one back.
        a.esegui({"DELETE FROM TB_PROTOCOLLI WHERE TABELLA = 'TB_ANAGRAFICA.COD_INTERNO'"});
        if (c.contatore >= 0)
            a.archivio.db().exec(QStringLiteral("INSERT INTO TB_PROTOCOLLI (TABELLA, NPROTOCOLLO) VALUES "
                                                "('TB_ANAGRAFICA.COD_INTERNO', :N)"),
                                 {{QStringLiteral("N"), c.contatore}});
        const QString ragsoc = QString::fromUtf8(c.ragsoc);
        EXPECT_EQ(salvaNuovo(ragsoc), QString());
        EXPECT_EQ(diNome("COD_INTERNO", ragsoc).toString(), QString::fromUtf8(c.atteso));
        // After each save the counter holds the number just used, e.g. "0000061" gives 61.
        EXPECT_EQ(a.valore(QStringLiteral("SELECT NPROTOCOLLO FROM TB_PROTOCOLLI WHERE TABELLA = "
                                          "'TB_ANAGRAFICA.COD_INTERNO'"))
                      .toInt(),
                  QString::fromUtf8(c.atteso).toInt());
    }
}

// The server ends the card's codes' connection after it raised the mark for the new account's code:
// the code is taken again on the new connection, and the account is stored under it, never under 0.
TEST_P(SchedaSuOgniArchivio, ACodesConnectionEndedWhileTheCardTakesItsCodeStoresNothingUnderZero)
{
    // On SQLite codes are taken on the main connection, so there is no separate codes connection
    // to end.
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "codes are taken on the main connection";
    OPZIONI_GENERALI.FIND_CODICE = 0;
    // The new code must exceed both the stored last code and the largest code in use, so the
    // larger of the two is taken as the bound.
    const int prima = std::max(
        a.valore(QStringLiteral("SELECT ULTIMO FROM TB_ULTIMI_CODICI WHERE CHIAVE = 'TB_ANAGRAFICA'"))
            .toInt(),
        a.valore(QStringLiteral("SELECT MAX(CODICE) FROM TB_ANAGRAFICA")).toInt());
    // chiusa is read after the save to tell whether the codes connection was in fact ended.
    const auto chiusa = testdb::endCodesConnectionAfterItsMark();
    EXPECT_EQ(salvaNuovo(QStringLiteral("NUOVA")), QString());
    // The hook is removed before the checks so their queries run untouched; TearDown removes it
    // again in case an assertion ends the test earlier.
    db::Database::setStatementHook({});
    // Unless the connection was really ended, the test has not exercised a new connection, so it
    // stops here.
    ASSERT_TRUE(*chiusa);
    EXPECT_GT(diNome("CODICE", QStringLiteral("NUOVA")).toInt(), prima);
    // No account may be left with code 0 or less.
    EXPECT_EQ(a.valore(QStringLiteral("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE CODICE <= 0")).toInt(), 0);
}

// One instance of each SchedaSuOgniArchivio test for each backend that testdb::availableBackends
// reports, named by testdb::BackendName.
INSTANTIATE_TEST_SUITE_P(Backend, SchedaSuOgniArchivio, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());
