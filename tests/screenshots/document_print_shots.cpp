// Page 1 of the document print-outs on a sample bookshop: an invoice to a school with books at two
// VAT rates, a discount, a line note, transport and collection costs and three due dates, and a
// professional fee note with general expenses, contribution and withholding.

#include "screenshots.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "output/forms/delivery_print.h"
#include "output/forms/invoice_print.h"
#include "output/forms/small_prints.h"

#include "support/document_builder.h"
#include "support/upgraded_archive.h"

#include <QDate>
#include <QMap>
#include <QPainter>
#include <QProcess>
#include <QTemporaryDir>

namespace screenshots
{

namespace
{

// Decodes the bytes explicitly as UTF-8, so the accented letters and the «» quotes in the SQL
// literals reach the database as the same characters.
QString u(const char *text)
{
    return QString::fromUtf8(text);
}

// Runs one statement through bound::exec. The values in v bind in order to the `?` placeholders,
// so their count and order must match the placeholders in sql.
void esegui(db::Database &d, const char *sql, const QVariantList &v = {})
{
    bound::exec(d, u(sql), v);
}

// Builds the sample bookshop used by every print in pagine(). It writes the invoice as document 1,
// the fee note as 2, the delivery note as 3, the packing list as 4, the price list as 5 and the
// deferred invoice as 7. pagine() prints exactly these codes, so changing a code here means
// changing it there too. The logo parameter is a file path, stored in TB_DITTA.LOGO.
void riempi(db::Database &d, const QString &logo)
{
    // These thirteen tables are emptied first, so the fixed CODICE values inserted below start
    // from a known state. TB_DOCUMENTI_CORRIERE and TB_DIFFERITI are not in this list and are only
    // inserted into.
    for (const char *t : {"TB_DITTA", "TB_TIPIDOC", "TB_IVA", "TB_ANAGRAFICA", "TB_DOCUMENTI", "TB_MOVIMENTO",
                          "TB_MOVIMENTO_NOTA", "TB_SCHEDARIO", "TB_SCADENZIARIO", "TB_PAGAMENTI", "TB_MARCA",
                          "TB_ARTICOLO", "TB_CATEGORIA"})
        bound::exec(d, u("DELETE FROM ") + QLatin1String(t));
    // Company code 1 matches IMPOSTAZIONI.CODICEDITTA in pagine() and the COD_DITTA of both
    // TB_SCHEDARIO rows. A doubled quote inside a literal is SQL's escape for an apostrophe. The
    // only bound value is the logo path.
    esegui(d,
           "INSERT INTO TB_DITTA (CODICE, RAGSOC, FISC_VIA, FISC_NCIV, FISC_CAP, FISC_LOCALITA, FISC_PROV, "
           "PIVA, "
           "CF, TEL, E_MAIL, LOGO, BANCA01, BANCA02) VALUES (1, 'Libreria Àncora', 'Via dell''Università', "
           "'12', "
           "'06012', 'Città di Castello', 'PG', '01234567897', '01234567897', '075 123456', "
           "'info@ancora.it', ?, "
           "'Banca Popolare di Spoleto - Ag. 2', 'IBAN : IT60 X054 2811 1010 0000 0123 456')",
           {logo});
    // Type 1 is the `.tipo` of the invoice and type 91 that of the fee note written further down.
    esegui(d, "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, NOME_STAMPA, NUM_STAMPE) VALUES (1, 'Fattura', "
              "'STAMPA001', 1)");
    esegui(d, "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, NOME_STAMPA, NUM_STAMPE) VALUES (91, 'Parcella', "
              "'STAMPA009', 1)");
    // Types 3 and 16 are the two `.tipo` values chosen in the delivery loop below (codice 3 gives
    // 3, codice 4 gives 16).
    esegui(d, "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT, NOME_STAMPA, NUM_STAMPE) VALUES (3, "
              "'Documento di trasporto', 'DDT', 'STAMPA002', 1)");
    esegui(d, "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT, NOME_STAMPA, NUM_STAMPE) VALUES (16, "
              "'Spedizione', 'SP', 'STAMPA_PACKING_LIST', 1)");
    // VAT codes 1 and 4 are the `codiceIva` values of the goods rows. Code 1 is also used for
    // transport and collection costs.
    esegui(d, "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (1, 'Iva 22%', 22, 1)");
    esegui(d,
           "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (4, 'Iva 4% editoria', 4, 1)");
    esegui(d,
           "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (10, 'Iva 22% spese', 22, 1)");
    esegui(d, "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (1, 'Zanichelli')");
    // Payment 1 is the `.pagamento` of every document here that sets one, and the COD_PAGAMENTO of
    // both TB_SCHEDARIO rows.
    esegui(d, "INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA) VALUES (1, 'Bonifico 30-60-90 gg "
              "d.f.', 'BB')");
    // Customer 1, a school, is the addressee of every document except the fee note. Its MERCE_*
    // columns give a separate goods destination alongside the fiscal address.
    esegui(d,
           "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FISC_VIA, FISC_NCIV, CAP, FISC_LOCALITA, "
           "FISC_PROV, PIVA, CF, TEL, COD_INTERNO, SDI_CODICEDESTINATARIO, MRAGSOC, MERCE_VIA, MERCE_CAP, "
           "MERCE_LOCALITA, MERCE_PROV) VALUES (1, 'C', 'Liceo Scientifico «Giosuè Carducci»', 'Piazza "
           "Libertà', '3', '06012', 'Città di Castello', 'PG', '98765432109', '80012345678', '075 555', "
           "'SC-014', 'UFZ3K8', 'Biblioteca d''istituto', 'Via dei Licei 8', '06012', 'Città di Castello', "
           "'PG')");
    // Customer 2 is a person: RAGSOC is empty and the name is held in COGNOME and NOME. Only the
    // fee note uses this customer.
    esegui(
        d,
        "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, COGNOME, NOME, FISC_VIA, CAP, FISC_LOCALITA, "
        "FISC_PROV, CF) VALUES (2, 'C', '', 'Bellèzza', 'Niccolò', 'Via Verdi 7', '40100', 'Bologna', 'BO', "
        "'BLLNCL80A01A944X')");
    // One goods line per entry. `sconto` goes to sc1 and `iva` is the VAT code, not a rate.
    const struct {
        const char *titolo;
        double prezzo, qta, sconto;
        int iva;
    } righe[] = {
        {"Matematica.blu 2.0 vol. 1 con Tutor", 31.2, 24, 10, 4},
        {"L'Amaldi per i licei scientifici.blu vol. 1", 36.9, 18, 10, 4},
        {"Performer B2 Updated, Student's Book", 34.6, 19, 0, 4},
        {"Il nuovo Rocci, vocabolario greco-italiano", 118, 2, 0, 4},
        {"Enciclopedia dell'Arte Italiana, edizione rilegata in pelle", 1234.5, 1, 0, 4},
        {"Lavagna magnetica 120 x 90 con cavalletto", 189, 2, 5, 1},
        {"Risme di carta A4 80 g, confezione da 5", 21.5, 10, 0, 1},
    };
    // The rate is derived from the code. Code 1 gives 22.0 and any other code gives 4.0, so the
    // two stationery lines come out at 22% and the five books at 4%.
    QList<provadoc::Riga> merce;
    for (const auto &r : righe)
        merce.append({.prezzo = r.prezzo,
                      .qta = r.qta,
                      .codiceIva = r.iva,
                      .aliquota = r.iva == 1 ? 22.0 : 4.0,
                      .sc1 = r.sconto,
                      .descrizione = u(r.titolo)});
    // The invoice gets its own copy of the rows, so the note set on row 4 (the leather-bound
    // encyclopedia) appears only on the invoice. The delivery note and packing list later reuse
    // `merce` without it.
    QList<provadoc::Riga> fattura = merce;
    // The note is RTF markup: a bold phrase followed by plain text, closed by \par.
    fattura[4].nota = u("{\\rtf1\\ansi {\\b Copia numerata 27/300} con dedica dell'autore\\par}");
    // Written as document 1. Transport is 12.2, flagged as VAT-inclusive, at VAT code 1;
    // collection cost is 2 at VAT code 1; there are three parcels of 14.5 in total.
    provadoc::scriviDocumento(d,
                              {.tipo = 1,
                               .anagrafica = 1,
                               .data = QDate(2025, 9, 15),
                               .numero = u("27"),
                               .pagamento = 1,
                               .trasporto = 12.2,
                               .trasportoIvato = true,
                               .ivaTrasporto = 1,
                               .incasso = 2,
                               .ivaIncasso = 1,
                               .colli = 3,
                               .peso = 14.5,
                               .aspetto = u("Scatole")},
                              fattura, 1);
    // Ledger entry 10 ties document 1 to payment 1. The due-date rows below refer to this CODICE
    // 10 through their COD_DOCUMENTO, not to document 1.
    esegui(d,
           "INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_PAGAMENTO, COD_DITTA) VALUES (10, 1, 1, 1)");
    // For i = 1..3 the due dates are 15 Oct, 15 Nov and 15 Dec 2025, each for 900.0. Only the
    // first has STATO 1. A fourth row would ask for month 13, which gives an invalid QDate.
    for (int i = 1; i <= 3; ++i)
        esegui(d,
               "INSERT INTO TB_SCADENZIARIO (COD_DOCUMENTO, ORDINE, DM_SCADENZA, IMPORTO, STATO) VALUES (10, "
               "?, ?, "
               "?, ?)",
               {i, bound::day(QDate(2025, 9 + i, 15)), 900.0, i == 1 ? 1 : 0});

    // The same goods on a delivery note and a packing list.
    for (const int codice : {3, 4})
        provadoc::scriviDocumento(d,
                                  {.tipo = codice == 3 ? 3 : 16,
                                   .anagrafica = 1,
                                   .data = QDate(2025, 9, 12),
                                   .numero = u("112"),
                                   .pagamento = 1,
                                   .trasporto = 9.5,
                                   .ivaTrasporto = 1,
                                   .colli = 3,
                                   .peso = 14.5,
                                   .causale = u("Vendita"),
                                   .aspetto = u("Scatole"),
                                   .porto = u("Franco"),
                                   .mezzoVettore = true,
                                   .nota = u("Consegnare in segreteria")},
                                  merce, codice);
    // Attaches a carrier row to document 4, which the loop above wrote as the packing list (tipo
    // 16). Its values are stored as they stand.
    esegui(d,
           "INSERT INTO TB_DOCUMENTI_CORRIERE (COD_DOCUMENTO, VABLNP, VABLNA, VABNRS, VABNSP, VABZNC) VALUES "
           "(4, 75, 12, 1, 4411, 3)");

    // The delivery note billed by a deferred invoice.
    esegui(d, "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT, NOME_STAMPA, NUM_STAMPE) VALUES (5, "
              "'Fattura differita', 'FD', 'STAMPA004', 1)");
    // The deferred invoice is written with no rows of its own. Its goods come only through the
    // TB_DIFFERITI link below to delivery note 3.
    provadoc::scriviDocumento(d,
                              {.tipo = 5,
                               .anagrafica = 1,
                               .data = QDate(2025, 9, 30),
                               .numero = u("31"),
                               .pagamento = 1,
                               .incasso = 2,
                               .ivaIncasso = 1},
                              {}, 7);
    // Links invoice 7 to delivery note 3. That note carries `merce` without the RTF note.
    esegui(d, "INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT, STATO, ORDINE) VALUES (7, 3, 0, 1)");

    // A price list of articles by category.
    esegui(
        d,
        "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, NOME_STAMPA, NUM_STAMPE) VALUES (15, 'Listino scuole', "
        "'STAMPA_DOCELENCO', 1)");
    // Categories 1 and 2 are the `categoria` values of the articles below, grouping books apart
    // from stationery.
    esegui(d,
           "INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (1, 'Libri di testo'), (2, 'Cancelleria')");
    esegui(d, "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (2, 'Mondadori')");
    // Rows are added to the code returned here, while pagine() prints document 5 by fixed code.
    const int listino = provadoc::scriviDocumento(
        d, {.tipo = 15, .anagrafica = 1, .data = QDate(2025, 9, 1), .numero = u("3")}, {}, 5);
    // `marca` 0 on the two stationery articles matches none of the TB_MARCA rows inserted here
    // (codes 1 and 2).
    const struct {
        int codice;
        const char *descrizione, *interno;
        int marca, categoria;
        double prezzo;
    } articoli[] = {{801, "Matematica.blu 2.0 vol. 1", "ZA-0841", 1, 1, 31.2},
                    {802, "Grammatica viva, edizione con esercizi", "MO-2212", 2, 1, 24.5},
                    {803, "Zanichelli Atlante storico", "ZA-9999", 1, 1, 14.9},
                    {804, "Risme di carta A4 80 g", "CA-0080", 0, 2, 4.3},
                    {805, "Evidenziatori, confezione da 6", "CA-0006", 0, 2, 5.9}};
    // Each article is inserted before its price-list row is added, so the row's `articolo` code
    // already exists. Every row is at VAT code 4 at 4%, with the same delivery date.
    for (const auto &a : articoli) {
        esegui(d,
               "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, MARCA, CATEGORIA) VALUES (?, ?, "
               "?, ?, ?)",
               {a.codice, u(a.descrizione), u(a.interno), a.marca, a.categoria});
        // Only the price is set on each row; the quantity keeps the default of provadoc::Riga.
        provadoc::aggiungiRiga(d, listino,
                               {.prezzo = a.prezzo,
                                .codiceIva = 4,
                                .aliquota = 4,
                                .articolo = a.codice,
                                .descrizione = u(a.descrizione),
                                .consegna = QDate(2025, 9, 10)});
    }

    // The fee note.
    provadoc::scriviDocumento(
        d,
        {.tipo = 91,
         .anagrafica = 2,
         .data = QDate(2025, 10, 2),
         .numero = u("4"),
         .pagamento = 1,
         .flag01 = 1,
         .flag01Valore = 15,
         .flag02 = 1,
         .flag02Valore = 4},
        {{.prezzo = 1000,
          .pezzo = QString(),
          .descrizione = u("Consulenza per l'allestimento della biblioteca scolastica")}},
        2);
    // Ledger entry 11 belongs to the fee note (document 2). Withholding is 20% of the single 1000
    // fee line, giving RA_IMPORTO 200.
    esegui(d,
           "INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_PAGAMENTO, COD_DITTA, RA_PERC, RA_IMPORTO) "
           "VALUES (11, 2, 1, 1, 20, 200)");
}

// Renders every print page once and caches it in a function-local static; later calls return the
// cache. If every export fails the map stays empty, so the next call rebuilds everything. A failed
// export leaves its name missing, and value() then yields a null QImage.
const QMap<QString, QImage> &pagine()
{
    static QMap<QString, QImage> fatte;
    if (!fatte.isEmpty())
        return fatte;
    // The global settings are rebuilt before any form is created. Two decimals together with the
    // "#,##0.00" pattern set how amounts appear on the pages.
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = 1000;
    IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    FORMATO_IMPORTI = QStringLiteral("#,##0.00");
    // The recording notifier stays installed until 307. No return path lies between the two lines,
    // so it is always removed.
    IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
    // The archive copy and the QTemporaryDir both end when this function returns. Each page is
    // therefore read into a QImage inside the loops before the PDF and PNG files are deleted.
    auto archivio = testdb::UpgradedArchive::copyFor();
    IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
    QTemporaryDir dir;
    // A 600×240 white logo with a blue circle 200 pixels across. It is saved as PNG, and its path
    // is what riempi stores in TB_DITTA.LOGO.
    QImage logo(600, 240, QImage::Format_RGB32);
    logo.fill(Qt::white);
    {
        // The painter lives in its own block, so it finishes before the image is saved at 245.
        QPainter p(&logo);
        p.setPen(Qt::NoPen);
        p.setBrush(QColor(0, 70, 140));
        p.drawEllipse(QRect(20, 20, 200, 200));
    }
    const QString fileLogo = dir.filePath(QStringLiteral("logo.png"));
    logo.save(fileLogo);
    riempi(archivio->db(), fileLogo);
    // Each tuple holds the image name, the document code and the flag passed to TFRM_STAMPA001:
    // the invoice (document 1) with false, and the fee note (document 2) with true.
    for (const auto &[nome, documento, parcella] : {std::tuple{QStringLiteral("print-invoice"), 1, false},
                                                    std::tuple{QStringLiteral("print-fee-note"), 2, true}}) {
        TFRM_STAMPA001 f(parcella);
        f.COD_DOCUMENTO_STAMPA = documento;
        const QString pdf = dir.filePath(nome + QStringLiteral(".pdf"));
        // A failed export skips pdftoppm, and nothing is stored under this name.
        if (!f.ExportPdf(pdf))
            continue;
        // pdftoppm renders only page 1 (-f 1) at 80 dpi as PNG. With -singlefile it writes exactly
        // <nome>.png, with no page-number suffix. The exit code is ignored: if no PNG appears, a
        // null QImage is stored under the name.
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                           dir.filePath(nome)});
        fatte.insert(nome, QImage(dir.filePath(nome + QStringLiteral(".png"))));
    }
    {
        // Prints the deferred invoice, document 7, whose rows come from delivery note 3 through
        // TB_DIFFERITI.
        TFRM_STAMPA004 f;
        f.COD_DOCUMENTO_STAMPA = 7;
        const QString nome = QStringLiteral("print-deferred-invoice");
        const QString pdf = dir.filePath(nome + QStringLiteral(".pdf"));
        if (f.ExportPdf(pdf)) {
            QProcess::execute(QStringLiteral("pdftoppm"),
                              {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                               QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                               dir.filePath(nome)});
            fatte.insert(nome, QImage(dir.filePath(nome + QStringLiteral(".png"))));
        }
    }
    for (const auto &[nome, documento, packing] :
         {std::tuple{QStringLiteral("print-delivery-note"), 3, false},
          std::tuple{QStringLiteral("print-packing-list"), 4, true}}) {
        // The flag is false for the delivery note (document 3) and true for the packing list
        // (document 4).
        TFRM_STAMPA002 f(packing);
        f.COD_DOCUMENTO_STAMPA = documento;
        const QString pdf = dir.filePath(nome + QStringLiteral(".pdf"));
        if (!f.ExportPdf(pdf))
            continue;
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                           dir.filePath(nome)});
        fatte.insert(nome, QImage(dir.filePath(nome + QStringLiteral(".png"))));
    }
    // The two list prints are set up differently. The document list takes document code 5 (the
    // price list); the deliveries print takes customer code 1.
    for (const QString &nome : {QStringLiteral("print-document-list"), QStringLiteral("print-deliveries")}) {
        const QString pdf = dir.filePath(nome + QStringLiteral(".pdf"));
        bool fatto = false;
        if (nome == QLatin1String("print-document-list")) {
            TFRM_STAMPA_DOCELENCO f;
            f.COD_DOCUMENTO_STAMPA = 5;
            fatto = f.ExportPdf(pdf);
        } else {
            TFRM_STAMPA_CONSEGNE f;
            f.CODICE_ANAGRAFICA = 1;
            fatto = f.ExportPdf(pdf);
        }
        if (!fatto)
            continue;
        QProcess::execute(QStringLiteral("pdftoppm"),
                          {QStringLiteral("-r"), QStringLiteral("80"), QStringLiteral("-png"),
                           QStringLiteral("-f"), QStringLiteral("1"), QStringLiteral("-singlefile"), pdf,
                           dir.filePath(nome)});
        fatte.insert(nome, QImage(dir.filePath(nome + QStringLiteral(".png"))));
    }
    IMPOSTA_NOTIFICA(nullptr);
    return fatte;
}

// Each of the seven shots calls pagine() lazily. The first shot taken builds every page, and the
// rest read the cache. Each lambda captures its name as a QString, so it does not keep a pointer
// into the loop.
void registra(Shots &shots)
{
    for (const char *nome :
         {"print-invoice", "print-fee-note", "print-deferred-invoice", "print-delivery-note",
          "print-packing-list", "print-document-list", "print-deliveries"})
        shots.push_back({QString::fromUtf8(nome) + QStringLiteral(".png"),
                         [nome = QString::fromUtf8(nome)] { return pagine().value(nome); }});
}

} // namespace

} // namespace screenshots

namespace
{
// A namespace-scope object, so registra is handed to the screenshot registry during static
// initialization, before any shot runs.
const screenshots::Registration registration(125, screenshots::registra);
} // namespace
