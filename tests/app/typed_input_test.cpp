// Typed input is never dropped without a word. Every window class under src/**/forms and
// src/**/editor that holds an editable widget is in the table below, with what leaving it does;
// a window missing from the table fails. The windows that store what is typed ask "Salvare le
// modifiche?" when closed, switched to another page or moved to another record with something
// typed: Sì stores it and leaves, No drops it and leaves, Annulla stays with the text typed; on
// every backend.

#include "accounts/forms/accounting_card_form.h"
#include "accounts/forms/cash_book_form.h"
#include "accounts/forms/due_dates_form.h"
#include "accounts/forms/payments_form.h"
#include "accounts/posting.h"
#include "core/admin/forms/company_card.h"
#include "core/admin/forms/settings_dialogs_general.h"
#include "core/records/reservation_services.h"
#include "documents/forms/header_card_form.h"
#include "masterdata/forms/account_card.h"
#include "masterdata/forms/admin_tables.h"
#include "masterdata/forms/article_card.h"
#include "masterdata/forms/banks.h"
#include "masterdata/forms/table_page.h"
#include "reservations/services.h"
#include "schools/forms/adoption_tables_form.h"
#include "schools/forms/school_card.h"
#include "stock/forms/catalogue_tables_form.h"
#include "support/money_archive.h"

#include "support/form_windows.h"
#include "support/test_main_forms.h"

#include <QAbstractButton>
#include <QCheckBox>
#include <QDir>
#include <QDirIterator>
#include <QFile>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QStackedWidget>
#include <QTabWidget>
#include <QTableView>
#include <QTest>
#include <QTextCursor>
#include <map>

namespace
{

using namespace soldi;
using namespace contabilita;

// --- the table of windows ------------------------------------------------------------------------

enum class Uscita {
    // The exit kind is recorded for each window in kFinestre. The membership test below checks
    // only that each window is listed, not which kind it carries; the cases in casi() exercise the
    // question itself.
    Chiede,          // asks; proven by the cases of this program
    ChiedeAltrove,   // asks; proven by the test program named
    DomandaPropria,  // asks its own question before dropping anything (the test named)
    NienteDaSalvare, // its fields choose what to find, show, print or run: nothing stored is pending
    OkOAnnulla,      // a modal input: "Ok" stores or takes what was typed, "Annulla" drops it
    SiScriveSubito,  // what is typed is stored as it is typed, or as the window closes
};

// One row of the table: a window class, how leaving it treats typed text, and a note. The note is
// free text that no test reads.
struct Finestra {
    // Compared by exact name with the class names that finestreConCampi() extracts from the
    // headers, so a renamed class must be renamed here too.
    const char *classe;
    Uscita uscita;
    const char *nota;
};

// Two rules are enforced by the test at 219: each class appears only once, and each listed class
// must still be found by the header scan. Adding a window with editable fields therefore means
// adding a row here.
const Finestra kFinestre[] = {
    // accounts
    {"TFRM_SCHEDA_003", Uscita::Chiede, "scheda contabile: chiusura"},
    {"TFRM_REGISTRAZIONE", Uscita::Chiede, "prima nota: chiusura e \"Nuova\""},
    {"TFRM_SCHEDA_004", Uscita::Chiede, "scadenze: chiusura e cambio di riga"},
    {"TFRM_FATTMOVIMENTI", Uscita::NienteDaSalvare, "filtri di fatture e movimenti"},
    {"TFRM_REGISTRA_PAGAMENTI", Uscita::Chiede, "registro pagamenti: chiusura, cambio di riga e \"Nuova\""},
    {"TFRM_MovComplessivi", Uscita::NienteDaSalvare, "estratto conto: filtri"},
    // core
    {"TFRM_INFORMAZIONI", Uscita::NienteDaSalvare, "informazioni: testo in sola lettura"},
    {"TFRM_SISTARCHIVI", Uscita::NienteDaSalvare, "manutenzione archivi: opzioni di un comando"},
    {"TFRM_DITTA", Uscita::Chiede, "scheda ditta: chiusura"},
    {"TFRM_CONFGENERALE", Uscita::Chiede, "impostazioni generali: chiusura (\"Annulla\" scarta)"},
    {"TFRM_CONFALTRE", Uscita::OkOAnnulla, "altre impostazioni: \"Ok\" salva"},
    {"TFRM_PASSWORD", Uscita::OkOAnnulla, "password: \"Ok\" la imposta"},
    // documents
    {"TFRM_ALTRIDOC", Uscita::NienteDaSalvare, "altri documenti del conto: filtri"},
    {"TFRM_003_DOCUMENTO", Uscita::ChiedeAltrove,
     "fattura provvigioni: chiusura; \"Annulla\" scarta (documents_commission_invoice_form_test)"},
    {"TFRM_002_DOCUMENTO", Uscita::ChiedeAltrove,
     "fattura differita: chiusura con testata o ddt scelti (documents_deferred_invoice_form_test)"},
    {"TFRM_COLLEGADDT", Uscita::SiScriveSubito, "collegamento ddt: ogni scelta si conferma subito"},
    {"TFRM_CARICAMENTO_ORDINI", Uscita::NienteDaSalvare, "caricamento ordini: file e opzioni di \"Salva\""},
    {"TFRM_DOCUMENTI", Uscita::NienteDaSalvare, "elenco documenti: filtri"},
    {"TFRM_001_DOCUMENTO", Uscita::DomandaPropria,
     "editor: \"ATTENZIONE DOCUMENTO NON SALVATO\" (documents_document_editor_form_test)"},
    {"TW_PRECEDENTI", Uscita::NienteDaSalvare, "documenti precedenti: filtri"},
    {"TFRM_CONTROLLO", Uscita::NienteDaSalvare, "scambio documenti: opzioni"},
    {"TFRM_ESPORTA_001", Uscita::NienteDaSalvare, "esportazione: opzioni"},
    {"TFRM_SCHEDA_005", Uscita::Chiede,
     "scheda testata: chiusura e \"Nuovo\" (il cambio di tipo si salva chiudendo)"},
    {"TW_SELEZIONALOTTO", Uscita::NienteDaSalvare, "lotti: la scelta passa al documento"},
    {"TFRM_SELEZIONE_TESTO", Uscita::ChiedeAltrove,
     "nota di riga: altra riga e chiusura (documents_note_window_form_test)"},
    {"TFRM_RICHIAMO_ORDINI", Uscita::NienteDaSalvare, "richiamo ordini: la scelta passa al documento"},
    {"TFRM_CALENDARIO", Uscita::NienteDaSalvare, "calendario: una data scelta"},
    {"TFRM_ESPORTA_FILE_XLS", Uscita::NienteDaSalvare, "foglio ordini: file e opzioni"},
    {"TFRM_RIC_AVANZATA2", Uscita::NienteDaSalvare, "ricerca veloce: filtri"},
    // masterdata
    {"TFRM_ANAGRAFICA", Uscita::NienteDaSalvare, "elenco anagrafiche: filtri"},
    {"TFRM_SCHEDA_002", Uscita::Chiede, "scheda anagrafica: chiusura e \"Nuova\""},
    {"TFRM_NOTADOCUMENTOANAGR", Uscita::SiScriveSubito, "nota del conto: scritta nel chiudersi"},
    {"TFRM_RICVELOCEANAGR", Uscita::NienteDaSalvare, "ricerca anagrafiche: filtri"},
    {"TFRM_TABELLE_A", Uscita::Chiede, "tabelle amministrative: cambio pagina e chiusura"},
    {"TFRM_01_SCHEDA", Uscita::Chiede, "scheda articolo: chiusura e \"Nuovo\""},
    {"TFRM_NOTA", Uscita::OkOAnnulla, "nota dell'articolo: \"Salva\" la scrive"},
    {"TFRM_FOTO", Uscita::OkOAnnulla, "foto: \"Ok\" prende il percorso"},
    {"TFRM_RICARTVELOCE", Uscita::NienteDaSalvare, "ricerca articoli: filtri"},
    {"TFRM_SITUAZIONEARTICOLO", Uscita::NienteDaSalvare, "situazione articolo: filtri"},
    {"TFRM_ASSOCIA", Uscita::SiScriveSubito, "associazioni: ogni scelta si scrive subito"},
    {"TFRM_SCHBANCHE", Uscita::Chiede, "banche: chiusura, cambio di riga, \"Nuova\" e \"Trova\""},
    {"TFRM_ADDTABELLA", Uscita::OkOAnnulla, "nuova voce: \"Ok\" la aggiunge"},
    {"TFRM_CAP", Uscita::ChiedeAltrove, "località e province (masterdata_municipalities_test)"},
    {"TablePage", Uscita::Chiede, "pagina di tabella: lasciata tramite le finestre che la contengono"},
    // output
    {"TFRM_ELENCO_DOCUMENTI_ESTERNI", Uscita::ChiedeAltrove,
     "allegati: chiusura; il cambio di riga salva (output_attachments_form_test)"},
    {"TFRM_MODULO_PA", Uscita::NienteDaSalvare, "fattura elettronica: esiti in sola lettura"},
    // reservations
    {"TFRM_STCONSEGNE", Uscita::NienteDaSalvare, "stampa arrivi: opzioni"},
    {"TFRM_AUTOORDINE", Uscita::NienteDaSalvare, "ordini automatici: proposta calcolata dalle opzioni"},
    {"TFRM_CARICAMENTO_MERCE", Uscita::ChiedeAltrove,
     "carico merce: chiusura con titoli non salvati (reservations_supply_forms_test)"},
    {"TFRM_CB_EVASIORINI", Uscita::ChiedeAltrove,
     "evasione: chiusura con letture non salvate (reservations_supply_forms_test)"},
    {"TFRM_ELENCO_PAUSA", Uscita::NienteDaSalvare,
     "elenco in pausa: le spunte scelgono a chi si applica il comando"},
    {"TFRM_PRENOTAZIONE", Uscita::DomandaPropria,
     "scheda prenotazione: \"Vuoi uscire dalla finestra senza salvare ?\" "
     "(reservations_reservation_card_form_test)"},
    {"TFRM_PRENOTAZIONI", Uscita::ChiedeAltrove,
     "banco: scheda del prenotante, altra riga, ricerca e chiusura "
     "(reservations_reservation_desk_form_test)"},
    // schools
    {"TFRM_MAGAZZINO_SCUOLA", Uscita::NienteDaSalvare, "catalogo libri: filtri"},
    {"TFRM_CLASSE", Uscita::ChiedeAltrove, "scheda classe (schools_class_form_test)"},
    {"TFRM_SCUOLA", Uscita::Chiede, "scheda scuola: chiusura e \"Aggiungi\""},
    {"TFRM_SCUOLE", Uscita::NienteDaSalvare, "elenco scuole: filtri"},
    {"TFRM_SCUTABELLE", Uscita::Chiede, "tabelle adozioni: cambio scheda e chiusura"},
    // stock
    {"TFRM_TABELLE", Uscita::Chiede, "tabelle collegate: cambio pagina e chiusura"},
    {"TFRM_INVENTARI", Uscita::NienteDaSalvare,
     "conteggio inventario: calcolato dai filtri, nulla di digitato"},
    {"TFRM_INVENTARIO_01", Uscita::NienteDaSalvare, "inventario: filtri ed esportazione"},
};

// The source folder (tests/fixtures/../../src).
QString cartellaSorgenti()
{
    // ZUP_FIXTURES_DIR is joined to the literal at compile time. canonicalPath() gives an empty
    // string when the folder does not exist, and the size check at 222 then prints that empty
    // path.
    return QDir(QStringLiteral(ZUP_FIXTURES_DIR "/../../src")).canonicalPath();
}

QString leggi(const QString &file)
{
    QFile f(file);
    return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
}

// Every widget class declared in the headers of src/**/forms and src/**/editor that holds an
// editable widget (in its .ui or made in its .cpp, table pages included), by class name, with its
// header.
std::map<QString, QString> finestreConCampi()
{
    // Matches a line starting "class Name [final] : public Base" and captures the name and the
    // first public base. For example, "class TFRM_DITTA : public QDialog" gives (TFRM_DITTA,
    // QDialog). Declarations split over lines, with a non-public first base, or using struct are
    // not seen.
    static const QRegularExpression classe(
        QStringLiteral(R"(^class\s+(\w+)(?:\s+final)?\s*:\s*public\s+(\w+))"),
        QRegularExpression::MultilineOption);
    // A whole-word mention of any listed type, or "new TablePage", anywhere in the .ui or .cpp
    // text counts as an editable field. In a .ui file this matches the class="QLineEdit"
    // attributes, and a mention in a comment counts just the same.
    static const QRegularExpression editabile(QStringLiteral(
        R"(\b(QLineEdit|QPlainTextEdit|QTextEdit|QSpinBox|QDoubleSpinBox|QDateEdit|)"
        R"(QDateTimeEdit|QTimeEdit|CampoData|QComboBox|QCheckBox|QRadioButton)\b|\bnew TablePage\b)"));
    // the bases that make a window; classes deriving from one found are windows too
    QSet<QString> basi{QStringLiteral("QDialog"), QStringLiteral("QWidget"), QStringLiteral("QMainWindow"),
                       QStringLiteral("TFRM_QuivexChild")};
    // One declaration found in a header: class name, its first public base and the header path.
    // The path is later used to locate the matching .ui and .cpp.
    struct Dichiarata {
        QString classe, base, header;
    };
    QList<Dichiarata> dichiarate;
    // Walks every .h under the source folder recursively; the folder filter comes after.
    QDirIterator it(cartellaSorgenti(), {QStringLiteral("*.h")}, QDir::Files, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString h = it.next();
        // dirName() is only the immediate parent folder. A header in a subfolder of forms or
        // editor is therefore skipped, as is any header outside folders named exactly forms or
        // editor.
        const QString cartella = QFileInfo(h).dir().dirName();
        if (cartella != QLatin1String("forms") && cartella != QLatin1String("editor"))
            continue;
        // globalMatch finds every class declared in the header, not just the first one.
        auto m = classe.globalMatch(leggi(h));
        while (m.hasNext()) {
            const auto c = m.next();
            dichiarate.append({c.captured(1), c.captured(2), h});
        }
    }
    // The result is sorted by class name, which is the order the test reports missing windows in.
    std::map<QString, QString> finestre;
    QSet<QString> viste;
    // Repeats passes until one adds no class, so inheritance chains in any order are followed.
    // Example: with B : public A listed before A : public QDialog, pass one admits A but skips B
    // because A is not yet a base. Pass two admits B, and pass three adds nothing and stops.
    for (bool nuove = true; nuove;) {
        nuove = false;
        for (const Dichiarata &d : std::as_const(dichiarate)) {
            // viste makes each class name count once. If the same name is declared in two headers,
            // the first one iterated wins.
            if (!basi.contains(d.base) || viste.contains(d.classe))
                continue;
            viste.insert(d.classe);
            // Every class derived from a window base becomes a base itself. This holds whether or
            // not it has editable fields, so its subclasses are still reached.
            basi.insert(d.classe);
            nuove = true;
            // chopped(2) strips ".h", so "x/forms/banks.h" gives the stem "x/forms/banks", and
            // banks.ui and banks.cpp are read from beside the header.
            const QString base = d.header.chopped(2);
            // The .ui and .cpp texts are concatenated and searched once, so fields built in code
            // and fields from the designer both count. Fields that only a base class creates do
            // not count.
            if (editabile.match(leggi(base + QStringLiteral(".ui")) + leggi(base + QStringLiteral(".cpp")))
                    .hasMatch())
                finestre[d.classe] = d.header;
        }
    }
    return finestre;
}

TEST(FinestreConCampi, OgniFinestraConCampiEInTabellaConCioCheFaNellUscire)
{
    const std::map<QString, QString> trovate = finestreConCampi();
    // Guards against a scan that finds nothing, for example because of a wrong path. In that case
    // the second loop would pass without checking anything.
    ASSERT_GT(trovate.size(), 40u) << cartellaSorgenti().toStdString();
    QSet<QString> inTabella;
    for (const Finestra &f : kFinestre) {
        // Checked before insertion, so the second occurrence of a class is the one reported.
        EXPECT_FALSE(inTabella.contains(QLatin1String(f.classe))) << "due volte: " << f.classe;
        inTabella.insert(QLatin1String(f.classe));
        // Catches stale rows: a class that was renamed, deleted or lost its editable fields but is
        // still listed.
        EXPECT_TRUE(trovate.count(QLatin1String(f.classe)))
            << "in tabella ma non tra le finestre: " << f.classe;
    }
    // The reverse direction: every scanned window with fields must have a row, and its header is
    // printed to help locate it.
    for (const auto &[nome, header] : trovate)
        EXPECT_TRUE(inTabella.contains(nome))
            << nome.toStdString() << " (" << header.toStdString()
            << ") ha campi modificabili e non è nella tabella: dire che cosa fa nell'uscire";
}

// --- the windows that ask ------------------------------------------------------------------------

class DomandaNellUscire : public Archivio
{
  public:
    using Archivio::esegui;

    // A card with its due dates (the cash book and the due dates window read it), made once.
    int schedaContabile()
    {
        // Zero means not made yet. SetUp resets it to zero because the database is rebuilt between
        // cases, so a code kept from an earlier run would point at nothing.
        if (m_scheda > 0)
            return m_scheda;
        // Payment code 3 is given three values so the card gets due dates. "scadenze, altra riga"
        // moves to row 1 of DBGrid1, so the card needs at least a second due-date row.
        pagamento(3, s("DF"), {30, 60, 90});
        Testata t;
        t.pagamento = 3;
        t.numero = s("7");
        Quadrature q;
        // A one-line document whose code is handed to Quadrature. The card code used by every
        // accounting case is whatever QUADRA_DOCUMENTO(1) returns.
        q.CODICE_DOCUMENTO = documento(t, {Riga{1000}});
        m_scheda = q.QUADRA_DOCUMENTO(1);
        return m_scheda;
    }
    // The card saved paid as a whole, whose payment the cash-book window registers.
    int schedaPagata()
    {
        // schedaContabile() is called first, so the card exists before it is updated. The same
        // cached code is then returned.
        esegui(s("UPDATE TB_SCHEDARIO SET PAGATO = 1 WHERE CODICE = ?"), {schedaContabile()});
        return m_scheda;
    }

    // A delivery note of one line, made once.
    int documentoSemplice()
    {
        // Made at most once per SetUp, like m_scheda.
        if (m_documento > 0)
            return m_documento;
        Testata t;
        t.tipo = 3;
        t.numero = s("4");
        // The code of the new document is kept, and TFRM_SCHEDA_005 opens on it.
        m_documento = documento(t, {Riga{100}});
        return m_documento;
    }

    // Two banks, found in this order.
    void banche()
    {
        // Emptied first so that codes 1 and 2 are the only rows. The "altra riga" case depends on
        // row 1 of the grid showing Banca Beta.
        esegui(s("DELETE FROM TB_BANCHE"));
        esegui(
            s("INSERT INTO TB_BANCHE (CODICE, BANCA, SPORTELLO, COMUNE) VALUES (1, 'Banca Alfa', 'Centro', "
              "'Como')"));
        esegui(s("INSERT INTO TB_BANCHE (CODICE, BANCA, SPORTELLO, COMUNE) VALUES (2, 'Banca Beta', 'Nord', "
                 "'Como')"));
    }

  protected:
    void SetUp() override
    {
        // The base setup runs first, so the archive exists before the rows below are deleted and
        // inserted.
        Archivio::SetUp();
        m_scheda = 0;
        m_documento = 0;
        REGISTRA_SERVIZI_PRENOTAZIONI(nullptr); // the article card's stock stands as stored
        // Each value inserted here is a case's `prima`: category LIBRI, article GRAMMATICA, school
        // Liceo Volta, series Medusa. The anagrafica case's row with code 1 and ROSSI is not
        // inserted here. Deleting first keeps one row per code when SetUp runs again for each case
        // and answer.
        for (const char *sql : {
                 "DELETE FROM TB_MARCA",
                 "DELETE FROM TB_CATEGORIA",
                 "DELETE FROM SCUO_SCUOLA",
                 "DELETE FROM SCUO_CATEGORIA",
                 "DELETE FROM TB_COLLANA",
                 "DELETE FROM TB_TIPOANAGRAFICA",
                 "INSERT INTO TB_TIPOANAGRAFICA (CODICE, DESCR) VALUES ('C', 'Clienti')",
                 "INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (5, 'ZANICHELLI')",
                 "INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (1, 'LIBRI')",
                 "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, MARCA, CATEGORIA, PREZZO, PREZZO_ACQ, QTA, "
                 "COD_IVA, SUBCATEGORIA) VALUES (50, 'GRAMMATICA', 5, 1, 20, 15, 3, 4, 0)",
                 "INSERT INTO SCUO_CATEGORIA (CODICE, S_CATEGORIA) VALUES (1, 'Liceo')",
                 "INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO, COMUNE, COD_TIPO) VALUES (1, 'Liceo Volta', "
                 "'Como', 1)",
                 "INSERT INTO TB_COLLANA (CODICE, COLLANA) VALUES (1, 'Medusa')",
             })
            esegui(s(sql));
        // Process-wide values are reset here because the test calls SetUp again for every case and
        // answer. A value left by one window would otherwise change how the next one saves or
        // closes.
        COD_ARTICOLO_INSERITO = 0;
        CHIUDI_DOPO_SALVA = false;
        IMPOSTAZIONI.SCUO_CLIENTI = s("S");
    }
    void TearDown() override
    {
        // Undoes the nullptr registration made in SetUp before the base teardown runs.
        INSTALLA_SERVIZI_PRENOTAZIONI();
        Archivio::TearDown();
    }

    ServiziSalvati servizi;
    // Caches for the card and the delivery note; 0 means not made in this SetUp.
    int m_scheda = 0;
    int m_documento = 0;
};

// One way of leaving typed input: the window opened on a stored record, a text typed, the
// window left; then what is stored and where the window is.
struct Caso {
    // Names the case in SCOPED_TRACE, together with the answer given.
    const char *nome;
    // Returns a new window that the caller owns. It is called twice per answer: once for the
    // window that is typed in and once for the untouched one.
    std::function<QWidget *(DomandaNellUscire &)> apri;
    std::function<void(QWidget *)> digita;
    std::function<void(QWidget *)> lascia;
    // Must be false while the window still shows the same record and page, because after "Annulla"
    // the test expects exactly that.
    std::function<bool(QWidget *)> lasciata; // closed, or on another page or record
    // A query returning one value. MAX(...) is used where the column starts empty, so the query
    // still yields a single value to compare.
    const char *lettura;                     // the stored value, as SQL
    // `dopo` must be `prima` followed by the typed text, because the test takes the typed part as
    // the characters after prima's length. For example, "ROSSI" and "ROSSI SPA" give " SPA".
    const char *prima, *dopo;                // the stored value before, and once saved
};

template <class T> T *figlioDi(QWidget *w, const char *nome)
{
    return figlio<T>(w, nome);
}

// ASSERT_NE and FAIL end only this helper, not the calling test. After a failure here the test
// still goes on to leave the window and compare values.
void digitaIn(QWidget *edit, const QString &testo)
{
    ASSERT_NE(edit, nullptr);
    edit->setFocus();
    // The cursor is moved to the end so the keys are appended. That makes the field read prima
    // plus the typed text, for example "02 1" plus "23" gives "02 123".
    if (auto *p = qobject_cast<QPlainTextEdit *>(edit))
        p->moveCursor(QTextCursor::End);
    else if (auto *e = qobject_cast<QLineEdit *>(edit))
        e->end(false);
    else
        FAIL() << "campo non digitabile";
    QTest::keyClicks(edit, testo);
}

// A window counts as closed once it is hidden. reject() hides a dialog without destroying it, so
// the object stays valid for later checks.
bool chiusa(QWidget *w)
{
    return !w->isVisible();
}

// The page of a table form whose row is typed in.
TablePage *pagina(QWidget *w, const char *tabella)
{
    // Returns nullptr when no page named "TS_" plus the table exists. The callers then dereference
    // that result.
    return w->findChild<TablePage *>(s("TS_") + QLatin1String(tabella));
}

void rifiuta(QWidget *w)
{
    // Every case using this helper opens a QDialog subclass. This is the closing path that should
    // raise the question.
    static_cast<QDialog *>(w)->reject();
}

const QList<Caso> &casi()
{
    // Built once. The lambdas capture nothing, so every call to apri builds a fresh window against
    // the current database.
    static const QList<Caso> lista = {
        {"scheda anagrafica chiusa",
         [](DomandaNellUscire &) -> QWidget * {
             auto *f = new TFRM_SCHEDA_002;
             // Opens record 1 of type "C", the type inserted in SetUp. The expected RAGSOC value
             // is ROSSI.
             f->APRI_ANAGRAFICA(1, 0, s("C"), false);
             return f;
         },
         [](QWidget *w) { digitaIn(figlioDi<QLineEdit>(w, "RAGSOC"), s(" SPA")); }, rifiuta, chiusa,
         "SELECT RAGSOC FROM TB_ANAGRAFICA WHERE CODICE = 1", "ROSSI", "ROSSI SPA"},
        {"scheda anagrafica, \"Nuova\"",
         [](DomandaNellUscire &) -> QWidget * {
             auto *f = new TFRM_SCHEDA_002;
             f->APRI_ANAGRAFICA(1, 0, s("C"), false);
             return f;
         },
         [](QWidget *w) { digitaIn(figlioDi<QLineEdit>(w, "RAGSOC"), s(" SPA")); },
         [](QWidget *w) { figlioDi<QPushButton>(w, "SB_NUOVA")->click(); },
         [](QWidget *w) { return static_cast<TFRM_SCHEDA_002 *>(w)->SCHEDA().IN_INSERIMENTO(); },
         "SELECT RAGSOC FROM TB_ANAGRAFICA WHERE CODICE = 1", "ROSSI", "ROSSI SPA"},
        {"scheda articolo chiusa",
         [](DomandaNellUscire &) -> QWidget * {
             auto *f = new TFRM_01_SCHEDA;
             f->APRI_ARTICOLO(50, 1);
             return f;
         },
         [](QWidget *w) { digitaIn(figlioDi<QLineEdit>(w, "E_DESCRIZIONE"), s(" 2")); }, rifiuta, chiusa,
         "SELECT DESCRIZIONE FROM TB_ARTICOLO WHERE CODICE = 50", "GRAMMATICA", "GRAMMATICA 2"},
        {"scheda articolo, \"Nuovo\"",
         [](DomandaNellUscire &) -> QWidget * {
             auto *f = new TFRM_01_SCHEDA;
             f->APRI_ARTICOLO(50, 1);
             return f;
         },
         [](QWidget *w) { digitaIn(figlioDi<QLineEdit>(w, "E_DESCRIZIONE"), s(" 2")); },
         [](QWidget *w) { figlioDi<QAbstractButton>(w, "SB_NUOVO")->click(); },
         [](QWidget *w) {
             // Either outcome counts as leaving: the window closed, or it switched to inserting a
             // new article.
             return chiusa(w) ||
                    static_cast<TFRM_01_SCHEDA *>(w)->stato() == TFRM_01_SCHEDA::Stato::Inserimento;
         },
         "SELECT DESCRIZIONE FROM TB_ARTICOLO WHERE CODICE = 50", "GRAMMATICA", "GRAMMATICA 2"},
        {"scheda scuola chiusa",
         [](DomandaNellUscire &) -> QWidget * {
             auto *f = new TFRM_SCUOLA;
             f->APRI_SCUOLA(1, false);
             return f;
         },
         [](QWidget *w) { digitaIn(figlioDi<QLineEdit>(w, "E_NOMINATIVO"), s(" bis")); }, rifiuta, chiusa,
         "SELECT NOMINATIVO FROM SCUO_SCUOLA WHERE CODICE = 1", "Liceo Volta", "Liceo Volta bis"},
        {"scheda scuola, \"Aggiungi\"",
         [](DomandaNellUscire &) -> QWidget * {
             auto *f = new TFRM_SCUOLA;
             f->APRI_SCUOLA(1, false);
             return f;
         },
         [](QWidget *w) { digitaIn(figlioDi<QLineEdit>(w, "E_NOMINATIVO"), s(" bis")); },
         [](QWidget *w) { figlioDi<QPushButton>(w, "NAV_APPEND")->click(); },
         [](QWidget *w) { return figlioDi<QLineEdit>(w, "E_NOMINATIVO")->text().isEmpty(); },
         "SELECT NOMINATIVO FROM SCUO_SCUOLA WHERE CODICE = 1", "Liceo Volta", "Liceo Volta bis"},
        {"tabelle collegate, altra pagina", [](DomandaNellUscire &) -> QWidget * { return new TFRM_TABELLE; },
         [](QWidget *w) { digitaIn(pagina(w, "TB_CATEGORIA")->EDITORE(s("DESCRIZIONE")), s(" SCOLASTICI")); },
         [](QWidget *w) { figlioDi<QListWidget>(w, "BL_PAGINE")->setCurrentRow(1); },
         [](QWidget *w) {
             // Both the stack and the list must agree: row 1 of BL_PAGINE shows the TB_MARCA page.
             // A half switch therefore does not count as leaving.
             return figlioDi<QStackedWidget>(w, "PageControl1")->currentWidget() == pagina(w, "TB_MARCA") &&
                    figlioDi<QListWidget>(w, "BL_PAGINE")->currentRow() == 1;
         },
         "SELECT DESCRIZIONE FROM TB_CATEGORIA WHERE CODICE = 1", "LIBRI", "LIBRI SCOLASTICI"},
        {"tabelle collegate chiuse", [](DomandaNellUscire &) -> QWidget * { return new TFRM_TABELLE; },
         [](QWidget *w) { digitaIn(pagina(w, "TB_CATEGORIA")->EDITORE(s("DESCRIZIONE")), s(" SCOLASTICI")); },
         rifiuta, chiusa, "SELECT DESCRIZIONE FROM TB_CATEGORIA WHERE CODICE = 1", "LIBRI",
         "LIBRI SCOLASTICI"},
        {"tabelle adozioni, altra scheda",
         [](DomandaNellUscire &) -> QWidget * {
             auto *f = new TFRM_SCUTABELLE;
             // Opens on the Collane page, the parent of PAGINA_COLLANE. Switching to index 0 then
             // means going to another page.
             f->PageControl1()->setCurrentWidget(f->PAGINA_COLLANE->parentWidget());
             return f;
         },
         [](QWidget *w) {
             // EDITORE gives the field of the COLLANA column for the current row, which is series
             // 1, Medusa.
             digitaIn(static_cast<TFRM_SCUTABELLE *>(w)->PAGINA_COLLANE->EDITORE(s("COLLANA")), s(" Oro"));
         },
         [](QWidget *w) { static_cast<TFRM_SCUTABELLE *>(w)->PageControl1()->setCurrentIndex(0); },
         [](QWidget *w) { return static_cast<TFRM_SCUTABELLE *>(w)->PageControl1()->currentIndex() == 0; },
         "SELECT COLLANA FROM TB_COLLANA WHERE CODICE = 1", "Medusa", "Medusa Oro"},
        {"tabelle adozioni chiuse",
         [](DomandaNellUscire &) -> QWidget * {
             auto *f = new TFRM_SCUTABELLE;
             f->PageControl1()->setCurrentWidget(f->PAGINA_COLLANE->parentWidget());
             return f;
         },
         [](QWidget *w) {
             digitaIn(static_cast<TFRM_SCUTABELLE *>(w)->PAGINA_COLLANE->EDITORE(s("COLLANA")), s(" Oro"));
         },
         rifiuta, chiusa, "SELECT COLLANA FROM TB_COLLANA WHERE CODICE = 1", "Medusa", "Medusa Oro"},
        {"tabelle amministrative chiuse",
         [](DomandaNellUscire &d) -> QWidget * {
             // Exactly two zones, so zone 1 is a stored record with a second row after it.
             d.esegui(s("DELETE FROM TB_ZONE"));
             d.esegui(s("INSERT INTO TB_ZONE (CODICE, DESCRIZIONE) VALUES (1, 'Nord')"));
             d.esegui(s("INSERT INTO TB_ZONE (CODICE, DESCRIZIONE) VALUES (2, 'Sud')"));
             auto *f = new TFRM_TABELLE_A;
             // Shown before the tab switch, unlike the other apri functions. The test shows it
             // again, which has no further effect.
             f->show();
             auto *schede = f->findChild<QTabWidget *>(s("PageControl1"));
             schede->setCurrentWidget(f->PAGINA(s("TB_ZONE")));
             return f;
         },
         [](QWidget *w) {
             digitaIn(static_cast<TFRM_TABELLE_A *>(w)->PAGINA(s("TB_ZONE"))->EDITORE(s("DESCRIZIONE")),
                      s(" Est"));
         },
         rifiuta, chiusa, "SELECT DESCRIZIONE FROM TB_ZONE WHERE CODICE = 1", "Nord", "Nord Est"},
        {"scheda ditta chiusa",
         [](DomandaNellUscire &d) -> QWidget * {
             // Company 1 is rewritten so that TEL starts as "02 1", whatever the archive held
             // before.
             d.esegui(s("DELETE FROM TB_DITTA WHERE CODICE = 1"));
             d.esegui(s("INSERT INTO TB_DITTA (CODICE, RAGSOC, TEL) VALUES (1, 'LIBRERIA UNO', '02 1')"));
             auto *f = new TFRM_DITTA;
             f->APRI_DITTA(1);
             return f;
         },
         [](QWidget *w) { digitaIn(figlioDi<QLineEdit>(w, "E_TEL"), s("23")); }, rifiuta, chiusa,
         "SELECT TEL FROM TB_DITTA WHERE CODICE = 1", "02 1", "02 123"},
        {"banche chiuse",
         [](DomandaNellUscire &d) -> QWidget * {
             // Resets TB_BANCHE to the two known rows before the window reads them.
             d.banche();
             auto *f = new TFRM_SCHBANCHE;
             f->CODICE_BANCA = 1; // found at the opening
             return f;
         },
         [](QWidget *w) { digitaIn(figlioDi<QLineEdit>(w, "E_SPORTELLO"), s(" 2")); }, rifiuta, chiusa,
         "SELECT SPORTELLO FROM TB_BANCHE WHERE CODICE = 1", "Centro", "Centro 2"},
        {"banche, altra riga",
         [](DomandaNellUscire &d) -> QWidget * {
             d.banche();
             auto *f = new TFRM_SCHBANCHE;
             f->CODICE_BANCA = 1;
             return f;
         },
         [](QWidget *w) { digitaIn(figlioDi<QLineEdit>(w, "E_SPORTELLO"), s(" 2")); },
         [](QWidget *w) {
             auto *g = figlioDi<QTableView>(w, "DBGrid1");
             // Moving to row 1 selects the second bank. The check afterwards reads E_BANCA, which
             // should then show Banca Beta.
             g->setCurrentIndex(g->model()->index(1, 0));
         },
         [](QWidget *w) { return figlioDi<QLineEdit>(w, "E_BANCA")->text() == s("Banca Beta"); },
         "SELECT SPORTELLO FROM TB_BANCHE WHERE CODICE = 1", "Centro", "Centro 2"},
        {"impostazioni generali chiuse",
         [](DomandaNellUscire &d) -> QWidget * {
             // A single options row with code 0 and WEB_ARCHIVIO "ftp", so typing "/libri" gives
             // "ftp/libri".
             d.esegui(s("DELETE FROM TB_OPZIONI_SISTEMA WHERE CODICE = 0"));
             d.esegui(s("INSERT INTO TB_OPZIONI_SISTEMA (CODICE, WEB_ARCHIVIO, ATTIVAZIONE_CONTABILITA, "
                        "ATTIVAZIONE_PRIMANOTA) VALUES (0, 'ftp', 0, 0)"));
             return new TFRM_CONFGENERALE;
         },
         [](QWidget *w) { digitaIn(figlioDi<QLineEdit>(w, "E_WEB_ARCHIVIO"), s("/libri")); }, rifiuta, chiusa,
         "SELECT WEB_ARCHIVIO FROM TB_OPZIONI_SISTEMA WHERE CODICE = 0", "ftp", "ftp/libri"},
        {"pagamenti chiusi",
         [](DomandaNellUscire &d) -> QWidget * {
             // The card code is set before show, and a payment is saved through the window's own
             // "Nuova" and "Salva". The IBAN is then typed into a stored payment, whose empty
             // starting value the test checks.
             auto *f = new TFRM_REGISTRA_PAGAMENTI;
             f->SCHEDA_PAGAMENTI = d.schedaContabile();
             f->show();
             // a payment stored, shown
             figlioDi<QPushButton>(f, "SB_NUOVA")->click();
             figlioDi<QLineEdit>(f, "E_IMPORTO")->setText(s("10"));
             figlioDi<QPushButton>(f, "SB_SALVA")->click();
             return f;
         },
         [](QWidget *w) { digitaIn(figlioDi<QLineEdit>(w, "E_IBAN"), s("IT60X")); }, rifiuta, chiusa,
         "SELECT MAX(IBAN) FROM TB_SCHEDARIO_PAGAMENTO", "", "IT60X"},
        {"scheda testata chiusa",
         [](DomandaNellUscire &d) -> QWidget * {
             auto *f = new TFRM_SCHEDA_005;
             // The header card opens on the one-line delivery note made by the fixture.
             f->CODICE_DOCUMENTO = d.documentoSemplice();
             return f;
         },
         [](QWidget *w) { digitaIn(figlioDi<QLineEdit>(w, "PAGAMENTO"), s("Bonifico")); }, rifiuta, chiusa,
         "SELECT MAX(PAGAMENTO) FROM TB_DOCUMENTI", "", "Bonifico"},
        {"scheda contabile chiusa",
         [](DomandaNellUscire &d) -> QWidget * {
             auto *f = new TFRM_SCHEDA_003;
             // Opens the card made by schedaContabile(). Its NOTA starts empty, and the test
             // checks that before typing.
             f->APRI_SCHEDA_CONTABILE(d.schedaContabile(), false);
             return f;
         },
         [](QWidget *w) { digitaIn(figlioDi<QPlainTextEdit>(w, "E_NOTA"), s("sollecitare")); }, rifiuta,
         chiusa, "SELECT MAX(NOTA) FROM TB_SCHEDARIO", "", "sollecitare"},
        {"prima nota chiusa",
         [](DomandaNellUscire &d) -> QWidget * {
             auto *f = new TFRM_REGISTRAZIONE;
             // schedaPagata() marks the card PAGATO = 1 before the posting window reads it. The
             // fields below are set before the test shows the window.
             f->CODICE_SCHEDA_CONTABILE = d.schedaPagata();
             f->TABELLA_PROVENIENZA = s("TB_SCHEDARIO");
             f->CODICE_REGISTRAZIONE = -1;
             f->VERSO = 2;
             f->REGISTRAZIONE_PAGATA = true;
             f->IMPORTO_REGISTRAZIONE = 1220;
             f->DATA_REGISTRAZIONE = s("20250301");
             return f;
         },
         [](QWidget *w) { digitaIn(figlioDi<QLineEdit>(w, "E_N_ASSEGNO"), s("CH-1")); }, rifiuta, chiusa,
         "SELECT MAX(N_ASSEGNO) FROM TB_MOVIMENTI", "", "CH-1"},
        {"scadenze, altra riga",
         [](DomandaNellUscire &d) -> QWidget * {
             auto *f = new TFRM_SCHEDA_004;
             f->CODICE_SCHEDA_SCADENZE = d.schedaContabile();
             f->DAREAVERE_SCADENZE = 1;
             f->DITTA_SCADENZE = 1;
             // Loads the due dates before the window is shown, so the grid already has the rows
             // that the "altra riga" case moves between.
             f->CARICA_SCADENZE();
             return f;
         },
         [](QWidget *w) { digitaIn(figlioDi<QLineEdit>(w, "E_NOTA"), s("bonifico")); },
         [](QWidget *w) {
             auto *g = figlioDi<QTableView>(w, "DBGrid1");
             g->setCurrentIndex(g->model()->index(1, 0));
         },
         [](QWidget *w) { return figlioDi<QTableView>(w, "DBGrid1")->currentIndex().row() == 1; },
         "SELECT MAX(NOTA) FROM TB_SCADENZIARIO WHERE ORDINE = 1", "", "bonifico"},
        {"scadenze chiuse",
         [](DomandaNellUscire &d) -> QWidget * {
             auto *f = new TFRM_SCHEDA_004;
             f->CODICE_SCHEDA_SCADENZE = d.schedaContabile();
             f->DAREAVERE_SCADENZE = 1;
             f->DITTA_SCADENZE = 1;
             f->CARICA_SCADENZE();
             return f;
         },
         [](QWidget *w) { digitaIn(figlioDi<QLineEdit>(w, "E_NOTA"), s("bonifico")); }, rifiuta, chiusa,
         "SELECT MAX(NOTA) FROM TB_SCADENZIARIO WHERE ORDINE = 1", "", "bonifico"},
    };
    return lista;
}

TEST_P(DomandaNellUscire, CiOCheSiEDigitatoNonSiPerdeSenzaUnaDomanda)
{
    using S = Notifier::Salvataggio;
    // Each answer fixes the expected outcome. Sì stores and leaves, No leaves without storing, and
    // Annulla does neither.
    const struct {
        S risposta;
        const char *nome;
        bool salvata, lasciata;
    } risposte[] = {{S::Salva, "Sì", true, true},
                    {S::NonSalvare, "No", false, true},
                    {S::Annulla, "Annulla", false, false}};
    for (const Caso &c : casi())
        for (const auto &r : risposte) {
            SCOPED_TRACE(std::string(c.nome) + ": " + r.nome);
            // gtest has already run SetUp before the body and runs TearDown after it. Pairing
            // TearDown with SetUp here gives each case and answer a fresh database and fresh
            // globals.
            TearDown();
            SetUp();
            // The window is owned here and destroyed at the end of each iteration, after it is
            // hidden at 655.
            std::unique_ptr<QWidget> f(c.apri(*this));
            ASSERT_TRUE(f);
            f->show();
            // Waits until the window is really on screen before keys are sent and before it is
            // left.
            ASSERT_TRUE(QTest::qWaitForWindowExposed(f.get()));
            const QString prima = valore(s(c.lettura)).toString();
            // Confirms the fixture before anything is typed, so a wrong `prima` is reported here
            // instead of being blamed on the save.
            EXPECT_EQ(prima, s(c.prima));
            {
                // left untouched: no question
                messaggi->messages.clear();
                // A second, untouched window of the same case is left the same way. No question
                // may be asked for it, and it is destroyed at the end of the block.
                std::unique_ptr<QWidget> intatta(c.apri(*this));
                intatta->show();
                c.lascia(intatta.get());
                EXPECT_FALSE(messaggi->messages.contains(kSalvareModifiche))
                    << messaggi->messages.join(s("|")).toStdString();
            }
            c.digita(f.get());
            messaggi->messages.clear();
            // Queues the answer for the question. Any message shown while leaving is recorded in
            // messages.
            messaggi->saveAnswers = {r.risposta};
            c.lascia(f.get());
            // Exactly one question is expected. Zero means the text could be lost, and two means
            // the window asked twice.
            EXPECT_EQ(messaggi->messages.count(kSalvareModifiche), 1)
                << messaggi->messages.join(s("|")).toStdString();
            // After Sì the stored value must be `dopo`; after No or Annulla it must still be
            // `prima`.
            EXPECT_EQ(valore(s(c.lettura)).toString(), s(r.salvata ? c.dopo : c.prima))
                << messaggi->messages.join(s("|")).toStdString();
            EXPECT_EQ(c.lasciata(f.get()), r.lasciata);
            if (!r.lasciata) {
                // the text typed still there, to be saved
                const QString testo = s(c.dopo).mid(s(c.prima).size());
                bool presente = false;
                // Any line edit or plain-text edit ending with the typed part is accepted, since
                // the field is not named in Caso.
                for (const QLineEdit *e : f->findChildren<QLineEdit *>())
                    presente = presente || e->text().endsWith(testo);
                for (const QPlainTextEdit *e : f->findChildren<QPlainTextEdit *>())
                    presente = presente || e->toPlainText().endsWith(testo);
                EXPECT_TRUE(presente) << testo.toStdString();
                // asked again on leaving, and No leaves without storing
                messaggi->messages.clear();
                // After Annulla the window must still ask on the next leave. Answering No must
                // then leave it with nothing stored.
                messaggi->saveAnswers = {S::NonSalvare};
                c.lascia(f.get());
                EXPECT_EQ(messaggi->messages.count(kSalvareModifiche), 1);
                EXPECT_TRUE(c.lasciata(f.get()));
                EXPECT_EQ(valore(s(c.lettura)).toString(), s(c.prima));
            }
            // Hidden before the unique_ptr deletes it, so the next iteration starts with no window
            // of this case on screen.
            f->hide();
        }
}

// One instance of the suite per database backend that testdb reports. Each instance is named by
// BackendName, so every case and answer runs on every backend.
INSTANTIATE_TEST_SUITE_P(Backend, DomandaNellUscire, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace
