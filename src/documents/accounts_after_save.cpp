#include "documents/accounts_after_save.h"

#include "core/base/service_registry.h"
#include "platform/db/database.h"

#include <exception>

namespace documenti
{

EsitoContabile DOPO_SALVATAGGIO_CONTABILE(const Documento &salvato, const RichiestaContabile &richiesta)
{
    return SERVIZI().dopoSalvataggio.come<DopoSalvataggio>()(salvato, richiesta);
}

bool ESEGUI_PASSO(QStringList &avvisi, const QString &passo, const std::function<void()> &lavoro)
{
    QString errore;
    try {
        lavoro();
        return true;
    } catch (const db::DbError &e) {
        errore = e.message();
    } catch (const std::exception &e) {
        errore = QString::fromUtf8(e.what());
    }
    avvisi << QStringLiteral("Il documento è stato salvato, ma %1 non è riuscita: %2").arg(passo, errore);
    return false;
}

} // namespace documenti
