#pragma once
// Adoption lists exchanged between installations as XML files, one file per class: the
// export writes a class with its school, course and list; the import finds or creates the
// school, course, class and titles and replaces the class's list, in one transaction.

#include "platform/db/database.h"

#include <QString>
#include <QStringList>

// <folder>/<year in 4 digits><class code in 4 digits>.XML (more digits are written whole);
// an empty folder is the home folder.
QString NOME_FILE_CLASSE_XML(const QString &cartella, int anno, int classe);

// Writes the class's file (overwriting one of that name); empty when the class does not exist.
// Throws XMLError when the file cannot be written.
QString ESPORTA_CLASSE_XML(db::Database &db, int classe, const QString &cartella, int anno);

struct ESITO_IMPORTA_XML {
    bool importata = false; // written and the file deleted
    QString messaggio;      // why nothing was written (empty: a file without ministry code)
    double msLettura = 0;   // reading and parsing time
    int scuola = 0;
    int classe = 0;
    int titoliCreati = 0;
};

// Imports one class file; on any refusal nothing is written and the file stays.
// Database errors reach the caller (rolled back).
ESITO_IMPORTA_XML IMPORTA_CLASSE_XML_FILE(db::Database &db, const QString &file);

constexpr qint64 MAX_BYTE_XML = 10LL * 1024 * 1024;
