/*
 * Builds the rows of the stock print-outs: the count print-out from the articles of the last count
 * search, and the stock-taking print-outs of a date, by publisher or by category. A static table
 * of installation variants decides the code shown, the article text, the extra filters and the
 * order. Each print-out builds its Jet SQL as lines in a temporary query, binds its parameters,
 * opens it and walks it from first to end. Descriptions of publishers, units and subcategories are
 * looked up once per code and kept in a hash for the length of one call.
 */
#include "stock/stock_prints.h"

#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/data/sql_query.h"
#include "core/data/temporary_query.h"
#include "core/records/reservation_services.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"

#include <QHash>
#include <QLocale>

namespace
{

// The installation variants of the stock print-outs, one row each.
enum class VarianteStampeMagazzino {
    CodiceABarre,         // barcode as the code
    CodiceABarreEInterno, // barcode and internal code as the code
    PerCodiceInterno,     // stocktaking by internal code
    StampaCodiceABarre,   // stocktaking prints the barcode
    PerDescrizione,       // stocktaking by description
    ArticoloSenzaLinea,   // article without its product line
    PerDitta,             // stocktaking of the current company
    SoloInventariAperti,  // open stocktakings only
    CategoriaDescrizione, // by category and description, not by brand
    ConVolume,            // volume from the subcategory
};

// The table is a function-local static, built on the first call and shared by every print-out
// here. Each variant is paired with the installation codes listed beside it, and ConVolume has
// three. Several variants share one code, so more than one can be on at once. Where variants
// exclude each other, the print functions test them in a fixed order.
const installazione::Varianti<VarianteStampeMagazzino> &variantiStampeMagazzino()
{
    static const installazione::Varianti<VarianteStampeMagazzino> tabella{
        {VarianteStampeMagazzino::CodiceABarre, {1010}},
        {VarianteStampeMagazzino::CodiceABarreEInterno, {1014}},
        {VarianteStampeMagazzino::PerCodiceInterno, {1014}},
        {VarianteStampeMagazzino::StampaCodiceABarre, {1014}},
        {VarianteStampeMagazzino::PerDescrizione, {1012}},
        {VarianteStampeMagazzino::ArticoloSenzaLinea, {1012}},
        {VarianteStampeMagazzino::PerDitta, {1076}},
        {VarianteStampeMagazzino::SoloInventariAperti, {1999}},
        {VarianteStampeMagazzino::CategoriaDescrizione, {1118}},
        {VarianteStampeMagazzino::ConVolume, {1014, 1017, 1027}},
    };
    return tabella;
}

} // namespace

namespace
{

QString campo(db::Query &q, const char *nome)
{
    // HasField is checked first, so a column missing from the result gives a null QString instead
    // of a field lookup.
    return q.HasField(QLatin1String(nome)) ? q.FieldByName(QLatin1String(nome)).AsString() : QString();
}

} // namespace

// Uses an Italian locale without a group separator and 'g' with 15 significant digits. The result
// has a decimal comma and no trailing zeros: 2.5 gives "2,5", and 1234.0 gives "1234".
QString NUMERO_STAMPA(double valore)
{
    QLocale italiano(QLocale::Italian, QLocale::Italy);
    italiano.setNumberOptions(QLocale::OmitGroupSeparator);
    return italiano.toString(valore, 'g', 15);
}

// The articles come from RIGHE_CONTEGGIO, in its order and with QTA_TMP as it is stored now, so
// the quantities are those of the last count search. Each article costs a reservation lookup, an
// order query and a second reservation lookup. A query for the publisher description is added only
// the first time a publisher code is seen.
QList<RIGA_STAMPA_CONTEGGIO> RIGHE_STAMPA_CONTEGGIO(db::Database &db, const RICERCA_INVENTARIO &ricerca)
{
    QList<RIGA_STAMPA_CONTEGGIO> righe;
    QHash<int, QString> marche;
    for (const RIGA_CONTEGGIO &c : RIGHE_CONTEGGIO(ricerca)) {
        RIGA_STAMPA_CONTEGGIO r;
        r.COD_MARCA = c.COD_MARCA;
        r.COD_FORNITORE = c.COD_FORNITORE;
        if (!marche.contains(c.COD_MARCA))
            marche.insert(c.COD_MARCA,
                          db.scalar(QStringLiteral("SELECT DESCRIZIONE FROM TB_MARCA WHERE CODICE = :M"),
                                    {{QStringLiteral("M"), c.COD_MARCA}})
                              .toString());
        r.MARCA = marche.value(c.COD_MARCA);
        // CodiceABarre is tested before CodiceABarreEInterno, so it wins when both are on. With
        // the second variant, barcode "B1" and internal code "X7" give "[B1] X7". With neither
        // variant, an empty barcode falls back to the internal code. With CodiceABarre alone, an
        // empty barcode stays empty.
        if (variantiStampeMagazzino().attiva(VarianteStampeMagazzino::CodiceABarre))
            r.CODICE = c.CODBAR_UNITARIO;
        else if (variantiStampeMagazzino().attiva(VarianteStampeMagazzino::CodiceABarreEInterno))
            r.CODICE = QStringLiteral("[") + c.CODBAR_UNITARIO + QStringLiteral("] ") + c.COD_INTERNO;
        else
            r.CODICE = c.CODBAR_UNITARIO.isEmpty() ? c.COD_INTERNO : c.CODBAR_UNITARIO;
        r.TITOLO = c.DESCRIZIONE;
        r.LINEA = c.LINEA;
        r.GIACENZA = c.QTA_TMP;

        // PRENOTATI is filled only when the quantity held is above zero. DISPONIBILI is the stock
        // minus that quantity and is filled only when the result is positive. Stock 5 with 2 held
        // gives "3"; stock 2 with 3 held leaves the field empty rather than showing "0" or a
        // negative number.
        const double trattenute = SERVIZI_PRENOTAZIONI_INSTALLATI().CALCOLA_QTA_DA_RITIRARE(db, c.CODICE);
        if (trattenute > 0)
            r.PRENOTATI = NUMERO_STAMPA(trattenute);
        if (c.QTA_TMP - trattenute > 0)
            r.DISPONIBILI = NUMERO_STAMPA(c.QTA_TMP - trattenute);

        // Adds up the article's 'O' movements whose STATO is null or not 11. Each movement counts
        // QTA_RIMASTA when that is positive, and QTA otherwise. Orders of QTA 10 with QTA_RIMASTA
        // 4 and of QTA 3 with QTA_RIMASTA 0 give 4 + 3 = 7. The inner block ends the temporary
        // query before the next service call.
        double ordinati = 0;
        {
            QueryTempo q;
            q->SQL << QStringLiteral("SELECT TB_MOVIMENTO.COD_ARTICOLO, TB_MOVIMENTO.TIPO, TB_MOVIMENTO.QTA, "
                                     "TB_MOVIMENTO.QTA_RIMASTA, TB_MOVIMENTO.STATO")
                   << QStringLiteral("FROM TB_MOVIMENTO")
                   << QStringLiteral("WHERE TB_MOVIMENTO.TIPO='O' AND Nz(TB_MOVIMENTO.STATO, 0)<>11 AND "
                                     "TB_MOVIMENTO.COD_ARTICOLO=:ART");
            q->SetParam(QStringLiteral("ART"), c.CODICE);
            OPEN_SQL(*q);
            for (q->First(); !q->Eof(); q->Next()) {
                const double rimasta = q->FieldByName(QStringLiteral("QTA_RIMASTA")).AsFloat();
                ordinati += rimasta > 0 ? rimasta : q->FieldByName(QStringLiteral("QTA")).AsFloat();
            }
        }
        // The mark compares the orders with the quantity ordered for reservations: "(+)" when the
        // orders are fewer, "(-)" when they are more. Orders of 7 against 5 give "7 (-)". The mark
        // is appended even when ORDINATI is empty, so no orders against 2 for reservations leaves
        // " (+)" alone.
        const double perPrenotazioni =
            SERVIZI_PRENOTAZIONI_INSTALLATI().CALCOLA_QTA_ORDINATA_PRENOTAZIONI(db, c.CODICE);
        if (ordinati > 0)
            r.ORDINATI = NUMERO_STAMPA(ordinati);
        if (ordinati < perPrenotazioni)
            r.ORDINATI += QStringLiteral(" (+)");
        else if (ordinati > perPrenotazioni)
            r.ORDINATI += QStringLiteral(" (-)");
        righe << r;
    }
    return righe;
}

// The fornitore argument only decides whether to look up a name: zero or less, or no rows, gives
// an empty result. The name itself is read from the first row's COD_FORNITORE.
QString FORNITORE_STAMPA_CONTEGGIO(db::Database &db, const QList<RIGA_STAMPA_CONTEGGIO> &righe, int fornitore)
{
    if (fornitore <= 0 || righe.isEmpty())
        return {};
    return db
        .scalar(QStringLiteral("SELECT RAGSOC FROM TB_ANAGRAFICA WHERE CODICE = :C"),
                {{QStringLiteral("C"), righe.first().COD_FORNITORE}})
        .toString();
}

// The joins are inner, so a stock-taking row whose article or publisher row is missing does not
// print. A marca below 1 takes every publisher. PerDescrizione is tested before PerCodiceInterno.
// With neither on, the order is category, then description, then line.
QList<RIGA_STAMPA_INVENTARIO> RIGHE_STAMPA_INVENTARIO(db::Database &db, int marca, const QString &data,
                                                      bool soloPositive)
{
    QueryTempo q;
    q->SQL << QStringLiteral(
                  "SELECT TB_ARTICOLO.CODICE AS CODICE, TB_ARTICOLO.COD_INTERNO, TB_ARTICOLO.DESCRIZIONE AS "
                  "DESCRIZIONE, "
                  "TB_ARTICOLO.LINEA, TB_ARTICOLO.CATEGORIA, TB_ARTICOLO.COD_UNITAMISURA, "
                  "TB_ARTICOLO.COD_VENDUNITAMISURA, "
                  "TB_ARTICOLO.SUBCATEGORIA, TB_ARTICOLO.CODBAR_UNITARIO, TB_MARCA.DESCRIZIONE AS SMARCA, "
                  "TB_ARTICOLO.MARCA, TB_INVENTARI.DATA_INVENTARIO, TB_INVENTARI.QTA_PRESENTE, "
                  "TB_INVENTARI.PREZZO_ACQUISTO")
           << QStringLiteral(
                  "FROM TB_MARCA INNER JOIN (TB_ARTICOLO INNER JOIN TB_INVENTARI ON TB_ARTICOLO.CODICE = "
                  "TB_INVENTARI.COD_ARTICOLO) ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA");
    if (marca < 1) {
        q->SQL << QStringLiteral("WHERE TB_INVENTARI.DATA_INVENTARIO=:DATA");
    } else {
        q->SQL << QStringLiteral("WHERE TB_ARTICOLO.MARCA=:MARCA AND TB_INVENTARI.DATA_INVENTARIO=:DATA");
        q->SetParam(QStringLiteral("MARCA"), marca);
    }
    q->SetParam(QStringLiteral("DATA"), data);
    // Both branches above have already opened the WHERE clause, so this AND always extends it.
    if (soloPositive)
        q->SQL << QStringLiteral(" AND TB_INVENTARI.QTA_PRESENTE>0");
    if (variantiStampeMagazzino().attiva(VarianteStampeMagazzino::PerDescrizione))
        q->SQL << QStringLiteral("ORDER BY TB_ARTICOLO.DESCRIZIONE ");
    else if (variantiStampeMagazzino().attiva(VarianteStampeMagazzino::PerCodiceInterno))
        q->SQL << QStringLiteral("ORDER BY  TB_ARTICOLO.COD_INTERNO");
    else
        q->SQL << QStringLiteral(
            "ORDER BY TB_ARTICOLO.CATEGORIA, TB_ARTICOLO.DESCRIZIONE, TB_ARTICOLO.LINEA");
    OPEN_SQL(*q);

    QHash<int, QString> unita;
    QList<RIGA_STAMPA_INVENTARIO> righe;
    for (q->First(); !q->Eof(); q->Next()) {
        RIGA_STAMPA_INVENTARIO r;
        r.CODICE = q->FieldByName(QStringLiteral("CODICE")).AsInteger();
        r.COD_INTERNO = campo(*q, "COD_INTERNO");
        r.CODICE_STAMPA = variantiStampeMagazzino().attiva(VarianteStampeMagazzino::StampaCodiceABarre)
                              ? campo(*q, "CODBAR_UNITARIO")
                              : r.COD_INTERNO;
        const QString descrizione = campo(*q, "DESCRIZIONE");
        r.LINEA = campo(*q, "LINEA");
        // Without ArticoloSenzaLinea the text always has a space after the description and another
        // after the line. An empty line therefore leaves "Atlante" followed by two spaces.
        r.ARTICOLO = variantiStampeMagazzino().attiva(VarianteStampeMagazzino::ArticoloSenzaLinea)
                         ? descrizione
                         : descrizione + QLatin1Char(' ') + r.LINEA + QLatin1Char(' ');
        r.SMARCA = campo(*q, "SMARCA");
        r.MARCA = q->FieldByName(QStringLiteral("MARCA")).AsInteger();
        r.CATEGORIA = q->FieldByName(QStringLiteral("CATEGORIA")).AsInteger();
        const int um = q->FieldByName(QStringLiteral("COD_UNITAMISURA")).AsInteger();
        // Only unit codes above zero are looked up, once per code per call. For zero or less,
        // UNITA_MISURA is left at its default.
        if (um > 0) {
            if (!unita.contains(um))
                unita.insert(
                    um, db.scalar(QStringLiteral("SELECT UNITA_MISURA FROM TB_UNITAMISURA WHERE CODICE = :U"),
                                  {{QStringLiteral("U"), um}})
                            .toString());
            r.UNITA_MISURA = unita.value(um);
        }
        r.QTA_PRESENTE = q->FieldByName(QStringLiteral("QTA_PRESENTE")).AsFloat();
        r.PREZZO_ACQUISTO = q->FieldByName(QStringLiteral("PREZZO_ACQUISTO")).AsFloat();
        righe << r;
    }
    return righe;
}

QList<RIGA_STAMPA_INVENTARIO> RIGHE_STAMPA_CATEGORIE(db::Database &db, int marca, int fornitore,
                                                     int categoria, const QString &data, bool soloPositive)
{
    QueryTempo q;
    q->SQL
        << QStringLiteral(
               "SELECT TB_ARTICOLO.CODICE AS CODICE, TB_ARTICOLO.COD_INTERNO, TB_ARTICOLO.DESCRIZIONE AS "
               "DESCRIZIONE, "
               "TB_ARTICOLO.LINEA, TB_ARTICOLO.MARCA, TB_ARTICOLO.CATEGORIA, TB_ARTICOLO.SUBCATEGORIA, "
               "TB_ARTICOLO.L_VOLUME, "
               "TB_MARCA.DESCRIZIONE AS SMARCA, TB_INVENTARI.QTA_PRESENTE, TB_INVENTARI.PREZZO_ACQUISTO, "
               "TB_INVENTARI.PREZZO_VENDITA, TB_CATEGORIA.DESCRIZIONE AS SCATEGORIA ")
        << QStringLiteral(
               "FROM TB_CATEGORIA INNER JOIN (TB_MARCA INNER JOIN (TB_ARTICOLO INNER JOIN TB_INVENTARI ON "
               "TB_ARTICOLO.CODICE = TB_INVENTARI.COD_ARTICOLO) ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA) ON "
               "TB_CATEGORIA.CODICE = TB_ARTICOLO.CATEGORIA");
    // DATA is bound before any WHERE text is written. This works because every branch below uses
    // :DATA.
    q->SetParam(QStringLiteral("DATA"), data);
    if (marca > 0) {
        q->SQL << QStringLiteral("WHERE TB_ARTICOLO.MARCA=:MARCA AND TB_INVENTARI.DATA_INVENTARIO=:DATA");
        q->SetParam(QStringLiteral("MARCA"), marca);
    } else if (fornitore > 0) {
        // For a supplier, the publishers come from its SCUO_ASSOCIA rows for the current company.
        // Each is bound as :M0, :M1 and so on, and they are joined with OR inside parentheses.
        // Publishers 5 and 8 give "( MARCA=:M0 OR MARCA=:M1 ) AND DATA_INVENTARIO=:DATA". With no
        // associated publisher, only the date filter is left, so every publisher prints.
        QList<int> marche;
        {
            QueryTempo a;
            a->SQL << QStringLiteral("SELECT * FROM SCUO_ASSOCIA")
                   << QStringLiteral("WHERE COD_FORNITORE=:F AND COD_DITTA=:D");
            a->SetParam(QStringLiteral("F"), fornitore);
            a->SetParam(QStringLiteral("D"), IMPOSTAZIONI.CODICEDITTA);
            OPEN_SQL(*a);
            for (a->First(); !a->Eof(); a->Next())
                marche << a->FieldByName(QStringLiteral("COD_MARCA")).AsInteger();
        }
        q->SQL << QStringLiteral("WHERE");
        if (!marche.isEmpty()) {
            q->SQL << QStringLiteral("(");
            for (int i = 0; i < marche.size(); ++i) {
                if (i > 0)
                    q->SQL << QStringLiteral("OR");
                q->SQL << QStringLiteral("TB_ARTICOLO.MARCA=:M%1").arg(i);
                q->SetParam(QStringLiteral("M%1").arg(i), marche[i]);
            }
            q->SQL << QStringLiteral(") AND ");
        }
        q->SQL << QStringLiteral("TB_INVENTARI.DATA_INVENTARIO=:DATA");
    } else {
        q->SQL << QStringLiteral("WHERE") << QStringLiteral("TB_INVENTARI.DATA_INVENTARIO=:DATA");
    }
    // This and the filters after it each start with AND, which relies on the WHERE clause written
    // in every branch above.
    if (variantiStampeMagazzino().attiva(VarianteStampeMagazzino::PerDitta)) {
        q->SQL << QStringLiteral(" AND TB_INVENTARI.COD_DITTA=:DITTA");
        q->SetParam(QStringLiteral("DITTA"), IMPOSTAZIONI.CODICEDITTA);
    }
    if (variantiStampeMagazzino().attiva(VarianteStampeMagazzino::SoloInventariAperti))
        q->SQL << QStringLiteral(" and TB_INVENTARI.STATO = 1 ");
    if (soloPositive)
        q->SQL << QStringLiteral(" AND TB_INVENTARI.QTA_PRESENTE>0");
    // Cancelled articles (ANNULLATO neither false nor null) are dropped only when a category is
    // chosen. With categoria zero or less, they print too.
    if (categoria > 0) {
        q->SQL << QStringLiteral(" AND ( TB_ARTICOLO.ANNULLATO=FALSE OR TB_ARTICOLO.ANNULLATO Is Null ) AND "
                                 "TB_ARTICOLO.CATEGORIA=:CATEGORIA");
        q->SetParam(QStringLiteral("CATEGORIA"), categoria);
    }
    // Both orders start with the category description. CategoriaDescrizione puts the article
    // description next; otherwise the publisher description comes next.
    q->SQL
        << (variantiStampeMagazzino().attiva(VarianteStampeMagazzino::CategoriaDescrizione)
                ? QStringLiteral(
                      "ORDER BY TB_CATEGORIA.DESCRIZIONE, TB_ARTICOLO.DESCRIZIONE, TB_ARTICOLO.COD_INTERNO ")
                : QStringLiteral(
                      "ORDER BY TB_CATEGORIA.DESCRIZIONE, TB_MARCA.DESCRIZIONE, TB_ARTICOLO.COD_INTERNO "));
    OPEN_SQL(*q);

    const bool conVolume = variantiStampeMagazzino().attiva(VarianteStampeMagazzino::ConVolume);
    QHash<int, QString> sottocategorie;
    QList<RIGA_STAMPA_INVENTARIO> righe;
    for (q->First(); !q->Eof(); q->Next()) {
        RIGA_STAMPA_INVENTARIO r;
        r.CODICE = q->FieldByName(QStringLiteral("CODICE")).AsInteger();
        r.COD_INTERNO = campo(*q, "COD_INTERNO");
        r.CODICE_STAMPA = r.COD_INTERNO;
        r.LINEA = campo(*q, "LINEA");
        const QString descrizione = campo(*q, "DESCRIZIONE");
        // With ConVolume, volume 99 appends " Vol. Unico" and volume 3 appends " Vol. 3". Zero, or
        // text that toInt cannot read, appends nothing. The subcategory text follows in
        // parentheses; it is looked up once per code and skipped only when null, so an empty
        // description still adds " ()".
        if (conVolume) {
            const int volume = campo(*q, "L_VOLUME").toInt();
            r.ARTICOLO = descrizione;
            if (volume == 99)
                r.ARTICOLO += QStringLiteral(" Vol. Unico");
            else if (volume > 0)
                r.ARTICOLO += QStringLiteral(" Vol. ") + QString::number(volume);
            const int sotto = q->FieldByName(QStringLiteral("SUBCATEGORIA")).AsInteger();
            if (sotto > 0) {
                if (!sottocategorie.contains(sotto))
                    sottocategorie.insert(
                        sotto,
                        db.scalar(QStringLiteral("SELECT DESCRSUBCAT FROM TB_SUBCATEG WHERE CODICE = :S"),
                                  {{QStringLiteral("S"), sotto}})
                            .toString());
                const QString testo = sottocategorie.value(sotto);
                if (!testo.isNull())
                    r.ARTICOLO += QStringLiteral(" (") + testo + QLatin1Char(')');
            }
        } else {
            r.ARTICOLO = descrizione + QLatin1Char(' ') + r.LINEA;
        }
        r.SMARCA = campo(*q, "SMARCA");
        r.MARCA = q->FieldByName(QStringLiteral("MARCA")).AsInteger();
        r.CATEGORIA = q->FieldByName(QStringLiteral("CATEGORIA")).AsInteger();
        r.SCATEGORIA = campo(*q, "SCATEGORIA");
        r.QTA_PRESENTE = q->FieldByName(QStringLiteral("QTA_PRESENTE")).AsFloat();
        r.PREZZO_ACQUISTO = q->FieldByName(QStringLiteral("PREZZO_ACQUISTO")).AsFloat();
        r.PREZZO_VENDITA = q->FieldByName(QStringLiteral("PREZZO_VENDITA")).AsFloat();
        righe << r;
    }
    return righe;
}

void CATEGORIE_NULLE_A_ZERO(db::Database &db)
{
    // Turns every null CATEGORIA in TB_ARTICOLO into 0 with one statement. Rows that already have
    // a value stay as they are, so running it twice changes nothing more.
    db.exec(QStringLiteral("UPDATE TB_ARTICOLO SET CATEGORIA = 0 WHERE ( CATEGORIA Is Null )"));
}
