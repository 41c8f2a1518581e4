// The editor's save and what it carries into the archive: stock of supplier loads and returns,
// a paid customer invoice posted with its due dates and cash-book entry, a re-save with fewer
// lines, lots, pupils' reservations served once, the states of the documents lines were carried
// from, and a failure at each step: inside the save nothing is stored, after it the document
// stays saved and the step is reported.

#include "accounts/editor_services.h"
#include "accounts/posting.h"
#include "core/data/bound_sql.h"
#include "documents/editor/document_editor.h"
#include "documents/editor/recalled_lines.h"
#include "documents/editor/save_cascade.h"
#include "documents/printing.h"
#include "support/money_archive.h"

#include "support/service_override.h"
#include "support/test_main.h"

#include <QRegularExpression>

namespace
{

using namespace soldi;
using namespace documenti;

class Cascata : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
        IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
        IMPOSTAZIONI.FATT_STAMPA_IM = s("S");
        esegui(s("UPDATE TB_ANAGRAFICA SET CONDIZ_PAGA = 0, LISTINO_DEFAULT = 0, PERC_RIVALSA = 0"));
        esegui(s("UPDATE TB_ANAGRAFICA SET COD_INTERNO = '501' WHERE CODICE = 2"));
        pagamento(3, s("DF"), {30, 60});
        esegui(s("UPDATE TB_PAGAMENTI SET PAGATO = 1 WHERE CODICE = 3"));
        esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, FLAG_CONTABILIZZATO, DETRAZIONE) "
                 "VALUES (10, 'Ordine', 0, 0), (30, 'Preventivo', 0, 0)"));
        articolo(7, s("Libro di storia"), 5);
        articolo(8, s("Atlante"), 0);
        ultimoDocumento = 5000;
        INSTALLA_SERVIZI_CASCATA();
        SERVIZI().confermaPrimaNota = nullptr; // the cash-book entry saved as proposed
        SERVIZI().stampaDocumento = [this](int codice, int, int, const QString &modo) {
            stampe << QStringLiteral("%1 %2").arg(codice).arg(modo);
            return true;
        };
    }
    void TearDown() override
    {
        db::Database::setStatementHook(nullptr);
        testservizi::TOGLI_SERVIZI_CASCATA();
        SERVIZI().stampaDocumento = nullptr;
        Archivio::TearDown();
    }
    void articolo(int codice, const QString &descrizione, double giacenza)
    {
        esegui(s("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, PREZZO, PREZZO_ACQ, "
                 "IVAINCLUSA, IVAINCLUSAA, PEZZO, COD_VALUTA, QTA) VALUES (?, ?, ?, 4, 20, 14, 0, 0, 'Pz.', "
                 "1, ?)"),
               {codice, descrizione, descrizione.left(3), giacenza});
    }
    std::unique_ptr<EditorDocumento> nuovo(int anagrafica, int tipo, bool resa = false)
    {
        auto e = std::make_unique<EditorDocumento>(d(), anagrafica);
        e->impostaTipo(tipo);
        e->impostaCodSint(resa ? s("R") : QString());
        EXPECT_TRUE(e->APRI_DOCUMENTO(0));
        e->modificaTestata([&](auto &t) { t.MOVIM_NUM = s("X1"); });
        return e;
    }
    std::unique_ptr<EditorDocumento> riapri(int anagrafica, int codice)
    {
        auto e = std::make_unique<EditorDocumento>(d(), anagrafica);
        e->impostaEsistente(true);
        EXPECT_TRUE(e->APRI_DOCUMENTO(codice));
        e->CARICA_RIGHE_DOCUMENTO(codice);
        return e;
    }
    static RigaGriglia riga(int articolo, double qta, double prezzo = 10)
    {
        RigaGriglia g;
        g.articolo = articolo;
        g.quantita = qta;
        g.prezzo = prezzo;
        g.descrizione = QStringLiteral("riga %1").arg(articolo);
        g.aliquota = 22;
        g.codiceIva = 1;
        return g;
    }
    // Saves and runs the steps after the commit.
    EsitoCascata salva(EditorDocumento &e)
    {
        const EsitoSalvataggio esito = e.salva(false);
        EXPECT_TRUE(esito.salvato) << esito.messaggio.toStdString();
        return CASCATA_DOPO_SALVATAGGIO(e, esito.nuovo);
    }
    double giacenza(int articolo)
    {
        return numero(s("SELECT QTA FROM TB_ARTICOLO WHERE CODICE = ?"), {articolo});
    }
    int conta(const QString &sql, const QVariantList &v = {}) { return valore(sql, v).toInt(); }
    // Every row of the tables a save writes, as text.
    QString istantanea()
    {
        QString t;
        for (const char *sql :
             {"SELECT CODICE, COD_TIPO, QUADRATURA, STATO_STAMPA FROM TB_DOCUMENTI ORDER BY CODICE",
              "SELECT COD_DOCUMENTO, ORDINE_2, QTA, STATO, COD_DOCUMENTO_PROV FROM TB_MOVIMENTO "
              "ORDER BY COD_DOCUMENTO, ORDINE_2",
              "SELECT CLIENTE, LIBRO, QTA, QTA_ARRIVATA, STATO FROM TB_PRENOTAZIONI ORDER BY LIBRO",
              "SELECT COD_ARTICOLO, COD_LOTTO, QTA, COD_DOCUMENTO FROM TB_LOTTI ORDER BY COD_LOTTO",
              "SELECT CODICE, QTA FROM TB_ARTICOLO ORDER BY CODICE",
              "SELECT COD_DOCUMENTO, ORDINE_2 FROM TB_MOVIMENTO_NOTA ORDER BY COD_DOCUMENTO"}) {
            bound::Rows r(d(), s(sql));
            const int colonne = int(s(sql).section(s(" FROM"), 0, 0).count(QLatin1Char(','))) + 1;
            while (r.next()) {
                for (int i = 0; i < colonne; ++i)
                    t += r.value(i).toString() + QLatin1Char('|');
                t += QLatin1Char('\n');
            }
        }
        return t;
    }
    void falliscaSu(const QString &frammento)
    {
        db::Database::setStatementHook([frammento](db::Database &, const QString &sql) {
            if (sql.contains(frammento, Qt::CaseInsensitive))
                throw db::DbError(QStringLiteral("errore voluto"), sql);
        });
    }
    // A customer quote (type 30) of three lines, the source of the carry tests.
    int preventivo()
    {
        Testata t;
        t.tipo = 30;
        t.anagrafica = 2;
        ultimoDocumento = std::max(ultimoDocumento, conta(s("SELECT MAX(CODICE) FROM TB_DOCUMENTI")));
        const int codice = documento(t);
        for (int o = 1; o <= 3; ++o)
            Archivio::riga(codice, {.prezzo = 20,
                                    .qta = 5,
                                    .tipo = s("P"),
                                    .articolo = 7,
                                    .descrizione = s("Libro di storia"),
                                    .posizione = o});
        return codice;
    }
    // A row's quantity as typed in its cell.
    static void scriviQuantita(EditorDocumento &e, int r, double quantita)
    {
        RigaGriglia g = e.righe().at(r);
        g.quantita = quantita;
        e.modificaRiga(r, g, 2);
    }
    // The source lines "Inserisci selezione" took.
    static void prendi(EditorDocumento &e, const QList<RigaPrecedente> &prese)
    {
        for (const RigaPrecedente &p : prese)
            e.prendiRigaPrecedente(p);
    }
    static RigaPrecedente rigaFinestra(int documento, int ordine2, double disponibile, double caricare,
                                       const char *spunta)
    {
        RigaPrecedente p;
        p.documento = documento;
        p.ordine2 = ordine2;
        p.articolo = 7;
        p.totale = 5;
        p.disponibile = disponibile;
        p.caricare = caricare;
        p.spunta = QString::fromLatin1(spunta);
        return p;
    }

    QStringList stampe;
};

TEST_P(Cascata, CaricoEResoFornitoreMuovonoLaGiacenzaMaiSottoZero)
{
    struct Caso {
        const char *nome;
        bool resa;
        double qta;
        double attesa;
    };
    // 5 copies loaded before.
    Testata t;
    t.tipo = 3;
    t.anagrafica = 50;
    Riga carico;
    carico.articolo = 7;
    carico.qta = 5;
    carico.tipo = s("C");
    documento(t, {carico});
    for (const Caso &c : {Caso{"carico", false, 3, 8}, Caso{"reso oltre la giacenza", true, 10, 0}}) {
        SCOPED_TRACE(c.nome);
        auto e = nuovo(50, 3, c.resa);
        e->impostaRighe({riga(7, c.qta)});
        const EsitoCascata esito = salva(*e);
        EXPECT_TRUE(esito.avvisi.isEmpty()) << esito.avvisi.join(s("; ")).toStdString();
        EXPECT_EQ(giacenza(7), c.attesa);
        // Re-saving an existing note moves no stock.
        auto r = riapri(50, e->codice());
        salva(*r);
        EXPECT_EQ(giacenza(7), c.attesa);
    }
}

TEST_P(Cascata, FatturaPagataUnaSchedaScadenzeUnaVoltaPrimaNotaEStampa)
{
    auto e = nuovo(1, 1);
    e->modificaTestata([&](auto &t) { t.COD_PAGAMENTO = 3; });
    e->impostaRighe({riga(7, 2, 50), riga(8, 1, 100)});
    const EsitoCascata esito = salva(*e);
    EXPECT_TRUE(esito.avvisi.isEmpty()) << esito.avvisi.join(s("; ")).toStdString();
    const int codice = e->codice();
    ASSERT_EQ(conta(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {codice}), 1);
    const int scheda = valore(s("SELECT CODICE FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {codice}).toInt();
    EXPECT_EQ(esito.scheda, scheda);
    EXPECT_EQ(numero(s("SELECT TOTALE_IMPONIBILE + TOTALE_IVA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}),
              244);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda}), 2);
    EXPECT_EQ(numero(s("SELECT SUM(IMPORTO) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda}), 244);
    // The cash book: the card's total, money in, today; its entry linked to the card.
    bound::Rows voce(d(),
                     s("SELECT CODICE, IMPORTO_IMPONIBILE + IMPORTO_IVA, MOV_DATA, FLAG_EU FROM TB_MOVIMENTI "
                       "WHERE COD_SCHEDARIO = ?"),
                     {scheda});
    ASSERT_TRUE(voce.next());
    EXPECT_EQ(voce.number(1), 244);
    EXPECT_EQ(voce.date(2), QDate::currentDate());
    EXPECT_EQ(voce.integer(3), 2);
    EXPECT_EQ(conta(s("SELECT COD_PRIMANOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}), voce.integer(0));
    EXPECT_EQ(stampe, QStringList{QStringLiteral("%1 S").arg(codice)});

    // The card paid as a whole carries its due dates, paid with its entry.
    EXPECT_EQ(
        conta(s("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND STATO = 0"), {scheda}), 0);

    // Re-saved with one line less: the card follows, its paid due dates are kept and the editor
    // says so; no second card and no second payment.
    auto r = riapri(1, codice);
    ASSERT_EQ(r->righe().size(), 2);
    r->scartaUltimaRiga();
    const EsitoCascata di_nuovo = salva(*r);
    EXPECT_EQ(di_nuovo.avvisi,
              QStringList{s("Scadenze già pagate o presentate: aggiornarle dalla scheda contabile.")});
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {codice}), 1);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {codice}), 1);
    EXPECT_EQ(numero(s("SELECT TOTALE_IMPONIBILE + TOTALE_IVA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}),
              122);
    EXPECT_EQ(numero(s("SELECT SUM(IMPORTO) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda}), 244);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTI")), 1);

    // A paid due date is never regenerated away: the editor says so.
    auto terza = riapri(1, codice);
    scriviQuantita(*terza, 0, 3);
    const EsitoCascata pagate = salva(*terza);
    EXPECT_EQ(pagate.avvisi,
              QStringList{s("Scadenze già pagate o presentate: aggiornarle dalla scheda contabile.")});
    EXPECT_EQ(numero(s("SELECT SUM(IMPORTO) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda}), 244);
    EXPECT_EQ(numero(s("SELECT TOTALE_IMPONIBILE + TOTALE_IVA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}),
              183);
}

// A supplier's invoice shows its accounting card after the save, through the window the program
// installs with the cascade; a customer's invoice does not, nor a cascade installed without one.
TEST_P(Cascata, LaFatturaDelFornitoreMostraLaSuaScheda)
{
    QList<int> mostrate;
    INSTALLA_SERVIZI_CASCATA([&mostrate](int scheda) { mostrate << scheda; });
    auto cliente = nuovo(1, 1);
    cliente->impostaRighe({riga(7, 1)});
    EXPECT_GT(salva(*cliente).scheda, 0);
    EXPECT_TRUE(mostrate.isEmpty());

    auto fornitore = nuovo(50, 1);
    fornitore->impostaRighe({riga(7, 1)});
    const EsitoCascata esito = salva(*fornitore);
    EXPECT_TRUE(esito.avvisi.isEmpty()) << esito.avvisi.join(s("; ")).toStdString();
    ASSERT_GT(esito.scheda, 0);
    EXPECT_EQ(mostrate, QList<int>{esito.scheda});

    INSTALLA_SERVIZI_CASCATA();
    auto senzaFinestra = nuovo(50, 1);
    senzaFinestra->modificaTestata([&](auto &t) { t.MOVIM_NUM = s("X2"); });
    senzaFinestra->impostaRighe({riga(7, 1)});
    EXPECT_GT(salva(*senzaFinestra).scheda, 0);
    EXPECT_EQ(mostrate.size(), 1);
}

TEST_P(Cascata, LaContabilizzazioneDopoIlSalvataggioNonRileggeIlDocumento)
{
    // The posting after a save takes the value the save stored: that value is what the archive
    // holds (codes, number, positions, notes, columns another workstation wrote), and the
    // document's header and lines are not read again for it.
    static int letture = 0;
    const auto cascata = [&](EditorDocumento &e) {
        const EsitoSalvataggio esito = e.salva(false);
        EXPECT_TRUE(esito.salvato) << esito.messaggio.toStdString();
        const std::optional<Documento> archivio = leggiDocumento(d(), e.codice(), false);
        EXPECT_TRUE(archivio);
        if (!archivio)
            return 0;
        // The columns in which the value differs from the archive.
        QStringList diverse;
        for (const ColonnaDocumento<TestataDocumento> &c : colonneTestata())
            if (c.valore(e.salvato().testata) != c.valore(archivio->testata))
                diverse << QString::fromLatin1(c.nome);
        EXPECT_EQ(e.salvato().righe.size(), archivio->righe.size());
        for (qsizetype i = 0; i < std::min(e.salvato().righe.size(), archivio->righe.size()); ++i) {
            for (const ColonnaDocumento<RigaDocumento> &c : colonneRiga())
                if (c.valore(e.salvato().righe.at(i)) != c.valore(archivio->righe.at(i)))
                    diverse << s("%1 di riga %2").arg(QString::fromLatin1(c.nome)).arg(i + 1);
            if (e.salvato().righe.at(i).NOTA != archivio->righe.at(i).NOTA)
                diverse << s("NOTA di riga %1").arg(i + 1);
        }
        EXPECT_TRUE(diverse.isEmpty()) << diverse.join(s(", ")).toStdString();
        letture = 0;
        db::Database::setStatementHook([](db::Database &, const QString &sql) {
            static const QRegularExpression documento(
                s("^SELECT .* FROM (TB_DOCUMENTI WHERE CODICE|TB_MOVIMENTO WHERE COD_DOCUMENTO) = \\?"));
            // the lock of the stored row, which reads only its place in the party's chain, is no read
            // of the document
            if (documento.match(sql.simplified()).hasMatch() &&
                !sql.simplified().startsWith(s("SELECT POSTO_CONTABILE FROM TB_DOCUMENTI")))
                ++letture;
        });
        const EsitoCascata c = CASCATA_DOPO_SALVATAGGIO(e, esito.nuovo);
        db::Database::setStatementHook(nullptr);
        // the invoice is paid as a whole (a cash term): saved again, its paid due dates stay
        EXPECT_TRUE(c.avvisi.isEmpty() ||
                    (!esito.nuovo &&
                     c.avvisi == QStringList{s("Scadenze già pagate o presentate: aggiornarle dalla scheda "
                                               "contabile.")}))
            << c.avvisi.join(s("; ")).toStdString();
        return c.scheda;
    };
    const auto scheda = [&](int codice, double imponibile, double iva, const QString &numero) {
        bound::Rows c(
            d(), s("SELECT TOTALE_IMPONIBILE, TOTALE_IVA, NUM_MOVIMENTO FROM TB_SCHEDARIO WHERE CODICE = ?"),
            {codice});
        ASSERT_TRUE(c.next());
        EXPECT_NEAR(c.number(0), imponibile, 1e-9);
        EXPECT_NEAR(c.number(1), iva, 1e-9);
        EXPECT_EQ(c.text(2).trimmed(), numero);
    };

    auto e = nuovo(1, 1);
    e->modificaTestata([&](auto &t) { t.COD_PAGAMENTO = 3; });
    e->impostaRighe({riga(7, 2, 50), riga(8, 1, 12.5)});
    e->note().scrivi(2, s("consegna al piano"));
    const int codiceScheda = cascata(*e);
    ASSERT_GT(codiceScheda, 0);
    EXPECT_EQ(letture, 0);
    ASSERT_EQ(e->salvato().righe.size(), 2);
    EXPECT_EQ(e->salvato().righe.at(1).NOTA.trimmed(), s("consegna al piano"));
    scheda(codiceScheda, 112.5, 24.75, s("X1"));

    // Re-saved after another workstation changed a column the editor neither compares nor
    // writes: the value carries the stored state, the new line its position.
    auto r = riapri(1, e->codice());
    esegui(s("UPDATE TB_MOVIMENTO SET STATO = 4 WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 1"), {e->codice()});
    r->modificaTestata([&](auto &t) { t.MOVIM_NUM = s("X2"); });
    scriviQuantita(*r, 0, 3);
    r->impostaRighe(r->righe() + QList<RigaGriglia>{riga(8, 2, 10)});
    EXPECT_EQ(cascata(*r), codiceScheda);
    EXPECT_EQ(letture, 0);
    ASSERT_EQ(r->salvato().righe.size(), 3);
    EXPECT_EQ(r->salvato().righe.at(0).STATO, 4);
    EXPECT_EQ(r->salvato().righe.at(2).ORDINE_2, 3);
    scheda(codiceScheda, 182.5, 40.15, s("X2"));
    // Saved once more from the same window: the other workstation's state stays.
    scriviQuantita(*r, 1, 2);
    EXPECT_EQ(cascata(*r), codiceScheda);
    EXPECT_EQ(
        conta(s("SELECT STATO FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND ORDINE_2 = 1"), {e->codice()}),
        4);
    scheda(codiceScheda, 195, 42.9, s("X2"));
}

TEST_P(Cascata, LottiInseritiAggiornatiECancellatiAZero)
{
    auto e = nuovo(50, 3);
    e->impostaRighe({riga(7, 4)});
    e->impostaInsiemeLotti({{7, 11, 3, 0, 1}, {7, 12, 1, 0, 1}, {7, 13, 0, 0, 1}});
    salva(*e);
    const int codice = e->codice();
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_LOTTI WHERE COD_DOCUMENTO = ?"), {codice}), 3);
    EXPECT_EQ(numero(s("SELECT QTA FROM TB_LOTTI WHERE COD_LOTTO = 13")), 0); // a new 0 is stored as 0

    auto r = riapri(50, codice);
    r->impostaInsiemeLotti({{7, 11, 4, 0, 1}, {7, 12, 0, 0, 1}});
    salva(*r);
    EXPECT_EQ(numero(s("SELECT QTA FROM TB_LOTTI WHERE COD_LOTTO = 11")), 4);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_LOTTI WHERE COD_LOTTO = 12")), 0);
}

TEST_P(Cascata, PrenotazioniDellAlunnoServiteUnaVoltaSola)
{
    // Pupil 501 (account 2): book 7 arrived (2 of 3), book 8 held (1).
    esegui(s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, QTA, QTA_ARRIVATA, STATO) VALUES "
             "(501, 7, 3, 2, 2), (501, 8, 1, 0, 2)"));
    auto e = nuovo(2, 3);
    e->impostaRighe({riga(7, 2), riga(8, 1)});
    salva(*e);
    EXPECT_EQ(numero(s("SELECT QTA FROM TB_PRENOTAZIONI WHERE LIBRO = 7")), 1);
    EXPECT_EQ(numero(s("SELECT QTA_ARRIVATA FROM TB_PRENOTAZIONI WHERE LIBRO = 7")), 0);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE LIBRO = 8")), 0);

    // A new reservation of book 8 is not served by re-saving the same note.
    esegui(
        s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, QTA, QTA_ARRIVATA, STATO) VALUES (501, 8, 1, 0, 2)"));
    esegui(s("UPDATE TB_PRENOTAZIONI SET QTA_ARRIVATA = 1 WHERE LIBRO = 7"));
    salva(*riapri(2, e->codice()));
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI WHERE LIBRO = 8")), 1);
    EXPECT_EQ(numero(s("SELECT QTA_ARRIVATA FROM TB_PRENOTAZIONI WHERE LIBRO = 7")), 1);

    // One more copy added later serves it, never below 0.
    auto piu = riapri(2, e->codice());
    scriviQuantita(*piu, 0, 4);
    salva(*piu);
    EXPECT_EQ(numero(s("SELECT QTA FROM TB_PRENOTAZIONI WHERE LIBRO = 7")), 0);
}

TEST_P(Cascata, StatiDelleRigheRiportateDaUnDocumentoPrecedente)
{
    const int fonte = preventivo();
    // Line 1 carried whole, line 2 in part, line 3 left.
    auto e = nuovo(2, 10);
    e->impostaRighe({riga(7, 5), riga(7, 1)});
    prendi(*e, {rigaFinestra(fonte, 1, 0, 5, "INSERITO"), rigaFinestra(fonte, 2, 2, 1, "PARZIALE")});
    salva(*e);
    const auto stato = [&](int o) {
        bound::Rows r(d(),
                      s("SELECT STATO, COD_DOCUMENTO_PROV FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND "
                        "ORDINE_2 = ?"),
                      {fonte, o});
        r.next();
        return std::pair{r.integer(0), r.integer(1)};
    };
    EXPECT_EQ(stato(1), std::pair(11, e->codice()));
    EXPECT_EQ(stato(2), std::pair(22, e->codice()));
    EXPECT_EQ(stato(3), std::pair(0, 0));
    EXPECT_EQ(conta(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {fonte}), 0);

    // Every line carried whole closes the source.
    const int seconda = preventivo();
    auto tutto = nuovo(2, 10);
    tutto->impostaRighe({riga(7, 15)});
    prendi(*tutto, {rigaFinestra(seconda, 1, 0, 5, "INSERITO"), rigaFinestra(seconda, 2, 0, 5, "INSERITO"),
                    rigaFinestra(seconda, 3, 0, 5, "INSERITO")});
    salva(*tutto);
    EXPECT_EQ(conta(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {seconda}), 11);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND STATO = 11"), {seconda}),
              3);
}

TEST_P(Cascata, OrdineTrasferitoInteroSegnatoESoloAlSalvataggio)
{
    Testata t;
    t.tipo = 10;
    t.anagrafica = 50;
    const int ordine = documento(t);
    for (int o = 1; o <= 2; ++o)
        Archivio::riga(ordine, {.prezzo = 14,
                                .qta = 2,
                                .tipo = s("O"),
                                .articolo = 7,
                                .descrizione = s("Libro di storia"),
                                .posizione = o});
    const QString prima = istantanea();
    {
        auto chiuso = nuovo(50, 3);
        ASSERT_TRUE(TRASFERISCI_ORDINE(*chiuso, ordine));
        chiuso->annulla(); // closed without saving
    }
    EXPECT_EQ(istantanea(), prima);

    auto e = nuovo(50, 3);
    ASSERT_TRUE(TRASFERISCI_ORDINE(*e, ordine));
    salva(*e);
    EXPECT_EQ(conta(s("SELECT STATO_STAMPA FROM TB_DOCUMENTI WHERE CODICE = ?"), {ordine}), 11);
    EXPECT_EQ(conta(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {ordine}), 11);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND STATO = 11"), {ordine}),
              2);
}

TEST_P(Cascata, UnErroreDentroIlSalvataggioLasciaTuttoComEra)
{
    // A supplier order line held by the order being written (state 10).
    Testata t;
    t.tipo = 10;
    t.anagrafica = 50;
    const int tenuto = documento(t);
    Archivio::riga(tenuto, {.tipo = s("O"), .articolo = 8, .stato = 10});
    esegui(
        s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, QTA, QTA_ARRIVATA, STATO) VALUES (501, 7, 2, 2, 2)"));
    const int fonte = preventivo();
    struct Caso {
        const char *nome;
        const char *frammento;
        int anagrafica;
        int tipo;
    };
    const Caso casi[] = {
        {"testata", "INSERT INTO TB_DOCUMENTI", 2, 3},
        {"righe", "INSERT INTO TB_MOVIMENTO ", 2, 3},
        {"note", "TB_MOVIMENTO_NOTA", 2, 3},
        {"stati delle fonti", "COD_DOCUMENTO_PROV = ? WHERE", 2, 3},
        {"prenotazioni", "UPDATE TB_PRENOTAZIONI", 2, 3},
        {"lotti", "INSERT INTO TB_LOTTI", 2, 3},
        {"giacenza", "UPDATE TB_ARTICOLO", 50, 3},
        {"righe d'ordine tenute", "STATO = 11 WHERE TIPO", 50, 10},
    };
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString prima = istantanea();
        auto e = nuovo(c.anagrafica, c.tipo);
        e->impostaRighe({riga(7, 2)});
        e->impostaInsiemeLotti({{7, 21, 2, 0, 1}});
        e->note().scrivi(1, s("{\\rtf1 nota}"));
        e->prendiRigaPrecedente(rigaFinestra(fonte, 1, 0, 5, "INSERITO"));
        falliscaSu(s(c.frammento));
        const EsitoSalvataggio esito = e->salva(false);
        db::Database::setStatementHook(nullptr);
        EXPECT_FALSE(esito.salvato);
        EXPECT_FALSE(esito.messaggio.isEmpty());
        EXPECT_EQ(istantanea(), prima);
        // The editor keeps its notes for another try.
        EXPECT_TRUE(e->note().esiste(1));
        e->annulla();
    }
}

// The box names the document as saved, says never to save it again and what completes the step;
// the failure is logged once; the advice followed leaves one document with one card.
TEST_P(Cascata, UnErroreDopoIlSalvataggioLasciaIlDocumentoEDiceIlPasso)
{
    struct Caso {
        const char *nome;
        bool stampa;
        bool collegamento; // the server lost while the step ran
        const char *passo;
        const char *consiglio;
    };
    for (const Caso &c :
         {Caso{"contabilizzazione", false, false, "la contabilizzazione",
               "la contabilizzazione sarà completata al prossimo avvio del programma o quando "
               "il documento verrà aperto"},
          Caso{"collegamento perso", false, true, "la contabilizzazione",
               "la contabilizzazione sarà completata al prossimo avvio"},
          Caso{"stampa", true, false, "la stampa", "stampare il documento dall'elenco"}}) {
        SCOPED_TRACE(c.nome);
        if (c.stampa)
            SERVIZI().stampaDocumento = [](int, int, int, const QString &) -> bool {
                throw db::DbError(QStringLiteral("stampante non raggiungibile"));
            };
        const int documenti = conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI"));
        auto e = nuovo(1, 1);
        e->impostaRighe({riga(7, 1, 100)});
        const EsitoSalvataggio salvato = e->salva(false);
        ASSERT_TRUE(salvato.salvato);
        const qsizetype righeLog = log().count(s("Errore dell'archivio"));
        if (c.collegamento)
            db::Database::setStatementHook([](db::Database &, const QString &sql) {
                if (sql.contains(s("INSERT INTO TB_SCHEDARIO")))
                    throw db::DbError::connectionLost(s("Il collegamento con il server dell'archivio si è "
                                                        "interrotto: i dati non sono stati "
                                                        "salvati. Ripetere l'operazione."),
                                                      QSqlError(s("Lost connection to server during query"),
                                                                QString(), QSqlError::ConnectionError,
                                                                s("2013")),
                                                      sql);
            });
        else if (!c.stampa)
            falliscaSu(s("INSERT INTO TB_SCHEDARIO"));
        const EsitoCascata esito = CASCATA_DOPO_SALVATAGGIO(*e, salvato.nuovo);
        db::Database::setStatementHook(nullptr);
        ASSERT_EQ(esito.avvisi.size(), 1);
        const QString &avviso = esito.avvisi[0];
        EXPECT_TRUE(avviso.startsWith(s("Il documento n. ") + e->testata().MOVIM_NUM.trimmed() +
                                      s(" è stato salvato, ma ") + s(c.passo)))
            << avviso.toStdString();
        EXPECT_TRUE(avviso.contains(s("Non ripetere il salvataggio: ") + s(c.consiglio)))
            << avviso.toStdString();
        EXPECT_FALSE(avviso.contains(s("non sono stati salvati"))) << avviso.toStdString();
        EXPECT_FALSE(avviso.contains(s("Ripetere"))) << avviso.toStdString();
        const QStringList righe =
            log().split(s("\r\n"), Qt::SkipEmptyParts).filter(s("Errore dell'archivio"));
        EXPECT_EQ(righe.size(), righeLog + 1);
        EXPECT_TRUE(righe.value(righe.size() - 1).contains(s("è stato salvato, ma ") + s(c.passo)))
            << righe.value(righe.size() - 1).toStdString();
        if (c.collegamento)
            EXPECT_TRUE(righe.value(righe.size() - 1).contains(s("[codice 2013]")));
        EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {e->codice()}), 1);
        EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {e->codice()}),
                  c.stampa ? 1 : 0);
        // The advice followed: the posting completed when the document is opened; no second
        // document.
        if (!c.stampa)
            contabilita::COMPLETA_CONTABILIZZAZIONI(e->codice());
        EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {e->codice()}), 1);
        EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI")), documenti + 1);
    }
}

// The connection lost after the commit was sent (here the server ends it, so nothing is stored):
// the box names the document's number to look for in the list before saving again; the advice
// followed leaves one document.
TEST_P(Cascata, UnSalvataggioNonConfermatoDiceDiCercareIlNumero)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "a server's connection";
    const int documenti = conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI"));
    auto e = nuovo(1, 1);
    e->impostaRighe({riga(7, 1, 100)});
    const QString collegamento = valore(s("SELECT CONNECTION_ID()")).toString();
    db::Database::setCommitHook(
        [&](db::Database &) { testdb::adminExec(s("KILL CONNECTION ") + collegamento); });
    const EsitoSalvataggio esito = e->salva(false);
    db::Database::setCommitHook({});
    EXPECT_FALSE(esito.salvato);
    const QString numero = s("X1");
    EXPECT_TRUE(esito.messaggio.contains(s("il documento potrebbe essere stato salvato")))
        << esito.messaggio.toStdString();
    EXPECT_TRUE(esito.messaggio.contains(s("cercare il numero ") + numero + s(" nell'elenco dei documenti")))
        << esito.messaggio.toStdString();
    ASSERT_TRUE(esito.errore);
    EXPECT_TRUE(esito.errore->isCommitInDoubt());
    // The advice: saved again only when the number is not in the list.
    if (conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_TIPO = 1 AND MOVIM_NUM = ?"), {numero}) == 0)
        EXPECT_TRUE(e->salva(false).salvato);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_TIPO = 1 AND MOVIM_NUM = ?"), {numero}),
              1);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI")), documenti + 1);
}

// A save whose commit the server never confirmed, then "Salva" again: the window held the code the
// save used, and the second save settles the outcome before it writes. Stored meanwhile: shown as
// stored (its number), what follows a save runs once (one card), no second document. Nothing stored:
// saved once, under the same code. Another document planted under the code: a new code. The same
// for a stored document changed (header and lines): never taken for another workstation's change,
// its card posted once with the new figures, and the window saves on from there; changed elsewhere
// after it was stored, said so.
TEST_P(Cascata, UnSalvataggioNonConfermatoNonVieneSalvatoDueVolte)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "the outcome of a commit on SQLite is always known";
    enum class Esito { Memorizzato, NonMemorizzato, AltroSottoIlCodice };
    const struct {
        const char *nome;
        Esito esito;
        bool esistente;
        bool altrove = false; // another workstation changes the header after the commit
    } casi[] = {{"memorizzato", Esito::Memorizzato, false},
                {"non memorizzato", Esito::NonMemorizzato, false},
                {"un altro documento sotto il codice", Esito::AltroSottoIlCodice, false},
                {"modifica memorizzata", Esito::Memorizzato, true},
                {"modifica non memorizzata", Esito::NonMemorizzato, true},
                {"modifica memorizzata, poi cambiata altrove", Esito::Memorizzato, true, true}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        const int documenti = conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI"));
        auto e = nuovo(1, 1);
        const QString numero = s("X%1%2").arg(int(c.esito) + 1).arg(c.esistente ? s("E") : QString());
        e->modificaTestata([&](auto &t) { t.MOVIM_NUM = numero; });
        e->impostaRighe({riga(7, 1, 100)});
        if (c.esistente) {
            // Stored and posted, then changed: a header field, a line's quantity, a line added.
            salva(*e);
            e->modificaTestata([&](auto &t) { t.PORTO = s("Franco"); });
            scriviQuantita(*e, 0, 3);
            QList<RigaGriglia> righe = e->righe();
            righe << riga(8, 1, 50);
            e->impostaRighe(righe);
        }
        const int codice = e->codice();
        // The commit reaches the server (or not), then the connection is lost before the answer.
        testdb::loseNextCommitAnswer(c.esito == Esito::Memorizzato);
        const EsitoSalvataggio prima = e->salva(false);
        db::Database::setCommitHook({});
        ASSERT_FALSE(prima.salvato);
        ASSERT_TRUE(prima.errore && prima.errore->isCommitInDoubt())
            << prima.messaggio.toStdString()
            << (prima.errore ? prima.errore->driverText().toStdString() : "");
        EXPECT_TRUE(e->salvataggioInDubbio());
        EXPECT_EQ(e->codice(), codice);
        EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = ?"), {codice}),
                  c.esito == Esito::Memorizzato || c.esistente ? 1 : 0);
        if (c.esistente) {
            // What was typed stays in the window.
            EXPECT_EQ(e->testata().PORTO, s("Franco"));
            ASSERT_EQ(e->righe().size(), 2);
            EXPECT_EQ(e->righe().at(0).quantita, 3);
        }
        if (c.esito == Esito::AltroSottoIlCodice)
            esegui(s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, MOVIM_NUM, MOVIM_DATA) VALUES "
                     "(?, 1, "
                     "2, 'Z9', ?)"),
                   {codice, bound::day(QDate(2024, 1, 2))});
        if (c.altrove) {
            esegui(s("UPDATE TB_DOCUMENTI SET PORTO = 'Assegnato' WHERE CODICE = ?"), {codice});
            const EsitoSalvataggio rifiutato = e->salva(false);
            EXPECT_FALSE(rifiutato.salvato);
            EXPECT_TRUE(rifiutato.messaggio.contains(s("altra postazione")))
                << rifiutato.messaggio.toStdString();
            EXPECT_FALSE(e->salvataggioInDubbio());
            continue;
        }

        const EsitoSalvataggio dopo = e->salva(false);
        ASSERT_TRUE(dopo.salvato) << dopo.messaggio.toStdString();
        EXPECT_FALSE(e->salvataggioInDubbio());
        EXPECT_FALSE(dopo.messaggio.contains(s("altra postazione"))) << dopo.messaggio.toStdString();
        const EsitoCascata cascata = CASCATA_DOPO_SALVATAGGIO(*e, dopo.nuovo);
        EXPECT_TRUE(cascata.avvisi.isEmpty()) << cascata.avvisi.join(s("; ")).toStdString();
        if (c.esito == Esito::Memorizzato)
            EXPECT_EQ(dopo.messaggio,
                      s("Il salvataggio precedente, che il server non aveva confermato, è andato a "
                        "buon fine: il documento n. ") +
                          numero + s(" è salvato."));
        else
            EXPECT_TRUE(dopo.messaggio.isEmpty()) << dopo.messaggio.toStdString();
        if (c.esito == Esito::AltroSottoIlCodice)
            EXPECT_NE(e->codice(), codice);
        else
            EXPECT_EQ(e->codice(), codice);
        EXPECT_EQ(e->testata().MOVIM_NUM, numero);
        EXPECT_TRUE(e->esistente());
        // One document of this save, with its lines, and one card posted from it.
        EXPECT_EQ(
            conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE MOVIM_NUM = ? AND COD_ANAG = 1"), {numero}), 1);
        EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {e->codice()}),
                  c.esistente ? 2 : 1);
        EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {e->codice()}), 1);
        EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI")),
                  documenti + (c.esito == Esito::AltroSottoIlCodice ? 2 : 1));
        if (!c.esistente)
            continue;
        EXPECT_EQ(valore(s("SELECT PORTO FROM TB_DOCUMENTI WHERE CODICE = ?"), {codice}).toString().trimmed(),
                  s("Franco"));
        EXPECT_EQ(this->numero(s("SELECT SUM(QTA) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {codice}), 4);
        EXPECT_EQ(
            this->numero(s("SELECT TOTALE_IMPONIBILE + TOTALE_IVA FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"),
                         {codice}),
            427);
        // The window goes on from the document as stored: the next change is its own.
        scriviQuantita(*e, 1, 2);
        salva(*e);
        EXPECT_EQ(this->numero(s("SELECT SUM(QTA) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {codice}), 5);
        EXPECT_EQ(
            this->numero(s("SELECT TOTALE_IMPONIBILE + TOTALE_IVA FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"),
                         {codice}),
            488);
    }
}

// A save left in doubt, then a line added after the message (a new document, a stored one changed):
// stored, the next save says so, runs what follows the earlier save once and keeps the added line,
// still to be saved; the save after stores it on the one document. Not stored, the next save stores
// everything once.
TEST_P(Cascata, UnaRigaAggiuntaDopoIlDubbioRestaESiSalva)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "the outcome of a commit on SQLite is always known";
    int n = 0;
    for (const bool esistente : {false, true})
        for (const bool memorizzato : {true, false}) {
            SCOPED_TRACE(s("%1, %2")
                             .arg(esistente ? s("salvato") : s("nuovo"),
                                  memorizzato ? s("memorizzato") : s("non memorizzato"))
                             .toStdString());
            auto e = nuovo(1, 1);
            const QString numero = s("D%1").arg(++n);
            e->modificaTestata([&](auto &t) { t.MOVIM_NUM = numero; });
            e->impostaRighe({riga(7, 1, 100)});
            if (esistente) {
                salva(*e);
                e->modificaTestata([&](auto &t) { t.PORTO = s("Franco"); });
            }
            testdb::loseNextCommitAnswer(memorizzato);
            const EsitoSalvataggio prima = e->salva(false);
            db::Database::setCommitHook({});
            ASSERT_TRUE(prima.errore && prima.errore->isCommitInDoubt()) << prima.messaggio.toStdString();
            QList<RigaGriglia> righe = e->righe();
            righe << riga(8, 1, 50);
            e->impostaRighe(righe);
            const int codice = e->codice();

            EsitoSalvataggio dopo = e->salva(false);
            ASSERT_TRUE(dopo.salvato) << dopo.messaggio.toStdString();
            EXPECT_FALSE(e->salvataggioInDubbio());
            CASCATA_DOPO_SALVATAGGIO(*e, dopo.nuovo);
            if (memorizzato) {
                EXPECT_EQ(dopo.messaggio, MSG_SALVATO_MODIFICHE_DOPO);
                EXPECT_EQ(dopo.accertato, Accertato::SalvatoConModifiche);
                EXPECT_EQ(dopo.nuovo, !esistente);
                EXPECT_EQ(e->righe().size(), 2);
                EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {codice}), 1);
                dopo = e->salva(false);
                ASSERT_TRUE(dopo.salvato) << dopo.messaggio.toStdString();
                EXPECT_FALSE(dopo.nuovo);
                EXPECT_TRUE(dopo.messaggio.isEmpty()) << dopo.messaggio.toStdString();
                CASCATA_DOPO_SALVATAGGIO(*e, dopo.nuovo);
            } else {
                EXPECT_TRUE(dopo.messaggio.isEmpty()) << dopo.messaggio.toStdString();
            }
            EXPECT_EQ(e->codice(), codice);
            EXPECT_EQ(
                conta(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE MOVIM_NUM = ? AND COD_ANAG = 1"), {numero}),
                1);
            EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {codice}), 2);
            EXPECT_EQ(
                conta(s("SELECT COUNT(*) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND COD_ARTICOLO = 8"),
                      {codice}),
                1);
            if (esistente)
                EXPECT_EQ(valore(s("SELECT PORTO FROM TB_DOCUMENTI WHERE CODICE = ?"), {codice})
                              .toString()
                              .trimmed(),
                          s("Franco"));
            EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {codice}), 1);
            EXPECT_EQ(
                this->numero(
                    s("SELECT TOTALE_IMPONIBILE + TOTALE_IVA FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"),
                    {codice}),
                183);
        }
}

INSTANTIATE_TEST_SUITE_P(Backend, Cascata, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
