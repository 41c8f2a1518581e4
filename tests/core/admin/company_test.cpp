// Companies: the card (letterhead fields, electronic-invoice combos, new company, logo-free
// save, banks) and the chooser (list, colours, selection that lasts to the next start).

#include "core/admin/company_logic.h"
#include "core/admin/forms/company_card.h"
#include "core/admin/forms/company_list.h"
#include "core/admin/register.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/base/settings_load.h"
#include "core/schema/column_sizes.h"
#include "core/schema/schema_upgrade.h"
#include "core/session/data_module.h"
#include "platform/registry/registry.h"

#include "support/form_windows.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"
#include "support/upgraded_archive.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// The fixture runs in multi-company mode as admin with installation code 1048, and adds
// intermediaries (type I), third parties (type T) and three companies whose rows are all stamped
// with installation 1001.
class Ditte : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        IMPOSTAZIONI = ZUP_Setting();
        // Installation 1048 differs from the 1001 stored in the rows, so a test can see whether a
        // save writes the current installation code.
        IMPOSTAZIONI.ZUPCOD = 1048;
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.MULTIDITTA = QStringLiteral("S");
        IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        archivio = testdb::UpgradedArchive::copyFor();
        Registry::setCurrentUserFile(archivio->tempDir() + QStringLiteral("/registry.ini"));
        IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir();
        // Company 1 has intermediary 12, third party 40, tax regime RF01 and colour 0; company 2
        // has both codes at 0 and colour 255; company 3 leaves those columns unset. Party 41 has
        // no company name, only a surname.
        esegui({"INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COGNOME) VALUES (12, 'I', 'INTERMEDIA "
                "SRL', '')",
                "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COGNOME) VALUES (13, 'I', 'ALTRO "
                "INTERM.', '')",
                "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COGNOME) VALUES (40, 'T', 'TERZI SPA', "
                "'TERZI')",
                "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COGNOME) VALUES (41, 'T', '', 'VERDI')",
                "INSERT INTO TB_DITTA (CODICE, ZUPCOD, RAGSOC, FISC_VIA, FISC_NCIV, FISC_CAP, FISC_LOCALITA, "
                "FISC_PROV, TEL, CODICE_INTERMEDIARIO_SDI, CODICE_INTERMEDIARIO_TERZO_SDI, "
                "SDI_REGIMEFISCALE, COLORE) "
                "VALUES (1, 1001, 'LIBRERIA UNO', 'Via Roma', '5', '31100', 'Treviso', 'TV', '0422 1', 12, "
                "40, 'RF01', 0)",
                "INSERT INTO TB_DITTA (CODICE, ZUPCOD, RAGSOC, FISC_VIA, FISC_NCIV, FISC_CAP, FISC_LOCALITA, "
                "FISC_PROV, "
                "CODICE_INTERMEDIARIO_SDI, CODICE_INTERMEDIARIO_TERZO_SDI, COLORE) "
                "VALUES (2, 1001, 'LIBRERIA DUE', 'Piazza Duomo', '1', '20100', 'Milano', 'MI', 0, 0, 255)",
                "INSERT INTO TB_DITTA (CODICE, ZUPCOD, RAGSOC, FISC_VIA, FISC_NCIV, FISC_CAP, FISC_LOCALITA, "
                "FISC_PROV) "
                "VALUES (3, 1001, 'CARTOLERIA TRE', 'Via Po', '9', '10100', 'Torino', 'TO')"});
        // The data module is published through the global Accesso_dati while modulo owns it;
        // TearDown clears the global before the unique_ptr destroys the module.
        modulo = std::make_unique<TAccesso_dati>();
        Accesso_dati = modulo.get();
        messaggi->messages.clear();
    }
    void TearDown() override
    {
        Accesso_dati = nullptr;
        // The bank-chooser hook set by one test is cleared here, so it cannot reach into the next
        // test.
        SERVIZI().scegliBanca = nullptr;
        IMPOSTA_NOTIFICA(nullptr);
    }

    void esegui(std::initializer_list<const char *> istruzioni)
    {
        for (const char *i : istruzioni)
            archivio->db().exec(QString::fromUtf8(i));
    }
    // Returns the first column of the first row of the query.
    QVariant valore(const QString &sql) { return archivio->db().scalar(sql); }
    static void scegli(QComboBox *combo, const QString &testo)
    {
        // A text that is not in the list makes findText return -1, and setCurrentIndex(-1) empties
        // the combo; that is how passing an empty QString clears a choice.
        combo->setCurrentIndex(combo->findText(testo));
        // Setting the index from code does not emit activated, so it is emitted by hand to run the
        // same handler a user's pick would run.
        emit combo->activated(combo->currentIndex());
    }
    static void digita(QLineEdit *edit, const QString &testo)
    {
        // Selecting everything first makes the typed keys replace the old text, as a user would,
        // and keeps the edit's maxLength in force.
        edit->selectAll();
        QTest::keyClicks(edit, testo);
    }

    std::unique_ptr<testdb::TestDatabase> archivio;
    std::unique_ptr<TAccesso_dati> modulo;
    RecordingNotifier *messaggi = nullptr;
};

} // namespace

TEST_F(Ditte, CardShowsTheCompanyAndItsElectronicInvoiceChoices)
{
    TFRM_DITTA scheda;
    // APRI_DITTA returns true for an existing company; code 99 below returns false and leaves the
    // card empty.
    EXPECT_TRUE(scheda.APRI_DITTA(1));
    EXPECT_EQ(w<QLineEdit>(scheda, "E_RAGSOC")->text(), QStringLiteral("LIBRERIA UNO"));
    EXPECT_EQ(w<QLineEdit>(scheda, "E_FISC_LOCALITA")->text(), QStringLiteral("Treviso"));
    // The label reads "company code / installation code" from the row: 1 and 1001.
    EXPECT_EQ(w<QLabel>(scheda, "L_CODICI")->text(), QStringLiteral("1 / 1001"));
    // The intermediary by its company name, the third one by its surname: each by its code.
    EXPECT_EQ(w<QComboBox>(scheda, "CB_INTERMEDIARIO")->currentText(), QStringLiteral("INTERMEDIA SRL"));
    EXPECT_EQ(w<QComboBox>(scheda, "CB_INTERMEDIARIO_TERZO")->currentText(), QStringLiteral("TERZI"));
    EXPECT_EQ(w<QComboBox>(scheda, "CB_REGIMEFISCALE")->currentText(), QStringLiteral("Ordinario"));
    // The new-company button is shown in multi-company mode; with MULTIDITTA "N" it is hidden, as
    // checked below.
    EXPECT_FALSE(w<QPushButton>(scheda, "SB_NUOVA_DITTA")->isHidden());

    // Codes of 0 show empty combos; a missing company opens an empty card.
    EXPECT_TRUE(scheda.APRI_DITTA(2));
    EXPECT_TRUE(w<QComboBox>(scheda, "CB_INTERMEDIARIO")->currentText().isEmpty());
    EXPECT_TRUE(w<QComboBox>(scheda, "CB_REGIMEFISCALE")->currentText().isEmpty());
    EXPECT_FALSE(scheda.APRI_DITTA(99));
    EXPECT_TRUE(w<QLineEdit>(scheda, "E_RAGSOC")->text().isEmpty());

    IMPOSTAZIONI.MULTIDITTA = QStringLiteral("N");
    TFRM_DITTA unica;
    unica.APRI_DITTA(IMPOSTAZIONI.CODICEDITTA);
    EXPECT_TRUE(w<QPushButton>(unica, "SB_NUOVA_DITTA")->isHidden());
}

TEST_F(Ditte, SaveWritesTypedFieldsAndChoicesAndMakesTheCompanyCurrent)
{
    TFRM_DITTA scheda;
    scheda.APRI_DITTA(2);
    // Company 2 starts with no phone, so the stored value can only come from this typing.
    digita(w<QLineEdit>(scheda, "E_TEL"), QStringLiteral("02 555"));
    scegli(w<QComboBox>(scheda, "CB_INTERMEDIARIO_TERZO"), QStringLiteral("VERDI"));
    // The regime chosen by its description is stored by its code, "Ordinario" becoming RF01.
    scegli(w<QComboBox>(scheda, "CB_REGIMEFISCALE"), QStringLiteral("Ordinario"));
    w<QPushButton>(scheda, "SB_SALVA")->click();

    // No message means the save passed every check.
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(valore(QStringLiteral("SELECT TEL FROM TB_DITTA WHERE CODICE = 2")).toString(),
              QStringLiteral("02 555"));
    EXPECT_TRUE(
        valore(QStringLiteral("SELECT FAX FROM TB_DITTA WHERE CODICE = 2")).isNull()); // not typed into
    // Saving stamps the current installation 1048 over the 1001 the row had.
    EXPECT_EQ(valore(QStringLiteral("SELECT ZUPCOD FROM TB_DITTA WHERE CODICE = 2")).toInt(), 1048);
    EXPECT_EQ(valore(QStringLiteral("SELECT CODICE_INTERMEDIARIO_TERZO_SDI FROM TB_DITTA WHERE CODICE = 2"))
                  .toInt(),
              41);
    EXPECT_EQ(valore(QStringLiteral("SELECT SDI_REGIMEFISCALE FROM TB_DITTA WHERE CODICE = 2")).toString(),
              QStringLiteral("RF01"));
    // The saved company also becomes the current one: CODICEDITTA and the Q_DITTA query both move
    // to company 2.
    EXPECT_EQ(IMPOSTAZIONI.CODICEDITTA, 2);
    EXPECT_EQ(modulo->Q_DITTA.FieldByName(QStringLiteral("RAGSOC")).AsString(),
              QStringLiteral("LIBRERIA DUE"));

    // Emptying the intermediary stores 0; emptying the third one keeps its code.
    scheda.APRI_DITTA(1);
    // Emptying both combos on company 1 stores 0 for the intermediary but leaves 40 for the third
    // party, and RF01 stays unchanged.
    scegli(w<QComboBox>(scheda, "CB_INTERMEDIARIO"), QString());
    scegli(w<QComboBox>(scheda, "CB_INTERMEDIARIO_TERZO"), QString());
    w<QPushButton>(scheda, "SB_SALVA")->click();
    EXPECT_EQ(
        valore(QStringLiteral("SELECT CODICE_INTERMEDIARIO_SDI FROM TB_DITTA WHERE CODICE = 1")).toInt(), 0);
    EXPECT_EQ(valore(QStringLiteral("SELECT CODICE_INTERMEDIARIO_TERZO_SDI FROM TB_DITTA WHERE CODICE = 1"))
                  .toInt(),
              40);
    EXPECT_EQ(valore(QStringLiteral("SELECT SDI_REGIMEFISCALE FROM TB_DITTA WHERE CODICE = 1")).toString(),
              QStringLiteral("RF01"));

    // "Annulla" drops what was typed.
    digita(w<QLineEdit>(scheda, "E_RAGSOC"), QStringLiteral("ALTRO NOME"));
    // Annulla reloads the card from the stored row, so the typed name is gone from the screen as
    // well as from the table.
    w<QPushButton>(scheda, "SB_ANNULLA")->click();
    EXPECT_EQ(w<QLineEdit>(scheda, "E_RAGSOC")->text(), QStringLiteral("LIBRERIA UNO"));
    EXPECT_EQ(valore(QStringLiteral("SELECT RAGSOC FROM TB_DITTA WHERE CODICE = 1")).toString(),
              QStringLiteral("LIBRERIA UNO"));
}

TEST_F(Ditte, VatNumberThatNoOfficeCanHaveGivenIsRefusedAndNothingStored)
{
    TFRM_DITTA scheda;
    scheda.APRI_DITTA(2);
    // check digit right, office 789 (none), serial zero, check digit wrong, letters
    for (const char *errata : {"01234567897", "00000000000", "01234560158", "0123456015A"}) {
        messaggi->messages.clear();
        digita(w<QLineEdit>(scheda, "E_PIVA"), QString::fromLatin1(errata));
        w<QPushButton>(scheda, "SB_SALVA")->click();
        ASSERT_EQ(messaggi->messages.size(), 1) << errata;
        EXPECT_TRUE(messaggi->messages[0].startsWith(QStringLiteral("La partita Iva \"") +
                                                     QString::fromLatin1(errata) +
                                                     QStringLiteral("\" non è valida")))
            << messaggi->messages[0].toStdString();
        EXPECT_TRUE(valore(QStringLiteral("SELECT PIVA FROM TB_DITTA WHERE CODICE = 2")).isNull()) << errata;
        EXPECT_EQ(w<QLineEdit>(scheda, "E_PIVA")->text(), QString::fromLatin1(errata)); // kept on screen
    }
    messaggi->messages.clear();
    // A VAT number that passes every check saves with no message.
    digita(w<QLineEdit>(scheda, "E_PIVA"), QStringLiteral("01234560157"));
    w<QPushButton>(scheda, "SB_SALVA")->click();
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(valore(QStringLiteral("SELECT PIVA FROM TB_DITTA WHERE CODICE = 2")).toString(),
              QStringLiteral("01234560157"));
}

TEST_F(Ditte, NewCompanyTakesTheNextFreeCode)
{
    TFRM_DITTA scheda;
    scheda.APRI_DITTA(1);
    // With codes 1 to 3 taken, the new company empties the card and, once saved, gets code 4.
    w<QPushButton>(scheda, "SB_NUOVA_DITTA")->click();
    EXPECT_TRUE(w<QLineEdit>(scheda, "E_RAGSOC")->text().isEmpty());
    digita(w<QLineEdit>(scheda, "E_RAGSOC"), QStringLiteral("LIBRERIA QUATTRO"));
    w<QPushButton>(scheda, "SB_SALVA")->click();
    EXPECT_EQ(valore(QStringLiteral("SELECT RAGSOC FROM TB_DITTA WHERE CODICE = 4")).toString(),
              QStringLiteral("LIBRERIA QUATTRO"));
    EXPECT_EQ(valore(QStringLiteral("SELECT ZUPCOD FROM TB_DITTA WHERE CODICE = 4")).toInt(), 1048);
    // The label shows the new code together with the installation 1048 that the save wrote.
    EXPECT_EQ(w<QLabel>(scheda, "L_CODICI")->text(), QStringLiteral("4 / 1048"));
}

// "Nuova ditta" with a phone typed asks as closing does: No drops it and starts the new company,
// Annulla stays on the company as typed, Sì stores the phone first.
TEST_F(Ditte, NewCompanyWithTypedInputAsks)
{
    using R = Notifier::Salvataggio;
    // Each answer runs on a fresh card; SCOPED_TRACE labels any failure with the answer's number.
    for (const R risposta : {R::NonSalvare, R::Annulla, R::Salva}) {
        SCOPED_TRACE(int(risposta));
        // The Salva pass stores the phone, so it is set back to NULL each time to give every pass
        // the same start.
        archivio->db().exec(QStringLiteral("UPDATE TB_DITTA SET TEL = NULL WHERE CODICE = 2"));
        TFRM_DITTA scheda;
        scheda.APRI_DITTA(2);
        digita(w<QLineEdit>(scheda, "E_TEL"), QStringLiteral("02 555"));
        messaggi->messages.clear();
        // This queued answer is used by the single save question that the click below must raise.
        messaggi->saveAnswers = {risposta};
        w<QPushButton>(scheda, "SB_NUOVA_DITTA")->click();
        // Exactly one question, the standard save prompt, is shown whatever the answer.
        EXPECT_EQ(messaggi->messages, QStringList{kSalvareModifiche});
        const QVariant tel = valore(QStringLiteral("SELECT TEL FROM TB_DITTA WHERE CODICE = 2"));
        if (risposta == R::Salva)
            EXPECT_EQ(tel.toString(), QStringLiteral("02 555"));
        else
            EXPECT_TRUE(tel.isNull());
        EXPECT_EQ(w<QLineEdit>(scheda, "E_TEL")->text(),
                  risposta == R::Annulla ? QStringLiteral("02 555") : QString());
        EXPECT_EQ(w<QLineEdit>(scheda, "E_RAGSOC")->text(),
                  risposta == R::Annulla ? QStringLiteral("LIBRERIA DUE") : QString());
        // In no branch is a fourth company written: the new card is only started, never saved.
        EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM TB_DITTA")).toInt(), 3); // the new one unsaved
        // Cancelling the card drops what it still holds before the next pass builds a new one.
        scheda.SCHEDA().ANNULLA();
    }
}

TEST_F(Ditte, BankAccountsMayBeSeveralPreferred)
{
    esegui({"INSERT INTO TB_BANCHE (CODICE, BANCA, ABI, CAB) VALUES (7, 'BANCA SETTE', 3069, '12000')",
            "INSERT INTO TB_SCADENZIARIO_TIPO (CODICE, TIPO_SCADENZA) VALUES (3, 'RIBA')"});
    // Each call to the chooser takes the next code from the list: bank 7 for the first new
    // account, 0 for the second.
    QList<int> banche{7, 0};
    SERVIZI().scegliBanca = [&banche] { return banche.takeFirst(); };

    TFRM_DITTA scheda;
    scheda.APRI_DITTA(2);
    // Page 1 is the bank accounts page.
    w<QTabWidget>(scheda, "PageControl1")->setCurrentIndex(1);
    w<QPushButton>(scheda, "SB_BANCA_NUOVA")->click();
    // Each toggle right after a new account marks that account, so both end up preferred.
    w<QPushButton>(scheda, "SB_PREDEFINITA")->click();
    w<QPushButton>(scheda, "SB_BANCA_NUOVA")->click();
    w<QPushButton>(scheda, "SB_PREDEFINITA")->click();
    // Payment type 3, RIBA, goes to the current account, which is the second one just added.
    scheda.SCHEDA().IMPOSTA_TIPO_SCADENZA(3);

    QAbstractItemModel *m = w<QTableView>(scheda, "DBGrid_BANCHE")->model();
    ASSERT_EQ(m->rowCount(), 2);
    // Joins every column of row r with '|', so one string compares the whole row.
    const auto riga = [m](int r) {
        QStringList celle;
        for (int c = 0; c < m->columnCount(); ++c)
            celle << m->index(r, c).data().toString();
        return celle.join(QLatin1Char('|'));
    };
    // Column 1 describes the bank as "name - ABI: n CAB: n"; the account without a bank shows the
    // RIBA type instead, and both show "(Predefinito)" in the last column.
    EXPECT_EQ(riga(0), QStringLiteral("|BANCA SETTE - ABI: 3069 CAB: 12000|||(Predefinito)"));
    EXPECT_EQ(riga(1), QStringLiteral("|||RIBA|(Predefinito)"));
    EXPECT_EQ(
        valore(QStringLiteral("SELECT COUNT(*) FROM TB_DITTA_BANCA WHERE COD_DITTA = 2 AND COD_DEFAULT = 1"))
            .toInt(),
        2);

    // The toggle touches only the current account.
    scheda.SB_PREDEFINITAClick();
    EXPECT_EQ(
        valore(QStringLiteral("SELECT COUNT(*) FROM TB_DITTA_BANCA WHERE COD_DITTA = 2 AND COD_DEFAULT = 1"))
            .toInt(),
        1);
    // Section 4 is the fifth column, the preferred mark.
    EXPECT_EQ(riga(0).section(QLatin1Char('|'), 4), QStringLiteral("(Predefinito)"));
    EXPECT_TRUE(messaggi->messages.isEmpty());
}

TEST_F(Ditte, ChooserChangesNothingUntilSelectAndTheChoiceLasts)
{
    TFRM_ELENCODITTE elenco;
    auto *grid = w<QTableView>(elenco, "DBGrid1");
    QAbstractItemModel *m = grid->model();
    // The chooser lists all three companies.
    ASSERT_EQ(m->rowCount(), 3);
    // The address column joins street and house number with " nr. ", and the place column is
    // "postcode town (province)".
    EXPECT_EQ(m->index(0, 1).data().toString(), QStringLiteral("Via Roma nr. 5"));
    EXPECT_EQ(m->index(0, 2).data().toString(), QStringLiteral("31100 Treviso (TV)"));
    // COLORE 255 shows as a red background with black text, while company 1, with colour 0, gets
    // no background at all.
    EXPECT_EQ(m->index(1, 0).data(Qt::BackgroundRole).value<QColor>(), QColor(255, 0, 0));
    EXPECT_EQ(m->index(1, 0).data(Qt::ForegroundRole).value<QColor>(), QColor(Qt::black));
    EXPECT_FALSE(m->index(0, 0).data(Qt::BackgroundRole).isValid());
    EXPECT_EQ(IMPOSTAZIONI.CODICEDITTA, 1);
    EXPECT_EQ(w<QLabel>(elenco, "L_CODICE_SELEZIONATO")->text(), QStringLiteral("1"));

    // Moving the grid's current row alone changes nothing; only SB_SELEZIONA applies the choice
    // and closes the chooser as accepted.
    grid->setCurrentIndex(m->index(2, 0));
    w<QPushButton>(elenco, "SB_SELEZIONA")->click();
    EXPECT_EQ(elenco.result(), QDialog::Accepted); // the choice made closes the chooser
    EXPECT_EQ(IMPOSTAZIONI.CODICEDITTA, 3);
    EXPECT_EQ(w<QLabel>(elenco, "L_CODICE_SELEZIONATO")->text(), QStringLiteral("3"));
    EXPECT_EQ(modulo->Q_DITTA.FieldByName(QStringLiteral("RAGSOC")).AsString(),
              QStringLiteral("CARTOLERIA TRE"));

    // Resetting the settings and loading them again stands in for a restart; company 3 comes back,
    // so the choice was stored.
    IMPOSTAZIONI = ZUP_Setting();
    CARICA_IMPOSTAZIONI();
    EXPECT_EQ(IMPOSTAZIONI.CODICEDITTA, 3);
}

namespace
{

// Runs what to do in the modal window that opens next, once it is shown.
void nellaFinestraModale(std::function<void(QDialog &)> cosa)
{
    // Opens no window itself: it arms a handler that runs on the next modal QDialog once it is
    // shown.
    sulDialogo<QDialog>(std::move(cosa));
}

} // namespace

TEST_F(Ditte, NewArchiveGetsItsFirstCompanyFromTheMenuAndKeepsItAfterARestart)
{
    // No company left, the installation code stored in the registry, MULTIDITTA empty and current
    // code 0 together make a new installation.
    esegui({"DELETE FROM TB_DITTA"});
    Registry::currentUser().writeString(RegKeys::Generale, QStringLiteral("ZUPCOD"), QStringLiteral("1048"));
    IMPOSTAZIONI.MULTIDITTA.clear(); // a new installation
    IMPOSTAZIONI.CODICEDITTA = 0;
    QString titoloElenco;
    // The outer handler gets the chooser; the inner one is armed inside it before SB_SCHEDA,
    // because the card opens modally from within the chooser.
    nellaFinestraModale([&](QDialog &elenco) {
        titoloElenco = QString::fromLatin1(elenco.metaObject()->className());
        nellaFinestraModale([&](QDialog &scheda) {
            digita(w<QLineEdit>(scheda, "E_RAGSOC"), QStringLiteral("LIBRERIA NUOVA"));
            // the new company's code with the installation code its save writes
            EXPECT_EQ(w<QLabel>(scheda, "L_CODICI")->text().section(QStringLiteral(" / "), 1),
                      QString::number(IMPOSTAZIONI.ZUPCOD));
            w<QPushButton>(scheda, "SB_SALVA")->click();
        });
        // When the card closes, the chooser shows the new company as selected and it is the only
        // row.
        w<QPushButton>(elenco, "SB_SCHEDA")->click();
        EXPECT_EQ(w<QLabel>(elenco, "L_CODICE_SELEZIONATO")->text(),
                  QString::number(IMPOSTAZIONI.CODICEDITTA));
        EXPECT_EQ(w<QTableView>(elenco, "DBGrid1")->model()->rowCount(), 1);
    });
    // With MULTIDITTA empty, opening the company dialog shows the chooser; titoloElenco records
    // the class of that window.
    APRI_DIALOGO_DITTA();

    EXPECT_EQ(titoloElenco, QStringLiteral("TFRM_ELENCODITTE"));
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
    ASSERT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM TB_DITTA")).toInt(), 1);
    const int codice = valore(QStringLiteral("SELECT CODICE FROM TB_DITTA")).toInt();
    EXPECT_GT(codice, 0);
    EXPECT_EQ(valore(QStringLiteral("SELECT RAGSOC FROM TB_DITTA")).toString(),
              QStringLiteral("LIBRERIA NUOVA"));
    EXPECT_EQ(IMPOSTAZIONI.CODICEDITTA, codice);

    // A restart reads the company back; its card opens on it and saving it adds no company.
    IMPOSTAZIONI = ZUP_Setting();
    CARICA_IMPOSTAZIONI();
    EXPECT_EQ(IMPOSTAZIONI.CODICEDITTA, codice);
    // In single-company mode the same call opens the card directly on the stored company, and its
    // save updates that row instead of adding one.
    IMPOSTAZIONI.MULTIDITTA = QStringLiteral("N");
    nellaFinestraModale([&](QDialog &scheda) {
        EXPECT_EQ(w<QLineEdit>(scheda, "E_RAGSOC")->text(), QStringLiteral("LIBRERIA NUOVA"));
        digita(w<QLineEdit>(scheda, "E_TEL"), QStringLiteral("0422 9"));
        w<QPushButton>(scheda, "SB_SALVA")->click();
    });
    APRI_DIALOGO_DITTA();
    EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM TB_DITTA")).toInt(), 1);
    EXPECT_EQ(valore(QStringLiteral("SELECT TEL FROM TB_DITTA")).toString(), QStringLiteral("0422 9"));
}

TEST_F(Ditte, SingleCompanyCardWithoutACurrentCodeOpensTheExistingCompany)
{
    IMPOSTAZIONI.MULTIDITTA = QStringLiteral("N");
    // In single-company mode an existing code is kept, while 0 or a missing code falls back to
    // company 1; with no company at all the result is 0.
    EXPECT_EQ(SchedaDitta::DITTA_DA_APRIRE(2), 2);
    EXPECT_EQ(SchedaDitta::DITTA_DA_APRIRE(0), 1);
    EXPECT_EQ(SchedaDitta::DITTA_DA_APRIRE(99), 1);
    IMPOSTAZIONI.CODICEDITTA = 0; // an archive from before the company was kept
    nellaFinestraModale([&](QDialog &scheda) {
        EXPECT_EQ(w<QLineEdit>(scheda, "E_RAGSOC")->text(), QStringLiteral("LIBRERIA UNO"));
        digita(w<QLineEdit>(scheda, "E_TEL"), QStringLiteral("0422 2"));
        w<QPushButton>(scheda, "SB_SALVA")->click();
    });
    APRI_DIALOGO_DITTA();
    // Saving the card that opened on company 1 updates it, so there are still three companies and
    // company 1 becomes current.
    EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM TB_DITTA")).toInt(), 3);
    EXPECT_EQ(valore(QStringLiteral("SELECT TEL FROM TB_DITTA WHERE CODICE = 1")).toString(),
              QStringLiteral("0422 2"));
    EXPECT_EQ(IMPOSTAZIONI.CODICEDITTA, 1);

    esegui({"DELETE FROM TB_DITTA"});
    EXPECT_EQ(SchedaDitta::DITTA_DA_APRIRE(0), 0);
}

TEST_F(Ditte, EveryEditOfTheCardTakesNoMoreThanItsColumnHolds)
{
    TFRM_DITTA scheda;
    scheda.APRI_DITTA(1);
    // Every edit named "E_" plus a column has maxLength equal to that TB_DITTA column's size; for
    // example E_RAGSOC is checked against RAGSOC.
    for (QLineEdit *e : scheda.findChildren<QLineEdit *>()) {
        if (!e->objectName().startsWith(QStringLiteral("E_")))
            continue;
        const int dimensione = schema::DIMENSIONE_COLONNA(QStringLiteral("TB_DITTA"), e->objectName().mid(2));
        EXPECT_GT(dimensione, 0) << e->objectName().toStdString();
        EXPECT_EQ(e->maxLength(), dimensione) << e->objectName().toStdString();
    }
    // Typing 300 characters keeps only as many as the column holds; the save stores 80 and shows
    // no message.
    digita(w<QLineEdit>(scheda, "E_RAGSOC"), QString(300, QLatin1Char('R')));
    w<QPushButton>(scheda, "SB_SALVA")->click();
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(QLatin1Char('|')).toStdString();
    EXPECT_EQ(valore(QStringLiteral("SELECT RAGSOC FROM TB_DITTA WHERE CODICE = 1")).toString(),
              QString(80, QLatin1Char('R')));
}
