#pragma once
// Programs started with an argument list and waited for, and where the family's sibling
// programs are found.

#include "core/base/local_paths.h"

#include <QString>
#include <QStringList>

// The error left by the last sibling run: its exit code plus 8192 when it was not 0.
extern int ULTIMO_ERRORE_PROGRAMMA;

// Starts a program and waits for it to end; logs the command to the ".lex" log first.
// True only when it started, ended normally and returned 0.
bool ExecANDWait(const QString &programma, const QStringList &argomenti);

// The file of a sibling program in the folder of DB_Secondario (looked up as named, without
// ".exe", then ignoring case); empty when it is not there, and the command is then not offered.
QString PROGRAMMA_FRATELLO(const QString &nomeFile);

// Writes a look-up request (barcode:installation) to the log of its kind, ".iss" for the books or
// ".isv" for the other titles, then runs the control program ZUP_CONTROLLO of the sibling folder
// on that log, when it is there.
void RICHIESTA_AL_CONTROLLO(const QString &richiesta, const QString &estensione);
