/*
 * Lists the pupils whose reservations are in a given state (state 2 on the first show), one
 * hand-built row panel per pupil inside P_PRENOTAZIONI. Each row is a QFrame named with kPrefisso
 * and the pupil's code. The window's event filter highlights the focused row, and when the mouse
 * enters, moves over or right-clicks a row it stores that code in the file-level alunnoRicordato,
 * which the row menu's actions and ALUNNO_ELENCO_PRENOTAZIONI read. The up and down buttons scroll
 * by moving the whole panel one row height.
 */
#include "reservations/forms/ready_list_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/conversions.h"
#include "core/data/archive.h"
#include "core/data/temporary_query.h"
#include "core/records/records.h"
#include "core/services/barcodes.h"
#include "core/session/data_module.h"
#include "core/ui/button_glyphs.h"
#include "masterdata/forms/account_card.h"
#include "platform/db/database.h"
#include "reservations/forms/reservation_card_form.h"
#include "schools/class_description.h"
#include "ui_ready_list_form.h"

#include <QEvent>
#include <QLabel>
#include <QMenu>
#include <QShortcut>

namespace
{

// Code of the pupil of the last row hovered or right-clicked; 0 means none yet, and both menu
// actions then do nothing. It outlives the window.
int alunnoRicordato = 0;

// Every row's object name carries this, which is how the filter and SVUOTA_ELENCO_PRENOTAZIONI
// tell row frames from other frames.
const QString kPrefisso = QStringLiteral("PRENOTAZIONE_");

QLabel *etichetta(QWidget *riga, const char *nome, int x, int y, int larghezza, const QFont &font,
                  const QString &testo)
{
    auto *l = new QLabel(testo, riga);
    l->setObjectName(QLatin1String(nome));
    l->setFont(font);
    l->setGeometry(x, y, larghezza, l->sizeHint().height());
    // The labels let mouse events through, so Enter and MouseMove reach the row frame, whose
    // filter records the pupil.
    l->setAttribute(Qt::WA_TransparentForMouseEvents);
    return l;
}

QFont carattere(const char *famiglia, int punti, bool grassetto = false)
{
    QFont f(QLatin1String(famiglia), punti);
    f.setBold(grassetto);
    return f;
}

} // namespace

int ALUNNO_ELENCO_PRENOTAZIONI()
{
    return alunnoRicordato;
}

TFRM_ELENCOPRENOTAZIONI::TFRM_ELENCOPRENOTAZIONI(QWidget *parent)
    : TFRM_QuivexChild(parent), ui(std::make_unique<Ui::TFRM_ELENCOPRENOTAZIONI>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    // Entries 8 and 7 of the icon list are used, so the glyphs are set only when the list has more
    // than 8 entries; otherwise the buttons get plain arrows.
    if (Accesso_dati && Accesso_dati->ICONE_32x32.size() > 8) {
        IMPOSTA_GLIFO_BOTTONE(Accesso_dati->ICONE_32x32, ui->SB_UP, 8);
        IMPOSTA_GLIFO_BOTTONE(Accesso_dati->ICONE_32x32, ui->SB_DOWN, 7);
    } else {
        ui->SB_UP->setArrowType(Qt::UpArrow);
        ui->SB_DOWN->setArrowType(Qt::DownArrow);
    }
    ui->P_PRENOTAZIONI->hide();
    connect(ui->SB_UP, &QToolButton::clicked, this, &TFRM_ELENCOPRENOTAZIONI::SB_UPClick);
    connect(ui->SB_DOWN, &QToolButton::clicked, this, &TFRM_ELENCOPRENOTAZIONI::SB_DOWNClick);
    m_menuRiga = new QMenu(this);
    m_menuRiga->setObjectName(QStringLiteral("MENU_RIGA"));
    m_menuRiga->addAction(QStringLiteral("Prenotazione"), this, &TFRM_ELENCOPRENOTAZIONI::PRENOTAZIONEClick);
    QAction *dettaglio = m_menuRiga->addAction(QStringLiteral("Dett. Anagrafica"), this,
                                               &TFRM_ELENCOPRENOTAZIONI::DETT_ANAGRAFICAClick);
    dettaglio->setShortcut(QKeySequence(Qt::Key_F3));
    // The window shortcut makes F3 open the account card of the remembered pupil while the row
    // menu is closed.
    new QShortcut(QKeySequence(Qt::Key_F3), this, [this] { DETT_ANAGRAFICAClick(); });
}

TFRM_ELENCOPRENOTAZIONI::~TFRM_ELENCOPRENOTAZIONI() = default;

void TFRM_ELENCOPRENOTAZIONI::showEvent(QShowEvent *evento)
{
    TFRM_QuivexChild::showEvent(evento);
    // The list loads only on the first show; later shows keep the rows already built.
    if (!m_caricato) {
        m_caricato = true;
        CARICA_ELENCO_PRENOTAZIONI(2);
    }
}

void TFRM_ELENCOPRENOTAZIONI::resizeEvent(QResizeEvent *evento)
{
    TFRM_QuivexChild::resizeEvent(evento);
    // The rows follow the width of the background panel.
    QFrame *elenco = ui->P_PRENOTAZIONI;
    // With a layout on the background the layout does the sizing, and with no rows there is
    // nothing to resize. The width never drops below 700: a background of 900 gives a list of 898
    // and rows of 890.
    if (ui->PFONDO->layout() == nullptr && !m_righe.isEmpty()) {
        elenco->resize(qMax(ui->PFONDO->width() - 2, 700), elenco->height());
        for (QFrame *riga : elenco->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly))
            riga->resize(elenco->width() - 8, riga->height());
    }
}

int TFRM_ELENCOPRENOTAZIONI::CARICA_ELENCO_PRENOTAZIONI(int stato)
{
    if (stato == 2)
        ui->Label4->setText(QStringLiteral(" > Elenco delle prenotazioni che hanno libri da ritirare"));
    SVUOTA_ELENCO_PRENOTAZIONI();
    // The old row frames are deleted before the new rows are read, so each load starts from an
    // empty panel.
    m_righe = ELENCO_PRENOTAZIONI_STATO(db::Database::byName(ARCHIVIO_DATI), stato);
    ui->Label1->setText(QStringLiteral("Prenotazioni trovate : %1").arg(m_righe.size()));
    if (!m_righe.isEmpty()) {
        CREA_RIGHE_PRENOTAZIONI(int(m_righe.size()));
        ui->P_PRENOTAZIONI->show();
    }
    return int(m_righe.size());
}

void TFRM_ELENCOPRENOTAZIONI::SVUOTA_ELENCO_PRENOTAZIONI()
{
    ui->P_PRENOTAZIONI->hide();
    const QList<QFrame *> righe =
        ui->P_PRENOTAZIONI->findChildren<QFrame *>(QString(), Qt::FindDirectChildrenOnly);
    for (QFrame *riga : righe)
        if (riga->objectName().contains(kPrefisso))
            delete riga;
}

void TFRM_ELENCOPRENOTAZIONI::CREA_RIGHE_PRENOTAZIONI(int righe)
{
    CursoreAttesa attesa;
    QFrame *elenco = ui->P_PRENOTAZIONI;
    // The panel is as tall as all rows plus 2: 5 rows of 34 give 172, and the scroll buttons move
    // this panel within the background.
    elenco->setGeometry(1, 1, qMax(ui->PFONDO->width() - 2, 700), righe * ALTEZZA_RIGA + 2);
    QueryTempo q;
    const QDateTime adesso = ADESSO.isValid() ? ADESSO : QDateTime::currentDateTime();
    const int bordo = elenco->lineWidth() + 1;
    int y = bordo;
    for (const RIGA_DA_RITIRARE &r : m_righe) {
        QString classe;
        DESCRIVI_CLASSE(*q, r.RIF_LISTA, classe);
        auto *riga = new QFrame(elenco);
        // The pupil's code follows the prefix in the name; ESTRAI_CODICE_DA_NOME in the filter
        // reads it back from there.
        riga->setObjectName(kPrefisso + RIEMPI_NUMERO_A_SINISTRA(r.CLIENTE, 8, QStringLiteral("0")));
        riga->setAutoFillBackground(true);
        riga->setPalette(QPalette(Qt::white));
        riga->setGeometry(bordo, y, elenco->width() - 8, ALTEZZA_RIGA);
        riga->setCursor(Qt::PointingHandCursor);
        riga->setFocusPolicy(Qt::StrongFocus);
        riga->setMouseTracking(true);
        riga->setContextMenuPolicy(Qt::CustomContextMenu);
        // The filter sees the ContextMenu event before the widget requests the menu, so when the
        // menu opens alunnoRicordato already holds this row's pupil.
        connect(riga, &QWidget::customContextMenuRequested, this,
                [this, riga](const QPoint &p) { m_menuRiga->popup(riga->mapToGlobal(p)); });
        riga->installEventFilter(this);
        etichetta(riga, "ETICHETTA_01", 40, 0, 400, carattere("Arial", 9, true), r.NOMINATIVO);
        etichetta(riga, "ETICHETTA_02", 40, 15, 450, carattere("Arial Narrow", 8), classe);
        etichetta(riga, "ETICHETTA_03", 500, 0, 60, carattere("Arial", 9),
                  QString::number(qRound64(r.TOT_QTA)).rightJustified(2, QLatin1Char(' ')));
        etichetta(riga, "ETICHETTA_04", 545, 0, 50, carattere("Arial", 9),
                  QString::number(GIORNI_DA_PRENOTAZIONE(r.DATA_PRENOT, adesso)));
        etichetta(riga, "ETICHETTA_05", 600, 0, 50, carattere("Arial Narrow", 9),
                  r.DATA_PRENOT.toString(QStringLiteral("dd/MM/yy")));
        riga->lower();
        riga->show();
        y += ALTEZZA_RIGA;
    }
}

void TFRM_ELENCOPRENOTAZIONI::SB_UPClick()
{
    // Moving the panel down one row shows the row above; SB_DOWNClick moves it up by the same
    // amount.
    ui->P_PRENOTAZIONI->move(ui->P_PRENOTAZIONI->x(), ui->P_PRENOTAZIONI->y() + ALTEZZA_RIGA);
}

void TFRM_ELENCOPRENOTAZIONI::SB_DOWNClick()
{
    ui->P_PRENOTAZIONI->move(ui->P_PRENOTAZIONI->x(), ui->P_PRENOTAZIONI->y() - ALTEZZA_RIGA);
}

bool TFRM_ELENCOPRENOTAZIONI::eventFilter(QObject *oggetto, QEvent *evento)
{
    auto *riga = qobject_cast<QFrame *>(oggetto);
    if (riga && riga->objectName().startsWith(kPrefisso)) {
        switch (evento->type()) {
        case QEvent::FocusIn:
            riga->setPalette(QPalette(QColor(255, 255, 128)));
            break;
        case QEvent::FocusOut:
            riga->setPalette(QPalette(Qt::white));
            break;
        case QEvent::MouseMove:
        case QEvent::Enter:
        case QEvent::ContextMenu:
            // Hover, entry and right-click all pick the row: its pupil is remembered, it takes
            // focus and so turns yellow through FocusIn, and its name shows in Label2.
            alunnoRicordato = ESTRAI_CODICE_DA_NOME(riga->objectName());
            if (!riga->hasFocus())
                riga->setFocus();
            ui->Label2->setText(riga->objectName());
            // repaint draws the label at once instead of waiting for the event loop.
            ui->Label2->repaint();
            break;
        default:
            break;
        }
    }
    return TFRM_QuivexChild::eventFilter(oggetto, evento);
}

void TFRM_ELENCOPRENOTAZIONI::PRENOTAZIONEClick()
{
    if (alunnoRicordato == 0)
        return;
    TFRM_PRENOTAZIONE scheda(this);
    scheda.CODICE_ALUNNO = alunnoRicordato;
    scheda.FLAG = 1;
    scheda.NUOVA = false;
    scheda.exec();
}

void TFRM_ELENCOPRENOTAZIONI::DETT_ANAGRAFICAClick()
{
    if (alunnoRicordato == 0)
        return;
    // The account card opens for this pupil as kind C, which is also recorded in
    // ANAGRAFICA_CORRENTE.
    ANAGRAFICA_CORRENTE.CODICE = alunnoRicordato;
    ANAGRAFICA_CORRENTE.COD_TIPO = QStringLiteral("C");
    TFRM_SCHEDA_002 scheda(this);
    scheda.APRI_ANAGRAFICA(alunnoRicordato, 0, QStringLiteral("C"), false);
    scheda.exec();
}
