#pragma once
// The article quick search: by barcode (whole code), title (anywhere) or ISBN (start), turning
// to the external catalogue and then to the on-line card when nothing is found.

#include <QList>
#include <QString>

struct RIGA_RICERCA_ARTICOLO {
    int CODICE = 0;
    int MARCA = 0;
    QString DESCRIZIONE;
    QString LINEA;
    QString CODBAR_UNITARIO;
    int L_VOLUME = 0;
    QString L_ISBN;
    QString TITOLO;     // title, author and volume
    QString StEditrice; // the publisher's name
    bool operator==(const RIGA_RICERCA_ARTICOLO &) const = default;
};

// The articles matching the fields that are not empty (never 0 or 99999), by title.
QList<RIGA_RICERCA_ARTICOLO> CERCA_ARTICOLI(const QString &codiceBarre, const QString &titolo,
                                            const QString &isbn);

// The fields after a search (the catalogue may have filled the ISBN and emptied the title).
struct RICERCA_VELOCE {
    QString codiceBarre;
    QString titolo;
    QString isbn;
    QList<RIGA_RICERCA_ARTICOLO> righe;
};
// "&Trova": the search, then at most one catalogue pass and one on-line card pass when it
// finds nothing, each followed by the search again.
void ESEGUI_RICERCA_VELOCE(RICERCA_VELOCE &ricerca);
