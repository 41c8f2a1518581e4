/*
 * Runs the quick account search dialog. Q_ANAGRAFICHE is the query behind a read-only grid, shown
 * through a DataSetModel, and three calculated columns are filled for each row by OnCalcFields. On
 * first show FormShow fills the type, subcategory and locality filters and runs an initial search
 * from the caller's CODICE_SCELTO and TESTO_RICERCA; later searches come from the find button or
 * from Enter in the name edit. Choosing a row loads the account into ANAGRAFICA_SCELTA, writes the
 * public fields back and starts a half-second timer that accepts the dialog; done stops that timer
 * and calls CHIUDO_TABELLE_FORM before the dialog ends.
 */
#include "masterdata/forms/account_search.h"
#include "ui_account_search.h"

#include "core/base/busy_cursor.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/dataset_closing.h"
#include "core/data/sql_dialects.h"
#include "core/data/sql_query.h"
#include "core/records/loaders_accounts.h"
#include "core/records/loaders_lookups.h"
#include "core/services/siblings.h"
#include "core/shell/main_window.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "masterdata/account_search.h"
#include "masterdata/forms/account_card.h"
#include "masterdata/forms/lookup_combos.h"
#include "platform/db/dataset_model.h"

#include <QKeyEvent>
#include <QMenuBar>
#include <QTimer>

namespace
{

// The label program of the list (with barcodes where the installation prints them).
const installazione::Tabella<QString> kProgrammaEtichette{
    {{{1106, 1108}, QStringLiteral("ZUP_STAMPA_001_ETICHETTE_CB.exe")}},
    QStringLiteral("ZUP_STAMPA_001_ETICHETTE.exe")};

} // namespace

// The model takes the address of Q_ANAGRAFICHE, which the header declares before m_modello, so the
// query already exists when the model is built.
TFRM_RICVELOCEANAGR::TFRM_RICVELOCEANAGR(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_RICVELOCEANAGR>()),
      m_modello(new db::DataSetModel(&Q_ANAGRAFICHE, this)), m_chiusura(new QTimer(this))
{
    ui->setupUi(this);
    Q_ANAGRAFICHE.setParent(this);
    Q_ANAGRAFICHE.SetName(QStringLiteral("Q_ANAGRAFICHE"));
    // The calculated fields are declared before OnCalcFields writes them by name; they are also
    // the names the model uses for columns.
    for (const char *c : {"D_RAGSOC", "Indirizzo", "Nota"})
        Q_ANAGRAFICHE.AddCalcField(QLatin1String(c));
    Q_ANAGRAFICHE.OnCalcFields = [](db::DataSet &ds) {
        // NOMINATIVO_RIGA builds the display name from the dataset's current row.
        ds.FieldByName(QStringLiteral("D_RAGSOC")).SetValue(NOMINATIVO_RIGA(ds));
        // street and number apart: "Via dei Servi 5"
        const QString via = ds.FieldByName(QStringLiteral("FISC_VIA")).AsString().trimmed();
        const QString numero = ds.FieldByName(QStringLiteral("FISC_NCIV")).AsString().trimmed();
        // The space goes in only when both parts are present: an empty number gives just the
        // street, and an empty street gives just the number.
        ds.FieldByName(QStringLiteral("Indirizzo"))
            .SetValue(via.isEmpty() || numero.isEmpty() ? via + numero : via + QLatin1Char(' ') + numero);
        // Nota shows MRAGSOC2 as it is.
        ds.FieldByName(QStringLiteral("Nota"))
            .SetValue(ds.FieldByName(QStringLiteral("MRAGSOC2")).AsString());
    };
    // This order fixes the column indexes used later: D_RAGSOC 0, FISC_LOCALITA 1, Indirizzo 2,
    // FISC_PROV 3, TEL 4, Nota 5, so setColumnWidth(4, 0) collapses the phone.
    m_modello->setVisibleFields({QStringLiteral("D_RAGSOC"), QStringLiteral("FISC_LOCALITA"),
                                 QStringLiteral("Indirizzo"), QStringLiteral("FISC_PROV"),
                                 QStringLiteral("TEL"), QStringLiteral("Nota")});
    m_modello->setHeader(QStringLiteral("D_RAGSOC"), QStringLiteral("Ragione sociale"));
    m_modello->setHeader(QStringLiteral("FISC_LOCALITA"), QStringLiteral("Località"));
    m_modello->setHeader(QStringLiteral("FISC_PROV"), QStringLiteral("Prov."));
    m_modello->setHeader(QStringLiteral("TEL"), QStringLiteral("Tel."));
    ui->DBG_ANAGRAFICHE->setModel(m_modello);
    griglia::solaLettura(ui->DBG_ANAGRAFICHE);
    // The filters route Enter in the name edit to a search, Space and F3 in the grid to choosing
    // and viewing, and focus leaving the type combo to a reload of the filters.
    ui->DBG_ANAGRAFICHE->installEventFilter(this);
    ui->RIC_RAGSOC->installEventFilter(this);
    ui->CB_TIPOANAGR->installEventFilter(this);
    // The grid and the counter stay hidden until a search shows rows.
    ui->GB_GRIGLIA->hide();
    ui->L_TROVATE->hide();
    connect(ui->DBG_ANAGRAFICHE, &QAbstractItemView::doubleClicked, this, &TFRM_RICVELOCEANAGR::SCEGLI_RIGA);
    connect(ui->SB_TROVA, &QPushButton::clicked, this, &TFRM_RICVELOCEANAGR::SB_TROVAClick);
    connect(ui->SB_VEDI, &QPushButton::clicked, this, &TFRM_RICVELOCEANAGR::SB_VEDIClick);
    connect(ui->SB_NUOVA, &QPushButton::clicked, this, &TFRM_RICVELOCEANAGR::SB_NUOVAClick);
    connect(ui->SB_STAMPE, &QPushButton::clicked, this, &TFRM_RICVELOCEANAGR::SB_STAMPEClick);
    // With no auto-default button, Enter pressed in the dialog does not click one of the buttons.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    // The Insert shortcut sits on a menu action so it works from any widget of the dialog and does
    // what SB_NUOVA does.
    auto *menu = new QMenuBar(this);
    QMenu *servizi = menu->addMenu(QStringLiteral("&Servizi"));
    QAction *inserisci = servizi->addAction(QStringLiteral("&Inserisci"));
    inserisci->setShortcut(Qt::Key_Insert);
    connect(inserisci, &QAction::triggered, this, &TFRM_RICVELOCEANAGR::SB_NUOVAClick);
    layout()->setMenuBar(menu);

    // The print button shows when PROGRAMMA_FRATELLO returns a path for either label program name.
    ui->SB_STAMPE->setVisible(
        !PROGRAMMA_FRATELLO(QStringLiteral("ZUP_STAMPA_001_ETICHETTE_CB.exe")).isEmpty() ||
        !PROGRAMMA_FRATELLO(QStringLiteral("ZUP_STAMPA_001_ETICHETTE.exe")).isEmpty());
    // One shot of 500 ms: SCEGLI_RIGA starts it, its timeout accepts, and done stops it so a
    // dialog already closed is not accepted later.
    m_chiusura->setSingleShot(true);
    m_chiusura->setInterval(500);
    connect(m_chiusura, &QTimer::timeout, this, [this] { accept(); });
}

TFRM_RICVELOCEANAGR::~TFRM_RICVELOCEANAGR() = default;

namespace
{
const QString kAiuto = QStringLiteral("[F3]:Visualizza ANAGRAFICA");
}

void TFRM_RICVELOCEANAGR::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // The help text is set on every show, but FormShow runs only once, so hiding and showing again
    // keeps the filters and the results.
    TESTO_AIUTO = kAiuto;
    if (!m_mostrato) {
        m_mostrato = true;
        FormShow();
    }
}

void TFRM_RICVELOCEANAGR::hideEvent(QHideEvent *evento)
{
    // The key help is the active window's: it goes with the window.
    if (TESTO_AIUTO == kAiuto)
        TESTO_AIUTO.clear();
    QDialog::hideEvent(evento);
}

QString TFRM_RICVELOCEANAGR::tipoSelezionato() const
{
    // Empty when the combo has no current item, since the invalid data converts to an empty
    // string.
    return ui->CB_TIPOANAGR->currentData(RUOLO_CODICE).toString().trimmed();
}

void TFRM_RICVELOCEANAGR::FormShow()
{
    // The type combo is filled and its first item selected before APRI_FILTRI, which reads the
    // selected type to load the subcategories.
    riempiComboCodici(ui->CB_TIPOANAGR, VOCI_TIPI_ANAGRAFICA(TIPO_ANAGRAFICA), false);
    ui->CB_TIPOANAGR->setCurrentIndex(ui->CB_TIPOANAGR->count() > 0 ? 0 : -1);
    APRI_FILTRI();

    bool cercato = false;
    ESEGUI_PROTETTO([&] {
        // cercato stays false unless RICERCA_INIZIALE_ANAGRAFICHE returns true, and then the grid
        // is left hidden.
        cercato =
            RICERCA_INIZIALE_ANAGRAFICHE(Q_ANAGRAFICHE, tipoSelezionato(), CODICE_SCELTO, TESTO_RICERCA);
    });
    const QString testo = TESTO_RICERCA.trimmed();
    // A search text of "(Nessuno)" shows as an empty edit.
    ui->RIC_RAGSOC->setText(testo == QLatin1String("(Nessuno)") ? QString() : testo);
    if (!cercato)
        return;
    ui->GB_GRIGLIA->show();
    ui->L_TROVATE->show();
    ui->DBG_ANAGRAFICHE->setColumnWidth(4, 0); // "Tel." collapsed
    // The count is 0 when the query is not active.
    ui->L_TROVATE->setText(QStringLiteral("N° anagr. trovate : %1")
                               .arg(Q_ANAGRAFICHE.Active() ? Q_ANAGRAFICHE.RecordCount() : 0));
    // Exactly one row is selected and focused; with SCELTA_AUTOMATICA it is chosen at once, which
    // starts the closing timer.
    if (Q_ANAGRAFICHE.Active() && Q_ANAGRAFICHE.RecordCount() == 1) {
        ui->DBG_ANAGRAFICHE->setCurrentIndex(m_modello->index(0, 0));
        ui->DBG_ANAGRAFICHE->setFocus();
        if (SCELTA_AUTOMATICA)
            SCEGLI_RIGA();
    }
}

void TFRM_RICVELOCEANAGR::APRI_FILTRI()
{
    // The busy cursor lasts until the function returns.
    CursoreAttesa attesa;
    const QString tipo = tipoSelezionato();
    // The subcategories depend on the type, so they are reloaded on first show and whenever focus
    // leaves the type combo.
    riempiComboCodici(ui->CB_SUBCATEGORIA, VOCI_SOTTOCATEGORIE(tipo), false);
    ui->CB_SUBCATEGORIA->setCurrentIndex(ui->CB_SUBCATEGORIA->count() > 0 ? 0 : -1);
    ui->CB_LOCALITA->clear();
    // With TIPO_DATABASE 2 the locality combo stays empty; with 0 it starts with a "(Nessuno)"
    // entry whose data is the same text.
    if (IMPOSTAZIONI.TIPO_DATABASE != 2) {
        if (IMPOSTAZIONI.TIPO_DATABASE == 0)
            ui->CB_LOCALITA->addItem(QStringLiteral("(Nessuno)"), QStringLiteral("(Nessuno)"));
        ESEGUI_PROTETTO([this] {
            for (const VOCE_COMBO &v : VOCI_LOCALITA_ANAGRAFICHE())
                ui->CB_LOCALITA->addItem(v.TESTO, v.CODICE);
        });
        ui->CB_LOCALITA->setCurrentIndex(ui->CB_LOCALITA->count() > 0 ? 0 : -1);
    }
}

void TFRM_RICVELOCEANAGR::SB_TROVAClick()
{
    int subcategoria = 0;
    // The subcategory is 0 when no code can be read from the combo or "(Nessuno)" is shown.
    if (!codiceCombo(ui->CB_SUBCATEGORIA, subcategoria) ||
        ui->CB_SUBCATEGORIA->currentText() == QLatin1String("(Nessuno)"))
        subcategoria = 0;
    const QString localita =
        ui->CB_LOCALITA->currentIndex() >= 0 ? ui->CB_LOCALITA->currentData().toString() : QString();
    ESEGUI_PROTETTO([&] {
        CERCA_ANAGRAFICHE(Q_ANAGRAFICHE, tipoSelezionato(), ui->RIC_RAGSOC->text(), localita, subcategoria);
    });
    // The argument is not read by mostraRisultato.
    mostraRisultato(true);
}

void TFRM_RICVELOCEANAGR::mostraRisultato(bool)
{
    const int n = Q_ANAGRAFICHE.Active() ? Q_ANAGRAFICHE.RecordCount() : 0;
    ui->DBG_ANAGRAFICHE->setColumnWidth(4, 0); // "Tel." collapsed
    // With no rows the grid and the counter are hidden, so a search without hits does not leave
    // earlier results on screen.
    ui->GB_GRIGLIA->setVisible(n > 0);
    ui->L_TROVATE->setVisible(n > 0);
    ui->L_TROVATE->setText(QStringLiteral("N° anagr. trovate : %1").arg(n));
    if (n > 0) {
        ui->DBG_ANAGRAFICHE->setCurrentIndex(m_modello->index(0, 0));
        ui->DBG_ANAGRAFICHE->setFocus();
    }
}

void TFRM_RICVELOCEANAGR::SCEGLI_RIGA()
{
    const QModelIndex i = ui->DBG_ANAGRAFICHE->currentIndex();
    if (!Q_ANAGRAFICHE.Active() || Q_ANAGRAFICHE.IsEmpty() || !i.isValid())
        return;
    // The query is moved to the grid's current row before its fields are read.
    Q_ANAGRAFICHE.SetRecNo(i.row());
    const int codice = Q_ANAGRAFICHE.FieldByName(QStringLiteral("CODICE")).AsInteger();
    // A row without a positive code chooses nothing and the dialog stays open.
    if (codice <= 0)
        return;
    CODICE_SCELTO = codice;
    ESEGUI_PROTETTO([this] { CARICA_ANAGRAFICA_DA_DATABASE(CODICE_SCELTO, false, ANAGRAFICA_SCELTA); });
    const QString ragsoc = Q_ANAGRAFICHE.FieldByName(QStringLiteral("RAGSOC")).AsString();
    const QString cognome = Q_ANAGRAFICHE.FieldByName(QStringLiteral("COGNOME")).AsString();
    // The search text becomes company name plus second line, or surname plus name; with both empty
    // it keeps its old value. RAGSOC "Rossi Srl" with RAGSOC2 empty gives "Rossi Srl " with a
    // trailing space.
    if (!ragsoc.isEmpty())
        TESTO_RICERCA =
            ragsoc + QLatin1Char(' ') + Q_ANAGRAFICHE.FieldByName(QStringLiteral("RAGSOC2")).AsString();
    else if (!cognome.isEmpty())
        TESTO_RICERCA =
            cognome + QLatin1Char(' ') + Q_ANAGRAFICHE.FieldByName(QStringLiteral("NOME")).AsString();
    // The caller reads the chosen row's type back from TIPO_ANAGRAFICA.
    TIPO_ANAGRAFICA = Q_ANAGRAFICHE.FieldByName(QStringLiteral("COD_TIPO")).AsString();
    // The dialog is accepted half a second later by the timer, not here.
    m_chiusura->start();
}

void TFRM_RICVELOCEANAGR::SB_VEDIClick()
{
    const QModelIndex i = ui->DBG_ANAGRAFICHE->currentIndex();
    if (!Q_ANAGRAFICHE.Active() || Q_ANAGRAFICHE.IsEmpty() || !i.isValid())
        return;
    Q_ANAGRAFICHE.SetRecNo(i.row());
    // The card is a modal dialog on the stack, opened on the row's code with the selected type.
    TFRM_SCHEDA_002 scheda(this);
    scheda.APRI_ANAGRAFICA(Q_ANAGRAFICHE.FieldByName(QStringLiteral("CODICE")).AsInteger(), 0,
                           tipoSelezionato(), false);
    scheda.exec();
}

void TFRM_RICVELOCEANAGR::SB_NUOVAClick()
{
    int subcategoria = 0;
    // Empty lists: the clerk is told which table to fill.
    if (ui->CB_TIPOANAGR->count() == 0) {
        NOTIFICA().warning(MESSAGGIO_MANCANO_TIPI_ANAGRAFICA());
        return;
    }
    // A type with no subcategories is named in the warning, so the clerk knows which table to
    // fill.
    if (!tipoSelezionato().isEmpty() && ui->CB_SUBCATEGORIA->count() == 0) {
        NOTIFICA().warning(MESSAGGIO_MANCANO_CATEGORIE_ANAGRAFICA(ui->CB_TIPOANAGR->currentText()));
        return;
    }
    // A new account needs both a type and a subcategory code; without them nothing opens.
    if (tipoSelezionato().isEmpty() || !codiceCombo(ui->CB_SUBCATEGORIA, subcategoria))
        return;
    TFRM_SCHEDA_002 scheda(this);
    // Code 0 and the subcategory from the combo.
    scheda.APRI_ANAGRAFICA(0, subcategoria, tipoSelezionato(), true);
    scheda.exec();
}

void TFRM_RICVELOCEANAGR::SB_STAMPEClick()
{
    // The program name comes from kProgrammaEtichette for this installation; without a path
    // nothing is run.
    const QString programma = PROGRAMMA_FRATELLO(kProgrammaEtichette.valore());
    if (programma.isEmpty())
        return;
    int subcategoria = 0;
    // The result is ignored: a combo without a code passes subcategory 0.
    codiceCombo(ui->CB_SUBCATEGORIA, subcategoria);
    // An empty locality is passed as "(Nessuno)".
    const QString localita = ui->CB_LOCALITA->currentText().isEmpty() ? QStringLiteral("(Nessuno)")
                                                                      : ui->CB_LOCALITA->currentText();
    ExecANDWait(programma, {IMPOSTAZIONI.DB_Principale, tipoSelezionato(), QString::number(subcategoria),
                            QStringLiteral("(Nessuno)"), localita});
}

bool TFRM_RICVELOCEANAGR::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int tasto = static_cast<QKeyEvent *>(evento)->key();
        // Enter in the name edit runs the search and is consumed, so it does not reach the dialog.
        if (oggetto == ui->RIC_RAGSOC && (tasto == Qt::Key_Return || tasto == Qt::Key_Enter)) {
            SB_TROVAClick();
            return true;
        }
        if (oggetto == ui->DBG_ANAGRAFICHE && tasto == Qt::Key_Space) {
            SCEGLI_RIGA();
            return true;
        }
        if (oggetto == ui->DBG_ANAGRAFICHE && tasto == Qt::Key_F3) {
            SB_VEDIClick();
            return true;
        }
    } else if (evento->type() == QEvent::FocusOut && oggetto == ui->CB_TIPOANAGR) {
        APRI_FILTRI();
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TFRM_RICVELOCEANAGR::done(int risultato)
{
    // Stopping the timer keeps a pending timeout from calling accept after the dialog has ended.
    m_chiusura->stop();
    CHIUDO_TABELLE_FORM(this);
    QDialog::done(risultato);
}
