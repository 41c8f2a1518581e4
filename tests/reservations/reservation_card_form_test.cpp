// The reservation card offscreen, driven as the clerk drives it: opened from the classes form,
// titles booked with F4 and saved; a mixed card delivered by a scanner's keystrokes, by F7 and
// all at once, a delivery taken back, deposits scaled, the save checked in the rows, the stock,
// "SCONTRINO.txt" and the printed sheet (pdftotext); F11 reassignment; the SMS button.

#include "archive_fixture.h"
#include "core/shell/commands.h"
#include "reservations/forms/reassignment_form.h"
#include "reservations/forms/reservation_card_form.h"
#include "reservations/forms/reservation_slips_print.h"
#include "reservations/receipt_file.h"
#include "reservations/register.h"
#include "reservations/sms_notice.h"
#include "schools/forms/classes_form.h"
#include "schools/forms/school_windows.h"

#include "platform/report/report_pdf.h"
#include "support/form_windows.h"
#include "support/grid_typing.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace
{

using fixture::s;

// Fixture for the card's window, run once per backend listed by testdb::availableBackends. SetUp
// empties the school and deposit tables, freezes the date at 20/09/2024 and sends the receipt file
// to the test folder. It sends every printed report to m_pdf, so pdfText can read the sheet back.
// It then seeds one school, class 10, pupils 1 and 2 and titles 7, 8, 9 and 11. Titles 7, 8 and 9
// sit on class 10's list. Each test builds its own bookings, or calls listaMista.
class FormScheda : public fixture::ArchivioTest
{
  protected:
    // TearDown calls ripristina on it, putting back the services that SetUp and the first test
    // replace (SERVIZI().stampaReport).
    ServiziSalvati serviziPrima;
    void SetUp() override
    {
        ArchivioTest::SetUp();
        // Leftover schools, deposits or used copies would change the grid, the sheet and the
        // deposit count checked at zero later.
        for (const char *t : {"SCUO_SCUOLA", "SCUO_SPECIALIZZA", "SCUO_ACCONTI", "TB_USATO"})
            esegui(s("DELETE FROM ") + QLatin1String(t));
        // Delivery dates, the sheet's "RITIRATI IL 20/09/2024" heading and the date of a scaled
        // deposit all come from this frozen day.
        testservizi::FERMA_OROLOGIO(QDate(2024, 9, 20));
        IMPOSTAZIONI.DIR_TRASFERIMENTO = m_dir;
        FORMATO_IMPORTI = s("#,##0.00");
        // Removed so that a receipt check can only see what this test's save wrote.
        QFile::remove(FILE_SCONTRINO());
        m_pdf = m_dir + s("/scheda.pdf");
        QFile::remove(m_pdf);
        // Printing becomes a PDF export; the ASSERT fails the test if the export to m_pdf does not
        // succeed.
        SERVIZI().stampaReport =
            testservizi::STAMPE_A([this](report::Report &r) { ASSERT_TRUE(r.ExportPdf(m_pdf)); });
        esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (1, 'Scientifico')"));
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO, COMUNE, PROVINCIA, TIPO) VALUES (1, 'Volta', "
                 "'Milano', 'MI', 'Liceo')"));
        esegui(s(
            "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (10, 1, 1, 'A', 1)"));
        anagrafica(50, "F");
        alunno(1, s("001"));
        alunno(2, s("002"));
        // Price is 10 plus the code: 7 costs 17, 8 costs 18, 9 costs 19, 11 costs 21. The barcode
        // is "97800000000" plus the code padded to two digits, so 7 gives "9780000000007" and 11
        // gives "9780000000011".
        for (int l : {7, 8, 9, 11}) {
            libro(l);
            esegui(s("UPDATE TB_ARTICOLO SET PREZZO = ?, CODBAR_UNITARIO = ? WHERE CODICE = ?"),
                   {10.0 + l, s("97800000000%1").arg(l, 2, 10, QLatin1Char('0')), l});
        }
        int codice = 100;
        // List rows 100, 101 and 102 of class 10. Title 9 gets A = 2 and the others 0; F4 leaves 9
        // unbooked in the first test.
        for (int l : {7, 8, 9})
            esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (?, 10, ?, ?, 0)"),
                   {codice++, l, l == 9 ? 2 : 0});
    }
    // Runs even after a failed test, so the services, the class command, the clock and the amount
    // format never reach the next test.
    void TearDown() override
    {
        serviziPrima.ripristina();
        // Sets an empty action for the command that REGISTRA_FINESTRE_PRENOTAZIONI wired to the
        // card.
        REGISTRA_COMANDO(ComandiScuole::PRENOTAZIONE_CLASSE, {});
        // A null date releases the frozen clock.
        testservizi::FERMA_OROLOGIO(QDate());
        FORMATO_IMPORTI.clear();
        ArchivioTest::TearDown();
    }
    // Pupil 1: 7 and 8 arrived (a copy each in stock), 9 collected earlier, 11 booked outside
    // the list (no stock).
    void listaMista()
    {
        // One copy each of 7 and 8 is loaded, and QTA is forced to 1, so each can be delivered
        // exactly once.
        carico(500, 50, 7, 1);
        carico(501, 50, 8, 1);
        esegui(s("UPDATE TB_ARTICOLO SET QTA = 1 WHERE CODICE IN (7, 8)"));
        prenota({.cliente = 1, .libro = 7, .stato = 2, .rifLista = 10});
        prenota({.cliente = 1, .libro = 8, .stato = 2, .rifLista = 10});
        prenota({.cliente = 1, .libro = 9, .stato = 3, .rifLista = 10, .consegna = QDate(2024, 9, 5)});
        // Title 9 counts as collected at an earlier save: QTA_RIT 1 with STATO_PRENOTAZIONE 1; the
        // grid strikes it out.
        esegui(s("UPDATE TB_PRENOTAZIONI SET QTA_RIT = 1, STATO_PRENOTAZIONE = 1 WHERE LIBRO = 9"));
        prenota({.cliente = 1, .libro = 11, .stato = 0, .rifLista = 0});
        // EXTRA_LISTA = 10 with RIF_LISTA 0 makes the grid show the note "Extra lista." for title
        // 11.
        esegui(s("UPDATE TB_PRENOTAZIONI SET EXTRA_LISTA = 10 WHERE LIBRO = 11"));
    }
    // Scans column 0, which holds the title code. It returns -1 when the title is absent, and
    // cella then yields an invalid index whose data is empty.
    static int rigaDi(QTableView *g, int libro)
    {
        for (int r = 0; r < g->model()->rowCount(); ++r)
            if (g->model()->index(r, 0).data().toInt() == libro)
                return r;
        return -1;
    }
    static QModelIndex cella(QTableView *g, int libro, int colonna)
    {
        return g->model()->index(rigaDi(g, libro), colonna);
    }
    static QString testo(QTableView *g, int libro, int colonna)
    {
        return cella(g, libro, colonna).data().toString();
    }
    // Column 6 holds the row's status letters: "P" booked, "PR" arrived, "TR" delivered on this
    // card.
    static QString stato(QTableView *g, int libro) { return testo(g, libro, 6); }
    // Keys such as F7 and F11 act on the grid's current row, so the title's row is made current
    // (column 1) before the key reaches the grid.
    void tasto(TFRM_PRENOTAZIONE *f, int libro, int k)
    {
        auto *g = figlio<QTableView>(f, "SG_LIBRI");
        g->setCurrentIndex(cella(g, libro, 1));
        QTest::keyClick(g, Qt::Key(k));
    }
    QString m_pdf;
};

// Drives the card from the classes form: a new card for pupil 2, the adopted titles booked with
// F4, then saved with F10, and the slips printed.
TEST_P(FormScheda, DallaClasseSiPrenotaConF4ESiSalva)
{
    // The classes form in mode 1 opens the card through the command the reservations register
    // (which also puts back the slips' own preview: the sheet goes to the file again).
    REGISTRA_FINESTRE_PRENOTAZIONI();
    // Set again after REGISTRA_FINESTRE_PRENOTAZIONI, which puts back the slips' own preview; this
    // sends the sheet to m_pdf again.
    SERVIZI().stampaReport =
        testservizi::STAMPE_A([this](report::Report &r) { ASSERT_TRUE(r.ExportPdf(m_pdf)); });
    TFRM_CLASSI classi;
    // Mode 1 with a pupil makes the form's button open the reservation card for pupil 2 on the
    // chosen class.
    classi.MODO = 1;
    classi.CODICE_ALUNNO = 2;
    classi.CON_ALUNNO = true;
    ASSERT_TRUE(classi.CARICA_CLASSI(1));
    classi.show();
    // Row 0 is class 10, the only class of school 1, so the card opens on its three list titles.
    figlio<QTableView>(&classi, "DBG_CLASSI")
        ->setCurrentIndex(figlio<QTableView>(&classi, "DBG_CLASSI")->model()->index(0, 0));
    // The click opens the card modally; the second lambda runs while the card is up. suModale is
    // expected to report that the card did appear.
    EXPECT_TRUE(suModale<TFRM_PRENOTAZIONE>(
        [&] { QTest::mouseClick(figlio<QPushButton>(&classi, "abcPicSpeedBtn2"), Qt::LeftButton); },
        [&](TFRM_PRENOTAZIONE *f) {
            // Pupil 2 has no bookings, so the card opens as a new one.
            EXPECT_TRUE(f->NUOVA);
            QApplication::setActiveWindow(f);
            f->APRI_PRENOTAZIONE();
            auto *g = figlio<QTableView>(f, "SG_LIBRI");
            ASSERT_EQ(g->model()->rowCount(), 3);
            EXPECT_EQ(f->windowTitle(), s("Prenotazione"));
            // F4 books every adopted title with quantity 1. Title 9 (A = 2 on the list) stays at
            // 0.
            QTest::keyClick(f, Qt::Key_F4);
            EXPECT_EQ(testo(g, 7, 3), s("1"));
            EXPECT_EQ(testo(g, 9, 3), s("0")); // optional: not booked
            // F10 saves and closes the modal card, which lets suModale return.
            QTest::keyClick(f, Qt::Key_F10);
        }));
    EXPECT_TRUE(classi.PRENOTAZIONE_SALVATA);
    // "2=0": pupil 2 at state 0 for 7 and 8, booked and waiting, since no copy of either was
    // loaded in this test.
    EXPECT_EQ(stati(7), s("2=0"));
    EXPECT_EQ(stati(8), s("2=0"));
    // The unbooked optional title gets no row at all.
    EXPECT_FALSE(campo(2, 9, "STATO").isValid());
    EXPECT_TRUE(reportpdf::pdfText(m_pdf).contains(s("ELENCO LIBRI PRENOTATI")));
}

// Drives a mixed card through the scanner field, F7, Ctrl+C and the deposit buttons, then saves.
// It checks the rows, the stock, the receipt file and the printed sheet.
TEST_P(FormScheda, ConsegneScansioneF7TuttiAnnulloAccontiESalvataggio)
{
    listaMista();
    // A deposit of 30 is the base for the balance labels: 30 − 18 = 12 and 30 − 23.5 = 6.50.
    esegui(s("UPDATE TB_ANAGRAFICA SET SCU_ACCONTO_L = 30 WHERE CODICE = 1"));
    // With SCUO_BARCODE "S" the card shows the barcode field TW_CB.
    IMPOSTAZIONI.SCUO_BARCODE = s("S");
    TFRM_PRENOTAZIONE f;
    f.CODICE_ALUNNO = 1;
    f.CLASSE = 10;
    f.show();
    QApplication::setActiveWindow(&f);
    f.APRI_PRENOTAZIONE();
    auto *g = figlio<QTableView>(&f, "SG_LIBRI");
    // quantities, prices and their headings are never cut (title, publisher, subject are wide)
    for (int c = 0; c < g->model()->columnCount(); ++c)
        if (!g->isColumnHidden(c) && c != 1 && c != 2 && c != 13) {
            EXPECT_GE(g->columnWidth(c), static_cast<QAbstractItemView *>(g)->sizeHintForColumn(c)) << c;
            EXPECT_GE(g->columnWidth(c), g->horizontalHeader()->sectionSizeHint(c)) << c;
        }
    // Title 7 has a copy held, so it shows "PR". Title 11 has no stock, so it stays "P".
    EXPECT_EQ(stato(g, 7), s("PR"));
    EXPECT_EQ(stato(g, 11), s("P"));
    EXPECT_EQ(testo(g, 11, 10), s("Extra lista."));
    EXPECT_TRUE(cella(g, 9, 1).data(Qt::FontRole).value<QFont>().strikeOut());
    // An arrived row (7) is painted cyan, and the collected row (9) is struck out.
    EXPECT_EQ(cella(g, 7, 1).data(Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::cyan));
    auto *cb = figlio<QLineEdit>(&f, "ED_CODICEBARRE");
    EXPECT_TRUE(figlio(&f, "TW_CB")->isVisible());

    // A scanner: fast keystrokes, then Enter. Only the scanned row is repainted.
    QSignalSpy azzeramenti(g->model(), &QAbstractItemModel::modelReset);
    QSignalSpy cambiate(g->model(), &QAbstractItemModel::dataChanged);
    const int righe = g->model()->rowCount();
    QTest::keyClicks(cb, s("9780000000007"));
    QTest::keyClick(cb, Qt::Key_Return);
    EXPECT_EQ(stato(g, 7), s("TR"));
    EXPECT_EQ(azzeramenti.size(), 0);
    ASSERT_EQ(cambiate.size(), 1);
    EXPECT_EQ(cambiate.at(0).at(0).toModelIndex().row(), rigaDi(g, 7));
    EXPECT_EQ(g->model()->rowCount(), righe);
    // The field is emptied after Enter, ready for the next scan.
    EXPECT_EQ(cb->text(), QString());
    // A title with no copy: refused with the message.
    QTest::keyClicks(cb, s("9780000000011"));
    QTest::keyClick(cb, Qt::Key_Return);
    EXPECT_EQ(messaggi->messages.last(), s("! Attenzione ! Consegna non possibile per mancaza di libri "));
    // F7 on the delivered row asks and takes it back; Ctrl+C delivers every arrived row.
    messaggi->answers = {true};
    tasto(&f, 7, Qt::Key_F7);
    EXPECT_EQ(messaggi->messages.last(), s("Sei sicuro di non volerlo togliere il CONSEGNARE ?"));
    // Taking a delivery back leaves "P", not "PR", so the later Ctrl+C does not deliver title 7
    // again.
    EXPECT_EQ(stato(g, 7), s("P"));
    // F7 on an arrived row delivers at once, without a question.
    tasto(&f, 8, Qt::Key_F7);
    EXPECT_EQ(stato(g, 8), s("TR"));
    QTest::keyClick(&f, Qt::Key_C, Qt::ControlModifier);
    EXPECT_EQ(stato(g, 8), s("TR"));
    // Only title 8 is delivered now, so the delivery total is its price, 18,00.
    EXPECT_EQ(figlio<QLabel>(&f, "L_CONSEGNA")->text(), s("18,00"));

    // Deposits: "Scala Acconto" proposes, shows and writes nothing; the window's button scales.
    messaggi->inputs = {s("25")};
    QTest::keyClick(&f, Qt::Key_S, Qt::ControlModifier);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_ACCONTI")).toInt(), 0);
    EXPECT_FALSE(figlio(&f, "TW_ACCONTI")->isVisible());
    f.MOSTRA_ACCONTI();
    // BT_SCALA writes one movement equal to the amount delivered now, 18.
    QTest::mouseClick(figlio<QPushButton>(&f, "BT_SCALA"), Qt::LeftButton);
    EXPECT_EQ(valore(s("SELECT IMPORTO FROM SCUO_ACCONTI WHERE CODICE_CLIENTE = 1")).toDouble(), 18.0);
    EXPECT_EQ(figlio<QLabel>(&f, "L_ACC_SALDO")->text(), s("12,00"));
    // A deposit typed in the window's grid: "." types the decimal comma; the row stays in place.
    auto *acconti = figlio<QTableView>(&f, "DBG_ACCONTI");
    QSignalSpy azzeramentiAcconti(acconti->model(), &QAbstractItemModel::modelReset);
    // BT_ACC_NUOVO adds a second row after the scaled one; the typed 5.50 brings the sum to 18 +
    // 5.5 = 23.5.
    QTest::mouseClick(figlio<QPushButton>(&f, "BT_ACC_NUOVO"), Qt::LeftButton);
    ASSERT_EQ(acconti->model()->rowCount(), 2);
    digitazione::scriviCella(acconti, 1, 0, s("21/09/2024"));
    digitazione::scriviCella(acconti, 1, 1, s("5.50"));
    QTest::mouseClick(figlio<QPushButton>(&f, "BT_ACC_SALVA"), Qt::LeftButton);
    EXPECT_EQ(valore(s("SELECT SUM(IMPORTO) FROM SCUO_ACCONTI WHERE CODICE_CLIENTE = 1")).toDouble(), 23.5);
    EXPECT_EQ(figlio<QLabel>(&f, "L_ACC_SALDO")->text(), s("6,50"));
    // Saving the deposits must not reset the grid model; the new row stays where it was typed.
    EXPECT_EQ(azzeramentiAcconti.size(), 0);

    QTest::keyClick(&f, Qt::Key_F10);
    EXPECT_TRUE(f.SALVATA);
    EXPECT_FALSE(f.isVisible());
    // Title 8 is written as delivered (STATO 3) and collected now (STATO_PRENOTAZIONE 1).
    EXPECT_EQ(campo(1, 8, "STATO").toInt(), 3);
    EXPECT_EQ(campo(1, 8, "STATO_PRENOTAZIONE").toInt(), 1);
    EXPECT_EQ(campo(1, 7, "STATO").toInt(), 2); // taken back: still waiting for collection
    // Stock falls by one only for the copy delivered: 8 goes from 1 to 0, while 7, taken back,
    // keeps its 1.
    EXPECT_EQ(valore(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 8")).toDouble(), 0.0);
    EXPECT_EQ(valore(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = 7")).toDouble(), 1.0);
    QFile scontrino(FILE_SCONTRINO());
    ASSERT_TRUE(scontrino.open(QIODevice::ReadOnly));
    // One receipt line for title 8: the description padded to 30 characters, then the price 18,00,
    // then the quantity 1,00, ended by CRLF.
    EXPECT_EQ(scontrino.readAll(), QByteArray("Libro 8                       18,00     1,00    \r\n"));
    const QString sheet = reportpdf::pdfText(m_pdf);
    // The sheet shows the deposit of 30, the scaled 18 and two deliveries: title 9 on 05/09 at
    // 19,00 and title 8 today at 18,00.
    for (const char *t :
         {"Nominativo prenotante : Cognome1 Nome, Acconto : 30,00 data prenotazione : 01/09/2024",
          "Scuola : Liceo Volta Milano (MI)", "classe : 1 sez. A Scientifico", "ELENCO LIBRI PRENOTATI",
          "ELENCO LIBRI RITIRATI IL 20/09/2024", "ELENCO LIBRI GIA' RITIRATI",
          "Acconto a SALDO :", "Scalato il 20/09/2024 : 18€", "Consegnato il 05/09/2024 : 19,00 €",
          "Consegnato il 20/09/2024 : 18,00 €", "FIRMA", "LEGGE 196/2003 ART.13"})
        EXPECT_TRUE(sheet.contains(QString::fromUtf8(t))) << t << "\n" << sheet.toStdString();
    EXPECT_EQ(valore(s("SELECT ANNULLATO FROM TB_ANAGRAFICA WHERE CODICE = 1")).toInt(), 1);
}

// F11 on the card's row opens the reassignment window. Declining changes nothing; confirming moves
// pupil 2's held copy to pupil 1, who then collects it.
TEST_P(FormScheda, RiassegnamentoConF11)
{
    carico(500, 50, 7, 1);
    esegui(s("UPDATE TB_ARTICOLO SET QTA = 1 WHERE CODICE = 7"));
    // Pupil 2 holds the only copy (state 2). Pupil 1 booked later, on 02/09, and waits at state 0.
    prenota({.cliente = 2, .libro = 7, .stato = 2, .rifLista = 10});
    prenota({.cliente = 1, .libro = 7, .data = QDate(2024, 9, 2), .stato = 0, .rifLista = 10});
    TFRM_PRENOTAZIONE f;
    f.CODICE_ALUNNO = 1;
    f.CLASSE = 10;
    f.show();
    QApplication::setActiveWindow(&f);
    f.APRI_PRENOTAZIONE();
    auto *g = figlio<QTableView>(&f, "SG_LIBRI");
    EXPECT_EQ(stato(g, 7), s("P"));
    // The card's pupil receives; the giver is chosen in the window's grid.
    EXPECT_TRUE(suModale<TFRM_RIASSEGNAMENTO>(
        [&] { tasto(&f, 7, Qt::Key_F11); },
        [&](TFRM_RIASSEGNAMENTO *r) {
            EXPECT_EQ(r->windowTitle(), s("Riassegnamnto libri in consegna"));
            // Both bookings of title 7 are listed; row 0 is pupil 2's.
            ASSERT_EQ(r->righe().size(), 2);
            auto *grid = figlio<QTableView>(r, "DBG_PRENOTAZIONI");
            grid->setCurrentIndex(grid->model()->index(0, 0)); // pupil 2, booked first
            // No at first: nothing written, the window stays.
            messaggi->answers = {false, true};
            QTest::mouseClick(figlio<QPushButton>(r, "BT_RIASSEGNA"), Qt::LeftButton);
            EXPECT_TRUE(r->isVisible());
            // After the declined click the rows keep their states.
            EXPECT_EQ(stati(7), s("1=0 2=2"));
            QTest::mouseClick(figlio<QPushButton>(r, "BT_RIASSEGNA"), Qt::LeftButton);
        }));
    // The copy has moved: pupil 1 now holds it and pupil 2 is back to waiting. The card's row
    // turns "PR" at once.
    EXPECT_EQ(stati(7), s("1=2 2=0"));
    EXPECT_EQ(stato(g, 7), s("PR"));
    // Delivered and saved: the copy reached this pupil only.
    QApplication::setActiveWindow(&f);
    tasto(&f, 7, Qt::Key_F7);
    QTest::keyClick(&f, Qt::Key_F10);
    // F7 delivered the row and F10 saved it: pupil 1 is at state 3, and pupil 2 is unchanged.
    EXPECT_EQ(stati(7), s("1=3 2=0"));
}

// The SMS button when the sending program exits with a failure code: the request file is still
// written, and the user is told the SMS was not sent.
TEST_P(FormScheda, SmsNonInviatoQuandoIlMittenteFallisce)
{
    listaMista();
    esegui(s("UPDATE TB_ANAGRAFICA SET CELLULARE = '3331234567' WHERE CODICE = 1"));
    // Both database paths point into m_dir. The program written below sits in that folder, as the
    // Sms fixture also places it beside DB_Secondario.
    IMPOSTAZIONI.DB_Principale = m_dir + s("/archivio.db");
    IMPOSTAZIONI.DB_Secondario = m_dir + s("/archivio.db");
    SCRIVI_REGISTRO(CHIAVE_INSTALLAZIONE(), s("SMS_HOST"), REG_TESTO, s("sms.example"));
    QFile p(m_dir + s("/ZUP_HTTP.exe"));
    ASSERT_TRUE(p.open(QIODevice::WriteOnly));
    // A shell script that always exits with 1, so the send is seen to fail.
    p.write("#!/bin/sh\nexit 1\n");
    p.close();
    p.setPermissions(QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner);
    TFRM_PRENOTAZIONE f;
    f.CODICE_ALUNNO = 1;
    f.CLASSE = 10;
    f.show();
    QApplication::setActiveWindow(&f);
    f.APRI_PRENOTAZIONE();
    auto *sms = figlio<QPushButton>(&f, "BT_SMS");
    // The button is shown because pupil 1 has a mobile number.
    EXPECT_TRUE(sms->isVisible());
    messaggi->messages.clear();
    QTest::mouseClick(sms, Qt::LeftButton);
    EXPECT_EQ(messaggi->messages, QStringList({s("Vuoi Inviare SMS ?"), s("SMS non inviato")}));
    QFile richiesta(FILE_SMS());
    ASSERT_TRUE(richiesta.open(QIODevice::ReadOnly));
    // The request counts 2 books, titles 7 and 8, which are the two arrived titles in listaMista.
    EXPECT_TRUE(richiesta.readAll().contains("sono%20disponibili%202%20Libri"));
    // Setting SALVATA lets the window close at scope end without asking whether to save.
    f.SALVATA = true; // closes without the question
}

// Each test above runs once for every backend available in this build.
INSTANTIATE_TEST_SUITE_P(Backend, FormScheda, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
