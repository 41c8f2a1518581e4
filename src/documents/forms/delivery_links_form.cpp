#include "documents/forms/delivery_links_form.h"

#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "core/ui/protected_command.h"
#include "documents/document_store.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QListWidget>
#include <QMenu>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

using namespace documenti;

TFRM_COLLEGADDT::TFRM_COLLEGADDT(QWidget *parent) : QDialog(parent), m_logica(archivio())
{
    setObjectName(QStringLiteral("TFRM_COLLEGADDT"));
    setWindowTitle(QStringLiteral("Sistema di collegamento dei Documenti alla Fattura differita"));
    auto *v = new QVBoxLayout(this);
    m_istruzioni = new QWidget(this);
    m_istruzioni->setObjectName(QStringLiteral("PANNELLO_ISTRUZIONI"));
    auto *vi = new QVBoxLayout(m_istruzioni);
    vi->setContentsMargins(0, 0, 0, 0);
    m_memo = new QPlainTextEdit(m_istruzioni);
    m_memo->setObjectName(QStringLiteral("M_ISTRUZIONI"));
    m_memo->setReadOnly(true);
    m_memo->setMaximumHeight(80);
    vi->addWidget(m_memo);
    m_istruzioni->hide();
    v->addWidget(m_istruzioni);

    auto *g = new QGridLayout;
    g->addWidget(new QLabel(QStringLiteral("Elenco dei documenti non collegati"), this), 0, 0);
    g->addWidget(new QLabel(QStringLiteral("Documenti collegati"), this), 0, 2);
    m_sinistra = new QListWidget(this);
    m_sinistra->setObjectName(QStringLiteral("LB_SX"));
    m_destra = new QListWidget(this);
    m_destra->setObjectName(QStringLiteral("LB_DX"));
    m_destra->setContextMenuPolicy(Qt::CustomContextMenu);
    g->addWidget(m_sinistra, 1, 0);
    g->addWidget(m_destra, 1, 2);
    auto *frecce = new QVBoxLayout;
    auto pulsante = [this, frecce](const QString &testo, const char *nome, void (TFRM_COLLEGADDT::*slot)()) {
        auto *b = new QPushButton(testo, this);
        b->setObjectName(QLatin1String(nome));
        b->setFixedWidth(40);
        connect(b, &QPushButton::clicked, this, slot);
        frecce->addWidget(b);
        return b;
    };
    frecce->addStretch(1);
    pulsante(QStringLiteral(">>"), "DDX", &TFRM_COLLEGADDT::DDXClick);
    pulsante(QStringLiteral(">"), "DX", &TFRM_COLLEGADDT::DXClick);
    pulsante(QStringLiteral("<"), "SX", &TFRM_COLLEGADDT::SXClick);
    pulsante(QStringLiteral("<<"), "SSX", &TFRM_COLLEGADDT::SSXClick);
    frecce->addStretch(1);
    g->addLayout(frecce, 1, 1);
    v->addLayout(g, 1);

    auto *basso = new QHBoxLayout;
    m_tutte = new QCheckBox(QStringLiteral("Elenca i documenti di tutte le Ditte"), this);
    m_tutte->setObjectName(QStringLiteral("CB_TUTTE"));
    m_tuttiDdt = new QCheckBox(QStringLiteral("Elenca tutti i DDT"), this);
    m_tuttiDdt->setObjectName(QStringLiteral("CB_TUTTIDDT"));
    auto *accetta = new QPushButton(QStringLiteral("Accetta selezione"), this);
    accetta->setObjectName(QStringLiteral("abcPicSpeedBtn1"));
    auto *annulla = new QPushButton(QStringLiteral("Annulla"), this);
    annulla->setObjectName(QStringLiteral("abcPicSpeedBtn2"));
    basso->addWidget(m_tutte);
    basso->addWidget(m_tuttiDdt);
    basso->addStretch(1);
    basso->addWidget(accetta);
    basso->addWidget(annulla);
    v->addLayout(basso);
    resize(760, 420);

    m_menu = new QMenu(this);
    QAction *visibile = m_menu->addAction(QStringLiteral("Visibile riferimenti ordine in fattura"));
    visibile->setObjectName(QStringLiteral("Visibileinfattura1"));
    connect(visibile, &QAction::triggered, this, &TFRM_COLLEGADDT::Visibileinfattura1Click);
    connect(m_destra, &QWidget::customContextMenuRequested, this,
            [this](const QPoint &p) { m_menu->popup(m_destra->mapToGlobal(p)); });
    connect(m_sinistra, &QListWidget::itemDoubleClicked, this, &TFRM_COLLEGADDT::DXClick);
    connect(m_destra, &QListWidget::itemDoubleClicked, this, &TFRM_COLLEGADDT::SXClick);
    connect(m_tuttiDdt, &QCheckBox::clicked, this, &TFRM_COLLEGADDT::CB_TUTTIDDTClick);
    connect(accetta, &QPushButton::clicked, this, &TFRM_COLLEGADDT::abcPicSpeedBtn1Click);
    connect(annulla, &QPushButton::clicked, this, &TFRM_COLLEGADDT::abcPicSpeedBtn2Click);
    m_sinistra->installEventFilter(this);
    m_destra->installEventFilter(this);
}

bool TFRM_COLLEGADDT::CARICA_DOCUMENTI_DA_COLLEGARE(int anagrafica, int modo)
{
    m_anagrafica = anagrafica;
    MODO = modo;
    m_logica.fattura = COD_DOCUMENTO;
    m_logica.tipoFattura = TIPO_DOCUMENTO;
    m_logica.tutteLeDitte = m_tutte->isChecked();
    m_logica.tuttiDdt = m_tuttiDdt->isChecked();
    bool esito = false;
    ESEGUI_PROTETTO([&] { esito = m_logica.CARICA_DOCUMENTI_DA_COLLEGARE(anagrafica, modo); });
    if (!m_logica.messaggio.isEmpty())
        NOTIFICA().information(m_logica.messaggio);
    mostraListe();
    return esito;
}

void TFRM_COLLEGADDT::mostraListe()
{
    const int s = m_sinistra->currentRow(), d = m_destra->currentRow();
    m_sinistra->clear();
    for (const DocumentoCollegabile &x : m_logica.sinistra)
        m_sinistra->addItem(x.testo);
    m_destra->clear();
    for (const DocumentoCollegabile &x : m_logica.destra)
        m_destra->addItem(x.testo);
    m_sinistra->setCurrentRow(std::min(s, m_sinistra->count() - 1));
    m_destra->setCurrentRow(std::min(d, m_destra->count() - 1));
}

void TFRM_COLLEGADDT::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    m_istruzioni->hide();
    if (m_logica.tipo() == 4) {
        const documenti::TestataDocumento fattura =
            (COD_DOCUMENTO != 0 ? documenti::leggiTestata(archivio(), COD_DOCUMENTO) : std::nullopt)
                .value_or(documenti::TestataDocumento());
        m_memo->setPlainText(
            documenti::titoloDocumento(archivio(), fattura) +
            QStringLiteral(" (FE:2.1.6 <DatiFattureCollegate>)\n") +
            QStringLiteral("Blocco contenente le informazioni relative alle fatture precedentemente "
                           "trasmesse e alle quali si collega il documento presente; riguarda i "
                           "casi di invio di nota di credito e/o di fatture di conguaglio a fronte "
                           "di precedenti fatture di acconto; "));
        m_istruzioni->show();
    }
}

void TFRM_COLLEGADDT::DXClick()
{
    m_logica.COLLEGA_DOCUMENTO(m_sinistra->currentRow());
    mostraListe();
}

void TFRM_COLLEGADDT::SXClick()
{
    m_logica.SCOLLEGA_DOCUMENTO(m_destra->currentRow());
    mostraListe();
}

void TFRM_COLLEGADDT::DDXClick()
{
    while (!m_logica.sinistra.isEmpty())
        m_logica.COLLEGA_DOCUMENTO(0);
    mostraListe();
}

void TFRM_COLLEGADDT::SSXClick()
{
    while (!m_logica.destra.isEmpty())
        m_logica.SCOLLEGA_DOCUMENTO(0);
    mostraListe();
}

void TFRM_COLLEGADDT::CB_TUTTIDDTClick()
{
    CARICA_DOCUMENTI_DA_COLLEGARE(m_anagrafica, 1);
}

void TFRM_COLLEGADDT::Visibileinfattura1Click()
{
    const int r = m_destra->currentRow();
    ESEGUI_PROTETTO([&] { m_logica.cambiaVisibilita(r); });
    mostraListe();
}

void TFRM_COLLEGADDT::abcPicSpeedBtn1Click()
{
    if (m_logica.destra.isEmpty()) {
        NOTIFICA().warning(QStringLiteral("ATTENZIONE, non è stato selezionato nessun documento ! "));
        ElencoDocumenti.clear();
        reject();
        return;
    }
    if (!NOTIFICA().confirm(QStringLiteral("Sei sicuro della selezione ?")))
        return;
    ElencoDocumenti.clear();
    for (const DocumentoCollegabile &d : m_logica.destra)
        ElencoDocumenti << d.codice;
    if (MODO == 1 && !ESEGUI_PROTETTO([this] { m_logica.registraCollegamenti(contabilizza); }))
        return; // the error was shown; the window stays open
    accept();
}

void TFRM_COLLEGADDT::abcPicSpeedBtn2Click()
{
    ElencoDocumenti.clear();
    reject();
}

bool TFRM_COLLEGADDT::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() == QEvent::KeyPress && (oggetto == m_sinistra || oggetto == m_destra)) {
        const int k = static_cast<QKeyEvent *>(evento)->key();
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            if (oggetto == m_sinistra)
                DXClick();
            else
                SXClick();
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}
