/*
 * Runs the order recall dialog. It lists a supplier's open orders, loads the open lines of the
 * selected order into a grid model, and lets the user set a quantity to carry on each line by
 * typing in the "Car." column, by pressing F9 or by scanning a barcode. It closes with esito set
 * to 0 (nothing), 1 (the chosen lines, built by inserisciSelezione into risultato) or 2 (the whole
 * order, copied into ordineScelto). Once any line has a quantity to carry, the order list is
 * disabled so the user cannot switch orders. TFRM_CALENDARIO is a separate date picker that sets
 * confermata and data before closing.
 */
#include "documents/forms/order_recall_form.h"

#include "core/base/date_text.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/ui/grid_delegates.h"
#include "ui_order_recall_calendar.h"
#include "ui_order_recall_form.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>

using namespace documenti;

namespace
{

using C = griglia::Colonna<RigaRichiamo>;

// Builds a quantity column with three decimals that reads the given double member of the row. Only
// when modificabile is true does it get a writer.
C numero(const QString &titolo, double RigaRichiamo::*campo, bool modificabile = false)
{
    C c;
    c.titolo = titolo;
    c.tipo = griglia::Tipo::Quantita;
    c.decimali = 3;
    c.valore = [campo](const RigaRichiamo &r) { return QVariant(r.*campo); };
    if (modificabile)
        c.scrivi = [campo](RigaRichiamo &r, const QVariant &v) {
            // An emptied cell means zero. A numeric variant is taken as it is. Anything else is
            // parsed as text, and text that does not parse returns false, so the field keeps its
            // old value. After any accepted write, ricalcolaRimasta updates the row's derived
            // remaining quantity.
            if (v.isNull()) {
                r.*campo = 0;
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
                r.*campo = v.value<double>();
            } else {
                const std::optional<double> n = leggiDecimale(v.toString());
                if (!n)
                    return false;
                r.*campo = *n;
            }
            ricalcolaRimasta(r);
            return true;
        };
    return c;
}

// Builds a read-only text column; it has no writer, so the grid cannot edit it.
C testo(const QString &titolo, QString RigaRichiamo::*campo)
{
    C c;
    c.titolo = titolo;
    c.valore = [campo](const RigaRichiamo &r) { return QVariant(r.*campo); };
    return c;
}

// The installation variants of the order recall, one row each.
enum class VarianteRichiamo {
    OrdineNonAnnullato,    // "Annulla ordine dopo caricamento" unticked at the start
    RilascioAlSalvataggio, // customers' order lines released at the save, each line's order date shown
};

// Built once on first call; attiva tells whether the current installation enables a variant.
const installazione::Varianti<VarianteRichiamo> &variantiRichiamo()
{
    static const installazione::Varianti<VarianteRichiamo> tabella{
        {VarianteRichiamo::OrdineNonAnnullato, {1096}},
        {VarianteRichiamo::RilascioAlSalvataggio, {1014}},
    };
    return tabella;
}

} // namespace

TFRM_RICHIAMO_ORDINI::TFRM_RICHIAMO_ORDINI(db::Database &db, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_RICHIAMO_ORDINI>()), m_db(db), m_righe(this)
{
    ui->setupUi(this);
    QList<C> colonne;
    // Column order must match the larghezze table below. The twelve columns are Codice, Articolo,
    // Q.tà, Rim., DT Consegna, Car., item code, order, remaining as read, an empty column, barcode
    // and Prezzo. Only "Car." is editable.
    colonne << testo(QStringLiteral("Codice"), &RigaRichiamo::codice)
            << testo(QStringLiteral("Articolo"), &RigaRichiamo::articolo)
            << numero(QStringLiteral("Q.tà"), &RigaRichiamo::quantita)
            << numero(QStringLiteral("Rim."), &RigaRichiamo::rimasta);
    C consegna;
    consegna.titolo = QStringLiteral("DT Consegna");
    consegna.tipo = griglia::Tipo::Data;
    consegna.valore = [](const RigaRichiamo &r) {
        // An invalid delivery date shows as an empty cell rather than a formatted invalid date.
        return r.consegna.isValid() ? QVariant(r.consegna) : QVariant();
    };
    colonne << consegna << numero(QStringLiteral("Car."), &RigaRichiamo::caricare, true);
    C articolo;
    articolo.tipo = griglia::Tipo::Intero;
    articolo.valore = [](const RigaRichiamo &r) { return QVariant(r.codArticolo); };
    // Copies the integer column set up for the item code, then swaps in a reader for the order
    // number.
    C ordine = articolo;
    ordine.valore = [](const RigaRichiamo &r) { return QVariant(r.ordine); };
    colonne << articolo << ordine << numero(QString(), &RigaRichiamo::rimastaLetta);
    C vuota;
    colonne << vuota << testo(QString(), &RigaRichiamo::codBarre);
    C prezzo;
    prezzo.titolo = QStringLiteral("Prezzo");
    prezzo.tipo = griglia::Tipo::Importo;
    prezzo.valore = [](const RigaRichiamo &r) { return QVariant(r.prezzo); };
    colonne << prezzo;
    m_righe.impostaColonne(colonne);
    ui->SG_ARTICOLI->setModel(&m_righe);
    griglia::installaDelegati(ui->SG_ARTICOLI);
    // A zero width hides the column, which hides the five columns from the item code through the
    // barcode. Every visible column gets 25 extra pixels; for example, Codice becomes 134 wide.
    const int larghezze[] = {109, 289, 30, 30, 63, 30, 0, 0, 0, 0, 0, 50};
    for (int c = 0; c < 12; ++c) {
        ui->SG_ARTICOLI->setColumnWidth(c, larghezze[c] + 25);
        ui->SG_ARTICOLI->setColumnHidden(c, larghezze[c] == 0);
    }
    ui->SG_ARTICOLI->installEventFilter(this);
    // "Annulla ordine dopo caricamento" starts ticked unless the OrdineNonAnnullato variant is
    // active.
    ui->CBAnnulla->setChecked(!variantiRichiamo().attiva(VarianteRichiamo::OrdineNonAnnullato));
    // The barcode label, field and button are shown only when the SCUO_BARCODE setting is exactly
    // "S".
    const bool barre = IMPOSTAZIONI.SCUO_BARCODE == QLatin1String("S");
    for (QWidget *w : {static_cast<QWidget *>(ui->LBL_CB), static_cast<QWidget *>(ui->E_CB),
                       static_cast<QWidget *>(ui->PSB_CB)})
        w->setVisible(barre);
    ui->abcPicSpeedBtn2->hide();

    connect(ui->LB_Commissione, &QListWidget::currentRowChanged, this, [this] { CARICA_RIGHE_ORDINE(); });
    connect(ui->LB_Commissione, &QListWidget::itemDoubleClicked, this,
            &TFRM_RICHIAMO_ORDINI::LB_CommissioneDblClick);
    connect(ui->abcPicSpeedBtn2, &QPushButton::clicked, this, &TFRM_RICHIAMO_ORDINI::LB_CommissioneDblClick);
    connect(ui->abcPicSpeedBtn3, &QPushButton::clicked, this, &TFRM_RICHIAMO_ORDINI::abcPicSpeedBtn3Click);
    connect(ui->abcPicSpeedBtn1, &QPushButton::clicked, this, [this] {
        esito = 0;
        reject();
    });
    connect(ui->PSB_CB, &QPushButton::clicked, this, &TFRM_RICHIAMO_ORDINI::PSB_CBClick);
    connect(ui->E_CB, &QLineEdit::returnPressed, this, &TFRM_RICHIAMO_ORDINI::PSB_CBClick);
    // Applying the CB_ORDINE choice disables both the combo and this button, so the choice stays
    // fixed for the rest of the dialog; the lines are then reloaded with it.
    connect(ui->abcPicSpeedBtn5, &QPushButton::clicked, this, [this] {
        ui->CB_ORDINE->setEnabled(false);
        ui->abcPicSpeedBtn5->setEnabled(false);
        CARICA_RIGHE_ORDINE();
    });
    // Any edit that leaves a row with a positive quantity to carry disables the order list. The
    // list is never re-enabled here, even if the quantity is later set back to zero.
    connect(&m_righe, &QAbstractItemModel::dataChanged, this, [this] {
        for (const RigaRichiamo &r : m_righe.righe())
            if (r.caricare > 0)
                ui->LB_Commissione->setEnabled(false);
    });
}

TFRM_RICHIAMO_ORDINI::~TFRM_RICHIAMO_ORDINI() = default;

bool TFRM_RICHIAMO_ORDINI::CARICA_ORDINI_APERTI(int anagrafica)
{
    // An empty result shows the message and returns false, so the caller can skip opening the
    // dialog.
    m_ordini = documenti::CARICA_ORDINI_APERTI(m_db, anagrafica);
    if (m_ordini.isEmpty()) {
        NOTIFICA().information(QStringLiteral("Non sono presenti Ordini ATTIVI"));
        return false;
    }
    for (const OrdineAperto &o : std::as_const(m_ordini))
        ui->LB_Commissione->addItem(o.voce());
    // Selecting row 0 emits currentRowChanged, which loads the lines of the first order through
    // the connection made in the constructor.
    ui->LB_Commissione->setCurrentRow(0);
    return true;
}

void TFRM_RICHIAMO_ORDINI::CARICA_RIGHE_ORDINE()
{
    const int i = ui->LB_Commissione->currentRow();
    if (i < 0 || i >= m_ordini.size())
        return;
    const OrdineAperto &o = m_ordini.at(i);
    ui->Label1->setText(QStringLiteral("Commissione d'ordine n° ") + o.numero + QStringLiteral(", del ") +
                        o.data.toString(QStringLiteral("dd/MM/yyyy")));
    // The boolean argument is whether the second entry of CB_ORDINE is selected. The grid is
    // hidden when the order has no open lines.
    m_righe.caricaRighe(documenti::CARICA_RIGHE_ORDINE(m_db, o.codice, ui->CB_ORDINE->currentIndex() == 1));
    ui->SG_ARTICOLI->setVisible(m_righe.rowCount() > 0);
}

void TFRM_RICHIAMO_ORDINI::LB_CommissioneDblClick()
{
    const int i = ui->LB_Commissione->currentRow();
    if (i < 0 || i >= m_ordini.size())
        return;
    const OrdineAperto &o = m_ordini.at(i);
    // A confirmed transfer closes the dialog with esito 2 and a copy of the order. A refusal
    // leaves the dialog open with esito 0.
    if (NOTIFICA().confirm(QStringLiteral("N° ") + o.numero + QStringLiteral(" del ") +
                           o.data.toString(QStringLiteral("dd/MM/yyyy")) +
                           QStringLiteral("\nSei sicuro di voler trasferire\nquesto ORDINE per intero ?"))) {
        esito = 2;
        ordineScelto = o;
        accept();
    } else {
        esito = 0;
    }
}

void TFRM_RICHIAMO_ORDINI::abcPicSpeedBtn3Click()
{
    // Installation 1014 releases customers' order lines at the save: the order's date is shown for
    // each line carried.
    const int i = ui->LB_Commissione->currentRow();
    // When no order row is selected, an invalid date is passed on.
    const QDate data = i >= 0 && i < m_ordini.size() ? m_ordini.at(i).data : QDate();
    const bool rilascio =
        variantiRichiamo().attiva(VarianteRichiamo::RilascioAlSalvataggio) && ui->CBAnnulla->isChecked();
    // The CBAnnulla state is passed whether or not the release variant is active. Release mode
    // needs both the variant and the box ticked.
    risultato = inserisciSelezione(m_righe.righe(), ui->CBAnnulla->isChecked(), data, rilascio);
    if (rilascio)
        for (qsizetype n = 0; n < risultato.elenco.size(); ++n)
            NOTIFICA().information(data.toString(QStringLiteral("dd/MM/yyyy")));
    esito = 1;
    accept();
}

void TFRM_RICHIAMO_ORDINI::PSB_CBClick()
{
    // Works on a copy of the rows. caricaDaCodiceBarre returns the index of the row it changed, or
    // a negative value when no row matches the code, and only the changed row is written back to
    // the model.
    QList<RigaRichiamo> righe = m_righe.righe();
    const int r = caricaDaCodiceBarre(righe, ui->E_CB->text().trimmed());
    if (r >= 0) {
        m_righe.cambia(r, righe.at(r));
        ui->SG_ARTICOLI->selectRow(r);
        ui->LB_Commissione->setEnabled(false);
    }
    // The field is cleared and refocused in every case, so the next scan starts fresh.
    ui->E_CB->clear();
    ui->E_CB->setFocus();
}

// F9 is handled on key release inside the grid: it sets the current row to carry all of its
// quantity and locks the order list. The event is consumed even when there is no current row.
bool TFRM_RICHIAMO_ORDINI::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == ui->SG_ARTICOLI && evento->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent *>(evento)->key() == Qt::Key_F9) {
        const int r = ui->SG_ARTICOLI->currentIndex().row();
        if (r >= 0) {
            RigaRichiamo riga = m_righe.riga(r);
            caricaTutto(riga);
            m_righe.cambia(r, riga);
            ui->LB_Commissione->setEnabled(false);
        }
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}

TFRM_CALENDARIO::TFRM_CALENDARIO(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_CALENDARIO>())
{
    ui->setupUi(this);
    ui->MCalendario->setSelectedDate(QDate::currentDate());
    ui->ME_CONSEGNA->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    connect(ui->MCalendario, &QCalendarWidget::clicked, this,
            [this](QDate d) { ui->ME_CONSEGNA->setText(d.toString(QStringLiteral("dd/MM/yyyy"))); });
    connect(ui->ME_CONSEGNA, &QLineEdit::returnPressed, this, [this] {
        // A date typed in the field and confirmed with Enter is parsed. An unreadable one shows a
        // warning and keeps the dialog open.
        const std::optional<QDate> d = leggiData(ui->ME_CONSEGNA->text());
        if (!d) {
            NOTIFICA().warning(messaggioDataNonValida(QStringLiteral("Data consegna")));
            return;
        }
        ui->MCalendario->setSelectedDate(*d);
        confermata = true;
        data = *d;
        accept();
    });
    // The OK button takes the calendar's selected date, not the text field. Text typed without
    // pressing Enter is ignored.
    connect(ui->abcPicSpeedBtn1, &QPushButton::clicked, this, [this] {
        confermata = true;
        data = ui->MCalendario->selectedDate();
        accept();
    });
    connect(ui->abcPicSpeedBtn2, &QPushButton::clicked, this, [this] {
        confermata = false;
        reject();
    });
}

TFRM_CALENDARIO::~TFRM_CALENDARIO() = default;
