#include "output/delivery_sheet.h"

#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/records/records_documents.h"
#include "core/services/amounts.h"
#include "documents/computations.h"
#include "output/invoice_sheet.h"
#include "output/sheet_rows.h"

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

QString con(const QString &prefisso, const QString &valore)
{
    return valore.isEmpty() ? QString() : prefisso + valore;
}

QString maschera()
{
    return FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI;
}

QString plain(double v)
{
    return v == 0 ? QString() : QString::number(v, 'g', 15).replace(QLatin1Char('.'), QLatin1Char(','));
}

} // namespace

TestataDdt TESTATA_DDT(int documento, bool packing)
{
    TestataDdt t;
    Riga r(QStringList{QStringLiteral("TB_DOCUMENTI.CODICE"),
                       QStringLiteral("TB_DOCUMENTI.COD_TIPO"),
                       QStringLiteral("TB_DOCUMENTI.COD_DITTA"),
                       QStringLiteral("TB_DOCUMENTI.OPZ_VALORIZZATO"),
                       QStringLiteral("TB_DOCUMENTI.RESA"),
                       QStringLiteral("TB_DOCUMENTI.MOVIM_NUM"),
                       QStringLiteral("TB_DOCUMENTI.MOVIM_DATA"),
                       QStringLiteral("TB_DOCUMENTI.COD_VETTORE"),
                       QStringLiteral("TB_DOCUMENTI.COD_PAGAMENTO"),
                       QStringLiteral("TB_DOCUMENTI.CAUS_TRASP"),
                       QStringLiteral("TB_DOCUMENTI.N_COLLI"),
                       QStringLiteral("TB_DOCUMENTI.PESO"),
                       QStringLiteral("TB_DOCUMENTI.PORTO"),
                       QStringLiteral("TB_DOCUMENTI.ASPETTO"),
                       QStringLiteral("TB_DOCUMENTI.N_PALLETS"),
                       QStringLiteral("TB_DOCUMENTI.MEZZO_CEDENTE"),
                       QStringLiteral("TB_DOCUMENTI.MEZZO_VETTORE"),
                       QStringLiteral("TB_DOCUMENTI.MEZZO_CESSIONARIO"),
                       QStringLiteral("TB_DOCUMENTI.COD_TESTOSTANDARD"),
                       QStringLiteral("TB_DOCUMENTI.COD_DESTMERCE"),
                       QStringLiteral("TB_DOCUMENTI.SP_TRASPORTO"),
                       QStringLiteral("TB_DOCUMENTI.NOTE_C01"),
                       QStringLiteral("TB_DOCUMENTI.NOTE_C02"),
                       QStringLiteral("TB_DOCUMENTI.COD_DOCUMENTO_PROV"),
                       QStringLiteral("TB_TIPIDOC.DESCRIZONE"),
                       QStringLiteral("TB_TIPIDOC.COD_SINT"),
                       QStringLiteral("TB_ANAGRAFICA.COD_TIPO AS TIPO"),
                       QStringLiteral("TB_ANAGRAFICA.NOTE"),
                       QStringLiteral("TB_ANAGRAFICA.CONDIZ_PAGA")} +
               stampa::colonneAnagrafica(),
           QStringLiteral(
               "FROM (TB_DOCUMENTI INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = "
               "TB_DOCUMENTI.COD_ANAG) INNER JOIN TB_TIPIDOC ON TB_TIPIDOC.CODICE = TB_DOCUMENTI.COD_TIPO "
               "WHERE TB_DOCUMENTI.CODICE = ?"),
           {documento});
    if (!r.next())
        return t;
    t.trovata = true;
    t.CODICE_DOC = r.i("CODICE");
    t.COD_TIPO = r.i("COD_TIPO");
    t.COD_DITTA = r.i("COD_DITTA");
    t.OPZ_VALORIZZATO = r.i("OPZ_VALORIZZATO");
    t.zupcodDitta = bound::scalar(archivio(), QStringLiteral("SELECT ZUPCOD FROM TB_DITTA WHERE CODICE = ?"),
                                  {t.COD_DITTA})
                        .toInt();
    const bool resa = r.b("RESA") && t.COD_TIPO == 3;
    t.titolo = resa ? QStringLiteral("RESA") : r.t("DESCRIZONE");
    t.codSint = resa ? QStringLiteral("R") : r.t("COD_SINT");
    t.rigaLegale = !resa && t.COD_TIPO != 10 && t.COD_TIPO != 30;
    t.numero = r.t("MOVIM_NUM");
    t.data = r.v("MOVIM_DATA").toDate();
    t.tipoAnagrafica = r.t("TIPO");
    t.RAGSOC = r.t("RAGSOC");
    t.NOMINATIVO = r.t("RAGSOC2").isEmpty() ? (r.t("COGNOME") + QLatin1Char(' ') + r.t("NOME")).trimmed()
                                            : r.t("RAGSOC2");
    t.FISC_INDIRIZZO = (r.t("FISC_VIA") + con(QStringLiteral(" "), r.t("FISC_NCIV"))).trimmed();
    const QString cap = r.t("CAP");
    t.FISC_LUOGO = ((!cap.isEmpty() && cap != QLatin1String("0") ? cap + QLatin1Char(' ') : QString()) +
                    r.t("FISC_LOCALITA") + QStringLiteral(" (") + r.t("FISC_PROV") + QStringLiteral(") "))
                       .trimmed();

    // The place of delivery: a destination account, else the account's goods address.
    const int destinazione = r.i("COD_DESTMERCE");
    if (destinazione > 0) {
        Riga d({QStringLiteral("RAGSOC"), QStringLiteral("RAGSOC2"), QStringLiteral("COGNOME"),
                QStringLiteral("NOME"), QStringLiteral("FISC_VIA"), QStringLiteral("FISC_NCIV"),
                QStringLiteral("CAP"), QStringLiteral("FISC_LOCALITA"), QStringLiteral("FISC_PROV")},
               QStringLiteral("FROM TB_ANAGRAFICA WHERE CODICE = ?"), {destinazione});
        if (d.next()) {
            if (d.t("RAGSOC").isEmpty())
                t.destinazione = {(d.t("COGNOME") + QLatin1Char(' ') + d.t("NOME")).trimmed(), QString()};
            else
                t.destinazione = {d.t("RAGSOC"), d.t("RAGSOC2")};
            t.destinazione << d.t("FISC_VIA") + con(QStringLiteral(", "), d.t("FISC_NCIV"));
            QStringList luogo{d.t("CAP"), d.t("FISC_LOCALITA"), con(QStringLiteral("("), d.t("FISC_PROV"))};
            luogo.removeAll(QString());
            t.destinazione << luogo.join(QLatin1Char(' ')) +
                                  (d.t("FISC_PROV").isEmpty() ? QString() : QStringLiteral(")"));
        }
    } else {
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

    t.contatti = con(QStringLiteral("Tel. "), r.t("TEL"));
    if (!r.t("CELLULARE").isEmpty())
        t.contatti += (t.contatti.isEmpty() ? QString() : QStringLiteral("   - ")) +
                      QStringLiteral("Cell. ") + r.t("CELLULARE");
    QString codice = r.t("COD_INTERNO");
    if (!packing && variantiFoglioConsegna().attiva(VarianteFoglioConsegna::CodiceDaNota))
        LEGGI_VALORE_TAG(QStringLiteral("NOTA"), r.v("NOTE").toString(), codice);
    if (!codice.isEmpty())
        t.rigaCodici = (variantiFoglioConsegna().attiva(VarianteFoglioConsegna::GiornoChiusura)
                            ? QStringLiteral(" Giorno di chiusura : ")
                            : QStringLiteral(" Cod. interno : ")) +
                       codice.trimmed();
    if (!packing) {
        QString fornitore;
        LEGGI_VALORE_TAG(QStringLiteral("CODICE_CLIENTE"), r.v("NOTE").toString(), fornitore);
        t.codiceFornitore = con(QStringLiteral("CODICE FORNITORE : "), fornitore.trimmed());
    }

    t.CAUS_TRASP = r.t("CAUS_TRASP");
    t.N_COLLI = plain(r.n("N_COLLI"));
    t.PESO = plain(r.n("PESO"));
    t.PORTO = r.t("PORTO");
    t.ASPETTO = r.t("ASPETTO");
    t.N_PALLETS = plain(r.n("N_PALLETS"));
    t.mezzoCedente = r.b("MEZZO_CEDENTE");
    t.mezzoVettore = r.b("MEZZO_VETTORE");
    t.mezzoCessionario = r.b("MEZZO_CESSIONARIO");
    const int vettore = r.i("COD_VETTORE");
    if (vettore >= 1) {
        Riga v({QStringLiteral("RAGSOC"), QStringLiteral("COGNOME"), QStringLiteral("NOME"),
                QStringLiteral("TEL"), QStringLiteral("FISC_VIA"), QStringLiteral("FISC_NCIV"),
                QStringLiteral("CAP"), QStringLiteral("FISC_LOCALITA"), QStringLiteral("FISC_PROV")},
               QStringLiteral("FROM TB_ANAGRAFICA WHERE CODICE = ?"), {vettore});
        if (v.next()) {
            const QString nome = v.t("RAGSOC").isEmpty()
                                     ? (v.t("COGNOME") + QLatin1Char(' ') + v.t("NOME")).trimmed()
                                     : v.t("RAGSOC");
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
    int pagamento = r.i("COD_PAGAMENTO");
    if (pagamento == 0 && !packing && r.i("CONDIZ_PAGA") > 0)
        pagamento = r.i("CONDIZ_PAGA");
    if (pagamento > 0)
        t.pagamento =
            bound::scalar(archivio(), QStringLiteral("SELECT PAGA_DESCR FROM TB_PAGAMENTI WHERE CODICE = ?"),
                          {pagamento})
                .toString()
                .trimmed();
    const int testo = r.i("COD_TESTOSTANDARD");
    if (testo > 0)
        t.testoStandard =
            bound::scalar(archivio(), QStringLiteral("SELECT TESTO FROM TB_TESTI_STANDARD WHERE CODICE = ?"),
                          {testo})
                .toString();

    if (packing) {
        t.SP_TRASPORTO = r.n("SP_TRASPORTO");
        t.NOTE_C01 = r.t("NOTE_C01");
        t.NOTE_C02 = r.t("NOTE_C02");
        Riga o({QStringLiteral("MOVIM_NUM"), QStringLiteral("MOVIM_DATA")},
               QStringLiteral("FROM TB_DOCUMENTI WHERE CODICE = ?"), {r.i("COD_DOCUMENTO_PROV")});
        if (r.i("COD_DOCUMENTO_PROV") > 0 && o.next())
            t.ordineWeb = QStringLiteral("Ordine web n. ") + o.t("MOVIM_NUM") + QStringLiteral(" del ") +
                          o.v("MOVIM_DATA").toDate().toString(QStringLiteral("dd/MM/yyyy"));
        Riga c({QStringLiteral("VABLNP"), QStringLiteral("VABLNA"), QStringLiteral("VABNRS"),
                QStringLiteral("VABNSP"), QStringLiteral("VABZNC")},
               QStringLiteral("FROM TB_DOCUMENTI_CORRIERE WHERE COD_DOCUMENTO = ?"), {documento});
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

QVector<RigaDdt> RIGHE_DDT(int documento, const TestataDdt &t, bool packing)
{
    QVector<RigaDdt> righe;
    if (!t.trovata)
        return righe;
    const QString ordine = variantiFoglioConsegna().attiva(VarianteFoglioConsegna::RighePerCodiceInterno)
                               ? QStringLiteral(" ORDER BY TB_ARTICOLO.COD_INTERNO, TB_MOVIMENTO.ORDINE_2")
                               : QStringLiteral(" ORDER BY TB_MOVIMENTO.ORDINE_2");
    Riga r(
        {QStringLiteral("TB_MOVIMENTO.COD_ARTICOLO"),
         QStringLiteral("TB_MOVIMENTO.DESCRIZIONE AS MOV_DESCR"),
         QStringLiteral("TB_MOVIMENTO.QTA"),
         QStringLiteral("TB_MOVIMENTO.PREZZO"),
         QStringLiteral("TB_MOVIMENTO.SC1"),
         QStringLiteral("TB_MOVIMENTO.SC2"),
         QStringLiteral("TB_MOVIMENTO.SC3"),
         QStringLiteral("TB_MOVIMENTO.SC1_LORDO"),
         QStringLiteral("TB_MOVIMENTO.IVA"),
         QStringLiteral("TB_MOVIMENTO.CODICE_IVA"),
         QStringLiteral("TB_MOVIMENTO.IVAINCLUSA"),
         QStringLiteral("TB_MOVIMENTO.COD_MONETA"),
         QStringLiteral("TB_MOVIMENTO.OMAGGIO"),
         QStringLiteral("TB_MOVIMENTO.LOTTO"),
         QStringLiteral("TB_MOVIMENTO.PEZZO"),
         QStringLiteral("TB_ARTICOLO.DESCRIZIONE AS ART_DESCR"),
         QStringLiteral("TB_ARTICOLO.MARCA"),
         QStringLiteral("TB_ARTICOLO.LINEA"),
         QStringLiteral("TB_ARTICOLO.FORMATO"),
         QStringLiteral("TB_ARTICOLO.COD_INTERNO"),
         QStringLiteral("TB_ARTICOLO.CODBAR_UNITARIO"),
         QStringLiteral("TB_ARTICOLO.L_ISBN"),
         QStringLiteral("TB_MARCA.DESCRIZIONE AS MARCA_DESCR"),
         QStringLiteral("TB_UNITAMISURA.UNITA_MISURA AS UM_VENDITA"),
         QStringLiteral("TB_UNITAMISURA.NUM_DECIMALI AS UM_DECIMALI"),
         QStringLiteral("TB_MOVIMENTO_NOTA.TESTO")},
        QStringLiteral(
            "FROM (((TB_MOVIMENTO LEFT JOIN TB_ARTICOLO ON TB_ARTICOLO.CODICE = TB_MOVIMENTO.COD_ARTICOLO) "
            "LEFT JOIN TB_MARCA ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA) "
            "LEFT JOIN TB_UNITAMISURA ON TB_UNITAMISURA.CODICE = TB_ARTICOLO.COD_VENDUNITAMISURA) "
            "LEFT JOIN TB_MOVIMENTO_NOTA ON TB_MOVIMENTO_NOTA.COD_DOCUMENTO = TB_MOVIMENTO.COD_DOCUMENTO AND "
            "TB_MOVIMENTO_NOTA.ORDINE_2 = TB_MOVIMENTO.ORDINE_2 WHERE TB_MOVIMENTO.COD_DOCUMENTO = ?") +
            ordine,
        {documento});
    const bool gruppo6 = variantiFoglioConsegna().attiva(VarianteFoglioConsegna::CodiceIsbnEMarca);
    while (r.next()) {
        RigaDdt x;
        const bool libera = r.i("COD_ARTICOLO") == 99999;
        RECORD_CALCOLO_RIGA c;
        c.PREZZO = r.n("PREZZO");
        c.SC1 = r.n("SC1");
        c.SC2 = r.n("SC2");
        c.SC3 = r.n("SC3");
        c.SC1_LORDO = r.b("SC1_LORDO");
        c.QTA = r.n("QTA");
        c.IVA = r.n("IVA");
        c.CODICE_IVA = r.i("CODICE_IVA");
        c.IVA_INCLUSA = r.b("IVAINCLUSA");
        c.COD_MONETA = r.i("COD_MONETA");
        c.OMAGGIO = r.b("OMAGGIO");
        double netto = 0;
        const double importo = CALCOLA_IMPORTO_RIGA(c, netto);
        x.QTA = c.QTA;
        if (c.SC1 > 0 || c.SC2 > 0 || c.SC3 > 0)
            x.StPARZIALE = QStringLiteral("= ") + formattaConMaschera(maschera(), netto);
        else if (c.OMAGGIO)
            x.StPARZIALE = QStringLiteral("[OMAGGIO]");
        FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, c.PREZZO, x.DPREZZO);
        if (variantiFoglioConsegna().attiva(VarianteFoglioConsegna::TotaleRiga))
            FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, c.PREZZO * c.QTA, x.DTOT_IMP);
        else
            FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, importo, x.DTOT_IMP);
        QStringList sconti;
        for (const char *s : {"SC1", "SC2", "SC3"})
            if (r.n(s) != 0)
                sconti << formattaConMaschera(QStringLiteral("#,##0.##"), r.n(s));
        x.sconti = sconti.join(QStringLiteral(" - "));

        // Code column.
        const QString interno = r.t("COD_INTERNO"), isbn = r.t("L_ISBN"), barre = r.t("CODBAR_UNITARIO");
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
            x.CIB = barre.isEmpty() ? interno : barre;
        } else {
            x.CIB = barre;
        }

        // Description.
        const QString descr = r.t("MOV_DESCR");
        const QString omaggio = c.OMAGGIO ? QStringLiteral(" - OMAGGIO") : QString();
        QString dr;
        if (libera) {
            dr = descr;
        } else {
            const QString marca =
                r.t("MARCA_DESCR") == QLatin1String("(Nessuno)") ? QString() : r.t("MARCA_DESCR");
            dr = (marca + QLatin1Char(' ') + r.t("ART_DESCR")).trimmed() +
                 con(QStringLiteral(" ("), r.t("FORMATO")) +
                 (r.t("FORMATO").isEmpty() ? QString() : QStringLiteral(")"));
        }
        if (variantiFoglioConsegna().attiva(VarianteFoglioConsegna::DescrizioneArticoloLibere) ||
            (packing && variantiFoglioConsegna().attiva(VarianteFoglioConsegna::PackingDescrizioneArticolo)))
            x.DDR = (libera ? descr : r.t("ART_DESCR")) + omaggio;
        else if (gruppo6)
            x.DDR = descr + (r.i("MARCA") > 0 ? QStringLiteral(" (") + r.t("MARCA_DESCR") + QLatin1Char(')')
                                              : omaggio);
        else if (variantiFoglioConsegna().attiva(VarianteFoglioConsegna::SoloDescrizione))
            x.DDR = descr;
        else if (variantiFoglioConsegna().attiva(VarianteFoglioConsegna::DescrizioneArticolo))
            x.DDR = r.t("ART_DESCR");
        else
            x.DDR = dr + omaggio;

        // Unit and quantity.
        QString unita = r.t("PEZZO");
        int decimali = 0;
        if (t.tipoAnagrafica != QLatin1String("F") && !r.t("UM_VENDITA").isEmpty()) {
            unita = r.t("UM_VENDITA");
            decimali = r.i("UM_DECIMALI");
        } else if (!unita.isEmpty()) {
            decimali =
                bound::scalar(
                    archivio(),
                    QStringLiteral("SELECT NUM_DECIMALI FROM TB_UNITAMISURA WHERE UNITA_MISURA = ?"), {unita})
                    .toInt();
            if (decimali < 1)
                decimali = r.i("UM_DECIMALI");
        }
        x.StPezzo = unita;
        FORMATTA_IMPORTO(std::max(0, decimali), c.QTA, x.StQTA);
        if (!r.t("LOTTO").isEmpty())
            x.lotto = (variantiFoglioConsegna().attiva(VarianteFoglioConsegna::LottoComeCommessa)
                           ? QStringLiteral("COMM:")
                           : QStringLiteral("LOT:")) +
                      r.t("LOTTO");
        if (descr.isEmpty() && variantiFoglioConsegna().attiva(VarianteFoglioConsegna::NotaSenzaDescrizione))
            x.nota = NOTA_IN_HTML(r.v("TESTO").toString());
        righe.append(x);
    }
    return righe;
}

TotaliDdt TOTALI_DDT(int documento)
{
    TotaliDdt t;
    ELENCO_UNITAMISURA unita;
    documenti::CALCOLA_TOTALI_DOCUMENTO(documento, t.iva, t.imponibile, t.totale, t.trasportoIvato, unita);
    return t;
}

} // namespace stampa
