/*
 * Reads the articles a stock-count search selects, writes each article's counted stock into
 * TB_ARTICOLO.QTA_TMP, and stores a count as rows of TB_INVENTARI. SQL_RICERCA_INVENTARIO builds
 * the search text and its named values; leggi runs it and turns each record into a RIGA_CONTEGGIO
 * through CampiConteggio. CONTA_INVENTARIO zeroes QTA_TMP for the found articles, has the
 * reservation services compute each one's stock block by block and writes it back. RIGHE_CONTEGGIO
 * reads the rows with stock again, and SALVA_INVENTARIO stores them under a date and stamps each
 * publisher's last stock-taking date.
 */
#include "stock/stock_count.h"

#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/data/sql_query.h"
#include "core/data/temporary_query.h"
#include "core/records/loaders_articles.h"
#include "core/records/reservation_services.h"
#include "core/records/stock_totals.h"
#include "platform/codepage/cp1252.h"
#include "platform/db/blocks.h"
#include "platform/db/dataset.h"
#include "platform/files/safe_files.h"

#include <QDir>
#include <QFile>
#include <QHash>
#include <QSet>
#include <algorithm>
#include <cmath>

namespace
{

// The installation variants of the stock count, one row each.
enum class VarianteConta {
    PerMarcaELinea, // counted by brand and product line
};

// The table is built once, on first call; SQL_RICERCA_INVENTARIO asks it whether the
// brand-and-line order applies.
const installazione::Varianti<VarianteConta> &variantiConta()
{
    static const installazione::Varianti<VarianteConta> tabella{
        {VarianteConta::PerMarcaELinea, {1041}},
    };
    return tabella;
}

} // namespace

namespace
{

// The search's columns, found once for all its rows.
struct CampiConteggio {
    // Each column is looked up by name once, so riga() only converts the current record. The query
    // must select all twelve names: the joined search takes COD_FORNITORE and COD_MARCA from
    // SCUO_ASSOCIA, the plain one supplies them as the constant 0 and an alias of MARCA.
    explicit CampiConteggio(db::Query &q)
        : CODICE(q.FieldByName(QStringLiteral("CODICE"))),
          COD_MARCA(q.FieldByName(QStringLiteral("COD_MARCA"))),
          COD_FORNITORE(q.FieldByName(QStringLiteral("COD_FORNITORE"))),
          COD_INTERNO(q.FieldByName(QStringLiteral("COD_INTERNO"))),
          CODBAR_UNITARIO(q.FieldByName(QStringLiteral("CODBAR_UNITARIO"))),
          L_ISBN(q.FieldByName(QStringLiteral("L_ISBN"))),
          DESCRIZIONE(q.FieldByName(QStringLiteral("DESCRIZIONE"))),
          LINEA(q.FieldByName(QStringLiteral("LINEA"))), L_VOLUME(q.FieldByName(QStringLiteral("L_VOLUME"))),
          QTA_TMP(q.FieldByName(QStringLiteral("QTA_TMP"))), PREZZO(q.FieldByName(QStringLiteral("PREZZO"))),
          PREZZO_ACQ(q.FieldByName(QStringLiteral("PREZZO_ACQ")))
    {
    }
    RIGA_CONTEGGIO riga() const
    {
        RIGA_CONTEGGIO r;
        r.CODICE = CODICE.AsInteger();
        r.COD_MARCA = COD_MARCA.AsInteger();
        r.COD_FORNITORE = COD_FORNITORE.AsInteger();
        r.COD_INTERNO = COD_INTERNO.AsString();
        r.CODBAR_UNITARIO = CODBAR_UNITARIO.AsString();
        r.L_ISBN = L_ISBN.AsString();
        r.DESCRIZIONE = DESCRIZIONE.AsString();
        r.LINEA = LINEA.AsString();
        r.L_VOLUME = L_VOLUME.AsString();
        r.QTA_TMP = QTA_TMP.AsFloat();
        r.PREZZO = PREZZO.AsFloat();
        r.PREZZO_ACQ = PREZZO_ACQ.AsFloat();
        return r;
    }
    db::Field CODICE, COD_MARCA, COD_FORNITORE, COD_INTERNO, CODBAR_UNITARIO, L_ISBN, DESCRIZIONE, LINEA,
        L_VOLUME, QTA_TMP, PREZZO, PREZZO_ACQ;
};

// Binds the named values and returns every row in query order. With registra the SQL text goes to
// the log; an error from opening the query is passed on to the caller.
QList<RIGA_CONTEGGIO> leggi(const RICERCA_INVENTARIO &ricerca, bool soloConGiacenza, bool registra)
{
    QVariantMap valori;
    const QStringList sql = SQL_RICERCA_INVENTARIO(ricerca, soloConGiacenza, valori);
    QueryTempo q;
    q->SQL = sql;
    for (auto it = valori.cbegin(); it != valori.cend(); ++it)
        q->SetParam(it.key(), it.value());
    if (registra)
        SCRIVI_LOG_RIGHE(sql);
    try {
        OPEN_SQL(*q);
    } catch (...) {
        if (registra)
            SCRIVI_LOG_RIGHE(sql);
        throw;
    }
    QList<RIGA_CONTEGGIO> righe;
    const CampiConteggio campi(*q);
    for (q->First(); !q->Eof(); q->Next())
        righe << campi.riga();
    return righe;
}

// Pads on the left to n characters, with zeros by default: riempi("42", 6) gives "000042"; a
// longer text is kept whole.
QString riempi(const QString &t, int n, QChar c = QLatin1Char('0'))
{
    return t.rightJustified(n, c);
}

} // namespace

// The unit barcode when the article has one, else its internal code.
QString CODICE_CONTEGGIO(const RIGA_CONTEGGIO &r)
{
    return r.CODBAR_UNITARIO.isEmpty() ? r.COD_INTERNO : r.CODBAR_UNITARIO;
}

// An empty or "0" volume adds nothing and "99" is written "Unico": volume "3" gives "<description>
// vol. 3 ", with a trailing space.
QString TITOLO_CONTEGGIO(const RIGA_CONTEGGIO &r)
{
    const QString volume = r.L_VOLUME.trimmed();
    if (volume.isEmpty() || volume == QLatin1String("0"))
        return r.DESCRIZIONE;
    return r.DESCRIZIONE + QStringLiteral(" vol. ") +
           (volume == QLatin1String("99") ? QStringLiteral("Unico") : volume) + QLatin1Char(' ');
}

QStringList SQL_RICERCA_INVENTARIO(const RICERCA_INVENTARIO &ricerca, bool soloConGiacenza,
                                   QVariantMap &valori)
{
    // The join with SCUO_ASSOCIA is needed whenever the search filters by supplier or the
    // associate setting is "S"; without it every row's supplier reads 0.
    const bool associa = IMPOSTAZIONI.VINCOLO_ASSOCIA == QLatin1String("S");
    const bool conFornitore = ricerca.FORNITORE >= 1;
    QStringList sql;
    sql << QStringLiteral(
        "SELECT TB_ARTICOLO.PREZZO, TB_ARTICOLO.PREZZO_ACQ, TB_ARTICOLO.CODICE, TB_ARTICOLO.QTA, "
        "TB_ARTICOLO.QTA_TMP, TB_ARTICOLO.L_VOLUME, TB_ARTICOLO.CODBAR_UNITARIO, "
        "TB_ARTICOLO.DESCRIZIONE, TB_ARTICOLO.LINEA, TB_ARTICOLO.L_ISBN, TB_ARTICOLO.L_CODVESP, "
        "TB_ARTICOLO.COD_INTERNO, ");
    const bool unito = conFornitore || associa;
    if (unito)
        sql << QStringLiteral("SCUO_ASSOCIA.COD_FORNITORE, SCUO_ASSOCIA.COD_MARCA")
            << QStringLiteral(
                   "FROM TB_ARTICOLO INNER JOIN SCUO_ASSOCIA ON TB_ARTICOLO.MARCA = SCUO_ASSOCIA.COD_MARCA ");
    else
        sql << QStringLiteral("0 as COD_FORNITORE, TB_ARTICOLO.MARCA as COD_MARCA")
            << QStringLiteral("FROM TB_ARTICOLO ");

    QStringList condizioni;
    // A publisher or supplier below 1 means no filter on it. The company condition is added only
    // when both a supplier is given and the associate setting is on.
    if (ricerca.MARCA >= 1) {
        condizioni << QStringLiteral("TB_ARTICOLO.MARCA = :MARCA");
        valori.insert(QStringLiteral("MARCA"), ricerca.MARCA);
    }
    if (conFornitore) {
        condizioni << QStringLiteral("SCUO_ASSOCIA.COD_FORNITORE = :FORNITORE");
        valori.insert(QStringLiteral("FORNITORE"), ricerca.FORNITORE);
        if (associa) {
            condizioni << QStringLiteral("SCUO_ASSOCIA.COD_DITTA = :DITTA");
            valori.insert(QStringLiteral("DITTA"), IMPOSTAZIONI.CODICEDITTA);
        }
    }
    if (soloConGiacenza)
        condizioni << QStringLiteral(" QTA_TMP>0 ");
    if (!condizioni.isEmpty())
        sql << QStringLiteral("WHERE ") + condizioni.join(QStringLiteral(" AND "));

    // In the brand-and-line variant the order is fixed and ORDINAMENTO is ignored; otherwise 1, 2
    // and 3 sort within the publisher by internal code, ISBN or title, and any other value adds no
    // ORDER BY.
    if (variantiConta().attiva(VarianteConta::PerMarcaELinea)) {
        sql << (unito ? QStringLiteral("ORDER BY SCUO_ASSOCIA.COD_MARCA, TB_ARTICOLO.LINEA")
                      : QStringLiteral("ORDER BY TB_ARTICOLO.MARCA, TB_ARTICOLO.LINEA"));
    } else {
        switch (ricerca.ORDINAMENTO) {
        case 1:
            sql << QStringLiteral("ORDER BY TB_ARTICOLO.MARCA, TB_ARTICOLO.COD_INTERNO");
            break;
        case 2:
            sql << QStringLiteral("ORDER BY TB_ARTICOLO.MARCA, L_ISBN");
            break;
        case 3:
            sql << QStringLiteral("ORDER BY TB_ARTICOLO.MARCA, DESCRIZIONE");
            break;
        default:
            break;
        }
    }
    return sql;
}

// Labels for the sort codes SQL_RICERCA_INVENTARIO knows; any other code gives an empty text.
QString TESTO_ORDINAMENTO(int ordinamento)
{
    switch (ordinamento) {
    case 1:
        return QStringLiteral("[1] : Ordine Cod. Interno ");
    case 2:
        return QStringLiteral("[2] : Ordine Cod. ISBN");
    case 3:
        return QStringLiteral("[3] : Ordine per Titolo ");
    default:
        return {};
    }
}

bool CONTA_INVENTARIO(db::Database &db, const RICERCA_INVENTARIO &ricerca, QList<RIGA_CONTEGGIO> &righe,
                      const AVANZAMENTO_CONTEGGIO &avanzamento)
{
    // righe is cleared first, so a refused search leaves it empty.
    righe.clear();
    // A count needs a publisher, a supplier or the all flag; otherwise it warns and returns false
    // without touching the database.
    if (ricerca.MARCA < 1 && !ricerca.TUTTO && ricerca.FORNITORE < 1) {
        NOTIFICA().warning(QStringLiteral("Selezionare una marca o un fornitore"));
        return false;
    }

    // Read without the stock filter and with logging, so every selected article is zeroed and
    // recounted, whatever its previous count.
    QList<RIGA_CONTEGGIO> trovati = leggi(ricerca, false, true);

    // The count of these articles starts from 0, in batches of one statement each; a row that
    // holds 0 already is left as it is. Another workstation's count may deadlock with it: the
    // unit, rolled back whole, runs again.
    db::retryOnDeadlock(db, [&] {
        db::Transaction tr(db);
        // Batches of 500 codes keep each IN list bounded: 1,200 articles give three updates of
        // 500, 500 and 200.
        constexpr int kBlocco = 500;
        for (int i = 0; i < trovati.size(); i += kBlocco) {
            QStringList segni;
            QVariantList valori;
            for (int j = i; j < std::min<int>(i + kBlocco, trovati.size()); ++j) {
                segni << QStringLiteral("?");
                valori << trovati[j].CODICE;
            }
            bound::exec(db,
                        QStringLiteral("UPDATE TB_ARTICOLO SET QTA_TMP = 0 WHERE CODICE IN (") +
                            segni.join(QLatin1Char(',')) +
                            QStringLiteral(") AND (QTA_TMP IS NULL OR QTA_TMP <> 0)"),
                        valori);
        }
        tr.commit();
    });

    // The value each title's work column holds at the end.
    QHash<int, double> scritte;
    // Each publisher's last stock-taking date, read once.
    QHash<int, QString> date;
    const int totale = trovati.size();
    // Blocks of titles, one transaction each: the engine reads and writes a block's stock with a
    // few statements for all its titles. The progress is shown once the block is stored.
    constexpr int kTitoliPerBlocco = 250;
    QStringList testi;
    // The first callback does a range's work inside its row-locked transaction, the second reports
    // it; testi carries that range's progress lines from one to the other and is cleared at each
    // range's start.
    db::inBlockRanges(
        db, totale, kTitoliPerBlocco, db::TransactionMode::RowLocked,
        [&](int inizio, int fine) {
            testi.clear();
            QStringList segni;
            QVariantList valori;
            for (int n = inizio; n < fine; ++n) {
                segni << QStringLiteral("?");
                valori << trovati[n].CODICE;
            }
            const QString lista = segni.join(QLatin1Char(','));
            QList<int> codici;
            for (int n = inizio; n < fine; ++n)
                codici << trovati[n].CODICE;
            const QHash<int, SCH_ARTICOLO> articoli = LEGGI_GIACENZE_MEMORIZZATE(db, codici);
            // Dates are fetched only for publishers not met in earlier ranges; a publisher with a
            // blank date, or missing from TB_MARCA, gets "%", the same fallback used below.
            QStringList segniMarche;
            QVariantList marche;
            for (const SCH_ARTICOLO &a : std::as_const(articoli))
                if (!date.contains(a.MARCA.CODICE) && !marche.contains(a.MARCA.CODICE)) {
                    segniMarche << QStringLiteral("?");
                    marche << a.MARCA.CODICE;
                }
            if (!marche.isEmpty()) {
                bound::Rows r(
                    db,
                    QStringLiteral("SELECT CODICE, DATA_UINVENTARIO FROM TB_MARCA WHERE CODICE IN (") +
                        segniMarche.join(QLatin1Char(',')) + QLatin1Char(')'),
                    marche);
                while (r.next()) {
                    const QString d = r.text(1).trimmed();
                    date.insert(r.integer(0), d.isEmpty() ? QStringLiteral("%") : d);
                }
                for (const QVariant &m : std::as_const(marche))
                    if (!date.contains(m.toInt()))
                        date.insert(m.toInt(), QStringLiteral("%"));
            }

            QList<GIACENZA_DA_AGGIORNARE> titoli;
            titoli.reserve(fine - inizio);
            for (int n = inizio; n < fine; ++n) {
                GIACENZA_DA_AGGIORNARE t;
                // A code absent from the stored stock gets a default-constructed SCH_ARTICOLO with
                // only its code set, and its date falls back to "%".
                t.ARTICOLO = articoli.value(trovati[n].CODICE);
                t.ARTICOLO.CODICE = trovati[n].CODICE;
                t.DATA_INVENTARIO = date.value(t.ARTICOLO.MARCA.CODICE, QStringLiteral("%"));
                t.QTA_MEMORIZZATA = t.ARTICOLO.QTA;
                titoli << t;
            }
            SERVIZI_PRENOTAZIONI_INSTALLATI().AGGIORNA_GIACENZE_ARTICOLI(db, titoli);

            QStringList casi;
            QVariantList scritti;
            QHash<int, double> delBlocco;
            for (int n = inizio; n < fine; ++n) {
                // Negative stock is written as 0.
                const double giacenza = std::max(0.0, titoli[n - inizio].GIACENZA);
                // A progress line is four zero-padded fields of six characters, total, position,
                // code and stock: 40 titles, the 3rd with code 125 and stock 7, gives
                // "000040.000003.000125.000007".
                if (avanzamento)
                    testi << riempi(QString::number(totale), 6) + QLatin1Char('.') +
                                 riempi(QString::number(n + 1), 6) + QLatin1Char('.') +
                                 riempi(QString::number(trovati[n].CODICE), 6) + QLatin1Char('.') +
                                 riempi(QString::number(giacenza), 6);
                casi << QStringLiteral("WHEN ? THEN ?");
                scritti << trovati[n].CODICE << giacenza;
                // The first case of a code is the one written.
                if (!delBlocco.contains(trovati[n].CODICE))
                    delBlocco.insert(trovati[n].CODICE, giacenza);
            }
            // One UPDATE per range: the CASE maps each code to its stock, bound as code/stock
            // pairs followed by the IN list's codes, which is the order of the placeholders.
            bound::exec(db,
                        QStringLiteral("UPDATE TB_ARTICOLO SET QTA_TMP = CASE CODICE ") +
                            casi.join(QLatin1Char(' ')) + QStringLiteral(" END WHERE CODICE IN (") + lista +
                            QLatin1Char(')'),
                        scritti + valori);
            // A code met again in a later range overwrites its earlier value in scritte.
            for (auto it = delBlocco.cbegin(); it != delBlocco.cend(); ++it)
                scritte.insert(it.key(), it.value());
        },
        [&](int inizio, int) {
            // Positions count from the range's start: the range beginning at 250 reports 251
            // onward.
            for (int i = 0; i < testi.size(); ++i)
                avanzamento(inizio + i + 1, totale, testi[i]);
        });

    // The titles with stock, as the search lists them again with the column just written.
    for (RIGA_CONTEGGIO &r : trovati) {
        // A code missing from scritte reads 0 and is left out.
        r.QTA_TMP = scritte.value(r.CODICE);
        if (r.QTA_TMP > 0)
            righe << r;
    }
    return true;
}

QList<RIGA_CONTEGGIO> RIGHE_CONTEGGIO(const RICERCA_INVENTARIO &ricerca)
{
    // The same search with the QTA_TMP>0 condition and no logging.
    return leggi(ricerca, true, false);
}

// Each row is stored under data with its counted quantity and prices and a fixed VAT value of 4. A
// publisher is stamped with today as yyyyMMdd when the code changes and once at the end, so rows
// should come grouped by publisher: codes 5, 5, 7 stamp 5 then 7. An empty list writes nothing.
void SALVA_INVENTARIO(db::Database &db, const QList<RIGA_CONTEGGIO> &righe, const QString &data,
                      const QDate &oggi)
{
    if (righe.isEmpty())
        return;
    const QString stampo = oggi.toString(QStringLiteral("yyyyMMdd"));
    // One unit, run again whole when the server rolled it back as a deadlock's victim.
    db::retryOnDeadlock(db, [&] {
        db::Transaction tr(db);
        auto timbra = [&](int marca) {
            db.exec(QStringLiteral("UPDATE TB_MARCA SET DATA_UINVENTARIO = :D WHERE CODICE = :M"),
                    {{QStringLiteral("D"), stampo}, {QStringLiteral("M"), marca}});
        };
        int precedente = righe.first().COD_MARCA;
        for (const RIGA_CONTEGGIO &r : righe) {
            if (r.COD_MARCA != precedente) {
                timbra(precedente);
                precedente = r.COD_MARCA;
            }
            db.exec(
                QStringLiteral(
                    "INSERT INTO TB_INVENTARI (DATA_INVENTARIO, COD_ARTICOLO, QTA_PRESENTE, PREZZO_VENDITA, "
                    "PREZZO_ACQUISTO, VALORE_IVA) VALUES (:D, :A, :Q, :PV, :PA, 4)"),
                {{QStringLiteral("D"), data},
                 {QStringLiteral("A"), r.CODICE},
                 {QStringLiteral("Q"), r.QTA_TMP},
                 {QStringLiteral("PV"), r.PREZZO},
                 {QStringLiteral("PA"), r.PREZZO_ACQ}});
        }
        timbra(precedente);
        tr.commit();
    });
}

// Zeroes the count of the listed articles in one transaction; rows already at 0 or below are left
// alone.
void AZZERA_CONTEGGIO(db::Database &db, const QList<int> &articoli)
{
    if (articoli.isEmpty())
        return;
    db::Transaction tr(db);
    for (int codice : articoli)
        db.exec(QStringLiteral("UPDATE TB_ARTICOLO SET QTA_TMP = 0 WHERE CODICE = :C AND QTA_TMP > 0"),
                {{QStringLiteral("C"), codice}});
    tr.commit();
}

// The stored date is a zero-padded four-digit year followed by two-digit month and day. Every
// article with a code above 0 not yet in that stock-taking gets a row with quantity 0 and its
// current prices, all in one transaction; the return value is the number added.
int INVENTARIO_DI_PARTENZA(db::Database &db, const QDate &data)
{
    const QString d = QStringLiteral("%1%2%3")
                          .arg(data.year(), 4, 10, QLatin1Char('0'))
                          .arg(data.month(), 2, 10, QLatin1Char('0'))
                          .arg(data.day(), 2, 10, QLatin1Char('0'));
    QueryTempo q;
    q->SQL << QStringLiteral("SELECT COD_ARTICOLO FROM TB_INVENTARI")
           << QStringLiteral("WHERE DATA_INVENTARIO = :D");
    q->SetParam(QStringLiteral("D"), d);
    OPEN_SQL(*q);
    QSet<int> presenti;
    for (q->First(); !q->Eof(); q->Next())
        presenti.insert(q->FieldByName(QStringLiteral("COD_ARTICOLO")).AsInteger());
    q->Close();
    q->ClearParams();
    q->SQL = {QStringLiteral("SELECT CODICE, PREZZO, PREZZO_ACQ FROM TB_ARTICOLO"),
              QStringLiteral("WHERE CODICE > 0"), QStringLiteral("ORDER BY CODICE")};
    OPEN_SQL(*q);
    struct Nuova {
        int codice;
        double prezzo, acquisto;
    };
    QList<Nuova> nuove;
    for (q->First(); !q->Eof(); q->Next()) {
        const int codice = q->FieldByName(QStringLiteral("CODICE")).AsInteger();
        if (presenti.contains(codice))
            continue;
        // Marking the code as present keeps a repeated code from being inserted twice.
        presenti.insert(codice);
        nuove << Nuova{codice, q->FieldByName(QStringLiteral("PREZZO")).AsFloat(),
                       q->FieldByName(QStringLiteral("PREZZO_ACQ")).AsFloat()};
    }
    q->Close();
    db::Transaction tr(db);
    for (const Nuova &n : nuove)
        db.exec(QStringLiteral(
                    "INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE, PREZZO_ACQUISTO, "
                    "PREZZO_VENDITA) VALUES (:A, :D, 0, :PA, :PV)"),
                {{QStringLiteral("A"), n.codice},
                 {QStringLiteral("D"), d},
                 {QStringLiteral("PA"), n.acquisto},
                 {QStringLiteral("PV"), n.prezzo}});
    tr.commit();
    return nuove.size();
}

// Writes tempo.txt in the transfer folder, or the home folder when that setting is blank, in
// Windows-1252 with CRLF line ends: code right-aligned in 8, title in 60, quantity truncated
// toward zero in 8; longer fields are not cut. Returns the path, or an empty string when writing
// fails.
QString ESPORTA_CONTEGGIO(const QList<RIGA_CONTEGGIO> &righe)
{
    const QString cartella = IMPOSTAZIONI.DIR_TRASFERIMENTO.trimmed().isEmpty()
                                 ? QDir::homePath()
                                 : IMPOSTAZIONI.DIR_TRASFERIMENTO.trimmed();
    const QString nome = QDir(cartella).filePath(QStringLiteral("tempo.txt"));
    QString testo;
    for (const RIGA_CONTEGGIO &r : righe)
        testo += CODICE_CONTEGGIO(r).rightJustified(8, QLatin1Char(' ')) +
                 TITOLO_CONTEGGIO(r).rightJustified(60, QLatin1Char(' ')) +
                 QString::number(qint64(std::trunc(r.QTA_TMP))).rightJustified(8, QLatin1Char(' ')) +
                 QStringLiteral("\r\n");
    return files::writeFile(nome, codepage::toWindows1252(testo)) ? nome : QString();
}

namespace
{

// Runs a query of code and text columns into pairs, in query order.
QList<VOCE_INVENTARIO> voci(const QStringList &sql)
{
    QueryTempo q;
    q->SQL = sql;
    OPEN_SQL(*q);
    QList<VOCE_INVENTARIO> v;
    for (q->First(); !q->Eof(); q->Next())
        v << VOCE_INVENTARIO{q->Fields(0).AsInteger(), q->Fields(1).AsString()};
    return v;
}

} // namespace

QList<VOCE_INVENTARIO> MARCHE_INVENTARIO()
{
    return voci({QStringLiteral("Select CODICE, DESCRIZIONE from TB_MARCA ORDER BY DESCRIZIONE")});
}

// Suppliers are the TB_ANAGRAFICA rows of type F, the text joining both name fields with a space.
// When any exist, "(Nessuno)" and "(Tutto)", both with code 0, are added, and the whole list is
// sorted by text in locale order.
QList<VOCE_INVENTARIO> FORNITORI_INVENTARIO()
{
    QList<VOCE_INVENTARIO> v;
    QueryTempo q;
    q->SQL = {QStringLiteral("SELECT CODICE, RAGSOC, RAGSOC2 FROM TB_ANAGRAFICA"),
              QStringLiteral("WHERE COD_TIPO='F'")};
    OPEN_SQL(*q);
    for (q->First(); !q->Eof(); q->Next()) {
        const QString secondo = q->Fields(2).AsString();
        v << VOCE_INVENTARIO{q->Fields(0).AsInteger(),
                             q->Fields(1).AsString() +
                                 (secondo.isEmpty() ? QString() : QLatin1Char(' ') + secondo)};
    }
    if (!v.isEmpty())
        v << VOCE_INVENTARIO{0, QStringLiteral("(Nessuno)")} << VOCE_INVENTARIO{0, QStringLiteral("(Tutto)")};
    std::sort(v.begin(), v.end(), [](const VOCE_INVENTARIO &a, const VOCE_INVENTARIO &b) {
        return QString::localeAwareCompare(a.TESTO, b.TESTO) < 0;
    });
    return v;
}

QList<VOCE_INVENTARIO> CATEGORIE_INVENTARIO()
{
    return voci({QStringLiteral("SELECT CODICE, DESCRIZIONE FROM TB_CATEGORIA ORDER BY DESCRIZIONE")});
}
