#pragma once
// Typing into a grid cell as a user does: the cell made current, its editor opened (or the one
// already open), the text typed key by key or pasted, then Enter.

#include <QAbstractItemView>
#include <QCoreApplication>
#include <QLineEdit>
#include <QString>
#include <QTest>
#include <gtest/gtest.h>

namespace digitazione
{

inline void scriviCella(QAbstractItemView *g, int riga, int colonna, const QString &testo,
                        bool incolla = false)
{
    const QModelIndex cella = g->model()->index(riga, colonna);
    g->setCurrentIndex(cella);
    const auto aperto = [&]() -> QLineEdit * {
        for (QLineEdit *e : g->viewport()->findChildren<QLineEdit *>())
            if (!e->isHidden())
                return e;
        return nullptr;
    };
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
    QCoreApplication::processEvents(); // the delegate commits the editor from the event loop
}

} // namespace digitazione
