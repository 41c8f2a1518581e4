#pragma once
// The school register: the search of the school list, one school's card data (read, saved,
// deleted), and the sibling programs that print the pupil lists of a school.

#include "platform/db/database.h"

#include <QHash>
#include <QList>
#include <QString>
#include <QStringList>
#include <QVariantMap>

// What the school list's search boxes hold; empty texts and type 0 add no condition.
struct CRITERI_SCUOLE {
    QString NOMINATIVO;
    QString COMUNE;
    QString COD_MINISTERIALE;
    int COD_TIPO = 0;
    // A school to show alone (with a class to select, the school is still the one shown).
    int CODICE_SCUOLA = 0;
    int CODICE_CLASSE = 0;
};

struct RIGA_SCUOLA {
    int CODICE = 0;
    QString S_TIPO; // the school type's name, empty when the type is gone
    QString NOMINATIVO;
    QString COMUNE;
    QString PROVINCIA;
    QString TEL;
};

// Schools with CODICE above 0 whose name, town and ministry code contain the texts (matched
// literally, ignoring case) and of the type, by name; with a school or class code set, that
// school alone.
QList<RIGA_SCUOLA> CERCA_SCUOLE(db::Database &db, const CRITERI_SCUOLE &criteri);

// One school as its card edits it.
struct DATI_SCUOLA {
    int CODICE = 0; // 0: a new school
    QString NOMINATIVO;
    QString INDIRIZZO;
    QString N_CIV;
    QString COMUNE;
    QString PROVINCIA;
    QString CAP;
    QString TEL;
    QString FAX;
    QString COD_MINISTERIALE;
    QString COD_RIF_ISTITUTO;
    int COD_TIPO = 0;
};

// False when there is no such school. letti: the row's columns as stored (Null as Null).
bool CARICA_SCUOLA(db::Database &db, int codice, DATI_SCUOLA &scuola, QVariantMap *letti = nullptr);
// Writes the school; a new one gets its code (a fresh one again when another workstation took
// it in between). An existing one with letti (as CARICA_SCUOLA read it): only the fields changed
// since, only where the row still holds what was read, else DbError (isConflict()) and nothing
// written. Database errors are thrown.
void SALVA_SCUOLA(db::Database &db, DATI_SCUOLA &scuola, const QVariantMap *letti = nullptr);
// After a save refused by another workstation's change: the school as stored now (letta and
// letti become it) with the fields changed here (letta -> mia) put back on it (unita), one
// question where both changed a field; false when the school is gone. Nothing is written.
// tenutaAltrui: set when the question kept the other workstation's version. The question names
// the fields by etichette (the card's captions by column).
bool RIAPPLICA_SCUOLA(db::Database &db, DATI_SCUOLA &letta, const DATI_SCUOLA &mia, DATI_SCUOLA &unita,
                      QVariantMap &letti, bool *tenutaAltrui = nullptr,
                      const QHash<QString, QString> &etichette = {});
enum class EsitoEliminaScuola { Eliminata, ConClassi, Assente };
// Deletes a school that has no classes, its row locked first; a school with classes is kept
// (ConClassi); a school no longer stored leaves nothing to delete (Assente).
EsitoEliminaScuola ELIMINA_SCUOLA(db::Database &db, int codice);

// One entry of "&Elenchi ALUNNI": a sibling program and its text.
struct STAMPA_ALUNNI {
    QString programma; // file name in the folder of DB_Secondario
    QString voce;
};
// The entries whose program is there, in their fixed order.
QList<STAMPA_ALUNNI> STAMPE_ALUNNI_DISPONIBILI();
// The classes of a school in the order their lists are printed (year, section, course).
QList<int> CLASSI_DA_STAMPARE(db::Database &db, int scuola);
