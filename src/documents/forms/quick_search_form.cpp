/*
 * Searches the article catalogue with the filters typed or picked in the dialog and returns the
 * chosen article in ARTICOLO. The caller may preset ARTICOLO before showing. The first show copies
 * its barcode or description into the filters, runs a search, then clears ARTICOLO so that
 * afterwards it only holds a result. Enter in a filter field runs the search. Space or a double
 * click on a result loads the full article and accepts, and F3 opens the card of the selected
 * article.
 */
#include "documents/forms/quick_search_form.h"

#include "core/base/busy_cursor.h"
#include "core/data/archive.h"
#include "core/records/loaders_articles.h"
#include "core/ui/grid_delegates.h"
#include "masterdata/forms/article_card.h"
#include "ui_quick_search_form.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>

using namespace documenti;

namespace
{

using C = griglia::Colonna<ArticoloRicerca>;

C testo(const QString &titolo, QString ArticoloRicerca::*campo)
{
    C c;
    c.titolo = titolo;
    c.valore = [campo](const ArticoloRicerca &a) { return QVariant(a.*campo); };
    return c;
}

// Each item stores its table code as item data, which TROVA_ARTICOLIClick reads; with an empty
// table currentData is invalid and toInt gives 0.
void riempi(QComboBox *combo, TabellaArticoli tabella)
{
    for (const auto &[codice, descrizione] : vociTabellaArticoli(archivio(), tabella))
        combo->addItem(descrizione, codice);
    combo->setCurrentIndex(0);
}

} // namespace

TFRM_RIC_AVANZATA2::TFRM_RIC_AVANZATA2(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_RIC_AVANZATA2>()), m_modello(this)
{
    ui->setupUi(this);
    // Only these three fields answer Enter, and eventFilter tests for the same three.
    for (QLineEdit *e : {ui->E_Descrizione, ui->E_CODI, ui->E_CODBARRE})
        e->installEventFilter(this);
    riempi(ui->CB_MARCA, TabellaArticoli::Marca);
    riempi(ui->CB_CATEGORIA, TabellaArticoli::Categoria);
    riempi(ui->CB_SOTTOCATEGORIA, TabellaArticoli::Subcategoria);

    C prezzo;
    prezzo.titolo = QStringLiteral("Prezzo");
    prezzo.tipo = griglia::Tipo::Importo;
    prezzo.valore = [](const ArticoloRicerca &a) { return QVariant(a.PREZZO_FINALE); };
    prezzo.testo = [](const ArticoloRicerca &a) { return a.TPREZZO; };
    m_modello.impostaColonne({testo(QStringLiteral("Codice"), &ArticoloRicerca::StCodice),
                              testo(QStringLiteral("Descrizione"), &ArticoloRicerca::StDescrizione), prezzo,
                              testo(QStringLiteral("Marca"), &ArticoloRicerca::MARCA),
                              testo(QStringLiteral("Categoria"), &ArticoloRicerca::CATEGORIA),
                              testo(QStringLiteral("Sotto categoria"), &ArticoloRicerca::St_SubCategoria),
                              testo(QStringLiteral("U.M."), &ArticoloRicerca::St_UM)});
    ui->DBG_RICERCA->setModel(&m_modello);
    griglia::installaDelegati(ui->DBG_RICERCA);
    const int larghezze[] = {90, 300, 70, 120, 120, 120, 50};
    for (int c = 0; c < 7; ++c)
        ui->DBG_RICERCA->setColumnWidth(c, larghezze[c]);
    ui->DBG_RICERCA->installEventFilter(this);
    ui->DBG_RICERCA->hide();

    connect(ui->TROVA_ARTICOLI, &QPushButton::clicked, this, &TFRM_RIC_AVANZATA2::TROVA_ARTICOLIClick);
    connect(ui->SB_NUOVO, &QPushButton::clicked, this, &TFRM_RIC_AVANZATA2::SB_NUOVOClick);
    connect(ui->DBG_RICERCA, &QTableView::doubleClicked, this, &TFRM_RIC_AVANZATA2::DBG_RICERCADblClick);
}

TFRM_RIC_AVANZATA2::~TFRM_RIC_AVANZATA2() = default;

void TFRM_RIC_AVANZATA2::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Presets are applied only once, so showing the dialog again keeps the user's filters.
    if (m_preimpostato)
        return;
    m_preimpostato = true;
    // The barcode takes precedence over the description: only one of them is filled in and
    // searched.
    if (!ARTICOLO.CODBAR_UNITARIO.trimmed().isEmpty()) {
        ui->E_CODBARRE->setText(ARTICOLO.CODBAR_UNITARIO.trimmed());
        TROVA_ARTICOLIClick();
    } else if (!ARTICOLO.DESCRIZIONE.trimmed().isEmpty()) {
        ui->E_Descrizione->setText(ARTICOLO.DESCRIZIONE.trimmed());
        TROVA_ARTICOLIClick();
    }
    // The brand is selected after any preset search has already run, so it filters only later
    // searches.
    if (ARTICOLO.MARCA.CODICE != 0) {
        if (const int i = ui->CB_MARCA->findData(ARTICOLO.MARCA.CODICE); i >= 0)
            ui->CB_MARCA->setCurrentIndex(i);
        ui->E_Descrizione->setFocus();
    }
    // Cleared so that closing without a choice returns a default-built article rather than the
    // preset.
    ARTICOLO = SCH_ARTICOLO();
}

void TFRM_RIC_AVANZATA2::TROVA_ARTICOLIClick()
{
    CursoreAttesa attesa;
    FiltroRicercaVeloce f;
    f.descrizione = ui->E_Descrizione->text();
    f.codice = ui->E_CODI->text();
    f.codBarre = ui->E_CODBARRE->text();
    f.marca = ui->CB_MARCA->currentData().toInt();
    f.categoria = ui->CB_CATEGORIA->currentData().toInt();
    f.subcategoria = ui->CB_SOTTOCATEGORIA->currentData().toInt();
    m_modello.caricaRighe(TROVA_ARTICOLI(archivio(), f));
    ui->DBG_RICERCA->setVisible(m_modello.rowCount() > 0);
    if (m_modello.rowCount() > 0) {
        // Focus moves to the grid, on the description column, so Space picks at once; with no rows
        // the grid is hidden and focus stays where it was.
        ui->DBG_RICERCA->setCurrentIndex(m_modello.index(0, 1));
        ui->DBG_RICERCA->setFocus();
    }
}

void TFRM_RIC_AVANZATA2::DBG_RICERCADblClick()
{
    const int r = ui->DBG_RICERCA->currentIndex().row();
    // Rows with code 0 cannot be chosen; the full article is then read from the archive rather
    // than taken from the search row.
    if (r < 0 || r >= m_modello.rowCount() || m_modello.riga(r).CODICE == 0)
        return;
    CARICA_ARTICOLO_DA_DATABASE(m_modello.riga(r).CODICE, true, ARTICOLO);
    accept();
}

void TFRM_RIC_AVANZATA2::SB_NUOVOClick()
{
    TFRM_01_SCHEDA scheda(this);
    // The new-article card opens modally only if APRI_ARTICOLO succeeds; the result list is not
    // searched again afterwards.
    if (scheda.APRI_ARTICOLO(0, 0))
        scheda.exec();
}

bool TFRM_RIC_AVANZATA2::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(evento)->key();
        if ((oggetto == ui->E_Descrizione || oggetto == ui->E_CODI || oggetto == ui->E_CODBARRE) &&
            (k == Qt::Key_Return || k == Qt::Key_Enter)) {
            TROVA_ARTICOLIClick();
            return true;
        }
        if (oggetto == ui->DBG_RICERCA && k == Qt::Key_Space) {
            DBG_RICERCADblClick();
            return true;
        }
    }
    // F3 is handled on key release and is consumed even when no row is current; the card opens for
    // the current row's code.
    if (evento->type() == QEvent::KeyRelease && oggetto == ui->DBG_RICERCA &&
        static_cast<QKeyEvent *>(evento)->key() == Qt::Key_F3) {
        const int r = ui->DBG_RICERCA->currentIndex().row();
        if (r >= 0) {
            TFRM_01_SCHEDA scheda(this);
            if (scheda.APRI_ARTICOLO(m_modello.riga(r).CODICE, 1))
                scheda.exec();
        }
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}
