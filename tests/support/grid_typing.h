#pragma once
// Typing into a grid cell as a user does: the cell made current, its editor opened (or the one
// already open), the text typed key by key or pasted, then Enter. A refused text leaves the
// cell's editor open holding it; the next cell typed into abandons it with Esc first.

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

namespace digitazione
{

// The editor open in the grid (a cell that refused its text holds it open again), or null.
inline QLineEdit *editorAperto(QAbstractItemView *g)
{
    for (QLineEdit *e : g->viewport()->findChildren<QLineEdit *>())
        if (!e->isHidden())
            return e;
    return nullptr;
}

// Runs what the delegate queued: the commit after Enter, then a refused cell's editor reopened.
inline void attendiCella()
{
    for (int i = 0; i < 3; ++i)
        QCoreApplication::processEvents();
}

// Leaves an editor still open on another cell with Esc (its text abandoned, nothing stored).
inline void abbandonaCella(QAbstractItemView *g, const QModelIndex &cella = {})
{
    QLineEdit *e = editorAperto(g);
    if (e && (!cella.isValid() || g->indexWidget(cella) != e)) {
        QTest::keyClick(e, Qt::Key_Escape);
        attendiCella();
    }
}

inline void scriviCella(QAbstractItemView *g, int riga, int colonna, const QString &testo,
                        bool incolla = false)
{
    const QModelIndex cella = g->model()->index(riga, colonna);
    abbandonaCella(g, cella);
    g->setCurrentIndex(cella);
    const auto aperto = [&] { return editorAperto(g); };
    if (!aperto())
        g->edit(cella);
    QLineEdit *e = aperto();
    ASSERT_NE(e, nullptr);
    e->clear();
    if (incolla)
        e->insert(testo);
    else
        QTest::keyClicks(e, testo);
    QTest::keyClick(e, Qt::Key_Return);
    attendiCella(); // the delegate commits the editor from the event loop
}

} // namespace digitazione
