// The catalogue opened by the main window's "Magazzino" and paged; the school print-outs
// started from their forms, read back with pdftotext and zbarimg; the two imports started
// from the school list.

#include "core/records/loaders_letterhead.h"
#include "core/session/data_module.h"
#include "core/shell/commands.h"
#include "core/shell/main_window.h"
#include "reservations/archive_fixture.h"
#include "schools/adoption_xml.h"
#include "schools/forms/book_catalogue_form.h"
#include "schools/forms/class_members_form.h"
#include "schools/forms/classes_form.h"
#include "schools/forms/school_print_forms.h"
#include "schools/forms/schools_form.h"
#include "schools/register.h"

#include "platform/report/report_pdf.h"
#include "support/english_text.h"
#include "support/test_main_forms.h"
#include "support/zip_package.h"

#include <QAction>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QPointer>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QTest>
#include <QToolButton>
#include <QTreeWidget>

namespace
{

using fixture::s;

QString lancia(const QString &programma, const QStringList &argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    // The wait is capped at 120 seconds and its result is not checked, so a run that times out or
    // fails to start returns whatever standard output was read. Standard error and the exit code
    // are dropped, and callers judge only by the returned text.
    p.waitForFinished(120000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

// A print-out of one class, or of school 1 (the adoptions laid out in `modo`), to a PDF.
template <class Stampa> std::function<bool(const QString &)> diClasse(int classe)
{
    // Captures the class code by value and builds a new form on each call, so every export starts
    // from the form's default settings. It returns what ExportPdf reports for the given path.
    return [classe](const QString &pdf) {
        Stampa f;
        f.CODICE_CLASSE = classe;
        return f.ExportPdf(pdf);
    };
}
// The school is fixed at code 1, the only school SetUp inserts; `modo` defaults to 0 for forms
// that need no mode.
template <class Stampa> std::function<bool(const QString &)> diScuola(int modo = 0)
{
    return [modo](const QString &pdf) {
        Stampa f;
        f.CODICE_SCUOLA = 1;
        // Only a form type that has a MODO member gets the mode. For any other type the else
        // branch compiles instead and discards `modo`, so one helper serves both kinds of
        // print-out.
        if constexpr (requires { f.MODO; })
            f.MODO = modo;
        else
            (void)modo;
        return f.ExportPdf(pdf);
    };
}

// Builds a small archive for each test: one company, the school Galilei with classes 57 (2B, 25
// pupils) and 58 (1A, 20 pupils), two titles on their booklists, two pupils and three bookings. It
// also points the school print-outs at one PDF file that each test reads back.
class FormAdozioni : public fixture::ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        // These tables are emptied so the fixed codes inserted below start from known rows.
        // SCUO_CLASSE, TB_MARCA and TB_ARTICOLO are not in this list.
        for (const char *t : {"SCUO_SCUOLA", "SCUO_SPECIALIZZA", "SCUO_ASSOCIA", "TB_SUBCATEG", "TB_DITTA"})
            esegui(s("DELETE FROM ") + QLatin1String(t));
        // Company 1, "Libreria Alfa", with installation code 1000. The name heads several of the
        // expected print-outs.
        esegui(s("INSERT INTO TB_DITTA (CODICE, RAGSOC, ZUPCOD) VALUES (1, 'Libreria Alfa', 1000)"));
        esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (3, 'Scientifico')"));
        esegui(s(
            "INSERT INTO SCUO_SCUOLA (CODICE, TIPO, NOMINATIVO, COMUNE, PROVINCIA, COD_MINISTERIALE) VALUES "
            "(1, 'Liceo', 'Galilei', 'Pisa', 'PI', 'PIPS01000A')"));
        // Only class 57 gets AGG_DATA, bound through the `?` placeholder; class 58 leaves it
        // unset.
        esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, NUM_ALUNNI, AGG_DATA) "
                 "VALUES "
                 "(57, 1, 2, 'B', 3, 25, ?)"),
               {QDateTime(QDate(2024, 9, 2), QTime(0, 0))});
        esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, NUM_ALUNNI) VALUES (58, "
                 "1, 1, "
                 "'A', 3, 20)"));
        esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (5, 'Zanichelli')"));
        esegui(s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (6, 'Storia')"));
        anagrafica(300, "F");
        esegui(s("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (5, 300, 1)"));
        titolo(7, "Storia antica", "9788842012345", 12.5, 99);
        titolo(8, "Atlante", "9788808000008", 10, 0);
        // Booklist rows: class 57 lists books 7 and 8, class 58 lists book 7. Book 7 is therefore
        // adopted in 1A and 2B, for 20 + 25 = 45 copies, and book 8 only in 2B, for 25 copies.
        // These are the totals the adoption print-outs expect.
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (1, 57, 7, 0, 0), (2, 57, "
                 "8, 1, "
                 "0), (3, 58, 7, 2, 0)"));
        // Pupil 345 has no code of its own and prints as "00345", while pupil 346 prints its code
        // "A-346".
        alunno(345, QString());
        alunno(346, s("A-346"));
        // Three bookings, all tied to booklist 57: pupil 345 books titles 7 and 8 on 1 and 3
        // September, and pupil 346 books title 7 on 1 September. Pupil 345 therefore appears twice
        // on the class print-outs.
        for (const auto &[cliente, libro, giorno] : {std::tuple{345, 7, 1}, {345, 8, 3}, {346, 7, 1}}) {
            fixture::Riga r;
            r.cliente = cliente;
            r.libro = libro;
            r.rifLista = 57;
            r.data = QDate(2024, 9, giorno);
            prenota(r);
        }
        // The global data access object is created and the company query opened before any form is
        // built; TearDown deletes it and resets the pointer.
        Accesso_dati = new TAccesso_dati;
        APRI_QUERY_DITTA(Accesso_dati->Q_DITTA, IMPOSTAZIONI.CODICEDITTA);
        // From here on, every school print-out goes to pdf(); TearDown points them back to an
        // empty path.
        IMPOSTA_FILE_PDF_STAMPE_SCUOLA(pdf());
    }
    void TearDown() override
    {
        IMPOSTA_FILE_PDF_STAMPE_SCUOLA(QString());
        // Guarded pointers are used because deleting one schools form can also free other
        // top-level windows. A pointer that has already been cleared then yields nullptr, and
        // deleting nullptr does nothing.
        QList<QPointer<TFRM_SCUOLE>> liste; // their tool windows are top-level too, freed with them
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFRM_SCUOLE *>(w))
                liste.append(f);
        for (const QPointer<TFRM_SCUOLE> &f : liste)
            delete f.data();
        delete Accesso_dati;
        Accesso_dati = nullptr;
        ArchivioTest::TearDown();
    }
    // Inserts a title under brand 5 and subcategory 6, with author line 'Rossi', internal code
    // "CI<code>" and quantity 2. L_ISBN is nine characters of the barcode taken after the first
    // three: "9788842012345" gives "884201234". An empty barcode gives an empty L_ISBN.
    void titolo(int codice, const char *descr, const char *barre, double prezzo, int volume)
    {
        esegui(
            s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, CODBAR_UNITARIO, L_ISBN, MARCA, SUBCATEGORIA, "
              "PREZZO, LINEA, COD_INTERNO, L_VOLUME, QTA) VALUES (?, ?, ?, ?, 5, 6, ?, 'Rossi', ?, ?, 2)"),
            {codice, s(descr), s(barre), s(barre).mid(3, 9), prezzo, s("CI%1").arg(codice), volume});
    }
    QString pdf() const { return m_dir + s("/stampa.pdf"); }
    // Opens the schools form and searches for "Galilei" with Return, so school 1 is current. The
    // form is left open and is freed only by TearDown.
    TFRM_SCUOLE *listaScuole()
    {
        auto *scuole = new TFRM_SCUOLE;
        scuole->show();
        auto *nome = scuole->findChild<QLineEdit *>(s("Edit_SCUOLA"));
        nome->setText(s("Galilei"));
        QTest::keyClick(nome, Qt::Key_Return);
        return scuole;
    }
};

TEST_P(FormAdozioni, CatalogoDalMenuPrincipaleSfogliaLePagine)
{
    REGISTRA_FINESTRE_SCUOLE();
    // Adds 23 titles, "Libro 00" to "Libro 22", each with an empty barcode and price 1. The search
    // "libro" matches only these. At 10 rows a page that makes pages starting at 0, 10 and 20,
    // "Pag. 1/3", and a last page of 3 rows ending with "Libro 22".
    for (int i = 0; i < 23; ++i)
        titolo(100 + i, QStringLiteral("Libro %1").arg(i, 2, 10, QLatin1Char('0')).toUtf8().constData(), "",
               1, 0);
    std::unique_ptr<TFRM_MAIN> principale(new TFRM_MAIN);
    auto *pulsante = principale->findChild<QToolButton *>(s("BL_MAGAZZINO"));
    ASSERT_NE(pulsante, nullptr);
    // The button opens the catalogue inside the main window, which is why it can be found as its
    // child.
    pulsante->click();
    TFRM_MAGAZZINO_SCUOLA *catalogo = principale->findChild<TFRM_MAGAZZINO_SCUOLA *>();
    ASSERT_NE(catalogo, nullptr);
    EXPECT_EQ(catalogo->windowTitle(), s("SCHEDARIO LIBRI"));
    auto *descr = catalogo->findChild<QLineEdit *>(s("E_DESCR"));
    auto *righe = catalogo->findChild<QLineEdit *>(s("N_RIGHE"));
    auto *pagina = catalogo->findChild<QLabel *>(s("L_PAGINA"));
    auto *avanti = catalogo->findChild<QPushButton *>(s("SB_AVANTI"));
    auto *griglia = catalogo->findChild<QTableView *>(s("PAGINA"));
    const auto cella = [griglia](int r, int c) { return griglia->model()->index(r, c).data().toString(); };
    righe->setText(s("10"));
    descr->setText(s("libro"));
    QTest::keyClick(descr, Qt::Key_Return);
    EXPECT_EQ(pagina->text(), s("Pag. 1/3"));
    EXPECT_EQ(catalogo->iniziPagine(), (QList<int>{0, 10, 20}));
    EXPECT_EQ(griglia->model()->rowCount(), 10);
    EXPECT_TRUE(avanti->isEnabled());
    catalogo->findChild<QPushButton *>(s("SB_ULTIMA"))->click();
    EXPECT_EQ(griglia->model()->rowCount(), 3);
    EXPECT_EQ(cella(2, 2), s("Libro 22"));
    EXPECT_FALSE(avanti->isEnabled());
    descr->setText(s("libro"));
    QTest::keyClick(descr, Qt::Key_F9);
    EXPECT_TRUE(avanti->isEnabled());
    // "storia" matches only title 7, so there is a single page and no next page. The cells are
    // checked by column index, so moving the grid's columns changes these expectations.
    descr->setText(s("storia"));
    QTest::keyClick(descr, Qt::Key_Return);
    EXPECT_FALSE(avanti->isEnabled());
    ASSERT_EQ(griglia->model()->rowCount(), 1);
    EXPECT_EQ(cella(0, 8), s("A"));
    EXPECT_EQ(cella(0, 3), s("Unico"));

    // F3 with no book selected does nothing; F4 merges the selected book into the typed one.
    catalogo->SCHEDA_LIBRO();
    griglia->setCurrentIndex(griglia->model()->index(0, 0));
    EXPECT_EQ(catalogo->ARTICOLO_SELEZIONATO, 7);
    // The queued input "8" answers the prompt that F4 raises for the target title. After the
    // merge, title 7 is gone and two booklist rows refer to title 8.
    messaggi->inputs << s("8");
    QTest::keyClick(griglia, Qt::Key_F4);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_ARTICOLO WHERE CODICE = 7")).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE LIBRO = 8")).toInt(), 2);
    // A price that is not a number makes the next search report "Prezzo non valido" instead of
    // running.
    catalogo->findChild<QLineEdit *>(s("E_PREZZO"))->setText(s("dodici"));
    QTest::keyClick(descr, Qt::Key_Return);
    EXPECT_TRUE(messaggi->messages.contains(s("Prezzo non valido")));
    REGISTRA_COMANDO(Comandi::MAGAZZINO, {});
}

TEST_P(FormAdozioni, StampeDelleScuoleLetteDalPdf)
{
    TFRM_SCUOLE *scuole = listaScuole();
    // Valued adoptions by supplier: 45 copies x 12,50 and 25 x 10,00 = 812,50.
    scuole->findChild<QPushButton *>(s("abcPicSpeedBtn13"))->click();
    QString t = reportpdf::pdfText(pdf());
    for (const char *atteso : {"Storia antica Vol. UNICO", "1A2B", "x 12,50 = 562,50", "x 10,00 = 250,00",
                               "Totali :", "812,50", "Nome stampa : U_STAMPA_ADOZIONI_VALORI", "9788842012"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(atteso))) << atteso << "\n" << t.toStdString();
    // The pattern allows any whitespace between the label and the two totals, since pdftotext may
    // space them differently.
    EXPECT_TRUE(t.contains(QRegularExpression(s("Totali :\\s+70\\s+812,50")))) << t.toStdString();

    scuole->findChild<QPushButton *>(s("abcPicSpeedBtn6"))->click(); // by publisher
    t = reportpdf::pdfText(pdf());
    EXPECT_TRUE(t.contains(s("Zanichelli"))) << t.toStdString();
    EXPECT_TRUE(t.contains(s("CI7"))) << t.toStdString();
    scuole->findChild<QPushButton *>(s("abcPicSpeedBtn8"))->click(); // per class
    t = reportpdf::pdfText(pdf());
    EXPECT_TRUE(t.contains(QRegularExpression(s("Classe 1A\\s+Alunni 20")))) << t.toStdString();
    EXPECT_TRUE(t.contains(s("Atlante")));

    // The classes form: the class list and the pupils with their titles.
    TFRM_CLASSI classi(scuole);
    ASSERT_TRUE(classi.CARICA_CLASSI(1));
    // With ISBN_INLISTA at "N", the list print-out leaves out both the ISBN heading and the ISBN
    // values, as the two checks below show.
    IMPOSTAZIONI.ISBN_INLISTA = s("N");
    auto *griglia = classi.findChild<QTableView *>(s("DBG_CLASSI"));
    // Selects the row whose section column reads "B", which is class 57, the only class with
    // bookings.
    for (int r = 0; r < griglia->model()->rowCount(); ++r)
        if (griglia->model()->index(r, 2).data().toString() == s("B"))
            griglia->setCurrentIndex(griglia->model()->index(r, 0));
    classi.findChild<QPushButton *>(s("abcPicSpeedBtn3"))->click();
    t = reportpdf::pdfText(pdf());
    for (const char *atteso :
         {"Storia antica Vol. UNICO", "Atlante", "Posseduto", "Classe :", "2 B, Scientifico"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(atteso))) << atteso << "\n" << t.toStdString();
    EXPECT_FALSE(t.contains(s("Codice ISBN")));
    EXPECT_FALSE(t.contains(s("9788842012345")));
    classi.findChild<QPushButton *>(s("abcPicSpeedBtn7"))->click();
    t = reportpdf::pdfText(pdf());
    for (const char *atteso : {"Cognome345 Nome", "Cognome346 Nome", "Storia antica vol. 99", "9788842012"})
        EXPECT_TRUE(t.contains(QString::fromUtf8(atteso))) << atteso << "\n" << t.toStdString();
    // "Storia antica" appears exactly twice because both pupils booked title 7.
    EXPECT_EQ(t.count(s("Storia antica")), 2);
}

// The text of every school print-out for the installations and settings that change it: the
// lines as printed, a run of spaces kept as two, the date of printing left out.
TEST_P(FormAdozioni, TestoDelleStampeScuola)
{
    // One print-out case: the installation code and the two settings that change the layout, the
    // export to run, and the normalised text expected.
    struct Caso {
        const char *nome;
        int installazione;
        const char *barcode, *isbn; // SCUO_BARCODE, ISBN_INLISTA
        std::function<bool(const QString &)> stampa;
        const char *atteso;
    };
    const std::vector<Caso> casi{
        {"alunni della classe", 1000, "N", "S", diClasse<TFRM_STAMPALUNNI>(57), R"(
Libreria Alfa
()
Tel. - Fax
Galilei PIPS01000A
2 B, Scientifico
Pisa (PI)
anno scolastioco 2024/25
Data prenotazione Nominativo  Codice  Tel.
01/09/2024  Cognome345 Nome  00345
03/09/2024  Cognome345 Nome  00345
01/09/2024  Cognome346 Nome  A-346




Nome stampa : U_STAMPALUNNI  Data di stampa :  Pag. 1
)"},
        {"alunni della classe con i codici a barre", 1012, "S", "S", diClasse<TFRM_STAMPALUNNI>(57), R"(
Libreria Alfa
()
Tel. - Fax
Galilei PIPS01000A
2 B, Scientifico
Pisa (PI)
anno scolastioco 2024/25
Data prenotazione Nominativo  Codice  Tel.
01/09/2024  Cognome345 Nome  00345


  0  101012  003451

03/09/2024  Cognome345 Nome  00345


  0  101012  003451

01/09/2024  Cognome346 Nome  A-346


  0  101012  003468




Nome stampa : U_STAMPALUNNI  Data di stampa :  Pag. 1
)"},
        {"alunni della scuola con i titoli", 1000, "N", "S", diScuola<TFRM_STAMPAALUNNI_02>(), R"(
Libreria Alfa
Tel. - Fax
()

Galilei
  2B
  Cognome345 Nome
  Storia antica vol. 99  Storia  12,50 978884201234
  Atlante  Storia  10,00 978880800000
  Cognome346 Nome
  Storia antica vol. 99  Storia  12,50 978884201234




Nome stampa : U_STAMPAALUNNI_02  Data di stampa :  Pag. 1
)"},
        // Each pupil under the school and class, named once.
        {"alunni della scuola, solo i nomi", 1045, "N", "S", diScuola<TFRM_STAMPAALUNNI_02>(), R"(
Libreria Alfa
Tel. - Fax
()

Galilei
  2B
  Cognome345 Nome
  Cognome346 Nome




Nome stampa : U_STAMPAALUNNI_02  Data di stampa :  Pag. 1
)"},
        {"lista della classe", 1000, "N", "S", diClasse<TFRM_STLISTA>(57), R"(
Libreria Alfa
()
Tel. - Fax
Scuola Liceo Galilei PI
Classe : 2 B, Scientifico
Materia  TITOLO/AUTORE  Casa editrice  Codice ISBN
Storia  Storia antica Vol. UNICO  Zanichelli  9788842012345
  Rossi
Storia  Atlante  Zanichelli  9788808000008
  Rossi  Posseduto




I dati contenuti nella presente lista libri possono subire variazioni per motivi non dipendenti dalla Nostra volontà .
  Data di stampa :
)"},
        {"lista della classe con il logo, senza ISBN", 1041, "N", "N", diClasse<TFRM_STLISTA>(57), R"(
Testi scolastici nuovi e usati
Scuola Liceo Galilei PI
Classe : 2 B, Scientifico
Materia  TITOLO/AUTORE  Casa editrice
Storia  Storia antica Vol. UNICO  Zanichelli
  Rossi
Storia  Atlante  Zanichelli
  Rossi  Posseduto




I dati contenuti nella presente lista libri possono subire variazioni per motivi non dipendenti dalla Nostra volontà .
  Data di stampa :
)"},
        {"adozioni per fornitore", 1000, "N", "S", diScuola<TFRM_STAMPA_ADOZIONI>(0), R"(
Liceo Galilei Pisa
Codice  Autore  Titolo  Classi  Tot. copie ISBN
Conto 300 - ()
  Scientifico
CI7  Rossi  Storia antica Vol. UNICO  1A2B  45 978884201234
CI8  Rossi  Atlante  2B  25 978880800000




Nome stampa : U_STAMPA_ADOZIONI  Data di stampa :  Pag. 1
)"},
        {"adozioni per editore", 1000, "N", "S", diScuola<TFRM_STAMPA_ADOZIONI>(1), R"(
Liceo Galilei Pisa
Codice  Autore  Titolo  Classi  Tot. copie ISBN
Zanichelli
  Scientifico
CI7  Rossi  Storia antica Vol. UNICO  1A2B  45 978884201234
CI8  Rossi  Atlante  2B  25 978880800000




Nome stampa : U_STAMPA_ADOZIONI  Data di stampa :  Pag. 1
)"},
        {"adozioni valorizzate", 1000, "N", "S", diScuola<TFRM_STAMPA_ADOZIONI_VALORI>(2), R"(
Liceo Galilei Pisa
Codice  Autore  Titolo  Classi  Tot. copie x Prezzo = Valore
Conto 300 - ()
  Scientifico
978884201234  Rossi  Storia antica Vol. UNICO  1A2B  45 x 12,50 = 562,50
978880800000  Rossi  Atlante  2B  25 x 10,00 = 250,00
  Totali :  70 812,50




Progressivo copie : 70 Progressivo valore : 812,50
Nome stampa : U_STAMPA_ADOZIONI_VALORI  Data di stampa :  Pag. 1
)"},
        {"adozioni valorizzate, codice interno prima", 1014, "N", "S",
         diScuola<TFRM_STAMPA_ADOZIONI_VALORI>(2),
         R"(
Liceo Galilei Pisa
Codice  Autore  Titolo  Classi  Tot. copie x Prezzo = Valore
Conto 300 - ()
  Scientifico
CI7  Rossi  Storia antica Vol. UNICO  1A2B  45 x 12,50 = 562,50
CI8  Rossi  Atlante  2B  25 x 10,00 = 250,00
  Totali :  70 812,50




Progressivo copie : 70 Progressivo valore : 812,50
Nome stampa : U_STAMPA_ADOZIONI_VALORI  Data di stampa :  Pag. 1
)"},
        {"adozioni per classe", 1000, "N", "S", diScuola<TFRM_STAMPA_ADOZIONI_2>(), R"(
Libreria Alfa
- ()
Tel. - Fax

Classe 1A Alunni 20
  Storia antica  Zanichelli  20
Classe 2B Alunni 25
  Storia antica  Zanichelli  25
  Atlante  Zanichelli  25




Nome stampa : U_STAMPA_ADOZIONI_2  Data di stampa :  Pag. 1
)"},
    };
    // Each case sets all three settings itself, so no case depends on the one before it.
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        IMPOSTAZIONI.SCUO_BARCODE = s(c.barcode);
        IMPOSTAZIONI.ISBN_INLISTA = s(c.isbn);
        // The export must succeed; if it fails, the remaining cases are not run.
        ASSERT_TRUE(c.stampa(pdf()));
        QStringList righe;
        // Pages are joined with a "-- pagina --" line, so a print-out that spills onto a second
        // page no longer matches its single-page text.
        for (const QString &pagina : reportpdf::pdfPages(pdf())) {
            if (!righe.isEmpty())
                righe << s("-- pagina --");
            // Each page is trimmed before splitting, which drops the leading and trailing blank
            // lines pdftotext adds around a page.
            for (QString riga : pagina.trimmed().split(QLatin1Char('\n'))) {
                // Trailing spaces are removed first. Runs of two or more spaces then become
                // exactly two, and single spaces are kept, so column gaps still show but their
                // width does not matter.
                riga.replace(QRegularExpression(s("\\s+$")), QString());
                riga.replace(QRegularExpression(s(" {2,}")), s("  "));
                // The date of printing changes from run to run, so only its label is kept.
                riga.replace(QRegularExpression(s("Data di stampa : \\d\\d/\\d\\d/\\d{4}")),
                             s("Data di stampa :"));
                righe << riga;
            }
        }
        // The expected raw string is trimmed, which drops the newline that follows its opening
        // `R"(`.
        EXPECT_EQ(righe.join(QLatin1Char('\n')), s(c.atteso).trimmed());
    }
}

TEST_P(FormAdozioni, AlunniDellaClasseConCodiceABarre)
{
    IMPOSTAZIONI.SCUO_BARCODE = s("S");
    IMPOSTAZIONI.ZUPCOD = 1012;
    // Dropping pupil 346's booking leaves only pupil 345's two rows. That is why every barcode
    // decoded below must be the same one.
    esegui(s("DELETE FROM TB_PRENOTAZIONI WHERE CLIENTE = 346"));
    TFRM_COMPOS_CLASSE membri;
    membri.CODICE_CLASSE = 57;
    // The toolbar action prints the class members to pdf(), the file set up in SetUp.
    membri.abcToolbarButton1->trigger();
    const QString t = reportpdf::pdfText(pdf());
    // Pupil 345 booked on two dates: listed twice; code padded to 5 digits.
    EXPECT_EQ(t.count(s("Cognome345 Nome")), 2) << t.toStdString();
    EXPECT_TRUE(t.contains(s("00345")));
    EXPECT_TRUE(t.contains(s("anno scolastioco 2024/25"))) << t.toStdString();
    EXPECT_TRUE(t.contains(s("2 B, Scientifico")));
    QTemporaryDir dir;
    // Renders only page 1 at 300 dpi into one file; with -singlefile, the prefix "pagina" becomes
    // "pagina.png".
    lancia(s("pdftoppm"), {s("-r"), s("300"), s("-png"), s("-f"), s("1"), s("-singlefile"), pdf(),
                           dir.filePath(s("pagina"))});
    const QStringList codici = lancia(s("zbarimg"), {s("-q"), dir.filePath(s("pagina.png"))})
                                   .split(QLatin1Char('\n'), Qt::SkipEmptyParts);
    // An empty result means zbarimg found no barcode, or produced no output at all.
    ASSERT_FALSE(codici.isEmpty());
    for (const QString &c : codici)
        EXPECT_EQ(c, s("EAN-13:0101012003451"));
}

TEST_P(FormAdozioni, ImportazioniDallaListaScuole)
{
    // "Esportazione" of the classes form: one file per class, the last one named on its panel.
    IMPOSTAZIONI.DIR_TRASFERIMENTO = m_dir;
    // The export file names are the year followed by the class code in four digits, as the
    // expected names show: 2024 and 57 give 20240057.XML.
    IMPOSTAZIONI.ANNO_CORRENTE = 2024;
    {
        // The classes form lives only in this block, so it is destroyed before the import uses the
        // file it wrote.
        TFRM_CLASSI classi;
        ASSERT_TRUE(classi.CARICA_CLASSI(1));
        QAction *esporta = classi.findChild<QAction *>(s("Importazione1"));
        ASSERT_NE(esporta, nullptr);
        esporta->trigger();
        const QString ultimo = classi.findChild<QLabel *>(s("L_ESPORTA"))->text();
        // Either class may be written last, so the label may name either file.
        EXPECT_TRUE(ultimo.endsWith(s("/20240057.XML")) || ultimo.endsWith(s("/20240058.XML")))
            << ultimo.toStdString();
    }
    EXPECT_TRUE(QFile::exists(m_dir + s("/20240058.XML")));
    const QString file = m_dir + s("/20240057.XML");
    ASSERT_TRUE(QFile::exists(file));
    // Class 57's booklist is deleted so that the two rows counted after the import can only have
    // come from the XML file.
    esegui(s("DELETE FROM SCUO_LISTALIBRI WHERE CLASSE = 57"));
    TFRM_SCUOLE *scuole = listaScuole();
    scuole->findChild<QLineEdit *>(s("E_NomeFile"))->setText(file);
    scuole->findChild<QPushButton *>(s("abcPicSpeedBtn9"))->click();
    EXPECT_TRUE(messaggi->messages.contains(s("Termine Importazione")))
        << messaggi->messages.join(s(" | ")).toStdString();
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE CLASSE = 57")).toInt(), 2);
    // The import shows how long it took on the L_TEMPO label, ending in " ms".
    EXPECT_TRUE(scuole->findChild<QLabel *>(s("L_TEMPO"))->text().endsWith(s(" ms")));

    // The workbook in the fixtures adds two new titles, and its preview lists five top-level rows
    // with "VOL#" as the fifth column heading.
    scuole->findChild<QLineEdit *>(s("E_NomeFile"))->setText(s(ZUP_FIXTURES_DIR "/schools/adozioni.xlsx"));
    scuole->findChild<QPushButton *>(s("abcPicSpeedBtn15"))->click();
    EXPECT_TRUE(
        messaggi->messages.contains(s("Totale Nuovi libri inseriti : 2"))) // "Storia antica" is there already
        << messaggi->messages.join(s(" | ")).toStdString();
    auto *anteprima = scuole->findChild<QTreeWidget *>(s("Lista_Imp"));
    EXPECT_EQ(anteprima->topLevelItemCount(), 5);
    EXPECT_EQ(anteprima->headerItem()->text(4), s("VOL#"));

    // The XML file written above is passed to the workbook import. That must produce exactly one
    // message, saying the file cannot be opened.
    scuole->findChild<QLineEdit *>(s("E_NomeFile"))->setText(file); // an XML file is no workbook
    messaggi->messages.clear();
    scuole->findChild<QPushButton *>(s("abcPicSpeedBtn15"))->click();
    ASSERT_EQ(messaggi->messages.size(), 1);
    EXPECT_TRUE(messaggi->messages[0].startsWith(s("Il file %1 non si può aprire: ").arg(file)))
        << messaggi->messages[0].toStdString();

    // A damaged sheet: what is wrong and where, in Italian.
    QList<zippackage::Part> parti;
    {
        QuaZip zip(s(ZUP_FIXTURES_DIR "/schools/adozioni.xlsx"));
        ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
        for (bool altra = zip.goToFirstFile(); altra; altra = zip.goToNextFile()) {
            QuaZipFile parte(&zip);
            ASSERT_TRUE(parte.open(QIODevice::ReadOnly));
            QByteArray dati = parte.readAll();
            if (zip.getCurrentFileName().contains(s("worksheets/")))
                dati.replace("</row>", "</riga>");
            parti.append({zip.getCurrentFileName(), dati});
        }
    }
    const QString rotto = m_dir + s("/rotto.xlsx");
    ASSERT_TRUE(zippackage::write(rotto, parti));
    scuole->findChild<QLineEdit *>(s("E_NomeFile"))->setText(rotto);
    messaggi->messages.clear();
    scuole->findChild<QPushButton *>(s("abcPicSpeedBtn15"))->click();
    ASSERT_EQ(messaggi->messages.size(), 1);
    const QString messaggio = messaggi->messages[0];
    EXPECT_TRUE(messaggio.startsWith(s("Errore su lettura foglio \""))) << messaggio.toStdString();
    // The message must name the line and the worksheet part, give the cause, and end with the
    // advice to open and save the file again in Excel.
    EXPECT_TRUE(messaggio.contains(QRegularExpression(s(
        "riga \\d+ della parte xl/worksheets/sheet\\d+\\.xml: tag di chiusura non corrispondente; il file è "
        "danneggiato: aprirlo con Excel e salvarlo di nuovo$"))))
        << messaggio.toStdString();
    // Checks that no English words slip into the Italian message.
    EXPECT_EQ(testenglish::englishWords(messaggio), QString()) << messaggio.toStdString();
}

// The suite runs only against the SQLite backend.
INSTANTIATE_TEST_SUITE_P(Backend, FormAdozioni, ::testing::Values(db::Backend::SQLite),
                         testdb::BackendName());

} // namespace
