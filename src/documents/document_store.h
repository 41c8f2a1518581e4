#pragma once
// The one store of documents: reads a document whole and is the only code that inserts or deletes
// rows of TB_DOCUMENTI, TB_MOVIMENTO and TB_MOVIMENTO_NOTA or writes a document's own fields.
// Columns that other units own (a line's order state, a header's posting or print state) keep
// their targeted statements there. Every routine works on the connection it is given and within
// the caller's transaction; a failed statement throws db::DbError. A write that finds the document
// changed by another workstation since the caller read it writes nothing and throws the data
// layer's conflict (db::DbError::isConflict()).

#include "core/data/commit_in_doubt.h"
#include "documents/document.h"
#include "platform/db/database.h"

#include <QHash>
#include <QMap>
#include <QSet>
#include <QStringList>
#include <functional>
#include <optional>

namespace documenti
{

// The document with its lines, their notes and, with bollette, the delivery notes it bills;
// nullopt when there is no such document.
std::optional<Documento> leggiDocumento(db::Database &db, int codice, bool bollette = true);
// The header alone.
std::optional<TestataDocumento> leggiTestata(db::Database &db, int codice);
// The headers whose COD_DOCUMENTO_PROV is the document (the references an e-invoice quotes), by
// date and code.
QVector<TestataDocumento> leggiTestateDiProvenienza(db::Database &db, int documento);
// The delivery notes a deferred invoice bills, in link order, each whole but for notes of its own.
QVector<Documento> leggiBollette(db::Database &db, int fattura);
// The lines of a document with their notes, in ORDINE_2 order. bloccate: a locking read on the
// server (inside a transaction).
QVector<RigaDocumento> leggiRighe(db::Database &db, int codice, bool bloccate = false);

// "<type>, n° <number> del <dd/mm/yyyy>", without "<type>, " when the type has no description.
QString titoloDocumento(db::Database &db, const TestataDocumento &t);
// The title of the stored document; empty when there is no such document.
QString titoloDocumento(db::Database &db, int codice);

// Inserts the header under a code from the code generator (t.CODICE, when set, is tried first),
// taking a later code when another workstation took it; numero builds MOVIM_NUM from the code when
// the header has none. Every column is written as the value holds it (a new value holds the
// archive's defaults), but the carried rounding, left Null until posting reads it.
// Returns the code.
// codiceProprio: the header's own code only (a save run again under the code of a commit left in
// doubt): a duplicate key throws rather than take another code.
int inserisciTestata(db::Database &db, const TestataDocumento &t,
                     const std::function<QString(int codice)> &numero = {}, bool codiceProprio = false);

// The settling of a commit left in doubt (core/data/commit_in_doubt.h), as the store's callers
// name it.
using ::accertaInserimento;
using ::accertaRiga;
using ::EsitoInDubbio;
using ::messaggioEsitoNonNoto;
using ::messaggioInDubbio;
// The position after the last line of a document (1 for a document without lines), read under a
// lock on the server so that the lines another workstation added since the transaction began count.
int prossimaPosizione(db::Database &db, int documento);
// Inserts the line (ORDINE_2 0: the next position) and its note; returns its ORDINE_2.
int inserisciRiga(db::Database &db, RigaDocumento r);
// Inserts lines of one document in few statements (those with ORDINE_2 0 take the next positions,
// in turn) and their notes; sets each line's ORDINE_2. The same rows as inserisciRiga one by one.
void inserisciRighe(db::Database &db, int codice, QVector<RigaDocumento> &righe);
// A new document whole: header, lines and their notes; d then holds the header as stored and its
// lines' positions. Returns its code.
int inserisciDocumento(db::Database &db, Documento &d, const std::function<QString(int codice)> &numero = {});

// Writes the header fields in which nuova differs from letta (the header as the caller read it),
// only where the stored row still holds letta's values for them; otherwise throws
// the conflict and writes nothing. With nothing changed, checks that the row still exists.
// colonne limits the fields the caller owns (empty: every column of the header).
void aggiornaTestata(db::Database &db, const TestataDocumento &letta, const TestataDocumento &nuova,
                     const QStringList &colonne = {});

// How a document's lines are saved against the lines read.
struct SalvataggioRighe {
    // Columns the caller writes; compared with what was read before anything is written.
    QStringList colonne;
    // Columns written where the caller changed them, never compared: other units change them too.
    QStringList liberi;
    // A stored line whose quantity changes keeps its own QTA_RIMASTA, at most the new quantity.
    bool limitaRimasta = false;
};
// Saves the document's lines: every stored line must still hold, in the caller's columns, what the
// caller read (lette), no line may have been added or deleted since; otherwise throws
// the conflict with nothing written. Then stored lines missing from nuove (by ORDINE_2) are
// deleted with their notes, lines whose columns changed are written, and lines with ORDINE_2 0 are
// appended (their ORDINE_2 set). Returns the lines as stored now, in the order of nuove (a kept line
// with the columns another unit changed meanwhile); their notes are the ones stored before, the
// caller's note store writes the new ones.
QVector<RigaDocumento> salvaRighe(db::Database &db, int codice, const QVector<RigaDocumento> &lette,
                                  QVector<RigaDocumento> &nuove, const SalvataggioRighe &regole);

// Writes the line fields (of colonne) in which nuova differs from letta, only where the stored line
// still holds letta's values for them; false when it does not (nothing written).
bool aggiornaRiga(db::Database &db, const RigaDocumento &letta, const RigaDocumento &nuova,
                  const QStringList &colonne);

// Writes the named header fields as given, whatever the row holds: for values computed by the
// program (a number taken under the series lock, totals).
void scriviCampiTestata(db::Database &db, int codice, const TestataDocumento &t, const QStringList &colonne);
// Writes the named fields of every line of the document as given.
void scriviCampiRighe(db::Database &db, int codice, const RigaDocumento &r, const QStringList &colonne);
// Writes the named fields of one line as given.
void scriviCampiRiga(db::Database &db, const RigaDocumento &r, const QStringList &colonne);

// The document's line notes become these (position -> text); the others go.
void sostituisciNote(db::Database &db, int codice, const QMap<int, QString> &note);

// Adds to a line's quantity, relative to what it holds.
void sommaQuantitaRiga(db::Database &db, int codice, int ordine2, double quantita);
// Adds quantita to the lines of an article; returns how many lines took it.
int sommaQuantitaArticolo(db::Database &db, int codice, int articolo, double quantita);
// Gives the free lines (sold quantity) of an internal code their article.
void codificaRigheLibere(db::Database &db, int codice, const QString &codiceInterno, int articolo);
// Gives the lines at posizioni (with their notes) the positions 1, 2, ... in that order.
void rinumeraRighe(db::Database &db, int codice, const QList<int> &posizioni);

// Deletes a line with its note.
void eliminaRiga(db::Database &db, int codice, int ordine2);
// Deletes every line of a document with their notes.
void eliminaRighe(db::Database &db, int codice);
// Deletes the document: header, lines and their notes.
void eliminaDocumento(db::Database &db, int codice);

} // namespace documenti
