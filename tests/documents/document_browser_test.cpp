// The document browser's logic on every backend: the filters find exactly the expected documents
// (typed text literal), the state texts of orders, lots and invoices, the type list per party
// kind, the deletion of one or all listed documents with every row keyed by them (refused for a
// posted or billed document), the bookings put back, and the company change.

#include "core/records/codes.h"
#include "documents/document_browser.h"
#include "documents/document_deletion.h"
#include "platform/registry/registry.h"
#include "support/money_archive.h"

#include "support/test_main.h"

namespace
{

using namespace soldi;
using namespace documenti::elenco;

// Fixture on the shared archive: the party kinds C, F and A, the type codes the tests rely on, one
// named party, and the side tables emptied so that every count starts from the rows a test writes
// itself.
class ElencoDocumenti : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        // The kinds are replaced by exactly C, F and A with descriptions "Tipo C" and so on; the
        // filter test reads DESCR back and the type-list test needs a kind with no list of its
        // own.
        esegui(s("DELETE FROM TB_TIPOANAGRAFICA"));
        for (const char *k : {"C", "F", "A"})
            esegui(s("INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES (?, ?)"),
                   {s(k), s("Tipo %1").arg(s(k))});
        // Type 3 gets the code DDT, which the listing shows as "DDT*" once the document's VAT flag
        // is set.
        esegui(s("UPDATE TB_TIPIDOC SET COD_SINT = 'DDT' WHERE CODICE = 3"));
        esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (10, 'Ordine', 'ORD')"));
        esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (26, 'Lotto', 'LOT')"));
        esegui(s(
            "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COGNOME, NOME) VALUES (3, 'C', 'Verdi', 'Anna')"));
        // TB_LOTTI must start empty: the lot test works out the available quantity only from rows
        // it inserts.
        for (const char *t :
             {"TB_PRENOTAZIONI", "TB_LOTTI", "TB_MOVIMENTO_NOTA", "TB_DOCUMENTI_NOTA", "TB_DOCUMENTI_ORDINI",
              "TB_DOCUMENTI_AGENTE", "TB_DOCUMENTI_COLLEGATI", "TB_AGENDA"})
            esegui(s("DELETE FROM ") + QLatin1String(t));
    }
    // The default range is the whole of 2025, so a document dated 2026-01-01 falls outside it.
    Filtro filtro(int tipo, const char *kind, QDate dal = QDate(2025, 1, 1), QDate al = QDate(2025, 12, 31))
    {
        Filtro f;
        f.tipo = tipo;
        f.tipoAnagrafica = s(kind);
        f.dal = dal;
        f.al = al;
        return f;
    }
    // Codes keep the order ELENCA_DOCUMENTI returns, so each comparison checks the order as well
    // as the set.
    QList<int> codici(const Filtro &f)
    {
        QList<int> c;
        for (const RigaDocumento &r : ELENCA_DOCUMENTI(d(), f))
            c << r.CODICE;
        return c;
    }
    // Header only, with no lines; tests that need lines add them with riga.
    int doc(int tipo, int anagrafica, QDate data, const char *numero)
    {
        Testata t;
        t.tipo = tipo;
        t.anagrafica = anagrafica;
        t.data = data;
        t.numero = s(numero);
        return documento(t);
    }
    // Table and column are spliced into the SQL text and only the code is bound, so callers pass
    // fixed names only.
    int conta(const QString &tabella, const QString &colonna, int codice)
    {
        return valore(s("SELECT COUNT(*) FROM %1 WHERE %2 = ?").arg(tabella, colonna), {codice}).toInt();
    }
};

TEST_P(ElencoDocumenti, FiltriTrovanoEsattamenteIDocumenti)
{
    const int gen = doc(3, 1, QDate(2025, 1, 1), "1");
    const int dic = doc(3, 2, QDate(2025, 12, 31), "l'arte");
    const int fuori = doc(3, 1, QDate(2026, 1, 1), "3");
    const int percento = doc(3, 1, QDate(2025, 5, 5), "50%");
    const int cinquanta = doc(3, 1, QDate(2025, 5, 6), "500");
    const int sottolinea = doc(3, 1, QDate(2025, 5, 7), "a_b");
    const int fornitore = doc(3, 50, QDate(2025, 5, 8), "9");
    const int fattura = doc(1, 1, QDate(2025, 5, 9), "10");
    const int altraDitta = doc(3, 1, QDate(2025, 5, 10), "11");
    // Moved to company 2, this document never appears in any expected list, so the listing keeps
    // to a single company.
    esegui(s("UPDATE TB_DOCUMENTI SET COD_DITTA = 2 WHERE CODICE = ?"), {altraDitta});
    const int resa = doc(3, 1, QDate(2025, 5, 11), "12");
    // A return (RESA = 1) stays out of the ordinary lists and is found only by the filter whose
    // COD_SINT is "R".
    esegui(s("UPDATE TB_DOCUMENTI SET RESA = 1 WHERE CODICE = ?"), {resa});

    struct Caso {
        const char *nome;
        Filtro f;
        QList<int> attesi;
    };
    Filtro numero = filtro(3, "C");
    // For the whole year the order is by date: gen (1 Jan), percento (5 May), cinquanta (6 May),
    // sottolinea (7 May), dic (31 Dec); the others are left out by party kind, type, year, company
    // or return.
    QList<Caso> casi = {
        {"tutto l'anno, in ordine di data", filtro(3, "C"), {gen, percento, cinquanta, sottolinea, dic}},
        {"un solo giorno", filtro(3, "C", QDate(2025, 12, 31), QDate(2025, 12, 31)), {dic}},
        {"fornitori", filtro(3, "F"), {fornitore}},
        {"fatture", filtro(1, "C"), {fattura}},
    };
    // Typed numbers are matched literally and without regard to case: "50%" finds only "50%" and
    // not "500", "a_b" is no wildcard, "*" finds nothing, and "L'ARTE" finds "l'arte".
    for (const auto &[testo, attesi] : std::initializer_list<std::pair<const char *, QList<int>>>{
             {"50%", {percento}}, {"l'arte", {dic}}, {"a_b", {sottolinea}}, {"*", {}}, {"L'ARTE", {dic}}}) {
        numero.numero = s(testo);
        casi.append({testo, numero, attesi});
    }
    Filtro perConto = filtro(3, "C");
    // Party 2 owns only dic, so the filter by account must return it alone.
    perConto.anagrafica = 2;
    casi.append({"conto", perConto, {dic}});
    Filtro rese = filtro(3, "C");
    rese.COD_SINT = s("R");
    casi.append({"rese", rese, {resa}});
    for (const Caso &c : casi)
        EXPECT_EQ(codici(c.f), c.attesi) << c.nome;
    (void)fuori;

    // gen, of party 1, comes first and dic, of party 2, comes last.
    const QList<RigaDocumento> righe = ELENCA_DOCUMENTI(d(), filtro(3, "C"));
    EXPECT_EQ(righe.first().Anagrafica(), s("ROSSI "));
    EXPECT_EQ(righe.last().Anagrafica(), s("BIANCHI "));
    // Once the document points at party 3 with the VAT flag set, the name reads "Cognome Nome",
    // the type code gains a '*', and DESCR gives the description of the kind.
    esegui(s("UPDATE TB_DOCUMENTI SET COD_ANAG = 3, IVA_ICLESC = 1 WHERE CODICE = ?"), {gen});
    const RigaDocumento prima = ELENCA_DOCUMENTI(d(), filtro(3, "C")).first();
    EXPECT_EQ(prima.Anagrafica(), s("Verdi Anna"));
    EXPECT_EQ(prima.ST_SINTETICO(), s("DDT*"));
    EXPECT_EQ(prima.DESCR, s("Tipo C"));
}

TEST_P(ElencoDocumenti, TestiDiStato)
{
    QDate giorno(2025, 2, 1);
    // Each call makes a new order one day later, so it is always the last row listed; each line's
    // STATO is written on the newest ORDINE_2, that is, on the line just added.
    auto ordine = [&](std::initializer_list<int> stati) {
        giorno = giorno.addDays(1);
        const int c = doc(10, 50, giorno, "1");
        for (int st : stati) {
            Riga r;
            r.tipo = s("O");
            riga(c, r);
            esegui(s("UPDATE TB_MOVIMENTO SET STATO = ? WHERE COD_DOCUMENTO = ? AND ORDINE_2 = ?"),
                   {st, c, valore(s("SELECT MAX(ORDINE_2) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {c})});
        }
        return ELENCA_DOCUMENTI(d(), filtro(10, "F")).last();
    };
    struct Caso {
        std::initializer_list<int> stati;
        const char *testo;
    } ordini[] = {{{12, 12}, "Evaso"},
                  {{0, 12}, "Evaso parz."},
                  {{11, 12}, " [*]"},
                  {{0, 0}, ""},
                  {{12, 0, 11}, " [*]"}};
    for (const Caso &c : ordini)
        EXPECT_EQ(TESTO_STATO(d(), ordine(c.stati), 10, s("F")), s(c.testo)) << c.testo;
    // Read at once for the rows of a screen, the texts are the same.
    const QList<RigaDocumento> tutti = ELENCA_DOCUMENTI(d(), filtro(10, "F"));
    // The batch form must give each row the same text as the per-row call.
    const QHash<int, QString> insieme = TESTI_STATO(d(), tutti, 10, s("F"));
    for (const RigaDocumento &r : tutti)
        EXPECT_EQ(insieme.value(r.CODICE), TESTO_STATO(d(), r, 10, s("F"))) << r.CODICE;
    // On an order whose lines are all evaded, QUADRATURA 11 puts a second "Evaso" beside the
    // first, giving "EvasoEvaso".
    RigaDocumento chiuso = ordine({12});
    chiuso.QUADRATURA = 11;
    EXPECT_EQ(TESTO_STATO(d(), chiuso, 10, s("F")), s("EvasoEvaso"));

    // A lot: loaded 2,5; used elsewhere 1, then all of it.
    const int lotto = doc(26, 1, QDate(2025, 2, 1), "L1");
    // Lot loaded with 2,5; its availability is shown with a decimal comma.
    Riga r;
    r.qta = 2.5;
    riga(lotto, r);
    RigaDocumento rl;
    rl.CODICE = lotto;
    EXPECT_EQ(TESTO_STATO(d(), rl, 26, s("C")), s("Disp. 2,5"));
    // A use recorded on another document (999) takes 1 off, giving 1,5; the row whose
    // COD_DOCUMENTO is the lot itself, with quantity 7, is not counted as a use.
    esegui(s("INSERT INTO TB_LOTTI (COD_ARTICOLO, COD_LOTTO, QTA, COD_DOCUMENTO) VALUES (1, ?, 1, 999)"),
           {lotto});
    esegui(s("INSERT INTO TB_LOTTI (COD_ARTICOLO, COD_LOTTO, QTA, COD_DOCUMENTO) VALUES (1, ?, 7, ?)"),
           {lotto, lotto});
    EXPECT_EQ(TESTO_STATO(d(), rl, 26, s("C")), s("Disp. 1,5"));
    // A further 1,5 used elsewhere brings the lot to zero; with QUADRATURA 11 the text reads
    // closed and exhausted.
    esegui(s("INSERT INTO TB_LOTTI (COD_ARTICOLO, COD_LOTTO, QTA, COD_DOCUMENTO) VALUES (1, ?, 1.5, 998)"),
           {lotto});
    rl.QUADRATURA = 11;
    EXPECT_EQ(TESTO_STATO(d(), rl, 26, s("C")), s(" [CHIUSO] Lotto ESAURITO"));

    // Delivery notes and invoices.
    RigaDocumento f;
    f.STATO_STAMPA = 2;
    f.ESPORTA = 1;
    f.QUADRATURA = 1;
    // The same row reads ESPORTATO for type 3 but SPEDITO for type 31.
    EXPECT_EQ(TESTO_STATO(d(), f, 3, s("C")), s("(Cont.) Fatturato - ESPORTATO"));
    EXPECT_EQ(TESTO_STATO(d(), f, 31, s("C")), s("(Cont.) Fatturato - SPEDITO"));
    f = RigaDocumento();
    f.ESPORTA = 2;
    EXPECT_EQ(TESTO_STATO(d(), f, 1, s("C")), s("IMPORTATO"));
    // QUADRATURA 15 adds "Consegnato" for a customer (C) but not for a supplier (F).
    f.QUADRATURA = 15;
    EXPECT_EQ(TESTO_STATO(d(), f, 1, s("C")), s("ConsegnatoIMPORTATO"));
    EXPECT_EQ(TESTO_STATO(d(), f, 1, s("F")), s("IMPORTATO"));
}

TEST_P(ElencoDocumenti, TipiPerGenereDiConto)
{
    // Type 30 is added so that the supplier list can be checked to leave it out.
    esegui(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, COD_SINT) VALUES (30, 'Prenotazione', 'P')"));
    QList<VoceTipo> tipi;
    ASSERT_TRUE(CARICA_TIPI_DOCUMENTO(d(), s("F"), tipi));
    QList<int> codiciF;
    for (const VoceTipo &t : tipi)
        codiciF << t.CODICE;
    // Each list opens with a "(Nessuno)" entry.
    EXPECT_EQ(tipi.first().DESCRIZONE, s("(Nessuno)"));
    EXPECT_TRUE(codiciF.contains(26));
    // Suppliers get the lot type 26 but never 21, 30 or 31; customers get 31 but not 26.
    for (int escluso : {21, 30, 31})
        EXPECT_FALSE(codiciF.contains(escluso)) << escluso;
    ASSERT_TRUE(CARICA_TIPI_DOCUMENTO(d(), s("C"), tipi));
    QList<int> codiciC;
    for (const VoceTipo &t : tipi)
        codiciC << t.CODICE;
    EXPECT_TRUE(codiciC.contains(31));
    EXPECT_FALSE(codiciC.contains(26));
    // Any other kind keeps the list as it was.
    EXPECT_FALSE(CARICA_TIPI_DOCUMENTO(d(), s("A"), tipi));
    EXPECT_EQ(tipi.size(), codiciC.size());
}

// Deleting the newest document leaves nothing that the next document, which takes the same code,
// would show as its own.
TEST_P(ElencoDocumenti, EliminazioneNonLasciaNullaAlProssimo)
{
    const int ddt = doc(3, 1, QDate(2025, 3, 1), "7");
    riga(ddt, Riga());
    const int ordine = doc(10, 50, QDate(2025, 3, 2), "8");
    Riga o;
    o.tipo = s("O");
    riga(ordine, o);
    const int fattura = doc(5, 1, QDate(2025, 3, 3), "9");
    collega(fattura, {ddt});
    // The delivery note is linked to the invoice and has STATO_STAMPA 2, which makes it count as
    // billed.
    esegui(s("UPDATE TB_DOCUMENTI SET STATO_STAMPA = 2 WHERE CODICE = ?"), {ddt});
    // The higher of the two codes, that is, the code taken by the newest document.
    const int codice = ordine > fattura ? ordine : fattura;
    // Order and invoice each get one row in every table keyed by COD_DOCUMENTO, so the checks
    // below prove each one is removed.
    for (int c : {ordine, fattura}) {
        esegui(s("INSERT INTO TB_MOVIMENTO_NOTA (COD_DOCUMENTO, ORDINE_2, TESTO) VALUES (?, 1, 'nota')"),
               {c});
        esegui(s("INSERT INTO TB_DOCUMENTI_NOTA (COD_DOCUMENTO, COD_ANAGRAFICA, NOTA) VALUES (?, 1, 'n')"),
               {c});
        esegui(s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, CUP) VALUES (?, 1, 'X')"),
               {c});
        esegui(s("INSERT INTO TB_DOCUMENTI_AGENTE (COD_DOCUMENTO, COD_AGENTE, PAGATO) VALUES (?, 4, 0)"),
               {c});
        esegui(s("INSERT INTO TB_DOCUMENTI_COLLEGATI (COD_DOCUMENTO, COD_SCHEDARIO, LINK_DOCUMENTO) "
                 "VALUES (?, 0, 'a.pdf')"),
               {c});
        esegui(s("INSERT INTO TB_LOTTI (COD_ARTICOLO, COD_LOTTO, QTA, COD_DOCUMENTO) VALUES (1, 1, 1, ?)"),
               {c});
    }
    // Bookings: one ordered on the order, one on another order.
    esegui(s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, COD_DITTA, QTA, STATO, COD_ORDINE, QTA_INORDINE, "
             "DATA_ORIDINATO) VALUES (1, 5, 1, 1, 1, ?, 1, ?)"),
           {ordine, bound::day(QDate(2025, 3, 2))});
    esegui(s("INSERT INTO TB_PRENOTAZIONI (CLIENTE, LIBRO, COD_DITTA, QTA, STATO, COD_ORDINE, QTA_INORDINE) "
             "VALUES (2, 5, 1, 1, 2, 4242, 1)"));

    // The billed delivery note is refused, naming its invoice; nothing changes.
    const QString rifiuto = documenti::ELIMINA_DOCUMENTO_COMPLETO(d(), ddt);
    EXPECT_TRUE(rifiuto.contains(s("Fattura differita n° 9 del 03/03/2025"))) << rifiuto.toStdString();
    EXPECT_EQ(conta(s("TB_DOCUMENTI"), s("CODICE"), ddt), 1);

    // With its invoice in the same list, the billed delivery note is deleted too: all three go and
    // none is refused.
    const EsitoEliminazione esito = ELIMINA_DOCUMENTI(d(), {ordine, fattura, ddt});
    EXPECT_EQ(esito.eliminati, 3);
    EXPECT_TRUE(esito.rifiutati.isEmpty());
    for (int c : {ordine, fattura, ddt})
        for (const char *t : {"TB_MOVIMENTO", "TB_MOVIMENTO_NOTA", "TB_DOCUMENTI_NOTA", "TB_DOCUMENTI_ORDINI",
                              "TB_DOCUMENTI_AGENTE", "TB_DOCUMENTI_COLLEGATI", "TB_LOTTI"})
            EXPECT_EQ(conta(s(t), s("COD_DOCUMENTO"), c), 0) << t << ' ' << c;
    // The invoice's links to its delivery notes in TB_DIFFERITI go with it.
    EXPECT_EQ(conta(s("TB_DIFFERITI"), s("COD_DOCFATTURA"), fattura), 0);
    // The booking of the order waits again; the other one is untouched.
    bound::Rows p(d(),
                  s("SELECT STATO, COD_ORDINE, QTA_INORDINE, DATA_ORIDINATO FROM TB_PRENOTAZIONI ORDER BY "
                    "CLIENTE"));
    // The booking of the deleted order waits again: STATO 0, COD_ORDINE 0 rather than NULL,
    // nothing on order, and no ordering date.
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.integer(0), 0);
    EXPECT_EQ(p.integer(1), 0);
    EXPECT_FALSE(p.isNull(1));
    EXPECT_EQ(p.number(2), 0);
    EXPECT_TRUE(p.isNull(3));
    ASSERT_TRUE(p.next());
    EXPECT_EQ(p.integer(0), 2);
    EXPECT_EQ(p.integer(1), 4242);

    // The next document takes the freed code and shows nothing of the deleted one.
    const int nuovo = GENERA_CODICE(s("TB_DOCUMENTI"));
    EXPECT_LE(nuovo, codice);
    EXPECT_EQ(conta(s("TB_MOVIMENTO"), s("COD_DOCUMENTO"), nuovo), 0);
}

TEST_P(ElencoDocumenti, EliminazioneRifiutataConSchedaContabile)
{
    const int fattura = doc(1, 1, QDate(2025, 3, 1), "5");
    riga(fattura, Riga());
    const int ddt = doc(3, 1, QDate(2025, 3, 1), "6");
    // An account card (TB_SCHEDARIO) on the invoice refuses its deletion, naming card 77, and also
    // forbids changing its type.
    esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA) VALUES (77, ?, 1, 1)"),
           {fattura});
    EXPECT_TRUE(documenti::ELIMINA_DOCUMENTO_COMPLETO(d(), fattura).contains(s("scheda contabile n° 77")));
    EXPECT_FALSE(documenti::MOTIVO_DIVIETO_CAMBIO_TIPO(d(), fattura).isEmpty());
    EXPECT_TRUE(documenti::MOTIVO_DIVIETO_CAMBIO_TIPO(d(), ddt).isEmpty());
    // In a mixed list the delivery note is deleted while the invoice is refused and keeps its
    // line.
    const EsitoEliminazione esito = ELIMINA_DOCUMENTI(d(), {fattura, ddt});
    EXPECT_EQ(esito.eliminati, 1);
    ASSERT_EQ(esito.rifiutati.size(), 1);
    EXPECT_EQ(conta(s("TB_DOCUMENTI"), s("CODICE"), fattura), 1);
    EXPECT_EQ(conta(s("TB_MOVIMENTO"), s("COD_DOCUMENTO"), fattura), 1);
    EXPECT_EQ(conta(s("TB_DOCUMENTI"), s("CODICE"), ddt), 0);
}

TEST_P(ElencoDocumenti, PasswordDitteAnnullamentoEContabilizzazione)
{
    // The built-in password is returned until PASSWORD_ELIMINAZIONE is written under the Generale
    // key, which then takes its place.
    EXPECT_EQ(passwordEliminazione(), s("gusbi7315"));
    Registry::currentUser().writeString(RegKeys::Generale, s("PASSWORD_ELIMINAZIONE"), s("altra"));
    EXPECT_EQ(passwordEliminazione(), s("altra"));

    const int a = doc(3, 1, QDate(2025, 3, 1), "1");
    const int b = doc(3, 1, QDate(2025, 3, 2), "2");
    riga(a, Riga());
    // Both documents change company, the one with a line and the one without.
    CAMBIA_DITTA(d(), {a, b}, 4);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE COD_DITTA = 4")).toInt(), 2);

    // Cancelling a document sets its lines to STATO 11.
    ANNULLA_DOCUMENTO(d(), a);
    EXPECT_EQ(valore(s("SELECT STATO FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {a}).toInt(), 11);

    esegui(s("UPDATE TB_DOCUMENTI SET QUADRATURA = 1"));
    esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA) VALUES (78, ?, 3, 1)"),
           {b});
    // a has no account card, so its QUADRATURA is reset to 0; b has card 78 and keeps 1.
    PREPARA_CONTABILIZZAZIONE(d(), a);
    PREPARA_CONTABILIZZAZIONE(d(), b);
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {a}).toInt(), 0);
    EXPECT_EQ(valore(s("SELECT QUADRATURA FROM TB_DOCUMENTI WHERE CODICE = ?"), {b}).toInt(), 1);
}

// Each test runs once for every available database backend.
INSTANTIATE_TEST_SUITE_P(Backend, ElencoDocumenti, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
