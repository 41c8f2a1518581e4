#include "documents/forms/quick_search_form.h"

#include "core/base/busy_cursor.h"
#include "core/data/archive.h"
#include "core/records/loaders_articles.h"
#include "core/ui/grid_delegates.h"
#include "masterdata/forms/article_card.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace documenti;

namespace
{

using C = griglia::Colonna<ArticoloRicerca>;

C testo(const QString &titolo, QString ArticoloRicerca::*campo)
{
    C c;
    c.titolo = titolo;
    c.valore = [campo](const ArticoloRicerca &a) { return QVariant(a.*campo); };
    return c;
}

void riempi(QComboBox *combo, TabellaArticoli tabella)
{
    for (const auto &[codice, descrizione] : vociTabellaArticoli(archivio(), tabella))
        combo->addItem(descrizione, codice);
    combo->setCurrentIndex(0);
}

} // namespace

TFRM_RIC_AVANZATA2::TFRM_RIC_AVANZATA2(QWidget *parent) : QDialog(parent), m_modello(this)
{
    setObjectName(QStringLiteral("TFRM_RIC_AVANZATA2"));
    setWindowTitle(QStringLiteral("Ricerca veloce prodotti"));
    auto *v = new QVBoxLayout(this);
    auto *filtri = new QFormLayout;
    auto edit = [this](const char *nome) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->installEventFilter(this);
        return e;
    };
    m_descrizione = edit("E_Descrizione");
    m_codice = edit("E_CODI");
    m_codBarre = edit("E_CODBARRE");
    auto combo = [this](const char *nome, TabellaArticoli tabella) {
        auto *c = new QComboBox(this);
        c->setObjectName(QLatin1String(nome));
        riempi(c, tabella);
        return c;
    };
    m_marca = combo("CB_MARCA", TabellaArticoli::Marca);
    m_categoria = combo("CB_CATEGORIA", TabellaArticoli::Categoria);
    m_subcategoria = combo("CB_SOTTOCATEGORIA", TabellaArticoli::Subcategoria);
    filtri->addRow(QStringLiteral("Descrizione :"), m_descrizione);
    filtri->addRow(QStringLiteral("Cod. interno :"), m_codice);
    filtri->addRow(QStringLiteral("Cod. Barre :"), m_codBarre);
    filtri->addRow(QStringLiteral("Marca :"), m_marca);
    filtri->addRow(QStringLiteral("Categoria :"), m_categoria);
    filtri->addRow(QStringLiteral("Sotto categoria :"), m_subcategoria);
    v->addLayout(filtri);
    auto *pulsanti = new QHBoxLayout;
    auto *trova = new QPushButton(QStringLiteral("&Trova"), this);
    trova->setObjectName(QStringLiteral("TROVA_ARTICOLI"));
    auto *perCb = new QPushButton(QStringLiteral("&Trova per C.&B."), this);
    perCb->setObjectName(QStringLiteral("SB_CB"));
    auto *nuovo = new QPushButton(QStringLiteral("Nuovo"), this);
    nuovo->setObjectName(QStringLiteral("SB_NUOVO"));
    pulsanti->addWidget(trova);
    pulsanti->addWidget(perCb);
    pulsanti->addStretch(1);
    pulsanti->addWidget(nuovo);
    v->addLayout(pulsanti);

    C prezzo;
    prezzo.titolo = QStringLiteral("Prezzo");
    prezzo.tipo = griglia::Tipo::Importo;
    prezzo.valore = [](const ArticoloRicerca &a) { return QVariant(a.PREZZO_FINALE); };
    prezzo.testo = [](const ArticoloRicerca &a) { return a.TPREZZO; };
    m_modello.impostaColonne({testo(QStringLiteral("Codice"), &ArticoloRicerca::StCodice),
                              testo(QStringLiteral("Descrizione"), &ArticoloRicerca::StDescrizione), prezzo,
                              testo(QStringLiteral("Marca"), &ArticoloRicerca::MARCA),
                              testo(QStringLiteral("Categoria"), &ArticoloRicerca::CATEGORIA),
                              testo(QStringLiteral("Sotto categoria"), &ArticoloRicerca::St_SubCategoria),
                              testo(QStringLiteral("U.M."), &ArticoloRicerca::St_UM)});
    m_griglia = new QTableView(this);
    m_griglia->setObjectName(QStringLiteral("DBG_RICERCA"));
    m_griglia->setModel(&m_modello);
    griglia::installaDelegati(m_griglia);
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->verticalHeader()->hide();
    const int larghezze[] = {90, 300, 70, 120, 120, 120, 50};
    for (int c = 0; c < 7; ++c)
        m_griglia->setColumnWidth(c, larghezze[c]);
    m_griglia->installEventFilter(this);
    m_griglia->hide();
    v->addWidget(m_griglia, 1);
    auto *aiuto = new QLabel(QStringLiteral("[F3]:Scheda articolo [Space]:Seleziona articolo"), this);
    aiuto->setObjectName(QStringLiteral("LBL_AIUTO"));
    v->addWidget(aiuto);
    resize(920, 520);

    connect(trova, &QPushButton::clicked, this, &TFRM_RIC_AVANZATA2::TROVA_ARTICOLIClick);
    connect(nuovo, &QPushButton::clicked, this, &TFRM_RIC_AVANZATA2::SB_NUOVOClick);
    connect(m_griglia, &QTableView::doubleClicked, this, &TFRM_RIC_AVANZATA2::DBG_RICERCADblClick);
}

void TFRM_RIC_AVANZATA2::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (m_preimpostato)
        return;
    m_preimpostato = true;
    if (!ARTICOLO.CODBAR_UNITARIO.trimmed().isEmpty()) {
        m_codBarre->setText(ARTICOLO.CODBAR_UNITARIO.trimmed());
        TROVA_ARTICOLIClick();
    } else if (!ARTICOLO.DESCRIZIONE.trimmed().isEmpty()) {
        m_descrizione->setText(ARTICOLO.DESCRIZIONE.trimmed());
        TROVA_ARTICOLIClick();
    }
    if (ARTICOLO.MARCA.CODICE != 0) {
        if (const int i = m_marca->findData(ARTICOLO.MARCA.CODICE); i >= 0)
            m_marca->setCurrentIndex(i);
        m_descrizione->setFocus();
    }
    ARTICOLO = SCH_ARTICOLO();
}

void TFRM_RIC_AVANZATA2::TROVA_ARTICOLIClick()
{
    CursoreAttesa attesa;
    FiltroRicercaVeloce f;
    f.descrizione = m_descrizione->text();
    f.codice = m_codice->text();
    f.codBarre = m_codBarre->text();
    f.marca = m_marca->currentData().toInt();
    f.categoria = m_categoria->currentData().toInt();
    f.subcategoria = m_subcategoria->currentData().toInt();
    m_modello.caricaRighe(TROVA_ARTICOLI(archivio(), f));
    m_griglia->setVisible(m_modello.rowCount() > 0);
    if (m_modello.rowCount() > 0) {
        m_griglia->setCurrentIndex(m_modello.index(0, 1));
        m_griglia->setFocus();
    }
}

void TFRM_RIC_AVANZATA2::DBG_RICERCADblClick()
{
    const int r = m_griglia->currentIndex().row();
    if (r < 0 || r >= m_modello.rowCount() || m_modello.riga(r).CODICE == 0)
        return;
    CARICA_ARTICOLO_DA_DATABASE(m_modello.riga(r).CODICE, true, ARTICOLO);
    accept();
}

void TFRM_RIC_AVANZATA2::SB_NUOVOClick()
{
    TFRM_01_SCHEDA scheda(this);
    if (scheda.APRI_ARTICOLO(0, 0))
        scheda.exec();
}

bool TFRM_RIC_AVANZATA2::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress) {
        const int k = static_cast<QKeyEvent *>(evento)->key();
        if ((oggetto == m_descrizione || oggetto == m_codice || oggetto == m_codBarre) &&
            (k == Qt::Key_Return || k == Qt::Key_Enter)) {
            TROVA_ARTICOLIClick();
            return true;
        }
        if (oggetto == m_griglia && k == Qt::Key_Space) {
            DBG_RICERCADblClick();
            return true;
        }
    }
    if (evento->type() == QEvent::KeyRelease && oggetto == m_griglia &&
        static_cast<QKeyEvent *>(evento)->key() == Qt::Key_F3) {
        const int r = m_griglia->currentIndex().row();
        if (r >= 0) {
            TFRM_01_SCHEDA scheda(this);
            if (scheda.APRI_ARTICOLO(m_modello.riga(r).CODICE, 1))
                scheda.exec();
        }
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}
