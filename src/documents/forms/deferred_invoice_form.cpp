#include "documents/forms/deferred_invoice_form.h"

#include "core/base/conversions.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/records/records.h"
#include "core/shell/commands.h"
#include "core/shell/info_panels.h"
#include "core/shell/main_window.h"
#include "core/ui/date_fields.h"
#include "core/ui/decimal_fields.h"
#include "documents/editor/header_lists.h"
#include "documents/forms/delivery_links_form.h"
#include "documents/header_card.h"
#include "masterdata/forms/account_card.h"

#include <QCheckBox>
#include <QComboBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using documenti::DdtScelto;

namespace
{

QString importo(double v)
{
    return mostraDecimale(v, 2, true);
}

void seleziona(QComboBox *c, int codice)
{
    const int i = c->findData(codice);
    c->setCurrentIndex(i >= 0 ? i : 0);
}

QLineEdit *campoDecimale(QWidget *parent, const char *nome, const QString &etichetta)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(QLatin1String(nome));
    e->setAlignment(Qt::AlignRight);
    preparaCampoDecimale(e, etichetta);
    return e;
}

} // namespace

TFRM_002_DOCUMENTO::TFRM_002_DOCUMENTO(int anagrafica, QWidget *parent)
    : QWidget(parent), m_fattura(std::make_unique<documenti::FatturaDifferita>(archivio(), anagrafica))
{
    setObjectName(QStringLiteral("TFRM_002_DOCUMENTO"));
    setWindowTitle(QStringLiteral("Emissione FATTURE DIFFERITE"));
    auto *v = new QVBoxLayout(this);

    auto *menu = new QMenuBar(this);
    QMenu *utilita = menu->addMenu(QStringLiteral("Utilità"));
    QAction *richiamo = utilita->addAction(QStringLiteral("Richiamo D.d.t."));
    richiamo->setObjectName(QStringLiteral("RichiamoDdt1"));
    richiamo->setShortcut(Qt::Key_F8);
    richiamo->setShortcutContext(Qt::WindowShortcut);
    connect(richiamo, &QAction::triggered, this, &TFRM_002_DOCUMENTO::abcPicSpeedBtn2Click);
    v->setMenuBar(menu);

    auto *alto = new QHBoxLayout;
    m_tipo = new QLabel(this);
    m_tipo->setObjectName(QStringLiteral("Label36"));
    QFont grassetto = m_tipo->font();
    grassetto.setBold(true);
    grassetto.setPointSize(grassetto.pointSize() + 2);
    m_tipo->setFont(grassetto);
    alto->addWidget(m_tipo);
    alto->addStretch(1);
    auto *scheda = new QPushButton(QStringLiteral("Scheda anagrafica"), this);
    scheda->setObjectName(QStringLiteral("SB_ANAGRAFICA"));
    connect(scheda, &QPushButton::clicked, this, &TFRM_002_DOCUMENTO::SB_ANAGRAFICAClick);
    alto->addWidget(scheda);
    v->addLayout(alto);
    m_pannello = new QWidget(this);
    m_pannello->setObjectName(QStringLiteral("PA"));
    m_pannello->setMinimumHeight(60);
    v->addWidget(m_pannello);

    // The header.
    auto *testata = new QHBoxLayout;
    auto *sinistra = new QFormLayout;
    auto *numero = new QHBoxLayout;
    m_numero = new QLineEdit(this);
    m_numero->setObjectName(QStringLiteral("MOVIM_NUM"));
    m_numero->setMaxLength(20);
    m_auto = new QCheckBox(QStringLiteral("&Auto"), this);
    m_auto->setObjectName(QStringLiteral("CB_AUTO"));
    numero->addWidget(m_numero);
    numero->addWidget(m_auto);
    sinistra->addRow(QStringLiteral("N° documento :"), numero);
    m_data = CAMPO_DATA(this, QStringLiteral("DE_MOVIMENTO"));
    sinistra->addRow(QStringLiteral("Data :"), m_data);
    m_pagamenti = new QComboBox(this);
    m_pagamenti->setObjectName(QStringLiteral("COD_PAGAMENTO"));
    m_pagamenti->addItem(QString(), 0);
    for (const documenti::Voce &p : documenti::elencoPagamenti(archivio()))
        m_pagamenti->addItem(p.testo, p.codice);
    sinistra->addRow(QStringLiteral("Pagamento :"), m_pagamenti);
    m_pagamento = new QLineEdit(this);
    m_pagamento->setObjectName(QStringLiteral("PAGAMENTO"));
    m_pagamento->setMaxLength(100);
    sinistra->addRow(QString(), m_pagamento);
    m_pagato = new QCheckBox(QStringLiteral("Pagato Sì/No"), this);
    m_pagato->setObjectName(QStringLiteral("PAGATO"));
    sinistra->addRow(QString(), m_pagato);
    m_agenti = new QComboBox(this);
    m_agenti->setObjectName(QStringLiteral("COD_AGENTE"));
    m_agenti->addItem(QString(), 0);
    for (const documenti::Voce &a : documenti::elencoAnagraficheDiTipo(archivio(), QStringLiteral("A")))
        m_agenti->addItem(a.testo, a.codice);
    sinistra->addRow(QStringLiteral("Agente :"), m_agenti);
    m_testi = new QComboBox(this);
    m_testi->setObjectName(QStringLiteral("COD_TESTOSTANDARD"));
    m_testi->addItem(QString(), 0);
    for (const documenti::VoceScheda &t : documenti::SchedaDocumento::testiStandard())
        m_testi->addItem(t.testo, t.codice);
    sinistra->addRow(QStringLiteral("Testo standard :"), m_testi);
    m_porto = new QLineEdit(this);
    m_porto->setObjectName(QStringLiteral("PORTO"));
    m_porto->setMaxLength(50);
    sinistra->addRow(QStringLiteral("Porto :"), m_porto);
    m_ricevimento = CAMPO_DATA(this, QStringLiteral("DTP_RICEVIMENTO_FATTURA"));
    sinistra->addRow(QStringLiteral("Ricevimento fattura :"), m_ricevimento);
    testata->addLayout(sinistra);

    auto *destra = new QFormLayout;
    m_trasporto = campoDecimale(this, "SP_TRASPORTO", QStringLiteral("Spese di trasporto"));
    destra->addRow(QStringLiteral("Spese di trasporto :"), m_trasporto);
    m_trasportoIva = new QCheckBox(QStringLiteral("Iva inclusa nelle spese di trasporto ."), this);
    m_trasportoIva->setObjectName(QStringLiteral("SP_TRASPORTO_IVA"));
    destra->addRow(QString(), m_trasportoIva);
    m_incasso = campoDecimale(this, "SP_INCASSO", QStringLiteral("Spese di incasso"));
    destra->addRow(QStringLiteral("Spese di incasso :"), m_incasso);
    m_ivaIncasso = new QLabel(this);
    m_ivaIncasso->setObjectName(QStringLiteral("lbl_iva_Incasso"));
    destra->addRow(QString(), m_ivaIncasso);
    auto *varie = new QHBoxLayout;
    m_varie = campoDecimale(this, "SP_VARIE", QStringLiteral("Spese varie"));
    m_rivalsa = new QCheckBox(QStringLiteral("Sì/No"), this);
    m_rivalsa->setObjectName(QStringLiteral("CheckBox1"));
    m_rivalsa->hide();
    connect(m_rivalsa, &QCheckBox::clicked, this, &TFRM_002_DOCUMENTO::CheckBox1Click);
    varie->addWidget(m_varie);
    varie->addWidget(m_rivalsa);
    m_etichettaVarie = new QLabel(QStringLiteral("Spese varie :"), this);
    m_etichettaVarie->setObjectName(QStringLiteral("Label10"));
    destra->addRow(m_etichettaVarie, varie);
    m_bolli = campoDecimale(this, "SP_BOLLI", QStringLiteral("Spese bolli"));
    destra->addRow(QStringLiteral("Spese bolli :"), m_bolli);
    m_pa = new QCheckBox(QStringLiteral("Fatturazione P.A."), this);
    m_pa->setObjectName(QStringLiteral("CB_FATTURAZIONEPA"));
    connect(m_pa, &QCheckBox::clicked, this, &TFRM_002_DOCUMENTO::CB_FATTURAZIONEPAClick);
    destra->addRow(QString(), m_pa);
    m_pannelloPa = new QWidget(this);
    m_pannelloPa->setObjectName(QStringLiteral("PANNELLO_PA_DEFAULT"));
    auto *pa = new QHBoxLayout(m_pannelloPa);
    pa->setContentsMargins(0, 0, 0, 0);
    m_cig = new QLabel(m_pannelloPa);
    m_cig->setObjectName(QStringLiteral("LBL_CIG"));
    pa->addWidget(m_cig);
    m_pannelloPa->hide();
    destra->addRow(QString(), m_pannelloPa);
    testata->addLayout(destra);
    v->addLayout(testata);

    // The chosen notes.
    auto *pagine = new QTabWidget(this);
    auto *pagina = new QWidget(pagine);
    auto *vp = new QVBoxLayout(pagina);
    using Col = griglia::Colonna<DdtScelto>;
    const auto nascosta = [](const QString &t, std::function<QVariant(const DdtScelto &)> f) {
        return Col{t, griglia::Tipo::Intero, std::move(f)};
    };
    m_modello.impostaColonne({
        Col{QStringLiteral("Documento"), griglia::Tipo::Testo,
            [](const DdtScelto &d) { return QVariant(d.documento); }},
        Col{QStringLiteral("Q.tà"), griglia::Tipo::Quantita,
            [](const DdtScelto &d) { return QVariant(d.quantita); }},
        Col{QStringLiteral("Tot. Impon."), griglia::Tipo::Importo,
            [](const DdtScelto &d) { return QVariant(d.imponibile); }},
        Col{QStringLiteral("Tot. IVA"), griglia::Tipo::Importo,
            [](const DdtScelto &d) { return QVariant(d.iva); }},
        Col{QStringLiteral("Tot"), griglia::Tipo::Importo,
            [](const DdtScelto &d) { return QVariant(d.totale); }},
        nascosta(QString(), [](const DdtScelto &d) { return QVariant(d.codice); }),
        nascosta(QString(), [](const DdtScelto &d) { return QVariant(d.riga); }),
        Col{QStringLiteral("Stato stampa"), griglia::Tipo::Testo,
            [](const DdtScelto &d) { return QVariant(d.statoStampa()); }},
        nascosta(QString(), [](const DdtScelto &d) { return QVariant(d.dettaglio); }),
        Col{QStringLiteral("Spediz."), griglia::Tipo::Importo,
            [](const DdtScelto &d) { return QVariant(d.trasportoIvato); }},
    });
    m_griglia = new QTableView(pagina);
    m_griglia->setObjectName(QStringLiteral("SG_Inserisco"));
    m_griglia->setModel(&m_modello);
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia->setSelectionMode(QAbstractItemView::SingleSelection);
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->verticalHeader()->hide();
    for (int c : {5, 6, 8})
        m_griglia->setColumnHidden(c, true);
    const int larghezze[] = {260, 36, 70, 70, 70, 0, 0, 80, 0, 80};
    for (int c = 0; c < 10; ++c)
        if (larghezze[c] > 0)
            m_griglia->setColumnWidth(c, larghezze[c]);
    connect(m_griglia, &QTableView::doubleClicked, this, &TFRM_002_DOCUMENTO::SG_InseriscoDblClick);
    vp->addWidget(m_griglia);
    pagine->addTab(pagina, QStringLiteral("Pag. 1"));
    v->addWidget(pagine, 1);

    auto *basso = new QHBoxLayout;
    auto *scegli = new QPushButton(QStringLiteral("Seleziona i documenti (ddt)"), this);
    scegli->setObjectName(QStringLiteral("abcPicSpeedBtn2"));
    connect(scegli, &QPushButton::clicked, this, &TFRM_002_DOCUMENTO::abcPicSpeedBtn2Click);
    basso->addWidget(scegli);
    m_totale = new QLabel(this);
    m_totale->setObjectName(QStringLiteral("LBL_TOTALE"));
    basso->addWidget(m_totale);
    m_stato = new QLabel(this);
    m_stato->setObjectName(QStringLiteral("LBL_STATO"));
    basso->addWidget(m_stato, 1);
    auto *salva = new QPushButton(QStringLiteral("&Salva"), this);
    salva->setObjectName(QStringLiteral("abcNavPanel1"));
    connect(salva, &QPushButton::clicked, this, &TFRM_002_DOCUMENTO::salvaClick);
    auto *chiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("BottoneChiudi"));
    connect(chiudi, &QPushButton::clicked, this, &TFRM_002_DOCUMENTO::chiudi);
    basso->addWidget(salva);
    basso->addWidget(chiudi);
    v->addLayout(basso);

    TESTO_AIUTO = QStringLiteral("[F8] : Selezione documenti da collegare ( ddt )");
    SCH_ANAGRAFICA letta;
    CREA_PANNELLO_ANAGRAFICA(anagrafica, m_pannello, letta);
    const SCH_ANAGRAFICA &a = m_fattura->anagrafica();
    if (a.PERC_RIVALSA > 0) {
        m_etichettaVarie->setText(QStringLiteral("RIVALSA ") + mostraDecimale(a.PERC_RIVALSA, 0, 2) +
                                  QStringLiteral("% :"));
        m_rivalsa->show();
        m_rivalsa->setChecked(true);
    }
    for (const documenti::VoceIva &i : documenti::elencoIva(archivio()))
        if (i.codice == IMPOSTAZIONI.COD_IVA_INCASSO)
            m_ivaIncasso->setText(QStringLiteral("Iva sull'incasso : ") + i.descrizione);
}

TFRM_002_DOCUMENTO::~TFRM_002_DOCUMENTO()
{
    TESTO_AIUTO.clear();
}

bool TFRM_002_DOCUMENTO::APRI_FATTURA_DIFFERITA()
{
    m_fattura->tipo = TIPO_DOCUMENTO;
    if (!m_fattura->APRI_FATTURA_DIFFERITA())
        return false;
    m_tipo->setText(m_fattura->etichettaTipo());
    m_auto->setChecked(m_fattura->autoNumero);
    m_rivalsa->setChecked(m_fattura->rivalsa);
    m_modello.caricaRighe({});
    mostraTestata();
    return true;
}

void TFRM_002_DOCUMENTO::mostraTestata()
{
    const documenti::FatturaDifferita &f = *m_fattura;
    m_numero->setText(f.testata().MOVIM_NUM);
    m_data->setDate(f.data);
    m_ricevimento->setDate(f.ricevimento);
    seleziona(m_pagamenti, f.testata().COD_PAGAMENTO);
    m_pagamento->setText(f.testata().PAGAMENTO);
    m_pagato->setChecked(f.testata().PAGATO);
    seleziona(m_agenti, f.testata().COD_AGENTE);
    seleziona(m_testi, f.testata().COD_TESTOSTANDARD);
    m_porto->setText(f.testata().PORTO);
    mostraCampo(m_trasporto, f.testata().SP_TRASPORTO, 2, 2, true);
    m_trasportoIva->setChecked(f.testata().SP_TRASPORTO_IVA);
    mostraCampo(m_incasso, f.testata().SP_INCASSO, 2, 2, true);
    mostraCampo(m_varie, f.testata().SP_VARIE, 2, 2, true);
    mostraCampo(m_bolli, f.testata().SP_BOLLI, 2, 2, true);
    m_pa->setChecked(f.testata().FLAG_PA == 1);
    m_totale->setText(f.ddt.isEmpty() ? QString()
                                      : QStringLiteral("Totale documenti : ") + importo(f.totaleScelti));
}

bool TFRM_002_DOCUMENTO::leggiTestata()
{
    documenti::FatturaDifferita &f = *m_fattura;
    try {
        const double trasporto = leggiCampo(m_trasporto, 0);
        const double incasso = leggiCampo(m_incasso, 0);
        const double varie = leggiCampo(m_varie, 0);
        const double bolli = leggiCampo(m_bolli, 0);
        f.testata().SP_TRASPORTO = trasporto;
        f.testata().SP_INCASSO = incasso;
        f.testata().SP_VARIE = varie;
        f.testata().SP_BOLLI = bolli;
    } catch (const ErroreConversione &e) {
        NOTIFICA().warning(e.messaggio());
        return false;
    }
    f.testata().MOVIM_NUM = m_numero->text().trimmed();
    f.autoNumero = m_auto->isChecked();
    f.data = m_data->date();
    f.ricevimento = m_ricevimento->date();
    f.testata().COD_PAGAMENTO = m_pagamenti->currentData().toInt();
    f.testata().PAGAMENTO = m_pagamento->text();
    f.testata().PAGATO = m_pagato->isChecked() ? 1 : 0;
    f.testata().COD_AGENTE = m_agenti->currentData().toInt();
    f.testata().COD_TESTOSTANDARD = m_testi->currentData().toInt();
    f.testata().PORTO = m_porto->text();
    f.testata().SP_TRASPORTO_IVA = m_trasportoIva->isChecked() ? 1 : 0;
    f.rivalsa = m_rivalsa->isChecked();
    return true;
}

void TFRM_002_DOCUMENTO::CARICA_DDT_SELEZIONATI(const QList<int> &documenti)
{
    if (!leggiTestata())
        return;
    m_fattura->CARICA_DDT_SELEZIONATI(documenti);
    m_modello.caricaRighe(m_fattura->ddt);
    mostraTestata();
}

void TFRM_002_DOCUMENTO::abcPicSpeedBtn2Click()
{
    TFRM_COLLEGADDT collega(this);
    collega.COD_DOCUMENTO = 0;
    collega.TIPO_DOCUMENTO = m_fattura->tipo;
    collega.MODO = 0;
    collega.ElencoDocumenti.clear();
    if (!collega.CARICA_DOCUMENTI_DA_COLLEGARE(m_fattura->anagrafica().CODICE, 0))
        return;
    collega.exec();
    if (!collega.ElencoDocumenti.isEmpty())
        CARICA_DDT_SELEZIONATI(collega.ElencoDocumenti);
}

void TFRM_002_DOCUMENTO::SG_InseriscoDblClick()
{
    const int r = m_griglia->currentIndex().row();
    if (r < 0 || r >= m_fattura->ddt.size())
        return;
    m_fattura->cambiaDettaglio(r);
    m_modello.cambia(r, m_fattura->ddt.at(r));
}

void TFRM_002_DOCUMENTO::SB_ANAGRAFICAClick()
{
    TFRM_SCHEDA_002 scheda(this);
    if (scheda.APRI_ANAGRAFICA(m_fattura->anagrafica().CODICE, 0, m_fattura->anagrafica().COD_TIPO, false))
        scheda.exec();
}

void TFRM_002_DOCUMENTO::CB_FATTURAZIONEPAClick()
{
    if (!leggiTestata())
        return;
    const bool attiva = m_pa->isChecked();
    m_fattura->impostaPA(attiva);
    m_auto->setChecked(m_fattura->autoNumero);
    m_pannelloPa->setVisible(attiva);
    m_cig->setText(attiva ? QStringLiteral("CIG : ") + m_fattura->pa.CIG : QString());
    mostraTestata();
}

void TFRM_002_DOCUMENTO::CheckBox1Click()
{
    if (!leggiTestata())
        return;
    if (m_rivalsa->isChecked() && !m_fattura->ddt.isEmpty()) {
        QList<int> codici;
        for (const DdtScelto &d : m_fattura->ddt)
            codici << d.codice;
        m_fattura->CARICA_DDT_SELEZIONATI(codici);
        m_modello.caricaRighe(m_fattura->ddt);
    }
    mostraTestata();
}

void TFRM_002_DOCUMENTO::chiudi()
{
    CHIUDI_FIGLIA(this);
}

bool TFRM_002_DOCUMENTO::salvaClick()
{
    if (!leggiTestata())
        return false;
    const documenti::EsitoFatturaDifferita e = m_fattura->salva();
    m_stato->setText(e.stato);
    if (!e.salvato) {
        NOTIFICA().warning(e.messaggio);
        return false;
    }
    if (!e.stato.isEmpty())
        NOTIFICA().information(e.stato);
    if (!e.cascata.saltati.isEmpty())
        SCRIVI_LOG(QStringLiteral("[Q_DOCAfterPost] passi non disponibili: ") +
                       e.cascata.saltati.join(QStringLiteral(", ")),
                   QStringLiteral(".log"));
    for (const QString &avviso : e.cascata.avvisi)
        NOTIFICA().warning(avviso);
    chiudi();
    return true;
}

void APRI_FATTURA_DIFFERITA_FINESTRA(int tipo)
{
    auto *f = new TFRM_002_DOCUMENTO(ANAGRAFICA_CORRENTE.CODICE);
    f->setAttribute(Qt::WA_DeleteOnClose, true);
    f->TIPO_DOCUMENTO = tipo;
    if (!f->APRI_FATTURA_DIFFERITA()) {
        delete f;
        return;
    }
    MOSTRA_FIGLIA(f);
}
