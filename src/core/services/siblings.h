#pragma once
// Sibling programs of the family (print modules, batch mailer, ...), started with an argument
// list and waited for; the PDF output file; mail request files for the batch mailer.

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

// Runs a sibling with DB_Principale followed by the further arguments; false when it is
// missing or fails.
bool ESEGUI_PROGRAMMA_FRATELLO(const QString &nomeFile, const QStringList &altriArgomenti = {});

// The file the next print to the PDF printer writes (empty: ask nobody, use no file).
void IMPOSTA_FILE_PDF(const QString &nomeFile);
QString FILE_PDF_IMPOSTATO();

// Writes a mail request file (code page 1252, CR LF) and returns its path; throws
// std::runtime_error when it cannot be written.
QString SCRIVI_RICHIESTA_MAIL(const QString &destinatario, const QString &fileRichiesta,
                              const QStringList &allegati, const QString &oggetto,
                              const QStringList &messaggio);

// Steps after the PDF of a document has been printed: the request file, the batch mailer,
// and the request removed 250 ms after it ends. Returns the mailer's outcome.
bool INVIA_PDF_PER_MAIL(const QString &destinatario, const QString &filePdf, const QString &oggetto,
                        const QStringList &messaggio);
