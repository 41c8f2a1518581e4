/*
 * Shows where the reservations stand: a pie chart of copies per state, the booking and served
 * pupils, four amounts with their total, paused pupils and deposits, plus the general distribution
 * check. The constructor builds the chart inside DBChart1, shows the print buttons only when their
 * print program is found, and routes every button and Timer1 through ESEGUI_PROTETTO. On the first
 * show the figures are computed into m_figure: at once when MODO is not 1, or, in MODO 1, after
 * the window is painted, with each step reported through MOSTRA_STATO_ELABORAZIONE. In MODO 1,
 * Timer1Timer then runs the check and closes the dialog. fornitore() passes 0 in MODO 0 and
 * FORNITORE otherwise, so every archive call sees the same supplier filter.
 */
#include "reservations/forms/booking_situation_form.h"

#include "core/base/conversions.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/records/records.h"
#include "core/services/siblings.h"
#include "core/session/data_module.h"
#include "core/ui/button_glyphs.h"
#include "core/ui/progress_repaint.h"
#include "core/ui/protected_command.h"
#include "platform/db/database.h"
#include "reservations/general_check.h"
#include "reservations/records.h"
#include "ui_booking_situation_form.h"

#include <QApplication>
#include <QChart>
#include <QChartView>
#include <QLegend>
#include <QLegendMarker>
#include <QPieSeries>
#include <QPieSlice>
#include <QScopeGuard>
#include <QTimer>
#include <QVBoxLayout>
#include <algorithm>

namespace
{

QString importo(double valore)
{
    // When FORMATO_IMPORTI is empty the fixed mask "#,##0.00" is used, so amounts always get a
    // mask.
    return formattaConMaschera(FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI,
                               valore);
}

// Print programs looked up with PROGRAMMA_FRATELLO; each receives the button's state index as its
// only argument.
const QString kStampaTotali = QStringLiteral("ZUP_STAMPA_TREVANDOLA_001.exe");
const QString kStampaElenchi = QStringLiteral("ZUP_STAMPA_TREVANDOLA_004.exe");

} // namespace

TFRM_SITUAZIONEGENERALE::TFRM_SITUAZIONEGENERALE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_SITUAZIONEGENERALE>())
{
    ui->setupUi(this);
    // The chart has no Qt parent; the QChartView created below takes ownership of it.
    m_grafico = new QChart;
    m_serie = new QPieSeries(m_grafico);
    m_grafico->addSeries(m_serie);
    m_grafico->legend()->setAlignment(Qt::AlignBottom);
    QFont piccolo = m_grafico->legend()->font();
    // Legend text at 90% of the default size, e.g. 10 pt becomes 9 pt.
    piccolo.setPointSizeF(piccolo.pointSizeF() * 0.9);
    m_grafico->legend()->setFont(piccolo);
    m_grafico->setMargins(QMargins(4, 4, 4, 4));
    auto *vista = new QChartView(m_grafico, ui->DBChart1);
    vista->setObjectName(QStringLiteral("DBChart1_vista"));
    vista->setRenderHint(QPainter::Antialiasing);
    auto *l = new QVBoxLayout(ui->DBChart1);
    l->setContentsMargins(0, 0, 0, 0);
    l->addWidget(vista);

    // The position in these lists is the state index passed to stampa: SBT_03 prints totals for
    // state 2.
    const QList<QAbstractButton *> totali{ui->SBT_01, ui->SBT_02, ui->SBT_03, ui->SBT_04};
    const QList<QAbstractButton *> elenchi{ui->SB_01, ui->SB_02, ui->SB_03, ui->SB_04};
    const bool conTotali = !PROGRAMMA_FRATELLO(kStampaTotali).isEmpty();
    const bool conElenchi = !PROGRAMMA_FRATELLO(kStampaElenchi).isEmpty();
    // Assumes exactly four buttons in each list, matching the four entries above.
    for (int i = 0; i < 4; ++i) {
        if (Accesso_dati) {
            // Glyphs are set only when Accesso_dati exists; without it the buttons keep their
            // designer look.
            IMPOSTA_GLIFO_BOTTONE(Accesso_dati->PICCOLE_16x16, totali[i], 17);
            IMPOSTA_GLIFO_BOTTONE(Accesso_dati->PICCOLE_16x16, elenchi[i], 2);
        }
        // Offered only when the print program is there.
        totali[i]->setVisible(conTotali);
        elenchi[i]->setVisible(conElenchi);
        // i is captured by value, so each button keeps its own index after the loop ends.
        connect(totali[i], &QAbstractButton::clicked, this,
                [this, i] { ESEGUI_PROTETTO([this, i] { stampa(kStampaTotali, i); }); });
        connect(elenchi[i], &QAbstractButton::clicked, this,
                [this, i] { ESEGUI_PROTETTO([this, i] { stampa(kStampaElenchi, i); }); });
    }
    connect(ui->BACCHETTA_MAGICA, &QAbstractButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { BACCHETTA_MAGICAClick(); }); });
    // One second; Timer1Timer stops the timer first, so each start gives a single tick.
    Timer1.setInterval(1000);
    COLLEGA_TIMER_PROTETTO(&Timer1, this, &TFRM_SITUAZIONEGENERALE::Timer1Timer);

    // The opening checks run in the constructor, before the dialog is shown; a failure is handled
    // by ESEGUI_PROTETTO and construction still completes.
    ESEGUI_PROTETTO([] { CONTROLLI_APERTURA_SITUAZIONE(archivio()); });
}

TFRM_SITUAZIONEGENERALE::~TFRM_SITUAZIONEGENERALE() = default;

void TFRM_SITUAZIONEGENERALE::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // m_mostrata limits the figures to the first show; hiding and showing again does not recompute
    // them.
    if (m_mostrata)
        return;
    m_mostrata = true;
    if (MODO != 1) {
        ESEGUI_PROTETTO([this] { mostraFigure(); });
        return;
    }
    // MODO 1 replaces Panel1 with the progress bar PB at the top of the dialog; the cast assumes
    // the dialog's layout is a QVBoxLayout.
    ui->Panel1->hide();
    ui->PB->setParent(this);
    static_cast<QVBoxLayout *>(layout())->insertWidget(0, ui->PB);
    ui->PB->show();
    Timer1.start();
    // The figures once the window is on screen (over every title they take a while); the check
    // that follows names its own steps.
    QTimer::singleShot(0, this, [this] {
        ESEGUI_PROTETTO([this] {
            mostraFigure([this](const QString &passo) {
                MOSTRA_STATO_ELABORAZIONE(QStringLiteral("Calcolo situazione prenotazioni: ") + passo);
            });
        });
    });
}

void TFRM_SITUAZIONEGENERALE::mostraFigure(const std::function<void(const QString &)> &passo)
{
    // The result is kept in m_figure, which figure() exposes to callers after the dialog has
    // shown.
    m_figure = CALCOLA_FIGURE_SITUAZIONE(archivio(), fornitore(), passo);
    // At first display the chart takes its data from the computed figures; later refreshes reread
    // it through QUANTITA_PER_STATO.
    aggiornaGrafico(m_figure.QUANTITA);
    ui->Label2->setText(TESTO_PRENOTANTI(m_figure));
    const QList<QLabel *> importi{ui->L_IMPORTO_0, ui->L_IMPORTO_1, ui->L_IMPORTO_2, ui->L_IMPORTO_3};
    // Labels 0..3 show IMPORTI[0..3] in order.
    for (int i = 0; i < 4; ++i)
        importi[i]->setText(importo(m_figure.IMPORTI[i]));
    ui->L_TOTALE->setText(importo(m_figure.TOTALE));
    // L_PAUSA is written only when some pupils are paused; with zero it keeps its designer text.
    if (m_figure.IN_PAUSA > 0)
        ui->L_PAUSA->setText(QString::number(m_figure.IN_PAUSA));
    ui->L_ACCONTI->setText(importo(m_figure.ACCONTI));
    ui->L_ACCONTI_RESI->setText(importo(m_figure.ACCONTI_RESI));
    ui->L_TOTALE_ACCONTI->setText(importo(m_figure.TOTALE_ACCONTI));
}

void TFRM_SITUAZIONEGENERALE::aggiornaGrafico()
{
    // Rereads the per-state quantities from the archive, so the chart reflects changes made by the
    // check or the corrections.
    aggiornaGrafico(QUANTITA_PER_STATO(archivio(), fornitore()));
}

void TFRM_SITUAZIONEGENERALE::aggiornaGrafico(const QVector<QPair<int, double>> &quantita)
{
    // Removes every previous slice before rebuilding, so repeated refreshes do not stack slices.
    m_serie->clear();
    for (const auto &[stato, qta] : quantita) {
        QPieSlice *fetta = m_serie->append(ETICHETTA_STATO_PRENOTAZIONE(stato), qta);
        fetta->setLabelVisible(true);
    }
    // Marks as percentages, the legend with the values.
    const auto fette = m_serie->slices();
    for (QPieSlice *fetta : fette)
        fetta->setLabel(QString::number(fetta->percentage() * 100, 'f', 0) + QLatin1Char('%'));
    const auto marcatori = m_grafico->legend()->markers(m_serie);
    // Markers are paired with quantita by position and bounded by both sizes; a state with 12
    // copies shows as its label, two spaces, then "12".
    for (int i = 0; i < marcatori.size() && i < quantita.size(); ++i)
        marcatori[i]->setLabel(ETICHETTA_STATO_PRENOTAZIONE(quantita[i].first) + QStringLiteral("  ") +
                               QString::number(quantita[i].second));
}

void TFRM_SITUAZIONEGENERALE::MOSTRA_STATO_ELABORAZIONE(const QString &testo)
{
    ui->Stato_lbl->setText(testo);
    // An empty text hides the label and its shadow Stato_sha.
    ui->Stato_lbl->setVisible(!testo.isEmpty());
    ui->Stato_sha->setVisible(!testo.isEmpty());
    ui->Stato_lbl->repaint();
    // Repaints immediately and handles pending events except user input, so the status shows
    // during long work while clicks and keys wait.
    QApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
}

void TFRM_SITUAZIONEGENERALE::BACCHETTA_MAGICAClick()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
    // The scope guard restores the cursor on every exit, including when BACCHETTA_MAGICA throws.
    const auto fine = qScopeGuard([] { QApplication::restoreOverrideCursor(); });
    OSSERVATORE_VERIFICA o;
    o.stato = [this](const QString &t) { MOSTRA_STATO_ELABORAZIONE(t); };
    o.etichetta = [this](int n, const QString &t) {
        // Steps 1, 3 and 4 write their own labels; any other number goes to Label5.
        QLabel *l = n == 1 ? ui->Label1 : n == 3 ? ui->Label3 : n == 4 ? ui->Label4 : ui->Label5;
        l->setText(t);
    };
    o.asterisco = [this](bool visibile) { ui->Label5->setVisible(visibile); };
    RidisegnoAvanzamento ridisegna;
    // ridisegna and the observer are locals, so the callbacks are valid only while
    // BACCHETTA_MAGICA runs.
    o.barra = [this, &ridisegna](int valore, int massimo) {
        // The maximum is at least 1 and the value is clamped to it: (5, 0) gives maximum 1 and
        // value 1.
        ui->PB->setMaximum(std::max(massimo, 1));
        ui->PB->setValue(std::min(valore, std::max(massimo, 1)));
        ridisegna(valore >= massimo);
    };
    o.grafico = [this] { aggiornaGrafico(); };
    BACCHETTA_MAGICA(archivio(), fornitore(), o);
}

void TFRM_SITUAZIONEGENERALE::abcPicSpeedBtn1Click()
{
    CORREGGI_GIACENZE_PRENOTAZIONI(archivio(), fornitore());
    // Only the chart is refreshed after the correction; the labels keep the figures from the first
    // show.
    aggiornaGrafico();
}

void TFRM_SITUAZIONEGENERALE::abcPicSpeedBtn2Click()
{
    SMISTA_ORDINI_SITUAZIONE(archivio());
    aggiornaGrafico();
}

void TFRM_SITUAZIONEGENERALE::Timer1Timer()
{
    // Stopped first so the check runs once even if it outlasts the interval.
    Timer1.stop();
    if (MODO != 1)
        return;
    ui->Panel1->hide();
    // The caller waits for the form: it closes even when the check stopped on an error.
    ESEGUI_PROTETTO([this] { BACCHETTA_MAGICAClick(); });
    accept();
}

void TFRM_SITUAZIONEGENERALE::stampa(const QString &programma, int stato)
{
    // The state index is sent as text, e.g. 2 becomes "2".
    ESEGUI_PROGRAMMA_FRATELLO(programma, {QString::number(stato)});
}
