#include "documents/forms/order_recall_form.h"

#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/ui/grid_delegates.h"

#include <QCalendarWidget>
#include <QCheckBox>
#include <QComboBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QTableView>
#include <QVBoxLayout>

using namespace documenti;

namespace
{

using C = griglia::Colonna<RigaRichiamo>;

C numero(const QString &titolo, double RigaRichiamo::*campo, bool modificabile = false)
{
    C c;
    c.titolo = titolo;
    c.tipo = griglia::Tipo::Quantita;
    c.decimali = 3;
    c.valore = [campo](const RigaRichiamo &r) { return QVariant(r.*campo); };
    if (modificabile)
        c.scrivi = [campo](RigaRichiamo &r, const QVariant &v) {
            if (v.isNull()) {
                r.*campo = 0;
            } else if (v.typeId() == QMetaType::Double || v.typeId() == QMetaType::Int) {
                r.*campo = v.value<double>();
            } else {
                const std::optional<double> n = leggiDecimale(v.toString());
                if (!n)
                    return false;
                r.*campo = *n;
            }
            ricalcolaRimasta(r);
            return true;
        };
    return c;
}

C testo(const QString &titolo, QString RigaRichiamo::*campo)
{
    C c;
    c.titolo = titolo;
    c.valore = [campo](const RigaRichiamo &r) { return QVariant(r.*campo); };
    return c;
}

} // namespace

TFRM_RICHIAMO_ORDINI::TFRM_RICHIAMO_ORDINI(db::Database &db, QWidget *parent)
    : QDialog(parent), m_db(db), m_righe(this)
{
    setObjectName(QStringLiteral("TFRM_RICHIAMO_ORDINI"));
    setWindowTitle(QStringLiteral("Gestione ORDINI"));
    auto *v = new QVBoxLayout(this);
    auto *alto = new QHBoxLayout;
    m_lista = new QListWidget(this);
    m_lista->setObjectName(QStringLiteral("LB_Commissione"));
    m_lista->setMaximumWidth(220);
    alto->addWidget(m_lista);
    auto *destra = new QVBoxLayout;
    m_label1 = new QLabel(this);
    m_label1->setObjectName(QStringLiteral("Label1"));
    destra->addWidget(m_label1);
    QList<C> colonne;
    colonne << testo(QStringLiteral("Codice"), &RigaRichiamo::codice)
            << testo(QStringLiteral("Articolo"), &RigaRichiamo::articolo)
            << numero(QStringLiteral("Q.tà"), &RigaRichiamo::quantita)
            << numero(QStringLiteral("Rim."), &RigaRichiamo::rimasta);
    C consegna;
    consegna.titolo = QStringLiteral("DT Consegna");
    consegna.tipo = griglia::Tipo::Data;
    consegna.valore = [](const RigaRichiamo &r) {
        return r.consegna.isValid() ? QVariant(r.consegna) : QVariant();
    };
    colonne << consegna << numero(QStringLiteral("Car."), &RigaRichiamo::caricare, true);
    C articolo;
    articolo.tipo = griglia::Tipo::Intero;
    articolo.valore = [](const RigaRichiamo &r) { return QVariant(r.codArticolo); };
    C ordine = articolo;
    ordine.valore = [](const RigaRichiamo &r) { return QVariant(r.ordine); };
    colonne << articolo << ordine << numero(QString(), &RigaRichiamo::rimastaLetta);
    C vuota;
    colonne << vuota << testo(QString(), &RigaRichiamo::codBarre);
    C prezzo;
    prezzo.titolo = QStringLiteral("Prezzo");
    prezzo.tipo = griglia::Tipo::Importo;
    prezzo.valore = [](const RigaRichiamo &r) { return QVariant(r.prezzo); };
    colonne << prezzo;
    m_righe.impostaColonne(colonne);
    m_griglia = new QTableView(this);
    m_griglia->setObjectName(QStringLiteral("SG_ARTICOLI"));
    m_griglia->setModel(&m_righe);
    griglia::installaDelegati(m_griglia);
    const int larghezze[] = {109, 289, 30, 30, 63, 30, 0, 0, 0, 0, 0, 50};
    for (int c = 0; c < 12; ++c) {
        m_griglia->setColumnWidth(c, larghezze[c] + 25);
        m_griglia->setColumnHidden(c, larghezze[c] == 0);
    }
    m_griglia->installEventFilter(this);
    destra->addWidget(m_griglia, 1);
    alto->addLayout(destra, 1);
    v->addLayout(alto, 1);

    auto *basso = new QHBoxLayout;
    m_annulla = new QCheckBox(QStringLiteral("Annulla ordine dopo caricamento"), this);
    m_annulla->setObjectName(QStringLiteral("CBAnnulla"));
    m_annulla->setChecked(!installazione::in({1096}));
    m_ordinamento = new QComboBox(this);
    m_ordinamento->setObjectName(QStringLiteral("CB_ORDINE"));
    m_ordinamento->addItems({QStringLiteral("Descrizione"), QStringLiteral("Ordinamento da documento")});
    auto *riordina = new QPushButton(QStringLiteral("Ordina"), this);
    riordina->setObjectName(QStringLiteral("abcPicSpeedBtn5"));
    auto *etichettaCb = new QLabel(QStringLiteral("Cod. Barre : "), this);
    m_cb = new QLineEdit(this);
    m_cb->setObjectName(QStringLiteral("E_CB"));
    auto *psb = new QPushButton(QStringLiteral("OK"), this);
    psb->setObjectName(QStringLiteral("PSB_CB"));
    const bool barre = IMPOSTAZIONI.SCUO_BARCODE == QLatin1String("S");
    for (QWidget *w :
         {static_cast<QWidget *>(etichettaCb), static_cast<QWidget *>(m_cb), static_cast<QWidget *>(psb)})
        w->setVisible(barre);
    auto *annulla = new QPushButton(QStringLiteral("&Annulla"), this);
    annulla->setObjectName(QStringLiteral("abcPicSpeedBtn1"));
    auto *tutto = new QPushButton(QStringLiteral("&Inserisci tutto l'Ordine selezionato"), this);
    tutto->setObjectName(QStringLiteral("abcPicSpeedBtn2"));
    tutto->hide();
    auto *selezione = new QPushButton(QStringLiteral("Inserisci la selezione dei singoli articoli"), this);
    selezione->setObjectName(QStringLiteral("abcPicSpeedBtn3"));
    basso->addWidget(m_annulla);
    basso->addWidget(m_ordinamento);
    basso->addWidget(riordina);
    basso->addWidget(etichettaCb);
    basso->addWidget(m_cb);
    basso->addWidget(psb);
    basso->addStretch();
    basso->addWidget(annulla);
    basso->addWidget(tutto);
    basso->addWidget(selezione);
    v->addLayout(basso);
    resize(900, 450);

    connect(m_lista, &QListWidget::currentRowChanged, this, [this] { CARICA_RIGHE_ORDINE(); });
    connect(m_lista, &QListWidget::itemDoubleClicked, this, &TFRM_RICHIAMO_ORDINI::LB_CommissioneDblClick);
    connect(tutto, &QPushButton::clicked, this, &TFRM_RICHIAMO_ORDINI::LB_CommissioneDblClick);
    connect(selezione, &QPushButton::clicked, this, &TFRM_RICHIAMO_ORDINI::abcPicSpeedBtn3Click);
    connect(annulla, &QPushButton::clicked, this, [this] {
        esito = 0;
        reject();
    });
    connect(psb, &QPushButton::clicked, this, &TFRM_RICHIAMO_ORDINI::PSB_CBClick);
    connect(m_cb, &QLineEdit::returnPressed, this, &TFRM_RICHIAMO_ORDINI::PSB_CBClick);
    connect(riordina, &QPushButton::clicked, this, [this, riordina] {
        m_ordinamento->setEnabled(false);
        riordina->setEnabled(false);
        CARICA_RIGHE_ORDINE();
    });
    connect(&m_righe, &QAbstractItemModel::dataChanged, this, [this] {
        for (const RigaRichiamo &r : m_righe.righe())
            if (r.caricare > 0)
                m_lista->setEnabled(false);
    });
}

bool TFRM_RICHIAMO_ORDINI::CARICA_ORDINI_APERTI(int anagrafica)
{
    m_ordini = documenti::CARICA_ORDINI_APERTI(m_db, anagrafica);
    if (m_ordini.isEmpty()) {
        NOTIFICA().information(QStringLiteral("Non sono presenti Ordini ATTIVI"));
        return false;
    }
    for (const OrdineAperto &o : std::as_const(m_ordini))
        m_lista->addItem(o.voce());
    m_lista->setCurrentRow(0);
    return true;
}

void TFRM_RICHIAMO_ORDINI::CARICA_RIGHE_ORDINE()
{
    const int i = m_lista->currentRow();
    if (i < 0 || i >= m_ordini.size())
        return;
    const OrdineAperto &o = m_ordini.at(i);
    m_label1->setText(QStringLiteral("Commissione d'ordine n° ") + o.numero + QStringLiteral(", del ") +
                      o.data.toString(QStringLiteral("dd/MM/yyyy")));
    m_righe.caricaRighe(documenti::CARICA_RIGHE_ORDINE(m_db, o.codice, m_ordinamento->currentIndex() == 1));
    m_griglia->setVisible(m_righe.rowCount() > 0);
}

void TFRM_RICHIAMO_ORDINI::LB_CommissioneDblClick()
{
    const int i = m_lista->currentRow();
    if (i < 0 || i >= m_ordini.size())
        return;
    const OrdineAperto &o = m_ordini.at(i);
    if (NOTIFICA().confirm(QStringLiteral("N° ") + o.numero + QStringLiteral(" del ") +
                           o.data.toString(QStringLiteral("dd/MM/yyyy")) +
                           QStringLiteral("\nSei sicuro di voler trasferire\nquesto ORDINE per intero ?"))) {
        esito = 2;
        ordineScelto = o;
        accept();
    } else {
        esito = 0;
    }
}

void TFRM_RICHIAMO_ORDINI::abcPicSpeedBtn3Click()
{
    // Installation 1014 releases customers' order lines at the save: the order's date is shown for
    // each line carried.
    const int i = m_lista->currentRow();
    const QDate data = i >= 0 && i < m_ordini.size() ? m_ordini.at(i).data : QDate();
    const bool rilascio = installazione::in({1014}) && m_annulla->isChecked();
    risultato = inserisciSelezione(m_righe.righe(), m_annulla->isChecked(), data, rilascio);
    if (rilascio)
        for (qsizetype n = 0; n < risultato.elenco.size(); ++n)
            NOTIFICA().information(data.toString(QStringLiteral("dd/MM/yyyy")));
    esito = 1;
    accept();
}

void TFRM_RICHIAMO_ORDINI::PSB_CBClick()
{
    QList<RigaRichiamo> righe = m_righe.righe();
    const int r = caricaDaCodiceBarre(righe, m_cb->text().trimmed());
    if (r >= 0) {
        m_righe.cambia(r, righe.at(r));
        m_griglia->selectRow(r);
        m_lista->setEnabled(false);
    }
    m_cb->clear();
    m_cb->setFocus();
}

bool TFRM_RICHIAMO_ORDINI::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == m_griglia && evento->type() == QEvent::KeyRelease &&
        static_cast<QKeyEvent *>(evento)->key() == Qt::Key_F9) {
        const int r = m_griglia->currentIndex().row();
        if (r >= 0) {
            RigaRichiamo riga = m_righe.riga(r);
            caricaTutto(riga);
            m_righe.cambia(r, riga);
            m_lista->setEnabled(false);
        }
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}

TFRM_CALENDARIO::TFRM_CALENDARIO(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("TFRM_CALENDARIO"));
    setWindowTitle(QStringLiteral("Calendario"));
    auto *v = new QVBoxLayout(this);
    m_calendario = new QCalendarWidget(this);
    m_calendario->setObjectName(QStringLiteral("MCalendario"));
    m_calendario->setSelectedDate(QDate::currentDate());
    m_consegna = new QLineEdit(this);
    m_consegna->setObjectName(QStringLiteral("ME_CONSEGNA"));
    m_consegna->setInputMask(QStringLiteral("99/99/9999"));
    m_consegna->setToolTip(QStringLiteral("[Invio]: Accetta la data"));
    m_consegna->setText(QDate::currentDate().toString(QStringLiteral("dd/MM/yyyy")));
    auto *conferma = new QPushButton(QStringLiteral("Conferma la data"), this);
    conferma->setObjectName(QStringLiteral("abcPicSpeedBtn1"));
    auto *annulla = new QPushButton(QStringLiteral("Annulla la selezione"), this);
    annulla->setObjectName(QStringLiteral("abcPicSpeedBtn2"));
    v->addWidget(m_calendario);
    v->addWidget(m_consegna);
    auto *h = new QHBoxLayout;
    h->addWidget(conferma);
    h->addWidget(annulla);
    v->addLayout(h);
    connect(m_calendario, &QCalendarWidget::clicked, this,
            [this](QDate d) { m_consegna->setText(d.toString(QStringLiteral("dd/MM/yyyy"))); });
    connect(m_consegna, &QLineEdit::returnPressed, this, [this] {
        const QDate d = QDate::fromString(m_consegna->text(), QStringLiteral("dd/MM/yyyy"));
        if (!d.isValid())
            return;
        m_calendario->setSelectedDate(d);
        confermata = true;
        data = d;
        accept();
    });
    connect(conferma, &QPushButton::clicked, this, [this] {
        confermata = true;
        data = m_calendario->selectedDate();
        accept();
    });
    connect(annulla, &QPushButton::clicked, this, [this] {
        confermata = false;
        reject();
    });
}
