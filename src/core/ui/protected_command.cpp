#include "core/ui/protected_command.h"

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "platform/db/database.h"

#include <QApplication>
#include <QMdiArea>
#include <QMdiSubWindow>
#include <QWidget>

namespace
{

// The window shown: a dialog, else the active window, and in the main window the one active in
// its area.
QString finestraAttiva()
{
    const QWidget *w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    if (const auto *area = w && !w->isModal() ? w->findChild<QMdiArea *>() : nullptr)
        if (const QMdiSubWindow *figlia = area->activeSubWindow())
            w = figlia;
    return w ? w->windowTitle() : QString();
}

// The window where the running command began (a long wait may leave none active at its end).
QString g_finestraComando;
int g_comandiAperti = 0;

const bool g_finestraErrori = [] {
    IMPOSTA_FINESTRA_ERRORI([] {
        const QString ora = finestraAttiva();
        return QApplication::activeModalWidget() || g_finestraComando.isEmpty() ? ora : g_finestraComando;
    });
    return true;
}();

} // namespace

bool ESEGUI_PROTETTO(const std::function<void()> &comando)
{
    if (g_comandiAperti++ == 0)
        g_finestraComando = finestraAttiva();
    struct Fine {
        ~Fine()
        {
            if (--g_comandiAperti == 0)
                g_finestraComando.clear();
        }
    } fine;
    try {
        comando();
        return true;
    } catch (const db::DbError &e) {
        REGISTRA_ERRORE_ARCHIVIO(e, e.message());
        NOTIFICA().error(e.message());
    } catch (const std::exception &e) {
        NOTIFICA().error(QString::fromUtf8(e.what()));
    } catch (...) {
        NOTIFICA().error(QStringLiteral("Errore imprevisto"));
    }
    return false;
}
