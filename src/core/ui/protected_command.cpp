#include "core/ui/protected_command.h"

#include "core/base/notifier.h"
#include "platform/db/database.h"

bool ESEGUI_PROTETTO(const std::function<void()> &comando)
{
    try {
        comando();
        return true;
    } catch (const db::DbError &e) {
        NOTIFICA().error(e.message());
    } catch (const std::exception &e) {
        NOTIFICA().error(QString::fromUtf8(e.what()));
    }
    return false;
}
