#pragma once
// The program's windows walked as a user walks them: a field typed over, an entry chosen in a
// combo box, a page chosen by its title, a menu item of the main window by the words on screen.

#include "core/shell/main_window.h"
#include "documents/forms/document_editor_form.h"
#include "documents/forms/line_grid.h"
#include "documents/forms/type_chooser_form.h"
#include "support/form_windows.h"
#include "support/grid_typing.h"

#include <QAbstractItemView>
#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <gtest/gtest.h>

namespace percorso
{

// A caption without its accelerator mark.
inline QString testoVisibile(QString t)
{
    return t.remove(QLatin1Char('&')).trimmed();
}

// Typed over what the field holds; letters outside ASCII (which QTest has no keys for) go in as
// an input method would put them.
inline void digita(QLineEdit *edit, const QString &testo)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    edit->selectAll();
    for (const QChar c : testo) {
        if (c.unicode() < 0x80)
            QTest::keyClicks(edit, QString(c));
        else
            edit->insert(QString(c));
    }
}

inline void scegli(QComboBox *combo, const QString &testo)
{
    ASSERT_NE(combo, nullptr);
    const int i = combo->findText(testo);
    ASSERT_GE(i, 0) << testo.toStdString();
    combo->setCurrentIndex(i);
    emit combo->activated(i);
}

inline void scegliScheda(QTabWidget *pagine, const QString &titolo)
{
    ASSERT_NE(pagine, nullptr);
    for (int i = 0; i < pagine->count(); ++i) {
        if (testoVisibile(pagine->tabText(i)) == titolo) {
            pagine->setCurrentIndex(i);
            return;
        }
    }
    FAIL() << "nessuna scheda " << titolo.toStdString();
}

// A menu item of the main window by the words on screen; it must be there, shown and enabled,
// for the user logged in.
inline QAction *voce(const QString &menu, const QString &titolo)
{
    for (QAction *m : FRM_MAIN->menuBar()->actions()) {
        if (!m->menu() || testoVisibile(m->text()) != menu)
            continue;
        for (QAction *a : m->menu()->actions()) {
            if (testoVisibile(a->text()) == titolo) {
                EXPECT_TRUE(a->isVisible()) << titolo.toStdString();
                EXPECT_TRUE(a->isEnabled()) << titolo.toStdString();
                return a;
            }
        }
    }
    ADD_FAILURE() << "nessuna voce " << menu.toStdString() << " > " << titolo.toStdString();
    return nullptr;
}

// In the chooser of a new document, the type by its name on screen ("Fattura").
inline void scegliTipoDocumento(TFRM_SELEZIONEDOC *scelta, const QString &tipo)
{
    auto *tipi = figlio<QTableView>(scelta, "DBG_ELDOC");
    ASSERT_NE(tipi, nullptr);
    QAbstractItemModel *m = tipi->model();
    for (int r = 0; r < m->rowCount(); ++r)
        for (int c = 0; c < m->columnCount(); ++c)
            if (m->index(r, c).data().toString() == tipo)
                tipi->setCurrentIndex(m->index(r, c));
}

// "Nuova riga" in the document editor and a line without article typed cell by cell, as a user
// does, each cell's change settled before the next.
inline void rigaSenzaArticolo(TFRM_001_DOCUMENTO *documento, const QString &descrizione, const QString &qta,
                              const QString &prezzo, const QString &iva)
{
    QTest::mouseClick(figlio<QPushButton>(documento, "abcPicSpeedBtn3"), Qt::LeftButton);
    auto *griglia = figlio<QTableView>(documento, "SG_INSERISCO");
    ASSERT_NE(griglia, nullptr);
    const auto cella = [&](int colonna, const QString &testo) {
        digitazione::scriviCella(griglia, 0, colonna, testo);
        QTest::qWait(20);
    };
    cella(documenti::colonna::DESCRIZIONE, descrizione);
    cella(documenti::colonna::QTA, qta);
    cella(documenti::colonna::PREZZO, prezzo);
    cella(documenti::colonna::IVA, iva);
}

} // namespace percorso
