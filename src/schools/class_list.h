#pragma once
// The class card's data: the class row and its adoption list, loaded whole and saved whole
// (the class, the old list deleted, the list written again) in one transaction.

#include "platform/db/database.h"

#include <QDateTime>
#include <QHash>
#include <QList>
#include <QString>
#include <QVariant>

// One title of a class's list as the card holds it.
struct RIGA_LISTA {
    int CODICE = 0; // 0: added in the card
    int LIBRO = 0;
    int A = 0; // 0 "Adottato", 1 "Posseduto", 2 "Facoltativo"
    QString NOTA;
    QString L_ISBN;
    QString CODBAR_UNITARIO;
    QString DESCR_ARTICOLO; // empty when the title is gone
    QString ST_EDITORE;     // empty when the publisher is gone
    QString ST_MATERIA;
    double PREZZO = 0;
};

struct DATI_CLASSE {
    int CODICE = 0; // 0: a new class
    int SCUOLA = 0;
    int CLASSE = 0;
    QString SEZIONE;
    int MATERIA = 0;
    QDateTime AGG_DATA;
    QString NCAR;
    QVariant NUM_ALUNNI;
};

// The list of a class, adopted titles first, then owned, then optional; a row whose title or
// publisher is missing is kept with empty texts.
QList<RIGA_LISTA> CARICA_LISTA_LIBRI(db::Database &db, int classe);

// Writes the class and its list in one transaction; a new class gets its code. `lette` is the
// list as the card read it (empty: as stored now): rows the card took out are deleted, rows it
// changed are written only where they still hold what was read, added rows get new codes, and
// rows another workstation added meanwhile stay. An empty note is stored as 20 blanks and B as 0.
// `letta` is the class row as the card read it: only the fields changed since are written, only
// where the row still holds what was read (without it the whole row is written by its code).
// A class or row deleted or changed by another workstation since it was read, or a new class's
// school no longer stored: DbError (isConflict()). On a failure nothing is changed and the error
// is thrown.
void SALVA_CLASSE(db::Database &db, DATI_CLASSE &classe, const QList<RIGA_LISTA> &righe,
                  const QList<RIGA_LISTA> &lette = {}, const DATI_CLASSE *letta = nullptr);

// After SALVA_CLASSE refused by another workstation's change: the class and its list as stored
// now, with the card's own changes (letta -> mia, lette -> mie) re-applied; one question (through
// the notifier) where both changed the same field or row, naming the fields by etichette (the
// card's captions by column). Nothing is written.
struct CLASSE_RIAPPLICATA {
    bool trovata = false;      // false: the class is gone, nothing to re-apply on
    DATI_CLASSE classe;        // the card's fields
    QList<RIGA_LISTA> righe;   // the list to show; a row of mine kept where it was deleted there has CODICE 0
    QList<int> daMie;          // for each row, its index in mie, or -1 for a row as stored
    DATI_CLASSE letta;         // the class as stored now
    QList<RIGA_LISTA> lette;   // the list as stored now
    bool tenutaAltrui = false; // the question kept the other workstation's version
};
CLASSE_RIAPPLICATA RIAPPLICA_CLASSE(db::Database &db, const DATI_CLASSE &letta, const DATI_CLASSE &mia,
                                    const QList<RIGA_LISTA> &lette, const QList<RIGA_LISTA> &mie,
                                    const QHash<QString, QString> &etichette = {});
