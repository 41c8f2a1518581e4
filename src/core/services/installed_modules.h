#pragma once
// The optional sibling programs installed in the folder of DB_Secondario, listed with the
// date of their file (the about box and the main window show the list).

#include <QString>
#include <QStringList>

// Appends one line "- ATTIVO : <description>(Agg. <date> : <file> )" per installed module,
// in the order of the modules' table; a missing module leaves no line.
void ELENCA_MODULI_ATTIVI(QStringList &elenco);

// The folder of the sibling programs and of the updater's signal file: the folder of
// DB_Secondario.
QString CARTELLA_PROGRAMMI();
