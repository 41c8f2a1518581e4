#include "documents/figures.h"

#include "core/base/installation.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "documents/computations.h"
#include "documents/document_store.h"
#include "documents/model.h"
#include "documents/vat_codes.h"

#include <algorithm>
#include <cmath>
#include <optional>
#include <vector>

namespace
{

// The installation variants of the document figures, one row each.
enum class VarianteFigure {
    RigheADueDecimali,      // line amounts rounded to two decimals
    IvaInclusaSenzaOmaggio, // VAT-included amounts ignore the gift flag
    IncassoFuoriIva,        // collection costs outside VAT
    TaraFatturata,          // tare charged at its deposit price
    TotaleConVuoti,         // total with carried rounding, deposits and returned empties
};

const installazione::Varianti<VarianteFigure> &variantiFigure()
{
    static const installazione::Varianti<VarianteFigure> tabella{
        {VarianteFigure::RigheADueDecimali, {1058}}, {VarianteFigure::IvaInclusaSenzaOmaggio, {1028}},
        {VarianteFigure::IncassoFuoriIva, {1065}},   {VarianteFigure::TaraFatturata, {1035, 1037, 1096}},
        {VarianteFigure::TotaleConVuoti, {1118}},
    };
    return tabella;
}

} // namespace

namespace documenti
{

namespace
{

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
    bool lire = false; // the last line billed is in currency 2
    std::vector<Riga> righe;
};

// The document as the figures take it: the header's amounts and flags, the values around it and
// the lines the summary counts (a deferred invoice's those of its delivery notes, in code order;
// the summary: only for the types it summarises).
Dati datiDi(const Documento &doc, const ContornoFigure &c, RigheFigure scelta)
{
    const TestataDocumento &t = doc.testata;
    Dati d;
    d.codice = t.CODICE;
    d.tipo = t.COD_TIPO;
    d.sconto = t.SCONTO_INCONDIZIONATO;
    d.codiceIva = t.CODICE_IVA;
    d.trasporto = t.SP_TRASPORTO;
    d.trasportoIvato = t.SP_TRASPORTO_IVA;
    d.ivaTrasporto = t.COD_IVA_SP_TRASPORTO;
    d.incasso = t.SP_INCASSO;
    d.ivaIncasso = t.COD_IVA_SP_INCASSO;
    d.varie = t.SP_VARIE;
    d.varieDescrizione = t.SP_VARIE_DESCR;
    d.provvigioni = fatturaProvvigioni(t.COD_VETTORE, t.N_COLLI);
    d.flag01 = t.FLAG_01;
    d.valore01 = t.FLAG_01_VALORE;
    d.flag02 = t.FLAG_02;
    d.valore02 = t.FLAG_02_VALORE;
    d.detrazione = c.detrazione;
    d.incassoFuoriIva = c.incassoFuoriIva;
    d.pubblica = t.FLAG_PA == 1 || c.partePubblica;
    d.esigibilitaS = c.esigibilitaS;

    const bool differita = tipoDifferito(d.tipo);
    if (!differita && scelta == RigheFigure::DelRiepilogo && !tipoConRighe(d.tipo))
        return d;
    const bool reparto = d.flag01 == 1; // the category only where general expenses need it
    const auto aggiungi = [&](const RigaDocumento &m) {
        Riga g;
        RECORD_CALCOLO_RIGA &r = g.calcolo;
        r.CODICE_IVA = m.CODICE_IVA;
        r.IVA_INCLUSA = m.IVAINCLUSA;
        r.PREZZO = m.PREZZO;
        r.SC1 = m.SC1;
        r.SC2 = m.SC2;
        r.SC3 = m.SC3;
        r.QTA = m.QTA;
        r.QTA_RIMASTA = m.QTA_RIMASTA;
        r.QTA_VENDITA = m.QTA_VENDITA;
        r.SC1_LORDO = m.SC1_LORDO;
        r.COD_MONETA = m.COD_MONETA;
        r.OMAGGIO = m.OMAGGIO;
        r.QTA -= taraFatturata(m);
        g.prezzo = m.PREZZO;
        g.qta = m.QTA;
        g.reparto9 = reparto && c.articoliReparto9.contains(m.COD_ARTICOLO);
        d.righe.push_back(g);
    };
    for (const RigaDocumento *m : righeFatturate(doc, differita))
        aggiungi(*m);
    d.lire = !d.righe.empty() && d.righe.back().calcolo.COD_MONETA == 2;
    return d;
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
    if (variantiFigure().attiva(VarianteFigure::RigheADueDecimali))
        return ARROTONDA_DECIMALI(2, valore);
    const double r = ARROTONDA_SOGLIA(segno, 2, std::fabs(valore));
    return valore < 0 ? -r : r;
}

// A VAT row of a document in lire, in whole units: up when the fraction is more than a half, else
// down; a negative one by its absolute value with its sign kept.
double arrotondaLire(double valore)
{
    const double a = std::fabs(valore);
    const double intero = std::trunc(a);
    const double r = std::fabs(intero - a) * 10 > 5 ? intero + 1 : intero;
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
                if (variantiFigure().attiva(VarianteFigure::IvaInclusaSenzaOmaggio)) {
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
            f.trasporto = imponibile;
        }

        // Collection costs: always a row of their code; outside VAT (code 0) under a term with
        // FLAG_FCI and in installation 1065.
        const bool fuoriIva = d.incassoFuoriIva || variantiFigure().attiva(VarianteFigure::IncassoFuoriIva);
        const int codiceIncasso =
            ivaDocumento ? d.codiceIva : (fuoriIva && d.incasso != 0 ? 0 : d.ivaIncasso);
        f.codiceIncasso = codiceIncasso;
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
        s.base = ARROTONDA_SOGLIA(QStringLiteral("-"), 2, onorari);
        if (d.flag01 == 1 || d.flag02 == 1) {
            if (d.flag01 == 1)
                s.generali = ARROTONDA_SOGLIA(QStringLiteral("-"), 2, d.valore01 * (s.base - reparto9) / 100);
            if (d.flag02 == 1)
                s.contributo =
                    ARROTONDA_SOGLIA(QStringLiteral("-"), 2, d.valore02 * (s.base + s.generali) / 100);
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
    f.lire = d.lire;
    for (RIEPILOGO_IVA &r : f.riepilogo) {
        r.IMPOSTA = d.lire ? arrotondaLire(r.IMPOSTA) : arrotondaRiga(QStringLiteral("+"), r.IMPOSTA);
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

bool tipoDifferito(int tipo)
{
    return tipo == tipo::FATTURA_DIFFERITA || tipo == tipo::FATTURA_DIFFERITA_15 ||
           tipo == tipo::FATTURA_DIFFERITA_16;
}

std::vector<const Documento *> bolletteInOrdine(const Documento &d)
{
    std::vector<const Documento *> bollette;
    for (const Documento &b : d.bollette)
        bollette.push_back(&b);
    std::stable_sort(bollette.begin(), bollette.end(),
                     [](const Documento *a, const Documento *b) { return a->codice() < b->codice(); });
    return bollette;
}

std::vector<const RigaDocumento *> righeFatturate(const Documento &d, bool differita)
{
    std::vector<const RigaDocumento *> righe;
    if (!differita) {
        for (const RigaDocumento &r : d.righe)
            righe.push_back(&r);
        return righe;
    }
    for (const Documento *b : bolletteInOrdine(d))
        for (const RigaDocumento &r : b->righe)
            righe.push_back(&r);
    return righe;
}

double taraFatturata(const RigaDocumento &m)
{
    return variantiFigure().attiva(VarianteFigure::TaraFatturata) ? m.QTA_TARA * m.CAUZIONE : 0;
}

ContornoFigure leggiContornoFigure(db::Database &db, const Documento &doc)
{
    const TestataDocumento &t = doc.testata;
    ContornoFigure c;
    bound::Rows r(
        db,
        QStringLiteral("SELECT (SELECT DETRAZIONE FROM TB_TIPIDOC WHERE CODICE = ?), (SELECT FLAG_FCI "
                       "FROM TB_PAGAMENTI WHERE CODICE = ?), (SELECT SDI_PA FROM TB_ANAGRAFICA WHERE "
                       "CODICE = ?), (SELECT MAX(ESIGIBILITAIVA) FROM TB_DOCUMENTI_ORDINI WHERE "
                       "COD_DOCUMENTO = ?)"),
        {t.COD_TIPO, t.COD_PAGAMENTO, t.COD_ANAG, t.CODICE});
    if (r.next()) {
        c.detrazione = r.number(0);
        c.incassoFuoriIva = r.value(1).toBool();
        c.partePubblica = r.integer(2) == 1;
        c.esigibilitaS = r.text(3).trimmed().left(1).toUpper() == QLatin1String("S");
    }
    if (t.FLAG_01 != 1)
        return c;
    // The articles of category 9 among the lines, a few hundred codes a statement.
    QList<int> articoli;
    for (const RigaDocumento *m : righeFatturate(doc, true))
        articoli << m->COD_ARTICOLO;
    for (const RigaDocumento &m : doc.righe)
        articoli << m.COD_ARTICOLO;
    std::sort(articoli.begin(), articoli.end());
    articoli.erase(std::unique(articoli.begin(), articoli.end()), articoli.end());
    constexpr qsizetype kPerIstruzione = 500;
    for (qsizetype da = 0; da < articoli.size(); da += kPerIstruzione) {
        const QList<int> parte = articoli.mid(da, kPerIstruzione);
        QStringList segni;
        QVariantList valori;
        for (int a : parte) {
            segni << QStringLiteral("?");
            valori << a;
        }
        bound::Rows a(
            db,
            QStringLiteral("SELECT A.CODICE FROM TB_ARTICOLO A INNER JOIN TB_CATEGORIA C ON C.CODICE = "
                           "A.CATEGORIA WHERE C.REPARTO = 9 AND A.CODICE IN (%1)")
                .arg(segni.join(QStringLiteral(", "))),
            valori);
        while (a.next())
            c.articoliReparto9.insert(a.integer(0));
    }
    return c;
}

FigureDocumento CALCOLA_FIGURE_DOCUMENTO(const Documento &d, const ContornoFigure &contorno,
                                         const CodiciIva &codici, RigheFigure righe)
{
    if (!d.esiste())
        return {};
    return calcola(datiDi(d, contorno, righe), codici);
}

namespace
{

// The stored document through the store, with the delivery notes it bills when it is a deferred
// invoice (by the type the caller gives, else its own).
std::optional<Documento> leggiPerFigure(db::Database &db, int documento, std::optional<int> tipo)
{
    std::optional<Documento> d = leggiDocumento(db, documento, false);
    if (d && tipoDifferito(tipo.value_or(d->testata.COD_TIPO)))
        d->bollette = leggiBollette(db, documento);
    return d;
}

} // namespace

FigureDocumento CALCOLA_FIGURE_DOCUMENTO(int documento, RigheFigure righe)
{
    db::Database &db = archivio();
    const std::optional<Documento> d = leggiPerFigure(db, documento, std::nullopt);
    if (!d)
        return {};
    return CALCOLA_FIGURE_DOCUMENTO(*d, leggiContornoFigure(db, *d), CodiciIva(db), righe);
}

FigureDocumento CALCOLA_FIGURE_DOCUMENTO(int documento, int tipo, double scontoIncondizionato)
{
    db::Database &db = archivio();
    std::optional<Documento> d = leggiPerFigure(db, documento, tipo);
    if (!d)
        return {};
    // The values around it are the stored document's.
    const ContornoFigure contorno = leggiContornoFigure(db, *d);
    d->testata.COD_TIPO = tipo;
    d->testata.SCONTO_INCONDIZIONATO = scontoIncondizionato;
    return CALCOLA_FIGURE_DOCUMENTO(*d, contorno, CodiciIva(db));
}

TermineIncasso leggiTermineIncasso(db::Database &db, int pagamento)
{
    TermineIncasso t;
    bound::Rows r(
        db,
        QStringLiteral("SELECT TIPOSCADENZA, FLAG_SP, SP_INCASSO, (SELECT COUNT(*) FROM TB_PAGAGIORNI "
                       "WHERE TB_PAGAGIORNI.COD_PAGAMENTO = TB_PAGAMENTI.CODICE), PAGATO FROM "
                       "TB_PAGAMENTI WHERE CODICE = ?"),
        {pagamento});
    if (!r.next())
        return t;
    t.tipoScadenza = r.text(0).trimmed().toUpper();
    t.senzaSpese = r.value(1).toBool();
    t.speseIncasso = r.number(2);
    t.rate = r.integer(3);
    t.pagato = r.integer(4) != 0;
    return t;
}

double SPESE_INCASSO_TERMINE(const TestataDocumento &t, const TermineIncasso &termine)
{
    const bool conScheda = tra(t.COD_TIPO, {tipo::FATTURA, tipo::FATTURA_VARIANTE, tipo::SPEDIZIONE,
                                            tipo::NOTA_DEBITO, tipo::PARCELLA}) ||
                           tipoDifferito(t.COD_TIPO);
    const bool conScadenze = termine.tipoScadenza == QLatin1String("DF") ||
                             termine.tipoScadenza == QLatin1String("FM") ||
                             termine.tipoScadenza == QLatin1String("RF");
    if (!conScheda || t.COD_ANAG <= 0 || fatturaProvvigioni(t.COD_VETTORE, t.N_COLLI) || !conScadenze ||
        termine.senzaSpese)
        return 0;
    return ARROTONDA_DECIMALI(2, termine.speseIncasso * termine.rate);
}

double SPESE_INCASSO_DA_SALVARE(double inTestata, double termineLetto, double termine)
{
    return std::fabs(inTestata - termineLetto) < 0.005 ? termine : inTestata;
}

double SPESE_INCASSO_DA_SALVARE(db::Database &db, const TestataDocumento *letta,
                                const TestataDocumento &nuova)
{
    // A commission invoice's SP_INCASSO is its withholding's share.
    if (fatturaProvvigioni(nuova.COD_VETTORE, nuova.N_COLLI))
        return nuova.SP_INCASSO;
    const TermineIncasso termine = leggiTermineIncasso(db, nuova.COD_PAGAMENTO);
    double prima = 0;
    if (letta)
        prima = SPESE_INCASSO_TERMINE(*letta, letta->COD_PAGAMENTO == nuova.COD_PAGAMENTO
                                                  ? termine
                                                  : leggiTermineIncasso(db, letta->COD_PAGAMENTO));
    return SPESE_INCASSO_DA_SALVARE(nuova.SP_INCASSO, prima, SPESE_INCASSO_TERMINE(nuova, termine));
}

double IMPORTO_DOVUTO(const ImportiScheda &s)
{
    double t = 0;
    if (variantiFigure().attiva(VarianteFigure::TotaleConVuoti)) {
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
