#include "core/ui/application.h"

#include "core/ui/protected_command.h"

#include <exception>

bool ApplicazioneZup::notify(QObject *destinatario, QEvent *evento)
{
    try {
        return QApplication::notify(destinatario, evento);
    } catch (...) {
        // An error raised while the previous one is on screen is not shown again.
        if (m_segnalando)
            return false;
        m_segnalando = true;
        const std::exception_ptr errore = std::current_exception();
        ESEGUI_PROTETTO([errore] { std::rethrow_exception(errore); });
        m_segnalando = false;
        return false;
    }
}
