/*
 * Reads and writes the FTP settings of the linked documents as text values under the client
 * registry key, lists the files linked to an account, and sends them by FTP.
 * InvioDocumentiCollegati keeps a copy of the settings and the file list; avvia runs esegui on a
 * new QThread, which connects, waits, then uploads each file into the remote documents folder.
 * Progress, panel text and log lines are reported only through signals emitted from that worker
 * thread, ending with finito. attendi waits for the thread and deletes it, and the destructor
 * calls it so the worker never outlives the members it reads.
 */
#include "masterdata/ftp_upload.h"

#include "core/base/local_paths.h"

#include "core/base/settings.h"
#include "core/data/temporary_query.h"

#include <QFileInfo>
#include <QThread>

namespace
{

// Remote subfolder every file is sent to, placed under CARTELLA when one is set.
const QString kDocumenti = QStringLiteral("Documenti");

QString leggiTesto(const char *nome)
{
    // v starts invalid, so if LEGGI_REGISTRO leaves it unset the result is an empty string.
    QVariant v;
    LEGGI_REGISTRO(RegKeys::Cliente, QLatin1String(nome), REG_TESTO, v);
    return v.toString();
}

} // namespace

ImpostazioniFtpDocumenti LEGGI_IMPOSTAZIONI_FTP_DOCUMENTI()
{
    ImpostazioniFtpDocumenti i;
    i.HOST = leggiTesto("FTP_DOCUMENTI_HOST").trimmed();
    bool ok = false;
    // A port that is not a number, is zero or is negative falls back to 21; " 2121 " gives 2121
    // after trimming.
    const int porta = leggiTesto("FTP_DOCUMENTI_PORTA").trimmed().toInt(&ok);
    i.PORTA = ok && porta > 0 ? porta : 21;
    // User and password are not trimmed, unlike host and folder, so their spaces are kept.
    i.UTENTE = leggiTesto("FTP_DOCUMENTI_UTENTE");
    i.PASSWORD = leggiTesto("FTP_DOCUMENTI_PASSWORD");
    i.CARTELLA = leggiTesto("FTP_DOCUMENTI_CARTELLA").trimmed();
    return i;
}

void SCRIVI_IMPOSTAZIONI_FTP_DOCUMENTI(const ImpostazioniFtpDocumenti &i)
{
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("FTP_DOCUMENTI_HOST"), REG_TESTO, i.HOST);
    // The port is stored as text, matching how it is read back.
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("FTP_DOCUMENTI_PORTA"), REG_TESTO,
                    QString::number(i.PORTA));
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("FTP_DOCUMENTI_UTENTE"), REG_TESTO, i.UTENTE);
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("FTP_DOCUMENTI_PASSWORD"), REG_TESTO, i.PASSWORD);
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("FTP_DOCUMENTI_CARTELLA"), REG_TESTO, i.CARTELLA);
}

QStringList FILE_COLLEGATI_ANAGRAFICA(int codice)
{
    QStringList file;
    QueryTempo q;
    // Only rows with no article and no document are taken; a failed selection leaves the list
    // empty.
    if (Q_SELEZIONE_CON_VALORI(
            *q, QStringLiteral("TB_DOCUMENTI_COLLEGATI"),
            QStringLiteral("COD_ARTICOLO=0 AND COD_ANAGRAFICA=:CODICE AND COD_DOCUMENTO=0"),
            {{QStringLiteral("CODICE"), codice}}))
        for (q->First(); !q->Eof(); q->Next())
            file << q->FieldByName(QStringLiteral("LINK_DOCUMENTO")).AsString();
    return file;
}

QString NOME_REMOTO_DOCUMENTO(const QString &link)
{
    // Both separators count: "C:\doc\a/b.pdf" gives "b.pdf"; with neither, -1 + 1 = 0 keeps the
    // whole link.
    const int barra = std::max(link.lastIndexOf(QLatin1Char('\\')), link.lastIndexOf(QLatin1Char('/')));
    return link.mid(barra + 1);
}

InvioDocumentiCollegati::InvioDocumentiCollegati(const ImpostazioniFtpDocumenti &impostazioni,
                                                 const QStringList &file, QObject *parent)
    : QObject(parent), m_impostazioni(impostazioni), m_file(file)
{
}

InvioDocumentiCollegati::~InvioDocumentiCollegati()
{
    attendi();
}

void InvioDocumentiCollegati::avvia()
{
    // A second call does nothing while a thread object exists, even a finished one, until attendi
    // clears it.
    if (m_thread)
        return;
    m_thread = QThread::create([this] { esegui(); });
    m_thread->start();
}

bool InvioDocumentiCollegati::inCorso() const
{
    // False before avvia and after attendi, since the pointer is then null.
    return m_thread && m_thread->isRunning();
}

void InvioDocumentiCollegati::attendi()
{
    if (m_thread) {
        // Blocks until esegui returns; the thread is then deleted and the pointer cleared so avvia
        // can start again.
        m_thread->wait();
        delete m_thread;
        m_thread = nullptr;
    }
}

void InvioDocumentiCollegati::esegui()
{
    ftp::Account account;
    account.host = m_impostazioni.HOST;
    account.port = m_impostazioni.PORTA;
    account.user = m_impostazioni.UTENTE;
    account.password = m_impostazioni.PASSWORD;
    ftp::Client client(account);

    // A failed connection emits the error, plus panel 2 text on a refused login, then
    // finito(false) and no file is sent.
    const ftp::Result r = client.connectToHost();
    if (r != ftp::Result::Ok) {
        emit rigaLog(client.errorString());
        if (r == ftp::Result::LoginFailed) {
            emit pannello(2, QStringLiteral("Utente e password errati"));
            emit rigaLog(QStringLiteral("Utente e password errati (FAILED)"));
        }
        emit finito(false, client.errorString());
        return;
    }
    emit pannello(0, QStringLiteral("Sistema CONNESSO"));
    // Panel 2 shows the client's timeout in milliseconds.
    emit pannello(2, QString::number(account.timeoutMs));
    emit progresso(0, 0);
    // Pause of ATTESA_MS on the worker thread before the first file.
    QThread::msleep(ATTESA_MS);

    // CARTELLA "www" gives "www/Documenti"; an empty one gives "Documenti".
    const QString cartella = m_impostazioni.CARTELLA.isEmpty()
                                 ? kDocumenti
                                 : m_impostazioni.CARTELLA + QLatin1Char('/') + kDocumenti;
    if (!m_file.isEmpty())
        emit pannello(1, QStringLiteral("Spedizione File . . . "));
    for (const QString &link : std::as_const(m_file)) {
        const QString remoto = NOME_REMOTO_DOCUMENTO(link);
        QString errore;
        const QString locale = PERCORSO_LOCALE(link, &errore);
        // An empty local path means the link could not be resolved: the reason is logged and the
        // file skipped.
        if (locale.isEmpty()) {
            emit rigaLog(errore);
            emit pannello(1, errore);
            continue;
        }
        if (!QFileInfo::exists(locale)) {
            emit rigaLog(QStringLiteral("File non trovato : ") + link);
            continue;
        }
        // The maximum is set to the file size; avanzamento then forwards the client's byte counts.
        emit progresso(0, QFileInfo(locale).size());
        const auto avanzamento = [this](qint64 inviati, qint64 totale) { emit progresso(inviati, totale); };
        // A failed upload is logged and the loop moves on to the next file.
        if (client.upload(locale, cartella, remoto, avanzamento) != ftp::Result::Ok) {
            emit rigaLog(client.errorString());
            emit pannello(1, client.errorString());
            continue;
        }
        emit pannello(1, QStringLiteral("File : %1 > Spedito (%2)").arg(remoto, link));
        QThread::msleep(PAUSA_MS);
    }
    client.disconnect();
    // Once connected, finito reports true even when some files were skipped or failed.
    emit finito(true, QString());
}
