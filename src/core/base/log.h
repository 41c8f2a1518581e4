#pragma once
// Monthly log files: "Log" + year + month + kind, in SENTIERO_LOG (by default the archive file's
// folder, or the log folder beside the settings).

#include <QDateTime>
#include <QString>
#include <QStringList>
#include <functional>

namespace db
{
class DbError;
}

void SCRIVI_LOG(const QString &messaggio, const QString &estensione);
// Several lines of one kind in one write, together in the file, as SCRIVI_LOG writes each.
void SCRIVI_LOG_RIGHE(const QStringList &righe, const QString &estensione = QStringLiteral(".log"));

// The log folder of an installation without SENTIERO_LOG and without an archive file: "log"
// beside the settings file (made readable by its owner only when first used).
QString CARTELLA_LOG_PREDEFINITA();
// The full path of the log file of a kind for a moment (empty when there is no folder).
QString NOME_FILE_LOG(const QString &estensione, const QDateTime &quando);

// Writes a database error shown to the user (messaggio: as shown) as one log line: the window, the
// message, the driver's code and text; never the statement nor values of the data. A value refused
// before it was written is the user's to correct: no line.
void REGISTRA_ERRORE_ARCHIVIO(const db::DbError &errore, const QString &messaggio);
// How REGISTRA_ERRORE_ARCHIVIO names the window where the failure is shown (set by the windows'
// layer; none: no window named).
void IMPOSTA_FINESTRA_ERRORI(std::function<QString()> finestra);
