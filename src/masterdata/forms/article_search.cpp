/*
 * Quick article search. The barcode, title and ISBN fields fill a RICERCA_VELOCE, and
 * ESEGUI_RICERCA_VELOCE fills its rows. The rows appear in a read-only grid of title, publisher
 * and barcode. A double-click on a row with a nonzero code sets CODICE_SCELTO and accepts the
 * dialog. An event filter on the three fields and the grid makes Enter run the search, checking
 * the barcode first, and makes F3 in the grid open the article card. The destructor clears
 * FRM_RICARTVELOCE only when it points at this instance.
 */
#include "masterdata/forms/article_search.h"
#include "ui_article_search.h"

#include "core/services/barcodes.h"
#include "core/services/siblings.h"
#include "core/ui/grid_model.h"
#include "core/ui/read_only_grid.h"
#include "masterdata/article_search.h"
#include "masterdata/forms/article_card.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

TFRM_RICARTVELOCE *FRM_RICARTVELOCE = nullptr;

namespace
{
const QString kVespra = QStringLiteral("ZUP_VESPRA.exe");
}

TFRM_RICARTVELOCE::TFRM_RICARTVELOCE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_RICARTVELOCE>())
{
    ui->setupUi(this);
    ui->LB_ISBN->hide();
    ui->E_L_ISBN->hide();
    ui->L_MESSAGGIO->hide();
    // The external search button appears only when the sibling program is found at construction.
    ui->BT_RICERCA_ESTERNA->setVisible(!PROGRAMMA_FRATELLO(kVespra).isEmpty());
    using R = RIGA_RICERCA_ARTICOLO;
    // The model is parented to the dialog, which owns it.
    m_righe = new griglia::ModelloGriglia<R>(this);
    m_righe->impostaColonne({
        {QStringLiteral("Titolo"), griglia::Tipo::Testo, [](const R &r) { return QVariant(r.TITOLO); }},
        {QStringLiteral("Editrice"), griglia::Tipo::Testo, [](const R &r) { return QVariant(r.StEditrice); }},
        {QStringLiteral("Cod. barre"), griglia::Tipo::Codice,
         [](const R &r) { return QVariant(r.CODBAR_UNITARIO); }},
    });
    ui->GRID_ARTICOLI->setModel(m_righe);
    griglia::solaLettura(ui->GRID_ARTICOLI, {.ultimaEstesa = true});
    connect(ui->BT_TROVA, &QPushButton::clicked, this, &TFRM_RICARTVELOCE::BT_TROVAClick);
    connect(ui->BT_RICERCA_ESTERNA, &QPushButton::clicked, this, &TFRM_RICARTVELOCE::BT_RICERCA_ESTERNAClick);
    connect(ui->GRID_ARTICOLI, &QTableView::doubleClicked, this, &TFRM_RICARTVELOCE::GRID_ARTICOLIDblClick);
    // eventFilter receives key events only from these four widgets.
    for (QWidget *w :
         {static_cast<QWidget *>(ui->E_CODBAR_UNITARIO), static_cast<QWidget *>(ui->E_DESCRIZIONE),
          static_cast<QWidget *>(ui->E_L_ISBN), static_cast<QWidget *>(ui->GRID_ARTICOLI)})
        w->installEventFilter(this);
}

TFRM_RICARTVELOCE::~TFRM_RICARTVELOCE()
{
    if (FRM_RICARTVELOCE == this)
        FRM_RICARTVELOCE = nullptr;
}

void TFRM_RICARTVELOCE::BT_TROVAClick()
{
    RICERCA_VELOCE r;
    r.codiceBarre = ui->E_CODBAR_UNITARIO->text();
    r.titolo = ui->E_DESCRIZIONE->text();
    r.isbn = ui->E_L_ISBN->text();
    ESEGUI_RICERCA_VELOCE(r);
    // Title and ISBN are written back after the search, because ESEGUI_RICERCA_VELOCE may have
    // changed them in r.
    ui->E_L_ISBN->setText(r.isbn);
    ui->E_DESCRIZIONE->setText(r.titolo);
    m_righe->sincronizza(r.righe);
}

int TFRM_RICARTVELOCE::codiceRiga(int riga) const
{
    // Any row outside the model, such as -1 when the grid has no current index, yields 0. Callers
    // treat 0 as "no article".
    return riga >= 0 && riga < m_righe->rowCount() ? m_righe->riga(riga).CODICE : 0;
}

void TFRM_RICARTVELOCE::BT_RICERCA_ESTERNAClick()
{
    const QString programma = PROGRAMMA_FRATELLO(kVespra);
    // The program path is looked up again at each click, and the program is run with no arguments.
    if (!programma.isEmpty())
        ExecANDWait(programma, {});
}

void TFRM_RICARTVELOCE::GRID_ARTICOLIDblClick()
{
    const int codice = codiceRiga(ui->GRID_ARTICOLI->currentIndex().row());
    if (codice == 0)
        return;
    CODICE_SCELTO = codice;
    accept();
}

bool TFRM_RICARTVELOCE::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(oggetto, evento);
    const int tasto = static_cast<QKeyEvent *>(evento)->key();
    if (oggetto == ui->GRID_ARTICOLI && tasto == Qt::Key_F3) {
        // The article card is opened modally over this dialog, for the current row only.
        if (const int codice = codiceRiga(ui->GRID_ARTICOLI->currentIndex().row())) {
            TFRM_01_SCHEDA scheda(this);
            scheda.APRI_ARTICOLO(codice, 1);
            scheda.exec();
        }
        // F3 in the grid is consumed even when no row is current.
        return true;
    }
    if (tasto != Qt::Key_Return && tasto != Qt::Key_Enter)
        return QDialog::eventFilter(oggetto, evento);
    // A non-empty barcode is first checked with VERIFICA_ISBN. On failure the message is shown, no
    // search runs and the Enter key is consumed. A valid barcode hides any earlier message.
    if (oggetto == ui->E_CODBAR_UNITARIO && !ui->E_CODBAR_UNITARIO->text().isEmpty()) {
        QString messaggio;
        if (!VERIFICA_ISBN(ui->E_CODBAR_UNITARIO->text(), messaggio)) {
            ui->L_MESSAGGIO->setText(messaggio);
            ui->L_MESSAGGIO->show();
            return true;
        }
        ui->L_MESSAGGIO->hide();
    }
    // Enter in any of the three fields runs the search. Enter in the grid falls through to the
    // dialog's default handling.
    if (oggetto == ui->E_CODBAR_UNITARIO || oggetto == ui->E_DESCRIZIONE || oggetto == ui->E_L_ISBN) {
        BT_TROVAClick();
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}
