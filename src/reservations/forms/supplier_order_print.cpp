/*
 * Builds the report that lists one order document's titles grouped by publisher, with the document
 * and its account in the page header and a running quantity in the page footer. Each of QR_ORDINE,
 * Preview, Print and ExportPdf first calls prepara, which rebuilds the whole report and reads the
 * lines through RIGHE_STORDINE and the header through leggiTestata. The report engine pulls rows
 * through NeedData, which moves a shared row index. The group key, the detail band and the running
 * total all read the line at that index. A function set with IMPOSTA_ANTEPRIMA_STORDINE replaces
 * both the preview and the printer, but not the PDF export.
 */
#include "reservations/forms/supplier_order_print.h"

#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "platform/db/database.h"
#include "reservations/forms/print_letterhead.h"

using report::mm;

namespace
{

// A function-local static, so the replacement is shared by every TFRM_STORDINE and lasts for the
// whole program; it stays empty until IMPOSTA_ANTEPRIMA_STORDINE sets it.
std::function<void(report::Report &)> &anteprima()
{
    static std::function<void(report::Report &)> a;
    return a;
}

QFont carattere(double punti, bool grassetto = false)
{
    QFont f(QStringLiteral("Arial"));
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

struct Testata {
    QString TIPO, COD_SINT, MOVIM_NUM, RAGSOC, INDIRIZZO, LUOGO, CATEG, E_MAIL, PIVA, CONTATTI;
    QDate MOVIM_DATA;
};

// Reads the document, its account and its type as one row. When the document is not found, every
// field stays empty and the date null, so the header prints only its fixed words. The LEFT JOIN
// keeps a document whose type is missing, leaving TIPO and COD_SINT empty.
Testata leggiTestata(db::Database &db, int documento)
{
    Testata t;
    bound::Rows r(db,
                  QStringLiteral(
                      "SELECT TB_TIPIDOC.DESCRIZONE, TB_TIPIDOC.COD_SINT, TB_DOCUMENTI.MOVIM_NUM, "
                      "TB_DOCUMENTI.MOVIM_DATA, TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.FISC_VIA, "
                      "TB_ANAGRAFICA.FISC_NCIV, TB_ANAGRAFICA.CAP, TB_ANAGRAFICA.FISC_LOCALITA, "
                      "TB_ANAGRAFICA.FISC_PROV, TB_ANAGRAFICA.E_MAIL, TB_ANAGRAFICA.PIVA, TB_ANAGRAFICA.FAX, "
                      "TB_ANAGRAFICA.TEL FROM (TB_DOCUMENTI INNER JOIN TB_ANAGRAFICA ON "
                      "TB_DOCUMENTI.COD_ANAG = TB_ANAGRAFICA.CODICE) LEFT JOIN TB_TIPIDOC ON "
                      "TB_DOCUMENTI.COD_TIPO = TB_TIPIDOC.CODICE WHERE TB_DOCUMENTI.CODICE = ?"),
                  {documento});
    if (!r.next())
        return t;
    t.TIPO = r.text(0);
    t.COD_SINT = r.text(1);
    t.MOVIM_NUM = r.text(2);
    t.MOVIM_DATA = r.date(3);
    t.RAGSOC = r.text(4);
    // The parts are joined as they come, so an empty street or number still leaves the fixed
    // "Indirizzo : " and ", n. " text.
    t.INDIRIZZO = QStringLiteral("Indirizzo : ") + r.text(5) + QStringLiteral(", n. ") + r.text(6);
    t.LUOGO =
        r.text(7) + QLatin1Char(' ') + r.text(8) + QStringLiteral(" (") + r.text(9) + QStringLiteral(") ");
    t.E_MAIL = r.text(10);
    t.PIVA = r.text(11);
    t.CONTATTI = QStringLiteral("Fax. ") + r.text(12) + QStringLiteral(" Tel. ") + r.text(13);
    return t;
}

} // namespace

// Adds volume and edition to the description: a blank volume or "0" adds nothing, and "99" prints
// as "Unico". For example ("Storia", " 2 ", "Blu") gives "Storia vol. 2 , Ediz. Blu", because the
// volume part keeps its trailing space before the comma.
QString TITOLO_STORDINE(const QString &descrizione, const QString &volume, const QString &edizione)
{
    QString t = descrizione;
    const QString v = volume.trimmed();
    if (!v.isEmpty() && v != QLatin1String("0"))
        t += QStringLiteral(" vol. ") + (v == QLatin1String("99") ? QStringLiteral("Unico") : v) +
             QLatin1Char(' ');
    if (!edizione.trimmed().isEmpty())
        t += QStringLiteral(", Ediz. ") + edizione.trimmed();
    return t;
}

QVector<RIGA_STORDINE> RIGHE_STORDINE(db::Database &db, int documento)
{
    // Sets NULL subcategories to 0 in a committed transaction of its own, retried on deadlock,
    // before the read; it touches every article in the table, not only this document's.
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db);
        bound::exec(db, QStringLiteral("UPDATE TB_ARTICOLO SET SUBCATEGORIA = 0 WHERE SUBCATEGORIA IS NULL"));
        tx.commit();
    });
    QVector<RIGA_STORDINE> righe;
    // Only movement lines of type 'O' on a document with COD_TIPO 10 are read, so any other
    // document gives no lines. Sorting by publisher name first keeps each publisher's lines in one
    // run, which the group on CasaEditrice needs to print one header per publisher.
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT TB_MARCA.DESCRIZIONE, TB_ARTICOLO.DESCRIZIONE, TB_ARTICOLO.L_VOLUME, "
            "TB_ARTICOLO.L_EDIZIONE, TB_ARTICOLO.LINEA, TB_ARTICOLO.COD_INTERNO, "
            "TB_ARTICOLO.CODBAR_UNITARIO, TB_ARTICOLO.L_ISBN, TB_MOVIMENTO.QTA FROM "
            "(((TB_MOVIMENTO INNER JOIN TB_ARTICOLO ON TB_MOVIMENTO.COD_ARTICOLO = TB_ARTICOLO.CODICE) "
            "INNER JOIN TB_DOCUMENTI ON TB_MOVIMENTO.COD_DOCUMENTO = TB_DOCUMENTI.CODICE) "
            "LEFT JOIN TB_SUBCATEG ON TB_ARTICOLO.SUBCATEGORIA = TB_SUBCATEG.CODICE) "
            "LEFT JOIN TB_MARCA ON TB_ARTICOLO.MARCA = TB_MARCA.CODICE "
            "WHERE TB_DOCUMENTI.COD_TIPO = 10 AND TB_DOCUMENTI.CODICE = ? AND TB_MOVIMENTO.TIPO = 'O' "
            "ORDER BY TB_MARCA.DESCRIZIONE, TB_ARTICOLO.COD_INTERNO, TB_ARTICOLO.L_ISBN, "
            "TB_MOVIMENTO.ORDINE_2"),
        {documento});
    while (r.next()) {
        RIGA_STORDINE x;
        x.CasaEditrice = r.text(0);
        x.TITOLO = TITOLO_STORDINE(r.text(1), r.text(2), r.text(3));
        x.LINEA = r.text(4);
        x.COD_INTERNO = r.text(5);
        x.CODBAR_UNITARIO = r.text(6);
        // A non-blank ISBN is shown in brackets with "978" before it, e.g. "8812345678" becomes
        // "[9788812345678]". A blank ISBN leaves the column empty.
        if (!r.text(7).trimmed().isEmpty())
            x.StCodice = QStringLiteral("[978") + r.text(7) + QLatin1Char(']');
        x.QTA = r.number(8);
        righe << x;
    }
    return righe;
}

// Takes effect for every later Preview and Print. An empty function brings back the report's own
// preview and printer, because both test the function before calling it.
void IMPOSTA_ANTEPRIMA_STORDINE(std::function<void(report::Report &)> a)
{
    anteprima() = std::move(a);
}

TFRM_STORDINE::TFRM_STORDINE() = default;
TFRM_STORDINE::~TFRM_STORDINE() = default;

report::Report &TFRM_STORDINE::QR_ORDINE()
{
    prepara();
    return *m_report;
}

void TFRM_STORDINE::Preview()
{
    prepara();
    if (anteprima())
        anteprima()(*m_report);
    else
        m_report->PreviewModal();
}

void TFRM_STORDINE::Print()
{
    prepara();
    if (anteprima())
        anteprima()(*m_report);
    else
        m_report->Print();
}

// Always writes the file, even when a replacement for preview and print is set.
bool TFRM_STORDINE::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}

void TFRM_STORDINE::prepara()
{
    // The report is new on each call, so a second Preview or Print reads the database again and
    // replaces the previous report. The lines, the index and the total live in shared_ptrs
    // captured by value, so the band callbacks keep them alive.
    m_report = std::make_unique<report::Report>();
    report::Report &r = *m_report;
    r.Title = QStringLiteral("Elenco dei titoli in ordine");
    db::Database &db = archivio();
    auto righe = std::make_shared<QVector<RIGA_STORDINE>>(RIGHE_STORDINE(db, COD_DOCUMENTO_STAMPA));
    auto corrente = std::make_shared<int>(0);
    auto totale = std::make_shared<double>(0);
    const Testata t = leggiTestata(db, COD_DOCUMENTO_STAMPA);
    const double w = r.PageWidth();
    // Barcodes print only when this setting is "S" and the line has a unit barcode.
    const bool barre = IMPOSTAZIONI.SCUO_BARCODE == QLatin1String("S");

    // Letterhead of the current company (installation 1041 prints no logo).
    const INTESTAZIONE_DITTA intestazione = LEGGI_INTESTAZIONE_DITTA();
    const QString ditta = intestazione.RAGSOC;
    const QString logo = installazione::in({1041}) ? QString() : intestazione.LOGO;

    report::Band &testa = r.PageHeader();
    testa.AddLabel(0, 0, w * 0.6, mm(7), ditta).Font = carattere(13, true);
    if (!logo.isEmpty())
        testa.AddPicture(w * 0.75, 0, w * 0.25, mm(20)).LoadFromFile(logo);
    testa.AddLabel(0, mm(9), w * 0.6, mm(7), QStringLiteral("Elenco dei titoli in ordine")).Font =
        carattere(12, true);
    testa.AddLabel(0, mm(16), w * 0.6, mm(5),
                   t.TIPO + QStringLiteral("  ") + t.COD_SINT + QStringLiteral("  N. ") + t.MOVIM_NUM +
                       QStringLiteral("  del ") + t.MOVIM_DATA.toString(QStringLiteral("dd/MM/yyyy")));
    // The six account lines stack 5 mm apart from 22 mm in the right half of the page. The column
    // titles therefore sit at 22 + 6×5 + 2 = 54 mm, and the header band is 60 mm high.
    double y = mm(22);
    for (const QString &riga : {t.RAGSOC, t.INDIRIZZO, t.LUOGO, t.E_MAIL, t.PIVA, t.CONTATTI}) {
        testa.AddLabel(w * 0.5, y, w * 0.5, mm(5), riga);
        y += mm(5);
    }
    y += mm(2);
    // Column starts are fractions of the page width. Each column runs to the next start and the
    // last one to the page edge. The detail band puts the barcode in the first column and labels
    // in the other five.
    const QList<double> xs{0, w * 0.2, w * 0.3, w * 0.65, w * 0.8, w * 0.87};
    const QStringList titoli{QStringLiteral("Codice a barre [EAN13]"),
                             QStringLiteral("Codice"),
                             QStringLiteral("Titolo"),
                             QStringLiteral("Autore"),
                             QStringLiteral("Q.tà"),
                             QStringLiteral("[ISBN]")};
    for (int i = 0; i < titoli.size(); ++i)
        testa.AddLabel(xs[i], y, (i + 1 < xs.size() ? xs[i + 1] : w) - xs[i], mm(5), titoli[i]).Font =
            carattere(8, true);
    testa.Height = y + mm(6);

    // The group key is the current line's publisher. value() returns an empty line for an index
    // past the end, so reading the key never goes out of range.
    report::Group &gruppo =
        r.AddGroup([righe, corrente] { return QVariant(righe->value(*corrente).CasaEditrice); });
    report::Band &g = gruppo.Header();
    g.Height = mm(6);
    auto &editore = g.AddLabel(0, mm(1), w, mm(5));
    editore.Font = carattere(10, true);
    // The caption comes from the same line the group key was read from, through the shared index.
    g.BeforePrint = [righe, corrente, &editore](report::Band &, bool &) {
        editore.Caption = (*righe)[*corrente].CasaEditrice;
    };

    report::Band &d = r.Detail();
    auto &ean = d.AddBarcode(barcode::Symbology::Ean13, 0, 0, w * 0.19, 26);
    QList<report::Label *> campi;
    for (int i = 1; i < xs.size(); ++i) {
        auto &l = d.AddLabel(xs[i], 0, (i + 1 < xs.size() ? xs[i + 1] : w) - xs[i], 14);
        l.Font = carattere(8);
        l.AutoSize = false;
        campi << &l;
    }
    d.Height = 28;
    // Each printed line adds its quantity to the shared total, which the footer reads. A footer
    // therefore shows the quantity of all lines printed so far, not a page subtotal. The barcode
    // is hidden when the setting is off or the line has none.
    d.BeforePrint = [=, &ean](report::Band &, bool &) {
        const RIGA_STORDINE &x = (*righe)[*corrente];
        *totale += x.QTA;
        ean.Enabled = barre && !x.CODBAR_UNITARIO.isEmpty();
        ean.Text = x.CODBAR_UNITARIO;
        campi[0]->Caption = x.COD_INTERNO;
        campi[1]->Caption = x.TITOLO;
        campi[2]->Caption = x.LINEA;
        // The 'g' format with 12 digits prints 3 as "3" and 2.5 as "2.5", with no trailing zeros.
        campi[3]->Caption = QString::number(x.QTA, 'g', 12);
        campi[4]->Caption = x.StCodice;
    };
    // Row 0 zeroes the total, so running the same report a second time starts the count again.
    // Returning false at the vector's size ends the data, so an empty document prints no detail
    // lines.
    r.NeedData = [righe, corrente, totale](int riga) {
        if (riga == 0)
            *totale = 0;
        if (riga >= righe->size())
            return false;
        *corrente = riga;
        return true;
    };

    report::Band &piede = r.PageFooter();
    auto &tot = piede.AddLabel(0, 0, w * 0.6, mm(5));
    tot.Font = carattere(9, true);
    piede.Height = mm(6);
    piede.BeforePrint = [totale, &tot](report::Band &, bool &) {
        tot.Caption = QStringLiteral("Totale titoli da ordinare ") + QString::number(*totale, 'g', 12);
    };
}
