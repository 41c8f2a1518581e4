/*
 * Builds the company letterhead of the document print-outs from one table of per-company layouts,
 * keyed by the ZUPCOD of the document's company and by the print-out. IMPAGINAZIONE_INTESTAZIONE
 * picks the layout: the first table row that lists both the ZUPCOD and the print-out, or the
 * default Impaginazione when none matches. perModulo then completes the layout's company lines for
 * that print-out. INTESTAZIONE_DOCUMENTO reads the company's data, turns each listed line into
 * text, and fills a report::Letterhead with that text and the layout's sizes. Two installation
 * variant tables can switch a company's own layout off or leave the letterhead empty.
 */
#include "output/forms/letterhead_layouts.h"

#include "core/base/installation.h"
#include "core/records/loaders_letterhead.h"

#include <QHash>

namespace stampa
{

namespace
{

using report::LogoPlace;
using V = VoceDitta;
using M = Modulo;

// The default company lines, in print order, used when a layout lists none. The invoice's set has
// the tax-code, chamber-of-commerce and certified-mail lines that the delivery note's set lacks.
const QList<VoceDitta> kVociFattura{V::RagSoc2,    V::Indirizzo, V::Citta, V::TelFax, V::CodiceFiscale,
                                    V::PartitaIva, V::Cciaa,     V::Email, V::Pec,    V::Web};
const QList<VoceDitta> kVociDdt{V::RagSoc2,    V::Indirizzo, V::Citta, V::TelFax,
                                V::PartitaIva, V::Email,     V::Web};

enum class VarianteIntestazione {
    Impaginazione1012,
    Eurostile,
};

// The installation variants of the letterhead, one row each.
const installazione::Varianti<VarianteIntestazione> kVariantiIntestazione{
    {VarianteIntestazione::Impaginazione1012, {1012}}, // 1012's own layout, only at 1012
    {VarianteIntestazione::Eurostile, {1999}},         // the name in Eurostile on invoices
};

enum class VarianteDittaIntestazione {
    ImpaginazioneSoloPropria, // the company's layout only where the installation is the same
    SenzaIntestazione,        // no letterhead at all
};

// The variants by the installation code of the document's company (its ZUPCOD column).
const installazione::Varianti<VarianteDittaIntestazione> kVariantiDittaIntestazione{
    {VarianteDittaIntestazione::ImpaginazioneSoloPropria, {1012}},
    {VarianteDittaIntestazione::SenzaIntestazione, {1011}},
};

// One layout row applies to every pairing of a ZUPCOD in `ditte` with a print-out in `moduli`. No
// two rows here share both a ZUPCOD and a print-out, so their order does not change which row is
// found.
struct RigaImpaginazione {
    QList<int> ditte;     // ZUPCOD of the company
    QList<Modulo> moduli; // the print-outs the layout is for
    Impaginazione impaginazione;
};

// The companies' own layouts. On the delivery note these companies leave out the second name; the
// deferred invoice keeps its own 15 mm margin at 1031 and 1053.
const QList<RigaImpaginazione> kImpaginazioni{
    {{1012},
     {M::Fattura, M::Parcella, M::Differita, M::Ddt},
     {.logo = LogoPlace::Left,
      .logoLarghezza = 40,
      .logoAltezza = 24,
      .voci = {V::RagSoc2, V::Indirizzo, V::Citta, V::TelFax, V::PartitaIva, V::Email, V::Web}}},
    {{1016},
     {M::Fattura, M::Parcella, M::Differita, M::Ddt},
     {.logo = LogoPlace::Above,
      .logoLarghezza = 80,
      .logoAltezza = 20,
      .corpoNome = 12,
      .voci = {V::Indirizzo, V::Citta, V::TelFax, V::PartitaIva, V::Email}}},
    {{1029},
     {M::Fattura, M::Parcella, M::Differita, M::Ddt},
     {.logo = LogoPlace::Left,
      .logoLarghezza = 35,
      .logoAltezza = 20,
      .voci = {V::RagSoc2, V::Indirizzo, V::Citta, V::TelFax, V::CodiceFiscale, V::PartitaIva, V::Email,
               V::Web}}},
    {{1031, 1053},
     {M::Fattura, M::Parcella, M::Ddt},
     {.logo = LogoPlace::Left,
      .logoLarghezza = 45,
      .logoAltezza = 20,
      .voci = {V::RagSoc2, V::Indirizzo, V::Citta, V::TelFax, V::CodiceFiscale, V::PartitaIva, V::Email,
               V::Pec, V::Web},
      .margineSinistro = 20,
      .codice = false}},
    {{1031, 1053},
     {M::Differita},
     {.logo = LogoPlace::Left,
      .logoLarghezza = 45,
      .logoAltezza = 20,
      .voci = {V::RagSoc2, V::Indirizzo, V::Citta, V::TelFax, V::CodiceFiscale, V::PartitaIva, V::Email,
               V::Pec, V::Web},
      .margineSinistro = 15,
      .codice = false}},
    {{1033},
     {M::Fattura, M::Parcella, M::Differita, M::Ddt},
     {.logoLarghezza = 75,
      .logoAltezza = 30,
      .corpoNome = 14,
      .voci = {V::Indirizzo, V::Citta, V::TelFax, V::PartitaIva, V::Email}}},
    {{1070},
     {M::Differita},
     {.logo = LogoPlace::Left,
      .logoLarghezza = 40,
      .logoAltezza = 20,
      .voci = {V::Indirizzo, V::Citta, V::TelFax, V::CodiceFiscale, V::PartitaIva, V::Cciaa, V::Email,
               V::Web}}},
    {{1041}, {M::Fattura, M::Parcella}, {.logo = LogoPlace::Left, .logoLarghezza = 30, .logoAltezza = 30}},
    {{1101},
     {M::Fattura, M::Parcella},
     {.logo = LogoPlace::Above,
      .logoLarghezza = 50,
      .logoAltezza = 18,
      .allineamento = Qt::AlignHCenter,
      .voci = {V::RagSoc2, V::Indirizzo, V::Citta, V::TelFax, V::CodiceFiscale, V::PartitaIva, V::Pec,
               V::Email}}},
    {{1113},
     {M::Fattura, M::Parcella},
     {.logoLarghezza = 45, .logoAltezza = 18, .corpoNome = 11, .corpoRighe = 7}},
    {{1116}, {M::Fattura}, {.corpoNome = 14}},
};

// The deferred invoice's chamber-of-commerce line comes with the court register's and their
// caption.
Impaginazione perModulo(Impaginazione i, Modulo modulo)
{
    // An empty `voci` means the row keeps the default lines, so rows that set only sizes still
    // print the usual company lines.
    if (i.voci.isEmpty())
        i.voci = modulo == Modulo::Ddt ? kVociDdt : kVociFattura;
    // Applied after the defaults are filled, so the delivery note drops the second name even when
    // the row lists it.
    if (modulo == Modulo::Ddt)
        i.voci.removeAll(V::RagSoc2);
    // Both inserts use the same index, so the caption ends up before the register line, and both
    // end up before the chamber-of-commerce line. With the invoice defaults Cciaa sits at 6, which
    // gives AltriDatiFiscali at 6, Tribunale at 7 and Cciaa at 8.
    const qsizetype cciaa = i.voci.indexOf(V::Cciaa);
    if (modulo == Modulo::Differita && cciaa >= 0) {
        i.voci.insert(cciaa, V::Tribunale);
        i.voci.insert(cciaa, V::AltriDatiFiscali);
    }
    return i;
}

} // namespace

// propria is false only when the ZUPCOD has the own-layout-only variant and the installation lacks
// Impaginazione1012. In that case the loop matches nothing and the default layout is used.
Impaginazione IMPAGINAZIONE_INTESTAZIONE(int zupcodDitta, Modulo modulo)
{
    // 1012's layout needs the installation to be 1012 too.
    const bool propria = !kVariantiDittaIntestazione.attiva(
                             VarianteDittaIntestazione::ImpaginazioneSoloPropria, zupcodDitta) ||
                         kVariantiIntestazione.attiva(VarianteIntestazione::Impaginazione1012);
    for (const RigaImpaginazione &r : kImpaginazioni)
        if (propria && r.ditte.contains(zupcodDitta) && r.moduli.contains(modulo))
            return perModulo(r.impaginazione, modulo);
    // The default layout puts the logo on the right at 55 by 22 mm, with the name at 13 pt and the
    // lines at 8 pt.
    return perModulo({}, modulo);
}

report::Letterhead INTESTAZIONE_DOCUMENTO(int ditta, int zupcodDitta, Modulo modulo)
{
    report::Letterhead l;
    // Returns a default-constructed letterhead with no name, logo or lines; the layout and the
    // company data are not read.
    if (kVariantiDittaIntestazione.attiva(VarianteDittaIntestazione::SenzaIntestazione, zupcodDitta))
        return l;
    const Impaginazione imp = IMPAGINAZIONE_INTESTAZIONE(zupcodDitta, modulo);
    const QHash<QString, QString> d = LEGGI_DATI_DITTA(ditta);
    // Every value is trimmed, so a field holding only spaces counts as empty below.
    const auto v = [&d](const char *c) { return d.value(QLatin1String(c)).trimmed(); };
    // A prefix is printed only with a value. For example, an empty CF gives no "Cod. Fisc. : "
    // line at all, rather than a bare caption.
    const auto con = [](const QString &prefisso, const QString &valore) {
        return valore.isEmpty() ? QString() : prefisso + valore;
    };
    // The web line takes its "web : " caption on every print-out except the delivery note.
    const bool fattura = modulo != Modulo::Ddt;
    // The face applies only to the invoice and the fee note. The deferred invoice and the delivery
    // note keep an empty family even at an installation with the Eurostile variant.
    const QString eurostile = (modulo == Modulo::Fattura || modulo == Modulo::Parcella) &&
                                      kVariantiIntestazione.attiva(VarianteIntestazione::Eurostile)
                                  ? QStringLiteral("Eurostile LT Std Ext Two")
                                  : QString();
    for (const VoceDitta voce : imp.voci) {
        QString testo, famiglia;
        switch (voce) {
        case V::RagSoc2:
            testo = v("RAGSOC2");
            break;
        case V::Indirizzo:
            testo = v("FINDIRIZZO");
            break;
        case V::Citta:
            testo = v("FISC_02");
            break;
        case V::TelFax:
            testo = v("S_TFX");
            break;
        case V::CodiceFiscale:
            testo = con(QStringLiteral("Cod. Fisc. : "), v("CF"));
            break;
        case V::PartitaIva:
            testo = v("P_PIVA");
            break;
        case V::AltriDatiFiscali:
            // The caption shows only when both register numbers are present. If one is missing,
            // the other prints as a line of its own, without the caption.
            if (!v("NTRIBUNALE").isEmpty() && !v("NCCIAA").isEmpty())
                testo = QStringLiteral("Altri dati fiscali :");
            break;
        case V::Tribunale:
            testo = con(QStringLiteral("N° trib. : "), v("NTRIBUNALE"));
            break;
        case V::Cciaa:
            testo = con(QStringLiteral("C.C.I.A.A. : "), v("NCCIAA"));
            break;
        case V::Email:
            // The deferred invoice reads the E_MAIL field with a caption; the other print-outs
            // read EMAIL bare.
            testo = modulo == Modulo::Differita ? con(QStringLiteral("e-mail : "), v("E_MAIL")) : v("EMAIL");
            famiglia = eurostile;
            break;
        case V::Pec:
            testo = con(QStringLiteral("pec : "), v("E_MAIL_PEC"));
            break;
        case V::Web:
            testo = fattura ? con(QStringLiteral("web : "), v("HTTP_SITO")) : v("HTTP_SITO");
            famiglia = eurostile;
            break;
        }
        // Skipping empty texts keeps Lines and LineFamilies the same length, one family per
        // printed line.
        if (testo.isEmpty())
            continue;
        l.Lines << testo;
        l.LineFamilies << famiglia;
    }
    l.Name = v("RAGSOC");
    l.NameSize = imp.corpoNome;
    l.LineSize = imp.corpoRighe;
    l.Logo = v("LOGO");
    // The layout holds millimetres; report::mm converts them into the report's own units.
    l.LogoWidth = report::mm(imp.logoLarghezza);
    l.LogoHeight = report::mm(imp.logoAltezza);
    l.Place = imp.logo;
    l.TextAlignment = imp.allineamento;
    return l;
}

} // namespace stampa
