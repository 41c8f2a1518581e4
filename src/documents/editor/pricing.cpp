/*
 * Works out the unit price and first discount proposed for an article on a document line, by
 * account kind, installation rule and settings. Supporting reads cover the article, the price-list
 * rule, the last price sold to the account and the VAT code of a rate. prezzoDaRegole is the entry
 * point and calls CALCOLA_REGOLA_LISTINO and CERCA_ULTIMO_PREZZO. The article it receives comes
 * from leggiArticoloEditor, or from a query built on colonneArticoloEditor and read back by
 * articoloEditorDaRiga, and those two must keep the same column order. CONTROLLA_RESO separately
 * checks a returned quantity against what the account bought.
 */
#include "documents/editor/pricing.h"

#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/stock_totals.h"
#include "core/services/amounts.h"
#include "documents/computations.h"
#include "documents/model.h"
#include "masterdata/price_lists.h"

namespace documenti
{

namespace
{

// Price-rule variants by installation.
enum class Regola {
    ClientePrezzoZero,       // the price is typed
    ClienteListinoQuantita,  // quantity-break list
    ClienteAcquistoPiu40,    // last purchase price + 40 %
    ClienteScontoVendita,    // first discount := SC_VENDITA
    ClienteListinoCategoria, // the account's list by the article's category
    FornitorePrezzoVendita,  // supplier lines at the sale price
    FornitoreUltimoAcquisto, // supplier lines at the last purchase price
};

// Each rule lists the installations it applies to. 1031 and 1053 appear under both a customer rule
// and a supplier rule, which prezzoDaRegole tests in separate branches.
const installazione::Varianti<Regola> kRegole{
    {Regola::ClientePrezzoZero, {1004, 1031, 1053}}, {Regola::ClienteListinoQuantita, {1033}},
    {Regola::ClienteAcquistoPiu40, {1051}},          {Regola::ClienteScontoVendita, {1006}},
    {Regola::ClienteListinoCategoria, {1027}},       {Regola::FornitorePrezzoVendita, {1014, 1031, 1053}},
    {Regola::FornitoreUltimoAcquisto, {1016}},
};

double ultimoAcquisto(int articolo)
{
    double netto = 0, iva = 0;
    QString data;
    // Only the returned price is used; the net, VAT and date outputs are discarded.
    return CALCOLA_ULTIMO_PREZZO_ACQUISTO(articolo, netto, iva, data);
}

} // namespace

QString colonneArticoloEditor()
{
    // This order is the index order articoloEditorDaRiga reads, 0 to 18, so a column added or
    // moved must change both.
    return QStringLiteral("CODICE, COD_INTERNO, DESCRIZIONE, FORMATO, LINEA, PEZZO, CODBAR_UNITARIO, L_ISBN, "
                          "COD_IVA, MARCA, CATEGORIA, SUBCATEGORIA, COD_LISTINO, COD_VALUTA, PREZZO, "
                          "PREZZO_ACQ, SC_VENDITA, IVAINCLUSA, IVAINCLUSAA");
}

ArticoloEditor articoloEditorDaRiga(const bound::Rows &r)
{
    ArticoloEditor a;
    a.CODICE = r.integer(0);
    a.COD_INTERNO = r.text(1);
    a.DESCRIZIONE = r.text(2);
    a.FORMATO = r.text(3);
    a.LINEA = r.text(4);
    a.PEZZO = r.text(5);
    a.CODBAR_UNITARIO = r.text(6);
    a.L_ISBN = r.text(7);
    a.COD_IVA = r.integer(8);
    a.MARCA = r.integer(9);
    a.CATEGORIA = r.integer(10);
    a.SUBCATEGORIA = r.integer(11);
    a.COD_LISTINO = r.integer(12);
    a.COD_VALUTA = r.integer(13);
    a.PREZZO = r.number(14);
    a.PREZZO_ACQ = r.number(15);
    a.SC_VENDITA = r.number(16);
    a.IVAINCLUSA = r.integer(17) != 0;
    a.IVAINCLUSAA = r.integer(18) != 0;
    return a;
}

bool leggiArticoloEditor(db::Database &db, int codice, ArticoloEditor &a)
{
    bound::Rows r(db,
                  QStringLiteral("SELECT ") + colonneArticoloEditor() +
                      QStringLiteral(" FROM TB_ARTICOLO WHERE CODICE = ?"),
                  {codice});
    // When no row is found, the caller's article is left untouched.
    if (!r.next())
        return false;
    a = articoloEditorDaRiga(r);
    return true;
}

double CALCOLA_REGOLA_LISTINO(db::Database &db, int listino, int chiave, double, double prezzoAcquisto,
                              int modo, EsitoListino &esito)
{
    // The outcome is reset first, so every early return reports Nessuno.
    esito = EsitoListino::Nessuno;
    if (listino <= 0)
        return 0;
    const QString sql = modo == 0 ? QStringLiteral("SELECT PERCENTUALE_RC, PERCENTUALE FROM TB_LISTINI "
                                                   "WHERE COD_CATEGORIA = ? AND COD_LISTINO = ?")
                                  : QStringLiteral("SELECT PERCENTUALE_RC, PERCENTUALE FROM TB_LISTINI "
                                                   "WHERE TIPO_LISTINO = ? AND COD_LISTINO = ?");
    // The bind order follows the placeholder order: mode 0 binds the key to COD_CATEGORIA, and
    // mode 1 binds the list to TIPO_LISTINO. Only the first matching row is used.
    bound::Rows r(db, sql, modo == 0 ? QVariantList{chiave, listino} : QVariantList{listino, chiave});
    if (!r.next())
        return 0;
    const double percentuale = r.number(1);
    switch (r.integer(0)) {
    case 1:
        esito = EsitoListino::Sconto;
        return percentuale;
    case 0:
        esito = EsitoListino::Prezzo;
        // A purchase price of 10 at 25 gives 12.5.
        return prezzoAcquisto + prezzoAcquisto / 100 * percentuale;
    default:
        return 0;
    }
}

void CERCA_ULTIMO_PREZZO(db::Database &db, int articolo, int anagrafica, double &prezzo, double &sconto)
{
    prezzo = 0;
    sconto = 0;
    bound::Rows r(db,
                  QStringLiteral("SELECT TB_MOVIMENTO.PREZZO, TB_MOVIMENTO.SC1 "
                                 "FROM TB_DOCUMENTI INNER JOIN TB_MOVIMENTO "
                                 "ON TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO "
                                 "WHERE TB_DOCUMENTI.COD_ANAG = ? AND TB_MOVIMENTO.COD_ARTICOLO = ? "
                                 "ORDER BY TB_DOCUMENTI.MOVIM_DATA DESC, TB_DOCUMENTI.CODICE DESC"),
                  {anagrafica, articolo});
    if (r.next()) {
        prezzo = r.number(0);
        sconto = r.number(1);
    }
}

int CERCA_CODICE_IVA(db::Database &db, int articolo, double aliquota)
{
    try {
        // Returns the lowest code whose rate exactly equals the given one; the article is used
        // only in the log line.
        bound::Rows r(db, QStringLiteral("SELECT CODICE FROM TB_IVA WHERE VALORE = ? ORDER BY CODICE"),
                      {aliquota});
        return r.next() ? r.integer(0) : 0;
    } catch (const db::DbError &) {
        SCRIVI_LOG(QStringLiteral("  ! ERRORE [Identifica_CodiceIva : %1 : %2 ]").arg(articolo).arg(aliquota),
                   QStringLiteral(".log"));
        return 0;
    }
}

void prezzoDaRegole(db::Database &db, const ArticoloEditor &a, const ContestoPrezzo &c, double &p, double &d)
{
    // Both outputs start at 0, which is also what the customer zero-price rule leaves, so the
    // price is typed by hand.
    p = 0;
    d = 0;
    const bool ultimoPrezzo = IMPOSTAZIONI.ULTIMO_PREZZO == QLatin1String("S");
    const bool libera = a.CODICE == ARTICOLO_LIBERO;
    // Customer-side rules are tried in a fixed order and the first that applies returns: zero
    // price, quantity list, last purchase plus 40 %, the last-price setting, then the discount or
    // list rule.
    if (c.tipoAnagrafica != anagrafica::FORNITORE) {
        if (kRegole.attiva(Regola::ClientePrezzoZero))
            return;
        if (kRegole.attiva(Regola::ClienteListinoQuantita)) {
            p = CERCA_PREZZO_PER_QUANTITA(a.CODICE, 0, c.quantita);
            // When the quantity list gives nothing, a price already in the row cell is kept.
            if (p == 0 && c.prezzoCella > 0)
                p = c.prezzoCella;
            return;
        }
        if (kRegole.attiva(Regola::ClienteAcquistoPiu40)) {
            p = AGGIUNGI_PERCENTUALE(true, 40, ultimoAcquisto(a.CODICE));
            return;
        }
        if (ultimoPrezzo) {
            CERCA_ULTIMO_PREZZO(db, a.CODICE, c.anagrafica, p, d);
            return;
        }
        EsitoListino esito = EsitoListino::Nessuno;
        double regola = 0;
        // A free-text article skips only the header list rule. Under the two variants here its d
        // is still set before the libera return, with p left at 0.
        if (kRegole.attiva(Regola::ClienteScontoVendita)) {
            d = a.SC_VENDITA;
            esito = EsitoListino::Sconto;
        } else if (kRegole.attiva(Regola::ClienteListinoCategoria)) {
            d = CALCOLA_REGOLA_LISTINO(db, c.listinoAnagrafica, a.CATEGORIA, a.PREZZO, a.PREZZO_ACQ, 0,
                                       esito);
        } else if (!libera) {
            regola =
                CALCOLA_REGOLA_LISTINO(db, c.listinoTestata, a.COD_LISTINO, a.PREZZO, a.PREZZO_ACQ, 1, esito);
            // The VAT-included gross-up applies to a price, never to a discount percentage.
            if (esito == EsitoListino::Prezzo && c.ivaInclusaTestata && a.IVAINCLUSA)
                regola += regola / 100 * c.aliquota;
            d = regola;
        }
        if (libera)
            return;
        // A discount rule that yields 0 falls back to the article's own sale discount.
        if (esito == EsitoListino::Sconto && d == 0)
            d = a.SC_VENDITA;
        // A positive price from the rule becomes the unit price with no discount. A price rule
        // that gave no positive price drops to the article's sale price below.
        if (esito == EsitoListino::Prezzo && d > 0) {
            p = d;
            d = 0;
            return;
        }
        if (esito == EsitoListino::Prezzo)
            d = 0;
        p = a.PREZZO;
        // An article priced with VAT on a header without VAT gets its net price: 12.2 at 22 gives
        // 10, before ARROTONDA_SOGLIA rounds with one extra decimal.
        if (a.IVAINCLUSA && !c.ivaInclusaTestata)
            p = ARROTONDA_SOGLIA(QStringLiteral("-"), IMPOSTAZIONI.CIFRE_DECIMALI + 1,
                                 a.PREZZO / (c.aliquota / 100 + 1));
        return;
    }
    if (ultimoPrezzo) {
        CERCA_ULTIMO_PREZZO(db, a.CODICE, c.anagrafica, p, d);
        return;
    }
    // A supplier line keeps a price already in the current row, unless that price equals the
    // purchase price.
    if (c.prezzoRiga > 0 && c.prezzoRiga != a.PREZZO_ACQ) {
        p = c.prezzoRiga;
        return;
    }
    if (kRegole.attiva(Regola::FornitorePrezzoVendita))
        p = a.PREZZO;
    else if (kRegole.attiva(Regola::FornitoreUltimoAcquisto))
        p = ultimoAcquisto(a.CODICE);
    else
        p = a.PREZZO_ACQ;
    // Every supplier path that reaches this point proposes the article's sale discount.
    d = a.SC_VENDITA;
}

QString CONTROLLA_RESO(db::Database &db, int tipoDocumento, int anagrafica, int articolo, double quantita)
{
    // Only credit notes and customer returns of a real article are checked; every other case gives
    // no warning.
    if ((tipoDocumento != documenti::tipo::NOTA_CREDITO && tipoDocumento != documenti::tipo::RESO_CLIENTE) ||
        articolo == ARTICOLO_LIBERO)
        return QString();
    bound::Rows r(db,
                  QStringLiteral("SELECT TB_DOCUMENTI.COD_TIPO, TB_DOCUMENTI.RESA, TB_MOVIMENTO.QTA "
                                 "FROM TB_DOCUMENTI INNER JOIN TB_MOVIMENTO "
                                 "ON TB_DOCUMENTI.CODICE = TB_MOVIMENTO.COD_DOCUMENTO "
                                 "WHERE TB_DOCUMENTI.COD_ANAG = ? AND TB_MOVIMENTO.COD_ARTICOLO = ?"),
                  {anagrafica, articolo});
    double venduta = 0, resa = 0;
    while (r.next()) {
        const int t = r.integer(0);
        const bool flagResa = r.integer(1) != 0;
        const double q = r.number(2);
        // Types 1, 6, 7, 21, 22 and 31 count as delivered, and types 4 and 33 as returned. Type 3
        // goes to either side by its RESA flag, and other types are ignored.
        if (t == 1 || t == 6 || t == 7 || t == 21 || t == 22 || t == 31 || (t == 3 && !flagResa))
            venduta += q;
        else if (t == 4 || t == 33 || (t == 3 && flagResa))
            resa += q;
    }
    // With 5 delivered and 2 returned, the net is 3, so returning 4 warns of an excess of 1. The
    // message lists both totals on lines split by carriage returns.
    const double netta = std::max(0.0, venduta - resa);
    auto numero = [](double v) { return QString::number(v, 'g', 15); };
    if (netta > 0 && quantita > netta)
        return QStringLiteral("! Attenzione la Q.tà riconsegnata è maggiore della Q.tà Venduta di :") +
               numero(quantita - netta) + QStringLiteral("\r") +
               QStringLiteral("Q.tà consegnata complessivamente :") + numero(venduta) + QStringLiteral("\r") +
               QStringLiteral("Q.tà già resa in precedenza :") + numero(resa);
    // A net of 0 also arises when returns equal or exceed deliveries, and any positive quantity
    // then gets this message. A quantity of 0 or less never warns.
    if (netta == 0 && quantita > 0)
        return QStringLiteral("! Attenzione articolo mai consegnato !");
    return QString();
}

} // namespace documenti
