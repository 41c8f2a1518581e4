/*
 * Writes a supplier order as a one-sheet .xlsx workbook in one of two column layouts. Each export
 * reads the header with leggiOrdine and the lines with leggiRighe, then builds a list of (row,
 * column, text) cells. It turns numbers into text with breve or importo, picks the path with
 * fileOrdine, and hands the cells to scrivi. Header cells fill row 0, and the order lines follow
 * from row 1 in ORDINE_2 order. Any failure to create or close the file surfaces as ErroreFoglio.
 */
#include "documents/order_spreadsheets.h"

#include "core/base/conversions.h"
#include "core/base/local_paths.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/records.h"
#include "platform/spreadsheet/xlsx_writer.h"

#include <QRegularExpression>

namespace fogli
{

namespace
{

// Header fields of one order, left at their defaults when the code matches no document.
struct Ordine {
    QString MOVIM_NUM;
    QDate MOVIM_DATA;
    QDate DATA_CONSEGNA;
    int COD_ANAG = 0;
};

// Reads only the first matching row; an unknown code yields an empty number, invalid dates and
// account 0.
Ordine leggiOrdine(int codice)
{
    bound::Rows r(
        archivio(),
        QStringLiteral("SELECT MOVIM_NUM, MOVIM_DATA, DATA_CONSEGNA, COD_ANAG FROM TB_DOCUMENTI WHERE "
                       "CODICE = ?"),
        {codice});
    Ordine o;
    if (r.next()) {
        o.MOVIM_NUM = r.text(0);
        o.MOVIM_DATA = r.date(1);
        o.DATA_CONSEGNA = r.date(2);
        o.COD_ANAG = r.integer(3);
    }
    return o;
}

// The order's lines in the table's order, with their articles; lines without an internal code
// are left out.
struct Riga {
    double QTA = 0;
    double PREZZO = 0;
    QString COD_INTERNO;
    QString DESCRIZIONE;
    double QTA_CONFEZIONE = 0;
    QString CODBAR_UNITARIO;
};

// The inner join drops lines whose article code has no TB_ARTICOLO row, such as free lines with no
// article record.
QList<Riga> leggiRighe(int ordine)
{
    QList<Riga> righe;
    bound::Rows r(
        archivio(),
        QStringLiteral("SELECT TB_MOVIMENTO.QTA, TB_MOVIMENTO.PREZZO, TB_ARTICOLO.COD_INTERNO, "
                       "TB_ARTICOLO.DESCRIZIONE, TB_ARTICOLO.QTA_CONFEZIONE, TB_ARTICOLO.CODBAR_UNITARIO "
                       "FROM TB_MOVIMENTO INNER JOIN TB_ARTICOLO ON TB_ARTICOLO.CODICE = "
                       "TB_MOVIMENTO.COD_ARTICOLO WHERE TB_MOVIMENTO.COD_DOCUMENTO = ? "
                       "ORDER BY TB_MOVIMENTO.ORDINE_2"),
        {ordine});
    while (r.next()) {
        Riga riga{r.number(0), r.number(1), r.text(2), r.text(3), r.number(4), r.text(5)};
        // Lines whose article has an empty internal code are skipped, and they take no row in the
        // sheet.
        if (!riga.COD_INTERNO.isEmpty())
            righe.append(riga);
    }
    return righe;
}

// The shortest decimal form, decimal comma.
QString breve(double v)
{
    // 'g' with 15 digits drops trailing zeros, so 2.5 becomes "2,5" and 3.0 becomes "3".
    return QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString importo(double v)
{
    // An empty FORMATO_IMPORTI falls back to a two-decimal mask with grouping.
    return formattaConMaschera(FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI, v);
}

QString fileOrdine(const QString &nomeFile, const Ordine &o)
{
    // A name given by the user is used as is; only the generated name goes through
    // NOME_FILE_SICURO.
    if (!nomeFile.isEmpty())
        return nomeFile;
    // The number names a file in the log folder, never another folder.
    return IMPOSTAZIONI.SENTIERO_LOG +
           NOME_FILE_SICURO(QStringLiteral("ORIDNE_") + o.MOVIM_NUM + QStringLiteral(".xlsx"));
}

// Writes the cells (row, column, text; 0-based) into the one sheet of the file.
using Celle = QList<std::tuple<int, int, QString>>;
void scrivi(const QString &file, const QString &foglio, const Celle &celle)
{
    spreadsheet::XlsxWriter w;
    // The sheet name is cleaned here, so callers may pass order numbers or supplier names that
    // hold forbidden characters.
    if (!w.open(file, NOME_FOGLIO(foglio)))
        throw ErroreFoglio(QStringLiteral("Impossibile creare il file %1.").arg(file));
    for (const auto &[riga, colonna, testo] : celle)
        if (!testo.isEmpty())
            w.writeText(riga, colonna, testo);
    // Errors can also appear only on close, when the workbook is written out, so its result is
    // checked as well.
    if (!w.close())
        throw ErroreFoglio(QStringLiteral("Impossibile scrivere il file %1: %2").arg(file, w.error()));
}

} // namespace

// Keeps the QString next to the std::string copy, so callers can show the message without
// converting it back.
ErroreFoglio::ErroreFoglio(const QString &messaggio)
    : std::runtime_error(messaggio.toStdString()), m_messaggio(messaggio)
{
}

Tracciato TRACCIATO_FORNITORE(const QString &ragsoc)
{
    const QString nome = ragsoc.toUpper();
    // The layouts are tested in this order, so a name holding both words gets the first layout.
    if (nome.contains(QLatin1String("ORMESTINA")))
        return Tracciato::Ormestina;
    if (nome.contains(QLatin1String("TARVO")))
        return Tracciato::Tarvo;
    return Tracciato::Nessuno;
}

QString NOME_FOGLIO(const QString &nome)
{
    static const QRegularExpression vietati(QStringLiteral("[:\\\\/?*\\[\\]]"));
    return QString(nome).remove(vietati).left(31);
}

QString EsportaFileXls::RAGSOC_FORNITORE() const
{
    return bound::scalar(archivio(), QStringLiteral("SELECT RAGSOC FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                         {CODICE_FORNITORE_ORDINE})
        .toString();
}

// Layout with articles in columns 0 to 4 and the delivery details stacked in column 6, each label
// above its value. The address comes from the order's own account (COD_ANAG).
QString EsportaFileXls::ESPORTA_ORDINE_ORMESTINA(int ordine)
{
    const Ordine o = leggiOrdine(ordine);
    QString via, provincia;
    bound::Rows p(archivio(),
                  QStringLiteral("SELECT FISC_VIA, FISC_NCIV, FISC_PROV FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                  {o.COD_ANAG});
    if (p.next()) {
        via = p.text(0);
        // The street number is appended only when present, e.g. "VIA ROMA" and "5" give "VIA ROMA
        // n° 5".
        if (!p.text(1).isEmpty())
            via += QStringLiteral(" n° ") + p.text(1);
        provincia = p.text(2);
    }
    Celle c{
        {0, 0, QStringLiteral("ARTICOLO")},
        {0, 1, QStringLiteral("PZ TOT.")},
        {0, 2, QStringLiteral("DESCRIZIONE")},
        {0, 3, QStringLiteral("QTA'COLLI")},
        {0, 5, QStringLiteral("Nota")},
        {0, 6, QStringLiteral("CLIENTE nr")},
        {2, 6, QStringLiteral("INDIRIZZO")},
        {3, 6, via},
        {4, 6, QStringLiteral("PROVINCIA")},
        {5, 6, provincia},
        {6, 6, QStringLiteral("DATA CONSEGNA")},
        {7, 6,
         o.DATA_CONSEGNA.isValid() ? o.DATA_CONSEGNA.toString(QStringLiteral("dd/MM/yyyy")) : QString()},
    };
    // Starts at 0 and is raised before each use, so the first line lands on row 1, under the
    // headers.
    int riga = 0;
    for (const Riga &r : leggiRighe(ordine)) {
        ++riga;
        c.append({riga, 0, r.COD_INTERNO});
        c.append({riga, 1, breve(r.QTA)});
        c.append({riga, 2, r.DESCRIZIONE});
        // Packages are the quantity over the pack size, e.g. 24 pieces in packs of 6 give "4". The
        // result is 0 when either value is not positive, which also avoids dividing by zero.
        c.append({riga, 3, breve(r.QTA > 0 && r.QTA_CONFEZIONE > 0 ? r.QTA / r.QTA_CONFEZIONE : 0)});
        // Line total, quantity times unit price, formatted as an amount.
        c.append({riga, 4, importo(r.QTA * r.PREZZO)});
    }
    const QString file = fileOrdine(NOME_FILE, o);
    scrivi(file, QStringLiteral("ORDINE_") + o.MOVIM_NUM, c);
    return file;
}

// Layout with the quantity first and the article data from column 4 on; columns 1 to 3 carry
// headers only.
QString EsportaFileXls::ESPORTA_ORDINE_TARVO(int ordine)
{
    const Ordine o = leggiOrdine(ordine);
    Celle c{
        {0, 0, QStringLiteral("ORDINE")},
        {0, 1, QStringLiteral("SEGMENTO")},
        {0, 2, QStringLiteral("CLUSTER")},
        {0, 3, QStringLiteral("Ref")},
        {0, 4, QStringLiteral("IMB")},
        {0, 5, QStringLiteral("COD_USO")},
        {0, 6, QStringLiteral("Desc. Referenza")},
        {0, 7, QStringLiteral("Ean")},
        {0, 8, QStringLiteral("Prezzo (approssimativo) ")},
        {0, 9, QStringLiteral(" € ")},
    };
    int riga = 0;
    for (const Riga &r : leggiRighe(ordine)) {
        ++riga;
        c.append({riga, 0, breve(r.QTA)});
        c.append({riga, 4, breve(r.QTA_CONFEZIONE)});
        c.append({riga, 5, r.COD_INTERNO});
        c.append({riga, 6, r.DESCRIZIONE});
        c.append({riga, 7, r.CODBAR_UNITARIO});
        c.append({riga, 8, breve(r.PREZZO)});
        c.append({riga, 9, importo(r.QTA * r.PREZZO)});
    }
    const QString file = fileOrdine(NOME_FILE, o);
    // The sheet is named after the supplier in CODICE_FORNITORE_ORDINE, not after the order's
    // account. NOME_FOGLIO then cuts the whole name to 31 characters, so the order number can be
    // lost when the supplier name is long.
    scrivi(file,
           RAGSOC_FORNITORE() + QStringLiteral("_ORDINE_") +
               o.MOVIM_DATA.toString(QStringLiteral("yyyyMMdd")) + QLatin1Char('_') + o.MOVIM_NUM,
           c);
    return file;
}

} // namespace fogli
