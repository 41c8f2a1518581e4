#include "accounts/posting.h"

#include "accounts/due_dates.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/services/amounts.h"
#include "documents/computations.h"
#include "documents/model.h"
#include "documents/vat_codes.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace contabilita
{

namespace
{

enum class Variante {
    Tipi31,
    CreaTipi3,
    Consegne3,
    Tipi6,
    ContabilizzatoOTipi,
    BancaPredefinita,
    CentroCosto,
    IncassoSenzaIva,
    PagatoDaRiba,
    Tara,
    Righe2Decimali,
    RigheNonArrotondate,
    DifferitaSenzaArrotondamento,
    NoTrasportoDaDdt,
    Vuoti,
};

// The installation variants of posting, one row each.
const installazione::Varianti<Variante> &varianti()
{
    static const installazione::Varianti<Variante> tabella{
        {Variante::Tipi31,
         {1006, 1012, 1029, 1031, 1053, 1054, 1061, 1066, 1068, 1085, 1114, 1115}}, // type 31 posts
        {Variante::CreaTipi3,
         {1009, 1012, 1029, 1031, 1053, 1054, 1061, 1066, 1068, 1085, 1114, 1115}}, // cards for types 3, 31
        {Variante::Consegne3, {1009, 1068}},                                        // delivery notes post
        {Variante::Tipi6, {1116}},               // type 6 posts, type 21 gets no card
        {Variante::ContabilizzatoOTipi, {1006}}, // cards for any type flagged as posted
        {Variante::BancaPredefinita, {1012, 1999}},
        {Variante::CentroCosto, {1012}},
        {Variante::IncassoSenzaIva, {1065}},
        {Variante::PagatoDaRiba, {1016, 1101}},
        {Variante::Tara, {1035, 1037, 1096}},
        {Variante::Righe2Decimali, {1009, 1076}},
        {Variante::RigheNonArrotondate, {1118}},
        {Variante::DifferitaSenzaArrotondamento,
         {1006, 1009, 1012, 1016, 1027, 1029, 1046, 1048, 1058, 1068, 1102, 1125}},
        {Variante::NoTrasportoDaDdt, {1068}},
        {Variante::Vuoti, {1118}},
    };
    return tabella;
}

} // namespace

PoliticaQuadrature politicaQuadrature(int inst)
{
    const auto &v = varianti();
    PoliticaQuadrature p;
    if (v.attiva(Variante::Tipi6, inst))
        p.tipiCreazione = {6, 1, 4, 31, 91, 90};
    else if (v.attiva(Variante::CreaTipi3, inst))
        p.tipiCreazione = {3, 91, 90, 31, 21, 1, 4};
    else
        p.tipiCreazione = {31, 91, 90, 21, 1, 4};
    p.creaSeContabilizzato = v.attiva(Variante::ContabilizzatoOTipi, inst);
    p.tipiPostati = {4, 21, 90, 91};
    if (v.attiva(Variante::Consegne3, inst))
        p.tipiPostati << 3;
    if (v.attiva(Variante::Tipi6, inst))
        p.tipiPostati << 6;
    if (v.attiva(Variante::Tipi31, inst))
        p.tipiPostati << 31;
    p.bancaPredefinita = v.attiva(Variante::BancaPredefinita, inst);
    p.centroCosto = v.attiva(Variante::CentroCosto, inst);
    p.incassoSenzaIva = v.attiva(Variante::IncassoSenzaIva, inst);
    p.pagatoDaRiba = v.attiva(Variante::PagatoDaRiba, inst);
    p.quantitaMenoTara = v.attiva(Variante::Tara, inst);
    p.decimaliRighe = v.attiva(Variante::Righe2Decimali, inst) ? 2 : -1;
    p.righeNonArrotondate = v.attiva(Variante::RigheNonArrotondate, inst);
    p.differitaSenzaArrotondamento = v.attiva(Variante::DifferitaSenzaArrotondamento, inst);
    p.trasportoDaDdt = !v.attiva(Variante::NoTrasportoDaDdt, inst);
    p.containers = v.attiva(Variante::Vuoti, inst);
    return p;
}

int dareAvere(const QString &cliFor, int tipo)
{
    const bool cliente = cliFor == QLatin1String("C");
    const bool fornitore = cliFor == QLatin1String("F");
    if (!cliente && !fornitore)
        return 0;
    switch (tipo) {
    case 1:
    case 5:
    case 90:
    case 91:
        return cliente ? 1 : 3;
    case 21:
    case 31:
        return cliente ? 1 : 0;
    case 4:
        return cliente ? 3 : 1;
    case 15:
    case 16:
        return 2;
    default:
        return 0;
    }
}

struct Quadrature::Testata {
    int codice = 0;
    int tipo = 0;
    int anagrafica = 0;
    int agente = 0;
    QString numero;
    QDate data;
    int ditta = 0;
    int pagamento = 0;
    bool pagato = false;
    double sconto = 0;
    int codiceIva = 0;
    double trasporto = 0;
    bool trasportoIvato = false;
    int ivaTrasporto = 0;
    double incasso = 0;
    int ivaIncasso = 0;
    double varie = 0;
    QString varieDescrizione;
    double bolli = 0;
    bool provvigioni = false;
    int quadratura = 0;
    QString descrizioneTipo;
    int contabilizzato = 0;
    double detrazione = 0;
    documenti::TestataSpeseGenerali spese;
    bool pa = false;
    // The party of COD_ANAG as it stands: the account and its bank (the due dates').
    SCH_ANAGRAFICA parte;
    bool parteTrovata = false;
    QString ccBanca;
    QVariant codBanca;
    // The lines as the totals take them and the payment term, when read with the header.
    std::optional<std::vector<RECORD_CALCOLO_RIGA>> righe;
    std::optional<TerminePagamento> termine;
};

struct Quadrature::Totali {
    double iva = 0;
    double imponibile = 0;
    double arrotondamento = 0;
    double cauzione = 0;
    double reso = 0;
};

namespace
{

// The columns of a line that its amount needs, in the order rigaCalcolo reads them.
QString colonneRiga(const QString &tabella)
{
    static const QStringList colonne{
        QStringLiteral("CODICE_IVA"), QStringLiteral("PREZZO"),      QStringLiteral("SC1"),
        QStringLiteral("SC2"),        QStringLiteral("SC3"),         QStringLiteral("IVAINCLUSA"),
        QStringLiteral("QTA"),        QStringLiteral("QTA_VENDITA"), QStringLiteral("QTA_TARA"),
        QStringLiteral("CAUZIONE"),   QStringLiteral("IVA"),         QStringLiteral("OMAGGIO"),
        QStringLiteral("COD_MONETA"), QStringLiteral("SC1_LORDO")};
    QString out;
    for (const QString &c : colonne)
        out += (out.isEmpty() ? QString() : QStringLiteral(", ")) + tabella + c;
    return out;
}

// A line from those columns, from column da of the row on.
RECORD_CALCOLO_RIGA rigaCalcolo(const bound::Rows &r, int da, double sconto, bool menoTara)
{
    RECORD_CALCOLO_RIGA c;
    c.CODICE_IVA = r.integer(da);
    c.PREZZO = r.number(da + 1);
    c.SC1 = r.number(da + 2);
    c.SC2 = r.number(da + 3);
    c.SC3 = r.number(da + 4);
    c.SC4 = sconto;
    c.IVA_INCLUSA = r.value(da + 5).toBool();
    c.QTA = menoTara ? r.number(da + 6) - r.number(da + 8) * r.number(da + 9) : r.number(da + 6);
    c.QTA_VENDITA = r.number(da + 7);
    c.IVA = r.number(da + 10);
    c.OMAGGIO = r.value(da + 11).toBool();
    c.COD_MONETA = r.integer(da + 12);
    c.SC1_LORDO = r.value(da + 13).toBool();
    return c;
}

// The VAT and taxable of the lines, rounded as the card holds them; their sum.
double totaliRighe(const std::vector<RECORD_CALCOLO_RIGA> &righe, double &iva, double &imponibile)
{
    iva = 0;
    imponibile = 0;
    if (righe.empty())
        return 0;
    const PoliticaQuadrature p = politicaQuadrature(installazione::codice());
    int moneta = 0;
    for (RECORD_CALCOLO_RIGA c : righe) {
        double netto = 0;
        imponibile += CALCOLA_IMPORTO_RIGA(c, netto);
        iva += c.IVA_RIGA;
        moneta = c.COD_MONETA;
    }
    if (moneta == 2) {
        const double intera = std::trunc(iva);
        iva = std::fabs(intera - iva) * 10 > 5 ? intera + 1 : intera;
    }
    if (!p.righeNonArrotondate) {
        const int n = p.decimaliRighe >= 0 ? p.decimaliRighe : IMPOSTAZIONI.CIFRE_DECIMALI;
        iva = ARROTONDA_SOGLIA(QStringLiteral("+"), n, iva);
        imponibile = ARROTONDA_SOGLIA(QStringLiteral("-"), n, imponibile);
    }
    return iva + imponibile;
}

} // namespace

bool Quadrature::leggiTestata(int documento, Testata &t, bool conRighe)
{
    // With the lines, the header's and the term's columns (the first 42) repeat on every line's
    // row: they are read from the first row.
    const int colonneTestata = 42;
    bound::Rows r(
        archivio(),
        QStringLiteral(
            "SELECT TB_DOCUMENTI.COD_TIPO, TB_DOCUMENTI.COD_ANAG, TB_DOCUMENTI.COD_AGENTE, "
            "TB_DOCUMENTI.MOVIM_NUM, TB_DOCUMENTI.MOVIM_DATA, TB_DOCUMENTI.COD_DITTA, "
            "TB_DOCUMENTI.COD_PAGAMENTO, TB_DOCUMENTI.PAGATO, TB_DOCUMENTI.SCONTO_INCONDIZIONATO, "
            "TB_DOCUMENTI.CODICE_IVA, TB_DOCUMENTI.SP_TRASPORTO, TB_DOCUMENTI.SP_TRASPORTO_IVA, "
            "TB_DOCUMENTI.COD_IVA_SP_TRASPORTO, TB_DOCUMENTI.SP_INCASSO, TB_DOCUMENTI.COD_IVA_SP_INCASSO, "
            "TB_DOCUMENTI.SP_VARIE, TB_DOCUMENTI.SP_VARIE_DESCR, TB_DOCUMENTI.SP_BOLLI, "
            "TB_DOCUMENTI.COD_VETTORE, TB_DOCUMENTI.N_COLLI, TB_DOCUMENTI.QUADRATURA, "
            "TB_TIPIDOC.DESCRIZONE, TB_TIPIDOC.FLAG_CONTABILIZZATO, TB_TIPIDOC.DETRAZIONE, "
            "TB_DOCUMENTI.FLAG_01, TB_DOCUMENTI.FLAG_01_VALORE, TB_DOCUMENTI.FLAG_02, "
            "TB_DOCUMENTI.FLAG_02_VALORE, TB_DOCUMENTI.FLAG_PA, TB_ANAGRAFICA.CODICE, "
            "TB_ANAGRAFICA.COD_TIPO, "
            "TB_ANAGRAFICA.FLAG_ARROTONDAMENTO, TB_ANAGRAFICA.COD_CENTROCOSTO, TB_ANAGRAFICA.CC_BANCA, "
            "TB_ANAGRAFICA.COD_BANCA") +
            (conRighe ? QStringLiteral(", ") + colonneTermine() +
                            QStringLiteral(", TB_MOVIMENTO.COD_DOCUMENTO, TB_MOVIMENTO.ORDINE_2, ") +
                            colonneRiga(QStringLiteral("TB_MOVIMENTO."))
                      : QString()) +
            QStringLiteral(
                " FROM ((TB_DOCUMENTI LEFT JOIN TB_TIPIDOC ON TB_TIPIDOC.CODICE = TB_DOCUMENTI.COD_TIPO) "
                "LEFT JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG)") +
            (conRighe ? QStringLiteral(" LEFT JOIN TB_PAGAMENTI ON TB_PAGAMENTI.CODICE = "
                                       "COALESCE(TB_DOCUMENTI.COD_PAGAMENTO, 0) LEFT JOIN TB_MOVIMENTO ON "
                                       "TB_MOVIMENTO.COD_DOCUMENTO = TB_DOCUMENTI.CODICE")
                      : QString()) +
            QStringLiteral(" WHERE TB_DOCUMENTI.CODICE = ?"),
        {documento}, conRighe ? colonneTestata : 0);
    if (!r.next())
        return false;
    t.codice = documento;
    t.tipo = r.integer(0);
    t.anagrafica = r.integer(1);
    t.agente = r.integer(2);
    t.numero = r.text(3);
    t.data = r.date(4);
    t.ditta = r.integer(5);
    t.pagamento = r.integer(6);
    t.pagato = r.value(7).toBool();
    t.sconto = r.number(8);
    t.codiceIva = r.integer(9);
    t.trasporto = r.number(10);
    t.trasportoIvato = r.value(11).toBool();
    t.ivaTrasporto = r.integer(12);
    t.incasso = r.number(13);
    t.ivaIncasso = r.integer(14);
    t.varie = r.number(15);
    t.varieDescrizione = r.text(16);
    t.bolli = r.number(17);
    t.provvigioni = documenti::fatturaProvvigioni(r.integer(18), r.integer(19));
    t.quadratura = r.integer(20);
    t.descrizioneTipo = r.text(21);
    t.contabilizzato = r.integer(22);
    t.detrazione = r.number(23);
    t.spese = {r.integer(24), r.number(25), r.integer(26), r.number(27), t.sconto};
    t.pa = r.integer(28) == 1;
    t.parteTrovata = !r.isNull(29);
    if (t.parteTrovata) {
        t.parte.CODICE = t.anagrafica;
        t.parte.COD_TIPO = r.text(30).trimmed().toUpper();
        t.parte.FLAG_ARROTONDAMENTO = r.integer(31);
        t.parte.COD_CENTROCOSTO = r.text(32).trimmed();
        t.ccBanca = r.text(33);
        t.codBanca = r.value(34);
    }
    if (t.provvigioni) {
        // A commission invoice's cost columns hold its withholding parameters, never costs.
        t.trasporto = t.incasso = t.varie = t.bolli = 0;
    }
    if (conRighe) {
        t.termine = termineDaColonne(
            {r.value(35), r.value(36), r.value(37), r.value(38), r.value(39), r.value(40), r.value(41)});
        // One row per line (one without a line when there is none), put in their order here: an
        // order in the read made the server sort the joined rows in a temporary table.
        const bool menoTara = politicaQuadrature(installazione::codice()).quantitaMenoTara;
        std::vector<std::pair<std::optional<double>, RECORD_CALCOLO_RIGA>> righe;
        do {
            if (!r.isNull(colonneTestata))
                righe.emplace_back(r.isNull(colonneTestata + 1)
                                       ? std::nullopt
                                       : std::optional<double>(r.number(colonneTestata + 1)),
                                   rigaCalcolo(r, colonneTestata + 2, t.sconto, menoTara));
        } while (r.next());
        std::stable_sort(righe.begin(), righe.end(),
                         [](const auto &a, const auto &b) { return a.first < b.first; });
        t.righe.emplace();
        for (const auto &[ordine, riga] : righe)
            t.righe->push_back(riga);
    }
    return true;
}

double Quadrature::CALCOLA_TOTALI_RIGHE(int documento, double sconto, double &iva, double &imponibile)
{
    const bool menoTara = politicaQuadrature(installazione::codice()).quantitaMenoTara;
    bound::Rows r(archivio(),
                  QStringLiteral("SELECT ") + colonneRiga(QString()) +
                      QStringLiteral(" FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE_2"),
                  {documento});
    std::vector<RECORD_CALCOLO_RIGA> righe;
    while (r.next())
        righe.push_back(rigaCalcolo(r, 0, sconto, menoTara));
    return totaliRighe(righe, iva, imponibile);
}

double Quadrature::CALCOLA_TOTALI_DIFFERITA(int fattura, double &iva, double &imponibile)
{
    iva = 0;
    imponibile = 0;
    db::Database &db = archivio();
    const PoliticaQuadrature p = politicaQuadrature(installazione::codice());
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT TB_DOCUMENTI.CODICE, TB_DOCUMENTI.SP_TRASPORTO, TB_DOCUMENTI.COD_IVA_SP_TRASPORTO, "
            "TB_DOCUMENTI.SP_TRASPORTO_IVA, TB_MOVIMENTO.QTA, TB_MOVIMENTO.QTA_VENDITA, "
            "TB_MOVIMENTO.PREZZO, TB_MOVIMENTO.IVA, TB_MOVIMENTO.QTA_RIMASTA, TB_MOVIMENTO.COD_MONETA, "
            "TB_MOVIMENTO.SC1, TB_MOVIMENTO.SC2, TB_MOVIMENTO.SC3, TB_MOVIMENTO.CODICE_IVA, "
            "TB_MOVIMENTO.OMAGGIO, TB_MOVIMENTO.IVAINCLUSA, TB_MOVIMENTO.SC1_LORDO "
            "FROM (TB_DIFFERITI INNER JOIN TB_DOCUMENTI ON TB_DOCUMENTI.CODICE = TB_DIFFERITI.COD_DOCDDT) "
            "INNER JOIN TB_MOVIMENTO ON TB_MOVIMENTO.COD_DOCUMENTO = TB_DIFFERITI.COD_DOCDDT "
            "WHERE TB_DIFFERITI.COD_DOCFATTURA = ? ORDER BY TB_MOVIMENTO.COD_DOCUMENTO, "
            "TB_MOVIMENTO.ORDINE_2"),
        {fattura});
    if (r.size() == 0)
        return 0;
    Testata t;
    if (!leggiTestata(fattura, t))
        return 0;
    const bool incassoFuoriIva =
        bound::scalar(db, QStringLiteral("SELECT FLAG_FCI FROM TB_PAGAMENTI WHERE CODICE = ?"), {t.pagamento})
            .toBool();
    documenti::CodiciIva codici(db);

    double trasportoDdt = 0;
    int ddt = -1;
    while (r.next()) {
        RECORD_CALCOLO_RIGA c;
        c.QTA = r.number(4);
        c.QTA_VENDITA = r.number(5);
        c.PREZZO = r.number(6);
        c.IVA = r.number(7);
        c.QTA_RIMASTA = r.number(8);
        c.COD_MONETA = r.integer(9);
        c.SC1 = r.number(10);
        c.SC2 = r.number(11);
        c.SC3 = r.number(12);
        c.SC4 = t.sconto;
        c.CODICE_IVA = r.integer(13);
        c.OMAGGIO = r.value(14).toBool();
        c.IVA_INCLUSA = r.value(15).toBool();
        c.SC1_LORDO = r.value(16).toBool();
        double netto = 0;
        const double importo = CALCOLA_IMPORTO_RIGA(c, netto);
        if (p.differitaSenzaArrotondamento) {
            imponibile += importo;
            iva += c.IVA_RIGA;
        } else {
            imponibile += ARROTONDA_SOGLIA(QStringLiteral("-"), IMPOSTAZIONI.CIFRE_DECIMALI, importo);
            iva += ARROTONDA_SOGLIA(QStringLiteral("+"), IMPOSTAZIONI.CIFRE_DECIMALI, c.IVA_RIGA);
        }
        if (r.integer(0) != ddt) {
            ddt = r.integer(0);
            const double sp = r.number(1);
            trasportoDdt += r.value(3).toBool() ? sp : sp + sp / 100 * codici.codice(r.integer(2)).VALORE;
        }
    }
    if (p.trasportoDaDdt && trasportoDdt > 0) {
        bound::exec(
            db,
            QStringLiteral("UPDATE TB_DOCUMENTI SET SP_TRASPORTO = ?, SP_TRASPORTO_IVA = 1 WHERE CODICE = ?"),
            {trasportoDdt, fattura});
        leggiTestata(fattura, t);
    }

    const double aliquotaTrasporto = codici.codice(t.ivaTrasporto).VALORE;
    double nettoTrasporto = t.trasporto;
    if (t.trasportoIvato) {
        nettoTrasporto = t.trasporto / (aliquotaTrasporto / 100 + 1);
        iva += t.trasporto - nettoTrasporto;
    } else {
        iva += t.trasporto / 100 * aliquotaTrasporto;
    }
    if (!incassoFuoriIva)
        iva += t.incasso / 100 * codici.codice(t.ivaIncasso).VALORE;
    if (t.incasso > 0)
        imponibile += t.incasso;
    const documenti::SpeseVarie varie = documenti::CALCOLA_SPESE_VARIE(t.varie, t.varieDescrizione);
    imponibile += varie.imponibile;
    iva += varie.iva;
    imponibile += nettoTrasporto;
    const documenti::SpeseGenerali generali = documenti::CALCOLA_SPESE_GENERALI(fattura, t.tipo, t.spese);
    imponibile += generali.imponibile();
    iva += generali.iva;

    iva = ARROTONDA_SOGLIA(QStringLiteral("+"), 2, iva);
    imponibile = ARROTONDA_SOGLIA(QStringLiteral("-"), 2, imponibile);
    return imponibile + t.bolli;
}

namespace
{

// VAT 0 for a document whose own VAT code is not charged.
bool ivaNonAddebitata(int codiceIva)
{
    return codiceIva > 0 && documenti::CodiciIva::leggi(archivio(), codiceIva).MOLTIMPO == 0;
}

// The account cards' protocols: a posting holds their lock from its start (with its transaction,
// one round trip on the server) and writes the protocol under it.
const QString &serieProtocolli()
{
    static const QString serie =
        serieProgressivo(QStringLiteral("TB_SCHEDARIO"), QStringLiteral("PROTOCOLLO"));
    return serie;
}

} // namespace

Quadrature::Totali Quadrature::totaliDocumento(const Testata &t)
{
    const PoliticaQuadrature p = politicaQuadrature(installazione::codice());
    Totali tot;
    double iva = 0, imponibile = 0;
    if (t.righe)
        totaliRighe(*t.righe, iva, imponibile);
    else
        CALCOLA_TOTALI_RIGHE(t.codice, t.sconto, iva, imponibile);

    // The rates of the costs' VAT codes, read only for a cost there is.
    const auto aliquota = [](int codice) { return documenti::CodiciIva::leggi(archivio(), codice).VALORE; };
    const double aliquotaTrasporto = t.trasporto != 0 ? aliquota(t.ivaTrasporto) : 0;
    double netto = t.trasporto, ivaTrasporto = 0;
    if (t.trasportoIvato) {
        netto = ARROTONDA_SOGLIA(QStringLiteral("-"), IMPOSTAZIONI.CIFRE_DECIMALI,
                                 t.trasporto / (1 + aliquotaTrasporto / 100));
        ivaTrasporto = t.trasporto - netto;
    } else {
        ivaTrasporto = t.trasporto / 100 * aliquotaTrasporto;
    }
    const double ivaIncasso =
        t.incasso > 0 && !p.incassoSenzaIva ? t.incasso / 100 * aliquota(t.ivaIncasso) : 0;
    const documenti::SpeseVarie varie = documenti::CALCOLA_SPESE_VARIE(t.varie, t.varieDescrizione);

    iva = ARROTONDA_SOGLIA(QStringLiteral("+"), 2, iva + ivaTrasporto + ivaIncasso + varie.iva);
    imponibile = imponibile + netto + varie.imponibile + t.incasso;
    if (ivaNonAddebitata(t.codiceIva))
        iva = 0;
    if (iva == 0 && imponibile > 0)
        imponibile = imponibile - imponibile / 100 * t.detrazione;
    const documenti::SpeseGenerali generali = documenti::CALCOLA_SPESE_GENERALI(t.codice, t.tipo, t.spese);
    if (generali.imponibile() > 0) {
        imponibile += generali.imponibile();
        iva += generali.iva;
    }
    tot.iva = ARROTONDA_DECIMALI(2, iva);
    tot.imponibile = ARROTONDA_DECIMALI(2, imponibile);
    if (p.containers)
        documenti::CALCOLA_VUOTI_DOCUMENTO(t.codice, tot.cauzione, tot.reso, tot.iva + tot.imponibile,
                                           t.tipo);

    // The rounding last, on the totals the card holds.
    if (documenti::arrotondamentoRiportato(ANAGRAFICA_DOCUMENTO.FLAG_ARROTONDAMENTO)) {
        const double precedente = documenti::LEGGI_ARROTONDAMENTO_PRECEDENTE(t.codice);
        double totale = tot.iva + tot.imponibile + (installazione::in({1118}) ? -precedente : precedente);
        tot.arrotondamento = documenti::ARROTONDA_TOTALE_DOCUMENTO(t.codice, totale);
    }
    return tot;
}

Quadrature::Totali Quadrature::totaliDifferita(const Testata &t)
{
    Totali tot;
    CALCOLA_TOTALI_DIFFERITA(t.codice, tot.iva, tot.imponibile);
    if (ivaNonAddebitata(t.codiceIva))
        tot.iva = 0;
    tot.iva = ARROTONDA_SOGLIA(QStringLiteral("+"), IMPOSTAZIONI.CIFRE_DECIMALI + 1, tot.iva);
    if (politicaQuadrature(installazione::codice()).containers)
        documenti::CALCOLA_VUOTI_DOCUMENTO(t.codice, tot.cauzione, tot.reso, tot.iva + tot.imponibile,
                                           t.tipo);
    if (documenti::arrotondamentoRiportato(ANAGRAFICA_DOCUMENTO.FLAG_ARROTONDAMENTO)) {
        const double precedente = documenti::LEGGI_ARROTONDAMENTO_PRECEDENTE(t.codice);
        double totale = tot.iva + tot.imponibile + (installazione::in({1118}) ? -precedente : precedente);
        tot.arrotondamento = documenti::ARROTONDA_TOTALE_DOCUMENTO(t.codice, totale);
    }
    return tot;
}

int Quadrature::creaScheda(const Testata &t, const Totali &tot, bool differita)
{
    db::Database &db = archivio();
    const PoliticaQuadrature p = politicaQuadrature(installazione::codice());
    const SCH_ANAGRAFICA &a = ANAGRAFICA_DOCUMENTO;
    const QString cliFor =
        a.CODICE != 0 && (a.COD_TIPO == QLatin1String("C") || a.COD_TIPO == QLatin1String("F")) ? a.COD_TIPO
                                                                                                : QString();
    const QString condizione =
        (cliFor.isEmpty() ? QStringLiteral("CLI_FOR IS NULL")
                          : QStringLiteral("CLI_FOR = '") + cliFor + QLatin1Char('\'')) +
        QStringLiteral(" AND COD_DITTA = ") + QString::number(t.ditta);

    QVariant banca(QMetaType::fromType<int>()), contoBanca(QMetaType::fromType<QString>());
    if (p.bancaPredefinita) {
        bound::Rows b(db,
                      QStringLiteral("SELECT CODICE, CC_BANCA FROM TB_DITTA_BANCA WHERE COD_DITTA = ? AND "
                                     "COD_DEFAULT <> 0"),
                      {IMPOSTAZIONI.CODICEDITTA});
        if (b.next()) {
            banca = b.value(0);
            if (!b.text(1).isEmpty())
                contoBanca = b.text(1);
        }
    }
    QVariant centro(QMetaType::fromType<QString>());
    if (p.centroCosto) {
        if (!a.COD_CENTROCOSTO.isEmpty())
            centro = a.COD_CENTROCOSTO;
        else if (cliFor == QLatin1String("C") && t.tipo == documenti::tipo::FATTURA)
            centro = QStringLiteral("LAB");
    }
    bool pagato = t.pagato;
    if (differita) {
        pagato =
            cliFor == QLatin1String("C") && p.pagatoDaRiba &&
            bound::scalar(db, QStringLiteral("SELECT RIBA FROM TB_PAGAMENTI WHERE CODICE = ?"), {t.pagamento})
                .toBool();
    }
    const int lato = dareAvere(cliFor, t.tipo);

    int codice = 0;
    // The posting's transaction rolls back whole on any failure: the protocol's writer joins it
    // without a savepoint.
    scriviProgressivoNellUnita(QStringLiteral("TB_SCHEDARIO"), QStringLiteral("PROTOCOLLO"), [&] {
        // Under the lock, in one read: the series' last protocol, the card of this document
        // (another workstation's too: one card per document) and the next free code.
        const QString codiceLibero = letturaCodiceDisponibile(QStringLiteral("TB_SCHEDARIO"));
        bound::Rows r(
            db,
            QStringLiteral("SELECT (") +
                letturaUltimoProgressivo(QStringLiteral("TB_SCHEDARIO"), QStringLiteral("PROTOCOLLO"),
                                         condizione) +
                QStringLiteral("), (SELECT MIN(CODICE) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?)") +
                (codiceLibero.isEmpty() ? QString() : QStringLiteral(", (") + codiceLibero + u')'),
            {t.codice});
        r.next();
        const int protocollo = prossimoProgressivo(r.value(0));
        if (!r.isNull(1)) {
            codice = -r.integer(1);
            m_risultato = r.integer(1);
            return;
        }
        codice = codiceLibero.isEmpty() ? GENERA_CODICE(QStringLiteral("TB_SCHEDARIO"))
                                        : codiceDisponibile(r.value(2));
        for (int tentativo = 0;; ++tentativo) {
            try {
                bound::exec(db,
                            QStringLiteral(
                                "INSERT INTO TB_SCHEDARIO (CODICE, PAGATO, COD_DOCUMENTO, TOTALE_IVA, "
                                "TOTALE_IMPONIBILE, "
                                "IMPORTO_ARROTONDAMENTO, CLI_FOR, DAREAVERE, COD_BANCA_PRESENTAZIONE, "
                                "CC_BANCA_PRESENTAZIONE, "
                                "COD_TIPO, ANAGRAFICA, AGENTE, DESCRIZIONE, DATA_MOVIMENTO, NUM_MOVIMENTO, "
                                "COD_PAGAMENTO, "
                                "COD_DITTA, PROTOCOLLO, COD_CENTROCOSTO, V_CAUZIONE, V_RESO) "
                                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                            {codice,
                             pagato ? 1 : 0,
                             t.codice,
                             tot.iva,
                             tot.imponibile,
                             tot.arrotondamento,
                             cliFor.isEmpty() ? QVariant(QMetaType::fromType<QString>()) : QVariant(cliFor),
                             lato == 0 ? QVariant(QMetaType::fromType<int>()) : QVariant(lato),
                             banca,
                             contoBanca,
                             t.tipo,
                             t.anagrafica,
                             t.agente,
                             t.descrizioneTipo + QStringLiteral(" n° ") + t.numero,
                             bound::day(t.data),
                             t.numero,
                             t.pagamento,
                             t.ditta,
                             protocollo,
                             centro,
                             tot.cauzione,
                             tot.reso});
                break;
            } catch (const db::DbError &e) {
                if (!e.isDuplicateKey() || tentativo >= 20)
                    throw;
                codice = std::max(codice + 1, GENERA_CODICE(QStringLiteral("TB_SCHEDARIO")));
            }
        }
    });
    if (codice < 0)
        return -codice; // the document already had its card: nothing written

    if (differita || t.tipo != documenti::tipo::NOTA_CREDITO) {
        SchedaCreata c;
        c.dataMovimento = t.data;
        c.pa = t.pa;
        c.iva = tot.iva;
        c.imponibile = tot.imponibile;
        c.arrotondamento = tot.arrotondamento;
        c.cauzione = tot.cauzione;
        c.reso = tot.reso;
        c.documento = t.codice;
        c.anagrafica = t.anagrafica;
        c.pagamento = t.pagamento;
        c.conAnagrafica = t.parteTrovata;
        c.ccBanca = t.ccBanca;
        c.codBanca = t.codBanca;
        c.flagArrotondamento = t.parte.FLAG_ARROTONDAMENTO;
        c.termine = t.termine;
        generaScadenzeSchedaCreata(cliFor, codice, c);
    }
    const bool marca = differita || t.tipo == 1 || t.tipo == 4 || t.tipo == 21 || t.tipo == 31;
    if (marca)
        bound::exec(db,
                    QStringLiteral("UPDATE TB_DOCUMENTI SET QUADRATURA = 1 WHERE CODICE = ? AND "
                                   "(QUADRATURA IS NULL OR QUADRATURA = 0)"),
                    {t.codice});
    m_risultato = codice;
    return codice;
}

int Quadrature::CREA_SCHEDA_DOCUMENTO(int documento)
{
    // The card, its due dates and the document's columns together, also when called on its own.
    MessaggiDifferiti messaggi;
    db::Transaction transazione(archivio(), serieProtocolli());
    const int codice = creaSchedaDocumento(documento);
    transazione.commit();
    return codice;
}

int Quadrature::creaSchedaDocumento(int documento)
{
    Testata t;
    return leggiTestata(documento, t) ? creaSchedaDocumento(t) : 0;
}

int Quadrature::schedaEsistente(int documento)
{
    const QVariant esistente = bound::scalar(
        archivio(), QStringLiteral("SELECT MIN(CODICE) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"),
        {documento});
    return esistente.isNull() ? 0 : m_risultato = esistente.toInt();
}

int Quadrature::creaSchedaDocumento(const Testata &t)
{
    const PoliticaQuadrature p = politicaQuadrature(installazione::codice());
    const bool tipoCreato =
        p.tipiCreazione.contains(t.tipo) || (p.creaSeContabilizzato && t.contabilizzato == 1);
    if (!tipoCreato || t.quadratura != 0)
        return schedaEsistente(t.codice);
    if (ANAGRAFICA_DOCUMENTO.CODICE == 0)
        ANAGRAFICA_DOCUMENTO = t.parte;
    // The totals of a carried rounding or of containers write to the document: not for a
    // document that has its card. Otherwise the check under the protocol's lock is enough.
    if (documenti::arrotondamentoRiportato(ANAGRAFICA_DOCUMENTO.FLAG_ARROTONDAMENTO) || p.containers) {
        if (const int esistente = schedaEsistente(t.codice))
            return esistente;
    }
    return creaScheda(t, totaliDocumento(t), false);
}

int Quadrature::CREA_SCHEDA_DIFFERITA(int documento)
{
    // The card, its due dates and the document's columns together, also when called on its own.
    MessaggiDifferiti messaggi;
    db::Transaction transazione(archivio(), serieProtocolli());
    const int codice = creaSchedaDifferita(documento);
    transazione.commit();
    return codice;
}

int Quadrature::creaSchedaDifferita(int documento)
{
    Testata t;
    return leggiTestata(documento, t) ? creaSchedaDifferita(t) : 0;
}

int Quadrature::creaSchedaDifferita(const Testata &t)
{
    if (const int esistente = schedaEsistente(t.codice))
        return esistente;
    if (ANAGRAFICA_DOCUMENTO.CODICE == 0)
        ANAGRAFICA_DOCUMENTO = t.parte;
    return creaScheda(t, totaliDifferita(t), true);
}

int Quadrature::quadra(int tipo)
{
    m_risultato = 0;
    CODICE_SCHEDA = 0;
    db::Database &db = archivio();
    const int d = CODICE_DOCUMENTO;
    const bool differita = tipo == documenti::tipo::FATTURA_DIFFERITA ||
                           tipo == documenti::tipo::FATTURA_DIFFERITA_15 ||
                           tipo == documenti::tipo::FATTURA_DIFFERITA_16;
    Testata t;
    if (!leggiTestata(d, t, !differita))
        return 0;
    if (ANAGRAFICA_DOCUMENTO.CODICE == 0)
        ANAGRAFICA_DOCUMENTO = t.parte;
    const PoliticaQuadrature p = politicaQuadrature(installazione::codice());

    const auto schedaDelDocumento = [&]() -> QVariant {
        return bound::scalar(
            db, QStringLiteral("SELECT MAX(CODICE) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {d});
    };

    if (differita) {
        if (!DOCUMENTO_ESISTENTE)
            return creaSchedaDifferita(t);
        const QVariant scheda = schedaDelDocumento();
        if (scheda.isNull())
            return creaSchedaDifferita(t);
        const Totali tot = totaliDifferita(t);
        m_risultato = CODICE_SCHEDA = scheda.toInt();
        QString sql = QStringLiteral("UPDATE TB_SCHEDARIO SET TOTALE_IVA = ?, TOTALE_IMPONIBILE = ?, "
                                     "IMPORTO_ARROTONDAMENTO = ?");
        QVariantList valori{tot.iva, tot.imponibile, tot.arrotondamento};
        if (p.containers) {
            sql += QStringLiteral(", V_RESO = ?, V_CAUZIONE = ?");
            valori << tot.reso << tot.cauzione;
        }
        bound::exec(db, sql + QStringLiteral(" WHERE COD_DOCUMENTO = ?"), valori << d);
        const QString cliFor =
            bound::scalar(db, QStringLiteral("SELECT CLI_FOR FROM TB_SCHEDARIO WHERE CODICE = ?"),
                          {m_risultato})
                .toString();
        generaScadenzeNellaTransazione(cliFor, m_risultato);
        return m_risultato;
    }

    const bool posta =
        (tipo == documenti::tipo::FATTURA && t.contabilizzato == 1) || p.tipiPostati.contains(tipo);
    if (!posta)
        return 0;
    if (!DOCUMENTO_ESISTENTE)
        return d > 0 ? creaSchedaDocumento(t) : 0;

    const QVariant scheda = schedaDelDocumento();
    if (scheda.isNull())
        return d > 0 ? creaSchedaDocumento(t) : 0;
    const Totali tot = totaliDocumento(t);
    m_risultato = CODICE_SCHEDA = scheda.toInt();
    bound::Rows s(db,
                  QStringLiteral("SELECT DAREAVERE, COD_TIPO, CLI_FOR FROM TB_SCHEDARIO WHERE CODICE = ?"),
                  {m_risultato});
    s.next();
    const bool lato = s.integer(0) == 0 && (s.integer(1) == 3 || s.integer(1) == 6) &&
                      s.text(2).trimmed() == QLatin1String("C");
    QString sql = QStringLiteral("UPDATE TB_SCHEDARIO SET TOTALE_IVA = ?, TOTALE_IMPONIBILE = ?, "
                                 "IMPORTO_ARROTONDAMENTO = ?, ANAGRAFICA = ?");
    QVariantList valori{tot.iva, tot.imponibile, tot.arrotondamento, t.anagrafica};
    if (p.containers) {
        sql += QStringLiteral(", V_RESO = ?, V_CAUZIONE = ?");
        valori << tot.reso << tot.cauzione;
    }
    if (lato)
        sql += QStringLiteral(", DAREAVERE = 1");
    bound::exec(db, sql + QStringLiteral(" WHERE COD_DOCUMENTO = ?"), valori << d);
    return m_risultato;
}

int Quadrature::QUADRA_DOCUMENTO(int tipo)
{
    MessaggiDifferiti messaggi;
    db::Database &db = archivio();
    const SCH_ANAGRAFICA anagrafica = ANAGRAFICA_DOCUMENTO;
    return db::retryOnDeadlock(db, [&] {
        ANAGRAFICA_DOCUMENTO = anagrafica;
        db::Transaction transazione(db, serieProtocolli());
        const int risultato = quadra(tipo);
        transazione.commit();
        return risultato;
    });
}

} // namespace contabilita
