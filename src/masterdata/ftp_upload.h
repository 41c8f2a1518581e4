#pragma once
// The upload of an account's linked files by FTP: the settings of the site, the files linked
// to the account, and the upload itself, which runs on a worker thread and reports through
// signals (status panels, progress, log lines, end).

#include "platform/ftp/ftp_client.h"

#include <QObject>
#include <QStringList>

// The site of the linked files: settings under the installation's "CLIENTE_" key, empty by
// default (the password never reaches a log).
struct ImpostazioniFtpDocumenti {
    QString HOST;
    int PORTA = 21;
    QString UTENTE;
    QString PASSWORD;
    QString CARTELLA; // the site's own folder
};
ImpostazioniFtpDocumenti LEGGI_IMPOSTAZIONI_FTP_DOCUMENTI();
void SCRIVI_IMPOSTAZIONI_FTP_DOCUMENTI(const ImpostazioniFtpDocumenti &impostazioni);

// LINK_DOCUMENTO of the files linked to the account itself (no article, no document).
QStringList FILE_COLLEGATI_ANAGRAFICA(int codice);
// The remote name of a link: what follows its last "\" (or "/").
QString NOME_REMOTO_DOCUMENTO(const QString &link);

class InvioDocumentiCollegati : public QObject
{
    Q_OBJECT
  public:
    InvioDocumentiCollegati(const ImpostazioniFtpDocumenti &impostazioni, const QStringList &file,
                            QObject *parent = nullptr);
    ~InvioDocumentiCollegati() override;

    int ATTESA_MS = 2000; // from the connection to the first file (T_ACQUISIZIONE)
    int PAUSA_MS = 1000;  // after each file sent

    void avvia();
    bool inCorso() const;
    // Waits for the worker to end (tests, closing).
    void attendi();

  signals:
    void pannello(int indice, const QString &testo);
    void progresso(qint64 posizione, qint64 massimo);
    void rigaLog(const QString &testo);
    // connesso: the login succeeded; errore: the client's error when it did not.
    void finito(bool connesso, const QString &errore);

  private:
    void esegui();

    ImpostazioniFtpDocumenti m_impostazioni;
    QStringList m_file;
    class QThread *m_thread = nullptr;
};
