#pragma once
// The reservation desk without its window: the pupil search (name, card barcode, serving
// number), the reservation situation of each pupil found, the current pupil's summary and
// deposits, new pupils, the pause of a pupil's orders, the company move, the earlier school
// years read from the yearly archives (cached per pupil and year), the paused pupils and the
// reservations waiting at the counter.

#include <QDate>
#include <QDateTime>
#include <QString>
#include <QStringList>
#include <QVector>

namespace db
{
class Database;
}

struct CRITERI_PRENOTANTI {
    QString COGNOME;
    QString NOME;
    QString BARCODE;         // the pupil's card barcode (or the bare pupil code)
    QString CODICE_SERVIZIO; // the serving number
    bool SOLO_PAUSA = false;
    QString ORDINAMENTO; // "COD_INTERNO" or "COGNOME, NOME" (any other value: the latter)
};

struct RIGA_PRENOTANTE {
    int CODICE = 0;
    QString COD_INTERNO;
    QString COGNOME;
    QString NOME;
    QString TEL;
    int FLAG_COLIBRI = 0;
    int FLAG_PAUSA_ORDINI = 0;
    int RIF_LISTA = 0;
    bool ANNULLATO = false;
    int COD_DITTA = 0; // of the pupil's reservations, 0 when none
    // Reservation situation (rows, not copies).
    bool Situazione = false; // everything delivered
    bool News = false;       // copies to collect
    int QtaNews = 0;
    int QtaOrdine = 0;

    QString Nominativo() const { return COGNOME + QLatin1Char(' ') + NOME; }
};

// The pupil code carried by a card barcode: a text longer than 11 characters loses its first 7
// and its last one; -1 when what is left is not a number.
qint64 CODICE_DA_BARCODE(const QString &barcode);
// The list order as stored, kept only when it is one of the two orders of the list.
QString ORDINAMENTO_PRENOTANTI(const QString &memorizzato);

// The search: the first attempt, then (multi-company) the pupils without reservations.
QVector<RIGA_PRENOTANTE> CERCA_PRENOTANTI(db::Database &db, const CRITERI_PRENOTANTI &criteri);

// The current pupil's reservations grouped by class (the first group is shown).
struct RIEPILOGO_PRENOTANTE {
    bool presente = false;
    int RIF_LISTA = 0;
    double S_PREZZO = 0;
    double TOT_QTA = 0;
    QDate DPRENOT;
};
RIEPILOGO_PRENOTANTE RIEPILOGO_PRENOTAZIONI(db::Database &db, int alunno);

// One SCUO_ACCONTI row of the pupil; CODICE 0 is a row not stored yet.
struct ACCONTO_PRENOTANTE {
    int CODICE = 0;
    QDate DATA_VERSAMENTO;
    double IMPORTO = 0;
    int FLAG = 0;
};
// The pupil's deposit rows, newest first.
QVector<ACCONTO_PRENOTANTE> ACCONTI_PRENOTANTE(db::Database &db, int alunno);
// A deposit row as typed: the date as dd/MM/yyyy, the amount with a comma or a point. Fills the
// row and answers an empty text, or answers the Italian message of what is wrong.
QString LEGGI_ACCONTO_DIGITATO(const QString &data, const QString &importo, ACCONTO_PRENOTANTE &acconto);
// Stores the rows (CODICE 0: inserted with a new code, given back in the row); one transaction.
// A pupil or a row deleted meanwhile: nothing written, DbError (isConflict()).
void SALVA_ACCONTI_PRENOTANTE(db::Database &db, int alunno, QVector<ACCONTO_PRENOTANTE> &righe);
// Deletes one deposit row of the pupil as it was read (letto); one transaction. False, nothing
// deleted, when the row is gone or changed since.
bool ELIMINA_ACCONTO_PRENOTANTE(db::Database &db, int alunno, const ACCONTO_PRENOTANTE &letto);
// "Acconto a SALDO :": the deposit paid less the rows.
double SALDO_ACCONTO_PRENOTANTE(double accontoVersato, const QVector<ACCONTO_PRENOTANTE> &righe);

// --- Subjects of the pupil ----------------------------------------------------------------

struct MATERIA_PRENOTANTE {
    int CODICE = 0; // the subcategory
    QString DESCRSUBCAT;
};
// The subjects a pupil may choose: the subcategories with FLAG_01 = 1, by description.
QVector<MATERIA_PRENOTANTE> MATERIE_DISPONIBILI(db::Database &db);
// The pupil's subjects, by description.
QVector<MATERIA_PRENOTANTE> MATERIE_PRENOTANTE(db::Database &db, int alunno);
// Adds a subject to the pupil; false (nothing written) when the pupil has it already. A pupil
// deleted meanwhile: nothing written, DbError (isConflict()).
bool AGGIUNGI_MATERIA_PRENOTANTE(db::Database &db, int alunno, int materia);
void ELIMINA_MATERIA_PRENOTANTE(db::Database &db, int alunno, int materia);

// --- The reservation sheet of a pupil -----------------------------------------------------

// What the sheet prints for the pupil: the class of the reservations, the header text (booking
// date: the first reservation's) and the deposit paid.
struct STAMPA_PRENOTANTE {
    int CLASSE = 0;
    QString INTESTAZIONE;
    double ACCONTO = 0;
};
STAMPA_PRENOTANTE DATI_STAMPA_PRENOTANTE(db::Database &db, int alunno);

// The text of the status label ("EVASO", "Nuovi ARRIVI : n", "In ordine : n").
QString TESTO_SITUAZIONE(const RIGA_PRENOTANTE &riga);

// --- The pupil's fields ------------------------------------------------------------------

// The text columns of TB_ANAGRAFICA the desk edits, in the order of DATI_PRENOTANTE::TESTI.
const QStringList &CAMPI_TESTO_PRENOTANTE();

// What the desk shows and stores of a pupil.
struct DATI_PRENOTANTE {
    QStringList TESTI; // one per CAMPI_TESTO_PRENOTANTE()
    QDate DATA_PRENOTAZIONE;
    double SCU_ACCONTO_L = 0;
    bool FLAG_COLIBRI = false;
    bool FLAG_PAUSA_ORDINI = false;
    // Pupil type and membership (with pupil types on); the discount is the type's.
    int SCUO_TIPOALUNNO = 0;
    QString SCUO_SOCIORIFERIM;
    QString SCUO_SOCIOTESSERA;
    QString SCUO_SCONTO;
};
// Reads the pupil; false when there is no such pupil.
bool LEGGI_DATI_PRENOTANTE(db::Database &db, int alunno, DATI_PRENOTANTE &dati);
// Stores the pupil's fields and takes away its cancelled mark; with tipologie also the pupil
// type, the membership and the type's discount. One transaction, run again on a deadlock.
void SALVA_DATI_PRENOTANTE(db::Database &db, int alunno, const DATI_PRENOTANTE &dati, bool tipologie);

// A code with its description, for the desk's lists.
struct VOCE_PRENOTANTE {
    int CODICE = 0;
    QString DESCRIZIONE;
};
// The pupil types, by name.
QVector<VOCE_PRENOTANTE> TIPI_ALUNNO(db::Database &db);
// The companies, by name.
QVector<VOCE_PRENOTANTE> DITTE_PRENOTANTI(db::Database &db);
// The school of a class (0 when none).
int SCUOLA_DELLA_CLASSE(db::Database &db, int classe);
// The pupil's surname and name; false when there is no such pupil.
bool NOME_PRENOTANTE(db::Database &db, int alunno, QString &cognome, QString &nome);
// The pupil's internal code as stored.
QString CODICE_INTERNO_PRENOTANTE(db::Database &db, int alunno);
// True when the pupil's orders are paused.
bool PRENOTANTE_IN_PAUSA(db::Database &db, int alunno);
// "Elenco libri da copertinare": marks the reservations of the pupils flagged for covering,
// those not covered yet; one transaction.
void SEGNA_LIBRI_DA_COPERTINARE(db::Database &db);
// Marks the delivered marked reservations as covered; one transaction.
void SMARCA_LIBRI_COPERTINATI(db::Database &db);

// Inserts a new pupil made at the desk and returns its code.
int NUOVO_PRENOTANTE(db::Database &db, const QString &cognome, const QString &nome);

// Pauses (or resumes) every reservation of the pupil, delivered ones too, gives each title's
// free copies again, and stores the pupil's own flag; one transaction.
void IMPOSTA_PAUSA_PRENOTANTE(db::Database &db, int alunno, bool pausa);

// Moves the pupil's reservations to another company and gives the pupil that company's next
// serving number; false when the company is already the pupil's.
bool SPOSTA_DITTA_PRENOTANTE(db::Database &db, int alunno, int ditta);

// --- Earlier school years -----------------------------------------------------------------

// The yearly archive of a year: beside the main archive file, "<name>_<year>" plus its extension.
QString FILE_ARCHIVIO_ANNO(int anno);

struct ANNO_PRENOTANTE {
    int ANNO = 0;
    int RIF_LISTA = 0; // the class of that year
};
// The years from annoCorrente - 5 to annoCorrente - 1 in which the pupil had reservations,
// oldest first: read from the cache, else from the yearly archive (when it exists), whose
// answer is cached.
QVector<ANNO_PRENOTANTE> ANNI_PRENOTANTE(db::Database &db, int alunno, int annoCorrente);

struct LIBRI_ANNO {
    bool archivio = false; // the yearly archive exists
    QString SCUOLA;
    QString CLASSE; // year + " sez. : " + section
    QStringList TITOLI;
};
// The pupil's archived reservations of a year, with the titles described as in the current archive.
LIBRI_ANNO ELENCO_LIBRI_ANNO(db::Database &db, int alunno, int anno);

// --- Paused pupils ------------------------------------------------------------------------

struct ALUNNO_IN_PAUSA {
    int CODICE = 0;
    QString NOMINATIVO;
};
QVector<ALUNNO_IN_PAUSA> ELENCO_ALUNNI_IN_PAUSA(db::Database &db);
// Takes the pupils out of pause (their own flag only); one transaction.
void RIATTIVA_ALUNNI(db::Database &db, const QVector<int> &codici);

// --- Reservations waiting at the counter --------------------------------------------------

struct RIGA_DA_RITIRARE {
    int STATO = 0;
    int CLIENTE = 0;
    int RIF_LISTA = 0;
    QDate DATA_PRENOT;
    double TOT_QTA = 0;
    QString NOMINATIVO;
};
// One row per pupil, class and booking date of the reservations in that state, oldest first.
QVector<RIGA_DA_RITIRARE> ELENCO_PRENOTAZIONI_STATO(db::Database &db, int stato);
// The days from the booking to now, both ends counted (today 1); 0 for a booking after now.
int GIORNI_DA_PRENOTAZIONE(const QDate &prenotazione, const QDateTime &adesso);

// The desk's opening: removes reservations of no copies, and puts back to waiting (state 0)
// the ordered ones (state 1) whose supplier-order line is closed. Result those put back.
int PULISCI_PRENOTAZIONI_SCHEDA(db::Database &db);
