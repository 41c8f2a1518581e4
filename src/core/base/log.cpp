#include "core/base/log.h"
#include "core/base/file_modes.h"

#include "core/base/settings.h"
#include "core/services/siblings.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

namespace
{

std::function<QDateTime()> &orologio()
{
    static std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };
    return clock;
}

QString conSeparatore(const QString &cartella)
{
    if (cartella.endsWith(QLatin1Char('/')) || cartella.endsWith(QLatin1Char('\\')))
        return cartella;
    return cartella + QLatin1Char('/');
}

} // namespace

void IMPOSTA_OROLOGIO_LOG(std::function<QDateTime()> clock)
{
    orologio() = clock ? std::move(clock) : [] { return QDateTime::currentDateTime(); };
}

QString NOME_FILE_LOG(const QString &estensione, const QDateTime &quando)
{
    if (IMPOSTAZIONI.SENTIERO_LOG.isEmpty())
        IMPOSTAZIONI.SENTIERO_LOG = ESTRAI_CARTELLA(IMPOSTAZIONI.DB_Principale);
    if (IMPOSTAZIONI.SENTIERO_LOG.isEmpty())
        return QString();
    QString cartella = IMPOSTAZIONI.SENTIERO_LOG;
    cartella.replace(QLatin1Char('\\'), QLatin1Char('/'));
    return conSeparatore(cartella) + QStringLiteral("Log") + quando.toString(QStringLiteral("yyyyMM")) +
           estensione;
}

void SCRIVI_LOG(const QString &messaggio, const QString &estensione)
{
    if (estensione == QLatin1String(".qrq") || estensione == QLatin1String(".qry"))
        return;
    const QDateTime ora = orologio()();
    const QString nome = NOME_FILE_LOG(estensione, ora);
    if (nome.isEmpty())
        return;

    QString riga;
    if (estensione == QLatin1String(".csv")) {
        riga = messaggio;
    } else {
        riga = ora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" - [") +
               QStringLiteral("%1").arg(IMPOSTAZIONI.ZUPCOD, 5, 10, QLatin1Char('0')) + QLatin1Char('.') +
               QStringLiteral("%1").arg(IMPOSTAZIONI.CODICEDITTA, 2, 10, QLatin1Char('0')) +
               QStringLiteral("] ") + IMPOSTAZIONI.UTENTE_CORRENTE + QStringLiteral(" - ") + messaggio;
    }

    // A log that cannot be written is skipped: logging never stops the work that logs.
    QFile f(nome);
    const bool nuovo = !f.exists();
    if (f.open(QIODevice::Append | QIODevice::WriteOnly)) {
        if (nuovo)
            PROTEGGI_FILE_DATI(nome); // logs name users and data: not for others
        f.write(riga.toUtf8());
        f.write("\r\n");
        f.close();
    }

    if (estensione == QLatin1String(".iss") || estensione == QLatin1String(".isv")) {
        const QString programma = PROGRAMMA_FRATELLO(QStringLiteral("ZUP_CONTROLLO.exe"));
        if (!programma.isEmpty()) {
            QString cartellaLog = IMPOSTAZIONI.SENTIERO_LOG;
            if (!cartellaLog.endsWith(QLatin1Char('\\')) && !cartellaLog.endsWith(QLatin1Char('/')))
                cartellaLog += QLatin1Char('\\');
            ExecANDWait(programma,
                        {cartellaLog,
                         estensione == QLatin1String(".iss") ? QStringLiteral("99") : QStringLiteral("100"),
                         QString::number(IMPOSTAZIONI.ZUPCOD)});
        }
    }
}

void SCRIVI_LOG_RIGHE(const QStringList &righe)
{
    for (const QString &r : righe)
        SCRIVI_LOG(r, QStringLiteral(".log"));
}
