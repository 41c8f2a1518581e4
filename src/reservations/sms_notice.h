#pragma once
// The SMS notice of the reservation card: the request file "SPEDIZIONE.SMS" beside the main
// archive, one HTTP GET address for the SMS gateway, handed to the sibling sender ZUP_HTTP.exe.

#include <QString>

namespace db
{
class Database;
}

// The gateway's host and account: settings of the installation, with the built-in account as
// their default.
struct GATEWAY_SMS {
    QString host;
    QString utente;
    QString password;
};
GATEWAY_SMS LEGGI_GATEWAY_SMS();

// The number the notice goes to: the mobile, else the phone, with only its digits (and a
// leading "+"); empty for none or a land line (beginning with "0").
QString NUMERO_SMS(const QString &cellulare, const QString &tel);

// The request line for a number, a sender (the company's name) and the arrived copies.
QString RIGA_SMS(const GATEWAY_SMS &gateway, const QString &ragioneSociale, const QString &numero,
                 int arrivati, int ditta, int zupcod, int alunno);

// The request file's path: "SPEDIZIONE.SMS" in the folder of DB_Principale.
QString FILE_SMS();

// "&Invio SMS" after the confirmation: writes the file anew (owner-only; empty without a
// number) and, with a number and a gateway host, runs the sender. True only when the sender
// ran and exited with 0.
bool INVIA_SMS_PRENOTAZIONE(db::Database &db, int alunno, int arrivati);
