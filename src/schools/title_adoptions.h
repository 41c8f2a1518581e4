#pragma once
// One title's adoptions and reservations: the classes that adopted it, the adoption state cycled
// or removed, every pupil's reservation of it with the totals per state, and the deletion of a
// reservation that is still only booked.

#include "core/records/records.h"
#include "platform/db/database.h"

#include <QDate>
#include <QList>
#include <QString>

// One class that lists the title.
struct RIGA_ADOZIONE {
    int CODSCUO = 0; // the list row
    int CODCLASSE = 0;
    int A = 0;
    int CLASSE = 0;
    QString SEZIONE;
    int MATERIA = 0;
    QString SPECIALIZZA;
    QString TIPO;
    QString NOMINATIVO;
    QString COMUNE;
    QString PROVINCIA;
    // TIPO NOMINATIVO - COMUNE (PROVINCIA)
    QString SScuola() const;
    // CLASSE sez. SEZIONE[ - SPECIALIZZA]
    QString Sclasse() const;
    QString Sstato() const;
    bool operator==(const RIGA_ADOZIONE &) const = default;
};

// The classes (of schools and courses that exist) whose list holds the title.
QList<RIGA_ADOZIONE> CARICA_ADOZIONI_LIBRO(db::Database &db, int libro);

// The state after a double click: 0 -> 1 -> 2 -> 0; any other value stays.
int STATO_ADOZIONE_SUCCESSIVO(int stato);
// Writes the next state of the list row; returns it.
int CAMBIA_STATO_ADOZIONE(db::Database &db, int codiceRiga, int statoAttuale);
// Removes the list row.
void ELIMINA_ADOZIONE(db::Database &db, int codiceRiga);

// One reservation of the title.
struct RIGA_PRENOTAZIONE_LIBRO {
    int CLIENTE = 0;
    QDate DATA_PRENOT;
    QDate DATA_CONSEGNA;
    int STATO = 0;
    double QTA = 0;
    int FLAG_COLIBRI = 0;
    bool PAUSA = false;
    QString Nominativo;
    QString Localita;
    QString TEL;
    QString Sstato;
    bool operator==(const RIGA_PRENOTAZIONE_LIBRO &) const = default;
};

struct PRENOTAZIONI_LIBRO {
    QList<RIGA_PRENOTAZIONE_LIBRO> righe;
    double prenotata = 0;   // state 0
    double ordinata = 0;    // state 1
    double daRitirare = 0;  // state 2
    double ritirata = 0;    // state 3
    double complessiva = 0; // every row
    double inPausa = 0;
    double daCopertinare = 0;
};

// The title's reservations (of the current company with MULTIDITTA "S") by state, then latest
// delivery, latest booking and highest serving number first, with their totals.
PRENOTAZIONI_LIBRO CARICA_PRENOTAZIONI_LIBRO(db::Database &db, int libro);

// The balance label: stock less the copies ready to collect, "OK" when 0; empty (hidden) when
// both are 0.
QString TESTO_SALDO(double giacenza, double daRitirare);

// Deletes the reservation the row shows, when it is still booked (state 0): one row of the
// pupil for the title with the row's dates and copies; false when there is none (a reservation
// in another state, or one that has left state 0 since it was read, is never deleted).
bool ELIMINA_PRENOTAZIONE_PRENOTATA(db::Database &db, const RIGA_PRENOTAZIONE_LIBRO &riga, int libro);

// Used copies on offer (TB_USATO, state 0) of the title.
double QTA_USATO_DISPONIBILE(db::Database &db, int libro);

// The title's stock as the situation shows it on opening: arrived reservations the stock does
// not cover taken back, then the stock recomputed from the article row (with the stored
// quantity given) and free copies handed out. articolo receives the article row.
double RICALCOLA_SITUAZIONE_LIBRO(db::Database &db, SCH_ARTICOLO &articolo, double qtaMemorizzata);
