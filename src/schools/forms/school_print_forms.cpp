/*
 * Builds the school print-outs as report listings and shows them in a preview or writes them to a
 * PDF file. Each subclass's descrizione reads its rows from the archive and returns one listing:
 * letterhead, headings, columns, groups and footer. prepara composes that listing into a new
 * report under the window's caption, then Preview or ExportPdf uses the report and releases it.
 * The helpers in the anonymous namespace give the listings the same column shapes and heading
 * style. A PDF path set once with IMPOSTA_FILE_PDF_STAMPE_SCUOLA turns every Preview into an
 * export to that file, and installation variants switch parts of three of the layouts.
 */
#include "schools/forms/school_print_forms.h"

#include "core/base/busy_cursor.h"
#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/ui/print_letterhead.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/report/format.h"
#include "schools/school_prints.h"

#include <QDate>
#include <algorithm>

using report::mm;

namespace
{

using report::Column;
using report::Fit;
using report::TextLine;

// The installation variants of this window, one row each.
enum class VarianteStampeScuola {
    SoloNomi,
    IntestazioneConLogo,
    AdozioniPerGruppo,
};

// The table is built on the first call and then shared. The descrizione methods only ask it,
// through attiva, whether a variant is on.
const installazione::Varianti<VarianteStampeScuola> &variantiStampeScuola()
{
    static const installazione::Varianti<VarianteStampeScuola> tabella{
        {VarianteStampeScuola::SoloNomi, {1045}},            // pupils' names only
        {VarianteStampeScuola::IntestazioneConLogo, {1041}}, // the letterhead with its logo
        {VarianteStampeScuola::AdozioniPerGruppo, {1014}},   // adoptions laid out by group
    };
    return tabella;
}

// The column's width comes from the sample text in longest rather than from a set width, with
// Grows off. Callers give the number format in maschera, and an empty one leaves the value as it
// is.
Column colonnaNumero(const QString &titolo, std::function<QVariant()> valore, const QString &longest,
                     const QString &maschera = QString())
{
    return Column{.Heading = titolo,
                  .Value = std::move(valore),
                  .Mask = maschera,
                  .Longest = longest,
                  .Alignment = Qt::AlignRight,
                  .Fitting = Fit::Free,
                  .Grows = false};
}

// A code column: as wide as a 13-digit code, a longer code wraps.
Column codiceScuola(const QString &titolo, std::function<QVariant()> valore)
{
    return Column{.Heading = titolo,
                  .Value = std::move(valore),
                  .Longest = report::LONGEST_EAN,
                  .Fitting = Fit::Wrap,
                  .Grows = false};
}

// An empty column that indents the others.
Column colonnaRientro(double larghezza)
{
    // With no Value and no Heading, the column prints nothing and only takes up its width. Callers
    // pass the width through mm().
    return Column{.Width = larghezza, .Grows = false};
}

// A heading line of the school, the class or the year.
TextLine rigaTestata(const QString &testo)
{
    return TextLine{.Text = testo, .Size = 10, .Bold = true};
}

// A group of the pupils' titles on one of their fields, headed by its value.
report::GroupLevel gruppoTitoli(const report::RowList<TITOLO_ALUNNO> &titoli, QString TITOLO_ALUNNO::*campo,
                                double margine)
{
    // The key and the header text read the same member through the pointer, so each header shows
    // the value its rows are grouped on, indented by margine.
    return {.Key = titoli.Field([campo](const auto &t) { return t.*campo; }),
            .Header = {{.Value = titoli.Text([campo](const auto &t) { return t.*campo; }),
                        .Bold = true,
                        .Indent = margine}}};
}

// The class list's letterhead: the logo alone, or the shop's name and address with its web
// site and e-mail on one line beside the logo.
report::Letterhead intestazioneLista(bool soloLogo)
{
    // The logo-only letterhead asks for no name field and no lines, so only the logo is left. Its
    // size is given in plain units here, where the other branch uses mm().
    if (soloLogo) {
        report::Letterhead logo = INTESTAZIONE_STAMPA("", {}, true);
        logo.LogoWidth = 310;
        logo.LogoHeight = 120;
        return logo;
    }
    report::Letterhead carta = INTESTAZIONE_STAMPA("RAGSOC", {"FINDIRIZZO", "FISC_02", "S_TFX"}, true);
    // The web site and the e-mail are read as a second letterhead. Its name and lines are merged,
    // and empty entries are dropped before joining. If only the e-mail is set, the line holds the
    // e-mail alone with no stray "; ", and if both are empty no line is added.
    const report::Letterhead web = INTESTAZIONE_STAMPA("HTTP_SITO", {"EMAIL"});
    QStringList sito = QStringList{web.Name} + web.Lines;
    sito.removeAll(QString());
    if (!sito.isEmpty())
        carta.Lines << sito.join(QStringLiteral("; "));
    carta.LogoWidth = mm(60);
    carta.LogoHeight = mm(28);
    return carta;
}

// The copies and value of the adoptions placed so far, counted as each row is placed and
// printed at the foot of every page.
struct Progressivi {
    // Called by the listing as each row is placed, so it adds to the totals that the footer reads
    // later.
    std::function<void()> conta;
    std::vector<TextLine> piede;
};

Progressivi progressiviAdozioni(const report::RowList<ADOZIONE_GRUPPO> &righe)
{
    // The counters live on the heap so that the conta and piede lambdas, which are copied into the
    // listing, share them after this function returns. They start at zero each time descrizione
    // builds the listing.
    auto copie = std::make_shared<double>(0);
    auto valore = std::make_shared<double>(0);
    return {.conta =
                [righe, copie, valore] {
                    *copie += righe->T_ALUNNI;
                    *valore += righe->T_ALUNNI * righe->PREZZO;
                },
            .piede = {{.Value =
                           [copie, valore] {
                               // The text is formatted when each page foot is printed, so it shows
                               // the running totals so far. Example: after rows of 12 copies at
                               // 15.50 and 8 copies at 10.00, it shows 20 copies and a value of
                               // 266.00.
                               return QStringLiteral("Progressivo copie : %1   Progressivo valore : %2")
                                   .arg(report::formatNumber(*copie, QStringLiteral("#,##0")),
                                        report::formatNumber(*valore, QStringLiteral("#,##0.00")));
                           },
                       .Size = 8,
                       .Bold = true}}};
}

// A function-local static, so it exists before its first use. It stays empty, which means preview,
// until IMPOSTA_FILE_PDF_STAMPE_SCUOLA is called.
QString &filePdf()
{
    static QString file;
    return file;
}

} // namespace

void IMPOSTA_FILE_PDF_STAMPE_SCUOLA(const QString &file)
{
    // This holds for every print-out in this file until an empty path is set again.
    filePdf() = file;
}

TFRM_STAMPA_SCUOLA_BASE::~TFRM_STAMPA_SCUOLA_BASE() = default;

void TFRM_STAMPA_SCUOLA_BASE::prepara()
{
    // Each call replaces the previous report, so every preview or export reads the archive again.
    m_report = std::make_unique<report::Report>();
    report::Listing l = descrizione();
    // The caption is set after descrizione returns, so it overrides any title the listing set.
    l.Title = m_caption;
    report::keepWholeText(l); // names and titles wrap, never cut
    report::compose(*m_report, l);
}

void TFRM_STAMPA_SCUOLA_BASE::Preview()
{
    // With a PDF path set, nothing is shown. ExportPdf composes the report itself and releases it.
    if (!filePdf().isEmpty()) {
        ExportPdf(filePdf());
        return;
    }
    {
        CursoreAttesa attesa;
        prepara();
    }
    m_report->PreviewModal();
    m_report.reset(); // closing the preview frees the data
}

bool TFRM_STAMPA_SCUOLA_BASE::ExportPdf(const QString &file)
{
    // Composes, writes and releases the report in one call. The return value is only the result of
    // the report's own export.
    prepara();
    const bool ok = m_report->ExportPdf(file);
    m_report.reset();
    return ok;
}

// --- pupils of a class -----------------------------------------------------------------------

report::Listing TFRM_STAMPALUNNI::descrizione()
{
    const TESTA_CLASSE classe = CARICA_TESTA_CLASSE(archivio(), CODICE_CLASSE);
    report::RowList<ALUNNO_CLASSE> alunni(ALUNNI_CLASSE_STAMPA(archivio(), CODICE_CLASSE));
    // The barcode is on only when the setting is exactly "S". Any other value, including an empty
    // one, disables the barcode column and lets the names wrap rather than be shortened.
    const bool barcode = IMPOSTAZIONI.SCUO_BARCODE == QLatin1String("S");
    // These settings are copied into locals so that the [=] barcode lambda captures plain numbers.
    const int ditta = IMPOSTAZIONI.CODICEDITTA, zupcod = IMPOSTAZIONI.ZUPCOD;
    return {
        .Company = INTESTAZIONE_STAMPA("RAGSOC", {"FISC_02", "S_TFX", "P_PIVA"}),
        .Heading = {rigaTestata(classe.NOMINATIVO + QStringLiteral("  ") + classe.COD_MINISTERIALE),
                    rigaTestata(classe.rigaClasse()), rigaTestata(classe.rigaLuogo()),
                    rigaTestata(RIGA_ANNO_SCOLASTICO(classe.AGG_DATA))},
        .Columns =
            {
                {.Heading = QStringLiteral("Data prenotazione"),
                 .Value = alunni.Field(
                     [](const auto &a) { return a.DATA_PRENOT.toString(QStringLiteral("dd/MM/yyyy")); }),
                 .Longest = report::LONGEST_DATE,
                 .Fitting = Fit::Free,
                 .Grows = false},
                {.Heading = QStringLiteral("Nominativo"),
                 .Value = alunni.Field([](const auto &a) { return a.NOMINATIVO; }),
                 .Width = mm(60),
                 .Fitting = barcode ? Fit::Shorten : Fit::Wrap},
                {.Value = alunni.Field(
                     [=](const auto &a) { return CORPO_BARCODE_ALUNNO(ditta, zupcod, a.CLIENTE); }),
                 .Under = true,
                 .Barcode = true,
                 .BarcodeHeight = mm(10),
                 .Enabled = barcode},
                codiceScuola(QStringLiteral("Codice"), alunni.Field([](const auto &a) { return a.CODICE; })),
                {.Heading = QStringLiteral("Tel."),
                 .Value = alunni.Field([](const auto &a) { return a.TEL; }),
                 .Width = mm(30),
                 .Fitting = Fit::Wrap},
            },
        .RowGap = mm(1),
        .Name = QStringLiteral("U_STAMPALUNNI"),
        .Rows = alunni.Feed(),
    };
}

// --- pupils of a school with their titles ----------------------------------------------------

report::Listing TFRM_STAMPAALUNNI_02::descrizione()
{
    QList<TITOLO_ALUNNO> dati = ALUNNI_TITOLI_SCUOLA(archivio(), CODICE_SCUOLA);
    // std::unique removes only neighbouring duplicates, so this relies on a pupil's rows arriving
    // one after another. Example: rows for Rossi with T1, Rossi with T2 and Bianchi with T3 become
    // Rossi and Bianchi.
    const bool soloNomi = variantiStampeScuola().attiva(VarianteStampeScuola::SoloNomi);
    // Names only: a row a pupil, the name as the row (a pupil's heading over rows left unprinted
    // would be placed with the next printed row, and read that row's name).
    if (soloNomi)
        dati.erase(std::unique(dati.begin(), dati.end(),
                               [](const TITOLO_ALUNNO &a, const TITOLO_ALUNNO &b) {
                                   // Rows count as the same pupil when school, class and pupil
                                   // match. The title and the other fields are ignored.
                                   return a.SCUOLA == b.SCUOLA && a.CLASSE == b.CLASSE &&
                                          a.ALUNNO == b.ALUNNO;
                               }),
                   dati.end());
    report::RowList<TITOLO_ALUNNO> titoli(dati);
    // The default Gap of the listing is taken off the indent, so that the indent and the gap
    // together come to 10 mm. That is the same indent the pupil header has in the layout with
    // titles.
    const std::vector<Column> nomi{colonnaRientro(mm(10) - report::Listing().Gap),
                                   {.Value = titoli.Field([](const auto &t) { return t.ALUNNO; }),
                                    .Width = mm(60),
                                    .Fitting = Fit::Wrap,
                                    .Bold = true}};
    // The titles are indented 13 mm, which puts them just under the pupil header at 10 mm. Price
    // and ISBN have no headings because the headings are not repeated on every page.
    const std::vector<Column> titoliAlunni{
        colonnaRientro(mm(13)),
        {.Value = titoli.Field([](const auto &t) { return t.TITOLO; }),
         .Width = mm(75),
         .Fitting = Fit::Wrap},
        {.Value = titoli.Field([](const auto &t) { return t.MATERIA; }), .Width = mm(30)},
        colonnaNumero(QString(), titoli.Field([](const auto &t) { return t.PREZZO; }), report::LONGEST_AMOUNT,
                      QStringLiteral("#,##0.00")),
        codiceScuola(QString(), titoli.Field([](const auto &t) { return t.ISBN; })),
    };
    // The school header is at 0 mm and the class header at 5 mm. The pupil level is added only
    // when titles are printed, because in the names-only layout the name is the row itself.
    std::vector<report::GroupLevel> gruppi{gruppoTitoli(titoli, &TITOLO_ALUNNO::SCUOLA, 0),
                                           gruppoTitoli(titoli, &TITOLO_ALUNNO::CLASSE, mm(5))};
    if (!soloNomi)
        gruppi.push_back(gruppoTitoli(titoli, &TITOLO_ALUNNO::ALUNNO, mm(10)));
    return {
        .Company = INTESTAZIONE_STAMPA("RAGSOC", {"S_TFX", "FISC_02", "P_PIVA"}),
        .Columns = soloNomi ? nomi : titoliAlunni,
        .HeadingsEveryPage = false,
        .Groups = gruppi,
        .Name = QStringLiteral("U_STAMPAALUNNI_02"),
        .Rows = titoli.Feed(),
    };
}

// --- the adoption list of a class ------------------------------------------------------------

report::Listing TFRM_STLISTA::descrizione()
{
    const TESTA_CLASSE classe = CARICA_TESTA_CLASSE(archivio(), CODICE_CLASSE);
    report::RowList<RIGA_LISTA_STAMPA> lista(LISTA_CLASSE_STAMPA(archivio(), CODICE_CLASSE));
    // The ISBN column is shown unless the setting is exactly "N", so an empty setting still shows
    // it.
    const bool isbn = IMPOSTAZIONI.ISBN_INLISTA != QLatin1String("N");
    // With this variant, the letterhead is the logo alone and an extra heading line comes before
    // the school and class lines.
    const bool soloLogo = variantiStampeScuola().attiva(VarianteStampeScuola::IntestazioneConLogo);
    const TextLine scuola = rigaTestata(QStringLiteral("Scuola   ") + classe.rigaScuola());
    const TextLine riga = rigaTestata(QStringLiteral("Classe :   ") + classe.rigaClasse());
    // The lambda captures lista by value, so the listing can test the row it is placing. A value
    // of zero in A selects the bold rows.
    const auto adottato = [lista] { return lista->A == 0; }; // in bold
    return {
        .Company = intestazioneLista(soloLogo),
        .LetterheadOnFirstPageOnly = true,
        .Heading = soloLogo ? std::vector<TextLine>{{.Text = QStringLiteral("Testi scolastici nuovi e usati"),
                                                     .Size = 10},
                                                    scuola,
                                                    riga}
                            : std::vector<TextLine>{scuola, riga},
        .Columns =
            {
                {.Heading = QStringLiteral("Materia"),
                 .Value = lista.Field([](const auto &x) { return x.MATERIA; }),
                 .Width = mm(30),
                 .BoldWhen = adottato},
                {.Heading = QStringLiteral("TITOLO/AUTORE"),
                 .Value = lista.Field([](const auto &x) { return x.TITOLO; }),
                 .Width = mm(75),
                 .BoldWhen = adottato},
                {.Value = lista.Field([](const auto &x) { return x.AUTORE; }), .Under = true},
                {.Heading = QStringLiteral("Casa editrice"),
                 .Value = lista.Field([](const auto &x) { return x.MARCA; }),
                 .Width = mm(30),
                 .BoldWhen = adottato},
                {.Value = lista.Field([](const auto &x) { return x.notaAdozione(); }), .Under = true},
                {.Heading = QStringLiteral("Codice ISBN"),
                 .Value = lista.Field([](const auto &x) { return x.CODBAR; }),
                 .Longest = report::LONGEST_EAN,
                 .Fitting = Fit::Wrap,
                 .Grows = false,
                 .BoldWhen = adottato,
                 .Enabled = isbn},
            },
        .RowGap = mm(1),
        .FooterNotes = {{.Text =
                             QStringLiteral("I dati contenuti nella presente lista libri possono subire "
                                            "variazioni per motivi non dipendenti dalla Nostra volontà ."),
                         .Size = 7}},
        .FooterPage = false,
        .Rows = lista.Feed(),
    };
}

// --- adoptions of a school by supplier or publisher ----------------------------------------

report::Listing TFRM_STAMPA_ADOZIONI::descrizione()
{
    QList<ADOZIONE_GRUPPO> dati;
    // A database error is logged with its statement and reported to the user. The listing is then
    // still built over no rows, so an empty print-out appears instead of the error propagating.
    // Other exceptions are not caught here.
    try {
        dati = ADOZIONI_SCUOLA(archivio(), CODICE_SCUOLA, MODO, IMPOSTAZIONI.CODICEDITTA);
    } catch (const db::DbError &e) {
        SCRIVI_LOG_RIGHE({e.statement(), e.message()});
        NOTIFICA().error(e.message());
    }
    report::RowList<ADOZIONE_GRUPPO> righe(dati);
    // These are copied into locals so the column lambdas capture plain values and not this object.
    const bool valori = m_valori;
    const bool internoPrima = variantiStampeScuola().attiva(VarianteStampeScuola::AdozioniPerGruppo);
    const QString importo = QStringLiteral("#,##0.00");
    // The running totals are built every time but are wired into RowPlaced and the footer only for
    // the valued print.
    const Progressivi progressivi = progressiviAdozioni(righe);
    // The outer groups start a new page for modes 0 and 1 and run on for mode 2. In the valued
    // print they also print their totals.
    return {
        .FontSize = 8,
        .Heading = {rigaTestata(NOME_SCUOLA_STAMPA(archivio(), CODICE_SCUOLA))},
        .Columns =
            {
                codiceScuola(QStringLiteral("Codice"), righe.Field([valori, internoPrima](const auto &g) {
                    // The valued print builds its code with the variant flag, while the plain
                    // print shows the internal code as it is.
                    return valori ? CODICE_ADOZIONE_VALORIZZATA(g, internoPrima) : g.COD_INTERNO;
                })),
                {.Heading = QStringLiteral("Autore"),
                 .Value = righe.Field([](const auto &g) { return g.AUTORE; }),
                 .Width = mm(28)},
                {.Heading = QStringLiteral("Titolo"),
                 .Value = righe.Field([](const auto &g) { return g.TITOLO; }),
                 .Width = mm(55),
                 .Fitting = Fit::Wrap},
                {.Heading = QStringLiteral("Classi"),
                 .Value = righe.Field([](const auto &g) { return g.CLASSI; }),
                 .Width = mm(18),
                 .Fitting = Fit::Wrap},
                {.Heading = QStringLiteral("Tot. copie"),
                 .Value = righe.Field([](const auto &g) { return g.T_ALUNNI; }),
                 .Mask = QStringLiteral("#,##0"),
                 .Longest = report::LONGEST_COUNT,
                 .Alignment = Qt::AlignRight,
                 .Fitting = Fit::Free,
                 .Grows = false,
                 .Sum = valori},
                {.Heading = QStringLiteral("x Prezzo = Valore"),
                 .Value = righe.Field([importo](const auto &g) {
                     // Example: 12 copies at 15.50 print as "x 15.50 = 186.00". The column's sum
                     // adds the numeric Amount, not this text.
                     return QStringLiteral("x %1 = %2")
                         .arg(report::formatNumber(g.PREZZO, importo),
                              report::formatNumber(g.T_ALUNNI * g.PREZZO, importo));
                 }),
                 .Longest = QStringLiteral("x ") + report::LONGEST_AMOUNT + QStringLiteral(" = ") +
                            report::LONGEST_AMOUNT,
                 .Fitting = Fit::Free,
                 .Grows = false,
                 .Sum = true,
                 .Amount = righe.Number([](const auto &g) { return g.T_ALUNNI * g.PREZZO; }),
                 .SumMask = importo,
                 .Enabled = valori},
                {.Heading = QStringLiteral("ISBN"),
                 .Value = righe.Field([](const auto &g) { return QStringLiteral("978") + g.L_ISBN; }),
                 .Longest = report::LONGEST_EAN,
                 .Fitting = Fit::Wrap,
                 .Grows = false,
                 .Enabled = !valori},
            },
        .Groups = {{.Key = righe.Field([](const auto &g) { return g.GRUPPO; }),
                    .Header = {{.Value = righe.Text([](const auto &g) { return g.GRUPPO; }),
                                .Size = 9,
                                .Bold = true}},
                    .NewPage = MODO != 2,
                    .Totals = valori,
                    .TotalsCaption = QStringLiteral("Totali :")},
                   {.Key = righe.Field([](const auto &g) {
                        // The inner key joins the group and the course number with a
                        // unit-separator character, so group "A1" with course 2 cannot match group
                        // "A" with course 12, as joining them as plain text would. The header
                        // shows the CORSO text, not the number.
                        return QString(g.GRUPPO + QLatin1Char('\x1f') + QString::number(g.corso));
                    }),
                    .Header = {{.Value = righe.Text([](const auto &g) { return g.CORSO; }),
                                .Italic = true,
                                .Indent = mm(4)}}}},
        .RowPlaced = valori ? progressivi.conta : nullptr,
        .FooterNotes = valori ? progressivi.piede : std::vector<TextLine>{},
        .Name = valori ? QStringLiteral("U_STAMPA_ADOZIONI_VALORI") : QStringLiteral("U_STAMPA_ADOZIONI"),
        .Rows = righe.Feed(),
    };
}

// --- adoptions per class ---------------------------------------------------------------------

report::Listing TFRM_STAMPA_ADOZIONI_2::descrizione()
{
    // There are no column headings. Each class header carries the class and its pupil count, and
    // the same count also prints at the right of each row.
    report::RowList<ADOZIONE_CLASSE> righe(ADOZIONI_PER_CLASSE(archivio(), CODICE_SCUOLA));
    return {
        .Company = INTESTAZIONE_STAMPA("RAGSOC_COMPLETA", {"FINDIRIZZO_RIGA", "S_TFX", "E_MAIL", "P_PIVA"}),
        .Columns =
            {
                colonnaRientro(mm(3.5)),
                {.Value = righe.Field([](const auto &c) { return c.DESCRIZIONE; }),
                 .Width = mm(110),
                 .Fitting = Fit::Wrap},
                {.Value = righe.Field([](const auto &c) { return c.MARCA; }), .Width = mm(45)},
                colonnaNumero(QString(), righe.Field([](const auto &c) { return c.NUM_ALUNNI; }),
                              report::LONGEST_COUNT),
            },
        .HeadingsEveryPage = false,
        .Groups =
            {{.Key = righe.Field([](const auto &c) { return c.CLASSE; }),
              .Header = {{.Value = righe.Text([](const auto &c) {
                              // Both values are read from the row the group starts on. Example:
                              // class 3A with 24 pupils gives "Classe 3A   Alunni 24".
                              return QStringLiteral("Classe %1   Alunni %2").arg(c.CLASSE).arg(c.NUM_ALUNNI);
                          }),
                          .Bold = true}}}},
        .Name = QStringLiteral("U_STAMPA_ADOZIONI_2"),
        .Rows = righe.Feed(),
    };
}
