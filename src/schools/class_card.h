#pragma once
// The class card's logic: the class row and its look-ups, the used copies of a title, the
// search for titles to add to the list (with the external catalogue when nothing is found) and
// the placeholder pupils that reserve every adopted title.

#include "platform/db/database.h"
#include "schools/class_list.h"

#include <QList>
#include <QPair>
#include <QString>
#include <QVariant>

// The class row; false when there is none.
bool CARICA_CLASSE(db::Database &db, int codice, DATI_CLASSE &classe);
// The school's name (NOMINATIVO); empty when there is none.
QString NOME_SCUOLA_CLASSE(db::Database &db, int scuola);

using VOCI_CODICE = QList<QPair<int, QString>>;
// The courses, by name.
VOCI_CODICE ELENCO_SPECIALIZZAZIONI(db::Database &db);
// The schools, by name.
VOCI_CODICE ELENCO_SCUOLE_CLASSE(db::Database &db);

// Used copies of the title still for sale (TB_USATO, state 0).
double USATO_DISPONIBILE(db::Database &db, int libro);

// --- Search --------------------------------------------------------------------------------

// The search boxes of the card; a box takes part only when it is not empty.
struct CAMPI_RICERCA_CLASSE {
    QString CB;      // barcode, anywhere
    QString ISBN;    // 9 characters: start of L_ISBN; 13: the barcode; other: L_ISBN
    QString CODVESP; // external catalogue code, anywhere
    QString AUTORE;
    QString CODINTERNO;
    QString TITOLO;
    int NUOVO_TITOLO = 0; // a title just created: the only condition when no box is filled
};

struct RIGA_RICERCA_CLASSE {
    int CODICE = 0;
    QString TITOLO;
    QString AUTORE;
    QString ST_EDITORE;
    QString ST_MATERIA;
    QString L_ISBN;
    QString CODBAR_UNITARIO;
    QString L_CODVESP;
    QString COD_INTERNO;
    QVariant L_VOLUME;
    double PREZZO = 0;
    QString DESCR_ARTICOLO; // title, ", " author, " vol. " volume
};

// One search on the catalogue (titles with their publisher and subcategory rows), by
// publisher, title and volume. Typed text matches only itself.
QList<RIGA_RICERCA_CLASSE> CERCA_ARTICOLI_CLASSE(const CAMPI_RICERCA_CLASSE &campi);

// The search of "&Ricerca Articolo": when nothing is found, the external catalogue is asked
// once (a title found there is searched by its catalogue code, the ISBN, internal-code and
// title boxes emptied), then, when an ISBN was typed, its on-line card once. The boxes are
// left as the search used them; the barcode box and the new title are forgotten once rows are
// found.
QList<RIGA_RICERCA_CLASSE> ESEGUI_RICERCA_CLASSE(CAMPI_RICERCA_CLASSE &campi);

// --- Placeholder pupils --------------------------------------------------------------------

// Pupils booked on the list: one per pupil and reservation date.
int CONTA_ALUNNI_LISTA(db::Database &db, int classe);

struct ESITO_DISTRIBUZIONE {
    bool eseguita = false; // false: the class already has its pupils, nothing written
    bool assente = false;  // the class is no longer stored: nothing written
    int alunni = 0;        // placeholder pupils served (new or reused)
    int creati = 0;        // of which new accounts
    int nonInserite = 0;   // reservations that failed, logged and skipped
};

// Fills the class up to its NUM_ALUNNI with placeholder pupils ("<k>.<school>", "<class>.<section>",
// k from the pupils already booked), reusing an account of that name, each reserving every
// title of libriAdottati once. One transaction; a failing reservation is logged and skipped.
ESITO_DISTRIBUZIONE DISTRIBUISCI_ALUNNI(db::Database &db, int classe, const QString &nomeScuola,
                                        const QList<int> &libriAdottati);
