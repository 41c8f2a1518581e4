/*
 * Shows the lots of one article in a tool window owned by the document editor, and takes the
 * quantities the user requests back into the editor. MOSTRA_LOTTI_ARTICOLO loads an ElencoLotti
 * for the article and copies its rows into a grid model whose only writable column is the
 * requested quantity. Every edit copies the rows back into the list and refreshes the requested
 * total. "Inserisci selezione" merges the requests into the editor's lot set, and their sum into
 * the quantity of the row recorded by impostaRigaLotti. The free functions find or create the
 * single window of each editor by object name and decide whether to show it.
 */
#include "documents/forms/lots_window.h"

#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/ui/grid_delegates.h"
#include "documents/editor/pricing.h"
#include "documents/forms/document_editor_form.h"
#include "ui_lots_window.h"

#include <QHeaderView>
#include <QPushButton>
#include <QTableView>

using namespace documenti;

namespace
{

using C = griglia::Colonna<RigaLotto>;

// Widths of the 8 columns in model order; the 0s hide the article and lot ids. Their sum, 352,
// also sizes the window.
const int kLarghezze[] = {0, 0, 44, 64, 64, 60, 60, 60};

// A read-only column with 3 decimals; only the requested quantity gets a writer afterwards.
C colonnaLotti(const QString &titolo, griglia::Tipo tipo, std::function<QVariant(const RigaLotto &)> valore)
{
    C c;
    c.titolo = titolo;
    c.tipo = tipo;
    c.decimali = 3;
    c.valore = std::move(valore);
    return c;
}

QString totale(double v)
{
    return mostraDecimale(v, 2, true);
}

} // namespace

TW_SELEZIONALOTTO::TW_SELEZIONALOTTO(TFRM_001_DOCUMENTO *editor)
    : QWidget(editor, Qt::Tool), ui(std::make_unique<Ui::TW_SELEZIONALOTTO>()), m_editor(editor),
      m_elenco(editor->documento().db()), m_modello(this)
{
    ui->setupUi(this);
    QList<C> colonne;
    colonne << colonnaLotti({}, griglia::Tipo::Intero, [](const RigaLotto &r) {
        return QVariant(r.articolo);
    }) << colonnaLotti({}, griglia::Tipo::Intero, [](const RigaLotto &r) {
        return QVariant(r.lotto);
    }) << colonnaLotti(QStringLiteral("N°Lotto"), griglia::Tipo::Testo, [](const RigaLotto &r) {
        return QVariant(r.numero);
    }) << colonnaLotti(QStringLiteral("Confezionato"), griglia::Tipo::Data, [](const RigaLotto &r) {
        return r.confezionato.isValid() ? QVariant(r.confezionato) : QVariant();
    }) << colonnaLotti(QStringLiteral("Scadenza"), griglia::Tipo::Data, [](const RigaLotto &r) {
        return r.scadenza.isValid() ? QVariant(r.scadenza) : QVariant();
    }) << colonnaLotti(QStringLiteral("Q.tà tot."), griglia::Tipo::Quantita, [](const RigaLotto &r) {
        return QVariant(r.totale);
    }) << colonnaLotti(QStringLiteral("Q.tà disp."), griglia::Tipo::Quantita, [](const RigaLotto &r) {
        return QVariant(r.disponibile);
    });
    C richiesta = colonnaLotti(QStringLiteral("Q.tà rich."), griglia::Tipo::Quantita,
                               [](const RigaLotto &r) { return QVariant(r.richiesta); });
    // An empty cell clears the request, and numbers are taken as they are. Text must pass
    // testoNumerico, or the edit is refused and the row keeps its request. Text that passes but
    // that leggiDecimale can't read becomes 0.
    richiesta.scrivi = [](RigaLotto &r, const QVariant &v) {
        if (v.isNull()) {
            r.richiesta = 0;
            return true;
        }
        if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
            r.richiesta = v.value<double>();
            return true;
        }
        if (!testoNumerico(v.toString()))
            return false;
        r.richiesta = leggiDecimale(v.toString()).value_or(0);
        return true;
    };
    colonne << richiesta;
    m_modello.impostaColonne(colonne);
    ui->SG_LOTTO->setModel(&m_modello);
    griglia::installaDelegati(ui->SG_LOTTO);
    // Each shown column gets 24 pixels beyond its listed width; for example, the lot number column
    // becomes 44+24 = 68.
    for (int c = 0; c < 8; ++c) {
        ui->SG_LOTTO->setColumnWidth(c, kLarghezze[c] + 24);
        ui->SG_LOTTO->setColumnHidden(c, kLarghezze[c] == 0);
    }

    connect(ui->abcPicSpeedBtn9, &QPushButton::clicked, this, &TW_SELEZIONALOTTO::abcPicSpeedBtn9Click);
    connect(ui->CB_VEDOLOTTO, &QCheckBox::clicked, this, &TW_SELEZIONALOTTO::CB_VEDOLOTTOClick);
    // SG_LOTTOSetEditText: every edit recomputes the requested total.
    connect(&m_modello, &QAbstractItemModel::dataChanged, this, [this] {
        // The model holds the edited copy, so the list must be refreshed from it before its total
        // is computed.
        m_elenco.righe = m_modello.righe();
        TOTALE_LOTTI_RICHIESTI();
    });
    // The grid and the panel stay hidden until an article with lots is loaded.
    ui->SG_LOTTO->hide();
    ui->P_LOTTO->hide();
    QVariant alto = 200, sinistra = 450;
    LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_SELEZIONALOTTO_TOP"), REG_INTERO, alto);
    LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_SELEZIONALOTTO_LEFT"), REG_INTERO, sinistra);
    // The position stored in the registry, or 450 left and 200 top when it is missing or 0.
    move(sinistra.toInt() != 0 ? sinistra.toInt() : 450, alto.toInt() != 0 ? alto.toInt() : 200);
}

TW_SELEZIONALOTTO::~TW_SELEZIONALOTTO() = default;

// The "always show" box as stored in the registry; 0 or a missing value means unticked.
bool TW_SELEZIONALOTTO::sempreVisibile() const
{
    QVariant v = 0;
    LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("CB_VEDOLOTTO"), REG_INTERO, v);
    return v.toInt() != 0;
}

bool TW_SELEZIONALOTTO::MOSTRA_LOTTI_ARTICOLO(int articolo, const QString &intestazione, int riga,
                                              bool mostra)
{
    ui->LBL_LOTTO->setText(intestazione);
    EditorDocumento &d = m_editor->documento();
    // Records the target row before loading, so a later "Inserisci selezione" writes into this row
    // even if the user clicks elsewhere.
    d.impostaRigaLotti(riga);
    // The list is built from the editor's current lot set and document code, so requests already
    // made for this document appear again.
    if (!m_elenco.MOSTRA_LOTTI_ARTICOLO(articolo, d.InsiemeLotti(), d.codice())) {
        // No lots: the grid is emptied and the message shown, but a window that is already visible
        // stays visible.
        m_modello.svuota();
        ui->SG_LOTTO->hide();
        ui->P_LOTTO->hide();
        ui->LBL_NESSUNLOTTO->show();
        return false;
    }
    ui->LBL_NESSUNLOTTO->hide();
    m_modello.caricaRighe(m_elenco.righe);
    ui->LBL_PRODOTTA->setText(totale(m_elenco.totaleProdotto));
    ui->LBL_DISPONIBILE->setText(totale(m_elenco.totaleDisponibile));
    TOTALE_LOTTI_RICHIESTI();
    ui->SG_LOTTO->show();
    ui->P_LOTTO->show();
    // Read again on every fill, so the box matches the stored setting.
    ui->CB_VEDOLOTTO->setChecked(sempreVisibile());
    if (ui->CB_VEDOLOTTO->isChecked() || mostra) {
        int larghezza = 0;
        for (int l : kLarghezze)
            larghezza += l;
        // Widened to at least the listed widths plus 40 (352+40 = 392), never shrunk.
        resize(std::max(width(), larghezza + 40), height());
        show();
        raise();
    }
    return true;
}

double TW_SELEZIONALOTTO::TOTALE_LOTTI_RICHIESTI()
{
    const double t = m_elenco.TOTALE_LOTTI_RICHIESTI();
    // Called on load and after every edit, so the label always shows the current sum.
    ui->LBL_SCARICATA->setText(mostraDecimale(t, 0, 3));
    return t;
}

void TW_SELEZIONALOTTO::abcPicSpeedBtn9Click()
{
    EditorDocumento &d = m_editor->documento();
    // The line the window was filled for; gone meanwhile: nothing is taken over.
    if (d.rigaLotti() < 0 || d.rigaLotti() >= d.righe().size()) {
        hide();
        return;
    }
    // Taken from the model again, so the selection uses exactly the rows shown.
    m_elenco.righe = m_modello.righe();
    QList<VoceLotto> insieme = d.InsiemeLotti();
    // inserisciSelezione updates the copied lot set and returns the requested total, which becomes
    // the line's quantity; aggiorna then refreshes the editor.
    const double t = m_elenco.inserisciSelezione(insieme);
    d.impostaInsiemeLotti(insieme);
    d.quantitaDaLotti(t);
    m_editor->aggiorna();
    hide();
}

void TW_SELEZIONALOTTO::CB_VEDOLOTTOClick()
{
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("CB_VEDOLOTTO"), REG_INTERO,
                    ui->CB_VEDOLOTTO->isChecked() ? 1 : 0);
}

void TW_SELEZIONALOTTO::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    ui->CB_VEDOLOTTO->setChecked(sempreVisibile());
}

void TW_SELEZIONALOTTO::moveEvent(QMoveEvent *evento)
{
    QWidget::moveEvent(evento);
    // Saves only while both windows are visible, so the constructor's move and any moves while the
    // editor is hidden don't overwrite the stored position.
    if (!isVisible() || !m_editor->isVisible())
        return;
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_SELEZIONALOTTO_TOP"), REG_INTERO, y());
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_SELEZIONALOTTO_LEFT"), REG_INTERO, x());
}

namespace
{
// Declared ahead because the click handler in finestraLotti calls it.
void seguiRiga(TFRM_001_DOCUMENTO *editor, int riga);

TW_SELEZIONALOTTO *finestraLotti(TFRM_001_DOCUMENTO *editor, bool crea)
{
    // Found by object name among the editor's children, so each editor has at most one window.
    auto *f = editor->findChild<TW_SELEZIONALOTTO *>(QStringLiteral("TW_SELEZIONALOTTO"));
    // The click connection is made only when the window is created, so it is never doubled.
    if (!f && crea) {
        f = new TW_SELEZIONALOTTO(editor);
        // SG_INSERISCOClick: while the window is open it follows the clicked line.
        if (auto *griglia = editor->findChild<QTableView *>(QStringLiteral("SG_INSERISCO")))
            QObject::connect(griglia, &QTableView::clicked, f,
                             [editor](const QModelIndex &i) { seguiRiga(editor, i.row()); });
    }
    return f;
}
void seguiRiga(TFRM_001_DOCUMENTO *editor, int riga)
{
    // A click follows the row only while the window is visible; SEGUI_LOTTI_RIGA checks that.
    SEGUI_LOTTI_RIGA(editor, riga);
}
} // namespace

void MOSTRA_LOTTI_RIGA(TFRM_001_DOCUMENTO *editor, int riga)
{
    const EditorDocumento &d = editor->documento();
    // Out-of-range rows are ignored, and no window is created for them.
    if (riga < 0 || riga >= d.righe().size())
        return;
    // F4: the window is created if needed and shown even when the box is unticked.
    finestraLotti(editor, true)
        ->MOSTRA_LOTTI_ARTICOLO(d.righe().at(riga).articolo, d.righe().at(riga).descrizione, riga, true);
}

void SEGUI_LOTTI_RIGA(TFRM_001_DOCUMENTO *editor, int riga)
{
    // Never creates the window; a hidden or missing window ignores the row.
    TW_SELEZIONALOTTO *f = finestraLotti(editor, false);
    const EditorDocumento &d = editor->documento();
    if (!f || !f->isVisible() || riga < 0 || riga >= d.righe().size())
        return;
    // Passes mostra as false; the window is already visible at this point.
    f->MOSTRA_LOTTI_ARTICOLO(d.righe().at(riga).articolo, d.righe().at(riga).descrizione, riga, false);
}

void RIEMPI_LOTTI_PREZZO(TFRM_001_DOCUMENTO *editor, int articolo)
{
    EditorDocumento &d = editor->documento();
    ArticoloEditor a;
    // The row index equals the row count, one past the last row, because the line is still being
    // added; "Inserisci selezione" pressed before that row exists only hides the window.
    leggiArticoloEditor(d.db(), articolo, a);
    // The row being added.
    finestraLotti(editor, true)->MOSTRA_LOTTI_ARTICOLO(articolo, a.DESCRIZIONE, int(d.righe().size()), false);
}
