#include "documents/figures.h"

#include "core/base/installation.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "documents/computations.h"
#include "documents/model.h"
#include "documents/vat_codes.h"

#include <cmath>
#include <vector>

namespace documenti
{

namespace
{

bool tipoDifferito(int tipo)
{
    return tipo == tipo::FATTURA_DIFFERITA || tipo == tipo::FATTURA_DIFFERITA_15 ||
           tipo == tipo::FATTURA_DIFFERITA_16;
}

bool tipoConRighe(int tipo)
{
    return tipo == tipo::FATTURA || tipo == tipo::NOTA_CREDITO || tipo == tipo::FATTURA_VARIANTE ||
           tipo == tipo::SPEDIZIONE || tipo == tipo::NOTA_DEBITO || tipo == tipo::PARCELLA;
}

// A line as the figures take it.
struct Riga {
    RECORD_CALCOLO_RIGA calcolo; // inputs only
    double prezzo = 0;           // as stored, for the category-9 amount
    double qta = 0;
    bool reparto9 = false;
};

// The document as the figures take it.
struct Dati {
    int codice = 0;
    int tipo = 0;
    double sconto = 0;
    int codiceIva = 0; // the document's own VAT code
    double trasporto = 0;
    bool trasportoIvato = false;
    int ivaTrasporto = 0;
    double incasso = 0;
    int ivaIncasso = 0;
    double varie = 0;
    QString varieDescrizione;
    bool provvigioni = false;
    int flag01 = 0;
    double valore01 = 0;
    int flag02 = 0;
    double valore02 = 0;
    double detrazione = 0;
    bool incassoFuoriIva = false; // the term's FLAG_FCI
    bool pubblica = false;        // FLAG_PA of the document or SDI_PA of its party
    bool esigibilitaS = false;
    std::vector<Riga> righe;
};

bool leggiTestata(db::Database &db, int documento, Dati &d)
{
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT D.COD_TIPO, D.SCONTO_INCONDIZIONATO, D.CODICE_IVA, D.SP_TRASPORTO, D.SP_TRASPORTO_IVA, "
            "D.COD_IVA_SP_TRASPORTO, D.SP_INCASSO, D.COD_IVA_SP_INCASSO, D.SP_VARIE, D.SP_VARIE_DESCR, "
            "D.COD_VETTORE, D.N_COLLI, D.FLAG_01, D.FLAG_01_VALORE, D.FLAG_02, D.FLAG_02_VALORE, "
            "T.DETRAZIONE, P.FLAG_FCI, D.FLAG_PA, A.SDI_PA, (SELECT MAX(O.ESIGIBILITAIVA) FROM "
            "TB_DOCUMENTI_ORDINI O WHERE O.COD_DOCUMENTO = D.CODICE) "
            "FROM ((TB_DOCUMENTI D LEFT JOIN TB_TIPIDOC T ON T.CODICE = D.COD_TIPO) "
            "LEFT JOIN TB_PAGAMENTI P ON P.CODICE = D.COD_PAGAMENTO) "
            "LEFT JOIN TB_ANAGRAFICA A ON A.CODICE = D.COD_ANAG WHERE D.CODICE = ?"),
        {documento});
    if (!r.next())
        return false;
    d.codice = documento;
    d.tipo = r.integer(0);
    d.sconto = r.number(1);
    d.codiceIva = r.integer(2);
    d.trasporto = r.number(3);
    d.trasportoIvato = r.value(4).toBool();
    d.ivaTrasporto = r.integer(5);
    d.incasso = r.number(6);
    d.ivaIncasso = r.integer(7);
    d.varie = r.number(8);
    d.varieDescrizione = r.text(9);
    d.provvigioni = fatturaProvvigioni(r.integer(10), r.integer(11));
    d.flag01 = r.integer(12);
    d.valore01 = r.number(13);
    d.flag02 = r.integer(14);
    d.valore02 = r.number(15);
    d.detrazione = r.number(16);
    d.incassoFuoriIva = r.value(17).toBool();
    d.pubblica = r.integer(18) == 1 || r.integer(19) == 1;
    d.esigibilitaS = r.text(20).trimmed().left(1).toUpper() == QLatin1String("S");
    return true;
}

// The lines: a deferred invoice's those of its delivery notes, any other document's its own (the
// summary: only for the types it summarises).
void leggiRighe(db::Database &db, Dati &d, RigheFigure scelta)
{
    const bool differita = tipoDifferito(d.tipo);
    if (!differita && scelta == RigheFigure::DelRiepilogo && !tipoConRighe(d.tipo))
        return;
    const bool reparto = d.flag01 == 1; // the category only where general expenses need it
    const bool tara = installazione::in({1035, 1037, 1096});
    QString sql = QStringLiteral(
        "SELECT M.CODICE_IVA, M.IVAINCLUSA, M.PREZZO, M.SC1, M.SC2, M.SC3, M.QTA, M.QTA_RIMASTA, "
        "M.QTA_VENDITA, M.SC1_LORDO, M.COD_MONETA, M.OMAGGIO, M.QTA_TARA, M.CAUZIONE");
    sql += reparto ? QStringLiteral(", C.REPARTO") : QStringLiteral(", 0");
    QString da = differita ? QStringLiteral("(TB_MOVIMENTO M INNER JOIN TB_DIFFERITI F ON "
                                            "M.COD_DOCUMENTO = F.COD_DOCDDT)")
                           : QStringLiteral("TB_MOVIMENTO M");
    if (reparto)
        da = QStringLiteral("((") + da +
             QStringLiteral(" LEFT JOIN TB_ARTICOLO A ON A.CODICE = M.COD_ARTICOLO) LEFT JOIN TB_CATEGORIA C "
                            "ON C.CODICE = A.CATEGORIA)");
    sql += QStringLiteral(" FROM ") + da +
           (differita ? QStringLiteral(" WHERE F.COD_DOCFATTURA = ? ORDER BY F.COD_DOCDDT, M.ORDINE_2")
                      : QStringLiteral(" WHERE M.COD_DOCUMENTO = ? ORDER BY M.ORDINE_2"));
    bound::Cursor r(db, sql, {d.codice});
    while (r.next()) {
        Riga g;
        RECORD_CALCOLO_RIGA &c = g.calcolo;
        c.CODICE_IVA = r.integer(0);
        c.IVA_INCLUSA = r.value(1).toBool();
        c.PREZZO = r.number(2);
        c.SC1 = r.number(3);
        c.SC2 = r.number(4);
        c.SC3 = r.number(5);
        c.QTA = r.number(6);
        c.QTA_RIMASTA = r.number(7);
        c.QTA_VENDITA = r.number(8);
        c.SC1_LORDO = r.value(9).toBool();
        c.COD_MONETA = r.integer(10);
        c.OMAGGIO = r.value(11).toBool();
        // The tare the line's deposits weigh, as posting bills it.
        if (tara)
            c.QTA -= r.number(12) * r.number(13);
        g.prezzo = c.PREZZO;
        g.qta = r.number(6);
        g.reparto9 = reparto && r.integer(14) == 9;
        d.righe.push_back(g);
    }
}

void unisci(INSIEME_IVA &insieme, const RECORD_IVA &iva, double imposta, double imponibile)
{
    for (RIEPILOGO_IVA &r : insieme) {
        if (r.IVA.CODICE == iva.CODICE) {
            r.IMPOSTA += imposta;
            r.IMPONIBILE += imponibile;
            return;
        }
    }
    RIEPILOGO_IVA nuova;
    nuova.IVA = iva;
    nuova.IMPOSTA = imposta;
    nuova.IMPONIBILE = imponibile;
    insieme.append(nuova);
}

// A summary amount rounded once: VAT with "+", taxable with "-", a negative one by its absolute
// value with its sign kept; installation 1058 to the nearest cent.
double arrotondaRiga(const QString &segno, double valore)
{
    if (installazione::in({1058}))
        return ARROTONDA_DECIMALI(2, valore);
    const double r = ARROTONDA_SOGLIA(segno, 2, std::fabs(valore));
    return valore < 0 ? -r : r;
}

FigureDocumento calcola(const Dati &d, const CodiciIva &codici)
{
    FigureDocumento f;
    f.esiste = true;
    f.documento = d.codice;
    f.tipo = d.tipo;

    // With a VAT code of the document every line and cost stands under it (no VAT when it does not
    // charge any).
    const bool ivaDocumento = d.codiceIva > 0;
    const bool senzaImposta = ivaDocumento && codici.codice(d.codiceIva).MOLTIMPO == 0;
    const auto codiceDi = [&](int codice) { return ivaDocumento ? d.codiceIva : codice; };
    const auto record = [&](int codice) {
        RECORD_IVA r = codici.codice(codice);
        r.CODICE = codice;
        if (codice == 4)
            r.VALORE = 0; // books whose VAT the publisher paid
        return r;
    };
    const auto aliquota = [&](int codice) { return codici.codice(codice).VALORE; };
    const auto imposta = [&](double v) { return senzaImposta ? 0.0 : v; };

    // The lines.
    double onorari = 0, reparto9 = 0;
    for (const Riga &g : d.righe) {
        RECORD_CALCOLO_RIGA c = g.calcolo;
        const int codice = codiceDi(c.CODICE_IVA);
        c.CODICE_IVA = codice;
        c.IVA = aliquota(codice);
        c.SC4 = d.sconto;
        const RECORD_CALCOLO_RIGA ingresso = c;
        double netto = 0;
        const double importo = CALCOLA_IMPORTO_RIGA(c, netto);
        // A line brings its row the VAT of the amount the row takes (the line computation rounds
        // the amount, not its VAT): however many lines a row sums, its VAT stays its taxable
        // times its rate.
        const bool conIva = imposta(c.IVA_RIGA) != 0;
        if (c.OMAGGIO) {
            // A gift's value stays in its rate's row with the VAT charged on it; the gifts' row
            // takes the value off again. A gift that carries no VAT adds nothing.
            double valore = 0;
            if (conIva) {
                if (installazione::in({1028})) {
                    valore = importo; // its computation ignores the gift flag
                } else {
                    RECORD_CALCOLO_RIGA v = ingresso;
                    v.OMAGGIO = false;
                    double n = 0;
                    valore = CALCOLA_IMPORTO_RIGA(v, n);
                }
            }
            unisci(f.riepilogo, record(codice), valore / 100 * c.IVA, valore);
            f.omaggi += valore;
        } else {
            unisci(f.riepilogo, record(codice), conIva ? importo / 100 * c.IVA : 0.0, importo);
            onorari += importo;
        }
        if (g.reparto9)
            reparto9 += g.prezzo * g.qta;
        f.ultimaRiga = c;
    }

    // The costs of the header (a commission invoice holds none).
    if (!d.provvigioni) {
        if (d.trasportoIvato || d.trasporto > 0) {
            const int codice = codiceDi(d.ivaTrasporto);
            const double a = aliquota(codice);
            double imponibile = d.trasporto, iva = d.trasporto / 100 * a;
            if (d.trasportoIvato) {
                imponibile = ARROTONDA_DECIMALI(2, d.trasporto / (a / 100 + 1));
                iva = d.trasporto - imponibile;
            }
            unisci(f.riepilogo, record(codice), imposta(iva), imponibile);
        }

        // Collection costs: always a row of their code; outside VAT (code 0) under a term with
        // FLAG_FCI and in installation 1065.
        const bool fuoriIva = d.incassoFuoriIva || installazione::in({1065});
        const int codiceIncasso =
            ivaDocumento ? d.codiceIva : (fuoriIva && d.incasso != 0 ? 0 : d.ivaIncasso);
        unisci(f.riepilogo, record(codiceIncasso),
               fuoriIva ? 0.0 : imposta(d.incasso / 100 * aliquota(codiceIncasso)), d.incasso);

        const SpeseVarie varie = CALCOLA_SPESE_VARIE(d.varie, d.varieDescrizione);
        if (varie.imponibile != 0) {
            // "RIVALSA" stays outside VAT whatever the document's code.
            const int codice = varie.codiceIva == 0 ? 0 : codiceDi(varie.codiceIva);
            const double iva =
                varie.codiceIva == 0 ? 0.0 : imposta(varie.imponibile / 100 * aliquota(codice));
            unisci(f.riepilogo, record(codice), iva, varie.imponibile);
        }

        // General expenses and contribution on the fees, as posting computes them.
        SpeseGenerali &s = f.spese;
        s.codiceIva = codiceDi(10);
        if (d.flag01 == 1 || d.flag02 == 1) {
            const double base = ARROTONDA_SOGLIA(QStringLiteral("-"), 2, onorari);
            if (d.flag01 == 1)
                s.generali = ARROTONDA_SOGLIA(QStringLiteral("-"), 2, d.valore01 * (base - reparto9) / 100);
            if (d.flag02 == 1)
                s.contributo =
                    ARROTONDA_SOGLIA(QStringLiteral("-"), 2, d.valore02 * (base + s.generali) / 100);
            s.iva = imposta(s.imponibile() / 100 * aliquota(s.codiceIva));
        }
        if (s.imponibile() != 0)
            unisci(f.riepilogo, record(s.codiceIva), s.iva, s.imponibile());
    }

    if (f.omaggi != 0) {
        RECORD_IVA omaggi = codici.codice(CODICE_IVA_OMAGGI);
        if (omaggi.CODICE != CODICE_IVA_OMAGGI) {
            omaggi = RECORD_IVA{};
            omaggi.CODICE = CODICE_IVA_OMAGGI;
            omaggi.DESCRIZIONE = QStringLiteral("Omaggi");
            omaggi.SDI_NATURA = QStringLiteral("N1");
        }
        unisci(f.riepilogo, omaggi, 0, -f.omaggi);
    }

    // Each row rounded once, after everything has joined it; the card sums the rows.
    for (RIEPILOGO_IVA &r : f.riepilogo) {
        r.IMPOSTA = arrotondaRiga(QStringLiteral("+"), r.IMPOSTA);
        r.IMPONIBILE = arrotondaRiga(QStringLiteral("-"), r.IMPONIBILE);
        f.imponibile += r.IMPONIBILE;
        f.iva += r.IMPOSTA;
    }
    f.imponibile = ARROTONDA_DECIMALI(2, f.imponibile);
    f.iva = ARROTONDA_DECIMALI(2, f.iva);
    if (f.iva == 0 && f.imponibile > 0 && d.detrazione != 0)
        f.detrazione = ARROTONDA_DECIMALI(2, f.imponibile / 100 * d.detrazione);
    f.scissione = d.pubblica && d.esigibilitaS;
    return f;
}

} // namespace

FigureDocumento CALCOLA_FIGURE_DOCUMENTO(int documento, RigheFigure righe)
{
    db::Database &db = archivio();
    Dati d;
    if (!leggiTestata(db, documento, d))
        return {};
    leggiRighe(db, d, righe);
    return calcola(d, CodiciIva(db));
}

FigureDocumento CALCOLA_FIGURE_DOCUMENTO(int documento, int tipo, double scontoIncondizionato)
{
    db::Database &db = archivio();
    Dati d;
    if (!leggiTestata(db, documento, d))
        return {};
    d.tipo = tipo;
    d.sconto = scontoIncondizionato;
    leggiRighe(db, d, RigheFigure::DelRiepilogo);
    return calcola(d, CodiciIva(db));
}

double IMPORTO_DOVUTO(const ImportiScheda &s)
{
    double t = 0;
    if (installazione::in({1118})) {
        t = s.imponibile - s.ritenuta +
            CALCOLA_ARROTONDAMENTO_RIPORTATO(s.documento, s.flagArrotondamento, s.arrotondamento) +
            s.cauzione - s.reso;
    } else {
        const double precedente =
            arrotondamentoRiportato(s.flagArrotondamento) ? LEGGI_ARROTONDAMENTO_PRECEDENTE(s.documento) : 0;
        t = s.imponibile - s.ritenuta - s.arrotondamento + precedente;
    }
    if (!s.scissione)
        t += s.iva;
    return t;
}

} // namespace documenti
