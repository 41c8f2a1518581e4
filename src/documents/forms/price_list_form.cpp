#include "documents/forms/price_list_form.h"

#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/ui/grid_delegates.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

using namespace documenti;

TFRM_ELENCO_PREZZI::TFRM_ELENCO_PREZZI(int articolo, QWidget *parent) : QDialog(parent), m_modello(this)
{
    setObjectName(QStringLiteral("TFRM_ELENCO_PREZZI"));
    setWindowTitle(QStringLiteral("Elenco prezzi"));
    const ListiniArticolo l = listiniArticolo(archivio(), articolo);
    auto *v = new QVBoxLayout(this);
    auto *l1 = new QLabel(l.Label1, this);
    l1->setObjectName(QStringLiteral("Label1"));
    QFont f = l1->font();
    f.setBold(true);
    l1->setFont(f);
    auto *l2 = new QLabel(l.Label2, this);
    l2->setObjectName(QStringLiteral("Label2"));
    v->addWidget(l1);
    v->addWidget(l2);
    using C = griglia::Colonna<VoceListino>;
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
    m_griglia = new QTableView(this);
    m_griglia->setObjectName(QStringLiteral("DBGrid1"));
    m_griglia->setModel(&m_modello);
    griglia::installaDelegati(m_griglia);
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->verticalHeader()->hide();
    m_griglia->horizontalHeader()->setStretchLastSection(true);
    m_griglia->installEventFilter(this);
    if (m_modello.rowCount() > 0)
        m_griglia->setCurrentIndex(m_modello.index(0, 0));
    v->addWidget(m_griglia, 1);
    resize(620, 300);
    connect(m_griglia, &QTableView::doubleClicked, this, &TFRM_ELENCO_PREZZI::DBGrid1DblClick);
}

void TFRM_ELENCO_PREZZI::DBGrid1DblClick()
{
    const int r = m_griglia->currentIndex().row();
    if (r < 0 || r >= m_modello.rowCount())
        return;
    PREZZO_IVATO = m_modello.riga(r).St_PREZZOI;
    PREZZO_NETTO = m_modello.riga(r).ST_PREZZOE;
    accept();
}

bool TFRM_ELENCO_PREZZI::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == m_griglia && evento->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(evento)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            DBGrid1DblClick();
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}
