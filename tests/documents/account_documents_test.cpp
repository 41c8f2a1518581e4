// The documents of one account on every backend: the list's range, types and texts, the merge
// with fractional quantities and free lines (refused for a posted document), the renumbering
// with the notes, the order split and the packing-list cancellation, the lines' state texts with
// an order line's stock, the labels of a document and of a line.

#include "core/base/settings.h"
#include "core/services/barcodes.h"
#include "documents/account_documents.h"
#include "support/money_archive.h"

#include "support/service_override.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>

namespace
{

using namespace soldi;
using namespace documenti::altri;

// The fixture empties the line notes, adds types 10 (Ordine) and 7 (Saggi) and gives type 3 the
// short code DDT.
class AltriDocumenti : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        esegui(s("DELETE FROM TB_MOVIMENTO_NOTA"));
        esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (10, 'Ordine', 'ORD')"));
        esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (7, 'Saggi', 'SAG')"));
        esegui(s("UPDATE TB_TIPIDOC SET COD_SINT = 'DDT' WHERE CODICE = 3"));
    }
    int doc(int tipo, QDate data, const char *numero, int anagrafica = 1)
    {
        Testata t;
        t.tipo = tipo;
        t.anagrafica = anagrafica;
        t.data = data;
        t.numero = s(numero);
        return documento(t);
    }
    // The filter covers 1 January to 30 June 2025 for customer account 1.
    Filtro filtro(int anagrafica = 1, const char *kind = "C")
    {
        Filtro f;
        f.anagrafica = anagrafica;
        f.tipoAnagrafica = s(kind);
        f.dal = QDate(2025, 1, 1);
        f.al = QDate(2025, 6, 30);
        return f;
    }
    // The codes come back in the list's own order, so the tests check the ordering as well as the
    // membership.
    QList<int> codici(const Filtro &f)
    {
        QList<int> c;
        for (const RigaDocumento &r : ELENCA_DOCUMENTI(d(), f))
            c << r.CODICE;
        return c;
    }
    QVariant campoRiga(const char *colonna, int documento, int posizione)
    {
        return valore(
            s("SELECT %1 FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND ORDINE_2 = ?").arg(s(colonna)),
            {documento, posizione});
    }
};

TEST_P(AltriDocumenti, ElencoPeriodoTipiETesti)
{
    // The delivery note is dated 30/06 at 18:30 and is still listed, so the end date covers that
    // whole day.
    const int ddt = doc(3, QDate(2025, 6, 30), "a_1");
    esegui(s("UPDATE TB_DOCUMENTI SET MOVIM_DATA = ? WHERE CODICE = ?"),
           {QDateTime(QDate(2025, 6, 30), QTime(18, 30)), ddt});
    const int ordine = doc(10, QDate(2025, 1, 1), "2");
    // QUADRATURA 11 makes the order read "EVASO COMPLETAMENTE".
    esegui(s("UPDATE TB_DOCUMENTI SET QUADRATURA = 11 WHERE CODICE = ?"), {ordine});
    // Left out of the list are the 1 July document, which falls after the range, the type 1 and
    // type 5 documents and account 2's document.
    const int dopo = doc(3, QDate(2025, 7, 1), "3");
    const int fattura = doc(1, QDate(2025, 3, 1), "4");
    const int differita = doc(5, QDate(2025, 3, 2), "5");
    // Linking the delayed invoice to the delivery note makes the note's D_FATTURATO name the
    // invoice.
    collega(differita, {ddt});
    const int altro = doc(3, QDate(2025, 3, 3), "6", 2);
    const int resa = doc(3, QDate(2025, 3, 4), "7");
    // RESA = 1 gives the description "Resa" in place of the type's own.
    esegui(s("UPDATE TB_DOCUMENTI SET RESA = 1 WHERE CODICE = ?"), {resa});
    (void)dopo, (void)fattura, (void)altro;

    const QList<RigaDocumento> righe = ELENCA_DOCUMENTI(d(), filtro());
    ASSERT_EQ(codici(filtro()), (QList<int>{resa, ddt, ordine}));
    EXPECT_EQ(righe[0].D_DESCRIZIONE, s("Resa"));
    EXPECT_EQ(righe[1].D_DESCRIZIONE, s("D.d.t."));
    EXPECT_EQ(righe[1].D_FATTURATO, s("Fattura differita n° 5 del 02/03/2025"));
    EXPECT_EQ(righe[2].D_DESCRIZIONE, s("Prenotazione"));
    EXPECT_EQ(righe[2].D_FATTURATO, s("EVASO COMPLETAMENTE"));
    Filtro f = filtro();
    // "_" and "%" match only literally: "a_" and "_" both find just "a_1", and "%" finds nothing.
    f.numero = s("a_");
    EXPECT_EQ(codici(f), QList<int>{ddt});
    f.numero = s("_");
    EXPECT_EQ(codici(f), QList<int>{ddt});
    f.numero = s("%");
    EXPECT_TRUE(codici(f).isEmpty());
    f = filtro();
    f.tipo = 10;
    EXPECT_EQ(codici(f), QList<int>{ordine});

    // A delivery note fed by an order names it; suppliers' specimen copies are left out.
    const int ddtDaOrdine = doc(3, QDate(2025, 4, 1), "8");
    Riga r;
    riga(ddtDaOrdine, r);
    // A line whose source is the order makes the delivery note name that order.
    esegui(s("UPDATE TB_MOVIMENTO SET COD_DOCUMENTO_PROV = ? WHERE COD_DOCUMENTO = ?"),
           {ordine, ddtDaOrdine});
    for (const RigaDocumento &x : ELENCA_DOCUMENTI(d(), filtro())) {
        if (x.CODICE == ddtDaOrdine)
            EXPECT_EQ(x.D_FATTURATO, s("Ordine n° 2 del 01/01/2025"));
    }
    // Account 50 as a supplier sees only its order, described "Ordine", while as a customer it
    // also sees the type 7 specimen copy.
    const int saggio = doc(7, QDate(2025, 4, 2), "9", 50);
    const int ordineF = doc(10, QDate(2025, 4, 3), "10", 50);
    EXPECT_EQ(codici(filtro(50, "F")), QList<int>{ordineF});
    EXPECT_EQ(ELENCA_DOCUMENTI(d(), filtro(50, "F")).first().D_DESCRIZIONE, s("Ordine"));
    EXPECT_EQ(codici(filtro(50, "C")), (QList<int>{saggio, ordineF}));
}

TEST_P(AltriDocumenti, AccorpamentoConQuantitaFrazionarieERigheLibere)
{
    // Article 7 is spread over all three orders with quantities 1.5, 0.25 and 0.125; b also has a
    // free line with a note and state 12, and c has article 8 at 0.5.
    const int a = doc(10, QDate(2025, 2, 1), "1");
    const int b = doc(10, QDate(2025, 2, 2), "2");
    const int c = doc(10, QDate(2025, 2, 3), "3");
    Riga r;
    r.articolo = 7;
    r.qta = 1.5;
    r.prezzo = 10;
    riga(a, r);
    r.qta = 0.25;
    riga(b, r);
    Riga libera;
    libera.prezzo = 3.5;
    libera.qta = 2;
    libera.descrizione = s("libera");
    libera.nota = s("nota libera");
    libera.stato = 12;
    riga(b, libera);
    Riga nuovo;
    nuovo.articolo = 8;
    nuovo.qta = 0.5;
    riga(c, nuovo);
    r.qta = 0.125;
    riga(c, r);

    // A posted document among those merged away: nothing changes.
    esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA) VALUES (40, ?, 10, 1)"),
           {c});
    EXPECT_TRUE(ACCORPA_DOCUMENTI(d(), {a, b, c}).contains(s("scheda contabile n° 40")));
    EXPECT_DOUBLE_EQ(campoRiga("QTA", a, 1).toDouble(), 1.5);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = ?"), {b}).toInt(), 1);
    esegui(s("DELETE FROM TB_SCHEDARIO"));

    EXPECT_TRUE(ACCORPA_DOCUMENTI(d(), {a, b, c}).isEmpty());
    // 1.5 + 0.25 + 0.125 = 1.875 on a's first line.
    EXPECT_DOUBLE_EQ(campoRiga("QTA", a, 1).toDouble(), 1.875);
    // The free line is a line of its own, whole, with its note.
    EXPECT_EQ(campoRiga("COD_ARTICOLO", a, 2).toInt(), 99999);
    EXPECT_EQ(campoRiga("DESCRIZIONE", a, 2).toString(), s("libera"));
    EXPECT_EQ(campoRiga("STATO", a, 2).toInt(), 12);
    EXPECT_DOUBLE_EQ(campoRiga("PREZZO", a, 2).toDouble(), 3.5);
    EXPECT_EQ(valore(s("SELECT TESTO FROM TB_MOVIMENTO_NOTA WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 2"), {a})
                  .toString(),
              s("nota libera"));
    EXPECT_EQ(campoRiga("COD_ARTICOLO", a, 3).toInt(), 8);
    EXPECT_DOUBLE_EQ(campoRiga("QTA", a, 3).toDouble(), 0.5);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {a}).toInt(), 3);
    // The merged documents are gone with their lines.
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE IN (?, ?)"), {b, c}).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO IN (?, ?)"), {b, c}).toInt(),
              0);
}

TEST_P(AltriDocumenti, RinumerazioneDivisioneEAnnullamento)
{
    const int o = doc(10, QDate(2025, 2, 1), "1");
    for (int i = 0; i < 3; ++i)
        riga(o, Riga{.prezzo = 1, .qta = double(i + 1), .nota = i == 2 ? s("terza") : QString()});
    RINUMERA_RIGHE(d(), o, {3, 1, 2});
    EXPECT_DOUBLE_EQ(campoRiga("QTA", o, 1).toDouble(), 3);
    EXPECT_DOUBLE_EQ(campoRiga("QTA", o, 2).toDouble(), 1);
    EXPECT_EQ(valore(s("SELECT ORDINE_2 FROM TB_MOVIMENTO_NOTA WHERE COD_DOCUMENTO = ?"), {o}).toInt(), 1);

    // Split: open lines move with what is still to arrive; the order closes.
    esegui(s("UPDATE TB_MOVIMENTO SET STATO = 11 WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 1"), {o});
    esegui(s("UPDATE TB_MOVIMENTO SET QTA_RIMASTA = 0.5 WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 2"), {o});
    const int nuovo = DIVIDI_ORDINE(d(), o);
    EXPECT_EQ(valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {nuovo}).toString(), s("1"));
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {o}).toInt(), 11);
    bound::Rows r(d(),
                  s("SELECT QTA, QTA_RIMASTA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE_2"),
                  {nuovo});
    ASSERT_EQ(r.size(), 2);
    r.next();
    EXPECT_DOUBLE_EQ(r.number(0), 0.5);
    EXPECT_DOUBLE_EQ(r.number(1), 0);
    r.next();
    EXPECT_DOUBLE_EQ(r.number(0), 2);
    // With no open line the new order is empty and the old one still closes.
    esegui(s("UPDATE TB_MOVIMENTO SET STATO = 11 WHERE COD_DOCUMENTO = ?"), {nuovo});
    const int vuoto = DIVIDI_ORDINE(d(), nuovo);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {vuoto}).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {nuovo}).toInt(), 11);

    ultimoDocumento = 1000;
    const int pl = doc(31, QDate(2025, 2, 1), "1");
    riga(pl, Riga());
    // Cancelling the packing list sets its line's TIPO to 'C' and STATO to 11, and sets the
    // document's ESPORTA to 3.
    ANNULLA_PACKING_LIST(d(), pl);
    EXPECT_EQ(campoRiga("TIPO", pl, 1).toString(), s("C"));
    EXPECT_EQ(campoRiga("STATO", pl, 1).toInt(), 11);
    EXPECT_EQ(valore(s("SELECT ESPORTA FROM TB_DOCUMENTI WHERE CODICE = ?"), {pl}).toInt(), 3);
}

TEST_P(AltriDocumenti, StatiDelleRighe)
{
    const int o = doc(10, QDate(2025, 2, 1), "1");
    const int l = doc(26, QDate(2025, 2, 1), "2");
    struct Caso {
        int documento;
        int stato;
        const char *kind;
        const char *testo;
    } casi[] = {{o, 11, "F", "EVASO"},
                {o, 12, "F", "EVASA E STAMPATA"},
                {o, 12, "C", "(C)________"},
                {o, 13, "C", "ARRIVATO"},
                {o, 13, "F", ""},
                {o, 14, "F", "PARZIALE"},
                {o, 15, "F", "(F)_________"},
                {o, 15, "C", "COSEGNATO"},
                {l, 0, "C", "Scad. 05/03/2025"}};
    for (const Caso &c : casi) {
        esegui(s("DELETE FROM TB_MOVIMENTO"));
        riga(c.documento, Riga());
        esegui(s("UPDATE TB_MOVIMENTO SET STATO = ?, DATA_CONSEGNA = ?"),
               {c.stato, QDateTime(QDate(2025, 3, 5), QTime(0, 0))});
        const int tipo = c.documento == o ? 10 : 26;
        EXPECT_EQ(RIGHE_DOCUMENTO(d(), c.documento, tipo, s(c.kind)).first().SStato, s(c.testo))
            << c.stato << c.kind;
    }
}

TEST_P(AltriDocumenti, GiacenzaSulleRigheDegliOrdini)
{
    // Article 7 has a counted stock of 4, and open order lines on two accounts ask for 2 and 1.5.
    esegui(
        s("INSERT INTO TB_ARTICOLO (CODICE, COD_INTERNO, DESCRIZIONE, MARCA, PREZZO, QTA) VALUES (7, 'A7', "
          "'Atlante', 0, 10, 0)"));
    esegui(s(
        "INSERT INTO TB_INVENTARI (COD_ARTICOLO, QTA_PRESENTE, DATA_INVENTARIO) VALUES (7, 4, '20240101')"));
    const int o = doc(10, QDate(2025, 2, 1), "1");
    const int altro = doc(10, QDate(2025, 2, 2), "2", 2);
    Riga r;
    r.articolo = 7;
    r.qta = 2;
    riga(o, r);
    r.qta = 1.5;
    riga(altro, r);
    riga(o, Riga()); // a free line
    esegui(s("UPDATE TB_MOVIMENTO SET TIPO = 'O', STATO = 0"));
    esegui(s("UPDATE TB_DOCUMENTI SET FLAG_STATO = 0"));

    // Without ZUPCOD 1061 an open order line shows no stock text.
    EXPECT_EQ(RIGHE_DOCUMENTO(d(), o, 10, s("C")).first().SStato, QString());
    IMPOSTAZIONI.ZUPCOD = 1061;
    QList<RigaArticolo> righe = RIGHE_DOCUMENTO(d(), o, 10, s("C"));
    ASSERT_EQ(righe.size(), 2);
    // 1061's stock already has the open customers' orders taken off: 4 counted less 3,5 ordered.
    EXPECT_EQ(righe[0].SStato, s("D: 0,5 P: 3,5 R: 4"));
    // The free line has no article and so no stock text.
    EXPECT_EQ(righe[1].SStato, QString());
    // a line's own state text comes first
    esegui(s("UPDATE TB_MOVIMENTO SET STATO = 14 WHERE COD_DOCUMENTO = ?"), {o});
    // STATO 14 shows "PARZIALE" instead of the stock text.
    EXPECT_EQ(RIGHE_DOCUMENTO(d(), o, 10, s("C")).first().SStato, s("PARZIALE"));

    // An article line without a text of its own shows the article's; 1012 adds the subcategory.
    esegui(s("UPDATE TB_MOVIMENTO SET DESCRIZIONE = '' WHERE COD_ARTICOLO = 7"));
    esegui(s("DELETE FROM TB_SUBCATEG"));
    esegui(s("INSERT INTO TB_SUBCATEG (CODICE, DESCRSUBCAT) VALUES (3, 'Geografia')"));
    esegui(s("UPDATE TB_ARTICOLO SET SUBCATEGORIA = 3 WHERE CODICE = 7"));
    // With an empty line description the article's "Atlante" is shown, and ZUPCOD 1012 appends the
    // subcategory's name.
    EXPECT_EQ(RIGHE_DOCUMENTO(d(), o, 10, s("C")).first().DDARTICOLO, s("Atlante"));
    IMPOSTAZIONI.ZUPCOD = 1012;
    EXPECT_EQ(RIGHE_DOCUMENTO(d(), o, 10, s("C")).first().DDARTICOLO, s("Atlante Geografia"));
}

// The fake printer records each label's barcode in the caller's list, which has to outlive it.
class StampanteFinta : public UscitaEtichette
{
  public:
    explicit StampanteFinta(QStringList &codici) : m_codici(codici) {}
    bool Scrivi(const Etichetta &e) override
    {
        m_codici << e.CodiceBarre;
        return true;
    }
    bool Chiudi() override { return true; }

  private:
    QStringList &m_codici;
};

TEST_P(AltriDocumenti, EtichetteDelDocumentoEDelleRighe)
{
    QDir(archivio->tempDir()).mkpath(s("prog"));
    const QString cartella = archivio->tempDir() + s("/prog/");
    IMPOSTAZIONI.DB_Principale = archivio->tempDir() + s("/dati.db");
    IMPOSTAZIONI.DB_Secondario = cartella + s("secondario.db");
    // A sibling program that writes its arguments.
    const auto programma = [&](const QString &nome) {
        QFile f(cartella + nome);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("#!/bin/sh\necho \"$0 $@\" > \"$(dirname \"$0\")/argomenti.txt\"\n");
        f.close();
        f.setPermissions(QFile::ReadOwner | QFile::WriteOwner | QFile::ExeOwner);
    };
    // The file is read and then deleted, so each check sees only the call just made and reads
    // empty when nothing ran.
    const auto argomenti = [&] {
        QFile f(cartella + s("argomenti.txt"));
        const QString t = f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()).trimmed() : QString();
        f.remove();
        return t;
    };
    esegui(
        s("INSERT INTO TB_ARTICOLO (CODICE, COD_INTERNO, DESCRIZIONE, CODBAR_UNITARIO, MARCA, PREZZO, QTA, "
          "TIPO_STAMPE_ETICHETTE) VALUES (10, 'A10', 'Quaderno', '8001234567895', 0, 2, 0, 2)"));
    const int ddt = doc(3, QDate(2025, 2, 1), "B 7");
    Riga r;
    r.articolo = 10;
    r.qta = 2.5;
    riga(ddt, r);
    // The second line has qty 0.
    r.qta = 0;
    riga(ddt, r);
    esegui(s("UPDATE TB_MOVIMENTO SET DATA_CONSEGNA = ?"), {QDateTime(QDate(2025, 3, 5), QTime(0, 0))});
    const QList<RigaArticolo> righe = RIGHE_DOCUMENTO(d(), ddt, 3, s("F"));
    ASSERT_EQ(righe.size(), 2);

    // 1015: an article label for every started unit of each line, on the label printer.
    IMPOSTAZIONI.ZUPCOD = 1015;
    QStringList stampate;
    {
        // Inside this scope the label-printer service builds the fake printer.
        ServizioSostituito<std::unique_ptr<UscitaEtichette>()> etichette(
            SERVIZI().stampanteEtichette, [&] { return std::make_unique<StampanteFinta>(stampate); });
        EXPECT_TRUE(STAMPA_ETICHETTE(ddt, nullptr));
    }
    EXPECT_EQ(stampate.size(), 3);

    // 1067 and 1075: their programs, with the document or the current line.
    struct Caso {
        int installazione;
        const char *programma;
        const char *attesi; // after the program and DB_Principale
    } casi[] = {{1067, "ZUP_STAMPA_006STD.exe", "%1"},
                {1075, "ZUP_STAMPA_INGREDIENTI_02_1075.exe", "10 3 %1"}};
    for (const Caso &c : casi) {
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        // When the program file is missing the print reports failure.
        EXPECT_FALSE(STAMPA_ETICHETTE(ddt, &righe[0])) << "program missing";
        programma(s(c.programma));
        EXPECT_TRUE(STAMPA_ETICHETTE(ddt, &righe[0]));
        // The arguments are the program's path, DB_Principale and then either the document code or
        // "10 3" followed by the code.
        EXPECT_EQ(argomenti(), cartella + s(c.programma) + QLatin1Char(' ') + IMPOSTAZIONI.DB_Principale +
                                   QLatin1Char(' ') + s(c.attesi).arg(ddt));
    }
    RigaArticolo senzaTipo = righe[0];
    senzaTipo.TIPO_STAMPE_ETICHETTE = 4;
    // Setting TIPO_STAMPE_ETICHETTE to 4 or ZUPCOD to 1999 gives false and runs no program.
    EXPECT_FALSE(STAMPA_ETICHETTE(ddt, &senzaTipo));
    IMPOSTAZIONI.ZUPCOD = 1999;
    EXPECT_FALSE(STAMPA_ETICHETTE(ddt, &righe[0]));
    EXPECT_TRUE(argomenti().isEmpty());

    // A line's carton and product labels.
    for (EtichettaRiga tipo : {EtichettaRiga::Cartone, EtichettaRiga::Prodotto}) {
        programma(PROGRAMMA_ETICHETTA_RIGA(tipo));
        EXPECT_TRUE(STAMPA_ETICHETTA_RIGA(tipo, righe[0], s("B 7")));
        // The line label's arguments are article 10, "1", the number "B 7" and the delivery date.
        EXPECT_EQ(argomenti(), cartella + PROGRAMMA_ETICHETTA_RIGA(tipo) + QLatin1Char(' ') +
                                   IMPOSTAZIONI.DB_Principale + s(" 10 1 B 7 05/03/2025"));
    }
}

// Every test of the suite runs once for each backend that testdb reports as available.
INSTANTIATE_TEST_SUITE_P(Backend, AltriDocumenti, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
