#include "core/services/amounts.h"

#include "core/base/installation.h"
#include "core/base/settings.h"

#include <algorithm>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

namespace
{

// How an installation changes the line computation.
enum class QuantitaUsata { Riga, MenoRimasta, QuantitaVendita };

struct VarianteRiga {
    QuantitaUsata quantita = QuantitaUsata::Riga;
    bool calcoloProprio1028 = false; // own computation, result unrounded
    bool importoA2Decimali = false;  // amount rounded to 2 decimals, VAT from the amount
    bool arrotondaRisultato = true;  // result rounded to CIFRE_DECIMALI
    bool arrotondaSenzaIva = false;  // amount rounded when the VAT is not included
    bool omaggioSenzaIva = false;    // a gift line also loses its VAT
};

const installazione::Tabella<VarianteRiga> &variantiRiga()
{
    static const installazione::Tabella<VarianteRiga> tabella{
        {
            {{1005, 1083, 1102}, {.quantita = QuantitaUsata::MenoRimasta}},
            {{1048}, {.quantita = QuantitaUsata::QuantitaVendita}},
            {{1016}, {.importoA2Decimali = true, .arrotondaRisultato = false}},
            {{1058}, {.arrotondaRisultato = false}},
            {{1028}, {.calcoloProprio1028 = true, .arrotondaRisultato = false}},
            {{1029}, {.arrotondaSenzaIva = true}},
            {{1118}, {.omaggioSenzaIva = true}},
        },
        VarianteRiga{}};
    return tabella;
}

// 10^n, exact up to n = 22.
double potenzaDi10(int n)
{
    double p = 1;
    for (int i = 0; i < n && i < 22; ++i)
        p *= 10;
    return n > 22 ? std::pow(10.0, n) : p;
}

constexpr double SOGLIA = 0.55;
// How far below 0.55 a product's fraction may fall by binary representation alone.
constexpr double SCARTO_SOGLIA = 1e-9;

// The main computation; returns the unrounded line amount.
double calcoloPrincipale(RECORD_CALCOLO_RIGA &r, double &netto, const VarianteRiga &variante)
{
    netto = 0;
    r.IVA_UNITARIA = 0;
    double ivaRiga = 0;
    double importo = 0;
    const bool codice4 = r.CODICE_IVA == 4;

    if (r.PREZZO != 0) {
        double base = r.PREZZO;
        double ivaCompresa = 0;
        if (r.IVA_INCLUSA && codice4 && !r.SC1_LORDO) {
            base = r.PREZZO / 1.04;
            ivaCompresa = r.PREZZO - base;
        } else if (r.IVA_INCLUSA && !codice4) {
            base = r.PREZZO / (1 + r.IVA / 100);
        }

        double d1 = 0, d2 = 0, d3 = 0, d4 = 0;
        if (r.SC1 > 0)
            d1 = base / 100 * r.SC1;
        if (r.SC2 > 0)
            d2 = (base - d1) / 100 * r.SC2;
        if (r.SC3 > 0)
            d3 = (base - d1 - d2) / 100 * r.SC3;
        if (r.SC4 > 0)
            d4 = (base - d1 - d2 - d3) / 100 * r.SC4;
        netto = base - d1 - d2 - d3 - d4 + ivaCompresa;

        // A code-4 line carries no VAT: its amount is the net unit price, the included part added
        // back, times the quantity.
        if (variante.importoA2Decimali) {
            importo = ARROTONDA_DECIMALI(2, netto * r.QTA);
            if (codice4)
                ivaRiga = 0;
            else if (r.IVA_INCLUSA)
                ivaRiga = netto * r.QTA / 100 * r.IVA; // the whole line, as the price write-back expects
            else
                ivaRiga = importo / 100 * r.IVA;
        } else {
            if (codice4) {
                ivaRiga = 0;
            } else if (r.IVA_INCLUSA) {
                ivaRiga = netto * r.QTA / 100 * r.IVA;
            } else {
                r.IVA_UNITARIA = netto / 100 * r.IVA;
                ivaRiga = r.IVA_UNITARIA * r.QTA;
            }
            importo = netto * r.QTA;
            if (variante.arrotondaSenzaIva && !r.IVA_INCLUSA)
                importo = ARROTONDA_DECIMALI(IMPOSTAZIONI.CIFRE_DECIMALI, importo);
        }
    }

    if (r.OMAGGIO) {
        importo = 0;
        if (variante.omaggioSenzaIva)
            ivaRiga = 0;
    }
    if (r.IVA_INCLUSA && (r.SC1 != 0 || r.SC2 != 0 || r.SC3 != 0 || r.SC4 != 0))
        r.PREZZO = (ivaRiga != 0 && r.QTA != 0) ? ivaRiga / r.QTA + netto : netto;

    r.IVA_RIGA = ivaRiga;
    r.IMPORTO_RIGA = importo;
    return importo;
}

// Installation 1028: one pass, or two with SECONDO_PASSAGGIO; VAT per unit (v) and taxable unit
// price (t) in single precision. Returns the taxable amount of the line.
double calcolo1028(RECORD_CALCOLO_RIGA &r, double &u)
{
    u = 0;
    r.IVA_UNITARIA = 0;
    r.IVA_RIGA = 0;
    r.IMPORTO_RIGA = 0;
    if (r.PREZZO == 0)
        return 0;

    float v = 0;
    float t = 0;
    const bool ivaInclusaIniziale = r.IVA_INCLUSA;
    const bool codice4 = r.CODICE_IVA == 4;
    const int passaggi = r.SECONDO_PASSAGGIO ? 2 : 1;
    for (int i = 0; i < passaggi; ++i) {
        double d1 = 0, d2 = 0, d3 = 0;
        if (r.SC1 > 0)
            d1 = r.PREZZO / 100 * r.SC1;
        if (r.SC2 > 0)
            d2 = (r.PREZZO - d1) / 100 * r.SC2;
        if (r.SC3 > 0)
            d3 = (r.PREZZO - d1 - d2) / 100 * r.SC3;
        r.PREZZO = r.PREZZO - d1 - d2 - d3;

        if (r.IVA_INCLUSA && !r.SC1_LORDO && !codice4) {
            u = r.PREZZO / (1 + r.IVA / 100);
            t = static_cast<float>(u); // the taxable price, never left at 0
        } else {                       // a code-4 book: the discounted price, no VAT
            u = r.PREZZO;
            t = static_cast<float>(r.PREZZO);
        }

        if (!r.SC1_LORDO && !codice4) {
            v = static_cast<float>(u / 100 * r.IVA);
        } else if (r.SC1_LORDO && !codice4 && r.IVA_INCLUSA) {
            t = static_cast<float>(r.PREZZO / (1 + r.IVA / 100));
            v = static_cast<float>(r.PREZZO - t);
            if (d1 != 0 || d2 != 0 || d3 != 0)
                u = t;
        } else if (r.SC1_LORDO && !r.IVA_INCLUSA && !codice4) {
            v = static_cast<float>(u / 100 * r.IVA);
        }
        r.IVA_UNITARIA = v;

        if (r.SECONDO_PASSAGGIO) {
            if (r.IVA_INCLUSA) {
                r.IVA_INCLUSA = false;
            } else {
                r.PREZZO += v;
                u = r.PREZZO;
            }
        }
    }
    r.IVA_INCLUSA = ivaInclusaIniziale;
    r.IVA_RIGA = v * r.QTA;
    r.IMPORTO_RIGA = u * r.QTA;
    return t * r.QTA;
}

} // namespace

double ARROTONDA_DECIMALI(int n, double valore)
{
    if (n < 1 || n > 6)
        n = 0;
    // From 10^18 on every double is a whole number; nothing to round.
    if (!std::isfinite(valore) || std::fabs(valore) >= 1e18)
        return valore;

    // The decimal expansion to 18 significant digits: cifre * 10^(esponente - 17).
    char testo[64];
    const auto scritto =
        std::to_chars(testo, testo + sizeof testo, std::fabs(valore), std::chars_format::scientific, 17);
    const std::string_view s(testo, scritto.ptr);
    std::uint64_t cifre = 0;
    for (const char c : s.substr(0, s.find('e')))
        if (c != '.')
            cifre = cifre * 10 + std::uint64_t(c - '0');
    int esponente = 0;
    const std::string_view e = s.substr(s.find('e') + 1);
    std::from_chars(e.data() + (e.front() == '+' ? 1 : 0), e.data() + e.size(), esponente);

    const int scarto = 17 - esponente - n; // digits beyond the n-th decimal
    if (scarto <= 0)
        return valore; // already within n decimals
    std::uint64_t arrotondato = 0;
    if (scarto <= 18) {
        std::uint64_t divisore = 1;
        for (int i = 0; i < scarto; ++i)
            divisore *= 10;
        arrotondato = cifre / divisore;
        if (cifre % divisore >= divisore / 2) // halves away from zero
            ++arrotondato;
    }

    // Read back as the decimal text arrotondato * 10^-n.
    const std::string risultato = std::to_string(arrotondato) + "e-" + std::to_string(n);
    double letto = 0;
    std::from_chars(risultato.data(), risultato.data() + risultato.size(), letto);
    return (valore < 0 ? -letto : letto) + 0.0; // no negative zero
}

double ARROTONDA_SOGLIA(const QString &segno, int n, double valore)
{
    const double p = n >= 2 ? potenzaDi10(n) : 10.0;
    const double prodotto = valore * p;
    if (!std::isfinite(prodotto))
        return valore;
    const bool piu = segno == QLatin1String("+");
    if (!piu && segno != QLatin1String("-"))
        return valore;

    // The fraction in double precision at every magnitude; a decimal fraction of 0.55 whose
    // product lands a hair below it (0.0055 * 100 = 0.54999999999999997) still reaches it.
    const double intero = std::trunc(prodotto);
    const double frazione = prodotto - intero;
    const bool sopra = frazione >= SOGLIA - SCARTO_SOGLIA;
    if (piu)
        return sopra ? (intero + 1) / p : intero / p;
    if (sopra)
        return (intero + 1) / p;
    if (frazione == 0)
        return valore;
    // the truncated value already has n decimals; beyond 6 a second rounding would drop them
    return n > 6 ? intero / p : ARROTONDA_DECIMALI(n, intero / p);
}

double CALCOLA_IMPORTO_RIGA(RECORD_CALCOLO_RIGA &riga, double &prezzoNetto)
{
    const VarianteRiga &variante = variantiRiga().valore();
    const double quantita = riga.QTA;
    const double quantitaVendita = riga.QTA_VENDITA;
    switch (variante.quantita) {
    case QuantitaUsata::Riga:
        break;
    case QuantitaUsata::MenoRimasta:
        riga.QTA -= riga.QTA_RIMASTA;
        break;
    case QuantitaUsata::QuantitaVendita:
        std::swap(riga.QTA, riga.QTA_VENDITA);
        break;
    }

    double risultato;
    if (variante.calcoloProprio1028) {
        risultato = calcolo1028(riga, prezzoNetto);
    } else {
        risultato = calcoloPrincipale(riga, prezzoNetto, variante);
        if (variante.arrotondaRisultato)
            risultato = ARROTONDA_DECIMALI(IMPOSTAZIONI.CIFRE_DECIMALI, risultato);
        riga.IMPORTO_RIGA = risultato;
    }

    riga.QTA = quantita;
    riga.QTA_VENDITA = quantitaVendita;
    return risultato;
}
