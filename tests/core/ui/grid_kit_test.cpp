// The grid kit: a model over row structs checked by QAbstractItemModelTester while rows are
// added, changed and removed (never a reset), over its own rows or a list it is bound to, and
// the number, date and code delegates typing through the real editors.

#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/grid_delegates.h"
#include "core/ui/grid_model.h"

#include "support/test_main_forms.h"
#include "support/text.h"

#include <QAbstractItemModelTester>
#include <QDate>
#include <QLineEdit>
#include <QSignalSpy>
#include <QTableView>
#include <QTableWidget>
#include <QTest>
#include <gtest/gtest.h>

using griglia::Colonna;
using griglia::ModelloGriglia;
using griglia::Tipo;

namespace
{

// The defaulted equality compares every field, so the model's rows can be checked against a whole
// list in one comparison.
struct Riga {
    int codice = 0;
    QString titolo;
    double prezzo = 0;
    double qta = 0;
    QDate data;
    bool operator==(const Riga &) const = default;
};

QList<Colonna<Riga>> colonne()
{
    // Titolo has no setter, and the tests expect it not to be editable and its setData to fail;
    // Data reads a null QVariant for an invalid date, so the fixture's second row shows an empty
    // date.
    return {
        {s("Codice"),
         Tipo::Codice,
         [](const Riga &r) { return QVariant(r.codice); },
         {},
         [](Riga &r, const QVariant &v) {
             r.codice = v.toInt();
             return true;
         }},
        {s("Titolo"), Tipo::Testo, [](const Riga &r) { return QVariant(r.titolo); }},
        {s("Prezzo"),
         Tipo::Importo,
         [](const Riga &r) { return QVariant(r.prezzo); },
         {},
         [](Riga &r, const QVariant &v) {
             r.prezzo = v.toDouble();
             return true;
         }},
        {s("Q.tà"), Tipo::Quantita, [](const Riga &r) { return QVariant(r.qta); },
         [](const Riga &r) { return r.qta > 0 ? griglia::testoValore(Tipo::Quantita, r.qta, 3) : QString(); },
         [](Riga &r, const QVariant &v) {
             // A negative quantity makes the setter return false before it assigns, so the row
             // keeps its old qta.
             if (v.toDouble() < 0)
                 return false;
             r.qta = v.toDouble();
             return true;
         },
         3},
        {s("Data"),
         Tipo::Data,
         [](const Riga &r) { return r.data.isValid() ? QVariant(r.data) : QVariant(); },
         {},
         [](Riga &r, const QVariant &v) {
             r.data = v.toDate();
             return true;
         }},
    };
}

// The fixture has two rows: row 0 has qta 1 and so a cyan background, and row 1 has codice 2, so
// it is struck out, and qta 0, so its background is white and its Q.tà text is empty.
struct Modello {
    ModelloGriglia<Riga> m;
    Modello()
    {
        auto c = colonne();
        // Index 4 is the Data column, so only that column's cells read yellow while the other
        // cells of a row take the row's colour.
        c[4].sfondo = [](const Riga &) { return QColor(Qt::yellow); }; // a column's own, over the row's
        m.impostaColonne(c);
        m.caricaRighe({{1, s("Uno"), 10.5, 1, QDate(2026, 9, 1)}, {2, s("Due"), 1234.5, 0, {}}});
        m.sfondo = [](const Riga &r) { return r.qta > 0 ? QColor(Qt::cyan) : QColor(Qt::white); };
        m.barrata = [](const Riga &r) { return r.codice == 2; };
    }
};

} // namespace

TEST(KitGriglia, RowsAddedChangedRemovedWithoutReset)
{
    Modello f;
    auto &m = f.m;
    // In Fatal mode the tester stops the test at the first breach of the model contract during any
    // later insert, change or removal.
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    // This counter must stay at zero to the end, which shows that every change went through row
    // and data signals.
    QSignalSpy azzeramenti(&m, &QAbstractItemModel::modelReset);
    QSignalSpy inseriti(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy rimossi(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy cambiati(&m, &QAbstractItemModel::dataChanged);

    // roles by column type
    EXPECT_EQ(m.data(m.index(0, 2), Qt::DisplayRole).toString(), s("10,50"));
    // Importo shows Italian grouping and two decimals, so 1234.5 becomes "1.234,50", while
    // EditRole keeps the plain double.
    EXPECT_EQ(m.data(m.index(1, 2), Qt::DisplayRole).toString(), s("1.234,50"));
    EXPECT_DOUBLE_EQ(m.data(m.index(1, 2), Qt::EditRole).toDouble(), 1234.5);
    // A valid date shows as dd/MM/yyyy.
    EXPECT_EQ(m.data(m.index(0, 4), Qt::DisplayRole).toString(), s("01/09/2026"));
    EXPECT_EQ(m.data(m.index(1, 4), Qt::DisplayRole).toString(), QString());
    // Row 1 has qta 0, so the column's own text function returns an empty string.
    EXPECT_EQ(m.data(m.index(1, 3), Qt::DisplayRole).toString(), QString());
    EXPECT_TRUE(m.data(m.index(0, 2), Qt::TextAlignmentRole).toInt() & Qt::AlignRight);
    EXPECT_TRUE(m.data(m.index(0, 1), Qt::TextAlignmentRole).toInt() & Qt::AlignLeft);
    EXPECT_EQ(m.data(m.index(0, 1), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::cyan));
    EXPECT_EQ(m.data(m.index(0, 4), Qt::BackgroundRole).value<QBrush>().color(), QColor(Qt::yellow));
    EXPECT_TRUE(m.data(m.index(1, 0), Qt::FontRole).value<QFont>().strikeOut());
    EXPECT_FALSE(m.flags(m.index(0, 1)) & Qt::ItemIsEditable);
    EXPECT_TRUE(m.flags(m.index(0, 3)) & Qt::ItemIsEditable);

    // aggiungi appends and inserisci(0) puts a row in front, so the rows become 4, 1, 2, 3, and
    // row 3 is "Tre".
    m.aggiungi({3, s("Tre"), 5.25, 2, {}});
    m.inserisci(0, {4, s("Quattro"), 0, 0, {}});
    EXPECT_EQ(m.rowCount(), 4);
    EXPECT_EQ(m.riga(3).titolo, s("Tre"));
    // A quantity of 2 shows as "2" and 2.5 as "2,5": the Q.tà column adds no trailing zeros.
    EXPECT_EQ(m.data(m.index(3, 3)).toString(), s("2"));

    cambiati.clear();
    // After the insertion at 0, row 1 is the row with codice 1; cambia replaces it whole and emits
    // exactly one dataChanged, whose top-left index is on row 1.
    Riga r = m.riga(1);
    r.qta = 2.5;
    m.cambia(1, r);
    ASSERT_EQ(cambiati.size(), 1);
    EXPECT_EQ(cambiati.at(0).at(0).toModelIndex().row(), 1);
    EXPECT_EQ(m.data(m.index(1, 3)).toString(), s("2,5"));

    // an edit the column refuses changes nothing
    EXPECT_FALSE(m.setData(m.index(1, 3), -1.0));
    // Column 1 has no setter, so the edit is refused.
    EXPECT_FALSE(m.setData(m.index(1, 1), s("x")));
    EXPECT_DOUBLE_EQ(m.riga(1).qta, 2.5);

    // This removes codice 4, the row inserted in front, so the rows are back to 1, 2, 3.
    m.rimuovi(0);
    EXPECT_EQ(m.riga(0).codice, 1);

    // following a new list: only the changed row is signalled, the new ones inserted
    QList<Riga> nuove = m.righe();
    nuove[1].prezzo = 99;
    nuove.append({5, s("Cinque"), 1, 1, {}});
    cambiati.clear();
    inseriti.clear();
    m.sincronizza(nuove);
    EXPECT_EQ(cambiati.size(), 1);
    EXPECT_EQ(inseriti.size(), 1);
    EXPECT_EQ(m.righe(), nuove);
    // Dropping codice 5 and codice 3 removes a contiguous tail, which arrives as a single
    // rowsRemoved and leaves 2 rows.
    nuove.removeLast();
    nuove.removeLast();
    rimossi.clear();
    m.sincronizza(nuove);
    EXPECT_EQ(rimossi.size(), 1);
    EXPECT_EQ(m.rowCount(), 2);

    // Emptying the model removes rows and does not reset it, as the zero reset count confirms.
    m.svuota();
    EXPECT_EQ(m.rowCount(), 0);
    EXPECT_EQ(azzeramenti.size(), 0);
}

TEST(KitGriglia, BoundListIsEditedInPlaceAndFollowedAfterItsOwnersChanges)
{
    // The test owns this list; after collega the model reads and writes these rows, not a copy.
    QList<Riga> lista{{1, s("Uno"), 10.5, 1, {}}, {2, s("Due"), 3, 0, {}}};
    ModelloGriglia<Riga> m;
    QAbstractItemModelTester tester(&m, QAbstractItemModelTester::FailureReportingMode::Fatal);
    m.impostaColonne(colonne());
    m.collega(lista);
    QTableView vista;
    vista.setModel(&m);
    // The delegates must be installed before editing so that the price cell opens a QLineEdit.
    griglia::installaDelegati(&vista);
    vista.show();
    // The spies start after the view is shown, so signals from the setup are not counted.
    QSignalSpy azzeramenti(&m, &QAbstractItemModel::modelReset);
    QSignalSpy inseriti(&m, &QAbstractItemModel::rowsInserted);
    QSignalSpy rimossi(&m, &QAbstractItemModel::rowsRemoved);
    QSignalSpy cambiati(&m, &QAbstractItemModel::dataChanged);
    EXPECT_EQ(m.rowCount(), 2);
    EXPECT_EQ(m.data(m.index(1, 1)).toString(), s("Due"));

    // typed in the view: the owner's row holds it; a refused value leaves the row whole
    const QModelIndex prezzo = m.index(1, 2);
    vista.setCurrentIndex(prezzo);
    vista.edit(prezzo);
    auto *editor = qobject_cast<QLineEdit *>(vista.indexWidget(prezzo));
    ASSERT_NE(editor, nullptr);
    editor->selectAll();
    // "7,25" uses the Italian decimal comma and ends up as 7.25 in the owner's list.
    QTest::keyClicks(editor, s("7,25"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(lista.at(1).prezzo, 7.25);
    // The refused quantity does not touch the bound list.
    EXPECT_FALSE(m.setData(m.index(0, 3), -1.0));
    EXPECT_DOUBLE_EQ(lista.at(0).qta, 1);

    // the owner adds rows and changes one: the views learn of them at segui
    lista[0].titolo = s("Primo");
    lista.append({{3, s("Tre"), 1, 1, {}}, {4, s("Quattro"), 1, 1, {}}});
    EXPECT_EQ(m.rowCount(), 2);
    cambiati.clear();
    // segui compares the list with the rows the model last knew: it inserts rows 2 to 3 with one
    // signal and reports row 0, whose title changed.
    m.segui();
    EXPECT_EQ(m.rowCount(), 4);
    ASSERT_EQ(inseriti.size(), 1);
    // In rowsInserted, argument 1 is the first new row and argument 2 is the last.
    EXPECT_EQ(inseriti.at(0).at(1).toInt(), 2);
    EXPECT_EQ(inseriti.at(0).at(2).toInt(), 3);
    ASSERT_FALSE(cambiati.isEmpty());
    EXPECT_EQ(cambiati.last().at(0).toModelIndex().row(), 0);
    EXPECT_EQ(m.data(m.index(0, 1)).toString(), s("Primo"));
    EXPECT_EQ(m.data(m.index(3, 1)).toString(), s("Quattro"));

    // the owner shrinks it: rows it no longer has read empty until segui removes them
    lista.remove(1, 3);
    EXPECT_FALSE(m.data(m.index(2, 1)).isValid());
    EXPECT_EQ(m.flags(m.index(2, 2)), Qt::NoItemFlags);
    EXPECT_FALSE(m.setData(m.index(2, 2), 1.0));
    // The view is painted while it still counts 4 rows over a list of 1, so drawing must go
    // through those empty reads.
    vista.grab();
    // Rows 1 to 3 go away in one rowsRemoved.
    m.segui();
    EXPECT_EQ(m.rowCount(), 1);
    ASSERT_EQ(rimossi.size(), 1);
    EXPECT_EQ(rimossi.at(0).at(1).toInt(), 1);
    EXPECT_EQ(rimossi.at(0).at(2).toInt(), 3);

    // the model's own calls change the owner's list as well
    m.aggiungi({5, s("Cinque"), 2, 2, {}});
    m.rimuovi(0);
    ASSERT_EQ(lista.size(), 1);
    EXPECT_EQ(lista.at(0).codice, 5);
    EXPECT_EQ(m.rowCount(), 1);
    EXPECT_EQ(azzeramenti.size(), 0);
}

TEST(KitGriglia, DelegatesTypeThroughTheParserAndRefuseWithTheColumnsName)
{
    Modello f;
    auto &m = f.m;
    QTableView vista;
    vista.setModel(&m);
    griglia::installaDelegati(&vista);
    vista.show();
    // The recorder collects the messages that would otherwise be shown to the user, and the test
    // reads them through messaggi after ownership moves into IMPOSTA_NOTIFICA.
    auto notifica = std::make_unique<RecordingNotifier>();
    RecordingNotifier *messaggi = notifica.get();
    IMPOSTA_NOTIFICA(std::move(notifica));

    // The helper opens the cell's editor, replaces its whole text, presses Enter and then lets the
    // queued commit run.
    const auto digita = [&](int riga, int colonna, const QString &testo) {
        const QModelIndex i = m.index(riga, colonna);
        vista.setCurrentIndex(i);
        vista.edit(i);
        auto *editor = qobject_cast<QLineEdit *>(vista.indexWidget(i));
        EXPECT_NE(editor, nullptr);
        if (!editor)
            return;
        editor->selectAll();
        QTest::keyClicks(editor, testo);
        QTest::keyClick(editor, Qt::Key_Return);
        QCoreApplication::processEvents(); // the delegate commits on Enter through a queued call
    };

    // With "." turned into ",", "1.50" becomes "1,50", which reads 1.5, and "1.234,50" becomes
    // "1,234,50", which reads 1234.5: the last comma is the decimal point.
    const struct {
        const char *digitato;
        double prezzo; // what the row then holds
    } casi[] = {
        {"1.50", 1.5}, {"1.000", 1}, {"1.234,50", 1234.5}, {"12", 12}, {"0.125", 0.125}}; // "." typed is ","
    for (const auto &c : casi) {
        digita(0, 2, s(c.digitato));
        EXPECT_DOUBLE_EQ(m.riga(0).prezzo, c.prezzo) << c.digitato;
    }
    // No valid number produced a message.
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'\n').toStdString();

    // a text that is not a number or not a date is refused whole, naming the column: the row
    // keeps its value and the cell's editor opens again holding the text as typed; Esc leaves it
    const QString numero = s("Il valore del campo Q.tà non è valido: non è un numero.");
    const QString data = s("Il valore del campo Data non è valido: non è una data (gg/mm/aaaa).");
    // A known date is stored first, so every refused case can check that it survived.
    digita(0, 4, s("31/12/2026"));
    EXPECT_EQ(m.riga(0).data, QDate(2026, 12, 31));
    const struct {
        int colonna;
        const char *digitato;
        const char *inCella; // the text the reopened editor holds ("." typed is ",")
    } rifiutati[] = {
        {3, "abc", "abc"},
        {3, "1e308", "1e308"},
        {3, "12a3", "12a3"},
        {3, "1.2.3", "1,2,3"},
        {3, "1,5e3", "1,5e3"},
        {4, "32/12/2026", "32/12/2026"},
        {4, "31/02/2026", "31/02/2026"},
        {4, "29/02/2025", "29/02/2025"},
        {4, "31022026", "31022026"},
        {4, "3x/02/2026", "3x/02/2026"},
        {4, "1/2/26", "1/2/26"},
        {4, "00/00/0000", "00/00/0000"},
    };
    for (const auto &c : rifiutati) {
        SCOPED_TRACE(c.digitato);
        messaggi->messages.clear();
        digita(0, c.colonna, s(c.digitato));
        QCoreApplication::processEvents(); // the refused cell's editor opens again
        // Both qta and date are checked in every case, so a refusal in one column has to leave
        // both untouched.
        EXPECT_DOUBLE_EQ(m.riga(0).qta, 1);
        EXPECT_EQ(m.riga(0).data, QDate(2026, 12, 31));
        // Each refusal produces exactly one message, and that message names the refused column.
        EXPECT_EQ(messaggi->messages, QStringList{c.colonna == 3 ? numero : data});
        const QModelIndex cella = m.index(0, c.colonna);
        auto *riaperto = qobject_cast<QLineEdit *>(vista.indexWidget(cella));
        ASSERT_NE(riaperto, nullptr);
        EXPECT_EQ(riaperto->text(), s(c.inCella));
        // The refused cell stays current with its editor open, and cellaInCorrezione reports it
        // until Esc closes the editor.
        EXPECT_EQ(vista.currentIndex(), cella);
        EXPECT_TRUE(griglia::cellaInCorrezione(&vista));
        QTest::keyClick(riaperto, Qt::Key_Escape);
        QCoreApplication::processEvents();
        EXPECT_EQ(vista.indexWidget(cella), nullptr);
        EXPECT_FALSE(griglia::cellaInCorrezione(&vista));
    }
    // leaving the cell by clicking another also keeps the refused text in its cell
    messaggi->messages.clear();
    const QModelIndex qta = m.index(0, 3);
    vista.setCurrentIndex(qta);
    vista.edit(qta);
    auto *editor = qobject_cast<QLineEdit *>(vista.indexWidget(qta));
    ASSERT_NE(editor, nullptr);
    // The text is set directly, not typed, and the commit is then forced by moving the current
    // cell away.
    editor->setText(s("7x"));
    vista.setCurrentIndex(m.index(0, 1));
    // Several rounds of queued events run: the commit, the refusal and the reopening of the
    // editor.
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
    EXPECT_EQ(messaggi->messages, QStringList{numero});
    // After the refusal the current cell moves back to the quantity.
    EXPECT_EQ(vista.currentIndex(), qta);
    editor = qobject_cast<QLineEdit *>(vista.indexWidget(qta));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), s("7x"));
    editor->setText(s("7"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_DOUBLE_EQ(m.riga(0).qta, 7);
    EXPECT_FALSE(griglia::cellaInCorrezione(&vista));

    // a code is stored as its look-up gives it; an unknown one is refused
    messaggi->messages.clear();
    // The lookup accepts only "9" and stores it as the integer 9; for any other text it returns
    // nullopt, and the delegate shows the message passed next.
    vista.setItemDelegateForColumn(0, new griglia::DelegatoCodice(
                                          [](const QString &t) -> std::optional<QVariant> {
                                              if (t == QLatin1String("9"))
                                                  return QVariant(9);
                                              return std::nullopt;
                                          },
                                          s("Codice inesistente"), &vista));
    digita(0, 0, s("9"));
    EXPECT_EQ(m.riga(0).codice, 9);
    // The unknown code "8" leaves 9 in place and shows the delegate's own message, not the
    // column-named one.
    digita(0, 0, s("8"));
    EXPECT_EQ(m.riga(0).codice, 9);
    EXPECT_EQ(messaggi->messages, QStringList{s("Codice inesistente")});
    // The installed recorder is cleared before the test ends.
    IMPOSTA_NOTIFICA(nullptr);
}

TEST(CampoDecimale, SingleEditReadsAndShowsBack)
{
    QLineEdit edit;
    // The message names the field as "Sconto incondizionato", without the label's trailing " :".
    preparaCampoDecimale(&edit, s("Sconto incondizionato :"));
    QTest::keyClicks(&edit, s("7.5"));
    EXPECT_EQ(edit.text(), s("7,5"));
    EXPECT_DOUBLE_EQ(*leggiCampo(&edit), 7.5);
    // the keypad's "." too
    edit.clear();
    QTest::keyClick(&edit, Qt::Key_1);
    // A "." from the keypad becomes a comma as well.
    QTest::keyClick(&edit, Qt::Key_Period, Qt::KeypadModifier);
    QTest::keyClick(&edit, Qt::Key_5);
    EXPECT_EQ(edit.text(), s("1,5"));
    edit.clear();
    // An empty field reads as no value, as a null variant, or as the default when one is given.
    EXPECT_FALSE(leggiCampo(&edit).has_value());
    EXPECT_TRUE(leggiCampoVariant(&edit).isNull());
    EXPECT_DOUBLE_EQ(leggiCampo(&edit, 0.0), 0.0);
    // "nan" raises ErroreConversione instead of reading as NaN.
    edit.setText(s("nan"));
    try {
        leggiCampo(&edit);
        FAIL();
    } catch (const ErroreConversione &e) {
        EXPECT_EQ(e.messaggio(),
                  s("Il valore del campo Sconto incondizionato non è valido: non è un numero."));
    }
    // With the last argument true, 1234.5 shows with Italian grouping as "1.234,50", and a null
    // QVariant clears the field.
    mostraCampo(&edit, 1234.5, 2, 2, true);
    EXPECT_EQ(edit.text(), s("1.234,50"));
    mostraCampo(&edit, QVariant(), 2, 2);
    EXPECT_EQ(edit.text(), QString());
}

TEST(KitGriglia, NumberDelegateOnAGridOfTextsKeepsItalianText)
{
    // The cell holds plain text, so DelegatoNumero has to parse the Italian text and write text
    // back.
    QTableWidget g(1, 1);
    g.setItem(0, 0, new QTableWidgetItem(s("30,00")));
    g.setItemDelegateForColumn(0, new griglia::DelegatoNumero(&g));
    g.show();
    const QModelIndex i = g.model()->index(0, 0);
    g.setCurrentIndex(i);
    g.edit(i);
    auto *editor = qobject_cast<QLineEdit *>(g.indexWidget(i));
    ASSERT_NE(editor, nullptr);
    EXPECT_EQ(editor->text(), s("30,00"));
    editor->selectAll();
    QTest::keyClicks(editor, s("1.234.5"));
    // Each typed "." becomes a comma, and "1,234,5" is still accepted and stored as "1234,50": two
    // decimals and no grouping.
    EXPECT_EQ(editor->text(), s("1,234,5"));
    QTest::keyClick(editor, Qt::Key_Return);
    QCoreApplication::processEvents();
    EXPECT_EQ(g.item(0, 0)->text(), s("1234,50"));
}
