#include "core/ui/window_placement.h"

#include "core/base/settings.h"

#include <QApplication>
#include <QDockWidget>
#include <QEvent>
#include <QGuiApplication>
#include <QMainWindow>
#include <QMenuBar>
#include <QScreen>
#include <QWidget>

#include <algorithm>

namespace
{

const char *const kPosizionata = "zupFinestraPosizionata";

// The frame around the client area; before the window manager has drawn one, a title bar's
// height is assumed, so that it never ends above the screen.
QMargins cornice(const QWidget *w)
{
    const QRect fuori = w->frameGeometry();
    const QRect dentro = w->geometry();
    if (fuori != dentro && fuori.contains(dentro))
        return QMargins(dentro.left() - fuori.left(), dentro.top() - fuori.top(),
                        fuori.right() - dentro.right(), fuori.bottom() - dentro.bottom());
    return QMargins(0, 30, 0, 0);
}

class PosizioneFinestre : public QObject
{
  public:
    using QObject::QObject;
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        if (evento->type() == QEvent::Show && oggetto->isWidgetType()) {
            auto *w = static_cast<QWidget *>(oggetto);
            const Qt::WindowType tipo = w->windowType();
            // A dock floated by the user stays where it is dropped.
            if (w->isWindow() && w->parentWidget() &&
                (tipo == Qt::Dialog || tipo == Qt::Tool || tipo == Qt::Window) &&
                !qobject_cast<QDockWidget *>(w) && !w->property(kPosizionata).toBool()) {
                w->setProperty(kPosizionata, true);
                POSIZIONA_FINESTRA(w);
            }
        }
        return QObject::eventFilter(oggetto, evento);
    }
};

} // namespace

void POSIZIONA_FINESTRA(QWidget *finestra)
{
    if (!finestra)
        return;
    QWidget *genitore = finestra->parentWidget() ? finestra->parentWidget()->window() : nullptr;
    QScreen *schermo = genitore && genitore->screen() ? genitore->screen()
                       : finestra->screen()           ? finestra->screen()
                                                      : QGuiApplication::primaryScreen();
    if (!schermo)
        return;
    const QRect area = schermo->availableGeometry();
    const QMargins m = cornice(finestra);
    // A window larger than the screen is made to fit it (its smallest size permitting).
    const QSize massimo = area.size().shrunkBy(m);
    if (finestra->width() > massimo.width() || finestra->height() > massimo.height())
        finestra->resize(finestra->size().boundedTo(massimo).expandedTo(finestra->minimumSize()));
    const QSize esterno = finestra->size().grownBy(m);

    // The frame's top-left corner: centred on the parent, else where it is.
    QPoint angolo = finestra->frameGeometry().topLeft();
    if (genitore && genitore->isVisible()) {
        const QRect base = genitore->frameGeometry();
        angolo = base.center() - QPoint(esterno.width() / 2, esterno.height() / 2);
    }
    int alto = area.top();
    // Over a main window, never over its menu bar.
    if (auto *principale = qobject_cast<QMainWindow *>(genitore); principale && principale->isVisible()) {
        if (QMenuBar *menu = principale->menuBar(); menu && menu->isVisible())
            alto = std::max(alto, menu->mapToGlobal(QPoint(0, menu->height())).y());
    }
    // Below the menu when the screen has room for it; the screen comes first.
    angolo.setY(std::max(angolo.y(), alto));
    angolo.setX(
        std::clamp(angolo.x(), area.left(), std::max(area.left(), area.right() + 1 - esterno.width())));
    angolo.setY(
        std::clamp(angolo.y(), area.top(), std::max(area.top(), area.bottom() + 1 - esterno.height())));
    // move() places the frame's corner for a window.
    finestra->move(angolo);
}

void installaPosizioneFinestre()
{
    static PosizioneFinestre *filtro = nullptr;
    if (filtro || !qApp)
        return;
    filtro = new PosizioneFinestre(qApp);
    qApp->installEventFilter(filtro);
}

namespace
{

class PosizioneRicordata : public QObject
{
  public:
    PosizioneRicordata(QWidget *finestra, const QString &nome) : QObject(finestra), m_nome(nome) {}
    bool eventFilter(QObject *oggetto, QEvent *evento) override
    {
        auto *w = static_cast<QWidget *>(oggetto);
        if (evento->type() == QEvent::Move && w->isVisible()) {
            SCRIVI_REGISTRO(RegKeys::Cliente, m_nome + QStringLiteral("_LEFT"), REG_INTERO, w->x());
            SCRIVI_REGISTRO(RegKeys::Cliente, m_nome + QStringLiteral("_TOP"), REG_INTERO, w->y());
        }
        return QObject::eventFilter(oggetto, evento);
    }

  private:
    QString m_nome;
};

} // namespace

void RICORDA_POSIZIONE_FINESTRA(QWidget *finestra, const QString &nome)
{
    if (!finestra)
        return;
    QVariant sinistra, alto;
    if (LEGGI_REGISTRO(RegKeys::Cliente, nome + QStringLiteral("_LEFT"), REG_INTERO, sinistra) &&
        LEGGI_REGISTRO(RegKeys::Cliente, nome + QStringLiteral("_TOP"), REG_INTERO, alto) &&
        !sinistra.isNull() && !alto.isNull()) {
        finestra->move(sinistra.toInt(), alto.toInt());
        finestra->setProperty(kPosizionata, true);
    }
    finestra->installEventFilter(new PosizioneRicordata(finestra, nome));
}
