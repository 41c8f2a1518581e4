// The electronic-invoice writer: golden files of typical invoices, each valid against the official
// schema and passing the exchange system's own checks on lines, summary and codes; the number
// format; the send progressive across exports, signed copies and other attachments; refusals that
// write nothing; a failure half way.

#include "accounts/accounting_card.h"
#include "accounts/due_dates.h"
#include "core/admin/archive_maintenance.h"
#include "output/einvoice_fixture.h"
#include "output/einvoice_format.h"
#include "output/einvoice_serializer.h"
#include "output/sdi_check.h"
#include "output/sdi_receipts.h"
#include "support/planted_link.h"
#include "support/test_main.h"
#include "support/testdb.h"

#include <QDir>
#include <QDirIterator>
#include <QTemporaryDir>

namespace
{

using namespace fe;
using soldi::Testata;

// The golden files name the year of the progressive as "AAAA".
QByteArray senzaAnno(QByteArray xml)
{
    static const QRegularExpression anno(s("(<ProgressivoInvio>[0-9]{5})[0-9]{4}<"));
    return QString::fromLatin1(xml).replace(anno, s("\\1AAAA<")).toLatin1();
}

class ScrittoreFE : public ArchivioFE
{
  protected:
    // Validates a written file and compares it with its golden copy.
    void confrontaOro(const QString &nome, int documento)
    {
        fatturapa::RisultatoFatturaPA esito;
        const QByteArray xml = genera(documento, &esito);
        ASSERT_FALSE(xml.isEmpty());
        EXPECT_EQ(validaSchema(esito.percorso), QString()) << nome.toStdString();
        const Verifica v = verificaFile(xml);
        EXPECT_TRUE(v.errori.isEmpty()) << nome.toStdString() << ": " << v.errori.join(s("\n")).toStdString();
        // The total before withholding: the card's taxable plus VAT.
        bound::Rows c(d(),
                      s("SELECT TOTALE_IMPONIBILE, TOTALE_IVA FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"),
                      {documento});
        if (c.next()) {
            EXPECT_NEAR(v.totaleDocumento, c.number(0) + c.number(1), 0.005) << nome.toStdString();
        }
        if (sdi::disponibile())
            EXPECT_EQ(sdi::errori(esito.percorso), QStringList()) << nome.toStdString();
        // Kept under the exchange system's file name, one folder a case.
        const QString file = s(ZUP_FIXTURES_DIR "/output/fatturapa/") + nome + QLatin1Char('/') +
                             QFileInfo(esito.percorso).fileName();
        if (qEnvironmentVariableIsSet("ZUP_AGGIORNA_ORO") && GetParam() == db::Backend::SQLite) {
            QDir().mkpath(QFileInfo(file).absolutePath());
            QFile f(file);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.write(senzaAnno(xml));
        }
        QFile oro(file);
        ASSERT_TRUE(oro.open(QIODevice::ReadOnly)) << file.toStdString();
        EXPECT_EQ(senzaAnno(xml).toStdString(), oro.readAll().toStdString()) << nome.toStdString();
    }

    // Due dates presented through the company's bank 7.
    void bancaScadenze(int documento)
    {
        esegui(
            s("UPDATE TB_SCADENZIARIO SET COD_BANCA_PRESENTAZIONE = 7, COD_DITTA = 1 WHERE COD_DOCUMENTO IN "
              "(SELECT CODICE FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?)"),
            {documento});
    }
};

TEST_P(ScrittoreFE, PrivateCustomerBooksAndGoodsWithAccentsCostsAndBank)
{
    // A display name of 85 characters (RAGSOC + " " + RAGSOC2) becomes an 80-character Denominazione.
    esegui(
        s("UPDATE TB_ANAGRAFICA SET RAGSOC = ?, RAGSOC2 = ? WHERE CODICE = 1"),
        {s("Cartoleria dell'Università di Città Alta & Figli – Forniture"), s("scolastiche e d’uff. Snc")});
    esegui(s("INSERT INTO TB_ANAGRAFICA_PARAMETRI (COD_ANAGRAFICA, NOME_PARAMETRO, VALORE_PARAMETRO, "
             "TIPO_PARAMETRO) VALUES (1, 'CAUSALE_DOC', ?, 0)"),
           {s("Fornitura libri anno scolastico 2025/2026 – “adozioni”")});
    Testata t;
    t.pagamento = 1;
    t.trasporto = 5;
    t.incasso = 2;
    t.ivaIncasso = 1;
    const int doc = documentoFE(t, {{s("Il nome della rosa – edizione più bella"), 18.5, 2, 4, 4},
                                    {s("Quaderni A4 € 1,20 l'uno & righe"), 1.2, 10, 1, 22, false, 10},
                                    {s("Zaino \"Scuola\" <blu>"), 35, 1, 1, 22}});
    bancaScadenze(doc);
    confrontaOro(s("privato_fpr12"), doc);
}

TEST_P(ScrittoreFE, PublicBodyWithCupCigExemptLineAndReferenceOrder)
{
    // Exempt books (code 5) carry the nature the code table maps to it.
    esegui(s("UPDATE TB_PA_NATURA SET COD_IVA = 5 WHERE CODICE = 'N4'"));
    esegui(
        s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, DETRAZIONE_CAUSALE, FLAG_CONTABILIZZATO) VALUES (70, "
          "'Ordine PA', 'DatiOrdineAcquisto', 0)"));
    Testata t;
    t.anagrafica = 3;
    t.pagamento = 1;
    t.numero = s("12");
    const int doc =
        documentoFE(t, {{s("Libri di testo"), 25, 4, 4, 4}, {s("Corso di formazione"), 100, 1, 5, 0}}, false);
    esegui(s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, CUP, CIG, ESIGIBILITAIVA, "
             "FORMATOTRASMISSIONE) VALUES (?, 3, 'J12B34000010005', 'Z1234ABCDE', 'I', 'FPR12')"),
           {doc});
    // The row made a public body's before posting, so that the due dates leave the VAT to the body.
    fatturapa::PREPARA_DOCUMENTO_PA(doc);
    contabilita::Quadrature q;
    q.DOCUMENTO_ESISTENTE = false;
    q.CODICE_DOCUMENTO = doc;
    q.QUADRA_DOCUMENTO(t.tipo);
    Testata ordine;
    ordine.tipo = 70;
    ordine.anagrafica = 3;
    ordine.numero = s("PA-77");
    const int rif = documento(ordine);
    esegui(s("UPDATE TB_DOCUMENTI SET COD_DOCUMENTO_PROV = ? WHERE CODICE = ?"), {doc, rif});
    confrontaOro(s("ente_pubblico_fpa12"), doc);
    fatturapa::RisultatoFatturaPA esito;
    genera(doc, &esito);
    EXPECT_EQ(esito.etichette[1].testo, s("- Codice Univoco ufficio: UF1234"));
    EXPECT_EQ(esito.etichette[3].testo, s("- CUP : J12B34000010005"));
    EXPECT_EQ(esito.etichette[4].testo, s("- CIG : Z1234ABCDE"));
    // The preparation turned the row into a public body's.
    EXPECT_EQ(valore(s("SELECT FORMATOTRASMISSIONE FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"), {doc})
                  .toString(),
              s("FPA12"));
}

// A public body's posted invoice whose chargeability says "I" again: the preparation sets "S" and,
// in its transaction, the due dates leave the VAT to the body; with one paid they stay, and the
// user is told.
TEST_P(ScrittoreFE, PreparationCorrectingTheChargeabilityRemakesTheDueDates)
{
    soldi::Testata t;
    t.anagrafica = 3;
    t.pagamento = 1;
    t.numero = s("14");
    const int doc = documentoFE(t, {{s("Zaino"), 100, 1, 1, 22}});
    const int scheda = valore(s("SELECT CODICE FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {doc}).toInt();
    const auto dovuto = [&] {
        return numero(s("SELECT SUM(IMPORTO) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda});
    };
    const double senzaIva = dovuto();
    const auto tornaI = [&] {
        esegui(s("UPDATE TB_DOCUMENTI_ORDINI SET ESIGIBILITAIVA = 'I' WHERE COD_DOCUMENTO = ?"), {doc});
        contabilita::GENERAZIONE_SCADENZE(s("C"), scheda);
        EXPECT_NEAR(dovuto(), senzaIva + 22, 1e-9);
    };
    tornaI();
    fatturapa::PREPARA_DOCUMENTO_PA(doc);
    EXPECT_NEAR(dovuto(), senzaIva, 1e-9);

    tornaI();
    esegui(s("UPDATE TB_SCADENZIARIO SET STATO = 1 WHERE COD_DOCUMENTO = ? AND ORDINE = 1"), {scheda});
    messaggi->messages.clear();
    fatturapa::PREPARA_DOCUMENTO_PA(doc);
    EXPECT_NEAR(dovuto(), senzaIva + 22, 1e-9);
    EXPECT_EQ(messaggi->messages, QStringList{contabilita::MSG_SCADENZE_SENZA_SCISSIONE.arg(s("14"))});
    EXPECT_EQ(valore(s("SELECT ESIGIBILITAIVA FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"), {doc})
                  .toString()
                  .trimmed(),
              s("S"));
}

TEST_P(ScrittoreFE, CreditNoteWritesNegativePayments)
{
    Testata t;
    t.tipo = 4;
    t.pagamento = 1;
    t.vettore = 0;
    const int doc =
        documentoFE(t, {{s("Reso libri"), 20, 3, 4, 4}, {s("Reso cancelleria"), 12.34, 1, 1, 22}});
    if (numero(s("SELECT COUNT(*) FROM TB_SCADENZIARIO")) == 0)
        contabilita::GENERAZIONE_SCADENZE(
            s("C"), valore(s("SELECT CODICE FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {doc}).toInt());
    fatturapa::RisultatoFatturaPA esito;
    const QByteArray xml = genera(doc, &esito);
    EXPECT_TRUE(xml.contains("<TipoDocumento>TD04</TipoDocumento>"));
    EXPECT_TRUE(xml.contains("<ImportoPagamento>-"));
    confrontaOro(s("nota_credito_td04"), doc);
}

TEST_P(ScrittoreFE, DeferredInvoiceFromTwoDeliveryNotesWithNotesAndOrders)
{
    Testata ordine;
    ordine.tipo = 10;
    ordine.numero = s("ORD-5");
    const int ord = documento(ordine);
    Testata ddt;
    ddt.tipo = 3;
    ddt.numero = s("31");
    ddt.data = QDate(2025, 1, 10);
    const int d1 = documentoFE(ddt,
                               {{s("Matematica 1"), 20, 1, 4, 4, false, 0, 0, 12, s("PZ"), ord},
                                {s("nota della riga"), 0, 0, 0, 0, false, 0, 0, 99999, QString()},
                                {s("Storia 2"), 18, 2, 4, 4}},
                               false);
    ddt.numero = s("32");
    ddt.data = QDate(2025, 1, 12);
    const int d2 = documentoFE(ddt, {{s("Penne"), 1.5, 10, 1, 22}, {s("Gomme"), 0.8, 5, 1, 22}}, false);
    esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, CODBAR_UNITARIO, CATEGORIA) VALUES (12, "
             "'Matematica 1', "
             "'9788808123456', 1)"));
    Testata f;
    f.tipo = 5;
    f.pagamento = 1;
    f.numero = s("40");
    const int doc = documento(f);
    collega(doc, {d1, d2});
    contabilita::Quadrature q;
    q.CODICE_DOCUMENTO = doc;
    q.QUADRA_DOCUMENTO(5);
    confrontaOro(s("differita_due_ddt"), doc);
}

TEST_P(ScrittoreFE, VatIncludedDiscountedBooksAndGoodsWithUnconditionalDiscount)
{
    Testata t;
    t.pagamento = 1;
    t.sconto = 5;
    // Books of code 4 carry no VAT (written at 0 % N2.2); the goods are VAT-included and discounted.
    const int doc = documentoFE(t, {{s("Libro scontato"), 10, 3, 4, 4, false, 15},
                                    {s("Dizionario"), 49.9, 30, 4, 4, false, 12.5},
                                    {s("Calcolatrice"), 24.4, 1, 1, 22, true, 10},
                                    {s("Righello"), 2.5, 4, 2, 10}});
    confrontaOro(s("iva_inclusa_sconto_incondizionato"), doc);
}

TEST_P(ScrittoreFE, FeeNoteWithGeneralExpensesPensionFundAndWithholding)
{
    Testata t;
    t.pagamento = 1;
    t.flag01 = 1;
    t.flag01Valore = 15;
    t.flag02 = 1;
    t.flag02Valore = 4;
    t.varie = 30;
    t.varieDescrizione = s("RIVALSA");
    const int doc = documentoFE(t, {{s("Consulenza bibliotecaria"), 1000, 1, 1, 22}});
    // The withholding typed on the card and saved, its due dates regenerated from it.
    contabilita::SchedaContabile scheda;
    ASSERT_TRUE(scheda.APRI_SCHEDA_CONTABILE(
        valore(s("SELECT CODICE FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {doc}).toInt(), false));
    scheda.MODIFICA();
    scheda.scheda.RA_PERC = 20.0;
    scheda.scheda.RA_IMPORTO = 200.0;
    scheda.SALVA();
    scheda.RIGENERA_SCADENZE();
    confrontaOro(s("parcella_ritenuta_cassa"), doc);
}

TEST_P(ScrittoreFE, ForeignCustomerGetsItsCountryAndNoFiscalCode)
{
    Testata t;
    t.anagrafica = 4;
    t.pagamento = 1;
    const int doc = documentoFE(t, {{s("Schulbücher"), 30, 2, 21, 0}});
    esegui(s(
        "INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO, SDI_NATURA) VALUES (21, 'Non imponibile "
        "art. 41', 0, 0, 'N3.2')"));
    confrontaOro(s("cliente_estero"), doc);
}

TEST(FormatoNumeri, RoundsHalvesAwayFromZeroWithPointAndFixedDecimals)
{
    const struct {
        int decimali;
        double valore;
        const char *atteso;
    } casi[] = {
        {2, 0.125, "0.13"},       {2, -0.125, "-0.13"},
        {2, 0.375, "0.38"},       {1, -0.25, "-0.3"},
        {2, -0.004, "0.00"},      {2, 0, "0.00"},
        {5, -0.004, "-0.00400"},  {1, 12.25, "12.3"},
        {6, 1.0 / 3, "0.333333"}, {2, 1234567.891, "1234567.89"},
        {2, -20, "-20.00"},       {3, 0.0005, "0.001"},
    };
    for (const auto &c : casi)
        EXPECT_EQ(fatturapa::FORMATTA_NUMERO_PA(c.decimali, c.valore), s(c.atteso))
            << c.decimali << " " << c.valore;
    EXPECT_EQ(fatturapa::TRONCA_TESTO(QString(85, QLatin1Char('x')), 80).size(), 80);
    EXPECT_EQ(fatturapa::TRONCA_TESTO(QString(80, QLatin1Char('x')), 80).size(), 80);
    EXPECT_EQ(fatturapa::testoPA(s("€ “a” ‘b’ – c… è")), s("EUR \"a\" 'b' - c... è"));
    EXPECT_EQ(fatturapa::testoPA(s("漢\U0001F600")), s("??"));
    // Letters outside Latin-1 as their base letter where they have one; others "?", told only where
    // they are kept.
    EXPECT_EQ(fatturapa::testoPA(s("Łódź Győr Książka Œuvre Việt Đà ı")),
              s("Lódz Gyor Ksiazka OEuvre Viet Dà i"));
    EXPECT_EQ(fatturapa::testoPA(s("Ωmega ά ≠")), s("?mega ? ?"));
    bool sostituito = true;
    EXPECT_EQ(fatturapa::testoPA(s("Libri Ω"), 5, sostituito), s("Libri"));
    EXPECT_FALSE(sostituito);
    EXPECT_EQ(fatturapa::testoPA(s("Libri Ω"), 7, sostituito), s("Libri ?"));
    EXPECT_TRUE(sostituito);
    EXPECT_EQ(fatturapa::testoPA(s("Perché? łł"), -1, sostituito), s("Perché? ll"));
    EXPECT_FALSE(sostituito);
    // Contacts the schema holds.
    for (const char *t : {"021234567", "02–1234567", "+39 0212345"})
        EXPECT_TRUE(fatturapa::telefonoPA(s(t))) << t;
    for (const char *t : {"0212", "+39 02 1234 5678", "02 è 123456"})
        EXPECT_FALSE(fatturapa::telefonoPA(s(t))) << t;
    EXPECT_TRUE(fatturapa::emailPA(s("info@libreria.it")));
    for (const char *t : {"info@libreria", "a@b.it", "libreria.it"})
        EXPECT_FALSE(fatturapa::emailPA(s(t))) << t;
    EXPECT_TRUE(fatturapa::TESTO_ERRORE_SDI(422).startsWith(s("Errore 00422:")));
    EXPECT_TRUE(fatturapa::TESTO_ERRORE_SDI(1).isEmpty());
}

// --- The send progressive ------------------------------------------------------------------------

TEST_P(ScrittoreFE, ProgressiveKeptUntilSignedAndRenewedAfter)
{
    Testata t;
    const int a = documentoFE(t, {{s("A"), 10, 1, 1, 22}});
    t.numero = s("2");
    const int b = documentoFE(t, {{s("B"), 10, 1, 1, 22}});
    fatturapa::RisultatoFatturaPA primo, secondo, terzo, quarto;
    genera(a, &primo);
    EXPECT_EQ(primo.progressivo, 1);
    EXPECT_TRUE(primo.percorso.endsWith(s("/IT01234560157_00001.xml")));
    // Another file attached by hand does not count.
    esegui(s("INSERT INTO TB_DOCUMENTI_COLLEGATI (COD_DOCUMENTO, COD_SCHEDARIO, LINK_DOCUMENTO, DESCRIZIONE) "
             "SELECT ?, CODICE, 'zzz_scansione.pdf', 'Allegato' FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"),
           {a, a});
    genera(a, &secondo);
    EXPECT_EQ(secondo.progressivo, 1);
    EXPECT_EQ(secondo.percorso, primo.percorso);
    EXPECT_EQ(
        numero(s("SELECT COUNT(*) FROM TB_DOCUMENTI_COLLEGATI WHERE COD_DOCUMENTO = ? AND DESCRIZIONE = ?"),
               {a, fatturapa::DESCRIZIONE_LINK}),
        1);
    // A second document gets the next one.
    genera(b, &terzo);
    EXPECT_EQ(terzo.progressivo, 2);
    // A signed copy (any case of its extension) renews the progressive of the first document.
    QFile firmato(primo.percorso + s(".P7M"));
    ASSERT_TRUE(firmato.open(QIODevice::WriteOnly));
    firmato.close();
    genera(a, &quarto);
    EXPECT_EQ(quarto.progressivo, 3);
    EXPECT_TRUE(QFile::exists(primo.percorso));
    EXPECT_EQ(numero(s("SELECT PROGRESSIVO_INVIO FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"), {a}), 3);
    EXPECT_EQ(
        numero(s("SELECT COUNT(*) FROM TB_DOCUMENTI_COLLEGATI WHERE COD_DOCUMENTO = ? AND DESCRIZIONE = ?"),
               {a, fatturapa::DESCRIZIONE_LINK}),
        2);
}

TEST_P(ScrittoreFE, ALinkUnderTheFileNameIsReplacedNotFollowed)
{
    // In a folder a group shares, a link left under the file's name: the file is written in its
    // place, with the folder's mode and group, and the link's target stays as it was.
    const gid_t gruppo = linkpiantato::condividi(cartella);
    QTemporaryDir privata;
    const linkpiantato::Bersagli bersagli(privata.path());
    Testata t;
    const int a = documentoFE(t, {{s("A"), 10, 1, 1, 22}});
    fatturapa::RisultatoFatturaPA primo;
    genera(a, &primo);
    for (const QString &bersaglio : {bersagli.segreto, bersagli.mancante}) {
        linkpiantato::collega(primo.percorso, bersaglio);
        fatturapa::RisultatoFatturaPA esito;
        genera(a, &esito);
        EXPECT_EQ(esito.percorso, primo.percorso);
        bersagli.intatti(bersaglio.toStdString());
        linkpiantato::scrittoAlPosto(primo.percorso, 0660, gruppo, bersaglio.toStdString());
    }
}

TEST_P(ScrittoreFE, StoredZeroProgressiveIsRenewed)
{
    Testata t;
    const int a = documentoFE(t, {{s("A"), 10, 1, 1, 22}});
    fatturapa::RisultatoFatturaPA primo, secondo;
    genera(a, &primo);
    esegui(s("UPDATE TB_DOCUMENTI_ORDINI SET PROGRESSIVO_INVIO = 0"));
    genera(a, &secondo);
    // Renewed with one never given: the first file stays as it was.
    EXPECT_EQ(secondo.progressivo, 2);
    EXPECT_TRUE(QFile::exists(primo.percorso));
}

TEST_P(ScrittoreFE, AFolderNotSetOrNotReachableSaysWhereToSetIt)
{
    Testata t;
    const int a = documentoFE(t, {{s("A"), 10, 1, 1, 22}});
    const QString dove = s("in \"File\" > \"Opzioni\", scheda \"4. Stampe e Documenti\", alla voce "
                           "\"Archivio fatture elettroniche emesse\".");
    const struct {
        QString cartella, messaggio;
    } casi[] = {
        {QString(), s("La cartella delle fatture elettroniche emesse non è impostata: sceglierla ") + dove},
        {s("Q:\\Fatture"),
         s("La cartella delle fatture elettroniche emesse \"Q:\\Fatture\" non è raggiungibile: "
           "controllarla ") +
             dove},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.cartella.toStdString());
        IMPOSTAZIONI.PA_DOCUMENTI = c.cartella;
        QString percorso;
        const fatturapa::RisultatoFatturaPA e = fatturapa::GENERA_FATTURA_PA(a, percorso);
        EXPECT_FALSE(e.generata);
        EXPECT_TRUE(e.errore.contains(c.messaggio)) << e.errore.toStdString();
        EXPECT_FALSE(e.errore.contains(s("PA_DOCUMENTI")));
        EXPECT_TRUE(percorso.isEmpty());
    }
    IMPOSTAZIONI.PA_DOCUMENTI = cartella;
    EXPECT_TRUE(QDir(cartella).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(numero(s("SELECT COUNT(*) FROM TB_DOCUMENTI_COLLEGATI")), 0);
}

TEST_P(ScrittoreFE, FailureHalfWayLeavesNoFileAndNoLink)
{
    Testata t;
    const int a = documentoFE(t, {{s("A"), 10, 1, 1, 22}});
    if (GetParam() == db::Backend::SQLite)
        esegui(s("CREATE TRIGGER rifiuta BEFORE INSERT ON TB_DOCUMENTI_COLLEGATI BEGIN SELECT RAISE(ABORT, "
                 "'rifiutato'); END"));
    else
        esegui(
            s("CREATE TRIGGER rifiuta BEFORE INSERT ON TB_DOCUMENTI_COLLEGATI FOR EACH ROW SIGNAL SQLSTATE "
              "'45000' SET MESSAGE_TEXT = 'rifiutato'"));
    QString percorso;
    const fatturapa::RisultatoFatturaPA e = fatturapa::GENERA_FATTURA_PA(a, percorso);
    esegui(s("DROP TRIGGER rifiuta"));
    EXPECT_FALSE(e.generata);
    EXPECT_TRUE(e.errore.contains(s("rifiutato"))) << e.errore.toStdString();
    EXPECT_TRUE(QDir(cartella).entryList(QDir::Files).isEmpty());
    EXPECT_EQ(numero(s("SELECT COUNT(*) FROM TB_DOCUMENTI_COLLEGATI")), 0);
    EXPECT_EQ(numero(s("SELECT COUNT(*) FROM TB_DOCUMENTI_ORDINI")), 0);
}

TEST_P(ScrittoreFE, DeferredInvoiceWarnsOfLineRateOtherThanItsCode)
{
    Testata ddt;
    ddt.tipo = 3;
    ddt.numero = s("77");
    const int d1 = documentoFE(ddt, {{s("Libro IVA sbagliata"), 10, 1, 4, 22}}, false);
    Testata f;
    f.tipo = 5;
    const int doc = documento(f);
    collega(doc, {d1});
    QString percorso;
    const fatturapa::RisultatoFatturaPA e = fatturapa::GENERA_FATTURA_PA(doc, percorso);
    ASSERT_GE(e.messaggiErrore.size(), 2);
    EXPECT_EQ(e.messaggiErrore.at(0), fatturapa::MSG_IVA_ERRATA);
    EXPECT_EQ(e.messaggiErrore.at(1), s(" - DDT  N. 77 Articolo : Libro IVA sbagliata"));
}

// The file of a deferred invoice runs as many statements for a few lines as for many, whatever
// number of articles and source orders they bring: the document is read once, its articles and
// source documents in one statement each.
TEST_P(ScrittoreFE, StatementsOfAFileDoNotGrowWithItsLines)
{
    const auto differita = [&](int righe, const QString &numero) {
        Testata ddt;
        ddt.tipo = 3;
        QList<int> note;
        for (int n = 0; n < 2; ++n) {
            ddt.numero = numero + QLatin1Char('-') + QString::number(n);
            QList<Linea> linee;
            for (int i = 0; i < righe; ++i) {
                Testata ordine;
                ordine.tipo = 10;
                ordine.numero = s("ORD-%1-%2-%3").arg(numero).arg(n).arg(i);
                const int articolo = numero.toInt() * 1000 + n * 100 + i;
                esegui(
                    s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, CODBAR_UNITARIO, CATEGORIA) VALUES (?, "
                      "?, ?, 1)"),
                    {articolo, s("Titolo %1").arg(articolo), s("978880812%1").arg(articolo)});
                linee << Linea{s("Titolo %1").arg(articolo),
                               10.0 + i,
                               1,
                               4,
                               4,
                               false,
                               0,
                               0,
                               articolo,
                               s("PZ"),
                               documento(ordine)};
            }
            note << documentoFE(ddt, linee, false);
        }
        Testata f;
        f.tipo = 5;
        f.pagamento = 1;
        f.numero = numero;
        const int doc = documento(f);
        collega(doc, note);
        contabilita::Quadrature q;
        q.CODICE_DOCUMENTO = doc;
        q.QUADRA_DOCUMENTO(5);
        return doc;
    };
    const int poche = differita(1, s("50"));
    const int molte = differita(25, s("51"));
    static int istruzioni = 0;
    const auto conta = [&](int documento) {
        istruzioni = 0;
        db::Database::setStatementHook([](db::Database &, const QString &) { ++istruzioni; });
        fatturapa::RisultatoFatturaPA esito;
        const QByteArray xml = genera(documento, &esito);
        db::Database::setStatementHook({});
        EXPECT_EQ(xml.count("<DettaglioLinee>"), documento == poche ? 2 : 50);
        return istruzioni;
    };
    const int perPoche = conta(poche);
    EXPECT_EQ(conta(molte), perPoche);
    EXPECT_LT(perPoche, 60);
}

// --- A send progressive is never used twice ----------------------------------------------------

class ProgressivoFE : public ScrittoreFE
{
  protected:
    void SetUp() override
    {
        ScrittoreFE::SetUp();
        ricevute = archivio->tempDir() + s("/ricevute");
        QDir().mkpath(ricevute + s("/BACKUP"));
        IMPOSTAZIONI.PA_DOCUMENTI_IN = ricevute;
    }
    void TearDown() override
    {
        IMPOSTAZIONI.PA_DOCUMENTI_IN.clear();
        ScrittoreFE::TearDown();
    }

    // The exchange system's delivery receipt of a file, named and filled as it sends it.
    void consegnata(const QString &file)
    {
        const QString base = QFileInfo(file).completeBaseName();
        QFile campione(s(ZUP_FIXTURES_DIR "/output/notifiche/IT01234567890_11111_RC_001.xml"));
        ASSERT_TRUE(campione.open(QIODevice::ReadOnly));
        QFile r(ricevute + s("/BACKUP/") + base + s("_RC_001.xml"));
        ASSERT_TRUE(r.open(QIODevice::WriteOnly));
        r.write(QString::fromUtf8(campione.readAll()).replace(s("IT01234567890_11111"), base).toUtf8());
    }

    int fattura(const QString &numero)
    {
        Testata t;
        t.numero = numero;
        return documentoFE(t, {{s("Libro ") + numero, 10, 1, 1, 22}});
    }

    static QByteArray contenuto(const QString &file)
    {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }

    QString ricevute;
};

// Three roads by which the largest progressive leaves the archive, the folders left as they are:
// the new invoices take progressives never given, replace no other document's file, and the old
// receipts still count for the old files only; a re-export still overwrites its own file.
TEST_P(ProgressivoFE, NewInvoicesNeverTakeAProgressiveGivenBefore)
{
    const struct {
        const char *strada;
        std::function<void(int ultima)> perdi;
    } strade[] = {
        {"azzeramento annuo",
         [&](int) {
             messaggi->answers = {true};
             EXPECT_TRUE(SistemazioneArchivi([](int, const QString &) {}).INIZIALIZZAZIONE_ANNUA());
         }},
        {"scheda eliminata",
         [&](int ultima) {
             contabilita::SchedaContabile scheda;
             ASSERT_TRUE(scheda.APRI_SCHEDA_CONTABILE(
                 valore(s("SELECT CODICE FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {ultima}).toInt(),
                 false));
             scheda.ELIMINA_SCHEDA();
             EXPECT_EQ(
                 numero(s("SELECT COUNT(*) FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"), {ultima}), 0);
         }},
        {"archivio da una copia più vecchia",
         [&](int) {
             // The copy was taken before these exports: no row, link or mark of them.
             esegui(s("DELETE FROM TB_DOCUMENTI_COLLEGATI"));
             esegui(s("DELETE FROM TB_DOCUMENTI_ORDINI"));
             esegui(s("DELETE FROM TB_ULTIMI_CODICI WHERE CHIAVE = 'TB_DOCUMENTI_ORDINI.PROGRESSIVO_INVIO'"));
         }},
    };
    int numeroDocumento = 0;
    int dato = 0; // the highest progressive given so far
    for (const auto &strada : strade) {
        SCOPED_TRACE(strada.strada);
        fatturapa::RisultatoFatturaPA ea, eb, ec, ee, ripetuta;
        const int a = fattura(QString::number(++numeroDocumento));
        const int b = fattura(QString::number(++numeroDocumento));
        genera(a, &ea);
        genera(b, &eb);
        EXPECT_GT(ea.progressivo, dato);
        consegnata(ea.percorso);
        consegnata(eb.percorso);
        const QByteArray fileA = contenuto(ea.percorso), fileB = contenuto(eb.percorso);
        ASSERT_TRUE(VERIFICA_CONSEGNA_SDI(eb.percorso, 0));

        strada.perdi(b);
        const int c = fattura(QString::number(++numeroDocumento));
        const int e = fattura(QString::number(++numeroDocumento));
        genera(c, &ec);
        genera(e, &ee);
        EXPECT_EQ(ec.progressivo, eb.progressivo + 1);
        EXPECT_EQ(ee.progressivo, ec.progressivo + 1);
        EXPECT_EQ(contenuto(ea.percorso), fileA);
        EXPECT_EQ(contenuto(eb.percorso), fileB);
        EXPECT_TRUE(VERIFICA_CONSEGNA_SDI(eb.percorso, 0));
        EXPECT_FALSE(VERIFICA_CONSEGNA_SDI(ec.percorso, 0));
        EXPECT_FALSE(VERIFICA_CONSEGNA_SDI(ee.percorso, 0));
        if (sdi::disponibile())
            for (const QString &f : {ec.percorso, ee.percorso})
                EXPECT_EQ(sdi::errori(f), QStringList()) << f.toStdString();

        // The re-export of one document keeps its progressive and overwrites its own file.
        genera(c, &ripetuta);
        EXPECT_EQ(ripetuta.progressivo, ec.progressivo);
        EXPECT_EQ(ripetuta.percorso, ec.percorso);
        EXPECT_EQ(numero(s("SELECT COUNT(*) FROM TB_DOCUMENTI_COLLEGATI WHERE COD_DOCUMENTO = ?"), {c}), 1);
        dato = ee.progressivo;
    }
}

// The folder already names progressive 99999 (a signed copy of another company's file): nothing
// is written, and the user reads why, naming that file.
TEST_P(ProgressivoFE, AProgressivePast99999IsRefusedBeforeAnythingIsWritten)
{
    const int a = fattura(s("1"));
    QDir().mkpath(cartella);
    const QString piantato = cartella + s("/IT09876543210_99999.xml.p7m");
    {
        QFile f(piantato);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    QString percorso;
    const fatturapa::RisultatoFatturaPA e = fatturapa::GENERA_FATTURA_PA(a, percorso);
    EXPECT_FALSE(e.generata);
    EXPECT_EQ(e.errore, s("Il progressivo d'invio supererebbe 99999, il massimo che il nome del file può "
                          "contenere (il nome più alto trovato è %1): fattura elettronica non generata.")
                            .arg(piantato));
    EXPECT_TRUE(percorso.isEmpty());
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files | QDir::Hidden),
              QStringList{QFileInfo(piantato).fileName()});
    EXPECT_EQ(numero(s("SELECT COUNT(*) FROM TB_DOCUMENTI_COLLEGATI")), 0);
    EXPECT_EQ(numero(s("SELECT COUNT(*) FROM TB_DOCUMENTI_ORDINI WHERE PROGRESSIVO_INVIO > 0")), 0);
    // A receipt's name counts the same, in the receipts' folder.
    QFile::remove(piantato);
    const QString ricevuta = ricevute + s("/BACKUP/IT01234560157_99999_NS_001.xml");
    {
        QFile f(ricevuta);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    }
    EXPECT_TRUE(fatturapa::GENERA_FATTURA_PA(a, percorso).errore.contains(ricevuta));
}

// A folder the progressive is judged from that exists but cannot be listed to its end (unreadable,
// or a read of it failing half way) refuses the export before anything is written, naming the
// folder and what to do; a receipts' folder that does not exist counts as empty.
TEST_P(ProgressivoFE, AFolderThatCannotBeListedWholeRefusesTheExport)
{
    const int a = fattura(s("1"));
    QDir().mkpath(cartella);
    const QString vecchia = cartella + s("/IT01234560157_00007.xml");
    {
        QFile f(vecchia);
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write("vecchia");
    }
    const struct {
        const char *caso;
        QString cartella;
        int lettura; // the step that fails: -1 the open
        int errore;
    } casi[] = {
        {"cartella delle fatture illeggibile", cartella, -1, EACCES},
        {"cartella delle ricevute illeggibile", ricevute + s("/BACKUP"), -1, EACCES},
        {"cartella sopra le ricevute illeggibile", ricevute, -1, EACCES},
        {"errore a metà lettura", cartella, 1, EIO},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        fatturapa::impostaGuastoCartellePA([&](const QString &cartellaLetta, int lettura) {
            return QDir::cleanPath(cartellaLetta) == QDir::cleanPath(c.cartella) && lettura == c.lettura
                       ? c.errore
                       : 0;
        });
        QString percorso;
        const fatturapa::RisultatoFatturaPA e = fatturapa::GENERA_FATTURA_PA(a, percorso);
        fatturapa::impostaGuastoCartellePA({});
        EXPECT_FALSE(e.generata);
        EXPECT_TRUE(e.errore.startsWith(
            s("La cartella %1 non può essere letta per intero (").arg(QDir::toNativeSeparators(c.cartella))))
            << e.errore.toStdString();
        EXPECT_TRUE(e.errore.contains(s("permesso di lettura"))) << e.errore.toStdString();
        EXPECT_TRUE(percorso.isEmpty());
        EXPECT_EQ(QDir(cartella).entryList(QDir::Files | QDir::Hidden),
                  QStringList{QFileInfo(vecchia).fileName()});
        EXPECT_EQ(contenuto(vecchia), QByteArray("vecchia"));
        EXPECT_EQ(numero(s("SELECT COUNT(*) FROM TB_DOCUMENTI_COLLEGATI")), 0);
        EXPECT_EQ(numero(s("SELECT COUNT(*) FROM TB_DOCUMENTI_ORDINI WHERE PROGRESSIVO_INVIO > 0")), 0);
        EXPECT_EQ(numero(s("SELECT COUNT(*) FROM TB_ULTIMI_CODICI WHERE CHIAVE = "
                           "'TB_DOCUMENTI_ORDINI.PROGRESSIVO_INVIO' AND ULTIMO > 0")),
                  0);
    }
    // No receipts' folder at all: nothing to count there.
    ASSERT_TRUE(QDir(ricevute).removeRecursively());
    QString percorso;
    const fatturapa::RisultatoFatturaPA e = fatturapa::GENERA_FATTURA_PA(a, percorso);
    EXPECT_TRUE(e.generata) << e.errore.toStdString();
    EXPECT_EQ(e.progressivo, 8);
    EXPECT_EQ(contenuto(vecchia), QByteArray("vecchia"));
}

// Another archive of the company writes into the folder while this one exports: a name found
// taken, or another name of the progressive (a signed copy, a receipt, the file in other case)
// appearing once the name is claimed, gives the next progressive; the other's file stays as it
// was, and the archive records the name it kept.
TEST_P(ProgressivoFE, ANameTakenMeanwhileGivesTheNextProgressive)
{
    QDir().mkpath(cartella);
    const struct {
        const char *caso;
        QString piantato;      // %1: the progressive chosen
        bool primaDellaScelta; // planted once the folders were read, before the name is claimed
    } casi[] = {
        {"file dell'altro archivio", cartella + s("/IT01234560157_%1.xml"), true},
        {"stesso nome in altre maiuscole", cartella + s("/it01234560157_%1.XML"), false},
        {"copia firmata", cartella + s("/IT01234560157_%1.xml.p7m"), false},
        {"ricevuta", ricevute + s("/BACKUP/IT01234560157_%1_RC_001.xml"), false},
    };
    int numeroDocumento = 0;
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        const int doc = fattura(QString::number(++numeroDocumento));
        const int atteso = numero(s("SELECT ULTIMO FROM TB_ULTIMI_CODICI WHERE CHIAVE = "
                                    "'TB_DOCUMENTI_ORDINI.PROGRESSIVO_INVIO'")) +
                           1;
        const QString piantato = c.piantato.arg(QString::number(atteso).rightJustified(5, u'0'));
        const QString nostro = cartella + s("/") + fatturapa::nomeFilePA(s("01234560157"), atteso);
        int letture = 0;
        fatturapa::impostaGuastoCartellePA([&](const QString &cartellaLetta, int lettura) {
            // The choice reads the invoices' folder, then the receipts'; the claim is followed by
            // a second read of the invoices' folder.
            const QString dopo = c.primaDellaScelta ? ricevute + s("/BACKUP") : cartella;
            if (lettura != -1 || QDir::cleanPath(cartellaLetta) != QDir::cleanPath(dopo))
                return 0;
            if (++letture == (c.primaDellaScelta ? 1 : 2)) {
                EXPECT_EQ(QFile::exists(nostro), !c.primaDellaScelta);
                QFile f(piantato);
                EXPECT_TRUE(f.open(QIODevice::WriteOnly));
                f.write("altro");
            }
            return 0;
        });
        QString percorso;
        const fatturapa::RisultatoFatturaPA e = fatturapa::GENERA_FATTURA_PA(doc, percorso);
        fatturapa::impostaGuastoCartellePA({});
        ASSERT_TRUE(e.generata) << e.errore.toStdString();
        EXPECT_EQ(e.progressivo, atteso + 1);
        EXPECT_EQ(QFileInfo(percorso).fileName(), fatturapa::nomeFilePA(s("01234560157"), atteso + 1));
        EXPECT_EQ(contenuto(piantato), QByteArray("altro"));
        if (!c.primaDellaScelta)
            EXPECT_FALSE(QFile::exists(nostro)); // removed once the other name was seen
        EXPECT_EQ(
            numero(s("SELECT PROGRESSIVO_INVIO FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"), {doc}),
            atteso + 1);
        EXPECT_EQ(
            valore(s("SELECT LINK_DOCUMENTO FROM TB_DOCUMENTI_COLLEGATI WHERE COD_DOCUMENTO = ?"), {doc})
                .toString(),
            percorso);
        EXPECT_EQ(numero(s("SELECT ULTIMO FROM TB_ULTIMI_CODICI WHERE CHIAVE = "
                           "'TB_DOCUMENTI_ORDINI.PROGRESSIVO_INVIO'")),
                  atteso + 1);
        EXPECT_TRUE(contenuto(percorso).contains(
            s("<ProgressivoInvio>%1").arg(QString::number(atteso + 1).rightJustified(5, u'0')).toUtf8()));
        if (sdi::disponibile())
            EXPECT_EQ(sdi::errori(percorso), QStringList());
        QFile::remove(piantato);
    }
}

// The server stores the commit but its reply is lost (the connection cut after the commit), or it
// never stores it (cut before): once connected again the program says which, the file stays, and
// the archive's link and the file agree; a retry makes no second link, and a progressive whose
// link was not stored is not given again.
TEST_P(ProgressivoFE, ACommitWhoseReplyIsLostIsCheckedAfterReconnecting)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "a server's connection";
    const int a = fattura(s("1"));
    const QString collegamento = valore(s("SELECT CONNECTION_ID()")).toString();
    db::Database::setCommitHook([&](db::Database &db) {
        QSqlQuery q(db.sql());
        q.exec(s("COMMIT"));
        testdb::adminExec(s("KILL CONNECTION ") + collegamento);
    });
    QString percorso;
    fatturapa::RisultatoFatturaPA e = fatturapa::GENERA_FATTURA_PA(a, percorso);
    db::Database::setCommitHook({});
    EXPECT_TRUE(e.generata) << e.errore.toStdString();
    EXPECT_TRUE(e.messaggiErrore.contains(s("Il server dell'archivio non ha confermato il salvataggio, ma la "
                                            "fattura elettronica risulta registrata: file %1.")
                                              .arg(e.percorso)))
        << e.messaggiErrore.join(s("|")).toStdString();
    EXPECT_TRUE(QFile::exists(e.percorso));
    EXPECT_EQ(numero(s("SELECT PROGRESSIVO_INVIO FROM TB_DOCUMENTI_ORDINI WHERE COD_DOCUMENTO = ?"), {a}), 1);
    fatturapa::RisultatoFatturaPA ripetuta;
    genera(a, &ripetuta);
    EXPECT_EQ(ripetuta.percorso, e.percorso);
    EXPECT_EQ(numero(s("SELECT COUNT(*) FROM TB_DOCUMENTI_COLLEGATI WHERE COD_DOCUMENTO = ?"), {a}), 1);

    // Cut before the commit: not stored. The file stays and its progressive is kept from being
    // given again, even where the folder no longer shows it.
    const int b = fattura(s("2"));
    const QString secondo = valore(s("SELECT CONNECTION_ID()")).toString();
    bool tagliato = false;
    db::Database::setCommitHook([&](db::Database &) {
        if (!std::exchange(tagliato, true))
            testdb::adminExec(s("KILL CONNECTION ") + secondo);
    });
    e = fatturapa::GENERA_FATTURA_PA(b, percorso);
    db::Database::setCommitHook({});
    EXPECT_FALSE(e.generata);
    EXPECT_TRUE(e.errore.startsWith(s("Il server dell'archivio non ha confermato il salvataggio e la fattura "
                                      "elettronica non risulta registrata: il file %1 resta nella cartella")
                                        .arg(cartella + s("/IT01234560157_00002.xml"))))
        << e.errore.toStdString();
    EXPECT_TRUE(QFile::exists(cartella + s("/IT01234560157_00002.xml")));
    EXPECT_EQ(numero(s("SELECT COUNT(*) FROM TB_DOCUMENTI_COLLEGATI WHERE COD_DOCUMENTO = ?"), {b}), 0);
    QFile::remove(cartella + s("/IT01234560157_00002.xml"));
    fatturapa::RisultatoFatturaPA dopo;
    genera(b, &dopo);
    EXPECT_EQ(dopo.progressivo, 3);
}

INSTANTIATE_TEST_SUITE_P(Backend, ProgressivoFE, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

// The golden files themselves pass the exchange system's controls, under their file names.
TEST(OroFE, GoldenFilesPassTheExchangeSystemControls)
{
    if (!sdi::disponibile())
        GTEST_SKIP() << "python3 non disponibile";
    QStringList file;
    QDirIterator it(s(ZUP_FIXTURES_DIR "/output/fatturapa"), {s("*.xml")}, QDir::Files,
                    QDirIterator::Subdirectories);
    while (it.hasNext())
        file << it.next();
    ASSERT_GE(file.size(), 7);
    const QHash<QString, QStringList> errori = sdi::errori(file);
    for (const QString &f : file) {
        EXPECT_TRUE(QFileInfo(f).fileName().startsWith(s("IT01234560157_"))) << f.toStdString();
        EXPECT_EQ(errori.value(QFileInfo(f).absoluteFilePath()), QStringList()) << f.toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, ScrittoreFE, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
