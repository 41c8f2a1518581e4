/*
 * Computes a document's money figures and writes the few results it keeps back into the document's
 * header. The VAT summary, general expenses and goods totals all go through
 * CALCOLA_FIGURE_DOCUMENTO, while sundry and transport costs are split here into taxable and VAT
 * at the rate of their VAT code. Rounding takes two steps: ARROTONDA_TOTALE_DOCUMENTO stores a
 * document's own cut part, and LEGGI_ARROTONDAMENTO_PRECEDENTE later picks the value carried from
 * the party's earlier card. CALCOLA_ARROTONDAMENTO_RIPORTATO and CALCOLA_TOTALE_SCHEDARIO then
 * fold that value into a card's total. Several results change with the installation variants held
 * in one static table.
 */
#include "documents/computations.h"

#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/records/loaders_documents.h"
#include "core/records/records.h"
#include "documents/document_store.h"
#include "documents/model.h"
#include "documents/pending_postings.h"
#include "documents/vat_codes.h"

#include <algorithm>
#include <cmath>
#include <optional>

namespace
{

// The installation variants of document computations, one row each.
enum class VarianteCalcoli {
    SpeseVarieCodice11,      // sundry costs on cost code 11
    ArrotondaAllUnita,       // totals rounded to the nearest unit
    RiportoConSegno,         // carried rounding taken with its sign
    Vuoti,                   // deposits and returned empties in the totals
    ArrotondamentoSottratto, // carried rounding subtracted from the total
};

// Every variant check in this file goes through this table, so a variant is switched on or off for
// an installation only by editing its row here.
const installazione::Varianti<VarianteCalcoli> &variantiCalcoli()
{
    // A function-local static, built on the first call and shared by every later call.
    static const installazione::Varianti<VarianteCalcoli> tabella{
        {VarianteCalcoli::SpeseVarieCodice11, {1118}},      {VarianteCalcoli::ArrotondaAllUnita, {1118}},
        {VarianteCalcoli::RiportoConSegno, {1118}},         {VarianteCalcoli::Vuoti, {1118}},
        {VarianteCalcoli::ArrotondamentoSottratto, {1101}},
    };
    return tabella;
}

} // namespace

namespace documenti
{

namespace
{

// The rows of a document's figures merged into a summary by VAT code.
void aggiungiRiepilogo(const FigureDocumento &f, INSIEME_IVA &insieme, RECORD_CALCOLO_RIGA &riga)
{
    // Neither insieme nor riga is touched for a missing document, so the caller's previous riga
    // survives.
    if (!f.esiste)
        return;
    for (const RIEPILOGO_IVA &r : f.riepilogo) {
        // A linear search by VAT code keeps at most one row per code; insieme is never cleared, so
        // calling this for several documents sums them.
        auto it = std::find_if(insieme.begin(), insieme.end(),
                               [&](const RIEPILOGO_IVA &e) { return e.IVA.CODICE == r.IVA.CODICE; });
        if (it == insieme.end()) {
            insieme.append(r);
        } else {
            // Only the amounts of a row already present are summed; its rate and description stay
            // as they were when the row was first appended.
            it->IMPOSTA += r.IMPOSTA;
            it->IMPONIBILE += r.IMPONIBILE;
        }
    }
    // Overwritten on every call with figures, so after several documents riga holds the last line
    // of the last one.
    riga = f.ultimaRiga;
}

int codiceSpeseVarie()
{
    // 11 under the variant listed for installation 1118, 10 elsewhere; both the summary and the
    // card read the code from here.
    return variantiCalcoli().attiva(VarianteCalcoli::SpeseVarieCodice11) ? 11 : 10;
}

} // namespace

bool fatturaProvvigioni(int codVettore, int nColli)
{
    // Both fields must hold exactly 1000; one of them alone is not enough.
    return codVettore == 1000 && nColli == 1000;
}

SpeseVarie CALCOLA_SPESE_VARIE(double spVarie, const QString &descrizione)
{
    SpeseVarie s;
    // Zero costs return the default struct: code 0, taxable 0, VAT 0.
    if (spVarie == 0)
        return s;
    s.imponibile = spVarie;
    // The description is compared with surrounding blanks removed and in any letter case, so "
    // rivalsa " also counts; the amount stays taxable with code 0 and no VAT.
    if (descrizione.trimmed().compare(QLatin1String("RIVALSA"), Qt::CaseInsensitive) == 0)
        return s; // outside VAT, code 0
    s.codiceIva = codiceSpeseVarie();
    // For example, 50 of costs at a 22 rate gives 50 / 100 * 22 = 11 of VAT, left unrounded.
    s.iva = spVarie / 100 * CodiciIva::leggi(archivio(), s.codiceIva).VALORE;
    return s;
}

SpeseVarie CALCOLA_SPESE_TRASPORTO(double trasporto, bool ivato, int codiceIva)
{
    SpeseVarie s;
    s.codiceIva = codiceIva;
    const double aliquota = CodiciIva::leggi(archivio(), codiceIva).VALORE;
    if (ivato) {
        // The entered amount is taken to include VAT and is split from it. For example, 122 at a
        // 22 rate gives 122 / 1.22 = 100.00 taxable and 22.00 VAT, and the two always add back to
        // the amount entered.
        s.imponibile = ARROTONDA_DECIMALI(2, trasporto / (aliquota / 100 + 1));
        s.iva = trasporto - s.imponibile;
    } else {
        s.imponibile = trasporto;
        // Without VAT the VAT is added on top and left unrounded: 100 at 22 gives 22.
        s.iva = trasporto / 100 * aliquota;
    }
    return s;
}

SpeseGenerali CALCOLA_SPESE_GENERALI(int documento, int tipo)
{
    // The unconditional discount is read from the stored header so that the result matches the
    // summary computed for the same document and type.
    return CALCOLA_FIGURE_DOCUMENTO(documento, tipo,
                                    bound::scalar(archivio(),
                                                  QStringLiteral("SELECT SCONTO_INCONDIZIONATO "
                                                                 "FROM TB_DOCUMENTI WHERE CODICE = ?"),
                                                  {documento})
                                        .toDouble())
        .spese;
}

void CALCOLA_RIEPILOGO_IVA_DOCUMENTO_SALVATO(int documento, INSIEME_IVA &insieme, RECORD_CALCOLO_RIGA &riga)
{
    aggiungiRiepilogo(CALCOLA_FIGURE_DOCUMENTO(documento), insieme, riga);
}

void CALCOLA_RIEPILOGO_IVA_DOCUMENTO(int documento, int tipo, INSIEME_IVA &insieme,
                                     double scontoIncondizionato, RECORD_CALCOLO_RIGA &riga)
{
    aggiungiRiepilogo(CALCOLA_FIGURE_DOCUMENTO(documento, tipo, scontoIncondizionato), insieme, riga);
}

double CALCOLA_TOTALI_DOCUMENTO(const Documento &d, double &totaleIva, double &totaleImponibile,
                                double &totaleDocumento, double &trasportoIvato, ELENCO_UNITAMISURA &unita)
{
    // The outputs are reset first, so a missing document leaves all of them at zero and unita
    // empty.
    totaleIva = 0;
    totaleImponibile = 0;
    totaleDocumento = 0;
    trasportoIvato = 0;
    unita.clear();
    if (!d.esiste())
        return 0;
    const CodiciIva codici(archivio());
    const TestataDocumento &t = d.testata;
    // Transport is grossed up at the rate of its own VAT code (COD_IVA_SP_TRASPORTO) unless it was
    // entered with VAT: 100 at 22 gives 122.
    if (t.SP_TRASPORTO_IVA)
        trasportoIvato = t.SP_TRASPORTO;
    else
        trasportoIvato = t.SP_TRASPORTO + t.SP_TRASPORTO / 100 * codici.codice(t.COD_IVA_SP_TRASPORTO).VALORE;

    // The figures of the goods: the document's own lines (a deferred invoice those of its delivery
    // notes) without the header's costs, each VAT row rounded once as the summary rounds it.
    Documento merce;
    // The copy keeps the header's identity and discounts, but every cost field is zeroed so the
    // figures cover the goods alone.
    merce.testata = t;
    merce.testata.SP_TRASPORTO = 0;
    merce.testata.SP_TRASPORTO_IVA = false;
    merce.testata.SP_INCASSO = 0;
    merce.testata.SP_VARIE = 0;
    merce.testata.FLAG_01 = 0;
    merce.testata.FLAG_02 = 0;
    merce.righe = d.righe;
    merce.bollette = d.bollette;
    // Without delivery notes a document totals its own lines, whatever its type.
    if (merce.bollette.isEmpty())
        merce.testata.COD_TIPO = 0;
    const FigureDocumento f =
        CALCOLA_FIGURE_DOCUMENTO(merce, ContornoFigure{}, codici, RigheFigure::DelDocumento);
    totaleImponibile = f.imponibile;
    totaleIva = f.iva;
    // Only the document total is rounded here; the taxable and VAT come already rounded per VAT
    // row from the figures.
    totaleDocumento = ARROTONDA_DECIMALI(2, f.totale());

    double quantita = 0;
    // Every line counts towards the returned quantity, negative ones too, but only lines with a
    // positive quantity are grouped by unit.
    for (const RigaDocumento &m : d.righe) {
        quantita += m.QTA;
        if (m.QTA > 0) {
            const QString pezzo = m.PEZZO.trimmed();
            // Units are matched on the trimmed PEZZO text; a new entry takes COD_UNITAMISURA from
            // the first line of that unit.
            auto it = std::find_if(unita.begin(), unita.end(),
                                   [&](const DISTINTA_UNITAMISURA &u) { return u.UNITA_MISURA == pezzo; });
            if (it != unita.end())
                it->QTA += m.QTA;
            else
                unita.append({pezzo, m.COD_UNITAMISURA, m.QTA});
        }
    }
    return quantita;
}

double CALCOLA_TOTALI_DOCUMENTO(int documento, double &totaleIva, double &totaleImponibile,
                                double &totaleDocumento, double &trasportoIvato, ELENCO_UNITAMISURA &unita)
{
    const std::optional<Documento> d = leggiDocumento(archivio(), documento);
    // A document the store cannot read becomes an empty Documento, which the overload above turns
    // into zeros.
    return CALCOLA_TOTALI_DOCUMENTO(d ? *d : Documento{}, totaleIva, totaleImponibile, totaleDocumento,
                                    trasportoIvato, unita);
}

void AGGIUNGI_DETTAGLIO_IVA(ElencoDettIva &elenco, int &conteggio, int codiceIva, double iva,
                            double imponibile)
{
    // When conteggio is 0 the list is not searched at all, so the caller must keep conteggio and
    // elenco in step.
    if (conteggio != 0) {
        for (DettaglioIva &d : elenco) {
            if (d.IVA.CODICE == codiceIva) {
                d.IMPOSTA += iva;
                d.IMPONIBILE += imponibile;
                // The rate row is read again on every merge; CODICE is set again afterwards so the
                // element keeps the code it was asked for, whatever the read row holds.
                d.IVA = CodiciIva::leggi(archivio(), codiceIva);
                d.IVA.CODICE = codiceIva;
                return;
            }
        }
    }
    // conteggio grows only when an element is appended, never on a merge.
    ++conteggio;
    DettaglioIva d;
    d.IMPOSTA = iva;
    d.IMPONIBILE = imponibile;
    d.IVA = CodiciIva::leggi(archivio(), codiceIva);
    d.IVA.CODICE = codiceIva;
    elenco.append(d);
}

double AGGIUNGI_PERCENTUALE(bool flag, double percentuale, double valore)
{
    // For example, flag set, 10 and 200 give 220; a false flag gives 0, not valore.
    return flag ? valore + valore / 100 * percentuale : 0;
}

double ARROTONDA_TOTALE_DOCUMENTO(int documento, double &totale)
{
    // t is the whole part of the total and resto the decimals, for example 12.70 gives t 12 and
    // resto 0.70.
    const double t = TRONCA_DECIMALI(totale);
    const double resto = totale - t;
    double r = 0;
    // Nearest unit: 12.70 gives r = 13 - 12.70 = 0.30 and the total becomes 13.00, while 12.40
    // gives r = -0.40 and 12.00. A remainder of exactly 0.5 rounds down, and a whole total gives r
    // 0.
    if (variantiCalcoli().attiva(VarianteCalcoli::ArrotondaAllUnita)) {
        if (resto > 0.5)
            r = t + 1 - totale;
        else if (resto > 0)
            r = t - totale;
        r = ARROTONDA_DECIMALI(2, r);
        totale = ARROTONDA_DECIMALI(2, totale + r);
    } else {
        // Elsewhere the decimals are always cut away: 12.70 gives r 0.70 and the total 12.00, so r
        // is positive and subtracted.
        r = ARROTONDA_DECIMALI(2, resto);
        totale = ARROTONDA_DECIMALI(2, totale - r);
    }
    // Always written, so a total that no longer needs rounding does not keep an old figure.
    TestataDocumento scritta;
    scritta.IMPORTO_ARROTONDAMENTO = r;
    // Only the IMPORTO_ARROTONDAMENTO field is written; the other fields of the empty header are
    // not stored.
    scriviCampiTestata(archivio(), documento, scritta, {QStringLiteral("IMPORTO_ARROTONDAMENTO")});
    return r;
}

double LEGGI_ARROTONDAMENTO_PRECEDENTE(int documento)
{
    db::Database &db = archivio();
    bound::Rows d(
        db,
        QStringLiteral("SELECT COD_TIPO, COD_ANAG, IMPORTO_ARROTONDAMENTO_PREC, POSTO_CONTABILE FROM "
                       "TB_DOCUMENTI WHERE CODICE = ?"),
        {documento});
    // A document that is not stored carries nothing.
    if (!d.next())
        return 0;
    const int tipo = d.integer(0);
    const int anagrafica = d.integer(1);
    // Once read, the value stays (0 too): Null means not read yet.
    if (!d.isNull(2) || anagrafica < 1)
        return d.number(2);
    // The party's card of the highest place below the document's (a document without a place yet
    // reads as if it took the next one). A card whose document is not stored, or holds no place,
    // counts below every place; equal places go by code.
    const int posto = d.integer(3);
    QString sql = QStringLiteral(
        "SELECT S.IMPORTO_ARROTONDAMENTO FROM TB_SCHEDARIO S LEFT JOIN TB_DOCUMENTI D ON D.CODICE = "
        "S.COD_DOCUMENTO WHERE S.ANAGRAFICA = ? AND COALESCE(S.COD_DOCUMENTO, 0) <> ?");
    QVariantList valori{anagrafica, documento};
    if (posto > 0) {
        sql += QStringLiteral(" AND (COALESCE(D.POSTO_CONTABILE, 0) < ? OR (D.POSTO_CONTABILE = ? AND "
                              "S.COD_DOCUMENTO < ?))");
        valori << posto << posto << documento;
    }
    // Invoices carry rounding only from cards of types 5 or 1; other documents accept a card of
    // any type.
    if (tipo == tipo::FATTURA || tipo == tipo::FATTURA_DIFFERITA)
        sql += QStringLiteral(" AND (S.COD_TIPO = 5 OR S.COD_TIPO = 1)");
    // The sort puts the card to use first, and only that first row is read; without any card the
    // carried value is 0.
    sql += QStringLiteral(" ORDER BY COALESCE(D.POSTO_CONTABILE, 0) DESC, COALESCE(S.COD_DOCUMENTO, 0) DESC, "
                          "S.CODICE DESC");
    bound::Rows s(db, sql, valori);
    const double valore = s.next() ? s.number(0) : 0;
    // A document awaiting its posting takes its value when posted, after the party's earlier ones.
    if (!daContabilizzare(db, documento)) {
        TestataDocumento t;
        t.IMPORTO_ARROTONDAMENTO_PREC = valore;
        scriviCampiTestata(db, documento, t, {QStringLiteral("IMPORTO_ARROTONDAMENTO_PREC")});
    }
    return valore;
}

bool arrotondamentoRiportato(int flagArrotondamento)
{
    return flagArrotondamento == 1;
}

double CALCOLA_ARROTONDAMENTO_RIPORTATO(int documento, int flagArrotondamento, double arrotondamento)
{
    // Any flag other than 1 gives 0, and the previous card is then not even read.
    if (!arrotondamentoRiportato(flagArrotondamento))
        return 0;
    const double riportato = LEGGI_ARROTONDAMENTO_PRECEDENTE(documento);
    // With carried 0.30 and own 0.20 this variant gives -0.10, while the default below gives 0.10.
    if (variantiCalcoli().attiva(VarianteCalcoli::RiportoConSegno))
        return arrotondamento - riportato;
    // The carried value with its sign, as posting adds it to the total.
    return riportato - arrotondamento;
}

double CALCOLA_TOTALE_SCHEDARIO(const SCH_SCHEDARIO &scheda, int flagArrotondamento)
{
    const double a = CALCOLA_ARROTONDAMENTO_RIPORTATO(scheda.COD_DOCUMENTO, flagArrotondamento,
                                                      scheda.IMPORTO_ARROTONDAMENTO);
    double totale = 0;
    // Under this variant the adjustment is subtracted, elsewhere it is added; for example, taxable
    // 100, withholding 20 and adjustment 0.10 give 79.90 against 80.10.
    if (variantiCalcoli().attiva(VarianteCalcoli::ArrotondamentoSottratto))
        totale = scheda.TOTALE_IMPONIBILE - a - scheda.RA_IMPORTO;
    else
        totale = scheda.TOTALE_IMPONIBILE - scheda.RA_IMPORTO + a;
    // Deposits add and returned empties subtract only under the variant that also drives
    // CALCOLA_VUOTI_DOCUMENTO.
    if (variantiCalcoli().attiva(VarianteCalcoli::Vuoti))
        totale += scheda.V_CAUZIONE - scheda.V_RESO;
    // VAT is added for every value of ESIGIBILITAIVA except exactly "S", blank or lower case
    // included.
    if (scheda.ESIGIBILITAIVA != QLatin1String("S"))
        totale += scheda.TOTALE_IVA;
    return totale;
}

double CALCOLA_VUOTI_DOCUMENTO(const Documento &documento, double &consegnati, double &resi, double importo)
{
    db::Database &db = archivio();
    // Without the variant or the TB_MOVIMENTO_VUOTI table, the amount comes back unchanged and
    // consegnati and resi are not touched.
    if (!variantiCalcoli().attiva(VarianteCalcoli::Vuoti) ||
        !db.hasTable(QStringLiteral("TB_MOVIMENTO_VUOTI")))
        return importo;
    QVariantList codici;
    if (documento.testata.COD_TIPO == tipo::FATTURA_DIFFERITA) {
        for (const Documento &b : documento.bollette)
            codici << b.codice();
        // A deferred invoice with no delivery notes also returns the amount with both outputs
        // untouched.
        if (codici.isEmpty())
            return importo;
    } else {
        codici << documento.codice();
    }
    // One "?" is built for each document code, so the IN list always has as many placeholders as
    // bound values.
    QStringList segnaposti(codici.size(), QStringLiteral("?"));
    const QString sql =
        QStringLiteral("SELECT QTA_RESO, QTA_CONSEGNATO, PREZZO FROM TB_MOVIMENTO_VUOTI WHERE "
                       "COD_DOCUMENTO IN (%1)")
            .arg(segnaposti.join(QStringLiteral(", ")));
    bound::Rows r(db, sql, codici);
    while (r.next()) {
        // Only positive quantities count, each valued at its row's price; consegnati and resi are
        // added to, never reset.
        if (r.number(0) > 0)
            resi += r.number(0) * r.number(2);
        if (r.number(1) > 0)
            consegnati += r.number(1) * r.number(2);
    }
    // The return uses the running totals, so values the caller passed in non-zero also reach the
    // amount.
    return importo + consegnati - resi;
}

void DESCRIVI_PAGAMENTO_REGISTRAZIONE(int registrazione, QString &testo)
{
    // Cleared first, so every early return leaves an empty text.
    testo.clear();
    // Only database types 0 and 1 get a description, and only for a positive registration code.
    if ((IMPOSTAZIONI.TIPO_DATABASE != 0 && IMPOSTAZIONI.TIPO_DATABASE != 1) || registrazione <= 0)
        return;
    db::Database &db = archivio();
    bound::Rows r(db,
                  QStringLiteral("SELECT IMPORTO_IMPONIBILE, IMPORTO_IVA, MOV_DATA, N_ASSEGNO, COD_CONTO "
                                 "FROM TB_MOVIMENTI WHERE CODICE = ?"),
                  {registrazione});
    if (!r.next())
        return;
    // The amount shown is taxable plus VAT, formatted with FORMATO_IMPORTI, and the date as
    // day/month/year.
    testo = QStringLiteral("PAGATO ") + formattaConMaschera(FORMATO_IMPORTI, r.number(0) + r.number(1)) +
            QStringLiteral(" il ") + r.date(2).toString(QStringLiteral("dd/MM/yyyy"));
    if (!r.text(3).isEmpty())
        testo += QStringLiteral(" ; Assegno #") + r.text(3) + QLatin1Char('#');
    // The account's name is appended only for a positive account code that is found in TB_CONTI.
    if (r.integer(4) > 0) {
        bound::Rows c(db, QStringLiteral("SELECT DESCR_CONTO FROM TB_CONTI WHERE CODICE = ?"),
                      {r.integer(4)});
        if (c.next())
            testo += QStringLiteral("; conto ") + c.text(0);
    }
    // The trim drops any blanks around the pieces, such as those of a padded account name.
    testo = testo.trimmed();
}

void FORMATTA_NUMERO_DOCUMENTO(const QString &numero, const QString &suffisso, QString &testo,
                               const QDate &data)
{
    // Only a valid date before 2013 prints the number alone; an invalid date takes the long form.
    // The year is padded to four digits, so number "12" with suffix "A" prints as "12A/" followed
    // by the year.
    if (data.isValid() && data.year() < 2013)
        testo = numero;
    else
        testo = numero + suffisso + QLatin1Char('/') +
                QString::number(data.year()).rightJustified(4, QLatin1Char('0'));
}

} // namespace documenti
