/*
 * Builds what the delivery-note and packing-list print-outs show. TESTATA_DDT reads the document
 * once through the document store, then one joined account-and-type row and a few single lookups,
 * and turns them into the header strings. RIGHE_DDT and TOTALI_DDT work only from the document
 * kept in that header, so TESTATA_DDT must run first; a header not found gives no lines and zero
 * totals. RIGHE_DDT reads the lines' articles in batches and the units table once, then shapes
 * each line's code, description, unit and amounts. The installation variants are asked at each
 * choice, and the order of the if/else chains decides which variant wins when several are active.
 */
#include "output/delivery_sheet.h"

#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/records/records_documents.h"
#include "core/services/amounts.h"
#include "documents/computations.h"
#include "documents/document_store.h"
#include "output/invoice_sheet.h"
#include "output/sheet_rows.h"

#include <QHash>
#include <algorithm>
#include <optional>

namespace
{

// The installation variants of the delivery sheet, one row each.
enum class VarianteFoglioConsegna {
    CodiceDaNota,               // the code under the address read from the account's note tag
    GiornoChiusura,             // closing day in place of the internal code
    RighePerCodiceInterno,      // lines by internal code
    CodiceIsbnEMarca,           // ISBN as the code, description with the brand
    TotaleRiga,                 // line total printed
    CodiceInterno,              // internal code column
    PackingCodiceInterno,       // packing lists with the internal code column
    CodiceABarre,               // barcode column, else the internal code
    DescrizioneArticolo,        // the article's own description
    DescrizioneArticoloLibere,  // the article's description, free lines their own
    PackingDescrizioneArticolo, // packing lists with the article's description
    SoloDescrizione,            // the line's bare description
    LottoComeCommessa,          // lots printed as jobs
    NotaSenzaDescrizione,       // lines without a description print their note
};

// Built once, on the first call, as a function-local static and shared by every later call. One
// installation number can switch on several variants at once: 1012 appears under CodiceDaNota,
// CodiceInterno, PackingDescrizioneArticolo and SoloDescrizione.
const installazione::Varianti<VarianteFoglioConsegna> &variantiFoglioConsegna()
{
    static const installazione::Varianti<VarianteFoglioConsegna> tabella{
        {VarianteFoglioConsegna::CodiceDaNota, {1012}},
        {VarianteFoglioConsegna::GiornoChiusura, {1009}},
        {VarianteFoglioConsegna::RighePerCodiceInterno, {1014}},
        {VarianteFoglioConsegna::CodiceIsbnEMarca, {1006, 1008, 1014, 1017, 1020, 1027}},
        {VarianteFoglioConsegna::TotaleRiga, {1027}},
        {VarianteFoglioConsegna::CodiceInterno, {1012, 1016, 1061, 1999}},
        {VarianteFoglioConsegna::PackingCodiceInterno, {1029, 1066}},
        {VarianteFoglioConsegna::CodiceABarre, {1029}},
        {VarianteFoglioConsegna::DescrizioneArticolo, {1029}},
        {VarianteFoglioConsegna::DescrizioneArticoloLibere, {1005, 1031, 1053}},
        {VarianteFoglioConsegna::PackingDescrizioneArticolo, {1012, 1016}},
        {VarianteFoglioConsegna::SoloDescrizione, {1009, 1012, 1016, 1046, 1058, 1063, 1125, 1999}},
        {VarianteFoglioConsegna::LottoComeCommessa, {1063}},
        {VarianteFoglioConsegna::NotaSenzaDescrizione, {1008, 1031, 1053}},
    };
    return tabella;
}

} // namespace

namespace stampa
{

namespace
{

// Adds the prefix only to a non-empty value, so an absent field adds neither a label nor a
// separator: con("Tel. ", "") is empty, and con("Tel. ", "123") is "Tel. 123".
QString con(const QString &prefisso, const QString &valore)
{
    return valore.isEmpty() ? QString() : prefisso + valore;
}

// The mask for the line's partial after discounts: the configured FORMATO_IMPORTI, or "#,##0.00"
// when that is empty.
QString maschera()
{
    return FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI;
}

// Zero prints as blank. Other values use up to 15 significant digits with a comma as the decimal
// separator: 12.5 gives "12,5" and 3 gives "3".
QString plain(double v)
{
    return v == 0 ? QString() : QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

// What a printed line shows of its article: not held by the line.
struct ArticoloDdt {
    // This stays false in the default value that QHash::value returns for a code that was not
    // read, which is how a line with no matching article is told apart.
    bool trovato = false;
    QString descrizione;
    int marca = 0;
    QString formato, codiceInterno, codiceBarre, isbn, marcaDescrizione, unitaVendita;
    // The decimals of the article's sales unit. They are used for the quantity when that unit
    // applies, and as a fallback when the line's own unit has none.
    int decimaliUnita = 0;
};

} // namespace

// Returns trovata false when the document or its account-and-type row is missing. The document is
// moved into the shared pointer only after both reads succeed, so RIGHE_DDT and TOTALI_DDT see
// nothing for a missing header.
TestataDdt TESTATA_DDT(int documento, bool packing)
{
    TestataDdt t;
    db::Database &db = archivio();
    // The document once, through the store; the account and the type by their own read.
    std::optional<documenti::Documento> letto = documenti::leggiDocumento(db, documento, false);
    if (!letto)
        return t;
    // One row joins the account and the document type by the two codes the document holds. The
    // r.t("RAGSOC") and address reads below take their columns from colonneAnagrafica().
    Riga r(QStringList{QStringLiteral("TB_TIPIDOC.DESCRIZONE"), QStringLiteral("TB_TIPIDOC.COD_SINT"),
                       QStringLiteral("TB_ANAGRAFICA.COD_TIPO AS TIPO"), QStringLiteral("TB_ANAGRAFICA.NOTE"),
                       QStringLiteral("TB_ANAGRAFICA.CONDIZ_PAGA")} +
               stampa::colonneAnagrafica(),
           QStringLiteral(
               "FROM TB_ANAGRAFICA, TB_TIPIDOC WHERE TB_ANAGRAFICA.CODICE = ? AND TB_TIPIDOC.CODICE = ?"),
           {letto->testata.COD_ANAG, letto->testata.COD_TIPO});
    if (!r.next())
        return t;
    // Done only after both reads have succeeded; *letto is moved from here and is not used again.
    t.documento = std::make_shared<const documenti::Documento>(std::move(*letto));
    const documenti::TestataDocumento &h = t.documento->testata;
    t.trovata = true;
    t.CODICE_DOC = h.CODICE;
    t.COD_TIPO = h.COD_TIPO;
    t.COD_DITTA = h.COD_DITTA;
    t.OPZ_VALORIZZATO = h.OPZ_VALORIZZATO;
    t.zupcodDitta = bound::scalar(archivio(), QStringLiteral("SELECT ZUPCOD FROM TB_DITTA WHERE CODICE = ?"),
                                  {t.COD_DITTA})
                        .toInt();
    // A document prints as "RESA"/"R" only when its RESA flag is set and it is of type 3. The
    // legal reference line is dropped for a return and for types 10 and 30.
    const bool resa = h.RESA && t.COD_TIPO == 3;
    t.titolo = resa ? QStringLiteral("RESA") : r.t("DESCRIZONE");
    t.codSint = resa ? QStringLiteral("R") : r.t("COD_SINT");
    t.rigaLegale = !resa && t.COD_TIPO != 10 && t.COD_TIPO != 30;
    t.numero = h.MOVIM_NUM.trimmed();
    t.data = h.MOVIM_DATA;
    t.tipoAnagrafica = r.t("TIPO");
    t.RAGSOC = r.t("RAGSOC");
    // RAGSOC2 is used when set, else surname and name. The result is trimmed, so one missing part
    // leaves no stray space.
    t.NOMINATIVO = r.t("RAGSOC2").isEmpty() ? (r.t("COGNOME") + QLatin1Char(' ') + r.t("NOME")).trimmed()
                                            : r.t("RAGSOC2");
    t.FISC_INDIRIZZO = (r.t("FISC_VIA") + con(QStringLiteral(" "), r.t("FISC_NCIV"))).trimmed();
    const QString cap = r.t("CAP");
    // The postcode is left out when it is empty or "0": CAP "20100", Milano, MI gives "20100
    // Milano (MI)", and CAP "0" gives "Milano (MI)".
    t.FISC_LUOGO = ((!cap.isEmpty() && cap != QLatin1String("0") ? cap + QLatin1Char(' ') : QString()) +
                    r.t("FISC_LOCALITA") + QStringLiteral(" (") + r.t("FISC_PROV") + QStringLiteral(") "))
                       .trimmed();

    // The place of delivery: a destination account, else the account's goods address.
    const int destinazione = h.COD_DESTMERCE;
    // A positive COD_DESTMERCE reads that account as the destination. If the read finds no row,
    // destinazione stays empty; it does not fall back to the goods address.
    if (destinazione > 0) {
        Riga d({QStringLiteral("RAGSOC"), QStringLiteral("RAGSOC2"), QStringLiteral("COGNOME"),
                QStringLiteral("NOME"), QStringLiteral("FISC_VIA"), QStringLiteral("FISC_NCIV"),
                QStringLiteral("CAP"), QStringLiteral("FISC_LOCALITA"), QStringLiteral("FISC_PROV")},
               QStringLiteral("FROM TB_ANAGRAFICA WHERE CODICE = ?"), {destinazione});
        if (d.next()) {
            // Without a company name, line one is surname and name, and an empty second line is
            // kept, because this branch does no removeAll.
            if (d.t("RAGSOC").isEmpty())
                t.destinazione = {(d.t("COGNOME") + QLatin1Char(' ') + d.t("NOME")).trimmed(), QString()};
            else
                t.destinazione = {d.t("RAGSOC"), d.t("RAGSOC2")};
            t.destinazione << d.t("FISC_VIA") + con(QStringLiteral(", "), d.t("FISC_NCIV"));
            // Empty parts are dropped before joining, and the closing ")" is added only when there
            // is a province: "20100", Milano, MI gives "20100 Milano (MI)", and without the CAP it
            // gives "Milano (MI)".
            QStringList luogo{d.t("CAP"), d.t("FISC_LOCALITA"), con(QStringLiteral("("), d.t("FISC_PROV"))};
            luogo.removeAll(QString());
            t.destinazione << luogo.join(QLatin1Char(' ')) +
                                  (d.t("FISC_PROV").isEmpty() ? QString() : QStringLiteral(")"));
        }
    } else {
        // The account's goods address. removeAll then drops every empty entry, so a missing second
        // name or street shortens the list instead of leaving blank lines.
        t.destinazione = {r.t("MRAGSOC"), r.t("MRAGSOC2"),
                          r.t("MERCE_VIA").isEmpty() ? QString()
                                                     : QStringLiteral("Indirizzo : ") + r.t("MERCE_VIA") +
                                                           QLatin1Char(' ') + r.t("MERCE_NCIV"),
                          (r.t("MERCE_CAP") + QLatin1Char(' ') + r.t("MERCE_LOCALITA") +
                           con(QStringLiteral(" ("), r.t("MERCE_PROV")) +
                           (r.t("MERCE_PROV").isEmpty() ? QString() : QStringLiteral(") ")))
                              .trimmed()};
        t.destinazione.removeAll(QString());
    }

    // Phone and mobile are joined by "   - " only when both exist; either one alone prints without
    // the separator.
    t.contatti = con(QStringLiteral("Tel. "), r.t("TEL"));
    if (!r.t("CELLULARE").isEmpty())
        t.contatti += (t.contatti.isEmpty() ? QString() : QStringLiteral("   - ")) +
                      QStringLiteral("Cell. ") + r.t("CELLULARE");
    // Starts from the account's COD_INTERNO. On a delivery note with CodiceDaNota, codice is
    // passed to LEGGI_VALORE_TAG to be filled from the NOTA tag of the account's note.
    QString codice = r.t("COD_INTERNO");
    if (!packing && variantiFoglioConsegna().attiva(VarianteFoglioConsegna::CodiceDaNota))
        LEGGI_VALORE_TAG(QStringLiteral("NOTA"), r.v("NOTE").toString(), codice);
    // The same value is labelled as the closing day under GiornoChiusura, otherwise as the
    // internal code. No line is printed when it is empty.
    if (!codice.isEmpty())
        t.rigaCodici = (variantiFoglioConsegna().attiva(VarianteFoglioConsegna::GiornoChiusura)
                            ? QStringLiteral(" Giorno di chiusura : ")
                            : QStringLiteral(" Cod. interno : ")) +
                       codice.trimmed();
    // Only delivery notes carry the supplier code, which is taken from the CODICE_CLIENTE tag of
    // the account's note.
    if (!packing) {
        QString fornitore;
        LEGGI_VALORE_TAG(QStringLiteral("CODICE_CLIENTE"), r.v("NOTE").toString(), fornitore);
        t.codiceFornitore = con(QStringLiteral("CODICE FORNITORE : "), fornitore.trimmed());
    }

    t.CAUS_TRASP = h.CAUS_TRASP.trimmed();
    // Zero parcels, weight or pallets print as blank through plain().
    t.N_COLLI = plain(h.N_COLLI);
    t.PESO = plain(h.PESO);
    t.PORTO = h.PORTO.trimmed();
    t.ASPETTO = h.ASPETTO.trimmed();
    t.N_PALLETS = plain(h.N_PALLETS);
    t.mezzoCedente = h.MEZZO_CEDENTE;
    t.mezzoVettore = h.MEZZO_VETTORE;
    t.mezzoCessionario = h.MEZZO_CESSIONARIO;
    const int vettore = h.COD_VETTORE;
    // A carrier code below 1 means no carrier, and a code with no account row leaves vettore
    // empty.
    if (vettore >= 1) {
        Riga v({QStringLiteral("RAGSOC"), QStringLiteral("COGNOME"), QStringLiteral("NOME"),
                QStringLiteral("TEL"), QStringLiteral("FISC_VIA"), QStringLiteral("FISC_NCIV"),
                QStringLiteral("CAP"), QStringLiteral("FISC_LOCALITA"), QStringLiteral("FISC_PROV")},
               QStringLiteral("FROM TB_ANAGRAFICA WHERE CODICE = ?"), {vettore});
        if (v.next()) {
            const QString nome = v.t("RAGSOC").isEmpty()
                                     ? (v.t("COGNOME") + QLatin1Char(' ') + v.t("NOME")).trimmed()
                                     : v.t("RAGSOC");
            // The packing list shows a single line of company name and town, without the
            // surname-and-name fallback. The delivery note shows the name with the phone, then
            // street and town separated by " - ".
            if (packing) {
                t.vettore = {(v.t("RAGSOC") + QLatin1Char(' ') + v.t("FISC_LOCALITA")).trimmed()};
            } else {
                t.vettore = {nome + con(QStringLiteral(" Tel. "), v.t("TEL")),
                             (v.t("FISC_VIA") + con(QStringLiteral(" "), v.t("FISC_NCIV"))).trimmed() +
                                 QStringLiteral(" - ") +
                                 (v.t("CAP") + QLatin1Char(' ') + v.t("FISC_LOCALITA") +
                                  con(QStringLiteral(" ("), v.t("FISC_PROV")) +
                                  (v.t("FISC_PROV").isEmpty() ? QString() : QStringLiteral(")")))
                                     .trimmed()};
            }
        }
    }
    // The document's own payment wins. Only the delivery note falls back to the account's
    // CONDIZ_PAGA when the document has none.
    int pagamento = h.COD_PAGAMENTO;
    if (pagamento == 0 && !packing && r.i("CONDIZ_PAGA") > 0)
        pagamento = r.i("CONDIZ_PAGA");
    if (pagamento > 0)
        t.pagamento =
            bound::scalar(archivio(), QStringLiteral("SELECT PAGA_DESCR FROM TB_PAGAMENTI WHERE CODICE = ?"),
                          {pagamento})
                .toString()
                .trimmed();
    // The standard text is copied untrimmed, unlike the payment description.
    const int testo = h.COD_TESTOSTANDARD;
    if (testo > 0)
        t.testoStandard =
            bound::scalar(archivio(), QStringLiteral("SELECT TESTO FROM TB_TESTI_STANDARD WHERE CODICE = ?"),
                          {testo})
                .toString();

    // Fields of the packing list only: transport cost, the two note lines, the source web order
    // and the courier labels.
    if (packing) {
        t.SP_TRASPORTO = h.SP_TRASPORTO;
        t.NOTE_C01 = h.NOTE_C01.trimmed();
        t.NOTE_C02 = h.NOTE_C02.trimmed();
        // The web order the document comes from (another document).
        if (h.COD_DOCUMENTO_PROV > 0) {
            Riga o({QStringLiteral("MOVIM_NUM"), QStringLiteral("MOVIM_DATA")},
                   QStringLiteral("FROM TB_DOCUMENTI WHERE CODICE = ?"), {h.COD_DOCUMENTO_PROV});
            // The web-order line appears only when the source document exists; its date is printed
            // as dd/MM/yyyy.
            if (o.next())
                t.ordineWeb = QStringLiteral("Ordine web n. ") + o.t("MOVIM_NUM") + QStringLiteral(" del ") +
                              o.v("MOVIM_DATA").toDate().toString(QStringLiteral("dd/MM/yyyy"));
        }
        Riga c({QStringLiteral("VABLNP"), QStringLiteral("VABLNA"), QStringLiteral("VABNRS"),
                QStringLiteral("VABNSP"), QStringLiteral("VABZNC")},
               QStringLiteral("FROM TB_DOCUMENTI_CORRIERE WHERE COD_DOCUMENTO = ?"), {documento});
        // One label per courier row. The document number and VABNSP are zero-padded to 7 digits
        // and the others are plain numbers: document 42 with 1, 2, 3, 5, 9 gives
        // "0000042:1.2.3.0000005.9".
        while (c.next())
            t.corriere << QStringLiteral("%1:%2.%3.%4.%5.%6")
                              .arg(documento, 7, 10, QLatin1Char('0'))
                              .arg(c.i("VABLNP"))
                              .arg(c.i("VABLNA"))
                              .arg(c.i("VABNRS"))
                              .arg(c.i("VABNSP"), 7, 10, QLatin1Char('0'))
                              .arg(c.i("VABZNC"));
    }
    return t;
}

// The document argument is ignored. Lines come from the document kept in the header, so a header
// not found, or one without a document, gives no lines.
QVector<RigaDdt> RIGHE_DDT(int /*documento*/, const TestataDdt &t, bool packing)
{
    QVector<RigaDdt> righe;
    if (!t.trovata || !t.documento)
        return righe;
    // The articles of the lines, a few hundred codes a statement, and the units by name.
    QHash<int, ArticoloDdt> articoli;
    QList<int> codici;
    for (const documenti::RigaDocumento &m : t.documento->righe)
        codici << m.COD_ARTICOLO;
    // The articles of all line codes are read through righePerCodici and indexed by code. A
    // repeated code ends as one entry; a code with no article row has none.
    righePerCodici(
        codici,
        QStringList{QStringLiteral("TB_ARTICOLO.CODICE"),
                    QStringLiteral("TB_ARTICOLO.DESCRIZIONE AS ART_DESCR"),
                    QStringLiteral("TB_ARTICOLO.MARCA"), QStringLiteral("TB_ARTICOLO.FORMATO"),
                    QStringLiteral("TB_ARTICOLO.COD_INTERNO"), QStringLiteral("TB_ARTICOLO.CODBAR_UNITARIO"),
                    QStringLiteral("TB_ARTICOLO.L_ISBN")} +
            colonneMarcaEUnita(),
        daArticoliConMarcaEUnita(), [&](const Riga &a) {
            articoli.insert(a.i("CODICE"), {true, a.t("ART_DESCR"), a.i("MARCA"), a.t("FORMATO"),
                                            a.t("COD_INTERNO"), a.t("CODBAR_UNITARIO"), a.t("L_ISBN"),
                                            a.t("MARCA_DESCR"), a.t("UM_VENDITA"), a.i("UM_DECIMALI")});
        });
    // Decimals by unit name; when a name repeats, the first row read is kept.
    QHash<QString, int> decimaliUnita;
    {
        Riga u({QStringLiteral("UNITA_MISURA"), QStringLiteral("NUM_DECIMALI")},
               QStringLiteral("FROM TB_UNITAMISURA"), {});
        while (u.next())
            if (!decimaliUnita.contains(u.t("UNITA_MISURA")))
                decimaliUnita.insert(u.t("UNITA_MISURA"), u.i("NUM_DECIMALI"));
    }
    // By line (1014: by the article's internal code first, lines without an article before).
    QVector<const documenti::RigaDocumento *> elenco;
    for (const documenti::RigaDocumento &m : t.documento->righe)
        elenco.append(&m);
    // Lines are ordered by whether an article was found and then by internal code. Ties fall back
    // to ORDINE_2, and stable_sort keeps document order where even that is equal.
    if (variantiFoglioConsegna().attiva(VarianteFoglioConsegna::RighePerCodiceInterno))
        std::stable_sort(elenco.begin(), elenco.end(), [&](const auto *x, const auto *y) {
            const ArticoloDdt ax = articoli.value(x->COD_ARTICOLO), ay = articoli.value(y->COD_ARTICOLO);
            if (ax.trovato != ay.trovato)
                return !ax.trovato;
            const int c = ax.codiceInterno.compare(ay.codiceInterno, Qt::CaseInsensitive);
            return c != 0 ? c < 0 : x->ORDINE_2 < y->ORDINE_2;
        });
    // The ISBN-and-brand variant overrides every other code choice below. It also wins over every
    // description choice except the two article-description variants.
    const bool gruppo6 = variantiFoglioConsegna().attiva(VarianteFoglioConsegna::CodiceIsbnEMarca);
    for (const documenti::RigaDocumento *m : elenco) {
        const ArticoloDdt a = articoli.value(m->COD_ARTICOLO);
        RigaDdt x;
        // Article code 99999 marks a free line. It prints its own description, and under the ISBN
        // variant it prints no code.
        const bool libera = m->COD_ARTICOLO == 99999;
        // Price, discounts, quantity and VAT go through CALCOLA_IMPORTO_RIGA, which returns the
        // line amount. netto is passed to be filled and is printed as the partial when there is a
        // discount.
        RECORD_CALCOLO_RIGA c;
        c.PREZZO = m->PREZZO;
        c.SC1 = m->SC1;
        c.SC2 = m->SC2;
        c.SC3 = m->SC3;
        c.SC1_LORDO = m->SC1_LORDO;
        c.QTA = m->QTA;
        c.IVA = m->IVA;
        c.CODICE_IVA = m->CODICE_IVA;
        c.IVA_INCLUSA = m->IVAINCLUSA;
        c.COD_MONETA = m->COD_MONETA;
        c.OMAGGIO = m->OMAGGIO;
        double netto = 0;
        const double importo = CALCOLA_IMPORTO_RIGA(c, netto);
        x.QTA = c.QTA;
        // The partial shows only with a positive discount; a gift line without a discount shows
        // "[OMAGGIO]" instead.
        if (c.SC1 > 0 || c.SC2 > 0 || c.SC3 > 0)
            x.StPARZIALE = QStringLiteral("= ") + formattaConMaschera(maschera(), netto);
        else if (c.OMAGGIO)
            x.StPARZIALE = QStringLiteral("[OMAGGIO]");
        FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, c.PREZZO, x.DPREZZO);
        // TotaleRiga prints price times quantity, ignoring discounts; otherwise the computed line
        // amount is printed.
        if (variantiFoglioConsegna().attiva(VarianteFoglioConsegna::TotaleRiga))
            FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, c.PREZZO * c.QTA, x.DTOT_IMP);
        else
            FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, importo, x.DTOT_IMP);
        QStringList sconti;
        // Each non-zero discount is printed with up to two decimals, joined by " - ": 10, 0, 5
        // gives "10 - 5".
        for (const double sc : {m->SC1, m->SC2, m->SC3})
            if (sc != 0)
                sconti << formattaConMaschera(QStringLiteral("#,##0.##"), sc);
        x.sconti = sconti.join(QStringLiteral(" - "));

        // Code column.
        const QString interno = a.codiceInterno, isbn = a.isbn, barre = a.codiceBarre;
        // Accounts not of type "C" prefer the internal code, and customers prefer the ISBN, each
        // falling back to the other. "978" is prepended to an ISBN: a customer line with ISBN
        // 1234567890 prints "9781234567890".
        if (gruppo6) {
            if (t.tipoAnagrafica != QLatin1String("C"))
                x.CIB = interno.isEmpty() ? QStringLiteral("978") + isbn : interno;
            else
                x.CIB = isbn.isEmpty() ? interno : QStringLiteral("978") + isbn;
            if (libera)
                x.CIB.clear();
        } else if (variantiFoglioConsegna().attiva(VarianteFoglioConsegna::CodiceInterno) ||
                   (packing &&
                    variantiFoglioConsegna().attiva(VarianteFoglioConsegna::PackingCodiceInterno))) {
            x.CIB = interno;
        } else if (variantiFoglioConsegna().attiva(VarianteFoglioConsegna::CodiceABarre)) {
            // The barcode, with the internal code as the fallback. With none of these variants,
            // the barcode alone is printed, even when empty.
            x.CIB = barre.isEmpty() ? interno : barre;
        } else {
            x.CIB = barre;
        }

        // Description.
        const QString descr = m->DESCRIZIONE.trimmed();
        const QString omaggio = c.OMAGGIO ? QStringLiteral(" - OMAGGIO") : QString();
        QString dr;
        // An article line defaults to the brand (unless it is "(Nessuno)") and the article's
        // description, plus the format in brackets: brand B, description Pen, format 10 pz gives
        // "B Pen (10 pz)".
        if (libera) {
            dr = descr;
        } else {
            const QString marca =
                a.marcaDescrizione == QLatin1String("(Nessuno)") ? QString() : a.marcaDescrizione;
            dr = (marca + QLatin1Char(' ') + a.descrizione).trimmed() + con(QStringLiteral(" ("), a.formato) +
                 (a.formato.isEmpty() ? QString() : QStringLiteral(")"));
        }
        // The first matching variant wins, so this order sets the precedence. Under the ISBN
        // variant, a branded article shows its brand in place of the gift mark.
        if (variantiFoglioConsegna().attiva(VarianteFoglioConsegna::DescrizioneArticoloLibere) ||
            (packing && variantiFoglioConsegna().attiva(VarianteFoglioConsegna::PackingDescrizioneArticolo)))
            x.DDR = (libera ? descr : a.descrizione) + omaggio;
        else if (gruppo6)
            x.DDR = descr +
                    (a.marca > 0 ? QStringLiteral(" (") + a.marcaDescrizione + QLatin1Char(')') : omaggio);
        else if (variantiFoglioConsegna().attiva(VarianteFoglioConsegna::SoloDescrizione))
            x.DDR = descr;
        else if (variantiFoglioConsegna().attiva(VarianteFoglioConsegna::DescrizioneArticolo))
            x.DDR = a.descrizione;
        else
            x.DDR = dr + omaggio;

        // Unit and quantity.
        QString unita = m->PEZZO.trimmed();
        int decimali = 0;
        // Except for accounts of type "F", the article's sales unit and its decimals replace the
        // line's unit. Otherwise the line's unit takes its decimals from the units table, and
        // falls back to the article's when that gives less than 1.
        if (t.tipoAnagrafica != QLatin1String("F") && !a.unitaVendita.isEmpty()) {
            unita = a.unitaVendita;
            decimali = a.decimaliUnita;
        } else if (!unita.isEmpty()) {
            decimali = decimaliUnita.value(unita, 0);
            if (decimali < 1)
                decimali = a.decimaliUnita;
        }
        x.StPezzo = unita;
        // Negative decimals are clamped to 0 before the quantity is formatted.
        FORMATTA_IMPORTO(std::max(0, decimali), c.QTA, x.StQTA);
        const QString lotto = m->LOTTO.trimmed();
        // The lot prints as "COMM:" under LottoComeCommessa, else as "LOT:"; a blank lot prints
        // nothing.
        if (!lotto.isEmpty())
            x.lotto = (variantiFoglioConsegna().attiva(VarianteFoglioConsegna::LottoComeCommessa)
                           ? QStringLiteral("COMM:")
                           : QStringLiteral("LOT:")) +
                      lotto;
        // Under NotaSenzaDescrizione, a line with a blank description prints its note converted to
        // HTML.
        if (descr.isEmpty() && variantiFoglioConsegna().attiva(VarianteFoglioConsegna::NotaSenzaDescrizione))
            x.nota = NOTA_IN_HTML(m->NOTA);
        righe.append(x);
    }
    return righe;
}

// Gives zero totals when the header has no document. Otherwise CALCOLA_TOTALI_DOCUMENTO fills VAT,
// taxable, total and transport with VAT from that document; the unit list is local and discarded
// after the call.
TotaliDdt TOTALI_DDT(const TestataDdt &testata)
{
    TotaliDdt t;
    if (!testata.documento)
        return t;
    ELENCO_UNITAMISURA unita;
    documenti::CALCOLA_TOTALI_DOCUMENTO(*testata.documento, t.iva, t.imponibile, t.totale, t.trasportoIvato,
                                        unita);
    return t;
}

} // namespace stampa
