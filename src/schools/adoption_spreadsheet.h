#pragma once
// Adoption lists published as spreadsheets (one row per title adopted by one class) loaded
// into a school: titles, publishers, subjects, volumes, courses and classes found or created,
// the list rows added or updated, in one transaction.

#include "platform/db/database.h"
#include "platform/spreadsheet/sheet_reader.h"

#include <QDate>
#include <QString>

struct ESITO_IMPORTA_FOGLIO {
    bool eseguita = false;
    QString messaggio; // why nothing was written
    int nuoviLibri = 0;
    int righe = 0;
};

// The columns the import reads, by name.
QStringList COLONNE_FOGLIO_ADOZIONI();

// State A of a list row: 0 adopted, 1 owned ("DA ACQUISTARE" "No"), 2 optional ("CONSIGLIATO" "Si").
int STATO_RIGA_FOGLIO(const QString &daAcquistare, const QString &consigliato);
// "[X] " + ("Nuova Adozione : " when NUOVA is "Si") + the first-adoption year, cut to 20.
QString NOTA_RIGA_FOGLIO(const QString &nuova, const QString &annoPrimaAdozione);

// Imports every row of the sheet into the school. On a refusal (no school or one no longer stored,
// a missing column, a class that is not an integer, a price that is not a number) nothing is
// written.
ESITO_IMPORTA_FOGLIO IMPORTA_FOGLIO_ADOZIONI(db::Database &db, int scuola, const spreadsheet::Sheet &foglio,
                                             const QDate &oggi = QDate::currentDate());
