#pragma once
// Monthly log files: "Log" + year + month + kind, in SENTIERO_LOG.

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

void SCRIVI_LOG(const QString &messaggio, const QString &estensione);
// Several lines of one kind in one write, together in the file, as SCRIVI_LOG writes each.
void SCRIVI_LOG_RIGHE(const QStringList &righe, const QString &estensione = QStringLiteral(".log"));

// The full path of the log file of a kind for a moment (empty when there is no folder).
QString NOME_FILE_LOG(const QString &estensione, const QDateTime &quando);
