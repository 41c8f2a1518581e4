// A card's payments along the shop's roads, at the logic the windows call: the accounting card's
// save, the due-date editor's save, "Rigenera scadenze", "Rigenerazione totali fattura", the
// document editor's save of a paid document, a deferred invoice posted again. After every step the
// card, its due dates and the cash book tell one story (the shared invariant check), the cash book
// holds what was paid once, and only a save that changed a tick or what the generator reads says
// anything. Then the entry of a card paid as a whole against its figures, and archives written by
// the older program.

#include "accounts/accounting_card.h"
#include "accounts/after_save.h"
#include "accounts/cash_book.h"
#include "accounts/due_date_editor.h"
#include "accounts/ledger.h"
#include "accounts/payment_store.h"
#include "accounts/posting.h"
#include "accounts/statement.h"
#include "core/base/installation.h"
#include "core/base/service_registry.h"
#include "core/records/loaders_accounts.h"
#include "documents/document_store.h"
#include "support/money_archive.h"
#include "support/payment_invariants.h"

#include "support/test_main.h"

#include <cmath>
#include <vector>

namespace
{

using namespace soldi;
using namespace contabilita;

enum class Azione {
    PagaScheda,       // the card's "Pagato" ticked and saved
    TogliScheda,      // ... unticked
    Nota,             // a note saved on the card
    Imponibile,       // the card's taxable typed (valore) and saved
    Ritenuta,         // the card's withholding typed (valore) and saved
    PagaRata,         // the due date of that ORDINE ticked in the editor and saved
    TogliRata,        // ... unticked
    ImportoRata,      // its amount typed (valore) and saved, tick left
    Rigenera,         // "Rigenera scadenze"
    RigeneraTotali,   // "Rigenerazione totali fattura"
    RipostaDdt,       // a delivery note of the deferred invoice saved again with one more line
    NuovaRata,        // a due date added in the editor with that amount (valore) and saved
    PresentaRata,     // the due date of that ORDINE marked presented and saved
    EliminaRata,      // ... deleted in the editor
    EliminaVoce,      // the card's entry deleted in the cash-book window ("&Elimina")
    EliminaEstratto,  // ... from the account statement
    Annullata,        // the next cash-book window is closed without saving
    CambiaAnagrafica, // "Cambia anagrafica" to party 2 on the card
};

struct Passo {
    Azione azione;
    int rata = 0;
    double valore = 0;
    const char *messaggio = nullptr; // what the step says (a part of it); none: nothing at all
};

struct Strada {
    const char *nome;
    int installazione;
    int termine;
    int tipo = 1;                 // 1 invoice, 4 credit note, 5 deferred invoice
    int anagrafica = 1;           // 50: a supplier
    bool documentoPagato = false; // saved paid by the document editor
    bool scissione = false;
    std::vector<Passo> passi;
    double cassa = 0; // the card's entries in the end
    bool pagata = false;
    QList<bool> rate;
    int parte =
        0; // the party of the card and of the entries it or its due dates name, in the end (0: anagrafica)
};

const char *const kGiaRegistrato = "è già registrato in prima nota";
const char *const kDalloScadenziario = "Scadenze già pagate o presentate: aggiornarle dallo scadenziario.";
const char *const kDallaScheda = "Scadenze già pagate o presentate: aggiornarle dalla scheda contabile.";
const char *const kPerIntero = "La scheda è pagata per intero (registrazione n. ";
const char *const kPerScadenze = "registrarlo ora scadenza per scadenza nello scadenziario.";
const char *const kNonRegistrato = "Il pagamento non è registrato in prima nota.";
// After the card's whole entry is gone its due dates are unpaid: ticking them is enough.
const char *const kSegnarePagate = "Il pagamento non è registrato in prima nota. Per registrarlo: nello "
                                   "scadenziario segnare pagate le scadenze non pagate e salvare.";
// A card without due dates: only "Nuova" in the cash-book window registers it.
const char *const kConNuova = "Nuova\" nella finestra di registrazione in prima nota della scheda";

class Pagamenti : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        pagamento(2, s("DF"), {30});
        pagamento(3, s("DF"), {30, 60, 90});
        pagamento(4, s("DF"), {30}, 0, false, false, 0, true);
        pagamento(5, s("DF"), {30, 60, 90}, 0, false, false, 0, true);
        pagamento(6, s("DF"), {30, 60});
        // the entry saved as proposed, unless the step before closed the window
        SERVIZI().confermaPrimaNota = ConfermaPrimaNota([this](const RichiestaPrimaNota &r) {
            if (std::exchange(annulla, false))
                return 0;
            return REGISTRA_SENZA_FINESTRA(r);
        });
    }
    int posta(int doc, int tipo)
    {
        Quadrature q;
        q.CODICE_DOCUMENTO = doc;
        return q.QUADRA_DOCUMENTO(tipo);
    }
    // The card of a road's document of 1000 + 22% VAT.
    int crea(const Strada &r)
    {
        Testata t;
        t.tipo = r.tipo;
        t.anagrafica = r.anagrafica;
        t.pagamento = r.termine;
        t.pagato = r.documentoPagato;
        t.numero = QString::number(ultimoDocumento + 1);
        t.flagPa = r.scissione ? 1 : 0;
        if (r.tipo == 5) { // a deferred invoice of one delivery note
            Testata b = t;
            b.tipo = 3;
            ddt = documento(b, {Riga{1000}});
            const int fattura = documento(t);
            collega(fattura, {ddt});
            return posta(fattura, r.tipo);
        }
        const int doc = documento(t, {Riga{1000}});
        if (r.scissione)
            esegui(s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, ESIGIBILITAIVA) VALUES "
                     "(?, ?, 'S')"),
                   {doc, r.anagrafica});
        if (!r.documentoPagato)
            return posta(doc, r.tipo);
        documenti::RichiestaContabile c;
        c.nuovo = true;
        c.primaNota = true;
        c.tipoAnagrafica = r.anagrafica == 50 ? s("F") : s("C");
        const documenti::EsitoContabile e = DOPO_SALVATAGGIO(*documenti::leggiDocumento(d(), doc), c);
        avvisi << e.avvisi;
        return e.scheda;
    }
    void salvaScheda(int scheda, const std::function<void(SchedaContabile &)> &cambia)
    {
        SchedaContabile c;
        ASSERT_TRUE(c.APRI_SCHEDA_CONTABILE(scheda, false));
        cambia(c);
        c.SALVA();
    }
    // The editor on the card's due dates, on the row of that ORDINE.
    void salvaRata(int scheda, int ordine, const std::function<void(ValoriScadenza &)> &cambia)
    {
        ScadenzeScheda e;
        e.CODICE_SCHEDA_SCADENZE = scheda;
        e.ANAGRAFICA_SCADENZE = scheda; // installation 1110 lists the rows under this code
        e.DAREAVERE_SCADENZE = 1;
        e.DITTA_SCADENZE = 1;
        ASSERT_TRUE(e.CARICA_SCADENZE());
        for (e.Q_SCADENZE.First(); !e.Q_SCADENZE.Eof(); e.Q_SCADENZE.Next())
            if (e.Q_SCADENZE.FieldByName(s("ORDINE")).AsInteger() == ordine)
                break;
        ASSERT_FALSE(e.Q_SCADENZE.Eof());
        ValoriScadenza v = e.valori();
        cambia(v);
        e.SALVA(v);
    }
    void passo(int scheda, const Passo &p)
    {
        switch (p.azione) {
        case Azione::PagaScheda:
        case Azione::TogliScheda:
            salvaScheda(scheda,
                        [&](SchedaContabile &c) { c.scheda.PAGATO = p.azione == Azione::PagaScheda; });
            break;
        case Azione::Nota:
            salvaScheda(scheda, [&](SchedaContabile &c) { c.scheda.NOTA = s("nota %1").arg(++note); });
            break;
        case Azione::Imponibile:
            salvaScheda(scheda, [&](SchedaContabile &c) { c.scheda.TOTALE_IMPONIBILE = p.valore; });
            break;
        case Azione::Ritenuta:
            salvaScheda(scheda, [&](SchedaContabile &c) { c.scheda.RA_IMPORTO = p.valore; });
            break;
        case Azione::PagaRata:
        case Azione::TogliRata:
            salvaRata(scheda, p.rata, [&](ValoriScadenza &v) { v.STATO = p.azione == Azione::PagaRata; });
            break;
        case Azione::ImportoRata:
            salvaRata(scheda, p.rata, [&](ValoriScadenza &v) { v.IMPORTO = p.valore; });
            break;
        case Azione::Rigenera: {
            SchedaContabile c;
            c.APRI_SCHEDA_CONTABILE(scheda, false);
            c.RIGENERA_SCADENZE();
            break;
        }
        case Azione::RigeneraTotali: {
            SchedaContabile c;
            c.APRI_SCHEDA_CONTABILE(scheda, false);
            c.RIGENERA_TOTALI();
            break;
        }
        case Azione::RipostaDdt: {
            riga(ddt, Riga{100});
            documenti::RichiestaContabile c;
            c.contabilizza = false;
            avvisi << DOPO_SALVATAGGIO(*documenti::leggiDocumento(d(), ddt), c).avvisi;
            break;
        }
        case Azione::NuovaRata: {
            ScadenzeScheda e;
            carica(e, scheda);
            e.NUOVA();
            ValoriScadenza v = e.valori();
            v.DM_SCADENZA = QDate(2027, 3, 20);
            v.IMPORTO = p.valore;
            e.SALVA(v);
            break;
        }
        case Azione::PresentaRata:
            salvaRata(scheda, p.rata, [&](ValoriScadenza &v) { v.FLAG_PRESENTATO = true; });
            break;
        case Azione::EliminaRata: {
            ScadenzeScheda e;
            carica(e, scheda);
            for (e.Q_SCADENZE.First(); !e.Q_SCADENZE.Eof(); e.Q_SCADENZE.Next())
                if (e.Q_SCADENZE.FieldByName(s("ORDINE")).AsInteger() == p.rata)
                    break;
            ASSERT_FALSE(e.Q_SCADENZE.Eof());
            e.ELIMINA();
            break;
        }
        case Azione::EliminaVoce: {
            // as the window does: shown, deleted after the question, and said when left unregistered
            RegistrazionePrimaNota r;
            r.richiesta.CODICE_SCHEDA_CONTABILE = scheda;
            r.richiesta.TABELLA_PROVENIENZA = TABELLA_SCHEDARIO;
            r.richiesta.REGISTRAZIONE_PAGATA = true;
            r.richiesta.CODICE_REGISTRAZIONE = voceDellaScheda(scheda);
            ASSERT_EQ(r.APRI(), RegistrazionePrimaNota::Esito::Mostrata);
            r.ELIMINA();
            if (PAGAMENTO_SENZA_VOCE(d(), r.richiesta))
                avvisi << MESSAGGIO_NON_REGISTRATO(r.richiesta);
            break;
        }
        case Azione::EliminaEstratto:
            ASSERT_TRUE(ELIMINA_MOVIMENTO_PRIMA_NOTA(rigaDellEstratto(scheda, voceDellaScheda(scheda))));
            break;
        case Azione::Annullata:
            annulla = true;
            break;
        case Azione::CambiaAnagrafica: {
            SchedaContabile c;
            ASSERT_TRUE(c.APRI_SCHEDA_CONTABILE(scheda, false));
            c.CAMBIA_ANAGRAFICA(2, s("C"));
            break;
        }
        }
    }
    void carica(ScadenzeScheda &e, int scheda)
    {
        e.CODICE_SCHEDA_SCADENZE = scheda;
        e.ANAGRAFICA_SCADENZE = scheda;
        e.DAREAVERE_SCADENZE = 1;
        e.DITTA_SCADENZE = 1;
        e.CARICA_SCADENZE();
    }
    int voceDellaScheda(int scheda)
    {
        return valore(s("SELECT COD_PRIMANOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toInt();
    }
    // The entry's row as the party's statement shows it.
    RIGA_MOVIMENTO_COMPLESSIVO rigaDellEstratto(int scheda, int voce)
    {
        const int parte = valore(s("SELECT ANAGRAFICA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toInt();
        for (const RIGA_MOVIMENTO_COMPLESSIVO &r :
             CERCA_MOVIMENTI_COMPLESSIVI(parte, QDate(1900, 1, 1), QDate(2999, 12, 31)).righe)
            if (r.daPrimaNota() && r.CODICE == voce)
                return r;
        ADD_FAILURE() << "no statement row for entry " << voce;
        return RIGA_MOVIMENTO_COMPLESSIVO();
    }
    // The parties of the card and of the entries it or its due dates name.
    QSet<int> parti(int scheda)
    {
        QSet<int> v;
        v << valore(s("SELECT ANAGRAFICA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toInt();
        bound::Rows r(d(),
                      s("SELECT M.COD_ANAGRAFICA FROM TB_MOVIMENTI M WHERE M.CODICE IN (SELECT COD_PRIMANOTA "
                        "FROM TB_SCHEDARIO WHERE CODICE = ?) OR M.CODICE IN (SELECT COD_PRIMANOTA FROM "
                        "TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?)"),
                      {scheda, scheda});
        while (r.next())
            v << r.integer(0);
        return v;
    }
    double cassa(int scheda)
    {
        return numero(s("SELECT COALESCE(SUM(IMPORTO_IMPONIBILE + IMPORTO_IVA), 0) FROM TB_MOVIMENTI WHERE "
                        "COD_SCHEDARIO = ?"),
                      {scheda});
    }
    QList<bool> rate(int scheda)
    {
        QList<bool> v;
        bound::Rows r(d(), s("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE"),
                      {scheda});
        while (r.next())
            v << (r.integer(0) != 0);
        return v;
    }
    bool pagata(int scheda)
    {
        return valore(s("SELECT PAGATO FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toBool();
    }
    // The invariants of the card, with its state when they fail.
    // detto: a payment of the card was left outside the cash book, and the user told so.
    void controlla(int scheda, const QString &dove, bool detto = false)
    {
        EXPECT_EQ(test::invariantiPagamenti(d(), {scheda}, 0, detto ? QList<int>{scheda} : QList<int>()),
                  QStringList())
            << dove.toStdString() << ": " << test::descriviPagamenti(d(), scheda).toStdString();
    }
    // What the step said: notices and the refusal it threw.
    QString detto()
    {
        QStringList t = messaggi->messages + avvisi;
        messaggi->messages.clear();
        avvisi.clear();
        return t.join(QLatin1Char('|'));
    }
    ServiziSalvati servizi;
    QStringList avvisi;
    int ddt = 0;
    int note = 0;
    bool annulla = false;
};

TEST_P(Pagamenti, StradeDiPagamento)
{
    using A = Azione;
    const Strada strade[] = {
        {"1006: la scheda pagata e poi lo scadenziario",
         1006,
         2,
         1,
         1,
         false,
         false,
         {{A::PagaScheda},
          {A::TogliRata, 1},
          {A::PagaRata, 1},
          {A::Nota},
          {A::Rigenera, 0, 0, kDallaScheda},
          {A::TogliScheda},
          {A::PagaScheda}},
         1220,
         true,
         {true}},
        {"1009: la scadenza pagata, una nota, il totale cambiato",
         1009,
         2,
         1,
         1,
         false,
         false,
         {{A::PagaRata, 1},
          {A::Nota},
          {A::Imponibile, 0, 1100, kDallaScheda},
          {A::ImportoRata, 1, 1320, kPerIntero},
          {A::TogliRata, 1},
          {A::ImportoRata, 1, 1320},
          {A::PagaRata, 1}},
         1320,
         true,
         {true}},
        {"1000: la prima rata pagata, l'imponibile cambiato, rigenerate",
         1000,
         3,
         1,
         1,
         false,
         false,
         {{A::PagaRata, 1},
          {A::Imponibile, 0, 1200, kDalloScadenziario},
          {A::Nota},
          {A::Rigenera, 0, 0, kDalloScadenziario},
          {A::RigeneraTotali, 0, 0, kDalloScadenziario},
          {A::PagaRata, 2},
          {A::TogliRata, 1},
          {A::PagaRata, 1},
          {A::PagaScheda},
          {A::TogliScheda}},
         812,
         false,
         {true, true, false}},
        {"1000: il documento salvato pagato",
         1000,
         3,
         1,
         1,
         true,
         false,
         {{A::PagaRata, 1},
          {A::TogliRata, 1, 0, kPerIntero},
          {A::TogliScheda, 0, 0, kPerScadenze},
          {A::PagaRata, 2}},
         406,
         false,
         {false, true, false}},
        // A card paid as a whole carries its due dates for the life of its entry.
        {"1000: una scadenza, il documento salvato pagato",
         1000,
         2,
         1,
         1,
         true,
         false,
         {{A::TogliRata, 1, 0, kPerIntero}, {A::Nota}, {A::TogliScheda, 0, 0, kPerScadenze}},
         0,
         false,
         {false}},
        {"1000: tre rate, il documento salvato pagato, nessuna rata da sola",
         1000,
         3,
         1,
         1,
         true,
         false,
         {{A::TogliRata, 2, 0, kPerIntero},
          {A::ImportoRata, 1, 500, kPerIntero},
          {A::NuovaRata, 0, 100, kPerIntero},
          {A::PresentaRata, 3, 0, kPerIntero},
          {A::EliminaRata, 1, 0, kPerIntero},
          {A::Imponibile, 0, 1100, kDallaScheda},
          {A::TogliScheda, 0, 0, kPerScadenze},
          {A::PagaRata, 1}},
         406,
         false,
         {true, false, false}},
        {"1000: due rate di un termine pagato, \"&Elimina\" della prima nota",
         1000,
         6,
         1,
         1,
         true,
         false,
         {{A::EliminaVoce, 0, 0, kSegnarePagate}, {A::TogliScheda}, {A::PagaRata, 2}},
         610,
         false,
         {false, true}},
        {"1000: il documento salvato pagato, eliminato dall'estratto conto",
         1000,
         3,
         1,
         1,
         true,
         false,
         {{A::EliminaEstratto, 0, 0, kSegnarePagate}, {A::PagaRata, 1}},
         406,
         true,
         {true, false, false}},
        {"1000: il documento salvato pagato, cambia anagrafica",
         1000,
         3,
         1,
         1,
         true,
         false,
         {{A::CambiaAnagrafica, 0, 0, kDallaScheda}, {A::Nota}},
         1220,
         true,
         {true, true, true},
         2},
        {"1006: la scheda pagata, scadenza aggiunta o presentata rifiutate, tolta dalla scadenza",
         1006,
         2,
         1,
         1,
         false,
         false,
         {{A::PagaScheda},
          {A::NuovaRata, 0, 100, kPerIntero},
          {A::PresentaRata, 1, 0, kPerIntero},
          {A::EliminaRata, 1, 0, kPerIntero},
          {A::TogliRata, 1}},
         0,
         false,
         {false}},
        {"1006: la scheda pagata e cambia anagrafica, poi tolta",
         1006,
         2,
         1,
         1,
         false,
         false,
         {{A::PagaScheda}, {A::CambiaAnagrafica, 0, 0, kDallaScheda}, {A::TogliScheda}, {A::PagaRata, 1}},
         1220,
         true,
         {true},
         2},
        {"1009: il documento salvato pagato, \"&Elimina\" lascia le due spunte",
         1009,
         2,
         1,
         1,
         true,
         false,
         {{A::EliminaVoce, 0, 0, kNonRegistrato}, {A::TogliScheda}, {A::PagaRata, 1}},
         1220,
         true,
         {true}},
        {"1009: la finestra di prima nota chiusa, poi l'estratto conto",
         1009,
         2,
         1,
         1,
         false,
         false,
         {{A::Annullata},
          {A::PagaScheda, 0, 0, kNonRegistrato},
          {A::TogliScheda},
          {A::PagaScheda},
          {A::EliminaEstratto, 0, 0, kNonRegistrato},
          {A::TogliRata, 1}},
         0,
         false,
         {false}},
        {"1009: tre rate, la prima pagata, le altre eliminate fino a una",
         1009,
         3,
         1,
         1,
         false,
         false,
         {{A::PagaRata, 1},
          {A::EliminaRata, 3},
          {A::EliminaRata, 2},
          {A::PagaScheda, 0, 0, kGiaRegistrato},
          {A::NuovaRata, 0, 100, kPerIntero},
          {A::TogliScheda}},
         0,
         false,
         {false}},
        {"1009: la scadenza pagata non si presenta né si elimina, le scadenze rigenerate restano",
         1009,
         2,
         1,
         1,
         false,
         false,
         {{A::PagaRata, 1},
          {A::PresentaRata, 1, 0, kPerIntero},
          {A::EliminaRata, 1, 0, kPerIntero},
          {A::Rigenera, 0, 0, kDallaScheda}},
         1220,
         true,
         {true}},
        {"1009: il documento salvato pagato",
         1009,
         2,
         1,
         1,
         true,
         false,
         {{A::Nota}, {A::TogliRata, 1}, {A::PagaScheda}},
         1220,
         true,
         {true}},
        {"1016: ricevute bancarie nate pagate",
         1016,
         4,
         1,
         1,
         false,
         false,
         {{A::TogliRata, 1}, {A::PagaScheda}, {A::Rigenera}},
         0,
         true,
         {true}},
        {"1068: la scheda non registra, lo scadenziario sì",
         1068,
         2,
         1,
         1,
         false,
         false,
         {{A::PagaScheda}, {A::TogliRata, 1}, {A::PagaRata, 1}, {A::TogliScheda}},
         0,
         false,
         {false}},
        {"1101: tre ricevute nate pagate, una tolta e pagata",
         1101,
         5,
         1,
         1,
         false,
         false,
         {{A::TogliRata, 2}, {A::PagaRata, 2}, {A::Rigenera, 0, 0, kDalloScadenziario}},
         406,
         false,
         {true, true, true}},
        {"1110: lo scadenziario per anagrafica",
         1110,
         3,
         1,
         1,
         false,
         false,
         {{A::PagaRata, 1},
          {A::Imponibile, 0, 1100, "Scadenze già pagate o presentate: aggiornarle dalla scheda contabile."},
          {A::TogliRata, 1}},
         0,
         false,
         {false, false, false}},
        {"1000: scissione dei pagamenti, rate pagate una per una",
         1000,
         3,
         1,
         1,
         false,
         true,
         {{A::PagaRata, 1}, {A::PagaRata, 2}, {A::PagaRata, 3}, {A::Nota}},
         1000,
         false,
         {true, true, true}},
        {"1009: ritenuta d'acconto, la scheda pagata e poi lo scadenziario",
         1009,
         2,
         1,
         1,
         false,
         false,
         {{A::Ritenuta, 0, 200}, {A::PagaScheda}, {A::TogliRata, 1}, {A::PagaRata, 1}, {A::Nota}},
         1020,
         true,
         {true}},
        {"1009: nota di credito pagata",
         1009,
         2,
         4,
         1,
         false,
         false,
         {{A::PagaScheda}, {A::TogliScheda}, {A::PagaScheda}},
         1220,
         true,
         {}},
        {"1000: nota di credito salvata pagata, tolta dalla scheda",
         1000,
         2,
         4,
         1,
         true,
         false,
         {{A::TogliScheda, 0, 0, kConNuova}},
         0,
         false,
         {}},
        {"1000: nota di credito salvata pagata, \"&Elimina\" della prima nota",
         1000,
         2,
         4,
         1,
         true,
         false,
         {{A::EliminaVoce, 0, 0, kConNuova}},
         0,
         true,
         {}},
        {"1000: scheda del fornitore",
         1000,
         3,
         1,
         50,
         false,
         false,
         {{A::PagaRata, 1}, {A::Imponibile, 0, 900}, {A::PagaRata, 3}},
         814,
         false,
         {true, false, true}},
        {"1000: fattura differita, una sua bolla salvata di nuovo",
         1000,
         3,
         5,
         1,
         false,
         false,
         {{A::PagaRata, 1}, {A::RipostaDdt, 0, 0, "Scadenze della fattura n° "}, {A::RigeneraTotali}},
         406,
         false,
         {true, false, false}},
    };
    for (const Strada &r : strade) {
        SCOPED_TRACE(r.nome);
        IMPOSTAZIONI.ZUPCOD = r.installazione;
        detto();
        const int scheda = crea(r);
        ASSERT_GT(scheda, 0);
        detto();
        controlla(scheda, s("creata"));
        int n = 0;
        // a payment left outside the cash book, said when it arose (ruled)
        bool fuori = false;
        for (const Passo &p : r.passi) {
            ++n;
            try {
                passo(scheda, p);
            } catch (const db::DbError &e) {
                avvisi << e.message();
            }
            const QString t = detto();
            if (p.messaggio)
                EXPECT_TRUE(t.contains(QString::fromUtf8(p.messaggio)))
                    << "passo " << n << ": " << t.toStdString();
            else
                EXPECT_EQ(t, QString()) << "passo " << n;
            fuori = fuori || t.contains(QString::fromUtf8(kNonRegistrato));
            controlla(scheda, s("passo %1").arg(n), fuori);
        }
        EXPECT_DOUBLE_EQ(cassa(scheda), r.cassa);
        EXPECT_EQ(pagata(scheda), r.pagata);
        EXPECT_EQ(rate(scheda), r.rate);
        EXPECT_EQ(parti(scheda), QSet<int>{r.parte > 0 ? r.parte : r.anagrafica});
    }
}

// One payment, one entry: the single due date paid from the card is not paid again from the
// editor, nor an instalment after the document was saved paid; a tick left as shown pays nothing.
TEST_P(Pagamenti, UnPagamentoSoloUnaVolta)
{
    IMPOSTAZIONI.ZUPCOD = 1006;
    Strada r{"", 1006, 2};
    const int scheda = crea(r);
    passo(scheda, {Azione::PagaScheda});
    const int voce = valore(s("SELECT COD_PRIMANOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toInt();
    ASSERT_GT(voce, 0);
    // the due date names the same entry
    EXPECT_EQ(
        valore(s("SELECT COD_PRIMANOTA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda}).toInt(),
        voce);
    // a card save whose tick was left as shown, while the stored state differs: nothing changes
    esegui(s("UPDATE TB_SCHEDARIO SET NOTA = 'x' WHERE CODICE = ?"), {scheda});
    SchedaContabile vecchia;
    ASSERT_TRUE(vecchia.APRI_SCHEDA_CONTABILE(scheda, false));
    passo(scheda, {Azione::TogliRata, 1});
    EXPECT_DOUBLE_EQ(cassa(scheda), 0);
    vecchia.scheda.DESCRIZIONE = s("descrizione");
    vecchia.SALVA(); // showed paid, left paid: no paid state changes
    EXPECT_FALSE(pagata(scheda));
    EXPECT_DOUBLE_EQ(cassa(scheda), 0);
    controlla(scheda, s("salvataggio vecchio"));

    // the stale window's user unticks what another unticked already: refused, said, nothing written
    passo(scheda, {Azione::PagaRata, 1});
    SchedaContabile c;
    ASSERT_TRUE(c.APRI_SCHEDA_CONTABILE(scheda, false));
    passo(scheda, {Azione::TogliRata, 1});
    c.scheda.PAGATO = false;
    c.scheda.NOTA = s("mia");
    try {
        c.SALVA();
        ADD_FAILURE() << "salvato";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.message(), MSG_STATO_PAGAMENTO_CAMBIATO);
    }
    EXPECT_FALSE(c.scheda.PAGATO);      // the stored tick shown
    EXPECT_EQ(c.scheda.NOTA, s("mia")); // the note typed here kept
    EXPECT_EQ(valore(s("SELECT NOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toString(), s("x"));
    c.SALVA();
    EXPECT_EQ(valore(s("SELECT NOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toString(), s("mia"));
    controlla(scheda, s("rifiuto"));
}

// The cash-book window is confirmed later than the tick was saved: it judges again.
TEST_P(Pagamenti, LaConfermaDellaPrimaNotaGiudicaDiNuovo)
{
    IMPOSTAZIONI.ZUPCOD = 1000;
    std::function<void()> nelFrattempo;
    SERVIZI().confermaPrimaNota = ConfermaPrimaNota([&](const RichiestaPrimaNota &r) {
        if (nelFrattempo)
            nelFrattempo();
        return REGISTRA_SENZA_FINESTRA(r);
    });
    Strada r{"", 1000, 3};
    const int scheda = crea(r);
    // unpaid meanwhile: no entry for an unpaid due date
    nelFrattempo = [&] {
        esegui(s("UPDATE TB_SCADENZIARIO SET STATO = 0 WHERE COD_DOCUMENTO = ? AND ORDINE = 1"), {scheda});
    };
    passo(scheda, {Azione::PagaRata, 1});
    EXPECT_TRUE(detto().contains(MSG_SCADENZA_NON_PAGATA));
    EXPECT_DOUBLE_EQ(cassa(scheda), 0);
    // the card gone meanwhile
    nelFrattempo = [&] {
        esegui(s("DELETE FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda});
        esegui(s("DELETE FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda});
    };
    passo(scheda, {Azione::PagaRata, 2});
    EXPECT_TRUE(detto().contains(MSG_SCHEDA_NON_ESISTE));
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI")).toInt(), 0);

    // an entry no pointer names is listed, never a reason to refuse
    nelFrattempo = nullptr;
    const int altra = crea(r);
    VocePrimaNota v;
    v.COD_SCHEDARIO = altra;
    v.IMPORTO_IMPONIBILE = 50;
    v.MOV_DATA = QDate(2025, 2, 1);
    const int libera = REGISTRA_VOCE_LIBERA(d(), v, altra);
    RegistrazionePrimaNota p;
    p.richiesta.CODICE_SCHEDA_CONTABILE = altra;
    p.richiesta.ORDINE_SCADENZA = 1;
    p.richiesta.IMPORTO_REGISTRAZIONE = 406;
    esegui(s("UPDATE TB_SCADENZIARIO SET STATO = 1 WHERE COD_DOCUMENTO = ? AND ORDINE = 1"), {altra});
    ASSERT_EQ(p.APRI(), RegistrazionePrimaNota::Esito::Nuova);
    EXPECT_EQ(
        p.GIA_IN_PRIMA_NOTA(),
        QStringList{s("Già in prima nota per questa scheda: n. %1 del 01/02/2025, € 50,00").arg(libera)});
    p.SALVA();
    EXPECT_DOUBLE_EQ(cassa(altra), 456);
    // a second confirmation of the same payment is refused
    RegistrazionePrimaNota q;
    q.richiesta = p.richiesta;
    q.richiesta.CODICE_REGISTRAZIONE = 0;
    q.APRI();
    try {
        q.SALVA();
        ADD_FAILURE() << "registrato due volte";
    } catch (const db::DbError &e) {
        EXPECT_EQ(e.message(), MSG_PAGAMENTO_GIA_REGISTRATO.arg(p.richiesta.CODICE_REGISTRAZIONE));
    }
    EXPECT_DOUBLE_EQ(cassa(altra), 456);
    controlla(altra, s("conferme"));

    // a cancelled window says where to register the payment later
    SERVIZI().confermaPrimaNota = ConfermaPrimaNota([](const RichiestaPrimaNota &) { return 0; });
    detto();
    passo(altra, {Azione::PagaRata, 2});
    EXPECT_EQ(detto(), MSG_NON_REGISTRATO_SCADENZA);
    IMPOSTAZIONI.ZUPCOD = 1009;
    const int unica = crea(Strada{"", 1009, 2});
    passo(unica, {Azione::PagaScheda});
    EXPECT_EQ(detto(), MSG_NON_REGISTRATO_SCHEDA);
    EXPECT_TRUE(pagata(unica));
    controlla(unica, s("annullata"), true);
}

struct Intera {
    const char *nome;
    int installazione;
    const char *cliFor;
    int dareAvere;
    double imponibile, iva, ritenuta, arrotondamento, cauzione, reso;
    bool scissione;
    int flagArrotondamento;
    double dovuto, ivaVoce; // the entry expected
    int verso;
};

// The entry of a card paid as a whole: its amount due and the card's VAT, as the ledger counts it.
TEST_P(Pagamenti, RegistrazioneDellaSchedaIntera)
{
    const Intera casi[] = {
        {"ordinaria", 1009, "C", 1, 1000, 220, 0, 0, 0, 0, false, 0, 1220, 220, 2},
        {"ritenuta", 1009, "C", 1, 1000, 220, 200, 0, 0, 0, false, 0, 1020, 220, 2},
        {"scissione", 1009, "C", 1, 1000, 220, 0, 0, 0, 0, true, 0, 1000, 0, 2},
        {"arrotondamento riportato in più", 1009, "C", 1, 1000, 220, 0, 0.40, 0, 0, false, 1, 1219.60, 220,
         2},
        {"arrotondamento riportato in meno", 1009, "C", 1, 1000, 220, 0, -0.30, 0, 0, false, 1, 1220.30, 220,
         2},
        {"nota di credito", 1009, "C", 3, 500, 110, 0, 0, 0, 0, false, 0, 610, 110, 1},
        {"fornitore con ritenuta", 1000, "F", 3, 1000, 0, 200, 0, 0, 0, false, 0, 800, 0, 1},
        {"vuoti 1118", 1118, "C", 1, 100, 22, 0, 0, 30, 10, false, 0, 142, 22, 2},
        {"lire", 1009, "C", 1, 100000, 22000, 0, 0, 0, 0, false, 0, 122000, 22000, 2},
        {"dovuto zero", 1009, "C", 1, 1000, 220, 1220, 0, 0, 0, false, 0, 0, 0, 2},
    };
    int codice = 900;
    for (const Intera &c : casi) {
        SCOPED_TRACE(c.nome);
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        const int parte = ++codice;
        esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, FLAG_ARROTONDAMENTO) VALUES (?, ?, "
                 "'X', ?)"),
               {parte, s(c.cliFor), c.flagArrotondamento});
        Testata t;
        t.anagrafica = parte;
        t.flagPa = c.scissione ? 1 : 0;
        const int doc = documento(t);
        if (c.scissione)
            esegui(s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, ESIGIBILITAIVA) VALUES "
                     "(?, ?, 'S')"),
                   {doc, parte});
        const int scheda = ++codice;
        esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, DAREAVERE, "
                 "DATA_MOVIMENTO, TOTALE_IMPONIBILE, TOTALE_IVA, RA_IMPORTO, IMPORTO_ARROTONDAMENTO, "
                 "V_CAUZIONE, "
                 "V_RESO, COD_PAGAMENTO, COD_DITTA, PAGATO) VALUES (?, ?, 1, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, "
                 "2, 1, 1)"),
               {scheda, doc, parte, s(c.cliFor), c.dareAvere, bound::day(QDate(2025, 1, 15)), c.imponibile,
                c.iva, c.ritenuta, c.arrotondamento, c.cauzione, c.reso});
        RichiestaPrimaNota r = RICHIESTA_PAGAMENTO_INTERO(d(), scheda);
        r.VERSO = versoDaDareAvere(c.dareAvere);
        r.DATA_REGISTRAZIONE = s("20250301");
        const int voce = REGISTRA_SENZA_FINESTRA(r);
        ASSERT_GT(voce, 0);
        bound::Rows v(d(),
                      s("SELECT IMPORTO_IMPONIBILE, IMPORTO_IVA, FLAG_EU, TB_PROVENIENZA FROM TB_MOVIMENTI "
                        "WHERE CODICE = ?"),
                      {voce});
        ASSERT_TRUE(v.next());
        EXPECT_NEAR(v.number(0) + v.number(1), c.dovuto, 0.005);
        EXPECT_NEAR(v.number(1), c.ivaVoce, 0.005);
        EXPECT_EQ(v.integer(2), c.verso);
        EXPECT_EQ(v.text(3), TABELLA_SCHEDARIO);
        // "incassato" of the account's ledger is what the cash book holds
        SCH_ANAGRAFICA a;
        CARICA_ANAGRAFICA_DA_DATABASE(parte, false, a);
        const SCHEDARIO_ANAGRAFICA l = CALCOLA_SCHEDARIO(a, QDate(2000, 1, 1), QDate(2030, 12, 31), false);
        EXPECT_NEAR(std::fabs(l.I5), c.dovuto, 0.005);
        EXPECT_NEAR(l.I4, 0, 0.005);
        // and the account statement shows no balance for a customer's invoice paid as a whole
        if (c.dareAvere == 1)
            EXPECT_NEAR(
                CERCA_MOVIMENTI_COMPLESSIVI(parte, QDate(2000, 1, 1), QDate(2030, 12, 31)).saldoEstratto(), 0,
                0.005);
        controlla(scheda, s("registrata"));
    }
}

// Rows as the older program left them: read by the same rules, never repaired.
TEST_P(Pagamenti, ArchivioScrittoPrima)
{
    IMPOSTAZIONI.ZUPCOD = 1000;
    const int scheda = crea(Strada{"", 1000, 3});
    // instalment 1 paid by the older editor: the card names its entry, the due date none; an entry
    // of the card's full amount from the document editor, named by nothing
    const auto voce = [&](double imponibile, double iva, const char *provenienza) {
        VocePrimaNota v;
        v.COD_SCHEDARIO = scheda;
        v.IMPORTO_IMPONIBILE = imponibile;
        v.IMPORTO_IVA = iva;
        v.TB_PROVENIENZA = s(provenienza);
        v.MOV_DATA = QDate(2025, 2, 1);
        return inserisciVoce(d(), v);
    };
    const int rata1 = voce(333, 73, "");
    const int intera = voce(1000, 220, "");
    esegui(s("UPDATE TB_SCADENZIARIO SET STATO = 1 WHERE COD_DOCUMENTO = ? AND ORDINE = 1"), {scheda});
    esegui(s("UPDATE TB_SCHEDARIO SET PAGATO = 1, COD_PRIMANOTA = ? WHERE CODICE = ?"), {rata1, scheda});
    const QString prima = test::descriviPagamenti(d(), scheda);

    // opening and saving relink or delete nothing
    passo(scheda, {Azione::Nota});
    salvaRata(scheda, 1, [](ValoriScadenza &v) { v.NOTA = s("vista"); });
    EXPECT_EQ(test::descriviPagamenti(d(), scheda), prima);
    // the card's untick deletes nothing (the pointer belongs to an instalment) and names the
    // entries no payment names
    passo(scheda, {Azione::TogliScheda});
    EXPECT_DOUBLE_EQ(cassa(scheda), 1626);
    EXPECT_TRUE(detto().contains(MSG_VOCI_NON_COLLEGATE));
    // paying the next instalment registers
    passo(scheda, {Azione::PagaRata, 2});
    EXPECT_DOUBLE_EQ(cassa(scheda), 2032);
    // unpaying instalment 1, which names no entry, deletes none and names the unlinked ones
    passo(scheda, {Azione::TogliRata, 1});
    const QString t = detto();
    EXPECT_TRUE(t.contains(MSG_VOCI_NON_COLLEGATE)) << t.toStdString();
    EXPECT_TRUE(t.contains(s("n. %1 del 01/02/2025").arg(intera))) << t.toStdString();
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI WHERE COD_SCHEDARIO = ?"), {scheda}).toInt(), 3);
    controlla(scheda, s("archivio vecchio"));

    // a card deleted and its code given to a new card: the new card pays once
    IMPOSTAZIONI.ZUPCOD = 1009;
    const int unica = crea(Strada{"", 1009, 2});
    passo(unica, {Azione::PagaScheda});
    SchedaContabile c;
    ASSERT_TRUE(c.APRI_SCHEDA_CONTABILE(unica, false));
    c.ELIMINA_SCHEDA();
    const int entrata = valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI")).toInt();
    esegui(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, DAREAVERE, "
             "DATA_MOVIMENTO, TOTALE_IMPONIBILE, TOTALE_IVA, COD_PAGAMENTO, COD_DITTA, PAGATO) VALUES (?, 0, "
             "1, 1, "
             "'C', 1, ?, 100, 22, 2, 1, 0)"),
           {unica, bound::day(QDate(2025, 1, 15))});
    GENERAZIONE_SCADENZE(s("C"), unica);
    passo(unica, {Azione::PagaScheda});
    EXPECT_DOUBLE_EQ(cassa(unica), 122);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI")).toInt(), entrata + 1);
    controlla(unica, s("codice riusato"));
}

// The source that makes an entry the card's whole payment, as an older program may have written
// it: the store reads it as the schema upgrade's repair does, whatever the backend's collation.
TEST_P(Pagamenti, ProvenienzaDellaRegistrazioneIntera)
{
    IMPOSTAZIONI.ZUPCOD = 1000;
    const struct {
        const char *provenienza;
        bool intera;
    } casi[] = {{"TB_SCHEDARIO", true},   {"tb_schedario", true},     {"TB_SCHEDARIO   ", true},
                {"Tb_Schedario  ", true}, {"TB_SCADENZIARIO", false}, {"", false}};
    for (const auto &c : casi) {
        SCOPED_TRACE(c.provenienza);
        const int scheda = crea(Strada{"", 1000, 3});
        VocePrimaNota v;
        v.COD_SCHEDARIO = scheda;
        v.IMPORTO_IMPONIBILE = 1000;
        v.IMPORTO_IVA = 220;
        v.TB_PROVENIENZA = s(c.provenienza);
        v.MOV_DATA = QDate(2025, 2, 1);
        const int voce = inserisciVoce(d(), v);
        esegui(s("UPDATE TB_SCHEDARIO SET PAGATO = 1, COD_PRIMANOTA = ? WHERE CODICE = ?"), {voce, scheda});
        EXPECT_EQ(VOCE_INTERA(d(), scheda), c.intera ? voce : 0);
    }
}

// The shared invariant reports what it is given to check: a due date paid without money is a
// fault but where that installation writes it so (bank receipts born paid in 1016 and 1101) or
// registers nothing, whatever installation the test runs.
TEST_P(Pagamenti, LInvarianteVedeIGuastiPiantati)
{
    const struct {
        const char *nome;
        int installazione; // the card's, given to the check
        int inUso;         // the running installation
        int termine;
        bool guasto; // reported
    } casi[] = {
        {"ricevuta bancaria pagata senza registrazione nel 1000", 1000, 1000, 4, true},
        {"ricevuta bancaria nata pagata nel 1101", 1101, 1101, 4, false},
        {"scadenza pagata senza registrazione nel 1000, in uso il 1016", 1000, 1016, 3, true},
        {"scadenza unica pagata senza registrazione nel 1009, in uso il 1016", 1009, 1016, 2, true},
        {"scadenza pagata senza registrazione nel 1016, in uso il 1000", 1016, 1000, 2, false},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        IMPOSTAZIONI.ZUPCOD = c.installazione;
        const int scheda = crea(Strada{"", c.installazione, c.termine});
        // the fault planted: the first due date (and a single due date's card) paid, no entry
        esegui(s("UPDATE TB_SCADENZIARIO SET STATO = 1 WHERE COD_DOCUMENTO = ? AND ORDINE = 1"), {scheda});
        if (installazione::scadenzaUnicaConPrimaNota(c.installazione) && c.termine != 3)
            esegui(s("UPDATE TB_SCHEDARIO SET PAGATO = 1 WHERE CODICE = ?"), {scheda});
        IMPOSTAZIONI.ZUPCOD = c.inUso;
        const QStringList v = test::invariantiPagamenti(d(), {scheda}, c.installazione);
        EXPECT_EQ(!v.filter(s("nessuna registrazione la paga")).isEmpty(), c.guasto)
            << v.join(u'\n').toStdString() << '\n'
            << test::descriviPagamenti(d(), scheda).toStdString();
    }
}

INSTANTIATE_TEST_SUITE_P(Backend, Pagamenti, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
