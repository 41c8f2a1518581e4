/*
 * Builds a distributor's book list and holds it for the rest of the program. APRI_ELENCO_LIBRI
 * opens the grouped query on a caller's dataset. CALCOLA_LIBRI_DISTRIBUTORE reads its rows into
 * memory, has the engine recompute, store and assign stock in blocks of titles, adds the ordered
 * and paused copies, and replaces the shared ELENCO_LIBRI, which STATO_LIBRO and
 * RIALLINEA_ELENCO_LIBRI read later. Goods-in takes two calls in order: POSIZIONA_LIBRO moves the
 * query to the scanned row, then CARICA_ARRIVO_DISTRIBUTORE books the arrival against that row's
 * supplier. Company filters apply only when the multi-company setting is "S".
 */
#include "reservations/distributor_books.h"

#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/data/sql_query.h"
#include "platform/db/blocks.h"
#include "reservations/replanning.h"

#include <QVariantList>

// Replaced whole by each build that has rows, in the query's order (title, then supplier). With
// every supplier selected, a title that two suppliers distribute appears twice.
QVector<LIBRO_STATO> ELENCO_LIBRI;
int CODICE_LIBRO_CORRENTE = 0;

namespace
{

bool perDitta()
{
    // Only the exact text "S" turns the per-company filters on.
    return IMPOSTAZIONI.MULTIDITTA == QLatin1String("S");
}

// A publisher kept for several companies by the same supplier counts once: the reservations
// are joined with the distinct publisher-supplier pairs.
const QString kAssociazioni =
    QStringLiteral("(SELECT DISTINCT COD_MARCA, COD_FORNITORE FROM SCUO_ASSOCIA) AS SCUO_ASSOCIA");

} // namespace

// Counts reservations in every state and company, as long as the pupil's account carries the pause
// flag. A title with none gives 0.
double QTA_IN_PAUSA_LIBRO(db::Database &db, int libro)
{
    return bound::scalar(
               db,
               QStringLiteral("SELECT SUM(TB_PRENOTAZIONI.QTA) FROM TB_PRENOTAZIONI INNER JOIN TB_ANAGRAFICA "
                              "ON TB_PRENOTAZIONI.CLIENTE = TB_ANAGRAFICA.CODICE "
                              "WHERE TB_ANAGRAFICA.FLAG_PAUSA_ORDINI = 1 AND TB_PRENOTAZIONI.LIBRO = ?"),
               {libro})
        .toDouble();
}

// Only state-0 reservations are summed per title. Titles are examined in code order, and the loop
// stops at the first with a positive quantity to order.
double QTA_DA_ORDINARE_DISTRIBUTORE(db::Database &db, int fornitore)
{
    // The supplier condition stands in the WHERE (it is a grouping column), so an account that
    // distributes nothing costs one indexed look-up.
    QVariantList valori{fornitore};
    QString ditta;
    if (perDitta()) {
        ditta = QStringLiteral(" AND TB_PRENOTAZIONI.COD_DITTA = ?");
        // The company value follows the supplier, as the two placeholders appear in the statement.
        valori << IMPOSTAZIONI.CODICEDITTA;
    }
    bound::Rows r(
        db,
        QStringLiteral("SELECT TB_ARTICOLO.CODICE, TB_ARTICOLO.CODBAR_UNITARIO, TB_ARTICOLO.DESCRIZIONE, "
                       "TB_ARTICOLO.PREZZO, TB_ARTICOLO.MARCA, SUM(TB_PRENOTAZIONI.QTA), "
                       "TB_MARCA.DESCRIZIONE, TB_MARCA.DATA_UINVENTARIO "
                       "FROM TB_MARCA INNER JOIN TB_ARTICOLO ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA "
                       "INNER JOIN TB_PRENOTAZIONI ON TB_ARTICOLO.CODICE = TB_PRENOTAZIONI.LIBRO "
                       "INNER JOIN ") +
            kAssociazioni +
            QStringLiteral(" ON SCUO_ASSOCIA.COD_MARCA = TB_ARTICOLO.MARCA "
                           "WHERE SCUO_ASSOCIA.COD_FORNITORE = ? AND TB_PRENOTAZIONI.STATO = 0") +
            ditta +
            QStringLiteral(
                " GROUP BY TB_ARTICOLO.CODICE, TB_ARTICOLO.CODBAR_UNITARIO, TB_ARTICOLO.DESCRIZIONE, "
                "TB_ARTICOLO.PREZZO, TB_ARTICOLO.MARCA, TB_MARCA.DESCRIZIONE, "
                "TB_MARCA.DATA_UINVENTARIO ORDER BY TB_ARTICOLO.CODICE"),
        valori);
    double daOrdinare = 0;
    while (r.next()) {
        SCH_ARTICOLO articolo;
        articolo.CODICE = r.integer(0);
        articolo.CODBAR_UNITARIO = r.text(1);
        articolo.DESCRIZIONE = r.text(2);
        articolo.PREZZO = r.number(3);
        articolo.MARCA.CODICE = r.integer(4);
        articolo.MARCA.DESCRIZIONE = r.text(6);
        // Only the first 10 characters of the count date are kept.
        articolo.MARCA.DATA_UINVENTARIO = r.text(7).left(10);
        const double pausa = QTA_IN_PAUSA_LIBRO(db, articolo.CODICE);
        // Stock and ordered are passed as 0, so the engine recomputes both for each title it
        // examines. Recomputing the stock stores it in TB_ARTICOLO and assigns arrived copies, so
        // this check writes data.
        daOrdinare = CALCOLA_QTA_DA_ORDINARE(db, articolo, r.number(5), pausa, 0, 0);
        if (daOrdinare > 0)
            break;
    }
    return daOrdinare;
}

void APRI_ELENCO_LIBRI(db::Query &libri, int fornitore)
{
    // Closing and clearing the parameters first keeps a reused query from holding a previous
    // supplier's or company's value.
    libri.Close();
    libri.ClearParams();
    // STATO<2 keeps the waiting reservations (states 0 and 1). Grouping also by supplier gives one
    // row per title and distributing supplier.
    libri.SQL = {
        QStringLiteral(
            "SELECT TB_ARTICOLO.CODICE, TB_ARTICOLO.CODBAR_UNITARIO, TB_ARTICOLO.DESCRIZIONE, "
            "TB_ARTICOLO.PREZZO, "
            "TB_ARTICOLO.LINEA, TB_ARTICOLO.MARCA, Sum(TB_PRENOTAZIONI.QTA) AS TOTALI_PRENOTATI, "
            "TB_MARCA.DESCRIZIONE AS CASA_EDITRICE, TB_MARCA.DATA_UINVENTARIO, SCUO_ASSOCIA.COD_FORNITORE "),
        QStringLiteral("FROM TB_MARCA INNER JOIN ((") + kAssociazioni +
            QStringLiteral(
                " INNER JOIN TB_ARTICOLO ON SCUO_ASSOCIA.COD_MARCA = TB_ARTICOLO.MARCA) INNER JOIN "
                "TB_PRENOTAZIONI ON TB_ARTICOLO.CODICE = TB_PRENOTAZIONI.LIBRO) ON TB_MARCA.CODICE = "
                "TB_ARTICOLO.MARCA "),
        QStringLiteral("WHERE (TB_PRENOTAZIONI.STATO<2) ")};
    if (perDitta()) {
        libri.SQL << QStringLiteral("AND ( TB_PRENOTAZIONI.COD_DITTA = :DITTA )");
        libri.SetParam(QStringLiteral("DITTA"), IMPOSTAZIONI.CODICEDITTA);
    }
    if (fornitore > 0) {
        libri.SQL << QStringLiteral("AND ( SCUO_ASSOCIA.COD_FORNITORE = :FORNITORE )");
        libri.SetParam(QStringLiteral("FORNITORE"), fornitore);
    }
    libri.SQL << QStringLiteral(
                     "GROUP BY TB_ARTICOLO.CODICE, TB_ARTICOLO.CODBAR_UNITARIO, TB_ARTICOLO.DESCRIZIONE, "
                     "TB_ARTICOLO.PREZZO, TB_ARTICOLO.LINEA, TB_ARTICOLO.MARCA, TB_MARCA.DESCRIZIONE, "
                     "TB_MARCA.DATA_UINVENTARIO, SCUO_ASSOCIA.COD_FORNITORE")
              << QStringLiteral("ORDER BY TB_ARTICOLO.CODICE, SCUO_ASSOCIA.COD_FORNITORE");
    OPEN_SQL(libri);
}

TOTALI_LIBRI CALCOLA_LIBRI_DISTRIBUTORE(db::Database &db, db::Query &libri, int fornitore,
                                        const AVANZAMENTO_PRENOTAZIONI &avanzamento)
{
    TOTALI_LIBRI totali;
    APRI_ELENCO_LIBRI(libri, fornitore);
    const int n = libri.RecordCount();
    // LIBRI is the number of query rows, so a title listed under two suppliers counts twice.
    totali.LIBRI = n;
    // With no rows, ELENCO_LIBRI keeps the previous build and the query is not reopened.
    if (n == 0)
        return totali;

    // The rows are read first: the engine writes between them.
    struct Riga {
        SCH_ARTICOLO articolo;
        double prenotati;
    };
    QVector<Riga> righe;
    righe.reserve(n);
    const db::Field codice = libri.FieldByName(QStringLiteral("CODICE"));
    const db::Field codiceBarre = libri.FieldByName(QStringLiteral("CODBAR_UNITARIO"));
    const db::Field descrizione = libri.FieldByName(QStringLiteral("DESCRIZIONE"));
    const db::Field prezzo = libri.FieldByName(QStringLiteral("PREZZO"));
    const db::Field marca = libri.FieldByName(QStringLiteral("MARCA"));
    const db::Field casaEditrice = libri.FieldByName(QStringLiteral("CASA_EDITRICE"));
    const db::Field dataInventario = libri.FieldByName(QStringLiteral("DATA_UINVENTARIO"));
    const db::Field prenotati = libri.FieldByName(QStringLiteral("TOTALI_PRENOTATI"));
    for (libri.First(); !libri.Eof(); libri.Next()) {
        Riga r;
        r.articolo.CODICE = codice.AsInteger();
        r.articolo.CODBAR_UNITARIO = codiceBarre.AsString();
        r.articolo.DESCRIZIONE = descrizione.AsString();
        r.articolo.PREZZO = prezzo.AsFloat();
        r.articolo.MARCA.CODICE = marca.AsInteger();
        r.articolo.MARCA.DESCRIZIONE = casaEditrice.AsString();
        // The count date, cut to 10 characters, travels with the title into the stock computation.
        r.articolo.MARCA.DATA_UINVENTARIO = dataInventario.AsString().left(10);
        r.prenotati = prenotati.AsFloat();
        righe << r;
    }

    // Blocks of titles, one short transaction each: the engine computes and stores a block's
    // stock, and the ordered and paused copies are read, with a few statements for the whole block.
    QVector<LIBRO_STATO> calcolati(n);
    constexpr int kTitoliPerBlocco = 250;
    // Example: 600 rows give blocks 0–249, 250–499 and 500–599, each in its own row-locked
    // transaction.
    db::inBlockRanges(db, n, kTitoliPerBlocco, db::TransactionMode::RowLocked, [&](int inizio, int fine) {
        QList<GIACENZA_DA_AGGIORNARE> blocco;
        QList<int> codici;
        QStringList segni;
        QVariantList v;
        for (int i = inizio; i < fine; ++i) {
            // The stock and stored quantity start at 0. The engine fills in the stock and the
            // count date it used.
            blocco.push_back({righe[i].articolo, righe[i].articolo.MARCA.DATA_UINVENTARIO, 0, 0});
            codici << righe[i].articolo.CODICE;
            segni << QStringLiteral("?");
            v << righe[i].articolo.CODICE;
        }
        // Titles are locked, their stock is computed and stored, and the arrived copies are
        // assigned before the ordered and paused copies are read, all within the same transaction.
        AGGIORNA_GIACENZE_ARTICOLI(db, blocco);
        const QString lista = segni.join(QStringLiteral(", "));
        // CALCOLA_QTA_ORDINATA_FORNITORE's quantity and QTA_IN_PAUSA_LIBRO of each title.
        QHash<int, double> ordinati, inPausa;
        {
            // The company condition is on the document's company, and its values follow the
            // block's codes as the placeholders appear.
            QVariantList w = v;
            const QString ditta = filtroDitta(w, QStringLiteral("TB_DOCUMENTI"));
            bound::Rows r(
                db,
                QStringLiteral("SELECT TB_MOVIMENTO.COD_ARTICOLO, SUM(TB_MOVIMENTO.QTA) FROM TB_MOVIMENTO "
                               "INNER JOIN TB_DOCUMENTI ON TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO "
                               "INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG "
                               "WHERE TB_MOVIMENTO.COD_ARTICOLO IN (") +
                    lista +
                    QStringLiteral(") AND TB_DOCUMENTI.COD_TIPO = 10 AND TB_DOCUMENTI.QUADRATURA = 0 "
                                   "AND (TB_MOVIMENTO.FLAG_01 = 0 OR TB_MOVIMENTO.FLAG_01 IS NULL) AND "
                                   "TB_ANAGRAFICA.COD_TIPO = 'F'") +
                    ditta + QStringLiteral(" GROUP BY TB_MOVIMENTO.COD_ARTICOLO"),
                w);
            while (r.next())
                ordinati.insert(r.integer(0), r.number(1));
        }
        {
            bound::Rows r(
                db,
                QStringLiteral("SELECT TB_PRENOTAZIONI.LIBRO, SUM(TB_PRENOTAZIONI.QTA) FROM "
                               "TB_PRENOTAZIONI INNER JOIN TB_ANAGRAFICA ON TB_PRENOTAZIONI.CLIENTE = "
                               "TB_ANAGRAFICA.CODICE WHERE TB_ANAGRAFICA.FLAG_PAUSA_ORDINI = 1 AND "
                               "TB_PRENOTAZIONI.LIBRO IN (") +
                    lista + QStringLiteral(") GROUP BY TB_PRENOTAZIONI.LIBRO"),
                v);
            // Paused copies use the block's codes alone: as in QTA_IN_PAUSA_LIBRO, neither company
            // nor state is filtered.
            while (r.next())
                inPausa.insert(r.integer(0), r.number(1));
        }
        for (int i = inizio; i < fine; ++i) {
            LIBRO_STATO &libro = calcolati[i];
            // Each entry is reset before it is filled, so a repeated run of the block overwrites
            // instead of adding.
            libro = LIBRO_STATO();
            libro.ARTICOLO = blocco[i - inizio].ARTICOLO;
            libro.PRENOTATI = righe[i].prenotati;
            libro.GIACENZA = blocco[i - inizio].GIACENZA;
            // A title with no open order or no paused copies is missing from its hash and reads as
            // 0.
            libro.ORDINATI = ordinati.value(libro.ARTICOLO.CODICE);
            libro.IN_PAUSA = inPausa.value(libro.ARTICOLO.CODICE);
            // Stock and ordered were just computed: a 0 of theirs is not computed again.
            libro.DA_ORDINARE =
                QTA_DA_ORDINARE(libro.PRENOTATI, libro.IN_PAUSA, libro.GIACENZA, libro.ORDINATI);
            if (avanzamento)
                avanzamento(i + 1, n, QString());
        }
    });
    for (const LIBRO_STATO &libro : std::as_const(calcolati)) {
        totali.PRENOTATI += libro.PRENOTATI;
        totali.DA_ORDINARE += libro.DA_ORDINARE;
        // Example: 3 copies to order at a cover price of 12.50 add 37.50 to IMPORTO.
        totali.IMPORTO += libro.DA_ORDINARE * libro.ARTICOLO.PREZZO;
    }
    // The whole list is replaced only after every block has been committed.
    ELENCO_LIBRI = calcolati;
    // Reopened: the assignment may have moved reservations to state 2.
    APRI_ELENCO_LIBRI(libri, fornitore);
    return totali;
}

const LIBRO_STATO *STATO_LIBRO(int libro)
{
    // A linear search that returns the first entry for that title. The pointer stays valid only
    // until the next build replaces ELENCO_LIBRI.
    for (const LIBRO_STATO &l : std::as_const(ELENCO_LIBRI))
        if (l.ARTICOLO.CODICE == libro)
            return &l;
    return nullptr;
}

bool POSIZIONA_LIBRO(db::Query &libri, const QString &codiceBarre)
{
    // An inactive query or a blank code leaves the position where it was.
    if (!libri.Active() || codiceBarre.trimmed().isEmpty())
        return false;
    const int corrente = libri.RecNo();
    // Reads each row's barcode without moving the cursor and compares it exactly with the trimmed
    // code. The first match becomes the current row.
    for (int i = 0; i < libri.RecordCount(); ++i)
        if (libri.value(i, libri.FieldIndex(QStringLiteral("CODBAR_UNITARIO"))).toString() ==
            codiceBarre.trimmed()) {
            libri.SetRecNo(i);
            return true;
        }
    // On a miss, the row that was current before the search is restored.
    if (corrente >= 0)
        libri.SetRecNo(corrente);
    return false;
}

bool CARICA_ARRIVO_DISTRIBUTORE(db::Database &db, db::Query &libri, SCH_ARTICOLO &articolo, double quantita,
                                ELENCO_ALUNNI &arrivi)
{
    // Cleared first, so every false return leaves arrivi empty.
    arrivi.clear();
    // The current row must be the caller's title, which is why POSIZIONA_LIBRO has to run first.
    if (!libri.Active() || libri.IsEmpty() || articolo.CODICE <= 0 ||
        libri.FieldByName(QStringLiteral("CODICE")).AsInteger() != articolo.CODICE)
        return false;
    // The supplier of the current row is the one charged with the arrival, which matters for a
    // title distributed by more than one supplier.
    const int fornitore = libri.FieldByName(QStringLiteral("COD_FORNITORE")).AsInteger();
    return CARICA_ARRIVO_LIBRO(db, articolo, fornitore, arrivi, quantita);
}

void RIALLINEA_ELENCO_LIBRI(db::Database &db)
{
    // Runs once per entry, so a title listed under two suppliers is realigned twice.
    for (const LIBRO_STATO &l : std::as_const(ELENCO_LIBRI))
        RIALLINEA_PRENOTAZIONI_ORDINATE(db, l.ARTICOLO.CODICE);
}
