#pragma once
// Form tests: a child widget by its object name, and the modal dialog a command shows.

#include <QApplication>
#include <QObject>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>

// The child of that type and object name; a (non-fatal) failure when there is none.
template <class T = QWidget> T *figlio(QObject *padre, const char *nome)
{
    T *w = padre->findChild<T *>(QString::fromUtf8(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

// Runs `azione` on the modal dialog of that type that `apri` shows, and closes the dialog when
// the action did not; true when such a dialog appeared.
template <class Dialogo>
bool suModale(const std::function<void()> &apri, const std::function<void(Dialogo *)> &azione = {})
{
    // A timer of this call only: gone when no window opened.
    bool visto = false;
    QTimer timer;
    timer.setInterval(10);
    QObject::connect(&timer, &QTimer::timeout, [&] {
        auto *d = qobject_cast<Dialogo *>(QApplication::activeModalWidget());
        if (!d)
            return;
        timer.stop();
        visto = true;
        if (azione)
            azione(d);
        if (d->isVisible())
            d->close();
    });
    timer.start();
    apri();
    return visto;
}
