// Linking documents to an invoice on a real archive: what each invoice type is offered (by
// installation), the "all notes" list, relinking that keeps the visibility flags and the order,
// unbills only what the invoice billed, and posts a deferred invoice again.

#include "core/base/settings.h"
#include "documents/delivery_links.h"
#include "support/money_archive.h"

#include "support/test_main.h"

namespace
{

using namespace soldi;
using namespace documenti;

class Collegamenti : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, FLAG_CONTABILIZZATO, DETRAZIONE) VALUES "
                 "(22, 'Packing', 0, 0)"));
        const int anno = QDate::currentDate().year();
        documento(301, 3, QDate(anno, 1, 10), 0);
        documento(302, 6, QDate(anno, 1, 11), 0);
        documento(303, 22, QDate(anno, 1, 12), 0);
        documento(304, 3, QDate(anno, 1, 13), 2);
        documento(305, 3, QDate(anno, 1, 14), 0); // billed by invoice 500, state not yet set
        documento(306, 3, QDate(anno - 1, 11, 30), 2);
        documento(307, 1, QDate(anno, 1, 15), 0);
        documento(400, 5, QDate(anno, 2, 1), 0);
        documento(500, 5, QDate(anno, 2, 2), 0);
        esegui(s(
            "INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT, STATO, ORDINE) VALUES (400, 304, 1, 1)"));
        esegui(s(
            "INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT, STATO, ORDINE) VALUES (500, 305, 0, 1)"));
        esegui(s(
            "INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT, STATO, ORDINE) VALUES (500, 306, 0, 2)"));
    }
    void documento(int codice, int tipo, QDate data, int statoStampa)
    {
        provadoc::scriviDocumento(
            d(), {.tipo = tipo, .data = data, .numero = QString::number(codice), .statoStampa = statoStampa},
            {}, codice);
    }
    static QList<int> codici(const QList<DocumentoCollegabile> &l)
    {
        QList<int> c;
        for (const DocumentoCollegabile &d : l)
            c << d.codice;
        return c;
    }
    QString collegati(int fattura)
    {
        QStringList r;
        bound::Rows q(
            d(),
            s("SELECT COD_DOCDDT, STATO, ORDINE FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ? ORDER BY "
              "ORDINE"),
            {fattura});
        while (q.next())
            r << s("%1/%2/%3").arg(q.integer(0)).arg(q.integer(1)).arg(q.integer(2));
        return r.join(QLatin1Char(' '));
    }
    int statoStampa(int codice)
    {
        return valore(s("SELECT STATO_STAMPA FROM TB_DOCUMENTI WHERE CODICE = ?"), {codice}).toInt();
    }
};

TEST_P(Collegamenti, DocumentiOffertiPerTipoEInstallazione)
{
    struct Caso {
        int installazione;
        int fattura;
        int tipo;
        QList<int> attesi;
    };
    const Caso casi[] = {
        {1000, 0, 5, {301, 302}}, // 305 is billed by another invoice: the repair marks it
        {1029, 0, 5, {301}},           {1002, 0, 5, {301, 303}},
        {1000, 0, 4, {307, 400, 500}}, {1000, 307, 1, {400, 500}}, // an invoice never refers to itself
    };
    for (const Caso &c : casi) {
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        CollegamentoDocumenti l(d());
        l.fattura = c.fattura;
        l.tipoFattura = c.tipo;
        const bool mostra = l.CARICA_DOCUMENTI_DA_COLLEGARE(1, 0);
        EXPECT_EQ(codici(l.sinistra), c.attesi) << c.installazione << " tipo " << c.tipo;
        EXPECT_EQ(mostra, !c.attesi.isEmpty());
        EXPECT_EQ(l.messaggio.isEmpty(), !c.attesi.isEmpty());
    }
    EXPECT_EQ(statoStampa(305), 2);
    // Nothing to offer: the message, and nothing to show but in installation 1046.
    CollegamentoDocumenti l(d());
    l.tipoFattura = 5;
    EXPECT_FALSE(l.CARICA_DOCUMENTI_DA_COLLEGARE(2, 0));
    EXPECT_EQ(l.messaggio, s("Non sono presenti documenti da collegare a questa Fattura Differita"));
    IMPOSTAZIONI.ZUPCOD = 1046;
    EXPECT_TRUE(l.CARICA_DOCUMENTI_DA_COLLEGARE(2, 0));
}

TEST_P(Collegamenti, RicollegaMantieneVisibilitaEOrdine)
{
    CollegamentoDocumenti l(d());
    l.fattura = 400;
    ASSERT_TRUE(l.CARICA_DOCUMENTI_DA_COLLEGARE(1, 1));
    ASSERT_EQ(codici(l.destra), (QList<int>{304}));
    EXPECT_TRUE(l.destra.at(0).testo.endsWith(s(" [Visibile]")));
    EXPECT_EQ(l.destra.at(0).testo, s("D.d.t. n° 304 del ") +
                                        QDate(QDate::currentDate().year(), 1, 13).toString(s("dd/MM/yyyy")) +
                                        s(" [Visibile]"));

    // The toggle is written at once and shown; toggled twice it is back.
    l.cambiaVisibilita(0);
    EXPECT_EQ(collegati(400), s("304/0/1"));
    EXPECT_FALSE(l.destra.at(0).testo.endsWith(s(" [Visibile]")));
    l.cambiaVisibilita(0);
    EXPECT_EQ(collegati(400), s("304/1/1"));

    l.tuttiDdt = true;
    ASSERT_TRUE(l.CARICA_DOCUMENTI_DA_COLLEGARE(1, 1));
    // Everything since 1 December of last year (306 of 30 November is not), billed or not; the
    // linked 304 on the right only.
    EXPECT_EQ(codici(l.sinistra), (QList<int>{301, 302, 305}));
    l.COLLEGA_DOCUMENTO(0); // 301 after 304
    QList<int> posted;
    l.registraCollegamenti([&posted](int f) { posted << f; });
    EXPECT_EQ(collegati(400), s("304/1/1 301/0/2"));
    EXPECT_EQ(posted, (QList<int>{400}));
    EXPECT_EQ(statoStampa(301), 2);
    // Notes billed by another invoice stay billed.
    EXPECT_EQ(statoStampa(305), 2);
    EXPECT_EQ(statoStampa(306), 2);

    // 304 taken off: unbilled.
    l.tuttiDdt = false;
    ASSERT_TRUE(l.CARICA_DOCUMENTI_DA_COLLEGARE(1, 1));
    ASSERT_EQ(codici(l.destra), (QList<int>{304, 301}));
    l.SCOLLEGA_DOCUMENTO(0);
    l.registraCollegamenti({});
    EXPECT_EQ(collegati(400), s("301/0/1"));
    EXPECT_EQ(statoStampa(304), 0);
}

TEST_P(Collegamenti, NotaDiCreditoNonRicontabilizzataEAltroTipoSenzaCollegati)
{
    documento(600, 4, QDate::currentDate(), 0);
    esegui(s("INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT, STATO, ORDINE) VALUES (600, 307, 0, 1)"));
    CollegamentoDocumenti l(d());
    l.fattura = 600;
    ASSERT_TRUE(l.CARICA_DOCUMENTI_DA_COLLEGARE(1, 1));
    EXPECT_EQ(codici(l.destra), (QList<int>{307}));
    bool posted = false;
    l.registraCollegamenti([&posted](int) { posted = true; });
    EXPECT_FALSE(posted);
    EXPECT_EQ(collegati(600), s("307/0/1"));

    // A type that links nothing (an order) shows an empty right list.
    documento(700, 10, QDate::currentDate(), 0);
    esegui(s("INSERT INTO TB_DIFFERITI (COD_DOCFATTURA, COD_DOCDDT, STATO, ORDINE) VALUES (700, 301, 0, 1)"));
    CollegamentoDocumenti o(d());
    o.fattura = 700;
    o.CARICA_DOCUMENTI_DA_COLLEGARE(1, 1);
    EXPECT_TRUE(o.destra.isEmpty());
}

INSTANTIATE_TEST_SUITE_P(Backend, Collegamenti, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
