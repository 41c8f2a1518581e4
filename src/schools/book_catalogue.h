#pragma once
// The counter's book catalogue: the search with its pages, the state of a book (adopted,
// days since it was ordered), the merge of one book into another, and the school types a
// book belongs to.

#include "platform/db/database.h"

#include <QList>
#include <QPair>
#include <QString>

struct CRITERI_CATALOGO {
    QString CB;        // scanned or typed barcode (13 characters: the first 12 take part)
    QString DESCR;     // every word must occur
    int CATEGORIA = 0; // 0: any
    bool CBSC = false; // the subcategory filter is on
    int SUBCATEGORIA = 0;
    QString ISBN;                // 9 characters: start of L_ISBN; otherwise L_ISBN exactly
    QString CODI;                // internal code, anywhere
    int MARCA = 0;               // 0: any
    QString AUTORE;              // every word must occur
    QString PREZZO;              // a decimal number, comma accepted; empty: any
    bool vincoloAssocia = false; // VINCOLO_ASSOCIA "S"
    int ditta = 0;
};

struct RIGA_CATALOGO {
    int CODICE = 0;
    QString CODBAR_UNITARIO;
    QString COD_INTERNO;
    QString DESCRIZIONE;
    QString VOLUME;
    QString MATERIA;
    double QTA = 0;
    double PREZZO = 0;
    QString MARCA;
};

// The books found, by description and volume. False, with the message, when the price is no
// number ("Prezzo non valido"); nothing is searched then.
bool CERCA_LIBRI_CATALOGO(db::Database &db, const CRITERI_CATALOGO &criteri, QList<RIGA_CATALOGO> &righe,
                          QString &messaggio);

// The index of the first row of each page of n rows.
QList<int> INIZI_PAGINE(int righe, int perPagina);

// "A" when some class adopts the book, then "; O:<n>gg." (or " O:<n>gg.") when it was ordered
// from the supplier n days ago.
QString STATO_LIBRO_CATALOGO(db::Database &db, int libro);

// Merges the book `vecchio` into `tenere`: movements, retail lines, list rows and reservations
// move to it (rows that would then be doubles removed) and the old book is deleted, in one
// transaction. False, with the message and nothing changed, when `tenere` is the same book or
// no book.
bool DEDUPLICA_LIBRO(db::Database &db, int vecchio, int tenere, QString &messaggio);

using VOCI_TIPI = QList<QPair<int, QString>>;
// School types of the book, by type code; and the others, by name.
VOCI_TIPI TIPI_SCUOLA_ASSOCIATI(db::Database &db, int articolo);
VOCI_TIPI TIPI_SCUOLA_NON_ASSOCIATI(db::Database &db, int articolo);
// The description of an article (empty when none).
QString DESCRIZIONE_ARTICOLO(db::Database &db, int articolo);
// The subcategories of a category, by description.
VOCI_TIPI SOTTOCATEGORIE_CATEGORIA(db::Database &db, int categoria);
void ASSOCIA_TIPO_SCUOLA(db::Database &db, int tipo, int articolo);
void DISSOCIA_TIPO_SCUOLA(db::Database &db, int tipo, int articolo);
