#pragma once
// The program's windows walked as a user walks them: a field typed over, an entry chosen in a
// combo box, a page chosen by its title, a menu item of the main window by the words on screen.

#include "core/shell/main_window.h"

#include <QAction>
#include <QComboBox>
#include <QLineEdit>
#include <QMenu>
#include <QMenuBar>
#include <QTabWidget>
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

} // namespace percorso
