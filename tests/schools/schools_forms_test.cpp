// The school list, the school card, the classes form and the per-title situation offscreen:
// the list opened by its command, searched and led to a school's classes; F2 and the modes of
// the classes form; the card's save; the situation's figures, state cycle and deletion.

#include "core/records/loaders_letterhead.h"
#include "core/session/data_module.h"
#include "core/shell/commands.h"
#include "core/shell/main_window.h"
#include "reservations/archive_fixture.h"
#include "schools/forms/classes_form.h"
#include "schools/forms/school_card.h"
#include "schools/forms/school_types_form.h"
#include "schools/forms/school_windows.h"
#include "schools/forms/schools_form.h"
#include "schools/forms/title_adoptions.h"
#include "schools/register.h"

#include "support/form_windows.h"
#include "support/test_main_forms.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPointer>
#include <QPushButton>
#include <QSignalSpy>
#include <QTableView>
#include <QTest>
#include <QTimer>
#include <QToolButton>

namespace
{

using fixture::s;

// Reads the display text of column c for every model row, in view order. An empty model gives an
// empty list.
QStringList colonna(QAbstractItemView *g, int c)
{
    QStringList out;
    for (int r = 0; r < g->model()->rowCount(); ++r)
        out << g->model()->index(r, c).data().toString();
    return out;
}

// Data for the school forms. School 3 has no classes and type 0. Classes 10 and 11 of school 1
// expect 25 and 0 pupils. Class 20 of school 2 has an empty list, the F2 destination.
class FormScuole : public fixture::ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        for (const char *tabella : {"SCUO_SCUOLA", "SCUO_SPECIALIZZA", "SCUO_CATEGORIA"})
            esegui(s("DELETE FROM ") + QLatin1String(tabella));
        esegui(s("INSERT INTO SCUO_CATEGORIA (CODICE, S_CATEGORIA) VALUES (1, 'Liceo')"));
        esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (1, 'Scientifico')"));
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO, COMUNE, PROVINCIA, COD_TIPO) VALUES (1, "
                 "'Liceo dell''Arte', 'Milano', 'MI', 1)"));
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO, COMUNE, PROVINCIA, COD_TIPO) VALUES (2, 'Arte "
                 "50%', 'Como', 'CO', 1)"));
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO, COMUNE, PROVINCIA, COD_TIPO) VALUES (3, "
                 "'Senza classi', 'Lodi', 'LO', 0)"));
        esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, NUM_ALUNNI) VALUES (10, "
                 "1, 1, 'A', 1, 25)"));
        esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA, NUM_ALUNNI) VALUES (11, "
                 "1, 2, 'A', 1, 0)"));
        esegui(s(
            "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (20, 2, 1, 'B', 1)"));
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (100, 10, 7, 0, 0)"));
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (101, 10, 8, 1, 0)"));
        esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (102, 11, 9, 0, 0)"));
    }
    // Windows are collected through QPointer first. If deleting one list also frees another, its
    // pointer becomes null, and deleting null does nothing.
    void TearDown() override
    {
        // The list's tool windows are top-level widgets too, freed with it.
        QList<QPointer<TFRM_SCUOLE>> liste;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *f = qobject_cast<TFRM_SCUOLE *>(w))
                liste.append(f);
        for (const QPointer<TFRM_SCUOLE> &f : liste)
            delete f.data();
        // The hooks are reset because the class-card hook set in ClassiNeiModiETotali captures a
        // local by reference. Leaving it registered would let a later test call into a destroyed
        // frame.
        IMPOSTA_APRI_CLASSE({});
        REGISTRA_COMANDO(ComandiScuole::PRENOTAZIONE_CLASSE, {});
        REGISTRA_COMANDO(Comandi::SCUOLE, {});
        delete Accesso_dati;
        Accesso_dati = nullptr;
        ArchivioTest::TearDown();
    }
    QString titoli(int classe)
    {
        bound::Rows r(d(), s("SELECT LIBRO FROM SCUO_LISTALIBRI WHERE CLASSE = ? ORDER BY LIBRO"), {classe});
        QStringList out;
        while (r.next())
            out << QString::number(r.integer(0));
        return out.join(QLatin1Char(' '));
    }
};

TEST_P(FormScuole, ComandoScuoleCercaEApreLeClassi)
{
    // The side bar's "Scuole" of the main window.
    REGISTRA_FINESTRE_SCUOLE();
    esegui(s("DELETE FROM TB_DITTA"));
    esegui(s("INSERT INTO TB_DITTA (CODICE, RAGSOC, ZUPCOD) VALUES (1, 'Libreria Alfa', 1000)"));
    Accesso_dati = new TAccesso_dati;
    // The company query must be open before the main window is built; it reads the single TB_DITTA
    // row inserted above.
    APRI_QUERY_DITTA(Accesso_dati->Q_DITTA, IMPOSTAZIONI.CODICEDITTA);
    std::unique_ptr<TFRM_MAIN> principale(new TFRM_MAIN);
    auto *pulsante = principale->findChild<QToolButton *>(s("BL_SCUOLE"));
    ASSERT_NE(pulsante, nullptr);
    ASSERT_TRUE(pulsante->isEnabled());
    pulsante->click();
    // The button opens the list as a new top-level window, so the test finds it among the
    // top-level widgets.
    TFRM_SCUOLE *scuole = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *f = qobject_cast<TFRM_SCUOLE *>(w))
            scuole = f;
    ASSERT_NE(scuole, nullptr);
    EXPECT_TRUE(scuole->isVisible());
    EXPECT_EQ(scuole->windowTitle(), s("Elenco SCUOLE"));
    auto *griglia = figlio<QTableView>(scuole, "DBG_SCUOLE");
    // The results grid stays hidden until a search finds something.
    EXPECT_FALSE(griglia->isVisible());

    // Typed text is matched literally.
    auto *nome = figlio<QLineEdit>(scuole, "Edit_SCUOLA");
    // The apostrophe is typed as text and must not break the query.
    QTest::keyClicks(nome, s("l'arte"));
    QTest::keyClick(nome, Qt::Key_Return);
    EXPECT_TRUE(griglia->isVisible());
    EXPECT_EQ(colonna(griglia, 1), QStringList{s("Liceo dell'Arte")});
    EXPECT_EQ(colonna(griglia, 0), QStringList{s("Liceo")});
    // "%" is not a wildcard here, so only the school whose name contains a percent sign matches.
    nome->setText(s("%"));
    QTest::mouseClick(figlio<QPushButton>(scuole, "CERCA_SCUOLE"), Qt::LeftButton);
    EXPECT_EQ(colonna(griglia, 1), QStringList{s("Arte 50%")});
    nome->setText(s("zzz"));
    QTest::keyClick(nome, Qt::Key_Return);
    // A search with no matches hides the grid again.
    EXPECT_FALSE(griglia->isVisible());

    // The classes of a school; F2 copies the current class's list onto the class typed.
    nome->setText(s("arte"));
    QTest::keyClick(nome, Qt::Key_Return);
    // Results sort by name. Row 1 is therefore school 1, whose classes 10 and 11 are in rows 0 and
    // 1 of the class grid.
    ASSERT_EQ(colonna(griglia, 1), (QStringList{s("Arte 50%"), s("Liceo dell'Arte")}));
    griglia->setCurrentIndex(griglia->model()->index(1, 0));
    // The queued input answers the prompt F2 raises with destination class 20. Row 0's class 10
    // then copies titles 7 and 8 onto it.
    messaggi->inputs << s("20");
    EXPECT_TRUE(suModale<TFRM_CLASSI>(
        [&] { QTest::keyClick(griglia, Qt::Key_Return); },
        [&](TFRM_CLASSI *classi) {
            EXPECT_EQ(figlio<QLabel>(classi, "L_SCUOLA")->text(), s("Elenco classi Liceo dell'Arte"));
            auto *g = figlio<QTableView>(classi, "DBG_CLASSI");
            EXPECT_EQ(colonna(g, 1), (QStringList{s("1"), s("2")}));
            // The assign button is hidden in the default mode; mode 2 shows it.
            EXPECT_FALSE(figlio<QPushButton>(classi, "abcPicSpeedBtn4")->isVisible());
            g->setCurrentIndex(g->model()->index(0, 0));
            QTest::keyClick(g, Qt::Key_F2);
        }));
    EXPECT_EQ(titoli(20), s("7 8"));
    EXPECT_TRUE(messaggi->messages.contains(s("Digitare della nuova classe")));

    // A school without classes asks whether to make one; No leaves the list as it was.
    nome->setText(s("senza"));
    QTest::keyClick(nome, Qt::Key_Return);
    // The queued "No" answers the question about making a new class. No class form may be left
    // open afterwards.
    messaggi->answers << false;
    QTest::keyClick(griglia, Qt::Key_Return);
    EXPECT_TRUE(messaggi->messages.contains(s("Vuoi Inserire una nuova CLASSE ?")));
    EXPECT_EQ(QApplication::activeModalWidget(), nullptr);
}

// A title's school types: one associated from the list, then sent back to it.
TEST_P(FormScuole, TipiScuolaDelLibroAssociatiEDissociati)
{
    esegui(s("INSERT INTO SCUO_CATEGORIA (CODICE, S_CATEGORIA) VALUES (2, 'Medie')"));
    TFRM_ASSOCIASCATEGORIE f;
    f.CODICE_ARTICOLO = 7;
    f.show();
    auto *griglia = figlio<QTableView>(&f, "DBGrid1");
    auto *altri = figlio<QListWidget>(&f, "LB_NONASSOCIATE");
    EXPECT_EQ(griglia->model()->rowCount(), 0);
    ASSERT_EQ(altri->count(), 2);
    altri->setCurrentRow(altri->count() - 1);
    const QString scelto = altri->currentItem()->text();
    figlio<QPushButton>(&f, "SpeedButton1")->click();
    EXPECT_EQ(colonna(griglia, 0), QStringList{scelto});
    EXPECT_EQ(altri->count(), 1);
    // The grid's current type goes back to the list.
    griglia->setCurrentIndex(griglia->model()->index(0, 0));
    figlio<QPushButton>(&f, "SpeedButton2")->click();
    EXPECT_EQ(griglia->model()->rowCount(), 0);
    EXPECT_EQ(altri->count(), 2);
}

// Esc closes the school list and the class list wherever the focus is.
TEST_P(FormScuole, EscChiudeGliElenchiDaOgniCampo)
{
    // A fresh list is opened for each field, because Esc hides the one before. The search runs
    // first so the grid is visible and can take focus.
    for (const char *campo :
         {"Edit_SCUOLA", "Edit_LOCALITA", "Edit_ministeriale", "LC_TIPOSCUOLA", "DBG_SCUOLE"}) {
        TFRM_SCUOLE scuole;
        scuole.show();
        auto *nome = figlio<QLineEdit>(&scuole, "Edit_SCUOLA");
        nome->setText(s("arte"));
        QTest::keyClick(nome, Qt::Key_Return);
        QWidget *w = figlio(&scuole, campo);
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_FALSE(scuole.isVisible()) << campo;
    }
    TFRM_CLASSI classi;
    classi.NOME_SCUOLA = s("Liceo dell'Arte");
    ASSERT_TRUE(classi.CARICA_CLASSI(1));
    classi.show();
    QList<QWidget *> campi;
    // Every visible field that can take focus is tried, except Qt's internal children and buttons.
    // The form is shown again before each key press, since the previous Esc hid it.
    for (QWidget *w : classi.findChildren<QWidget *>())
        if (w->focusPolicy() != Qt::NoFocus && w->isVisible() && !w->objectName().startsWith(s("qt_")) &&
            !qobject_cast<QAbstractButton *>(w))
            campi << w;
    ASSERT_FALSE(campi.isEmpty());
    for (QWidget *w : campi) {
        classi.show();
        w->setFocus();
        QTest::keyClick(w, Qt::Key_Escape);
        EXPECT_FALSE(classi.isVisible()) << w->objectName().toStdString();
    }
}

TEST_P(FormScuole, ClassiNeiModiETotali)
{
    // Mode 0: a double click opens the class card on the class; its reload keeps the position.
    QList<QVariantList> aperture;
    // The hook records each request to open the class card as card mode, school name, school code
    // and class code.
    IMPOSTA_APRI_CLASSE([&](QWidget *, int modo, const QString &scuola, int codiceScuola, int classe) {
        aperture.append({modo, scuola, codiceScuola, classe});
    });
    {
        TFRM_CLASSI f;
        f.NOME_SCUOLA = s("Liceo dell'Arte");
        ASSERT_TRUE(f.CARICA_CLASSI(1));
        f.show();
        auto *g = figlio<QTableView>(&f, "DBG_CLASSI");
        g->setCurrentIndex(g->model()->index(1, 0));
        f.DBG_CLASSIDblClick();
        QTest::mouseClick(figlio<QPushButton>(&f, "PSB_CLASSE"), Qt::LeftButton);
        // The double click on row 1 asks for the card in mode 1 on class 11. PSB_CLASSE asks for
        // mode 0 with class 0, a new class.
        EXPECT_EQ(aperture,
                  (QList<QVariantList>{{1, s("Liceo dell'Arte"), 1, 11}, {0, s("Liceo dell'Arte"), 1, 0}}));
        EXPECT_EQ(f.CODICE_CLASSE, 11);
        EXPECT_EQ(g->currentIndex().row(), 1);

        // Totals: booked pupils per class against the expected ones.
        alunno(500, s("1"));
        alunno(501, s("2"));
        fixture::Riga r;
        r.libro = 7;
        r.rifLista = 10;
        for (int c : {500, 501}) {
            r.cliente = c;
            prenota(r);
        }
        QTest::mouseClick(figlio<QPushButton>(&f, "abcPicSpeedBtn6"), Qt::LeftButton);
        auto *totali = figlio<QTableView>(&f, "DBG_TOTALI");
        EXPECT_EQ(colonna(totali, 0), (QStringList{s("1 A"), s("2 A")}));
        EXPECT_EQ(colonna(totali, 2), (QStringList{s("2"), s("0")}));
        // 2 of 25 gives " 8,00%". Class 11 expects 0 pupils, so it shows "100,00%" under the same
        // rule as PERCENTUALE_PRENOTATI.
        EXPECT_EQ(colonna(totali, 3), (QStringList{s(" 8,00%"), s("100,00%")}));
        EXPECT_EQ(figlio<QLabel>(&f, "L_TOTALE_ALLIEVI")->text(), s("2"));
    }
    // Mode 2: the title goes to the selected classes that do not list it, and the form closes.
    {
        TFRM_CLASSI f;
        f.MODO = 2;
        f.CODICE_LIBRO = 9;
        ASSERT_TRUE(f.CARICA_CLASSI(1));
        f.show();
        auto *assegna = figlio<QPushButton>(&f, "abcPicSpeedBtn4");
        EXPECT_TRUE(assegna->isVisible());
        // Mode 2 shows the assign button and hides the class-change button used in mode 3.
        EXPECT_FALSE(figlio<QPushButton>(&f, "abcPicSpeedBtn8")->isVisible());
        figlio<QTableView>(&f, "DBG_CLASSI")->selectAll();
        QTest::mouseClick(assegna, Qt::LeftButton);
        EXPECT_FALSE(f.isVisible());
        // Title 9 goes to class 10, which lacked it, and is not added twice to class 11, which
        // already lists it. The form hides itself once done.
        EXPECT_EQ(titoli(10), s("7 8 9"));
        EXPECT_EQ(titoli(11), s("9"));
    }
    // Mode 3 with a pupil: the class change, and no reservation card to choose a class with.
    {
        alunno(600, s("6"));
        // Pupil 600 is on class 10 with titles 7 and 9. Of these, only 9 is on class 11's list.
        esegui(s("UPDATE TB_ANAGRAFICA SET RIF_LISTA = 10, TEL = '035' WHERE CODICE = 600"));
        fixture::Riga r;
        r.cliente = 600;
        r.rifLista = 10;
        for (int libro : {7, 9}) {
            r.libro = libro;
            prenota(r);
        }
        TFRM_CLASSI f;
        f.MODO = 3;
        f.CODICE_ALUNNO = 600;
        f.CON_ALUNNO = true;
        f.CODICE_CLASSE_PRECEDENTE = 10;
        ASSERT_TRUE(f.CARICA_CLASSI(1));
        f.show();
        // With CON_ALUNNO set, the title shows the pupil's name and phone.
        EXPECT_EQ(f.windowTitle(), s("Elenco CLASSI : Cognome600 Nome Tel : 035"));
        // The button that would open a reservation card is disabled in this mode.
        EXPECT_FALSE(figlio<QPushButton>(&f, "abcPicSpeedBtn2")->isEnabled());
        auto *g = figlio<QTableView>(&f, "DBG_CLASSI");
        g->setCurrentIndex(g->model()->index(1, 0));
        QTest::mouseClick(figlio<QPushButton>(&f, "abcPicSpeedBtn8"), Qt::LeftButton);
        EXPECT_EQ(messaggi->messages.last(),
                  s("Cambio Scuola/classe eseguito. CHIUDERE E RIAPRIRE LA PRENOTAZIONE "));
        // After the change to row 1's class 11, title 9 follows it to list 11 and title 7 becomes
        // extra-list.
        EXPECT_EQ(
            valore(s("SELECT RIF_LISTA FROM TB_PRENOTAZIONI WHERE CLIENTE = 600 AND LIBRO = 9")).toInt(), 11);
        EXPECT_EQ(
            valore(s("SELECT RIF_LISTA FROM TB_PRENOTAZIONI WHERE CLIENTE = 600 AND LIBRO = 7")).toInt(), 0);
    }
}

TEST_P(FormScuole, EliminaClasseRifiutataPoiEseguita)
{
    alunno(500, s("1"));
    fixture::Riga r;
    r.cliente = 500;
    r.libro = 9;
    r.rifLista = 11;
    // A reservation on list 11 makes class 11 in use. Class 10 has no reservation and no pupil
    // pointing at it.
    prenota(r);
    TFRM_CLASSI f;
    ASSERT_TRUE(f.CARICA_CLASSI(1));
    f.show();
    auto *g = figlio<QTableView>(&f, "DBG_CLASSI");
    g->setCurrentIndex(g->model()->index(1, 0));
    QTest::mouseClick(figlio<QPushButton>(&f, "abcPicSpeedBtn1"), Qt::LeftButton);
    EXPECT_TRUE(messaggi->messages.last().startsWith(s("La classe non può essere eliminata")));
    // The refused class stays in the grid.
    EXPECT_EQ(g->model()->rowCount(), 2);
    g->setCurrentIndex(g->model()->index(0, 0));
    QTest::mouseClick(figlio<QPushButton>(&f, "abcPicSpeedBtn1"), Qt::LeftButton);
    EXPECT_EQ(colonna(g, 1), QStringList{s("2")});
    // Class 10 goes with its whole list, leaving only the year-2 class on screen.
    EXPECT_EQ(titoli(10), s(""));
}

TEST_P(FormScuole, SchedaScuolaNuovaSalvataEChiusa)
{
    TFRM_SCUOLA scheda;
    // APRI_SCUOLA with code 0 and true opens an empty card for a new school.
    scheda.APRI_SCUOLA(0, true);
    scheda.show();
    QTest::keyClicks(figlio<QLineEdit>(&scheda, "E_NOMINATIVO"), s("Istituto \"Volta\""));
    QTest::keyClicks(figlio<QLineEdit>(&scheda, "E_COMUNE"), s("Sant'Angelo"));
    QTest::keyClicks(figlio<QLineEdit>(&scheda, "E_PROVINCIA"), s("LODI"));
    auto *tipo = figlio<QComboBox>(&scheda, "LC_COD_TIPO");
    tipo->setCurrentIndex(tipo->findText(s("Liceo")));
    QTest::mouseClick(figlio<QPushButton>(&scheda, "NAV_POST"), Qt::LeftButton);
    EXPECT_FALSE(scheda.isVisible());
    // The new school takes code 4, one above the highest in SetUp. The category chosen by name is
    // stored as COD_TIPO 1.
    EXPECT_EQ(scheda.CODICE_SCUOLA, 4);
    bound::Rows r(d(), s("SELECT NOMINATIVO, COMUNE, PROVINCIA, COD_TIPO FROM SCUO_SCUOLA WHERE CODICE = 4"));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.text(0), s("Istituto \"Volta\""));
    EXPECT_EQ(r.text(1), s("Sant'Angelo"));
    EXPECT_EQ(r.text(2), s("LO")); // the column holds two characters
    EXPECT_EQ(r.integer(3), 1);

    TFRM_SCUOLA esistente;
    // An existing school loads its fields. Its COD_TIPO is shown as the category's name.
    esistente.APRI_SCUOLA(1, false);
    EXPECT_EQ(figlio<QLineEdit>(&esistente, "E_NOMINATIVO")->text(), s("Liceo dell'Arte"));
    EXPECT_EQ(figlio<QComboBox>(&esistente, "LC_COD_TIPO")->currentText(), s("Liceo"));
}

// Another workstation changes the school open here: its save writes only what was typed here,
// where the row still holds what was read; over the other's change of the same field nothing is
// written, the card shows the school as stored with the typed field on it, and "Salva" stores it.
TEST_P(FormScuole, SchedaScuolaCambiataDaUnAltraPostazione)
{
    TFRM_SCUOLA scheda;
    scheda.APRI_SCUOLA(2, false);
    scheda.show();
    auto *tel = figlio<QLineEdit>(&scheda, "E_TEL");
    // School 2's phone starts empty, so the typed text is the whole new value.
    QTest::keyClicks(tel, s("02 123"));
    esegui(s("UPDATE SCUO_SCUOLA SET COMUNE = 'Monza', TEL = '039 999' WHERE CODICE = 2"));
    messaggi->messages.clear();
    // Both the phone typed here and the phone written by the other workstation differ from the
    // value read, so this field conflicts. The locality was changed only there.
    QTest::mouseClick(figlio<QPushButton>(&scheda, "NAV_POST"), Qt::LeftButton);
    EXPECT_TRUE(scheda.isVisible());
    const QStringList domande = messaggi->messages.filter(s("Quale versione tenere?"));
    ASSERT_EQ(domande.size(), 1) << messaggi->messages.join(s("|")).toStdString();
    EXPECT_TRUE(domande[0].contains(s("(Tel.)"))) << domande[0].toStdString(); // the card's caption
    EXPECT_TRUE(messaggi->messages.contains(db::reappliedConflictMessage()))
        << messaggi->messages.join(s("|")).toStdString();
    // The other workstation's phone stays stored after the first save. The card keeps the typed
    // phone, and the other's locality is loaded into it.
    EXPECT_EQ(valore(s("SELECT TEL FROM SCUO_SCUOLA WHERE CODICE = 2")).toString(), s("039 999"));
    EXPECT_EQ(tel->text(), s("02 123"));
    EXPECT_EQ(figlio<QLineEdit>(&scheda, "E_COMUNE")->text(), s("Monza"));
    QTest::mouseClick(figlio<QPushButton>(&scheda, "NAV_POST"), Qt::LeftButton);
    EXPECT_FALSE(scheda.isVisible());
    bound::Rows r(d(), s("SELECT TEL, COMUNE FROM SCUO_SCUOLA WHERE CODICE = 2"));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.text(0), s("02 123"));
    EXPECT_EQ(r.text(1), s("Monza"));
}

TEST_P(FormScuole, SituazioneDelTitolo)
{
    libro(7);
    // Each pupil's second argument is their code as text, which the reservation grid shows in its
    // name column.
    for (int c : {500, 501, 502})
        alunno(c, QString::number(c));
    fixture::Riga r;
    r.libro = 7;
    r.rifLista = 10;
    // Pupil 500 keeps the row's default state, 501 has state 1, and 502 state 0 with a date. The
    // labels then count two booked, one ordered and three in all.
    r.cliente = 500;
    prenota(r);
    r.cliente = 501;
    r.stato = 1;
    prenota(r);
    r.cliente = 502;
    r.stato = 0;
    r.data = QDate(2024, 9, 9);
    prenota(r);

    TFRM_SITUAZIONESCUOLA f;
    f.CODICE_ARTICOLO = 7;
    f.show();
    EXPECT_EQ(f.windowTitle(), s("Libro 7"));
    auto *adozioni = figlio<QTableView>(&f, "DBGrid2");
    // Spies on model resets, to prove that cycling the state updates only the row and never
    // rebuilds the grid.
    QSignalSpy azzeramenti(adozioni->model(), &QAbstractItemModel::modelReset);
    EXPECT_EQ(colonna(adozioni, 1), QStringList{s("1 sez. A - Scientifico")});
    EXPECT_EQ(colonna(adozioni, 2), QStringList{s("Adottato")});
    // A double click cycles the state, three of them restore it.
    for (const char *atteso : {"Posseduto", "Facoltativo", "Adottato"}) {
        adozioni->setCurrentIndex(adozioni->model()->index(0, 0));
        f.DBGrid2DblClick();
        EXPECT_EQ(colonna(adozioni, 2), QStringList{s(atteso)});
    }
    EXPECT_EQ(azzeramenti.size(), 0); // the changed row alone, the grid not rebuilt

    auto *prenotazioni = figlio<QTableView>(&f, "DBGrid1");
    EXPECT_EQ(colonna(prenotazioni, 2),
              (QStringList{s("(502) Alunno 502 "), s("(500) Alunno 500 "), s("(501) Alunno 501 ")}));
    EXPECT_EQ(figlio<QLabel>(&f, "L_PRENOTATA")->text(), s("2"));
    EXPECT_EQ(figlio<QLabel>(&f, "L_ORDINATA")->text(), s("1"));
    EXPECT_EQ(figlio<QLabel>(&f, "L_COMPLESSIVA")->text(), s("3"));
    EXPECT_EQ(figlio<QLabel>(&f, "L_GIACENZA")->text(), s("0"));
    EXPECT_FALSE(figlio<QLabel>(&f, "L_SALDO")->isVisible()); // no stock, nothing ready

    // [Canc] deletes the highlighted reservation, only when booked; the grid stays as shown. The
    // ordered pupil 501 gets a booked row meanwhile: [Canc] on the ordered one leaves it.
    r.cliente = 501;
    r.stato = 0;
    r.data = QDate(2024, 9, 1);
    prenota(r);
    // Row 2 is pupil 501's ordered row. The booked row added since is not on screen, and both rows
    // of 501 must survive.
    prenotazioni->setCurrentIndex(prenotazioni->model()->index(2, 0));
    QTest::keyClick(prenotazioni, Qt::Key_Delete);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = 501")).toInt(), 2);
    // Row 0 is pupil 502's booked row, which is deleted. Pupil 500's row is not touched.
    prenotazioni->setCurrentIndex(prenotazioni->model()->index(0, 0));
    QTest::keyClick(prenotazioni, Qt::Key_Delete);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = 502")).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE CLIENTE = 500")).toInt(), 1);
    // The grid keeps its three rows after the deletion.
    EXPECT_EQ(prenotazioni->model()->rowCount(), 3);
    // The question appears on both presses, yet only the booked row is removed.
    EXPECT_EQ(messaggi->messages.count(s("Vuoi eliminare la PRENOTAZIONE ? ")), 2);
}

// The form tests run on SQLite alone.
INSTANTIATE_TEST_SUITE_P(Backend, FormScuole, ::testing::Values(db::Backend::SQLite), testdb::BackendName());

} // namespace
