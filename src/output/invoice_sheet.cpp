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
#include "documents/figures.h"
#include "documents/vat_codes.h"
#include "output/sdi_receipts.h"
#include "output/sheet_rows.h"
#include "platform/rtf/rtf.h"

#include <QHash>
#include <cmath>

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
    return QString::number(valore, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

QString giorno(const QDate &d)
{
    return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : QString();
}

QString conPrefisso(const QString &prefisso, const QString &valore)
{
    return valore.isEmpty() ? QString() : prefisso + valore;
}

QString inMaschera(double valore, const QString &maschera)
{
    return formattaConMaschera(maschera, valore);
}

QString nomeVisualizzato(const QString &ragsoc, const QString &cognome, const QString &nome)
{
    return ragsoc.isEmpty() ? (cognome + QLatin1Char(' ') + nome).trimmed() : ragsoc;
}

// An address's town line: postal code (none when 0), town and "(province)".
QString citta(const QString &cap, const QString &localita, const QString &prov)
{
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
    return civico.isEmpty() ? via : via + QStringLiteral(", n. ") + civico;
}

const installazione::Tabella<bool> kSenzaMarca{{{{1005, 1009, 1012, 1016, 1029, 1031, 1053}, true}}, false};
const installazione::Tabella<bool> kQuantitaNetta{{{{1035, 1037, 1096}, true}}, false};
const installazione::Tabella<bool> kSoloDescrizione{{{{1004, 1037, 1046, 1061, 1999}, true}}, false};

} // namespace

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
        html += QStringLiteral("<p style=\"margin:0\" align=\"%1\">").arg(QLatin1String(allinea));
        if (p.elenco)
            html += QStringLiteral("&bull; ");
        for (const rtf::Tratto &t : p.tratti) {
            QString pezzo = t.testo.toHtmlEscaped().replace(QLatin1Char('\n'), QStringLiteral("<br>"));
            if (t.punti > 0)
                pezzo = QStringLiteral("<span style=\"font-size:%1pt\">%2</span>")
                            .arg(std::clamp(t.punti, 6, 14))
                            .arg(pezzo);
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
    return QStringLiteral("Mod. U_") + nome + QLatin1Char('.') + VERSIONE_PROGRAMMA;
}

TestataFattura TESTATA_FATTURA(int documento, bool parcella)
{
    TestataFattura t;
    Riga r(QStringList{QStringLiteral("TB_DOCUMENTI.CODICE"),
                       QStringLiteral("TB_DOCUMENTI.COD_TIPO"),
                       QStringLiteral("TB_DOCUMENTI.COD_ANAG"),
                       QStringLiteral("TB_DOCUMENTI.COD_DITTA"),
                       QStringLiteral("TB_DOCUMENTI.COD_VALUTA"),
                       QStringLiteral("TB_DOCUMENTI.COD_PAGAMENTO"),
                       QStringLiteral("TB_DOCUMENTI.PAGAMENTO"),
                       QStringLiteral("TB_DOCUMENTI.PAGATO"),
                       QStringLiteral("TB_DOCUMENTI.CODICE_IVA"),
                       QStringLiteral("TB_DOCUMENTI.COD_TESTOSTANDARD"),
                       QStringLiteral("TB_DOCUMENTI.SP_TRASPORTO"),
                       QStringLiteral("TB_DOCUMENTI.SP_TRASPORTO_IVA"),
                       QStringLiteral("TB_DOCUMENTI.COD_IVA_SP_TRASPORTO"),
                       QStringLiteral("TB_DOCUMENTI.SP_INCASSO"),
                       QStringLiteral("TB_DOCUMENTI.COD_IVA_SP_INCASSO"),
                       QStringLiteral("TB_DOCUMENTI.SP_VARIE"),
                       QStringLiteral("TB_DOCUMENTI.SP_VARIE_DESCR"),
                       QStringLiteral("TB_DOCUMENTI.SCONTO_INCONDIZIONATO"),
                       QStringLiteral("TB_DOCUMENTI.SP_BOLLI"),
                       QStringLiteral("TB_DOCUMENTI.FLAG_PA"),
                       QStringLiteral("TB_DOCUMENTI.RESA"),
                       QStringLiteral("TB_DOCUMENTI.MOVIM_NUM"),
                       QStringLiteral("TB_DOCUMENTI.MOVIM_DATA"),
                       QStringLiteral("TB_DOCUMENTI.COD_DESTMERCE"),
                       QStringLiteral("TB_DOCUMENTI.COD_VETTORE"),
                       QStringLiteral("TB_DOCUMENTI.N_COLLI"),
                       QStringLiteral("TB_DOCUMENTI.PESO"),
                       QStringLiteral("TB_DOCUMENTI.ASPETTO"),
                       QStringLiteral("TB_DOCUMENTI.CAUS_TRASP"),
                       QStringLiteral("TB_DOCUMENTI.PORTO"),
                       QStringLiteral("TB_DOCUMENTI.FLAG_01"),
                       QStringLiteral("TB_DOCUMENTI.FLAG_01_VALORE"),
                       QStringLiteral("TB_DOCUMENTI.FLAG_02"),
                       QStringLiteral("TB_DOCUMENTI.FLAG_02_VALORE"),
                       QStringLiteral("TB_ANAGRAFICA.COD_TIPO AS TIPO_ANAGRAFICA"),
                       QStringLiteral("TB_ANAGRAFICA.PIVA"),
                       QStringLiteral("TB_ANAGRAFICA.CF"),
                       QStringLiteral("TB_ANAGRAFICA.SDI_CODICEDESTINATARIO"),
                       QStringLiteral("TB_ANAGRAFICA.NOTA_DOCUMENTO"),
                       QStringLiteral("TB_TIPIDOC.DESCRIZONE"),
                       QStringLiteral("TB_TIPIDOC.INFORMAZIONE"),
                       QStringLiteral("TB_PAGAMENTI.PAGA_DESCR")} +
               stampa::colonneAnagrafica(),
           QStringLiteral("FROM ((TB_DOCUMENTI INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = "
                          "TB_DOCUMENTI.COD_ANAG) LEFT JOIN TB_TIPIDOC ON TB_TIPIDOC.CODICE = "
                          "TB_DOCUMENTI.COD_TIPO) LEFT JOIN TB_PAGAMENTI ON TB_PAGAMENTI.CODICE = "
                          "TB_DOCUMENTI.COD_PAGAMENTO WHERE TB_DOCUMENTI.CODICE = ?"),
           {documento});
    if (!r.next())
        return t;
    t.trovata = true;
    t.CODICE_DOC = r.i("CODICE");
    t.DTIPO = r.i("COD_TIPO");
    t.COD_ANAG = r.i("COD_ANAG");
    t.COD_DITTA = r.i("COD_DITTA");
    t.COD_PAGAMENTO = r.i("COD_PAGAMENTO");
    t.CODICE_IVA = r.i("CODICE_IVA");
    t.COD_TESTOSTANDARD = parcella ? 0 : r.i("COD_TESTOSTANDARD");
    t.SPT = r.n("SP_TRASPORTO");
    t.SP_TRASPORTO_IVA = r.b("SP_TRASPORTO_IVA");
    t.COD_IVA_SP_TRASPORTO = r.i("COD_IVA_SP_TRASPORTO");
    t.SP_INCASSO = r.n("SP_INCASSO");
    t.COD_IVA_SP_INCASSO = r.i("COD_IVA_SP_INCASSO");
    t.SP_VARIE = r.n("SP_VARIE");
    t.SP_VARIE_DESCR = r.t("SP_VARIE_DESCR");
    t.SCONTO_INCONDIZIONATO = r.n("SCONTO_INCONDIZIONATO");
    t.SP_BOLLI = r.n("SP_BOLLI");
    t.FLAG_PA = r.i("FLAG_PA");
    t.RESA = r.b("RESA");
    t.FLAG_01 = r.i("FLAG_01");
    t.FLAG_01_VALORE = r.n("FLAG_01_VALORE");
    t.FLAG_02 = r.i("FLAG_02");
    t.FLAG_02_VALORE = r.n("FLAG_02_VALORE");
    t.tipoAnagrafica = r.t("TIPO_ANAGRAFICA");

    if (t.DTIPO == 1 && r.i("INFORMAZIONE") == 1)
        t.TITOLO = QStringLiteral("Fattura Immediata/Accompagnatoria");
    else if (t.DTIPO == 3 && t.RESA)
        t.TITOLO = QStringLiteral("Resa");
    else
        t.TITOLO = r.t("DESCRIZONE");
    const QString numero = r.t("MOVIM_NUM");
    const QDate data = r.v("MOVIM_DATA").toDate();
    if (!numero.isEmpty()) {
        t.MDATA = data;
        documenti::FORMATTA_NUMERO_DOCUMENTO(numero, QString(), t.NUMERO, data);
    }
    t.PAGAMENTO1 = r.v("PAGA_DESCR").isNull() ? QStringLiteral("-") : r.t("PAGA_DESCR");
    t.PAGAMENTO = r.t("PAGAMENTO");
    t.PAGAMENTO2 = r.b("PAGATO") ? QStringLiteral("   (PAGATO)") : QString();

    t.RAGSOC = r.t("RAGSOC");
    const QString ragsoc2 = r.t("RAGSOC2");
    t.NOMINATIVO = ragsoc2.isEmpty() ? (r.t("COGNOME") + QLatin1Char(' ') + r.t("NOME")).trimmed() : ragsoc2;
    t.FINDIRIZZO = indirizzo(r.t("FISC_VIA"), r.t("FISC_NCIV"));
    t.FCITTA = citta(r.t("CAP"), r.t("FISC_LOCALITA"), r.t("FISC_PROV"));
    t.PIVA = r.t("PIVA");
    t.CF = r.t("CF");
    if (!variantiFoglioFattura().attiva(VarianteFoglioFattura::SenzaContatti)) {
        t.contatti = conPrefisso(QStringLiteral("Tel. "), r.t("TEL"));
        const QString cell = conPrefisso(QStringLiteral("Cell. "), r.t("CELLULARE"));
        if (!cell.isEmpty())
            t.contatti += (t.contatti.isEmpty() ? QString() : QStringLiteral("   - ")) + cell;
    }
    t.rigaCodici = (variantiFoglioFattura().attiva(VarianteFoglioFattura::GiornoChiusura)
                        ? QStringLiteral(" Giorno di chiusura : ")
                        : QStringLiteral(" Cod. interno : ")) +
                   r.t("COD_INTERNO");
    if (!parcella && !r.t("SDI_CODICEDESTINATARIO").isEmpty())
        t.rigaCodici +=
            QStringLiteral(", CODICE UNIVOCO : '") + r.t("SDI_CODICEDESTINATARIO") + QLatin1Char('\'');
    t.NOTA_DOCUMENTO = r.t("NOTA_DOCUMENTO");

    // Goods destination: a destination account, else the account's goods address.
    bool destinazioneStampata = false;
    const int destinazione = r.i("COD_DESTMERCE");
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
    if (!destinazioneStampata)
        t.destinazione = {r.t("MRAGSOC"), r.t("MRAGSOC2"), indirizzo(r.t("MERCE_VIA"), r.t("MERCE_NCIV")),
                          citta(r.t("MERCE_CAP"), r.t("MERCE_LOCALITA"), r.t("MERCE_PROV"))};
    t.spostaDestinatario = variantiFoglioFattura().attiva(VarianteFoglioFattura::DestinatarioSpostato) ||
                           (!destinazioneStampata && r.t("MRAGSOC").isEmpty());
    t.destinazione.removeAll(QString());

    // The latest electronic-invoice file.
    QString link;
    LEGGI_XML_COLLEGATO_DOCUMENTO(documento, link);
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
        nome.replace(QLatin1Char('\\'), QLatin1Char('/'));
        t.sdiFile = nome.mid(nome.lastIndexOf(QLatin1Char('/')) + 1);
    }

    const auto numeroTesto = [](double v) { return v == 0 ? QString() : semplice(v); };
    t.N_COLLI = numeroTesto(r.n("N_COLLI"));
    t.PESO = numeroTesto(r.n("PESO"));
    t.ASPETTO = r.t("ASPETTO");
    t.CAUS_TRASP = r.t("CAUS_TRASP");
    t.PORTO = r.t("PORTO");
    const int vettore = r.i("COD_VETTORE");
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
    int valuta = bound::scalar(archivio(),
                               QStringLiteral("SELECT COD_MONETA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? "
                                              "ORDER BY ORDINE_1, ORDINE_2"),
                               {documento})
                     .toInt();
    if (!parcella && r.i("COD_VALUTA") != 0)
        valuta = r.i("COD_VALUTA");
    t.maschera = valuta == 2 ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00");
    return t;
}

namespace
{

// The line as CALCOLA_IMPORTO_RIGA takes it, at its own code or the document's.
RECORD_CALCOLO_RIGA calcoloRiga(const Riga &r, const TestataFattura &t, const documenti::CodiciIva &codici,
                                bool documentoIva)
{
    RECORD_CALCOLO_RIGA c;
    c.PREZZO = r.n("PREZZO");
    c.SC1 = r.n("SC1");
    c.SC2 = r.n("SC2");
    c.SC3 = r.n("SC3");
    c.SC1_LORDO = r.b("SC1_LORDO");
    c.QTA = r.n("QTA");
    if (kQuantitaNetta.valore())
        c.QTA = r.n("QTA") - r.n("CAUZIONE") * r.n("QTA_TARA");
    c.QTA_VENDITA = r.n("QTA_VENDITA");
    c.QTA_RIMASTA = r.n("QTA_RIMASTA");
    if (documentoIva && t.CODICE_IVA >= 1) {
        c.CODICE_IVA = t.CODICE_IVA;
        c.IVA = codici.codice(t.CODICE_IVA).VALORE;
    } else {
        c.CODICE_IVA = r.i("CODICE_IVA");
        c.IVA = r.n("IVA");
    }
    c.IVA_INCLUSA = r.b("IVAINCLUSA");
    c.COD_MONETA = r.i("COD_MONETA");
    c.OMAGGIO = r.b("OMAGGIO");
    return c;
}

const QStringList kColonneRighe{QStringLiteral("TB_MOVIMENTO.COD_ARTICOLO"),
                                QStringLiteral("TB_MOVIMENTO.LOTTO"),
                                QStringLiteral("TB_MOVIMENTO.QTA"),
                                QStringLiteral("TB_MOVIMENTO.QTA_TARA"),
                                QStringLiteral("TB_MOVIMENTO.CAUZIONE"),
                                QStringLiteral("TB_MOVIMENTO.QTA_VENDITA"),
                                QStringLiteral("TB_MOVIMENTO.QTA_RIMASTA"),
                                QStringLiteral("TB_MOVIMENTO.PEZZO"),
                                QStringLiteral("TB_MOVIMENTO.SC1"),
                                QStringLiteral("TB_MOVIMENTO.SC2"),
                                QStringLiteral("TB_MOVIMENTO.SC3"),
                                QStringLiteral("TB_MOVIMENTO.COD_MONETA"),
                                QStringLiteral("TB_MOVIMENTO.DESCRIZIONE AS MOV_DESCR"),
                                QStringLiteral("TB_MOVIMENTO.IVA"),
                                QStringLiteral("TB_MOVIMENTO.CODICE_IVA"),
                                QStringLiteral("TB_MOVIMENTO.IVAINCLUSA"),
                                QStringLiteral("TB_MOVIMENTO.PREZZO"),
                                QStringLiteral("TB_MOVIMENTO.SC1_LORDO"),
                                QStringLiteral("TB_MOVIMENTO.OMAGGIO"),
                                QStringLiteral("TB_MOVIMENTO.ORDINE_2"),
                                QStringLiteral("TB_ARTICOLO.LINEA"),
                                QStringLiteral("TB_ARTICOLO.MARCA"),
                                QStringLiteral("TB_ARTICOLO.CODBAR_UNITARIO"),
                                QStringLiteral("TB_ARTICOLO.COD_INTERNO"),
                                QStringLiteral("TB_ARTICOLO.L_ISBN"),
                                QStringLiteral("TB_ARTICOLO.COD_IVA AS ART_IVA"),
                                QStringLiteral("TB_MARCA.DESCRIZIONE AS MARCA_DESCR"),
                                QStringLiteral("TB_UNITAMISURA.UNITA_MISURA AS UM_VENDITA"),
                                QStringLiteral("TB_UNITAMISURA.NUM_DECIMALI AS UM_DECIMALI"),
                                QStringLiteral("TB_MOVIMENTO_NOTA.TESTO")};

QString daRighe(bool escludiLibere)
{
    QString sql = QStringLiteral(
        "FROM ((((TB_MOVIMENTO LEFT JOIN TB_ARTICOLO ON TB_ARTICOLO.CODICE = TB_MOVIMENTO.COD_ARTICOLO) "
        "LEFT JOIN TB_MARCA ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA) "
        "LEFT JOIN TB_UNITAMISURA ON TB_UNITAMISURA.CODICE = TB_ARTICOLO.COD_VENDUNITAMISURA) "
        "LEFT JOIN TB_MOVIMENTO_NOTA ON TB_MOVIMENTO_NOTA.COD_DOCUMENTO = TB_MOVIMENTO.COD_DOCUMENTO AND "
        "TB_MOVIMENTO_NOTA.ORDINE_2 = TB_MOVIMENTO.ORDINE_2) "
        "WHERE TB_MOVIMENTO.COD_DOCUMENTO = ?");
    if (escludiLibere)
        sql += QStringLiteral(" AND TB_MOVIMENTO.COD_ARTICOLO <> 99999 AND TB_MOVIMENTO.QTA <> -1");
    return sql;
}

QString ordineRighe(bool parcella)
{
    if (!parcella && variantiFoglioFattura().attiva(VarianteFoglioFattura::OrdineRighe2))
        return QStringLiteral(" ORDER BY TB_MOVIMENTO.ORDINE_2, TB_MOVIMENTO.ORDINE_1");
    return QStringLiteral(" ORDER BY TB_MOVIMENTO.ORDINE_1, TB_MOVIMENTO.ORDINE_2");
}

bool escludiLibere(bool parcella)
{
    return parcella ? variantiFoglioFattura().attiva(VarianteFoglioFattura::ParcellaSenzaLibere)
                    : variantiFoglioFattura().attiva(VarianteFoglioFattura::SenzaRigheLibere);
}

} // namespace

namespace
{

// The printed lines of one document, appended.
void righeDocumento(int documento, const TestataFattura &t, bool parcella, const documenti::CodiciIva &codici,
                    QVector<RigaFattura> &righe, const QString &gruppo = QString(),
                    const QString &riferimento = QString())
{
    const bool notaInAlto = variantiFoglioFattura().attiva(VarianteFoglioFattura::NotaInAlto);
    Riga r(kColonneRighe, daRighe(escludiLibere(parcella)) + ordineRighe(parcella), {documento});
    while (r.next()) {
        RigaFattura f;
        const int articolo = r.i("COD_ARTICOLO");
        const bool libera = articolo == 99999;
        RECORD_CALCOLO_RIGA c = calcoloRiga(r, t, codici, false);
        double netto = 0;
        const double importo = CALCOLA_IMPORTO_RIGA(c, netto);
        f.quantita = c.QTA;

        const QString descr = r.t("MOV_DESCR");
        // Description by installation.
        if (kSoloDescrizione.valore() &&
            (!parcella || variantiFoglioFattura().attiva(VarianteFoglioFattura::ParcellaSoloDescrizione)))
            f.DDESCRIZIONE = descr;
        else if (variantiFoglioFattura().attiva(VarianteFoglioFattura::DescrizioneConLinea))
            f.DDESCRIZIONE = descr.isEmpty() || r.t("LINEA").isEmpty()
                                 ? descr
                                 : descr + QStringLiteral(", ") + r.t("LINEA");
        else if (variantiFoglioFattura().attiva(VarianteFoglioFattura::DescrizioneConLotto))
            f.DDESCRIZIONE =
                conPrefisso(QString(), descr) + conPrefisso(QStringLiteral(" - L. "), r.t("LOTTO"));
        else if (!parcella && r.i("MARCA") > 0 && !kSenzaMarca.valore())
            f.DDESCRIZIONE = descr + QStringLiteral(" (") + r.t("MARCA_DESCR") + QLatin1Char(')');
        else
            f.DDESCRIZIONE = descr;
        f.colonne = !(variantiFoglioFattura().attiva(VarianteFoglioFattura::CopyrightSenzaColonne) &&
                      descr.contains(QChar(0x00A9)));

        // Code column.
        const QString interno = r.t("COD_INTERNO");
        const QString barre = r.t("CODBAR_UNITARIO");
        if (variantiFoglioFattura().attiva(VarianteFoglioFattura::CodiceInternoCinqueCifre))
            f.StCodice = interno.isEmpty() ? barre : interno.rightJustified(5, QLatin1Char('0'));
        else if (variantiFoglioFattura().attiva(VarianteFoglioFattura::CodiceIsbn))
            f.StCodice = t.tipoAnagrafica != QLatin1String("C")
                             ? (interno.isEmpty() ? QStringLiteral("978") + r.t("L_ISBN") : interno)
                             : (r.t("L_ISBN").isEmpty() ? interno : r.t("L_ISBN"));
        else
            f.StCodice = interno.isEmpty() ? barre : interno;

        // Discounts, quantity, unit, price, VAT and amount.
        QStringList sconti;
        for (const char *s : {"SC1", "SC2", "SC3"})
            if (r.n(s) != 0)
                sconti << formattaConMaschera(QStringLiteral("#,##0.##"), r.n(s));
        f.StSconto = sconti.join(QStringLiteral(" - "));
        const int decimali = libera ? 2 : std::max(0, r.i("UM_DECIMALI"));
        FORMATTA_IMPORTO(decimali, c.QTA, f.DQTA);
        if (c.QTA != 0 || !libera)
            f.s_unita = r.t("UM_VENDITA").isEmpty() ? r.t("PEZZO") : r.t("UM_VENDITA");
        const double prezzo = r.n("PREZZO");
        if (prezzo != 0) {
            if (t.maschera == QLatin1String("#,##0.00"))
                FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, prezzo, f.DPREZZOUNITARIO);
            else
                f.DPREZZOUNITARIO = formattaConMaschera(t.maschera, prezzo);
        }
        const int codiceRiga = r.i("CODICE_IVA");
        if (codiceRiga >= 1)
            f.DDESCR_IVA = codici.codice(codiceRiga).DESCRIZIONE;
        else if (!libera && !r.v("ART_IVA").isNull())
            f.DDESCR_IVA = codici.codice(r.i("ART_IVA")).DESCRIZIONE;
        if (importo != 0)
            f.DTOTIMPORIGA = inMaschera(c.IVA_INCLUSA ? c.QTA * netto : importo, t.maschera);
        else if (c.OMAGGIO)
            f.DTOTIMPORIGA = QStringLiteral("(OMAGGIO)");
        f.nota = NOTA_IN_HTML(r.v("TESTO").toString());
        // A line without description prints its note at the top of its row; without a note or an
        // amount either it prints nothing.
        if (notaInAlto && f.DDESCRIZIONE.trimmed().isEmpty()) {
            f.notaInAlto = true;
            f.stampata = !f.nota.isEmpty() || !f.DTOTIMPORIGA.isEmpty();
        }
        f.gruppo = gruppo;
        f.riferimento = riferimento;
        righe.append(f);
    }
}

// The article codes a deferred invoice prints; elsewhere the code column stays empty.
const installazione::Tabella<bool> kCodiceInternoDifferita{
    {{{1012, 1014, 1016, 1029, 1031, 1053, 1068, 1070, 1999}, true}}, false};

// The printed lines of one billed delivery note, appended.
void righeDifferita(int documento, const TestataFattura &t, const documenti::CodiciIva &codici,
                    const QHash<QString, int> &decimaliUnita, QVector<RigaFattura> &righe,
                    const QString &gruppo, const QString &riferimento)
{
    const bool notaInAlto = variantiFoglioFattura().attiva(VarianteFoglioFattura::NotaInAlto);
    const QString maskSconto = variantiFoglioFattura().attiva(VarianteFoglioFattura::ScontoDueDecimali)
                                   ? QStringLiteral("###0.00")
                                   : QStringLiteral("###0");
    const QString ivaDocumento = t.CODICE_IVA > 0 ? codici.codice(t.CODICE_IVA).DESCRIZIONE : QString();
    Riga r(kColonneRighe, daRighe(false) + QStringLiteral(" ORDER BY TB_MOVIMENTO.ORDINE_2"), {documento});
    while (r.next()) {
        RigaFattura f;
        RECORD_CALCOLO_RIGA c = calcoloRiga(r, t, codici, false);
        double netto = 0;
        const double importo = CALCOLA_IMPORTO_RIGA(c, netto);
        f.quantita = c.QTA;
        f.DDESCRIZIONE = r.t("MOV_DESCR");
        if (r.i("COD_ARTICOLO") != 99999 && kCodiceInternoDifferita.valore())
            f.StCodice = r.t("COD_INTERNO");

        QStringList sconti;
        for (const char *sc : {"SC1", "SC2", "SC3"})
            if (r.n(sc) > 0)
                sconti << formattaConMaschera(maskSconto, r.n(sc));
        f.StSconto = sconti.join(QStringLiteral(" - "));
        if (!sconti.isEmpty())
            f.StParziale = QStringLiteral("= ") + inMaschera(netto, t.maschera);
        if (r.n("PREZZO") != 0)
            FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, r.n("PREZZO"), f.DPREZZOUNITARIO);

        const double qta = r.n("QTA");
        if (qta > 0) {
            if (!ivaDocumento.isEmpty())
                f.DDESCR_IVA = ivaDocumento;
            else if (r.i("CODICE_IVA") != 0)
                f.DDESCR_IVA = codici.codice(r.i("CODICE_IVA")).DESCRIZIONE;
            // The line's own unit and its decimals, else the article's sale unit.
            const QString pezzo = r.t("PEZZO").trimmed();
            const int decimaliArticolo = std::max(0, r.i("UM_DECIMALI"));
            int decimali = decimaliArticolo;
            if (!pezzo.isEmpty()) {
                f.s_unita = pezzo;
                const int tabella = decimaliUnita.value(pezzo, 0);
                decimali = tabella < 1 ? decimaliArticolo : tabella;
            } else {
                f.s_unita = r.t("UM_VENDITA");
            }
            FORMATTA_IMPORTO(decimali, qta, f.DQTA);
        }
        if (importo != 0)
            f.DTOTIMPORIGA = inMaschera(importo, t.maschera);
        else if (c.OMAGGIO)
            f.DTOTIMPORIGA = QStringLiteral("[OMAGGIO]");

        f.nota = NOTA_IN_HTML(r.v("TESTO").toString());
        if (notaInAlto && f.DDESCRIZIONE.isEmpty()) {
            f.notaInAlto = true;
            f.stampata = !f.nota.isEmpty();
        }
        f.gruppo = gruppo;
        f.riferimento = riferimento;
        righe.append(f);
    }
}

bool differita(int tipo)
{
    return tipo == 5 || tipo == 15 || tipo == 16;
}

// The delivery documents a deferred invoice bills, in print order.
struct DdtFatturato {
    int codice = 0;
    QString titolo;      // short code, number and date
    QString riferimento; // goods destination and order references
};

QVector<DdtFatturato> ddtFatturati(int fattura)
{
    QVector<DdtFatturato> elenco;
    Riga r({QStringLiteral("TB_DOCUMENTI.CODICE"), QStringLiteral("TB_DOCUMENTI.MOVIM_NUM"),
            QStringLiteral("TB_DOCUMENTI.MOVIM_NUM_SUFFISSO"), QStringLiteral("TB_DOCUMENTI.MOVIM_DATA"),
            QStringLiteral("TB_DOCUMENTI.COD_DESTMERCE"), QStringLiteral("TB_TIPIDOC.COD_SINT"),
            QStringLiteral("TB_DIFFERITI.STATO")},
           QStringLiteral("FROM (TB_DIFFERITI INNER JOIN TB_DOCUMENTI ON TB_DOCUMENTI.CODICE = "
                          "TB_DIFFERITI.COD_DOCDDT) LEFT JOIN TB_TIPIDOC ON TB_TIPIDOC.CODICE = "
                          "TB_DOCUMENTI.COD_TIPO WHERE TB_DIFFERITI.COD_DOCFATTURA = ? AND "
                          "TB_DOCUMENTI.COD_TIPO IN (22, 31, 6, 3, 2) ORDER BY TB_DOCUMENTI.CODICE"),
           {fattura});
    while (r.next()) {
        DdtFatturato d;
        d.codice = r.i("CODICE");
        const QString suffisso = r.t("MOVIM_NUM_SUFFISSO");
        d.titolo = r.t("COD_SINT") + QStringLiteral(" n° ") + r.t("MOVIM_NUM") +
                   (suffisso.isEmpty() ? QString() : QLatin1Char('/') + suffisso) + QStringLiteral(" del ") +
                   giorno(r.v("MOVIM_DATA").toDate());
        if (const int dest = r.i("COD_DESTMERCE"); dest > 0) {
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
        if (r.i("STATO") == 1) {
            // The order the note's lines came from.
            Riga o(
                {QStringLiteral("TB_TIPIDOC.DESCRIZONE"), QStringLiteral("TB_DOCUMENTI.MOVIM_NUM"),
                 QStringLiteral("TB_DOCUMENTI.MOVIM_DATA"), QStringLiteral("TB_MOVIMENTO.DATA_CONSEGNA")},
                QStringLiteral("FROM (TB_MOVIMENTO INNER JOIN TB_DOCUMENTI ON TB_DOCUMENTI.CODICE = "
                               "TB_MOVIMENTO.COD_DOCUMENTO_PROV) LEFT JOIN TB_TIPIDOC ON TB_TIPIDOC.CODICE = "
                               "TB_DOCUMENTI.COD_TIPO WHERE TB_MOVIMENTO.COD_DOCUMENTO = ? AND "
                               "TB_MOVIMENTO.COD_DOCUMENTO_PROV > 0 ORDER BY TB_MOVIMENTO.ORDINE_2"),
                {d.codice});
            if (o.next())
                d.riferimento += (d.riferimento.isEmpty() ? QString() : QStringLiteral(" - ")) +
                                 QStringLiteral("Rif. Vs. ") + o.t("DESCRIZONE") + QStringLiteral(" n° ") +
                                 o.t("MOVIM_NUM") + QStringLiteral(" del ") +
                                 giorno(o.v("MOVIM_DATA").toDate()) + QStringLiteral(", consegna il ") +
                                 giorno(o.v("DATA_CONSEGNA").toDate());
        }
        elenco.append(d);
    }
    return elenco;
}

} // namespace

QVector<RigaFattura> RIGHE_FATTURA(int documento, const TestataFattura &t, bool parcella)
{
    QVector<RigaFattura> righe;
    if (!t.trovata)
        return righe;
    const documenti::CodiciIva codici(archivio());
    righeDocumento(documento, t, parcella, codici, righe);
    return righe;
}

QVector<RigaFattura> RIGHE_FATTURA_DIFFERITA(int fattura, const TestataFattura &t)
{
    QVector<RigaFattura> righe;
    if (!t.trovata)
        return righe;
    const documenti::CodiciIva codici(archivio());
    QHash<QString, int> decimaliUnita;
    Riga u({QStringLiteral("UNITA_MISURA"), QStringLiteral("NUM_DECIMALI")},
           QStringLiteral("FROM TB_UNITAMISURA"), {});
    while (u.next())
        decimaliUnita.insert(u.t("UNITA_MISURA").trimmed(), u.i("NUM_DECIMALI"));
    for (const DdtFatturato &d : ddtFatturati(fattura))
        righeDifferita(d.codice, t, codici, decimaliUnita, righe, d.titolo, d.riferimento);
    return righe;
}

ElencoDettIva DETTAGLIO_IVA_FATTURA(const TestataFattura &t, bool /*parcella*/)
{
    ElencoDettIva elenco;
    if (!t.trovata)
        return elenco;
    // The rows of the document's VAT summary, as the card and the electronic invoice hold them (a fee
    // note's with its general expenses and contribution).
    for (const RIEPILOGO_IVA &r : documenti::CALCOLA_FIGURE_DOCUMENTO(t.CODICE_DOC).riepilogo)
        if (r.IMPONIBILE != 0 || r.IMPOSTA != 0)
            elenco.append({r.IMPOSTA, r.IMPONIBILE, r.IVA});
    return elenco;
}

namespace
{

// The due dates of the card as the two footer lines.
void scadenze(int scheda, bool parcella, QString &riga1, QString &riga2)
{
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
    const bool riba =
        bound::scalar(archivio(), QStringLiteral("SELECT RIBA FROM TB_PAGAMENTI WHERE CODICE = ?"),
                      {pagamento})
            .toBool();
    const QStringList colonne{QStringLiteral("TB_BANCHE.BANCA"),     QStringLiteral("TB_BANCHE.SPORTELLO"),
                              QStringLiteral("TB_BANCHE.INDIRIZZO"), QStringLiteral("TB_BANCHE.LOCALITA"),
                              QStringLiteral("TB_BANCHE.PR"),        QStringLiteral("TB_BANCHE.ABI"),
                              QStringLiteral("TB_BANCHE.CAB")};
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
    Riga s({QStringLiteral("CODICE"), QStringLiteral("RA_PERC"), QStringLiteral("RA_IMPORTO"),
            QStringLiteral("COD_PAGAMENTO"), QStringLiteral("COD_BANCA_PRESENTAZIONE"),
            QStringLiteral("COD_DITTA")},
           QStringLiteral("FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ? ORDER BY CODICE"), {t.CODICE_DOC});
    const bool scheda = s.next();
    if (parcella)
        p.ritenuta = QStringLiteral("RA :");
    if (scheda) {
        const QString perc = semplice(s.n("RA_PERC"));
        if (parcella) {
            ritenuta = s.n("RA_IMPORTO");
            p.ritenuta = QStringLiteral("A dedurre ritenuta d'acconto del ") + perc +
                         QStringLiteral("% :  ") + formattaConMaschera(formato, ritenuta);
        } else if (variantiFoglioFattura().attiva(VarianteFoglioFattura::RitenutaSuFattura)) {
            ritenuta = s.n("RA_IMPORTO");
            p.ritenuta = QStringLiteral("R.A. del ") + perc + QStringLiteral("% : -") + semplice(ritenuta);
        }
        banca(s.i("CODICE"), s.i("COD_PAGAMENTO"), s.i("COD_BANCA_PRESENTAZIONE"), s.i("COD_DITTA"), p);
        scadenze(s.i("CODICE"), parcella, p.scadenza1, p.scadenza2);
    }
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
    if (!parcella && t.SP_INCASSO > 0)
        p.incasso = formattaConMaschera(m, t.SP_INCASSO) +
                    (variantiFoglioFattura().attiva(VarianteFoglioFattura::IncassoSenzaIva)
                         ? QString()
                         : QStringLiteral(" + Iva ") + codici.codice(t.COD_IVA_SP_INCASSO).DESCRIZIONE);
    if (!parcella && t.SP_VARIE > 0) {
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
        p.totaleDidascalia = m == QLatin1String("#,##0") ? QStringLiteral("TOTALE FATTURA ")
                             : t.DTIPO == 3              ? QStringLiteral("TOTALE (€) ")
                                                         : QStringLiteral("TOTALE FATTURA (€) ");
        p.totaleImponibile = ARROTONDA_DECIMALI(2, imponibile);
        p.totaleIva = ARROTONDA_DECIMALI(2, iva);
        p.totaleDocumento = p.totaleImponibile + p.totaleIva - ritenuta;
        p.imponibile = formattaConMaschera(formato, p.totaleImponibile);
        p.iva = p.totaleIva == 0 ? QString() : formattaConMaschera(formato, p.totaleIva);
        p.totale = formattaConMaschera(formato, p.totaleDocumento);
        return p;
    }

    // Fee note: the VAT detail's rows hold the fees, general expenses and contribution as the card
    // does; the fees are what is left of them.
    const documenti::SpeseGenerali g = documenti::CALCOLA_SPESE_GENERALI(t.CODICE_DOC, t.DTIPO);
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
    TestataFattura t = TESTATA_FATTURA(documento, false);
    if (!t.trovata)
        return t;
    t.differita = true;
    Riga r({QStringLiteral("TB_DOCUMENTI.MOVIM_DATA"), QStringLiteral("TB_ANAGRAFICA.RAGSOC"),
            QStringLiteral("TB_ANAGRAFICA.RAGSOC2"), QStringLiteral("TB_ANAGRAFICA.COGNOME"),
            QStringLiteral("TB_ANAGRAFICA.NOME"), QStringLiteral("TB_ANAGRAFICA.FISC_VIA"),
            QStringLiteral("TB_ANAGRAFICA.FISC_NCIV"), QStringLiteral("TB_ANAGRAFICA.CAP"),
            QStringLiteral("TB_ANAGRAFICA.FISC_LOCALITA"), QStringLiteral("TB_ANAGRAFICA.FISC_PROV"),
            QStringLiteral("TB_ANAGRAFICA.MRAGSOC"), QStringLiteral("TB_ANAGRAFICA.MRAGSOC2"),
            QStringLiteral("TB_ANAGRAFICA.MERCE_VIA"), QStringLiteral("TB_ANAGRAFICA.MERCE_NCIV"),
            QStringLiteral("TB_ANAGRAFICA.MERCE_CAP"), QStringLiteral("TB_ANAGRAFICA.MERCE_LOCALITA"),
            QStringLiteral("TB_ANAGRAFICA.MERCE_PROV")},
           QStringLiteral("FROM TB_DOCUMENTI INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = "
                          "TB_DOCUMENTI.COD_ANAG WHERE TB_DOCUMENTI.CODICE = ?"),
           {documento});
    if (r.next()) {
        // Lire until the end of 2001: amounts without decimals.
        const QDate data = r.v("MOVIM_DATA").toDate();
        t.maschera =
            data.isValid() && data < QDate(2002, 1, 1) ? QStringLiteral("#,##0") : QStringLiteral("#,##0.00");
        QString secondo = r.t("RAGSOC2");
        if (variantiFoglioFattura().attiva(VarianteFoglioFattura::RiferimentoRagioneSociale2) &&
            !r.t("MRAGSOC2").isEmpty())
            secondo = QStringLiteral("Riferimento : ") + r.t("MRAGSOC2");
        const QString civico = r.t("FISC_NCIV");
        t.destinatario = {nomeVisualizzato(r.t("RAGSOC"), r.t("COGNOME"), r.t("NOME")), secondo,
                          civico.isEmpty() ? r.t("FISC_VIA")
                                           : r.t("FISC_VIA") + QStringLiteral(" n° ") + civico,
                          citta(r.t("CAP"), r.t("FISC_LOCALITA"), r.t("FISC_PROV"))};
        t.destinatario.removeAll(QString());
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
    if (variantiFoglioFattura().attiva(VarianteFoglioFattura::CodiceEdi))
        t.codiceEdi = QString::number(documento);
    return t;
}

PiedeFattura PIEDE_FATTURA_DIFFERITA(const TestataFattura &t)
{
    PiedeFattura p = PIEDE_FATTURA(t, false);
    if (!t.trovata)
        return p;
    const QString formato = FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI;
    const documenti::CodiciIva codici(archivio());

    // The goods total (lines with the unconditional discount) and the value of the gifts.
    double merce = 0, omaggi = 0;
    for (const DdtFatturato &d : ddtFatturati(t.CODICE_DOC)) {
        Riga r(kColonneRighe, daRighe(false), {d.codice});
        while (r.next()) {
            RECORD_CALCOLO_RIGA c = calcoloRiga(r, t, codici, true);
            c.SC4 = t.SCONTO_INCONDIZIONATO;
            RECORD_CALCOLO_RIGA dono = c;
            double netto = 0;
            merce += CALCOLA_IMPORTO_RIGA(c, netto);
            if (dono.OMAGGIO) {
                // A gift's amount is 0: its value is what the line would cost.
                dono.OMAGGIO = false;
                omaggi += CALCOLA_IMPORTO_RIGA(dono, netto);
            }
        }
    }
    p.totaleMerce = formattaConMaschera(QStringLiteral("#,##0.00"), merce);
    if (omaggi > 0)
        p.nota = QStringLiteral("Art. 2 comma 2, n.4 Dpr 633/72 - ") + formattaConMaschera(formato, omaggi) +
                 QStringLiteral("€ calcolata in fattura iva 10% : ") +
                 formattaConMaschera(formato, omaggi / 100 * 10) + QStringLiteral("€");
    else if (t.SCONTO_INCONDIZIONATO != 0)
        p.nota = QStringLiteral(" Sconto incondizionato : ") + semplice(t.SCONTO_INCONDIZIONATO) +
                 QLatin1Char('%');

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
    if (scheda != 0 && righe.size() <= 2) {
        p.scadenza1 = righe.value(0);
        p.scadenza2 = righe.value(1);
    }
    return p;
}

} // namespace stampa
