/*
 * Computes article stock and period totals from the database. Stock is the chosen stocktaking
 * count, minus retail sales from its date, plus document loads ('C') and minus shipments ('S')
 * after it, minus open customer orders when that installation variant is active. CALCOLA_GIACENZA
 * does this for one article, one query at a time. CALCOLA_GIACENZE does the same for a list in
 * blocks of 400: it uses shared reads for counts, retail sales and movements, grouping articles by
 * start date. CALCOLA_TOTALI_ARTICOLO sums sales, loads, orders and returns over a date range, and
 * CALCOLA_ULTIMO_PREZZO_ACQUISTO prices the newest load line.
 */
#include "core/records/stock_totals.h"

#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/data/sql_query.h"
#include "core/data/temporary_query.h"
#include "core/records/loaders_articles.h"
#include "core/records/loaders_lookups.h"
#include "core/records/ordered_quantity.h"
#include "core/services/amounts.h"
#include "platform/dates/dates.h"

#include <QHash>
#include <QMap>
#include <algorithm>
#include <memory>

namespace
{

// The installation variants of the stock totals, one row each.
enum class VarianteGiacenze {
    PerDitta,      // stocktakings of the current company only
    OrdiniClienti, // customer orders counted
};

// The table is built once, on first call, and shared; attiva on it decides which optional terms
// the stock queries get.
const installazione::Varianti<VarianteGiacenze> &variantiGiacenze()
{
    static const installazione::Varianti<VarianteGiacenze> tabella{
        {VarianteGiacenze::PerDitta, {1076}},
        {VarianteGiacenze::OrdiniClienti, {1061}},
    };
    return tabella;
}

} // namespace

namespace
{

QDate dataMemorizzata(const QString &testo)
{
    // Only the first 8 characters are read, as year, month and day digits, so a trailing time is
    // ignored. An empty or non-matching text gives an invalid date, which condizioneDate treats as
    // no bound on that side.
    return QDate::fromString(testo.trimmed().left(8), QStringLiteral("yyyyMMdd"));
}

// The date conditions of the stock queries: from the count date (retail sales include the
// count day, documents start the day after, with or without an end date), to the end date.
void condizioneDate(db::Query &q, const QString &campo, const QDate &dal, const QDate &al, bool dalIncluso)
{
    // With both bounds and the start included, a BETWEEN takes the start day as well.
    if (dal.isValid() && al.isValid() && dalIncluso) {
        q.SQL << QStringLiteral(" AND ( ") + campo + QStringLiteral(" between :DAL AND :AL ) ");
        q.SetParam(QStringLiteral("DAL"), dal);
        q.SetParam(QStringLiteral("AL"), al);
    } else if (dal.isValid() && al.isValid()) {
        q.SQL << QStringLiteral(" AND ( ") + campo + QStringLiteral(" > :DAL AND ") + campo +
                     QStringLiteral(" <= :AL ) ");
        q.SetParam(QStringLiteral("DAL"), dal);
        q.SetParam(QStringLiteral("AL"), al);
    } else if (dal.isValid()) {
        q.SQL << QStringLiteral("AND ") + campo +
                     (dalIncluso ? QStringLiteral(" >= :DAL") : QStringLiteral(" > :DAL"));
        q.SetParam(QStringLiteral("DAL"), dal);
    } else if (al.isValid()) {
        q.SQL << QStringLiteral("AND ") + campo + QStringLiteral(" <= :AL");
        q.SetParam(QStringLiteral("AL"), al);
    }
}

} // namespace

// Returns the article's stock up to dataFine (empty: no end). trovato becomes true only when a
// retail sale or a document movement matched; a count alone leaves it false.
double CALCOLA_GIACENZA(SCH_ARTICOLO &articolo, const QString &dataInventario, const QString &dataFine,
                        bool &trovato)
{
    trovato = false;
    QString data = dataInventario;
    // A date from the caller is used as given, with "%" meaning no date. An empty date also stays
    // empty when the brand description is loaded. Only when both are empty is the brand's last
    // stocktaking date used.
    if (!data.isEmpty() || !articolo.MARCA.DESCRIZIONE.isEmpty()) {
        if (data == QLatin1String("%"))
            data.clear();
    } else {
        int marca = articolo.MARCA.CODICE;
        // With no brand code in the record, the stored article supplies it.
        if (marca == 0) {
            SCH_ARTICOLO dalDatabase;
            CARICA_ARTICOLO_DA_DATABASE(articolo.CODICE, false, dalDatabase);
            marca = dalDatabase.MARCA.CODICE;
        }
        RECORD_MARCA record;
        CARICA_RECORD_MARCA_DA_DATABASE(marca, record);
        data = record.DATA_UINVENTARIO;
    }

    QueryTempo q;
    const bool perDitta = variantiGiacenze().attiva(VarianteGiacenze::PerDitta);
    // Reads the article's stocktakings newest first, either all of them or only the one on the
    // chosen date. It returns whether any row came back, leaving q on the first row.
    auto inventario = [&](bool conData) {
        q->Close();
        q->ClearParams();
        q->SQL.clear();
        q->SQL << QStringLiteral("SELECT QTA_PRESENTE, DATA_INVENTARIO")
               << QStringLiteral("FROM TB_INVENTARI") << QStringLiteral("WHERE COD_ARTICOLO=:ART");
        q->SetParam(QStringLiteral("ART"), articolo.CODICE);
        if (perDitta) {
            q->SQL << QStringLiteral("AND COD_DITTA=:DITTA");
            q->SetParam(QStringLiteral("DITTA"), IMPOSTAZIONI.CODICEDITTA);
        }
        if (conData) {
            q->SQL << QStringLiteral(" AND DATA_INVENTARIO=:DATA");
            q->SetParam(QStringLiteral("DATA"), data);
        }
        q->SQL << QStringLiteral("ORDER BY TB_INVENTARI.DATA_INVENTARIO DESC ");
        OPEN_SQL(*q);
        return !q->Eof();
    };

    double contata = 0;
    // A count on exactly the chosen date wins. Otherwise the newest count is used, but its date
    // replaces the start only when its quantity is positive, so a newest count of 0 adds nothing
    // and keeps the chosen date. With no count at all, every sale and movement is summed.
    if (inventario(true)) {
        contata = q->FieldByName(QStringLiteral("QTA_PRESENTE")).AsFloat();
    } else if (inventario(false)) {
        contata = q->FieldByName(QStringLiteral("QTA_PRESENTE")).AsFloat();
        if (contata > 0)
            data = q->FieldByName(QStringLiteral("DATA_INVENTARIO")).AsString();
    } else {
        data.clear();
    }

    // An empty or unparsable text yields an invalid QDate, so that side of the period gets no
    // condition.
    const QDate dal = dataMemorizzata(data);
    const QDate al = dataMemorizzata(dataFine);

    double dettaglio = 0;
    q->Close();
    q->ClearParams();
    q->SQL.clear();
    q->SQL << QStringLiteral("SELECT COD_ARTICOLO , SUM(QTA) AS TOTALEQTA ")
           << QStringLiteral("FROM TB_VENDETTAGLIO ") << QStringLiteral("WHERE COD_ARTICOLO=:ART");
    q->SetParam(QStringLiteral("ART"), articolo.CODICE);
    condizioneDate(*q, QStringLiteral("TB_VENDETTAGLIO.DATA"), dal, al, true);
    q->SQL << QStringLiteral("GROUP BY COD_ARTICOLO");
    OPEN_SQL(*q);
    // One summed row per article; its total is subtracted in the result.
    if (!q->Eof()) {
        dettaglio = q->FieldByName(QStringLiteral("TOTALEQTA")).AsFloat();
        trovato = true;
    }

    double movimenti = 0;
    q->Close();
    q->ClearParams();
    q->SQL.clear();
    q->SQL << QStringLiteral(
                  "SELECT Sum(TB_MOVIMENTO.QTA) AS TOT_QTA, TB_DOCUMENTI.COD_TIPO, TB_MOVIMENTO.TIPO ")
           << QStringLiteral("FROM TB_DOCUMENTI INNER JOIN TB_MOVIMENTO ON TB_DOCUMENTI.CODICE = "
                             "TB_MOVIMENTO.COD_DOCUMENTO ")
           << QStringLiteral("WHERE TB_MOVIMENTO.COD_ARTICOLO=:ART ");
    q->SetParam(QStringLiteral("ART"), articolo.CODICE);
    condizioneDate(*q, QStringLiteral("TB_DOCUMENTI.MOVIM_DATA"), dal, al, false);
    if (installazione::filtraPerDitta()) {
        q->SQL << QStringLiteral("AND TB_DOCUMENTI.COD_DITTA=:DITTA");
        q->SetParam(QStringLiteral("DITTA"), IMPOSTAZIONI.CODICEDITTA);
    }
    q->SQL << QStringLiteral("GROUP BY TB_DOCUMENTI.COD_TIPO, TB_MOVIMENTO.TIPO")
           << QStringLiteral("ORDER BY TB_MOVIMENTO.TIPO");
    OPEN_SQL(*q);
    // There is one row per document type and movement type. 'C' rows add and 'S' rows subtract;
    // rows of any other TIPO are skipped but still set trovato.
    for (; !q->Eof(); q->Next()) {
        trovato = true;
        const QString tipo = q->FieldByName(QStringLiteral("TIPO")).AsString().toUpper();
        if (tipo == QLatin1String("C"))
            movimenti += q->FieldByName(QStringLiteral("TOT_QTA")).AsFloat();
        else if (tipo == QLatin1String("S"))
            movimenti -= q->FieldByName(QStringLiteral("TOT_QTA")).AsFloat();
    }

    double ordiniClienti = 0;
    // Open customer orders are subtracted only under that variant. They use their own temporary
    // query, because CALCOLA_QTA_ORDINATA_CLIENTI leaves its query open on the sums.
    if (variantiGiacenze().attiva(VarianteGiacenze::OrdiniClienti)) {
        QueryTempo o;
        ordiniClienti = CALCOLA_QTA_ORDINATA_CLIENTI(*o, articolo.CODICE);
    }
    // Example: count 10, retail sales 3, loads 5, shipments 2 and no orders give 10 - 3 + (5 - 2)
    // - 0 = 10.
    return contata - dettaglio + movimenti - ordiniClienti;
}

namespace
{

// "?, ?, ..." for the codes, appended to valori.
QString segniCodici(const QList<int> &codici, QVariantList &valori)
{
    // Each code adds one placeholder and one value in the same order, keeping the text aligned
    // with valori; an empty list gives an empty text.
    QString segni;
    segni.reserve(codici.size() * 3);
    for (int i = 0; i < codici.size(); ++i) {
        segni += i == 0 ? QStringLiteral("?") : QStringLiteral(", ?");
        valori << codici[i];
    }
    return segni;
}

// The articles grouped by their first date: "(campo IN (...) AND campo-date condition) OR ...".
// Each group's condition is the one condizioneDate writes for a start date without an end.
QString perData(QVariantList &valori, const QString &colonna, const QString &campoData, bool dalIncluso,
                const QMap<QDate, QList<int>> &gruppi)
{
    QStringList termini;
    for (auto it = gruppi.cbegin(); it != gruppi.cend(); ++it) {
        // Values go in the order their placeholders appear: first the group's codes, then its
        // date.
        const QString lista = segniCodici(it.value(), valori);
        // Articles without a start date get no date term, so all their rows count. Example: codes
        // 1 and 2 sharing a date and code 3 without one give "(COL IN (?, ?) AND D >= ?)" and "COL
        // IN (?)", joined with OR.
        if (it.key().isValid()) {
            valori << it.key();
            termini << QStringLiteral("(") + colonna + QStringLiteral(" IN (") + lista +
                           QStringLiteral(") AND ") + campoData +
                           (dalIncluso ? QStringLiteral(" >= ?)") : QStringLiteral(" > ?)"));
        } else {
            termini << colonna + QStringLiteral(" IN (") + lista + QLatin1Char(')');
        }
    }
    // The outer parentheses keep the OR terms together when a caller appends an AND condition
    // after them.
    return QStringLiteral("(") + termini.join(QStringLiteral(" OR ")) + QLatin1Char(')');
}

// A text column as a data set's field gives it (a date shown as the program writes one).
QString comeTesto(const QVariant &v)
{
    // Dates become dd/MM/yyyy, with the time added only when it is not midnight. This lets a
    // stored count date be compared as text with the date the caller passed in.
    switch (v.typeId()) {
    case QMetaType::QDateTime: {
        const QDateTime d = v.toDateTime();
        return d.toString(d.time() == QTime(0, 0) ? QStringLiteral("dd/MM/yyyy")
                                                  : QStringLiteral("dd/MM/yyyy hh:mm:ss"));
    }
    case QMetaType::QDate:
        return v.toDate().toString(QStringLiteral("dd/MM/yyyy"));
    default:
        return v.toString();
    }
}

// A number column as a data set's field gives it (a text with a decimal comma read as well).
double comeNumero(const QVariant &v)
{
    // Null reads as 0. Text is trimmed and its decimal comma turned into a point, so "1,5" reads
    // as 1.5; text that still does not parse gives 0.
    if (v.isNull())
        return 0.0;
    if (v.typeId() == QMetaType::QString)
        return v.toString().trimmed().replace(QLatin1Char(','), QLatin1Char('.')).toDouble();
    return v.toDouble();
}

} // namespace

// Returns only CODICE, MARCA.CODICE and QTA of the stored articles, keyed by code. Codes missing
// from the table are absent, a repeated code gives one entry, and an empty list runs no query.
QHash<int, SCH_ARTICOLO> LEGGI_GIACENZE_MEMORIZZATE(db::Database &db, const QList<int> &codici)
{
    QHash<int, SCH_ARTICOLO> articoli;
    if (codici.isEmpty())
        return articoli;
    QStringList segni;
    QVariantList valori;
    for (int c : codici) {
        segni << QStringLiteral("?");
        valori << c;
    }
    bound::Rows r(db,
                  QStringLiteral("SELECT CODICE, MARCA, QTA FROM TB_ARTICOLO WHERE CODICE IN (") +
                      segni.join(QStringLiteral(", ")) + QLatin1Char(')'),
                  valori);
    while (r.next()) {
        SCH_ARTICOLO a;
        a.CODICE = r.integer(0);
        a.MARCA.CODICE = r.integer(1);
        a.QTA = r.number(2);
        articoli.insert(a.CODICE, a);
    }
    return articoli;
}

// Fills GIACENZA of every entry with the CALCOLA_GIACENZA formula. Entries for the same article
// within a block share the first entry's count date.
void CALCOLA_GIACENZE(QList<GIACENZA_ARTICOLO> &articoli)
{
    if (articoli.isEmpty())
        return;
    // Plain bound reads, prepared once for blocks of the same shape.
    db::Database &db = archivio();
    const bool perDitta = variantiGiacenze().attiva(VarianteGiacenze::PerDitta);
    const bool dittaDocumenti = installazione::filtraPerDitta();
    const bool ordiniClienti = variantiGiacenze().attiva(VarianteGiacenze::OrdiniClienti);
    // Taking 400 articles at a time bounds the number of placeholders in each IN list.
    constexpr int kPerLettura = 400;
    for (int inizio = 0; inizio < articoli.size(); inizio += kPerLettura) {
        const int fine = std::min<int>(articoli.size(), inizio + kPerLettura);
        // Each article once, with the date of its first entry.
        QList<int> codici;
        QHash<int, QString> dataDi;
        for (int i = inizio; i < fine; ++i)
            if (!dataDi.contains(articoli[i].ARTICOLO)) {
                codici << articoli[i].ARTICOLO;
                QString d = articoli[i].DATA_INVENTARIO;
                // As in CALCOLA_GIACENZA, "%" means no date. Unlike it, an empty date is never
                // replaced by the brand's last stocktaking date.
                if (d == QLatin1String("%"))
                    d.clear();
                dataDi.insert(articoli[i].ARTICOLO, d);
            }

        // Every count of the articles, newest first: the one of the date, else the newest.
        struct Conta {
            // datata: a count matched the wanted date. altra: some count was seen; because rows
            // come sorted by date descending, newest holds the first one.
            bool datata = false, altra = false;
            double contata = 0, newest = 0;
            QString dataNewest;
        };
        QHash<int, Conta> conte;
        {
            QVariantList v;
            QString sql =
                QStringLiteral("SELECT COD_ARTICOLO, QTA_PRESENTE, DATA_INVENTARIO FROM TB_INVENTARI "
                               "WHERE COD_ARTICOLO IN (") +
                segniCodici(codici, v) + QLatin1Char(')');
            if (perDitta) {
                sql += QStringLiteral(" AND COD_DITTA = ?");
                v << IMPOSTAZIONI.CODICEDITTA;
            }
            bound::Rows r(db, sql + QStringLiteral(" ORDER BY COD_ARTICOLO, DATA_INVENTARIO DESC"), v);
            while (r.next()) {
                // operator[] creates the entry on an article's first row; an article with no count
                // has no entry, and conte.value later gives all-false flags.
                Conta &c = conte[r.integer(0)];
                const QVariant data = r.value(2);
                if (!c.altra) {
                    c.altra = true;
                    c.newest = comeNumero(r.value(1));
                    c.dataNewest = comeTesto(data);
                }
                // The comparison is textual, between comeTesto of the stored date and the caller's
                // date text, so both must be written the same way to match.
                if (!c.datata && !data.isNull() && comeTesto(data) == dataDi.value(r.integer(0))) {
                    c.datata = true;
                    c.contata = comeNumero(r.value(1));
                }
            }
        }

        // The count of each article, and the date its movements start from.
        QHash<int, double> contata;
        QMap<QDate, QList<int>> gruppi;
        for (int codice : std::as_const(codici)) {
            QString data = dataDi.value(codice);
            const Conta c = conte.value(codice);
            double n = 0;
            // This is the same choice as CALCOLA_GIACENZA: the dated count, else the newest count,
            // whose date becomes the start only when positive, else no start date.
            if (c.datata) {
                n = c.contata;
            } else if (c.altra) {
                n = c.newest;
                if (n > 0)
                    data = c.dataNewest;
            } else {
                data.clear();
            }
            contata.insert(codice, n);
            // Articles sharing a start date fall into one group, so each group gets a single date
            // term in the reads below.
            gruppi[dataMemorizzata(data)] << codice;
        }

        QHash<int, double> dettaglio;
        {
            QVariantList v;
            // Retail sales include the start date. Articles with no sales return no row and read 0
            // through value().
            const QString dove = perData(v, QStringLiteral("COD_ARTICOLO"),
                                         QStringLiteral("TB_VENDETTAGLIO.DATA"), true, gruppi);
            bound::Rows r(db,
                          QStringLiteral("SELECT COD_ARTICOLO, SUM(QTA) FROM TB_VENDETTAGLIO WHERE ") + dove +
                              QStringLiteral(" GROUP BY COD_ARTICOLO"),
                          v);
            while (r.next())
                dettaglio.insert(r.integer(0), comeNumero(r.value(1)));
        }

        QHash<int, double> movimenti;
        {
            QVariantList v;
            QString sql = QStringLiteral("SELECT TB_MOVIMENTO.COD_ARTICOLO, SUM(TB_MOVIMENTO.QTA), "
                                         "TB_MOVIMENTO.TIPO FROM TB_DOCUMENTI INNER JOIN TB_MOVIMENTO ON "
                                         "TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO WHERE ") +
                          perData(v, QStringLiteral("TB_MOVIMENTO.COD_ARTICOLO"),
                                  QStringLiteral("TB_DOCUMENTI.MOVIM_DATA"), false, gruppi);
            // This is appended after the parenthesised OR, so it applies to every group.
            if (dittaDocumenti) {
                sql += QStringLiteral(" AND TB_DOCUMENTI.COD_DITTA = ?");
                v << IMPOSTAZIONI.CODICEDITTA;
            }
            // Grouping also by document type can give an article several rows per TIPO; all of
            // them fold into movimenti.
            bound::Rows r(db,
                          sql + QStringLiteral(" GROUP BY TB_MOVIMENTO.COD_ARTICOLO, TB_DOCUMENTI.COD_TIPO, "
                                               "TB_MOVIMENTO.TIPO ORDER BY TB_MOVIMENTO.COD_ARTICOLO, "
                                               "TB_MOVIMENTO.TIPO"),
                          v);
            while (r.next()) {
                const QString tipo = comeTesto(r.value(2)).toUpper();
                // operator[] leaves a 0 entry even when the row's TIPO is neither C nor S.
                double &m = movimenti[r.integer(0)];
                if (tipo == QLatin1String("C"))
                    m += comeNumero(r.value(1));
                else if (tipo == QLatin1String("S"))
                    m -= comeNumero(r.value(1));
            }
        }

        QHash<int, double> giacenze;
        for (int codice : std::as_const(codici)) {
            double ordinati = 0;
            // Open customer orders cost one query per article, outside the shared block reads.
            if (ordiniClienti) {
                QueryTempo o;
                ordinati = CALCOLA_QTA_ORDINATA_CLIENTI(*o, codice);
            }
            giacenze.insert(codice, contata.value(codice) - dettaglio.value(codice) +
                                        movimenti.value(codice) - ordinati);
        }
        // Every entry receives its article's stock, repeated entries included.
        for (int i = inizio; i < fine; ++i)
            articoli[i].GIACENZA = giacenze.value(articoli[i].ARTICOLO);
    }
}

// Resets t, then fills it with retail sales, loads, open orders, sales and customer returns
// between dal and al, plus supplier returns when conReseFornitore is set. It returns whether the
// retail query or the document query gave a row. A non-empty condizione is placed as raw SQL at
// the front of the document filter.
bool CALCOLA_TOTALI_ARTICOLO(int articolo, const QString &condizione, bool conReseFornitore, const QDate &dal,
                             const QDate &al, TOTALI_ARTICOLO &t)
{
    t = TOTALI_ARTICOLO();
    bool trovato = false;
    // Queries in the Jet dialect, opened directly: the db layer adapts them to the backend.
    QueryTempo q;
    // Each call binds DAL and AL on q and returns the BETWEEN text for the given column.
    auto periodo = [&q, &dal, &al](const QString &campo) {
        q->SetParam(QStringLiteral("DAL"), dal);
        q->SetParam(QStringLiteral("AL"), al);
        return QStringLiteral("(") + campo + QStringLiteral(" BETWEEN :DAL AND :AL ) ");
    };

    q->SQL << QStringLiteral("SELECT TB_VENDETTAGLIO.COD_ARTICOLO, Sum(TB_VENDETTAGLIO.QTA) AS SommaDiQTA, "
                             "Sum(TB_VENDETTAGLIO.QTA * TB_VENDETTAGLIO.PREZZO) AS TPREZZO ")
           << QStringLiteral("FROM TB_VENDETTAGLIO ")
           << QStringLiteral("WHERE TB_VENDETTAGLIO.COD_ARTICOLO=:ART AND ") +
                  periodo(QStringLiteral("TB_VENDETTAGLIO.DATA"))
           << QStringLiteral("GROUP BY TB_VENDETTAGLIO.COD_ARTICOLO ");
    q->SetParam(QStringLiteral("ART"), articolo);
    q->Open();
    if (!q->Eof()) {
        t.QTA_DETTAGLIO = q->FieldByName(QStringLiteral("SommaDiQTA")).AsFloat();
        t.IMPORTO_DETTAGLIO = q->FieldByName(QStringLiteral("TPREZZO")).AsFloat();
        trovato = true;
    }

    // The FROM clause lists the three tables separated by commas, so these equalities in the WHERE
    // clause are what join movements, documents and accounts.
    const QString filtro = (condizione.isEmpty() ? QString() : condizione + QStringLiteral(" AND ")) +
                           QStringLiteral("TB_MOVIMENTO.COD_ARTICOLO=:ART AND ") +
                           QStringLiteral("(TB_DOCUMENTI.MOVIM_DATA between :DAL AND :AL ) AND ") +
                           QStringLiteral("TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO AND ") +
                           QStringLiteral("TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG ");
    // An open order counts its remaining quantity when positive, else its full quantity. Orders
    // whose STATO is 11 are left out, and a null state reads as 0.
    const QString ordinata =
        QStringLiteral("IIf(TB_MOVIMENTO.QTA_RIMASTA > 0, TB_MOVIMENTO.QTA_RIMASTA, TB_MOVIMENTO.QTA)");
    const QString ordine = QStringLiteral("TB_MOVIMENTO.TIPO = 'O' AND Nz(TB_MOVIMENTO.STATO, 0) <> 11");
    // The parameters are never cleared, so the document queries reuse the ART, DAL and AL bound
    // for the retail query.
    q->Close();
    q->SQL.clear();
    // Every total comes from one pass over the rows, picked by TIPO. Customer returns are loads
    // from accounts of type 'C' on documents of type 4, or of type 3 with RESA set.
    q->SQL
        << QStringLiteral("SELECT TB_MOVIMENTO.COD_ARTICOLO, ") +
               QStringLiteral("Sum(IIf(%1, %2, 0)) AS OTOT_QTA, ").arg(ordine, ordinata) +
               QStringLiteral("Sum(IIf(%1, TB_MOVIMENTO.PREZZO * %2, 0)) AS OTOT_IMP, ")
                   .arg(ordine, ordinata) +
               QStringLiteral("Sum(IIf(TB_MOVIMENTO.TIPO = 'S', TB_MOVIMENTO.QTA, 0)) AS STOT_QTA, ") +
               QStringLiteral("Sum(IIf(TB_MOVIMENTO.TIPO = 'S', TB_MOVIMENTO.PREZZO * TB_MOVIMENTO.QTA, 0)) "
                              "AS STOT_IMP, ") +
               QStringLiteral("Sum(IIf(TB_MOVIMENTO.TIPO = 'C', TB_MOVIMENTO.QTA, 0)) AS CTOT_QTA, ") +
               QStringLiteral("Sum(IIf(TB_MOVIMENTO.TIPO = 'C', TB_MOVIMENTO.PREZZO * TB_MOVIMENTO.QTA, 0)) "
                              "AS CTOT_IMP, ") +
               QStringLiteral(
                   "Sum(IIf(TB_MOVIMENTO.TIPO = 'C' AND TB_ANAGRAFICA.COD_TIPO = 'C' AND "
                   "(TB_DOCUMENTI.COD_TIPO = 4 OR (TB_DOCUMENTI.COD_TIPO = 3 AND TB_DOCUMENTI.RESA <> 0)), "
                   "TB_MOVIMENTO.QTA, 0)) AS RESA_CLIENTE ")
        << QStringLiteral("FROM TB_MOVIMENTO, TB_DOCUMENTI, TB_ANAGRAFICA ")
        << QStringLiteral("WHERE ") + filtro << QStringLiteral("GROUP BY TB_MOVIMENTO.COD_ARTICOLO");
    q->Open();
    if (!q->Eof()) {
        trovato = true;
        t.QTA_CARICATA = q->FieldByName(QStringLiteral("CTOT_QTA")).AsFloat();
        t.IMPORTO_CARICATO = q->FieldByName(QStringLiteral("CTOT_IMP")).AsFloat();
        t.QTA_ORDINATA = q->FieldByName(QStringLiteral("OTOT_QTA")).AsFloat();
        t.IMPORTO_ORDINATO = q->FieldByName(QStringLiteral("OTOT_IMP")).AsFloat();
        t.RESE_CLIENTE = q->FieldByName(QStringLiteral("RESA_CLIENTE")).AsFloat();
        t.QTA_VENDUTA = q->FieldByName(QStringLiteral("STOT_QTA")).AsFloat();
        t.IMPORTO_VENDUTO = q->FieldByName(QStringLiteral("STOT_IMP")).AsFloat();
    }
    // Retail sales are folded into the sold totals, so QTA_VENDUTA and IMPORTO_VENDUTO cover both
    // documents and the shop.
    t.QTA_VENDUTA += t.QTA_DETTAGLIO;
    t.IMPORTO_VENDUTO += t.IMPORTO_DETTAGLIO;

    if (conReseFornitore) {
        q->Close();
        q->SQL.clear();
        q->SQL << QStringLiteral(
                      "SELECT Sum(TB_MOVIMENTO.QTA) AS TOT_QTA, TB_DOCUMENTI.COD_TIPO, TB_DOCUMENTI.RESA, "
                      "TB_ANAGRAFICA.COD_TIPO AS TIPO_ANAGR ")
               << QStringLiteral("FROM TB_DOCUMENTI, TB_MOVIMENTO, TB_ANAGRAFICA")
               << QStringLiteral("WHERE ") + filtro
               << QStringLiteral("GROUP BY TB_DOCUMENTI.COD_TIPO, TB_DOCUMENTI.RESA, TB_ANAGRAFICA.COD_TIPO");
        q->Open();
        // Only rows of document type 3 with RESA set, from accounts of type 'F' (any case), add to
        // RESE_FORNITORE.
        for (; !q->Eof(); q->Next())
            if (q->FieldByName(QStringLiteral("COD_TIPO")).AsInteger() == 3 &&
                q->FieldByName(QStringLiteral("TIPO_ANAGR"))
                        .AsString()
                        .compare(QLatin1String("F"), Qt::CaseInsensitive) == 0 &&
                q->FieldByName(QStringLiteral("RESA")).AsBoolean())
                t.RESE_FORNITORE += q->FieldByName(QStringLiteral("TOT_QTA")).AsFloat();
    }
    return trovato;
}

// Prices the article's newest load line that is not on a type-4 document. It returns the net unit
// price and sets ivaUnitaria and data; with no such line it returns 0 and leaves data unchanged.
double CALCOLA_ULTIMO_PREZZO_ACQUISTO(int articolo, double &prezzoNetto, double &ivaUnitaria, QString &data)
{
    prezzoNetto = 0;
    ivaUnitaria = 0;
    QueryTempo q;
    q->SQL << QStringLiteral(
                  "SELECT TB_MOVIMENTO.COD_ARTICOLO, TB_MOVIMENTO.TIPO, TB_MOVIMENTO.COD_MONETA, "
                  "TB_DOCUMENTI.MOVIM_DATA, TB_MOVIMENTO.SC1, TB_MOVIMENTO.SC2, TB_MOVIMENTO.SC3, "
                  "TB_MOVIMENTO.QTA, TB_MOVIMENTO.QTA_RIMASTA, TB_MOVIMENTO.IVA, TB_MOVIMENTO.CODICE_IVA, "
                  "TB_MOVIMENTO.IVAINCLUSAA, TB_MOVIMENTO.OMAGGIO, TB_MOVIMENTO.PREZZO ")
           << QStringLiteral("FROM TB_DOCUMENTI INNER JOIN TB_MOVIMENTO ON TB_DOCUMENTI.CODICE = "
                             "TB_MOVIMENTO.COD_DOCUMENTO ")
           << QStringLiteral("WHERE TB_MOVIMENTO.COD_ARTICOLO=:ART AND (TB_MOVIMENTO.TIPO='C' )")
           << QStringLiteral(" AND ( TB_DOCUMENTI.COD_TIPO<>4 ) ")
           << QStringLiteral("ORDER BY TB_DOCUMENTI.MOVIM_DATA DESC ");
    q->SetParam(QStringLiteral("ART"), articolo);
    OPEN_SQL(*q);
    if (q->Eof())
        return 0;
    // Only the first row, the newest by document date, is read; rows sharing that date come in the
    // order the database returns them.
    DateCharToAnsi(
        data, q->FieldByName(QStringLiteral("MOVIM_DATA")).AsDate().toString(QStringLiteral("dd/MM/yyyy")));
    RECORD_CALCOLO_RIGA riga;
    riga.PREZZO = q->FieldByName(QStringLiteral("PREZZO")).AsFloat();
    riga.SC1 = q->FieldByName(QStringLiteral("SC1")).AsFloat();
    riga.SC2 = q->FieldByName(QStringLiteral("SC2")).AsFloat();
    riga.SC3 = q->FieldByName(QStringLiteral("SC3")).AsFloat();
    riga.QTA = q->FieldByName(QStringLiteral("QTA")).AsFloat();
    riga.QTA_RIMASTA = q->FieldByName(QStringLiteral("QTA_RIMASTA")).AsFloat();
    riga.IVA = q->FieldByName(QStringLiteral("IVA")).AsFloat();
    riga.CODICE_IVA = q->FieldByName(QStringLiteral("CODICE_IVA")).AsInteger();
    riga.IVA_INCLUSA = q->FieldByName(QStringLiteral("IVAINCLUSAA")).AsBoolean();
    riga.OMAGGIO = q->FieldByName(QStringLiteral("OMAGGIO")).AsBoolean();
    riga.COD_MONETA = q->FieldByName(QStringLiteral("COD_MONETA")).AsInteger();
    // CALCOLA_IMPORTO_RIGA writes the net price into prezzoNetto and the unit VAT into
    // riga.IVA_UNITARIA, which is read next.
    CALCOLA_IMPORTO_RIGA(riga, prezzoNetto);
    ivaUnitaria = riga.IVA_UNITARIA;
    return prezzoNetto;
}
