#pragma once
// The classes of one school: the list with its course names, the copy of a class's adoption
// list onto another class, a pupil's change of class, the deletion of a class, a title added
// to several classes, and the booking totals per class. Each write is one transaction.

#include "platform/db/database.h"

#include <QDateTime>
#include <QList>
#include <QString>
#include <QVariant>

// One class as the classes form lists it.
struct RIGA_CLASSE {
    int CODICE = 0;
    QDateTime AGG_DATA;
    int CLASSE = 0;
    QString SEZIONE;
    QString INDIRIZZO; // the course name
    int FLAG_IMPORTA = 0;
    QVariant NUM_ALUNNI;
    // "N" for a class that came from an import, else empty.
    QString StFlag() const { return FLAG_IMPORTA == 1 ? QStringLiteral("N") : QString(); }
    // CLASSE, then a blank and SEZIONE when there is one.
    QString Descrizione() const;
};

// The classes of a school whose course exists, by year and section.
QList<RIGA_CLASSE> CARICA_ELENCO_CLASSI(db::Database &db, int scuola);

enum class EsitoCopiaLista {
    Copiata,             // the target's list replaced by the source's
    OrigineVuota,        // the source has no list: nothing changed
    DestinazioneAssente, // no class has the target code: nothing changed
    StessaClasse,        // the target is the source: nothing changed
};

// Replaces the target class's list with the titles of the source's (adoption state kept, note
// not copied, new codes), in one transaction. The result says what was done; database errors
// are thrown after the rollback.
EsitoCopiaLista COPIA_LISTA_CLASSE(db::Database &db, int origine, int destinazione);

// Moves a pupil to another class, in one transaction: the pupil's RIF_LISTA becomes the new
// class; the pupil's reservations on the old list of titles the new list holds move to it; the
// others on the old list become extra-list (RIF_LISTA 0). The last step's failure is logged
// and passed over; any other failure is thrown after the rollback.
void CAMBIA_CLASSE_ALUNNO(db::Database &db, int alunno, int nuova, int vecchia);

enum class EsitoEliminaClasse { Eliminata, InUso, Assente };

// Deletes a class and its list in one transaction, the class's row locked first; refuses (InUso,
// nothing changed) a class that reservations or pupils still refer to, and finds nothing to
// delete (Assente) when the class is gone. Database errors are thrown after the rollback.
EsitoEliminaClasse ELIMINA_CLASSE(db::Database &db, int classe);

// Adds the title, adopted, to each class that does not list it yet, in one transaction, each
// class's row locked; returns the rows added, or kClasseAssente (nothing added) when one of the
// classes is gone.
inline constexpr int kClasseAssente = -1;
int ASSEGNA_LIBRO_CLASSI(db::Database &db, int libro, const QList<int> &classi);

// The percentage column of the totals: pupils x 100 / expected (100 when none expected), with
// two decimals and "%", left-padded with blanks to 6 characters; empty for 0.
double PERCENTUALE_PRENOTATI(double alunni, int previsti);
QString TESTO_PERCENTUALE(double percentuale);
