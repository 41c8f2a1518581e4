#pragma once
// Programs started with an argument list and waited for, and where the family's sibling
// programs are found.

#include <QString>
#include <QStringList>

// The error left by the last sibling run: its exit code plus 8192 when it was not 0.
extern int ULTIMO_ERRORE_PROGRAMMA;

// Starts a program and waits for it to end; logs the command to the ".lex" log first.
// True only when it started, ended normally and returned 0.
bool ExecANDWait(const QString &programma, const QStringList &argomenti);

// The folder part of a path, up to and including its last "\" or "/" (empty when none).
QString ESTRAI_CARTELLA(const QString &percorso);

// The file of a sibling program in the folder of DB_Secondario (looked up as named, without
// ".exe", then ignoring case); empty when it is not there, and the command is then not offered.
QString PROGRAMMA_FRATELLO(const QString &nomeFile);
