/*
 * Edits a commission invoice for one account in a modal dialog made of four parameter fields and a
 * grid whose first row alone carries the taxable amount and the VAT rate. Editing a parameter, or
 * a taxable or rate cell of row 0, reruns CALCOLA_FATTURA_PROVVIGIONI: it reads the parameters,
 * gets the figures from documenti::CALCOLA_FATTURA_PROVVIGIONI, writes the VAT back into row 0 and
 * refreshes the labels. SalvaClick passes the parameters, date and rows to
 * SALVA_FATTURA_PROVVIGIONI. done() compares the shown fields with the snapshot taken on the first
 * show, so the unsaved-input question only starts once the window has been shown.
 */
#include "documents/forms/commission_invoice_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/grid_delegates.h"
#include "core/ui/unsaved_input.h"
#include "ui_commission_invoice_form.h"

#include <QApplication>
#include <QCheckBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>

using documenti::RigaProvvigioni;

namespace
{

// Formats with the configured number of decimals; used for the four figure labels and the VAT cell
// of row 0.
QString importo(double valore)
{
    QString testo;
    FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, valore, testo);
    // FORMATTA_IMPORTO leaves 0 empty; the figures show it.
    return testo.isEmpty() ? mostraDecimale(0, IMPOSTAZIONI.CIFRE_DECIMALI) : testo;
}

} // namespace

// Rows after the first lose editability from column 2 on (taxable, rate, VAT, code), so only row 0
// can take amounts; every row keeps an editable description.
Qt::ItemFlags TFRM_003_DOCUMENTO::Modello::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = ModelloGriglia::flags(index);
    if (index.row() > 0 && index.column() >= 2)
        f &= ~Qt::ItemIsEditable;
    return f;
}

TFRM_003_DOCUMENTO::TFRM_003_DOCUMENTO(const SCH_ANAGRAFICA &anagrafica, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_003_DOCUMENTO>()), m_anagrafica(anagrafica)
{
    ui->setupUi(this);
    ui->Label16->setText(m_anagrafica.RAGSOC);
    QFont grande = ui->Label16->font();
    grande.setPointSize(grande.pointSize() + 2);
    ui->Label16->setFont(grande);
    // Shows the locality with the province in parentheses, e.g. "Roma (RM)".
    ui->Label17->setText(m_anagrafica.FISC_LOCALITA + QStringLiteral(" (") + m_anagrafica.FISC_PROV +
                         QLatin1Char(')'));

    // Protocollo stays read-only: the number is fixed on saving, under the numbering lock.
    // The withholding and ENASARCO parameters:
    const std::pair<QLineEdit *, QString> parametri[] = {
        {ui->DBEdit1, QStringLiteral("Ritenuta acconto")},
        {ui->DBEdit2, QStringLiteral("% sul totale imponibile")},
        {ui->DBEdit3, QStringLiteral("Rit. ENASARCO")},
        {ui->DBEdit4, QStringLiteral("Base ENASARCO")}};
    // Each parameter is set up as a decimal field under its name and recalculates the figures when
    // editing ends.
    for (const auto &[e, nomeCampo] : parametri) {
        preparaCampoDecimale(e, nomeCampo);
        connect(e, &QLineEdit::editingFinished, this, &TFRM_003_DOCUMENTO::CALCOLA_FATTURA_PROVVIGIONI);
    }
    connect(ui->abcPicSpeedBtn1, &QToolButton::clicked, this, &TFRM_003_DOCUMENTO::abcPicSpeedBtn1Click);

    // SG_INSERISCO: 0 position (hidden), 1 description, 2 taxable, 3 VAT rate, 4 VAT, 5 VAT code
    // (hidden). Only the first row carries amounts.
    using Col = griglia::Colonna<RigaProvvigioni>;
    // Row 0 is recognised by address, not by content; the empty check keeps riga(0) from being
    // read on an empty model.
    const auto prima = [this](const RigaProvvigioni &r) {
        return !m_modello.righe().isEmpty() && &r == &m_modello.riga(0);
    };
    m_modello.impostaColonne({
        Col{QString(), griglia::Tipo::Intero,
            [this](const RigaProvvigioni &r) {
                // The position is the row's offset in the model's contiguous storage plus one, so
                // the third row shows 3; the reference must point into m_modello.righe().
                return QVariant(int(&r - m_modello.righe().constData()) + 1);
            }},
        Col{QStringLiteral("Descrizione"),
            griglia::Tipo::Testo,
            [](const RigaProvvigioni &r) { return QVariant(r.descrizione); },
            {},
            [](RigaProvvigioni &r, const QVariant &v) {
                r.descrizione = v.toString();
                return true;
            }},
        Col{QStringLiteral("Imponibile"), griglia::Tipo::Importo,
            [](const RigaProvvigioni &r) { return QVariant(r.imponibile); },
            [prima](const RigaProvvigioni &r) {
                // Rows other than the first show an empty cell instead of 0.
                return prima(r) ? griglia::testoValore(griglia::Tipo::Importo, r.imponibile, 2) : QString();
            },
            [prima](RigaProvvigioni &r, const QVariant &v) {
                // Only row 0 accepts a taxable amount; a null value clears it to 0.
                if (!prima(r))
                    return false;
                r.imponibile = v.isNull() ? 0 : v.toDouble();
                return true;
            }},
        Col{QStringLiteral("IVA %"), griglia::Tipo::Percentuale,
            [](const RigaProvvigioni &r) { return QVariant(r.aliquota); },
            [prima](const RigaProvvigioni &r) {
                return prima(r) ? griglia::testoValore(griglia::Tipo::Percentuale, r.aliquota, 2) : QString();
            },
            [prima](RigaProvvigioni &r, const QVariant &v) {
                if (!prima(r))
                    return false;
                r.aliquota = v.isNull() ? 0 : v.toDouble();
                return true;
            }},
        Col{QStringLiteral("Importo IVA"), griglia::Tipo::Importo,
            [](const RigaProvvigioni &r) { return QVariant(r.iva); },
            [prima](const RigaProvvigioni &r) { return prima(r) ? importo(r.iva) : QString(); }},
        Col{QString(), griglia::Tipo::Intero,
            [this](const RigaProvvigioni &) { return QVariant(m_figure.codiceIva); }},
    });
    ui->SG_INSERISCO->setModel(&m_modello);
    griglia::installaDelegati(ui->SG_INSERISCO);
    // Column 5 reads m_figure.codiceIva for every row, so it always shows the code of the last
    // calculation.
    ui->SG_INSERISCO->setColumnHidden(0, true);
    ui->SG_INSERISCO->setColumnHidden(5, true);
    ui->SG_INSERISCO->setColumnWidth(1, 200);
    ui->SG_INSERISCO->setColumnWidth(2, 100);
    ui->SG_INSERISCO->setColumnWidth(3, 80);
    ui->SG_INSERISCO->setColumnWidth(4, 100);
    ui->SG_INSERISCO->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    // Lets eventFilter turn Insert into a new row.
    ui->SG_INSERISCO->installEventFilter(this);
    // The range must touch row 0 and overlap columns 2 to 3 (taxable or rate).
    connect(&m_modello, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &da, const QModelIndex &a) {
                // The figures follow the taxable amount and the rate of the first row.
                if (da.row() == 0 && da.column() <= 3 && a.column() >= 2)
                    CALCOLA_FATTURA_PROVVIGIONI();
            });
    connect(ui->SB_SALVA, &QPushButton::clicked, this, &TFRM_003_DOCUMENTO::SalvaClick);
    // m_annullata makes done() close without asking about unsaved input.
    connect(ui->SB_ANNULLA, &QPushButton::clicked, this, [this] {
        m_annullata = true; // dropped on purpose
        reject();
    });

    // The grid starts with one empty row at the commission VAT rate; row 0 must exist because
    // CALCOLA_FATTURA_PROVVIGIONI reads riga(0).
    m_modello.caricaRighe({RigaProvvigioni{QString(), 0, documenti::kAliquotaProvvigioni, 0}});
}

TFRM_003_DOCUMENTO::~TFRM_003_DOCUMENTO() = default;

void TFRM_003_DOCUMENTO::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Only the first show fills the window; later shows keep what was typed.
    if (m_mostrato)
        return;
    m_mostrato = true;
    // A new document gets the next protocol number, today's date and the default parameters of a
    // fresh ParametriProvvigioni.
    if (MODO == 0) {
        const documenti::ParametriProvvigioni p;
        ui->Protocollo->setText(documenti::PROSSIMO_NUMERO_PROVVIGIONI());
        ui->MOVIM_DATA->setDate(QDate::currentDate());
        mostraCampo(ui->DBEdit1, p.SP_TRASPORTO, 0, 2);
        mostraCampo(ui->DBEdit2, p.SP_INCASSO, 0, 2);
        mostraCampo(ui->DBEdit3, p.SP_VARIE, 0, 2);
        mostraCampo(ui->DBEdit4, p.SP_BOLLI, 0, 2);
        ui->SP_TRASPORTO_IVA->setChecked(p.SP_TRASPORTO_IVA);
    }
    CALCOLA_FATTURA_PROVVIGIONI();
    ui->SG_INSERISCO->setCurrentIndex(m_modello.index(0, 1));
    ui->SG_INSERISCO->setFocus();
    // The snapshot is taken after every default is in place, so defaults never count as typed
    // input.
    m_campiLetti = campiMostrati();
}

QStringList TFRM_003_DOCUMENTO::campiMostrati() const
{
    return CAMPI_MOSTRATI(this) + CELLE_MOSTRATE(m_modello);
}

// Asks only on a close that is not an accept, after the first show, not through Annulla, and with
// fields changed since the snapshot; when CHIUDI_CHIEDENDO returns false the dialog stays open,
// and its callback saves.
void TFRM_003_DOCUMENTO::done(int risultato)
{
    if (risultato != QDialog::Accepted && m_mostrato && !m_annullata && campiMostrati() != m_campiLetti &&
        !CHIUDI_CHIEDENDO(this, [this] { SalvaClick(); }))
        return;
    // Cleared so a later close asks again.
    m_annullata = false;
    QDialog::done(risultato);
}

// On a conversion error a warning is shown and false returned; p may already hold some of the
// values and the checkbox is not read.
bool TFRM_003_DOCUMENTO::leggiParametri(documenti::ParametriProvvigioni &p) const
{
    try {
        p.SP_TRASPORTO = leggiCampo(ui->DBEdit1, 0);
        p.SP_INCASSO = leggiCampo(ui->DBEdit2, 0);
        p.SP_VARIE = leggiCampo(ui->DBEdit3, 0);
        p.SP_BOLLI = leggiCampo(ui->DBEdit4, 0);
    } catch (const ErroreConversione &e) {
        NOTIFICA().warning(e.messaggio());
        return false;
    }
    p.SP_TRASPORTO_IVA = ui->SP_TRASPORTO_IVA->isChecked();
    return true;
}

void TFRM_003_DOCUMENTO::CALCOLA_FATTURA_PROVVIGIONI()
{
    documenti::ParametriProvvigioni p;
    // An unreadable parameter leaves the previous figures shown.
    if (!leggiParametri(p))
        return;
    const RigaProvvigioni &prima = m_modello.riga(0);
    m_figure = documenti::CALCOLA_FATTURA_PROVVIGIONI(archivio(), prima.imponibile, prima.aliquota, p);
    // Row 0 is rewritten only when its VAT differs, so a dataChanged that comes back into this
    // method ends without another change.
    if (prima.iva != m_figure.iva) {
        RigaProvvigioni r = prima;
        r.iva = m_figure.iva;
        m_modello.cambia(0, r);
    }
    mostraFigure();
}

void TFRM_003_DOCUMENTO::mostraFigure()
{
    ui->Label14->setText(importo(m_figure.imponibile));
    ui->Label11->setText(importo(m_figure.ritenuta));
    ui->Label12->setText(importo(m_figure.enasarco));
    ui->Label8->setText(importo(m_figure.netto));
}

// setText on the field emits no editingFinished, hence the explicit recalculation below.
void TFRM_003_DOCUMENTO::abcPicSpeedBtn1Click()
{
    // The ENASARCO base becomes the taxable amount.
    mostraCampo(ui->DBEdit4, m_figure.imponibile, 0, 2);
    CALCOLA_FATTURA_PROVVIGIONI();
}

bool TFRM_003_DOCUMENTO::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == ui->SG_INSERISCO && evento->type() == QEvent::KeyPress) {
        const auto *tasto = static_cast<QKeyEvent *>(evento);
        const QModelIndex i = ui->SG_INSERISCO->currentIndex();
        // Insert in the description column appends an empty row, moves to its description and is
        // consumed; every other key and column goes on to the base filter.
        if (tasto->key() == Qt::Key_Insert && i.column() == 1) {
            m_modello.aggiungi(RigaProvvigioni{});
            ui->SG_INSERISCO->setCurrentIndex(m_modello.index(m_modello.rowCount() - 1, 1));
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TFRM_003_DOCUMENTO::SalvaClick()
{
    // A cell still being typed is taken first.
    QWidget *fuoco = QApplication::focusWidget();
    // Moving the current cell (description to column 4, any other to the description) commits an
    // editor still open on the grid.
    if (fuoco && ui->SG_INSERISCO->viewport()->isAncestorOf(fuoco)) {
        const QModelIndex i = ui->SG_INSERISCO->currentIndex();
        ui->SG_INSERISCO->setCurrentIndex(i.siblingAtColumn(i.column() == 1 ? 4 : 1));
    }
    // A cell whose editor is still open after the move stops the save.
    if (griglia::cellaInCorrezione(ui->SG_INSERISCO))
        return;
    documenti::FatturaProvvigioni f;
    if (!leggiParametri(f.parametri))
        return;
    f.COD_ANAG = m_anagrafica.CODICE;
    f.MOVIM_DATA = ui->MOVIM_DATA->date();
    f.righe = m_modello.righe();
    documenti::EsitoProvvigioni e;
    {
        CursoreAttesa attesa;
        // The typed protocol number, trimmed, goes to the save; the busy cursor lasts only for the
        // save call.
        e = documenti::SALVA_FATTURA_PROVVIGIONI(archivio(), f, ui->Protocollo->text().trimmed());
    }
    if (!e.salvato) {
        NOTIFICA().warning(e.messaggio);
        return;
    }
    // Kept so codiceSalvato() returns the saved code; warnings are shown only after a successful
    // save, and accept() closes without the unsaved-input question.
    m_esito = e;
    ui->Protocollo->setText(e.numero);
    for (const QString &avviso : e.avvisi)
        NOTIFICA().warning(avviso);
    accept();
}

// Modal and on the stack: the window is destroyed when exec() returns.
void APRI_FATTURA_PROVVIGIONI()
{
    TFRM_003_DOCUMENTO f(ANAGRAFICA_CORRENTE, QApplication::activeWindow());
    f.MODO = 0;
    f.exec();
}
