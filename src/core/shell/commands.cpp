/*
 * Keeps one table, for the whole process, that maps each command id to its opener. Every change to
 * the table is signalled through the RegistroComandi singleton so the main window can enable or
 * disable the command. Openers run inside ESEGUI_PROTETTO. Forms are shown as sub-windows of the
 * main window's MDI area, sized and then kept within its viewport. The table is a function-local
 * static, so registering and looking up work before any window exists.
 */
#include "core/shell/commands.h"

#include "core/shell/main_window.h"
#include "core/ui/protected_command.h"

#include <QHash>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <algorithm>

namespace
{
// The table is built on the first call, so a subsystem can register a command whatever the order
// of static initialisation.
QHash<QString, ApriComando> &registro()
{
    static QHash<QString, ApriComando> comandi;
    return comandi;
}
} // namespace

RegistroComandi &RegistroComandi::istanza()
{
    static RegistroComandi registro;
    return registro;
}

void REGISTRA_COMANDO(const QString &id, ApriComando apri)
{
    if (apri)
        registro().insert(id, std::move(apri));
    else
        registro().remove(id);
    // The signal is sent for removals too, and also when the id was not there, so the main window
    // checks that command again in every case.
    emit RegistroComandi::istanza().cambiato(id);
}

bool COMANDO_DISPONIBILE(const QString &id)
{
    return registro().contains(id);
}

bool ESEGUI_COMANDO(const QString &id)
{
    const auto it = registro().constFind(id);
    if (it == registro().constEnd())
        return false;
    // A copy: the opener may register commands itself.
    const ApriComando apri = it.value();
    return ESEGUI_PROTETTO(apri);
}

void MOSTRA_FIGLIA(QWidget *form)
{
    // The flag is set even when there is no main window, so a form shown on its own is also freed
    // when it closes.
    form->setAttribute(Qt::WA_DeleteOnClose);
    if (FRM_MAIN) {
        // The sub-window otherwise keeps the form's smallest size, not the one it was designed
        // with; it is kept inside the area.
        const bool dimensionata = form->testAttribute(Qt::WA_Resized);
        const QSize voluta = form->size();
        QMdiSubWindow *finestra = FRM_MAIN->AREA_FIGLI()->addSubWindow(form);
        finestra->setAttribute(Qt::WA_DeleteOnClose);
        finestra->show();
        // These sizes are read after show, once the sub-window has its frame.
        const QSize area = FRM_MAIN->AREA_FIGLI()->viewport()->size();
        if (dimensionata) {
            const QSize cornice = finestra->size() - form->size();
            // Example: a form designed at 600x400 in a frame that adds 8x30 gives 608x430. That is
            // raised to at least the current sub-window size, then cut to the viewport, so an
            // 800x400 area gives 608x400.
            finestra->resize((voluta + cornice).expandedTo(finestra->size()).boundedTo(area));
        } else {
            finestra->resize(finestra->size().boundedTo(area));
        }
        // Wholly inside the area: the cascade never pushes it past an edge.
        QPoint angolo = finestra->pos();
        // When the window is wider than the area, max(0, ...) makes the range 0..0 and the window
        // is pinned to the left edge; std::clamp needs its low bound to be no greater than its
        // high bound.
        angolo.setX(std::clamp(angolo.x(), 0, std::max(0, area.width() - finestra->width())));
        angolo.setY(std::clamp(angolo.y(), 0, std::max(0, area.height() - finestra->height())));
        finestra->move(angolo);
    } else {
        form->show();
    }
}

void CHIUDI_FIGLIA(QWidget *form)
{
    // A form inside an MDI frame is closed through its frame so that both go; a form shown on its
    // own has no frame as its parent.
    if (auto *cornice = qobject_cast<QMdiSubWindow *>(form->parentWidget()))
        cornice->close();
    else
        form->close();
}
