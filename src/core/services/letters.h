#pragma once
// Letters merged from a Word template: every "%%COLUMN%%" of the template's text takes the
// value of that column of the query's row; one new document per row, opened with the
// desktop's word processor.

#include "platform/db/dataset.h"

#include <QString>
#include <QStringList>
#include <functional>

// One placeholder found in the text: its column name, the position of its first "%" and its
// whole length with both markers (0: no further placeholder).
struct TStringa {
    QString NOME;
    int INIZIO = 0;
    int LUNGHEZZA = 0;
};

// The first placeholder from position da on.
TStringa TROVA_SEGNAPOSTO(const QString &testo, int da);

// Merges the template once for every row of the open query, from the first; columns whose
// names occur in campiData are shown as dates. Each letter is written to a new file in the
// letters folder and opened (SERVIZI().apriLettera); the template is never changed. Returns the letters
// written. A template that cannot be read stops with "Impossibile aprire il file <file>", or with
// MESSAGGIO_MODELLO_NON_DOCX when it is another format's file (a .doc, .odt or .rtf).
inline const QString MESSAGGIO_MODELLO_NON_DOCX =
    QStringLiteral("Il modello %1 non è in formato .docx: le lettere si preparano solo da modelli Word .docx "
                   "(i modelli .doc e .odt vanno salvati come .docx).");
QStringList STAMPA_LETTERA_WORD(const QString &modello, db::DataSet &query, const QString &campiData);

// The folder the letters are written to (a folder of the system's temporary files).
QString CARTELLA_LETTERE();
