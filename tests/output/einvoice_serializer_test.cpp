// The electronic invoice's serializer and pre-flight on values alone (no archive): each case is a
// document whose file the exchange system used to refuse, written from the figures the summary
// computation gives, checked by the program's own pre-flight and by the independent checker.

#include "core/base/settings.h"
#include "output/einvoice_preflight.h"
#include "output/einvoice_serializer.h"
#include "output/sdi_check.h"
#include "support/test_main.h"

#include <QFile>
#include <QRegularExpression>
#include <QTemporaryDir>

#include <functional>

namespace
{

using namespace fatturapa;

// Decodes a UTF-8 literal, so accented text, euro signs and typographic quotes in the cases reach
// the data as written.
QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// A VAT code keyed by its number, with nature N2.2 unless one is given; a code 0 is built with
// `esiste` false yet is still inserted into the table by `base()`.
CodiceIvaPA codice(int c, double aliquota, const char *natura = "N2.2")
{
    CodiceIvaPA r;
    r.codice = c;
    r.aliquota = aliquota;
    r.natura = s(natura);
    r.descrizione = QStringLiteral("Codice %1").arg(c);
    r.esiste = c != 0;
    return r;
}

// A line with a fixed article and unit "PZ"; `ivaInclusa` false means the price is given before
// VAT.
RigaPA riga(const char *descrizione, double prezzo, double qta, int codiceIva, bool ivaInclusa = false)
{
    RigaPA g;
    g.descrizione = s(descrizione);
    g.prezzo = prezzo;
    g.qta = qta;
    g.codiceIva = codiceIva;
    g.ivaInclusa = ivaInclusa;
    g.articolo = 99999;
    g.pezzo = QStringLiteral("PZ");
    return g;
}

// An invoice n. 12 from a company to an Italian firm, with the usual VAT codes.
DatiFatturaPA base()
{
    // The decimal places are a global setting, so each case sets them back to two before building
    // its document, whatever an earlier test left there.
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    DatiFatturaPA d;
    d.documento = 1;
    d.tipo = 1;
    d.tipoDocumento = QStringLiteral("TD01");
    d.descrizioneTipo = QStringLiteral("Fattura");
    // Both numbers are "12", the number that the pre-flight's messages quote, as in "Fattura n.
    // 12" in the last test.
    d.numero = d.numeroDocumento = QStringLiteral("12");
    d.data = QDateTime(QDate(2026, 3, 2), QTime());
    d.formato = QStringLiteral("FPR12");
    d.esigibilita = QStringLiteral("I");
    // Aggregate initialisation follows the declaration order of the company's fields, so
    // reordering those fields silently shifts these values; `scrivi` takes the file name from
    // `ditta.piva`.
    d.ditta = {s("Libreria Scolastica S.r.l."),
               s("021234567"),
               {},
               s("info@libreria.it"),
               s("01234560157"),
               s("01234560157"),
               s("RF01"),
               s("Via Roma"),
               s("10"),
               s("20100"),
               s("Milano"),
               s("MI")};
    d.cliente.codice = 1;
    d.cliente.nominativo = s("Cartoleria Bianchi S.n.c.");
    d.cliente.piva = s("07654320154");
    d.cliente.via = s("Via Verdi");
    d.cliente.nciv = s("3");
    d.cliente.cap = s("20121");
    d.cliente.localita = s("Milano");
    d.cliente.prov = s("MI");
    d.cliente.codiceDestinatario = s("ABC1234");
    // The table holds codes 0, 1, 2, 3, 4, 10 and 30 at rates 0, 22, 10, 5, 4, 22 and 0; only code
    // 30 has nature N3.2.
    for (const CodiceIvaPA &c : {codice(0, 0), codice(1, 22), codice(2, 10), codice(3, 5), codice(4, 4),
                                 codice(10, 22), codice(30, 0, "N3.2")})
        d.codici.insert(c.codice, c);
    d.conScheda = true;
    return d;
}

// One serialised document with the errors of both checks; an empty list means that check accepted
// it.
struct File {
    QByteArray xml;
    QStringList preflight;
    QStringList sdi;
};

// The program's own data check and file check are joined into one list. The independent checker
// runs only where it is available; otherwise `sdi` stays empty and that expectation passes without
// a check.
File scrivi(const DatiFatturaPA &d)
{
    File f;
    RisultatoFatturaPA esito;
    f.xml = SERIALIZZA_FATTURA_PA(d, 1, 2026, esito);
    f.preflight = CONTROLLA_DATI_FATTURA_PA(d) + CONTROLLA_FILE_FATTURA_PA(d, f.xml);
    if (sdi::disponibile()) {
        // Static, so one folder serves every case and every case overwrites the same name (same
        // company, progressive 1); the folder is removed only at program exit.
        static QTemporaryDir cartella;
        // The file is written under the exchange system's name, since the checker judges the name
        // as well as the content.
        const QString nome = cartella.filePath(nomeFilePA(d.ditta.piva, 1));
        QFile file(nome);
        if (file.open(QIODevice::WriteOnly))
            file.write(f.xml);
        file.close();
        f.sdi = sdi::errori(nome);
    }
    return f;
}

// Every value of an element, in order.
QStringList valori(const QByteArray &xml, const QString &elemento)
{
    QStringList v;
    // Only elements without attributes or nested tags match; an empty element gives an empty
    // string, and the element name enters the pattern unescaped.
    const QRegularExpression re(QStringLiteral("<%1>([^<]*)</%1>").arg(elemento));
    for (auto m = re.globalMatch(QString::fromUtf8(xml)); m.hasNext();)
        v << m.next().captured(1);
    return v;
}

// The DatiRiepilogo rows as "rate nature taxable VAT".
QStringList riepilogo(const QByteArray &xml)
{
    QStringList v;
    // The lazy `.*?` with dot-matches-all stops each block at its own closing tag across line
    // breaks, rather than at the last one in the file.
    const QRegularExpression blocco(QStringLiteral("<DatiRiepilogo>(.*?)</DatiRiepilogo>"),
                                    QRegularExpression::DotMatchesEverythingOption);
    for (auto m = blocco.globalMatch(QString::fromUtf8(xml)); m.hasNext();) {
        // Turned back to bytes so that `valori` can search within the block alone.
        const QByteArray b = m.next().captured(1).toUtf8();
        v << (valori(b, s("AliquotaIVA")) + valori(b, s("Natura")) + valori(b, s("ImponibileImporto")) +
              valori(b, s("Imposta")))
                 .join(QLatin1Char(' '));
    }
    return v;
}

// `installazione` is assigned to `IMPOSTAZIONI.ZUPCOD` before the document is built; the cases
// that give 1118 are the ones that expect different gift and rounding rows.
struct Caso {
    const char *nome;
    std::function<void(DatiFatturaPA &)> prepara;
    std::function<void(const QByteArray &)> verifica;
    int installazione = 1000;
};

// Lets the test framework print a failing parameter by its case name instead of its raw bytes.
void PrintTo(const Caso &c, std::ostream *os)
{
    *os << c.nome;
}

class SerializzatoreFE : public ::testing::TestWithParam<Caso>
{
  protected:
    // `ZUPCOD` is global, so it is restored here or a 1118 case would leak into the following
    // tests.
    void TearDown() override { IMPOSTAZIONI.ZUPCOD = 1000; }
};

TEST_P(SerializzatoreFE, FileAcceptedWithItsFigures)
{
    const Caso &c = GetParam();
    // Set before `base()` and `prepara`, so the whole document is built and serialised under that
    // installation.
    IMPOSTAZIONI.ZUPCOD = c.installazione;
    DatiFatturaPA d = base();
    c.prepara(d);
    const File f = scrivi(d);
    // On failure the errors are followed by the whole file, to show the element at fault.
    EXPECT_TRUE(f.preflight.isEmpty()) << f.preflight.join(s("\n")).toStdString() << "\n"
                                       << f.xml.toStdString();
    EXPECT_TRUE(f.sdi.isEmpty()) << f.sdi.join(s("\n")).toStdString() << "\n" << f.xml.toStdString();
    // The case's own checks run even when a check above failed.
    c.verifica(f.xml);
}

const Caso kCasi[] = {
    {"QuantityWithThreeDecimals",
     [](DatiFatturaPA &d) {
         RigaPA g = riga("Formaggio", 8.5, 0.125, 1);
         g.pezzo = s("KG");
         d.righe.push_back(g);
         // 8.5 × 0.125 = 1.0625, written as 1.06, and 22 % of 1.06 = 0.2332 gives VAT 0.23; the
         // quantity keeps its three decimals.
         d.riepilogo = {{1, 1.06, 0.23, false}};
     },
     [](const QByteArray &x) {
         EXPECT_EQ(valori(x, s("Quantita")), QStringList{s("0.125")});
         EXPECT_EQ(valori(x, s("PrezzoTotale")), QStringList{s("1.06")});
     }},
    {"GiftKeepsItsValueAtItsRateWithAnOffsetLine",
     [](DatiFatturaPA &d) {
         d.righe.push_back(riga("Zaino", 50, 1, 1));
         RigaPA g = riga("Diario omaggio", 10, 1, 2);
         g.omaggio = true;
         d.righe.push_back(g);
         // The gift keeps its 10 at 10 % (VAT 1) and an offset line takes −10 at code 0, giving a
         // total of 50 + 11 + 10 + 1 − 10 = 62.
         d.riepilogo = {{1, 50, 11, false}, {2, 10, 1, false}, {0, -10, 0, true}};
     },
     [](const QByteArray &x) {
         EXPECT_EQ(valori(x, s("PrezzoTotale")), (QStringList{s("50.00"), s("10.00"), s("-10.00")}));
         EXPECT_EQ(riepilogo(x),
                   (QStringList{s("22.00 50.00 11.00"), s("10.00 10.00 1.00"), s("0.00 N1 -10.00 0.00")}));
         EXPECT_EQ(valori(x, s("ImportoTotaleDocumento")), QStringList{s("62.00")});
     }},
    {"GiftWithoutVatIn1118AtZero",
     [](DatiFatturaPA &d) {
         d.righe.push_back(riga("Zaino", 50, 1, 1));
         RigaPA g = riga("Penna omaggio", 3, 2, 1);
         g.omaggio = true;
         d.righe.push_back(g);
         // Under 1118 the gift line is written at 0.00 and gets no summary row, leaving only the
         // 22 % row.
         d.riepilogo = {{1, 50, 11, false}};
     },
     [](const QByteArray &x) {
         EXPECT_EQ(valori(x, s("PrezzoTotale")), (QStringList{s("50.00"), s("0.00")}));
         EXPECT_EQ(riepilogo(x), QStringList{s("22.00 50.00 11.00")});
     },
     1118},
    {"GiftAloneAtItsRateIn1118GetsItsRow",
     [](DatiFatturaPA &d) {
         d.righe.push_back(riga("Libro", 12, 1, 4));
         RigaPA g = riga("Segnalibro omaggio", 2, 1, 1);
         g.omaggio = true;
         d.righe.push_back(g);
         // The summary given lists only code 4, yet the gift at 22 % still gets a row of its own
         // with taxable and VAT at zero; code 4, though at 4 %, is written as 0.00 N2.2.
         d.riepilogo = {{4, 12, 0, false}};
     },
     [](const QByteArray &x) {
         EXPECT_EQ(riepilogo(x), (QStringList{s("0.00 N2.2 12.00 0.00"), s("22.00 0.00 0.00")}));
     },
     1118},
    {"UnconditionalDiscountOnBooksOfCode4AtZeroN22",
     [](DatiFatturaPA &d) {
         // Ten percent off: the book goes from 20 to 18 and the backpack from 100 to 90 (VAT
         // 19.80); the expected file carries the discount as two further lines of −2.00 and
         // −10.00.
         d.scontoIncondizionato = 10;
         d.righe.push_back(riga("Libro", 20, 1, 4));
         d.righe.push_back(riga("Zaino", 100, 1, 1));
         d.riepilogo = {{4, 18, 0, false}, {1, 90, 19.8, false}};
     },
     [](const QByteArray &x) {
         EXPECT_EQ(valori(x, s("PrezzoTotale")),
                   (QStringList{s("20.00"), s("100.00"), s("-2.00"), s("-10.00")}));
         EXPECT_EQ(riepilogo(x), (QStringList{s("0.00 N2.2 18.00 0.00"), s("22.00 90.00 19.80")}));
     }},
    {"DocumentLevelCodeOnExtraLinesAndPensionFund",
     [](DatiFatturaPA &d) {
         // The document-level code 30 overrides code 1 on the line and on transport. The five N3.2
         // are the line, transport, general expenses, pension fund and the summary row, with no 22
         // % anywhere.
         d.codiceIvaDocumento = 30;
         d.cliente.pivaNazione = s("DE");
         d.cliente.piva = s("DE123456789");
         d.cliente.cap = s("80331");
         d.cliente.codiceDestinatario = s("XXXXXXX");
         d.righe.push_back(riga("Consulenza", 100, 1, 1));
         d.spese.trasporto = 10;
         d.spese.codiceTrasporto = 1;
         d.spese.generali = 15;
         d.spese.percentualeGenerali = 15;
         d.spese.contributo = 4.6;
         d.spese.percentualeContributo = 4;
         // The fund is 4 % of 100 + 15 = 115, i.e. 4.6; taxable 100 + 10 + 15 + 4.6 = 129.6.
         d.spese.baseContributo = 115;
         d.riepilogo = {{30, 129.6, 0, false}};
     },
     [](const QByteArray &x) {
         EXPECT_EQ(valori(x, s("Natura")).count(s("N3.2")), 5) << x.toStdString();
         EXPECT_FALSE(x.contains("<AliquotaIVA>22.00</AliquotaIVA>"));
         EXPECT_EQ(riepilogo(x), QStringList{s("0.00 N3.2 129.60 0.00")});
     }},
    {"NamesReplacedThenCut",
     [](DatiFatturaPA &d) {
         // After replacement the name reads 77 "A" + ` EUR "bis"`, 87 characters, cut to 80, so it
         // ends in " EU".
         d.cliente.nominativo = QString(77, QLatin1Char('A')) + s(" € “bis”");
         d.righe.push_back(riga("Quaderni € 1,20 l’uno & righe “a quadretti” – Łódź", 1.2, 10, 1));
         d.riepilogo = {{1, 12, 2.64, false}};
     },
     [](const QByteArray &x) {
         // Index 1 is the customer's name, index 0 being the company's; `value` gives an empty
         // string if it is missing.
         const QString nome = valori(x, s("Denominazione")).value(1);
         EXPECT_EQ(nome.size(), 80);
         EXPECT_TRUE(nome.endsWith(s(" EU"))) << nome.toStdString();
     }},
    {"BooksOfCode4VatIncludedAndNotInOneZeroRow",
     [](DatiFatturaPA &d) {
         d.righe.push_back(riga("Libro a prezzo ivato", 10, 1, 4, true));
         d.righe.push_back(riga("Libro", 18.5, 2, 4));
         // The VAT-included book keeps its price of 10 at a zero rate, plus 18.5 × 2 = 37, giving
         // 47.
         d.riepilogo = {{4, 47, 0, false}};
     },
     [](const QByteArray &x) {
         EXPECT_EQ(valori(x, s("PrezzoTotale")), (QStringList{s("10.00"), s("37.00")}));
         EXPECT_EQ(riepilogo(x), QStringList{s("0.00 N2.2 47.00 0.00")});
     }},
    {"TotalIncludesCarriedRounding",
     [](DatiFatturaPA &d) {
         d.righe.push_back(riga("Zaino", 100.31, 1, 1));
         // 100.31 + 22.07 = 122.38, and −0.37 brings it to 122.01; the rounding becomes its own
         // N2.2 summary row.
         d.arrotondamento = -0.37;
         d.riepilogo = {{1, 100.31, 22.07, false}};
     },
     [](const QByteArray &x) {
         EXPECT_EQ(valori(x, s("ImportoTotaleDocumento")), QStringList{s("122.01")});
         EXPECT_EQ(riepilogo(x).last(), s("0.00 N2.2 -0.37 0.00"));
     }},
    {"CarriedRoundingIn1118UnderN1",
     [](DatiFatturaPA &d) {
         d.righe.push_back(riga("Zaino", 100.31, 1, 1));
         d.arrotondamento = -0.38;
         d.riepilogo = {{1, 100.31, 22.07, false}};
     },
     [](const QByteArray &x) {
         EXPECT_EQ(valori(x, s("ImportoTotaleDocumento")), QStringList{s("122.00")});
         EXPECT_EQ(riepilogo(x).last(), s("0.00 N1 -0.38 0.00"));
     },
     1118},
    {"RivalsaInARowOfItsOwn",
     [](DatiFatturaPA &d) {
         d.righe.push_back(riga("Servizio", 100, 1, 1));
         d.spese.varie = 5;
         d.spese.codiceVarie = 0;
         d.spese.descrizioneVarie = s("RIVALSA");
         // Rivalsa at code 0 is written under N1 in a row apart from the goods.
         d.riepilogo = {{1, 100, 22, false}, {0, 5, 0, false}};
     },
     [](const QByteArray &x) {
         EXPECT_EQ(riepilogo(x), (QStringList{s("22.00 100.00 22.00"), s("0.00 N1 5.00 0.00")}));
     }},
    {"CollectionOutsideVatBesideRivalsa",
     [](DatiFatturaPA &d) {
         d.righe.push_back(riga("Servizio", 100, 1, 1));
         d.spese.incasso = 2.5;
         d.spese.codiceIncasso = 0;
         d.spese.varie = 5;
         d.spese.codiceVarie = 0;
         d.spese.descrizioneVarie = s("RIVALSA");
         // The summary given has one code-0 row of 7.5, but the file splits it: collection 2.50
         // under N2.2 and rivalsa 5.00 under N1.
         d.riepilogo = {{1, 100, 22, false}, {0, 7.5, 0, false}};
     },
     [](const QByteArray &x) {
         EXPECT_EQ(riepilogo(x).join(s("; ")).toStdString(),
                   "22.00 100.00 22.00; 0.00 N2.2 2.50 0.00; 0.00 N1 5.00 0.00");
     }},
    {"FeeNoteWithholdingOnGeneralExpensesNaturalPerson",
     [](DatiFatturaPA &d) {
         // Withholding is 20 % of 100 + 15 = 23; VAT is 22 % of 115 = 25.30. The expected file has
         // one RT01 type and exactly two `Ritenuta` values of "SI".
         d.tipoDocumento = s("TD06");
         d.ditta.cf = s("RSSMRA85T10A562S");
         d.ritenuta = true;
         d.ritenutaImporto = 23;
         d.ritenutaPercentuale = 20;
         d.righe.push_back(riga("Onorario", 100, 1, 10));
         d.spese.generali = 15;
         d.spese.percentualeGenerali = 15;
         d.riepilogo = {{10, 115, 25.3, false}};
     },
     [](const QByteArray &x) {
         EXPECT_EQ(valori(x, s("TipoRitenuta")), QStringList{s("RT01")});
         EXPECT_EQ(valori(x, s("Ritenuta")), (QStringList{s("SI"), s("SI")}));
     }},
    {"NegativeQuantityAndZeroSumRows",
     [](DatiFatturaPA &d) {
         // A return and a sale at code 2 cancel out, yet the 10 % row is still written at zero;
         // the return's negative quantity shows as a unit price of −10.00.
         d.righe.push_back(riga("Reso", 10, -1, 2));
         d.righe.push_back(riga("Vendita", 10, 1, 2));
         d.righe.push_back(riga("Zaino", 30, 1, 1));
         d.riepilogo = {{2, 0, 0, false}, {1, 30, 6.6, false}};
     },
     [](const QByteArray &x) {
         EXPECT_EQ(valori(x, s("PrezzoUnitario")).first(), s("-10.00"));
         EXPECT_EQ(riepilogo(x).first(), s("10.00 0.00 0.00"));
     }},
};

// Each case's name becomes its test name, so names must be unique and made of letters, digits and
// underscores.
INSTANTIATE_TEST_SUITE_P(Casi, SerializzatoreFE, ::testing::ValuesIn(kCasi),
                         [](const auto &info) { return std::string(info.param.nome); });

// The file's own figures: a summary that its lines do not make (no archive writes one; faulty
// master data and split payment are refused on an archive, einvoice_preflight_test).
TEST(PreflightFE, FiguresTheExchangeSystemRefuses)
{
    DatiFatturaPA d = base();
    d.righe.push_back(riga("Zaino", 50, 1, 1));
    RigaPA g = riga("Diario omaggio", 10, 1, 1);
    g.omaggio = true;
    d.righe.push_back(g);
    // A summary that takes the gift's VAT without its value (the exchange system's 00421, 00444).
    d.riepilogo = {{1, 50, 13.2, false}};
    RisultatoFatturaPA esito;
    // Only the file check runs here, on the serialiser's output for these figures.
    const QStringList errori = CONTROLLA_FILE_FATTURA_PA(d, SERIALIZZA_FATTURA_PA(d, 1, 2026, esito));
    EXPECT_TRUE(
        errori.contains(s("Fattura n. 12: riepilogo IVA 22%: imposta 13.20 invece di 11.00 (errore 00421).")))
        << errori.join(s("\n")).toStdString();
}

} // namespace
