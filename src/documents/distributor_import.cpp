/*
 * Turns a distributor's worksheet into order lines. APRI_CARTELLA_EXCEL must run first: it opens
 * the workbook through a SheetReader, and fogli, leggiFoglio and salva use that reader, returning
 * empty or false without it. salva reads the chosen sheet, finds its seven named columns, and
 * checks every row before opening a transaction. The second pass looks up each EAN in TB_ARTICOLO,
 * creates the publisher and the article for an unknown EAN, and appends one ElementoOrdine per
 * row. Any failure sets messaggio and returns false without committing.
 */
#include "documents/distributor_import.h"

#include "core/base/numbers.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "documents/line_values.h"

#include <QHash>

namespace documenti
{

namespace
{

// One worksheet row, as checked in the first pass and, for a new title, kept in nuovi for
// comparison.
struct RigaFoglio {
    int riga = 0; // the worksheet's row number
    QString ean, editore, titolo, autore;
    double lordo = 0, qt = 0, sconto = 0;
    bool conPrezzo = false; // LORDO(€) not empty
};

// A distributor's whole catalogue (100,000 titles) unpacks to some 40 MB of XML.
constexpr qint64 kMassimoEstratto = 64LL * 1024 * 1024;

// For example, messaggioRiga(5, "QT", "non è un numero") gives "Riga 5 del foglio: il valore del
// campo QT non è valido: non è un numero.", with campo and motivo filling %2 and %3.
QString messaggioRiga(int riga, const QString &campo, const QString &motivo)
{
    return QStringLiteral("Riga %1 del foglio: il valore del campo %2 non è valido: %3.")
        .arg(riga)
        .arg(campo, motivo);
}

} // namespace

CaricamentoOrdini::CaricamentoOrdini(db::Database &db) : m_db(db) {}
CaricamentoOrdini::~CaricamentoOrdini() = default;

bool CaricamentoOrdini::APRI_CARTELLA_EXCEL(const QString &file)
{
    messaggio.clear();
    // Each call replaces any earlier reader, with a limit of 64 × 1024 × 1024 = 67,108,864 bytes.
    // On failure the reader is dropped, so later calls see no workbook.
    m_reader = std::make_unique<spreadsheet::SheetReader>(kMassimoEstratto);
    if (!m_reader->open(file)) {
        messaggio = QStringLiteral("Il file %1 non si può aprire: %2.").arg(file, m_reader->error());
        m_reader.reset();
        return false;
    }
    return true;
}

QStringList CaricamentoOrdini::fogli() const
{
    return m_reader ? m_reader->sheetNames() : QStringList();
}

bool CaricamentoOrdini::leggiFoglio(const QString &foglio, spreadsheet::Sheet &sheet)
{
    messaggio.clear();
    if (!m_reader || !m_reader->read(foglio, sheet)) {
        // Without a reader there is no reader error to report, so the message names the sheet
        // instead.
        messaggio = QStringLiteral("Errore su lettura foglio ") + (m_reader ? m_reader->error() : foglio);
        return false;
    }
    return true;
}

bool CaricamentoOrdini::salva(const QString &foglio, QList<ElementoOrdine> &elenco, int &righeLette)
{
    elenco.clear();
    righeLette = 0;
    spreadsheet::Sheet sheet;
    if (!leggiFoglio(foglio, sheet))
        return false;
    // colonne[k] holds the sheet column found for nomi[k]. A missing header stops the call before
    // any row is read.
    const QStringList nomi{QStringLiteral("EAN13"),   QStringLiteral("EDITORE"),  QStringLiteral("TITOLO"),
                           QStringLiteral("AUTORE"),  QStringLiteral("LORDO(€)"), QStringLiteral("QT"),
                           QStringLiteral("SCONTO 1")};
    QList<int> colonne;
    for (const QString &n : nomi) {
        const int c = sheet.column(n);
        if (c < 0) {
            messaggio = QStringLiteral("Errore su lettura foglio ") + foglio +
                        QStringLiteral(": manca la colonna ") + n;
            return false;
        }
        colonne << c;
    }

    // Every row is checked before anything is written.
    QList<RigaFoglio> righe;
    for (int i = 0; i < sheet.rows.size(); ++i) {
        const spreadsheet::Row &r = sheet.rows.at(i);
        // A row without a recorded source number falls back to index + 2, so index 0 is reported
        // as row 2.
        const int numero = sheet.sourceRows.value(i, i + 2);
        RigaFoglio g;
        g.riga = numero;
        g.ean = r.value(colonne[0]).trimmed();
        // A row with an empty EAN is skipped without error, yet righeLette still counts it.
        if (g.ean.isEmpty())
            continue;
        g.editore = r.value(colonne[1]).trimmed();
        g.titolo = r.value(colonne[2]).trimmed();
        g.autore = r.value(colonne[3]).trimmed();
        // Indexes into colonne and nomi, paired with the field each fills: 4 the price, 5 the
        // quantity and 6 the discount.
        const std::pair<int, double RigaFoglio::*> numeri[] = {
            {4, &RigaFoglio::lordo}, {5, &RigaFoglio::qt}, {6, &RigaFoglio::sconto}};
        for (const auto &[c, campo] : numeri) {
            const QString testo = r.value(colonne[c]).trimmed();
            QString motivo;
            // The checks run in this order, and the first reason found stops the whole call. An
            // empty text passes testoNumerico here, so only QT rejects it.
            if (sheet.formulasWithoutValue.contains(std::pair{numero, colonne[c]}))
                motivo = QStringLiteral("formula senza valore calcolato");
            else if (!testoNumerico(testo))
                motivo = QStringLiteral("non è un numero");
            else if (testo.isEmpty() && c == 5)
                motivo = QStringLiteral("manca la quantità");
            if (!motivo.isEmpty()) {
                messaggio = messaggioRiga(numero, nomi[c], motivo);
                return false;
            }
            g.*campo = leggiDecimale(testo).value_or(0);
            // conPrezzo records that LORDO(€) held any text, even "0". A new title needs this.
            g.conPrezzo = g.conPrezzo || (c == 4 && !testo.isEmpty());
        }
        // Prices, quantities and discounts of a distributor's order are never negative.
        const std::pair<int, QString> valori[] = {{4, motivoImporto(g.lordo, false)},
                                                  {5, motivoQuantita(g.qt, false)},
                                                  {6, motivoSconto(g.sconto, false)}};
        // A non-empty reason names the first failing field, and the call stops there.
        for (const auto &[c, motivo] : valori)
            if (!motivo.isEmpty()) {
                messaggio = messaggioRiga(numero, nomi[c], motivo);
                return false;
            }
        const std::tuple<QString, const char *, int> lunghezze[] = {{g.ean, "EAN13", 20},
                                                                    {g.titolo, "TITOLO", 255},
                                                                    {g.autore, "AUTORE", 255},
                                                                    {g.editore, "EDITORE", 40}};
        // Lengths are counted in QString characters; a 21-character EAN, for example, fails with
        // "al massimo 20 caratteri".
        for (const auto &[testo, campo, massimo] : lunghezze)
            if (testo.size() > massimo) {
                messaggio = messaggioRiga(numero, QLatin1String(campo),
                                          QStringLiteral("al massimo %1 caratteri").arg(massimo));
                return false;
            }
        righe << g;
    }

    // Writing begins only after every row has been checked. Returning false before commit leaves
    // nothing of the sheet written.
    db::Transaction transazione(m_db);
    QHash<QString, RigaFoglio> nuovi; // the new titles of this sheet by EAN, as their first row gave them
    for (const RigaFoglio &g : std::as_const(righe)) {
        // A new title met again takes the first row's data: a row that gives other data for it
        // would be read as something it does not say.
        if (const auto primo = nuovi.constFind(g.ean); primo != nuovi.cend()) {
            // nuovi holds only titles created in this call, so rows for catalogue articles are
            // never compared. The price is compared only when this row gives one.
            const bool diversa = g.titolo != primo->titolo || g.autore != primo->autore ||
                                 g.editore != primo->editore || (g.conPrezzo && g.lordo != primo->lordo);
            if (diversa) {
                messaggio =
                    QStringLiteral("Righe %1 e %2 del foglio: il nuovo titolo con EAN %3 ha titolo, autore, "
                                   "editore o prezzo diversi nelle due righe: correggere il foglio.")
                        .arg(primo->riga)
                        .arg(g.riga)
                        .arg(g.ean);
                elenco.clear();
                return false;
            }
        }
        ElementoOrdine e;
        // When several articles share the barcode, ORDER BY CODICE takes the lowest code. A title
        // inserted by an earlier row of this sheet is found here too, within the transaction, so
        // it is created only once and its later rows take the catalogue values.
        bound::Rows a(
            m_db,
            QStringLiteral("SELECT CODICE, DESCRIZIONE, PREZZO FROM TB_ARTICOLO WHERE CODBAR_UNITARIO = ? "
                           "ORDER BY CODICE"),
            {g.ean});
        if (a.next()) {
            e.articolo = a.integer(0);
            e.descrizione = a.text(1);
            e.prezzo = a.number(2);
        } else {
            if (!g.conPrezzo) {
                // The new title would have no price: nothing of the sheet is kept.
                messaggio =
                    messaggioRiga(g.riga, nomi[4], QStringLiteral("manca il prezzo del nuovo titolo"));
                elenco.clear();
                return false;
            }
            int marca = 0;
            // MIN gives one NULL row when no publisher has that description, which leads to a new
            // publisher. With several matches, the lowest code is used.
            const QVariant esistente = bound::scalar(
                m_db, QStringLiteral("SELECT MIN(CODICE) FROM TB_MARCA WHERE DESCRIZIONE = ?"), {g.editore});
            if (!esistente.isNull()) {
                marca = esistente.toInt();
            } else {
                // A second row of the same new publisher finds it above.
                marca = GENERA_CODICE(QStringLiteral("TB_MARCA"));
                bound::exec(m_db, QStringLiteral("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (?, ?)"),
                            {marca, g.editore});
            }
            e.articolo = GENERA_CODICE(QStringLiteral("TB_ARTICOLO"));
            // The new book takes its EAN, title, author (in LINEA), price and publisher from the
            // row. COD_IVA 4 and both VAT-included flags set to 1 match the defaults of
            // ElementoOrdine.
            bound::exec(m_db,
                        QStringLiteral(
                            "INSERT INTO TB_ARTICOLO (CODICE, CODBAR_UNITARIO, DESCRIZIONE, LINEA, PREZZO, "
                            "COD_IVA, CATEGORIA, SUBCATEGORIA, IVAINCLUSA, IVAINCLUSAA, COD_VALUTA, MARCA, "
                            "ANNULLATO) VALUES (?, ?, ?, ?, ?, 4, 2, 0, 1, 1, 1, ?, 0)"),
                        {e.articolo, g.ean, g.titolo, g.autore, g.lordo, marca});
            e.descrizione = g.titolo;
            e.prezzo = g.lordo;
            // Kept after the insert so that later rows with this EAN are compared against this
            // one.
            nuovi.insert(g.ean, g);
        }
        // Quantity and discount always come from the row. Description and price come from the
        // catalogue for a known article.
        e.qta = g.qt;
        e.sc1 = g.sconto;
        elenco << e;
    }
    transazione.commit();
    // righeLette counts every data row of the sheet, skipped rows with an empty EAN included, not
    // the number of lines in elenco.
    righeLette = int(sheet.rows.size());
    return true;
}

} // namespace documenti
