#include "documents/forms/lots_window.h"

#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/ui/grid_delegates.h"
#include "documents/editor/pricing.h"
#include "documents/forms/document_editor_form.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace documenti;

namespace
{

using C = griglia::Colonna<RigaLotto>;

const int kLarghezze[] = {0, 0, 44, 64, 64, 60, 60, 60};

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
    : QWidget(editor, Qt::Tool), m_editor(editor), m_elenco(editor->documento().db()), m_modello(this)
{
    setObjectName(QStringLiteral("TW_SELEZIONALOTTO"));
    setWindowTitle(QStringLiteral("Seleziona LOTTO"));
    auto *v = new QVBoxLayout(this);
    m_intestazione = new QLabel(this);
    m_intestazione->setObjectName(QStringLiteral("LBL_LOTTO"));
    m_intestazione->setStyleSheet(QStringLiteral("font-weight: bold; background-color: #ffffe1;"));
    v->addWidget(m_intestazione);
    m_nessuno = new QLabel(QStringLiteral("Nessun lotto presente"), this);
    m_nessuno->setObjectName(QStringLiteral("LBL_NESSUNLOTTO"));
    v->addWidget(m_nessuno);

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
    m_griglia = new QTableView(this);
    m_griglia->setObjectName(QStringLiteral("SG_LOTTO"));
    m_griglia->setModel(&m_modello);
    griglia::installaDelegati(m_griglia);
    m_griglia->setFont(QFont(QStringLiteral("Arial Narrow")));
    m_griglia->verticalHeader()->hide();
    for (int c = 0; c < 8; ++c) {
        m_griglia->setColumnWidth(c, kLarghezze[c] + 24);
        m_griglia->setColumnHidden(c, kLarghezze[c] == 0);
    }
    v->addWidget(m_griglia, 1);

    m_pannello = new QWidget(this);
    auto *g = new QGridLayout(m_pannello);
    g->setContentsMargins(0, 0, 0, 0);
    m_prodotta = new QLabel(m_pannello);
    m_prodotta->setObjectName(QStringLiteral("LBL_PRODOTTA"));
    m_disponibile = new QLabel(m_pannello);
    m_disponibile->setObjectName(QStringLiteral("LBL_DISPONIBILE"));
    m_scaricata = new QLabel(m_pannello);
    m_scaricata->setObjectName(QStringLiteral("LBL_SCARICATA"));
    g->addWidget(new QLabel(QStringLiteral("Qt.à totale prodotta :"), m_pannello), 0, 0);
    g->addWidget(m_prodotta, 0, 1, Qt::AlignRight);
    g->addWidget(new QLabel(QStringLiteral("Qt.à totale disponibile :"), m_pannello), 1, 0);
    g->addWidget(m_disponibile, 1, 1, Qt::AlignRight);
    g->addWidget(new QLabel(QStringLiteral("Qt.à scaricata :"), m_pannello), 2, 0);
    g->addWidget(m_scaricata, 2, 1, Qt::AlignRight);
    auto *inserisci = new QPushButton(QStringLiteral("Inserisci selezione"), m_pannello);
    inserisci->setObjectName(QStringLiteral("abcPicSpeedBtn9"));
    inserisci->setToolTip(QStringLiteral("Salva in documento"));
    g->addWidget(inserisci, 0, 2, 2, 1);
    m_vedo = new QCheckBox(QStringLiteral("Visibile sembre in primo piano"), m_pannello);
    m_vedo->setObjectName(QStringLiteral("CB_VEDOLOTTO"));
    g->addWidget(m_vedo, 2, 2);
    v->addWidget(m_pannello);

    connect(inserisci, &QPushButton::clicked, this, &TW_SELEZIONALOTTO::abcPicSpeedBtn9Click);
    connect(m_vedo, &QCheckBox::clicked, this, &TW_SELEZIONALOTTO::CB_VEDOLOTTOClick);
    // SG_LOTTOSetEditText: every edit recomputes the requested total.
    connect(&m_modello, &QAbstractItemModel::dataChanged, this, [this] {
        m_elenco.righe = m_modello.righe();
        TOTALE_LOTTI_RICHIESTI();
    });
    m_griglia->hide();
    m_pannello->hide();
    resize(392, 260);
    QVariant alto = 200, sinistra = 450;
    LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_SELEZIONALOTTO_TOP"), REG_INTERO, alto);
    LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_SELEZIONALOTTO_LEFT"), REG_INTERO, sinistra);
    move(sinistra.toInt() != 0 ? sinistra.toInt() : 450, alto.toInt() != 0 ? alto.toInt() : 200);
}

bool TW_SELEZIONALOTTO::sempreVisibile() const
{
    QVariant v = 0;
    LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("CB_VEDOLOTTO"), REG_INTERO, v);
    return v.toInt() != 0;
}

bool TW_SELEZIONALOTTO::MOSTRA_LOTTI_ARTICOLO(int articolo, const QString &intestazione, int riga,
                                              bool mostra)
{
    m_intestazione->setText(intestazione);
    EditorDocumento &d = m_editor->documento();
    d.rigaLotti = riga;
    if (!m_elenco.MOSTRA_LOTTI_ARTICOLO(articolo, d.InsiemeLotti, d.codice())) {
        m_modello.svuota();
        m_griglia->hide();
        m_pannello->hide();
        m_nessuno->show();
        return false;
    }
    m_nessuno->hide();
    m_modello.caricaRighe(m_elenco.righe);
    m_prodotta->setText(totale(m_elenco.totaleProdotto));
    m_disponibile->setText(totale(m_elenco.totaleDisponibile));
    TOTALE_LOTTI_RICHIESTI();
    m_griglia->show();
    m_pannello->show();
    m_vedo->setChecked(sempreVisibile());
    if (m_vedo->isChecked() || mostra) {
        int larghezza = 0;
        for (int l : kLarghezze)
            larghezza += l;
        resize(std::max(width(), larghezza + 40), height());
        show();
        raise();
    }
    return true;
}

double TW_SELEZIONALOTTO::TOTALE_LOTTI_RICHIESTI()
{
    const double t = m_elenco.TOTALE_LOTTI_RICHIESTI();
    m_scaricata->setText(mostraDecimale(t, 0, 3));
    return t;
}

void TW_SELEZIONALOTTO::abcPicSpeedBtn9Click()
{
    EditorDocumento &d = m_editor->documento();
    // The line the window was filled for; gone meanwhile: nothing is taken over.
    if (d.rigaLotti < 0 || d.rigaLotti >= d.righe.size()) {
        hide();
        return;
    }
    m_elenco.righe = m_modello.righe();
    const double t = m_elenco.inserisciSelezione(d.InsiemeLotti);
    d.quantitaDaLotti(t);
    m_editor->aggiorna();
    hide();
}

void TW_SELEZIONALOTTO::CB_VEDOLOTTOClick()
{
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("CB_VEDOLOTTO"), REG_INTERO,
                    m_vedo->isChecked() ? 1 : 0);
}

void TW_SELEZIONALOTTO::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    m_vedo->setChecked(sempreVisibile());
}

void TW_SELEZIONALOTTO::moveEvent(QMoveEvent *evento)
{
    QWidget::moveEvent(evento);
    if (!isVisible() || !m_editor->isVisible())
        return;
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_SELEZIONALOTTO_TOP"), REG_INTERO, y());
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_SELEZIONALOTTO_LEFT"), REG_INTERO, x());
}

namespace
{
void seguiRiga(TFRM_001_DOCUMENTO *editor, int riga);

TW_SELEZIONALOTTO *finestraLotti(TFRM_001_DOCUMENTO *editor, bool crea)
{
    auto *f = editor->findChild<TW_SELEZIONALOTTO *>(QStringLiteral("TW_SELEZIONALOTTO"));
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
    SEGUI_LOTTI_RIGA(editor, riga);
}
} // namespace

void MOSTRA_LOTTI_RIGA(TFRM_001_DOCUMENTO *editor, int riga)
{
    const EditorDocumento &d = editor->documento();
    if (riga < 0 || riga >= d.righe.size())
        return;
    finestraLotti(editor, true)
        ->MOSTRA_LOTTI_ARTICOLO(d.righe.at(riga).articolo, d.righe.at(riga).descrizione, riga, true);
}

void SEGUI_LOTTI_RIGA(TFRM_001_DOCUMENTO *editor, int riga)
{
    TW_SELEZIONALOTTO *f = finestraLotti(editor, false);
    const EditorDocumento &d = editor->documento();
    if (!f || !f->isVisible() || riga < 0 || riga >= d.righe.size())
        return;
    f->MOSTRA_LOTTI_ARTICOLO(d.righe.at(riga).articolo, d.righe.at(riga).descrizione, riga, false);
}

void RIEMPI_LOTTI_PREZZO(TFRM_001_DOCUMENTO *editor, int articolo)
{
    EditorDocumento &d = editor->documento();
    ArticoloEditor a;
    leggiArticoloEditor(d.db(), articolo, a);
    // The row being added.
    finestraLotti(editor, true)->MOSTRA_LOTTI_ARTICOLO(articolo, a.DESCRIZIONE, int(d.righe.size()), false);
}
