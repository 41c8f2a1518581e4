/*
 * Runs sibling programs of the installation and waits for them to end. They are found in the
 * folder of DB_Secondario, mapped to a local path when the map covers it. RICHIESTA_AL_CONTROLLO
 * logs the request first, then hands ZUP_CONTROLLO the log folder, a kind code and the
 * installation code.
 */
#include "core/base/programs.h"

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
    // Only positive exit codes are recorded; exit 3, for example, leaves 8195. Zero and negative
    // results leave the previous value.
    if (codice > 0)
        ULTIMO_ERRORE_PROGRAMMA = codice + 8192;
    return false;
}

QString PROGRAMMA_FRATELLO(const QString &nomeFile)
{
    // a Windows folder through the map of local folders, when the map covers it
    const QString locale = PERCORSO_LOCALE(IMPOSTAZIONI.DB_Secondario);
    return process::findProgram(ESTRAI_CARTELLA(locale.isEmpty() ? IMPOSTAZIONI.DB_Secondario : locale),
                                nomeFile);
}

void RICHIESTA_AL_CONTROLLO(const QString &richiesta, const QString &estensione)
{
    SCRIVI_LOG(richiesta, estensione);
    const QString programma = PROGRAMMA_FRATELLO(QStringLiteral("ZUP_CONTROLLO.exe"));
    if (programma.isEmpty())
        return;
    QString cartellaLog = IMPOSTAZIONI.SENTIERO_LOG;
    // The log folder is passed ending in a separator; a backslash is added when it has none.
    if (!cartellaLog.endsWith(QLatin1Char('\\')) && !cartellaLog.endsWith(QLatin1Char('/')))
        cartellaLog += QLatin1Char('\\');
    // Arguments: the log folder, then 99 for ".iss" and 100 for any other extension, then ZUPCOD.
    ExecANDWait(programma,
                {cartellaLog,
                 estensione == QLatin1String(".iss") ? QStringLiteral("99") : QStringLiteral("100"),
                 QString::number(IMPOSTAZIONI.ZUPCOD)});
}
