#pragma once
// The reservation card of one pupil without its window: the grid's rows (one per title of the
// class list and per title booked outside it), the commands that change them, the totals, the
// delivery by barcode and the save, which writes every change in one transaction.

#include "core/records/records.h"
#include "reservations/engine.h"
#include "reservations/receipt_file.h"

#include <QDate>
#include <QString>
#include <QVector>

// One row of the card's grid; the comments name the grid column each field shows.
struct RIGA_SCHEDA_PRENOTAZIONE {
    int LIBRO = 0;          // 0
    QString TITOLO;         // 1
    QString EDITORE;        // 2
    double QTA = 0;         // 3: booked
    QString QTA_RIT;        // 4: collected, as shown (empty counts as 0)
    double QTA_D = 0;       // 5: still to deliver; 1 on a row marked for removal
    QString STATO;          // 6: "P", "O", "PR", "TR"
    int TIPO = 0;           // 7: adoption kind, 3 outside the list
    double PREZZO = 0;      // 8
    int RIF_LISTA = 0;      // 9: 0 outside the list
    QString NOTA;           // 10
    QString COMUNE;         // 11: the sections adopting the title, when two or more
    double CONSEGNATI = 0;  // 12: delivered now
    QString MATERIA;        // 13
    double GIACENZA = 0;    // 14: shown when above 0
    QString COPERTINA;      // 15: "X" to cover, "C" covered
    double USATI = 0;       // 16: used copies available
    int SEZIONI = 0;        // how many sections of the school adopt the title
    bool esistente = false; // the pupil has a stored reservation of the title
    // The stored reservation as the card last read it: the save writes over it only while it
    // still holds these.
    double QTA_LETTA = 0, QTA_RIT_LETTA = 0;
    int STATO_LETTO = 0, COLIBRI_LETTO = 0;
    QString CODBAR_UNITARIO;

    bool prenotata() const { return QTA != 0; }
    bool daRimuovere() const { return QTA == 0 && QTA_D == 1; }
    double ritirati() const { return QTA_RIT.isEmpty() ? 0 : QTA_RIT.toDouble(); }
    bool operator==(const RIGA_SCHEDA_PRENOTAZIONE &) const = default;
};

// The figures of the "TOTALI" window.
struct TOTALI_PRENOTAZIONE {
    double prenotatoQta = 0, prenotatoImporto = 0;       // "Totale PRENOTATO :"  (T)
    double consegnaQta = 0, consegnaImporto = 0;         // "Importo CONSEGNA :"  (D)
    double ritiratoQta = 0, ritiratoImporto = 0;         // "Importo RITIRATO :"  (R)
    double consegnabileQta = 0, consegnabileImporto = 0; // "Importo CONSEGNABILE :"
    double saldoListaQta = 0, saldoListaImporto = 0;     // "Saldo LISTA :"
    double accontoResiduo = 0;                           // "Acconto a SALDO :"
    double saldo = 0;                                    // "SALDO :", never below 0
};

// What F7 does on a row.
enum class ESITO_CONSEGNA { Consegnata, DaConfermareAnnullo, Nulla };

class SchedaPrenotazione
{
  public:
    // Public fields of the card.
    int ALUNNO = 0;
    int CLASSE = 0;
    bool NUOVA = false;
    bool SALVATA = false;

    // The pupil's row as read at opening (and changed on the card).
    QString COGNOME, NOME, TEL, CELLULARE;
    double SCU_ACCONTO_L = 0;
    int FLAG_COLIBRI = 0;
    int FLAG_PAUSA_ORDINI = 0;
    QDate DATA;
    // The school, class year, course and section of CLASSE.
    int SCUOLA = 0, ANNO = 0, CORSO = 0;
    QString SEZIONE;

    QVector<RIGA_SCHEDA_PRENOTAZIONE> righe;
    // Deposit rows (SCUO_ACCONTI) of the pupil: their number and the sum of IMPORTO.
    int acconti = 0;
    double importiScalati = 0;

    // The opening: the pupil, the reservations, the class list with the engine's stock
    // recomputation, the extra-list rows. gestioneUsato: used-book management is on.
    void APRI(db::Database &db, bool gestioneUsato);
    // The rows of one title.
    QList<int> righeDelLibro(int libro) const;

    void prenota(int riga);                // F5
    void prenotaAdottati();                // F4
    void prenotaComuni();                  // F2
    void togli(int riga);                  // F6 (after the confirmation on an existing card)
    ESITO_CONSEGNA consegna(int riga);     // F7
    void annullaConsegna(int riga);        // F7 on "TR", confirmed
    void consegnaTutti();                  // Ctrl+C
    void alternaCopertina(int riga);       // double click
    void copertinaTutti(bool copertinare); // "Copertinare Tutti :"
    void riassegnata(int riga);            // F11 reported a reassignment
    // "&Aggiunta titoli extra lista": the row of the title (existing or new).
    int aggiungiExtraLista(db::Database &db, int libro);

    // Delivery by barcode; messages go to the notifier. True when the code named an article.
    bool CONSEGNA_CODICE_A_BARRE(db::Database &db, const QString &codice, bool gestioneUsato);

    TOTALI_PRENOTAZIONE totali() const;
    // The rows delivered now, as the till receipt takes them.
    QVector<VoceScontrino> Elenco_Carico() const;

    // Reads the pupil's deposit rows again.
    void leggiAcconti(db::Database &db);
    // Reads again what the pupil's stored reservations hold (of one title, or all with 0): what
    // the save expects to find. With `mostra` the rows show it too (the opening's repair by the
    // engine may have changed them since they were first read).
    void leggiMemorizzate(db::Database &db, int libro = 0, bool mostra = false);

    // The save: every database write in one transaction (rolled back whole on failure), then,
    // for an existing card with copies delivered now, "SCONTRINO.txt". A second call writes
    // nothing. Database and file errors pass to the caller; a row another workstation changed,
    // added or deleted since the card read it, or the pupil deleted, refuses the save whole
    // (DbError::isConflict).
    void SALVA(db::Database &db);
};

// "Scala Acconto": the proposal of the deposit to take.
double PROPOSTA_ACCONTO(double accontoIniziale, const TOTALI_PRENOTAZIONE &t);

// The deposit window's button: records the delivery amount as a deduction (a SCUO_ACCONTI row,
// FLAG 1, today); SCU_ACCONTO_L keeps the deposit as paid.
void SCALA_ACCONTO(db::Database &db, int alunno, double importo);

// One deposit row as the "Acconti" grid edits it; CODICE 0 is a new row.
struct RIGA_ACCONTO {
    int CODICE = 0;
    QDate DATA_VERSAMENTO;
    double IMPORTO = 0;
    int FLAG = 0;
    bool operator==(const RIGA_ACCONTO &) const = default;
};
QVector<RIGA_ACCONTO> LEGGI_ACCONTI(db::Database &db, int alunno);
// Inserts (a new code from GENERA_CODICE, again on a duplicate key) or updates one row. A new row
// goes only under a pupil still stored (read under its lock); a row updated must still be the
// pupil's and, given letta (the row as read), hold what was read. Otherwise nothing is written
// and DbError (isConflict()) is thrown.
int SALVA_ACCONTO(db::Database &db, int alunno, const RIGA_ACCONTO &riga,
                  const RIGA_ACCONTO *letta = nullptr);
// Deletes the pupil's row as it was read (letta); false, nothing deleted, when it is gone or
// changed since.
bool ELIMINA_ACCONTO(db::Database &db, int alunno, const RIGA_ACCONTO &letta);
// Whether the pupil's account is still stored.
bool ALUNNO_PRESENTE(db::Database &db, int alunno);

// "Cambio sezione": the other sections of the class's school and year.
struct SEZIONE_ALTERNATIVA {
    int CODICE = 0;
    QString testo; // SEZIONE, then ", " + the course when it has one
};
QVector<SEZIONE_ALTERNATIVA> SEZIONI_ALTERNATIVE(db::Database &db, int classe);
// Moves the pupil's reservations from the old class to the new one, in one transaction.
void CAMBIA_SEZIONE_PRENOTAZIONI(db::Database &db, int alunno, int vecchia, int nuova);

// The pupil's barcode digits: company to 2, installation to 5, pupil to 5 digits; empty when
// a part is longer than its field.
QString CODICE_BARRE_ALUNNO(int ditta, int zupcod, int alunno);

// True when the pupil has at least one reservation (the card opens as an existing one).
bool ALUNNO_HA_PRENOTAZIONI(db::Database &db, int alunno);
