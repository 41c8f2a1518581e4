#include "core/base/programs.h"

#include "core/base/local_paths.h"
#include "core/base/log.h"
#include "core/base/settings.h"
#include "platform/process/process.h"

#include <algorithm>

int ULTIMO_ERRORE_PROGRAMMA = 0;

bool ExecANDWait(const QString &programma, const QStringList &argomenti)
{
    SCRIVI_LOG(QStringLiteral("ExecANDWait : ") +
                   QStringList(QStringList{programma} + argomenti).join(QLatin1Char(' ')),
               QStringLiteral(".lex"));
    const int codice = process::runAndWait(programma, argomenti);
    if (codice == 0)
        return true;
    if (codice > 0)
        ULTIMO_ERRORE_PROGRAMMA = codice + 8192;
    return false;
}

QString ESTRAI_CARTELLA(const QString &percorso)
{
    const qsizetype i =
        std::max(percorso.lastIndexOf(QLatin1Char('\\')), percorso.lastIndexOf(QLatin1Char('/')));
    return i < 0 ? QString() : percorso.left(i + 1);
}

QString PROGRAMMA_FRATELLO(const QString &nomeFile)
{
    // a Windows folder through the map of local folders, when the map covers it
    const QString locale = PERCORSO_LOCALE(IMPOSTAZIONI.DB_Secondario);
    return process::findProgram(ESTRAI_CARTELLA(locale.isEmpty() ? IMPOSTAZIONI.DB_Secondario : locale),
                                nomeFile);
}
