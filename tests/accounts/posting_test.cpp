// Posting documents into account cards: totals, side, protocol and due dates of each document type
// posted, re-posting, deferred invoices, carried rounding across two invoices, one card per
// document, a failure half way, and two workstations posting at once (the test program runs
// itself as the other workstation, --helper); postings left undone by a workstation killed after
// its save, completed once, and told once also when the start completing them ends before its
// message; one party's invoices saved by four workstations at once (--salva).

#include "accounts/accounting_card.h"
#include "accounts/due_dates.h"
#include "accounts/editor_services.h"
#include "accounts/posting.h"
#include "core/data/archive.h"
#include "core/records/codes.h"
#include "core/schema/schema_upgrade.h"
#include "documents/accounts_after_save.h"
#include "documents/computations.h"
#include "documents/document_store.h"
#include "documents/editor/document_editor.h"
#include "documents/editor/save_cascade.h"
#include "documents/pending_postings.h"
#include "support/money_archive.h"
#include "support/service_override.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QRegularExpression>
#include <QSqlRecord>
#include <QThread>
#include <cstdio>

namespace
{

using namespace soldi;
using namespace contabilita;

int posta(int documento, int tipo, bool esistente)
{
    Quadrature q;
    q.DOCUMENTO_ESISTENTE = esistente;
    q.CODICE_DOCUMENTO = documento;
    return q.QUADRA_DOCUMENTO(tipo);
}

class Quadratura : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        pagamento(1, s("DF"), {30, 60});
        pagamento(2, s("DF"), {30});
        descrizioneFattura = valore(s("SELECT DESCRIZONE FROM TB_TIPIDOC WHERE CODICE = 1")).toString();
    }
    // The card of a document: column -> value.
    QVariantMap scheda(int documento)
    {
        QVariantMap m;
        bound::Rows r(
            d(),
            s("SELECT CODICE, TOTALE_IMPONIBILE, TOTALE_IVA, CLI_FOR, DAREAVERE, PROTOCOLLO, DESCRIZIONE, "
              "IMPORTO_ARROTONDAMENTO, DATA_MOVIMENTO, NUM_MOVIMENTO, ANAGRAFICA, COD_TIPO, COD_PAGAMENTO "
              "FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"),
            {documento});
        if (!r.next())
            return m;
        const char *nomi[] = {"CODICE",      "IMPONIBILE",     "IVA",  "CLI_FOR", "DAREAVERE",  "PROTOCOLLO",
                              "DESCRIZIONE", "ARROTONDAMENTO", "DATA", "NUMERO",  "ANAGRAFICA", "TIPO",
                              "PAGAMENTO"};
        for (int i = 0; i < 13; ++i)
            m.insert(s(nomi[i]), r.value(i));
        m.insert(s("SCHEDE"),
                 valore(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {documento}));
        return m;
    }
    double sommaScadenze(int scheda)
    {
        return numero(s("SELECT SUM(IMPORTO) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda});
    }
    int scadenze(int scheda)
    {
        return valore(s("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda}).toInt();
    }
    // Everything posting may write, as text, to compare two moments.
    QString fotografia()
    {
        QStringList righe;
        for (const char *sql : {"SELECT * FROM TB_SCHEDARIO ORDER BY CODICE",
                                "SELECT * FROM TB_SCADENZIARIO ORDER BY COD_DOCUMENTO, ORDINE",
                                "SELECT * FROM TB_DOCUMENTI ORDER BY CODICE"}) {
            QSqlQuery q(d().sql());
            q.exec(s(sql));
            while (q.next()) {
                QStringList campi;
                for (int i = 0; i < q.record().count(); ++i)
                    campi << q.value(i).toString();
                righe << campi.join(QLatin1Char('|'));
            }
        }
        return righe.join(QLatin1Char('\n'));
    }
    QString descrizioneFattura;
};

TEST_P(Quadratura, FatturaCreataConProtocolloEScadenze)
{
    Testata t;
    t.pagamento = 1;
    t.trasporto = 10; // without VAT, at the 10 % of its code (creation used to give it no VAT: 22.00)
    t.ivaTrasporto = 2;
    const int doc = documento(t, {{.prezzo = 100}});
    const int codice = posta(doc, 1, false);
    ASSERT_GT(codice, 0);
    QVariantMap c = scheda(doc);
    EXPECT_EQ(c[s("CODICE")].toInt(), codice);
    EXPECT_DOUBLE_EQ(c[s("IMPONIBILE")].toDouble(), 110);
    EXPECT_DOUBLE_EQ(c[s("IVA")].toDouble(), 23);
    EXPECT_EQ(c[s("CLI_FOR")].toString(), s("C"));
    EXPECT_EQ(c[s("DAREAVERE")].toInt(), 1);
    EXPECT_EQ(c[s("PROTOCOLLO")].toInt(), 1);
    EXPECT_EQ(c[s("DESCRIZIONE")].toString(), descrizioneFattura + s(" n° 1"));
    EXPECT_EQ(c[s("NUMERO")].toString(), s("1"));
    EXPECT_EQ(c[s("PAGAMENTO")].toInt(), 1);
    EXPECT_EQ(scadenze(codice), 2);
    EXPECT_DOUBLE_EQ(sommaScadenze(codice), 133);
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {doc}).toInt(), 1);

    // The next invoice of the customers' series, and the suppliers' series of its own.
    EXPECT_EQ(scheda(documento(t, {{.prezzo = 5}}))[s("PROTOCOLLO")].toInt(), 0);
    const int seconda = documento(t, {{.prezzo = 5}});
    posta(seconda, 1, false);
    EXPECT_EQ(scheda(seconda)[s("PROTOCOLLO")].toInt(), 2);
    Testata acquisto;
    acquisto.anagrafica = 50;
    const int fornitore = documento(acquisto, {{.prezzo = 40, .tipo = s("C")}});
    posta(fornitore, 1, false);
    c = scheda(fornitore);
    EXPECT_EQ(c[s("PROTOCOLLO")].toInt(), 1);
    EXPECT_EQ(c[s("CLI_FOR")].toString(), s("F"));
    EXPECT_EQ(c[s("DAREAVERE")].toInt(), 3);
}

// A posting reads the lines with the header: its card has the totals of a card made from the
// lines read on their own, with no line, one, or many of every kind, in their order (the last
// one's currency counts), tare deducted or not.
TEST_P(Quadratura, RigheLetteConLaTestataComeLetteDaSole)
{
    const QList<QList<Riga>> casi{
        {},
        {{.prezzo = 100}},
        {{.prezzo = 10.01, .qta = 3, .codiceIva = 2, .aliquota = 10, .sc1 = 12.5, .articolo = 101},
         {.prezzo = 7.33, .qta = 7, .ivaInclusa = true, .articolo = 102},
         {.prezzo = 50, .omaggio = true, .articolo = 103},
         {.prezzo = 0.07,
          .qta = 13,
          .codiceIva = 4,
          .aliquota = 4,
          .sc1 = 10,
          .sc2 = 5,
          .sc3 = 2.5,
          .articolo = 104}},
    };
    for (const int installazione : {1000, 1035}) {
        IMPOSTAZIONI.ZUPCOD = installazione;
        for (int i = 0; i < int(casi.size()); ++i) {
            Testata t;
            t.pagamento = 1;
            t.sconto = 3;
            const int posto = documento(t, casi[i]), creato = documento(t, casi[i]);
            esegui(s("UPDATE TB_MOVIMENTO SET QTA_TARA = 0.5, CAUZIONE = 2 WHERE COD_DOCUMENTO IN (?, ?)"),
                   {posto, creato});
            // Lines written in another order than theirs, the last of them in whole units (lire).
            esegui(s("UPDATE TB_MOVIMENTO SET ORDINE_2 = 10 - ORDINE_2 WHERE COD_DOCUMENTO IN (?, ?)"),
                   {posto, creato});
            esegui(s("UPDATE TB_MOVIMENTO SET COD_MONETA = 2 WHERE ORDINE_2 = 9 AND COD_DOCUMENTO IN (?, ?)"),
                   {posto, creato});
            ASSERT_GT(posta(posto, 1, false), 0);
            Quadrature q;
            ASSERT_GT(q.CREA_SCHEDA_DOCUMENTO(creato), 0);
            const QVariantMap a = scheda(posto), b = scheda(creato);
            EXPECT_EQ(a[s("IMPONIBILE")].toDouble(), b[s("IMPONIBILE")].toDouble())
                << installazione << " " << i;
            EXPECT_EQ(a[s("IVA")].toDouble(), b[s("IVA")].toDouble()) << installazione << " " << i;
            if (i == 0) {
                EXPECT_EQ(a[s("IMPONIBILE")].toDouble(), 0);
            }
        }
    }
}

// Posting reads the document's header once, whether it creates the card or re-posts it (besides
// the lock of its stored row and the party's highest place).
TEST_P(Quadratura, LaTestataSiLeggeUnaVolta)
{
    static QStringList letture;
    const auto conta = [&](int documento, int tipo, bool esistente) {
        letture.clear();
        db::Database::setStatementHook([](db::Database &, const QString &sql) {
            static const QRegularExpression testata(s("FROM \\(*TB_DOCUMENTI\\b"));
            if (sql.trimmed().startsWith(s("SELECT"), Qt::CaseInsensitive) && sql.contains(testata) &&
                sql.contains(s("MOVIM_NUM")))
                letture << sql;
        });
        EXPECT_GT(posta(documento, tipo, esistente), 0);
        db::Database::setStatementHook({});
        return letture.size();
    };
    Testata t;
    t.pagamento = 1;
    const int fattura = documento(t, {{.prezzo = 100}, {.prezzo = 7.33, .qta = 3, .ivaInclusa = true}});
    EXPECT_EQ(conta(fattura, 1, false), 1) << letture.join(QLatin1Char('\n')).toStdString();
    EXPECT_EQ(conta(fattura, 1, true), 1) << letture.join(QLatin1Char('\n')).toStdString();
}

TEST_P(Quadratura, ScadenzeDellaSchedaNuovaComeRigenerate)
{
    // A new card's due dates are written from the figures just computed: the same rows as
    // those its regeneration writes from the stored card and party.
    pagamento(3, s("FM"), {30, 60, 90}, 0, false, true);
    pagamento(4, s("DF"), {30, 60}, 1.5);
    pagamento(5, s("DF"), {90, 30, 60});
    pagamento(6, s("DF"), {});
    pagamento(8, s(" fm"), {60, 30}, 2, true, false, 10, true);
    esegui(s("INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (8, NULL)"));
    const auto righeScadenze = [&](int scheda) {
        QStringList righe;
        QSqlQuery q(d().sql());
        q.prepare(s("SELECT * FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE"));
        q.addBindValue(scheda);
        q.exec();
        while (q.next()) {
            QStringList campi;
            for (int i = 0; i < q.record().count(); ++i)
                if (q.record().fieldName(i).toUpper() != s("CODICE"))
                    campi << q.value(i).toString();
            righe << campi.join(QLatin1Char('|'));
        }
        return righe;
    };
    const struct {
        const char *caso;
        int anagrafica;
        int pagamento;
        double trasporto;
        int ivaTrasporto;
        double incasso;
        int flagPa;
        int righe;
    } casi[] = {
        {"party with a bank, costs on VAT code 0", 1, 1, 10, 0, 2, 0, 2},
        {"carried rounding, month end, VAT first", 2, 3, 0, 1, 0, 0, 3},
        {"no such party: one due date", 99, 1, 0, 1, 0, 0, 1},
        {"split payment, VAT first", 1, 3, 0, 1, 0, 1, 3},
        {"collection charges of the term", 1, 4, 0, 1, 0, 0, 2},
        {"days written out of order", 1, 5, 0, 1, 0, 0, 3},
        {"a term without days", 1, 6, 0, 1, 0, 0, 1},
        {"no such term", 1, 77, 0, 1, 0, 0, 1},
        {"month end with days after, a day without value, riba", 1, 8, 0, 1, 0, 0, 3},
    };
    int numero = 0;
    for (const auto &c : casi) {
        Testata t;
        t.anagrafica = c.anagrafica;
        t.pagamento = c.pagamento;
        t.trasporto = c.trasporto;
        t.ivaTrasporto = c.ivaTrasporto;
        t.incasso = c.incasso;
        t.flagPa = c.flagPa;
        t.numero = QString::number(++numero);
        const int doc =
            documento(t, {{.prezzo = 123.45, .qta = 3}, {.prezzo = 7.77, .codiceIva = 4, .aliquota = 4}});
        if (c.flagPa)
            esegui(s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, ESIGIBILITAIVA) VALUES "
                     "(?, 1, 'S')"),
                   {doc});
        const int codice = posta(doc, 1, false);
        ASSERT_GT(codice, 0) << c.caso;
        const QStringList creati = righeScadenze(codice);
        EXPECT_EQ(creati.size(), c.righe) << c.caso;
        GENERAZIONE_SCADENZE(c.anagrafica == 99 ? QString() : s("C"), codice);
        EXPECT_EQ(righeScadenze(codice), creati) << c.caso;
    }
}

TEST_P(Quadratura, TipiCheSiContabilizzano)
{
    // An invoice type not flagged as posted writes nothing.
    esegui(s("UPDATE TB_TIPIDOC SET FLAG_CONTABILIZZATO = 0 WHERE CODICE = 1"));
    const int fattura = documento({}, {{.prezzo = 10}});
    EXPECT_EQ(posta(fattura, 1, false), 0);
    EXPECT_TRUE(scheda(fattura).isEmpty());

    // Card side by type and party kind; credit notes get no due dates.
    const struct {
        int tipo;
        int anagrafica;
        int lato;
        bool scadenze;
    } casi[] = {{4, 1, 3, false}, {4, 50, 1, false}, {21, 1, 1, true}, {21, 50, 0, true},
                {90, 1, 1, true}, {90, 50, 3, true}, {91, 1, 1, true}, {31, 1, 0, false}};
    for (const auto &c : casi) {
        Testata t;
        t.tipo = c.tipo;
        t.anagrafica = c.anagrafica;
        t.pagamento = 2;
        const int doc = documento(t, {{.prezzo = 10}});
        const int codice = posta(doc, c.tipo, false);
        if (c.tipo == 31) { // type 31 posts only in some installations
            EXPECT_EQ(codice, 0);
            continue;
        }
        ASSERT_GT(codice, 0) << c.tipo;
        EXPECT_EQ(scheda(doc)[s("DAREAVERE")].toInt(), c.lato) << c.tipo << " " << c.anagrafica;
        EXPECT_EQ(scadenze(codice) > 0, c.scadenze) << c.tipo;
    }
    IMPOSTAZIONI.ZUPCOD = 1029;
    Testata t31;
    t31.tipo = 31;
    const int spedizione = documento(t31, {{.prezzo = 10}});
    EXPECT_GT(posta(spedizione, 31, false), 0);
}

TEST_P(Quadratura, RipostaggioSpeseGeneraliIvaNonAddebitataERipostaggioInvariato)
{
    Testata parcella;
    parcella.tipo = 91;
    parcella.flag01 = 1;
    parcella.flag01Valore = 15;
    const int doc = documento(parcella, {{.prezzo = 1000}});
    posta(doc, 91, false);
    posta(doc, 91, true);
    QVariantMap c = scheda(doc);
    EXPECT_DOUBLE_EQ(c[s("IMPONIBILE")].toDouble(), 1150);
    EXPECT_DOUBLE_EQ(c[s("IVA")].toDouble(), 253);
    // The fee note's VAT summary (print-out, electronic invoice, detail rows) agrees with its
    // card: fees and general expenses (it held only the 150 / 33 of the expenses).
    INSIEME_IVA insieme;
    RECORD_CALCOLO_RIGA riga;
    documenti::CALCOLA_RIEPILOGO_IVA_DOCUMENTO_SALVATO(doc, insieme, riga);
    double imponibile = 0, iva = 0;
    for (const RIEPILOGO_IVA &r : insieme) {
        imponibile += r.IMPONIBILE;
        iva += r.IMPOSTA;
    }
    EXPECT_DOUBLE_EQ(imponibile, 1150);
    EXPECT_DOUBLE_EQ(iva, 253);

    Testata esente;
    esente.codiceIva = 5; // a VAT code that is not charged
    const int e = documento(esente, {{.prezzo = 100}});
    posta(e, 1, false);
    EXPECT_EQ(scheda(e)[s("IVA")].toDouble(), 0);
    posta(e, 1, true);
    EXPECT_EQ(scheda(e)[s("IVA")].toDouble(), 0);

    // A change on the document reaches the card on re-posting, the party too.
    esegui(s("UPDATE TB_MOVIMENTO SET PREZZO = 200 WHERE COD_DOCUMENTO = ?"), {e});
    esegui(s("UPDATE TB_DOCUMENTI SET COD_ANAG = 2 WHERE CODICE = ?"), {e});
    Quadrature q;
    q.DOCUMENTO_ESISTENTE = true;
    q.CODICE_DOCUMENTO = e;
    const int codice = q.QUADRA_DOCUMENTO(1);
    EXPECT_EQ(q.CODICE_SCHEDA, codice);
    c = scheda(e);
    EXPECT_DOUBLE_EQ(c[s("IMPONIBILE")].toDouble(), 200);
    EXPECT_EQ(c[s("ANAGRAFICA")].toInt(), 2);

    // Posting twice more changes nothing at all.
    Testata t;
    t.pagamento = 1;
    t.incasso = 2;
    const int f = documento(t, {{.prezzo = 99.99, .qta = 3}});
    posta(f, 1, false);
    posta(f, 1, true); // as the editor does after a save: the collection charges reach the card
    const QString prima = fotografia();
    posta(f, 1, true);
    posta(f, 1, false); // creating again returns the card and writes nothing
    EXPECT_EQ(fotografia(), prima);
    EXPECT_EQ(scheda(f)[s("SCHEDE")].toInt(), 1);
}

TEST_P(Quadratura, FatturaDifferita)
{
    Testata ddt;
    ddt.tipo = 3;
    ddt.trasporto = 10; // 12.20 with VAT
    const int n1 = documento(ddt, {{.prezzo = 60}});
    ddt.trasporto = 5;
    ddt.trasportoIvato = true;
    const int n2 = documento(ddt, {{.prezzo = 40}});
    Testata f;
    f.tipo = 5;
    f.pagamento = 2;
    const int fattura = documento(f);
    collega(fattura, {n1, n2});
    const int codice = posta(fattura, 5, false);
    ASSERT_GT(codice, 0);
    EXPECT_DOUBLE_EQ(numero(s("SELECT SP_TRASPORTO FROM TB_DOCUMENTI WHERE CODICE = ?"), {fattura}), 17.2);
    EXPECT_TRUE(valore(s("SELECT SP_TRASPORTO_IVA FROM TB_DOCUMENTI WHERE CODICE = ?"), {fattura}).toBool());
    QVariantMap c = scheda(fattura);
    EXPECT_DOUBLE_EQ(c[s("IMPONIBILE")].toDouble(), 114.10);
    EXPECT_DOUBLE_EQ(c[s("IVA")].toDouble(), 25.10);
    EXPECT_EQ(c[s("DAREAVERE")].toInt(), 1);
    EXPECT_DOUBLE_EQ(sommaScadenze(codice), 139.20);
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {fattura}).toInt(), 1);
    const QString prima = fotografia();
    posta(fattura, 5, true);
    EXPECT_EQ(fotografia(), prima);

    // Without delivery notes: both totals 0. Types 15 and 16 lie on side 2.
    Testata vuota;
    vuota.tipo = 15;
    const int senza = documento(vuota);
    posta(senza, 15, false);
    c = scheda(senza);
    EXPECT_EQ(c[s("IMPONIBILE")].toDouble(), 0);
    EXPECT_EQ(c[s("IVA")].toDouble(), 0);
    EXPECT_EQ(c[s("DAREAVERE")].toInt(), 2);
}

TEST_P(Quadratura, ArrotondamentoRiportatoTraDueFatture)
{
    // Party 2 carries roundings. The first invoice: 100.30 + 22.07 = 122.37, cut to 122.
    Testata t;
    t.anagrafica = 2;
    t.pagamento = 2;
    const int a = documento(t, {{.prezzo = 100.30}});
    const int schedaA = posta(a, 1, false);
    EXPECT_DOUBLE_EQ(scheda(a)[s("ARROTONDAMENTO")].toDouble(), 0.37);
    EXPECT_DOUBLE_EQ(numero(s("SELECT IMPORTO_ARROTONDAMENTO FROM TB_DOCUMENTI WHERE CODICE = ?"), {a}),
                     0.37);
    EXPECT_DOUBLE_EQ(sommaScadenze(schedaA), 122);
    // The next: 82.38 + 18.12 = 100.50, with the 0.37 carried 100.87, cut to 100.
    t.data = QDate(2025, 2, 1);
    t.numero = s("2");
    const int b = documento(t, {{.prezzo = 82.38}});
    const int schedaB = posta(b, 1, false);
    EXPECT_DOUBLE_EQ(scheda(b)[s("ARROTONDAMENTO")].toDouble(), 0.87);
    EXPECT_DOUBLE_EQ(sommaScadenze(schedaB), 100);
    SCH_SCHEDARIO s2;
    s2.COD_DOCUMENTO = b;
    s2.TOTALE_IMPONIBILE = 82.38;
    s2.TOTALE_IVA = 18.12;
    s2.IMPORTO_ARROTONDAMENTO = 0.87;
    EXPECT_NEAR(documenti::CALCOLA_TOTALE_SCHEDARIO(s2, 1), 100, 1e-9);

    // A party without the flag: no rounding recorded.
    Testata n;
    n.pagamento = 2;
    const int c = documento(n, {{.prezzo = 100.30}});
    posta(c, 1, false);
    posta(c, 1, true);
    EXPECT_EQ(scheda(c)[s("ARROTONDAMENTO")].toDouble(), 0);
}

TEST_P(Quadratura, GuastoAMetaNonLasciaNulla)
{
    pagamento(3, s("DF"), {30, 60}, 2);
    Testata t;
    t.pagamento = 3;
    const int doc = documento(t, {{.prezzo = 100}});
    if (GetParam() == db::Backend::SQLite)
        esegui(s("CREATE TRIGGER GUASTO_PROVA BEFORE UPDATE OF QUADRATURA ON TB_DOCUMENTI "
                 "BEGIN SELECT RAISE(ABORT, 'guasto di prova'); END"));
    else
        esegui(
            s("CREATE TRIGGER GUASTO_PROVA BEFORE UPDATE ON TB_DOCUMENTI FOR EACH ROW IF NEW.QUADRATURA <> "
              "OLD.QUADRATURA THEN SIGNAL SQLSTATE '45000' SET MESSAGE_TEXT = 'guasto di prova'; END IF"));
    const QString prima = fotografia();
    EXPECT_THROW(posta(doc, 1, false), db::DbError);
    esegui(s("DROP TRIGGER GUASTO_PROVA"));
    EXPECT_EQ(fotografia(), prima); // no card, no due date, the document's columns as they were
    EXPECT_FALSE(d().inTransaction());
    // Posting again works, with the first protocol.
    posta(doc, 1, false);
    EXPECT_EQ(scheda(doc)[s("PROTOCOLLO")].toInt(), 1);
    EXPECT_EQ(scadenze(scheda(doc)[s("CODICE")].toInt()), 2);
}

TEST_P(Quadratura, ScadenzePresentateMessaggioDopoLaTransazione)
{
    Testata f;
    f.tipo = 5;
    f.pagamento = 1;
    const int fattura = documento(f);
    const int codice = posta(fattura, 5, false);
    esegui(s("UPDATE TB_SCADENZIARIO SET FLAG_PRESENTATO = 1 WHERE COD_DOCUMENTO = ?"), {codice});
    messaggi->messages.clear();
    posta(fattura, 5, true);
    EXPECT_EQ(messaggi->messages, QStringList{MSG_SCADENZE_PRESENTATE});
    EXPECT_EQ(scadenze(codice), 2);
}

// Two workstations post the same 400 invoices at once, in opposite orders.
db::ConnectionParams parametri(db::Backend backend, const QString &luogo)
{
    return testdb::connectionParams(backend, luogo, 60);
}

void impostazioni(db::Backend backend, const QString &cartella)
{
    IMPOSTAZIONI = ZUP_Setting();
    IMPOSTAZIONI.ZUPCOD = 1000;
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    IMPOSTAZIONI.ANNO_CORRENTE = 2025;
    IMPOSTAZIONI.SENTIERO_LOG = cartella + QLatin1Char('/');
    IMPOSTAZIONI.TIPO_DATABASE = backend == db::Backend::SQLite ? 0 : 1;
}

// A workstation's start (arguments: flag, backend, location, folder): the archive, its settings,
// then a wait for the test's "via" file, so that the workstations begin together.
void avviaPostazione(const QStringList &args)
{
    const auto backend = db::Backend(args.value(2).toInt());
    const QString cartella = args.value(4);
    db::Database::open(QStringLiteral("ARCHIVIO_DATI"), parametri(backend, args.value(3)));
    Registry::setCurrentUserFile(cartella + s("/registry_%1.ini").arg(QCoreApplication::applicationPid()));
    impostazioni(backend, cartella);
    IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
    QElapsedTimer attesa;
    attesa.start();
    while (!QFile::exists(cartella + s("/via")) && attesa.elapsed() < 30000)
        QThread::msleep(5);
}

// Arguments: --helper, backend, location, folder, first document, last document (either order).
int aiutante(const QStringList &args)
{
    try {
        avviaPostazione(args);
        const int da = args.value(5).toInt(), a = args.value(6).toInt();
        const int passo = da <= a ? 1 : -1;
        for (int doc = da;; doc += passo) {
            if (posta(doc, 1, false) <= 0)
                std::printf("N %d\n", doc);
            if (doc == a)
                break;
        }
    } catch (const db::DbError &e) {
        std::printf("ERRORE %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

TEST_P(Quadratura, DuePostazioniContabilizzanoInsieme)
{
    pagamento(4, s("FM"), {30});
    int primo = 0, ultimo = 0;
    {
        db::Transaction tr(d());
        for (int i = 0; i < 400; ++i) {
            Testata t;
            t.pagamento = 4;
            t.numero = QString::number(i + 1);
            const int doc = documento(t, {{.prezzo = 10.0 + i}});
            if (i == 0)
                primo = doc;
            ultimo = doc;
        }
        tr.commit();
    }
    const QString cartella = archivio->tempDir();
    QFile::remove(cartella + s("/via"));
    std::vector<std::unique_ptr<QProcess>> processi;
    for (const auto &verso : {std::pair{primo, ultimo}, std::pair{ultimo, primo}}) {
        auto p =
            testmain::startHelper({s("--helper"), QString::number(int(GetParam())), archivio->location(),
                                   cartella, QString::number(verso.first), QString::number(verso.second)});
        ASSERT_TRUE(p->waitForStarted());
        processi.push_back(std::move(p));
    }
    QFile via(cartella + s("/via"));
    ASSERT_TRUE(via.open(QIODevice::WriteOnly));
    via.close();
    for (auto &p : processi) {
        ASSERT_TRUE(p->waitForFinished(600000));
        const QString uscita = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << uscita.toStdString();
        EXPECT_TRUE(uscita.isEmpty()) << uscita.toStdString();
    }
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCHEDARIO")).toInt(), 400);
    EXPECT_EQ(valore(s("SELECT COUNT(DISTINCT COD_DOCUMENTO) FROM TB_SCHEDARIO")).toInt(), 400);
    EXPECT_EQ(valore(s("SELECT COUNT(DISTINCT PROTOCOLLO) FROM TB_SCHEDARIO WHERE CLI_FOR = 'C'")).toInt(),
              400);
    EXPECT_EQ(valore(s("SELECT MAX(PROTOCOLLO) FROM TB_SCHEDARIO")).toInt(), 400);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCADENZIARIO")).toInt(), 400);
}

// An invoice saved as the editor saves it: numbered, header and line in one transaction, marked
// as awaiting its posting.
// codice: the code the editor took when the invoice was opened (0: one taken at the save).
int salvaFattura(int anagrafica, double prezzo, int codice = 0, QDate data = QDate(2025, 1, 15))
{
    db::Database &db = archivio();
    SCRIVI_DOCUMENTO_NUMERATO({1, s("C"), QString(), false, false}, [&](int numero) {
        documenti::Documento d;
        d.testata.CODICE = codice;
        d.testata.COD_TIPO = 1;
        d.testata.COD_ANAG = anagrafica;
        d.testata.COD_DITTA = 1;
        d.testata.MOVIM_NUM = QString::number(numero);
        d.testata.MOVIM_DATA = data;
        d.testata.COD_PAGAMENTO = 2;
        documenti::RigaDocumento r;
        r.COD_ARTICOLO = 99999;
        r.DESCRIZIONE = s("riga");
        r.PREZZO = prezzo;
        r.QTA = 1;
        r.CODICE_IVA = 1;
        r.IVA = 22;
        r.TIPO = s("S");
        r.PEZZO = s("PZ");
        r.COD_MONETA = 1;
        d.righe << r;
        codice = documenti::inserisciDocumento(db, d);
        documenti::segnaDaContabilizzare(db, codice);
    });
    return codice;
}

// A start ended while its message is on screen.
class FineAlMessaggio : public RecordingNotifier
{
  public:
    void information(const QString &) override { std::_Exit(3); }
};

// Arguments: --salva, backend, location, folder, party, invoices, first price, then "ferma" to
// stop after saving the last invoice (its posting never runs: the test kills the process), or
// "completa" to complete the postings left undone instead of saving, printing the documents told;
// after "completa", a number k ends the program once k documents are completed, "messaggio" ends it
// at the message.
int salvataggi(const QStringList &args)
{
    try {
        avviaPostazione(args);
        if (args.value(8) == QLatin1String("completa")) {
            const QString fermo = args.value(9);
            if (fermo == QLatin1String("messaggio"))
                IMPOSTA_NOTIFICA(std::make_unique<FineAlMessaggio>());
            else if (const int k = fermo.toInt(); k > 0)
                impostaDopoCompletamento([k](int completati) {
                    if (completati >= k)
                        std::_Exit(3);
                });
            for (const documenti::DocumentoDaContabilizzare &d : COMPLETA_CONTABILIZZAZIONI())
                std::printf("C %d\n", d.codice);
            return 0;
        }
        const int quante = args.value(6).toInt();
        const double prezzo = args.value(7).toDouble();
        // As the editor: the next invoice is opened, its code taken, before the last is posted.
        int aperta = GENERA_CODICE(s("TB_DOCUMENTI"));
        for (int i = 0; i < quante; ++i) {
            const int doc = salvaFattura(args.value(5).toInt(), prezzo + i * 0.37, aperta);
            std::printf("S %d\n", doc);
            std::fflush(stdout);
            if (i + 1 == quante && args.value(8) == QLatin1String("ferma")) {
                QThread::sleep(600);
                return 2;
            }
            aperta = GENERA_CODICE(s("TB_DOCUMENTI"));
            // As the editor's steps after the commit: posted new, then again as existing.
            posta(doc, 1, false);
            posta(doc, 1, true);
        }
    } catch (const db::DbError &e) {
        std::printf("ERRORE %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

class Interruzioni : public Quadratura
{
  protected:
    std::unique_ptr<QProcess> avvia(const QStringList &argomenti)
    {
        auto p = testmain::startHelper(QStringList{s("--salva"), QString::number(int(GetParam())),
                                                   archivio->location(), archivio->tempDir()} +
                                       argomenti);
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    // A workstation saves invoices of the party and is killed after saving the last, before its
    // posting; returns the codes it saved (the last one unposted).
    QList<int> salvaEUccidi(int anagrafica, int quante, double prezzo)
    {
        auto p = avvia(
            {QString::number(anagrafica), QString::number(quante), QString::number(prezzo), s("ferma")});
        QList<int> salvate;
        QElapsedTimer t;
        t.start();
        while (salvate.size() < quante && t.elapsed() < 120000) {
            if (!p->canReadLine() && !p->waitForReadyRead(1000))
                continue;
            while (p->canReadLine()) {
                const QString riga = QString::fromUtf8(p->readLine()).trimmed();
                EXPECT_TRUE(riga.startsWith(s("S "))) << riga.toStdString();
                salvate << riga.mid(2).toInt();
            }
        }
        p->kill();
        p->waitForFinished();
        EXPECT_EQ(salvate.size(), quante);
        return salvate;
    }
    // Workstations started together: each waits for the "via" given once all are started.
    std::vector<std::unique_ptr<QProcess>> insieme(const QList<QStringList> &argomenti)
    {
        QFile::remove(archivio->tempDir() + s("/via"));
        std::vector<std::unique_ptr<QProcess>> processi;
        for (const QStringList &a : argomenti)
            processi.push_back(avvia(a));
        QFile via(archivio->tempDir() + s("/via"));
        EXPECT_TRUE(via.open(QIODevice::WriteOnly));
        return processi;
    }
    // Workstations started together, each completing what was left undone: the documents they
    // told, in code order.
    QList<int> completateInsieme(int avvii)
    {
        const QStringList completa = {s("0"), s("0"), s("0"), s("completa")};
        QList<int> dette;
        for (auto &p : insieme(QList<QStringList>(avvii, completa))) {
            EXPECT_TRUE(p->waitForFinished(120000));
            EXPECT_EQ(p->exitCode(), 0);
            for (const QString &riga :
                 QString::fromUtf8(p->readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts)) {
                EXPECT_TRUE(riga.startsWith(s("C "))) << riga.toStdString();
                dette << riga.mid(2).toInt();
            }
        }
        std::sort(dette.begin(), dette.end());
        return dette;
    }
    int schede(int documento)
    {
        return valore(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {documento}).toInt();
    }
    void SetUp() override
    {
        Quadratura::SetUp();
        QFile via(archivio->tempDir() + s("/via"));
        ASSERT_TRUE(via.open(QIODevice::WriteOnly));
    }
};

TEST_P(Interruzioni, LaContabilizzazioneInterrottaSiCompletaUnaVoltaSola)
{
    // Three workstations killed between their save's commit and its posting; the earlier
    // invoices of each were posted.
    const QList<int> a = salvaEUccidi(1, 2, 100);
    const QList<int> b = salvaEUccidi(1, 1, 50);
    const QList<int> c = salvaEUccidi(1, 3, 80);
    const QList<int> sospese = {a.last(), b.last(), c.last()};
    for (int doc : a + b + c)
        EXPECT_EQ(schede(doc), sospese.contains(doc) ? 0 : 1) << doc;
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCADENZIARIO")).toInt(), 3);

    // Opening one of them completes it alone.
    messaggi->messages.clear();
    const auto aperto = COMPLETA_CONTABILIZZAZIONI(b.last());
    ASSERT_EQ(aperto.size(), 1);
    EXPECT_EQ(aperto.first().codice, b.last());
    EXPECT_EQ(schede(b.last()), 1);
    EXPECT_EQ(schede(a.last()), 0);
    const QString numeroB =
        valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {b.last()}).toString();
    EXPECT_EQ(messaggi->messages,
              QStringList{s("La contabilizzazione di questi documenti era stata interrotta ed è stata "
                            "completata:\n%1 n° %2 del 15/01/2025")
                              .arg(descrizioneFattura, numeroB)});

    // The next start: two workstations complete the rest at once; each is posted by one of them.
    EXPECT_EQ(completateInsieme(2), (QList<int>{a.last(), c.last()}));
    for (int doc : a + b + c) {
        EXPECT_EQ(schede(doc), 1) << doc;
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = (SELECT CODICE FROM "
                           "TB_SCHEDARIO WHERE COD_DOCUMENTO = ?)"),
                         {doc})
                      .toInt(),
                  1)
            << doc;
    }
    EXPECT_EQ(valore(s("SELECT COUNT(DISTINCT PROTOCOLLO) FROM TB_SCHEDARIO")).toInt(), 6);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI_DA_CONTABILIZZARE")).toInt(), 0);
    // Nothing left: a further start says nothing.
    messaggi->messages.clear();
    EXPECT_TRUE(COMPLETA_CONTABILIZZAZIONI().isEmpty());
    EXPECT_TRUE(messaggi->messages.isEmpty());
}

// A start ended after completing its k-th posting, or while its message is on screen: the next
// start tells what it completed; two starts at once tell each document once between them.
TEST_P(Interruzioni, UnAvvioInterrottoLasciaDaDireCioCheHaCompletato)
{
    const QStringList completa = {s("0"), s("0"), s("0"), s("completa")};
    const struct {
        const char *fermo;
        int completati; // left completed and not yet told by the start ended
        int avvii;      // starts after it, at once
    } casi[] = {{"1", 1, 1}, {"3", 3, 1}, {"1", 1, 2}, {"3", 3, 2}, {"messaggio", 3, 1}, {"messaggio", 3, 2}};
    for (const auto &c : casi) {
        SCOPED_TRACE(std::string(c.fermo) + " / " + std::to_string(c.avvii));
        QList<int> attese;
        for (int i = 0; i < 3; ++i)
            attese << salvaFattura(1, 10 + i);
        auto interrotto = avvia(completa + QStringList{s(c.fermo)});
        ASSERT_TRUE(interrotto->waitForFinished(120000));
        EXPECT_EQ(interrotto->exitCode(), 3);
        EXPECT_TRUE(interrotto->readAllStandardOutput().isEmpty());
        EXPECT_EQ(
            valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI_DA_CONTABILIZZARE WHERE COMPLETATO > 0")).toInt(),
            c.completati);
        for (int i = 0; i < 3; ++i)
            EXPECT_EQ(schede(attese[i]), i < c.completati ? 1 : 0) << attese[i];

        EXPECT_EQ(completateInsieme(c.avvii), attese);
        for (int doc : attese)
            EXPECT_EQ(schede(doc), 1) << doc;
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI_DA_CONTABILIZZARE")).toInt(), 0);
    }
}

// The party's invoices in the order of their places in its chain: each carries the rounding of
// the one placed before it (so each rounding is carried once), each place is held once, and its
// due dates are its total with that carried amount, cut to the unit, as its card has it.
void controllaCatenaArrotondamenti(db::Database &db, int anagrafica, int attese)
{
    bound::Rows r(
        db,
        s("SELECT D.CODICE, D.IMPORTO_ARROTONDAMENTO_PREC, S.TOTALE_IMPONIBILE, S.TOTALE_IVA, "
          "S.IMPORTO_ARROTONDAMENTO, (SELECT SUM(IMPORTO) FROM TB_SCADENZIARIO Z WHERE "
          "Z.COD_DOCUMENTO = S.CODICE), (SELECT COUNT(*) FROM TB_SCHEDARIO X WHERE X.COD_DOCUMENTO = "
          "D.CODICE), D.POSTO_CONTABILE FROM TB_DOCUMENTI D INNER JOIN TB_SCHEDARIO S ON S.COD_DOCUMENTO = "
          "D.CODICE WHERE D.COD_ANAG = ? ORDER BY D.POSTO_CONTABILE, D.CODICE"),
        {anagrafica});
    double riportato = 0;
    int n = 0, posto = 0;
    while (r.next()) {
        ++n;
        const double totale = r.number(2) + r.number(3) + riportato;
        EXPECT_GT(r.integer(7), posto) << r.integer(0);
        posto = r.integer(7);
        EXPECT_FALSE(r.isNull(1)) << r.integer(0);
        EXPECT_NEAR(r.number(1), riportato, 1e-9) << r.integer(0);
        EXPECT_NEAR(r.number(4), totale - std::floor(totale + 1e-9), 1e-6) << r.integer(0);
        EXPECT_NEAR(r.number(5), std::floor(totale + 1e-9), 1e-6) << r.integer(0);
        EXPECT_EQ(r.integer(6), 1) << r.integer(0);
        riportato = r.number(4);
    }
    EXPECT_EQ(n, attese);
}

TEST_P(Interruzioni, QuattroPostazioniFatturanoLoStessoClienteConArrotondamentoRiportato)
{
    // Party 2 carries its roundings. One invoice saved and left unposted by a killed workstation
    // first: the next posting of the party posts it before itself.
    salvaEUccidi(2, 1, 10.11);
    QList<QStringList> argomenti;
    for (int i = 0; i < 4; ++i)
        argomenti << QStringList{s("2"), s("15"), QString::number(20.13 + i * 3.71)};
    auto processi = insieme(argomenti);
    for (auto &p : processi) {
        ASSERT_TRUE(p->waitForFinished(600000));
        const QString uscita = QString::fromUtf8(p->readAllStandardOutput());
        EXPECT_EQ(p->exitCode(), 0) << uscita.toStdString();
        EXPECT_FALSE(uscita.contains(s("ERRORE"))) << uscita.toStdString();
    }
    controllaCatenaArrotondamenti(d(), 2, 61);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI_DA_CONTABILIZZARE")).toInt(), 0);
}

TEST_P(Interruzioni, AperturaEFatturaSuccessivaCompletanoLaContabilizzazione)
{
    const int a = salvaEUccidi(1, 1, 40).last();
    const int b = salvaEUccidi(2, 1, 10.11).last();
    const auto avviso = [&](int doc) {
        return s("La contabilizzazione di questi documenti era stata interrotta ed è stata completata:\n%1 "
                 "n° "
                 "%2 del 15/01/2025")
            .arg(descrizioneFattura,
                 valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {doc}).toString());
    };
    // The editor opening a document awaiting its posting completes it first, once.
    INSTALLA_SERVIZI_CASCATA();
    messaggi->messages.clear();
    for (int volta = 0; volta < 2; ++volta) {
        documenti::EditorDocumento e(d(), 1);
        e.impostaEsistente(true);
        e.impostaTipo(1);
        ASSERT_TRUE(e.APRI_DOCUMENTO(a));
        EXPECT_EQ(schede(a), 1);
    }
    EXPECT_EQ(messaggi->messages, QStringList{avviso(a)});
    testservizi::TOGLI_SERVIZI_CASCATA();
    EXPECT_EQ(schede(b), 0);

    // The customer's next invoice, with its carried rounding, posts the one before it first.
    messaggi->messages.clear();
    const int c = salvaFattura(2, 30);
    posta(c, 1, false);
    EXPECT_EQ(messaggi->messages, QStringList{avviso(b)});
    EXPECT_EQ(schede(b), 1);
    controllaCatenaArrotondamenti(d(), 2, 2);
}

// A posted invoice saved again whose re-posting did not run: opening its account card posts it
// first, so the card shows the document's new figures; opened again, nothing more happens.
TEST_P(Interruzioni, AperturaDellaSchedaCompletaLaContabilizzazione)
{
    const int doc = salvaFattura(1, 40);
    const int scheda = posta(doc, 1, false);
    ASSERT_GT(scheda, 0);
    documenti::RigaDocumento r;
    r.PREZZO = 50;
    documenti::scriviCampiRighe(d(), doc, r, {s("PREZZO")});
    documenti::segnaDaContabilizzare(d(), doc);
    messaggi->messages.clear();
    for (int volta = 0; volta < 2; ++volta) {
        contabilita::SchedaContabile c;
        ASSERT_TRUE(c.APRI_SCHEDA_CONTABILE(scheda, false));
        EXPECT_DOUBLE_EQ(c.scheda.TOTALE_IMPONIBILE, 50);
    }
    EXPECT_FALSE(documenti::daContabilizzare(d(), doc));
    EXPECT_EQ(schede(doc), 1);
    EXPECT_EQ(messaggi->messages.size(), 1) << messaggi->messages.join(u'|').toStdString();
}

// Arguments: --apri, backend, location, folder, party, price. Opens an invoice (its code taken,
// "A code"), then saves and posts it once the test leaves the file "salva" in the folder.
int apertaPrima(const QStringList &args)
{
    try {
        avviaPostazione(args);
        const int codice = GENERA_CODICE(s("TB_DOCUMENTI"));
        testmain::writeLine(QByteArray("A ") + QByteArray::number(codice));
        if (!testmain::waitForFile(args.value(4) + s("/salva"), 120000))
            return 2;
        salvaFattura(args.value(5).toInt(), args.value(6).toDouble(), codice);
        posta(codice, 1, false);
        posta(codice, 1, true);
    } catch (const db::DbError &e) {
        std::printf("ERRORE %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

// Arguments: --elimina, backend, location, folder, document. Deletes the document as another
// workstation.
int eliminaAltrove(const QStringList &args)
{
    try {
        avviaPostazione(args);
        db::Transaction t(archivio());
        documenti::eliminaDocumento(archivio(), args.value(5).toInt());
        t.commit();
    } catch (const db::DbError &e) {
        std::printf("ERRORE %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

// One workstation opens a customer's invoice (its code taken) while the other saves and posts
// the customer's invoices; the one opened first is saved after the other's, or before it. The
// rounding each carries is that of the invoice placed before it in the chain, once.
TEST_P(Interruzioni, FatturaApertaPrimaSalvataDopoODopoUnAltraPostazione)
{
    const QString salva = archivio->tempDir() + s("/salva");
    int fatture = 0;
    for (const bool salvataUltima : {true, false}) {
        SCOPED_TRACE(salvataUltima ? "aperta prima, salvata dopo" : "aperta prima, salvata prima");
        posta(salvaFattura(2, 10.11 + fatture), 1, false);
        QFile::remove(salva);
        auto altra =
            testmain::startHelper({s("--apri"), QString::number(int(GetParam())), archivio->location(),
                                   archivio->tempDir(), s("2"), QString::number(20.13 + fatture)});
        ASSERT_TRUE(altra->waitForStarted());
        ASSERT_TRUE(altra->waitForReadyRead(60000));
        const QString aperta = QString::fromUtf8(altra->readLine()).trimmed();
        ASSERT_TRUE(aperta.startsWith(s("A "))) << aperta.toStdString();
        const int codiceAperta = aperta.mid(2).toInt();
        const int mia = GENERA_CODICE(s("TB_DOCUMENTI"));
        EXPECT_GT(mia, codiceAperta);
        const auto salvaLaltra = [&] {
            QFile f(salva);
            ASSERT_TRUE(f.open(QIODevice::WriteOnly));
            f.close();
            ASSERT_TRUE(altra->waitForFinished(120000));
            EXPECT_EQ(altra->exitCode(), 0) << altra->readAllStandardOutput().toStdString();
        };
        if (!salvataUltima)
            salvaLaltra();
        salvaFattura(2, 30.47 + fatture, mia);
        posta(mia, 1, false);
        posta(mia, 1, true);
        if (salvataUltima)
            salvaLaltra();
        fatture += 3;
        EXPECT_EQ(schede(codiceAperta), 1);
        controllaCatenaArrotondamenti(d(), 2, fatture);
    }
}

// With one workstation, a deferred invoice dated the month's last day, posted after the next
// month's first invoice, carries that invoice's rounding, and the next invoice carries its own.
TEST_P(Quadratura, FatturaDifferitaDiFineMesePostataDopoLaPrimaDelMeseDopo)
{
    Testata t;
    t.anagrafica = 2;
    t.pagamento = 2;
    t.data = QDate(2025, 1, 15);
    posta(documento(t, {{.prezzo = 100.30}}), 1, false);
    t.data = QDate(2025, 2, 1);
    t.numero = s("2");
    posta(documento(t, {{.prezzo = 82.38}}), 1, false);
    Testata ddt;
    ddt.tipo = 3;
    ddt.anagrafica = 2;
    ddt.data = QDate(2025, 1, 20);
    const int nota = documento(ddt, {{.prezzo = 40.45}});
    Testata f;
    f.tipo = 5;
    f.anagrafica = 2;
    f.pagamento = 2;
    f.data = QDate(2025, 1, 31);
    f.numero = s("3");
    const int differita = documento(f);
    collega(differita, {nota});
    ASSERT_GT(posta(differita, 5, false), 0);
    t.data = QDate(2025, 2, 10);
    t.numero = s("4");
    posta(documento(t, {{.prezzo = 17.77}}), 1, false);
    controllaCatenaArrotondamenti(d(), 2, 4);
}

// An archive of an earlier program: a carrying party's five invoices posted, dated unlike their
// codes, and a card entered by hand. The upgrade places the invoices by their cards' dates, then
// codes; a new invoice carries the last one's rounding, not the hand-entered card's.
TEST_P(Quadratura, LAggiornamentoDaIPostiAiDocumentiGiaContabilizzati)
{
    const QDate date[] = {QDate(2025, 1, 20), QDate(2025, 1, 10), QDate(2025, 1, 20), QDate(2025, 1, 5),
                          QDate(2025, 1, 25)};
    QList<int> fatture;
    for (int i = 0; i < 5; ++i) {
        Testata t;
        t.anagrafica = 2;
        t.pagamento = 2;
        t.data = date[i];
        t.numero = QString::number(i + 1);
        fatture << documento(t, {{.prezzo = 10.13 + i * 7.29}});
        ASSERT_GT(posta(fatture.last(), 1, false), 0);
    }
    esegui(
        s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, DATA_MOVIMENTO, "
          "IMPORTO_ARROTONDAMENTO, TOTALE_IMPONIBILE, TOTALE_IVA) VALUES (?, 0, 1, 2, 'C', ?, 0.99, 10, "
          "2.2)"),
        {GENERA_CODICE(s("TB_SCHEDARIO")), bound::day(QDate(2025, 1, 22))});
    esegui(s("ALTER TABLE TB_DOCUMENTI DROP COLUMN POSTO_CONTABILE"));
    d().invalidateStructure();
    AGGIORNA_STRUTTURA_DATABASE();
    ASSERT_TRUE(d().hasColumn(s("TB_DOCUMENTI"), s("POSTO_CONTABILE")));
    const int attesi[] = {3, 2, 4, 1, 5};
    for (int i = 0; i < 5; ++i)
        EXPECT_EQ(
            valore(s("SELECT POSTO_CONTABILE FROM TB_DOCUMENTI WHERE CODICE = ?"), {fatture[i]}).toInt(),
            attesi[i])
            << i;

    Testata t;
    t.anagrafica = 2;
    t.pagamento = 2;
    t.data = QDate(2025, 2, 1);
    t.numero = s("6");
    const int nuova = documento(t, {{.prezzo = 12.34}});
    ASSERT_GT(posta(nuova, 1, false), 0);
    EXPECT_EQ(valore(s("SELECT POSTO_CONTABILE FROM TB_DOCUMENTI WHERE CODICE = ?"), {nuova}).toInt(), 6);
    EXPECT_DOUBLE_EQ(
        numero(s("SELECT IMPORTO_ARROTONDAMENTO_PREC FROM TB_DOCUMENTI WHERE CODICE = ?"), {nuova}),
        scheda(fatture[4])[s("ARROTONDAMENTO")].toDouble());
}

// Another customer's paid card, with its due date and cash-book entry, naming a document code no
// document holds: left by an earlier program (the upgrade raises the documents' mark above it, so
// a new document never gets that code), or planted after the upgrade under the code a new invoice
// then gets. That invoice's posting never takes the card: refused with its message, at the save
// and at the next one, and the other customer's rows stay as they were.
TEST_P(Quadratura, LaSchedaDiUnAltraAnagraficaNonVienePresa)
{
    const auto righeAltrui = [&](int scheda) {
        QStringList righe;
        for (const char *sql : {"SELECT * FROM TB_SCHEDARIO WHERE CODICE = ?",
                                "SELECT * FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?",
                                "SELECT * FROM TB_MOVIMENTI WHERE COD_SCHEDARIO = ?"}) {
            QSqlQuery q(d().sql());
            q.prepare(s(sql));
            q.addBindValue(scheda);
            q.exec();
            while (q.next()) {
                QStringList campi;
                for (int i = 0; i < q.record().count(); ++i)
                    campi << q.value(i).toString();
                righe << campi.join(QLatin1Char('|'));
            }
        }
        return righe;
    };
    const auto piantaScheda = [&](int documento) {
        const int scheda = GENERA_CODICE(s("TB_SCHEDARIO"));
        esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, "
                 "DATA_MOVIMENTO, "
                 "NUM_MOVIMENTO, PAGATO, TOTALE_IMPONIBILE, TOTALE_IVA) VALUES (?, ?, 1, 1, 'C', ?, '77', 1, "
                 "50, "
                 "11)"),
               {scheda, documento, bound::day(QDate(2024, 12, 1))});
        esegui(s("INSERT INTO TB_SCADENZIARIO (COD_DOCUMENTO, ORDINE, IMPORTO, DM_SCADENZA, STATO, "
                 "TB_COLLEGATO) "
                 "VALUES (?, 1, 61, ?, 1, 'TB_SCHEDARIO')"),
               {scheda, bound::day(QDate(2024, 12, 31))});
        esegui(s("INSERT INTO TB_MOVIMENTI (CODICE, COD_ANAGRAFICA, COD_SCHEDARIO, IMPORTO_IMPONIBILE, "
                 "IMPORTO_IVA, MOV_DATA) VALUES (?, 1, ?, 50, 11, ?)"),
               {GENERA_CODICE(s("TB_MOVIMENTI")), scheda, bound::day(QDate(2024, 12, 1))});
        return scheda;
    };

    // An earlier program's archive: the mark below the card's document code.
    const int mancante = GENERA_CODICE(s("TB_DOCUMENTI")) + 7;
    const int vecchia = piantaScheda(mancante);
    esegui(s("UPDATE TB_ULTIMI_CODICI SET ULTIMO = ? WHERE CHIAVE = 'TB_DOCUMENTI'"), {mancante - 10});
    const QStringList primaVecchia = righeAltrui(vecchia);
    AGGIORNA_STRUTTURA_DATABASE();
    const int nuova = GENERA_CODICE(s("TB_DOCUMENTI"));
    EXPECT_GT(nuova, mancante);
    salvaFattura(2, 20.5, nuova);
    EXPECT_GT(posta(nuova, 1, false), 0);
    EXPECT_EQ(righeAltrui(vecchia), primaVecchia);

    // A card planted after the upgrade under the code the next invoice gets.
    const int codice = GENERA_CODICE(s("TB_DOCUMENTI"));
    const int piantata = piantaScheda(codice);
    const QStringList prima = righeAltrui(piantata);
    salvaFattura(2, 30.5, codice);
    const QString numeroFattura =
        valore(s("SELECT MOVIM_NUM FROM TB_DOCUMENTI WHERE CODICE = ?"), {codice}).toString().trimmed();
    const QString rifiuto = s("Il documento n. %1 non viene contabilizzato: la scheda n. %2 che porta il suo "
                              "codice è di un'altra anagrafica. Controllare la scheda.")
                                .arg(numeroFattura)
                                .arg(piantata);
    const QString documentiPrima = fotografia();
    for (const bool esistente : {false, true}) {
        SCOPED_TRACE(esistente ? "secondo salvataggio" : "primo salvataggio");
        messaggi->messages.clear();
        EXPECT_EQ(posta(codice, 1, esistente), 0);
        EXPECT_EQ(messaggi->messages, QStringList{rifiuto});
        EXPECT_EQ(righeAltrui(piantata), prima);
        EXPECT_EQ(fotografia(), documentiPrima);
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE COD_DOCUMENTO = ?"), {codice}).toInt(),
                  1);
    }
}

// A document deleted by another workstation after its save: the editor's posting writes no card
// and the editor tells the user it was deleted; the start's completion writes none, clears its
// mark and names nothing.
TEST_P(Interruzioni, DocumentoCancellatoAltroveNonSiContabilizza)
{
    INSTALLA_SERVIZI_CASCATA();
    const auto eliminaDaUnAltraPostazione = [&](int documento) {
        auto p =
            testmain::startHelper({s("--elimina"), QString::number(int(GetParam())), archivio->location(),
                                   archivio->tempDir(), QString::number(documento)});
        ASSERT_TRUE(p->waitForFinished(60000));
        EXPECT_EQ(p->exitCode(), 0) << p->readAllStandardOutput().toStdString();
    };

    // The editor has just saved a new invoice; its posting is the next step.
    const int salvata = salvaFattura(2, 30);
    const std::optional<documenti::Documento> stored = documenti::leggiDocumento(d(), salvata, false);
    ASSERT_TRUE(stored);
    documenti::togliSegnoDaContabilizzare(d(), salvata);
    documenti::EditorDocumento e(d(), 1);
    e.impostaEsistente(true);
    e.impostaTipo(1);
    ASSERT_TRUE(e.APRI_DOCUMENTO(salvata));
    eliminaDaUnAltraPostazione(salvata);
    messaggi->messages.clear();
    documenti::RichiestaContabile richiesta;
    richiesta.nuovo = true;
    richiesta.contabilizza = true;
    richiesta.tipoAnagrafica = s("C");
    richiesta.primaNota = true;
    richiesta.segnata = true;
    const documenti::EsitoContabile esito = documenti::DOPO_SALVATAGGIO_CONTABILE(*stored, richiesta);
    EXPECT_TRUE(esito.cancellato);
    EXPECT_EQ(esito.scheda, 0);
    EXPECT_TRUE(
        e.cancellatoAltrove().startsWith(s("Il documento è stato cancellato da un'altra postazione: ")));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCHEDARIO")).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCADENZIARIO")).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI")).toInt(), 0);
    testservizi::TOGLI_SERVIZI_CASCATA();

    const int inAttesa = salvaFattura(2, 40);
    eliminaDaUnAltraPostazione(inAttesa);
    messaggi->messages.clear();
    EXPECT_TRUE(COMPLETA_CONTABILIZZAZIONI().isEmpty());
    EXPECT_TRUE(messaggi->messages.isEmpty()) << messaggi->messages.join(u'|').toStdString();
    EXPECT_EQ(schede(inAttesa), 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI_DA_CONTABILIZZARE")).toInt(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backend, Quadratura, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());
INSTANTIATE_TEST_SUITE_P(Backend, Interruzioni, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

const testmain::HelperProcess kAiutante("--helper", aiutante);
const testmain::HelperProcess kSalvataggi("--salva", salvataggi);
const testmain::HelperProcess kApertaPrima("--apri", apertaPrima);
const testmain::HelperProcess kEliminaAltrove("--elimina", eliminaAltrove);
