#include "reservations/forms/goods_receipt_form.h"

#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/data/archive.h"
#include "core/ui/protected_command.h"
#include "platform/db/database.h"
#include "reservations/variants.h"
#include "schools/forms/school_windows.h"
#include "ui_goods_receipt_form.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QTableWidget>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace
{

QString numero(double n)
{
    return mostraDecimale(n, n == std::trunc(n) ? 0 : 2);
}

// Grid laid out with its headers and widths (0 = hidden), one header row, no rows yet.
void prepara(QTableWidget *g, const QStringList &intestazioni, const QList<int> &larghezze)
{
    g->setFont(QFont(QStringLiteral("Arial Narrow")));
    g->setColumnCount(int(intestazioni.size()));
    g->setHorizontalHeaderLabels(intestazioni);
    // A narrow column still shows its whole heading ("Q.ar" at this system's font).
    for (int c = 0; c < larghezze.size(); ++c) {
        g->setColumnWidth(c, std::max(larghezze[c], g->horizontalHeader()->sectionSizeHint(c)));
        g->setColumnHidden(c, larghezze[c] == 0);
    }
    g->verticalHeader()->hide();
    g->setEditTriggers(QAbstractItemView::NoEditTriggers);
    g->setSelectionBehavior(QAbstractItemView::SelectRows);
    g->setRowCount(0);
}

void riga(QTableWidget *g, int r, const QStringList &celle)
{
    for (int c = 0; c < celle.size(); ++c)
        g->setItem(r, c, new QTableWidgetItem(celle[c]));
}

QWidget *finestraStrumenti(QWidget *padre, const QString &titolo, QTableWidget *&griglia, const QString &nome)
{
    auto *w = new QWidget(padre, Qt::Tool);
    w->setWindowTitle(titolo);
    w->setObjectName(nome);
    auto *l = new QVBoxLayout(w);
    griglia = new QTableWidget(w);
    l->addWidget(griglia);
    w->resize(420, 260);
    return w;
}

} // namespace

void APRI_SITUAZIONE_TITOLO(int codiceArticolo)
{
    ESEGUI_COMANDO(ComandiScuole::SITUAZIONE_LIBRO, nullptr, codiceArticolo, 0.0);
}

TFRM_CB_EVASIORINI::TFRM_CB_EVASIORINI(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_CB_EVASIORINI>()), m_evasione(archivio())
{
    ui->setupUi(this);
    prepara(ui->SG_ELENCO,
            {QString(), QStringLiteral("data"), QStringLiteral("Cliente"), QStringLiteral("Libro"),
             QStringLiteral("Q.co"), QStringLiteral("Q.ar"), QString(), QStringLiteral("Ordine"), QString(),
             QString(), QStringLiteral("Distributore"), QStringLiteral("Q.or")},
            {0, 75, 150, 150, 22, 22, 0, 130, 0, 0, 130, 22});
    m_finestraRiepilogo = finestraStrumenti(this, QStringLiteral("Riepilogo del carico per titolo"),
                                            m_riepilogo, QStringLiteral("TW_RIEPILOGO"));
    m_riepilogo->setObjectName(QStringLiteral("SG_Riepilogo"));
    prepara(m_riepilogo,
            {QString(), QStringLiteral("Libro"), QStringLiteral("Q.ar"), QStringLiteral("Q.or"), QString(),
             QStringLiteral("Distributore")},
            {0, 150, 20, 20, 0, 130});
    m_finestraOrdini = finestraStrumenti(this, QStringLiteral("Riepilogo degli ordini in evasione"), m_ordini,
                                         QStringLiteral("TW_ORDINI"));
    m_ordini->setObjectName(QStringLiteral("SG_Ordini"));
    prepara(m_ordini,
            {QString(), QStringLiteral("Ordine"), QStringLiteral("Distributore"), QStringLiteral("Q.ar"),
             QStringLiteral("Q.or"), QString()},
            {0, 150, 130, 20, 20, 0});
    ui->CB_SMARCAORDINE->setChecked(!variantePrenotazioni().ordiniApertiDopoCarico);

    const auto protetto = [this](void (TFRM_CB_EVASIORINI::*slot)()) {
        return [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); };
    };
    connect(ui->N_COPIE, &QLineEdit::returnPressed, this, [this] { ui->E_CB->setFocus(); });
    connect(ui->E_CB, &QLineEdit::returnPressed, this, protetto(&TFRM_CB_EVASIORINI::CercaClick));
    connect(ui->E_ISBN, &QLineEdit::returnPressed, this, protetto(&TFRM_CB_EVASIORINI::CercaClick));
    connect(ui->Cerca, &QPushButton::clicked, this, protetto(&TFRM_CB_EVASIORINI::CercaClick));
    connect(ui->abcPicSpeedBtn1, &QPushButton::clicked, this,
            protetto(&TFRM_CB_EVASIORINI::abcPicSpeedBtn1Click));
    connect(ui->abcPicSpeedBtn2, &QPushButton::clicked, this,
            protetto(&TFRM_CB_EVASIORINI::abcPicSpeedBtn2Click));
    connect(ui->SG_ELENCO, &QTableWidget::cellDoubleClicked, this, [this](int riga, int) {
        ui->SG_ELENCO->setCurrentCell(riga, 1);
        ESEGUI_PROTETTO([this] { SG_ELENCODblClick(); });
    });
}

TFRM_CB_EVASIORINI::~TFRM_CB_EVASIORINI() = default;

void TFRM_CB_EVASIORINI::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Beside the form once it has its place on the screen.
    QTimer::singleShot(0, this, [this] {
        const QRect r = frameGeometry();
        m_finestraRiepilogo->show();
        m_finestraOrdini->show();
        m_finestraRiepilogo->move(r.right() + 8, r.top());
        m_finestraOrdini->move(r.right() + 8, r.top() + m_finestraRiepilogo->frameGeometry().height() + 8);
        activateWindow();
        ui->N_COPIE->setFocus();
    });
    ui->N_COPIE->setFocus();
}

void TFRM_CB_EVASIORINI::hideEvent(QHideEvent *evento)
{
    m_finestraRiepilogo->hide();
    m_finestraOrdini->hide();
    QDialog::hideEvent(evento);
}

void TFRM_CB_EVASIORINI::CercaClick()
{
    const QString ean = ui->E_CB->text().trimmed();
    if (ean.isEmpty()) {
        ui->N_COPIE->setFocus();
        return;
    }
    bool ok = false;
    const double copie = ui->N_COPIE->text().trimmed().toInt(&ok);
    if (!ok || copie <= 0) {
        NOTIFICA().error(QStringLiteral("'%1' non è un numero di copie valido.").arg(ui->N_COPIE->text()));
        ui->N_COPIE->setFocus();
        return;
    }
    const auto fine = qScopeGuard([this] {
        ui->N_COPIE->setFocus();
        ui->E_CB->clear();
        ui->E_ISBN->clear();
    });
    if (m_evasione.scansione(ean, copie) == EvasioneOrdini::Esito::NonInOrdine)
        NOTIFICA().information(QStringLiteral("Articolo non presente in ordine."));
    mostraGriglie();
}

void TFRM_CB_EVASIORINI::mostraGriglie()
{
    const auto &elenco = m_evasione.elenco();
    ui->SG_ELENCO->setRowCount(int(elenco.size()));
    for (int i = 0; i < elenco.size(); ++i) {
        const RIGA_EVASIONE &e = elenco[i];
        riga(ui->SG_ELENCO, i,
             {QString::number(e.LIBRO), e.DATA_PRENOT.toString(QStringLiteral("dd/MM/yyyy")), e.CLIENTE_TESTO,
              e.LIBRO_TESTO, numero(e.QCO), numero(e.QAR), QString::number(e.ORDINE), e.ORDINE_TESTO,
              QString::number(e.CLIENTE), QString::number(e.FORNITORE), e.DISTRIBUTORE, numero(e.QOR)});
    }
    const auto &titoli = m_evasione.titoli();
    m_riepilogo->setRowCount(int(titoli.size()));
    for (int i = 0; i < titoli.size(); ++i) {
        const RIEPILOGO_TITOLO_EVASIONE &t = titoli[i];
        riga(m_riepilogo, i,
             {QString::number(t.LIBRO), t.LIBRO_TESTO, numero(t.QAR), numero(t.QOR),
              QString::number(t.ORDINE), t.DISTRIBUTORE});
    }
    const auto &ordini = m_evasione.ordini();
    m_ordini->setRowCount(int(ordini.size()));
    for (int i = 0; i < ordini.size(); ++i) {
        const RIEPILOGO_ORDINE_EVASIONE &o = ordini[i];
        riga(m_ordini, i,
             {QString::number(o.ORDINE), o.ORDINE_TESTO, o.DISTRIBUTORE, numero(o.QAR), numero(o.QOR),
              QString::number(o.FORNITORE)});
    }
}

void TFRM_CB_EVASIORINI::abcPicSpeedBtn1Click()
{
    EvasioneOrdini::annulla(archivio());
    reject();
}

void TFRM_CB_EVASIORINI::abcPicSpeedBtn2Click()
{
    m_evasione.salvaCarico(ui->CB_SMARCAORDINE->isChecked());
    accept();
}

void TFRM_CB_EVASIORINI::SG_ELENCODblClick()
{
    const int r = ui->SG_ELENCO->currentRow();
    if (r < 0 || !ui->SG_ELENCO->item(r, 0))
        return;
    APRI_SITUAZIONE_TITOLO(ui->SG_ELENCO->item(r, 0)->text().toInt());
}
