// One card's payments with two workstations, each a program of its own (this program run again,
// --postazione), on each backend: the pairs that meet on the card — the accounting card, the
// due-date editor, the cash-book window left open, the invoice or a delivery note of a deferred
// invoice saved again, the card's deletion — and the paying or regenerating program killed at each
// point. After every round the card, its due dates and the cash book tell one story.
//
// A workstation runs the steps it is given, in order (one argument each):
//   S            opens the card              E<n>   opens the due dates on instalment n
//   D            opens the invoice           B      opens the delivery note
//   paga nonpaga ticks or unticks and saves  nota   saves a note  salva  saves with nothing typed
//   prezzo<P>    the document's first line at price P, saved (and what follows its save)
//   rigenera     "Rigenera scadenze"         elimina  the card deleted
//   F<t>         a new invoice of 1000 + 22% with term t, saved paid in the document editor
//   Fd<t>        a new deferred invoice of the delivery note, term t, as its window saves it
//   N<t>         a new card of 1000 + 22% with term t, ticked paid on the accounting card and saved
//   avvio        what the program does at its start for postings and payments a program ended
//                before completing
//   <x           makes the file x            >x     waits for the file x (>mai: until killed)
//   ferma:SQL    waits, until killed, before the first statement that starts with SQL ('+' a space)
//   [ ... ]      the cash-book window the save opens: its steps, among them conferma (the entry
//                saved) or annulla; without them (or without a window step) it saves at once
// and prints what each step did ("letta", "salvata", "mostra <window> <tick>", "finestra",
// "registrata <n>", "annullata", "rifiutata <message>", "avviso <message>", "segnale <x>").

#include "accounts/accounting_card.h"
#include "accounts/cash_book.h"
#include "accounts/due_date_editor.h"
#include "accounts/editor_services.h"
#include "accounts/payment_store.h"
#include "accounts/posting.h"
#include "accounts/save_with.h"
#include "core/base/service_registry.h"
#include "documents/editor/deferred_invoice.h"
#include "documents/editor/document_editor.h"
#include "documents/editor/save_cascade.h"
#include "support/english_text.h"
#include "support/helper_process.h"
#include "support/money_archive.h"
#include "support/payment_invariants.h"
#include "support/test_main.h"

#include <QDir>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QThread>
#include <cmath>
#include <cstdio>
#include <memory>

namespace
{

using namespace soldi;
using namespace contabilita;

// --- the other workstation ------------------------------------------------------------------

void scrivi(const QString &riga)
{
    testmain::writeLine(riga.toUtf8());
}

// Waits for the file (">mai", a file nobody makes: until the program is killed, or the wait runs out).
bool aspetta(const QString &file)
{
    return testmain::waitForFile(file, 120000);
}

// Every message the user is shown, printed as it comes; every question answered "Sì".
class NotificaScritta : public RecordingNotifier
{
  public:
    void information(const QString &t) override { scrivi(s("avviso ") + t); }
    void warning(const QString &t) override { scrivi(s("avviso ") + t); }
    void error(const QString &t) override { scrivi(s("avviso ") + t); }
    bool confirm(const QString &t) override
    {
        scrivi(s("domanda ") + t);
        return true;
    }
};

// A workstation on the test's archive, with the test's settings, its cash-book window the one
// modelled below (finestra), running its steps.
class Postazione
{
  public:
    explicit Postazione(const QStringList &args)
        : m_cartella(args.value(4)), m_scheda(args.value(6).toInt()), m_fattura(args.value(7).toInt()),
          m_bolla(args.value(8).toInt()), m_passi(args.mid(9))
    {
        const auto backend = db::Backend(args.value(2).toInt());
        db::Database::open(QStringLiteral("ARCHIVIO_DATI"),
                           testdb::connectionParams(backend, args.value(3), 30));
        Registry::setCurrentUserFile(m_cartella +
                                     s("/registry_%1.ini").arg(QCoreApplication::applicationPid()));
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = args.value(5).toInt();
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
        IMPOSTAZIONI.CIFRE_DECIMALI = 2;
        IMPOSTAZIONI.ANNO_CORRENTE = 2025;
        IMPOSTAZIONI.FATT_STAMPA_IM = s("N");
        IMPOSTAZIONI.SENTIERO_LOG = m_cartella + QLatin1Char('/');
        IMPOSTAZIONI.TIPO_DATABASE = backend == db::Backend::SQLite ? 0 : 1;
        FORMATO_IMPORTI = s("#,##0.00");
        testservizi::FERMA_OROLOGIO(QDateTime(QDate(2025, 3, 1), QTime(10, 0)));
        IMPOSTA_NOTIFICA(std::make_unique<NotificaScritta>());
        INSTALLA_SERVIZI_CASCATA();
        SERVIZI().stampaDocumento = [](int, int, int, const QString &) { return true; };
        SERVIZI().confermaPrimaNota =
            ConfermaPrimaNota([this](const RichiestaPrimaNota &r) { return finestra(r); });
    }

    void esegui()
    {
        while (!m_passi.isEmpty()) {
            const QString p = m_passi.takeFirst();
            if (sincronizza(p))
                continue;
            if (p == QLatin1String("[")) { // the save opened no window
                scrivi(s("nessuna finestra"));
                while (!m_passi.isEmpty() && m_passi.takeFirst() != QLatin1String("]")) {
                }
            } else if (p.startsWith(u'P')) {
                prima(p.mid(1).toInt());
            } else if (p.startsWith(QLatin1String("Fd"))) {
                nuovaDifferita(p.mid(2).toInt());
            } else if (p.startsWith(u'F')) {
                nuovaFattura(p.mid(1).toInt());
            } else if (p.startsWith(u'N')) {
                nuovaScheda(p.mid(1).toInt());
            } else if (p == QLatin1String("S") || p.startsWith(u'E') || p == QLatin1String("D") ||
                       p == QLatin1String("B")) {
                apri(p);
            } else if (p.startsWith(QLatin1String("prezzo"))) {
                salvaDocumento(p.mid(6).toDouble());
            } else if (p.startsWith(QLatin1String("ferma:"))) {
                const QString sql = p.mid(6).replace(u'+', u' ');
                db::Database::setStatementHook([sql](db::Database &, const QString &istruzione) {
                    if (istruzione.startsWith(sql)) {
                        scrivi(s("segnale ferma"));
                        QThread::sleep(600);
                    }
                });
            } else if (p == QLatin1String("rigenera")) {
                m_carta->RIGENERA_SCADENZE();
                scrivi(s("rigenerata"));
            } else if (p == QLatin1String("elimina")) {
                m_carta->ELIMINA_SCHEDA();
                scrivi(s("eliminata"));
            } else if (p == QLatin1String("avvio")) {
                COMPLETA_CONTABILIZZAZIONI();
                AVVISA_PAGAMENTI_INTERROTTI();
                scrivi(s("avviata"));
            } else if (QStringList{s("paga"), s("nonpaga"), s("nota"), s("salva")}.contains(p) &&
                       (m_carta || m_scadenze)) {
                salva(p);
            } else {
                throw std::runtime_error("passo sconosciuto: " + p.toStdString());
            }
        }
    }

  private:
    // <x and >x; false for any other step.
    bool sincronizza(const QString &p)
    {
        const QString file = m_cartella + QLatin1Char('/') + p.mid(1);
        if (p.startsWith(u'<')) {
            QFile(file).open(QIODevice::WriteOnly);
            scrivi(s("segnale ") + p.mid(1));
        } else if (p.startsWith(u'>')) {
            if (!aspetta(file))
                throw std::runtime_error("attesa scaduta");
        } else {
            return false;
        }
        return true;
    }

    void apri(const QString &p)
    {
        bool letta = false;
        if (p == QLatin1String("S")) {
            m_carta = std::make_unique<SchedaContabile>();
            letta = m_carta->APRI_SCHEDA_CONTABILE(m_scheda, false);
        } else if (p.startsWith(u'E')) {
            m_scadenze = std::make_unique<ScadenzeScheda>();
            m_scadenze->CODICE_SCHEDA_SCADENZE = m_scheda;
            m_scadenze->DAREAVERE_SCADENZE = 1;
            m_scadenze->DITTA_SCADENZE = 1;
            letta = m_scadenze->CARICA_SCADENZE() &&
                    m_scadenze->Q_SCADENZE.Locate({s("ORDINE")}, {p.mid(1).toInt()});
        } else {
            const int codice = p == QLatin1String("D") ? m_fattura : m_bolla;
            db::Database &d = db::Database::byName(QStringLiteral("ARCHIVIO_DATI"));
            const int tipo =
                bound::scalar(d, s("SELECT COD_TIPO FROM TB_DOCUMENTI WHERE CODICE = ?"), {codice}).toInt();
            m_editor = std::make_unique<documenti::EditorDocumento>(d, 1);
            m_editor->impostaEsistente(true);
            m_editor->impostaTipo(tipo);
            letta = m_editor->APRI_DOCUMENTO(codice) && m_editor->CARICA_RIGHE_DOCUMENTO(codice);
        }
        m_aperta = p;
        scrivi(letta ? s("letta") : s("manca"));
    }

    // The cash-book window opened on the entry of the card's due date n (0: the card's own), then
    // its steps.
    void prima(int ordine)
    {
        db::Database &d = db::Database::byName(QStringLiteral("ARCHIVIO_DATI"));
        RichiestaPrimaNota r;
        r.CODICE_SCHEDA_CONTABILE = m_scheda;
        r.ORDINE_SCADENZA = ordine;
        r.REGISTRAZIONE_PAGATA = true;
        r.TABELLA_PROVENIENZA = ordine > 0 ? s("TB_SCADENZIARIO") : TABELLA_SCHEDARIO;
        r.CODICE_REGISTRAZIONE =
            ordine > 0
                ? bound::scalar(d,
                                s("SELECT COD_PRIMANOTA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND "
                                  "ORDINE = ?"),
                                {m_scheda, ordine})
                      .toInt()
                : bound::scalar(d, s("SELECT COD_PRIMANOTA FROM TB_SCHEDARIO WHERE CODICE = ?"), {m_scheda})
                      .toInt();
        scrivi(s("letta"));
        finestra(r);
    }

    // A save of the card or of the due date open: the tick, a note or nothing typed.
    void salva(const QString &p)
    {
        const bool nota = p == QLatin1String("nota"), nulla = p == QLatin1String("salva");
        const bool pagato = p == QLatin1String("paga");
        try {
            if (m_aperta == QLatin1String("S")) {
                if (nota)
                    m_carta->scheda.NOTA = s("nota");
                else if (!nulla)
                    m_carta->scheda.PAGATO = pagato;
                m_carta->SALVA();
            } else {
                salvaCon(*m_scadenze, [&](auto &v) {
                    if (nota)
                        v.NOTA = s("nota");
                    else if (!nulla)
                        v.STATO = pagato;
                });
            }
            scrivi(s("salvata"));
        } catch (const db::DbError &e) {
            if (!e.isConflict())
                throw;
            scrivi(s("rifiutata ") + e.message());
        }
        if (m_aperta == QLatin1String("S"))
            scrivi(s("mostra S %1").arg(int(m_carta->scheda.PAGATO)));
        else
            scrivi(s("mostra E%1 %2")
                       .arg(m_scadenze->Q_SCADENZE.FieldByName(s("ORDINE")).AsInteger())
                       .arg(int(m_scadenze->valori().STATO)));
    }

    void salvaDocumento(double prezzo)
    {
        documenti::RigaGriglia g = m_editor->righe().at(0);
        g.prezzo = prezzo;
        m_editor->modificaRiga(0, g, 4);
        const documenti::EsitoSalvataggio esito = m_editor->salva(false);
        if (!esito.salvato) {
            scrivi(s("rifiutata ") + esito.messaggio);
            return;
        }
        for (const QString &a : documenti::CASCATA_DOPO_SALVATAGGIO(*m_editor, false).avvisi)
            scrivi(s("avviso ") + a);
        scrivi(s("salvata"));
    }

    // A cash sale: a new invoice saved paid in the editor, then what follows its save (the
    // cash-book window among it).
    void nuovaFattura(int termine)
    {
        db::Database &d = db::Database::byName(QStringLiteral("ARCHIVIO_DATI"));
        m_editor = std::make_unique<documenti::EditorDocumento>(d, 1);
        m_editor->impostaTipo(1);
        if (!m_editor->APRI_DOCUMENTO(0))
            throw std::runtime_error("documento nuovo non aperto");
        m_editor->modificaTestata([&](documenti::TestataDocumento &t) {
            t.MOVIM_NUM = s("V%1").arg(QCoreApplication::applicationPid());
            t.COD_PAGAMENTO = termine;
            t.PAGATO = 1;
        });
        documenti::RigaGriglia g;
        g.articolo = 99999;
        g.quantita = 1;
        g.prezzo = 1000;
        g.descrizione = s("vendita");
        g.aliquota = 22;
        g.codiceIva = 1;
        m_editor->impostaRighe({g});
        const documenti::EsitoSalvataggio esito = m_editor->salva(false);
        if (!esito.salvato) {
            scrivi(s("rifiutata ") + esito.messaggio);
            return;
        }
        for (const QString &a : documenti::CASCATA_DOPO_SALVATAGGIO(*m_editor, true).avvisi)
            scrivi(s("avviso ") + a);
        scrivi(s("salvata"));
    }

    // The deferred invoice of the delivery note, its term a cash one.
    void nuovaDifferita(int termine)
    {
        documenti::FatturaDifferita f(db::Database::byName(QStringLiteral("ARCHIVIO_DATI")), 1);
        f.APRI_FATTURA_DIFFERITA();
        f.testata().COD_PAGAMENTO = termine;
        f.testata().PAGATO = 1;
        f.CARICA_DDT_SELEZIONATI({m_bolla});
        const documenti::EsitoFatturaDifferita e = f.salva();
        if (!e.salvato) {
            scrivi(s("rifiutata ") + e.messaggio);
            return;
        }
        for (const QString &a : e.cascata.avvisi)
            scrivi(s("avviso ") + a);
        scrivi(s("salvata"));
    }

    // A card entered by hand on the accounting card, ticked paid.
    void nuovaScheda(int termine)
    {
        m_carta = std::make_unique<SchedaContabile>();
        m_carta->ANAGRAFICA_NUOVA_SCHEDA = 1;
        m_carta->TIPO_NUOVA_SCHEDA = s("C");
        m_carta->PREPARA_NUOVA_SCHEDA();
        m_carta->scheda.TOTALE_IMPONIBILE = 1000;
        m_carta->scheda.TOTALE_IVA = 220;
        m_carta->scheda.COD_PAGAMENTO = termine;
        m_carta->scheda.NUM_MOVIMENTO = s("M%1").arg(QCoreApplication::applicationPid());
        m_carta->scheda.PAGATO = true;
        m_carta->SALVA();
        scrivi(s("salvata"));
    }

    // The cash-book window: opened as on show, then its steps; the entry saved on "conferma" or
    // at the end, or dropped on "annulla".
    int finestra(const RichiestaPrimaNota &r)
    {
        RegistrazionePrimaNota f;
        f.richiesta = r;
        f.APRI();
        scrivi(s("finestra"));
        bool fatta = false;
        const auto conferma = [&] {
            fatta = true;
            if (!f.NUOVA_IN_CORSO())
                return;
            try {
                f.SALVA(f.valori());
                scrivi(s("registrata %1").arg(f.richiesta.CODICE_REGISTRAZIONE));
            } catch (const db::DbError &e) {
                if (!e.isConflict())
                    throw;
                scrivi(s("rifiutata ") + e.message());
            }
        };
        if (!m_passi.isEmpty() && m_passi.first() == QLatin1String("[")) {
            m_passi.removeFirst();
            while (!m_passi.isEmpty()) {
                const QString p = m_passi.takeFirst();
                if (p == QLatin1String("]"))
                    break;
                if (p == QLatin1String("conferma")) {
                    conferma();
                } else if (p == QLatin1String("elimina")) {
                    fatta = true;
                    const int codice = f.voce().CODICE;
                    if (f.ELIMINA())
                        scrivi(s("eliminata %1").arg(codice));
                    else
                        scrivi(s("avviso ") + MSG_VOCE_NON_ESISTE.arg(codice));
                } else if (p == QLatin1String("nuova")) {
                    f.NUOVA();
                } else if (p.startsWith(QLatin1String("importo"))) {
                    fatta = true;
                    ValoriPrimaNota v = f.valori();
                    v.IMPORTO_IMPONIBILE = p.mid(7).toDouble();
                    try {
                        f.SALVA(v);
                        scrivi(s("salvata"));
                    } catch (const db::DbError &e) {
                        if (!e.isConflict())
                            throw;
                        scrivi(s("rifiutata ") + e.message());
                    }
                } else if (p == QLatin1String("annulla")) {
                    fatta = true;
                    f.ANNULLA();
                    scrivi(s("annullata"));
                } else {
                    sincronizza(p);
                }
            }
        }
        if (!fatta)
            conferma();
        return f.richiesta.CODICE_REGISTRAZIONE;
    }

    QString m_cartella;
    int m_scheda, m_fattura, m_bolla;
    QStringList m_passi;
    QString m_aperta;
    std::unique_ptr<SchedaContabile> m_carta;
    std::unique_ptr<ScadenzeScheda> m_scadenze;
    std::unique_ptr<documenti::EditorDocumento> m_editor;
};

// Arguments: --postazione, backend, location, folder, installation, card, invoice, delivery note,
// then the steps.
int postazione(const QStringList &args)
{
    try {
        Postazione(args).esegui();
    } catch (const db::DbError &e) {
        scrivi(s("errore ") + e.message());
    } catch (const std::exception &e) {
        scrivi(s("errore ") + QString::fromUtf8(e.what()));
    }
    return 0;
}

// --- the story the archive tells --------------------------------------------------------------

// Beyond the shared invariants (support/payment_invariants.h), where no entry was added with
// "&Nuova": each live entry of the card is named by the card or by one of its due dates, and a card
// deleted leaves no entry or due date of its own.
QStringList senzaNome(db::Database &d, int scheda)
{
    QStringList v;
    if (bound::scalar(d, s("SELECT COUNT(*) FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toInt() == 0) {
        if (const int n =
                bound::scalar(d, s("SELECT COUNT(*) FROM TB_MOVIMENTI WHERE COD_SCHEDARIO = ?"), {scheda})
                    .toInt())
            v << s("%1 registrazioni della scheda %2, che non esiste più").arg(n).arg(scheda);
        if (bound::scalar(d, s("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {scheda})
                .toInt())
            v << s("scadenze della scheda %1, che non esiste più").arg(scheda);
        return v;
    }
    for (bound::Rows r(
             d,
             s("SELECT CODICE FROM TB_MOVIMENTI WHERE COD_SCHEDARIO = ? AND CODICE NOT IN (SELECT "
               "COALESCE(COD_PRIMANOTA, 0) FROM TB_SCHEDARIO WHERE CODICE = ?) AND CODICE NOT IN (SELECT "
               "COALESCE(COD_PRIMANOTA, 0) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?)"),
             {scheda, scheda, scheda});
         r.next();)
        v << s("scheda %1: la registrazione %2 non è nominata da nessuno").arg(scheda).arg(r.integer(0));
    return v;
}

// --- the pairs --------------------------------------------------------------------------------

enum class Documento { Fattura, Differita };

struct Coppia {
    const char *nome;
    int installazione;
    int termine; // 2: one due date, 3: three instalments
    Documento documento;
    const char *prima; // steps of a workstation before the two (none: nullptr)
    const char *a;
    const char *b;
    int voci;                      // the card's live entries afterwards; -1: any
    const char *avvisoA, *avvisoB; // a text the workstation is told; "": told nothing; nullptr: any
    char ultima;                   // the workstation that saved last, whose window shows the archive
    int giri;
};

const char *const kGiaRegistrato = "già registrato in prima nota";
const char *const kNonPagata = "La scadenza non risulta più pagata";
const char *const kSchedaNonPagata = "La scheda non risulta più pagata";
const char *const kNonEsiste = "non esiste più";
const char *const kFissate = "già pagate o presentate";
const char *const kStatoCambiato = "Lo stato di pagamento è stato cambiato";
const char *const kDetto = "?"; // any message
const char *const kNonEsisteOCambiata = "non esiste più o è cambiata: non viene eliminata";
const char *const kCancellato = "modificato o cancellato da un'altra postazione";

const Coppia kCoppie[] = {
    // card × due-date editor, and the cash-book window left open
    {"scadenza unica pagata con la prima nota aperta, la scheda non pagata e pagata altrove", 1006, 2,
     Documento::Fattura, nullptr, "E1 paga [ <a >b conferma ]", ">a S nonpaga paga <b", 1, kGiaRegistrato, "",
     'A', 2},
    {"scheda pagata con la prima nota aperta, la scadenza unica non pagata e pagata altrove", 1006, 2,
     Documento::Fattura, nullptr, "S paga [ <a >b conferma ]", ">a E1 nonpaga paga <b", 1, kGiaRegistrato, "",
     'A', 2},
    {"scheda letta prima del pagamento della scadenza unica, poi pagata", 1006, 2, Documento::Fattura,
     nullptr, ">r E1 paga [ <a >b conferma ]", "S <r >a paga <b", 1, "", kStatoCambiato, 'B', 2},
    {"scheda e scadenza unica pagate insieme", 1006, 2, Documento::Fattura, nullptr, "S >via paga",
     "E1 >via paga", 1, nullptr, nullptr, 0, 3},
    {"scheda segnata pagata mentre si paga la rata 1", 1000, 3, Documento::Fattura, nullptr, "S >via paga",
     "E1 >via paga", 1, "", "", 0, 3},
    // due-date editor × due-date editor
    {"finestra delle scadenze letta prima del pagamento, Salva senza modifiche", 1000, 3, Documento::Fattura,
     nullptr, ">b E1 paga <a", "E1 <b >a salva", 1, "", "", 'B', 2},
    {"finestra delle scadenze letta prima del non pagato, Salva senza modifiche", 1000, 3, Documento::Fattura,
     "E1 paga", ">b E1 nonpaga <a", "E1 <b >a salva", 0, "", "", 'B', 2},
    {"rata pagata con la prima nota aperta, non pagata altrove", 1000, 3, Documento::Fattura, nullptr,
     "E1 paga [ <a >b conferma ]", ">a E1 nonpaga <b", 0, kNonPagata, "", 0, 2},
    {"rata pagata da due finestre insieme", 1000, 3, Documento::Fattura, nullptr, "E1 >via paga",
     "E1 >via paga", 1, nullptr, nullptr, 0, 3},
    {"rata pagata da una finestra letta prima del pagamento dell'altra", 1000, 3, Documento::Fattura, nullptr,
     "E1 <a >b paga", ">a E1 paga <b", 1, kStatoCambiato, "", 'A', 2},
    // the cash-book window × the card
    {"scheda pagata con la prima nota aperta, non pagata altrove", 1006, 2, Documento::Fattura, nullptr,
     "S paga [ <a >b conferma ]", ">a S nonpaga <b", 0, kSchedaNonPagata, "", 0, 2},
    // × a re-posting
    {"fattura salvata di nuovo mentre si paga la rata 1", 1000, 3, Documento::Fattura, nullptr,
     "D >via prezzo1100", "E1 >via paga", -1, nullptr, nullptr, 0, 4},
    {"rata pagata con la prima nota aperta, la fattura salvata di nuovo", 1000, 3, Documento::Fattura,
     nullptr, "E1 paga [ <a >b conferma ]", ">a D prezzo1100 <b", 1, "", kFissate, 0, 2},
    {"scheda pagata (scadenza unica), la fattura salvata di nuovo con un prezzo più alto", 1009, 2,
     Documento::Fattura, nullptr, "S paga <a", ">a D prezzo1100", 1, "", kFissate, 0, 2},
    {"scheda pagata (scadenza unica) mentre la fattura si salva di nuovo", 1009, 2, Documento::Fattura,
     nullptr, "S >via paga", "D >via prezzo1100", 1, nullptr, nullptr, 0, 3},
    {"rata della differita pagata, una sua bolla salvata di nuovo", 1000, 3, Documento::Differita, nullptr,
     "E1 paga <a", ">a B prezzo1100", 1, "", kFissate, 0, 2},
    {"bolla della differita salvata di nuovo mentre si paga la rata 1", 1000, 3, Documento::Differita,
     nullptr, "B >via prezzo1100", "E1 >via paga", -1, nullptr, nullptr, 0, 3},
    // × the card's deletion
    {"rata pagata con la prima nota aperta, la scheda eliminata", 1000, 3, Documento::Fattura, nullptr,
     "E1 paga [ <a >b conferma ]", ">a S elimina <b", 0, kNonEsiste, "", 0, 2},
    {"scheda pagata con la prima nota aperta (scadenza unica), la scheda eliminata", 1006, 2,
     Documento::Fattura, nullptr, "S paga [ <a >b conferma ]", ">a S elimina <b", 0, kNonEsiste, "", 0, 2},
    {"scadenze aperte prima dell'eliminazione della scheda, poi pagate", 1000, 3, Documento::Fattura, nullptr,
     "E1 <a >b paga", ">a S elimina <b", 0, kDetto, "", 0, 2},
    // the cash-book window left open on an entry deleted elsewhere, another paid meanwhile
    {"prima nota aperta sulla rata 1, non pagata e pagata la rata 2 altrove, poi Elimina", 1000, 3,
     Documento::Fattura, "E1 paga", "P1 [ <a >b elimina ]", ">a E1 nonpaga E2 paga <b", 1,
     kNonEsisteOCambiata, nullptr, 0, 2},
    {"prima nota aperta sulla rata 1, non pagata e pagata la rata 2 altrove, poi un importo salvato", 1000, 3,
     Documento::Fattura, "E1 paga", "P1 [ <a >b importo26 ]", ">a E1 nonpaga E2 paga <b", 1, kCancellato,
     nullptr, 0, 2},
    {"prima nota aperta sulla scheda, la scheda eliminata, poi Nuova", 1000, 3, Documento::Fattura, nullptr,
     "P0 [ <a >b nuova conferma ]", ">a S elimina <b", 0, kNonEsiste, "", 0, 2},
};

class Postazioni : public Archivio
{
  protected:
    void SetUp() override
    {
        Archivio::SetUp();
        pagamento(2, s("DF"), {30});
        pagamento(3, s("DF"), {30, 60, 90});
        // cash terms: a new document takes their paid flag
        pagamento(7, s("DF"), {30});
        pagamento(8, s("DF"), {30, 60, 90});
        esegui(s("UPDATE TB_PAGAMENTI SET PAGATO = 1 WHERE CODICE IN (7, 8)"));
        SERVIZI().confermaPrimaNota = nullptr;
    }

    // A posted invoice of 1000 + 22% VAT (or a deferred invoice of one delivery note of it).
    struct Giro {
        int scheda = 0, fattura = 0, bolla = 0;
        QString cartella;
    };
    Giro prepara(int installazione, int termine, Documento documento)
    {
        IMPOSTAZIONI.ZUPCOD = installazione;
        Giro g;
        Testata t;
        t.pagamento = termine;
        t.numero = QString::number(ultimoDocumento + 1);
        Quadrature q;
        if (documento == Documento::Differita) {
            Testata ddt = t;
            ddt.tipo = 3;
            g.bolla = Archivio::documento(ddt, {Riga{1000}});
            t.tipo = 5;
            t.numero = QString::number(ultimoDocumento + 1);
            g.fattura = Archivio::documento(t);
            collega(g.fattura, {g.bolla});
        } else {
            g.fattura = Archivio::documento(t, {Riga{1000}});
        }
        q.CODICE_DOCUMENTO = g.fattura;
        g.scheda = q.QUADRA_DOCUMENTO(t.tipo);
        g.cartella = archivio->tempDir() + s("/giro-%1").arg(++m_giri); // a deleted card's code comes again
        QDir().mkpath(g.cartella);
        return g;
    }

    int m_giri = 0;

    std::unique_ptr<QProcess> avvia(const Giro &g, const QString &passi)
    {
        auto p = testmain::startHelper(
            QStringList{s("--postazione"), QString::number(int(GetParam())), archivio->location(), g.cartella,
                        QString::number(IMPOSTAZIONI.ZUPCOD), QString::number(g.scheda),
                        QString::number(g.fattura), QString::number(g.bolla)} +
            passi.split(u' ', Qt::SkipEmptyParts));
        EXPECT_TRUE(p->waitForStarted());
        return p;
    }
    static QStringList righe(QProcess &p)
    {
        EXPECT_TRUE(p.waitForFinished(180000));
        EXPECT_EQ(p.exitCode(), 0);
        return QString::fromUtf8(p.readAllStandardOutput()).split(u'\n', Qt::SkipEmptyParts);
    }
    // Reads the workstation's lines until one equal to riga; the lines read.
    static QStringList finoA(QProcess &p, const QString &riga)
    {
        QStringList lette;
        QElapsedTimer t;
        t.start();
        while (!lette.contains(riga) && t.elapsed() < 120000) {
            if (!p.canReadLine() && !p.waitForReadyRead(1000))
                continue;
            while (p.canReadLine())
                lette << QString::fromUtf8(p.readLine()).trimmed();
        }
        EXPECT_TRUE(lette.contains(riga)) << lette.join(u'\n').toStdString();
        return lette;
    }
    static void uccidi(QProcess &p)
    {
        p.kill();
        p.waitForFinished();
    }

    int pagate(int scheda)
    {
        return valore(s("SELECT COUNT(*) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND STATO <> 0"),
                      {scheda})
            .toInt();
    }
    int voci(int scheda)
    {
        return valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI WHERE COD_SCHEDARIO = ?"), {scheda}).toInt();
    }
    // The tick stored for what a window shows: "S" the card, "E<n>" its due date n.
    int spunta(int scheda, const QString &finestra)
    {
        return finestra == QLatin1String("S")
                   ? valore(s("SELECT PAGATO FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda}).toInt()
                   : valore(s("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = ?"),
                            {scheda, finestra.mid(1).toInt()})
                         .toInt();
    }

    // What a workstation printed: no failure, every message in Italian, the message expected (""
    // none at all, kDetto any).
    void controllaUscita(const QStringList &uscita, const char *atteso)
    {
        QStringList detti;
        for (const QString &r : uscita) {
            EXPECT_FALSE(r.startsWith(s("errore"))) << r.toStdString();
            if (r.startsWith(s("avviso ")) || r.startsWith(s("rifiutata "))) {
                const QString testo = r.section(u' ', 1);
                EXPECT_TRUE(testenglish::englishWords(testo).isEmpty() && !testo.contains(s("TB_")))
                    << r.toStdString();
                detti << testo;
            }
        }
        if (!atteso)
            return;
        if (!*atteso)
            EXPECT_TRUE(detti.isEmpty()) << detti.join(u'\n').toStdString();
        else if (atteso == kDetto)
            EXPECT_FALSE(detti.isEmpty());
        else
            EXPECT_FALSE(detti.filter(s(atteso)).isEmpty()) << detti.join(u'\n').toStdString();
    }

    // The card, its due dates and the cash book tell one story (detto: a payment left outside the
    // cash book, and the user told so).
    void controllaStoria(int scheda, bool detto = false)
    {
        const QStringList v = test::invariantiPagamenti(d(), {scheda}, IMPOSTAZIONI.ZUPCOD,
                                                        detto ? QList<int>{scheda} : QList<int>()) +
                              senzaNome(d(), scheda);
        EXPECT_TRUE(v.isEmpty())
            << (v.join(u'\n') + u'\n' + test::descriviPagamenti(d(), scheda)).toStdString();
    }
};

// The failures recorded so far in the running test.
int fallimenti()
{
    return ::testing::UnitTest::GetInstance()->current_test_info()->result()->total_part_count();
}

TEST_P(Postazioni, CoppieSullaStessaScheda)
{
    int fallite = 0;
    for (const Coppia &c : kCoppie) {
        SCOPED_TRACE(c.nome);
        const int prima = fallimenti();
        for (int giro = 0; giro < c.giri; ++giro) {
            const Giro g = prepara(c.installazione, c.termine, c.documento);
            if (c.prima)
                righe(*avvia(g, s(c.prima)));
            auto a = avvia(g, s(c.a));
            auto b = avvia(g, s(c.b));
            // at the same moment, once both have read
            for (QProcess *p : {a.get(), b.get()})
                while (!p->peek(p->bytesAvailable()).contains("letta") && p->waitForReadyRead(60000)) {
                }
            QFile(g.cartella + s("/via")).open(QIODevice::WriteOnly);
            const QStringList uscitaA = righe(*a), uscitaB = righe(*b);
            SCOPED_TRACE(
                (s("A: ") + uscitaA.join(s(" | ")) + s("\nB: ") + uscitaB.join(s(" | "))).toStdString());
            controllaStoria(g.scheda);
            if (c.voci >= 0)
                EXPECT_EQ(voci(g.scheda), c.voci);
            controllaUscita(uscitaA, c.avvisoA);
            controllaUscita(uscitaB, c.avvisoB);
            // a re-posting that met a paid due date kept the due dates as they were, and said so
            if (QString::fromLatin1(c.a).contains(s("prezzo")) && pagate(g.scheda) > 0 &&
                std::fabs(numero(s("SELECT SUM(IMPORTO) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"),
                                 {g.scheda}) -
                          1220) < 0.005)
                EXPECT_FALSE(uscitaA.filter(s(kFissate)).isEmpty());
            if (c.ultima) {
                const QStringList mostra =
                    (c.ultima == 'A' ? uscitaA : uscitaB).filter(QRegularExpression(s("^mostra ")));
                const QStringList ultima = mostra.value(mostra.size() - 1).split(u' ');
                EXPECT_EQ(ultima.value(2), QString::number(spunta(g.scheda, ultima.value(1))))
                    << ultima.join(u' ').toStdString();
            }
        }
        fallite += fallimenti() > prima;
        std::printf("[ coppia ] %s: %s\n", c.nome, fallimenti() > prima ? "FALLITA" : "ok");
    }
    std::printf("[ coppie ] %d fallite su %zu\n", fallite, std::size(kCoppie));
}

// A window open on a card that another workstation deletes, another customer's invoice posted
// next (on a generator that gives the code again, under the same card code): the window's tick
// pays nothing, the user is told, and the new card is untouched.
TEST_P(Postazioni, FinestraSuSchedaEliminataNonPagaLAltra)
{
    const struct {
        const char *nome;
        int installazione, termine;
        const char *passi;
    } casi[] = {
        {"scadenze della fattura (1000)", 1000, 3, "E1 <a >b paga"},
        {"scheda contabile (1006)", 1006, 2, "S <a >b paga"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        const Giro g = prepara(c.installazione, c.termine, Documento::Fattura);
        auto a = avvia(g, s(c.passi));
        finoA(*a, s("segnale a"));
        {
            SchedaContabile carta;
            ASSERT_TRUE(carta.APRI_SCHEDA_CONTABILE(g.scheda, false));
            carta.ELIMINA_SCHEDA();
        }
        Testata t;
        t.anagrafica = 2;
        t.pagamento = c.termine;
        t.numero = QString::number(ultimoDocumento + 1);
        Quadrature q;
        q.CODICE_DOCUMENTO = Archivio::documento(t, {Riga{50}});
        const int nuova = q.QUADRA_DOCUMENTO(t.tipo);
        const int entrate = valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI")).toInt();
        QFile(g.cartella + s("/b")).open(QIODevice::WriteOnly);
        const QStringList uscita = righe(*a);
        SCOPED_TRACE(uscita.join(s(" | ")).toStdString());
        controllaUscita(uscita, kNonEsiste);
        EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_MOVIMENTI")).toInt(), entrate);
        EXPECT_EQ(valore(s("SELECT PAGATO FROM TB_SCHEDARIO WHERE CODICE = ?"), {nuova}).toInt(), 0);
        EXPECT_EQ(pagate(nuova), 0);
        EXPECT_NEAR(numero(s("SELECT SUM(IMPORTO) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {nuova}),
                    61, 0.005);
        controllaStoria(nuova);
    }
}

// The paying workstation killed at each point, and on a server a workstation killed while it
// regenerates the due dates (its transaction open) with another paying meanwhile: the story
// holds after the kill (a kill in the cash-book window leaves the tick without an entry, as a
// cancelled window does), and again once another workstation unticks and ticks the payment.
struct Uccisione {
    const char *nome;
    int installazione;
    int termine;
    const char *passi;  // the workstation killed at its "segnale ..." line
    const char *altra;  // steps of another workstation started before the kill; nullptr: none
    const char *poi;    // steps of a workstation after the kill; nullptr: none
    const char *spunta; // the window whose tick is checked
    int voci, pagata;   // the card's live entries and that tick after the kill
    bool soloServer;
    // The card checked is the one the killed workstation made (a new document or card), else the
    // invoice's; poi pays it with that many entries.
    bool nuova = false;
    int vociPoi = 1;
};

const Uccisione kUccisioni[] = {
    {"rata: prima del salvataggio", 1000, 3, "E1 <x >mai paga", nullptr, "E1 nonpaga paga", "E1", 0, 0,
     false},
    {"rata: nella prima nota", 1000, 3, "E1 paga [ <x >mai ]", nullptr, "E1 nonpaga paga", "E1", 0, 1, false},
    {"rata: prima nota annullata", 1000, 3, "E1 paga [ annulla ] <x >mai", nullptr, "E1 nonpaga paga", "E1",
     0, 1, false},
    {"rata: dopo la registrazione", 1000, 3, "E1 paga [ conferma <x >mai ]", nullptr, "E1 nonpaga paga", "E1",
     1, 1, false},
    {"rata: dopo il salvataggio", 1000, 3, "E1 paga <x >mai", nullptr, "E1 nonpaga paga", "E1", 1, 1, false},
    {"scheda: prima del salvataggio", 1006, 2, "S <x >mai paga", nullptr, "S nonpaga paga", "S", 0, 0, false},
    {"scheda: nella prima nota", 1006, 2, "S paga [ <x >mai ]", nullptr, "S nonpaga paga", "S", 0, 1, false},
    {"scheda: prima nota annullata", 1006, 2, "S paga [ annulla ] <x >mai", nullptr, "S nonpaga paga", "S", 0,
     1, false},
    {"scheda: dopo la registrazione", 1006, 2, "S paga [ conferma <x >mai ]", nullptr, "S nonpaga paga", "S",
     1, 1, false},
    {"scheda: dopo il salvataggio", 1006, 2, "S paga <x >mai", nullptr, "S nonpaga paga", "S", 1, 1, false},
    {"Rigenera scadenze, la rata 1 pagata altrove", 1000, 3, "S ferma:INSERT+INTO+TB_SCADENZIARIO rigenera",
     "E1 paga", nullptr, "E1", 1, 1, true},
    {"fattura salvata di nuovo, la rata 1 pagata altrove", 1000, 3,
     "D ferma:INSERT+INTO+TB_SCADENZIARIO prezzo1100", "E1 paga", nullptr, "E1", 1, 1, true},
    // A cash sale: the new document (or card) stored paid, its cash-book window opened after the
    // commit; the message followed registers the payment once (1000: one entry per instalment).
    {"vendita in contanti (tre rate): nella prima nota", 1000, 8, "F8 [ <x >mai ]", nullptr,
     "E1 paga E2 paga E3 paga", "S", 0, 1, false, true, 3},
    {"vendita in contanti (scadenza unica): nella prima nota", 1009, 7, "F7 [ <x >mai ]", nullptr,
     "S nonpaga paga", "E1", 0, 1, false, true},
    {"vendita in contanti (1080): nella prima nota", 1080, 7, "F7 [ <x >mai ]", nullptr, "E1 paga", "S", 0, 1,
     false, true},
    {"vendita in contanti: dopo la registrazione", 1000, 8, "F8 [ conferma <x >mai ]", nullptr, nullptr, "S",
     1, 1, false, true},
    {"vendita in contanti: prima nota annullata", 1000, 8, "F8 [ annulla ] <x >mai", nullptr, nullptr, "S", 0,
     1, false, true},
    {"vendita in contanti: tra il salvataggio e la contabilizzazione", 1000, 8,
     "ferma:DELETE+FROM+TB_DOCUMENTI_DA_CONTABILIZZARE F8", nullptr, "E1 paga E2 paga E3 paga", "S", 0, 1,
     false, true, 3},
    {"vendita in contanti (scadenza unica): tra il salvataggio e la contabilizzazione", 1009, 7,
     "ferma:DELETE+FROM+TB_DOCUMENTI_DA_CONTABILIZZARE F7", nullptr, "S nonpaga paga", "E1", 0, 1, false,
     true},
    {"fattura differita in contanti: nessuna prima nota, nulla di pagato", 1000, 7, "Fd7 <x >mai", nullptr,
     nullptr, "S", 0, 0, false, true},
    {"scheda nuova pagata: nella prima nota", 1009, 7, "N7 [ <x >mai ]", nullptr, "S nonpaga paga", "E1", 0,
     1, false, true},
    {"scheda nuova pagata: dopo la registrazione", 1009, 7, "N7 [ conferma <x >mai ]", nullptr, nullptr, "E1",
     1, 1, false, true},
    {"scheda nuova pagata: prima nota annullata", 1009, 7, "N7 [ annulla ] <x >mai", nullptr, nullptr, "E1",
     0, 1, false, true},
};

TEST_P(Postazioni, PostazioneUccisa)
{
    int fallite = 0;
    for (const Uccisione &u : kUccisioni) {
        if (u.soloServer && GetParam() == db::Backend::SQLite)
            continue;
        SCOPED_TRACE(u.nome);
        const int prima = fallimenti();
        Giro g = prepara(u.installazione, u.termine, Documento::Fattura);
        if (u.nuova) { // a delivery note for the deferred invoice
            Testata ddt;
            ddt.tipo = 3;
            ddt.pagamento = u.termine;
            ddt.numero = QString::number(ultimoDocumento + 1);
            g.bolla = Archivio::documento(ddt, {Riga{1000}});
        }
        auto a = avvia(g, s(u.passi));
        const QString segnale =
            QString::fromLatin1(u.passi).contains(s("ferma:")) ? s("segnale ferma") : s("segnale x");
        finoA(*a, segnale);
        QStringList uscitaAltra;
        if (u.altra) {
            auto b = avvia(g, s(u.altra));
            finoA(*b, s("letta"));
            uccidi(*a);
            uscitaAltra = righe(*b);
        } else {
            uccidi(*a);
        }
        // A payment left without its entry by the kill is named once, at the next start; a
        // cancelled window said it already.
        const bool fuori = u.voci == 0 && u.pagata == 1;
        const bool interrotta = fuori && !QString::fromLatin1(u.passi).contains(s("annulla"));
        for (int avvio = 0; avvio < 2; ++avvio) {
            const QStringList uscita = righe(*avvia(g, s("avvio")));
            // the card the killed workstation made (a posting it left is completed by the start)
            if (u.nuova && avvio == 0)
                g.scheda = valore(s("SELECT MAX(CODICE) FROM TB_SCHEDARIO")).toInt();
            EXPECT_EQ(uscita.filter(MSG_PAGAMENTI_INTERROTTI).size(), interrotta && avvio == 0 ? 1 : 0)
                << "avvio " << avvio << ": " << uscita.join(u'\n').toStdString();
            if (interrotta && avvio == 0)
                EXPECT_EQ(uscita.filter(s("scheda contabile n° %1 ").arg(g.scheda)).size(), 1)
                    << uscita.join(u'\n').toStdString();
        }
        controllaStoria(g.scheda, fuori);
        controllaUscita(uscitaAltra, "");
        EXPECT_EQ(voci(g.scheda), u.voci);
        EXPECT_EQ(spunta(g.scheda, s(u.spunta)), u.pagata);
        // the due dates as they were, whatever the killed regeneration had written
        EXPECT_NEAR(numero(s("SELECT SUM(IMPORTO) FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ?"), {g.scheda}),
                    1220, 0.005);
        if (u.poi) {
            controllaUscita(righe(*avvia(g, s(u.poi))), nullptr);
            controllaStoria(g.scheda);
            EXPECT_EQ(voci(g.scheda), u.vociPoi);
            EXPECT_EQ(spunta(g.scheda, s(u.spunta)), 1);
            // a new document's or card's amount due, once
            if (u.nuova)
                EXPECT_NEAR(numero(s("SELECT SUM(IMPORTO_IMPONIBILE + IMPORTO_IVA) FROM TB_MOVIMENTI WHERE "
                                     "COD_SCHEDARIO = ?"),
                                   {g.scheda}),
                            1220, 0.005);
        }
        fallite += fallimenti() > prima;
        std::printf("[ uccisione ] %s: %s\n", u.nome, fallimenti() > prima ? "FALLITA" : "ok");
    }
    std::printf("[ uccisioni ] %d fallite\n", fallite);
}

INSTANTIATE_TEST_SUITE_P(Backend, Postazioni, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

const testmain::HelperProcess kPostazione("--postazione", postazione);
