#include "core/data/odbc_ini.h"

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "platform/files/safe_files.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QStringList>
#include <cerrno>

namespace
{

const QString kSorgente = QStringLiteral("CONTABILITA_ODBC");

// The MariaDB Connector/ODBC library, or the driver name its package registers.
QString driverMariaDb()
{
    const QDir lib(QStringLiteral("/usr/lib"));
    for (const QString &sotto : lib.entryList({QStringLiteral("*-linux-gnu*")}, QDir::Dirs)) {
        const QString f = lib.filePath(sotto + QStringLiteral("/odbc/libmaodbc.so"));
        if (QFileInfo::exists(f))
            return f;
    }
    return QStringLiteral("MariaDB Unicode");
}

bool eSezione(const QString &riga, QString *nome = nullptr)
{
    const QString t = riga.trimmed();
    if (!t.startsWith(QLatin1Char('[')) || !t.endsWith(QLatin1Char(']')))
        return false;
    if (nome)
        *nome = t.mid(1, t.size() - 2).trimmed();
    return true;
}

QString chiaveDi(const QString &riga)
{
    const qsizetype uguale = riga.indexOf(QLatin1Char('='));
    return uguale < 0 ? QString() : riga.left(uguale).trimmed();
}

} // namespace

QString FILE_ODBC_INI()
{
    const QString env = qEnvironmentVariable("ODBCINI");
    return env.isEmpty() ? QDir::home().filePath(QStringLiteral(".odbc.ini")) : env;
}

// Far above any data-source file.
constexpr qint64 kMaxByteOdbcIni = 1024 * 1024;

bool SCRIVI_ODBC_INI(const ZUP_ParametriDB &parametri, const QString &file)
{
    // A section without them would hide a system source of the same name.
    if (parametri.SERVER.trimmed().isEmpty() || parametri.DATABASE.trimmed().isEmpty())
        return false;
    QStringList righe;
    {
        // The sources already there are kept; a file that cannot be read is left as it is. What is
        // not a file of its own (a link or a file with another name in a shared folder, a pipe) is
        // neither read nor replaced: the user is told, and the sources at its target stay.
        QByteArray dati;
        QString motivo;
        bool rifiutato = false;
        if (files::readFile(file, kMaxByteOdbcIni, dati, &motivo, files::Links::Follow, &rifiutato)) {
            if (dati.size() > kMaxByteOdbcIni)
                return false;
            righe = QString::fromUtf8(dati)
                        .replace(QLatin1String("\r\n"), QLatin1String("\n"))
                        .split(QLatin1Char('\n'));
        } else if (rifiutato) {
            NOTIFICA().warning(QStringLiteral("Il file %1 non si può scrivere (%2): l'origine dati %3 non "
                                              "è stata aggiornata.")
                                   .arg(file, motivo, kSorgente));
            SCRIVI_LOG(QStringLiteral("[U_LOGIN] odbc.ini non scrivibile: ") + file + QStringLiteral(" (") +
                           motivo + QLatin1Char(')'),
                       QStringLiteral(".log"));
            return false;
        } else if (motivo != files::reason(ENOENT)) {
            return false;
        }
        while (!righe.isEmpty() && righe.last().trimmed().isEmpty())
            righe.removeLast();
    }

    // The section's range [inizio, fine): inizio is its header.
    qsizetype inizio = -1, fine = righe.size();
    for (qsizetype i = 0; i < righe.size(); ++i) {
        QString nome;
        if (!eSezione(righe.at(i), &nome))
            continue;
        if (inizio >= 0) {
            fine = i;
            break;
        }
        if (nome.compare(kSorgente, Qt::CaseInsensitive) == 0)
            inizio = i;
    }
    if (inizio < 0) {
        if (!righe.isEmpty())
            righe << QString();
        inizio = righe.size();
        righe << QLatin1Char('[') + kSorgente + QLatin1Char(']');
        fine = righe.size();
    }

    // Values set here, in the driver's key names; UID/PWD are the same values by other names.
    const QList<std::pair<QString, QString>> valori{
        {QStringLiteral("SERVER"), parametri.SERVER},     {QStringLiteral("PORT"), parametri.PORT},
        {QStringLiteral("DATABASE"), parametri.DATABASE}, {QStringLiteral("USER"), parametri.UID},
        {QStringLiteral("PASSWORD"), parametri.PWD},
    };
    static const QStringList sostituite{QStringLiteral("SERVER"),   QStringLiteral("PORT"),
                                        QStringLiteral("DATABASE"), QStringLiteral("USER"),
                                        QStringLiteral("UID"),      QStringLiteral("PASSWORD"),
                                        QStringLiteral("PWD")};
    QStringList sezione{righe.at(inizio)};
    bool driver = false;
    for (qsizetype i = inizio + 1; i < fine; ++i) {
        const QString chiave = chiaveDi(righe.at(i));
        if (sostituite.contains(chiave, Qt::CaseInsensitive))
            continue;
        if (righe.at(i).trimmed().isEmpty())
            continue;
        driver = driver || chiave.compare(QLatin1String("Driver"), Qt::CaseInsensitive) == 0;
        sezione << righe.at(i);
    }
    if (!driver)
        sezione.insert(1, QStringLiteral("Driver=") + driverMariaDb());
    for (const auto &[chiave, valore] : valori)
        sezione << chiave + QLatin1Char('=') + valore;
    if (fine < righe.size())
        sezione << QString();
    righe.remove(inizio, fine - inizio);
    for (qsizetype i = 0; i < sezione.size(); ++i)
        righe.insert(inizio + i, sezione.at(i));

    // Owner only from the first byte; a link at its name is replaced, never followed.
    if (!files::writeFile(file, (righe.join(QLatin1Char('\n')) + QLatin1Char('\n')).toUtf8(), nullptr,
                          files::Access::Owner)) {
        SCRIVI_LOG(QStringLiteral("[U_LOGIN] odbc.ini non scrivibile: ") + file, QStringLiteral(".log"));
        return false;
    }
    return true;
}
