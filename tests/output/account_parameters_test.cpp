// Account parameters of electronic invoicing, the line insert with its EAN look-up and free lines,
// and the VAT nature of a code as the file writes it.

#include "core/base/log.h"
#include "output/account_parameters.h"
#include "output/einvoice_fixture.h"
#include "output/einvoice_natures.h"
#include "support/test_main.h"

namespace
{

using namespace fe;

// Fixture on the e-invoicing archive with two helpers: one reads the EAN log, one builds a
// document line ready for INSERISCI_MOVIMENTO_DA_FE.
class ParametriFE : public ArchivioFE
{
  protected:
    QString logEan() const
    {
        // The log file's name comes from NOME_FILE_LOG with the ".ean" suffix and the fixed time
        // of 1 March 2025 10:00. If the file cannot be opened, an empty string comes back, so the
        // contains checks fail instead of throwing.
        QFile f(NOME_FILE_LOG(s(".ean"), QDateTime(QDate(2025, 3, 1), QTime(10, 0))));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }
    // An EAN-typed line with price 12.5 and quantity 2, so PREZZO * QTA is 25 for the article row
    // checked below; the caller picks the document and the EAN, and an empty EAN gives a line with
    // no code to look up.
    documenti::RigaDocumento movimento(int documento, const QString &ean)
    {
        documenti::RigaDocumento m;
        m.COD_DOCUMENTO = documento;
        m.DESCRIZIONE = s("Libro da F.E.");
        m.COD_INTERNO = ean;
        m.TIPO_COD_INTERNO = s("EAN");
        m.PREZZO = 12.5;
        m.QTA = 2;
        m.IVA = 4;
        m.CODICE_IVA = 4;
        m.ORDINE_2 = 1;
        m.COD_MONETA = 1;
        m.TIPO = s("C");
        return m;
    }
};

// The parameter row exists only for account 1, so reading it for account 2 finds nothing.
TEST_P(ParametriFE, ParameterReadByNameAndAccount)
{
    esegui(s("INSERT INTO TB_ANAGRAFICA_PARAMETRI (COD_ANAGRAFICA, NOME_PARAMETRO, VALORE_PARAMETRO, "
             "TIPO_PARAMETRO) "
             "VALUES (1, 'CAUSALE_DOC', 'Fornitura d''aula', 3)"));
    int tipo = -1;
    QString valore;
    LEGGI_PARAMETRO_ANAGRAFICA(s("CAUSALE_DOC"), 1, tipo, valore);
    EXPECT_EQ(valore, s("Fornitura d'aula"));
    EXPECT_EQ(tipo, 3);
    // tipo still holds 3 from the first read here, so the expected 0 shows that a missing
    // parameter resets the type as well as clearing the value.
    LEGGI_PARAMETRO_ANAGRAFICA(s("CAUSALE_DOC"), 2, tipo, valore);
    EXPECT_EQ(valore, QString());
    EXPECT_EQ(tipo, 0);
}

// Article 12 is found through CODBAR_UNITARIO; every call inserts a row whether or not its EAN
// matched, which makes the count of three below.
TEST_P(ParametriFE, EanFindsTheArticleOnceAndUnknownEanIsLogged)
{
    esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, CODBAR_UNITARIO, CATEGORIA) VALUES (12, 'Libro', "
             "'9788808123456', 1)"));
    const int doc = documento(soldi::Testata{});
    EXPECT_EQ(INSERISCI_MOVIMENTO_DA_FE(movimento(doc, s("9788808123456"))), 12);
    // The same EAN again on the same document keeps the caller's code (0 -> free line).
    EXPECT_EQ(INSERISCI_MOVIMENTO_DA_FE(movimento(doc, s("9788808123456"))), 99999);
    // An EAN no article carries also gives 99999, and only this one is written to the EAN log.
    EXPECT_EQ(INSERISCI_MOVIMENTO_DA_FE(movimento(doc, s("9780000000002"))), 99999);
    EXPECT_TRUE(logEan().contains(s("CODICE EAN NON CARICATO DA F.E. : 9780000000002")));
    EXPECT_FALSE(logEan().contains(s("9788808123456")));
    EXPECT_EQ(numero(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {doc}), 3);
    EXPECT_EQ(numero(s("SELECT PREZZO * QTA FROM TB_MOVIMENTO WHERE COD_ARTICOLO = 12")), 25);
}

// Each extra text becomes a free line after the main one, with ORDINE_1 counting 1, 2 and the main
// line at 0. Each keeps ORDINE_2 4 and type C, and has price 0.
TEST_P(ParametriFE, ExtraTextsBecomeNumberedFreeLines)
{
    const int doc = documento(soldi::Testata{});
    documenti::RigaDocumento m = movimento(doc, QString());
    m.ORDINE_2 = 4;
    m.DATA_CONSEGNA = QDate(2025, 6, 30);
    INSERISCI_MOVIMENTO_DA_FE(m, {s("prima nota"), s("seconda nota")});
    bound::Rows r(
        d(),
        s("SELECT COD_ARTICOLO, DESCRIZIONE, ORDINE_1, ORDINE_2, PREZZO, TIPO FROM TB_MOVIMENTO WHERE "
          "COD_DOCUMENTO = ? ORDER BY ORDINE_1"),
        {doc});
    QStringList righe;
    while (r.next())
        righe << s("%1|%2|%3|%4|%5|%6")
                     .arg(r.integer(0))
                     .arg(r.text(1))
                     .arg(r.integer(2))
                     .arg(r.integer(3))
                     .arg(r.number(4))
                     .arg(r.text(5));
    EXPECT_EQ(righe, QStringList({s("99999|Libro da F.E.|0|4|12.5|C"), s("99999|prima nota|1|4|0|C"),
                                  s("99999|seconda nota|2|4|0|C")}));
}

// Order of look-up: a TB_PA_NATURA row pointing at the VAT code, then the code's own SDI_NATURA. A
// stored generic N2, or code 0, reads as N2.2.
TEST_P(ParametriFE, NatureFromCodeTableThenVatCodeThenNotSubject)
{
    esegui(s("UPDATE TB_IVA SET SDI_NATURA = 'N3.1' WHERE CODICE = 2"));
    esegui(s(
        "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO, SDI_NATURA) VALUES (30, 'vecchia', 0, 0, "
        "'N2')"));
    esegui(s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO, SDI_NATURA) VALUES (31, 'generica', "
             "0, 0, "
             "'N6')"));
    // Both N4 and N5 now point at VAT code 5, so the look-up for 5 must choose between two rows.
    esegui(s("UPDATE TB_PA_NATURA SET COD_IVA = 5 WHERE CODICE IN ('N4', 'N5')"));
    fatturapa::NaturePA nature(d());
    EXPECT_EQ(nature.natura(5), s("N4"));    // the table first, lowest code
    EXPECT_EQ(nature.natura(2), s("N3.1"));  // then the VAT code's own
    EXPECT_EQ(nature.natura(30), s("N2.2")); // a stored generic N2
    EXPECT_EQ(nature.natura(0), s("N2.2"));  // no code: not subject
    // A stored generic N6 is not given a default sub-code as N2 is: the look-up throws.
    EXPECT_THROW(nature.natura(31), fatturapa::NaturaNonValida);
}

INSTANTIATE_TEST_SUITE_P(Backend, ParametriFE, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
