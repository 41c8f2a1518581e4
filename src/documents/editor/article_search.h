#pragma once
// The editor's article search: the direct look-up by barcode, internal code or a code learned
// from a fall-back, and the list search by description, internal code, line, ISBN, barcode,
// brand, category and subcategory. Typed text is bound and matched literally.

#include "documents/editor/pricing.h"

#include <QList>
#include <QString>

namespace documenti
{

struct CriteriRicerca {
    QString descrizione;             // "Articolo :"
    bool asteriscoDiRicerca = false; // the "*" the direct look-up put there: no description condition
    QString codice;                  // "Cod. art. :"
    QString linea;
    QString isbn;
    QString codBarre;
    int marca = 0;
    int categoria = 0;
    int sottocategoria = 0;
    bool filtriMarca = false; // installations with brand, category and subcategory filters
    int nuovoArticolo = 0;    // a new article just created, with no condition given
};

// The list search, by description and format.
QList<ArticoloEditor> cercaArticoli(db::Database &db, const CriteriRicerca &c);

enum class EsitoDiretto { Trovato, Multiplo, Assente };
// The direct look-up: by barcode, else by the code prefix, else by the article code learned.
EsitoDiretto ricercaDiretta(db::Database &db, const QString &codBarre, const QString &codice,
                            int codiceAppreso, ArticoloEditor &articolo);

// The article whose internal code is exactly the key; false when there is none.
bool articoloPerCodiceInterno(db::Database &db, const QString &codice, ArticoloEditor &articolo);

} // namespace documenti
