/*
 * Reads and changes the recorded stock-takings in TB_INVENTARI through temporary queries and the
 * database's exec and scalar calls. RIGHE_INVENTARIO loads a date's rows. With detail, it also
 * sums each article's document lines from 1 January of that year through the stock-taking day. The
 * revaluation and the spreadsheet export both work on those rows. Deletions end by recomputing the
 * publisher's last stock-taking date through aggiornaDataMarca. The label functions share the work
 * table TB_TMPBARRE, which PREPARA_TABELLA_ETICHETTE must create before AGGIUNGI_ETICHETTE_MARCA
 * writes into it.
 */
#include "stock/stocktaking.h"

#include "core/base/installation.h"
#include "core/base/local_paths.h"
#include "core/base/settings.h"
#include "core/data/sql_query.h"
#include "core/data/temporary_query.h"
#include "core/records/stock_totals.h"
#include "core/session/data_module.h"
#include "platform/dates/dates.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/spreadsheet/xlsx_writer.h"

#include <QDate>
#include <QDateTime>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <cmath>

namespace
{

// The installation variants of the stocktaking, one row each.
enum class VarianteInventario {
    PrezzoAcquistoArticolo, // the article's purchase price
    PrezzoNonTroncato,      // last purchase price kept whole, not truncated to three decimals
};

// Built once on first use. Each variant lists the installation codes that switch it on, and
// RIVALUTA_INVENTARIO asks the table per row through attiva.
const installazione::Varianti<VarianteInventario> &variantiInventario()
{
    static const installazione::Varianti<VarianteInventario> tabella{
        {VarianteInventario::PrezzoAcquistoArticolo, {1016}},
        {VarianteInventario::PrezzoNonTroncato, {1118}},
    };
    return tabella;
}

} // namespace

namespace
{

// Only the first 8 characters after trimming are read, as yyyyMMdd. "20240315" gives 15 March
// 2024, and any time part after them is ignored. A text that does not parse gives an invalid date,
// and the caller skips that row.
QDate giorno(const QString &memorizzata)
{
    return QDate::fromString(memorizzata.trimmed().left(8), QStringLiteral("yyyyMMdd"));
}

bool vero(const QVariant &v)
{
    // A null value counts as false, and any non-zero integer as true, so -1 is true as well.
    return !v.isNull() && v.toInt() != 0;
}

// The publisher's last stock-taking date, through the data module's routine. Without the
// program's module (logic run on its own) a module of its own is made once and kept: freeing a
// module closes the archive's connection.
void aggiornaDataMarca(int marca)
{
    // At most one module of its own is ever made, and it is kept for every later call. When the
    // program's module exists it is always preferred, even if the own one was made earlier.
    static TAccesso_dati *proprio = nullptr;
    if (!Accesso_dati && !proprio)
        proprio = new TAccesso_dati;
    (Accesso_dati ? Accesso_dati : proprio)->AGGIORNA_DATA_INVENTARIO_MARCA(marca);
}

} // namespace

// Works in two passes. The publishers are read in description order, and a hash maps each code to
// its place in the list. Then the distinct publisher and date pairs, ordered by date, are appended
// to their node, so each DATE list ascends.
QList<NODO_MARCA> ALBERO_INVENTARI(db::Database &)
{
    QList<NODO_MARCA> albero;
    QueryTempo q;
    q->SQL << QStringLiteral("SELECT * FROM TB_MARCA ORDER BY DESCRIZIONE");
    OPEN_SQL(*q);
    QHash<int, int> posizione;
    for (q->First(); !q->Eof(); q->Next()) {
        NODO_MARCA n;
        n.CODICE = q->FieldByName(QStringLiteral("CODICE")).AsInteger();
        n.DESCRIZIONE = q->FieldByName(QStringLiteral("DESCRIZIONE")).AsString();
        posizione.insert(n.CODICE, albero.size());
        albero << n;
    }
    q->Close();
    q->SQL = {
        QStringLiteral("SELECT TB_ARTICOLO.MARCA, TB_INVENTARI.DATA_INVENTARIO"),
        QStringLiteral(
            "FROM TB_INVENTARI INNER JOIN TB_ARTICOLO ON TB_INVENTARI.COD_ARTICOLO = TB_ARTICOLO.CODICE"),
        QStringLiteral("GROUP BY TB_ARTICOLO.MARCA, TB_INVENTARI.DATA_INVENTARIO"),
        QStringLiteral("ORDER BY TB_ARTICOLO.MARCA, TB_INVENTARI.DATA_INVENTARIO")};
    OPEN_SQL(*q);
    for (q->First(); !q->Eof(); q->Next()) {
        const int marca = q->FieldByName(QStringLiteral("MARCA")).AsInteger();
        // Dates of articles whose MARCA has no TB_MARCA row are dropped, as no node holds them.
        if (posizione.contains(marca))
            albero[posizione.value(marca)].DATE
                << q->FieldByName(QStringLiteral("DATA_INVENTARIO")).AsString();
    }
    return albero;
}

QStringList DATE_INVENTARI(db::Database &)
{
    QueryTempo q;
    // GROUP BY makes each date appear once, however many rows share it.
    q->SQL << QStringLiteral("SELECT TB_INVENTARI.DATA_INVENTARIO") << QStringLiteral("FROM TB_INVENTARI")
           << QStringLiteral("GROUP BY TB_INVENTARI.DATA_INVENTARIO")
           << QStringLiteral("ORDER BY TB_INVENTARI.DATA_INVENTARIO");
    OPEN_SQL(*q);
    QStringList date;
    for (q->First(); !q->Eof(); q->Next())
        date << q->FieldByName(QStringLiteral("DATA_INVENTARIO")).AsString();
    return date;
}

QString ARTICOLO_INVENTARIO(const RIGA_INVENTARIO_MARCA &r)
{
    // 99 must be tested before the volume case, since it is also above 0. "Atlante" with volume 3
    // gives "Atlante Vol. 3", and with 0 or a negative volume just "Atlante".
    if (r.L_VOLUME == 99)
        return r.DESCRIZIONE + QStringLiteral(" Unico");
    if (r.L_VOLUME > 0)
        return r.DESCRIZIONE + QStringLiteral(" Vol. ") + QString::number(r.L_VOLUME);
    return r.DESCRIZIONE;
}

QList<RIGA_INVENTARIO_MARCA> RIGHE_INVENTARIO(db::Database &, int marca, const QString &data, bool dettaglio)
{
    QList<RIGA_INVENTARIO_MARCA> righe;
    QueryTempo q;
    q->SQL
        << QStringLiteral(
               "SELECT TB_INVENTARI.DATA_INVENTARIO, TB_INVENTARI.QTA_PRESENTE, TB_INVENTARI.PREZZO_VENDITA, "
               "TB_INVENTARI.PREZZO_ACQUISTO, TB_INVENTARI.COD_ARTICOLO, TB_ARTICOLO.MARCA, "
               "TB_ARTICOLO.DESCRIZIONE, TB_ARTICOLO.COD_INTERNO, TB_ARTICOLO.L_VOLUME ")
        << QStringLiteral(
               "FROM TB_ARTICOLO INNER JOIN TB_INVENTARI ON TB_ARTICOLO.CODICE = TB_INVENTARI.COD_ARTICOLO");
    // Only a chosen publisher adds the filter on cancelled articles. With marca 0 the rows of
    // every article at the date are read.
    QString condizione = QStringLiteral("WHERE ");
    if (marca != 0) {
        condizione += QStringLiteral("TB_ARTICOLO.MARCA = :MARCA AND (TB_ARTICOLO.ANNULLATO = FALSE OR "
                                     "TB_ARTICOLO.ANNULLATO Is Null) AND ");
        q->SetParam(QStringLiteral("MARCA"), marca);
    }
    q->SQL << condizione + QStringLiteral("TB_INVENTARI.DATA_INVENTARIO = :DATA")
           << QStringLiteral("ORDER BY TB_ARTICOLO.COD_INTERNO, TB_ARTICOLO.DESCRIZIONE");
    q->SetParam(QStringLiteral("DATA"), data);
    OPEN_SQL(*q);
    for (q->First(); !q->Eof(); q->Next()) {
        RIGA_INVENTARIO_MARCA r;
        r.DATA_INVENTARIO = q->FieldByName(QStringLiteral("DATA_INVENTARIO")).AsString();
        r.COD_ARTICOLO = q->FieldByName(QStringLiteral("COD_ARTICOLO")).AsInteger();
        r.MARCA = q->FieldByName(QStringLiteral("MARCA")).AsInteger();
        r.COD_INTERNO = q->FieldByName(QStringLiteral("COD_INTERNO")).AsString();
        r.DESCRIZIONE = q->FieldByName(QStringLiteral("DESCRIZIONE")).AsString();
        // The volume is read as text and then converted, so an empty or non-numeric value becomes
        // 0, which adds no suffix.
        r.L_VOLUME = q->FieldByName(QStringLiteral("L_VOLUME")).AsString().toInt();
        r.QTA_PRESENTE = q->FieldByName(QStringLiteral("QTA_PRESENTE")).AsFloat();
        r.PREZZO_VENDITA = q->FieldByName(QStringLiteral("PREZZO_VENDITA")).AsFloat();
        r.PREZZO_ACQUISTO = q->FieldByName(QStringLiteral("PREZZO_ACQUISTO")).AsFloat();
        righe << r;
    }
    q->Close();
    // Without detail, the three moved quantities stay 0.
    if (!dettaglio)
        return righe;

    // One query per row. The window runs from 1 January of the stock-taking's year up to midnight
    // after its day, so the day itself is included. For 20240315 that is from 2024-01-01 00:00 to
    // before 2024-03-16 00:00. Rows whose date does not parse keep zeros.
    for (RIGA_INVENTARIO_MARCA &r : righe) {
        const QDate fine = giorno(r.DATA_INVENTARIO);
        if (!fine.isValid())
            continue;
        // The same query object is reused, so the previous text and its MARCA and DATA parameters
        // must be cleared before the new ones are set.
        q->Close();
        q->ClearParams();
        q->SQL = {
            QStringLiteral("SELECT TB_DOCUMENTI.MOVIM_DATA, TB_MOVIMENTO.COD_ARTICOLO, TB_MOVIMENTO.QTA, "
                           "TB_ANAGRAFICA.COD_TIPO, TB_DOCUMENTI.RESA "),
            QStringLiteral("FROM TB_ANAGRAFICA INNER JOIN (TB_DOCUMENTI INNER JOIN TB_MOVIMENTO ON "
                           "TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO) ON TB_ANAGRAFICA.CODICE = "
                           "TB_DOCUMENTI.COD_ANAG "),
            QStringLiteral("WHERE (TB_MOVIMENTO.COD_ARTICOLO=:ART)"),
            QStringLiteral("AND (TB_DOCUMENTI.MOVIM_DATA < :FINE AND TB_DOCUMENTI.MOVIM_DATA >= :INIZIO) ")};
        q->SetParam(QStringLiteral("ART"), r.COD_ARTICOLO);
        q->SetParam(QStringLiteral("FINE"), QDateTime(fine.addDays(1), QTime(0, 0)));
        q->SetParam(QStringLiteral("INIZIO"), QDateTime(QDate(fine.year(), 1, 1), QTime(0, 0)));
        OPEN_SQL(*q);
        for (q->First(); !q->Eof(); q->Next()) {
            const QString tipo = q->FieldByName(QStringLiteral("COD_TIPO")).AsString().toUpper();
            const bool resa = vero(q->FieldByName(QStringLiteral("RESA")).Value());
            const double qta = q->FieldByName(QStringLiteral("QTA")).AsFloat();
            // Supplier lines (F) go to the returned quantity when RESA is set, else to the loaded
            // quantity. Customer lines (C) count as sales only when not a return. Customer returns
            // and any other kind add nothing.
            if (tipo == QLatin1String("F"))
                (resa ? r.QTA_RESA : r.QTA_CARICATA) += qta;
            else if (tipo == QLatin1String("C") && !resa)
                r.QTA_VENDUTA += qta;
        }
    }
    return righe;
}

// Every date is included, newest first. Lines of other kinds, and customer returns, are still
// listed, with an empty TIPO.
QList<MOVIMENTO_INVENTARIO> MOVIMENTI_ARTICOLO_INVENTARIO(db::Database &, int articolo)
{
    QList<MOVIMENTO_INVENTARIO> movimenti;
    QueryTempo q;
    q->SQL
        << QStringLiteral(
               "SELECT TB_DOCUMENTI.MOVIM_DATA, TB_MOVIMENTO.QTA, TB_ANAGRAFICA.COD_TIPO, TB_DOCUMENTI.RESA ")
        << QStringLiteral(
               "FROM TB_ANAGRAFICA INNER JOIN (TB_DOCUMENTI INNER JOIN TB_MOVIMENTO ON TB_DOCUMENTI.CODICE = "
               "TB_MOVIMENTO.COD_DOCUMENTO) ON TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG ")
        << QStringLiteral("WHERE TB_MOVIMENTO.COD_ARTICOLO=:ART")
        << QStringLiteral("ORDER BY TB_DOCUMENTI.MOVIM_DATA Desc");
    q->SetParam(QStringLiteral("ART"), articolo);
    OPEN_SQL(*q);
    for (q->First(); !q->Eof(); q->Next()) {
        MOVIMENTO_INVENTARIO m;
        m.DATA = q->FieldByName(QStringLiteral("MOVIM_DATA"))
                     .AsDateTime()
                     .date()
                     .toString(QStringLiteral("dd/MM/yyyy"));
        m.QTA = q->FieldByName(QStringLiteral("QTA")).AsFloat();
        const QString tipo = q->FieldByName(QStringLiteral("COD_TIPO")).AsString().toUpper();
        const bool resa = vero(q->FieldByName(QStringLiteral("RESA")).Value());
        if (tipo == QLatin1String("F"))
            m.TIPO = resa ? QStringLiteral("Resa al Fornitore") : QStringLiteral("Carico");
        else if (tipo == QLatin1String("C") && !resa)
            m.TIPO = QStringLiteral("Scarico (Vendita)");
        movimenti << m;
    }
    return movimenti;
}

// Changes every row matching the date and article. When none matches, nothing is written and no
// error is raised.
void CORREGGI_QTA_INVENTARIO(db::Database &db, const QString &data, int articolo, double qta)
{
    db.exec(QStringLiteral(
                "UPDATE TB_INVENTARI SET QTA_PRESENTE = :Q WHERE DATA_INVENTARIO = :D AND COD_ARTICOLO = :A"),
            {{QStringLiteral("Q"), qta}, {QStringLiteral("D"), data}, {QStringLiteral("A"), articolo}});
}

void ELIMINA_VOCE_INVENTARIO(db::Database &db, const QString &data, int articolo)
{
    db.exec(QStringLiteral("DELETE FROM TB_INVENTARI WHERE DATA_INVENTARIO = :D AND COD_ARTICOLO = :A"),
            {{QStringLiteral("D"), data}, {QStringLiteral("A"), articolo}});
}

// Any article with the publisher's MARCA qualifies, cancelled ones included. Codes are collected
// and the query closed before writing. Only the inserted rows are counted: 5 articles, 2 of them
// already counted at the date, return 3. The new rows set only the quantity, leaving the prices to
// the table's defaults.
int AGGIUNGI_TITOLI_ZERO(db::Database &db, int marca, const QString &data)
{
    QueryTempo q;
    q->SQL << QStringLiteral("SELECT CODICE FROM TB_ARTICOLO") << QStringLiteral("WHERE MARCA=:M")
           << QStringLiteral("ORDER BY CODICE");
    q->SetParam(QStringLiteral("M"), marca);
    OPEN_SQL(*q);
    QList<int> articoli;
    for (q->First(); !q->Eof(); q->Next())
        articoli << q->FieldByName(QStringLiteral("CODICE")).AsInteger();
    q->Close();
    int aggiunti = 0;
    // The existence checks and inserts all run in one transaction, committed after the last
    // article.
    db::Transaction tr(db);
    for (int a : articoli) {
        const QVariantMap v{{QStringLiteral("A"), a}, {QStringLiteral("D"), data}};
        if (db.scalar(
                  QStringLiteral(
                      "SELECT COUNT(*) FROM TB_INVENTARI WHERE COD_ARTICOLO = :A AND DATA_INVENTARIO = :D"),
                  v)
                .toInt() > 0)
            continue;
        db.exec(
            QStringLiteral(
                "INSERT INTO TB_INVENTARI (COD_ARTICOLO, DATA_INVENTARIO, QTA_PRESENTE) VALUES (:A, :D, 0)"),
            v);
        ++aggiunti;
    }
    tr.commit();
    return aggiunti;
}

void ELIMINA_INVENTARIO_MARCA(db::Database &db, int marca, const QString &data)
{
    {
        // The inner block ends the transaction and the query before aggiornaDataMarca runs, so the
        // date is recomputed after the deletions are committed.
        db::Transaction tr(db);
        const QVariantMap v{{QStringLiteral("M"), marca}, {QStringLiteral("D"), data}};
        QList<int> articoli;
        {
            QueryTempo q;
            q->SQL << QStringLiteral(
                          "SELECT TB_INVENTARI.COD_ARTICOLO FROM TB_INVENTARI INNER JOIN TB_ARTICOLO ON "
                          "TB_ARTICOLO.CODICE = TB_INVENTARI.COD_ARTICOLO")
                   << QStringLiteral("WHERE TB_ARTICOLO.MARCA = :M AND TB_INVENTARI.DATA_INVENTARIO = :D");
            q->SetParam(QStringLiteral("M"), marca);
            q->SetParam(QStringLiteral("D"), data);
            OPEN_SQL(*q);
            for (q->First(); !q->Eof(); q->Next())
                articoli << q->FieldByName(QStringLiteral("COD_ARTICOLO")).AsInteger();
        }
        // Deleted one article at a time, each by article and date, so only this publisher's rows
        // of the date go.
        for (int a : articoli)
            ELIMINA_VOCE_INVENTARIO(db, data, a);
        tr.commit();
    }
    aggiornaDataMarca(marca);
}

void AGGIORNA_DATE_INVENTARIO_MARCHE(db::Database &)
{
    QueryTempo q;
    // Publishers with a negative code are not recomputed.
    q->SQL << QStringLiteral("SELECT CODICE FROM TB_MARCA WHERE CODICE >=0");
    OPEN_SQL(*q);
    QList<int> marche;
    for (q->First(); !q->Eof(); q->Next())
        marche << q->FieldByName(QStringLiteral("CODICE")).AsInteger();
    // The codes are gathered and the query closed before any routine call.
    q->Close();
    for (int m : marche)
        aggiornaDataMarca(m);
}

void ELIMINA_INVENTARIO_DATA(db::Database &db, const QString &data)
{
    // Rows of every publisher go at once, so any publisher may have lost its last date, and all
    // are recomputed.
    db.exec(QStringLiteral("DELETE FROM TB_INVENTARI WHERE DATA_INVENTARIO = :D"),
            {{QStringLiteral("D"), data}});
    AGGIORNA_DATE_INVENTARIO_MARCHE(db);
}

int RIVALUTA_INVENTARIO(db::Database &db, const QString &riferimento)
{
    // A blank reference changes nothing and returns 0.
    if (riferimento.trimmed().isEmpty())
        return 0;
    // Every publisher's rows of the date are read, without the moved quantities.
    const QList<RIGA_INVENTARIO_MARCA> righe = RIGHE_INVENTARIO(db, 0, riferimento, false);
    int cambiati = 0;
    db::Transaction tr(db);
    // The same price is written as both the sale and the purchase price, and each write is
    // counted.
    auto scrivi = [&](const RIGA_INVENTARIO_MARCA &r, double p) {
        db.exec(QStringLiteral("UPDATE TB_INVENTARI SET PREZZO_VENDITA = :P, PREZZO_ACQUISTO = :P2 "
                               "WHERE DATA_INVENTARIO = :D AND COD_ARTICOLO = :A"),
                {{QStringLiteral("P"), p},
                 {QStringLiteral("P2"), p},
                 {QStringLiteral("D"), r.DATA_INVENTARIO},
                 {QStringLiteral("A"), r.COD_ARTICOLO}});
        ++cambiati;
    };
    for (const RIGA_INVENTARIO_MARCA &r : righe) {
        // With this variant the article's PREZZO_ACQ is written whenever it is not null, even when
        // it equals the stored price, so every such row counts. The last-price path is then
        // skipped.
        if (variantiInventario().attiva(VarianteInventario::PrezzoAcquistoArticolo)) {
            const QVariant p =
                db.scalar(QStringLiteral("SELECT PREZZO_ACQ FROM TB_ARTICOLO WHERE CODICE = :A"),
                          {{QStringLiteral("A"), r.COD_ARTICOLO}});
            if (p.isValid() && !p.isNull())
                scrivi(r, p.toDouble());
            continue;
        }
        double netto = 0, iva = 0;
        QString data;
        // Only the returned price is used here. The values filled into netto, iva and data are not
        // read afterwards.
        double p = CALCOLA_ULTIMO_PREZZO_ACQUISTO(r.COD_ARTICOLO, netto, iva, data);
        if (!variantiInventario().attiva(VarianteInventario::PrezzoNonTroncato))
            p = std::trunc(p * 1000) / 1000;
        // Zero or negative prices, and prices equal to the stored purchase price, are not written.
        // A second run on unchanged data therefore returns 0.
        if (p > 0 && p != r.PREZZO_ACQUISTO)
            scrivi(r, p);
    }
    tr.commit();
    return cambiati;
}

double VALORE_INVENTARIO(const QList<RIGA_INVENTARIO_MARCA> &righe)
{
    // Not rounded. An empty list gives 0.
    double totale = 0;
    for (const RIGA_INVENTARIO_MARCA &r : righe)
        totale += r.QTA_PRESENTE * r.PREZZO_ACQUISTO;
    return totale;
}

QString NOME_FILE_INVENTARIO_XLSX(int marca, const QString &data)
{
    // The file lies in the folder of DB_Principale. Publisher 7 at "20240315" gives
    // "INVENTARIO_000720240315.xlsx", and codes longer than four digits are kept whole.
    const QString cartella = QFileInfo(IMPOSTAZIONI.DB_Principale).absolutePath();
    // The stored date names a file of the folder, never another folder.
    return QDir(cartella).filePath(NOME_FILE_SICURO(
        QStringLiteral("INVENTARIO_") + QString::number(marca).rightJustified(4, QLatin1Char('0')) + data +
        QStringLiteral(".xlsx")));
}

bool ESPORTA_INVENTARIO_XLSX(const QList<RIGA_INVENTARIO_MARCA> &righe, int marca, const QString &data,
                             const QString &file, QString &errore)
{
    spreadsheet::XlsxWriter x;
    // The sheet is named with the same four-digit publisher and the date. If the file cannot be
    // opened, nothing is written and errore holds the writer's message.
    if (!x.open(file, QString::number(marca).rightJustified(4, QLatin1Char('0')) + data)) {
        errore = x.error();
        return false;
    }
    const QStringList intestazioni{QStringLiteral("Cod. Interno"),  QStringLiteral("Articolo"),
                                   QStringLiteral("Q.tà"),          QStringLiteral("Prezzo Acq."),
                                   QStringLiteral("Q.tà Caricata"), QStringLiteral("Q.tà Reso"),
                                   QStringLiteral("Q.tà Vendita")};
    // The headings fill row 0, and the article rows start at row 1. An empty list gives a sheet
    // with the headings only.
    for (int c = 0; c < intestazioni.size(); ++c)
        x.writeText(0, c, intestazioni[c]);
    int riga = 1;
    for (const RIGA_INVENTARIO_MARCA &r : righe) {
        x.writeText(riga, 0, r.COD_INTERNO);
        // The article column uses the same text as ARTICOLO_INVENTARIO, with the volume suffix.
        x.writeText(riga, 1, ARTICOLO_INVENTARIO(r));
        x.writeNumber(riga, 2, r.QTA_PRESENTE);
        x.writeNumber(riga, 3, r.PREZZO_ACQUISTO);
        x.writeNumber(riga, 4, r.QTA_CARICATA);
        x.writeNumber(riga, 5, r.QTA_RESA);
        x.writeNumber(riga, 6, r.QTA_VENDUTA);
        ++riga;
    }
    // A failure on close also reports the writer's error, so a file that could not be finished
    // returns false.
    if (!x.close()) {
        errore = x.error();
        return false;
    }
    return true;
}

void AGGIORNA_DATA_INVENTARIO(int marca)
{
    aggiornaDataMarca(marca);
}

QStringList MARCHE_ETICHETTE()
{
    // The publisher names are listed by description, as the tick list shows them.
    QueryTempo q;
    q->SQL << QStringLiteral("SELECT DESCRIZIONE FROM TB_MARCA ORDER BY DESCRIZIONE");
    OPEN_SQL(*q);
    QStringList marche;
    for (q->First(); !q->Eof(); q->Next())
        marche << q->FieldByName(QStringLiteral("DESCRIZIONE")).AsString();
    return marche;
}

void PREPARA_TABELLA_ETICHETTE(db::Database &db)
{
    try {
        // Dropping a table that is not there raises DbError, which is caught. Errors from CREATE
        // TABLE are not caught and reach the caller.
        db.exec(QStringLiteral("DROP TABLE TB_TMPBARRE "));
    } catch (const db::DbError &) {
        // not there yet
    }
    db.exec(QStringLiteral("CREATE TABLE TB_TMPBARRE (COD_ARTICOLO INTEGER, DESCRIZIONE TEXT (60), "
                           "CODBAR_UNITARIO TEXT(20), DATA_CONSUMAZIONE TEXT (10), QTA DOUBLE, "
                           "PR_LOTTO TEXT (15) )"));
}

// Publishers are matched by description, so every publisher sharing that description contributes
// labels. An article counted at several dates gets labels for each row.
int AGGIUNGI_ETICHETTE_MARCA(db::Database &db, const QString &marca)
{
    struct Etichetta {
        int articolo;
        QString descrizione, barre;
        int copie;
    };
    QList<Etichetta> etichette;
    {
        QueryTempo q;
        q->SQL << QStringLiteral("SELECT TB_INVENTARI.COD_ARTICOLO, TB_INVENTARI.QTA_PRESENTE, "
                                 "TB_ARTICOLO.DESCRIZIONE AS DArticolo, TB_ARTICOLO.CODBAR_UNITARIO ")
               << QStringLiteral("FROM TB_MARCA INNER JOIN (TB_ARTICOLO INNER JOIN TB_INVENTARI ON "
                                 "TB_ARTICOLO.CODICE = TB_INVENTARI.COD_ARTICOLO) ON TB_MARCA.CODICE = "
                                 "TB_ARTICOLO.MARCA")
               << QStringLiteral("WHERE TB_MARCA.DESCRIZIONE = :MARCA");
        q->SetParam(QStringLiteral("MARCA"), marca);
        OPEN_SQL(*q);
        for (q->First(); !q->Eof(); q->Next()) {
            const double qta = q->FieldByName(QStringLiteral("QTA_PRESENTE")).AsFloat();
            // Copies from the quantity: 3.7 gives 3 labels, while 0.5, 0 or a negative quantity
            // give one.
            etichette << Etichetta{q->FieldByName(QStringLiteral("COD_ARTICOLO")).AsInteger(),
                                   q->FieldByName(QStringLiteral("DArticolo")).AsString(),
                                   q->FieldByName(QStringLiteral("CODBAR_UNITARIO")).AsString(),
                                   qta >= 1 ? int(std::floor(qta)) : 1};
        }
    }
    int scritte = 0;
    // All labels are written in one transaction after the read query has ended.
    db::Transaction tr(db);
    for (const Etichetta &e : etichette)
        for (int n = 0; n < e.copie; ++n) {
            // Description and barcode are cut to 60 and 20 characters, the sizes of the
            // TB_TMPBARRE columns made by PREPARA_TABELLA_ETICHETTE.
            db.exec(QStringLiteral("INSERT INTO TB_TMPBARRE (COD_ARTICOLO, DESCRIZIONE, CODBAR_UNITARIO, "
                                   "DATA_CONSUMAZIONE, QTA, PR_LOTTO) VALUES (:A, :D, :B, '', 1, '')"),
                    {{QStringLiteral("A"), e.articolo},
                     {QStringLiteral("D"), e.descrizione.left(60)},
                     {QStringLiteral("B"), e.barre.left(20)}});
            ++scritte;
        }
    tr.commit();
    return scritte;
}
