#pragma once
// Built-in credentials kept as settings: each is read from the registry and, when missing,
// written there with its default, so an installation can change it.

#include <QString>

namespace credenziali
{

// Default password of the built-in user "admin": the setting PASSWORD_ADMIN under "GENERALE"
// when the user has written one, else "admin". Never written to the settings; used only to
// make the user "admin" in an archive that has none.
QString passwordAdmin();

// The MariaDB server reached directly (TIPO_DATABASE 2).
struct ServerDiretto {
    QString host;
    int port = 3306;
    QString database;
    QString utente;
    QString password;
};
ServerDiretto serverDiretto();
// Writes the direct server's settings (MYSQL_SERVER, MYSQL_PORTA, MYSQL_DATABASE, MYSQL_UTENTE
// and, when conPassword, MYSQL_PASSWORD) under the installation's key.
void scriviServerDiretto(const ServerDiretto &s, bool conPassword);

// The automatic login: the user name of installation 1106 and the password of 1106 and 1111.
QString utenteAutomatico();
QString passwordAutomatica();

} // namespace credenziali
