/*
 * The reservation engine. It changes reservation states, computes per title the copies collected,
 * arrived but not yet collected, and ordered, and recomputes each title's stock as the stock
 * totals less the copies collected since the publisher's count date. It stores that stock and
 * marks waiting reservations as arrived, in a configurable order, while free copies last. It also
 * removes duplicate reservations, books goods-in with the supplier's delivery note, and inserts
 * new reservations. Single-title routines (AGGIORNA_GIACENZA_ARTICOLO, ASSEGNA_COPIE_ARRIVATE)
 * have block counterparts (the ..._TITOLI and ..._GIACENZE_ARTICOLI routines) that lock the titles
 * with BLOCCA_TITOLI and use a few IN (...) statements per block. Most writes run inside suTitolo
 * or retried transactions.
 */
#include "reservations/engine.h"

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/loaders_articles.h"
#include "core/records/loaders_lookups.h"
#include "core/records/stock_totals.h"
#include "documents/model.h"
#include "reservations/title_work.h"
#include "reservations/variants.h"

#include <QHash>
#include <QMap>
#include <QRegularExpression>
#include <algorithm>

using bound::Rows;

namespace
{

QString dataMemorizzata(const QDate &d)
{
    // An invalid date gives an empty string. Otherwise the result is eight digits, year first.
    return d.isValid() ? d.toString(QStringLiteral("yyyyMMdd")) : QString();
}

// Adds a reservation to the list of an arrival, with the pupil's columns read.
SCH_PRENOTAZIONE prenotazioneArrivata(const Rows &r, int libro)
{
    // Reads the columns by position, so their order must match the SELECT in CARICA_ARRIVO_LIBRO.
    SCH_PRENOTAZIONE p;
    p.ALUNNO.CODICE = r.integer(0);
    p.ALUNNO.RAGSOC = r.text(1);
    p.ALUNNO.RAGSOC2 = r.text(2);
    p.ALUNNO.COGNOME = r.text(3);
    p.ALUNNO.NOME = r.text(4);
    p.ALUNNO.FISC_LOCALITA = r.text(5);
    p.ALUNNO.FISC_PROV = r.text(6);
    p.ALUNNO.COD_INTERNO = r.text(7);
    p.ALUNNO.TEL = r.text(8);
    p.QTA = r.number(9);
    p.FLAG_COLIBRI = r.integer(10);
    p.COD_DITTA = r.integer(11);
    p.STATO = r.integer(12);
    p.LIBRO = libro;
    return p;
}

} // namespace

QDate OGGI_PRENOTAZIONI()
{
    // Every date this file stamps on a row or compares with today comes from here.
    return SERVIZI().adesso().date();
}

// --- Rows one at a time -------------------------------------------------------------------

bool CAMBIA_STATO_PRENOTAZIONE(db::Database &db, int libro, int cliente, int rifLista, int stato)
{
    // Changes every row of that pupil, title and list, in any company, and then writes a log line.
    bound::exec(db,
                QStringLiteral(
                    "UPDATE TB_PRENOTAZIONI SET STATO = ? WHERE CLIENTE = ? AND LIBRO = ? AND RIF_LISTA = ?"),
                {stato, cliente, libro, rifLista});
    SCRIVI_LOG(QStringLiteral("CAMBIO STATO : [CL:%1] - [LI:%2] - [ RL:%3] in STATO = %4")
                   .arg(cliente)
                   .arg(libro)
                   .arg(rifLista)
                   .arg(stato),
               QStringLiteral(".log"));
    return false;
}

double CALCOLA_QTA_ORDINATA_PRENOTAZIONI(db::Database &db, int libro, ELENCO_ALUNNI &elenco)
{
    // The company filter's values follow the title, matching the placeholder order.
    QVariantList v{libro};
    const QString ditta = filtroDitta(v);
    Rows r(
        db,
        QStringLiteral(
            "SELECT LIBRO, CLIENTE, COD_DITTA, FLAG_COLIBRI, STATO, QTA, QTA_INORDINE FROM TB_PRENOTAZIONI "
            "WHERE LIBRO = ? AND (STATO = 1 OR (STATO = 0 AND QTA_INORDINE > 0))") +
            ditta,
        v);
    if (r.size() == 0)
        return 0;
    double totale = 0;
    // Rows are appended to elenco, which is not cleared, so a caller's earlier entries stay.
    while (r.next()) {
        SCH_PRENOTAZIONE p;
        p.LIBRO = r.integer(0);
        p.ALUNNO.CODICE = r.integer(1);
        p.COD_DITTA = r.integer(2);
        p.FLAG_COLIBRI = r.integer(3);
        p.STATO = r.integer(4);
        p.QTA = r.number(5);
        elenco.append(p);
        const double inOrdine = r.number(6);
        // Per row: QTA when the quantity in order covers it, the quantity in order when that is
        // smaller but not 0, and QTA when nothing is in order. Example: QTA 2 with 5 in order
        // counts 2, QTA 3 with 1 in order counts 1, QTA 2 with 0 in order counts 2.
        totale += inOrdine >= p.QTA ? p.QTA : (inOrdine != 0 ? inOrdine : p.QTA);
    }
    return totale;
}

namespace
{

// Titles a statement, a few hundred at a time: the server changes no more rows than it reads.
constexpr int kTitoliPerIstruzione = 500;

// "?, ?, ..." for the codes, appended to v.
QString segni(const QList<int> &codici, QVariantList &v)
{
    QStringList s;
    s.reserve(codici.size());
    for (int c : codici) {
        s << QStringLiteral("?");
        v << c;
    }
    return s.join(QStringLiteral(", "));
}

// The pause flags copied where they differ; libri (when given) limits the rows to those titles.
int copiaPausa(db::Database &db, const QList<int> *libri)
{
    // Each reservation takes its pupil's pause flag, with an empty flag read as 0, and only rows
    // that differ, belonging to type-C accounts, are written. The result is the number of rows
    // changed.
    const QString sql = QStringLiteral(
        "UPDATE TB_PRENOTAZIONI SET FLAG_PAUSA_ORDINI = COALESCE((SELECT A.FLAG_PAUSA_ORDINI FROM "
        "TB_ANAGRAFICA A WHERE A.CODICE = TB_PRENOTAZIONI.CLIENTE), 0) WHERE EXISTS (SELECT A.CODICE FROM "
        "TB_ANAGRAFICA A WHERE A.CODICE = TB_PRENOTAZIONI.CLIENTE AND A.COD_TIPO = 'C' AND "
        "(TB_PRENOTAZIONI.FLAG_PAUSA_ORDINI IS NULL OR TB_PRENOTAZIONI.FLAG_PAUSA_ORDINI <> "
        "COALESCE(A.FLAG_PAUSA_ORDINI, 0)))");
    if (!libri) {
        QVariantList v;
        return bound::exec(db, sql + filtroDitta(v), v);
    }
    int cambiate = 0;
    // Example: 1200 titles are written with three statements of 500, 500 and 200 titles, each with
    // its own company filter.
    for (qsizetype i = 0; i < libri->size(); i += kTitoliPerIstruzione) {
        QVariantList v;
        const QString lista = segni(libri->mid(i, kTitoliPerIstruzione), v);
        const QString ditta = filtroDitta(v);
        cambiate += bound::exec(
            db, sql + QStringLiteral(" AND TB_PRENOTAZIONI.LIBRO IN (") + lista + QLatin1Char(')') + ditta,
            v);
    }
    return cambiate;
}

} // namespace

// Returns the number of type-C accounts, not the number of rows changed.
int AGGIORNA_PAUSA_PRENOTAZIONI(db::Database &db)
{
    return suTitolo(db, 0, [&](LavoroTitolo &lavoro) -> int {
        copiaPausa(db, nullptr);
        const int clienti =
            bound::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TB_ANAGRAFICA WHERE COD_TIPO = 'C'"))
                .toInt();
        lavoro.commit();
        return clienti;
    });
}

int AGGIORNA_PAUSA_PRENOTAZIONI(db::Database &db, const QList<int> &libri)
{
    // An empty list returns 0 without opening any work. Otherwise the result is the number of rows
    // changed.
    if (libri.isEmpty())
        return 0;
    return suTitolo(db, 0, [&](LavoroTitolo &lavoro) -> int {
        const int cambiate = copiaPausa(db, &libri);
        lavoro.commit();
        return cambiate;
    });
}

// Every title whose publisher the supplier distributes, in any company, once each, in ascending
// order.
QList<int> TITOLI_FORNITORE(db::Database &db, int fornitore)
{
    Rows r(db,
           QStringLiteral("SELECT DISTINCT TB_ARTICOLO.CODICE FROM SCUO_ASSOCIA INNER JOIN TB_ARTICOLO ON "
                          "TB_ARTICOLO.MARCA = SCUO_ASSOCIA.COD_MARCA WHERE SCUO_ASSOCIA.COD_FORNITORE = ? "
                          "ORDER BY TB_ARTICOLO.CODICE"),
           {fornitore});
    QList<int> libri;
    libri.reserve(r.size());
    while (r.next())
        libri << r.integer(0);
    return libri;
}

// Ascending and without repeats, over every company. The range reads of the booking situation rely
// on this order.
QList<int> TITOLI_PRENOTATI(db::Database &db)
{
    Rows r(db, QStringLiteral("SELECT DISTINCT LIBRO FROM TB_PRENOTAZIONI ORDER BY LIBRO"));
    QList<int> libri;
    libri.reserve(r.size());
    while (r.next())
        libri << r.integer(0);
    return libri;
}

namespace
{

// The duplicate pairs (title, pupil) among the reservations, libri (when given) limiting them
// to those titles; most rows first, then by title and pupil.
QVector<QPair<int, int>> coppieDoppie(db::Database &db, const QList<int> *libri)
{
    struct Coppia {
        int libro, cliente, righe;
    };
    QVector<Coppia> coppie;
    auto leggi = [&](const QString &dove, QVariantList v) {
        const QString ditta = filtroDitta(v);
        // Grouped as the index on pupil and title runs: no sort of every pair.
        Rows r(db,
               QStringLiteral("SELECT LIBRO, CLIENTE, COUNT(*) FROM TB_PRENOTAZIONI WHERE ") + dove + ditta +
                   QStringLiteral(" GROUP BY CLIENTE, LIBRO HAVING COUNT(*) > 1"),
               v);
        while (r.next())
            coppie.push_back({r.integer(0), r.integer(1), r.integer(2)});
    };
    // Each chunk holds whole titles, so a pair is never split between two statements.
    if (!libri) {
        leggi(QStringLiteral("1 = 1"), {});
    } else {
        for (qsizetype i = 0; i < libri->size(); i += kTitoliPerIstruzione) {
            QVariantList v;
            const QString lista = segni(libri->mid(i, kTitoliPerIstruzione), v);
            leggi(QStringLiteral("LIBRO IN (") + lista + QLatin1Char(')'), v);
        }
    }
    std::sort(coppie.begin(), coppie.end(), [](const Coppia &a, const Coppia &b) {
        return std::tie(b.righe, a.libro, a.cliente) < std::tie(a.righe, b.libro, b.cliente);
    });
    QVector<QPair<int, int>> elenco;
    elenco.reserve(coppie.size());
    for (const Coppia &c : std::as_const(coppie))
        elenco.push_back({c.libro, c.cliente});
    return elenco;
}

int eliminaDoppie(db::Database &db, const QList<int> *libri, const AVANZAMENTO_PRENOTAZIONI &avanzamento)
{
    const QVector<QPair<int, int>> elenco = coppieDoppie(db, libri);
    if (elenco.isEmpty())
        return 0;
    // Rows are copied whole, column by column, so every column the table has is kept. A missing
    // STATO column reads as state 0 for every row.
    const QStringList colonne = db.columns(QStringLiteral("TB_PRENOTAZIONI"));
    const int indiceStato = colonne.indexOf(QStringLiteral("STATO"), 0);
    const int indiceLibro = colonne.indexOf(QStringLiteral("LIBRO"), 0);
    const int indiceCliente = colonne.indexOf(QStringLiteral("CLIENTE"), 0);
    QStringList segniRiga;
    for (int i = 0; i < colonne.size(); ++i)
        segniRiga << QStringLiteral("?");
    const QString tupla = QLatin1Char('(') + segniRiga.join(QStringLiteral(", ")) + QLatin1Char(')');
    // The result is the number of duplicate pairs handled, not the number of rows deleted.
    const int totale = int(elenco.size());
    // Blocks of pairs, one transaction each: their titles locked, their rows read, deleted and
    // the kept ones written back, a few statements for the block.
    constexpr int kCoppiePerBlocco = 50;
    auto blocco = [&](int inizio, int fine) {
        QList<int> libri;
        QStringList termini;
        QVariantList chiavi;
        // Each title is added once to the list that gets locked. Each pair adds one term and its
        // two key values.
        for (int n = inizio; n < fine; ++n) {
            if (!libri.contains(elenco[n].first))
                libri << elenco[n].first;
            termini << QStringLiteral("(LIBRO = ? AND CLIENTE = ?)");
            chiavi << elenco[n].first << elenco[n].second;
        }
        BLOCCA_TITOLI(db, libri);
        // The company values are appended after the pair keys, matching the condition text that
        // follows the terms. The same chiavi serve the read and the delete.
        const QString dittaBlocco = filtroDitta(chiavi);
        const QString dove = QStringLiteral(" WHERE (") + termini.join(QStringLiteral(" OR ")) +
                             QLatin1Char(')') + dittaBlocco;
        // Of each pair the highest state is kept (a collected copy stays collected); among equals
        // the last read.
        QHash<QPair<int, int>, QVariantList> tenute;
        QHash<QPair<int, int>, int> statiTenuti;
        {
            Rows righe(
                db,
                QStringLiteral("SELECT %1 FROM TB_PRENOTAZIONI").arg(colonne.join(QStringLiteral(", "))) +
                    dove,
                chiavi);
            while (righe.next()) {
                const QPair<int, int> chiave{righe.integer(indiceLibro), righe.integer(indiceCliente)};
                const int stato = indiceStato >= 0 ? righe.integer(indiceStato) : 0;
                if (stato >= statiTenuti.value(chiave, -1)) {
                    statiTenuti.insert(chiave, stato);
                    QVariantList tenuta;
                    for (int i = 0; i < colonne.size(); ++i)
                        tenuta << righe.value(i);
                    tenute.insert(chiave, tenuta);
                }
            }
        }
        // If no row matches any more, nothing is deleted or written.
        if (tenute.isEmpty())
            return;
        // Every row of the block's pairs is deleted, and only the one kept per pair is written
        // back.
        bound::exec(db, QStringLiteral("DELETE FROM TB_PRENOTAZIONI") + dove, chiavi);
        QStringList tuple;
        QVariantList valori;
        auto scrivi = [&] {
            if (tuple.isEmpty())
                return;
            bound::exec(db,
                        QStringLiteral("INSERT INTO TB_PRENOTAZIONI (%1) VALUES ")
                                .arg(colonne.join(QStringLiteral(", "))) +
                            tuple.join(QStringLiteral(", ")),
                        valori);
            tuple.clear();
            valori.clear();
        };
        // Written back in the pairs' order, some hundred values a statement.
        for (int n = inizio; n < fine; ++n) {
            const auto t = tenute.constFind(elenco[n]);
            if (t == tenute.constEnd())
                continue;
            tuple << tupla;
            valori << *t;
            tenute.erase(t);
            // Limits the values bound per statement. Example: with 12 columns, the statement is
            // sent after the 75th row, carrying 900 values.
            if (valori.size() + colonne.size() > 900)
                scrivi();
        }
        scrivi();
    };
    // Example: 120 pairs give three transactions of 50, 50 and 20 pairs. Progress is reported per
    // pair only after its block has committed.
    for (int inizio = 0; inizio < totale; inizio += kCoppiePerBlocco) {
        const int fine = std::min(totale, inizio + kCoppiePerBlocco);
        db::retryOnDeadlock(db, [&] {
            db::Transaction tr(db, db::TransactionMode::RowLocked);
            blocco(inizio, fine);
            tr.commit();
        });
        if (avanzamento)
            for (int n = inizio; n < fine; ++n)
                avanzamento(n + 1, totale, QString::number(elenco[n].first));
    }
    return totale;
}

} // namespace

int ELIMINA_PRENOTAZIONI_DOPPIE(db::Database &db, const AVANZAMENTO_PRENOTAZIONI &avanzamento)
{
    return eliminaDoppie(db, nullptr, avanzamento);
}

int ELIMINA_PRENOTAZIONI_DOPPIE(db::Database &db, const QList<int> &libri,
                                const AVANZAMENTO_PRENOTAZIONI &avanzamento)
{
    // An empty list returns 0 instead of checking the whole table.
    return libri.isEmpty() ? 0 : eliminaDoppie(db, &libri, avanzamento);
}

int CALCOLA_PROSSIMO_COD_INTERNO(db::Database &db, int ditta)
{
    // Only type-C accounts with a non-empty internal code and at least one reservation in that
    // company are considered.
    Rows r(
        db,
        QStringLiteral(
            "SELECT DISTINCT TB_ANAGRAFICA.COD_INTERNO FROM TB_ANAGRAFICA WHERE TB_ANAGRAFICA.COD_TIPO = 'C' "
            "AND TB_ANAGRAFICA.COD_INTERNO <> '' AND EXISTS (SELECT TB_PRENOTAZIONI.CLIENTE FROM "
            "TB_PRENOTAZIONI WHERE TB_PRENOTAZIONI.CLIENTE = TB_ANAGRAFICA.CODICE AND "
            "TB_PRENOTAZIONI.COD_DITTA = ?)"),
        {ditta});
    static const QRegularExpression cifre(QStringLiteral("^[0-9]+$"));
    // Example: codes "007", "12" and "A3" give 13. "A3" is skipped for not being all digits, and
    // with no numeric code the result is 1.
    qlonglong massimo = 0;
    while (r.next()) {
        const QString codice = r.text(0).trimmed();
        if (!cifre.match(codice).hasMatch())
            continue;
        bool ok = false;
        const qlonglong n = codice.toLongLong(&ok);
        if (ok && n > massimo)
            massimo = n;
    }
    return int(massimo + 1);
}

QString FORMATTA_COD_INTERNO_NUOVO(int numero)
{
    const QString testo = QString::number(numero);
    // With the three-digit variant, 7 becomes "007" and 1234 stays "1234", since nothing is cut.
    return variantePrenotazioni().codiceInternoTreCifre ? testo.rightJustified(3, QLatin1Char('0')) : testo;
}

// --- Stock and assignment -----------------------------------------------------------------

double CALCOLA_QTA_DA_RITIRARE(db::Database &db, int libro)
{
    // Counts arrived copies not yet collected. Example: rows (QTA 2, QTA_RIT 0, QTA_ARRIVATA 2)
    // and (QTA 3, QTA_RIT 1, QTA_ARRIVATA 1) give 4 − 1 = 3. The rows are read for update, and a
    // title with no state-2 row gives 0.
    QVariantList v{libro};
    const QString ditta = filtroDitta(v);
    Rows r(db,
           QStringLiteral(
               "SELECT SUM(QTA - QTA_RIT), SUM(CASE WHEN QTA_ARRIVATA <> QTA THEN QTA_ARRIVATA ELSE 0 END), "
               "COUNT(*) FROM TB_PRENOTAZIONI WHERE LIBRO = ? AND STATO = 2") +
               ditta + bound::forUpdate(db),
           v);
    if (!r.next() || r.integer(2) == 0)
        return 0;
    return r.number(0) - r.number(1);
}

double CALCOLA_QTA_CONSEGNATA(db::Database &db, int libro, QString &dataPrenotazione, QString &dataInventario)
{
    // "%" means no count date. It is cleared in the caller's string, and every collected copy
    // counts.
    if (dataInventario == QLatin1String("%"))
        dataInventario.clear();
    const QDate dal = QDate::fromString(dataInventario.trimmed().left(8), QStringLiteral("yyyyMMdd"));
    QVariantList v;
    QString somma = QStringLiteral("SUM(QTA)");
    if (!dataInventario.isEmpty()) {
        // Later than the count date, compared as dates: from the next day on.
        somma = QStringLiteral("SUM(CASE WHEN DATA_CONSEGNA >= ? THEN QTA ELSE 0 END)");
        // A date that cannot be read is replaced by the last day of 9999, which no delivery
        // reaches, so nothing counts. The date's value comes first because its placeholder is in
        // the SELECT, before the title's.
        v << bound::day(dal.isValid() ? dal.addDays(1) : QDate(9999, 12, 31));
    }
    v << libro;
    const QString ditta = filtroDitta(v);
    Rows r(db,
           QStringLiteral("SELECT %1, COUNT(*), COUNT(DATA_PRENOT), MAX(DATA_PRENOT) FROM TB_PRENOTAZIONI "
                          "WHERE LIBRO = ? AND STATO = 3")
                   .arg(somma) +
               ditta,
           v);
    // With no state-3 row, the result is 0 and dataPrenotazione is left as it was.
    if (!r.next() || r.integer(1) == 0)
        return 0;
    // The rows are read by DATA_PRENOT, Null first: the last one holds the latest date.
    dataPrenotazione = r.integer(2) > 0 ? dataMemorizzata(r.date(3)) : QString();
    return r.number(0);
}

double AGGIORNA_GIACENZA_ARTICOLO(db::Database &db, SCH_ARTICOLO &articolo, const QString &dataInventario,
                                  double qtaMemorizzata)
{
    QString data = dataInventario;
    // A given date is used as is. Only when both the date and the publisher's description are
    // empty is the publisher loaded (its code read from the title if 0) to take its count date, or
    // "%" when it has none.
    if (data.isEmpty() && articolo.MARCA.DESCRIZIONE.isEmpty()) {
        int marca = articolo.MARCA.CODICE;
        if (marca == 0)
            marca = bound::scalar(db, QStringLiteral("SELECT MARCA FROM TB_ARTICOLO WHERE CODICE = ?"),
                                  {articolo.CODICE})
                        .toInt();
        RECORD_MARCA record;
        CARICA_RECORD_MARCA_DA_DATABASE(marca, record);
        data = record.DATA_UINVENTARIO;
        if (data.isEmpty())
            data = QStringLiteral("%");
    }

    const double quantitaPrima = articolo.QTA;
    return suTitolo(db, articolo.CODICE, [&](LavoroTitolo &lavoro) {
        // The quantity is restored at the top of the body, so any rerun of it starts from the
        // caller's value.
        articolo.QTA = quantitaPrima;
        bool trovato = false;
        QString dataGiacenza = data;
        QString ultimaPrenotazione;
        double giacenza = CALCOLA_GIACENZA(articolo, dataGiacenza, QString(), trovato);
        QString dataConsegne = data;
        // Example: stock totals of 10 since the count date, with 4 copies collected after it, give
        // 6.
        giacenza -= CALCOLA_QTA_CONSEGNATA(db, articolo.CODICE, ultimaPrenotazione, dataConsegne);

        // The stock is written only when no stored quantity was given (negative) or it differs.
        // Only a value that gets written is clamped at 0.
        if (qtaMemorizzata < 0 || qtaMemorizzata != giacenza) {
            if (giacenza < 0)
                giacenza = 0;
            bound::exec(db, QStringLiteral("UPDATE TB_ARTICOLO SET QTA = ? WHERE CODICE = ?"),
                        {giacenza, articolo.CODICE});
        }
        articolo.QTA = giacenza;
        // Arrived copies are assigned against the new stock in the same work, before it commits.
        ASSEGNA_COPIE_ARRIVATE(db, articolo);
        lavoro.commit();
        return giacenza;
    });
}

void BLOCCA_TITOLI(db::Database &db, const QList<int> &libri)
{
    // On SQLite nothing is locked here. Elsewhere the titles' rows are read with the locking
    // clause in code order, so two transactions that lock overlapping titles take them in the same
    // order.
    if (db.backend() == db::Backend::SQLite || libri.isEmpty())
        return;
    QVariantList v;
    const QString lista = segni(libri, v);
    Rows(db,
         QStringLiteral("SELECT CODICE FROM TB_ARTICOLO WHERE CODICE IN (") + lista +
             QStringLiteral(") ORDER BY CODICE") + db.lockingReadClause(),
         v);
}

QHash<int, double> CALCOLA_QTA_CONSEGNATE_TITOLI(db::Database &db, const QList<int> &libri,
                                                 const QHash<int, QString> &date)
{
    if (libri.isEmpty())
        return {};
    // Titles are grouped by the day from which deliveries count. Titles sharing a count date share
    // one CASE term, and an unreadable date again yields a day no delivery reaches.
    QMap<QDate, QList<int>> gruppi;
    for (int libro : libri) {
        const QString d = date.value(libro);
        if (d.isEmpty()) {
            gruppi[QDate()] << libro;
        } else {
            const QDate dal = QDate::fromString(d.trimmed().left(8), QStringLiteral("yyyyMMdd"));
            gruppi[dal.isValid() ? dal.addDays(1) : QDate(9999, 12, 31)] << libro;
        }
    }
    QVariantList v;
    QStringList termini;
    // Values follow the placeholders: each group's codes and then its day, then the WHERE list,
    // then the company.
    for (auto it = gruppi.cbegin(); it != gruppi.cend(); ++it) {
        const QString lista = segni(it.value(), v);
        if (it.key().isValid()) {
            termini << QStringLiteral("(LIBRO IN (") + lista + QStringLiteral(") AND DATA_CONSEGNA >= ?)");
            v << bound::day(it.key());
        } else {
            // Titles with no count date count every collected copy.
            termini << QStringLiteral("LIBRO IN (") + lista + QLatin1Char(')');
        }
    }
    const QString tutti = segni(libri, v);
    const QString ditta = filtroDitta(v);
    Rows r(db,
           QStringLiteral("SELECT LIBRO, SUM(CASE WHEN ") + termini.join(QStringLiteral(" OR ")) +
               QStringLiteral(" THEN QTA ELSE 0 END) FROM TB_PRENOTAZIONI WHERE LIBRO IN (") + tutti +
               QStringLiteral(") AND STATO = 3") + ditta + QStringLiteral(" GROUP BY LIBRO"),
           v);
    // Titles without collected rows are absent, and value() gives 0 for them.
    QHash<int, double> esito;
    while (r.next())
        esito.insert(r.integer(0), r.number(1));
    return esito;
}

QHash<int, double> CALCOLA_QTA_DA_RITIRARE_TITOLI(db::Database &db, const QList<int> &libri)
{
    if (libri.isEmpty())
        return {};
    QVariantList v;
    const QString lista = segni(libri, v);
    const QString ditta = filtroDitta(v);
    // The batch form of CALCOLA_QTA_DA_RITIRARE: per title, the sum of QTA − QTA_RIT less the
    // differing QTA_ARRIVATA, with the rows read for update. Titles with no state-2 row are
    // absent.
    Rows r(db,
           QStringLiteral(
               "SELECT LIBRO, SUM(QTA - QTA_RIT), SUM(CASE WHEN QTA_ARRIVATA <> QTA THEN QTA_ARRIVATA ELSE 0 "
               "END) FROM TB_PRENOTAZIONI WHERE LIBRO IN (") +
               lista + QStringLiteral(") AND STATO = 2") + ditta + QStringLiteral(" GROUP BY LIBRO") +
               bound::forUpdate(db),
           v);
    QHash<int, double> esito;
    while (r.next())
        esito.insert(r.integer(0), r.number(1) - r.number(2));
    return esito;
}

QHash<int, double> CALCOLA_QTA_ORDINATE_PRENOTAZIONI_TITOLI(db::Database &db, const QList<int> &libri)
{
    QHash<int, double> esito;
    if (libri.isEmpty())
        return esito;
    QVariantList v;
    const QString lista = segni(libri, v);
    const QString ditta = filtroDitta(v);
    Rows r(db,
           QStringLiteral("SELECT LIBRO, QTA, QTA_INORDINE FROM TB_PRENOTAZIONI WHERE LIBRO IN (") + lista +
               QStringLiteral(") AND (STATO = 1 OR (STATO = 0 AND QTA_INORDINE > 0))") + ditta,
           v);
    while (r.next()) {
        const double qta = r.number(1);
        const double inOrdine = r.number(2);
        // The same per-row rule as CALCOLA_QTA_ORDINATA_PRENOTAZIONI, summed per title.
        esito[r.integer(0)] += inOrdine >= qta ? qta : (inOrdine != 0 ? inOrdine : qta);
    }
    return esito;
}

namespace
{

// ASSEGNA_COPIE_ARRIVATE of the titles, each with its stock.
void assegnaArrivate(db::Database &db, const QList<int> &libri, const QHash<int, double> &giacenze)
{
    const QHash<int, double> trattenute = CALCOLA_QTA_DA_RITIRARE_TITOLI(db, libri);
    QList<int> conLibere;
    // Only titles whose stock exceeds the copies held for arrived reservations are read, and a
    // title missing from giacenze counts as 0 stock.
    for (int libro : libri)
        if (giacenze.value(libro) > trattenute.value(libro))
            conLibere << libro;
    if (conLibere.isEmpty())
        return;
    QVariantList v;
    const QString lista = segni(conLibere, v);
    const QString ditta = filtroDitta(v);
    // The variant decides whether the booking date or the pupil's internal code comes first. The
    // pupil's code breaks any tie that remains.
    const QString ordine = variantePrenotazioni().assegnaPerData
                               ? QStringLiteral("TB_PRENOTAZIONI.DATA_PRENOT, TB_ANAGRAFICA.COD_INTERNO, "
                                                "TB_PRENOTAZIONI.CLIENTE")
                               : QStringLiteral("TB_ANAGRAFICA.COD_INTERNO, TB_PRENOTAZIONI.DATA_PRENOT, "
                                                "TB_PRENOTAZIONI.CLIENTE");
    // Only waiting reservations (states 0 and 1) without the pause flag are served, title by
    // title, with their rows read for update.
    Rows r(
        db,
        QStringLiteral("SELECT TB_PRENOTAZIONI.LIBRO, TB_PRENOTAZIONI.CLIENTE, TB_PRENOTAZIONI.RIF_LISTA, "
                       "TB_PRENOTAZIONI.QTA FROM TB_PRENOTAZIONI INNER JOIN TB_ANAGRAFICA ON "
                       "TB_ANAGRAFICA.CODICE = TB_PRENOTAZIONI.CLIENTE WHERE TB_PRENOTAZIONI.LIBRO IN (") +
            lista +
            QStringLiteral(") AND TB_PRENOTAZIONI.STATO IN (0, 1) AND (TB_PRENOTAZIONI.FLAG_PAUSA_ORDINI = 0 "
                           "OR TB_PRENOTAZIONI.FLAG_PAUSA_ORDINI IS NULL)") +
            ditta + QStringLiteral(" ORDER BY TB_PRENOTAZIONI.LIBRO, ") + ordine + bound::forUpdate(db),
        v);
    // The reservations served: the waiting ones of each title in order, while their copies fit.
    struct Servita {
        int libro, cliente, lista;
    };
    QList<Servita> servite;
    int libro = 0;
    double libere = 0, totale = 0;
    bool pieno = false;
    while (r.next()) {
        // The free copies and the running total restart at each new title.
        if (r.integer(0) != libro) {
            libro = r.integer(0);
            libere = giacenze.value(libro) - trattenute.value(libro);
            totale = 0;
            pieno = false;
        }
        if (pieno)
            continue;
        totale += r.number(3);
        // Once the total goes past the free copies, the title stops. Example: 5 free copies and
        // reservations of 2, 2 and 3 serve the first two (total 4); the third brings the total to
        // 7, and any later row of that title, even a 1-copy one, is skipped.
        if (totale > libere) {
            pieno = true;
            continue;
        }
        servite.push_back({libro, r.integer(1), r.integer(2)});
    }
    QVariantList chiavi;
    for (const Servita &s : std::as_const(servite))
        chiavi << s.cliente << s.libro << s.lista;
    // Keys are pupil, title, list, in the order of the column names, and every row gets the
    // arrived state.
    PER_RIGHE(db, QStringLiteral("UPDATE TB_PRENOTAZIONI SET STATO = ? WHERE %1"),
              {QStringLiteral("CLIENTE"), QStringLiteral("LIBRO"), QStringLiteral("RIF_LISTA")}, chiavi,
              {statoPrenotazione::ARRIVATO});
    // The log lines title after title as the list gives them, in one write.
    QHash<int, int> posto;
    for (int i = 0; i < libri.size(); ++i)
        posto.insert(libri[i], i);
    // Stable sort: within a title, the log keeps the order in which the reservations were served.
    std::stable_sort(servite.begin(), servite.end(), [&](const Servita &a, const Servita &b) {
        return posto.value(a.libro) < posto.value(b.libro);
    });
    QStringList righe;
    righe.reserve(servite.size());
    for (const Servita &s : std::as_const(servite))
        righe << QStringLiteral("CAMBIO STATO : [CL:%1] - [LI:%2] - [ RL:%3] in STATO = %4")
                     .arg(s.cliente)
                     .arg(s.libro)
                     .arg(s.lista)
                     .arg(statoPrenotazione::ARRIVATO);
    SCRIVI_LOG_RIGHE(righe);
}

} // namespace

void CALCOLA_GIACENZE_ARTICOLI(db::Database &db, QList<GIACENZA_DA_AGGIORNARE> &titoli)
{
    if (titoli.isEmpty())
        return;
    // The count date of each title, as AGGIORNA_GIACENZA_ARTICOLO finds it.
    QHash<int, QString> dataMarca;
    QList<int> libri;
    QHash<int, int> primo;
    QList<GIACENZA_ARTICOLO> calcolo;
    // A title listed more than once is computed once, and every entry receives that result at the
    // end.
    for (int i = 0; i < titoli.size(); ++i) {
        SCH_ARTICOLO &a = titoli[i].ARTICOLO;
        if (primo.contains(a.CODICE))
            continue;
        primo.insert(a.CODICE, i);
        libri << a.CODICE;
        QString data = titoli[i].DATA_INVENTARIO;
        if (data.isEmpty() && a.MARCA.DESCRIZIONE.isEmpty()) {
            int marca = a.MARCA.CODICE;
            if (marca == 0)
                marca = bound::scalar(db, QStringLiteral("SELECT MARCA FROM TB_ARTICOLO WHERE CODICE = ?"),
                                      {a.CODICE})
                            .toInt();
            // The count date is loaded once per publisher, even when many titles share it.
            if (!dataMarca.contains(marca)) {
                RECORD_MARCA record;
                CARICA_RECORD_MARCA_DA_DATABASE(marca, record);
                dataMarca.insert(marca, record.DATA_UINVENTARIO.isEmpty() ? QStringLiteral("%")
                                                                          : record.DATA_UINVENTARIO);
            }
            data = dataMarca.value(marca);
        }
        if (data.isEmpty())
            data = QStringLiteral("%");
        calcolo.push_back({a.CODICE, data, 0});
    }

    // The stock totals are computed for the whole list at once, with "%" standing for no count
    // date.
    CALCOLA_GIACENZE(calcolo);
    QHash<int, QString> dateConsegne;
    for (const GIACENZA_ARTICOLO &g : std::as_const(calcolo))
        dateConsegne.insert(g.ARTICOLO,
                            g.DATA_INVENTARIO == QLatin1String("%") ? QString() : g.DATA_INVENTARIO);
    const QHash<int, double> fuori = CALCOLA_QTA_CONSEGNATE_TITOLI(db, libri, dateConsegne);
    QHash<int, const GIACENZA_ARTICOLO *> calcolati;
    for (const GIACENZA_ARTICOLO &g : std::as_const(calcolo))
        calcolati.insert(g.ARTICOLO, &g);
    for (GIACENZA_DA_AGGIORNARE &t : titoli) {
        const GIACENZA_ARTICOLO *g = calcolati.value(t.ARTICOLO.CODICE);
        t.DATA_INVENTARIO = g->DATA_INVENTARIO;
        // Each entry gets the stock totals less the copies collected after the count date, and the
        // date the computation used.
        t.GIACENZA = g->GIACENZA - fuori.value(g->ARTICOLO);
    }
}

void MEMORIZZA_GIACENZE_ARTICOLI(db::Database &db, QList<GIACENZA_DA_AGGIORNARE> &titoli)
{
    if (titoli.isEmpty())
        return;
    // Each title once, with its first entry's stock and stored quantity.
    QList<int> libri;
    QHash<int, double> giacenze;
    QStringList casi;
    QVariantList v;
    QList<int> cambiati;
    for (const GIACENZA_DA_AGGIORNARE &t : std::as_const(titoli)) {
        const int libro = t.ARTICOLO.CODICE;
        if (giacenze.contains(libro))
            continue;
        libri << libro;
        double giacenza = t.GIACENZA;
        // A negative stored quantity always forces a write. Only written values are clamped at 0.
        if (t.QTA_MEMORIZZATA < 0 || t.QTA_MEMORIZZATA != giacenza) {
            if (giacenza < 0)
                giacenza = 0;
            casi << QStringLiteral("WHEN ? THEN ?");
            v << libro << giacenza;
            cambiati << libro;
        }
        giacenze.insert(libro, giacenza);
    }
    if (!cambiati.isEmpty()) {
        const QString lista = segni(cambiati, v);
        // One statement writes every changed title. The WHEN pairs' values come first, then the IN
        // list, as the placeholders appear.
        bound::exec(db,
                    QStringLiteral("UPDATE TB_ARTICOLO SET QTA = CASE CODICE ") +
                        casi.join(QLatin1Char(' ')) + QStringLiteral(" END WHERE CODICE IN (") + lista +
                        QLatin1Char(')'),
                    v);
    }
    // Assignment uses the stock just stored, in the same transaction.
    assegnaArrivate(db, libri, giacenze);
    for (GIACENZA_DA_AGGIORNARE &t : titoli) {
        // Every entry, duplicates included, takes its title's stored stock, which is also copied
        // into the title's QTA.
        t.GIACENZA = giacenze.value(t.ARTICOLO.CODICE);
        t.ARTICOLO.QTA = t.GIACENZA;
    }
}

void AGGIORNA_GIACENZE_ARTICOLI(db::Database &db, QList<GIACENZA_DA_AGGIORNARE> &titoli)
{
    if (titoli.isEmpty())
        return;
    QList<int> libri;
    for (const GIACENZA_DA_AGGIORNARE &t : std::as_const(titoli))
        if (!libri.contains(t.ARTICOLO.CODICE))
            libri << t.ARTICOLO.CODICE;
    const QList<GIACENZA_DA_AGGIORNARE> prima = titoli;
    suTitolo(db, 0, [&](LavoroTitolo &lavoro) {
        // The entries are restored at the top of the body, so a rerun recomputes from the caller's
        // input instead of from a previous run's results.
        titoli = prima;
        // Titles are locked before the stock is read, so the computed and stored values rest on
        // rows no other transaction changes meanwhile.
        BLOCCA_TITOLI(db, libri);
        CALCOLA_GIACENZE_ARTICOLI(db, titoli);
        MEMORIZZA_GIACENZE_ARTICOLI(db, titoli);
        lavoro.commit();
    });
}

int ASSEGNA_COPIE_ARRIVATE(db::Database &db, SCH_ARTICOLO &articolo)
{
    return suTitolo(db, articolo.CODICE, [&](LavoroTitolo &lavoro) {
        // The title's QTA is taken as its stock, so the caller must set it first.
        assegnaArrivate(db, {articolo.CODICE}, {{articolo.CODICE, articolo.QTA}});
        lavoro.commit();
        return 0;
    });
}

double CALCOLA_QTA_DA_ORDINARE(db::Database &db, SCH_ARTICOLO &articolo, double prenotati, double inPausa,
                               double giacenza, double ordinato)
{
    // A value of 0 means "not known": the stock is recomputed from the publisher's count date held
    // in articolo, then stored with its arrived copies assigned. A stock that really is 0 is
    // recomputed too.
    if (giacenza == 0)
        giacenza = AGGIORNA_GIACENZA_ARTICOLO(db, articolo, articolo.MARCA.DATA_UINVENTARIO, 0);
    if (ordinato == 0)
        CALCOLA_QTA_ORDINATA_FORNITORE(db, articolo.CODICE, ordinato);
    return QTA_DA_ORDINARE(prenotati, inPausa, giacenza, ordinato);
}

double QTA_DA_ORDINARE(double prenotati, double inPausa, double giacenza, double ordinato)
{
    // Example: 10 booked and 2 paused make a need of 8. Stock 9 returns 8. Stock 5 with nothing
    // ordered returns 3. Stock 5 with 1 ordered returns |1 − 3| = 2.
    const double bisogno = prenotati - inPausa;
    if (giacenza >= bisogno)
        return bisogno;
    if (ordinato > 0)
        return std::abs(ordinato - (bisogno - giacenza));
    return std::abs(bisogno - giacenza);
}

int CALCOLA_QTA_ORDINATA_FORNITORE(db::Database &db, int libro, double &qta)
{
    // qta is zeroed first, so it reads 0 on every early return.
    qta = 0;
    QVariantList v{libro};
    const QString ditta = filtroDitta(v, QStringLiteral("TB_DOCUMENTI"));
    // Open orders are type-10 documents with QUADRATURA 0 addressed to supplier accounts, whose
    // lines have FLAG_01 at 0 or empty, filtered by the document's company.
    Rows r(db,
           QStringLiteral(
               "SELECT SUM(TB_MOVIMENTO.QTA), MAX(TB_DOCUMENTI.MOVIM_DATA), COUNT(*) FROM TB_MOVIMENTO "
               "INNER JOIN TB_DOCUMENTI ON TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO "
               "INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG "
               "WHERE TB_MOVIMENTO.COD_ARTICOLO = ? AND TB_DOCUMENTI.COD_TIPO = 10 AND "
               "TB_DOCUMENTI.QUADRATURA = 0 AND (TB_MOVIMENTO.FLAG_01 = 0 OR TB_MOVIMENTO.FLAG_01 IS NULL) "
               "AND TB_ANAGRAFICA.COD_TIPO = 'F'") +
               ditta,
           v);
    if (!r.next() || r.integer(2) == 0)
        return 0;
    qta = r.number(0);
    const QDate ultimo = r.date(1);
    if (!ultimo.isValid())
        return 0;
    // The result counts today as day 1. An order dated today gives 1, yesterday gives 2, and a
    // date after today gives 0, as do no rows and no date.
    const qint64 giorni = ultimo.daysTo(OGGI_PRENOTAZIONI()) + 1;
    return giorni > 0 ? int(giorni) : 0;
}

int CONTA_ADOZIONI_LIBRO(db::Database &db, int libro)
{
    // Counts list rows in every class for that title, with no company filter.
    return bound::scalar(db, QStringLiteral("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE LIBRO = ?"), {libro})
        .toInt();
}

bool CARICA_ARRIVO_LIBRO(db::Database &db, SCH_ARTICOLO &articolo, int fornitore, ELENCO_ALUNNI &elenco,
                         double quantita)
{
    const QDate oggi = OGGI_PRENOTAZIONI();
    const int libro = articolo.CODICE;
    const int dittaCorrente = IMPOSTAZIONI.CODICEDITTA;
    bool servite = false;
    bool propria = false;
    const ELENCO_ALUNNI prima = elenco;
    suTitolo(db, libro, [&](LavoroTitolo &lavoro) {
        // elenco is restored at the top of the body, so a rerun does not list the same pupils
        // twice.
        elenco = prima;
        propria = lavoro.propria();
        QVariantList v{libro};
        const QString ditta = filtroDitta(v);
        // The variant puts the pupil's internal code either first or last. Lower states come
        // first, then later delivery and booking dates, and the pupil's code in descending order
        // breaks ties.
        const QString ordine =
            variantePrenotazioni().arrivoPerCodiceInterno
                ? QStringLiteral("TB_ANAGRAFICA.COD_INTERNO DESC, TB_PRENOTAZIONI.STATO, "
                                 "TB_PRENOTAZIONI.DATA_CONSEGNA DESC, TB_PRENOTAZIONI.DATA_PRENOT DESC")
                : QStringLiteral("TB_PRENOTAZIONI.STATO, TB_PRENOTAZIONI.DATA_CONSEGNA DESC, "
                                 "TB_PRENOTAZIONI.DATA_PRENOT DESC, TB_ANAGRAFICA.COD_INTERNO DESC");
        Rows r(
            db,
            QStringLiteral(
                "SELECT TB_PRENOTAZIONI.CLIENTE, TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.RAGSOC2, "
                "TB_ANAGRAFICA.COGNOME, TB_ANAGRAFICA.NOME, TB_ANAGRAFICA.FISC_LOCALITA, "
                "TB_ANAGRAFICA.FISC_PROV, TB_ANAGRAFICA.COD_INTERNO, TB_ANAGRAFICA.TEL, TB_PRENOTAZIONI.QTA, "
                "TB_PRENOTAZIONI.FLAG_COLIBRI, TB_PRENOTAZIONI.COD_DITTA, TB_PRENOTAZIONI.STATO "
                "FROM TB_PRENOTAZIONI INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = "
                "TB_PRENOTAZIONI.CLIENTE WHERE TB_PRENOTAZIONI.LIBRO = ? AND TB_PRENOTAZIONI.STATO < 2") +
                ditta + QStringLiteral(" ORDER BY ") + ordine +
                QStringLiteral(", TB_PRENOTAZIONI.CLIENTE DESC") + bound::forUpdate(db),
            v);
        // "Served" means that some waiting reservation existed, even when the quantity serves none
        // of them.
        servite = r.size() > 0;
        if (servite) {
            double totale = 1;
            // The total starts at 1. Example: 3 copies and reservations of 1 copy each serve three
            // pupils, after which the total of 4 ends the loop. A quantity below 1 serves nobody
            // but still books the note line.
            while (totale <= quantita && r.next()) {
                const SCH_PRENOTAZIONE p = prenotazioneArrivata(r, libro);
                elenco.append(p);
                // Marks every row of that pupil and title as arrived, whatever its list.
                bound::exec(
                    db,
                    QStringLiteral("UPDATE TB_PRENOTAZIONI SET FLAG_01 = 1, STATO_STAMPA = 0, STATO = 2, "
                                   "QTA_ARRIVATA = QTA WHERE CLIENTE = ? AND LIBRO = ?"),
                    {p.ALUNNO.CODICE, libro});
                totale += p.QTA;
            }

            // The supplier's open order of the title is processed.
            int ordineChiuso = 0;
            // Only the oldest open order line of the title for this company and supplier is taken.
            // The whole document and all of its lines are then marked 11.
            Rows ordine(
                db,
                QStringLiteral(
                    "SELECT TB_DOCUMENTI.CODICE FROM TB_MOVIMENTO INNER JOIN TB_DOCUMENTI ON "
                    "TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO WHERE TB_MOVIMENTO.COD_ARTICOLO = ? "
                    "AND TB_MOVIMENTO.STATO = 0 AND TB_DOCUMENTI.QUADRATURA = 0 AND "
                    "TB_DOCUMENTI.COD_TIPO = 10 AND TB_DOCUMENTI.COD_DITTA = ? AND "
                    "TB_DOCUMENTI.COD_ANAG = ? ORDER BY TB_DOCUMENTI.MOVIM_DATA, TB_DOCUMENTI.CODICE") +
                    bound::forUpdate(db),
                {libro, dittaCorrente, fornitore});
            if (ordine.next()) {
                ordineChiuso = ordine.integer(0);
                bound::exec(db, QStringLiteral("UPDATE TB_DOCUMENTI SET QUADRATURA = 11 WHERE CODICE = ?"),
                            {ordineChiuso});
                bound::exec(db, QStringLiteral("UPDATE TB_MOVIMENTO SET STATO = 11 WHERE COD_DOCUMENTO = ?"),
                            {ordineChiuso});
            }

            // The supplier's delivery note of today: one a day, whatever the title.
            lavoro.bloccaAnagrafica(fornitore);
            const QVariant giorno = bound::day(oggi);
            // Today's note is the lowest-coded type-3 document of this supplier and company that
            // is not a return.
            int bolla =
                bound::scalar(db,
                              QStringLiteral("SELECT MIN(CODICE) FROM TB_DOCUMENTI WHERE COD_ANAG = ? AND "
                                             "COD_DITTA = ? AND COD_TIPO = 3 AND MOVIM_DATA = ? AND "
                                             "(RESA = 0 OR RESA IS NULL)") +
                                  bound::forUpdate(db),
                              {fornitore, dittaCorrente, giorno})
                    .toInt();
            if (bolla == 0) {
                documenti::TestataDocumento t;
                t.COD_TIPO = documenti::tipo::DDT;
                t.COD_ANAG = fornitore;
                t.COD_DITTA = dittaCorrente;
                t.MOVIM_DATA = oggi;
                t.COD_DOCUMENTO_PROV = ordineChiuso;
                // A new note is linked to the order just closed (0 if none) and numbered "F001"
                // followed by its code padded to 8 digits, so code 42 gives "F00100000042".
                bolla = documenti::inserisciTestata(db, t, [](int codice) {
                    return QStringLiteral("F001") +
                           QString::number(codice).rightJustified(8, QLatin1Char('0'));
                });
            }

            // The quantity is added to an existing line of the title when the note has one.
            // Otherwise a new load line is written at the purchase price, with the VAT rate read
            // from the VAT table.
            const int righe = documenti::sommaQuantitaArticolo(db, bolla, libro, quantita);
            if (righe == 0) {
                documenti::RigaDocumento riga;
                riga.PEZZO = QStringLiteral("Pz.");
                riga.COD_DOCUMENTO = bolla;
                riga.COD_ARTICOLO = libro;
                riga.DESCRIZIONE = articolo.DESCRIZIONE;
                riga.PREZZO = articolo.PREZZO_ACQ;
                riga.COD_MONETA = articolo.VALUTA.CODICE;
                riga.CODICE_IVA = articolo.COD_IVA;
                riga.IVA = bound::scalar(db, QStringLiteral("SELECT VALORE FROM TB_IVA WHERE CODICE = ?"),
                                         {articolo.COD_IVA})
                               .toDouble();
                riga.QTA = quantita;
                riga.TIPO = documenti::riga::CARICO;
                riga.IVAINCLUSA = articolo.IVAINCLUSA;
                riga.IVAINCLUSAA = articolo.IVAINCLUSAA;
                riga.COD_DOCUMENTO_PROV = ordineChiuso;
                documenti::inserisciRiga(db, riga);
            }
        }
        lavoro.commit();
    });
    // The message appears only when no reservation waited and lavoro.propria() held.
    if (!servite && propria)
        NOTIFICA().information(QStringLiteral("Non sono presenti altre prenotazioni da assegnare!"));
    return servite;
}

// --- One reservation inserted -------------------------------------------------------------

void INSERISCI_PRENOTAZIONE(db::Database &db, const NUOVA_PRENOTAZIONE &p)
{
    // An invalid booking date is replaced by today.
    const QDate data = p.DATA_PRENOT.isValid() ? p.DATA_PRENOT : OGGI_PRENOTAZIONI();
    // A new reservation starts in state 0, with nothing collected, in order or arrived, and no
    // order date. The pause flag and the other flag are taken from the caller.
    bound::exec(
        db,
        QStringLiteral("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, RIF_LISTA, EXTRA_LISTA, COD_DITTA, "
                       "DATA_PRENOT, QTA, QTA_RIT, STATO, STATO_PRENOTAZIONE, COD_ORDINE, DATA_ORIDINATO, "
                       "QTA_INORDINE, QTA_ARRIVATA, FLAG_PAUSA_ORDINI, FLAG_COLIBRI, FLAG_01, STATO_STAMPA) "
                       "VALUES (?, ?, ?, ?, ?, ?, ?, 0, 0, 0, 0, NULL, 0, 0, ?, ?, 0, 0)"),
        {p.CLIENTE, p.LIBRO, p.RIF_LISTA, p.EXTRA_LISTA, p.COD_DITTA, bound::day(data), p.QTA,
         p.FLAG_PAUSA_ORDINI, p.FLAG_COLIBRI});
}
