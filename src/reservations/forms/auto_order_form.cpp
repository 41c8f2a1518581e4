/*
 * Generates the automatic supplier orders and lets the user save and print them. The constructor
 * builds the grid over RIGA_ORDINE_AUTOMATICO, fills the supplier combo from TB_ANAGRAFICA
 * accounts of type 'F', and wires every command through ESEGUI_PROTETTO. The first show starts
 * BTN_GENARAClick from a zero timer. It removes orphan reservations, optionally runs the general
 * check, and fills m_righe through GENERA_ORDINI_AUTOMATICI, driving the progress bar and a
 * coloured light per phase. Generation happens once per dialog. Saving passes m_righe to
 * SALVA_ORDINI_AUTOMATICI and closes the dialog. Selecting a row shows its title and its brand's
 * distributor, which SB_SALVA_DISTRIBUTOREClick can change.
 */
#include "reservations/forms/auto_order_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/loaders_accounts.h"
#include "core/records/records.h"
#include "core/records/records_documents.h"
#include "core/services/siblings.h"
#include "core/session/data_module.h"
#include "core/shell/info_panels.h"
#include "core/ui/button_glyphs.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/grid_model.h"
#include "core/ui/progress_repaint.h"
#include "core/ui/protected_command.h"
#include "documents/printing.h"
#include "masterdata/forms/article_card.h"
#include "masterdata/lookup_lists.h"
#include "platform/db/database.h"
#include "reservations/forms/booking_situation_form.h"
#include "reservations/forms/reservation_card_form.h"
#include "schools/forms/school_windows.h"
#include "ui_auto_order_form.h"

#include <QHeaderView>
#include <QMenu>
#include <QScopeGuard>
#include <QShortcut>
#include <QTableView>
#include <QTimer>

namespace
{

// The sibling program behind "ORDINE PREVENTIVO". Its button is visible only when
// PROGRAMMA_FRATELLO finds it.
const QString kPreventivo = QStringLiteral("ZUP_ORDINEPREV.exe");
// The order printed without its preview.
const installazione::Tabella<bool> kSenzaAnteprima{{{{1100}, true}}, false};

// When FORMATO_IMPORTI is empty, the mask "#,##0.00" is used.
QString importo(double v)
{
    return formattaConMaschera(FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI, v);
}

} // namespace

TFRM_AUTOORDINE::TFRM_AUTOORDINE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_AUTOORDINE>())
{
    ui->setupUi(this);
    // Accesso_dati may be null; in that case the save button keeps no glyph.
    if (Accesso_dati)
        IMPOSTA_GLIFO_BOTTONE(Accesso_dati->ICONE_24x24, ui->SB_SALVA_DISTRIBUTORE, 31);
    using R = RIGA_ORDINE_AUTOMATICO;
    using griglia::Tipo;
    m_griglia = new griglia::ModelloGriglia<R>(this);
    // The widths array and the hidden indexes 4–6 (LIBRO, FORNITORE, SCRITTA) follow this column
    // order. Adding or moving a column means updating both.
    m_griglia->impostaColonne({
        {QStringLiteral("Titolo"), Tipo::Testo, [](const R &r) { return QVariant(r.TITOLO); }},
        {QStringLiteral("Casa editrice"), Tipo::Testo, [](const R &r) { return QVariant(r.EDITORE); }},
        {QStringLiteral("Q.tà"), Tipo::Quantita, [](const R &r) { return QVariant(r.QTA); }, {}, {}, 3},
        {QStringLiteral("Fornitore"), Tipo::Testo, [](const R &r) { return QVariant(r.NOME_FORNITORE); }},
        {QString(), Tipo::Intero, [](const R &r) { return QVariant(r.LIBRO); }},
        {QString(), Tipo::Intero, [](const R &r) { return QVariant(r.FORNITORE); }},
        {QString(), Tipo::Intero, [](const R &r) { return QVariant(r.SCRITTA ? 1 : 0); }},
        {QStringLiteral("Prezzo"), Tipo::Importo, [](const R &r) { return QVariant(r.PREZZO); },
         [](const R &r) { return importo(r.PREZZO); }},
        {QStringLiteral("EAN"), Tipo::Testo, [](const R &r) { return QVariant(r.EAN); }},
    });
    QTableView *g = ui->SG_LIBRI;
    g->setModel(m_griglia);
    // The zero widths belong to the three hidden code columns.
    const int larghezze[] = {260, 150, 70, 150, 0, 0, 0, 60, 100};
    for (int c = 0; c < 9; ++c)
        g->setColumnWidth(c, larghezze[c]);
    for (int c : {4, 5, 6})
        g->setColumnHidden(c, true);
    g->verticalHeader()->hide();
    // When the installation table gives true, the preview box starts unchecked.
    if (kSenzaAnteprima.valore())
        ui->CB_ANTEPRIMA->setChecked(false);
    ui->abcPicSpeedBtn5->setVisible(!PROGRAMMA_FRATELLO(kPreventivo).isEmpty());
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_ANAGRAFICA"), QString(), QString(),
                            QStringLiteral("CODICE, RAGSOC"), QStringLiteral("WHERE COD_TIPO='F'"),
                            QStringLiteral("RAGSOC"), ui->CB_DISTRIBUTORE, false, false);
    // The combo is sorted by RAGSOC, so the first supplier by name is selected; an empty combo
    // stays unselected.
    if (ui->CB_DISTRIBUTORE->count() > 0)
        ui->CB_DISTRIBUTORE->setCurrentIndex(0);

    // Wraps a member slot so that the click calls it inside ESEGUI_PROTETTO. Every handler
    // connected below uses it.
    const auto protetto = [this](void (TFRM_AUTOORDINE::*slot)()) {
        return [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); };
    };
    connect(ui->BTN_GENARA, &QPushButton::clicked, this, protetto(&TFRM_AUTOORDINE::BTN_GENARAClick));
    connect(ui->abcPicSpeedBtn2, &QPushButton::clicked, this,
            protetto(&TFRM_AUTOORDINE::abcPicSpeedBtn2Click));
    connect(ui->abcPicSpeedBtn3, &QPushButton::clicked, this,
            protetto(&TFRM_AUTOORDINE::abcPicSpeedBtn3Click));
    connect(ui->abcPicSpeedBtn5, &QPushButton::clicked, this,
            protetto(&TFRM_AUTOORDINE::abcPicSpeedBtn5Click));
    connect(ui->SB_SALVA_DISTRIBUTORE, &QPushButton::clicked, this,
            protetto(&TFRM_AUTOORDINE::SB_SALVA_DISTRIBUTOREClick));
    // A click and the arrow keys show the title of the current row.
    connect(g->selectionModel(), &QItemSelectionModel::currentChanged, this,
            protetto(&TFRM_AUTOORDINE::SG_LIBRIClick));

    auto *menu = new QMenu(this);
    QAction *dettaglio = menu->addAction(QStringLiteral("Dettaglio Libro"), this,
                                         protetto(&TFRM_AUTOORDINE::DettaglioLibro1Click));
    dettaglio->setShortcut(Qt::Key_F3);
    QAction *situazione = menu->addAction(QStringLiteral("Situazione Prenot./Classi"), this,
                                          protetto(&TFRM_AUTOORDINE::SituazionePrenotClassi1Click));
    situazione->setShortcut(Qt::Key_F6);
    // With WidgetWithChildrenShortcut, F3 and F6 fire only while the grid or one of its children
    // has focus. Adding the actions to the grid is what makes the shortcuts live.
    for (QAction *a : {dettaglio, situazione}) {
        a->setShortcutContext(Qt::WidgetWithChildrenShortcut);
        g->addAction(a);
    }
    // The point arrives in viewport coordinates and is mapped to the screen before the menu pops
    // up.
    connect(g, &QWidget::customContextMenuRequested, this,
            [g, menu](const QPoint &p) { menu->popup(g->viewport()->mapToGlobal(p)); });
}

TFRM_AUTOORDINE::~TFRM_AUTOORDINE() = default;

void TFRM_AUTOORDINE::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // showEvent runs again after each hide and show; the panel, the title and the generation
    // happen only the first time.
    if (m_mostrato)
        return;
    m_mostrato = true;
    // With FORNITORE 0 (all suppliers), the window keeps its own title and the account panel is
    // not shown.
    if (FORNITORE > 0) {
        SCH_ANAGRAFICA a;
        CREA_PANNELLO_ANAGRAFICA(FORNITORE, ui->P_ANAGRAFICA, a);
        ui->P_ANAGRAFICA->show();
        QString tel;
        QString fax;
        TELEFONO_E_FAX_ANAGRAFICA(FORNITORE, tel, fax);
        setWindowTitle(QStringLiteral("Generazione ORDINE per ") + a.NOMINATIVO + QStringLiteral(", Tel. ") +
                       tel + QStringLiteral(", Fax. ") + fax);
    }
    // The generation once the window is on screen: it shows its steps as they run.
    QTimer::singleShot(0, this, [this] { ESEGUI_PROTETTO([this] { BTN_GENARAClick(); }); });
}

void TFRM_AUTOORDINE::luce(const QColor &colore)
{
    // The light is a rounded coloured patch. repaint() shows the colour at once, since the
    // generation holds control until it ends.
    ui->SS_ORDINE->setStyleSheet(
        QStringLiteral("background-color: %1; border: 1px solid gray; border-radius: 11px;")
            .arg(colore.name()));
    ui->SS_ORDINE->show();
    ui->SS_ORDINE->repaint();
}

void TFRM_AUTOORDINE::stato(const QString &testo)
{
    ui->L_STATO->setText(testo);
    ui->L_STATO->setVisible(!testo.isEmpty());
    // A temporary RidisegnoAvanzamento is called with true, the same call the progress callback
    // makes when a step completes.
    RidisegnoAvanzamento()(true);
}

void TFRM_AUTOORDINE::BTN_GENARAClick()
{
    CursoreAttesa attesa;
    // The guard clears the status line on every exit, including the early return below and an
    // exception.
    const auto fine = qScopeGuard([this] { stato(QString()); });
    stato(QStringLiteral("Eliminazione prenotazioni senza alunno"));
    // Orphan reservations are deleted on every click, even after a generation, because the
    // m_generazioni test comes later.
    ELIMINA_PRENOTAZIONI_ORFANE(archivio());
    if (VERIFICA_PRIMA_DEGLI_ORDINI()) {
        // The booking situation runs the general check with its own bar, and closes itself.
        stato(QStringLiteral("Verifica generale distribuzione libri"));
        TFRM_SITUAZIONEGENERALE situazione(this);
        situazione.MODO = 1;
        situazione.FORNITORE = FORNITORE;
        situazione.exec();
    }
    // A second generation only shows the message; m_righe keeps the first result.
    if (m_generazioni > 0) {
        NOTIFICA().information(QStringLiteral("Generazione già eseguita ! "));
        return;
    }
    // ridisegna outlives the generation call, so the callback can safely hold a reference to it.
    RidisegnoAvanzamento ridisegna;
    m_righe = GENERA_ORDINI_AUTOMATICI(
        archivio(), FORNITORE, ui->CB_PAUSA->isChecked(),
        [this, &ridisegna](int fatti, int totale, const QString &) {
            // The maximum is kept at least 1, so a total of 0 still gives the bar a valid range.
            ui->PIB->setMaximum(std::max(totale, 1));
            ui->PIB->setValue(fatti);
            ridisegna(fatti == totale);
        },
        [this](FaseOrdini fase) {
            // The light as each step starts: red, light red, then pale yellow; the bar runs
            // through each step.
            if (fase == FaseOrdini::Pause)
                luce(Qt::red);
            else if (fase == FaseOrdini::Doppie)
                luce(QColor(255, 128, 128));
            else if (fase == FaseOrdini::Fabbisogno)
                luce(QColor(250, 255, 175));
            ui->PIB->setValue(0);
            ui->PIB->show();
            stato(TESTO_FASE_ORDINI(fase));
        });
    mostraRighe();
    ui->PIB->hide();
    // Green once the rows are listed.
    luce(QColor(0, 255, 0));
    ++m_generazioni;
}

void TFRM_AUTOORDINE::mostraRighe()
{
    // Only the rows that changed (a save marks the rows written) are repainted.
    m_griglia->sincronizza(m_righe);
}

void TFRM_AUTOORDINE::abcPicSpeedBtn2Click()
{
    // The boxes are read before saving. The print callback captures copies of them.
    const bool stampa = ui->CB_ORDINE->isChecked();
    const bool anteprima = ui->CB_ANTEPRIMA->isChecked();
    // Each saved order is printed only when CB_ORDINE was checked. COD_DOCUMENTO_STAMPA is set to
    // the order's code before ESEGUI_STAMPA_ORDINE_FORNITORE runs.
    m_ordini = SALVA_ORDINI_AUTOMATICI(
        archivio(), m_righe, [](const QString &nome) { NOTIFICA().information(nome); },
        [stampa, anteprima](const ORDINE_AUTOMATICO &o) {
            if (!stampa)
                return;
            COD_DOCUMENTO_STAMPA = o.CODICE;
            ESEGUI_STAMPA_ORDINE_FORNITORE(o.CODICE, anteprima);
        });
    // The grid is synchronised with the rows as saving left them, then "FINE" is shown and the
    // dialog closes as accepted.
    mostraRighe();
    NOTIFICA().information(QStringLiteral("FINE "));
    accept();
}

void TFRM_AUTOORDINE::abcPicSpeedBtn3Click()
{
    reject();
}

void TFRM_AUTOORDINE::abcPicSpeedBtn5Click()
{
    // The supplier code goes to the sibling program as its only argument; it is "0" when the
    // dialog covers all suppliers.
    ESEGUI_PROGRAMMA_FRATELLO(kPreventivo, {QString::number(FORNITORE)});
}

int TFRM_AUTOORDINE::libroCorrente() const
{
    // 0 stands for no title: no current row, or a row index outside m_righe. Every caller tests
    // for it.
    const int r = ui->SG_LIBRI->currentIndex().row();
    return r >= 0 && r < m_righe.size() ? m_righe[r].LIBRO : 0;
}

void TFRM_AUTOORDINE::SG_LIBRIClick()
{
    if (const int libro = libroCorrente())
        MOSTRA_ARTICOLO_DISTRIBUTORE(libro);
}

void TFRM_AUTOORDINE::MOSTRA_ARTICOLO_DISTRIBUTORE(int libro)
{
    ui->PANNELLO_ARTICOLO->show();
    CREA_PANNELLO_ARTICOLO(libro, ui->P_DATI_ARTICOLO, m_articolo);
    // CODICE is set after the panel is built. SB_SALVA_DISTRIBUTOREClick reads 0 here as no title
    // shown.
    m_articolo.CODICE = libro;
    // The distributor comes from the title's brand. Its code is kept as the current association
    // that CAMBIA_DISTRIBUTORE_MARCA receives.
    const SCH_FORNITORE f = DISTRIBUTORE_MARCA(archivio(), m_articolo.MARCA.CODICE);
    m_fornitoreArticolo = f.CODICE;
    // With no association the selection stays where it was.
    const int i = f.CODICE > 0 ? ui->CB_DISTRIBUTORE->findText(f.RAGSOC) : -1;
    if (i >= 0)
        ui->CB_DISTRIBUTORE->setCurrentIndex(i);
}

void TFRM_AUTOORDINE::DettaglioLibro1Click()
{
    const int libro = libroCorrente();
    if (libro == 0)
        return;
    TFRM_01_SCHEDA scheda(this);
    scheda.APRI_ARTICOLO(libro, 1);
    scheda.exec();
}

void TFRM_AUTOORDINE::SituazionePrenotClassi1Click()
{
    if (const int libro = libroCorrente())
        ESEGUI_COMANDO(ComandiScuole::SITUAZIONE_LIBRO, this, libro, 0.0);
}

void TFRM_AUTOORDINE::SB_SALVA_DISTRIBUTOREClick()
{
    // Nothing happens until a title has been shown and a supplier is selected.
    if (m_articolo.CODICE == 0 || ui->CB_DISTRIBUTORE->currentIndex() < 0)
        return;
    // RUOLO_CODICE holds the account code that the combo loaded from the CODICE column.
    const int scelto = ui->CB_DISTRIBUTORE->currentData(RUOLO_CODICE).toInt();
    SCH_ANAGRAFICA a;
    CARICA_ANAGRAFICA_DA_DATABASE(scelto, false, a);
    if (!NOTIFICA().confirm(QStringLiteral("Vuoi cambiare distribuzione : ") + a.RAGSOC +
                            QStringLiteral(" ?")))
        return;
    // Moves the brand from the remembered distributor to the chosen one.
    CAMBIA_DISTRIBUTORE_MARCA(archivio(), m_articolo.MARCA.CODICE, m_fornitoreArticolo, scelto);
}
