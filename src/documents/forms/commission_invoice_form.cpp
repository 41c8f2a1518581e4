#include "documents/forms/commission_invoice_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/ui/date_fields.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/grid_delegates.h"

#include <QApplication>
#include <QCheckBox>
#include <QDateEdit>
#include <QFormLayout>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QToolButton>
#include <QVBoxLayout>

using documenti::RigaProvvigioni;

namespace
{

QString importo(double valore)
{
    QString testo;
    FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, valore, testo);
    // FORMATTA_IMPORTO leaves 0 empty; the figures show it.
    return testo.isEmpty() ? mostraDecimale(0, IMPOSTAZIONI.CIFRE_DECIMALI) : testo;
}

QLabel *etichetta(QWidget *padre, const char *nome)
{
    auto *l = new QLabel(padre);
    l->setObjectName(QLatin1String(nome));
    l->setMinimumWidth(90);
    l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    QFont f = l->font();
    f.setBold(true);
    l->setFont(f);
    return l;
}

} // namespace

Qt::ItemFlags TFRM_003_DOCUMENTO::Modello::flags(const QModelIndex &index) const
{
    Qt::ItemFlags f = ModelloGriglia::flags(index);
    if (index.row() > 0 && index.column() >= 2)
        f &= ~Qt::ItemIsEditable;
    return f;
}

TFRM_003_DOCUMENTO::TFRM_003_DOCUMENTO(const SCH_ANAGRAFICA &anagrafica, QWidget *parent)
    : QDialog(parent), m_anagrafica(anagrafica)
{
    setObjectName(QStringLiteral("FRM_003_DOCUMENTO"));
    setWindowTitle(QStringLiteral("Fattura provvigioni"));
    setModal(true);
    auto *layout = new QVBoxLayout(this);

    auto *label16 = new QLabel(m_anagrafica.RAGSOC, this);
    label16->setObjectName(QStringLiteral("Label16"));
    QFont grassetto = label16->font();
    grassetto.setBold(true);
    grassetto.setPointSize(grassetto.pointSize() + 2);
    label16->setFont(grassetto);
    auto *label17 = new QLabel(
        m_anagrafica.FISC_LOCALITA + QStringLiteral(" (") + m_anagrafica.FISC_PROV + QLatin1Char(')'), this);
    label17->setObjectName(QStringLiteral("Label17"));
    layout->addWidget(label16);
    layout->addWidget(label17);

    auto *testata = new QHBoxLayout;
    m_protocollo = new QLineEdit(this);
    m_protocollo->setObjectName(QStringLiteral("Protocollo"));
    // The number is fixed on saving, under the numbering lock.
    m_protocollo->setReadOnly(true);
    m_protocollo->setMaximumWidth(110);
    m_data = CAMPO_DATA(this, QStringLiteral("MOVIM_DATA"));
    testata->addWidget(new QLabel(QStringLiteral("Fattura n° :"), this));
    testata->addWidget(m_protocollo);
    testata->addWidget(new QLabel(QStringLiteral("del :"), this));
    testata->addWidget(m_data);
    testata->addStretch();
    layout->addLayout(testata);

    // The withholding and ENASARCO parameters.
    auto *parametri = new QGridLayout;
    auto campo = [this](const char *nome, const QString &nomeCampo) {
        auto *e = new QLineEdit(this);
        e->setObjectName(QLatin1String(nome));
        e->setMaximumWidth(70);
        e->setAlignment(Qt::AlignRight);
        preparaCampoDecimale(e, nomeCampo);
        connect(e, &QLineEdit::editingFinished, this, &TFRM_003_DOCUMENTO::CALCOLA_FATTURA_PROVVIGIONI);
        return e;
    };
    m_ritenuta = campo("DBEdit1", QStringLiteral("Ritenuta acconto"));
    m_quota = campo("DBEdit2", QStringLiteral("% sul totale imponibile"));
    m_enasarco = campo("DBEdit3", QStringLiteral("Rit. ENASARCO"));
    m_base = campo("DBEdit4", QStringLiteral("Base ENASARCO"));
    m_base->setMaximumWidth(100);
    auto *base = new QToolButton(this);
    base->setObjectName(QStringLiteral("abcPicSpeedBtn1"));
    base->setText(QStringLiteral("Imponibile"));
    base->setToolTip(QStringLiteral("Base ENASARCO = imponibile della fattura"));
    connect(base, &QToolButton::clicked, this, &TFRM_003_DOCUMENTO::abcPicSpeedBtn1Click);
    parametri->addWidget(new QLabel(QStringLiteral("Ritenuta acconto pari al "), this), 0, 0);
    parametri->addWidget(m_ritenuta, 0, 1);
    parametri->addWidget(new QLabel(QStringLiteral("% sul "), this), 0, 2);
    parametri->addWidget(m_quota, 0, 3);
    parametri->addWidget(new QLabel(QStringLiteral("% del totale imponibile"), this), 0, 4, 1, 2);
    parametri->addWidget(new QLabel(QStringLiteral("Dedotta Rit. ENASARCO "), this), 1, 0);
    parametri->addWidget(m_enasarco, 1, 1);
    parametri->addWidget(new QLabel(QStringLiteral("su"), this), 1, 2);
    parametri->addWidget(m_base, 1, 3);
    parametri->addWidget(base, 1, 4);
    parametri->setColumnStretch(6, 1);
    layout->addLayout(parametri);
    m_coordinate = new QCheckBox(QStringLiteral("Stampa coordinate bancari per bonifco"), this);
    m_coordinate->setObjectName(QStringLiteral("SP_TRASPORTO_IVA"));
    layout->addWidget(m_coordinate);

    // SG_INSERISCO: 0 position (hidden), 1 description, 2 taxable, 3 VAT rate, 4 VAT, 5 VAT code
    // (hidden). Only the first row carries amounts.
    using Col = griglia::Colonna<RigaProvvigioni>;
    const auto prima = [this](const RigaProvvigioni &r) {
        return !m_modello.righe().isEmpty() && &r == &m_modello.riga(0);
    };
    m_modello.impostaColonne({
        Col{QString(), griglia::Tipo::Intero,
            [this](const RigaProvvigioni &r) {
                return QVariant(int(&r - m_modello.righe().constData()) + 1);
            }},
        Col{QStringLiteral("Descrizione"),
            griglia::Tipo::Testo,
            [](const RigaProvvigioni &r) { return QVariant(r.descrizione); },
            {},
            [](RigaProvvigioni &r, const QVariant &v) {
                r.descrizione = v.toString();
                return true;
            }},
        Col{QStringLiteral("Imponibile"), griglia::Tipo::Importo,
            [](const RigaProvvigioni &r) { return QVariant(r.imponibile); },
            [prima](const RigaProvvigioni &r) {
                return prima(r) ? griglia::testoValore(griglia::Tipo::Importo, r.imponibile, 2) : QString();
            },
            [prima](RigaProvvigioni &r, const QVariant &v) {
                if (!prima(r))
                    return false;
                r.imponibile = v.isNull() ? 0 : v.toDouble();
                return true;
            }},
        Col{QStringLiteral("IVA %"), griglia::Tipo::Percentuale,
            [](const RigaProvvigioni &r) { return QVariant(r.aliquota); },
            [prima](const RigaProvvigioni &r) {
                return prima(r) ? griglia::testoValore(griglia::Tipo::Percentuale, r.aliquota, 2) : QString();
            },
            [prima](RigaProvvigioni &r, const QVariant &v) {
                if (!prima(r))
                    return false;
                r.aliquota = v.isNull() ? 0 : v.toDouble();
                return true;
            }},
        Col{QStringLiteral("Importo IVA"), griglia::Tipo::Importo,
            [](const RigaProvvigioni &r) { return QVariant(r.iva); },
            [prima](const RigaProvvigioni &r) { return prima(r) ? importo(r.iva) : QString(); }},
        Col{QString(), griglia::Tipo::Intero,
            [this](const RigaProvvigioni &) { return QVariant(m_figure.codiceIva); }},
    });
    m_griglia = new QTableView(this);
    m_griglia->setObjectName(QStringLiteral("SG_INSERISCO"));
    m_griglia->setModel(&m_modello);
    griglia::installaDelegati(m_griglia);
    m_griglia->verticalHeader()->hide();
    m_griglia->setColumnHidden(0, true);
    m_griglia->setColumnHidden(5, true);
    m_griglia->setColumnWidth(1, 200);
    m_griglia->setColumnWidth(2, 100);
    m_griglia->setColumnWidth(3, 80);
    m_griglia->setColumnWidth(4, 100);
    m_griglia->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);
    m_griglia->setEditTriggers(QAbstractItemView::AllEditTriggers);
    m_griglia->installEventFilter(this);
    connect(&m_modello, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &da, const QModelIndex &a) {
                // The figures follow the taxable amount and the rate of the first row.
                if (da.row() == 0 && da.column() <= 3 && a.column() >= 2)
                    CALCOLA_FATTURA_PROVVIGIONI();
            });
    layout->addWidget(m_griglia, 1);
    auto *aiuto = new QLabel(QStringLiteral("[Ins] : nuova riga di descrizione"), this);
    layout->addWidget(aiuto);

    // Taxable - withholding - ENASARCO (+ VAT) = amount due.
    auto *figure = new QHBoxLayout;
    m_label14 = etichetta(this, "Label14");
    m_label11 = etichetta(this, "Label11");
    m_label12 = etichetta(this, "Label12");
    m_label8 = etichetta(this, "Label8");
    figure->addStretch();
    figure->addWidget(new QLabel(QStringLiteral("Imponibile"), this));
    figure->addWidget(m_label14);
    figure->addWidget(new QLabel(QStringLiteral("-"), this));
    figure->addWidget(m_label11);
    figure->addWidget(new QLabel(QStringLiteral("-"), this));
    figure->addWidget(m_label12);
    figure->addWidget(new QLabel(QStringLiteral("="), this));
    figure->addWidget(m_label8);
    layout->addLayout(figure);

    auto *bottoni = new QHBoxLayout;
    auto *salva = new QPushButton(QStringLiteral("&Salva"), this);
    salva->setObjectName(QStringLiteral("SB_SALVA"));
    salva->setAutoDefault(false);
    auto *annulla = new QPushButton(QStringLiteral("&Annulla"), this);
    annulla->setObjectName(QStringLiteral("SB_ANNULLA"));
    annulla->setAutoDefault(false);
    bottoni->addStretch();
    bottoni->addWidget(salva);
    bottoni->addWidget(annulla);
    layout->addLayout(bottoni);
    connect(salva, &QPushButton::clicked, this, &TFRM_003_DOCUMENTO::SalvaClick);
    connect(annulla, &QPushButton::clicked, this, &QDialog::reject);

    m_modello.caricaRighe({RigaProvvigioni{QString(), 0, documenti::kAliquotaProvvigioni, 0}});
    resize(640, 480);
}

void TFRM_003_DOCUMENTO::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (m_mostrato)
        return;
    m_mostrato = true;
    if (MODO == 0) {
        const documenti::ParametriProvvigioni p;
        m_protocollo->setText(documenti::PROSSIMO_NUMERO_PROVVIGIONI());
        m_data->setDate(QDate::currentDate());
        mostraCampo(m_ritenuta, p.SP_TRASPORTO, 0, 2);
        mostraCampo(m_quota, p.SP_INCASSO, 0, 2);
        mostraCampo(m_enasarco, p.SP_VARIE, 0, 2);
        mostraCampo(m_base, p.SP_BOLLI, 0, 2);
        m_coordinate->setChecked(p.SP_TRASPORTO_IVA);
    }
    CALCOLA_FATTURA_PROVVIGIONI();
    m_griglia->setCurrentIndex(m_modello.index(0, 1));
    m_griglia->setFocus();
}

bool TFRM_003_DOCUMENTO::leggiParametri(documenti::ParametriProvvigioni &p) const
{
    try {
        p.SP_TRASPORTO = leggiCampo(m_ritenuta, 0);
        p.SP_INCASSO = leggiCampo(m_quota, 0);
        p.SP_VARIE = leggiCampo(m_enasarco, 0);
        p.SP_BOLLI = leggiCampo(m_base, 0);
    } catch (const ErroreConversione &e) {
        NOTIFICA().warning(e.messaggio());
        return false;
    }
    p.SP_TRASPORTO_IVA = m_coordinate->isChecked();
    return true;
}

void TFRM_003_DOCUMENTO::CALCOLA_FATTURA_PROVVIGIONI()
{
    documenti::ParametriProvvigioni p;
    if (!leggiParametri(p))
        return;
    const RigaProvvigioni &prima = m_modello.riga(0);
    m_figure = documenti::CALCOLA_FATTURA_PROVVIGIONI(archivio(), prima.imponibile, prima.aliquota, p);
    if (prima.iva != m_figure.iva) {
        RigaProvvigioni r = prima;
        r.iva = m_figure.iva;
        m_modello.cambia(0, r);
    }
    mostraFigure();
}

void TFRM_003_DOCUMENTO::mostraFigure()
{
    m_label14->setText(importo(m_figure.imponibile));
    m_label11->setText(importo(m_figure.ritenuta));
    m_label12->setText(importo(m_figure.enasarco));
    m_label8->setText(importo(m_figure.netto));
}

void TFRM_003_DOCUMENTO::abcPicSpeedBtn1Click()
{
    // The ENASARCO base becomes the taxable amount.
    mostraCampo(m_base, m_figure.imponibile, 0, 2);
    CALCOLA_FATTURA_PROVVIGIONI();
}

bool TFRM_003_DOCUMENTO::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == m_griglia && evento->type() == QEvent::KeyPress) {
        const auto *tasto = static_cast<QKeyEvent *>(evento);
        const QModelIndex i = m_griglia->currentIndex();
        if (tasto->key() == Qt::Key_Insert && i.column() == 1) {
            m_modello.aggiungi(RigaProvvigioni{});
            m_griglia->setCurrentIndex(m_modello.index(m_modello.rowCount() - 1, 1));
            return true;
        }
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TFRM_003_DOCUMENTO::SalvaClick()
{
    // A cell still being typed is taken first.
    QWidget *fuoco = QApplication::focusWidget();
    if (fuoco && m_griglia->viewport()->isAncestorOf(fuoco)) {
        const QModelIndex i = m_griglia->currentIndex();
        m_griglia->setCurrentIndex(i.siblingAtColumn(i.column() == 1 ? 4 : 1));
    }
    documenti::FatturaProvvigioni f;
    if (!leggiParametri(f.parametri))
        return;
    f.COD_ANAG = m_anagrafica.CODICE;
    f.MOVIM_DATA = m_data->date();
    f.righe = m_modello.righe();
    documenti::EsitoProvvigioni e;
    {
        CursoreAttesa attesa;
        e = documenti::SALVA_FATTURA_PROVVIGIONI(archivio(), f, m_protocollo->text().trimmed());
    }
    if (!e.salvato) {
        NOTIFICA().warning(e.messaggio);
        return;
    }
    m_esito = e;
    m_protocollo->setText(e.numero);
    for (const QString &avviso : e.avvisi)
        NOTIFICA().warning(avviso);
    accept();
}

void APRI_FATTURA_PROVVIGIONI()
{
    TFRM_003_DOCUMENTO f(ANAGRAFICA_CORRENTE, QApplication::activeWindow());
    f.MODO = 0;
    f.exec();
}
