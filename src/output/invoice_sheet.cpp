/*
 * Gathers what an invoice or fee note prints, as values and formatted strings the sheet lays out.
 * TESTATA_FATTURA and TESTATA_FATTURA_DIFFERITA read the header, loaded document and computed
 * figures once. RIGHE_FATTURA, RIGHE_FATTURA_DIFFERITA, DETTAGLIO_IVA_FATTURA, PIEDE_FATTURA and
 * PIEDE_FATTURA_DIFFERITA all take that header and return empty results when its trovata is false.
 * A deferred invoice prints the lines of the delivery notes it bills rather than its own.
 * Installation variants from variantiFoglioFattura and the kXxx tables switch captions, codes and
 * which lines print. Line amounts come from CALCOLA_IMPORTO_RIGA on records built by calcoloRiga.
 */
#include "output/invoice_sheet.h"

#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/records.h"
#include "core/services/amounts.h"
#include "core/session/data_module.h"
#include "documents/computations.h"
#include "documents/document_store.h"
#include "documents/figures.h"
#include "documents/vat_codes.h"
#include "output/sdi_receipts.h"
#include "output/sheet_rows.h"
#include "platform/rtf/rtf.h"

#include <QHash>
#include <algorithm>
#include <cmath>
#include <optional>

namespace
{

// The installation variants of the invoice sheet, one row each.
enum class VarianteFoglioFattura {
    SenzaContatti,              // no phone and fax line under the address
    GiornoChiusura,             // closing day in place of the internal code
    SpeseBancarie,              // collection costs captioned as bank costs
    DestinatarioSpostato,       // addressee moved down
    OrdineRighe2,               // lines in ORDINE_2, ORDINE_1 order
    ParcellaSenzaLibere,        // fee notes skip free lines
    SenzaRigheLibere,           // invoices skip free lines
    NotaInAlto,                 // notes above the lines
    ParcellaSoloDescrizione,    // fee notes print the bare description too
    DescrizioneConLinea,        // description followed by the product line
    DescrizioneConLotto,        // description followed by the lot
    CopyrightSenzaColonne,      // lines with a copyright sign print the description only
    CodiceInternoCinqueCifre,   // internal code on five digits, else the barcode
    RiferimentoRagioneSociale2, // second company name printed as a reference
    CodiceEdi,                  // EDI code of the document
    CodiceIsbn,                 // ISBN as the code of customers' lines
    ScontoDueDecimali,          // discounts with two decimals
    ScadenzaSenzaLinea,         // unpaid due dates without a blank to fill in
    EuroDopoScadenze,           // euro sign after three or more due dates
    RitenutaSuFattura,          // withholding tax printed on invoices
    SenzaBolloVirtuale,         // no virtual stamp duty line
    IncassoSenzaIva,            // collection costs without VAT
    RiferimentoDestinazione,    // delivery address printed as a reference
};

// Function-local static, built on first use. Rows sharing a code, such as 1009, 1012 and 1101,
// switch on together for that installation, and one variant may list several installations.
const installazione::Varianti<VarianteFoglioFattura> &variantiFoglioFattura()
{
    static const installazione::Varianti<VarianteFoglioFattura> tabella{
        {VarianteFoglioFattura::SenzaContatti, {1006}},
        {VarianteFoglioFattura::GiornoChiusura, {1009}},
        {VarianteFoglioFattura::SpeseBancarie, {1009}},
        {VarianteFoglioFattura::DestinatarioSpostato, {1004, 1031, 1053}},
        {VarianteFoglioFattura::OrdineRighe2, {1999}},
        {VarianteFoglioFattura::ParcellaSenzaLibere, {1035, 1037, 1096}},
        {VarianteFoglioFattura::SenzaRigheLibere, {1035}},
        {VarianteFoglioFattura::NotaInAlto, {1031, 1053}},
        {VarianteFoglioFattura::ParcellaSoloDescrizione, {1046, 1061}},
        {VarianteFoglioFattura::DescrizioneConLinea, {1041, 1048}},
        {VarianteFoglioFattura::DescrizioneConLotto, {1058}},
        {VarianteFoglioFattura::CopyrightSenzaColonne, {1071, 1088}},
        {VarianteFoglioFattura::CodiceInternoCinqueCifre, {1012}},
        {VarianteFoglioFattura::RiferimentoRagioneSociale2, {1012}},
        {VarianteFoglioFattura::CodiceEdi, {1012}},
        {VarianteFoglioFattura::CodiceIsbn, {1027}},
        {VarianteFoglioFattura::ScontoDueDecimali, {1012, 1046}},
        {VarianteFoglioFattura::ScadenzaSenzaLinea, {1116}},
        {VarianteFoglioFattura::EuroDopoScadenze, {1016}},
        {VarianteFoglioFattura::RitenutaSuFattura, {1101}},
        {VarianteFoglioFattura::SenzaBolloVirtuale, {1101}},
        {VarianteFoglioFattura::IncassoSenzaIva, {1065}},
        {VarianteFoglioFattura::RiferimentoDestinazione, {1002}},
    };
    return tabella;
}

} // namespace

namespace stampa
{

namespace
{

// A number in its plain form, with the decimal comma.
QString semplice(double valore)
{
    // Up to 15 significant digits with no trailing zeros, and a comma as the decimal mark: 22.5
    // gives "22,5", 4 gives "4".
    return QString::number(valore, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString giorno(const QDate &d)
{
    // An invalid or null date gives an empty string rather than a malformed one.
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString conPrefisso(const QString &prefisso, const QString &valore)
{
    // The prefix appears only with a value: conPrefisso("Tel. ", "") gives "", so callers can join
    // results without checking first.
    return valore.isEmpty() ? QString() : prefisso + valore;
}

QString inMaschera(double valore, const QString &maschera)
{
    return formattaConMaschera(maschera, valore);
}

QString nomeVisualizzato(const QString &ragsoc, const QString &cognome, const QString &nome)
{
    // Without a company name, surname and name are joined and trimmed, so a missing name leaves no
    // stray space.
    return ragsoc.isEmpty() ? (cognome + QLatin1Char(' ') + nome).trimmed() : ragsoc;
}

// An address's town line: postal code (none when 0), town and "(province)".
QString citta(const QString &cap, const QString &localita, const QString &prov)
{
    // E.g. cap "20100", town "Milano", prov "MI" give "20100 Milano (MI)". A cap of "0" or ""
    // gives "Milano (MI)". The trim removes the space after the parenthesis.
    QString c;
    if (!cap.isEmpty() && cap != QLatin1String("0"))
        c = cap + QLatin1Char(' ');
    c += localita;
    if (!prov.isEmpty())
        c += QStringLiteral(" (") + prov + QStringLiteral(") ");
    return c.trimmed();
}

QString indirizzo(const QString &via, const QString &civico)
{
    // E.g. "Via Roma" and "5" give "Via Roma, n. 5"; an empty civic number leaves the street
    // alone.
    return civico.isEmpty() ? via : via + QStringLiteral(", n. ") + civico;
}

// Installation tables, true for the listed codes and false elsewhere. kSenzaMarca drops the brand
// after the description, kQuantitaNetta takes tare off the quantity, and kSoloDescrizione prints
// the bare description.
const installazione::Tabella<bool> kSenzaMarca{{{{1005, 1009, 1012, 1016, 1029, 1031, 1053}, true}}, false};
const installazione::Tabella<bool> kQuantitaNetta{{{{1035, 1037, 1096}, true}}, false};
const installazione::Tabella<bool> kSoloDescrizione{{{{1004, 1037, 1046, 1061, 1999}, true}}, false};

bool differita(int tipo)
{
    // Types 5, 15 and 16 are the deferred ones. Their billed delivery notes are loaded, and their
    // transport entered with VAT prints as its taxable part.
    return tipo == 5 || tipo == 15 || tipo == 16;
}

} // namespace

// Turns an RTF note into HTML paragraphs. Blank, unreadable or empty notes give an empty string,
// which the line builders test to decide whether a note prints.
QString NOTA_IN_HTML(const QString &testo)
{
    if (testo.trimmed().isEmpty())
        return QString();
    const rtf::Lettura l = rtf::leggi(testo);
    if (!l.ok || l.nota.vuota())
        return QString();
    QString html;
    for (const rtf::Paragrafo &p : l.nota.paragrafi) {
        const char *allinea = p.allineamento == rtf::Allineamento::Centro   ? "center"
                              : p.allineamento == rtf::Allineamento::Destra ? "right"
                                                                            : "left";
        // Each paragraph becomes a margin-less <p> with its alignment, defaulting to left; list
        // paragraphs start with a bullet.
        html += QStringLiteral("<p style=\"margin:0\" align=\"%1\">").arg(QLatin1String(allinea));
        if (p.elenco)
            html += QStringLiteral("&bull; ");
        for (const rtf::Tratto &t : p.tratti) {
            // The text is escaped before any tags are added, so markup characters in the note
            // print as text. Line breaks inside a run become <br>.
            QString pezzo = t.testo.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            // Sizes are clamped to 6–14 points: a 20-point run prints at 14 and a 4-point one at
            // 6. A size of 0 or less keeps the sheet's own size.
            if (t.punti > 0)
                pezzo = QStringLiteral("<span style=\"font-size:%1pt\">%2</span>")
                            .arg(std::clamp(t.punti, 6, 14))
                            .arg(pezzo);
            // Bold wraps innermost, then italic, then underline, so a bold italic run becomes
            // <i><b>…</b></i>.
            if (t.grassetto)
                pezzo = QStringLiteral("<b>") + pezzo + QStringLiteral("</b>");
            if (t.corsivo)
                pezzo = QStringLiteral("<i>") + pezzo + QStringLiteral("</i>");
            if (t.sottolineato)
                pezzo = QStringLiteral("<u>") + pezzo + QStringLiteral("</u>");
            html += pezzo;
        }
        html += QStringLiteral("</p>");
    }
    return html;
}

QString RIGA_CREDITI(const QString &nome)
{
    // E.g. nome "FATTURA" gives "Mod. U_FATTURA." followed by VERSIONE_PROGRAMMA.
    return QStringLiteral("Mod. U_") + nome + QLatin1Char('.') + VERSIONE_PROGRAMMA;
}

// Returns a default header with trovata false when either the document or its account row is
// missing. Every other public function here checks that flag before reading documento or figure.
TestataFattura TESTATA_FATTURA(int documento, bool parcella)
{
    TestataFattura t;
    db::Database &db = archivio();
    // The document once, through the store, and its figures once: everything below is taken from
    // them, what they do not hold by its own reads keyed by their values.
    std::optional<documenti::Documento> letto = documenti::leggiDocumento(db, documento, false);
    if (!letto)
        return t;
    // Only deferred types load their delivery notes. The figures, RIGHE_FATTURA_DIFFERITA and
    // PIEDE_FATTURA_DIFFERITA all read them from the loaded document.
    if (differita(letto->testata.COD_TIPO))
        letto->bollette = documenti::leggiBollette(db, documento);
    // Reads one account row, left-joined with the document type and the payment term, so a missing
    // type or term still returns the account with null columns.
    Riga r(QStringList{QStringLiteral("TB_ANAGRAFICA.COD_TIPO AS TIPO_ANAGRAFICA"),
                       QStringLiteral("TB_ANAGRAFICA.PIVA"), QStringLiteral("TB_ANAGRAFICA.CF"),
                       QStringLiteral("TB_ANAGRAFICA.SDI_CODICEDESTINATARIO"),
                       QStringLiteral("TB_ANAGRAFICA.NOTA_DOCUMENTO"),
                       QStringLiteral("TB_TIPIDOC.DESCRIZONE"), QStringLiteral("TB_TIPIDOC.INFORMAZIONE"),
                       QStringLiteral("TB_PAGAMENTI.PAGA_DESCR")} +
               stampa::colonneAnagrafica(),
           QStringLiteral("FROM (TB_ANAGRAFICA LEFT JOIN TB_TIPIDOC ON TB_TIPIDOC.CODICE = ?) LEFT JOIN "
                          "TB_PAGAMENTI ON TB_PAGAMENTI.CODICE = ? WHERE TB_ANAGRAFICA.CODICE = ?"),
           {letto->testata.COD_TIPO, letto->testata.COD_PAGAMENTO, letto->testata.COD_ANAG});
    // No account row: trovata stays false, and neither figures nor document are stored.
    if (!r.next())
        return t;
    const documenti::CodiciIva codici(db);
    // The figures are computed from *letto before it is moved into the shared pointer below; the
    // order matters, because letto is empty afterwards.
    t.figure = std::make_shared<const documenti::FigureDocumento>(
        documenti::CALCOLA_FIGURE_DOCUMENTO(*letto, documenti::leggiContornoFigure(db, *letto), codici));
    t.documento = std::make_shared<const documenti::Documento>(std::move(*letto));
    const documenti::TestataDocumento &h = t.documento->testata;
    t.trovata = true;
    t.CODICE_DOC = h.CODICE;
    t.DTIPO = h.COD_TIPO;
    t.COD_ANAG = h.COD_ANAG;
    t.COD_DITTA = h.COD_DITTA;
    t.COD_PAGAMENTO = h.COD_PAGAMENTO;
    t.CODICE_IVA = h.CODICE_IVA;
    // Fee notes never print the standard text: a code of 0 skips the TB_TESTI_STANDARD read
    // further down.
    t.COD_TESTOSTANDARD = parcella ? 0 : h.COD_TESTOSTANDARD;
    t.SPT = h.SP_TRASPORTO;
    t.SP_TRASPORTO_IVA = h.SP_TRASPORTO_IVA;
    t.COD_IVA_SP_TRASPORTO = h.COD_IVA_SP_TRASPORTO;
    t.SP_INCASSO = h.SP_INCASSO;
    t.COD_IVA_SP_INCASSO = h.COD_IVA_SP_INCASSO;
    t.SP_VARIE = h.SP_VARIE;
    t.SP_VARIE_DESCR = h.SP_VARIE_DESCR.trimmed();
    t.SCONTO_INCONDIZIONATO = h.SCONTO_INCONDIZIONATO;
    t.SP_BOLLI = h.SP_BOLLI;
    t.FLAG_PA = h.FLAG_PA;
    t.RESA = h.RESA;
    t.FLAG_01 = h.FLAG_01;
    t.FLAG_01_VALORE = h.FLAG_01_VALORE;
    t.FLAG_02 = h.FLAG_02;
    t.FLAG_02_VALORE = h.FLAG_02_VALORE;
    t.tipoAnagrafica = r.t("TIPO_ANAGRAFICA");

    // Type 1 with INFORMAZIONE 1 and a type 3 marked RESA get fixed titles. Every other document
    // prints its type's description.
    if (t.DTIPO == 1 && r.i("INFORMAZIONE") == 1)
        t.TITOLO = QStringLiteral("Fattura Immediata/Accompagnatoria");
    else if (t.DTIPO == 3 && t.RESA)
        t.TITOLO = QStringLiteral("Resa");
    else
        t.TITOLO = r.t("DESCRIZONE");
    const QString numero = h.MOVIM_NUM.trimmed();
    const QDate data = h.MOVIM_DATA;
    // Without a number, both MDATA and NUMERO stay empty, so no date prints on its own.
    if (!numero.isEmpty()) {
        t.MDATA = data;
        documenti::FORMATTA_NUMERO_DOCUMENTO(numero, QString(), t.NUMERO, data);
    }
    // A payment term with no row prints "-".
    t.PAGAMENTO1 = r.v("PAGA_DESCR").isNull() ? QStringLiteral("-") : r.t("PAGA_DESCR");
    t.PAGAMENTO = h.PAGAMENTO.trimmed();
    t.PAGAMENTO2 = h.PAGATO ? QStringLiteral("   (PAGATO)") : QString();

    t.RAGSOC = r.t("RAGSOC");
    const QString ragsoc2 = r.t("RAGSOC2");
    // The second company name if set, else surname and name.
    t.NOMINATIVO = ragsoc2.isEmpty() ? (r.t("COGNOME") + QLatin1Char(' ') + r.t("NOME")).trimmed() : ragsoc2;
    t.FINDIRIZZO = indirizzo(r.t("FISC_VIA"), r.t("FISC_NCIV"));
    t.FCITTA = citta(r.t("CAP"), r.t("FISC_LOCALITA"), r.t("FISC_PROV"));
    t.PIVA = r.t("PIVA");
    t.CF = r.t("CF");
    // Skipped entirely on the SenzaContatti installations. Tel and Cell join with "   - " only
    // when both exist; either one alone prints without the separator.
    if (!variantiFoglioFattura().attiva(VarianteFoglioFattura::SenzaContatti)) {
        t.contatti = conPrefisso(QStringLiteral("Tel. "), r.t("TEL"));
        const QString cell = conPrefisso(QStringLiteral("Cell. "), r.t("CELLULARE"));
        if (!cell.isEmpty())
            t.contatti += (t.contatti.isEmpty() ? QString() : QStringLiteral("   - ")) + cell;
    }
    // The caption switches to the closing day on the GiornoChiusura installations; either way it
    // is followed by COD_INTERNO.
    t.rigaCodici = (variantiFoglioFattura().attiva(VarianteFoglioFattura::GiornoChiusura)
                        ? QStringLiteral(" Giorno di chiusura : ")
                        : QStringLiteral(" Cod. interno : ")) +
                   r.t("COD_INTERNO");
    // Only invoices, not fee notes, append the SDI recipient code in quotes after the codes.
    if (!parcella && !r.t("SDI_CODICEDESTINATARIO").isEmpty())
        t.rigaCodici +=
            QStringLiteral(", CODICE UNIVOCO : '") + r.t("SDI_CODICEDESTINATARIO") + QLatin1Char('\'');
    t.NOTA_DOCUMENTO = r.t("NOTA_DOCUMENTO");

    // Goods destination: a destination account, else the account's goods address.
    bool destinazioneStampata = false;
    const int destinazione = h.COD_DESTMERCE;
    // A destination account takes precedence. Its town line always carries the parentheses, even
    // with an empty province, unlike citta.
    if (destinazione != 0) {
        Riga d({QStringLiteral("RAGSOC"), QStringLiteral("RAGSOC2"), QStringLiteral("FISC_VIA"),
                QStringLiteral("FISC_NCIV"), QStringLiteral("CAP"), QStringLiteral("FISC_LOCALITA"),
                QStringLiteral("FISC_PROV")},
               QStringLiteral("FROM TB_ANAGRAFICA WHERE CODICE = ?"), {destinazione});
        if (d.next()) {
            destinazioneStampata = true;
            const QString via = d.t("FISC_NCIV").isEmpty()
                                    ? d.t("FISC_VIA")
                                    : d.t("FISC_VIA") + QStringLiteral(", ") + d.t("FISC_NCIV");
            t.destinazione = {d.t("RAGSOC"), d.t("RAGSOC2"), via,
                              d.t("CAP") + QLatin1Char(' ') + d.t("FISC_LOCALITA") + QStringLiteral(" (") +
                                  d.t("FISC_PROV") + QLatin1Char(')')};
        }
    }
    // Falls back to the account's own goods address when COD_DESTMERCE is 0 or names no account.
    if (!destinazioneStampata)
        t.destinazione = {r.t("MRAGSOC"), r.t("MRAGSOC2"), indirizzo(r.t("MERCE_VIA"), r.t("MERCE_NCIV")),
                          citta(r.t("MERCE_CAP"), r.t("MERCE_LOCALITA"), r.t("MERCE_PROV"))};
    // The addressee moves down on the DestinatarioSpostato installations, or whenever there is no
    // goods destination at all.
    t.spostaDestinatario = variantiFoglioFattura().attiva(VarianteFoglioFattura::DestinatarioSpostato) ||
                           (!destinazioneStampata && r.t("MRAGSOC").isEmpty());
    // Empty lines are removed so the destination block closes up.
    t.destinazione.removeAll(QString());

    // The latest electronic-invoice file.
    QString link;
    LEGGI_XML_COLLEGATO_DOCUMENTO(documento, link);
    // Only a document with a linked XML file gets the SDI identifier, reception date and file
    // name.
    if (!link.isEmpty()) {
        Riga s({QStringLiteral("IDENTIFICATIVOSDI"), QStringLiteral("DATAORARICEZIONE_SDI")},
               QStringLiteral("FROM TB_DOCUMENTI_COLLEGATI WHERE COD_DOCUMENTO = ? AND LINK_DOCUMENTO = ?"),
               {documento, link});
        if (s.next()) {
            t.sdiIdentificativo = s.t("IDENTIFICATIVOSDI");
            if (!s.v("DATAORARICEZIONE_SDI").isNull())
                t.sdiData = giorno(s.v("DATAORARICEZIONE_SDI").toDate());
        }
        QString nome = link;
        // Backslashes become slashes, so the file name is what follows the last separator of
        // either style. A link with no separator stays whole, because lastIndexOf gives -1 and mid
        // starts at 0.
        nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
        t.sdiFile = nome.mid(nome.lastIndexOf(QLatin1Char('/')) + 1);
    }

    // Zero parcels or weight print blank rather than "0".
    const auto numeroTesto = [](double v) { return v == 0 ? QString() : semplice(v); };
    t.N_COLLI = numeroTesto(h.N_COLLI);
    t.PESO = numeroTesto(h.PESO);
    t.ASPETTO = h.ASPETTO.trimmed();
    t.CAUS_TRASP = h.CAUS_TRASP.trimmed();
    t.PORTO = h.PORTO.trimmed();
    const int vettore = h.COD_VETTORE;
    // Only invoices print a carrier, and only for codes of 1 or more; the name and "Tel." print
    // when the account exists.
    if (vettore >= 1 && !parcella) {
        Riga v({QStringLiteral("RAGSOC"), QStringLiteral("COGNOME"), QStringLiteral("NOME"),
                QStringLiteral("TEL")},
               QStringLiteral("FROM TB_ANAGRAFICA WHERE CODICE = ?"), {vettore});
        if (v.next())
            t.vettore = nomeVisualizzato(v.t("RAGSOC"), v.t("COGNOME"), v.t("NOME")) +
                        conPrefisso(QStringLiteral(" Tel. "), v.t("TEL"));
    }
    if (t.COD_TESTOSTANDARD > 0)
        t.testoStandard =
            bound::scalar(archivio(), QStringLiteral("SELECT TESTO FROM TB_TESTI_STANDARD WHERE CODICE = ?"),
                          {t.COD_TESTOSTANDARD})
                .toString();
    t.zupcodDitta = bound::scalar(archivio(), QStringLiteral("SELECT ZUPCOD FROM TB_DITTA WHERE CODICE = ?"),
                                  {t.COD_DITTA})
                        .toInt();

    // The currency: the first line's, or the document's own.
    const QVector<documenti::RigaDocumento> &righe = t.documento->righe;
    // The first line by ORDINE_1 then ORDINE_2, whatever print order righeInStampa later uses.
    const auto prima = std::min_element(righe.cbegin(), righe.cend(), [](const auto &x, const auto &y) {
        return std::pair(x.ORDINE_1, x.ORDINE_2) < std::pair(y.ORDINE_1, y.ORDINE_2);
    });
    // With no lines the currency is 0. An invoice's own COD_VALUTA overrides the line's; a fee
    // note always keeps the line's.
    int valuta = prima == righe.cend() ? 0 : prima->COD_MONETA;
    if (!parcella && h.COD_VALUTA != 0)
        valuta = h.COD_VALUTA;
    // Currency 2 prints whole amounts and any other two decimals. TESTATA_FATTURA_DIFFERITA then
    // resets this mask by document date.
    t.maschera = valuta == 2 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00");
    return t;
}

namespace
{

// The line as CALCOLA_IMPORTO_RIGA takes it, at its own code or the document's.
RECORD_CALCOLO_RIGA calcoloRiga(const documenti::RigaDocumento &m, const TestataFattura &t,
                                const documenti::CodiciIva &codici, bool documentoIva)
{
    // Copies price, three discounts, quantities, VAT, currency and gift flag into the record
    // CALCOLA_IMPORTO_RIGA takes. The caller adds SC4 when needed.
    RECORD_CALCOLO_RIGA c;
    c.PREZZO = m.PREZZO;
    c.SC1 = m.SC1;
    c.SC2 = m.SC2;
    c.SC3 = m.SC3;
    c.SC1_LORDO = m.SC1_LORDO;
    c.QTA = m.QTA;
    // On the kQuantitaNetta installations the quantity excludes tare: QTA 10, CAUZIONE 1, QTA_TARA
    // 2 gives 8.
    if (kQuantitaNetta.valore())
        c.QTA = m.QTA - m.CAUZIONE * m.QTA_TARA;
    c.QTA_VENDITA = m.QTA_VENDITA;
    c.QTA_RIMASTA = m.QTA_RIMASTA;
    // With documentoIva, a document VAT code of 1 or more replaces the line's code and rate. Only
    // PIEDE_FATTURA_DIFFERITA passes true, so printed line amounts use each line's own code.
    if (documentoIva && t.CODICE_IVA >= 1) {
        c.CODICE_IVA = t.CODICE_IVA;
        c.IVA = codici.codice(t.CODICE_IVA).VALORE;
    } else {
        c.CODICE_IVA = m.CODICE_IVA;
        c.IVA = m.IVA;
    }
    c.IVA_INCLUSA = m.IVAINCLUSA;
    c.COD_MONETA = m.COD_MONETA;
    c.OMAGGIO = m.OMAGGIO;
    return c;
}

// What a printed line shows of its article: not held by the line.
struct ArticoloFattura {
    int marca = 0;
    QString linea, marcaDescrizione, codiceBarre, codiceInterno, isbn, unitaVendita;
    QVariant codiceIva; // null: no article, or none set
    // Decimals of the article's sale unit; a negative value is taken as 0 where used.
    int decimaliUnita = 0;
};

// The articles of the lines, a few hundred codes a statement.
QHash<int, ArticoloFattura> articoliFattura(const QVector<const documenti::RigaDocumento *> &righe)
{
    // Codes are gathered as the lines come, duplicates and free lines included, and read with
    // their brand and unit columns.
    QList<int> codici;
    for (const documenti::RigaDocumento *m : righe)
        codici << m->COD_ARTICOLO;
    QHash<int, ArticoloFattura> articoli;
    righePerCodici(
        codici,
        QStringList{QStringLiteral("TB_ARTICOLO.CODICE"), QStringLiteral("TB_ARTICOLO.LINEA"),
                    QStringLiteral("TB_ARTICOLO.MARCA"), QStringLiteral("TB_ARTICOLO.CODBAR_UNITARIO"),
                    QStringLiteral("TB_ARTICOLO.COD_INTERNO"), QStringLiteral("TB_ARTICOLO.L_ISBN"),
                    QStringLiteral("TB_ARTICOLO.COD_IVA AS ART_IVA")} +
            colonneMarcaEUnita(),
        daArticoliConMarcaEUnita(), [&](const Riga &a) {
            ArticoloFattura f;
            f.marca = a.i("MARCA");
            f.linea = a.t("LINEA");
            f.marcaDescrizione = a.t("MARCA_DESCR");
            f.codiceBarre = a.t("CODBAR_UNITARIO");
            f.codiceInterno = a.t("COD_INTERNO");
            f.isbn = a.t("L_ISBN");
            f.unitaVendita = a.t("UM_VENDITA");
            f.codiceIva = a.v("ART_IVA");
            f.decimaliUnita = a.i("UM_DECIMALI");
            // Keyed by article code. An article with no row gets no entry, and articoli.value then
            // yields a default ArticoloFattura with empty texts, 0 decimals and a null VAT code.
            articoli.insert(a.i("CODICE"), f);
        });
    return articoli;
}

bool escludiLibere(bool parcella)
{
    // Fee notes and invoices have separate installation lists for skipping free lines.
    return parcella ? variantiFoglioFattura().attiva(VarianteFoglioFattura::ParcellaSenzaLibere)
                    : variantiFoglioFattura().attiva(VarianteFoglioFattura::SenzaRigheLibere);
}

// Lines in order of position first, then of group (else of group first).
bool perPosizione(bool parcella)
{
    if (!parcella && variantiFoglioFattura().attiva(VarianteFoglioFattura::OrdineRighe2))
        return true;
    return false;
}

// The lines of the document in print order: by ORDINE_1 then ORDINE_2 (1999: the other way round),
// without free-text and "-1" lines where the installation leaves them out.
QVector<const documenti::RigaDocumento *> righeInStampa(const documenti::Documento &d, bool parcella)
{
    // Both choices are made once for the whole document rather than per line.
    const bool senzaLibere = escludiLibere(parcella);
    const bool posizione = perPosizione(parcella);
    QVector<const documenti::RigaDocumento *> righe;
    // A free line is article 99999 or quantity -1. Both kinds are dropped only when the
    // installation skips free lines.
    for (const documenti::RigaDocumento &m : d.righe)
        if (!senzaLibere || (m.COD_ARTICOLO != 99999 && m.QTA != -1))
            righe.append(&m);
    // The sort is stable, so lines with equal keys keep their stored order. E.g. lines (ORDINE_1,
    // ORDINE_2) = (1,2), (2,1), (1,1) print as (1,1), (1,2), (2,1), or with posizione as (1,1),
    // (2,1), (1,2).
    std::stable_sort(righe.begin(), righe.end(), [posizione](const auto *x, const auto *y) {
        return posizione ? std::pair(x->ORDINE_2, x->ORDINE_1) < std::pair(y->ORDINE_2, y->ORDINE_1)
                         : std::pair(x->ORDINE_1, x->ORDINE_2) < std::pair(y->ORDINE_1, y->ORDINE_2);
    });
    return righe;
}

} // namespace

namespace
{

// The printed lines of one document, appended.
void righeDocumento(const QVector<const documenti::RigaDocumento *> &elenco, const TestataFattura &t,
                    bool parcella, const documenti::CodiciIva &codici, QVector<RigaFattura> &righe)
{
    const bool notaInAlto = variantiFoglioFattura().attiva(VarianteFoglioFattura::NotaInAlto);
    // The articles of all lines are read in one lookup before the loop, not once per line.
    const QHash<int, ArticoloFattura> articoli = articoliFattura(elenco);
    for (const documenti::RigaDocumento *m : elenco) {
        RigaFattura f;
        const int articolo = m->COD_ARTICOLO;
        const bool libera = articolo == 99999;
        const ArticoloFattura a = articoli.value(articolo);
        // Passes documentoIva as false, so each printed line is priced at its own VAT code.
        RECORD_CALCOLO_RIGA c = calcoloRiga(*m, t, codici, false);
        double netto = 0;
        // importo is the line amount. netto comes back from the call and is multiplied by the
        // quantity below for VAT-inclusive lines.
        const double importo = CALCOLA_IMPORTO_RIGA(c, netto);
        f.quantita = c.QTA;

        // The first matching rule sets the description: bare, with product line, with lot, with
        // brand, else bare. E.g. with the brand rule, "Atlante" of brand "X" prints "Atlante (X)";
        // with the lot rule, lot "7" adds " - L. 7".
        const QString descr = m->DESCRIZIONE.trimmed();
        // Description by installation.
        if (kSoloDescrizione.valore() &&
            (!parcella || variantiFoglioFattura().attiva(VarianteFoglioFattura::ParcellaSoloDescrizione)))
            f.DDESCRIZIONE = descr;
        else if (variantiFoglioFattura().attiva(VarianteFoglioFattura::DescrizioneConLinea))
            f.DDESCRIZIONE =
                descr.isEmpty() || a.linea.isEmpty() ? descr : descr + QStringLiteral(", ") + a.linea;
        else if (variantiFoglioFattura().attiva(VarianteFoglioFattura::DescrizioneConLotto))
            f.DDESCRIZIONE =
                conPrefisso(QString(), descr) + conPrefisso(QStringLiteral(" - L. "), m->LOTTO.trimmed());
        else if (!parcella && a.marca > 0 && !kSenzaMarca.valore())
            f.DDESCRIZIONE = descr + QStringLiteral(" (") + a.marcaDescrizione + QLatin1Char(')');
        else
            f.DDESCRIZIONE = descr;
        f.colonne = !(variantiFoglioFattura().attiva(VarianteFoglioFattura::CopyrightSenzaColonne) &&
                      descr.contains(QChar(0x00A9)));

        // Code column.
        const QString &interno = a.codiceInterno;
        const QString &barre = a.codiceBarre;
        // With CodiceInternoCinqueCifre, internal code "42" prints "00042", or the barcode when
        // there is no internal code. With CodiceIsbn, a non-customer (type not "C") gets the
        // internal code or "978" + ISBN, and a customer the ISBN or the internal code. Otherwise
        // the internal code, else the barcode.
        if (variantiFoglioFattura().attiva(VarianteFoglioFattura::CodiceInternoCinqueCifre))
            f.StCodice = interno.isEmpty() ? barre : interno.rightJustified(5, QLatin1Char('0'));
        else if (variantiFoglioFattura().attiva(VarianteFoglioFattura::CodiceIsbn))
            f.StCodice = t.tipoAnagrafica != QLatin1String("C")
                             ? (interno.isEmpty() ? QStringLiteral("978") + a.isbn : interno)
                             : (a.isbn.isEmpty() ? interno : a.isbn);
        else
            f.StCodice = interno.isEmpty() ? barre : interno;

        // Discounts, quantity, unit, price, VAT and amount.
        QStringList sconti;
        // Every non-zero discount, negative ones included, joined with " - ": 10, 5, 0 give "10 -
        // 5".
        for (const double sc : {m->SC1, m->SC2, m->SC3})
            if (sc != 0)
                sconti << formattaConMaschera(QStringLiteral("#,##0.##"), sc);
        f.StSconto = sconti.join(QStringLiteral(" - "));
        // Free lines show the quantity with two decimals; articles use their unit's decimals, at
        // least 0.
        const int decimali = libera ? 2 : std::max(0, a.decimaliUnita);
        FORMATTA_IMPORTO(decimali, c.QTA, f.DQTA);
        // A free line with quantity 0 prints no unit. Otherwise the article's sale unit wins over
        // the line's PEZZO.
        if (c.QTA != 0 || !libera)
            f.s_unita = a.unitaVendita.isEmpty() ? m->PEZZO.trimmed() : a.unitaVendita;
        const double prezzo = m->PREZZO;
        if (prezzo != 0) {
            // With the two-decimal mask the price uses the settings' CIFRE_DECIMALI; with the
            // whole-number mask it uses that mask. A price of 0 prints blank.
            if (t.maschera == QLatin1String("#,##0.00"))
                FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, prezzo, f.DPREZZOUNITARIO);
            else
                f.DPREZZOUNITARIO = formattaConMaschera(t.maschera, prezzo);
        }
        // The line's VAT code comes first, then the article's for non-free lines; with neither,
        // the VAT column stays blank.
        const int codiceRiga = m->CODICE_IVA;
        if (codiceRiga >= 1)
            f.DDESCR_IVA = codici.codice(codiceRiga).DESCRIZIONE;
        else if (!libera && !a.codiceIva.isNull())
            f.DDESCR_IVA = codici.codice(a.codiceIva.toInt()).DESCRIZIONE;
        // VAT-inclusive lines print quantity times net unit price. A zero amount prints
        // "(OMAGGIO)" for gifts and blank otherwise.
        if (importo != 0)
            f.DTOTIMPORIGA = inMaschera(c.IVA_INCLUSA ? c.QTA * netto : importo, t.maschera);
        else if (c.OMAGGIO)
            f.DTOTIMPORIGA = QStringLiteral("(OMAGGIO)");
        f.nota = NOTA_IN_HTML(m->NOTA);
        // A line without description prints its note at the top of its row; without a note or an
        // amount either it prints nothing.
        if (notaInAlto && f.DDESCRIZIONE.trimmed().isEmpty()) {
            f.notaInAlto = true;
            f.stampata = !f.nota.isEmpty() || !f.DTOTIMPORIGA.isEmpty();
        }
        righe.append(f);
    }
}

// The article codes a deferred invoice prints; elsewhere the code column stays empty.
const installazione::Tabella<bool> kCodiceInternoDifferita{
    {{{1012, 1014, 1016, 1029, 1031, 1053, 1068, 1070, 1999}, true}}, false};

// The printed lines of one billed delivery note, appended.
void righeDifferita(const documenti::Documento &bolla, const TestataFattura &t,
                    const documenti::CodiciIva &codici, const QHash<int, ArticoloFattura> &articoli,
                    const QHash<QString, int> &decimaliUnita, QVector<RigaFattura> &righe,
                    const QString &gruppo, const QString &riferimento)
{
    const bool notaInAlto = variantiFoglioFattura().attiva(VarianteFoglioFattura::NotaInAlto);
    // Discounts print with two decimals on the ScontoDueDecimali installations, else with none.
    const QString maskSconto = variantiFoglioFattura().attiva(VarianteFoglioFattura::ScontoDueDecimali)
                                   ? QStringLiteral("###0.00")
                                   : QStringLiteral("###0");
    // A document VAT code prints on every positive-quantity line in place of the line's own code.
    const QString ivaDocumento = t.CODICE_IVA > 0 ? codici.codice(t.CODICE_IVA).DESCRIZIONE : QString();
    for (const documenti::RigaDocumento &m : bolla.righe) {
        RigaFattura f;
        const ArticoloFattura a = articoli.value(m.COD_ARTICOLO);
        // Lines here are taken as stored, with no skipping of free lines and no reordering; only
        // the notes' order from bolletteInOrdine applies.
        RECORD_CALCOLO_RIGA c = calcoloRiga(m, t, codici, false);
        double netto = 0;
        const double importo = CALCOLA_IMPORTO_RIGA(c, netto);
        f.quantita = c.QTA;
        f.DDESCRIZIONE = m.DESCRIZIONE.trimmed();
        // The code column is filled only on the kCodiceInternoDifferita installations and never
        // for free lines.
        if (m.COD_ARTICOLO != 99999 && kCodiceInternoDifferita.valore())
            f.StCodice = a.codiceInterno;

        QStringList sconti;
        // Only positive discounts print here, with the mask chosen above.
        for (const double sc : {m.SC1, m.SC2, m.SC3})
            if (sc > 0)
                sconti << formattaConMaschera(maskSconto, sc);
        f.StSconto = sconti.join(QStringLiteral(" - "));
        // A discounted line also shows "= " and its net unit price after the discounts.
        if (!sconti.isEmpty())
            f.StParziale = QStringLiteral("= ") + inMaschera(netto, t.maschera);
        if (m.PREZZO != 0)
            FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, m.PREZZO, f.DPREZZOUNITARIO);

        const double qta = m.QTA;
        // A line with zero or negative quantity prints no VAT, unit or quantity.
        if (qta > 0) {
            if (!ivaDocumento.isEmpty())
                f.DDESCR_IVA = ivaDocumento;
            else if (m.CODICE_IVA != 0)
                f.DDESCR_IVA = codici.codice(m.CODICE_IVA).DESCRIZIONE;
            // The line's own unit and its decimals, else the article's sale unit.
            const QString pezzo = m.PEZZO.trimmed();
            const int decimaliArticolo = std::max(0, a.decimaliUnita);
            int decimali = decimaliArticolo;
            if (!pezzo.isEmpty()) {
                f.s_unita = pezzo;
                // A unit found in TB_UNITAMISURA with 1 or more decimals uses that count; a
                // missing unit or 0 falls back to the article's. E.g. a unit with 3 decimals
                // prints 2.5 with three.
                const int tabella = decimaliUnita.value(pezzo, 0);
                decimali = tabella < 1 ? decimaliArticolo : tabella;
            } else {
                f.s_unita = a.unitaVendita;
            }
            FORMATTA_IMPORTO(decimali, qta, f.DQTA);
        }
        if (importo != 0)
            f.DTOTIMPORIGA = inMaschera(importo, t.maschera);
        else if (c.OMAGGIO)
            f.DTOTIMPORIGA = QStringLiteral("[OMAGGIO]");

        f.nota = NOTA_IN_HTML(m.NOTA);
        // Here only the note decides whether a line without description prints; the amount is not
        // counted, unlike righeDocumento.
        if (notaInAlto && f.DDESCRIZIONE.isEmpty()) {
            f.notaInAlto = true;
            f.stampata = !f.nota.isEmpty();
        }
        // Every line carries its delivery note's title and reference, so the sheet can head each
        // note's block.
        f.gruppo = gruppo;
        f.riferimento = riferimento;
        righe.append(f);
    }
}

// The delivery documents a deferred invoice bills, in print order.
struct DdtFatturato {
    // Points into the invoice's loaded bollette and is valid while the header's shared document
    // lives.
    const documenti::Documento *bolla = nullptr;
    QString titolo;      // short code, number and date
    QString riferimento; // goods destination and order references
};

// The delivery documents (types 22, 31, 6, 3, 2) among those the invoice bills, in code order.
std::vector<const documenti::Documento *> bolletteStampate(const documenti::Documento &fattura)
{
    // Keeps only the listed types from bolletteInOrdine, in the order that function returns them.
    std::vector<const documenti::Documento *> bollette = documenti::bolletteInOrdine(fattura);
    std::erase_if(bollette, [](const documenti::Documento *b) {
        const int tipo = b->testata.COD_TIPO;
        return tipo != 22 && tipo != 31 && tipo != 6 && tipo != 3 && tipo != 2;
    });
    return bollette;
}

QVector<DdtFatturato> ddtFatturati(const documenti::Documento &fattura)
{
    QVector<DdtFatturato> elenco;
    const std::vector<const documenti::Documento *> bollette = bolletteStampate(fattura);
    // With no notes, returns before reading the type and link tables.
    if (bollette.empty())
        return elenco;
    QHash<int, QString> sigle;
    {
        // The short codes of all document types, read once for every title.
        Riga r({QStringLiteral("CODICE"), QStringLiteral("COD_SINT")}, QStringLiteral("FROM TB_TIPIDOC"), {});
        while (r.next())
            sigle.insert(r.i("CODICE"), r.t("COD_SINT"));
    }
    QHash<int, int> stati; // the link's state by delivery note
    {
        Riga r({QStringLiteral("COD_DOCDDT"), QStringLiteral("STATO")},
               QStringLiteral("FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ?"), {fattura.codice()});
        while (r.next())
            stati.insert(r.i("COD_DOCDDT"), r.i("STATO"));
    }
    for (const documenti::Documento *b : bollette) {
        const documenti::TestataDocumento &h = b->testata;
        DdtFatturato d;
        d.bolla = b;
        const QString suffisso = h.MOVIM_NUM_SUFFISSO.trimmed();
        // E.g. short code "DDT", number "12" and suffix "A" give "DDT n° 12/A del " plus the date.
        // An empty suffix drops the "/".
        d.titolo = sigle.value(h.COD_TIPO) + QStringLiteral(" n° ") + h.MOVIM_NUM.trimmed() +
                   (suffisso.isEmpty() ? QString() : QLatin1Char('/') + suffisso) + QStringLiteral(" del ") +
                   giorno(h.MOVIM_DATA);
        // A destination account adds "Consegnata :" and its name, town and province. The name is
        // company names joined, else surname and name.
        if (const int dest = h.COD_DESTMERCE; dest > 0) {
            Riga a({QStringLiteral("RAGSOC"), QStringLiteral("RAGSOC2"), QStringLiteral("COGNOME"),
                    QStringLiteral("NOME"), QStringLiteral("FISC_LOCALITA"), QStringLiteral("FISC_PROV")},
                   QStringLiteral("FROM TB_ANAGRAFICA WHERE CODICE = ?"), {dest});
            if (a.next()) {
                const QString nome = a.t("RAGSOC").isEmpty()
                                         ? nomeVisualizzato(QString(), a.t("COGNOME"), a.t("NOME"))
                                         : (a.t("RAGSOC") + QLatin1Char(' ') + a.t("RAGSOC2")).trimmed();
                d.riferimento = QStringLiteral("Consegnata :") + nome + QStringLiteral(", ") +
                                a.t("FISC_LOCALITA") + QStringLiteral(" (") + a.t("FISC_PROV") +
                                QLatin1Char(')');
            }
        }
        // Only notes whose link is in state 1 get the reference to the order they came from; a
        // missing link reads as 0.
        if (stati.value(b->codice()) == 1) {
            // The order the note's lines came from: the first line that names one.
            const auto origine = std::find_if(b->righe.cbegin(), b->righe.cend(),
                                              [](const auto &m) { return m.COD_DOCUMENTO_PROV > 0; });
            // If no line names a source order, no order reference is added.
            if (origine != b->righe.cend()) {
                Riga o({QStringLiteral("TB_TIPIDOC.DESCRIZONE"), QStringLiteral("TB_DOCUMENTI.MOVIM_NUM"),
                        QStringLiteral("TB_DOCUMENTI.MOVIM_DATA")},
                       QStringLiteral("FROM TB_DOCUMENTI LEFT JOIN TB_TIPIDOC ON TB_TIPIDOC.CODICE = "
                                      "TB_DOCUMENTI.COD_TIPO WHERE TB_DOCUMENTI.CODICE = ?"),
                       {origine->COD_DOCUMENTO_PROV});
                // Joined to the destination with " - " when both exist, and followed by the origin
                // line's delivery date.
                if (o.next())
                    d.riferimento += (d.riferimento.isEmpty() ? QString() : QStringLiteral(" - ")) +
                                     QStringLiteral("Rif. Vs. ") + o.t("DESCRIZONE") +
                                     QStringLiteral(" n° ") + o.t("MOVIM_NUM") + QStringLiteral(" del ") +
                                     giorno(o.v("MOVIM_DATA").toDate()) + QStringLiteral(", consegna il ") +
                                     giorno(origine->DATA_CONSEGNA);
            }
        }
        elenco.append(d);
    }
    return elenco;
}

} // namespace

// The document argument is not used; everything comes from t, which must be a found header with
// its document loaded.
QVector<RigaFattura> RIGHE_FATTURA(int /*documento*/, const TestataFattura &t, bool parcella)
{
    QVector<RigaFattura> righe;
    if (!t.trovata || !t.documento)
        return righe;
    const documenti::CodiciIva codici(archivio());
    righeDocumento(righeInStampa(*t.documento, parcella), t, parcella, codici, righe);
    return righe;
}

QVector<RigaFattura> RIGHE_FATTURA_DIFFERITA(int /*fattura*/, const TestataFattura &t)
{
    QVector<RigaFattura> righe;
    if (!t.trovata || !t.documento)
        return righe;
    const documenti::CodiciIva codici(archivio());
    QHash<QString, int> decimaliUnita;
    // Unit names are trimmed when used as keys, to match the trimmed PEZZO that righeDifferita
    // looks up.
    Riga u({QStringLiteral("UNITA_MISURA"), QStringLiteral("NUM_DECIMALI")},
           QStringLiteral("FROM TB_UNITAMISURA"), {});
    while (u.next())
        decimaliUnita.insert(u.t("UNITA_MISURA").trimmed(), u.i("NUM_DECIMALI"));
    const QVector<DdtFatturato> bollette = ddtFatturati(*t.documento);
    QVector<const documenti::RigaDocumento *> tutte;
    for (const DdtFatturato &d : bollette)
        for (const documenti::RigaDocumento &m : d.bolla->righe)
            tutte.append(&m);
    // One article lookup covers the lines of every billed note, not one per note.
    const QHash<int, ArticoloFattura> articoli = articoliFattura(tutte);
    for (const DdtFatturato &d : bollette)
        righeDifferita(*d.bolla, t, codici, articoli, decimaliUnita, righe, d.titolo, d.riferimento);
    return righe;
}

// Keeps only summary rows with a non-zero taxable or tax, each with its VAT code record. The
// parcella argument is not used.
ElencoDettIva DETTAGLIO_IVA_FATTURA(const TestataFattura &t, bool /*parcella*/)
{
    ElencoDettIva elenco;
    if (!t.trovata || !t.figure)
        return elenco;
    // The rows of the document's VAT summary, as the card and the electronic invoice hold them (a fee
    // note's with its general expenses and contribution).
    for (const RIEPILOGO_IVA &r : t.figure->riepilogo)
        if (r.IMPONIBILE != 0 || r.IMPOSTA != 0)
            elenco.append({r.IMPOSTA, r.IMPONIBILE, r.IVA});
    return elenco;
}

namespace
{

// The due dates of the card as the two footer lines.
void scadenze(int scheda, bool parcella, QString &riga1, QString &riga2)
{
    // Each due date as read: date, amount and paid state.
    struct Scadenza {
        QDate data;
        double importo;
        bool pagato;
    };
    QVector<Scadenza> elenco;
    Riga r({QStringLiteral("DM_SCADENZA"), QStringLiteral("IMPORTO"), QStringLiteral("STATO")},
           QStringLiteral("FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE"), {scheda});
    while (r.next())
        elenco.append({r.v("DM_SCADENZA").toDate(), r.n("IMPORTO"), r.b("STATO")});
    const QString maschera = FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI;
    // A paid due date reads " Pagato". An unpaid one gets a blank to fill in, except on invoices
    // of the ScadenzaSenzaLinea installations, which get nothing; fee notes always get the blank.
    const auto stato = [parcella](const Scadenza &s) {
        if (s.pagato)
            return QStringLiteral(" Pagato");
        return !parcella && variantiFoglioFattura().attiva(VarianteFoglioFattura::ScadenzaSenzaLinea)
                   ? QString()
                   : QStringLiteral(" ______ ");
    };
    const auto voce = [&](const Scadenza &s, bool parentesi) {
        const QString base =
            giorno(s.data) + QStringLiteral(" : ") + formattaConMaschera(maschera, s.importo);
        // On the EuroDopoScadenze installations, three or more due dates print with a trailing
        // euro sign and without state or parentheses.
        if (variantiFoglioFattura().attiva(VarianteFoglioFattura::EuroDopoScadenze) && elenco.size() >= 3)
            return base + QStringLiteral(" € ");
        const QString testo = base + QStringLiteral(" €") + stato(s);
        return parentesi ? QLatin1Char('(') + testo + QLatin1Char(')') : testo;
    };
    if (elenco.isEmpty())
        return;
    if (elenco.size() <= 2) {
        riga1 = voce(elenco.at(0), parcella);
        if (elenco.size() == 2)
            riga2 = voce(elenco.at(1), true);
        return;
    }
    QStringList prima, seconda;
    for (int i = 0; i < elenco.size(); ++i)
        (i < 2 ? prima : seconda) << voce(elenco.at(i), true);
    riga1 = prima.join(QStringLiteral("; "));
    riga2 = seconda.join(QStringLiteral("; "));
}

// The bank lines of the card: the presentation bank, or the customer's bank of the first due date
// for a bank-receipt term.
void banca(int scheda, int pagamento, int bancaPresentazione, int ditta, PiedeFattura &p)
{
    // The payment term's RIBA flag decides which bank prints.
    const bool riba =
        bound::scalar(archivio(), QStringLiteral("SELECT RIBA FROM TB_PAGAMENTI WHERE CODICE = ?"),
                      {pagamento})
            .toBool();
    const QStringList colonne{QStringLiteral("TB_BANCHE.BANCA"),     QStringLiteral("TB_BANCHE.SPORTELLO"),
                              QStringLiteral("TB_BANCHE.INDIRIZZO"), QStringLiteral("TB_BANCHE.LOCALITA"),
                              QStringLiteral("TB_BANCHE.PR"),        QStringLiteral("TB_BANCHE.ABI"),
                              QStringLiteral("TB_BANCHE.CAB")};
    // For a non-RIBA term with a presentation bank set, the company's bank prints its name and
    // branch, address and IBAN, and bancheDitta is set to false. With neither condition, p.banca
    // is left as it was.
    if (!riba && bancaPresentazione > 0) {
        Riga b(colonne + QStringList{QStringLiteral("TB_DITTA_BANCA.IBAN")},
               QStringLiteral(
                   "FROM TB_DITTA_BANCA INNER JOIN TB_BANCHE ON TB_BANCHE.CODICE = TB_DITTA_BANCA.COD_BANCA "
                   "WHERE TB_DITTA_BANCA.COD_BANCA = ? AND TB_DITTA_BANCA.COD_DITTA = ?"),
               {bancaPresentazione, ditta});
        if (!b.next())
            return;
        const QString nome = b.t("BANCA"), sportello = b.t("SPORTELLO");
        QString riga1;
        // A bank name containing "__" prints the branch alone.
        if (nome.contains(QLatin1String("__")))
            riga1 = sportello;
        else
            riga1 = sportello.isEmpty() ? nome : nome + QStringLiteral(" - ") + sportello;
        QString riga2 = b.t("INDIRIZZO");
        if (!b.t("LOCALITA").isEmpty())
            riga2 += (riga2.isEmpty() ? QString() : QStringLiteral(" ")) + b.t("LOCALITA");
        if (!b.t("PR").isEmpty())
            riga2 += QStringLiteral(" (") + b.t("PR") + QLatin1Char(')');
        p.banca = QStringList{riga1, riga2.trimmed(), QStringLiteral("IBAN : ") + b.t("IBAN")};
        p.bancheDitta = false;
    } else if (riba) {
        // For RIBA, the bank of the first due date by ORDINE prints with ABI and CAB. No due date
        // with a bank leaves p.banca untouched.
        Riga b(
            colonne,
            QStringLiteral(
                "FROM TB_SCADENZIARIO INNER JOIN TB_BANCHE ON TB_BANCHE.CODICE = TB_SCADENZIARIO.COD_BANCA "
                "WHERE TB_SCADENZIARIO.COD_DOCUMENTO = ? ORDER BY TB_SCADENZIARIO.ORDINE"),
            {scheda});
        if (!b.next())
            return;
        p.banca =
            QStringList{b.t("BANCA") + QStringLiteral(" - ") + b.t("SPORTELLO"),
                        b.t("INDIRIZZO") + QLatin1Char(' ') + b.t("LOCALITA") + QStringLiteral(" (") +
                            b.t("PR") + QLatin1Char(')'),
                        QStringLiteral("ABI : ") + b.t("ABI") + QStringLiteral(";  CAB : ") + b.t("CAB")};
    }
}

} // namespace

// Builds the footer from a found header: withholding, bank and due dates from the document's first
// account card, then stamp duty, costs, the VAT rows and the totals. Fee notes also get fees,
// general expenses and contribution.
PiedeFattura PIEDE_FATTURA(const TestataFattura &t, bool parcella)
{
    PiedeFattura p;
    if (!t.trovata)
        return p;
    const QString &m = t.maschera;
    const QString formato = FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI;
    const documenti::CodiciIva codici(archivio());

    // The account card: withholding, bank and due dates.
    double ritenuta = 0;
    // Cards are ordered by CODICE and only the first is read; no card leaves bank, due dates and
    // withholding empty.
    Riga s({QStringLiteral("CODICE"), QStringLiteral("RA_PERC"), QStringLiteral("RA_IMPORTO"),
            QStringLiteral("COD_PAGAMENTO"), QStringLiteral("COD_BANCA_PRESENTAZIONE"),
            QStringLiteral("COD_DITTA")},
           QStringLiteral("FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ? ORDER BY CODICE"), {t.CODICE_DOC});
    const bool scheda = s.next();
    // Fee notes show the "RA :" caption even without a card.
    if (parcella)
        p.ritenuta = QStringLiteral("RA :");
    if (scheda) {
        const QString perc = semplice(s.n("RA_PERC"));
        if (parcella) {
            ritenuta = s.n("RA_IMPORTO");
            p.ritenuta = QStringLiteral("A dedurre ritenuta d'acconto del ") + perc +
                         QStringLiteral("% :  ") + formattaConMaschera(formato, ritenuta);
        } else if (variantiFoglioFattura().attiva(VarianteFoglioFattura::RitenutaSuFattura)) {
            // Invoices subtract withholding only on the RitenutaSuFattura installations; elsewhere
            // ritenuta stays 0.
            ritenuta = s.n("RA_IMPORTO");
            p.ritenuta = QStringLiteral("R.A. del ") + perc + QStringLiteral("% : -") + semplice(ritenuta);
        }
        banca(s.i("CODICE"), s.i("COD_PAGAMENTO"), s.i("COD_BANCA_PRESENTAZIONE"), s.i("COD_DITTA"), p);
        scadenze(s.i("CODICE"), parcella, p.scadenza1, p.scadenza2);
    }
    // Stamp duty prints on invoices with SP_BOLLI above 0, except on the SenzaBolloVirtuale
    // installations, and adds " (virtuale)" when FLAG_PA is 1.
    if (!parcella && !variantiFoglioFattura().attiva(VarianteFoglioFattura::SenzaBolloVirtuale) &&
        t.SP_BOLLI > 0)
        p.bollo = QStringLiteral(" Bollo assolto virtualmente (**) : ") +
                  formattaConMaschera(formato, t.SP_BOLLI) + QStringLiteral("€") +
                  (t.FLAG_PA == 1 ? QStringLiteral(" (virtuale)") : QString());

    // Costs as printed.
    if (t.SPT > 0 && differita(t.DTIPO) && t.SP_TRASPORTO_IVA)
        // The deferred invoice prints the taxable part of transport entered with VAT.
        p.trasporto = formattaConMaschera(
            m, documenti::CALCOLA_SPESE_TRASPORTO(t.SPT, true, t.COD_IVA_SP_TRASPORTO).imponibile);
    else if (t.SPT > 0)
        p.trasporto = formattaConMaschera(m, t.SPT) +
                      (t.SP_TRASPORTO_IVA
                           ? QString()
                           : QStringLiteral(" + Iva ") + codici.codice(t.COD_IVA_SP_TRASPORTO).DESCRIZIONE);
    // Collection costs print on invoices only, with their VAT unless the installation has
    // IncassoSenzaIva.
    if (!parcella && t.SP_INCASSO > 0)
        p.incasso = formattaConMaschera(m, t.SP_INCASSO) +
                    (variantiFoglioFattura().attiva(VarianteFoglioFattura::IncassoSenzaIva)
                         ? QString()
                         : QStringLiteral(" + Iva ") + codici.codice(t.COD_IVA_SP_INCASSO).DESCRIZIONE);
    if (!parcella && t.SP_VARIE > 0) {
        // The VAT code of sundry costs comes from CALCOLA_SPESE_VARIE on amount and description. A
        // code of 0 prints no VAT.
        const documenti::SpeseVarie v = documenti::CALCOLA_SPESE_VARIE(t.SP_VARIE, t.SP_VARIE_DESCR);
        p.varieDidascalia = QStringLiteral("  ") +
                            (t.SP_VARIE_DESCR.isEmpty() ? QStringLiteral("Spese Varie") : t.SP_VARIE_DESCR);
        p.varie = formattaConMaschera(QStringLiteral("#,##0.00"), t.SP_VARIE) +
                  (v.codiceIva == 0 ? QString()
                                    : QStringLiteral(" + Iva ") + codici.codice(v.codiceIva).DESCRIZIONE);
    }

    // The VAT detail: each entry's VAT rounded, at most four rows printed, every entry counted.
    ElencoDettIva dettaglio = DETTAGLIO_IVA_FATTURA(t, parcella);
    double imponibile = 0, iva = 0;
    for (int i = 0; i < dettaglio.size(); ++i) {
        DettaglioIva &d = dettaglio[i];
        // Tax is rounded before it is summed, so the VAT total equals the sum of the rounded rows.
        if (d.IMPOSTA != 0)
            d.IMPOSTA = ARROTONDA_SOGLIA(QStringLiteral("+"), IMPOSTAZIONI.CIFRE_DECIMALI, d.IMPOSTA);
        imponibile += d.IMPONIBILE;
        iva += d.IMPOSTA;
        if (i >= 4)
            continue;
        RigaIva riga;
        const QString natura = d.IVA.SDI_NATURA.trimmed();
        riga.natura = natura.isEmpty() ? QString() : QLatin1Char('(') + natura + QLatin1Char(')');
        riga.descrizione = d.IVA.DESCRIZIONE;
        riga.imponibile = formattaConMaschera(m, d.IMPONIBILE);
        riga.iva = formattaConMaschera(m, d.IMPOSTA);
        // A first row coded "(Nessuno)" prints blank on a non-deferred invoice, and on a fee note
        // only when its tax is 0.
        if (i == 0 && !t.differita && d.IVA.DESCRIZIONE == QLatin1String("(Nessuno)") &&
            (!parcella || d.IMPOSTA == 0))
            riga = RigaIva{};
        // The deferred invoice prints a row's VAT only when above 0.
        if (t.differita && !(d.IMPOSTA > 0))
            riga.iva.clear();
        // An empty second row prints blank; a negative one (the gifts' row) prints.
        if (i == 1) {
            if (d.IMPONIBILE == 0 && d.IMPOSTA == 0)
                riga.descrizione.clear();
            if (d.IMPONIBILE == 0)
                riga.imponibile.clear();
            if (!(d.IMPOSTA > 0))
                riga.iva.clear();
        }
        p.righeIva.append(riga);
    }

    if (!parcella) {
        // The caption has no currency for the whole-number mask, reads "TOTALE (€) " for type 3,
        // and otherwise "TOTALE FATTURA (€) ".
        p.totaleDidascalia = m == QLatin1String("#,##0") ? QStringLiteral("TOTALE FATTURA ")
                             : t.DTIPO == 3              ? QStringLiteral("TOTALE (€) ")
                                                         : QStringLiteral("TOTALE FATTURA (€) ");
        p.totaleImponibile = ARROTONDA_DECIMALI(2, imponibile);
        p.totaleIva = ARROTONDA_DECIMALI(2, iva);
        // Taxable and VAT are each rounded to two decimals, then the withholding is subtracted:
        // 100 + 22 − 0 = 122, or 102 with a withholding of 20.
        p.totaleDocumento = p.totaleImponibile + p.totaleIva - ritenuta;
        p.imponibile = formattaConMaschera(formato, p.totaleImponibile);
        // Zero VAT prints blank on invoices; fee notes always print it.
        p.iva = p.totaleIva == 0 ? QString() : formattaConMaschera(formato, p.totaleIva);
        p.totale = formattaConMaschera(formato, p.totaleDocumento);
        return p;
    }

    // Fee note: the VAT detail's rows hold the fees, general expenses and contribution as the card
    // does; the fees are what is left of them.
    const documenti::SpeseGenerali g = t.figure ? t.figure->spese : documenti::SpeseGenerali{};
    // Fees are the taxable total less the part g.imponibile() gives for general expenses and
    // contribution. E.g. a taxable 1150, of which 150 is in g, gives fees of 1000.
    const double onorari = ARROTONDA_DECIMALI(2, imponibile - g.imponibile());
    p.onorari = formattaConMaschera(formato, onorari);
    if (t.FLAG_01 == 1) {
        p.speseGeneraliDidascalia = QStringLiteral("Spese generali es art. 13 (") +
                                    semplice(t.FLAG_01_VALORE) + QStringLiteral("% su onorari)");
        p.speseGenerali = formattaConMaschera(formato, g.generali);
    }
    if (t.FLAG_02 == 1) {
        p.contributoDidascalia = QStringLiteral("Contributo ") + semplice(t.FLAG_02_VALORE) +
                                 QStringLiteral("% cassa di appartenenza :");
        p.contributo = formattaConMaschera(formato, g.contributo);
    }
    p.totaleImponibile = ARROTONDA_DECIMALI(2, imponibile);
    p.totaleIva = ARROTONDA_DECIMALI(2, iva);
    // On fee notes the total before withholding also prints, as totaleComplessivo.
    const double complessivo = p.totaleImponibile + p.totaleIva;
    p.totaleDocumento = complessivo - ritenuta;
    p.imponibile = formattaConMaschera(formato, p.totaleImponibile);
    p.iva = formattaConMaschera(formato, p.totaleIva);
    p.totaleComplessivo = formattaConMaschera(formato, complessivo);
    p.totale = formattaConMaschera(formato, p.totaleDocumento);
    return p;
}

TestataFattura TESTATA_FATTURA_DIFFERITA(int documento)
{
    // Starts from the invoice header, then adds the deferred-only fields; a header that was not
    // found returns unchanged.
    TestataFattura t = TESTATA_FATTURA(documento, false);
    if (!t.trovata)
        return t;
    t.differita = true;
    Riga r({QStringLiteral("TB_ANAGRAFICA.RAGSOC"), QStringLiteral("TB_ANAGRAFICA.RAGSOC2"),
            QStringLiteral("TB_ANAGRAFICA.COGNOME"), QStringLiteral("TB_ANAGRAFICA.NOME"),
            QStringLiteral("TB_ANAGRAFICA.FISC_VIA"), QStringLiteral("TB_ANAGRAFICA.FISC_NCIV"),
            QStringLiteral("TB_ANAGRAFICA.CAP"), QStringLiteral("TB_ANAGRAFICA.FISC_LOCALITA"),
            QStringLiteral("TB_ANAGRAFICA.FISC_PROV"), QStringLiteral("TB_ANAGRAFICA.MRAGSOC"),
            QStringLiteral("TB_ANAGRAFICA.MRAGSOC2"), QStringLiteral("TB_ANAGRAFICA.MERCE_VIA"),
            QStringLiteral("TB_ANAGRAFICA.MERCE_NCIV"), QStringLiteral("TB_ANAGRAFICA.MERCE_CAP"),
            QStringLiteral("TB_ANAGRAFICA.MERCE_LOCALITA"), QStringLiteral("TB_ANAGRAFICA.MERCE_PROV")},
           QStringLiteral("FROM TB_ANAGRAFICA WHERE TB_ANAGRAFICA.CODICE = ?"), {t.COD_ANAG});
    if (r.next()) {
        // Lire until the end of 2001: amounts without decimals.
        const QDate data = t.documento->testata.MOVIM_DATA;
        // A valid date before the cut-off prints whole amounts. Later and invalid dates keep two
        // decimals, overriding the currency rule of TESTATA_FATTURA.
        t.maschera =
            data.isValid() && data < QDate(2002, 1, 1) ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00");
        QString secondo = r.t("RAGSOC2");
        // On the RiferimentoRagioneSociale2 installations, the goods address's second name
        // replaces the second line as "Riferimento : …".
        if (variantiFoglioFattura().attiva(VarianteFoglioFattura::RiferimentoRagioneSociale2) &&
            !r.t("MRAGSOC2").isEmpty())
            secondo = QStringLiteral("Riferimento : ") + r.t("MRAGSOC2");
        const QString civico = r.t("FISC_NCIV");
        t.destinatario = {nomeVisualizzato(r.t("RAGSOC"), r.t("COGNOME"), r.t("NOME")), secondo,
                          civico.isEmpty() ? r.t("FISC_VIA")
                                           : r.t("FISC_VIA") + QStringLiteral(" n° ") + civico,
                          citta(r.t("CAP"), r.t("FISC_LOCALITA"), r.t("FISC_PROV"))};
        t.destinatario.removeAll(QString());
        // On the RiferimentoDestinazione installations, an account with a goods name also gets the
        // goods address as a reference block, with empty lines removed.
        if (variantiFoglioFattura().attiva(VarianteFoglioFattura::RiferimentoDestinazione) &&
            !r.t("MRAGSOC").isEmpty()) {
            t.riferimento = {r.t("MRAGSOC"), r.t("MRAGSOC2"), indirizzo(r.t("MERCE_VIA"), r.t("MERCE_NCIV")),
                             citta(r.t("MERCE_CAP"), r.t("MERCE_LOCALITA"), r.t("MERCE_PROV"))};
            t.riferimento.removeAll(QString());
        }
    }

    // Public body or private customer, as the e-invoice was sent.
    Riga pa({QStringLiteral("FORMATOTRASMISSIONE"), QStringLiteral("CUP"), QStringLiteral("CIG"),
             QStringLiteral("ESIGIBILITAIVA")},
            QStringLiteral("FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ? AND COD_ANAGRAFICA = ?"),
            {documento, t.COD_ANAG});
    // A transmission format containing FPA or FPR sets the caption. CUP, CIG and VAT chargeability
    // are appended even when no caption was set.
    if (pa.next()) {
        const QString formato = pa.t("FORMATOTRASMISSIONE");
        if (formato.contains(QLatin1String("FPA")))
            t.rigaPA = QStringLiteral("Fattura Verso P.A.");
        else if (formato.contains(QLatin1String("FPR")))
            t.rigaPA = QStringLiteral("Fattura Verso Privati");
        t.rigaPA += conPrefisso(QStringLiteral(" - CUP:"), pa.t("CUP").trimmed()) +
                    conPrefisso(QStringLiteral(" - CIG:"), pa.t("CIG").trimmed());
        const QString esigibilita = pa.t("ESIGIBILITAIVA").trimmed();
        if (esigibilita == QLatin1String("I"))
            t.rigaPA += QStringLiteral(" - IVA ad Esigibilità immediata");
        else if (esigibilita == QLatin1String("D"))
            t.rigaPA += QStringLiteral(" - IVA ad Esigibilità differita");
        else if (esigibilita == QLatin1String("S"))
            t.rigaPA += QStringLiteral(" - Scissione dei Pagamenti");
    }
    // The EDI code is the document code itself, printed only on the CodiceEdi installations.
    if (variantiFoglioFattura().attiva(VarianteFoglioFattura::CodiceEdi))
        t.codiceEdi = QString::number(documento);
    return t;
}

PiedeFattura PIEDE_FATTURA_DIFFERITA(const TestataFattura &t)
{
    // The invoice footer comes first; the deferred-only parts below then add to it or overwrite
    // it.
    PiedeFattura p = PIEDE_FATTURA(t, false);
    if (!t.trovata)
        return p;
    const QString formato = FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI;
    const documenti::CodiciIva codici(archivio());

    // The goods total (lines with the unconditional discount) and the value of the gifts.
    double merce = 0, omaggi = 0;
    // Sums the lines of the printed delivery notes at the document's VAT code (documentoIva true),
    // with the unconditional discount as SC4.
    for (const documenti::Documento *b : bolletteStampate(*t.documento))
        for (const documenti::RigaDocumento &m : b->righe) {
            RECORD_CALCOLO_RIGA c = calcoloRiga(m, t, codici, true);
            c.SC4 = t.SCONTO_INCONDIZIONATO;
            // The copy is taken before the gift's amount is computed, then priced as a normal
            // line.
            RECORD_CALCOLO_RIGA dono = c;
            double netto = 0;
            merce += CALCOLA_IMPORTO_RIGA(c, netto);
            if (dono.OMAGGIO) {
                // A gift's amount is 0: its value is what the line would cost.
                dono.OMAGGIO = false;
                omaggi += CALCOLA_IMPORTO_RIGA(dono, netto);
            }
        }
    p.totaleMerce = formattaConMaschera(QStringLiteral("#,##0.00"), merce);
    // Gifts give a note with their value and 10% of it, e.g. 50 gives 5. Without gifts, a non-zero
    // unconditional discount gives its own note.
    if (omaggi > 0)
        p.nota = QStringLiteral("Art. 2 comma 2, n.4 Dpr 633/72 - ") + formattaConMaschera(formato, omaggi) +
                 QStringLiteral("€ calcolata in fattura iva 10% : ") +
                 formattaConMaschera(formato, omaggi / 100 * 10) + QStringLiteral("€");
    else if (t.SCONTO_INCONDIZIONATO != 0)
        p.nota = QStringLiteral(" Sconto incondizionato : ") + semplice(t.SCONTO_INCONDIZIONATO) +
                 QLatin1Char('%');

    // The collection caption changes on the SpeseBancarie installations, and the amount is printed
    // with the header's mask and no VAT.
    p.incassoDidascalia = variantiFoglioFattura().attiva(VarianteFoglioFattura::SpeseBancarie)
                              ? QStringLiteral("Spese Bancarie :")
                              : QStringLiteral("  Spese d'incasso");
    if (t.SP_INCASSO > 0)
        p.incasso = formattaConMaschera(t.maschera, t.SP_INCASSO);

    // One or two due dates each on its own line, without state; three or more as on the invoice.
    const int scheda =
        bound::scalar(archivio(),
                      QStringLiteral("SELECT MIN(CODICE) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"),
                      {t.CODICE_DOC})
            .toInt();
    Riga s({QStringLiteral("DM_SCADENZA"), QStringLiteral("IMPORTO")},
           QStringLiteral("FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE"), {scheda});
    QStringList righe;
    while (s.next())
        righe << giorno(s.v("DM_SCADENZA").toDate()) + QStringLiteral(" : ") +
                     formattaConMaschera(formato, s.n("IMPORTO")) + QStringLiteral(" € ");
    // With three or more due dates, the lines PIEDE_FATTURA built stay as they are. value()
    // returns "" for a missing second entry.
    if (scheda != 0 && righe.size() <= 2) {
        p.scadenza1 = righe.value(0);
        p.scadenza2 = righe.value(1);
    }
    return p;
}

} // namespace stampa
