#pragma once
// Form tests: a child widget by its object name, and the modal windows a command shows.
//
// A modal window runs its own event loop, so a test that opens one waits until something closes
// it. FinestreModali hands every modal window shown while it lives to the test as soon as the
// window's loop runs (from the window's show event, not by polling) and closes it afterwards; a
// window the test does not expect fails the test, named, and is closed. GuardiaModali, started
// by support/test_main_forms.h for every form test program, is the net under the rest: a modal
// window still open after ZUP_TEST_MODAL_SECONDS (10 by default) fails the running test, named,
// and is closed, so no test waits on a window for its whole time limit.

#include <QApplication>
#include <QDialog>
#include <QElapsedTimer>
#include <QEvent>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QString>
#include <QTimer>
#include <QWidget>
#include <functional>
#include <gtest/gtest.h>
#include <utility>

// The child of that type and object name; a (non-fatal) failure when there is none.
template <class T = QWidget> T *figlio(QObject *padre, const char *nome)
{
    T *w = padre->findChild<T *>(QString::fromUtf8(nome));
    EXPECT_NE(w, nullptr) << nome;
    return w;
}

// The same, shorter: the form by reference or by pointer.
template <class T = QWidget> T *w(QObject &padre, const char *nome)
{
    return figlio<T>(&padre, nome);
}
template <class T = QWidget> T *w(QObject *padre, const char *nome)
{
    return figlio<T>(padre, nome);
}

namespace formtest
{

// "Class "title" (object name)", for a failure message.
inline std::string descrivi(const QWidget *finestra)
{
    if (!finestra)
        return "(finestra già chiusa)";
    return (QLatin1String(finestra->metaObject()->className()) + QStringLiteral(" \"") +
            finestra->windowTitle() + QStringLiteral("\" (") + finestra->objectName() + QLatin1Char(')'))
        .toStdString();
}

// Closes a window and ends its event loop: a dialog is rejected, any other window closed, and
// hidden when it refused to close.
inline void chiudi(QWidget *finestra)
{
    if (!finestra)
        return;
    // A window hidden before its event loop started keeps that loop waiting: shown again, it
    // can be closed.
    if (!finestra->isVisible() && QApplication::activeModalWidget() == finestra)
        finestra->show();
    if (!finestra->isVisible())
        return;
    if (auto *d = qobject_cast<QDialog *>(finestra))
        d->reject();
    if (finestra->isVisible())
        finestra->close();
    if (finestra->isVisible())
        finestra->hide();
}

inline QList<QObject *> &attive()
{
    static QList<QObject *> pila;
    return pila;
}

} // namespace formtest

// While it lives, every modal window shown goes to `gestisci` once its event loop runs, and is
// closed afterwards if still open. `gestisci` returns false for a window the test does not
// expect: the test then fails naming it. When several live at once (one opened inside the
// handling of another), the newest one handles the windows.
class FinestreModali : public QObject
{
  public:
    using Gestore = std::function<bool(QWidget *)>;

    explicit FinestreModali(Gestore gestisci = {}) : m_gestisci(std::move(gestisci))
    {
        formtest::attive().append(this);
        qApp->installEventFilter(this);
    }
    ~FinestreModali() override { smetti(); }
    FinestreModali(const FinestreModali &) = delete;
    FinestreModali &operator=(const FinestreModali &) = delete;

    void gestisci(Gestore gestisci) { m_gestisci = std::move(gestisci); }
    // Hands no more windows (the ones already handed are still closed).
    void smetti()
    {
        if (!m_attiva)
            return;
        m_attiva = false;
        qApp->removeEventFilter(this);
        formtest::attive().removeOne(this);
    }

    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (evento->type() != QEvent::Show || formtest::attive().isEmpty() ||
            formtest::attive().constLast() != this)
            return false;
        auto *finestra = qobject_cast<QWidget *>(oggetto);
        if (!finestra || !finestra->isWindow() || finestra->windowModality() == Qt::NonModal)
            return false;
        tratta(QPointer<QWidget>(finestra));
        return false;
    }

  private:
    // Hands the window over once its event loop runs, that is once it is the active modal
    // window (work done while it is being shown, which may process events, comes first).
    void tratta(QPointer<QWidget> p)
    {
        QTimer::singleShot(0, this, [this, p] {
            if (!p || !p->isVisible())
                return;
            if (QApplication::activeModalWidget() != p) {
                tratta(p);
                return;
            }
            if (!m_gestisci || !m_gestisci(p))
                ADD_FAILURE() << "finestra modale inattesa: " << formtest::descrivi(p);
            formtest::chiudi(p);
        });
    }

    Gestore m_gestisci;
    bool m_attiva = true;
};

namespace formtest
{
// The one-window handlers of sulDialogo still waiting; support/test_main_forms.h drops them at
// the end of each test, so none outlives the test that armed it.
inline QList<QPointer<FinestreModali>> &inAttesa()
{
    static QList<QPointer<FinestreModali>> lista;
    return lista;
}

class FineTest : public ::testing::EmptyTestEventListener
{
    void OnTestEnd(const ::testing::TestInfo &) override
    {
        for (const QPointer<FinestreModali> &f : std::as_const(inAttesa()))
            delete f.data();
        inAttesa().clear();
    }
};
} // namespace formtest

// Armed before a command that shows a modal dialog: the next modal window shown goes to
// `azione` when it is a D, and is closed afterwards if still open (*visto, when given, tells
// that it came); a window of another type fails the test, named, and is closed.
template <class D> void sulDialogo(std::function<void(D &)> azione, bool *visto = nullptr)
{
    auto *finestre = new FinestreModali;
    formtest::inAttesa().append(finestre);
    finestre->gestisci([finestre, azione, visto](QWidget *finestra) {
        finestre->smetti();
        finestre->deleteLater();
        auto *d = qobject_cast<D *>(finestra);
        if (!d)
            return false;
        if (visto)
            *visto = true;
        azione(*d);
        return true;
    });
}

// Runs `azione` on the modal dialog of that type that `apri` shows, and closes the dialog when
// the action did not; true when such a dialog appeared. Any other modal window `apri` shows, or
// a second one of the type, fails the test and is closed.
template <class Dialogo>
bool suModale(const std::function<void()> &apri, const std::function<void(Dialogo *)> &azione = {})
{
    bool visto = false;
    FinestreModali finestre([&](QWidget *finestra) {
        auto *d = qobject_cast<Dialogo *>(finestra);
        if (!d || visto)
            return false;
        visto = true;
        if (azione)
            azione(d);
        return true;
    });
    apri();
    return visto;
}

// The net under every form test: a modal window open longer than the limit fails the running
// test, named, and is closed. It looks twice a second while an event loop runs.
class GuardiaModali : public QObject
{
  public:
    GuardiaModali()
    {
        const int secondi = qEnvironmentVariableIntValue("ZUP_TEST_MODAL_SECONDS");
        m_limiteMs = (secondi > 0 ? secondi : 10) * 1000;
        m_timer.setInterval(500);
        QObject::connect(&m_timer, &QTimer::timeout, this, [this] { controlla(); });
        m_timer.start();
    }

  private:
    void controlla()
    {
        QWidget *modale = QApplication::activeModalWidget();
        if (modale != m_vista) {
            m_vista = modale;
            m_da.start();
            return;
        }
        if (!modale || m_da.elapsed() < m_limiteMs)
            return;
        ADD_FAILURE() << "finestra modale ancora aperta dopo " << m_limiteMs / 1000
                      << " s: " << formtest::descrivi(modale);
        formtest::chiudi(modale);
        m_vista = nullptr;
    }

    QTimer m_timer;
    QPointer<QWidget> m_vista;
    QElapsedTimer m_da;
    int m_limiteMs = 10000;
};
