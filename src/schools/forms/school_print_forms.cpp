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
#include "platform/report/listing.h"
#include "schools/school_prints.h"

#include <QDate>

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

const installazione::Varianti<VarianteStampeScuola> &variantiStampeScuola()
{
    static const installazione::Varianti<VarianteStampeScuola> tabella{
        {VarianteStampeScuola::SoloNomi, {1045}},            // pupils' names only
        {VarianteStampeScuola::IntestazioneConLogo, {1041}}, // the letterhead with its logo
        {VarianteStampeScuola::AdozioniPerGruppo, {1014}},   // adoptions laid out by group
    };
    return tabella;
}

Column numero(const QString &titolo, std::function<QVariant()> valore, const QString &longest)
{
    return Column{.Heading = titolo,
                  .Value = std::move(valore),
                  .Longest = longest,
                  .Alignment = Qt::AlignRight,
                  .Fitting = Fit::Free,
                  .Grows = false};
}

// An empty column that indents the others.
Column rientro(double larghezza)
{
    return Column{.Width = larghezza, .Grows = false};
}

} // namespace

namespace
{
QString &filePdf()
{
    static QString file;
    return file;
}
} // namespace

void IMPOSTA_FILE_PDF_STAMPE_SCUOLA(const QString &file)
{
    filePdf() = file;
}

TFRM_STAMPA_SCUOLA_BASE::~TFRM_STAMPA_SCUOLA_BASE() = default;

void TFRM_STAMPA_SCUOLA_BASE::Preview()
{
    if (!filePdf().isEmpty()) {
        ExportPdf(filePdf());
        return;
    }
    m_report = std::make_unique<report::Report>();
    m_report->Title = m_caption;
    {
        CursoreAttesa attesa;
        prepara(*m_report);
    }
    m_report->PreviewModal();
    m_report.reset(); // closing the preview frees the data
}

bool TFRM_STAMPA_SCUOLA_BASE::ExportPdf(const QString &file)
{
    m_report = std::make_unique<report::Report>();
    m_report->Title = m_caption;
    prepara(*m_report);
    const bool ok = m_report->ExportPdf(file);
    m_report.reset();
    return ok;
}

// --- pupils of a class -----------------------------------------------------------------------

void TFRM_STAMPALUNNI::prepara(report::Report &r)
{
    const TESTA_CLASSE classe = CARICA_TESTA_CLASSE(archivio(), CODICE_CLASSE);
    report::RowList<ALUNNO_CLASSE> alunni(ALUNNI_CLASSE_STAMPA(archivio(), CODICE_CLASSE));
    const bool barcode = IMPOSTAZIONI.SCUO_BARCODE == QLatin1String("S");
    const int ditta = IMPOSTAZIONI.CODICEDITTA, zupcod = IMPOSTAZIONI.ZUPCOD;

    report::Listing l;
    l.Title = Caption();
    l.Company = INTESTAZIONE_STAMPA("RAGSOC", {"FISC_02", "S_TFX", "P_PIVA"});
    for (const QString &riga :
         {classe.NOMINATIVO + QStringLiteral("  ") + classe.COD_MINISTERIALE, classe.rigaClasse(),
          classe.rigaLuogo(), RIGA_ANNO_SCOLASTICO(classe.AGG_DATA)})
        l.Heading.push_back({.Text = riga, .Size = 10, .Bold = true});
    l.Columns = {
        {.Heading = QStringLiteral("Data prenotazione"),
         .Value =
             alunni.Field([](const auto &a) { return a.DATA_PRENOT.toString(QStringLiteral("dd/MM/yyyy")); }),
         .Longest = report::LONGEST_DATE,
         .Fitting = Fit::Free,
         .Grows = false},
        {.Heading = QStringLiteral("Nominativo"),
         .Value = alunni.Field([](const auto &a) { return a.NOMINATIVO; }),
         .Width = mm(60),
         .Fitting = barcode ? Fit::Shorten : Fit::Wrap},
        {.Value = alunni.Field([=](const auto &a) { return CORPO_BARCODE_ALUNNO(ditta, zupcod, a.CLIENTE); }),
         .Under = true,
         .Barcode = true,
         .BarcodeHeight = mm(10),
         .Enabled = barcode},
        {.Heading = QStringLiteral("Codice"),
         .Value = alunni.Field([](const auto &a) { return a.CODICE; }),
         .Longest = report::LONGEST_EAN,
         .Fitting = Fit::Wrap,
         .Grows = false},
        {.Heading = QStringLiteral("Tel."),
         .Value = alunni.Field([](const auto &a) { return a.TEL; }),
         .Width = mm(30),
         .Fitting = Fit::Wrap},
    };
    l.RowGap = mm(1);
    l.Name = QStringLiteral("U_STAMPALUNNI");
    l.Rows = alunni.Feed();
    report::keepWholeText(l); // names and titles wrap, never cut
    report::compose(r, l);
}

// --- pupils of a school with their titles ----------------------------------------------------

void TFRM_STAMPAALUNNI_02::prepara(report::Report &r)
{
    report::RowList<TITOLO_ALUNNO> titoli(ALUNNI_TITOLI_SCUOLA(archivio(), CODICE_SCUOLA));
    const bool soloNomi = variantiStampeScuola().attiva(VarianteStampeScuola::SoloNomi);

    report::Listing l;
    l.Title = Caption();
    l.Company = INTESTAZIONE_STAMPA("RAGSOC", {"S_TFX", "FISC_02", "P_PIVA"});
    const auto gruppo = [&](QString TITOLO_ALUNNO::*campo, double rientro) {
        l.Groups.push_back({.Key = titoli.Field([campo](const auto &t) { return t.*campo; }),
                            .Header = {{.Value = titoli.Text([campo](const auto &t) { return t.*campo; }),
                                        .Bold = true,
                                        .Indent = rientro}}});
    };
    gruppo(&TITOLO_ALUNNO::SCUOLA, 0);
    gruppo(&TITOLO_ALUNNO::CLASSE, mm(5));
    gruppo(&TITOLO_ALUNNO::ALUNNO, mm(10));
    l.HeadingsEveryPage = false;
    l.Columns = {
        rientro(mm(13)),
        {.Value = titoli.Field([](const auto &t) { return t.TITOLO; }),
         .Width = mm(75),
         .Fitting = Fit::Wrap},
        {.Value = titoli.Field([](const auto &t) { return t.MATERIA; }), .Width = mm(30)},
        numero(QString(), titoli.Field([](const auto &t) { return t.PREZZO; }), report::LONGEST_AMOUNT),
        {.Value = titoli.Field([](const auto &t) { return t.ISBN; }),
         .Longest = report::LONGEST_EAN,
         .Fitting = Fit::Wrap,
         .Grows = false},
    };
    l.Columns[3].Mask = QStringLiteral("#,##0.00");
    l.PrintRow = [soloNomi] { return !soloNomi; };
    l.Name = QStringLiteral("U_STAMPAALUNNI_02");
    l.Rows = titoli.Feed();
    report::keepWholeText(l); // names and titles wrap, never cut
    report::compose(r, l);
}

// --- the adoption list of a class ------------------------------------------------------------

void TFRM_STLISTA::prepara(report::Report &r)
{
    const TESTA_CLASSE classe = CARICA_TESTA_CLASSE(archivio(), CODICE_CLASSE);
    report::RowList<RIGA_LISTA_STAMPA> lista(LISTA_CLASSE_STAMPA(archivio(), CODICE_CLASSE));
    const bool isbn = IMPOSTAZIONI.ISBN_INLISTA != QLatin1String("N");

    report::Listing l;
    l.Title = Caption();
    l.LetterheadOnFirstPageOnly = true;
    if (variantiStampeScuola().attiva(VarianteStampeScuola::IntestazioneConLogo)) {
        l.Company = INTESTAZIONE_STAMPA("", {}, true);
        l.Company.LogoWidth = 310;
        l.Company.LogoHeight = 120;
        l.Heading.push_back({.Text = QStringLiteral("Testi scolastici nuovi e usati"), .Size = 10});
    } else {
        l.Company = INTESTAZIONE_STAMPA("RAGSOC", {"FINDIRIZZO", "FISC_02", "S_TFX"}, true);
        const report::Letterhead web = INTESTAZIONE_STAMPA("HTTP_SITO", {"EMAIL"});
        QStringList sito;
        for (const QString &t : QStringList{web.Name} + web.Lines)
            if (!t.isEmpty())
                sito << t;
        if (!sito.isEmpty())
            l.Company.Lines << sito.join(QStringLiteral("; "));
        l.Company.LogoWidth = mm(60);
        l.Company.LogoHeight = mm(28);
    }
    const QString scuola =
        QStringList{classe.TIPO, classe.NOMINATIVO, classe.INDIRIZZO, classe.N_CIV, classe.PROVINCIA}
            .join(QLatin1Char(' '))
            .simplified();
    l.Heading.push_back({.Text = QStringLiteral("Scuola   ") + scuola, .Size = 10, .Bold = true});
    l.Heading.push_back(
        {.Text = QStringLiteral("Classe :   ") + classe.rigaClasse(), .Size = 10, .Bold = true});
    const auto grassetto = [lista] { return lista->A == 0; };
    l.Columns = {
        {.Heading = QStringLiteral("Materia"),
         .Value = lista.Field([](const auto &x) { return x.MATERIA; }),
         .Width = mm(30),
         .BoldWhen = grassetto},
        {.Heading = QStringLiteral("TITOLO/AUTORE"),
         .Value = lista.Field([](const auto &x) { return x.TITOLO; }),
         .Width = mm(75),
         .BoldWhen = grassetto},
        {.Value = lista.Field([](const auto &x) { return x.AUTORE; }), .Under = true},
        {.Heading = QStringLiteral("Casa editrice"),
         .Value = lista.Field([](const auto &x) { return x.MARCA; }),
         .Width = mm(30),
         .BoldWhen = grassetto},
        {.Value = lista.Field([](const auto &x) {
             return x.A == 1   ? QStringLiteral("Posseduto")
                    : x.A == 2 ? QStringLiteral("Facoltativo")
                               : QString();
         }),
         .Under = true},
        {.Heading = QStringLiteral("Codice ISBN"),
         .Value = lista.Field([](const auto &x) { return x.CODBAR; }),
         .Longest = report::LONGEST_EAN,
         .Fitting = Fit::Wrap,
         .Grows = false,
         .BoldWhen = grassetto,
         .Enabled = isbn},
    };
    l.RowGap = mm(1);
    l.FooterNotes = {{.Text = QStringLiteral("I dati contenuti nella presente lista libri possono subire "
                                             "variazioni per motivi non dipendenti dalla Nostra volontà ."),
                      .Size = 7}};
    l.FooterPage = false;
    l.Rows = lista.Feed();
    report::keepWholeText(l); // names and titles wrap, never cut
    report::compose(r, l);
}

// --- adoptions of a school by supplier or publisher ----------------------------------------

void TFRM_STAMPA_ADOZIONI::prepara(report::Report &r)
{
    QList<ADOZIONE_GRUPPO> dati;
    try {
        dati = ADOZIONI_SCUOLA(archivio(), CODICE_SCUOLA, MODO, IMPOSTAZIONI.CODICEDITTA);
    } catch (const db::DbError &e) {
        SCRIVI_LOG_RIGHE({e.statement(), e.message()});
        NOTIFICA().error(e.message());
    }
    report::RowList<ADOZIONE_GRUPPO> righe(dati);
    const bool valori = m_valori;
    const bool variante1014 = variantiStampeScuola().attiva(VarianteStampeScuola::AdozioniPerGruppo);
    const QString importo = QStringLiteral("#,##0.00");

    report::Listing l;
    l.Title = Caption();
    l.FontSize = 8;
    l.Heading = {{.Text = NOME_SCUOLA_STAMPA(archivio(), CODICE_SCUOLA), .Size = 10, .Bold = true}};
    const auto codice = [valori, variante1014](const ADOZIONE_GRUPPO &g) {
        if (!valori)
            return g.COD_INTERNO;
        const QString isbn = g.L_ISBN.isEmpty() ? QString() : QStringLiteral("978") + g.L_ISBN;
        const QStringList ordine = variante1014 ? QStringList{g.COD_INTERNO, isbn, g.L_CODVESP}
                                                : QStringList{isbn, g.L_CODVESP, g.COD_INTERNO};
        for (const QString &c : ordine)
            if (!c.isEmpty())
                return c;
        return QString();
    };
    l.Columns = {
        {.Heading = QStringLiteral("Codice"),
         .Value = righe.Field(codice),
         .Longest = report::LONGEST_EAN,
         .Fitting = Fit::Wrap,
         .Grows = false},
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
        numero(QStringLiteral("Tot. copie"), righe.Field([](const auto &g) { return g.T_ALUNNI; }),
               report::LONGEST_COUNT),
        valori ? Column{.Heading = QStringLiteral("x Prezzo = Valore"),
                        .Value = righe.Field([importo](const auto &g) {
                            return QStringLiteral("x %1 = %2")
                                .arg(report::formatNumber(g.PREZZO, importo),
                                     report::formatNumber(g.T_ALUNNI * g.PREZZO, importo));
                        }),
                        .Longest = QStringLiteral("x ") + report::LONGEST_AMOUNT + QStringLiteral(" = ") +
                                   report::LONGEST_AMOUNT,
                        .Fitting = Fit::Free,
                        .Grows = false}
               : Column{.Heading = QStringLiteral("ISBN"),
                        .Value = righe.Field([](const auto &g) { return QStringLiteral("978") + g.L_ISBN; }),
                        .Longest = report::LONGEST_EAN,
                        .Fitting = Fit::Wrap,
                        .Grows = false},
    };
    l.Columns[4].Mask = QStringLiteral("#,##0");
    if (valori) {
        l.Columns[4].Sum = true;
        l.Columns[5].Sum = true;
        l.Columns[5].Amount = righe.Number([](const auto &g) { return g.T_ALUNNI * g.PREZZO; });
        l.Columns[5].SumMask = importo;
    }
    l.Groups = {
        {.Key = righe.Field([](const auto &g) { return g.GRUPPO; }),
         .Header = {{.Value = righe.Text([](const auto &g) { return g.GRUPPO; }), .Size = 9, .Bold = true}},
         .NewPage = MODO != 2,
         .Totals = valori,
         .TotalsCaption = QStringLiteral("Totali :")},
        {.Key = righe.Field([](const auto &g) {
             return QString(g.GRUPPO + QLatin1Char('\x1f') + QString::number(g.corso));
         }),
         .Header = {
             {.Value = righe.Text([](const auto &g) { return g.CORSO; }), .Italic = true, .Indent = mm(4)}}}};
    if (valori) {
        // The copies and value of the rows placed so far.
        auto copie = std::make_shared<double>(0);
        auto valore = std::make_shared<double>(0);
        l.RowPlaced = [righe, copie, valore] {
            *copie += righe->T_ALUNNI;
            *valore += righe->T_ALUNNI * righe->PREZZO;
        };
        l.FooterNotes = {{.Value =
                              [copie, valore] {
                                  return QStringLiteral("Progressivo copie : %1   Progressivo valore : %2")
                                      .arg(report::formatNumber(*copie, QStringLiteral("#,##0")),
                                           report::formatNumber(*valore, QStringLiteral("#,##0.00")));
                              },
                          .Size = 8,
                          .Bold = true}};
    }
    l.Name = valori ? QStringLiteral("U_STAMPA_ADOZIONI_VALORI") : QStringLiteral("U_STAMPA_ADOZIONI");
    l.Rows = righe.Feed();
    report::keepWholeText(l); // names and titles wrap, never cut
    report::compose(r, l);
}

// --- adoptions per class ---------------------------------------------------------------------

void TFRM_STAMPA_ADOZIONI_2::prepara(report::Report &r)
{
    report::RowList<ADOZIONE_CLASSE> righe(ADOZIONI_PER_CLASSE(archivio(), CODICE_SCUOLA));

    report::Listing l;
    l.Title = Caption();
    l.Company = INTESTAZIONE_STAMPA("RAGSOC_COMPLETA", {"FINDIRIZZO_RIGA", "S_TFX", "E_MAIL", "P_PIVA"});
    l.Groups = {
        {.Key = righe.Field([](const auto &c) { return c.CLASSE; }),
         .Header = {{.Value = righe.Text([](const auto &c) {
                         return QStringLiteral("Classe %1   Alunni %2").arg(c.CLASSE).arg(c.NUM_ALUNNI);
                     }),
                     .Bold = true}}}};
    l.HeadingsEveryPage = false;
    l.Columns = {
        rientro(mm(3.5)),
        {.Value = righe.Field([](const auto &c) { return c.DESCRIZIONE; }),
         .Width = mm(110),
         .Fitting = Fit::Wrap},
        {.Value = righe.Field([](const auto &c) { return c.MARCA; }), .Width = mm(45)},
        numero(QString(), righe.Field([](const auto &c) { return c.NUM_ALUNNI; }), report::LONGEST_COUNT),
    };
    l.Name = QStringLiteral("U_STAMPA_ADOZIONI_2");
    l.Rows = righe.Feed();
    report::keepWholeText(l); // names and titles wrap, never cut
    report::compose(r, l);
}
