/*
 * Lists the reserved copies that have arrived, grouped by customer, and prints them. "Stampa"
 * first recomputes the stock of the arrivals through RICALCOLA_GIACENZE_ARRIVI, showing its
 * progress text in Label1, then prints with m_nuovi true. The "Stampa complessiva consegne" menu
 * entry prints at once with m_nuovi false. Both go through stampa(), which builds a new report in
 * QR_CONSEGNE from RIGHE_STCONSEGNE (mode and order), prints it, and runs
 * SEGNA_STCONSEGNE_STAMPATE when the user confirms the question that follows.
 */
#include "reservations/forms/arrivals_print.h"

#include "core/base/busy_cursor.h"
#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/ui/print_letterhead.h"
#include "core/ui/protected_command.h"
#include "platform/db/database.h"
#include "platform/db/dataset.h"
#include "platform/report/listing.h"
#include "schools/class_description.h"
#include "ui_arrivals_print.h"

#include <QMenuBar>

using report::mm;

namespace
{

// Formats with 12 significant digits and no trailing zeros: 3.0 prints "3" and 2.5 prints "2.5".
QString numeroStampa(double n)
{
    return QString::number(n, 'g', 12);
}

} // namespace

TFRM_STCONSEGNE::TFRM_STCONSEGNE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_STCONSEGNE>())
{
    ui->setupUi(this);
    // The menu is added in code to the form's menu bar; its action runs through ESEGUI_PROTETTO,
    // as the button does.
    QMenu *utilita = ui->MainMenu1->addMenu(QStringLiteral("Utilità"));
    QAction *complessiva = utilita->addAction(QStringLiteral("Stampa complessiva consegne"));
    complessiva->setObjectName(QStringLiteral("Stampacomplessivaconsegne1"));
    connect(complessiva, &QAction::triggered, this,
            [this] { ESEGUI_PROTETTO([this] { Stampacomplessivaconsegne1Click(); }); });
    connect(ui->Button1, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { Button1Click(); }); });
}

TFRM_STCONSEGNE::~TFRM_STCONSEGNE() = default;

// RB_CODICE is tested before RB_SCUOLA; when neither is checked, the order is by surname and name.
ORDINE_STCONSEGNE TFRM_STCONSEGNE::ordine() const
{
    if (ui->RB_CODICE->isChecked())
        return ORDINE_STCONSEGNE::CodicePrenotazione;
    if (ui->RB_SCUOLA->isChecked())
        return ORDINE_STCONSEGNE::ScuolaCognomeNome;
    return ORDINE_STCONSEGNE::CognomeNome;
}

void TFRM_STCONSEGNE::Button1Click()
{
    {
        CursoreAttesa attesa;
        // The two counts are ignored. repaint() draws the label at once, because the recomputation
        // keeps control until it ends.
        RICALCOLA_GIACENZE_ARRIVI(archivio(), [this](int, int, const QString &testo) {
            ui->Label1->setText(testo);
            ui->Label1->repaint();
        });
    }
    // m_nuovi is the mode that RIGHE_STCONSEGNE receives in QR_CONSEGNE.
    m_nuovi = true;
    stampa();
}

void TFRM_STCONSEGNE::Stampacomplessivaconsegne1Click()
{
    m_nuovi = false;
    stampa();
}

void TFRM_STCONSEGNE::stampa()
{
    QR_CONSEGNE();
    SERVIZI().stampaReport(*m_report, false);
    // Outside any transaction: the marking runs on its own afterwards.
    if (NOTIFICA().confirm(QStringLiteral("Vuoi annullare questa stampa ?")))
        SEGNA_STCONSEGNE_STAMPATE(archivio());
}

report::Report &TFRM_STCONSEGNE::QR_CONSEGNE()
{
    // Every call replaces the report, so a reference returned by an earlier call no longer points
    // to a live object.
    m_report = std::make_unique<report::Report>();
    const ORDINE_STCONSEGNE o = ordine();
    // The rows are read once here, in the chosen mode and order. Every column and group reads from
    // this list.
    report::RowList<RIGA_STCONSEGNE> righe(RIGHE_STCONSEGNE(archivio(), m_nuovi, o));
    using report::Fit;

    report::Listing l;
    l.Title = QStringLiteral("Stampa consegne nuovi arrivi");
    l.FontSize = 8;
    l.Company = INTESTAZIONE_STAMPA("RAGSOC", {"S_TFX", "FISC_02", "P_PIVA"});
    // The school group exists only in school order. Because it is pushed before the customer
    // group, customers nest inside each school.
    if (o == ORDINE_STCONSEGNE::ScuolaCognomeNome)
        l.Groups.push_back(
            {.Key = righe.Field([](const auto &x) { return x.SCUOLA; }),
             .Header = {
                 {.Value = righe.Text([](const auto &x) { return x.SCUOLA; }), .Size = 11, .Bold = true}}});
    l.Groups.push_back({.Key = righe.Field([](const auto &x) { return x.CLIENTE; }),
                        .Header = {{.Value = righe.Text([](const auto &x) {
                                        return x.COD_PRENOTAZIONE + QStringLiteral("  ") + x.COGNOME +
                                               QLatin1Char(' ') + x.NOME + QStringLiteral("  Tel. ") + x.TEL;
                                    }),
                                    .Size = 10,
                                    .Bold = true},
                                   {.Value = righe.Text([](const auto &x) {
                                       // A query runs for every customer header printed, to fetch
                                       // that pupil's class description.
                                       db::Query q;
                                       QString testo;
                                       DESCRIVI_CLASSE_ALUNNO(q, x.CLIENTE, testo);
                                       return testo;
                                   })}},
                        .HeadingsInHeader = true});
    // Column headings are not repeated on each page; the customer group carries them in its header
    // instead (HeadingsInHeader).
    l.HeadingsEveryPage = false;
    // Quantity columns are right-aligned, sized to LONGEST_COUNT, and do not widen.
    const auto numero = [](const QString &titolo, std::function<QVariant()> valore) {
        return report::Column{.Heading = titolo,
                              .Value = std::move(valore),
                              .Longest = report::LONGEST_COUNT,
                              .Alignment = Qt::AlignRight,
                              .Fitting = Fit::Free,
                              .Grows = false};
    };
    l.Columns = {
        {.Heading = QStringLiteral("Codice"),
         .Value = righe.Field([](const auto &x) { return x.StCodice; }),
         .Longest = report::LONGEST_EAN,
         .Fitting = Fit::Wrap,
         .Grows = false},
        {.Heading = QStringLiteral("Titolo"),
         .Value = righe.Field([](const auto &x) { return x.Titolo; }),
         .Width = mm(55),
         .Fitting = Fit::Wrap},
        {.Heading = QStringLiteral("Casa Editrice"),
         .Value = righe.Field([](const auto &x) { return x.DEDITORE; }),
         .Width = mm(28)},
        {.Heading = QStringLiteral("Autore"),
         .Value = righe.Field([](const auto &x) { return x.LINEA; }),
         .Width = mm(25)},
        numero(QStringLiteral("Q.P."), righe.Field([](const auto &x) { return numeroStampa(x.QTA); })),
        numero(QStringLiteral("Q.tà(*)"),
               righe.Field([](const auto &x) { return numeroStampa(x.QTA_PRESENTE); })),
        {.Heading = QStringLiteral("Cop."),
         .Value = righe.Field([](const auto &x) {
             // Only the flag values 1 and 2 print "X"; every other value leaves the cell blank.
             return x.FLAG_COLIBRI == 1 || x.FLAG_COLIBRI == 2 ? QStringLiteral("X") : QString();
         }),
         .Alignment = Qt::AlignHCenter,
         .Fitting = Fit::Free,
         .Grows = false},
    };
    // The copies of the rows placed so far.
    auto totale = std::make_shared<double>(0);
    // Each placed row adds its QTA (the "Q.P." column), and the footer prints the sum. The shared
    // pointer lets both lambdas see the same total.
    l.RowPlaced = [righe, totale] { *totale += righe->QTA; };
    l.FooterNotes = {
        {.Value = [totale] { return QStringLiteral("Totale titoli arrivati : ") + numeroStampa(*totale); },
         .Size = 9,
         .Bold = true},
        {.Text =
             QStringLiteral("Nota : (*) Q.tà presente in magazzino dell'articolo [Q.P.] : Q.tà  prenotata "
                            "[Cop.] :Copertinare")}};
    l.Name = QStringLiteral("U_STCONSEGNE");
    // The total is reset whenever row 0 is fed again. Without the reset, a new pass over the rows
    // would add to the previous sum.
    l.Rows = [feed = righe.Feed(), totale](int riga) {
        if (riga == 0)
            *totale = 0;
        return feed(riga);
    };
    report::keepWholeText(l); // names and titles wrap, never cut
    report::compose(*m_report, l);
    return *m_report;
}
