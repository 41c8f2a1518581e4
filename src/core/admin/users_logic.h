#pragma once
// The users of TB_UTENTI as the users window edits them. A user with full rights
// (TIPO_PERMESSO 1) or admin adds, renames, deletes users and sets their rights and passwords;
// any other user only sets his own password. Passwords are stored as hashes and never shown.

#include "platform/db/dataset.h"

#include <QObject>
#include <QString>
#include <stdexcept>

// An edit the rules refuse; the message is for the user.
class ErroreUtenti : public std::runtime_error
{
  public:
    explicit ErroreUtenti(const QString &messaggio)
        : std::runtime_error(messaggio.toStdString()), m_messaggio(messaggio)
    {
    }
    QString messaggio() const { return m_messaggio; }

  private:
    QString m_messaggio;
};

class ElencoUtenti : public QObject
{
    Q_OBJECT
  public:
    explicit ElencoUtenti(QObject *parent = nullptr);

    // The live users query; calculated field ST_PASSWORD shows "********" for a set password.
    db::Query Q_UTENTI;

    // Opens the users: every row for admin, every row but admin's for anyone else.
    void APRI();
    // The password column the window shows as set: PPASSWORD for installations 1006 and 1068.
    // A password set here is written into both PASSWORD and PPASSWORD, the columns the login
    // compares on the archive file and the direct access, and through the ODBC source.
    static QString COLONNA_PASSWORD();
    // The logged-in user may edit other users and their rights.
    bool GESTIONE_CONSENTITA() const { return m_gestione; }
    // The current row is the logged-in user's own.
    bool RIGA_PROPRIA();

    // A new user without rights, with its password.
    void NUOVO_UTENTE(const QString &utente, const QString &password);
    // The password of the current row.
    void IMPOSTA_PASSWORD(const QString &password);
    void ELIMINA_UTENTE();
    // The current row's user becomes the user the next login proposes; returns it.
    QString SCEGLI_UTENTE_LOGIN();

  private:
    void controllaScrittura(db::DataSet &ds);
    bool m_gestione = false;
    bool m_soloPassword = false; // an allowed password change is being posted
    QString m_nomeRiga;          // the current row's name as read
};

// The label under the grid: "Utente corrente : " + the logged-in user.
QString TESTO_UTENTE_CORRENTE();
