/*
 * Lists every movement of one customer between two dates. CERCA loads them with
 * CERCA_MOVIMENTI_COMPLESSIVI into m_movimenti and the grid, then fills the totals labels.
 * CODICE_ANAGRAFICA comes from the caller or from the quick search window. IMPOSTA_ANAGRAFICA(1)
 * fixes the customer and searches at once. Double click opens card rows, delete removes Prima nota
 * rows, and print hands the last search result to TFRM_ESTRATTOCONTO. Each button runs its slot
 * under ESEGUI_PROTETTO.
 */
#include "accounts/forms/statement_form.h"

#include "accounts/forms/card_windows.h"
#include "accounts/forms/statement_print.h"
#include "accounts/payment_store.h"
#include "core/base/busy_cursor.h"
#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/records/records.h"
#include "core/ui/protected_command.h"
#include "masterdata/forms/account_search.h"
#include "ui_statement_form.h"

#include <QHeaderView>

namespace
{

QString importo(double v)
{
    return formattaConMaschera(FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI, v);
}

} // namespace

TFRM_MovComplessivi::TFRM_MovComplessivi(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_MovComplessivi>())
{
    ui->setupUi(this);
    m_modello = new griglia::ModelloGriglia<RIGA_MOVIMENTO_COMPLESSIVO>(this);
    using R = RIGA_MOVIMENTO_COMPLESSIVO;
    using C = griglia::Colonna<R>;
    // The amount columns (Avere, Entrata, Uscita) are right-aligned.
    const auto destra = std::optional<Qt::Alignment>(Qt::AlignRight);
    m_modello->impostaColonne({
        C{.titolo = QStringLiteral("Del"),
          .tipo = griglia::Tipo::Data,
          .valore = [](const R &r) { return QVariant(r.DATA_MOVIMENTO); }},
        C{.titolo = QStringLiteral("Anagrafica"),
          .valore = [](const R &r) { return QVariant(r.DAnagrafica); }},
        C{.titolo = QStringLiteral("P"), .valore = [](const R &r) { return QVariant(r.PROVENIENZA); }},
        C{.titolo = QStringLiteral("Descrizione del movimento"),
          .valore = [](const R &r) { return QVariant(r.DESCRIZIONE); }},
        C{.titolo = QStringLiteral("PAGATO"), .valore = [](const R &r) { return QVariant(r.PAGATO); }},
        C{.titolo = QStringLiteral("Avere"),
          .valore = [](const R &r) { return QVariant(r.TOTALE_AVERE); },
          .allineamento = destra},
        C{.titolo = QStringLiteral("Entrata"),
          .valore = [](const R &r) { return QVariant(r.TOTALE_E); },
          .allineamento = destra},
        C{.titolo = QStringLiteral("Uscita"),
          .valore = [](const R &r) { return QVariant(r.TOTALE_U); },
          .allineamento = destra},
    });
    ui->DBG_MOVIMENTI->setModel(m_modello);
    ui->DBG_MOVIMENTI->verticalHeader()->hide();
    // Column 3, the description, takes the spare width.
    ui->DBG_MOVIMENTI->horizontalHeader()->setSectionResizeMode(3, QHeaderView::Stretch);
    ui->DBG_MOVIMENTI->setColumnWidth(1, 200);
    ui->DBG_MOVIMENTI->setColumnWidth(2, 24);
    // The range defaults to the current calendar year, 1 January to 31 December.
    const QDate oggi = QDate::currentDate();
    ui->DTP_DAL->setDate(QDate(oggi.year(), 1, 1));
    ui->DTP_AL->setDate(QDate(oggi.year(), 12, 31));

    // Connects a button to a member slot, wrapped in ESEGUI_PROTETTO.
    const auto protetto = [this](QAbstractButton *b, void (TFRM_MovComplessivi::*slot)()) {
        connect(b, &QAbstractButton::clicked, this,
                [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); });
    };
    protetto(ui->BT_CERCA, &TFRM_MovComplessivi::CERCA);
    protetto(ui->SB_ANAGRAFICA, &TFRM_MovComplessivi::SB_ANAGRAFICAClick);
    protetto(ui->BT_ELIMINA, &TFRM_MovComplessivi::BT_ELIMINAClick);
    protetto(ui->BT_STAMPA, &TFRM_MovComplessivi::BT_STAMPAClick);
    connect(ui->ED_RAGSOC, &QLineEdit::returnPressed, this, [this] { ESEGUI_PROTETTO([this] { CERCA(); }); });
    connect(ui->DBG_MOVIMENTI, &QTableView::doubleClicked, this,
            [this] { ESEGUI_PROTETTO([this] { DBG_MOVIMENTIDblClick(); }); });
}

TFRM_MovComplessivi::~TFRM_MovComplessivi() = default;

void TFRM_MovComplessivi::IMPOSTA_ANAGRAFICA(int modo)
{
    // Mode 0 leaves the customer to be chosen with the search button; mode 1 shows the customer in
    // CODICE_ANAGRAFICA, searches at once and hides the search button; any other value changes
    // nothing.
    if (modo == 0) {
        ui->ED_RAGSOC->clear();
        ui->ED_RAGSOC->setEnabled(false);
        ui->BT_CERCA->show();
        ui->SB_ANAGRAFICA->show();
    } else if (modo == 1) {
        const NOME_ANAGRAFICA nome = LEGGI_NOME_ANAGRAFICA(CODICE_ANAGRAFICA);
        ui->ED_RAGSOC->setText(nome.RAGSOC);
        ui->ED_RAGSOC->setEnabled(false);
        ui->LBL_RAGSOC2->setText(nome.RAGSOC2);
        CERCA();
        ui->SB_ANAGRAFICA->hide();
    }
}

int TFRM_MovComplessivi::rigaCorrente() const
{
    const QModelIndex i = ui->DBG_MOVIMENTI->currentIndex();
    // Returns -1 when there is no current index or it points past the model's rows.
    return i.isValid() && i.row() < m_modello->rowCount() ? i.row() : -1;
}

void TFRM_MovComplessivi::CERCA()
{
    CursoreAttesa attesa;
    // Cleared before the code check, so a search without a customer leaves nothing for the print.
    m_movimenti = {};
    if (CODICE_ANAGRAFICA == 0)
        return;
    m_movimenti = CERCA_MOVIMENTI_COMPLESSIVI(CODICE_ANAGRAFICA, ui->DTP_DAL->date(), ui->DTP_AL->date());
    m_modello->caricaRighe(m_movimenti.righe);
    // With no rows, the grid is hidden and the function returns before the labels are updated.
    if (m_movimenti.righe.isEmpty()) {
        ui->DBG_MOVIMENTI->hide();
        return;
    }
    ui->LBL_AVERE->setText(importo(m_movimenti.avere));
    ui->LBL_ENTRATA->setText(importo(m_movimenti.entrata));
    ui->LBL_USCITA->setText(importo(m_movimenti.uscita));
    // The balance comes from m_movimenti.saldo(), not from the labels.
    ui->LBL_SALDO->setText(importo(m_movimenti.saldo()));
    ui->DBG_MOVIMENTI->show();
}

void TFRM_MovComplessivi::SB_ANAGRAFICAClick()
{
    // The search is limited to type "C". The chosen code is only stored; the list reloads when
    // Cerca is pressed.
    TFRM_RICVELOCEANAGR ricerca(this);
    ricerca.TESTO_RICERCA = ui->ED_RAGSOC->text();
    ricerca.TIPO_ANAGRAFICA = QStringLiteral("C");
    ricerca.exec();
    ui->ED_RAGSOC->setText(ricerca.ANAGRAFICA_SCELTA.RAGSOC);
    CODICE_ANAGRAFICA = ricerca.CODICE_SCELTO;
}

void TFRM_MovComplessivi::DBG_MOVIMENTIDblClick()
{
    const int r = rigaCorrente();
    // Only rows from the accounting card open a card.
    if (r < 0 || !m_modello->riga(r).daSchedario())
        return;
    MOSTRA_SCHEDA_CONTABILE(m_modello->riga(r).CODICE);
}

void TFRM_MovComplessivi::BT_ELIMINAClick()
{
    const int r = rigaCorrente();
    // Only Prima nota rows can be deleted, after a confirmation.
    if (r < 0 || !m_modello->riga(r).daPrimaNota())
        return;
    if (!NOTIFICA().confirm(QStringLiteral("Vuoi eliminare questo movimento di Prima nota ?")))
        return;
    // A false result warns with the row's code; the list reloads either way.
    if (!ELIMINA_MOVIMENTO_PRIMA_NOTA(m_modello->riga(r)))
        NOTIFICA().warning(contabilita::MSG_VOCE_NON_ESISTE.arg(m_modello->riga(r).CODICE));
    CERCA();
}

void TFRM_MovComplessivi::BT_STAMPAClick()
{
    // Copies the totals and rows of the last search; a print before any search has no rows.
    TFRM_ESTRATTOCONTO estratto;
    estratto.TOTALE_ENTRATA = m_movimenti.entrata;
    estratto.TOTALE_USCITA = m_movimenti.uscita;
    estratto.TOTALE_AVERE = m_movimenti.avere;
    estratto.RIGHE = m_movimenti.righe;
    estratto.Preview();
}
