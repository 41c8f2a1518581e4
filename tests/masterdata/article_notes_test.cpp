// The article's note lines replaced in one transaction (long texts kept), the series of a
// publisher, and the photo link stored by its bare file name.

#include "articles_fixture.h"
#include "masterdata/article_notes.h"
#include "masterdata/forms/article_notes.h"
#include "masterdata/forms/article_photo.h"
#include "masterdata/forms/series_list.h"

#include "support/test_main_forms.h"

#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QTest>

using masterdata_test::Archivio;

namespace
{

class Note : public ::testing::Test
{
  protected:
    // The note table comes with the schema step of the article notes; a new archive may lack it.
    void SetUp() override
    {
        a.esegui(
            QStringLiteral("CREATE TABLE IF NOT EXISTS TB_ARTICOLO_NOTA (COD_ARTICOLO INTEGER, RIGA INTEGER, "
                           "NOTA VARCHAR(255), TESTO TEXT)"));
        // Invalidated after the CREATE so that whatever the connection has read about the schema
        // is read again with the note table in place.
        a.db().invalidateStructure();
    }
    // Returns article 9's rows as "RIGA:NOTA" in row order, for example the seeded row gives
    // "5:XXX". TESTO is not read, so the long text is checked only by its row surviving.
    QStringList righe()
    {
        QStringList r;
        db::Query q;
        q.SQL << QStringLiteral(
            "SELECT RIGA, NOTA FROM TB_ARTICOLO_NOTA WHERE COD_ARTICOLO = 9 ORDER BY RIGA");
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            r << q.FieldByName(QStringLiteral("RIGA")).AsString() + QLatin1Char(':') +
                     q.FieldByName(QStringLiteral("NOTA")).AsString();
        return r;
    }
    // Opens the note form for article 9, puts the given text in the memo and presses save. Each
    // memo line becomes one row, numbered from 0.
    void salva(const QString &testo)
    {
        TFRM_NOTA nota;
        nota.CODICE_ARTICOLO = 9;
        nota.show();
        auto *memo = nota.findChild<QPlainTextEdit *>(QStringLiteral("MEMO_RIGHE"));
        memo->setPlainText(testo);
        QTest::mouseClick(nota.findChild<QPushButton *>(QStringLiteral("BT_SALVA")), Qt::LeftButton);
        // A hidden form means the save went through. The failing-trigger test below shows that a
        // refused save leaves the form open.
        EXPECT_FALSE(nota.isVisible());
    }
    Archivio a;
};

// Row 5 carries a TESTO value and sits above the numbers the memo's lines use. It survives every
// save, including the empty one, while rows 0 to 2 are rewritten.
TEST_F(Note, LinesReplacedAndLongTextsKept)
{
    a.esegui(QStringLiteral("INSERT INTO TB_ARTICOLO_NOTA (COD_ARTICOLO, RIGA, NOTA, TESTO) VALUES (9, 5, "
                            "'XXX', 'testo lungo')"));
    // The apostrophe in the second line comes back unchanged in the stored NOTA.
    salva(QStringLiteral("prima\nl'altra riga\nterza"));
    EXPECT_EQ(righe(), (QStringList{QStringLiteral("0:prima"), QStringLiteral("1:l'altra riga"),
                                    QStringLiteral("2:terza"), QStringLiteral("5:XXX")}));
    // The middle line deleted: rows 0 and 1.
    {
        // Reopening loads the memo from rows 0 to 2 joined by newlines. Row 5's "XXX" is not part
        // of it.
        TFRM_NOTA nota;
        nota.CODICE_ARTICOLO = 9;
        nota.show();
        auto *memo = nota.findChild<QPlainTextEdit *>(QStringLiteral("MEMO_RIGHE"));
        EXPECT_EQ(memo->toPlainText(), QStringLiteral("prima\nl'altra riga\nterza"));
    }
    // "terza" moves from row 2 to row 1, and no row 2 is left behind, so the old lines are removed
    // before the new ones are numbered.
    salva(QStringLiteral("prima\nterza"));
    EXPECT_EQ(righe(),
              (QStringList{QStringLiteral("0:prima"), QStringLiteral("1:terza"), QStringLiteral("5:XXX")}));
    // An empty memo removes every numbered line but still leaves row 5.
    salva(QString());
    EXPECT_EQ(righe(), QStringList{QStringLiteral("5:XXX")});
}

TEST_F(Note, ALineThatCannotBeWrittenLeavesTheOldNote)
{
    salva(QStringLiteral("uno\ndue"));
    // The trigger aborts only the insert whose NOTA is 'rotta'. "nuova", the first line, is
    // inserted before the abort happens.
    a.esegui(QStringLiteral(
        "CREATE TRIGGER rifiuta BEFORE INSERT ON TB_ARTICOLO_NOTA WHEN NEW.NOTA = 'rotta' BEGIN "
        "SELECT RAISE(ABORT, 'riga rifiutata'); END"));
    TFRM_NOTA nota;
    nota.CODICE_ARTICOLO = 9;
    nota.show();
    nota.findChild<QPlainTextEdit *>(QStringLiteral("MEMO_RIGHE"))
        ->setPlainText(QStringLiteral("nuova\nrotta"));
    QTest::mouseClick(nota.findChild<QPushButton *>(QStringLiteral("BT_SALVA")), Qt::LeftButton);
    // The form stays open on failure, so the user keeps the typed text.
    EXPECT_TRUE(nota.isVisible());
    // Exactly one message is reported for the whole save, not one per line.
    ASSERT_EQ(a.messaggi->messages.size(), 1);
    EXPECT_TRUE(a.messaggi->messages[0].startsWith(QStringLiteral("Nota non salvata")));
    // The old lines are intact and "nuova" is absent. The delete of the old rows and the first
    // insert were undone together with the failing one.
    EXPECT_EQ(righe(), (QStringList{QStringLiteral("0:uno"), QStringLiteral("1:due")}));
}

// Publisher 5 has two articles in series 1 and one in series 2. Article 4 puts publisher 6 into
// series 2 as well, which must not leak into publisher 5's list.
TEST_F(Note, SeriesOfAPublisherWithTheirCount)
{
    for (const char *s : {"INSERT INTO TB_COLLANA (CODICE, COLLANA) VALUES (1, 'Classici')",
                          "INSERT INTO TB_COLLANA (CODICE, COLLANA) VALUES (2, 'Atlanti')",
                          "INSERT INTO TB_ARTICOLO (CODICE, MARCA, L_CODCOLLANA) VALUES (1, 5, 1)",
                          "INSERT INTO TB_ARTICOLO (CODICE, MARCA, L_CODCOLLANA) VALUES (2, 5, 1)",
                          "INSERT INTO TB_ARTICOLO (CODICE, MARCA, L_CODCOLLANA) VALUES (3, 5, 2)",
                          "INSERT INTO TB_ARTICOLO (CODICE, MARCA, L_CODCOLLANA) VALUES (4, 6, 2)"})
        a.esegui(QString::fromUtf8(s));
    // CODICE_MARCA and NOME_TABELLA are set before show, when the list is filled.
    TFRM_ELENCHI elenco;
    elenco.CODICE_MARCA = 5;
    elenco.NOME_TABELLA = QStringLiteral("TB_COLLANA");
    elenco.show();
    auto *griglia = elenco.findChild<QTableView *>(QStringLiteral("GRID_COLLANE"));
    // Two rows, one per series, although three articles match. The count label below counts series
    // too.
    ASSERT_EQ(griglia->model()->rowCount(), 2);
    // "Atlanti" (code 2) comes before "Classici" (code 1), so the list is ordered by name, not by
    // code.
    EXPECT_EQ(griglia->model()->index(0, 0).data().toString(), QStringLiteral("Atlanti"));
    EXPECT_EQ(elenco.findChild<QLabel *>(QStringLiteral("L_TROVATI"))->text(),
              QStringLiteral("N° Record trovati : 2"));
    // Row 1 is "Classici", so the detail button reports its code, 1.
    griglia->setCurrentIndex(griglia->model()->index(1, 0));
    QTest::mouseClick(elenco.findChild<QPushButton *>(QStringLiteral("BT_DETTAGLIO")), Qt::LeftButton);
    EXPECT_EQ(elenco.CODICE_SCELTO, 1);

    // Publisher 7 has no articles, so the list is empty and the label reads 0.
    TFRM_ELENCHI nessuna;
    nessuna.CODICE_MARCA = 7;
    nessuna.NOME_TABELLA = QStringLiteral("TB_COLLANA");
    nessuna.show();
    EXPECT_EQ(nessuna.findChild<QLabel *>(QStringLiteral("L_TROVATI"))->text(),
              QStringLiteral("N° Record trovati : 0"));
}

TEST_F(Note, PhotoStoredByItsBareNameAndKeptWithoutAChoice)
{
    // LINK_FOTO is given with a backslash. FILE_FOTO turns every backslash, in the setting and in
    // the name, into "/", giving cartella + "/foto/sub/copertina.jpg".
    IMPOSTAZIONI.LINK_FOTO = a.cartella() + QStringLiteral("\\foto");
    EXPECT_EQ(FILE_FOTO(QStringLiteral("sub\\copertina.jpg")),
              a.cartella() + QStringLiteral("/foto/sub/copertina.jpg"));
    // IMPOSTA_SCELTA_FILE is called on the class, so the chooser it installs is shared by every
    // TFRM_FOTO until it is cleared at the end of the test. It returns an absolute path in a
    // folder unrelated to LINK_FOTO.
    TFRM_FOTO::IMPOSTA_SCELTA_FILE(
        [](QWidget *, const QString &) { return QStringLiteral("/altrove/immagini/libro.jpg"); });
    {
        TFRM_FOTO foto;
        foto.PERCORSO_FOTO = QStringLiteral("vecchia.jpg");
        foto.show();
        // Browsing keeps only the file name, "libro.jpg", and drops the directories of the chosen
        // path.
        QTest::mouseClick(foto.findChild<QPushButton *>(QStringLiteral("BT_SFOGLIA")), Qt::LeftButton);
        EXPECT_EQ(foto.findChild<QLineEdit *>(QStringLiteral("E_NOME_FILE"))->text(),
                  QStringLiteral("libro.jpg"));
        // Assign copies the shown name into PERCORSO_FOTO, replacing "vecchia.jpg".
        QTest::mouseClick(foto.findChild<QPushButton *>(QStringLiteral("BT_ASSEGNA")), Qt::LeftButton);
        EXPECT_EQ(foto.PERCORSO_FOTO, QStringLiteral("libro.jpg"));
    }
    {
        // A new form where browse is never pressed, although the chooser is still installed.
        TFRM_FOTO foto;
        foto.PERCORSO_FOTO = QStringLiteral("vecchia.jpg");
        foto.show();
        QTest::mouseClick(foto.findChild<QPushButton *>(QStringLiteral("BT_ASSEGNA")), Qt::LeftButton);
        EXPECT_EQ(foto.PERCORSO_FOTO, QStringLiteral("vecchia.jpg")); // no choice: the link stays
    }
    // Clears the shared chooser so later tests get the normal file dialog. No ASSERT precedes it,
    // so it runs even when an expectation fails.
    TFRM_FOTO::IMPOSTA_SCELTA_FILE(nullptr);
}

} // namespace
