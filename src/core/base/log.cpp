#include "core/base/log.h"
#include "core/base/file_modes.h"
#include "platform/files/safe_files.h"

#include "core/base/local_paths.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "platform/db/database.h"
#include "platform/registry/registry.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMutex>
#include <QRegularExpression>
#include <map>
#include <memory>
#include <sys/stat.h>

namespace
{

// The log files stay open between lines: opening and closing one for every line cost more than
// much of the work it logs. They are opened for appending, so lines of other workstations still
// land at the end, and written through at once. A file removed or replaced meanwhile is opened
// again.
class LogAperti
{
  public:
    void scrivi(const QString &nome, const QByteArray &riga)
    {
        QMutexLocker blocco(&m_mutex);
        auto it = m_file.find(nome);
        if (it != m_file.end() && !stessoFile(nome, *it->second)) {
            m_file.erase(it);
            it = m_file.end();
        }
        if (it == m_file.end()) {
            if (m_file.size() >= 8)
                m_file.clear();
            auto f = std::make_unique<QFile>(nome);
            // A log that cannot be written is skipped: logging never stops the work that logs. A
            // link or a special file left under its name is never written through.
            if (!files::openInPlace(*f, QIODevice::Append | QIODevice::WriteOnly | QIODevice::Unbuffered))
                return;
            it = m_file.emplace(nome, std::move(f)).first;
        }
        it->second->write(riga);
    }

  private:
    // False when the name no longer leads to the open file (removed, made again, or a link now).
    static bool stessoFile(const QString &nome, const QFile &file)
    {
        struct stat percorso {
        };
        struct stat aperto {
        };
        return ::lstat(QFile::encodeName(nome).constData(), &percorso) == 0 &&
               ::fstat(file.handle(), &aperto) == 0 && percorso.st_dev == aperto.st_dev &&
               percorso.st_ino == aperto.st_ino;
    }

    QMutex m_mutex;
    std::map<QString, std::unique_ptr<QFile>> m_file;
};

LogAperti &logAperti()
{
    static LogAperti aperti;
    return aperti;
}

} // namespace

QString CARTELLA_LOG_PREDEFINITA()
{
    return QFileInfo(Registry::currentUser().fileName()).absoluteDir().filePath(QStringLiteral("log")) +
           QLatin1Char('/');
}

QString NOME_FILE_LOG(const QString &estensione, const QDateTime &quando)
{
    if (IMPOSTAZIONI.SENTIERO_LOG.isEmpty())
        IMPOSTAZIONI.SENTIERO_LOG = ESTRAI_CARTELLA(IMPOSTAZIONI.DB_Principale);
    // Without an archive file (a server), the folder beside the settings, its owner's only.
    if (IMPOSTAZIONI.SENTIERO_LOG.isEmpty()) {
        const QString cartella = CARTELLA_LOG_PREDEFINITA();
        if (!CREA_CARTELLA_PRIVATA(cartella.chopped(1)))
            return QString();
        IMPOSTAZIONI.SENTIERO_LOG = cartella;
    }
    return CARTELLA_CONFIGURATA(IMPOSTAZIONI.SENTIERO_LOG) + QStringLiteral("Log") +
           quando.toString(QStringLiteral("yyyyMM")) + estensione;
}

namespace
{

// A line of the .log files: time, installation, company and user before the message.
QByteArray rigaDiLog(const QString &messaggio, const QDateTime &ora)
{
    return (ora.toString(QStringLiteral("dd/MM/yyyy hh:mm:ss")) + QStringLiteral(" - [") +
            QStringLiteral("%1").arg(IMPOSTAZIONI.ZUPCOD, 5, 10, QLatin1Char('0')) + QLatin1Char('.') +
            QStringLiteral("%1").arg(IMPOSTAZIONI.CODICEDITTA, 2, 10, QLatin1Char('0')) +
            QStringLiteral("] ") + IMPOSTAZIONI.UTENTE_CORRENTE + QStringLiteral(" - ") + messaggio)
               .toUtf8() +
           "\r\n";
}

} // namespace

void SCRIVI_LOG(const QString &messaggio, const QString &estensione)
{
    SCRIVI_LOG_RIGHE({messaggio}, estensione);
}

void SCRIVI_LOG_RIGHE(const QStringList &righe, const QString &estensione)
{
    // One time and one write for all the lines, which stay together in the file.
    if (righe.isEmpty() || estensione == QLatin1String(".qrq") || estensione == QLatin1String(".qry"))
        return;
    const QDateTime ora = SERVIZI().adesso();
    const QString nome = NOME_FILE_LOG(estensione, ora);
    if (nome.isEmpty())
        return;
    const bool csv = estensione == QLatin1String(".csv");
    QByteArray testo;
    for (const QString &r : righe)
        testo += csv ? r.toUtf8() + "\r\n" : rigaDiLog(r, ora);
    logAperti().scrivi(nome, testo);
}

namespace
{

std::function<QString()> &finestraErrori()
{
    static std::function<QString()> finestra;
    return finestra;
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

void IMPOSTA_FINESTRA_ERRORI(std::function<QString()> finestra)
{
    finestraErrori() = std::move(finestra);
}

void REGISTRA_ERRORE_ARCHIVIO(const db::DbError &e, const QString &messaggio)
{
    if (e.isInvalidValue())
        return;
    const QString finestra = finestraErrori() ? finestraErrori()() : QString();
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
