// "Tabelle Adozioni" offscreen on every backend: the pages shown, new codes and their retry,
// the deletions refused, and the school type's code typed by hand.

#include "core/shell/commands.h"
#include "masterdata/forms/table_page.h"
#include "reservations/archive_fixture.h"
#include "schools/forms/adoption_tables_form.h"
#include "schools/register.h"

#include "support/decimal_typing.h"
#include "support/test_main_forms.h"

#include <QApplication>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTimer>

namespace
{

using fixture::s;

// Each test in this fixture runs once for every backend that testdb::availableBackends() reports.
// SetUp starts each run with the adoption tables empty and with the pupil-types page enabled.
class TabelleAdozioniTest : public fixture::ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        // These tables are emptied so that the first row saved on a page gets code 1. The CODICE =
        // 1 queries below depend on that.
        for (const char *tabella :
             {"SCUO_SCUOLA", "SCUO_SPECIALIZZA", "SCUO_CATEGORIA", "TB_COLLANA", "TB_TIPOALUNNO"})
            esegui(s("DELETE FROM ") + QLatin1String(tabella));
        // With "S" the form has four pages: Specializzazioni, Tipi alunni, Collane and Tipi
        // scuola. Index 1 is then the pupil types and index 2 the series, as the tests below
        // assume.
        IMPOSTAZIONI.SCUO_CLIENTI = s("S");
    }
    // findChild looks up the button by object name anywhere under the page. It returns nullptr if
    // no child has that name.
    static QPushButton *bottone(TablePage *p, const char *nome)
    {
        return p->findChild<QPushButton *>(QLatin1String(nome));
    }
    // The page's editor for the column is cast to QLineEdit. qobject_cast gives nullptr when the
    // editor is some other widget.
    static QLineEdit *edit(TablePage *p, const QString &colonna)
    {
        return qobject_cast<QLineEdit *>(p->EDITORE(colonna));
    }
    // Presses "&Nuovo" on a page and types a description.
    static void nuovaRiga(TablePage *p, const QString &colonna, const QString &testo)
    {
        QTest::mouseClick(bottone(p, "SB_NUOVO"), Qt::LeftButton);
        QTest::keyClicks(edit(p, colonna), testo);
    }
    // This returns a copy of the messages the fixture has recorded so far. Tests clear them
    // through messaggi->messages when they need per-case checks.
    QStringList messaggiRegistrati() const { return messaggi->messages; }
};

TEST_P(TabelleAdozioniTest, PagineSecondoImpostazione)
{
    // Only "S" adds the pupil-types page. Both "N" and the empty value give the same three pages.
    for (const char *valore : {"S", "N", ""}) {
        IMPOSTAZIONI.SCUO_CLIENTI = s(valore);
        TFRM_SCUTABELLE f;
        EXPECT_EQ(f.windowTitle(), s("Tabelle Adozioni"));
        QStringList titoli;
        for (int i = 0; i < f.PageControl1()->count(); ++i)
            titoli << f.PageControl1()->tabText(i);
        const QStringList attesi =
            s(valore) == s("S")
                ? QStringList{s("Specializzazioni"), s("Tipi alunni"), s("Collane"), s("Tipi scuola")}
                : QStringList{s("Specializzazioni"), s("Collane"), s("Tipi scuola")};
        EXPECT_EQ(titoli, attesi) << valore;
    }
}

TEST_P(TabelleAdozioniTest, ApertaDalComandoDellaFinestraPrincipale)
{
    REGISTRA_FINESTRE_SCUOLE();
    bool vista = false;
    // The callback runs when the dialog opens. vista proves the command really opened it. Index 2
    // is the series page because SetUp enabled four pages. reject() closes the dialog after
    // saving.
    sulDialogo<TFRM_SCUTABELLE>([&](TFRM_SCUTABELLE &finestra) {
        auto *f = &finestra;
        vista = true;
        f->PageControl1()->setCurrentIndex(2);
        nuovaRiga(f->PAGINA_COLLANE, s("COLLANA"), s("Medusa"));
        QTest::mouseClick(bottone(f->PAGINA_COLLANE, "SB_SALVA"), Qt::LeftButton);
        f->reject();
    });
    EXPECT_TRUE(ESEGUI_COMANDO(Comandi::TABELLE_TREVANDOLA));
    // The command is registered again with an empty value once it has run.
    REGISTRA_COMANDO(Comandi::TABELLE_TREVANDOLA, {});
    EXPECT_TRUE(vista);
    // The saved series gets code 1 because SetUp left TB_COLLANA empty.
    EXPECT_EQ(valore(s("SELECT COLLANA FROM TB_COLLANA WHERE CODICE = 1")).toString(), s("Medusa"));
}

TEST_P(TabelleAdozioniTest, NuoveRigheSuOgniPagina)
{
    TFRM_SCUTABELLE f;
    f.PageControl1()->setCurrentIndex(1); // pupil types opened when shown
    // Each case names the page, the column typed into, the text, and the table where the saved row
    // must appear.
    const struct {
        TablePage *pagina;
        const char *colonna, *testo, *tabella;
    } casi[] = {{f.PAGINA_SPECIALIZZAZIONI, "SPECIALIZZA", "Scientifico", "SCUO_SPECIALIZZA"},
                {f.PAGINA_TIPI_ALUNNI, "TIPOALUNNO", "Orfano", "TB_TIPOALUNNO"},
                {f.PAGINA_COLLANE, "COLLANA", "L'Orsa", "TB_COLLANA"},
                {f.PAGINA_TIPI_SCUOLA, "S_CATEGORIA", "Liceo", "SCUO_CATEGORIA"}};
    for (const auto &c : casi) {
        nuovaRiga(c.pagina, s(c.colonna), s(c.testo));
        // Only the pupil-types page is given a discount percentage. It is typed after the
        // description and before saving.
        if (c.pagina == f.PAGINA_TIPI_ALUNNI)
            QTest::keyClicks(edit(c.pagina, s("PERC_SCONTO")), s("15"));
        QTest::mouseClick(bottone(c.pagina, "SB_SALVA"), Qt::LeftButton);
        // The query is built from the case's column and table. It reads back row 1, the first code
        // assigned in an empty table.
        EXPECT_EQ(valore(s("SELECT %1 FROM %2 WHERE CODICE = 1")
                             .arg(QLatin1String(c.colonna), QLatin1String(c.tabella)))
                      .toString(),
                  s(c.testo))
            << c.tabella;
        // After saving, the code editor must show the code just assigned, not stay blank.
        EXPECT_EQ(edit(c.pagina, s("CODICE"))->text(), s("1")) << c.tabella;
    }
    EXPECT_DOUBLE_EQ(valore(s("SELECT PERC_SCONTO FROM TB_TIPOALUNNO WHERE CODICE = 1")).toDouble(), 15);
    // A save on any of the four pages must not record any message.
    EXPECT_TRUE(messaggiRegistrati().isEmpty()) << messaggiRegistrati().join(s("|")).toStdString();
}

TEST_P(TabelleAdozioniTest, PercentualeDelTipoAlunnoDigitataEIncollata)
{
    esegui(s("INSERT INTO TB_TIPOALUNNO (CODICE, TIPOALUNNO, PERC_SCONTO) VALUES (1, 'Socio', 0)"));
    TFRM_SCUTABELLE f;
    // The form is shown and made active before the typing cases run on the percentage editor.
    f.show();
    QApplication::setActiveWindow(&f);
    f.PageControl1()->setCurrentIndex(1);
    TablePage *p = f.PAGINA_TIPI_ALUNNI;
    // provaCasi receives the expected message for a non-numeric entry and three callbacks. The
    // first cancels the current edit and returns a fresh editor, the second saves, and the third
    // reads the stored percentage.
    digitazione::provaCasi(
        messaggi, s("Il valore del campo Percentuale di sconto non è valido: non è un numero."), QVariant(),
        [&] {
            QTest::mouseClick(bottone(p, "SB_ANNULLA"), Qt::LeftButton);
            return edit(p, s("PERC_SCONTO"));
        },
        [&] { QTest::mouseClick(bottone(p, "SB_SALVA"), Qt::LeftButton); },
        [&] { return valore(s("SELECT PERC_SCONTO FROM TB_TIPOALUNNO WHERE CODICE = 1")); });
}

TEST_P(TabelleAdozioniTest, DueUtentiAggiungonoUnaSpecializzazione)
{
    // Both forms start a new row before either one saves. So when b saves, the code it would take
    // on its own (1) is already used by a. The test expects b's row to be stored with code 2
    // rather than be refused.
    TFRM_SCUTABELLE a, b;
    nuovaRiga(a.PAGINA_SPECIALIZZAZIONI, s("SPECIALIZZA"), s("Classico"));
    nuovaRiga(b.PAGINA_SPECIALIZZAZIONI, s("SPECIALIZZA"), s("Linguistico"));
    QTest::mouseClick(bottone(a.PAGINA_SPECIALIZZAZIONI, "SB_SALVA"), Qt::LeftButton);
    QTest::mouseClick(bottone(b.PAGINA_SPECIALIZZAZIONI, "SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(valore(s("SELECT SPECIALIZZA FROM SCUO_SPECIALIZZA WHERE CODICE = 1")).toString(),
              s("Classico"));
    EXPECT_EQ(valore(s("SELECT SPECIALIZZA FROM SCUO_SPECIALIZZA WHERE CODICE = 2")).toString(),
              s("Linguistico"));
}

TEST_P(TabelleAdozioniTest, CambioDiRigaSalvaLaRigaInModifica)
{
    esegui(s("INSERT INTO TB_COLLANA (CODICE, COLLANA) VALUES (1, 'Alfa'), (2, 'Beta')"));
    TFRM_SCUTABELLE f;
    TablePage *p = f.PAGINA_COLLANE;
    QTableView *griglia = p->GRIGLIA();
    // Selecting grid row 0 loads 'Alfa' into the editors. selectAll makes the typed text replace
    // it.
    griglia->setCurrentIndex(griglia->model()->index(0, 0));
    edit(p, s("COLLANA"))->selectAll();
    QTest::keyClicks(edit(p, s("COLLANA")), s("Aurora"));
    EXPECT_TRUE(p->PAGINA().IN_MODIFICA());
    // Moving the grid to another row posts the row being edited. That is why 'Aurora' is already
    // in the table and the editor now shows 'Beta'.
    griglia->setCurrentIndex(griglia->model()->index(1, 0));
    EXPECT_EQ(valore(s("SELECT COLLANA FROM TB_COLLANA WHERE CODICE = 1")).toString(), s("Aurora"));
    EXPECT_EQ(edit(p, s("COLLANA"))->text(), s("Beta"));
    // "&Nuovo" posts the row in edit first
    QTest::keyClicks(edit(p, s("COLLANA")), s(" bis"));
    QTest::mouseClick(bottone(p, "SB_NUOVO"), Qt::LeftButton);
    EXPECT_EQ(valore(s("SELECT COLLANA FROM TB_COLLANA WHERE CODICE = 2")).toString(), s("Beta bis"));
    // After posting row 2, "&Nuovo" leaves the dataset in Insert state for the new row.
    EXPECT_EQ(p->PAGINA().Q_TABELLA.State(), db::DataSetState::Insert);
    EXPECT_TRUE(messaggiRegistrati().isEmpty()) << messaggiRegistrati().join(s("|")).toStdString();
}

// Another workstation changes the row being typed on: "&Salva" writes nothing, the page shows the
// row as stored now with what was typed here on it (asked about the field both changed), still in
// edit, and the next "&Salva" stores it without writing back the old value of the other field.
TEST_P(TabelleAdozioniTest, RigaCambiataDaUnAltraPostazioneTieneIlDigitato)
{
    esegui(s("INSERT INTO TB_TIPOALUNNO (CODICE, TIPOALUNNO, PERC_SCONTO) VALUES (1, 'Socio', 0)"));
    TFRM_SCUTABELLE f;
    f.PageControl1()->setCurrentIndex(1);
    TablePage *p = f.PAGINA_TIPI_ALUNNI;
    p->GRIGLIA()->setCurrentIndex(p->GRIGLIA()->model()->index(0, 0));
    edit(p, s("TIPOALUNNO"))->selectAll();
    QTest::keyClicks(edit(p, s("TIPOALUNNO")), s("Socio junior"));
    // The other workstation's update runs after typing has started. It changes TIPOALUNNO, which
    // was also typed here, and PERC_SCONTO, which was not.
    esegui(s("UPDATE TB_TIPOALUNNO SET TIPOALUNNO = 'Socio ordinario', PERC_SCONTO = 10 WHERE CODICE = 1"));
    QTest::mouseClick(bottone(p, "SB_SALVA"), Qt::LeftButton);
    // Exactly one question is expected, for the one field changed in both places.
    EXPECT_EQ(messaggiRegistrati().filter(s("Quale versione tenere?")).size(), 1)
        << messaggiRegistrati().join(s("|")).toStdString();
    EXPECT_TRUE(messaggiRegistrati().contains(db::reappliedConflictMessage()))
        << messaggiRegistrati().join(s("|")).toStdString();
    EXPECT_EQ(valore(s("SELECT TIPOALUNNO FROM TB_TIPOALUNNO WHERE CODICE = 1")).toString(),
              s("Socio ordinario"));
    EXPECT_EQ(edit(p, s("TIPOALUNNO"))->text(), s("Socio junior"));
    EXPECT_TRUE(p->PAGINA().IN_MODIFICA());
    QTest::mouseClick(bottone(p, "SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(valore(s("SELECT TIPOALUNNO FROM TB_TIPOALUNNO WHERE CODICE = 1")).toString(),
              s("Socio junior"));
    // The second save keeps the other workstation's 10. The 0 that was loaded here is not written
    // back.
    EXPECT_DOUBLE_EQ(valore(s("SELECT PERC_SCONTO FROM TB_TIPOALUNNO WHERE CODICE = 1")).toDouble(), 10);
    EXPECT_FALSE(p->PAGINA().IN_MODIFICA());
}

TEST_P(TabelleAdozioniTest, EliminazioniRifiutate)
{
    // Code 0 on each table is expected to be refused. Specialization 1 is used by class 5 (MATERIA
    // = 1) and school type 1 by school 1 (COD_TIPO = 1). Series 1 is not referenced by any row, so
    // its deletion goes through.
    esegui(s("INSERT INTO SCUO_SPECIALIZZA (CODICE, SPECIALIZZA) VALUES (0, 'Nessuna'), (1, 'Usata'), (2, "
             "'Libera')"));
    esegui(s("INSERT INTO SCUO_CATEGORIA (CODICE, S_CATEGORIA) VALUES (0, 'Nessuno'), (1, 'Usato'), (2, "
             "'Libero')"));
    esegui(s("INSERT INTO TB_COLLANA (CODICE, COLLANA) VALUES (0, 'Zero'), (1, 'Una')"));
    esegui(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, MATERIA) VALUES (5, 1, 1, 1)"));
    esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO, COD_TIPO) VALUES (1, 'Scuola', 1)"));
    TFRM_SCUTABELLE f;
    const struct {
        TablePage *pagina;
        int codice;
        bool eliminata;
        const char *messaggio, *conta;
    } casi[] = {
        {f.PAGINA_SPECIALIZZAZIONI, 0, false, "La riga con codice 0 non si può eliminare.",
         "SELECT COUNT(*) FROM SCUO_SPECIALIZZA WHERE CODICE = 0"},
        {f.PAGINA_SPECIALIZZAZIONI, 1, false,
         "La specializzazione è usata da una o più classi: non si può eliminare.",
         "SELECT COUNT(*) FROM SCUO_SPECIALIZZA WHERE CODICE = 1"},
        {f.PAGINA_SPECIALIZZAZIONI, 2, true, nullptr,
         "SELECT COUNT(*) FROM SCUO_SPECIALIZZA WHERE CODICE = 2"},
        {f.PAGINA_TIPI_SCUOLA, 0, false, "La riga con codice 0 non si può eliminare.",
         "SELECT COUNT(*) FROM SCUO_CATEGORIA WHERE CODICE = 0"},
        {f.PAGINA_TIPI_SCUOLA, 1, false, "Il tipo scuola è usato da una o più scuole: non si può eliminare.",
         "SELECT COUNT(*) FROM SCUO_CATEGORIA WHERE CODICE = 1"},
        {f.PAGINA_TIPI_SCUOLA, 2, true, nullptr, "SELECT COUNT(*) FROM SCUO_CATEGORIA WHERE CODICE = 2"},
        {f.PAGINA_COLLANE, 0, false, "La riga con codice 0 non si può eliminare.",
         "SELECT COUNT(*) FROM TB_COLLANA WHERE CODICE = 0"},
        {f.PAGINA_COLLANE, 1, true, nullptr, "SELECT COUNT(*) FROM TB_COLLANA WHERE CODICE = 1"},
    };
    for (const auto &c : casi) {
        // Messages are cleared for each case so that each deletion is checked against its own
        // message only.
        messaggi->messages.clear();
        // The dataset is positioned on the case's code and shown in the editors before "&Elimina"
        // is pressed. ASSERT ends the test if the row is missing.
        ASSERT_TRUE(c.pagina->PAGINA().Q_TABELLA.Locate({s("CODICE")}, {c.codice})) << c.conta;
        c.pagina->MOSTRA_RIGA();
        QTest::mouseClick(bottone(c.pagina, "SB_ELIMINA"), Qt::LeftButton);
        // A count of 0 means the row was deleted. A count of 1 means it was refused and left in
        // place.
        EXPECT_EQ(valore(s(c.conta)).toInt(), c.eliminata ? 0 : 1) << c.conta;
        EXPECT_EQ(messaggiRegistrati(), c.messaggio ? QStringList{s(c.messaggio)} : QStringList{}) << c.conta;
    }
}

TEST_P(TabelleAdozioniTest, CodiceDelTipoScuolaScrittoAMano)
{
    esegui(s("INSERT INTO SCUO_CATEGORIA (CODICE, S_CATEGORIA) VALUES (7, 'Esistente')"));
    TFRM_SCUTABELLE f;
    // The form is shown because isVisible() is true only for a widget whose window is shown. The
    // checks on EDIT_CODICE depend on it.
    f.show();
    TablePage *p = f.PAGINA_TIPI_SCUOLA;
    // The last page is the school types, whatever number of pages the setting produces.
    f.PageControl1()->setCurrentIndex(f.PageControl1()->count() - 1);
    nuovaRiga(p, s("S_CATEGORIA"), s("Tecnico"));
    // The code editor stays hidden after "&Nuovo". A double-click on the CODICE field is what
    // reveals it.
    EXPECT_FALSE(p->EDIT_CODICE()->isVisible());
    QTest::mouseDClick(edit(p, s("CODICE")), Qt::LeftButton);
    ASSERT_TRUE(p->EDIT_CODICE()->isVisible());
    p->EDIT_CODICE()->selectAll();
    QTest::keyClicks(p->EDIT_CODICE(), s("7"));
    // Return confirms the code typed into EDIT_CODICE before the save.
    QTest::keyClick(p->EDIT_CODICE(), Qt::Key_Return);
    QTest::mouseClick(bottone(p, "SB_SALVA"), Qt::LeftButton);
    // A code that exists is reported and not replaced; the row stays in edit.
    EXPECT_EQ(messaggiRegistrati(), QStringList{s("Il codice 7 è già usato da un altro tipo scuola.")});
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM SCUO_CATEGORIA")).toInt(), 1);
    EXPECT_EQ(p->PAGINA().Q_TABELLA.State(), db::DataSetState::Insert);
    // The row is still in Insert state with 'Tecnico' typed, so only the code needs replacing
    // before saving again.
    p->EDIT_CODICE()->selectAll();
    QTest::keyClicks(p->EDIT_CODICE(), s("40"));
    QTest::keyClick(p->EDIT_CODICE(), Qt::Key_Return);
    QTest::mouseClick(bottone(p, "SB_SALVA"), Qt::LeftButton);
    EXPECT_EQ(valore(s("SELECT S_CATEGORIA FROM SCUO_CATEGORIA WHERE CODICE = 40")).toString(), s("Tecnico"));
}

// BackendName names each instance after its backend, so a failure shows which database it ran on.
INSTANTIATE_TEST_SUITE_P(Backend, TabelleAdozioniTest, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
