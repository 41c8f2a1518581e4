/*
 * Shows one customer's documents and movements between two dates, with totals, and runs actions on
 * the selected row. On the first show, apri fills the customer panel, sets the date range and
 * calls RICALCOLA. RICALCOLA computes m_schedario through CALCOLA_SCHEDARIO and loads its rows
 * into the grid model. Most commands act on the row that rigaCorrente returns. A tool window lists
 * the selected document's origin; cambioRiga hides it on each row change and shows it again when
 * "Sempre visibile" is ticked. That tick and the window's position are kept in settings under
 * kProvenienza keys.
 */
#include "accounts/forms/ledger_form.h"

#include "accounts/forms/card_windows.h"
#include "accounts/forms/ledger_print.h"
#include "core/base/busy_cursor.h"
#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/shell/info_panels.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "core/ui/window_placement.h"
#include "documents/coverage.h"
#include "platform/dates/dates.h"
#include "reservations/replanning.h"
#include "ui_ledger_form.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QPlainTextEdit>
#include <QShortcut>
#include <QTableView>
#include <QVBoxLayout>

namespace
{

// The prefix for the origin window's settings keys and its saved placement.
const QString kProvenienza = QStringLiteral("FATT_MOVIMENTI_01");

// The ledger's grid: "Pag. Sì/No" as a check box.
class ModelloSchedario : public griglia::ModelloGriglia<RIGA_SCHEDARIO>
{
  public:
    // Index of the "Pag. Sì/No" column; that column's text is empty, so only the check box shows.
    static constexpr int kPagato = 5;
    using griglia::ModelloGriglia<RIGA_SCHEDARIO>::ModelloGriglia;
    QVariant data(const QModelIndex &index, int role) const override
    {
        if (role == Qt::CheckStateRole && index.isValid() && index.column() == kPagato)
            return riga(index.row()).PAGATO ? Qt::Checked : Qt::Unchecked;
        // Column 3 is Nota: the cell shows only the note's first line, and the tooltip shows all
        // of it.
        if (role == Qt::ToolTipRole && index.isValid() && index.column() == 3)
            return riga(index.row()).NOTA;
        return griglia::ModelloGriglia<RIGA_SCHEDARIO>::data(index, role);
    }
};

QString importo(double v)
{
    // An empty FORMATO_IMPORTI falls back to the mask #,##0.00.
    return formattaConMaschera(FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI, v);
}

// Converts the setting text to yyyyMMdd; text that does not parse gives today.
QDate dataImpostazione(const QString &testo)
{
    QString ansi;
    DateCharToAnsi(ansi, testo);
    const QDate d = QDate::fromString(ansi, QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d : QDate::currentDate();
}

// Each click runs the command under ESEGUI_PROTETTO; the command is moved into the lambda, which
// keeps it for the connection's life.
void protetto(QObject *contesto, QAbstractButton *bottone, std::function<void()> comando)
{
    QObject::connect(bottone, &QAbstractButton::clicked, contesto,
                     [comando = std::move(comando)] { ESEGUI_PROTETTO(comando); });
}

} // namespace

TFRM_FATTMOVIMENTI::TFRM_FATTMOVIMENTI(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_FATTMOVIMENTI>())
{
    ui->setupUi(this);
    auto *modello = new ModelloSchedario(this);
    m_modello = modello;
    using C = griglia::Colonna<RIGA_SCHEDARIO>;
    using griglia::Tipo;
    // The column order fixes the indices used elsewhere: 3 for the note tooltip and memo, 5 for
    // the check box, and those in the width calls below.
    m_modello->impostaColonne({
        C{.titolo = QStringLiteral("Del"),
          .tipo = Tipo::Data,
          .valore = [](const RIGA_SCHEDARIO &r) { return QVariant(r.DATA_MOVIMENTO); }},
        C{.titolo = QStringLiteral("N°"),
          .valore = [](const RIGA_SCHEDARIO &r) { return QVariant(r.NUM_DOC); }},
        C{.titolo = QStringLiteral("N° e Tipo doc."),
          .valore = [](const RIGA_SCHEDARIO &r) { return QVariant(r.St_Descrizione); }},
        C{.titolo = QStringLiteral("Nota"),
          .valore =
              [](const RIGA_SCHEDARIO &r) { return QVariant(r.NOTA.section(QLatin1Char('\n'), 0, 0)); }},
        C{.titolo = QStringLiteral("TOTALE"),
          .tipo = Tipo::Importo,
          .valore = [](const RIGA_SCHEDARIO &r) { return QVariant(r.totale); },
          .testo = [](const RIGA_SCHEDARIO &r) { return r.TOT_FATTURA; }},
        C{.titolo = QStringLiteral("Pag. Sì/No"),
          .valore = [](const RIGA_SCHEDARIO &r) { return QVariant(r.PAGATO); },
          .testo = [](const RIGA_SCHEDARIO &) { return QString(); },
          .allineamento = Qt::AlignCenter},
    });
    ui->DBG_SCHEDARIO->setModel(m_modello);
    ui->DBG_SCHEDARIO->verticalHeader()->hide();
    ui->DBG_SCHEDARIO->horizontalHeader()->setSectionResizeMode(2, QHeaderView::Stretch);
    ui->DBG_SCHEDARIO->setColumnWidth(0, 90);
    ui->DBG_SCHEDARIO->setColumnWidth(1, 70);
    ui->DBG_SCHEDARIO->setColumnWidth(3, 160);
    ui->DBG_SCHEDARIO->setColumnWidth(4, 100);

    ui->BT_ETICHETTE->setVisible(ETICHETTE_DISPONIBILI());
    ui->BT_ESPORTAZIONE->setVisible(ESPORTAZIONE_DISPONIBILE());
    // The advance-payments button is always hidden here.
    ui->BT_ACCONTI->hide();

    protetto(this, ui->BT_RICALCOLA, [this] { RICALCOLA(); });
    protetto(this, ui->BT_NUOVO, [this] { BT_NUOVOClick(); });
    protetto(this, ui->BT_STAMPA, [this] { BT_STAMPAClick(); });
    protetto(this, ui->BT_ETICHETTE, [this] { BT_ETICHETTEClick(); });
    protetto(this, ui->BT_ESPORTAZIONE, [this] { BT_ESPORTAZIONEClick(); });
    protetto(this, ui->BT_DISTINTA, [this] { BT_DISTINTAClick(); });
    protetto(this, ui->CB_SOLOFATTURE, [this] { CB_SOLOFATTUREClick(); });
    connect(ui->DBG_SCHEDARIO, &QTableView::doubleClicked, this, [this](const QModelIndex &i) {
        ESEGUI_PROTETTO([this, i] {
            const RIGA_SCHEDARIO *r = rigaCorrente();
            // Double-clicking a non-empty note opens it read-only; any other double-click opens
            // the row's card. Both use the current row, not the clicked index.
            if (r && i.column() == 3 && !r->NOTA.isEmpty()) {
                // the note in a memo pop-up
                QDialog memo(this);
                memo.setWindowTitle(QStringLiteral("Nota"));
                auto *testo = new QPlainTextEdit(r->NOTA, &memo);
                testo->setReadOnly(true);
                (new QVBoxLayout(&memo))->addWidget(testo);
                memo.resize(420, 240);
                memo.exec();
                return;
            }
            DBG_SCHEDARIODblClick();
        });
    });
    connect(ui->DBG_SCHEDARIO->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this] { ESEGUI_PROTETTO([this] { cambioRiga(); }); });
    auto *f5 = new QShortcut(QKeySequence(Qt::Key_F5), ui->DBG_SCHEDARIO);
    connect(f5, &QShortcut::activated, this, [this] {
        ESEGUI_PROTETTO([this] {
            // F5 shows the other reservations of the current row's document, using the customer's
            // trimmed internal code as a number.
            if (const RIGA_SCHEDARIO *r = rigaCorrente())
                MOSTRA_ALTRE_PRENOTAZIONI_DOCUMENTO(archivio(), r->COD_DOCUMENTO,
                                                    m_anagrafica.COD_INTERNO.trimmed().toInt());
        });
    });
    auto *f6 = new QShortcut(QKeySequence(Qt::Key_F6), ui->DBG_SCHEDARIO);
    connect(f6, &QShortcut::activated, this, [this] {
        ESEGUI_PROTETTO([this] {
            const RIGA_SCHEDARIO *r = rigaCorrente();
            // F6 prints the slip only when it is available and a row is current.
            if (r && BOLLETTINO_DISPONIBILE())
                STAMPA_BOLLETTINO(r->COD_DOCUMENTO);
        });
    });

    // The origin window: a tool window over the grid.
    m_provenienza = new QWidget(this, Qt::Tool);
    m_provenienza->setObjectName(QStringLiteral("FRM_PROVENIENZA"));
    m_provenienza->resize(560, 180);
    auto *lay = new QVBoxLayout(m_provenienza);
    auto *vista = new QTableView(m_provenienza);
    vista->setObjectName(QStringLiteral("DBG_DOC_01"));
    m_modelloProvenienza = new griglia::ModelloGriglia<RIGA_PROVENIENZA>(m_provenienza);
    using P = griglia::Colonna<RIGA_PROVENIENZA>;
    m_modelloProvenienza->impostaColonne({
        P{.titolo = QStringLiteral("Documento"),
          .valore = [](const RIGA_PROVENIENZA &r) { return QVariant(r.LIV_01); }},
        P{.titolo = QStringLiteral("Provenienza"),
          .valore = [](const RIGA_PROVENIENZA &r) { return QVariant(r.LIV_02); }},
    });
    vista->setModel(m_modelloProvenienza);
    griglia::solaLettura(vista, {.senzaNumeri = true});
    vista->horizontalHeader()->setSectionResizeMode(QHeaderView::Stretch);
    m_sempreVisibile = new QCheckBox(QStringLiteral("Sempre visibile"), m_provenienza);
    m_sempreVisibile->setObjectName(QStringLiteral("CB_SEMPRE_VISIBILE"));
    lay->addWidget(vista);
    lay->addWidget(m_sempreVisibile);
    // The tick is saved at once; mostraProvenienza reads it back each time the window opens.
    connect(m_sempreVisibile, &QCheckBox::clicked, this, [](bool sempre) {
        SCRIVI_REGISTRO(RegKeys::Cliente, kProvenienza + QStringLiteral("_CB"), REG_BOOLEANO, sempre);
    });
    QVariant v;
    // The default position of 200 by 450 is written only when nothing is stored, so
    // RICORDA_POSIZIONE_FINESTRA always finds a value.
    if (!LEGGI_REGISTRO(RegKeys::Cliente, kProvenienza + QStringLiteral("_TOP"), REG_INTERO, v))
        SCRIVI_REGISTRO(RegKeys::Cliente, kProvenienza + QStringLiteral("_TOP"), REG_INTERO, 200);
    if (!LEGGI_REGISTRO(RegKeys::Cliente, kProvenienza + QStringLiteral("_LEFT"), REG_INTERO, v))
        SCRIVI_REGISTRO(RegKeys::Cliente, kProvenienza + QStringLiteral("_LEFT"), REG_INTERO, 450);
    RICORDA_POSIZIONE_FINESTRA(m_provenienza, kProvenienza);
    m_provenienza->hide();
}

TFRM_FATTMOVIMENTI::~TFRM_FATTMOVIMENTI() = default;

void TFRM_FATTMOVIMENTI::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // apri runs only on the first show; later shows keep the data already loaded.
    if (m_aperto)
        return;
    m_aperto = true;
    ESEGUI_PROTETTO([this] { apri(); });
}

void TFRM_FATTMOVIMENTI::apri()
{
    CREA_PANNELLO_ANAGRAFICA(ANAGRAFICA_CORRENTE.CODICE, ui->PANNELLO_ANAGRAFICA, m_anagrafica);
    // The panel fills m_anagrafica, which then becomes the current customer.
    ANAGRAFICA_CORRENTE = m_anagrafica;
    ui->PANNELLO_ANAGRAFICA->show();
    setWindowTitle(QStringLiteral("Fatture/Movimenti ") + m_anagrafica.RAGSOC);
    // The start date comes from the MAGAZZINO_DAL setting, or today if it cannot be read; the end
    // date is always today.
    ui->DTP_DAL->setDate(dataImpostazione(IMPOSTAZIONI.MAGAZZINO_DAL));
    ui->DTP_AL->setDate(QDate::currentDate());
    RICALCOLA();
}

const RIGA_SCHEDARIO *TFRM_FATTMOVIMENTI::rigaCorrente() const
{
    const QModelIndex i = ui->DBG_SCHEDARIO->currentIndex();
    // Null when there is no current row, or when the index is past the loaded rows.
    if (!i.isValid() || i.row() >= m_modello->rowCount())
        return nullptr;
    return &m_modello->riga(i.row());
}

void TFRM_FATTMOVIMENTI::RICALCOLA()
{
    CursoreAttesa attesa;
    ui->BT_ETICHETTE->setVisible(ETICHETTE_DISPONIBILI());
    m_schedario = CALCOLA_SCHEDARIO(m_anagrafica, ui->DTP_DAL->date(), ui->DTP_AL->date(),
                                    ui->CB_SOLOFATTURE->isChecked());
    m_modello->caricaRighe(m_schedario.righe);
    // With no rows, the grid and totals are hidden and the total labels keep their earlier text; a
    // later result with rows shows them again.
    if (m_schedario.righe.isEmpty()) {
        ui->DBG_SCHEDARIO->hide();
        ui->P_TOTALI->hide();
        return;
    }
    ui->I1->setText(importo(m_schedario.I1));
    ui->I2->setText(importo(m_schedario.I2));
    ui->I3->setText(importo(m_schedario.I3));
    ui->I4->setText(importo(m_schedario.I4));
    ui->I5->setText(importo(m_schedario.I5));
    // When labels come with the result, they replace the captions for the amounts to collect and
    // collected, and the total's caption only if one is given.
    if (const auto &e = m_schedario.etichette) {
        ui->LBL_I4->setText(e->daIncassare);
        ui->LBL_I5->setText(e->incassato);
        if (e->totale)
            ui->LBL_I3->setText(*e->totale);
    }
    ui->DBG_SCHEDARIO->show();
    ui->P_TOTALI->show();
    // Selecting the last row fires currentRowChanged, so cambioRiga runs for it.
    ui->DBG_SCHEDARIO->setCurrentIndex(m_modello->index(m_modello->rowCount() - 1, 0));
    ui->DBG_SCHEDARIO->scrollToBottom();
}

void TFRM_FATTMOVIMENTI::CB_SOLOFATTUREClick()
{
    // The caption follows the tick, and the ledger is then recomputed with the filter.
    ui->CB_SOLOFATTURE->setText(ui->CB_SOLOFATTURE->isChecked() ? QStringLiteral("Solo Fatture.")
                                                                : QStringLiteral("Tutti i documenti."));
    RICALCOLA();
}

void TFRM_FATTMOVIMENTI::DBG_SCHEDARIODblClick()
{
    const RIGA_SCHEDARIO *r = rigaCorrente();
    // Advance-payment rows open no card.
    if (!r || r->acconto())
        return;
    MOSTRA_SCHEDA_CONTABILE(r->CODICE);
    // Recomputed after the card is closed, so the grid reflects the stored data.
    RICALCOLA();
}

void TFRM_FATTMOVIMENTI::BT_NUOVOClick()
{
    NUOVA_SCHEDA_CONTABILE(m_anagrafica);
}

void TFRM_FATTMOVIMENTI::BT_STAMPAClick()
{
    TFRM_STAMPA008 stampa;
    stampa.Preview();
}

void TFRM_FATTMOVIMENTI::BT_ETICHETTEClick()
{
    const RIGA_SCHEDARIO *r = rigaCorrente();
    if (!r)
        return;
    // Asks for confirmation first, with the row's description after a carriage return.
    if (NOTIFICA().confirm(QStringLiteral("Vuoi stampare subito le etichette?") + QLatin1Char('\r') +
                           r->DESCRIZIONE))
        STAMPA_ETICHETTE_DOCUMENTO(r->COD_DOCUMENTO);
}

void TFRM_FATTMOVIMENTI::BT_ESPORTAZIONEClick()
{
    if (const RIGA_SCHEDARIO *r = rigaCorrente())
        ESEGUI_ESPORTAZIONE(m_anagrafica.CODICE, r->COD_DOCUMENTO);
}

void TFRM_FATTMOVIMENTI::BT_DISTINTAClick()
{
    // The button toggles the origin window.
    if (m_provenienza->isVisible())
        m_provenienza->hide();
    else
        mostraProvenienza();
}

void TFRM_FATTMOVIMENTI::mostraProvenienza()
{
    QVariant sempre;
    // If the setting is missing, the value stays invalid and reads as false.
    LEGGI_REGISTRO(RegKeys::Cliente, kProvenienza + QStringLiteral("_CB"), REG_BOOLEANO, sempre);
    m_sempreVisibile->setChecked(sempre.toBool());
    aggiornaProvenienza();
    m_provenienza->show();
}

void TFRM_FATTMOVIMENTI::aggiornaProvenienza()
{
    const RIGA_SCHEDARIO *r = rigaCorrente();
    // With no current row, the title has an empty description and [0], and the list is emptied.
    m_provenienza->setWindowTitle(QStringLiteral("Provenienza del documento :") +
                                  (r ? r->DESCRIZIONE : QString()) + QStringLiteral(" [") +
                                  QString::number(r ? r->COD_DOCUMENTO : 0) + QLatin1Char(']'));
    m_modelloProvenienza->caricaRighe(r ? PROVENIENZA_DOCUMENTO(r->COD_DOCUMENTO)
                                        : QList<RIGA_PROVENIENZA>());
}

void TFRM_FATTMOVIMENTI::cambioRiga()
{
    // Always hidden first, so the window never shows an earlier row's origin.
    m_provenienza->hide();
    if (m_sempreVisibile->isChecked())
        mostraProvenienza();
    const RIGA_SCHEDARIO *r = rigaCorrente();
    // Arrivals are assigned on a row change only when the customer's type calls for it.
    if (r && ASSEGNA_ARRIVI_SU_CAMBIO_RIGA(m_anagrafica.COD_TIPO))
        documenti::ASSEGNA_ARRIVI_DOCUMENTO(r->COD_DOCUMENTO);
}
