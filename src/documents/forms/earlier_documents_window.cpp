/*
 * Lists the earlier documents of one type for the editor's account in a tool window, so their rows
 * can be carried into the document being edited. A selector picks one document and its rows fill
 * the grid. The user types a quantity in "Q.tà Car." or picks rows by double-click or F11. Button
 * 11 inserts the chosen rows into the editor's document and refreshes the editor, and button 4
 * first transfers every row. The row logic lives in the ElencoPrecedenti object, and the grid
 * model only mirrors its rows. The window's position is kept in the settings under the account
 * key.
 */
#include "documents/forms/earlier_documents_window.h"

#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/ui/grid_delegates.h"
#include "documents/forms/document_editor_form.h"
#include "documents/model.h"
#include "ui_earlier_documents_window.h"

#include <QComboBox>
#include <QHeaderView>
#include <QKeyEvent>
#include <QPushButton>
#include <QTableView>

using namespace documenti;

namespace
{

using C = griglia::Colonna<RigaPrecedente>;

// One width per column, in model order. A 0 hides the column, and the others get 20 added:
// 64+220+3·60+2·70 = 604 wide, plus 40 in the resize.
const int kLarghezze[] = {0, 0, 44, 200, 40, 40, 40, 0, 50, 50, 0};

C intero(int RigaPrecedente::*campo)
{
    C c;
    c.tipo = griglia::Tipo::Intero;
    c.valore = [campo](const RigaPrecedente &r) { return QVariant(r.*campo); };
    return c;
}

C testo(const QString &titolo, QString RigaPrecedente::*campo)
{
    C c;
    c.titolo = titolo;
    c.valore = [campo](const RigaPrecedente &r) { return QVariant(r.*campo); };
    return c;
}

C quantita(const QString &titolo, double RigaPrecedente::*campo)
{
    C c;
    c.titolo = titolo;
    c.tipo = griglia::Tipo::Quantita;
    c.decimali = 3;
    c.valore = [campo](const RigaPrecedente &r) { return QVariant(r.*campo); };
    return c;
}

// The line kind comes from the account's type code, the document type and the header's RESA flag,
// and it decides how ElencoPrecedenti builds its rows.
QString lineaDellEditor(TFRM_001_DOCUMENTO *editor)
{
    const EditorDocumento &d = editor->documento();
    return TIPO_RIGA(d.anagrafica().COD_TIPO, d.tipo(), d.testata().RESA);
}

} // namespace

// The window is a tool child of the editor, so Qt deletes it with the editor.
TW_PRECEDENTI::TW_PRECEDENTI(TFRM_001_DOCUMENTO *editor)
    : QWidget(editor, Qt::Tool), ui(std::make_unique<Ui::TW_PRECEDENTI>()), m_editor(editor),
      m_elenco(std::make_unique<ElencoPrecedenti>(editor->documento().db(), lineaDellEditor(editor))),
      m_modello(this)
{
    ui->setupUi(this);

    QList<C> colonne;
    colonne << intero(&RigaPrecedente::documento) << intero(&RigaPrecedente::articolo)
            << testo(QStringLiteral("Codice"), &RigaPrecedente::codice)
            << testo(QStringLiteral("Articolo"), &RigaPrecedente::descrizione)
            << quantita(QStringLiteral("Q.tà Tot."), &RigaPrecedente::totale)
            << quantita(QStringLiteral("Q.tà Disp."), &RigaPrecedente::disponibile);
    // Column 6, the only editable one. The dataChanged handler below relies on this index.
    C caricata = quantita(QStringLiteral("Q.tà Car."), &RigaPrecedente::caricare);
    // Typed: kept here, then the window's logic marks the row (dataChanged below).
    caricata.scrivi = [](RigaPrecedente &r, const QVariant &v) {
        std::optional<double> n;
        if (v.isNull())
            n = 0;
        else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int)
            n = v.value<double>();
        else if (testoNumerico(v.toString()))
            n = leggiDecimale(v.toString()).value_or(0);
        if (!n)
            return false;
        r.caricare = *n;
        return true;
    };
    C prezzo = quantita(QString(), &RigaPrecedente::prezzo);
    C nota;
    nota.titolo = QStringLiteral("Nota");
    nota.valore = [](const RigaPrecedente &r) {
        return r.nota ? QVariant(QStringLiteral("Presente")) : QVariant(QString());
    };
    colonne << caricata << prezzo << nota << testo(QStringLiteral("Spunta"), &RigaPrecedente::spunta)
            << intero(&RigaPrecedente::ordine2);
    m_modello.impostaColonne(colonne);
    // Nothing left to carry: silver, struck out.
    m_modello.sfondo = [](const RigaPrecedente &r) {
        return r.disponibile == 0 ? QColor(Qt::lightGray) : QColor(Qt::white);
    };
    m_modello.barrata = [](const RigaPrecedente &r) { return r.disponibile == 0; };

    ui->SG_ELEMENTIDOC->setModel(&m_modello);
    griglia::installaDelegati(ui->SG_ELEMENTIDOC);
    ui->SG_ELEMENTIDOC->installEventFilter(this);
    int larghezza = 0;
    // Loops over exactly 11 columns, one per entry of kLarghezze.
    for (int c = 0; c < 11; ++c) {
        ui->SG_ELEMENTIDOC->setColumnWidth(c, kLarghezze[c] + 20);
        ui->SG_ELEMENTIDOC->setColumnHidden(c, kLarghezze[c] == 0);
        larghezza += kLarghezze[c] == 0 ? 0 : kLarghezze[c] + 20;
    }
    resize(larghezza + 40, 320);

    connect(ui->abcPicSpeedBtn10, &QPushButton::clicked, this, &TW_PRECEDENTI::abcPicSpeedBtn10Click);
    connect(ui->abcPicSpeedBtn4, &QPushButton::clicked, this, &TW_PRECEDENTI::abcPicSpeedBtn4Click);
    connect(ui->abcPicSpeedBtn11, &QPushButton::clicked, this, &TW_PRECEDENTI::abcPicSpeedBtn11Click);
    connect(ui->SG_ELEMENTIDOC, &QTableView::doubleClicked, this, &TW_PRECEDENTI::SG_ELEMENTIDOCDblClick);
    // Reacts only to a change on a single row whose range covers column 6. Changes made while
    // loading or syncing set m_aggiornando and are skipped, so reloading the rows doesn't loop
    // back into caricataDigitata.
    connect(&m_modello, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &da, const QModelIndex &a) {
                // SG_ELEMENTIDOCSetEditText: "Q.tà Car." typed.
                if (m_aggiornando || da.column() > 6 || a.column() < 6 || da.row() != a.row())
                    return;
                m_elenco->caricataDigitata(da.row(), m_modello.riga(da.row()).caricare);
                mostraRighe();
            });

    QVariant alto_ = 200, sinistra = 450;
    LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_PRECEDENTI_TOP"), REG_INTERO, alto_);
    LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_PRECEDENTI_LEFT"), REG_INTERO, sinistra);
    // A stored 0 is treated like a missing value and falls back to the defaults, 450 left and 200
    // top.
    move(sinistra.toInt() != 0 ? sinistra.toInt() : 450, alto_.toInt() != 0 ? alto_.toInt() : 200);
}

TW_PRECEDENTI::~TW_PRECEDENTI() = default;

// Returns false and stays hidden when the account has no earlier document of this type.
bool TW_PRECEDENTI::APRI_DOCUMENTI_PRECEDENTI(int tipo)
{
    m_documenti = documenti::APRI_DOCUMENTI_PRECEDENTI(m_editor->documento().db(), tipo,
                                                       m_editor->documento().anagrafica().CODICE,
                                                       m_editor->documento().anagrafica().RAGSOC);
    if (m_documenti.isEmpty())
        return false;
    ui->Q_SELDOC->clear();
    for (const DocumentoPrecedente &d : std::as_const(m_documenti))
        ui->Q_SELDOC->addItem(d.Nominativo, d.codice);
    ui->Q_SELDOC->setCurrentIndex(0);
    // With a single document there is nothing to choose: the selector is locked and its rows load
    // at once, and the prompt label is left unchanged.
    if (m_documenti.size() == 1) {
        ui->Q_SELDOC->setEnabled(false);
        abcPicSpeedBtn10Click();
    } else {
        ui->Q_SELDOC->setEnabled(true);
        ui->SDOCUMENTO->setText(QStringLiteral("Seleziona il ") + m_documenti.first().sdocumento +
                                QStringLiteral(" : "));
    }
    show();
    raise();
    return true;
}

// Does nothing for a code of 0 or less, or when ElencoPrecedenti can't select the document.
// Otherwise it replaces the grid rows with the document's rows.
void TW_PRECEDENTI::abcPicSpeedBtn10Click()
{
    const int documento = ui->Q_SELDOC->currentData().toInt();
    if (documento <= 0 || !m_elenco->seleziona(documento))
        return;
    m_aggiornando = true;
    m_modello.caricaRighe(m_elenco->righe);
    m_aggiornando = false;
}

void TW_PRECEDENTI::mostraRighe()
{
    m_aggiornando = true;
    m_modello.sincronizza(m_elenco->righe);
    m_aggiornando = false;
}

void TW_PRECEDENTI::SG_ELEMENTIDOCDblClick()
{
    const int r = ui->SG_ELEMENTIDOC->currentIndex().row();
    if (r < 0)
        return;
    m_elenco->scegli(r);
    mostraRighe();
}

// Transfers every row first, then inserts as button 11 does.
void TW_PRECEDENTI::abcPicSpeedBtn4Click()
{
    m_elenco->trasferisciTutto();
    mostraRighe();
    abcPicSpeedBtn11Click();
}

void TW_PRECEDENTI::abcPicSpeedBtn11Click()
{
    // Passes the current row, which may be -1 when nothing is selected.
    inserisciSelezione(m_editor->documento(), *m_elenco, ui->SG_ELEMENTIDOC->currentIndex().row());
    m_editor->aggiorna();
}

bool TW_PRECEDENTI::eventFilter(QObject *oggetto, QEvent *evento)
{
    // F11 is handled on key release and acts like a double-click on the current row.
    if (oggetto == ui->SG_ELEMENTIDOC && evento->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent *>(evento)->key() == Qt::Key_F11) {
        SG_ELEMENTIDOCDblClick();
        return true;
    }
    return QWidget::eventFilter(oggetto, evento);
}

void TW_PRECEDENTI::moveEvent(QMoveEvent *evento)
{
    QWidget::moveEvent(evento);
    // Moves made before the window is shown, such as the one in the constructor, are not written
    // back.
    if (!isVisible())
        return;
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_PRECEDENTI_TOP"), REG_INTERO, y());
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_PRECEDENTI_LEFT"), REG_INTERO, x());
}

// Reuses an existing child window named TW_PRECEDENTI, so each editor has at most one. Otherwise
// it creates a new one.
bool APRI_DOCUMENTI_PRECEDENTI(TFRM_001_DOCUMENTO *editor, int tipo)
{
    auto *finestra = editor->findChild<TW_PRECEDENTI *>(QStringLiteral("TW_PRECEDENTI"));
    if (!finestra)
        finestra = new TW_PRECEDENTI(editor);
    return finestra->APRI_DOCUMENTI_PRECEDENTI(tipo);
}

void CHIEDI_DOCUMENTI_PRECEDENTI(TFRM_001_DOCUMENTO *editor)
{
    QString valore = QStringLiteral("41");
    // Cancelling the prompt does nothing. The default 41 is offered prefilled.
    if (!NOTIFICA().input(QStringLiteral("Tipo di Documento da importare"),
                          QStringLiteral("[41]:Conto Lavorazione "), valore))
        return;
    bool ok = false;
    const int tipo = valore.trimmed().toInt(&ok);
    // Surrounding spaces are allowed, but zero, negative or non-integer input is refused with a
    // warning.
    if (!ok || tipo <= 0) {
        NOTIFICA().warning(QStringLiteral("Il valore del campo Tipo di Documento non è valido: "
                                          "deve essere un numero intero."));
        return;
    }
    APRI_DOCUMENTI_PRECEDENTI(editor, tipo);
}
