#include "core/ui/protected_command.h"

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "platform/db/database.h"

#include <QApplication>
#include <QRegularExpression>
#include <QWidget>

namespace
{

// The window the command ran in, by its title.
QString finestraAttiva()
{
    const QWidget *w = QApplication::activeModalWidget();
    if (!w)
        w = QApplication::activeWindow();
    return w ? w->windowTitle() : QString();
}

// What a driver quotes of the data (the value of a duplicate key, a value refused) stays out of the
// log; the names of keys and columns stay.
QString senzaValori(QString testo)
{
    static const QRegularExpression valore(QStringLiteral("\\b(entry|value:?)\\s*'(?:[^']|'')*'"),
                                           QRegularExpression::CaseInsensitiveOption);
    return testo.replace(valore, QStringLiteral("\\1 '...'"));
}

} // namespace

void REGISTRA_ERRORE_ARCHIVIO(const db::DbError &e, const QString &messaggio)
{
    if (e.isInvalidValue())
        return;
    const QString finestra = finestraAttiva();
    QString riga = QStringLiteral("Errore dell'archivio");
    if (!finestra.isEmpty())
        riga += QStringLiteral(" in \"") + finestra + QLatin1Char('"');
    riga += QStringLiteral(": ") + messaggio.simplified();
    if (!e.nativeCode().isEmpty())
        riga += QStringLiteral(" [codice ") + e.nativeCode() + QLatin1Char(']');
    const QString driver = e.driverText().simplified();
    if (!driver.isEmpty() && !riga.contains(driver))
        riga += QStringLiteral(" [driver: ") + driver + QLatin1Char(']');
    SCRIVI_LOG(senzaValori(riga), QStringLiteral(".log"));
}

bool ESEGUI_PROTETTO(const std::function<void()> &comando)
{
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
