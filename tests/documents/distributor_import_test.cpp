// A distributor's order read from .xls and .xlsx workbooks (fixtures made by
// tests/fixtures/documents/make_distributor_orders.py) on a real archive: lines for the editor, new
// titles created once with one new publisher, and a bad number naming its row with nothing
// written; hostile sheets refused with their row and column; a new title on two rows.

#include "documents/distributor_import.h"
#include "documents/editor/recalled_lines.h"
#include "support/money_archive.h"

#include "support/capped_process.h"
#include "support/test_main.h"
#include "support/zip_package.h"

#include <QTemporaryDir>

namespace
{

using namespace soldi;
using namespace documenti;

class OrdineDistributore : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        esegui(
            s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, CODBAR_UNITARIO, COD_IVA, PREZZO, QTA, MARCA) "
              "VALUES (7, 'Matematica blu 1', '9788808123456', 4, 21, 0, 0)"));
    }
    static QString fixture(const char *nome) { return s(ZUP_FIXTURES_DIR "/documents/") + s(nome); }
    int conta(const char *sql) { return valore(s(sql)).toInt(); }
    // The message of a list whose sheet "Ordine" is refused; no line is handed back.
    QString rifiutato(const QString &file)
    {
        CaricamentoOrdini c(d());
        if (!c.APRI_CARTELLA_EXCEL(file))
            return c.messaggio;
        QList<ElementoOrdine> elenco;
        int righe = 0;
        EXPECT_FALSE(c.salva(s("Ordine"), elenco, righe));
        EXPECT_TRUE(elenco.isEmpty());
        return c.messaggio;
    }
};

TEST_P(OrdineDistributore, XlsEXlsx)
{
    for (const char *nome : {"ordine_distributore.xls", "ordine_distributore.xlsx"}) {
        SCOPED_TRACE(nome);
        esegui(s("DELETE FROM TB_ARTICOLO WHERE CODICE <> 7"));
        esegui(s("DELETE FROM TB_MARCA WHERE DESCRIZIONE = 'Edizioni del Lago'"));
        CaricamentoOrdini c(d());
        ASSERT_TRUE(c.APRI_CARTELLA_EXCEL(fixture(nome))) << c.messaggio.toStdString();
        EXPECT_EQ(c.fogli(), (QStringList{s("Errato"), s("Ordine LIBRAVO")}));
        QList<ElementoOrdine> elenco;
        int righe = 0;
        ASSERT_TRUE(c.salva(s("Ordine LIBRAVO"), elenco, righe)) << c.messaggio.toStdString();
        EXPECT_EQ(righe, 4); // the empty row is not read
        ASSERT_EQ(elenco.size(), 3);
        // A title in the catalogue keeps its data; the line takes its price.
        EXPECT_EQ(elenco.at(0), (ElementoOrdine{7, s("Matematica blu 1"), 3, 21, 10}));
        EXPECT_EQ(elenco.at(1).descrizione, s("Il lago d'inverno"));
        EXPECT_DOUBLE_EQ(elenco.at(1).prezzo, 14.9);
        EXPECT_EQ(elenco.at(1).sc1, 5);
        // Two new titles of one new publisher, stored with its trimmed name.
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TB_MARCA WHERE DESCRIZIONE = 'Edizioni del Lago'"), 1);
        EXPECT_EQ(conta("SELECT COUNT(DISTINCT MARCA) FROM TB_ARTICOLO WHERE CODICE <> 7"), 1);
        EXPECT_EQ(
            conta("SELECT COUNT(*) FROM TB_ARTICOLO WHERE CODBAR_UNITARIO = '9791220000011' AND "
                  "LINEA = 'Neri' AND COD_IVA = 4 AND CATEGORIA = 2 AND IVAINCLUSA = 1 AND COD_VALUTA = 1"),
            1);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TB_ARTICOLO"), 3);
        EXPECT_EQ(valore(s("SELECT DESCRIZIONE FROM TB_ARTICOLO WHERE CODICE = 7")).toString(),
                  s("Matematica blu 1"));
    }
}

TEST_P(OrdineDistributore, NumeroErratoNominaLaRigaENonScriveNulla)
{
    CaricamentoOrdini c(d());
    ASSERT_TRUE(c.APRI_CARTELLA_EXCEL(fixture("ordine_distributore.xlsx")));
    QList<ElementoOrdine> elenco;
    int righe = 0;
    EXPECT_FALSE(c.salva(s("Errato"), elenco, righe));
    EXPECT_EQ(c.messaggio, s("Riga 4 del foglio: il valore del campo QT non è valido: non è un numero."));
    EXPECT_TRUE(elenco.isEmpty());
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TB_ARTICOLO"), 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TB_MARCA WHERE DESCRIZIONE = 'Altro'"), 0);

    CaricamentoOrdini m(d());
    EXPECT_FALSE(m.APRI_CARTELLA_EXCEL(fixture("manca.xls")));
    EXPECT_EQ(m.messaggio, s("Il file %1 non si può aprire: file non trovato.").arg(fixture("manca.xls")));
}

TEST_P(OrdineDistributore, RigheNellEditor)
{
    CaricamentoOrdini c(d());
    ASSERT_TRUE(c.APRI_CARTELLA_EXCEL(fixture("ordine_distributore.xls")));
    QList<ElementoOrdine> elenco;
    int righe = 0;
    ASSERT_TRUE(c.salva(s("Ordine LIBRAVO"), elenco, righe));
    EditorDocumento e(d(), 50);
    e.impostaTipo(3);
    ASSERT_TRUE(e.APRI_DOCUMENTO(0));
    EXPECT_EQ(CARICA_RIGHE_ELENCO(e, elenco), 1);
    ASSERT_EQ(e.righe().size(), 3);
    EXPECT_EQ(e.righe().at(0).articolo, 7);
    EXPECT_EQ(e.righe().at(0).quantita, 3);
    EXPECT_EQ(e.righe().at(0).prezzo, 21);
    EXPECT_EQ(e.righe().at(0).sc1, 10);
    EXPECT_EQ(e.righe().at(0).codiceIva, 4);
    EXPECT_EQ(e.righe().at(2).descrizione, s("Acque chiare"));
    e.annulla();
}

// Hostile sheets (tests/fixtures/documents/make_hostile_orders.py), read in a capped process:
// each refused with its row and column named, and nothing of the sheet stored.
TEST_P(OrdineDistributore, ValoriCheNessunaRigaPuoTenereRifiutati)
{
    if (!testmain::inProcessoLimitato())
        return;
    const auto riga = [](const char *campo, const char *motivo) {
        return s("Riga 3 del foglio: il valore del campo %1 non è valido: %2.").arg(s(campo), s(motivo));
    };
    const std::pair<const char *, QString> casi[] = {
        {"Prezzo negativo", riga("LORDO(€)", "non può essere negativo")},
        {"Prezzo enorme", riga("LORDO(€)", "al massimo 11 cifre intere")},
        {"Prezzo in testo enorme", riga("LORDO(€)", "non è un numero")},
        {"Quantita negativa", riga("QT", "non può essere negativo")},
        {"Quantita enorme", riga("QT", "al massimo 12 cifre intere")},
        {"Quantita vuota", riga("QT", "manca la quantità")},
        {"Sconto oltre 100", riga("SCONTO 1", "al massimo 100 %")},
        {"Sconto negativo", riga("SCONTO 1", "non può essere negativo")},
        {"Prezzo vuoto", riga("LORDO(€)", "manca il prezzo del nuovo titolo")},
        {"Formula senza valore", riga("QT", "formula senza valore calcolato")},
        {"Sconto formula", riga("SCONTO 1", "formula senza valore calcolato")},
    };
    CaricamentoOrdini c(d());
    ASSERT_TRUE(c.APRI_CARTELLA_EXCEL(fixture("ordine_distributore_ostile.xlsx")))
        << c.messaggio.toStdString();
    for (const auto &[foglio, messaggio] : casi) {
        SCOPED_TRACE(foglio);
        QList<ElementoOrdine> elenco;
        int righe = 0;
        EXPECT_FALSE(c.salva(s(foglio), elenco, righe));
        EXPECT_EQ(c.messaggio, messaggio);
        EXPECT_TRUE(elenco.isEmpty());
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TB_ARTICOLO"), 1);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TB_MARCA WHERE DESCRIZIONE IN ('Edizioni del Lago', 'Lago')"),
                  0);
    }
    // A title of the catalogue needs no price; a formula saved with its value reads as that value.
    QList<ElementoOrdine> elenco;
    int righe = 0;
    ASSERT_TRUE(c.salva(s("Buono"), elenco, righe)) << c.messaggio.toStdString();
    ASSERT_EQ(elenco.size(), 1);
    EXPECT_EQ(elenco.at(0), (ElementoOrdine{7, s("Matematica blu 1"), 4, 21, 10}));
}

// A workbook of one sheet "Ordine" with the order's columns and these rows (inline texts).
void scriviOrdine(const QString &file, const QList<QStringList> &righe)
{
    QList<QStringList> tutte = {
        {s("EAN13"), s("EDITORE"), s("TITOLO"), s("AUTORE"), s("LORDO(€)"), s("QT"), s("SCONTO 1")}};
    tutte << righe;
    QByteArray foglio = "<?xml version=\"1.0\" encoding=\"UTF-8\"?><worksheet><sheetData>";
    for (int r = 0; r < tutte.size(); ++r) {
        foglio += QStringLiteral("<row r=\"%1\">").arg(r + 1).toUtf8();
        for (int c = 0; c < tutte[r].size(); ++c) {
            const QString ref = QChar(u'A' + c) + QString::number(r + 1);
            bool numero = false;
            tutte[r][c].toDouble(&numero);
            foglio +=
                (numero && c >= 4 ? QStringLiteral("<c r=\"%1\"><v>%2</v></c>")
                                  : QStringLiteral("<c r=\"%1\" t=\"inlineStr\"><is><t>%2</t></is></c>"))
                    .arg(ref, tutte[r][c].toHtmlEscaped())
                    .toUtf8();
        }
        foglio += "</row>";
    }
    foglio += "</sheetData></worksheet>";
    ASSERT_TRUE(zippackage::write(
        file,
        {{s("xl/workbook.xml"), "<workbook xmlns:r=\"r\"><sheets><sheet name=\"Ordine\" sheetId=\"1\" "
                                "r:id=\"rId1\"/></sheets></workbook>"},
         {s("xl/_rels/workbook.xml.rels"),
          "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>"},
         {s("xl/worksheets/sheet1.xml"), foglio}}));
}

// One new title on two rows: the same data gives two lines of one new title; other data in the
// second row (a title, an author, a publisher or a price) is refused naming both rows.
TEST_P(OrdineDistributore, UnNuovoTitoloSuDueRighe)
{
    QTemporaryDir cartella;
    const QString file = cartella.filePath(s("ordine.xlsx"));
    const QStringList prima = {
        s("9791220000011"), s("Lago"), s("Il lago d'inverno"), s("Neri"), s("14.9"), s("2"), s("5")};
    const auto con = [&](int colonna, const QString &valore) {
        QStringList r = prima;
        r[colonna] = valore;
        r[5] = s("1");
        return r;
    };
    const std::pair<const char *, QStringList> diverse[] = {{"titolo", con(2, s("Il lago d'estate"))},
                                                            {"autore", con(3, s("Bianchi"))},
                                                            {"editore", con(1, s("Monte"))},
                                                            {"prezzo", con(4, s("16.5"))}};
    for (const auto &[cosa, seconda] : diverse) {
        SCOPED_TRACE(cosa);
        scriviOrdine(file, {prima, seconda});
        EXPECT_EQ(rifiutato(file),
                  s("Righe 2 e 3 del foglio: il nuovo titolo con EAN 9791220000011 ha titolo, autore, "
                    "editore o prezzo diversi nelle due righe: correggere il foglio."));
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TB_ARTICOLO"), 1);
        EXPECT_EQ(conta("SELECT COUNT(*) FROM TB_MARCA WHERE DESCRIZIONE IN ('Lago', 'Monte')"), 0);
    }
    // The same data twice, the second row without a price: two lines of one new title.
    scriviOrdine(file, {prima, con(4, QString())});
    CaricamentoOrdini c(d());
    ASSERT_TRUE(c.APRI_CARTELLA_EXCEL(file));
    QList<ElementoOrdine> elenco;
    int righe = 0;
    ASSERT_TRUE(c.salva(s("Ordine"), elenco, righe)) << c.messaggio.toStdString();
    ASSERT_EQ(elenco.size(), 2);
    EXPECT_EQ(elenco.at(0).articolo, elenco.at(1).articolo);
    EXPECT_DOUBLE_EQ(elenco.at(1).prezzo, 14.9);
    EXPECT_EQ(elenco.at(1).qta, 1);
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TB_ARTICOLO WHERE CODBAR_UNITARIO = '9791220000011'"), 1);
}

// A distributor's whole catalogue, 100,000 titles written as inline texts (the largest form of
// the sheet), opens and is imported; a list that would unpack to more than any catalogue is
// refused before anything is read. The reading is the same on every backend: SQLite only.
TEST_P(OrdineDistributore, UnCatalogoInteroSiImporta)
{
    if (GetParam() != db::Backend::SQLite)
        GTEST_SKIP() << "the reading tested here does not depend on the backend";
    QTemporaryDir cartella;
    const QString file = cartella.filePath(s("catalogo.xlsx"));
    constexpr int kTitoli = 100000;
    QList<QStringList> righe;
    for (int i = 0; i < kTitoli; ++i)
        righe << QStringList{s("97912%1").arg(i, 8, 10, QLatin1Char('0')),
                             s("Editore scolastico %1").arg(i % 300),
                             s("Titolo del volume numero %1 per la scuola secondaria").arg(i),
                             s("Autore Cognome %1").arg(i % 5000),
                             s("18.5"),
                             s("1"),
                             s("10")};
    scriviOrdine(file, righe);
    CaricamentoOrdini c(d());
    ASSERT_TRUE(c.APRI_CARTELLA_EXCEL(file)) << c.messaggio.toStdString();
    QList<ElementoOrdine> elenco;
    int lette = 0;
    ASSERT_TRUE(c.salva(s("Ordine"), elenco, lette)) << c.messaggio.toStdString();
    EXPECT_EQ(lette, kTitoli);
    ASSERT_EQ(elenco.size(), kTitoli);
    EXPECT_EQ(elenco.constLast().descrizione, s("Titolo del volume numero 99999 per la scuola secondaria"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TB_ARTICOLO"), kTitoli + 1);

    ASSERT_TRUE(
        zippackage::write(file, {{s("xl/workbook.xml"), "<workbook>"},
                                 {s("xl/worksheets/sheet1.xml"), "<worksheet>", 1024LL * 1024 * 1024}}));
    CaricamentoOrdini bomba(d());
    EXPECT_FALSE(bomba.APRI_CARTELLA_EXCEL(file));
    EXPECT_EQ(bomba.messaggio,
              s("Il file %1 non si può aprire: la cartella di lavoro supera i 64 MB una volta "
                "estratta: non è un elenco che si possa leggere.")
                  .arg(file));
}

// A damaged list is refused with what is wrong and where, in Italian, and nothing is stored.
TEST_P(OrdineDistributore, FoglioDanneggiatoSpiegatoInItaliano)
{
    QTemporaryDir cartella;
    const QString file = cartella.filePath(s("ordine.xlsx"));
    scriviOrdine(file, {{s("9791220000011"), s("Lago"), s("Il lago"), s("Neri"), s("14.9"), s("2"), s("5")}});
    QList<zippackage::Part> parti;
    {
        QuaZip zip(file);
        ASSERT_TRUE(zip.open(QuaZip::mdUnzip));
        for (bool altra = zip.goToFirstFile(); altra; altra = zip.goToNextFile()) {
            QuaZipFile parte(&zip);
            ASSERT_TRUE(parte.open(QIODevice::ReadOnly));
            parti.append({zip.getCurrentFileName(), parte.readAll().replace("</row>", "</riga>")});
        }
    }
    ASSERT_TRUE(zippackage::write(file, parti));
    EXPECT_EQ(rifiutato(file),
              s("Errore su lettura foglio \"Ordine\": riga 1 della parte xl/worksheets/sheet1.xml: tag "
                "di chiusura non corrispondente; il file è danneggiato: aprirlo con Excel e salvarlo "
                "di nuovo"));
    EXPECT_EQ(conta("SELECT COUNT(*) FROM TB_ARTICOLO"), 1);
}

INSTANTIATE_TEST_SUITE_P(Backend, OrdineDistributore, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
