#pragma once
// Reassignment of an arrived copy: the title's waiting and arrived reservations that the window
// lists, and the figures of the title stock pop-up.

#include <QDate>
#include <QString>
#include <QVector>

namespace db
{
class Database;
}

struct RIGA_RIASSEGNAMENTO {
    int CLIENTE = 0;
    QDate DATA_PRENOT;
    QString COD_INTERNO;
    QString COGNOME, NOME;
    int STATO = 0;
    int LIBRO = 0;
    int RIF_LISTA = 0;
    QString St_Stato;      // the state label
    QString ST_NOMINATIVO; // COGNOME + " " + NOME
    QString St_Classe;     // "Extra Lista", or school and class
};

// "DESCRIZIONE LINEA" of the title.
QString DESCRIVI_TITOLO_RIASSEGNAMENTO(db::Database &db, int libro);

// The title's reservations in state 0 or 2 (without the giver when only the giver is set),
// newest first in automatic mode, oldest first otherwise.
QVector<RIGA_RIASSEGNAMENTO> PRENOTAZIONI_RIASSEGNABILI(db::Database &db, int libro, int cedente,
                                                        int ricevente, bool automatico);

// The class text of a reservation's list reference.
QString CLASSE_RIASSEGNAMENTO(db::Database &db, int rifLista);

// Automatic mode: the first arrived row gives its copy at once. True when it did.
bool RIASSEGNA_AUTOMATICO(db::Database &db, int libro, int &cedente, int ricevente,
                          const QVector<RIGA_RIASSEGNAMENTO> &righe);

// The title stock pop-up's figures (the stock recomputed and stored by the engine).
struct STATO_TITOLO {
    double giacenza = 0;
    double prenotato = 0; // held for pupils
    double disponibile = 0;
    double inOrdine = 0;
};
STATO_TITOLO CALCOLA_STATO_TITOLO(db::Database &db, int libro);

// The state of the pupil's reservation of the title; -1 when there is none.
int STATO_PRENOTAZIONE_ALUNNO(db::Database &db, int alunno, int libro);
