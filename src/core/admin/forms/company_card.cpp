/*
 * Company card dialog over SchedaDitta. The line edits named E_<column> are not bound to the data:
 * mostraRiga copies the row into them. Typing puts the row into edit and marks the field in
 * m_modificati, and SB_SALVAClick writes back only the marked fields before calling SALVA with the
 * three combo choices. The bank tab shows Q_BANCHE through a DataSetModel, with a combo delegate
 * for the due-date kind; a double click toggles the preferred account. Closing the dialog or
 * starting a new company first goes through lascia, which can save pending input.
 */
#include "core/admin/forms/company_card.h"
#include "platform/dialogs/file_dialogs.h"
#include "ui_company_card.h"

#include "core/admin/company_logic.h"
#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/dataset_closing.h"
#include "core/ui/column_limits.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/field_labels.h"
#include "core/ui/protected_command.h"
#include "core/ui/protected_grid_model.h"
#include "core/ui/unsaved_input.h"
#include "platform/db/dataset_model.h"
#include "platform/jpeg/jpeg.h"

#include <QColorDialog>
#include <QComboBox>
#include <QItemSelectionModel>
#include <QStyledItemDelegate>

namespace
{

// Widget name minus this prefix is the column: E_PIVA maps to PIVA.
const QString kPrefissoCampo = QStringLiteral("E_");

// Grid column indices, in the order of setVisibleFields.
enum ColonnaBanche { Codice, Banca, ContoCorrente, TipoScadenza, Predefinito };

// The "Tipo Scadenza" column of the bank grid: a list of the due-date kinds that writes the
// chosen code into COD_TIPOSCADENZA of the row.
class DelegatoTipoScadenza : public QStyledItemDelegate
{
  public:
    DelegatoTipoScadenza(SchedaDitta *scheda, QObject *parent) : QStyledItemDelegate(parent), m_scheda(scheda)
    {
    }

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &, const QModelIndex &) const override
    {
        auto *combo = new QComboBox(parent);
        // An empty first item with code 0, so choosing it writes 0 to the account.
        combo->addItem(QString(), 0);
        for (const auto &tipo : m_scheda->TIPI_SCADENZA())
            combo->addItem(tipo.second, tipo.first);
        return combo;
    }
    void setEditorData(QWidget *editor, const QModelIndex &index) const override
    {
        auto *combo = static_cast<QComboBox *>(editor);
        // Matched by the shown kind name; a name not in the list selects the empty item.
        combo->setCurrentIndex(std::max(0, combo->findText(index.data().toString())));
    }
    void setModelData(QWidget *editor, QAbstractItemModel *, const QModelIndex &index) const override
    {
        // The dataset is moved to the edited grid row before the kind is written; a failure is
        // reported and the edit ends anyway.
        const int codice = static_cast<QComboBox *>(editor)->currentData().toInt();
        ESEGUI_PROTETTO([&] {
            m_scheda->Q_BANCHE.SetRecNo(index.row());
            m_scheda->IMPOSTA_TIPO_SCADENZA(codice);
        });
    }

  private:
    SchedaDitta *m_scheda;
};

// Selects the combo item carrying the code; the empty first item when none does.
void selezionaCodice(QComboBox *combo, const QString &codice)
{
    // Looked up by RUOLO_CODICE data: an empty code, or a code such as "3" that no item carries,
    // selects index 0.
    const int i = codice.isEmpty() ? -1 : combo->findData(codice, RUOLO_CODICE);
    combo->setCurrentIndex(std::max(0, i));
}

} // namespace

TFRM_DITTA::TFRM_DITTA(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_DITTA>()), m_scheda(new SchedaDitta(this)),
      m_banche(new db::DataSetModel(&m_scheda->Q_BANCHE, this))
{
    ui->setupUi(this);
    // Caps the length of each E_ field at its column size.
    LIMITA_CAMPI_A_COLONNE(this, QStringLiteral("TB_DITTA"), kPrefissoCampo);
    ETICHETTE_CAMPI(m_scheda->Q_SCHEDA, this, kPrefissoCampo);

    for (QLineEdit *e : findChildren<QLineEdit *>())
        if (e->objectName().startsWith(kPrefissoCampo)) {
            m_campi << e;
            // textEdited fires only on user input, not on setText, so filling the fields in
            // mostraRiga marks nothing.
            connect(e, &QLineEdit::textEdited, this, [this, e] {
                if (entraInModifica())
                    m_modificati.insert(e);
            });
        }
    for (QComboBox *c : {ui->CB_INTERMEDIARIO, ui->CB_INTERMEDIARIO_TERZO, ui->CB_REGIMEFISCALE})
        connect(c, &QComboBox::activated, this, [this] { entraInModifica(); });

    m_banche->setVisibleFields({QStringLiteral("COD_CONTO_PRIMANOTA"), QStringLiteral("ST_BANCA"),
                                QStringLiteral("CC_BANCA"), QStringLiteral("ST_TIPOSCADENZA"),
                                QStringLiteral("ST_PREDEFINITO")});
    m_banche->setHeader(QStringLiteral("COD_CONTO_PRIMANOTA"), QStringLiteral("Codice"));
    m_banche->setHeader(QStringLiteral("ST_BANCA"), QStringLiteral("Banca"));
    m_banche->setHeader(QStringLiteral("CC_BANCA"), QStringLiteral("C/C"));
    m_banche->setHeader(QStringLiteral("ST_TIPOSCADENZA"), QStringLiteral("Tipo Scadenza"));
    m_banche->setHeader(QStringLiteral("ST_PREDEFINITO"), QStringLiteral("Predefinito"));
    m_banche->setEditable(true);
    ui->DBGrid_BANCHE->setModel(new ModelloGrigliaProtetto(m_banche, {Banca, Predefinito}, this));
    ui->DBGrid_BANCHE->setItemDelegateForColumn(TipoScadenza, new DelegatoTipoScadenza(m_scheda, this));
    LIMITA_GRIGLIA_A_COLONNE(ui->DBGrid_BANCHE, QStringLiteral("TB_DITTA_BANCA"),
                             {QStringLiteral("COD_CONTO_PRIMANOTA"), QStringLiteral("ST_BANCA"),
                              QStringLiteral("CC_BANCA"), QStringLiteral("ST_TIPOSCADENZA"),
                              QStringLiteral("ST_PREDEFINITO")});
    // No double-click trigger: a double click toggles the preferred account instead of editing.
    ui->DBGrid_BANCHE->setEditTriggers(QAbstractItemView::EditKeyPressed | QAbstractItemView::AnyKeyPressed |
                                       QAbstractItemView::SelectedClicked);
    connect(ui->DBGrid_BANCHE->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &corrente) {
                // The grid row change clears m_bancaVuota; the dataset follows the grid only in
                // Browse, so a row being edited or inserted stays current.
                if (!corrente.isValid())
                    return;
                m_bancaVuota = false;
                if (m_scheda->Q_BANCHE.State() == db::DataSetState::Browse)
                    m_scheda->Q_BANCHE.SetRecNo(corrente.row());
            });
    connect(ui->DBGrid_BANCHE, &QAbstractItemView::doubleClicked, this, &TFRM_DITTA::SB_PREDEFINITAClick);

    connect(ui->SB_SALVA, &QPushButton::clicked, this, &TFRM_DITTA::SB_SALVAClick);
    connect(ui->SB_ANNULLA, &QPushButton::clicked, this, &TFRM_DITTA::SB_ANNULLAClick);
    connect(ui->SB_NUOVA_DITTA, &QPushButton::clicked, this, &TFRM_DITTA::SB_NUOVA_DITTAClick);
    connect(ui->SB_LOGO, &QPushButton::clicked, this, &TFRM_DITTA::SB_LOGOClick);
    connect(ui->SB_COLORE, &QPushButton::clicked, this, &TFRM_DITTA::SB_COLOREClick);
    connect(ui->SB_COLORE_NESSUNO, &QPushButton::clicked, this, &TFRM_DITTA::SB_COLORE_NESSUNOClick);
    connect(ui->SB_BANCA_NUOVA, &QPushButton::clicked, this, &TFRM_DITTA::SB_BANCA_NUOVAClick);
    connect(ui->SB_BANCA_SALVA, &QPushButton::clicked, this, &TFRM_DITTA::SB_BANCA_SALVAClick);
    connect(ui->SB_BANCA_ELIMINA, &QPushButton::clicked, this, &TFRM_DITTA::SB_BANCA_ELIMINAClick);
    connect(ui->SB_BANCA_ANNULLA, &QPushButton::clicked, this, &TFRM_DITTA::SB_BANCA_ANNULLAClick);
    connect(ui->SB_PREDEFINITA, &QPushButton::clicked, this, &TFRM_DITTA::SB_PREDEFINITAClick);
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this](int pagina) {
        // The accounts are reloaded each time the tab is shown.
        if (ui->PageControl1->widget(pagina) == ui->TS_BANCHE)
            TS_BANCHEShow();
    });
}

TFRM_DITTA::~TFRM_DITTA() = default;

bool TFRM_DITTA::APRI_DITTA(int codice)
{
    // Only the value "N" hides the new-company button.
    ui->SB_NUOVA_DITTA->setVisible(IMPOSTAZIONI.MULTIDITTA != QLatin1String("N"));
    // The combos are loaded before the row is shown, so mostraRiga can find the stored codes among
    // their items.
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_PA_REGIMEFISCALE"), QString(), QString(),
                            QStringLiteral("CODICE, REGIMEFISCALE"), QString(),
                            QStringLiteral("REGIMEFISCALE"), ui->CB_REGIMEFISCALE, true, false);
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_ANAGRAFICA"), QString(), QString(),
                            QStringLiteral("CODICE, RAGSOC"), QStringLiteral("WHERE COD_TIPO='I'"),
                            QStringLiteral("RAGSOC"), ui->CB_INTERMEDIARIO, true, false);
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_ANAGRAFICA"), QString(), QString(),
                            QStringLiteral("CODICE, COGNOME"), QStringLiteral("WHERE COD_TIPO='T'"),
                            QStringLiteral("COGNOME"), ui->CB_INTERMEDIARIO_TERZO, true, false);
    // The card shows even when the code is not found; mostraRiga then empties the fields.
    const bool trovata = m_scheda->APRI_DITTA(codice);
    ui->PageControl1->setCurrentWidget(ui->TS_ANAGRAFICA);
    mostraRiga();
    return trovata;
}

void TFRM_DITTA::mostraRiga()
{
    // All fields are reloaded, so no mark from earlier typing may remain.
    m_modificati.clear();
    db::Query &q = m_scheda->Q_SCHEDA;
    // A new row not yet saved counts as a row, even though the dataset reports no stored rows.
    const bool riga = q.Active() && (!q.IsEmpty() || m_scheda->IN_MODIFICA());
    const auto valore = [&](const QString &colonna) {
        // A widget whose column is absent shows empty.
        return riga && q.HasField(colonna) ? q.FieldByName(colonna).AsString() : QString();
    };
    for (QLineEdit *e : m_campi)
        e->setText(valore(e->objectName().mid(kPrefissoCampo.size())).trimmed());
    selezionaCodice(ui->CB_REGIMEFISCALE, valore(QStringLiteral("SDI_REGIMEFISCALE")).trimmed());
    // Codes of 0 or less show no account.
    for (auto [combo, colonna] :
         {std::pair{ui->CB_INTERMEDIARIO, QStringLiteral("CODICE_INTERMEDIARIO_SDI")},
          std::pair{ui->CB_INTERMEDIARIO_TERZO, QStringLiteral("CODICE_INTERMEDIARIO_TERZO_SDI")}}) {
        const int codice = valore(colonna).toInt();
        selezionaCodice(combo, codice > 0 ? QString::number(codice) : QString());
    }
    ui->L_CODICI->setText(riga ? valore(QStringLiteral("CODICE")) + QStringLiteral(" / ") +
                                     valore(QStringLiteral("ZUPCOD"))
                               : QString());
    mostraLogo(valore(QStringLiteral("Logo")));
    mostraColore();
}

void TFRM_DITTA::mostraLogo(const QString &file)
{
    // Backslashes become slashes before reading; an unreadable or empty file clears the image.
    const QImage logo = jpeg::readPicture(QString(file).replace(QLatin1Char('\\'), QLatin1Char('/')), nullptr,
                                          ui->IMG_LOGO->minimumSize());
    if (logo.isNull())
        ui->IMG_LOGO->clear();
    else
        ui->IMG_LOGO->setPixmap(QPixmap::fromImage(logo).scaled(
            ui->IMG_LOGO->minimumSize(), Qt::KeepAspectRatio, Qt::SmoothTransformation));
}

QColor TFRM_DITTA::coloreRiga() const
{
    const db::Query &q = m_scheda->Q_SCHEDA;
    const int colonna = q.FieldIndex(QStringLiteral("COLORE"));
    // A missing column reads as 0, which is no colour.
    return COLORE_DA_INTERO(colonna >= 0 ? q.value(colonna).toInt() : 0);
}

void TFRM_DITTA::mostraColore()
{
    const QColor colore = coloreRiga();
    // No colour removes the style sheet, so the button looks as usual.
    ui->SB_COLORE->setStyleSheet(colore.isValid() ? QStringLiteral("background-color: %1").arg(colore.name())
                                                  : QString());
}

bool TFRM_DITTA::entraInModifica()
{
    // Already editing: true without a new Edit.
    if (m_scheda->IN_MODIFICA())
        return true;
    // Read before Edit changes the state.
    const bool nuova = m_scheda->Q_SCHEDA.Active() && m_scheda->Q_SCHEDA.IsEmpty();
    const bool ok = ESEGUI_PROTETTO([this] { m_scheda->Q_SCHEDA.Edit(); });
    if (ok && nuova)
        // the installation code the save writes on the row
        ui->L_CODICI->setText(QString::number(m_scheda->CODICE()) + QStringLiteral(" / ") +
                              QString::number(IMPOSTAZIONI.ZUPCOD));
    // False when Edit failed (already reported); callers then change nothing.
    return ok;
}

SceltaCombo TFRM_DITTA::scelta(const QComboBox *combo)
{
    // An empty current text gives conTesto false, which SALVA reads as no choice.
    return SceltaCombo{!combo->currentText().isEmpty(), datiVoceCombo(combo, combo->currentIndex()).CODICE};
}

void TFRM_DITTA::SB_SALVAClick()
{
    if (!m_scheda->IN_MODIFICA())
        return;
    const bool salvata = ESEGUI_PROTETTO([this] {
        // The VAT number is checked only when typed; a throw leaves the row in edit with nothing
        // posted.
        if (m_modificati.contains(ui->E_PIVA))
            SchedaDitta::CONTROLLA_PARTITA_IVA_DITTA(ui->E_PIVA->text());
        for (QLineEdit *e : std::as_const(m_modificati)) {
            db::Field campo = m_scheda->Q_SCHEDA.FieldByName(e->objectName().mid(kPrefissoCampo.size()));
            // typed and put back as shown: the stored value stays (Null included)
            if (e->text() != campo.AsString().trimmed())
                campo.SetValue(e->text());
        }
        m_scheda->SALVA(scelta(ui->CB_REGIMEFISCALE), scelta(ui->CB_INTERMEDIARIO),
                        scelta(ui->CB_INTERMEDIARIO_TERZO));
    });
    // After a failed save the typed text and marks stay for another try.
    if (salvata)
        mostraRiga();
}

void TFRM_DITTA::SB_ANNULLAClick()
{
    // Shows the stored values again, or empty fields for a new row.
    m_scheda->ANNULLA();
    mostraRiga();
}

void TFRM_DITTA::SB_NUOVA_DITTAClick()
{
    // Pending input is saved or kept before the new row replaces it.
    if (!lascia())
        return;
    if (ESEGUI_PROTETTO([this] { m_scheda->NUOVA_DITTA(); })) {
        ui->PageControl1->setCurrentWidget(ui->TS_ANAGRAFICA);
        mostraRiga();
    }
}

void TFRM_DITTA::SB_LOGOClick()
{
    const QString file = dialogs::openFileName(this, QString(), ui->E_Logo->text(),
                                               QStringLiteral("Immagini (*.jpg *.jpeg *.png *.bmp *.gif)"));
    // A cancelled dialog or a failed Edit changes nothing. The path is marked like a typed field
    // and written on save.
    if (file.isEmpty() || !entraInModifica())
        return;
    ui->E_Logo->setText(file);
    m_modificati.insert(ui->E_Logo);
    mostraLogo(file);
}

void TFRM_DITTA::SB_COLOREClick()
{
    const QColor attuale = coloreRiga();
    // White is offered when the row has no colour.
    const QColor colore = QColorDialog::getColor(attuale.isValid() ? attuale : QColor(Qt::white), this,
                                                 QStringLiteral("Colore"));
    if (!colore.isValid() || !entraInModifica())
        return;
    // Written straight into the field, not through m_modificati, so SB_ANNULLAClick discards it
    // with the rest.
    ESEGUI_PROTETTO(
        [&] { m_scheda->Q_SCHEDA.FieldByName(QStringLiteral("COLORE")).SetValue(INTERO_DA_COLORE(colore)); });
    mostraColore();
}

void TFRM_DITTA::SB_COLORE_NESSUNOClick()
{
    if (!entraInModifica())
        return;
    // 0 is stored as no colour.
    ESEGUI_PROTETTO([this] { m_scheda->Q_SCHEDA.FieldByName(QStringLiteral("COLORE")).SetValue(0); });
    mostraColore();
}

void TFRM_DITTA::TS_BANCHEShow()
{
    ESEGUI_PROTETTO([this] { m_scheda->APRI_BANCHE(); });
}

void TFRM_DITTA::SB_BANCA_NUOVAClick()
{
    // After a successful add the grid moves to the new account.
    if (ESEGUI_PROTETTO([this] { m_scheda->AGGIUNGI_BANCA(); }))
        ui->DBGrid_BANCHE->setCurrentIndex(
            ui->DBGrid_BANCHE->model()->index(m_scheda->Q_BANCHE.RecNo(), Codice));
}

void TFRM_DITTA::SB_BANCA_SALVAClick()
{
    ESEGUI_PROTETTO([this] { m_scheda->Q_BANCHE.Post(); });
}

void TFRM_DITTA::SB_BANCA_ELIMINAClick()
{
    db::Query &banche = m_scheda->Q_BANCHE;
    // Nothing is deleted while no account is current, on an empty list, or when the question is
    // answered No.
    if (m_bancaVuota || !banche.Active() || banche.IsEmpty() ||
        !NOTIFICA().confirm(QStringLiteral("Eliminare la banca selezionata ?")))
        return;
    ESEGUI_PROTETTO([&] {
        try {
            banche.Delete();
        } catch (const db::DbError &e) {
            // the bank no longer stored: none other current in its place
            if (e.isRowGone()) {
                m_bancaVuota = true;
                SVUOTA_RIGA(ui->DBGrid_BANCHE, {});
            } else if (e.isConflict() && banche.RecNo() >= 0) {
                ui->DBGrid_BANCHE->setCurrentIndex(ui->DBGrid_BANCHE->model()->index(banche.RecNo(), Codice));
            }
            throw;
        }
    });
}

void TFRM_DITTA::SB_BANCA_ANNULLAClick()
{
    m_scheda->Q_BANCHE.Cancel();
}

void TFRM_DITTA::SB_PREDEFINITAClick()
{
    // Blocked until another row is chosen, which clears m_bancaVuota.
    if (m_bancaVuota)
        return;
    ESEGUI_PROTETTO([this] { m_scheda->CAMBIA_PREDEFINITA(); });
}

bool TFRM_DITTA::lascia()
{
    // The callback saves the card, then any bank row still in edit or insert; the result says
    // whether the dialog may be left.
    return LASCIA_TABELLE_FORM(this, [this] {
        SB_SALVAClick();
        const db::DataSetState banche = m_scheda->Q_BANCHE.State();
        if (banche == db::DataSetState::Edit || banche == db::DataSetState::Insert)
            SB_BANCA_SALVAClick();
    });
}

void TFRM_DITTA::done(int risultato)
{
    // When leaving is refused the dialog stays open and the datasets stay open.
    if (!lascia())
        return;
    CHIUDO_TABELLE_FORM(this);
    QDialog::done(risultato);
}
