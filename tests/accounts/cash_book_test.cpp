// The cash book of a card's payments, the payments register and the due-date editor: entries
// written, refreshed and deleted with every pointer to them, on each backend.

#include "accounts/cash_book.h"
#include "accounts/due_date_editor.h"
#include "accounts/payments_register.h"
#include "accounts/posting.h"
#include "accounts/save_with.h"
#include "support/money_archive.h"
#include "support/test_main.h"

namespace
{

using namespace soldi;
using namespace contabilita;

class PrimaNota : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        pagamento(3, s("DF"), {30, 60, 90});
        SERVIZI().confermaPrimaNota = nullptr;
    }
    ServiziSalvati servizi;
    // A posted invoice of 1000 + 22% VAT in three instalments; returns its card.
    int fattura(int anagrafica = 1, int tipo = 1)
    {
        Testata t;
        t.tipo = tipo;
        t.anagrafica = anagrafica;
        t.pagamento = 3;
        t.numero = QString::number(ultimoDocumento + 1);
        const int doc = documento(t, {Riga{1000}});
        Quadrature q;
        q.DOCUMENTO_ESISTENTE = false;
        q.CODICE_DOCUMENTO = doc;
        return q.QUADRA_DOCUMENTO(tipo);
    }
    int primaNotaScheda(int scheda)
    {
        return valore(s("SELECT COD_PRIMANOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toInt();
    }
    int registrazioni() { return valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI")).toInt(); }
    // The card saved paid as a whole, whose entry the cash-book window then registers.
    void pagata(int scheda) { esegui(s("UPDATE TB_SCHEDARIO SET PAGATO = 1 WHERE CODICE = ?"), {scheda}); }
    RichiestaPrimaNota dallaScheda(int scheda, bool pagata, int registrazione)
    {
        RichiestaPrimaNota r;
        r.CODICE_SCHEDA_CONTABILE = scheda;
        r.TABELLA_PROVENIENZA = TABELLA_SCHEDARIO;
        r.DATA_REGISTRAZIONE = s("20250301");
        r.IMPORTO_REGISTRAZIONE = 1220;
        r.VERSO = versoDaDareAvere(
            valore(s("SELECT DAREAVERE FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toInt());
        r.CODICE_REGISTRAZIONE = registrazione;
        r.REGISTRAZIONE_PAGATA = pagata;
        return r;
    }
};

TEST_P(PrimaNota, RegistrazioneDellaSchedaConVersoEPuntatore)
{
    struct Caso {
        const char *nome;
        int anagrafica;
        int tipo;
        int verso;
    } casi[] = {{"fattura cliente: entrata", 1, 1, 2},
                {"nota di credito cliente: uscita", 1, 4, 1},
                {"fattura fornitore: uscita", 50, 1, 1}};
    for (const Caso &c : casi) {
        SCOPED_TRACE(c.nome);
        const int scheda = fattura(c.anagrafica, c.tipo);
        ASSERT_GT(scheda, 0);
        pagata(scheda);
        const int entry = ESEGUI_REGISTRAZIONE_PRIMANOTA(dallaScheda(scheda, true, -1));
        ASSERT_GT(entry, 0);
        EXPECT_EQ(primaNotaScheda(scheda), entry);
        bound::Rows r(d(),
                      s("SELECT FLAG_EU, COD_MOVIMENTO, COD_SCHEDARIO, IMPORTO_IMPONIBILE, IMPORTO_IVA, "
                        "TIPO_CLIENTE, TB_PROVENIENZA, MOV_DATA, PAGATO, COD_ANAGRAFICA FROM TB_MOVIMENTI "
                        "WHERE CODICE = ?"),
                      {entry});
        ASSERT_TRUE(r.next());
        EXPECT_EQ(r.integer(0), c.verso);
        EXPECT_EQ(r.integer(1), ultimoDocumento); // the document, not a line
        EXPECT_EQ(r.integer(2), scheda);
        EXPECT_DOUBLE_EQ(r.number(3), 1000);
        EXPECT_DOUBLE_EQ(r.number(4), 220);
        EXPECT_EQ(r.text(6), s("TB_SCHEDARIO"));
        EXPECT_EQ(r.date(7), QDate(2025, 3, 1));
        EXPECT_TRUE(r.integer(8) != 0);
        EXPECT_EQ(r.integer(9), c.anagrafica);
    }
}

TEST_P(PrimaNota, NonPagataCancellaSoloLaRegistrazioneDellaSchedaEAzzeraIPuntatori)
{
    const int scheda = fattura();
    const int altra = fattura();
    pagata(scheda);
    const int entry = ESEGUI_REGISTRAZIONE_PRIMANOTA(dallaScheda(scheda, true, 0));
    esegui(s("UPDATE TB_SCADENZIARIO SET COD_PRIMANOTA = ? WHERE COD_DOCUMENTO = ? AND ORDINE = 1"),
           {entry, scheda});

    // A stale pointer of another card names this entry: it neither deletes nor takes it.
    RegistrazionePrimaNota estranea;
    estranea.richiesta = dallaScheda(altra, false, entry);
    EXPECT_EQ(estranea.APRI(), RegistrazionePrimaNota::Esito::Nuova);
    estranea.ANNULLA();
    EXPECT_EQ(registrazioni(), 1);

    RegistrazionePrimaNota r;
    r.richiesta = dallaScheda(scheda, false, entry);
    EXPECT_EQ(r.APRI(), RegistrazionePrimaNota::Esito::Cancellata);
    EXPECT_EQ(r.richiesta.CODICE_REGISTRAZIONE, 0);
    EXPECT_EQ(registrazioni(), 0);
    EXPECT_EQ(primaNotaScheda(scheda), 0);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_PRIMANOTA = ?"), {entry}).toInt(), 0);

    // A code that names no entry starts a new one, whatever the paid flag.
    RegistrazionePrimaNota nuova;
    nuova.richiesta = dallaScheda(scheda, false, entry);
    EXPECT_EQ(nuova.APRI(), RegistrazionePrimaNota::Esito::Nuova);
}

TEST_P(PrimaNota, RataDalloScadenziarioRipartitaComeLaScheda)
{
    const int scheda = fattura();
    esegui(s("UPDATE TB_SCADENZIARIO SET STATO = 1 WHERE COD_DOCUMENTO = ? AND ORDINE = 1"), {scheda});
    RichiestaPrimaNota r = dallaScheda(scheda, false, 0);
    r.TABELLA_PROVENIENZA.clear();
    r.ORDINE_SCADENZA = 1;
    r.IMPORTO_REGISTRAZIONE = 610;
    r.DATA_REGISTRAZIONE = s("20250415");
    const int entry = ESEGUI_REGISTRAZIONE_PRIMANOTA(r);
    ASSERT_GT(entry, 0);
    EXPECT_DOUBLE_EQ(numero(s("SELECT IMPORTO_IMPONIBILE FROM TB_MOVIMENTI WHERE CODICE = ?"), {entry}), 500);
    EXPECT_DOUBLE_EQ(numero(s("SELECT IMPORTO_IVA FROM TB_MOVIMENTI WHERE CODICE = ?"), {entry}), 110);
    EXPECT_EQ(bound::Rows(d(), s("SELECT MOV_DATA FROM TB_MOVIMENTI WHERE CODICE = ?"), {entry}).size(), 1);
    // named by the due date, and by the card as its last instalment's
    EXPECT_EQ(valore(s("SELECT COD_PRIMANOTA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 1"),
                     {scheda})
                  .toInt(),
              entry);
    EXPECT_EQ(primaNotaScheda(scheda), entry);
}

// An entry keeps the amounts it was written with: opened again it is shown as stored.
TEST_P(PrimaNota, RegistrazioneEsistenteMostrataComeRegistrata)
{
    const int scheda = fattura();
    pagata(scheda);
    const int entry = ESEGUI_REGISTRAZIONE_PRIMANOTA(dallaScheda(scheda, true, 0));
    esegui(s("UPDATE TB_SCHEDARIO SET TOTALE_IMPONIBILE = 2000, DESCRIZIONE = 'nuova' WHERE CODICE = ?"),
           {scheda});
    RegistrazionePrimaNota r;
    r.richiesta = dallaScheda(scheda, true, entry);
    r.richiesta.IMPORTO_REGISTRAZIONE = 2220;
    EXPECT_EQ(r.APRI(), RegistrazionePrimaNota::Esito::Mostrata);
    EXPECT_DOUBLE_EQ(numero(s("SELECT IMPORTO_IMPONIBILE FROM TB_MOVIMENTI WHERE CODICE = ?"), {entry}),
                     1000);
    EXPECT_DOUBLE_EQ(r.voce().IMPORTO_IMPONIBILE, 1000);
    EXPECT_EQ(registrazioni(), 1);
}

// Payments register: a new payment proposes now; two workstations adding payments to one card
// keep both; an edit over another's change writes nothing.
// A new entry whose commit the server never confirmed, saved again: stored meanwhile, it is shown as
// stored; not stored, it is saved now. One entry either way.
TEST_P(PrimaNota, VoceNonConfermataDalServerNonVieneSalvataDueVolte)
{
    if (GetParam() == db::Backend::SQLite)
        GTEST_SKIP() << "the outcome of a commit on SQLite is always known";
    const int scheda = fattura();
    for (const bool memorizzata : {true, false}) {
        SCOPED_TRACE(memorizzata ? "memorizzata" : "non memorizzata");
        const int prima = registrazioni();
        RegistrazionePrimaNota r;
        r.richiesta = dallaScheda(scheda, false, 0);
        r.APRI();
        r.NUOVA();
        ValoriPrimaNota v = r.valori();
        v.DESCRIZIONE = s("Versamento");
        v.IMPORTO_IMPONIBILE = 30;
        v.MOV_DATA = QDate(2025, 2, 3);
        testdb::loseNextCommitAnswer(memorizzata);
        try {
            r.SALVA(v);
            ADD_FAILURE() << "salvata senza conferma";
        } catch (const db::DbError &e) {
            EXPECT_TRUE(e.isCommitInDoubt()) << e.message().toStdString();
        }
        db::Database::setCommitHook({});
        ASSERT_TRUE(r.salvataggioInDubbio());
        EXPECT_EQ(registrazioni(), prima + (memorizzata ? 1 : 0));
        r.SALVA(v);
        EXPECT_FALSE(r.salvataggioInDubbio());
        EXPECT_FALSE(r.NUOVA_IN_CORSO());
        EXPECT_EQ(registrazioni(), prima + 1);
        EXPECT_GT(r.richiesta.CODICE_REGISTRAZIONE, 0);
        EXPECT_DOUBLE_EQ(valore(s("SELECT IMPORTO_IMPONIBILE FROM TB_MOVIMENTI WHERE CODICE = ?"),
                                {r.richiesta.CODICE_REGISTRAZIONE})
                             .toDouble(),
                         30);
    }
}

TEST_P(PrimaNota, RegistroPagamentiDuePostazioni)
{
    const int scheda = fattura();
    RegistroPagamenti a, b;
    a.SCHEDA_PAGAMENTI = b.SCHEDA_PAGAMENTI = scheda;
    a.APRI();
    b.APRI();
    EXPECT_TRUE(a.Q_PAGAMENTI.IsEmpty());
    a.NUOVA();
    EXPECT_LE(
        std::abs(
            a.Q_PAGAMENTI.FieldByName(s("DATA_PAGAMENTO")).AsDateTime().secsTo(QDateTime::currentDateTime())),
        5);
    salvaCon(a, [&](auto &v) {
        v.IMPORTO = 100.0;
        v.N_ASSEGNO = s("A1");
    });
    b.NUOVA();
    salvaCon(b, [&](auto &v) { v.IMPORTO = 200.0; });
    EXPECT_DOUBLE_EQ(numero(s("SELECT SUM(IMPORTO) FROM TB_SCHEDARIO_PAGAMENTO WHERE CODICE_COLLEGATO = ? "
                              "AND TB_COLLEGATO = 'TB_SCHEDARIO'"),
                            {scheda}),
                     300);

    a.APRI();
    b.APRI();
    a.Q_PAGAMENTI.First();
    b.Q_PAGAMENTI.First();
    salvaCon(a, [&](auto &v) { v.IMPORTO = 150.0; });
    try {
        salvaCon(b, [&](auto &v) { v.IMPORTO = 175.0; });
        FAIL() << "the second save overwrote the first";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.isConflict());
    }
    EXPECT_DOUBLE_EQ(
        numero(s("SELECT SUM(IMPORTO) FROM TB_SCHEDARIO_PAGAMENTO WHERE CODICE_COLLEGATO = ?"), {scheda}),
        350);
    // the card's paid flag and cash book stay as they were
    EXPECT_EQ(registrazioni(), 0);
}

// The due-date editor: two due dates ticked paid give two entries, the card points to the last;
// a paid row saved again registers nothing; unticking deletes that row's own entry.
TEST_P(PrimaNota, ScadenzeSpuntatePagateUnaRegistrazionePerScadenza)
{
    const int scheda = fattura();
    ScadenzeScheda sc;
    sc.CODICE_SCHEDA_SCADENZE = scheda;
    sc.DAREAVERE_SCADENZE = 1;
    sc.DITTA_SCADENZE = 1;
    ASSERT_TRUE(sc.CARICA_SCADENZE());
    ASSERT_EQ(sc.Q_SCADENZE.RecordCount(), 3);

    sc.Q_SCADENZE.First();
    const int prima = salvaCon(sc, [&](auto &v) { v.STATO = true; });
    sc.Q_SCADENZE.Next();
    const int seconda = salvaCon(sc, [&](auto &v) { v.STATO = true; });
    ASSERT_GT(prima, 0);
    ASSERT_GT(seconda, prima);
    EXPECT_EQ(registrazioni(), 2);
    EXPECT_EQ(primaNotaScheda(scheda), seconda);
    EXPECT_EQ(valore(s("SELECT FLAG_EU FROM TB_MOVIMENTI WHERE CODICE = ?"), {prima}).toInt(), 2);
    EXPECT_EQ(valore(s("SELECT COD_PRIMANOTA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 1"),
                     {scheda})
                  .toInt(),
              prima);

    // a note saved on the paid first row: no entry more
    sc.Q_SCADENZE.First();
    EXPECT_EQ(salvaCon(sc, [&](auto &v) { v.NOTA = s("telefonato"); }), 0);
    EXPECT_EQ(registrazioni(), 2);

    // unticking the first deletes its own entry; the card keeps the second's
    sc.Q_SCADENZE.First();
    salvaCon(sc, [&](auto &v) { v.STATO = false; });
    EXPECT_EQ(registrazioni(), 1);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI WHERE CODICE = ?"), {seconda}).toInt(), 1);
    EXPECT_EQ(primaNotaScheda(scheda), seconda);
    EXPECT_EQ(valore(s("SELECT COD_PRIMANOTA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = 1"),
                     {scheda})
                  .toInt(),
              0);
}

// Two workstations on one due date and on one cash-book entry. A due date is written where it
// still holds all it held when read, so the other's change of any field refuses the save (nothing
// written, nor the entry the paid tick would register); the row is read again by its card and
// instalment with the changes made here on it, and "Salva" stores them. An entry keeps the other's
// change of another field; a change over the other's change of the same field writes nothing.
TEST_P(PrimaNota, DuePostazioniSuScadenzaERegistrazione)
{
    const int scheda = fattura();
    ScadenzeScheda a, b;
    for (ScadenzeScheda *sc : {&a, &b}) {
        sc->CODICE_SCHEDA_SCADENZE = scheda;
        sc->DAREAVERE_SCADENZE = 1;
        sc->DITTA_SCADENZE = 1;
        ASSERT_TRUE(sc->CARICA_SCADENZE());
        sc->Q_SCADENZE.First();
    }
    const int ordine = a.Q_SCADENZE.FieldByName(s("ORDINE")).AsInteger();
    const auto scadenza = [&](const char *c) {
        return valore(s("SELECT %1 FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = ?").arg(s(c)),
                      {scheda, ordine});
    };
    const double importo = scadenza("IMPORTO").toDouble();
    salvaCon(a, [&](auto &v) { v.NOTA = s("da A"); });
    try {
        salvaCon(b, [&](auto &v) {
            v.IMPORTO = 400.0;
            v.STATO = true;
        });
        ADD_FAILURE() << "B saved over a due date it did not see";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.isConflict());
    }
    EXPECT_EQ(scadenza("NOTA").toString(), s("da A"));
    EXPECT_DOUBLE_EQ(scadenza("IMPORTO").toDouble(), importo);
    EXPECT_EQ(scadenza("STATO").toInt(), 0);
    EXPECT_EQ(registrazioni(), 0);
    ASSERT_TRUE(b.IN_MODIFICA());
    EXPECT_EQ(b.valori().NOTA, s("da A"));
    EXPECT_DOUBLE_EQ(b.valori().IMPORTO, 400);
    EXPECT_TRUE(b.valori().STATO);
    // saved again, B's change is stored beside A's and the payment registered once
    const int entry = salvaCon(b, [](auto &) {});
    ASSERT_GT(entry, 0);
    EXPECT_EQ(scadenza("NOTA").toString(), s("da A"));
    EXPECT_DOUBLE_EQ(scadenza("IMPORTO").toDouble(), 400);
    EXPECT_EQ(scadenza("COD_PRIMANOTA").toInt(), entry);
    EXPECT_EQ(salvaCon(b, [](auto &) {}), 0);
    EXPECT_EQ(registrazioni(), 1);

    RegistrazionePrimaNota x, y;
    x.richiesta = y.richiesta = dallaScheda(scheda, true, entry);
    x.APRI();
    y.APRI();
    salvaCon(x, [&](auto &v) { v.DESCRIZIONE = s("da X"); });
    salvaCon(y, [&](auto &v) { v.N_ASSEGNO = s("Y1"); });
    try {
        salvaCon(y, [&](auto &v) { v.DESCRIZIONE = s("da Y"); });
        ADD_FAILURE() << "Y overwrote X's description";
    } catch (const db::DbError &e) {
        EXPECT_TRUE(e.isConflict());
    }
    bound::Rows r(d(), s("SELECT DESCRIZIONE, N_ASSEGNO FROM TB_MOVIMENTI WHERE CODICE = ?"), {entry});
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.text(0), s("da X"));
    EXPECT_EQ(r.text(1), s("Y1"));
    EXPECT_EQ(registrazioni(), 1);
    // Y holds the entry as stored with its own description on it; saved again, that is stored
    EXPECT_EQ(y.valori().DESCRIZIONE, s("da Y"));
    y.SALVA(std::nullopt);
    EXPECT_EQ(valore(s("SELECT DESCRIZIONE FROM TB_MOVIMENTI WHERE CODICE = ?"), {entry}).toString(),
              s("da Y"));
    EXPECT_EQ(valore(s("SELECT N_ASSEGNO FROM TB_MOVIMENTI WHERE CODICE = ?"), {entry}).toString(), s("Y1"));
}

TEST_P(PrimaNota, ScadenzaAggiuntaAMano)
{
    const int scheda = fattura();
    const int altra = fattura();
    esegui(s("UPDATE TB_SCADENZIARIO SET ORDINE = 40 WHERE COD_DOCUMENTO = ? AND ORDINE = 3"), {altra});
    ScadenzeScheda sc;
    sc.CODICE_SCHEDA_SCADENZE = scheda;
    sc.DAREAVERE_SCADENZE = 1;
    sc.DITTA_SCADENZE = 1;
    sc.CARICA_SCADENZE();
    sc.NUOVA();
    EXPECT_EQ(sc.Q_SCADENZE.FieldByName(s("ORDINE")).AsInteger(), 41); // the whole table's next
    salvaCon(sc, [&](auto &v) {
        v.DM_SCADENZA = QDate(2025, 6, 30);
        v.IMPORTO = 10.0;
    });
    EXPECT_EQ(registrazioni(), 0);
    bound::Rows r(
        d(),
        s("SELECT COD_DOCUMENTO, TB_COLLEGATO, COD_DITTA, STATO FROM TB_SCADENZIARIO WHERE ORDINE = 41"));
    ASSERT_TRUE(r.next());
    EXPECT_EQ(r.integer(0), scheda);
    EXPECT_EQ(r.text(1), s("TB_SCHEDARIO"));
    EXPECT_EQ(r.integer(2), 1);
    EXPECT_EQ(r.integer(3), 0);

    // in installations 1016 and 1110 a paid due date touches neither cash book nor card
    IMPOSTAZIONI.ZUPCOD = 1016;
    sc.Q_SCADENZE.First();
    EXPECT_EQ(salvaCon(sc, [&](auto &v) { v.STATO = true; }), 0);
    EXPECT_EQ(registrazioni(), 0);
}

INSTANTIATE_TEST_SUITE_P(Backend, PrimaNota, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
