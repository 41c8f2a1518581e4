/*
 * Receives a supplier's parcel copy by copy. m_evasione, built from the archive, holds the scan
 * state: each CercaClick calls scansione and then mostraGriglie resyncs three grids, the main list
 * and two floating tool windows with summaries per title and per order. The tool windows are
 * placed to the right of the dialog after it shows and are hidden with it. "Salva carico" saves
 * through salvaCarico and accepts; "Annulla" clears the receipt marks with EvasioneOrdini::annulla
 * and rejects. m_lettureDaSalvare tracks scans not yet saved so that done can ask through
 * LASCIA_MODIFICHE.
 */
#include "reservations/forms/goods_receipt_form.h"

#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/data/archive.h"
#include "core/ui/grid_model.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "core/ui/unsaved_input.h"
#include "platform/db/database.h"
#include "reservations/variants.h"
#include "schools/forms/school_windows.h"
#include "ui_goods_receipt_form.h"

#include <QHeaderView>
#include <QScopeGuard>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>
#include <cmath>

namespace
{

QString numero(double n)
{
    // Same rule as elsewhere: 4 shows as "4", 2.5 with two decimals.
    return mostraDecimale(n, n == std::trunc(n) ? 0 : 2);
}

// Grid laid out over its model with the widths of its columns (0 = hidden).
template <typename Riga>
griglia::ModelloGriglia<Riga> *prepara(QTableView *g, QList<griglia::Colonna<Riga>> colonne,
                                       const QList<int> &larghezze)
{
    // The model is parented to its view, so it is deleted with the grid.
    auto *modello = new griglia::ModelloGriglia<Riga>(g);
    modello->impostaColonne(std::move(colonne));
    g->setModel(modello);
    g->setFont(QFont(QStringLiteral("Arial Narrow")));
    // A narrow column still shows its whole heading ("Q.ar" at this system's font).
    for (int c = 0; c < larghezze.size(); ++c) {
        // A width never goes below the heading's hint; a width of 0 still hides the column.
        g->setColumnWidth(c, std::max(larghezze[c], g->horizontalHeader()->sectionSizeHint(c)));
        g->setColumnHidden(c, larghezze[c] == 0);
    }
    // Every grid is read-only and without row numbers.
    griglia::solaLettura(g, {.senzaNumeri = true});
    return modello;
}

template <typename Riga> griglia::Colonna<Riga> testo(const QString &titolo, QString Riga::*campo)
{
    return {titolo, griglia::Tipo::Testo, [campo](const Riga &r) { return QVariant(r.*campo); }};
}
template <typename Riga> griglia::Colonna<Riga> intero(int Riga::*campo)
{
    // Integer columns have no heading; each use below is a hidden key column of width 0.
    return {QString(), griglia::Tipo::Intero, [campo](const Riga &r) { return QVariant(r.*campo); }};
}
// Copies: whole numbers without decimals.
template <typename Riga> griglia::Colonna<Riga> copie(const QString &titolo, double Riga::*campo)
{
    // The raw double is the cell's value and numero gives the shown text, so 4.0 displays as "4".
    return {titolo, griglia::Tipo::Quantita, [campo](const Riga &r) { return QVariant(r.*campo); },
            [campo](const Riga &r) { return numero(r.*campo); }};
}

QWidget *finestraStrumenti(QWidget *padre, const QString &titolo, QTableView *&griglia, const QString &nome)
{
    // A Qt::Tool window with a parent floats over the dialog instead of sitting in its layout.
    auto *w = new QWidget(padre, Qt::Tool);
    w->setWindowTitle(titolo);
    w->setObjectName(nome);
    auto *l = new QVBoxLayout(w);
    // The new view is returned through the griglia reference for the caller to keep.
    griglia = new QTableView(w);
    l->addWidget(griglia);
    w->resize(420, 260);
    return w;
}

} // namespace

void APRI_SITUAZIONE_TITOLO(int codiceArticolo)
{
    // Opens the title situation through the school command, passing the article code and 0.0.
    ESEGUI_COMANDO(ComandiScuole::SITUAZIONE_LIBRO, nullptr, codiceArticolo, 0.0);
}

// m_evasione is built from the archive when the dialog is created, before any scan.
TFRM_CB_EVASIORINI::TFRM_CB_EVASIORINI(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_CB_EVASIORINI>()), m_evasione(archivio())
{
    ui->setupUi(this);
    using E = RIGA_EVASIONE;
    // The twelve widths match the twelve columns; the zeros hide LIBRO, ORDINE, CLIENTE and
    // FORNITORE.
    m_righeElenco = prepara<E>(
        ui->SG_ELENCO,
        {intero(&E::LIBRO),
         {QStringLiteral("data"), griglia::Tipo::Data, [](const E &e) { return QVariant(e.DATA_PRENOT); }},
         testo(QStringLiteral("Cliente"), &E::CLIENTE_TESTO),
         testo(QStringLiteral("Libro"), &E::LIBRO_TESTO),
         copie(QStringLiteral("Q.co"), &E::QCO),
         copie(QStringLiteral("Q.ar"), &E::QAR),
         intero(&E::ORDINE),
         testo(QStringLiteral("Ordine"), &E::ORDINE_TESTO),
         intero(&E::CLIENTE),
         intero(&E::FORNITORE),
         testo(QStringLiteral("Distributore"), &E::DISTRIBUTORE),
         copie(QStringLiteral("Q.or"), &E::QOR)},
        {0, 75, 150, 150, 22, 22, 0, 130, 0, 0, 130, 22});
    m_finestraRiepilogo = finestraStrumenti(this, QStringLiteral("Riepilogo del carico per titolo"),
                                            m_riepilogo, QStringLiteral("TW_RIEPILOGO"));
    m_riepilogo->setObjectName(QStringLiteral("SG_Riepilogo"));
    using T = RIEPILOGO_TITOLO_EVASIONE;
    m_righeTitoli =
        prepara<T>(m_riepilogo,
                   {intero(&T::LIBRO), testo(QStringLiteral("Libro"), &T::LIBRO_TESTO),
                    copie(QStringLiteral("Q.ar"), &T::QAR), copie(QStringLiteral("Q.or"), &T::QOR),
                    intero(&T::ORDINE), testo(QStringLiteral("Distributore"), &T::DISTRIBUTORE)},
                   {0, 150, 20, 20, 0, 130});
    m_finestraOrdini = finestraStrumenti(this, QStringLiteral("Riepilogo degli ordini in evasione"), m_ordini,
                                         QStringLiteral("TW_ORDINI"));
    m_ordini->setObjectName(QStringLiteral("SG_Ordini"));
    using O = RIEPILOGO_ORDINE_EVASIONE;
    m_righeOrdini = prepara<O>(m_ordini,
                               {intero(&O::ORDINE), testo(QStringLiteral("Ordine"), &O::ORDINE_TESTO),
                                testo(QStringLiteral("Distributore"), &O::DISTRIBUTORE),
                                copie(QStringLiteral("Q.ar"), &O::QAR),
                                copie(QStringLiteral("Q.or"), &O::QOR), intero(&O::FORNITORE)},
                               {0, 150, 130, 20, 20, 0});
    ui->CB_SMARCAORDINE->setChecked(!variantePrenotazioni().ordiniApertiDopoCarico);

    const auto protetto = [this](void (TFRM_CB_EVASIORINI::*slot)()) {
        return [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); };
    };
    // Enter in the copies only moves to the barcode; the scan itself reads the copies when the
    // barcode is entered.
    connect(ui->N_COPIE, &QLineEdit::returnPressed, this, [this] { ui->E_CB->setFocus(); });
    connect(ui->E_CB, &QLineEdit::returnPressed, this, protetto(&TFRM_CB_EVASIORINI::CercaClick));
    connect(ui->E_ISBN, &QLineEdit::returnPressed, this, protetto(&TFRM_CB_EVASIORINI::CercaClick));
    connect(ui->Cerca, &QPushButton::clicked, this, protetto(&TFRM_CB_EVASIORINI::CercaClick));
    connect(ui->abcPicSpeedBtn1, &QPushButton::clicked, this,
            protetto(&TFRM_CB_EVASIORINI::abcPicSpeedBtn1Click));
    connect(ui->abcPicSpeedBtn2, &QPushButton::clicked, this,
            protetto(&TFRM_CB_EVASIORINI::abcPicSpeedBtn2Click));
    connect(ui->SG_ELENCO, &QTableView::doubleClicked, this, [this](const QModelIndex &cella) {
        // The current index moves to column 1 of the clicked row before the handler reads the row.
        ui->SG_ELENCO->setCurrentIndex(cella.siblingAtColumn(1));
        ESEGUI_PROTETTO([this] { SG_ELENCODblClick(); });
    });
}

TFRM_CB_EVASIORINI::~TFRM_CB_EVASIORINI() = default;

void TFRM_CB_EVASIORINI::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Beside the form once it has its place on the screen.
    QTimer::singleShot(0, this, [this] {
        // Runs after the show is handled, when the frame has its final geometry: the summary goes
        // 8 px to the right, the orders window 8 px below it.
        const QRect r = frameGeometry();
        m_finestraRiepilogo->show();
        m_finestraOrdini->show();
        m_finestraRiepilogo->move(r.right() + 8, r.top());
        m_finestraOrdini->move(r.right() + 8, r.top() + m_finestraRiepilogo->frameGeometry().height() + 8);
        // Showing the tool windows can take activation, so the dialog takes it back with focus on
        // the copies.
        activateWindow();
        ui->N_COPIE->setFocus();
    });
    ui->N_COPIE->setFocus();
}

void TFRM_CB_EVASIORINI::hideEvent(QHideEvent *evento)
{
    // The tool windows are separate windows, so they are hidden explicitly with the dialog.
    m_finestraRiepilogo->hide();
    m_finestraOrdini->hide();
    QDialog::hideEvent(evento);
}

void TFRM_CB_EVASIORINI::CercaClick()
{
    const QString ean = ui->E_CB->text().trimmed();
    // An empty barcode just returns to the copies field, with no message.
    if (ean.isEmpty()) {
        ui->N_COPIE->setFocus();
        return;
    }
    bool ok = false;
    // The count is a whole number kept as a double; "3" gives 3.0, while "0", "-1" or "x" are
    // refused.
    const double copie = ui->N_COPIE->text().trimmed().toInt(&ok);
    if (!ok || copie <= 0) {
        NOTIFICA().error(QStringLiteral("'%1' non è un numero di copie valido.").arg(ui->N_COPIE->text()));
        ui->N_COPIE->setFocus();
        return;
    }
    // Every exit after validation, including an exception from scansione, resets the fields and
    // the focus for the next scan.
    const auto fine = qScopeGuard([this] {
        ui->N_COPIE->setFocus();
        ui->E_CB->clear();
        ui->E_ISBN->clear();
    });
    // A code not in any order leaves the unsaved flag unchanged; every other result marks the
    // scans unsaved.
    if (m_evasione.scansione(ean, copie) == EvasioneOrdini::Esito::NonInOrdine)
        NOTIFICA().information(QStringLiteral("Articolo non presente in ordine."));
    else
        m_lettureDaSalvare = true;
    // The grids are resynced even when the code was not in an order.
    mostraGriglie();
}

// After a scan only the rows that changed are repainted.
void TFRM_CB_EVASIORINI::mostraGriglie()
{
    m_righeElenco->sincronizza(m_evasione.elenco());
    m_righeTitoli->sincronizza(m_evasione.titoli());
    m_righeOrdini->sincronizza(m_evasione.ordini());
}

void TFRM_CB_EVASIORINI::abcPicSpeedBtn1Click()
{
    EvasioneOrdini::annulla(archivio());
    m_lettureDaSalvare = false; // dropped on purpose
    reject();
}

void TFRM_CB_EVASIORINI::abcPicSpeedBtn2Click()
{
    // If salvaCarico throws, the flag stays set and the dialog stays open.
    m_evasione.salvaCarico(ui->CB_SMARCAORDINE->isChecked());
    m_lettureDaSalvare = false;
    accept();
}

void TFRM_CB_EVASIORINI::done(int risultato)
{
    if (m_lettureDaSalvare) {
        bool salvato = false;
        // Gets a save and a discard callback; when LASCIA_MODIFICHE returns false the dialog stays
        // open.
        if (!LASCIA_MODIFICHE(
                [&] {
                    // The save accepts, which re-enters done with the flag cleared and closes the
                    // dialog.
                    salvato = ESEGUI_PROTETTO([this] { abcPicSpeedBtn2Click(); });
                    return salvato;
                },
                [this] {
                    ESEGUI_PROTETTO([] { EvasioneOrdini::annulla(archivio()); });
                    m_lettureDaSalvare = false;
                }))
            return;
        // Returns so the dialog is not closed a second time with the original result.
        if (salvato)
            return; // the save closed the window
    }
    QDialog::done(risultato);
}

void TFRM_CB_EVASIORINI::SG_ELENCODblClick()
{
    const int r = ui->SG_ELENCO->currentIndex().row();
    // Guards against no current cell (row -1) and an index beyond the model.
    if (r < 0 || r >= m_righeElenco->rowCount())
        return;
    APRI_SITUAZIONE_TITOLO(m_righeElenco->riga(r).LIBRO);
}
