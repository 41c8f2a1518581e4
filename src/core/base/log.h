#pragma once
// Monthly log files: "Log" + year + month + kind, in SENTIERO_LOG (by default the archive file's
// folder, or the log folder beside the settings).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

void SCRIVI_LOG(const QString &messaggio, const QString &estensione);
// Several lines of one kind in one write, together in the file, as SCRIVI_LOG writes each.
void SCRIVI_LOG_RIGHE(const QStringList &righe, const QString &estensione = QStringLiteral(".log"));

// The log folder of an installation without SENTIERO_LOG and without an archive file: "log"
// beside the settings file (made readable by its owner only when first used).
QString CARTELLA_LOG_PREDEFINITA();
// The full path of the log file of a kind for a moment (empty when there is no folder).
QString NOME_FILE_LOG(const QString &estensione, const QDateTime &quando);
