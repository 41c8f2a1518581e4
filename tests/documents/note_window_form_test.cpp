// The note window of the document editor offscreen on every backend: F2 on a stored line shows its
// note, formatting typed with the toolbar survives "Conferma" and a fresh window, F2 twice without
// "Conferma" keeps the file, the ticked box follows the grid, the save stores the notes.

#include "core/base/settings.h"
#include "documents/editor/document_editor.h"
#include "documents/forms/document_editor_form.h"
#include "documents/forms/note_window.h"
#include "documents/register.h"
#include "platform/rtf/rtf.h"
#include "support/money_archive.h"

#include "support/form_windows.h"
#include "support/test_main_forms.h"

#include <QCheckBox>
#include <QLabel>
#include <QSpinBox>
#include <QTableView>
#include <QTest>
#include <QTextEdit>
#include <QToolButton>

namespace
{

using namespace soldi;
using namespace documenti;
namespace R = rtf;

// Holds a stored invoice of three lines whose third line has a note, opened in the document form
// to drive its note window.
class FinestraNote : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        // Global settings are set before the first form is built.
        IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
        IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
        IMPOSTAZIONI.UTENTE_CORRENTE = s("ANNA");
        // The document windows are registered before any form opens.
        REGISTRA_FINESTRE_DOCUMENTI();
        esegui(s("UPDATE TB_ANAGRAFICA SET CONDIZ_PAGA = 0, LISTINO_DEFAULT = 0, PERC_RIVALSA = 0"));
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, PREZZO_ACQ, "
                 "COD_LISTINO, IVAINCLUSA, IVAINCLUSAA, PEZZO, COD_VALUTA, QTA) "
                 "VALUES (7, 'Libro', 'L1', 4, 20, 14, 0, 0, 0, 'Pz.', 1, 0)"));
        // A stored invoice of three lines; the third has a note.
        EditorDocumento e(d(), 1);
        // A new type 1 document is opened with code 0, as a new one.
        e.impostaTipo(1);
        ASSERT_TRUE(e.APRI_DOCUMENTO(0));
        for (int i = 0; i < 3; ++i) {
            e.impostaRigaCorrente({.DESCRIZIONE = s("riga %1").arg(i + 1)});
            ASSERT_TRUE(e.AGGIUNGI_RIGA(7, 3));
        }
        e.modificaTestata([&](auto &t) { t.MOVIM_NUM = s("12"); });
        ASSERT_TRUE(e.salva(false).salvato);
        // The saved code is kept for apri and for the queries against TB_MOVIMENTO_NOTA.
        documento = e.codice();
        // The note belongs to position 3, the third line. Its RTF reads as plain "Consegnare al
        // magazzino", with "al" in bold.
        esegui(s("INSERT INTO TB_MOVIMENTO_NOTA (COD_DOCUMENTO, ORDINE_2, TESTO) VALUES (?, 3, ?)"),
               {documento, s("{\\rtf1\\ansi{\\fonttbl{\\f0 Arial;}}\\pard\\f0\\fs20 Consegnare\\b  al\\b0  "
                             "magazzino\\par\r\n}")});
    }
    // Opens the stored document in edit mode and loads its lines. It shows the form so the
    // visibility checks have a real window.
    std::unique_ptr<TFRM_001_DOCUMENTO> apri()
    {
        auto f = std::make_unique<TFRM_001_DOCUMENTO>(1);
        f->FLAG_MODIFICA = 1;
        f->TIPO_DOCUMENTO = 1;
        EXPECT_TRUE(f->APRI_DOCUMENTO(documento));
        f->CARICA_RIGHE_DOCUMENTO(documento);
        f->show();
        return f;
    }
    // Selects column 3 of the given grid row and presses F2 there. The tests use it both to show
    // the note window and to hide it.
    void f2(TFRM_001_DOCUMENTO *f, int riga)
    {
        auto *g = w<QTableView>(f, "SG_INSERISCO");
        g->setCurrentIndex(g->model()->index(riga, 3));
        QTest::keyClick(g, Qt::Key_F2);
    }
    // Zero until SetUp saves the invoice.
    int documento = 0;
};

TEST_P(FinestraNote, NotaMostrataModificataERiletta)
{
    auto f = apri();
    // Row 2 is the third line, so the title carries [003].
    f2(f.get(), 2);
    auto *nota = w<TFRM_SELEZIONE_TESTO>(f.get(), "SelezioneTesto");
    ASSERT_TRUE(nota && nota->isVisible());
    EXPECT_EQ(nota->windowTitle(), s("Digita il testo. [003]"));
    auto *editor = w<QTextEdit>(nota, "Editor");
    EXPECT_EQ(editor->toPlainText(), s("Consegnare al magazzino"));
    // The status panel stays empty until the note is edited and then reads "Modificata".
    EXPECT_TRUE(w<QLabel>(nota, "StatusPanel1")->text().isEmpty());
    // "Annulla" right away leaves the note as it was opened.
    w<QToolButton>(nota, "UndoButton")->click();
    EXPECT_EQ(editor->toPlainText(), s("Consegnare al magazzino"));

    // A new paragraph typed bold, centred, at 14 points, then confirmed.
    editor->moveCursor(QTextCursor::End);
    // Return starts a new paragraph. Bold, centre and size are set before typing, so "fragile"
    // takes all three.
    QTest::keyClick(editor, Qt::Key_Return);
    w<QToolButton>(nota, "BoldButton")->click();
    w<QToolButton>(nota, "CenterAlign")->click();
    w<QSpinBox>(nota, "FontSize")->setValue(14);
    QTest::keyClicks(editor, s("fragile"));
    EXPECT_EQ(w<QLabel>(nota, "StatusPanel1")->text(), s("Modificata"));
    EXPECT_EQ(w<QLabel>(nota, "StatusPanel0")->text(), s("Line:   2   Col:   8"));
    // Conferma stores the note in the document's notes for position 3 and hides the window.
    w<QToolButton>(nota, "Conferma")->click();
    EXPECT_FALSE(nota->isVisible());

    // The stored RTF is parsed back. The second paragraph must be centred, with one bold 14-point
    // run.
    const R::Nota letta = R::leggi(f->documento().note().leggi(3)).nota;
    ASSERT_EQ(letta.paragrafi.size(), 2);
    EXPECT_EQ(letta.paragrafi.at(1).allineamento, R::Allineamento::Centro);
    ASSERT_EQ(letta.paragrafi.at(1).tratti.size(), 1);
    EXPECT_TRUE(letta.paragrafi.at(1).tratti.at(0).grassetto);
    EXPECT_EQ(letta.paragrafi.at(1).tratti.at(0).punti, 14);

    // Shown again: what was confirmed. Typing then F2 twice without "Conferma" keeps the file,
    // and the window shows again what was typed.
    f2(f.get(), 2);
    ASSERT_TRUE(nota->isVisible());
    EXPECT_EQ(editor->toPlainText(), s("Consegnare al magazzino\nfragile"));
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, s(" perso"));
    // F2 on the shown window hides it without Conferma. The stored note then stays without "
    // perso", while the window keeps the typed text for its next showing.
    f2(f.get(), 2);
    EXPECT_FALSE(nota->isVisible());
    f2(f.get(), 2);
    EXPECT_EQ(editor->toPlainText(), s("Consegnare al magazzino\nfragile perso"));
    EXPECT_EQ(R::leggi(f->documento().note().leggi(3)).nota.testo(), s("Consegnare al magazzino\nfragile"));

    // Another row with the note typed and not confirmed: asked; Annulla stays, No drops it.
    messaggi->messages.clear();
    // Answers are used in order: Annulla for the first question, then NonSalvare for the second.
    messaggi->saveAnswers = {Notifier::Salvataggio::Annulla, Notifier::Salvataggio::NonSalvare};
    f2(f.get(), 2);
    // Moving to row 0 with text typed and not confirmed asks first. Annulla keeps row 3's title
    // and text.
    f2(f.get(), 0);
    EXPECT_EQ(nota->windowTitle(), s("Digita il testo. [003]"));
    EXPECT_EQ(editor->toPlainText(), s("Consegnare al magazzino\nfragile perso"));
    // Row 1 has no note: an empty box.
    f2(f.get(), 2);
    // This time NonSalvare drops the typed text, and row 0, with no note, opens on an empty
    // editor.
    f2(f.get(), 0);
    EXPECT_EQ(messaggi->messages, QStringList({kSalvareModifiche, kSalvareModifiche}));
    EXPECT_EQ(nota->windowTitle(), s("Digita il testo. [001]"));
    EXPECT_TRUE(editor->toPlainText().isEmpty());
    // Neither answer wrote anything: the stored note is still the confirmed one.
    EXPECT_EQ(R::leggi(f->documento().note().leggi(3)).nota.testo(), s("Consegnare al magazzino\nfragile"));
}

TEST_P(FinestraNote, IlDocumentoChiusoConUnaNotaNonConfermataChiedePrima)
{
    auto f = apri();
    f2(f.get(), 2);
    auto *nota = w<TFRM_SELEZIONE_TESTO>(f.get(), "SelezioneTesto");
    ASSERT_TRUE(nota && nota->isVisible());
    auto *editor = w<QTextEdit>(nota, "Editor");
    editor->moveCursor(QTextCursor::End);
    QTest::keyClicks(editor, s(" entro le 12"));
    messaggi->messages.clear();
    messaggi->saveAnswers = {Notifier::Salvataggio::Annulla};
    // Closing with a note typed and not confirmed asks about the note first. Annulla stops the
    // close.
    EXPECT_FALSE(f->close());
    EXPECT_TRUE(f->isVisible());
    EXPECT_EQ(messaggi->messages, QStringList{kSalvareModifiche});
    EXPECT_EQ(editor->toPlainText(), s("Consegnare al magazzino entro le 12"));
    // No: the note dropped, then the document's own question (not saved)
    messaggi->messages.clear();
    messaggi->saveAnswers = {Notifier::Salvataggio::NonSalvare};
    // The second answer, false, refuses the document's own save question, so the stored note stays
    // as SetUp wrote it.
    messaggi->answers = {false};
    EXPECT_TRUE(f->close());
    EXPECT_EQ(messaggi->messages.value(0), kSalvareModifiche);
    const QString stored =
        valore(s("SELECT TESTO FROM TB_MOVIMENTO_NOTA WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 3"), {documento})
            .toString();
    EXPECT_EQ(R::leggi(stored).nota.testo(), s("Consegnare al magazzino"));
}

TEST_P(FinestraNote, CasellaSpuntataSegueLaGrigliaESalvataggio)
{
    auto f = apri();
    f2(f.get(), 0);
    auto *nota = w<TFRM_SELEZIONE_TESTO>(f.get(), "SelezioneTesto");
    ASSERT_TRUE(nota);
    // Ticking the box stores 1 under CB_TESTO_DOCUMENTO. From then on the window follows the
    // grid's current row without F2.
    w<QCheckBox>(nota, "CheckBox1")->click();
    QVariant v;
    ASSERT_TRUE(LEGGI_REGISTRO(RegKeys::Cliente, s("CB_TESTO_DOCUMENTO"), REG_INTERO, v));
    EXPECT_EQ(v.toInt(), 1);
    QTest::keyClicks(w<QTextEdit>(nota, "Editor"), s("prima riga"));
    w<QToolButton>(nota, "Conferma")->click();

    auto *g = w<QTableView>(f.get(), "SG_INSERISCO");
    // Row 1 has no note, but the window stays shown and retitled [002].
    g->setCurrentIndex(g->model()->index(1, 3));
    EXPECT_TRUE(nota->isVisible());
    EXPECT_EQ(nota->windowTitle(), s("Digita il testo. [002]"));
    g->setCurrentIndex(g->model()->index(2, 3));
    EXPECT_EQ(w<QTextEdit>(nota, "Editor")->toPlainText(), s("Consegnare al magazzino"));

    // Ruler: dragging the left marker sets the paragraph's indent as the ruler reads it.
    auto *sinistro = w<QLabel>(nota->righello(), "LeftInd");
    QTest::mousePress(sinistro, Qt::LeftButton, {}, QPoint(5, 4));
    QTest::mouseMove(sinistro, QPoint(45, 4));
    QTest::mouseRelease(sinistro, Qt::LeftButton, {}, QPoint(45, 4));
    // Only the left marker was dragged, so the first-line indent stays at 0.
    const auto r = nota->rientri();
    EXPECT_EQ(r.prima, 0);
    EXPECT_GT(r.sinistro, 0);
    // Worked example: the marker stands at the indent times 4/3 plus 2 pixels, so an indent of 30
    // puts it at x 42.
    EXPECT_EQ(sinistro->x(), int(r.sinistro * 4 / 3) + 2);

    // After saving, only positions 1 and 3 have notes, since row 1, position 2, never got text.
    ASSERT_TRUE(f->documento().salva(false).salvato);
    bound::Rows righe(
        d(), s("SELECT ORDINE_2, TESTO FROM TB_MOVIMENTO_NOTA WHERE COD_DOCUMENTO = ? ORDER BY ORDINE_2"),
        {documento});
    ASSERT_TRUE(righe.next());
    EXPECT_EQ(righe.integer(0), 1);
    EXPECT_EQ(R::leggi(righe.text(1)).nota.testo(), s("prima riga"));
    ASSERT_TRUE(righe.next());
    EXPECT_EQ(righe.integer(0), 3);
    EXPECT_FALSE(righe.next());
}

// Each FinestraNote test runs once for every available backend.
INSTANTIATE_TEST_SUITE_P(Backend, FinestraNote, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
