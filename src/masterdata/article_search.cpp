/*
 * Searches TB_ARTICOLO for the quick search and retries through outside sources when nothing
 * matches. CERCA_ARTICOLI builds one query from whichever fields are filled, then composes each
 * row's display title and looks up the publisher name once per MARCA. ESEGUI_RICERCA_VELOCE loops
 * on that search, calling CERCA_LIBRO_CATALOGO_ESTERNO and IMPORTA_LIBRO_DA_WEB at most once each,
 * until rows appear or neither source helps.
 */
#include "masterdata/article_search.h"

#include "core/data/archive.h"
#include "core/data/sql_dialects.h"
#include "core/records/records.h"
#include "masterdata/book_catalogue.h"
#include "platform/db/dataset.h"

QList<RIGA_RICERCA_ARTICOLO> CERCA_ARTICOLI(const QString &codiceBarre, const QString &titolo,
                                            const QString &isbn)
{
    db::Query q;
    q.SQL
        << QStringLiteral(
               "SELECT CODICE, MARCA, DESCRIZIONE, LINEA, CODBAR_UNITARIO, L_VOLUME, L_ISBN FROM TB_ARTICOLO")
        << QStringLiteral("WHERE ( (CODICE>0) AND (CODICE<> 99999) )");
    if (!isbn.isEmpty()) {
        q.SQL << QStringLiteral("AND L_ISBN LIKE :ISBN ESCAPE '!' ");
        // The ISBN matches as a prefix: the escaped text plus '%', with '!' declared as the escape
        // character in the SQL.
        q.SetParam(QStringLiteral("ISBN"), escapeLike(isbn) + QLatin1Char('%'));
    }
    if (!codiceBarre.isEmpty()) {
        // The barcode must match exactly, unlike the two LIKE filters.
        q.SQL << QStringLiteral("AND CODBAR_UNITARIO = :CODBAR ");
        q.SetParam(QStringLiteral("CODBAR"), codiceBarre);
    }
    if (!titolo.isEmpty()) {
        q.SQL << QStringLiteral("AND DESCRIZIONE LIKE :TITOLO ESCAPE '!' ");
        q.SetParam(QStringLiteral("TITOLO"), likeAnywhere(titolo));
    }
    q.SQL << QStringLiteral("ORDER BY DESCRIZIONE");
    q.Open();

    QHash<int, QString> editrici;
    QList<RIGA_RICERCA_ARTICOLO> righe;
    for (q.First(); !q.Eof(); q.Next()) {
        RIGA_RICERCA_ARTICOLO r;
        r.CODICE = q.FieldByName(QStringLiteral("CODICE")).AsInteger();
        r.MARCA = q.FieldByName(QStringLiteral("MARCA")).AsInteger();
        r.DESCRIZIONE = q.FieldByName(QStringLiteral("DESCRIZIONE")).AsString();
        r.LINEA = q.FieldByName(QStringLiteral("LINEA")).AsString();
        r.CODBAR_UNITARIO = q.FieldByName(QStringLiteral("CODBAR_UNITARIO")).AsString();
        r.L_VOLUME = q.FieldByName(QStringLiteral("L_VOLUME")).AsInteger();
        r.L_ISBN = q.FieldByName(QStringLiteral("L_ISBN")).AsString();
        r.TITOLO = r.DESCRIZIONE;
        // The title joins the description and LINEA with a space, leaving no trailing space when
        // LINEA is empty.
        if (!r.LINEA.isEmpty())
            r.TITOLO += QLatin1Char(' ') + r.LINEA;
        // A volume of 99 prints as "Vol. Unico", a positive one as " Vol. n" (volume 2 gives "
        // Vol. 2"), and 0 or below adds nothing.
        if (r.L_VOLUME == 99)
            r.TITOLO += QStringLiteral(" Vol. Unico ");
        else if (r.L_VOLUME > 0)
            r.TITOLO += QStringLiteral(" Vol. ") + QString::number(r.L_VOLUME);
        // editrici caches publisher names by MARCA, so each publisher costs one scalar query per
        // search.
        if (!editrici.contains(r.MARCA))
            editrici.insert(r.MARCA,
                            db::Database::byName(ARCHIVIO_DATI)
                                .scalar(QStringLiteral("SELECT DESCRIZIONE FROM TB_MARCA WHERE CODICE = :M"),
                                        {{QStringLiteral("M"), r.MARCA}})
                                .toString());
        r.StEditrice = editrici.value(r.MARCA);
        righe << r;
    }
    return righe;
}

void ESEGUI_RICERCA_VELOCE(RICERCA_VELOCE &ricerca)
{
    bool catalogoChiesto = false;
    bool schedaChiesta = false;
    // The loop ends when rows are found, when the web import fails, or after both fallbacks have
    // been tried.
    for (;;) {
        ricerca.righe = CERCA_ARTICOLI(ricerca.codiceBarre, ricerca.titolo, ricerca.isbn);
        if (!ricerca.righe.isEmpty())
            return;
        SCH_ARTICOLO articolo;
        articolo.CODBAR_UNITARIO = ricerca.codiceBarre;
        articolo.L_ISBN = ricerca.isbn;
        // A catalogue hit replaces the ISBN and clears the title, so the next search runs by
        // barcode and ISBN only.
        if (!catalogoChiesto) {
            catalogoChiesto = true;
            if (CERCA_LIBRO_CATALOGO_ESTERNO(articolo)) {
                ricerca.isbn = articolo.L_ISBN;
                ricerca.titolo.clear();
                continue;
            }
        }
        // After the card import has run, a further empty search returns here with no rows.
        if (schedaChiesta)
            return;
        schedaChiesta = true;
        // The catalogue call may have changed the barcode even when it failed, so it is set again
        // before the card import.
        articolo.CODBAR_UNITARIO = ricerca.codiceBarre;
        // A successful import loops back and runs the search again.
        if (!IMPORTA_LIBRO_DA_WEB(articolo))
            return;
    }
}
