/*
 * Prints a document as a "Saggio" specimen. TESTATA_STAMPA006_DA_DATABASE reads its header (type,
 * number, recipient, addresses, payment and carrier marks) and RIGHE_STAMPA006 reads its lines
 * already formatted for print. TFRM_STAMPA006::prepara lays these into a banded report: a page
 * header with letterhead, document and recipient; a detail band fed one row at a time through
 * NeedData; and a page footer with totals and signatures. Each public entry point rebuilds the
 * report, and a hook shared by every instance, when set, takes the place of both preview and
 * printing.
 */
#include "reservations/forms/specimen_print.h"

#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/records.h"
#include "core/records/records_documents.h"
#include "platform/db/database.h"
#include "reservations/forms/print_letterhead.h"

using report::mm;

namespace
{

// Function-local static shared by every form; when set, Preview and Print hand the built report to
// it instead of showing or printing it.
std::function<void(report::Report &)> &anteprima()
{
    static std::function<void(report::Report &)> a;
    return a;
}

QFont carattere(double punti, bool grassetto = false)
{
    // Starts from the report's default font, unlike the reservation sheet's Arial.
    QFont f = report::defaultFont();
    f.setPointSizeF(punti);
    f.setBold(grassetto);
    return f;
}

// Installation variants of the print-out.
enum class CodiceRiga { CodiceOIsbn, CodiceInterno, CodiceOBarre };
// How each line's code column is chosen: the listed installation codes get the ISBN-based or the
// internal code, every other code the internal code with the barcode as fallback.
const installazione::Tabella<CodiceRiga> kCodiceRiga{
    {{{1006, 1008, 1017, 1020, 1027}, CodiceRiga::CodiceOIsbn}, {{1012, 1016}, CodiceRiga::CodiceInterno}},
    CodiceRiga::CodiceOBarre};
const installazione::Tabella<bool> kDescrizioneConMarca{{{{1006, 1008, 1014, 1017, 1020, 1027}, true}},
                                                        false};
// Quantities print with one decimal for the listed installations and with none elsewhere.
const installazione::Tabella<QString> kMascheraQuantita{{{{1002, 1005}, QStringLiteral("#,##0.0")}},
                                                        QStringLiteral("#,##0")};
const installazione::Tabella<bool> kSenzaColonnaCodice{{{{1031, 1053}, true}}, false};
// When true, both the recipient's category line and the footer's quantity total are left out.
const installazione::Tabella<bool> kSenzaCategoriaETotaleQuantita{{{{1085}, true}}, false};

bool vero(const QVariant &v)
{
    // Null counts as false, and so does any value that converts to integer 0, including text that
    // does not convert.
    return !v.isNull() && v.toInt() != 0;
}

QString formatoImporti()
{
    return FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI;
}

// Via "V" and numero "5" give "Indirizzo : V, n. 5".
QString indirizzo(const QString &via, const QString &numero)
{
    return QStringLiteral("Indirizzo : ") + via + QStringLiteral(", n. ") + numero;
}

QString luogo(const QString &cap, const QString &localita, const QString &provincia)
{
    // The parentheses and trailing space are always written, so an empty province still prints "
    // () ".
    return cap + QLatin1Char(' ') + localita + QStringLiteral(" (") + provincia + QStringLiteral(") ");
}

} // namespace

TESTATA_STAMPA006 TESTATA_STAMPA006_DA_DATABASE(db::Database &db, int documento)
{
    TESTATA_STAMPA006 t;
    // Inner joins mean a document whose party or document type is missing is treated as not found,
    // exactly like a missing document.
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT TB_TIPIDOC.DESCRIZONE, TB_TIPIDOC.COD_SINT, TB_ANAGRAFICA.CODICE, TB_ANAGRAFICA.RAGSOC, "
            "TB_ANAGRAFICA.RAGSOC2, TB_ANAGRAFICA.COGNOME, TB_ANAGRAFICA.NOME, TB_ANAGRAFICA.FISC_VIA, "
            "TB_ANAGRAFICA.FISC_NCIV, TB_ANAGRAFICA.CAP, TB_ANAGRAFICA.FISC_LOCALITA, "
            "TB_ANAGRAFICA.FISC_PROV, "
            "TB_ANAGRAFICA.MERCE_VIA, TB_ANAGRAFICA.MERCE_NCIV, TB_ANAGRAFICA.MERCE_CAP, "
            "TB_ANAGRAFICA.MERCE_LOCALITA, TB_ANAGRAFICA.MERCE_PROV, TB_ANAGRAFICA.CF, "
            "TB_ANAGRAFICA.COD_TIPO, "
            "TB_ANAGRAFICA.TEL, TB_ANAGRAFICA.FAX, TB_ANAGRAFICA.E_MAIL, TB_ANAGRAFICA.PIVA, "
            "TB_SUBCATEGCLI.DESCR_SUBCATCLI, TB_DOCUMENTI.PAGATO, TB_DOCUMENTI.CODICE, "
            "TB_DOCUMENTI.MOVIM_DATA, "
            "TB_DOCUMENTI.MOVIM_NUM, TB_DOCUMENTI.COD_TIPO, TB_DOCUMENTI.MEZZO_VETTORE, "
            "TB_DOCUMENTI.MEZZO_CEDENTE, TB_DOCUMENTI.MEZZO_CESSIONARIO FROM ((TB_DOCUMENTI INNER JOIN "
            "TB_ANAGRAFICA ON TB_DOCUMENTI.COD_ANAG = TB_ANAGRAFICA.CODICE) INNER JOIN TB_TIPIDOC ON "
            "TB_DOCUMENTI.COD_TIPO = TB_TIPIDOC.CODICE) LEFT JOIN TB_SUBCATEGCLI ON "
            "TB_ANAGRAFICA.COD_SUBCATCLI "
            "= TB_SUBCATEGCLI.CODICE WHERE TB_DOCUMENTI.CODICE = ?"),
        {documento});
    // Not found leaves trovata false and every other field at its default.
    if (!r.next())
        return t;
    t.trovata = true;
    t.DESCRIZONE = r.text(0);
    t.COD_SINT = r.text(1);
    t.CODICE = r.integer(2);
    t.RAGSOC = r.text(3);
    // RAGSOC2 when it is not blank, otherwise surname and first name separated by a space.
    t.NOMINATIVO = !r.text(4).trimmed().isEmpty() ? r.text(4) : r.text(5) + QLatin1Char(' ') + r.text(6);
    t.FISC_INDIRIZZO = indirizzo(r.text(7), r.text(8));
    t.FISC_LUOGO = luogo(r.text(9), r.text(10), r.text(11));
    // A delivery address is kept only when its street, number or locality is not blank; a CAP or
    // province alone does not count.
    if (!(r.text(12) + r.text(13) + r.text(15)).trimmed().isEmpty()) {
        t.MERCE_INDIRIZZO = indirizzo(r.text(12), r.text(13));
        t.MERCE_LUOGO = luogo(r.text(14), r.text(15), r.text(16));
    }
    t.CF = r.text(17);
    t.TIPO = r.text(18);
    t.TEL = r.text(19);
    t.FAX = r.text(20);
    t.E_MAIL = r.text(21);
    t.PIVA = r.text(22);
    t.CATEG_02 = r.text(23);
    t.PAGATO = vero(r.value(24));
    t.CODICE_DOC = r.integer(25);
    t.MOVIM_DATA = r.date(26);
    t.MOVIM_NUM = r.text(27);
    t.COD_TIPO = r.integer(28);
    // The first mark that is set wins, in carrier, sender, receiver order; with none set a blank
    // line is printed.
    t.MEZZO = vero(r.value(29))   ? QStringLiteral("VETTORE")
              : vero(r.value(30)) ? QStringLiteral("CEDENTE")
              : vero(r.value(31)) ? QStringLiteral("CESSIONARIO")
                                  : QStringLiteral("______");
    return t;
}

QVector<RIGA_STAMPA006> RIGHE_STAMPA006(db::Database &db, int documento, const QString &tipoAnagrafica)
{
    // Every line of the document, free lines and lines of a currency missing from TB_MONETE
    // included: a specimen that leaves out goods would misstate what was sent.
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT TB_MOVIMENTO.DESCRIZIONE, TB_MOVIMENTO.PREZZO, TB_MOVIMENTO.QTA, "
            "TB_MOVIMENTO.COD_MONETA, "
            "TB_ARTICOLO.COD_INTERNO, TB_ARTICOLO.CODBAR_UNITARIO, TB_ARTICOLO.L_ISBN, TB_ARTICOLO.MARCA, "
            "TB_MARCA.DESCRIZIONE FROM ((TB_MOVIMENTO LEFT JOIN TB_MONETE ON TB_MOVIMENTO.COD_MONETA = "
            "TB_MONETE.CODICE) LEFT JOIN TB_ARTICOLO ON TB_MOVIMENTO.COD_ARTICOLO = TB_ARTICOLO.CODICE) "
            "LEFT JOIN TB_MARCA ON TB_ARTICOLO.MARCA = TB_MARCA.CODICE WHERE TB_MOVIMENTO.COD_DOCUMENTO = ? "
            "ORDER BY TB_MOVIMENTO.ORDINE_1, TB_MOVIMENTO.ORDINE_2"),
        {documento});
    QVector<RIGA_STAMPA006> righe;
    // The amount mask is decided by the first row's currency alone and then used for every row:
    // currency code 2 gives "#,##0", any other "#,##0.00".
    QString maschera = QStringLiteral("#,##0.00");
    const bool cliente = tipoAnagrafica == QLatin1String("C");
    while (r.next()) {
        RIGA_STAMPA006 x;
        const double prezzo = r.number(1);
        x.QTA = r.number(2);
        x.COD_MONETA = r.integer(3);
        if (righe.isEmpty())
            maschera = x.COD_MONETA == 2 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00");
        // Quantity times price, e.g. 3 × 12.50 = 37.50.
        x.TOT_IMP = x.QTA * prezzo;
        const QString interno = r.text(4).trimmed();
        const QString barre = r.text(5).trimmed();
        const QString isbn = r.text(6).trimmed();
        switch (kCodiceRiga.valore()) {
        case CodiceRiga::CodiceOIsbn:
            // For a client ("C") the ISBN with a "978" prefix is preferred and the internal code
            // is the fallback; for any other party the internal code comes first.
            if (cliente)
                x.CIB = isbn.isEmpty() ? interno : QStringLiteral("978") + isbn;
            else
                x.CIB = interno.isEmpty() ? QStringLiteral("978") + isbn : interno;
            break;
        case CodiceRiga::CodiceInterno:
            x.CIB = interno;
            break;
        case CodiceRiga::CodiceOBarre:
            x.CIB = interno.isEmpty() ? barre : interno;
            break;
        }
        x.DDR = r.text(0);
        // The brand name is appended in parentheses only when the article has a brand code above
        // 0.
        if (kDescrizioneConMarca.valore() && r.integer(7) > 0)
            x.DDR += QStringLiteral(" (") + r.text(8) + QLatin1Char(')');
        // A zero quantity leaves the cell blank.
        if (x.QTA != 0)
            x.DQTA = formattaConMaschera(kMascheraQuantita.valore(), x.QTA);
        // Zero amounts print blank; with the two-decimal mask the amount goes through
        // FORMATTA_IMPORTO with the installation's decimal digits, otherwise through the mask.
        const auto importo = [&maschera](double v) {
            QString testo;
            if (v == 0)
                return testo;
            if (maschera == QLatin1String("#,##0.00"))
                FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, v, testo);
            else
                testo = formattaConMaschera(maschera, v);
            return testo;
        };
        x.DPREZZO = importo(prezzo);
        x.DTOTALE = importo(x.TOT_IMP);
        righe << x;
    }
    return righe;
}

void IMPOSTA_ANTEPRIMA_STAMPA006(std::function<void(report::Report &)> a)
{
    anteprima() = std::move(a);
}

TFRM_STAMPA006::TFRM_STAMPA006() = default;
TFRM_STAMPA006::~TFRM_STAMPA006() = default;

// Rebuilds on each call; the reference stays valid until the next rebuild on this object.
report::Report &TFRM_STAMPA006::QR_STAMPA002()
{
    prepara();
    return *m_report;
}

void TFRM_STAMPA006::Preview()
{
    prepara();
    if (anteprima())
        anteprima()(*m_report);
    else
        m_report->PreviewModal();
}

bool TFRM_STAMPA006::Print()
{
    prepara();
    if (anteprima()) {
        anteprima()(*m_report);
        // With the hook set, Print reports success without the report printing anything itself.
        return true;
    }
    return m_report->Print();
}

bool TFRM_STAMPA006::ExportPdf(const QString &file)
{
    prepara();
    return m_report->ExportPdf(file);
}

void TFRM_STAMPA006::prepara()
{
    m_report = std::make_unique<report::Report>();
    report::Report &r = *m_report;
    r.Title = QStringLiteral("Saggio");
    // Zero or negative copies become one.
    r.Printer.Copies = std::max(1, Copie);
    // A negative printer index keeps the report's default printer.
    if (Stampante >= 0)
        r.Printer.PrinterIndex = Stampante;
    db::Database &db = archivio();
    const TESTATA_STAMPA006 t = TESTATA_STAMPA006_DA_DATABASE(db, COD_DOCUMENTO_STAMPA);
    auto righe = std::make_shared<QVector<RIGA_STAMPA006>>();
    // Lines are read only for a found document, so a missing one gives an empty report under a
    // blank header.
    if (t.trovata)
        *righe = RIGHE_STAMPA006(db, COD_DOCUMENTO_STAMPA, t.TIPO);
    // The row index shared by NeedData, the detail band and the footer expressions; NeedData sets
    // it before the others read it.
    auto corrente = std::make_shared<int>(0);
    const double w = r.PageWidth();
    const bool colonnaCodice = !kSenzaColonnaCodice.valore();
    const bool variante1085 = kSenzaCategoriaETotaleQuantita.valore();

    // Page header: letterhead, the document, the recipient, the column titles.
    report::Band &testa = r.PageHeader();
    // Everything below is placed 3 mm under the height the letterhead used.
    double y = STAMPA_INTESTAZIONE_DITTA(testa, LEGGI_INTESTAZIONE_DITTA(), w) + mm(3);
    testa.AddLabel(0, y, w * 0.5, mm(7), t.DESCRIZONE).Font = carattere(13, true);
    testa.AddLabel(0, y + mm(7), w * 0.5, mm(5),
                   t.COD_SINT + QStringLiteral("  N. ") + t.MOVIM_NUM + QStringLiteral("  del ") +
                       t.MOVIM_DATA.toString(QStringLiteral("dd/MM/yyyy")));
    testa.AddSysData(report::SysDataKind::PageNumber, 0, y + mm(12), w * 0.3, mm(5), QStringLiteral("Pag. "));
    QStringList destinatario{t.RAGSOC, t.NOMINATIVO, t.FISC_INDIRIZZO, t.FISC_LUOGO};
    if (!variante1085 && !t.CATEG_02.isEmpty())
        destinatario << t.CATEG_02;
    if (!t.PIVA.isEmpty())
        destinatario << QStringLiteral("P.IVA : ") + t.PIVA;
    if (!t.CF.isEmpty())
        destinatario << QStringLiteral("Cod. Fisc. : ") + t.CF;
    double yd = y;
    for (const QString &riga : std::as_const(destinatario)) {
        testa.AddLabel(w * 0.5, yd, w * 0.5, mm(5), riga);
        yd += mm(5);
    }
    if (!t.MERCE_INDIRIZZO.isEmpty()) {
        testa.AddLabel(w * 0.5, yd, w * 0.5, mm(5), QStringLiteral("Destinazione merce :")).Font =
            carattere(8, true);
        testa.AddLabel(w * 0.5, yd + mm(5), w * 0.5, mm(5), t.MERCE_INDIRIZZO);
        testa.AddLabel(w * 0.5, yd + mm(10), w * 0.5, mm(5), t.MERCE_LUOGO);
        yd += mm(15);
    }
    // Column titles go 2 mm below the taller of the left block (title, number and page, 18 mm) and
    // the recipient block; six recipient lines end at y + 30 mm, so titles sit at y + 32 mm.
    y = std::max(y + mm(18), yd) + mm(2);
    struct Colonna {
        double x, larghezza;
        const char *titolo;
        Qt::Alignment allineamento;
    };
    // Without the code column the description starts at the left margin and widens to 56% of the
    // page.
    const double xDescrizione = colonnaCodice ? w * 0.2 : 0;
    const QVector<Colonna> colonne{{0, w * 0.19, "Codice", Qt::AlignLeft},
                                   {xDescrizione, w * 0.56 - xDescrizione, "Descrizione", Qt::AlignLeft},
                                   {w * 0.57, w * 0.1, "Q.tà", Qt::AlignRight},
                                   {w * 0.68, w * 0.15, "Prezzo", Qt::AlignRight},
                                   {w * 0.84, w * 0.16, "Totale", Qt::AlignRight}};
    for (int i = 0; i < colonne.size(); ++i) {
        // The code title is skipped, but the column entry stays so that indices keep matching the
        // detail labels.
        if (i == 0 && !colonnaCodice)
            continue;
        const Colonna &c = colonne[i];
        report::Label &l = testa.AddLabel(c.x, y, c.larghezza, mm(5), QString::fromUtf8(c.titolo));
        l.Font = carattere(8, true);
        l.Alignment = c.allineamento;
    }
    testa.AddShape(report::ShapeKind::HorizontalLine, 0, y + mm(5), w, 2);
    testa.Height = y + mm(6);

    // Detail: one line of the document.
    report::Band &d = r.Detail();
    d.Height = mm(5);
    QVector<report::Label *> campi;
    // All five labels are created, code included, so campi[0..4] always line up with the fields
    // set in BeforePrint; the code label is switched off below instead.
    for (const Colonna &c : colonne) {
        report::Label &l = d.AddLabel(c.x, 0, c.larghezza, mm(5));
        l.Font = carattere(9);
        l.Alignment = c.allineamento;
        l.AutoSize = false;
        campi << &l;
    }
    campi[0]->Enabled = colonnaCodice;
    d.BeforePrint = [righe, corrente, campi](report::Band &, bool &) {
        // Reads the row chosen by the last NeedData call.
        const RIGA_STAMPA006 &x = (*righe)[*corrente];
        campi[0]->Caption = x.CIB;
        campi[1]->Caption = x.DDR;
        campi[2]->Caption = x.DQTA;
        campi[3]->Caption = x.DPREZZO;
        campi[4]->Caption = x.DTOTALE;
    };
    r.NeedData = [righe, corrente](int riga) {
        // Returns false at the end of the rows; with no rows the first call already fails and no
        // detail line prints.
        if (riga >= righe->size())
            return false;
        *corrente = riga;
        return true;
    };

    // Page footer: the running totals, "PAGATO", the signatures and the layout's name.
    report::Band &piede = r.PageFooter();
    piede.Frame.Top = true;
    double yp = mm(1);
    if (!variante1085) {
        piede.AddLabel(0, yp, w * 0.25, mm(5), QStringLiteral("QUANTITA'")).Font = carattere(9, true);
        report::Expression &qta = piede.AddExpression(
            w * 0.25, yp, w * 0.2, mm(5), [righe, corrente] { return (*righe)[*corrente].QTA; },
            QStringLiteral("#,##0.00"));
        qta.Alignment = Qt::AlignRight;
        qta.Font = carattere(9, true);
    }
    piede.AddLabel(w * 0.55, yp, w * 0.25, mm(5), QStringLiteral("IMPORTO COMPLESSIVO")).Font =
        carattere(9, true);
    report::Expression &importo = piede.AddExpression(
        w * 0.8, yp, w * 0.2, mm(5), [righe, corrente] { return (*righe)[*corrente].TOT_IMP; },
        formatoImporti());
    importo.Alignment = Qt::AlignRight;
    importo.Font = carattere(9, true);
    yp += mm(7);
    // "PAGATO" prints only when the document's paid flag is set.
    if (t.PAGATO)
        piede.AddLabel(0, yp, w * 0.3, mm(6), QStringLiteral("PAGATO")).Font = carattere(12, true);
    piede.AddLabel(w * 0.5, yp, w * 0.5, mm(5), QStringLiteral("FIRME")).Font = carattere(9, true);
    yp += mm(12);
    piede.AddLabel(0, yp, w * 0.4, mm(4), QStringLiteral("Nome stampa : U_STAMPA006")).Font = carattere(7);
    piede.Height = yp + mm(5);
}

void STAMPA_DOCUMENTO_STAMPA006(int documento, int copie, int stampante, const QString &modo)
{
    // Both the shared document code and the form's own are set before printing.
    COD_DOCUMENTO_STAMPA = documento;
    TFRM_STAMPA006 f;
    f.COD_DOCUMENTO_STAMPA = documento;
    f.Copie = copie;
    f.Stampante = stampante;
    // Exactly "S" prints straight away; any other mode, empty included, opens the preview.
    if (modo == QLatin1String("S"))
        f.Print();
    else
        f.Preview();
}
