#pragma once
// Desktop shortcuts kept in TB_DESKTOP: the rows of one shortcut share one BOTTONE_CODICE.

#include <QList>
#include <QString>

struct SCH_DESKTOP {
    QString NOME_FORM;
    QString PARAMETRO; // name of a key column
    QString VALORE;    // the key's value as text
    QString ICONA;
};
using ELENCO_DESKTOP = QList<SCH_DESKTOP>;

// The number of TB_DESKTOP rows matching the first shortcut row that has any; 0 when the
// shortcut is not on the desktop.
int CONTA_BOTTONE_DESKTOP(const ELENCO_DESKTOP &scorciatoia);
// Removes the shortcut when it is on the desktop, else adds all its rows under a new code;
// returns 0.
int ALTERNA_BOTTONE_DESKTOP(const ELENCO_DESKTOP &scorciatoia);
