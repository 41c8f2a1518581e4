/*
 * Searches the book catalogue and maintains books and their links to school types.
 * CERCA_LIBRI_CATALOGO turns each filled criterion into a bound condition, joins them with AND
 * over TB_ARTICOLO, and reads each match into a row. STATO_LIBRO_CATALOGO labels a book using the
 * installed reservation services, and DEDUPLICA_LIBRO merges one book into another in one
 * transaction. The remaining functions list, link and unlink school types, and read a description
 * or a category's subcategories.
 */
#include "schools/book_catalogue.h"

#include "core/base/log.h"
#include "core/base/numbers.h"
#include "core/data/bound_sql.h"
#include "core/data/sql_dialects.h"
#include "core/records/reservation_services.h"

#include <QRegularExpression>

namespace
{

// Each space-separated word adds its own LIKE condition, so every word must appear, in any order.
// For example, "storia antica" gives two conditions; an empty text gives none.
void ogniParola(const QString &colonna, const QString &testo, QStringList &condizioni, QVariantList &valori)
{
    for (const QString &parola : testo.split(QLatin1Char(' '), Qt::SkipEmptyParts)) {
        condizioni << colonna + QStringLiteral(" LIKE ? ESCAPE '!'");
        valori << likeAnywhere(parola);
    }
}

} // namespace

bool CERCA_LIBRI_CATALOGO(db::Database &db, const CRITERI_CATALOGO &c, QList<RIGA_CATALOGO> &righe,
                          QString &messaggio)
{
    // The output list is cleared first, so a refused search also leaves it empty.
    righe.clear();
    QStringList condizioni;
    QVariantList valori;
    ogniParola(QStringLiteral("TB_ARTICOLO.DESCRIZIONE"), c.DESCR, condizioni, valori);
    if (!c.CODI.isEmpty()) {
        condizioni << QStringLiteral("TB_ARTICOLO.COD_INTERNO LIKE ? ESCAPE '!'");
        valori << likeAnywhere(c.CODI);
    }
    // A blank price is ignored; one that does not parse stops the search with a message before any
    // query runs.
    if (!c.PREZZO.trimmed().isEmpty()) {
        const std::optional<double> letto = leggiDecimale(c.PREZZO);
        const double prezzo = letto.value_or(0);
        if (!letto) {
            messaggio = QStringLiteral("Prezzo non valido");
            return false;
        }
        // The price is matched within half a cent rather than by equality, so stored values with
        // tiny floating-point differences still match.
        condizioni << QStringLiteral("ABS(TB_ARTICOLO.PREZZO - ?) < 0.005");
        valori << prezzo;
    }
    // A 13-character barcode is cut to its first 12 and matched as a prefix, so its last character
    // is ignored; any other length is used whole as a prefix.
    const QString barre = c.CB.size() == 13 ? c.CB.left(12) : c.CB;
    if (!barre.isEmpty()) {
        condizioni << QStringLiteral("TB_ARTICOLO.CODBAR_UNITARIO LIKE ? ESCAPE '!'");
        valori << escapeLike(barre) + QLatin1Char('%');
    }
    if (!c.ISBN.isEmpty()) {
        // Nine characters give a prefix search; any other length must equal L_ISBN exactly.
        if (c.ISBN.size() == 9) {
            condizioni << QStringLiteral("TB_ARTICOLO.L_ISBN LIKE ? ESCAPE '!'");
            valori << escapeLike(c.ISBN) + QLatin1Char('%');
        } else {
            condizioni << QStringLiteral("TB_ARTICOLO.L_ISBN = ?");
            valori << c.ISBN;
        }
    }
    // The author words are searched in LINEA, one condition per word.
    ogniParola(QStringLiteral("TB_ARTICOLO.LINEA"), c.AUTORE, condizioni, valori);
    if (c.MARCA != 0) {
        condizioni << QStringLiteral("TB_ARTICOLO.MARCA = ?");
        valori << c.MARCA;
    }
    if (c.CATEGORIA != 0) {
        condizioni << QStringLiteral("TB_ARTICOLO.CATEGORIA = ?");
        valori << c.CATEGORIA;
    }
    // The subcategory applies only when CBSC is set.
    if (c.CBSC && c.SUBCATEGORIA != 0) {
        condizioni << QStringLiteral("TB_ARTICOLO.SUBCATEGORIA = ?");
        valori << c.SUBCATEGORIA;
    }
    // Books of publishers distributed only by discontinued suppliers are left out.
    if (c.vincoloAssocia && c.CB.isEmpty() && c.ISBN.isEmpty()) {
        // Skipped when a barcode or ISBN is given, so searching by code still finds such a book.
        condizioni << QStringLiteral(
            "EXISTS (SELECT 1 FROM SCUO_ASSOCIA INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = "
            "SCUO_ASSOCIA.COD_FORNITORE WHERE SCUO_ASSOCIA.COD_DITTA = ? AND SCUO_ASSOCIA.COD_MARCA = "
            "TB_ARTICOLO.MARCA AND COALESCE(TB_ANAGRAFICA.ANNULLATO, 0) = 0)");
        valori << c.ditta;
    }
    // CODICE > 0 always applies, so rows with code 0 or below never appear.
    QString sql = QStringLiteral(
        "SELECT TB_ARTICOLO.CODICE, TB_ARTICOLO.CODBAR_UNITARIO, TB_ARTICOLO.COD_INTERNO, "
        "TB_ARTICOLO.DESCRIZIONE, "
        "TB_VOLUMI.VOLUME, TB_SUBCATEG.DESCRSUBCAT, TB_ARTICOLO.QTA, TB_ARTICOLO.PREZZO, "
        "TB_MARCA.DESCRIZIONE "
        "FROM ((TB_ARTICOLO LEFT JOIN TB_VOLUMI ON TB_VOLUMI.CODICE = TB_ARTICOLO.L_VOLUME) "
        "LEFT JOIN TB_SUBCATEG ON TB_SUBCATEG.CODICE = TB_ARTICOLO.SUBCATEGORIA) "
        "LEFT JOIN TB_MARCA ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA WHERE TB_ARTICOLO.CODICE > 0");
    for (const QString &cond : std::as_const(condizioni))
        sql += QStringLiteral(" AND ") + cond;
    // Rows are ordered by description, then volume, then code, so the volumes of one title come
    // together.
    sql += QStringLiteral(" ORDER BY TB_ARTICOLO.DESCRIZIONE, TB_ARTICOLO.L_VOLUME, TB_ARTICOLO.CODICE");
    bound::Rows r(db, sql, valori);
    while (r.next()) {
        RIGA_CATALOGO riga;
        riga.CODICE = r.integer(0);
        riga.CODBAR_UNITARIO = r.text(1);
        riga.COD_INTERNO = r.text(2);
        riga.DESCRIZIONE = r.text(3);
        riga.VOLUME = r.text(4);
        riga.MATERIA = r.text(5);
        riga.QTA = r.number(6);
        riga.PREZZO = r.number(7);
        riga.MARCA = r.text(8);
        righe.append(riga);
    }
    return true;
}

QList<int> INIZI_PAGINE(int righe, int perPagina)
{
    QList<int> inizi;
    // A page size of zero or less counts as one. For example, 25 rows at 10 per page give starts
    // 0, 10 and 20, while 0 rows give an empty list.
    if (perPagina <= 0)
        perPagina = 1;
    for (int i = 0; i < righe; i += perPagina)
        inizi << i;
    return inizi;
}

QString STATO_LIBRO_CATALOGO(db::Database &db, int libro)
{
    QString stato;
    // An adopted book starts with "A". Ordered days add " O:<n>gg.", giving "A; O:5gg." or "
    // O:5gg." with its leading space; the result is empty when neither applies.
    if (SERVIZI_PRENOTAZIONI_INSTALLATI().CONTA_ADOZIONI_LIBRO(db, libro) > 0)
        stato = QStringLiteral("A");
    double qta = 0;
    const int giorni = SERVIZI_PRENOTAZIONI_INSTALLATI().CALCOLA_QTA_ORDINATA_FORNITORE(db, libro, qta);
    if (giorni > 0) {
        if (!stato.isEmpty())
            stato += QLatin1Char(';');
        stato += QStringLiteral(" O:%1gg.").arg(giorni);
    }
    return stato;
}

bool DEDUPLICA_LIBRO(db::Database &db, int vecchio, int tenere, QString &messaggio)
{
    if (tenere == vecchio) {
        messaggio = QStringLiteral("Il codice di accorpamento è quello del libro stesso.");
        return false;
    }
    // Both checks run before the transaction and write nothing.
    if (bound::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TB_ARTICOLO WHERE CODICE = ?"), {tenere})
            .toInt() == 0) {
        messaggio = QStringLiteral("Nessun libro ha il codice %1.").arg(tenere);
        return false;
    }
    db::Transaction tr(db);
    // List rows of a class that already lists the kept book would become doubles.
    bound::exec(
        db,
        QStringLiteral("DELETE FROM SCUO_LISTALIBRI WHERE LIBRO = ? AND CLASSE IN (SELECT CLASSE FROM "
                       "(SELECT CLASSE FROM SCUO_LISTALIBRI WHERE LIBRO = ?) K)"),
        {vecchio, tenere});
    // Of two reservations of one pupil and list, the one with the higher state stays.
    bound::Rows doppie(
        db,
        QStringLiteral("SELECT V.CLIENTE, COALESCE(V.RIF_LISTA, 0), MAX(V.STATO), MAX(T.STATO) FROM "
                       "TB_PRENOTAZIONI V INNER JOIN TB_PRENOTAZIONI T ON T.CLIENTE = V.CLIENTE AND "
                       "COALESCE(T.RIF_LISTA, 0) = COALESCE(V.RIF_LISTA, 0) WHERE V.LIBRO = ? AND "
                       "T.LIBRO = ? GROUP BY V.CLIENTE, COALESCE(V.RIF_LISTA, 0)"),
        {vecchio, tenere});
    // For each pupil and list holding both books, the row with the lower state is deleted, and on
    // a tie the old book's row goes. For example, with old state 2 and kept state 1, the kept
    // book's row is deleted and the old one is repointed below.
    while (doppie.next())
        bound::exec(
            db,
            QStringLiteral("DELETE FROM TB_PRENOTAZIONI WHERE CLIENTE = ? AND COALESCE(RIF_LISTA, 0) = ? AND "
                           "LIBRO = ?"),
            {doppie.value(0), doppie.value(1), doppie.number(2) > doppie.number(3) ? tenere : vecchio});
    // Every remaining reference in movements, sale lines, lists and reservations is moved to the
    // kept book before the old title is deleted.
    for (const auto &[tabella, colonna] :
         {std::pair{"TB_MOVIMENTO", "COD_ARTICOLO"}, std::pair{"TB_VENDETTAGLIO", "COD_ARTICOLO"},
          std::pair{"SCUO_LISTALIBRI", "LIBRO"}, std::pair{"TB_PRENOTAZIONI", "LIBRO"}})
        bound::exec(db,
                    QStringLiteral("UPDATE %1 SET %2 = ? WHERE %2 = ?")
                        .arg(QLatin1String(tabella), QLatin1String(colonna)),
                    {tenere, vecchio});
    bound::exec(db, QStringLiteral("DELETE FROM TB_ARTICOLO WHERE CODICE = ?"), {vecchio});
    tr.commit();
    return true;
}

VOCI_TIPI TIPI_SCUOLA_ASSOCIATI(db::Database &db, int articolo)
{
    bound::Rows r(
        db,
        QStringLiteral("SELECT SCUO_UCATART.COD_SCUOCATE, SCUO_CATEGORIA.S_CATEGORIA FROM SCUO_CATEGORIA "
                       "INNER JOIN SCUO_UCATART ON SCUO_CATEGORIA.CODICE = SCUO_UCATART.COD_SCUOCATE "
                       "WHERE SCUO_UCATART.COD_ARTICOLO = ? ORDER BY SCUO_CATEGORIA.CODICE"),
        {articolo});
    VOCI_TIPI out;
    while (r.next())
        out.append({r.integer(0), r.text(1)});
    return out;
}

VOCI_TIPI TIPI_SCUOLA_NON_ASSOCIATI(db::Database &db, int articolo)
{
    // The IS NOT NULL filter matters because a null COD_SCUOCATE would make NOT IN match no row at
    // all.
    const QString sql =
        QStringLiteral("SELECT CODICE, S_CATEGORIA FROM SCUO_CATEGORIA WHERE CODICE NOT IN (SELECT "
                       "COD_SCUOCATE FROM SCUO_UCATART "
                       "WHERE COD_ARTICOLO = ? AND COD_SCUOCATE IS NOT NULL) ORDER BY S_CATEGORIA");
    // The query is logged before it runs, and logged again with markers on failure before the
    // error is rethrown.
    SCRIVI_LOG_RIGHE({sql});
    VOCI_TIPI out;
    try {
        bound::Rows r(db, sql, {articolo});
        while (r.next())
            out.append({r.integer(0), r.text(1)});
    } catch (const db::DbError &) {
        SCRIVI_LOG_RIGHE({QStringLiteral("!!! Errore di  associazione !!!"), sql,
                          QStringLiteral("! ! ! ! ! ! ! ! ! ! ! ! ! ! ! !")});
        throw;
    }
    return out;
}

void ASSOCIA_TIPO_SCUOLA(db::Database &db, int tipo, int articolo)
{
    // The link is inserted without checking whether it already exists.
    bound::exec(db, QStringLiteral("INSERT INTO SCUO_UCATART (COD_SCUOCATE, COD_ARTICOLO) VALUES (?, ?)"),
                {tipo, articolo});
}

void DISSOCIA_TIPO_SCUOLA(db::Database &db, int tipo, int articolo)
{
    bound::exec(db, QStringLiteral("DELETE FROM SCUO_UCATART WHERE COD_SCUOCATE = ? AND COD_ARTICOLO = ?"),
                {tipo, articolo});
}

QString DESCRIZIONE_ARTICOLO(db::Database &db, int articolo)
{
    // An unknown code gives a null value, which converts to an empty string.
    return bound::scalar(db, QStringLiteral("SELECT DESCRIZIONE FROM TB_ARTICOLO WHERE CODICE = ?"),
                         {articolo})
        .toString();
}

VOCI_TIPI SOTTOCATEGORIE_CATEGORIA(db::Database &db, int categoria)
{
    VOCI_TIPI voci;
    // Only subcategories linked to the category through TBU_CATEG are listed, sorted by
    // description.
    bound::Rows r(
        db,
        QStringLiteral("SELECT TB_SUBCATEG.CODICE, TB_SUBCATEG.DESCRSUBCAT FROM TB_SUBCATEG INNER JOIN "
                       "TBU_CATEG ON TB_SUBCATEG.CODICE = TBU_CATEG.COD_SOTTOCATEGORIA WHERE "
                       "TBU_CATEG.COD_CATEGORIA = ? ORDER BY TB_SUBCATEG.DESCRSUBCAT"),
        {categoria});
    while (r.next())
        voci.append({r.integer(0), r.text(1)});
    return voci;
}
