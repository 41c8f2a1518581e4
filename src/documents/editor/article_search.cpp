/*
 * Builds and runs the editor's article look-ups against TB_ARTICOLO. Each one reads the columns
 * colonneArticoloEditor lists and turns rows into ArticoloEditor through articoloEditorDaRiga.
 * cercaArticoli collects one condition and one bound value for each filled criterion and joins
 * them with AND after the fixed exclusions. ricercaDiretta uses a single key, chosen by priority,
 * and says whether a prefix matched several articles. articoloPerCodiceInterno wants an exact
 * internal code. Typed text is always passed as bound values and never written into the SQL
 * itself.
 */
#include "documents/editor/article_search.h"

#include "core/data/bound_sql.h"
#include "core/data/sql_dialects.h"
#include "documents/model.h"

namespace documenti
{

namespace
{

// Appended after each LIKE condition built here so that '!' is the escape character of its bound
// pattern.
const QString kEscape = QStringLiteral(" ESCAPE '!'");

} // namespace

QList<ArticoloEditor> cercaArticoli(db::Database &db, const CriteriRicerca &c)
{
    // condizioni and valori grow in step: the n-th placeholder of the joined conditions takes the
    // n-th value, so every branch below adds to both or to neither.
    QStringList condizioni;
    QVariantList valori;
    // With asteriscoDiRicerca set, the description holds only the look-up's "*", so it adds no
    // condition.
    if (!c.descrizione.isEmpty() && !c.asteriscoDiRicerca) {
        condizioni << QStringLiteral("DESCRIZIONE LIKE ?") + kEscape;
        valori << likeAnywhere(c.descrizione);
    }
    if (c.filtriMarca) {
        if (c.marca > 0) {
            condizioni << QStringLiteral("MARCA = ?");
            valori << c.marca;
        }
        if (c.categoria > 0) {
            condizioni << QStringLiteral("CATEGORIA = ?");
            valori << c.categoria;
        }
        if (c.sottocategoria >= 1) {
            condizioni << QStringLiteral("SUBCATEGORIA = ?");
            valori << c.sottocategoria;
        }
    }
    // There are four cases for the code. With the flag set it is a prefix; with a description as
    // well it may match anywhere in the code; with no '*' typed it must match exactly; with a '*'
    // typed it is a prefix of the text as typed.
    if (!c.codice.isEmpty()) {
        if (c.asteriscoDiRicerca) {
            condizioni << QStringLiteral("COD_INTERNO LIKE ?") + kEscape;
            valori << escapeLike(c.codice) + QLatin1Char('%');
        } else if (!c.descrizione.isEmpty()) {
            condizioni << QStringLiteral("COD_INTERNO LIKE ?") + kEscape;
            valori << likeAnywhere(c.codice);
        } else if (!c.codice.contains(QLatin1Char('*'))) {
            condizioni << QStringLiteral("COD_INTERNO = ?");
            valori << c.codice;
        } else {
            condizioni << QStringLiteral("COD_INTERNO LIKE ?") + kEscape;
            valori << escapeLike(c.codice) + QLatin1Char('%');
        }
    }
    if (!c.linea.isEmpty()) {
        condizioni << QStringLiteral("LINEA LIKE ?") + kEscape;
        valori << likeAnywhere(c.linea);
    }
    if (!c.isbn.isEmpty()) {
        condizioni << QStringLiteral("L_ISBN LIKE ?") + kEscape;
        valori << escapeLike(c.isbn) + QLatin1Char('%');
    }
    if (!c.codBarre.isEmpty()) {
        condizioni << QStringLiteral("CODBAR_UNITARIO = ?");
        valori << c.codBarre;
    }
    // The just-created article is looked for only when no criterion gave a condition.
    if (condizioni.isEmpty() && c.nuovoArticolo > 0) {
        condizioni << QStringLiteral("CODICE = ?");
        valori << c.nuovoArticolo;
    }
    QString sql = QStringLiteral("SELECT ") + colonneArticoloEditor() +
                  QStringLiteral(" FROM TB_ARTICOLO WHERE CODICE > 0 AND CODICE <> ?");
    // Prepended rather than appended because the placeholder in "CODICE <> ?" comes before every
    // condition's placeholder.
    valori.prepend(ARTICOLO_LIBERO);
    for (const QString &cond : std::as_const(condizioni))
        sql += QStringLiteral(" AND ") + cond;
    sql += QStringLiteral(" ORDER BY DESCRIZIONE, FORMATO, CODICE");
    QList<ArticoloEditor> trovati;
    bound::Rows r(db, sql, valori);
    while (r.next())
        trovati << articoloEditorDaRiga(r);
    return trovati;
}

EsitoDiretto ricercaDiretta(db::Database &db, const QString &codBarre, const QString &codice,
                            int codiceAppreso, ArticoloEditor &articolo)
{
    QString sql =
        QStringLiteral("SELECT ") + colonneArticoloEditor() + QStringLiteral(" FROM TB_ARTICOLO WHERE ");
    QVariantList valori;
    // Only one key is used: a learned code wins over a barcode, and a barcode wins over the code
    // prefix.
    if (codiceAppreso > 0) {
        sql += QStringLiteral("CODICE = ?");
        valori << codiceAppreso;
    } else if (!codBarre.isEmpty()) {
        sql += QStringLiteral("CODBAR_UNITARIO = ?");
        valori << codBarre;
    } else {
        sql += QStringLiteral("COD_INTERNO LIKE ?") + kEscape;
        valori << escapeLike(codice) + QLatin1Char('%');
    }
    bound::Rows r(db, sql, valori);
    if (!r.next())
        return EsitoDiretto::Assente;
    articolo = articoloEditorDaRiga(r);
    // Multiplo is returned only for the prefix search. A learned code or a barcode that finds
    // several rows still counts as Trovato, and articolo holds the first row in every case.
    return r.size() > 1 && codiceAppreso <= 0 && codBarre.isEmpty() ? EsitoDiretto::Multiplo
                                                                    : EsitoDiretto::Trovato;
}

bool articoloPerCodiceInterno(db::Database &db, const QString &codice, ArticoloEditor &articolo)
{
    // Ordered by CODICE so that, when internal codes repeat, the lowest article code is the one
    // taken.
    bound::Rows r(db,
                  QStringLiteral("SELECT ") + colonneArticoloEditor() +
                      QStringLiteral(" FROM TB_ARTICOLO WHERE COD_INTERNO = ? ORDER BY CODICE"),
                  {codice});
    if (!r.next())
        return false;
    articolo = articoloEditorDaRiga(r);
    return true;
}

} // namespace documenti
