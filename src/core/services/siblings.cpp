/*
 * Launches sibling programs and prepares mail requests for the batch mailer.
 * ESEGUI_PROGRAMMA_FRATELLO resolves a program through PROGRAMMA_FRATELLO and waits for it to end.
 * SCRIVI_RICHIESTA_MAIL writes a keyword-per-line request in code page 1252. INVIA_PDF_PER_MAIL
 * writes such a request, runs ZUP_BATCH_MAIL.exe and then deletes the request. A module-wide PDF
 * file name is kept for IMPOSTA_FILE_PDF and FILE_PDF_IMPOSTATO.
 */
#include "core/services/siblings.h"

#include "core/base/installation.h"
#include "core/base/local_paths.h"
#include "core/base/log.h"
#include "core/base/settings.h"
#include "platform/codepage/cp1252.h"
#include "platform/files/safe_files.h"
#include "platform/process/process.h"

#include <QDate>
#include <QFile>
#include <QHash>
#include <QRegularExpression>
#include <QThread>
#include <stdexcept>

namespace
{

// Set by IMPOSTA_FILE_PDF and read by FILE_PDF_IMPOSTATO; empty until it is first set.
QString pdfFile;

// Fixed further recipients of the mail requests, by installation code.
const QHash<int, QStringList> &destinatariFissi()
{
    static const QHash<int, QStringList> table;
    return table;
}

const QRegularExpression &aCapo()
{
    // CR LF is tried first, so that pair counts as one break rather than two.
    static const QRegularExpression re(QStringLiteral("\r\n|[\r\n]"));
    return re;
}

// A field of the request on one line: a line break would add recipients or attachments.
QString suUnaRiga(QString campo)
{
    return campo.replace(aCapo(), QStringLiteral(" "));
}

} // namespace

bool ESEGUI_PROGRAMMA_FRATELLO(const QString &nomeFile, const QStringList &altriArgomenti)
{
    const QString programma = PROGRAMMA_FRATELLO(nomeFile);
    if (programma.isEmpty())
        return false;
    // DB_Principale is always the first argument, and the call returns only once the program has
    // ended.
    return ExecANDWait(programma, QStringList{IMPOSTAZIONI.DB_Principale} + altriArgomenti);
}

void IMPOSTA_FILE_PDF(const QString &nomeFile)
{
    pdfFile = nomeFile;
}

QString FILE_PDF_IMPOSTATO()
{
    return pdfFile;
}

QString SCRIVI_RICHIESTA_MAIL(const QString &destinatario, const QString &fileRichiesta,
                              const QStringList &allegati, const QString &oggetto,
                              const QStringList &messaggio)
{
    QStringList righe;
    // Every field passes through suUnaRiga so each stays on its own keyword line. The MAIL line
    // lists the recipient, then the system address, then any fixed recipients, separated by ';'.
    righe << QStringLiteral("FROM :") + suUnaRiga(IMPOSTAZIONI.MAIL_SISTEMA);
    QString mail = QStringLiteral("MAIL :") + suUnaRiga(destinatario) + QLatin1Char(';') +
                   suUnaRiga(IMPOSTAZIONI.MAIL_SISTEMA);
    for (const QString &d : destinatariFissi().value(installazione::codice()))
        mail += QLatin1Char(';') + suUnaRiga(d);
    righe << mail << QStringLiteral("OGGETTO :") + suUnaRiga(oggetto) << QStringLiteral("ALLEGATI :");
    // Empty attachment names are skipped; every other attachment takes its own line between
    // "ALLEGATI :" and "</ALLEGATI>".
    for (const QString &a : allegati)
        if (!a.isEmpty())
            righe << suUnaRiga(a);
    righe << QStringLiteral("</ALLEGATI>") << QStringLiteral("MESSAGGIO :");
    // A message line with breaks of its own becomes several lines, each ending CR LF.
    for (const QString &m : messaggio)
        righe << m.split(aCapo());

    // addresses and the message: never readable by others
    const QByteArray testo =
        codepage::toWindows1252(righe.join(QStringLiteral("\r\n")) + QStringLiteral("\r\n"));
    QString motivo;
    if (!files::writeFile(fileRichiesta, testo, &motivo))
        throw std::runtime_error(
            QStringLiteral("Impossibile creare il file %1: %2").arg(fileRichiesta, motivo).toStdString());
    return fileRichiesta;
}

bool INVIA_PDF_PER_MAIL(const QString &destinatario, const QString &filePdf, const QString &oggetto,
                        const QStringList &messaggio)
{
    // A separator is added only when the folder is non-empty and lacks one; an empty setting
    // leaves a bare relative file name.
    QString cartella = IMPOSTAZIONI.DIR_TRASFERIMENTO;
    if (!cartella.isEmpty() && !cartella.endsWith(QLatin1Char('/')) && !cartella.endsWith(QLatin1Char('\\')))
        cartella += QLatin1Char('/');
    const QString richiesta = cartella + QStringLiteral("DOCUMENTO_") +
                              QDate::currentDate().toString(QStringLiteral("yyyyMMdd")) +
                              QStringLiteral(".TXT");
    // A write failure throws here, before the mailer is started.
    SCRIVI_RICHIESTA_MAIL(destinatario.trimmed(), richiesta, {filePdf}, oggetto, messaggio);
    const bool ok = ESEGUI_PROGRAMMA_FRATELLO(QStringLiteral("ZUP_BATCH_MAIL.exe"));
    // The request is deleted after the pause whether or not the mailer succeeded.
    QThread::msleep(250);
    QFile::remove(richiesta);
    return ok;
}
