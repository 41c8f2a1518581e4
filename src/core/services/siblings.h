#pragma once
// Sibling programs of the family (print modules, batch mailer, ...), started with an argument
// list and waited for; the PDF output file; mail request files for the batch mailer.

#include "core/base/programs.h"

#include <QString>
#include <QStringList>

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
