// "Scheda Classe" and "Componenti della Classe" offscreen on every backend: a list with titles
// whose publisher or catalogue row is missing opened, edited and saved, then reopened the same;
// the grid's keys and colours; a failed save; a new class through the opener; "&Distribuisci".

#include "reservations/archive_fixture.h"
#include "schools/forms/class_form.h"
#include "schools/forms/class_members_form.h"
#include "schools/school_data_module.h"

#include "support/test_main_forms.h"

#include "core/ui/date_fields.h"
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{

using fixture::s;

// Fixture run once per available backend. Each test gets class 30 of school 1 with three stored
// list rows, plus a catalogue in which some references are left unresolved on purpose.
class SchedaClasseForm : public fixture::ArchivioTest
{
  protected:
    // The base fixture runs first, so the inserts below land in the archive it prepares.
    void SetUp() override
    {
        ArchivioTest::SetUp();
        // These three tables are emptied first, so after SetUp they hold only the rows inserted
        // here.
        for (const char *tabella : {"TB_SUBCATEG", "SCUO_SCUOLA", "SCUO_SPECIALIZZA"})
            esegui(s("DELETE FROM ") + QLatin1String(tabella));
        // Subcategory 0 has an empty name. Articles 8 and 10 point at it, so their subject cell
        // stays empty rather than missing a row.
        esegui(s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (0, '')"));
        esegui(s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (6, 'Storia')"));
        // Publisher 5 exists, but article 8 refers to publisher 55, which has no row. That is why
        // the grid's publisher cell for code 42 is empty.
        esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (5, 'Laterza')"));
        // Article 7 has both an ISBN and a unit barcode. The grid's ISBN column shows the barcode,
        // and the price 20.5 shows as "20,50".
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA, SUBCATEGORIA, L_ISBN, "
                 "CODBAR_UNITARIO, PREZZO) "
                 "VALUES (7, 'Storia antica', 5, 6, '123456789X', '9788842012345', 20.5)"));
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA, SUBCATEGORIA) VALUES (8, 'Senza "
                 "editore', 55, 0)"));
        // Article 10 has no barcode, so its ISBN 8800000001 is what the grid shows. Its title is
        // the one the "atlante" search finds.
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA, SUBCATEGORIA, L_ISBN, PREZZO) "
                 "VALUES (10, 'Nuovo atlante', 5, 0, '8800000001', 9)"));
        // Specialisation 3 is what the class's MATERIA points at, so the subject combo reads
        // "Scientifico".
        esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (3, 'Scientifico')"));
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO) VALUES (1, 'Liceo Galilei')"));
        // School 2 is used only by the new-class test, whose label must read "[__2] Media Dante".
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO) VALUES (2, 'Media Dante')"));
        // NUM_ALUNNI 3 is the pupil count that "&Distribuisci" generates. It is also the figure
        // shown as "/ 3" once the class is booked.
        esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, NUM_ALUNNI) VALUES (30, "
                 "1, 2, 'B', 3, 3)"));
        // 43's title is gone from the catalogue, 42's publisher row is missing.
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B, NOTA) VALUES (41, 30, 7, 2, 0, "
                 "'Nota')"));
        // Row 42 has A = 0 and a NULL note. It is the only adopted title, so it is the one the
        // distribution books and the one the conflict test edits.
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B, NOTA) VALUES (42, 30, 8, 0, 0, "
                 "NULL)"));
        esegui(s(
            "INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B, NOTA) VALUES (43, 30, 9, 1, 0, 'n')"));
        // The global is created after the data is in place. TearDown deletes and nulls it before
        // the base teardown, so each test has its own instance.
        ACCESSO_DATIS = new TACCESSO_DATIS;
    }
    void TearDown() override
    {
        delete ACCESSO_DATIS;
        ACCESSO_DATIS = nullptr;
        ArchivioTest::TearDown();
    }

    // The form loads the class only after these members are set, which shows it reads them when
    // shown. Mode 1 opens the stored class given by `classe`, always under school 1.
    static void apri(TFRM_CLASSE &f, int modo, int classe)
    {
        f.MODO = modo;
        f.CODICE_CLASSE = classe;
        f.CODICE_SCUOLA = 1;
        f.NOME_SCUOLA = s("Liceo Galilei");
        f.show();
    }
    // This looks a child up by object name. A wrong name gives a null pointer that the caller
    // dereferences at once.
    template <class W> static W *w(QWidget &f, const char *nome) { return f.findChild<W *>(s(nome)); }
    static QTableView *griglia(QWidget &f) { return w<QTableView>(f, "SG_LIBRI"); }
    static int righeGriglia(QWidget &f) { return griglia(f)->model()->rowCount(); }
    // This reads the display text of a grid cell, so numbers come back formatted as the user sees
    // them, for example "20,50".
    static QString cella(QWidget &f, int r, int c)
    {
        return griglia(f)->model()->index(r, c).data().toString();
    }
    // Only the title column's background is read. The grid's state colours are checked through
    // this column.
    static QColor colore(QWidget &f, int r)
    {
        return griglia(f)
            ->model()
            ->index(r, TFRM_CLASSE::ColTitolo)
            .data(Qt::BackgroundRole)
            .value<QBrush>()
            .color();
    }
    // Types a title into the search and adds the first title found.
    static void aggiungi(QWidget &f, const char *titolo)
    {
        // Pressing Return in the title box runs the search, which must show the result grid.
        // Column 1 of the first result is then double-clicked.
        QLineEdit *box = w<QLineEdit>(f, "E_TITOLO");
        box->setText(s(titolo));
        QTest::keyClick(box, Qt::Key_Return);
        QTableView *trovati = w<QTableView>(f, "GRIGLIA_ELENCO");
        ASSERT_FALSE(trovati->isHidden());
        const QModelIndex primo = trovati->model()->index(0, 1);
        // The current index is set as well as emitting the signal, as a real double click would do
        // both. Emitting the signal avoids depending on row geometry offscreen.
        trovati->setCurrentIndex(primo);
        emit trovati->doubleClicked(primo);
    }
    // Double-clicking a title cell moves that row to the next state, cycling A, S, F.
    static void cambiaStato(QWidget &f, int r)
    {
        const QModelIndex cella = griglia(f)->model()->index(r, TFRM_CLASSE::ColTitolo);
        griglia(f)->setCurrentIndex(cella);
        emit griglia(f)->doubleClicked(cella);
    }
    // This reads the stored list as "CODICE:LIBRO:A:B:[NOTA]", ordered by row code, for example
    // "41:7:2:0:[Nota]". It is independent of the grid's order.
    QString lista(int classe)
    {
        bound::Rows r(
            d(), s("SELECT CODICE, LIBRO, A, B, NOTA FROM SCUO_LISTALIBRI WHERE CLASSE = ? ORDER BY CODICE"),
            {classe});
        QStringList out;
        while (r.next())
            out << s("%1:%2:%3:%4:[%5]")
                       .arg(r.integer(0))
                       .arg(r.integer(1))
                       .arg(r.integer(2))
                       .arg(r.integer(3))
                       .arg(r.text(4));
        return out.join(QLatin1Char(' '));
    }
    // This reads the form's rows in grid order. It has no B, so it can be compared with what is
    // shown rather than what is stored.
    static QString righe(const TFRM_CLASSE &f)
    {
        QStringList out;
        for (const RIGA_LISTA &r : f.righeLista())
            out << s("%1:%2:%3:[%4]").arg(r.CODICE).arg(r.LIBRO).arg(r.A).arg(r.NOTA);
        return out.join(QLatin1Char(' '));
    }
};

TEST_P(SchedaClasseForm, ListaApertaModificataSalvataERiaperta)
{
    TFRM_CLASSE f;
    apri(f, 1, 30);
    EXPECT_EQ(f.windowTitle(), s("Scheda Classe"));
    EXPECT_EQ(w<QLabel>(f, "Etichetta")->text(), s("[__1] Liceo Galilei"));
    EXPECT_EQ(w<QLineEdit>(f, "E_SEZIONE")->text(), s("B"));
    EXPECT_EQ(w<QComboBox>(f, "DBC_MATERIA")->currentText(), s("Scientifico"));
    // The distribution button shows for a stored class. A new class hides it.
    EXPECT_FALSE(w<QPushButton>(f, "psb_Distribuisci")->isHidden());
    // Adopted first, then owned, then optional; missing publisher and title shown empty.
    ASSERT_EQ(righeGriglia(f), 3);
    EXPECT_EQ(cella(f, 0, TFRM_CLASSE::ColTitolo), s("Senza editore"));
    EXPECT_EQ(cella(f, 0, TFRM_CLASSE::ColEditore), QString());
    EXPECT_EQ(cella(f, 1, TFRM_CLASSE::ColLibro), s("9"));
    EXPECT_EQ(cella(f, 1, TFRM_CLASSE::ColTitolo), QString());
    EXPECT_EQ(cella(f, 2, TFRM_CLASSE::ColIsbn), s("9788842012345"));
    EXPECT_EQ(cella(f, 2, TFRM_CLASSE::ColMateria), s("Storia"));
    EXPECT_EQ(cella(f, 2, TFRM_CLASSE::ColEditore), s("Laterza"));
    EXPECT_EQ(cella(f, 2, TFRM_CLASSE::ColPrezzo), s("20,50"));
    // Row 1 (code 43, A = 1, shown as S) is yellow and row 2 (code 41, A = 2, shown as F) is pink.
    EXPECT_EQ(colore(f, 1), QColor(Qt::yellow));
    EXPECT_EQ(colore(f, 2), QColor(255, 128, 128));

    // A title added from the search; the same title again is refused. The grid changes row by
    // row, never redrawn whole.
    QSignalSpy ridisegnata(griglia(f)->model(), &QAbstractItemModel::modelReset);
    aggiungi(f, "atlante");
    ASSERT_EQ(righeGriglia(f), 4);
    EXPECT_EQ(cella(f, 3, TFRM_CLASSE::ColIsbn), s("8800000001"));
    // A new row starts adopted, with row code 0 meaning not yet stored. The save gives it 44, one
    // past the highest code.
    EXPECT_EQ(cella(f, 3, TFRM_CLASSE::ColStato), s("A"));
    EXPECT_EQ(cella(f, 3, TFRM_CLASSE::ColCodiceRiga), s("0"));
    // The search box is cleared after each add.
    EXPECT_TRUE(w<QLineEdit>(f, "E_TITOLO")->text().isEmpty());
    aggiungi(f, "atlante");
    EXPECT_EQ(righeGriglia(f), 4);
    // The second add of the same title keeps four rows and shows the refusal message.
    EXPECT_TRUE(messaggi->messages.contains(s("Libro già inserito")));

    // Four double clicks bring the state back, colours following; one more makes it owned.
    const char *giro[] = {"S", "F", "A", "S"};
    // The colour follows each state: S is yellow, F is pink, and A is the palette's base colour.
    const QColor colori[] = {QColor(Qt::yellow), QColor(255, 128, 128),
                             QApplication::palette().color(QPalette::Base), QColor(Qt::yellow)};
    for (int i = 0; i < 4; ++i) {
        cambiaStato(f, 3);
        EXPECT_EQ(cella(f, 3, TFRM_CLASSE::ColStato), s(giro[i]));
        EXPECT_EQ(colore(f, 3), colori[i]);
    }
    // Three more clicks go round the three-state cycle once, ending again on S, which is stored as
    // A = 1.
    cambiaStato(f, 3);
    cambiaStato(f, 3);
    cambiaStato(f, 3);
    EXPECT_EQ(cella(f, 3, TFRM_CLASSE::ColStato), s("S"));

    // A note on the added row, cut at 20 characters.
    f.InserimentoNOTAinlista1Click();
    QLineEdit *nota = w<QLineEdit>(f, "E_NOTA");
    nota->clear();
    QTest::keyClicks(nota, s("da comprare usato, grazie"));
    // The 25 typed characters become "da comprare usato, g", the first 20.
    QTest::mouseClick(w<QPushButton>(f, "abcPicSpeedBtn6"), Qt::LeftButton);
    EXPECT_EQ(cella(f, 3, TFRM_CLASSE::ColNota), s("da comprare usato, g"));
    EXPECT_EQ(ridisegnata.count(), 0);

    // The navigator button saves and closes the card as accepted.
    QTest::mouseClick(w<QToolButton>(f, "DBNavigator1"), Qt::LeftButton);
    EXPECT_EQ(f.result(), QDialog::Accepted);
    // Row 42's NULL note is stored as twenty spaces, while non-empty notes are stored unchanged.
    const QString blanks(20, QLatin1Char(' '));
    EXPECT_EQ(lista(30),
              s("41:7:2:0:[Nota] 42:8:0:0:[%1] 43:9:1:0:[n] 44:10:1:0:[da comprare usato, g]").arg(blanks));

    // The reopened card shows the same rows in grid order: adopted, then owned, then optional.
    // Saving it again leaves the stored list identical.
    TFRM_CLASSE g;
    apri(g, 1, 30);
    EXPECT_EQ(righe(g), s("42:8:0:[%1] 43:9:1:[n] 44:10:1:[da comprare usato, g] 41:7:2:[Nota]").arg(blanks));
    QTest::mouseClick(w<QToolButton>(g, "DBNavigator1"), Qt::LeftButton);
    EXPECT_EQ(lista(30),
              s("41:7:2:0:[Nota] 42:8:0:0:[%1] 43:9:1:0:[n] 44:10:1:0:[da comprare usato, g]").arg(blanks));
}

TEST_P(SchedaClasseForm, UnTitoloAggiuntoNonSiPerdeAllaChiusuraSenzaUnaDomanda)
{
    using S = Notifier::Salvataggio;
    const struct {
        S risposta;
        bool salvata, chiusa;
    } casi[] = {{S::Salva, true, true}, {S::NonSalvare, false, true}, {S::Annulla, false, false}};
    // Each case feeds one answer to the save question. The expected outcomes are saved and closed,
    // discarded and closed, or kept open with nothing written.
    for (const auto &c : casi) {
        SCOPED_TRACE(int(c.risposta));
        // The row a previous case may have saved is removed, so each case starts from the same
        // stored list.
        esegui(s("DELETE FROM SCUO_LISTALIBRI WHERE LIBRO = 10"));
        const QString prima = lista(30);
        messaggi->messages.clear();
        TFRM_CLASSE f;
        apri(f, 1, 30);
        // closed untouched: no question
        {
            // A second card closed with no edits must raise no message at all.
            TFRM_CLASSE intatta;
            apri(intatta, 1, 30);
            intatta.reject();
            EXPECT_FALSE(intatta.isVisible());
        }
        EXPECT_TRUE(messaggi->messages.isEmpty());
        aggiungi(f, "atlante");
        // Only the answer for this case is queued, and exactly one question is expected.
        messaggi->saveAnswers = {c.risposta};
        f.reject();
        EXPECT_EQ(messaggi->messages, QStringList{kSalvareModifiche});
        EXPECT_EQ(f.isVisible(), !c.chiusa);
        EXPECT_EQ(lista(30).contains(s(":10:")), c.salvata) << lista(30).toStdString();
        if (!c.salvata)
            EXPECT_EQ(lista(30), prima);
        if (!c.chiusa)
            EXPECT_EQ(righeGriglia(f), 4); // the title still there, to be saved
    }
}

TEST_P(SchedaClasseForm, CancEliminaMaiLUltimoTitoloEUnSalvataggioFallitoLasciaLaSchedaAperta)
{
    TFRM_CLASSE f;
    apri(f, 1, 30);
    griglia(f)->setCurrentIndex(griglia(f)->model()->index(1, TFRM_CLASSE::ColTitolo));
    // The first confirmation answers No and the next three answer Yes.
    messaggi->answers = {false, true, true, true};
    QTest::keyClick(griglia(f), Qt::Key_Delete); // No
    EXPECT_EQ(righeGriglia(f), 3);
    // Two confirmed deletions leave one row.
    QTest::keyClick(griglia(f), Qt::Key_Delete);
    QTest::keyClick(griglia(f), Qt::Key_Delete);
    ASSERT_EQ(righeGriglia(f), 1);
    // The fourth Delete still asks, but the last title is never removed. So the question appears
    // four times while only two rows go.
    QTest::keyClick(griglia(f), Qt::Key_Delete); // asked, nothing removed
    EXPECT_EQ(righeGriglia(f), 1);
    EXPECT_EQ(messaggi->messages.count(s("Vuoi Eminiare ora l'elemento ?")), 4);

    // The save deletes the titles taken out: the deletion fails.
    if (GetParam() == db::Backend::SQLite)
        esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE DELETE ON SCUO_LISTALIBRI BEGIN SELECT RAISE(ABORT, "
                 "'guasto'); END"));
    else
        esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE DELETE ON SCUO_LISTALIBRI FOR EACH ROW "
                 "SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'guasto'"));
    const QString prima = lista(30);
    w<QLineEdit>(f, "E_SEZIONE")->setText(s("Z"));
    QTest::mouseClick(w<QToolButton>(f, "DBNavigator1"), Qt::LeftButton);
    // The trigger is dropped straight after the click, so the checks below read a normal table.
    esegui(s("DROP TRIGGER GUASTO_PROVA"));
    EXPECT_TRUE(f.isVisible());
    EXPECT_TRUE(messaggi->messages.last().contains(s("guasto"))) << messaggi->messages.last().toStdString();
    // The failed save writes neither the list nor the class row: the section stays "B" although
    // "Z" was typed.
    EXPECT_EQ(lista(30), prima);
    EXPECT_EQ(valore(s("SELECT SEZIONE FROM SCUO_CLASSE WHERE CODICE = 30")).toString(), s("B"));

    // Bad input: a message, nothing written.
    w<QLineEdit>(f, "E_CLASSE")->setText(s("seconda"));
    QTest::mouseClick(w<QToolButton>(f, "DBNavigator1"), Qt::LeftButton);
    EXPECT_EQ(messaggi->messages.last(), s("Classe non valida : seconda"));
    EXPECT_TRUE(f.isVisible());
    // typed, the class takes two digits and nothing else
    auto *classe = w<QLineEdit>(f, "E_CLASSE");
    classe->clear();
    classe->setFocus();
    // The field accepts only two digits, so of "12345678901a" only "12" remains.
    QTest::keyClicks(classe, s("12345678901a"));
    EXPECT_EQ(classe->text(), s("12"));
}

// Another workstation changes the class and a title of its list while the card is open: the
// card's save writes nothing, the card shows the class as stored with what was typed here on it
// (the title both changed as answered), and the next save stores it.
TEST_P(SchedaClasseForm, CambiataDaUnAltraPostazioneTieneIlDigitato)
{
    TFRM_CLASSE f;
    apri(f, 1, 30);
    w<QLineEdit>(f, "E_SEZIONE")->setText(s("Z"));
    // Row 0 is code 42, adopted (A = 0). One click makes it S, stored as 1. The asserts check that
    // this differs from both the stored 0 and the other station's 2.
    cambiaStato(f, 0);
    aggiungi(f, "atlante");
    int mia = -1;
    for (const RIGA_LISTA &r : f.righeLista())
        if (r.CODICE == 42)
            mia = r.A;
    ASSERT_NE(mia, 0);
    ASSERT_NE(mia, 2);
    // These updates stand in for the other workstation, writing directly to the database while the
    // card is open.
    esegui(s("UPDATE SCUO_LISTALIBRI SET A = 2 WHERE CODICE = 42"));
    esegui(s("UPDATE SCUO_CLASSE SET NUM_ALUNNI = 23 WHERE CODICE = 30"));
    const QString altra = lista(30);
    messaggi->messages.clear();
    // Row 42 was changed on both sides, so exactly one "which version" question is asked. The save
    // then reports the reapplied conflict and stores nothing.
    QTest::mouseClick(w<QToolButton>(f, "DBNavigator1"), Qt::LeftButton);
    EXPECT_TRUE(f.isVisible());
    EXPECT_EQ(messaggi->messages.filter(s("Quale versione tenere?")).size(), 1)
        << messaggi->messages.join(s("|")).toStdString();
    EXPECT_TRUE(messaggi->messages.contains(db::reappliedConflictMessage()))
        << messaggi->messages.join(s("|")).toStdString();
    EXPECT_EQ(lista(30), altra);
    EXPECT_EQ(valore(s("SELECT SEZIONE FROM SCUO_CLASSE WHERE CODICE = 30")).toString(), s("B"));
    EXPECT_EQ(w<QLineEdit>(f, "E_SEZIONE")->text(), s("Z"));
    // The card now shows the stored pupil count 23 beside its own typed section "Z".
    EXPECT_EQ(w<QLineEdit>(f, "E_NUM_ALUNNI")->text(), s("23"));
    EXPECT_EQ(righeGriglia(f), 4);
    // Row 42 keeps this card's state. The added title is still unsaved, with code 0.
    EXPECT_TRUE(righe(f).contains(s("42:8:%1:").arg(mia))) << righe(f).toStdString();
    EXPECT_TRUE(righe(f).contains(s("0:10:"))) << righe(f).toStdString();

    // The next save succeeds and closes the card. It stores this card's section and row state, the
    // other station's pupil count, and one row for title 10.
    QTest::mouseClick(w<QToolButton>(f, "DBNavigator1"), Qt::LeftButton);
    EXPECT_FALSE(f.isVisible());
    EXPECT_EQ(valore(s("SELECT SEZIONE FROM SCUO_CLASSE WHERE CODICE = 30")).toString(), s("Z"));
    EXPECT_EQ(valore(s("SELECT NUM_ALUNNI FROM SCUO_CLASSE WHERE CODICE = 30")).toInt(), 23);
    EXPECT_EQ(valore(s("SELECT A FROM SCUO_LISTALIBRI WHERE CODICE = 42")).toInt(), mia);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE CLASSE = 30 AND LIBRO = 10")).toInt(), 1);
}

TEST_P(SchedaClasseForm, NuovaClasseDallApertura)
{
    // The lambda runs on the dialog that APRI_CLASSE opens. It fills the card and saves it with
    // the navigator button.
    sulDialogo<TFRM_CLASSE>([](TFRM_CLASSE &finestra) {
        auto *f = &finestra;
        EXPECT_TRUE(w<QPushButton>(*f, "psb_Distribuisci")->isHidden());
        // A new class starts with today's date.
        EXPECT_EQ(w<CampoData>(*f, "DBDEP_DATA")->date(), QDate::currentDate());
        EXPECT_EQ(w<QLabel>(*f, "Etichetta")->text(), s("[__2] Media Dante"));
        w<QLineEdit>(*f, "E_CLASSE")->setText(s("4"));
        w<QLineEdit>(*f, "E_SEZIONE")->setText(s("C"));
        aggiungi(*f, "antica");
        aggiungi(*f, "atlante");
        QTest::mouseClick(w<QToolButton>(*f, "DBNavigator1"), Qt::LeftButton);
    });
    // APRI_CLASSE returns the new class code, 31, one past class 30. The school shown and stored
    // is 2.
    const int codice = APRI_CLASSE(0, 0, 2);
    EXPECT_EQ(codice, 31);
    EXPECT_EQ(valore(s("SELECT SCUOLA FROM SCUO_CLASSE WHERE CODICE = 31")).toInt(), 2);
    EXPECT_EQ(valore(s("SELECT CLASSE FROM SCUO_CLASSE WHERE CODICE = 31")).toInt(), 4);
    // Both titles are stored adopted (A = 0), with twenty-space notes and row codes 44 and 45.
    EXPECT_EQ(lista(31), s("44:7:0:0:[%1] 45:10:0:0:[%1]").arg(QString(20, QLatin1Char(' '))));
}

TEST_P(SchedaClasseForm, DistribuisciEElencoAlunni)
{
    esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA, SUBCATEGORIA) VALUES (11, 'Atlante "
             "storico', 5, 0)"));
    {
        TFRM_CLASSE f;
        apri(f, 1, 30);
        aggiungi(f, "storico");
        // The added title is row 3. One click makes it owned, so it is not booked.
        cambiaStato(f, 3); // owned: not reserved
        // The distribution also saves the list, which is why four stored rows are counted below.
        QTest::mouseClick(w<QPushButton>(f, "psb_Distribuisci"), Qt::LeftButton);
        EXPECT_EQ(f.result(), QDialog::Accepted);
        EXPECT_EQ(messaggi->messages.last(), s(" Termine Elaborazione "));
    }
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE CLASSE = 30")).toInt(), 4);
    // Three pupils are created, named "00.Liceo Galilei" to "02.Liceo Galilei" with "2.B", one for
    // each of NUM_ALUNNI 3. Each is booked only title 8, the sole adopted title, with state 0.
    bound::Rows r(
        d(),
        s("SELECT TB_ANAGRAFICA.COGNOME, TB_ANAGRAFICA.NOME, TB_PRENOTAZIONI.LIBRO, TB_PRENOTAZIONI.STATO "
          "FROM TB_PRENOTAZIONI INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_PRENOTAZIONI.CLIENTE "
          "WHERE TB_PRENOTAZIONI.RIF_LISTA = 30 ORDER BY TB_ANAGRAFICA.COGNOME"));
    QStringList prenotazioni;
    while (r.next())
        prenotazioni << s("%1|%2|%3|%4").arg(r.text(0), r.text(1)).arg(r.integer(2)).arg(r.integer(3));
    EXPECT_EQ(prenotazioni, QStringList({s("00.Liceo Galilei|2.B|8|0"), s("01.Liceo Galilei|2.B|8|0"),
                                         s("02.Liceo Galilei|2.B|8|0")}));

    // Reopened: the pupils booked beside the number, the class full, the members listed.
    TFRM_CLASSE f;
    apri(f, 1, 30);
    // Once bookings exist, the booked field appears beside the pupil count.
    EXPECT_FALSE(w<QLineEdit>(f, "E_PRENOTATI")->isHidden());
    EXPECT_EQ(w<QLineEdit>(f, "E_PRENOTATI")->text(), s("/ 3"));
    // While the members dialog is open, FRM_COMPOS_CLASSE points at it. It is nulled again after
    // closing.
    sulDialogo<TFRM_COMPOS_CLASSE>([](TFRM_COMPOS_CLASSE &finestra) {
        auto *c = &finestra;
        EXPECT_EQ(FRM_COMPOS_CLASSE, c);
        EXPECT_EQ(c->windowTitle(), s("Componenti della Classe"));
        auto *g = w<QTableView>(*c, "DBGrid1");
        ASSERT_EQ(g->model()->rowCount(), 3);
        const QString primo = g->model()->index(0, 0).data().toString();
        EXPECT_TRUE(primo.endsWith(s("] 00.Liceo Galilei 2.B"))) << primo.toStdString();
        g->setCurrentIndex(g->model()->index(1, 0));
        // In mode 0 a double click chooses no pupil. In mode 1 it stores the chosen pupil's code.
        emit g->doubleClicked(g->model()->index(1, 0)); // mode 0: nothing chosen
        EXPECT_EQ(c->CODICE_ALUNNO_SCELTO, 0);
        c->MODO = 1;
        emit g->doubleClicked(g->model()->index(1, 0));
        EXPECT_GT(c->CODICE_ALUNNO_SCELTO, 0);
        c->reject();
    });
    QTest::mouseClick(w<QPushButton>(f, "PSB_ALUNNI"), Qt::LeftButton);
    EXPECT_EQ(FRM_COMPOS_CLASSE, nullptr);

    const int prima = valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI")).toInt();
    // A second distribution is refused because the class already has as many pupils as it would
    // generate. No booking or pupil is added.
    QTest::mouseClick(w<QPushButton>(f, "psb_Distribuisci"), Qt::LeftButton);
    EXPECT_EQ(messaggi->messages.last(),
              s(" Il numero degli allievi è pari o superiore a quello che si vuole generare. "));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI")).toInt(), prima);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_ANAGRAFICA")).toInt(), 3);
}

// The suite runs once per backend available in this build, each instance named by its backend.
INSTANTIATE_TEST_SUITE_P(Backend, SchedaClasseForm, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
