/*
 * Shows the price lists of one article in a grid and hands a chosen row's two prices back to the
 * caller. The constructor reads the lists and fills the model. A double click or Enter on the
 * grid, which reaches eventFilter, copies the current row's prices into PREZZO_IVATO and
 * PREZZO_NETTO and accepts the dialog.
 */
#include "documents/forms/price_list_form.h"

#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/ui/grid_delegates.h"
#include "ui_price_list_form.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QTableView>

using namespace documenti;

TFRM_ELENCO_PREZZI::TFRM_ELENCO_PREZZI(int articolo, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_ELENCO_PREZZI>()), m_modello(this)
{
    ui->setupUi(this);
    const ListiniArticolo l = listiniArticolo(archivio(), articolo);
    ui->Label1->setText(l.Label1);
    ui->Label2->setText(l.Label2);
    using C = griglia::Colonna<VoceListino>;
    // Each column factory captures a pointer to member, so one lambda shape serves every field of
    // that type; importo also takes its decimals from the settings when the dialog is built.
    auto testo = [](const QString &titolo, QString VoceListino::*campo) {
        C c;
        c.titolo = titolo;
        c.valore = [campo](const VoceListino &r) { return QVariant(r.*campo); };
        return c;
    };
    auto importo = [](const QString &titolo, double VoceListino::*campo) {
        C c;
        c.titolo = titolo;
        c.tipo = griglia::Tipo::Importo;
        c.decimali = IMPOSTAZIONI.CIFRE_DECIMALI;
        c.valore = [campo](const VoceListino &r) { return QVariant(r.*campo); };
        return c;
    };
    m_modello.impostaColonne({testo(QStringLiteral("Listino"), &VoceListino::descrizione),
                              testo(QStringLiteral("Tipo"), &VoceListino::tipo),
                              testo(QStringLiteral("Ricarico"), &VoceListino::St_Percentuale),
                              importo(QStringLiteral("Prezzo iva esclusa"), &VoceListino::ST_PREZZOE),
                              importo(QStringLiteral("Prezzo iva inclusa"), &VoceListino::St_PREZZOI)});
    m_modello.caricaRighe(l.voci);
    ui->DBGrid1->setModel(&m_modello);
    griglia::installaDelegati(ui->DBGrid1);
    ui->DBGrid1->installEventFilter(this);
    // Making the first row current lets Enter pick a price without a prior click; with no rows the
    // current index stays invalid.
    if (m_modello.rowCount() > 0)
        ui->DBGrid1->setCurrentIndex(m_modello.index(0, 0));
    connect(ui->DBGrid1, &QTableView::doubleClicked, this, &TFRM_ELENCO_PREZZI::DBGrid1DblClick);
}

TFRM_ELENCO_PREZZI::~TFRM_ELENCO_PREZZI() = default;

void TFRM_ELENCO_PREZZI::DBGrid1DblClick()
{
    const int r = ui->DBGrid1->currentIndex().row();
    // An invalid current index gives row -1, so with no selection nothing is chosen and both
    // prices stay 0.
    if (r < 0 || r >= m_modello.rowCount())
        return;
    PREZZO_IVATO = m_modello.riga(r).St_PREZZOI;
    PREZZO_NETTO = m_modello.riga(r).ST_PREZZOE;
    accept();
}

bool TFRM_ELENCO_PREZZI::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == ui->DBGrid1 && evento->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(evento)->key();
        // Enter is consumed here so the grid does not also act on it; every other key goes on to
        // the base filter.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            DBGrid1DblClick();
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}
