#pragma once
// Codes, counters and document numbers: new CODICE values (above the largest ever given and the
// largest stored, or the counters of TB_PROTOCOLLI when FIND_CODICE is 1), the numbering series of
// documents, progressive numbers and the duplicate-key check that lets a post retry with a fresh code.
// A new code is never 0 and never 99999 (the article outside the catalogue), and never one given
// before in the archive: TB_ULTIMI_CODICI keeps the highest given per table ("TABLE") or field
// ("TABLE.FIELD"), raised with each code and never emptied, so a code does not come back after its
// row's deletion. On the server a code is taken on a connection of its own and committed at once
// (a caller that rolls back leaves a gap; codes taken in quick succession are reserved a few at a
// time); on SQLite inside the caller's transaction.

#include "platform/db/dataset.h"

#include <QString>
#include <functional>

// The highest code ever given under chiave ("TABLE" or "TABLE.FIELD") in the main archive, read with a lock
// inside the caller's transaction (the row stays locked until it ends); 0 when there is none.
int ultimoCodiceDato(const QString &chiave);
// Raises chiave's mark to at least valore inside the caller's transaction on the main archive.
// (On the server a code of the same key taken by the generators meanwhile waits for that
// transaction: keep it short, and take no such code inside it.)
void alzaUltimoCodiceDato(const QString &chiave, int valore);

int GENERA_CODICE(const QString &tabella);
// As GENERA_CODICE for a key field of a table on a database; installation 1068 keeps one counter
// per table and field ("<table>.<field>").
int GENERA_CODICE_CAMPO(const QString &campo, const QString &tabella, const QString &database);
// How the largest value in use of a field is read when it is not its Max (a text field holding
// numbers among other values): on the connection given, never below 0.
using MassimoInUso = std::function<int(db::Database &)>;
// As GENERA_CODICE_CAMPO on the main archive for such a field: the code is above what massimo
// reads (and the field's mark), and the values up to it count as held. With FIND_CODICE 1 the
// counter, the read of massimo and the counter written back run in one transaction of the codes'
// connection under the counter's lock, committed before the code is handed out (on SQLite inside
// the caller's transaction); the caller holds no lock of the counter itself.
int GENERA_CODICE_CAMPO_OLTRE(const QString &campo, const QString &tabella, const MassimoInUso &massimo);

// A new CODICE of a table: above its mark and its Max(CODICE) (0 -> 1, 99999 -> 100000).
int TROVA_CODICE_DISPONIBILE_TABELLA(const QString &tabella);
// The same; the caller's query is left closed.
int TROVA_CODICE_DISPONIBILE_QUERY(const QString &tabella, db::Query &query);
// A new value of a key field: above the field's mark and its maximum in the main archive; on
// another database its maximum + 1 (0 -> 1, 99999 -> 100000).
int TROVA_CAMPO_DISPONIBILE(const QString &campo, const QString &tabella, const QString &database);
// Max(CODICE) + 1 of TB_ANAGRAFICA, TB_DOCUMENTI, TB_ARTICOLO, TB_MARCA, TB_SCHEDARIO or
// TB_CATEGORIA (index 0 to 5), as it comes (an empty table gives 0).
int TROVA_CODICE_DISPONIBILE(int indiceTabella);

// The next number of the document's numbering series in the working year; 0 for a type that is
// not numbered or when the query fails. genere is the account kind ("C" or "F"), variante the
// series variant (the document type's COD_SINT, or the warehouse for installation 1129).
int CALCOLA_NUMERO_PROTOCOLLO(int tipo, const QString &genere, const QString &variante, bool reso, bool pa);

// The highest value of campo + 1, or 1; with a condition only the rows of the working year count.
int CALCOLA_PROSSIMO_PROGRESSIVO(const QString &tabella, const QString &campo, const QString &condizione);

// Writing a document with the number the program gives it. The number is computed inside the
// transaction that writes the document, under a lock that serialises every workstation numbering
// documents of the archive, so two saves at the same moment never get the same number:
//
//     const int numero = SCRIVI_DOCUMENTO_NUMERATO({tipo, genere, variante, reso, pa}, [&](int numero) {
//         ... INSERT the document (and its lines) with MOVIM_NUM = numero ...
//     });
//
// It opens a transaction on the main database "ARCHIVIO_DATI" (or joins the caller's, which then
// commits, and which must have begun with db::TransactionMode::Numbering so that on MariaDB the
// number is read from what other workstations committed), locks the numbering, computes the number as
// CALCOLA_NUMERO_PROTOCOLLO does (same series, years and installation variants), calls scrivi with it and
// commits. scrivi writes through the main database only and shows no message; it takes the codes of the rows
// it inserts itself (GENERA_CODICE: inside the transaction on SQLite, on its own connection on the server,
// where it waits for no lock of this one), so locks are always taken in the same order. On
// any error (the lock not obtained within the wait, the numbering query, scrivi itself, the commit) the
// transaction (a joined one too) is rolled back, nothing is stored, and the db::DbError (or scrivi's
// exception) reaches the caller. A type that is not numbered calls scrivi with 0. Returns the number written.
// A number the user typed or kept, or that a copy takes over on purpose, is not computed: the
// document is written as given, in its own transaction, without this.
struct RichiestaNumero {
    int tipo = 0;
    QString genere;   // account kind, "C" or "F"
    QString variante; // as for CALCOLA_NUMERO_PROTOCOLLO
    bool reso = false;
    bool pa = false;
};
int SCRIVI_DOCUMENTO_NUMERATO(const RichiestaNumero &richiesta,
                              const std::function<void(int numero)> &scrivi);

// The same for the progressive numbers of CALCOLA_PROSSIMO_PROGRESSIVO (account-card protocols,
// e-invoice send numbers): the progressive of tabella.campo is computed under a lock of its own
// inside the transaction that writes it.
int SCRIVI_CON_PROGRESSIVO(const QString &tabella, const QString &campo, const QString &condizione,
                           const std::function<void(int progressivo)> &scrivi);

// For a unit whose transaction rolls back whole on any failure (an account-card posting): the
// lock of the progressive series tabella.campo taken inside that transaction, joined to it
// without a savepoint (a failure in scrivi dooms the whole transaction: nothing of it is stored),
// and scrivi run under it. scrivi reads the last value itself, letturaUltimoProgressivo joined to
// its own reads, and takes the next one with prossimoProgressivo. Outside a transaction it opens
// one of its own.
void scriviProgressivoNellUnita(const QString &tabella, const QString &campo,
                                const std::function<void()> &scrivi);
// The series whose lock guards the progressive of tabella.campo: a unit that will write one can
// hold it from its start (db::Transaction with a series).
QString serieProgressivo(const QString &tabella, const QString &campo);
// The read of the last value of the series (one row, one column or none) for the main database,
// and the next value from what it gave, as CALCOLA_PROSSIMO_PROGRESSIVO computes it.
QString letturaUltimoProgressivo(const QString &tabella, const QString &campo, const QString &condizione);
int prossimoProgressivo(const QVariant &ultimo);

// Logs the error of a failed post; False when it is a duplicate key.
bool CONTROLLA_CHIAVE_DUPLICATA(const db::DbError &errore);

// Inserts a row under a new code of the table (inserisci(codice) writes it): a code met as a
// duplicate key (taken meanwhile, or by a row written around the code generator) gives way to a
// fresh one, up to 20 times. Returns the code stored; any other error stands.
int INSERISCI_CON_NUOVO_CODICE(const QString &tabella, const std::function<void(int)> &inserisci);

// An OnPostError handler for the data sets of a table keyed by CODICE: on a duplicate key the row
// gets a fresh GENERA_CODICE and the post is retried; any other error stands.
std::function<db::PostErrorAction(db::DataSet &, const db::DbError &)>
nuovoCodiceSeDuplicato(const QString &tabella);
