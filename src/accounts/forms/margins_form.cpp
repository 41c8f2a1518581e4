#include "accounts/forms/margins_form.h"

#include "core/base/busy_cursor.h"
#include "core/ui/protected_command.h"

#include <QFormLayout>
#include <QHeaderView>
#include <QLabel>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using contabilita::RigaAnalisi;

TFRM_AnalisiFattura::TFRM_AnalisiFattura(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("FRM_AnalisiFattura"));
    setWindowTitle(QStringLiteral("Analisi fattura"));
    auto *v = new QVBoxLayout(this);
    m_intestazione = new QLabel(this);
    m_intestazione->setObjectName(QStringLiteral("L_INTESTAZIONE"));
    v->addWidget(m_intestazione);

    m_righe.impostaColonne({
        {QStringLiteral("DESCRIZIONE"), griglia::Tipo::Testo,
         [](const RigaAnalisi &r) { return QVariant(r.DESCRIZIONE); }},
        {QStringLiteral("QTA"), griglia::Tipo::Quantita,
         [](const RigaAnalisi &r) { return QVariant(r.QTA); }},
        {QStringLiteral("Pz.Vendita(*)"), griglia::Tipo::Importo,
         [](const RigaAnalisi &r) { return QVariant(r.vendita); },
         [](const RigaAnalisi &r) { return r.Prezzo_C; }},
        {QStringLiteral("Pz. Acquisto(*)"), griglia::Tipo::Importo,
         [](const RigaAnalisi &r) { return QVariant(r.acquisto); },
         [](const RigaAnalisi &r) { return r.Prezzo_A; }},
        {QStringLiteral("%"), griglia::Tipo::Testo,
         [](const RigaAnalisi &r) { return QVariant(r.percento); }},
    });
    m_griglia = new QTableView(this);
    m_griglia->setObjectName(QStringLiteral("DBGrid1"));
    m_griglia->setModel(&m_righe);
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia->horizontalHeader()->setSectionResizeMode(0, QHeaderView::Stretch);
    m_griglia->hide();
    v->addWidget(m_griglia, 1);

    m_totali = new QWidget(this);
    m_totali->setObjectName(QStringLiteral("PANNELLO_TOTALI"));
    auto *f = new QFormLayout(m_totali);
    const auto etichetta = [&](const QString &nome, const QString &testo) {
        auto *l = new QLabel(m_totali);
        l->setObjectName(nome);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        f->addRow(testo, l);
        return l;
    };
    m_vendita = etichetta(QStringLiteral("L_VENDITA"), QStringLiteral("Tot. Vendita :"));
    m_acquisto = etichetta(QStringLiteral("L_ACQUISTO"), QStringLiteral("Tot. Acquisto :"));
    m_ricavo = etichetta(QStringLiteral("L_RICAVO"), QStringLiteral("Tot ricavo :"));
    m_ricarico = etichetta(QStringLiteral("L_RICARICO"), QStringLiteral("Ricarico :"));
    m_ricarico->setText(QStringLiteral("0"));
    auto *nota = new QLabel(QStringLiteral("(*) I prezzi per riga sono unitari . "), m_totali);
    f->addRow(nota);
    v->addWidget(m_totali);
    auto *chiudi = new QPushButton(QStringLiteral("&Chiudi"), this);
    chiudi->setObjectName(QStringLiteral("CHIUDI"));
    connect(chiudi, &QPushButton::clicked, this, &QDialog::accept);
    v->addWidget(chiudi, 0, Qt::AlignRight);
    resize(760, 480);
}

void TFRM_AnalisiFattura::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (!m_mostrato) {
        m_mostrato = true;
        ESEGUI_PROTETTO([this] { FormShow(); });
    }
}

void TFRM_AnalisiFattura::FormShow()
{
    // no document (an empty browser list): an empty window
    if (DOCUMENTO_ANALISI == 0)
        return;
    CursoreAttesa attesa;
    m_analisi = contabilita::ANALIZZA_FATTURA(DOCUMENTO_ANALISI);
    m_intestazione->setText(m_analisi.intestazione);
    if (!m_analisi.trovata)
        return;
    m_righe.caricaRighe(m_analisi.righe);
    // without lines the totals panel fills the window
    m_griglia->setVisible(!m_analisi.righe.isEmpty());
    if (m_analisi.righe.isEmpty())
        return;
    m_vendita->setText(m_analisi.vendita);
    m_acquisto->setText(m_analisi.acquisto);
    m_ricavo->setText(m_analisi.ricavo);
    m_ricarico->setText(m_analisi.ricarico);
}
