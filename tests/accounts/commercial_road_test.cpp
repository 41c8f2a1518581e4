// The commercial road end to end in installation 1010, whose supplier loads serve customers'
// orders: a customer order, a supplier order carried into the supplier's delivery note that loads
// the stock and covers the waiting order, the customer's delivery note carried from the order, a
// deferred invoice of it posted with two due dates, its electronic invoice valid against the
// official schema, its print-out with the file's totals, and the first due date paid into the cash
// book. A second workstation (this program run again with --banco) sells the same title over the
// counter meanwhile. Every step is checked to the cent; afterwards stock, cards, due dates and
// invoice numbers add up.

#include "accounts/due_date_editor.h"
#include "accounts/editor_services.h"
#include "accounts/save_with.h"
#include "core/records/loaders_articles.h"
#include "core/records/stock_totals.h"
#include "documents/editor/deferred_invoice.h"
#include "documents/editor/document_editor.h"
#include "documents/editor/recalled_lines.h"
#include "documents/editor/save_cascade.h"
#include "documents/model.h"
#include "documents/printing.h"
#include "output/einvoice_fixture.h"
#include "output/forms/invoice_print.h"
#include "platform/report/report_pdf.h"
#include "support/helper_process.h"
#include "support/service_override.h"

#include "support/test_main_forms.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <cstdio>

namespace
{

using namespace soldi;
using namespace documenti;

constexpr int kLibro = 7;
constexpr int kCliente = 1;
constexpr int kBanco = 2;
constexpr int kFornitore = 50;
constexpr int kVendite = 2;

RigaGriglia rigaLibro(double qta, double prezzo)
{
    RigaGriglia g;
    g.articolo = kLibro;
    g.quantita = qta;
    g.prezzo = prezzo;
    g.descrizione = QStringLiteral("Storia antica 1");
    g.aliquota = 4;
    g.codiceIva = 4;
    g.codMoneta = 1;
    return g;
}

void impostazioni(const QString &cartella)
{
    IMPOSTAZIONI.ZUPCOD = 1010;
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
    IMPOSTAZIONI.VALUTA_ARTICOLO = QStringLiteral("1");
    IMPOSTAZIONI.FATT_STAMPA_IM = QStringLiteral("N");
    IMPOSTAZIONI.SENTIERO_LOG = cartella + QLatin1Char('/');
    FORMATO_IMPORTI = QStringLiteral("#,##0.00");
    INSTALLA_SERVIZI_CASCATA();
    SERVIZI().stampaDocumento = [](int, int, int, const QString &) { return true; };
}

// Saves a new document of the account and runs the steps after the commit; 0 when not saved.
int salva(EditorDocumento &e, QString *errore = nullptr)
{
    const EsitoSalvataggio esito = e.salva(true);
    if (!esito.salvato) {
        if (errore)
            *errore = esito.messaggio;
        return 0;
    }
    const EsitoCascata cascata = CASCATA_DOPO_SALVATAGGIO(e, esito.nuovo);
    if (!cascata.avvisi.isEmpty() && errore)
        *errore = cascata.avvisi.join(QStringLiteral("; "));
    return e.codice();
}

// The counter. Arguments: --banco, backend, location, folder. Sells one copy of the title to
// the counter's customer kVendite times, each an invoice numbered and posted; prints "OK".
int banco(const QStringList &args)
{
    const auto backend = db::Backend(args.value(2).toInt());
    const QString cartella = args.value(4);
    try {
        db::Database &d = db::Database::open(QStringLiteral("ARCHIVIO_DATI"),
                                             testdb::connectionParams(backend, args.value(3), 30));
        Registry::setCurrentUserFile(cartella + QStringLiteral("/registry_banco.ini"));
        IMPOSTAZIONI.TIPO_DATABASE = backend == db::Backend::SQLite ? 0 : 1;
        impostazioni(cartella);
        IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
        for (int n = 0; n < kVendite; ++n) {
            EditorDocumento e(d, kBanco);
            e.impostaTipo(documenti::tipo::FATTURA);
            if (!e.APRI_DOCUMENTO(0))
                return 1;
            e.impostaRighe({rigaLibro(1, 18.95)});
            QString errore;
            if (salva(e, &errore) == 0 || !errore.isEmpty()) {
                std::printf("ERRORE %s\n", errore.toUtf8().constData());
                return 1;
            }
        }
    } catch (const db::DbError &e) {
        std::printf("ERRORE %s\n", e.message().toUtf8().constData());
        return 1;
    }
    std::printf("OK\n");
    return 0;
}

// The company, the customer's fiscal data and the e-invoice folder come from the e-invoice archive.
class StradaCommerciale : public fe::ArchivioFE
{
  protected:
    void SetUp() override
    {
        ArchivioFE::SetUp();
        impostazioni(archivio->tempDir());
        esegui(s("UPDATE TB_ANAGRAFICA SET CONDIZ_PAGA = 0, LISTINO_DEFAULT = 0, PERC_RIVALSA = 0, "
                 "FLAG_ARROTONDAMENTO = 0"));
        esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, FLAG_CONTABILIZZATO, DETRAZIONE) "
                 "VALUES (10, 'Ordine', 0, 0)"));
        esegui(s("UPDATE TB_TIPIDOC SET NOME_STAMPA = 'STAMPA004' WHERE CODICE = 5"));
        pagamento(3, s("DF"), {30, 60});
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, PREZZO_ACQ, "
                 "IVAINCLUSA, IVAINCLUSAA, PEZZO, COD_VALUTA, QTA) VALUES (?, 'Storia antica 1', 'STO1', 4, "
                 "18.95, 13.27, 0, 0, 'Pz.', 1, 0)"),
               {kLibro});
    }
    void TearDown() override
    {
        testservizi::TOGLI_SERVIZI_CASCATA();
        SERVIZI().stampaDocumento = nullptr;
        FORMATO_IMPORTI.clear();
        ArchivioFE::TearDown();
    }
    std::unique_ptr<EditorDocumento> nuovo(int anagrafica, int tipo)
    {
        auto e = std::make_unique<EditorDocumento>(d(), anagrafica);
        e->impostaTipo(tipo);
        EXPECT_TRUE(e->APRI_DOCUMENTO(0));
        return e;
    }
    int conta(const QString &sql, const QVariantList &v = {}) { return valore(sql, v).toInt(); }
    double giacenza()
    {
        SCH_ARTICOLO a;
        CARICA_ARTICOLO_DA_DATABASE(kLibro, false, a);
        bool trovato = false;
        return CALCOLA_GIACENZA(a, s("%"), QString(), trovato);
    }
    QString statoRighe(int documento)
    {
        QStringList t;
        bound::Rows r(
            d(), s("SELECT STATO, QTA_RIMASTA FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE_2"),
            {documento});
        while (r.next())
            t << QStringLiteral("%1/%2").arg(r.integer(0)).arg(r.number(1));
        return t.join(QLatin1Char(' '));
    }
};

TEST_P(StradaCommerciale, DallOrdineAlPagamentoConUnSecondoBancoCheVende)
{
    QString errore;
    // The customer orders three copies; nothing is on the shelf.
    auto ordine = nuovo(kCliente, documenti::tipo::ORDINE);
    ordine->impostaRighe({rigaLibro(3, 18.95)});
    const int ordineCliente = salva(*ordine, &errore);
    ASSERT_GT(ordineCliente, 0) << errore.toStdString();
    EXPECT_EQ(valore(s("SELECT TIPO FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {ordineCliente}).toString(),
              s("O"));
    EXPECT_EQ(statoRighe(ordineCliente), s("0/0"));

    // The counter of the other workstation starts selling (one copy at a time) meanwhile.
    const auto secondo = testmain::startHelper(
        {s("--banco"), QString::number(int(GetParam())), archivio->location(), archivio->tempDir()});
    ASSERT_TRUE(secondo->waitForStarted());

    // Five copies ordered from the supplier and delivered with its note: the stock is loaded and
    // the waiting customer order is covered.
    auto ordineF = nuovo(kFornitore, documenti::tipo::ORDINE);
    ordineF->impostaRighe({rigaLibro(5, 13.27)});
    const int ordineFornitore = salva(*ordineF, &errore);
    ASSERT_GT(ordineFornitore, 0) << errore.toStdString();
    auto carico = nuovo(kFornitore, documenti::tipo::DDT);
    carico->modificaTestata([&](auto &t) { t.MOVIM_NUM = s("B-77"); });
    ASSERT_TRUE(TRASFERISCI_ORDINE(*carico, ordineFornitore));
    const int ddtFornitore = salva(*carico, &errore);
    ASSERT_GT(ddtFornitore, 0) << errore.toStdString();
    EXPECT_EQ(valore(s("SELECT TIPO FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {ddtFornitore}).toString(),
              s("C"));
    EXPECT_NEAR(
        numero(s("SELECT SUM(QTA * PREZZO) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {ddtFornitore}),
        66.35, 0.001);
    EXPECT_EQ(conta(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {ordineFornitore}), 11);
    EXPECT_EQ(statoRighe(ordineCliente), s("13/0"));

    // The customer's delivery note carries the whole order.
    auto consegna = nuovo(kCliente, documenti::tipo::DDT);
    ASSERT_TRUE(TRASFERISCI_ORDINE(*consegna, ordineCliente));
    ASSERT_EQ(consegna->righe().size(), 1);
    EXPECT_DOUBLE_EQ(consegna->righe()[0].quantita, 3);
    const int ddtCliente = salva(*consegna, &errore);
    ASSERT_GT(ddtCliente, 0) << errore.toStdString();
    EXPECT_EQ(conta(s("SELECT STATO_STAMPA FROM TB_DOCUMENTI WHERE CODICE = ?"), {ordineCliente}), 11);
    // Its line stands delivered, not covered by the stock left, and the order is closed.
    EXPECT_EQ(statoRighe(ordineCliente), s("11/0"));
    EXPECT_EQ(conta(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {ordineCliente}), 11);
    EXPECT_NEAR(numero(s("SELECT SUM(QTA * PREZZO) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND TIPO = 'S'"),
                       {ddtCliente}),
                56.85, 0.001);

    // The deferred invoice of the note, on a term of two instalments: books carry the VAT their
    // publisher paid (code 4), so 3 x 18,95 = 56,85 is due: 28,00 and 28,85.
    FatturaDifferita fattura(d(), kCliente);
    ASSERT_TRUE(fattura.APRI_FATTURA_DIFFERITA());
    fattura.testata().COD_PAGAMENTO = 3;
    fattura.CARICA_DDT_SELEZIONATI({ddtCliente});
    ASSERT_EQ(fattura.ddt.size(), 1);
    EXPECT_NEAR(fattura.ddt[0].imponibile, 56.85, 0.001);
    EXPECT_NEAR(fattura.ddt[0].iva, 0, 0.001);
    const EsitoFatturaDifferita esito = fattura.salva();
    ASSERT_TRUE(esito.salvato) << esito.messaggio.toStdString();
    EXPECT_TRUE(esito.cascata.avvisi.isEmpty()) << esito.cascata.avvisi.join(s("; ")).toStdString();
    const int codiceFattura = fattura.codice();
    EXPECT_EQ(conta(s("SELECT STATO_STAMPA FROM TB_DOCUMENTI WHERE CODICE = ?"), {ddtCliente}), 2);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ? AND COD_DOCDDT = ?"),
                    {codiceFattura, ddtCliente}),
              1);
    ASSERT_EQ(conta(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {codiceFattura}), 1);
    const int scheda = conta(s("SELECT CODICE FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {codiceFattura});
    EXPECT_NEAR(numero(s("SELECT TOTALE_IMPONIBILE FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}), 56.85,
                0.001);
    EXPECT_NEAR(numero(s("SELECT TOTALE_IVA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}), 0, 0.001);
    ASSERT_EQ(conta(s("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda}), 2);
    EXPECT_NEAR(numero(s("SELECT SUM(IMPORTO) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda}),
                56.85, 0.001);

    // Its electronic invoice: valid against the official schema and the exchange system's checks,
    // its summary the card's.
    fatturapa::RisultatoFatturaPA file;
    const QByteArray xml = genera(codiceFattura, &file);
    ASSERT_FALSE(xml.isEmpty());
    const QString schema = fe::validaSchema(file.percorso);
    EXPECT_TRUE(schema.isEmpty()) << schema.toStdString();
    const fe::Verifica verifica = fe::verificaFile(xml);
    EXPECT_TRUE(verifica.errori.isEmpty()) << verifica.errori.join(s("; ")).toStdString();
    EXPECT_EQ(verifica.righe, 1);
    const auto [imponibileFile, ivaFile, totaleFile] = fe::totaliFile(xml);
    EXPECT_NEAR(imponibileFile, 56.85, 0.001);
    EXPECT_NEAR(ivaFile, 0, 0.001);
    EXPECT_NEAR(totaleFile, 56.85, 0.001);

    // Its print-out, read back from the PDF: the note's lines under its heading and the file's
    // totals to the cent.
    TFRM_STAMPA004 foglio;
    foglio.COD_DOCUMENTO_STAMPA = codiceFattura;
    const QString pdf = archivio->tempDir() + s("/differita.pdf");
    ASSERT_TRUE(foglio.ExportPdf(pdf));
    const QString testo = reportpdf::pdfPages(pdf).join(QLatin1Char('\f'));
    const QString numeroDdt =
        valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {ddtCliente}).toString();
    const qsizetype titolo = testo.indexOf(s("n° %1 del").arg(numeroDdt));
    ASSERT_GE(titolo, 0) << testo.toStdString();
    EXPECT_GT(testo.indexOf(s("Storia antica 1")), titolo);
    const stampa::PiedeFattura &piede = foglio.Piede();
    EXPECT_NEAR(piede.totaleImponibile, imponibileFile, 0.001);
    EXPECT_NEAR(piede.totaleIva, ivaFile, 0.001);
    EXPECT_NEAR(piede.totaleDocumento, totaleFile, 0.001);
    for (const QString &cifra : {piede.imponibile, piede.iva, piede.totale})
        EXPECT_TRUE(testo.contains(cifra)) << cifra.toStdString();
    EXPECT_TRUE(testo.contains(s("56,85")));

    // The first instalment is paid: one cash-book entry of its amount, money in.
    const double prima =
        numero(s("SELECT IMPORTO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 1"), {scheda});
    EXPECT_NEAR(
        prima +
            numero(s("SELECT IMPORTO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 2"), {scheda}),
        56.85, 0.001);
    EXPECT_NEAR(prima, 28, 1e-9); // whole euros before the last instalment
    contabilita::ScadenzeScheda scadenze;
    scadenze.CODICE_SCHEDA_SCADENZE = scheda;
    scadenze.DAREAVERE_SCADENZE = 1;
    scadenze.DITTA_SCADENZE = 1;
    ASSERT_TRUE(scadenze.CARICA_SCADENZE());
    scadenze.Q_SCADENZE.First();
    const int registrazione = salvaCon(scadenze, [&](auto &v) { v.STATO = true; });
    ASSERT_GT(registrazione, 0);
    EXPECT_NEAR(numero(s("SELECT IMPORTO_IMPONIBILE + IMPORTO_IVA FROM TB_MOVIMENTI WHERE CODICE = ?"),
                       {registrazione}),
                prima, 0.001);
    EXPECT_EQ(conta(s("SELECT FLAG_EU FROM TB_MOVIMENTI WHERE CODICE = ?"), {registrazione}), 2);
    EXPECT_EQ(conta(s("SELECT COD_PRIMANOTA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 1"),
                    {scheda}),
              registrazione);
    EXPECT_EQ(
        conta(s("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND STATO = 1"), {scheda}), 1);

    // The other workstation has sold its copies.
    // The forms above run the event loop, which may already have seen it end.
    ASSERT_TRUE(secondo->state() == QProcess::NotRunning || secondo->waitForFinished(180000));
    ASSERT_EQ(secondo->exitStatus(), QProcess::NormalExit);
    const QString uscita = QString::fromUtf8(secondo->readAllStandardOutput());
    ASSERT_EQ(secondo->exitCode(), 0) << uscita.toStdString();
    EXPECT_EQ(uscita.trimmed(), s("OK"));

    // Everything adds up: five loaded, three delivered, the counter's sold; one card per
    // invoice (18,95 each), every invoice with its own number of the series.
    EXPECT_NEAR(giacenza(), 5 - 3 - kVendite, 0.001);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_ANAG = ? AND COD_TIPO = 1"), {kBanco}),
              kVendite);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_SCHEDARIO")), kVendite + 1);
    EXPECT_NEAR(numero(s("SELECT SUM(TOTALE_IMPONIBILE + TOTALE_IVA) FROM TB_SCHEDARIO")),
                56.85 + kVendite * 18.95, 0.001);
    EXPECT_EQ(conta(s("SELECT COUNT(DISTINCT MOVIM_NUM) FROM TB_DOCUMENTI WHERE COD_TIPO IN (1, 5)")),
              kVendite + 1);
    EXPECT_EQ(conta(s("SELECT COUNT(DISTINCT PROTOCOLLO) FROM TB_SCHEDARIO")), kVendite + 1);
    EXPECT_NEAR(numero(s("SELECT SUM(IMPORTO) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda}),
                56.85, 0.001);
}

INSTANTIATE_TEST_SUITE_P(Archivi, StradaCommerciale, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

const testmain::HelperProcess kBancoVendita("--banco", banco);
