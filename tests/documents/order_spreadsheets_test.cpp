// Supplier orders written as spreadsheets in the ORMESTINA and TARVO layouts, read back cell by
// cell from the .xlsx: texts as written, codes with their leading zeros, amounts through the
// amounts mask, lines without an internal code left out, sheet names within the workbook rules.

#include "documents/order_spreadsheets.h"
#include "support/money_archive.h"

#include "support/test_main.h"

#include <QMap>
#include <QXmlStreamReader>
#include <quazip/quazipfile.h>

namespace
{

using namespace soldi;

// Reads one entry of the .xlsx zip by its inner path; an entry that can't be opened gives an empty
// array, so the reader built on it finds no elements and leaves its fields empty.
QByteArray parte(const QString &file, const QString &nome)
{
    QuaZipFile f(file, nome);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

// The one sheet of a workbook: its name and its cells by reference ("A1" -> text).
struct Foglio {
    QString nome;
    QMap<QString, QString> celle;
};

// Three passes: the shared-string table comes first because cells store only indexes into it, then
// the sheet name from the workbook, then the cells of sheet1.
Foglio leggiFoglio(const QString &file)
{
    Foglio f;
    QStringList condivisi;
    QXmlStreamReader testi(parte(file, s("xl/sharedStrings.xml")));
    while (!testi.atEnd()) {
        if (testi.readNext() != QXmlStreamReader::StartElement)
            continue;
        // Each <si> starts a new string and every <t> inside it is appended to it, so a string
        // split into runs is read whole and list positions match the indexes that cells store.
        if (testi.name() == QLatin1String("si"))
            condivisi.append(QString());
        else if (testi.name() == QLatin1String("t") && !condivisi.isEmpty())
            condivisi.last() += testi.readElementText();
    }
    QXmlStreamReader libro(parte(file, s("xl/workbook.xml")));
    // With several sheets the last name would win; the exports here hold one.
    while (!libro.atEnd())
        if (libro.readNext() == QXmlStreamReader::StartElement && libro.name() == QLatin1String("sheet"))
            f.nome = libro.attributes().value(s("name")).toString();
    QXmlStreamReader foglio(parte(file, s("xl/worksheets/sheet1.xml")));
    QString cella;
    bool condiviso = false;
    while (!foglio.atEnd()) {
        if (foglio.readNext() != QXmlStreamReader::StartElement)
            continue;
        // A <c> sets the reference and the type for the <v> read next; t="s" marks an index into
        // the shared strings.
        if (foglio.name() == QLatin1String("c")) {
            cella = foglio.attributes().value(s("r")).toString();
            condiviso = foglio.attributes().value(s("t")) == QLatin1String("s");
        } else if (foglio.name() == QLatin1String("v")) {
            const QString v = foglio.readElementText();
            // Numbers get a '#numero ' prefix and no expected map has one, so the comparisons also
            // check that every cell was written as text; cells without a <v> never enter the map.
            f.celle[cella] = condiviso ? condivisi.value(v.toInt()) : s("#numero ") + v;
        }
    }
    return f;
}

// Party 1's fiscal address comes back in the Ormestina layout as G4 'Via Po n° 3' and G6 'TO';
// supplier 60's name holds brackets, which sheet names drop.
class FogliOrdine : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        esegui(s("UPDATE TB_ANAGRAFICA SET FISC_VIA = 'Via Po', FISC_NCIV = '3', FISC_PROV = 'TO' WHERE "
                 "CODICE = 1"));
        esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (60, 'F', ?)"),
               {s("Tarvo Distribuzione S.p.A. [Nord]")});
        // Codes and EANs with leading zeros check that they stay text; article 8 has a pack of 0,
        // and article 9 has no internal code.
        const struct {
            int codice;
            const char *interno;
            const char *descrizione;
            double confezione;
            const char *ean;
        } articoli[] = {
            {7, "00123", "Quaderno a righe", 5, "8001234567890"},
            {8, "0042", "Penna l'azzurra", 0, "0012345678905"},
            {9, "", "Senza codice interno", 1, ""},
        };
        for (const auto &a : articoli)
            esegui(s("INSERT INTO TB_ARTICOLO (CODICE, COD_INTERNO, DESCRIZIONE, QTA_CONFEZIONE, "
                     "CODBAR_UNITARIO, "
                     "MARCA) VALUES (?, ?, ?, ?, ?, 0)"),
                   {a.codice, s(a.interno).isEmpty() ? QVariant() : QVariant(s(a.interno)), s(a.descrizione),
                    a.confezione, s(a.ean)});
        Testata t;
        t.tipo = 10;
        t.numero = s("7/B");
        t.data = QDate(2025, 3, 1);
        Riga r;
        r.articolo = 7;
        r.qta = 12;
        r.prezzo = 1234.5;
        Riga senzaConfezione = r;
        senzaConfezione.articolo = 8;
        senzaConfezione.qta = 0.5;
        senzaConfezione.prezzo = 2;
        Riga libera = r;
        libera.articolo = 99999;
        Riga senzaCodice = r;
        senzaCodice.articolo = 9;
        // The order has four lines, but only articles 7 and 8 reach the sheets, in rows 2 and 3:
        // the 99999 line and article 9, which has no internal code, are left out.
        ordine = documento(t, {r, libera, senzaCodice, senzaConfezione});
        esegui(s("UPDATE TB_DOCUMENTI SET DATA_CONSEGNA = ? WHERE CODICE = ?"),
               {bound::day(QDate(2025, 3, 10)), ordine});
        vuoto = documento(t);
    }
    int ordine = 0;
    int vuoto = 0;
};

TEST_P(FogliOrdine, TracciatoOrmestinaNellaCartellaDelLog)
{
    fogli::EsportaFileXls e;
    // The slash in number 7/B becomes '_' in the file name, while the sheet name drops it
    // entirely: ORDINE_7B.
    const QString file = e.ESPORTA_ORDINE_ORMESTINA(ordine);
    EXPECT_EQ(file, IMPOSTAZIONI.SENTIERO_LOG + s("ORIDNE_7_B.xlsx"));
    const Foglio f = leggiFoglio(file);
    EXPECT_EQ(f.nome, s("ORDINE_7B"));
    // Row 2 traced: 12 pieces at 1234.5 give 14.814,00, and 12 pieces at 5 per pack give 2,4
    // packs; row 3: 0.5 at 2 gives 1,00, and a pack of 0 gives 0 packs.
    const QMap<QString, QString> attese{
        {s("A1"), s("ARTICOLO")},
        {s("B1"), s("PZ TOT.")},
        {s("C1"), s("DESCRIZIONE")},
        {s("D1"), s("QTA'COLLI")},
        {s("F1"), s("Nota")},
        {s("G1"), s("CLIENTE nr")},
        {s("G3"), s("INDIRIZZO")},
        {s("G4"), s("Via Po n° 3")},
        {s("G5"), s("PROVINCIA")},
        {s("G6"), s("TO")},
        {s("G7"), s("DATA CONSEGNA")},
        {s("G8"), s("10/03/2025")},
        {s("A2"), s("00123")},
        {s("B2"), s("12")},
        {s("C2"), s("Quaderno a righe")},
        {s("D2"), s("2,4")},
        {s("E2"), s("14.814,00")},
        {s("A3"), s("0042")},
        {s("B3"), s("0,5")},
        {s("C3"), s("Penna l'azzurra")},
        {s("D3"), s("0")},
        {s("E3"), s("1,00")},
    };
    EXPECT_EQ(f.celle, attese);

    // No line: the headers only.
    const Foglio intestazioni = leggiFoglio(e.ESPORTA_ORDINE_ORMESTINA(vuoto));
    EXPECT_EQ(intestazioni.celle.size(), 11); // G4 and G6 of a party, G8 empty
    EXPECT_FALSE(intestazioni.celle.contains(s("A2")));
}

TEST_P(FogliOrdine, TracciatoTarvoConNomeScelto)
{
    fogli::EsportaFileXls e;
    // Supplier and file name are set before exporting; RAGSOC_FORNITORE reads supplier 60, whose
    // name selects Tarvo.
    e.CODICE_FORNITORE_ORDINE = 60;
    e.NOME_FILE = IMPOSTAZIONI.SENTIERO_LOG + s("tarvo.xlsx");
    EXPECT_EQ(fogli::TRACCIATO_FORNITORE(e.RAGSOC_FORNITORE()), fogli::Tracciato::Tarvo);
    const Foglio f = leggiFoglio(e.ESPORTA_ORDINE_TARVO(ordine));
    // "Tarvo Distribuzione S.p.A. Nord_ORDINE_20250301_7B" less the forbidden characters, cut to 31.
    EXPECT_EQ(f.nome, s("Tarvo Distribuzione S.p.A. Nord"));
    const QMap<QString, QString> attese{
        {s("A1"), s("ORDINE")},
        {s("B1"), s("SEGMENTO")},
        {s("C1"), s("CLUSTER")},
        {s("D1"), s("Ref")},
        {s("E1"), s("IMB")},
        {s("F1"), s("COD_USO")},
        {s("G1"), s("Desc. Referenza")},
        {s("H1"), s("Ean")},
        {s("I1"), s("Prezzo (approssimativo) ")},
        {s("J1"), s(" € ")},
        {s("A2"), s("12")},
        {s("E2"), s("5")},
        {s("F2"), s("00123")},
        {s("G2"), s("Quaderno a righe")},
        {s("H2"), s("8001234567890")},
        {s("I2"), s("1234,5")},
        {s("J2"), s("14.814,00")},
        {s("A3"), s("0,5")},
        {s("E3"), s("0")},
        {s("F3"), s("0042")},
        {s("G3"), s("Penna l'azzurra")},
        {s("H3"), s("0012345678905")},
        {s("I3"), s("2")},
        {s("J3"), s("1,00")},
    };
    EXPECT_EQ(f.celle, attese);
}

TEST(FogliOrdineNomi, FoglioETracciato)
{
    EXPECT_EQ(fogli::NOME_FOGLIO(s("a:b\\c/d?e*f[g]h")), s("abcdefgh"));
    EXPECT_EQ(fogli::NOME_FOGLIO(QString(40, QLatin1Char('x'))).size(), 31);
    EXPECT_EQ(fogli::TRACCIATO_FORNITORE(s("Cartiera Ormestina srl")), fogli::Tracciato::Ormestina);
    EXPECT_EQ(fogli::TRACCIATO_FORNITORE(s("Altro")), fogli::Tracciato::Nessuno);
}

INSTANTIATE_TEST_SUITE_P(Backend, FogliOrdine, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
