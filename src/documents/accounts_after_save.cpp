/*
 * Forwards a document's post-save accounting to the installed service, and runs post-save steps so
 * that a failure becomes an Italian warning plus a log entry, never an exception.
 */
#include "documents/accounts_after_save.h"

#include "core/base/log.h"
#include "core/base/service_registry.h"
#include "platform/db/database.h"

#include <exception>

namespace documenti
{

EsitoContabile DOPO_SALVATAGGIO_CONTABILE(const Documento &salvato, const RichiestaContabile &richiesta)
{
    // The service is fetched and called on every call, so whatever was installed last is the one
    // used.
    return SERVIZI().dopoSalvataggio.come<DopoSalvataggio>()(salvato, richiesta);
}

namespace
{

// Why a step failed, without what the failure says of the data of a save: the document is saved.
QString causa(const db::DbError &e)
{
    if (e.isConnectionLost())
        return QStringLiteral("il server dell'archivio non risponde");
    if (e.isBusy())
        return QStringLiteral("un'altra postazione sta scrivendo nell'archivio e l'attesa è scaduta");
    QString messaggio = e.message();
    messaggio.remove(QStringLiteral("I dati non sono stati salvati: "));
    return messaggio;
}

} // namespace

bool ESEGUI_PASSO(QStringList &avvisi, const QString &numero, const QString &passo, const QString &consiglio,
                  const std::function<void()> &lavoro)
{
    // A blank or whitespace-only number gives "Il documento" with no number.
    const QString documento = numero.trimmed().isEmpty()
                                  ? QStringLiteral("Il documento")
                                  : QStringLiteral("Il documento n. ") + numero.trimmed();
    const auto avviso = [&](const QString &errore) {
        return QStringLiteral(
                   "%1 è stato salvato, ma %2 non è riuscita: %3.\nNon ripetere il salvataggio: %4")
            .arg(documento, passo, errore, consiglio);
    };
    try {
        lavoro();
        return true;
    } catch (const db::DbError &e) {
        // Archive errors are logged through REGISTRA_ERRORE_ARCHIVIO together with the warning.
        // Other exceptions write the warning to the ".log" file, collapsed onto a single line by
        // simplified().
        avvisi << avviso(causa(e));
        REGISTRA_ERRORE_ARCHIVIO(e, avvisi.last());
    } catch (const std::exception &e) {
        avvisi << avviso(QString::fromUtf8(e.what()));
        SCRIVI_LOG(avvisi.last().simplified(), QStringLiteral(".log"));
    }
    return false;
}

QString CONSIGLIO_CONTABILIZZAZIONE(bool segnata)
{
    // The two advices differ because a marked posting completes by itself later, while an unmarked
    // one needs the user to save the document again.
    return segnata ? QStringLiteral("la contabilizzazione sarà completata al prossimo avvio del programma o "
                                    "quando il documento verrà aperto.")
                   : QStringLiteral("per contabilizzarlo aprire il documento dall'elenco dei documenti e "
                                    "salvarlo di nuovo.");
}

} // namespace documenti
