// Lot records rebuilt from the lot texts of a document's lines, on a real archive: one lot
// document per lot and account, made once; the shop's own lots under their account; a deferred
// invoice records its notes' lots; a free line attached to an article.

#include "documents/lot_documents.h"
#include "support/money_archive.h"

#include "support/test_main.h"

namespace
{

using namespace soldi;
using namespace documenti;

class DocumentiLotto : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        for (int a : {7, 8})
            esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, QTA) "
                     "VALUES (?, ?, ?, 1, 4, 0)"),
                   {a, s("Articolo %1").arg(a), s("A%1").arg(a)});
    }
    void documento(int codice, int tipo, int anagrafica)
    {
        provadoc::scriviDocumento(d(), {.tipo = tipo, .anagrafica = anagrafica, .data = QDate(2025, 3, 1)},
                                  {}, codice);
    }
    void riga(int documento, int ordine2, int articolo, double qta, const char *lotto)
    {
        provadoc::aggiungiRiga(d(), documento,
                               {.qta = qta,
                                .codiceIva = 0,
                                .aliquota = 0,
                                .tipo = s("C"),
                                .pezzo = QString(),
                                .articolo = articolo,
                                .lotto = s(lotto),
                                .posizione = ordine2,
                                .consegna = QDate(2026, 6, 30)});
    }
    QString lotti(int documento)
    {
        QStringList r;
        bound::Rows q(
            d(),
            s("SELECT TB_LOTTI.COD_ARTICOLO, TB_LOTTI.QTA, TB_DOCUMENTI.MOVIM_NUM, TB_DOCUMENTI.COD_ANAG "
              "FROM TB_LOTTI INNER JOIN TB_DOCUMENTI ON TB_DOCUMENTI.CODICE = TB_LOTTI.COD_LOTTO "
              "WHERE TB_LOTTI.COD_DOCUMENTO = ? ORDER BY TB_LOTTI.COD_ARTICOLO, TB_LOTTI.QTA"),
            {documento});
        while (q.next())
            r << s("%1:%2:%3@%4").arg(q.integer(0)).arg(q.number(1)).arg(q.text(2)).arg(q.integer(3));
        return r.join(QLatin1Char(' '));
    }
    int documentiLotto()
    {
        return valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_TIPO = 26")).toInt();
    }
};

TEST_P(DocumentiLotto, BollaFornitoreRifattaUgualeEClienteSulContoInterno)
{
    documento(100, 3, 50);
    riga(100, 1, 7, 4, "A12");
    riga(100, 2, 8, 2, "A12 ");
    riga(100, 3, 99999, 1, "A12"); // a free line records nothing
    riga(100, 4, 8, 1, "");
    RICOSTRUISCI_LOTTI(d(), 100);
    EXPECT_EQ(lotti(100), s("7:4:A12@50 8:2:A12@50"));
    EXPECT_EQ(documentiLotto(), 1);
    const int lotto = CERCA_DOCUMENTO_LOTTO(d(), s("A12"), 50);
    ASSERT_GT(lotto, 0);
    EXPECT_EQ(CERCA_DOCUMENTO_LOTTO(d(), s("A12"), 0), lotto);
    EXPECT_EQ(CERCA_DOCUMENTO_LOTTO(d(), s("A12"), 1), 0);
    EXPECT_EQ(valore(s("SELECT CAUS_TRASP FROM TB_DOCUMENTI WHERE CODICE = ?"), {lotto}).toString(),
              s("LOTTO DA CARICO FORNITORE"));
    // One load line per article, quantity 0, with the expiry date.
    EXPECT_EQ(
        valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND TIPO = 'C' AND QTA = 0"),
               {lotto})
            .toInt(),
        2);
    EXPECT_EQ(valore(s("SELECT DATA_CONSEGNA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND COD_ARTICOLO = 7"),
                     {lotto})
                  .toDate(),
              QDate(2026, 6, 30));

    // Closed again: the same rows, no new document or line.
    RICOSTRUISCI_LOTTI(d(), 100);
    EXPECT_EQ(lotti(100), s("7:4:A12@50 8:2:A12@50"));
    EXPECT_EQ(documentiLotto(), 1);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {lotto}).toInt(), 2);

    // A customer's document with the same lot text: the lot of the shop's own, on account 60; a
    // quote in the lot text is an ordinary character.
    documento(200, 1, 1);
    riga(200, 1, 7, 1, "A12");
    riga(200, 2, 8, 1, "B'7");
    RICOSTRUISCI_LOTTI(d(), 200);
    EXPECT_EQ(lotti(200), s("7:1:A12@60 8:1:B'7@60"));
    EXPECT_EQ(documentiLotto(), 3);
}

TEST_P(DocumentiLotto, FatturaDifferitaRegistraILottiDelleSueBolle)
{
    documento(300, 5, 1);
    documento(301, 3, 1);
    documento(302, 3, 1);
    riga(301, 1, 7, 2, "L1");
    riga(302, 1, 8, 3, "L2");
    esegui(s("INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT, ORDINE) VALUES (300, 301, 1)"));
    esegui(s("INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT, ORDINE) VALUES (300, 302, 2)"));
    const QList<NotaFatturata> note = noteDellaFattura(d(), 300);
    ASSERT_EQ(note.size(), 2);
    EXPECT_EQ(note.at(0).codice, 301);
    RICOSTRUISCI_LOTTI(d(), 300);
    EXPECT_EQ(lotti(300), s("7:2:L1@60 8:3:L2@60"));
    EXPECT_EQ(lotti(301), QString());
}

TEST_P(DocumentiLotto, RigaLiberaAssociataAUnArticolo)
{
    documento(100, 3, 50);
    riga(100, 1, 99999, 2, "");
    riga(100, 2, 7, 0, ""); // no quantity: not listed
    QList<RigaProdotto> righe = righeProdottiDocumento(d(), 100);
    ASSERT_EQ(righe.size(), 1);
    EXPECT_EQ(righe.at(0).codInterno, s("99999"));
    EXPECT_TRUE(associaArticoloRiga(d(), righe.at(0), 8));
    EXPECT_EQ(righeProdottiDocumento(d(), 100).at(0).codInterno, s("A8"));
    // Changed meanwhile elsewhere: nothing written.
    EXPECT_FALSE(associaArticoloRiga(d(), righe.at(0), 7));
    EXPECT_EQ(righeProdottiDocumento(d(), 100).at(0).articolo, 8);
}

INSTANTIATE_TEST_SUITE_P(Backend, DocumentiLotto, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
