/*
 * Shows a title's situation in TFRM_SITUAZIONESCUOLA. On each requested show it builds the article
 * panel, recomputes the stock, and loads the reservation totals and rows, then fills whichever tab
 * is current. The first tab lists the adoptions: a double click changes an adoption's state, and
 * the buttons add adoptions through the school list in mode 2, delete one, or start the print
 * programs found for the family. Those actions reload only the adoptions grid; the stock and
 * reservation totals are recomputed on the next show. Delete on the reservations grid and clicks
 * on two labels reach their handlers through eventFilter.
 */
#include "schools/forms/title_adoptions.h"
#include "ui_title_adoptions.h"

#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/services/siblings.h"
#include "core/shell/info_panels.h"
#include "core/shell/main_window.h"
#include "core/ui/grid_model.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "reservations/engine.h"
#include "schools/forms/schools_form.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTableView>

namespace
{

void preparaGriglia(QTableView *g, QAbstractItemModel *modello)
{
    g->setModel(modello);
    griglia::solaLettura(g, {.unaRiga = true, .senzaNumeri = true, .ultimaEstesa = true});
}

// A count of copies in Italian form ("1,5"; whole numbers without decimals).
QString numero(double v)
{
    return mostraDecimale(v, 0, 3);
}

void colora(QFrame *forma, const QColor &colore)
{
    // Without auto-fill the Window colour in the palette would not be painted behind the frame.
    forma->setAutoFillBackground(true);
    QPalette p = forma->palette();
    p.setColor(QPalette::Window, colore);
    forma->setPalette(p);
}

} // namespace

TFRM_SITUAZIONESCUOLA::TFRM_SITUAZIONESCUOLA(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_SITUAZIONESCUOLA>())
{
    ui->setupUi(this);
    {
        using griglia::Tipo;
        using A = RIGA_ADOZIONE;
        m_grigliaAdozioni = new griglia::ModelloGriglia<A>(this);
        m_grigliaAdozioni->impostaColonne({
            {QStringLiteral("Scuola"), Tipo::Testo, [](const A &a) { return QVariant(a.SScuola()); }},
            {QStringLiteral("Classe"), Tipo::Testo, [](const A &a) { return QVariant(a.Sclasse()); }},
            {QStringLiteral("Stato"), Tipo::Testo, [](const A &a) { return QVariant(a.Sstato()); }},
        });
        preparaGriglia(ui->DBGrid2, m_grigliaAdozioni);
        using P = RIGA_PRENOTAZIONE_LIBRO;
        m_grigliaPrenotazioni = new griglia::ModelloGriglia<P>(this);
        m_grigliaPrenotazioni->impostaColonne({
            {QStringLiteral("Prentato"), Tipo::Data, [](const P &x) { return QVariant(x.DATA_PRENOT); }},
            {QStringLiteral("Consegnato"), Tipo::Data, [](const P &x) { return QVariant(x.DATA_CONSEGNA); }},
            {QStringLiteral("Nominativo"), Tipo::Testo, [](const P &x) { return QVariant(x.Nominativo); }},
            {QStringLiteral("Localita"), Tipo::Testo, [](const P &x) { return QVariant(x.Localita); }},
            {QStringLiteral("TEL"), Tipo::Testo, [](const P &x) { return QVariant(x.TEL); }},
            {QStringLiteral("Stato"), Tipo::Testo, [](const P &x) { return QVariant(x.Sstato); }},
            {QStringLiteral("(P)"), Tipo::Quantita, [](const P &x) { return QVariant(x.QTA); }},
        });
        preparaGriglia(ui->DBGrid1, m_grigliaPrenotazioni);
    }
    ui->DBGrid1->installEventFilter(this);
    ui->Label17->installEventFilter(this);
    ui->Label20->installEventFilter(this);

    // Both programs are looked up once; a button whose program is not found is hidden, and its
    // handler checks again.
    m_stampaAdozioni = PROGRAMMA_FRATELLO(QStringLiteral("ZUP_STAMPA_GENERALE.exe"));
    m_stampaPrenotazioni = PROGRAMMA_FRATELLO(QStringLiteral("ZUP_STAMPA_TREVANDOLA_004.exe"));
    ui->abcPicSpeedBtn3->setVisible(!m_stampaAdozioni.isEmpty());
    ui->PSB_PRENOTAZIONI->setVisible(!m_stampaPrenotazioni.isEmpty());

    const auto protetto = [this](void (TFRM_SITUAZIONESCUOLA::*slot)()) {
        return [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); };
    };
    connect(ui->DBGrid2, &QTableView::doubleClicked, this, protetto(&TFRM_SITUAZIONESCUOLA::DBGrid2DblClick));
    connect(ui->abcPicSpeedBtn1, &QPushButton::clicked, this,
            protetto(&TFRM_SITUAZIONESCUOLA::abcPicSpeedBtn1Click));
    connect(ui->abcPicSpeedBtn2, &QPushButton::clicked, this,
            protetto(&TFRM_SITUAZIONESCUOLA::abcPicSpeedBtn2Click));
    connect(ui->abcPicSpeedBtn3, &QPushButton::clicked, this,
            protetto(&TFRM_SITUAZIONESCUOLA::abcPicSpeedBtn3Click));
    connect(ui->PSB_PRENOTAZIONI, &QPushButton::clicked, this,
            protetto(&TFRM_SITUAZIONESCUOLA::PSB_PRENOTAZIONIClick));
    // Each tab is reloaded every time it becomes current.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int i) {
        if (ui->PageControl1->widget(i) == ui->TabSheet1)
            ESEGUI_PROTETTO([this] { TabSheet1Show(); });
        else
            ESEGUI_PROTETTO([this] { TabSheet2Show(); });
    });
}

TFRM_SITUAZIONESCUOLA::~TFRM_SITUAZIONESCUOLA() = default;

void TFRM_SITUAZIONESCUOLA::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Spontaneous shows from the window system do not reload anything.
    if (evento->spontaneous())
        return;
    ESEGUI_PROTETTO([this] {
        // The panel and title are built only for a real article, yet ARTICOLO.CODICE is set from
        // CODICE_ARTICOLO, even 0, before the recomputation.
        if (CODICE_ARTICOLO > 0) {
            CREA_PANNELLO_ARTICOLO(CODICE_ARTICOLO, ui->P_ARTICOLO, ARTICOLO);
            setWindowTitle(ARTICOLO.DESCRIZIONE);
        }
        ARTICOLO.CODICE = CODICE_ARTICOLO;
        m_giacenza = RICALCOLA_SITUAZIONE_LIBRO(archivio(), ARTICOLO, QTA_ARTICOLO);
        m_prenotazioni = CARICA_PRENOTAZIONI_LIBRO(archivio(), CODICE_ARTICOLO);
        mostraPrenotazioni();
    });
    if (ui->PageControl1->currentWidget() == ui->TabSheet1)
        ESEGUI_PROTETTO([this] { TabSheet1Show(); });
    else
        ESEGUI_PROTETTO([this] { TabSheet2Show(); });
}

void TFRM_SITUAZIONESCUOLA::mostraPrenotazioni()
{
    const PRENOTAZIONI_LIBRO &p = m_prenotazioni;
    ui->L_GIACENZA->setText(numero(m_giacenza));
    ui->L_ORDINATA->setText(numero(p.ordinata));
    ui->L_PRENOTATA->setText(numero(p.prenotata));
    ui->L_RITIRATA->setText(numero(p.ritirata));
    ui->L_DA_RITIRARE->setText(numero(p.daRitirare));
    ui->L_COMPLESSIVA->setText(numero(p.complessiva));
    ui->L_DA_COPERTINARE->setText(numero(p.daCopertinare));
    ui->L_IN_PAUSA->setText(numero(p.inPausa));
    const QString saldo = TESTO_SALDO(m_giacenza, p.daRitirare);
    ui->L_SALDO->setText(saldo);
    ui->L_SALDO->setVisible(!saldo.isEmpty());
    ui->SH_SALDO->setVisible(!saldo.isEmpty());
    // An empty balance text hides the label and the shape; "OK" paints the shape green, and any
    // other text paints it red.
    colora(ui->SH_SALDO, saldo == QLatin1String("OK") ? QColor(Qt::green) : QColor(Qt::red));

    // The grid is hidden when there are no rows; otherwise the first reservation becomes current.
    m_grigliaPrenotazioni->sincronizza(p.righe);
    QTableView *g = ui->DBGrid1;
    g->resizeColumnsToContents();
    g->setVisible(!p.righe.isEmpty());
    if (!p.righe.isEmpty())
        g->setCurrentIndex(m_grigliaPrenotazioni->index(0, 0));
}

void TFRM_SITUAZIONESCUOLA::TabSheet1Show()
{
    m_adozioni = CARICA_ADOZIONI_LIBRO(archivio(), CODICE_ARTICOLO);
    QTableView *g = ui->DBGrid2;
    // The current row is kept across the reload and clamped to the new list: row 4 with 3
    // adoptions becomes row 2, and no current row (-1) becomes 0.
    const int corrente = g->currentIndex().row();
    m_grigliaAdozioni->sincronizza(m_adozioni);
    g->resizeColumnsToContents();
    g->setVisible(!m_adozioni.isEmpty());
    if (!m_adozioni.isEmpty())
        g->setCurrentIndex(m_grigliaAdozioni->index(qBound(0, corrente, int(m_adozioni.size()) - 1), 0));
}

void TFRM_SITUAZIONESCUOLA::TabSheet2Show()
{
    double usato = 0;
    // The used copies are read only when GESTIONE_USATO is set, and their labels show only when
    // the quantity is above 0.
    if (GESTIONE_USATO)
        usato = QTA_USATO_DISPONIBILE(archivio(), CODICE_ARTICOLO);
    const bool mostra = usato > 0;
    ui->L_USATO->setText(numero(usato));
    for (QWidget *w : {static_cast<QWidget *>(ui->L_USATO_TESTO), static_cast<QWidget *>(ui->L_USATO),
                       static_cast<QWidget *>(ui->SH_USATO)})
        w->setVisible(mostra);
}

void TFRM_SITUAZIONESCUOLA::DBGrid2DblClick()
{
    const int r = ui->DBGrid2->currentIndex().row();
    if (r < 0 || r >= m_adozioni.size())
        return;
    // The row's CODSCUO and A go to CAMBIA_STATO_ADOZIONE, then the tab reloads to show the new
    // state.
    CAMBIA_STATO_ADOZIONE(archivio(), m_adozioni[r].CODSCUO, m_adozioni[r].A);
    TabSheet1Show();
}

void TFRM_SITUAZIONESCUOLA::abcPicSpeedBtn1Click()
{
    TFRM_SCUOLE scuole(this);
    scuole.CODICE_LIBRO = CODICE_ARTICOLO;
    // Mode 2 opens the school list for assigning this title to classes; after the modal run the
    // adoptions are loaded again.
    scuole.MODO = 2;
    scuole.exec();
    TabSheet1Show();
}

void TFRM_SITUAZIONESCUOLA::abcPicSpeedBtn2Click()
{
    const int r = ui->DBGrid2->currentIndex().row();
    // Without a current adoption, or if the user declines, nothing is deleted.
    if (r < 0 || r >= m_adozioni.size() ||
        !NOTIFICA().confirm(QStringLiteral("Vuoi eliminare l'adozione ? ")))
        return;
    ELIMINA_ADOZIONE(archivio(), m_adozioni[r].CODSCUO);
    TabSheet1Show();
}

void TFRM_SITUAZIONESCUOLA::abcPicSpeedBtn3Click()
{
    // Arguments: the main database and the article code.
    if (!m_stampaAdozioni.isEmpty())
        ExecANDWait(m_stampaAdozioni, {IMPOSTAZIONI.DB_Principale, QString::number(CODICE_ARTICOLO)});
}

void TFRM_SITUAZIONESCUOLA::PSB_PRENOTAZIONIClick()
{
    // Arguments: the main database, "2" and the article code.
    if (!m_stampaPrenotazioni.isEmpty())
        ExecANDWait(m_stampaPrenotazioni,
                    {IMPOSTAZIONI.DB_Principale, QStringLiteral("2"), QString::number(CODICE_ARTICOLO)});
}

void TFRM_SITUAZIONESCUOLA::ELIMINA_PRENOTAZIONE()
{
    const int r = ui->DBGrid1->currentIndex().row();
    if (r < 0 || r >= m_prenotazioni.righe.size() ||
        !NOTIFICA().confirm(QStringLiteral("Vuoi eliminare la PRENOTAZIONE ? ")))
        return;
    // The grid and the totals stay as they were shown.
    ELIMINA_PRENOTAZIONE_PRENOTATA(archivio(), m_prenotazioni.righe[r], CODICE_ARTICOLO);
}

void TFRM_SITUAZIONESCUOLA::Label17DblClick()
{
    // The quantity to order is worked out from the total and paused reservations, and the result
    // is written into Label17 itself.
    const double qta = CALCOLA_QTA_DA_ORDINARE(archivio(), ARTICOLO, m_prenotazioni.complessiva,
                                               m_prenotazioni.inPausa, 0, 0);
    ui->Label17->setText(numero(qta));
}

void TFRM_SITUAZIONESCUOLA::Label20Click()
{
    // Label20 shows the count that ASSEGNA_COPIE_ARRIVATE returns.
    ui->Label20->setText(numero(ASSEGNA_COPIE_ARRIVATE(archivio(), ARTICOLO)));
}

bool TFRM_SITUAZIONESCUOLA::eventFilter(QObject *oggetto, QEvent *evento)
{
    // Delete is taken on key release on the reservations grid and consumed there.
    if (oggetto == ui->DBGrid1 && evento->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Delete) {
        ESEGUI_PROTETTO([this] { ELIMINA_PRENOTAZIONE(); });
        return true;
    }
    if (oggetto == ui->Label17 && evento->type() == QEvent::MouseButtonDblClick) {
        ESEGUI_PROTETTO([this] { Label17DblClick(); });
        return true;
    }
    if (oggetto == ui->Label20 && evento->type() == QEvent::MouseButtonRelease) {
        ESEGUI_PROTETTO([this] { Label20Click(); });
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}
