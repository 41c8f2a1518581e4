#include "documents/forms/products_list_form.h"

#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "core/shell/info_panels.h"
#include "core/ui/grid_delegates.h"
#include "core/ui/protected_command.h"
#include "documents/coverage.h"
#include "documents/document_store.h"
#include "documents/forms/quick_search_form.h"
#include "documents/model.h"

#include <QHBoxLayout>
#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>
#include <QVBoxLayout>

using namespace documenti;

namespace
{

template <typename R> griglia::Colonna<R> testo(const QString &titolo, QString R::*campo)
{
    griglia::Colonna<R> c;
    c.titolo = titolo;
    c.valore = [campo](const R &r) { return QVariant(r.*campo); };
    return c;
}

} // namespace

TFRM_ELENCOPRODOTTIDOCUMENTO::TFRM_ELENCOPRODOTTIDOCUMENTO(QWidget *parent)
    : QDialog(parent), m_righe(this), m_note(this)
{
    setObjectName(QStringLiteral("TFRM_ELENCOPRODOTTIDOCUMENTO"));
    setWindowTitle(QStringLiteral("Elenco prodotti"));
    auto *v = new QVBoxLayout(this);
    m_titolo = new QLabel(this);
    m_titolo->setObjectName(QStringLiteral("Label1"));
    QFont grassetto = m_titolo->font();
    grassetto.setBold(true);
    m_titolo->setFont(grassetto);
    v->addWidget(m_titolo);
    m_pannello = new QWidget(this);
    m_pannello->setObjectName(QStringLiteral("PANNELLO_ANAGRAFICA"));
    m_pannello->setMinimumHeight(90);
    v->addWidget(m_pannello);
    m_liberi = new QLabel(this);
    m_liberi->setObjectName(QStringLiteral("Label2"));
    m_liberi->hide();
    v->addWidget(m_liberi);

    auto *griglie = new QHBoxLayout;
    griglia::Colonna<NotaFatturata> titolo =
        testo(QStringLiteral("Documento"), &NotaFatturata::ST_DESCRIZIONE);
    m_note.impostaColonne({titolo});
    m_griglia_ddt = new QTableView(this);
    m_griglia_ddt->setObjectName(QStringLiteral("DBG_ELENCO_DDT"));
    m_griglia_ddt->setModel(&m_note);
    m_griglia_ddt->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia_ddt->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia_ddt->verticalHeader()->hide();
    m_griglia_ddt->horizontalHeader()->setStretchLastSection(true);
    m_griglia_ddt->setFixedWidth(260);
    griglie->addWidget(m_griglia_ddt);

    using C = griglia::Colonna<RigaProdotto>;
    C qta;
    qta.titolo = QStringLiteral("Q.tà");
    qta.tipo = griglia::Tipo::Quantita;
    qta.decimali = 3;
    qta.valore = [](const RigaProdotto &r) { return QVariant(r.qta); };
    C prezzo;
    prezzo.titolo = QStringLiteral("Prezzo");
    prezzo.tipo = griglia::Tipo::Importo;
    prezzo.valore = [](const RigaProdotto &r) { return QVariant(r.prezzo); };
    C consegna;
    consegna.titolo = QStringLiteral("Scadenza");
    consegna.tipo = griglia::Tipo::Data;
    consegna.valore = [](const RigaProdotto &r) {
        return r.consegna.isValid() ? QVariant(r.consegna) : QVariant();
    };
    m_righe.impostaColonne({testo(QStringLiteral("Codice"), &RigaProdotto::codInterno),
                            testo(QStringLiteral("Descrizione"), &RigaProdotto::descrizione),
                            testo(QStringLiteral("U.M."), &RigaProdotto::pezzo), qta, prezzo,
                            testo(QStringLiteral("Lotto"), &RigaProdotto::lotto), consegna});
    // Free lines, not yet attached to an article.
    m_righe.coloreTesto = [](const RigaProdotto &r) {
        return r.articolo == ARTICOLO_LIBERO ? QColor(Qt::red) : QColor(Qt::black);
    };
    m_griglia = new QTableView(this);
    m_griglia->setObjectName(QStringLiteral("DBGrid1"));
    m_griglia->setModel(&m_righe);
    griglia::installaDelegati(m_griglia);
    m_griglia->setSelectionBehavior(QAbstractItemView::SelectRows);
    m_griglia->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_griglia->verticalHeader()->hide();
    m_griglia->setToolTip(QStringLiteral("Cod. Sistema 99999 : Prodotto non associato in Magazzino ."));
    const int larghezze[] = {90, 300, 40, 60, 70, 80, 75};
    for (int c = 0; c < 7; ++c)
        m_griglia->setColumnWidth(c, larghezze[c]);
    griglie->addWidget(m_griglia, 1);
    v->addLayout(griglie, 1);
    resize(1020, 480);

    connect(m_griglia, &QTableView::doubleClicked, this, &TFRM_ELENCOPRODOTTIDOCUMENTO::DBGrid1DblClick);
    connect(m_griglia_ddt->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFRM_ELENCOPRODOTTIDOCUMENTO::DS_DDTDataChange);
    scegliArticolo = [this] {
        TFRM_RIC_AVANZATA2 ricerca(this);
        ricerca.exec();
        return ricerca.ARTICOLO.CODICE;
    };
}

void TFRM_ELENCOPRODOTTIDOCUMENTO::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (!m_caricato)
        carica();
}

void TFRM_ELENCOPRODOTTIDOCUMENTO::carica()
{
    m_caricato = true;
    m_documento = documenti::leggiTestata(archivio(), COD_DOCUMENTO).value_or(documenti::TestataDocumento());
    CREA_PANNELLO_ANAGRAFICA(m_documento.COD_ANAG, m_pannello, m_anagrafica);
    m_titolo->setText(documenti::titoloDocumento(archivio(), m_documento));
    if (m_anagrafica.FLAG_MAGAZZINO == 1) {
        QString testo;
        CODIFICA_RIGHE_NON_CODIFICATE(COD_DOCUMENTO, testo);
        m_liberi->setText(testo);
        m_liberi->show();
    }
    const int tipo = m_documento.COD_TIPO;
    if (tipo == 5) {
        m_note.caricaRighe(noteDellaFattura(archivio(), COD_DOCUMENTO));
        m_griglia_ddt->show();
        if (m_note.rowCount() > 0)
            m_griglia_ddt->setCurrentIndex(m_note.index(0, 0));
    } else {
        if (m_griglia_ddt->isVisible() || !m_griglia_ddt->isHidden()) {
            m_griglia_ddt->hide();
            resize(width() - m_griglia_ddt->width(), height());
        }
        if (tipo == 1 || tipo == 3 || tipo == 4)
            CARICA_RIGHE_DOCUMENTO(COD_DOCUMENTO);
    }
}

void TFRM_ELENCOPRODOTTIDOCUMENTO::CARICA_RIGHE_DOCUMENTO(int documento)
{
    m_righe.caricaRighe(righeProdottiDocumento(archivio(), documento));
}

void TFRM_ELENCOPRODOTTIDOCUMENTO::DS_DDTDataChange()
{
    const int r = m_griglia_ddt->currentIndex().row();
    if (r < 0 || r >= m_note.rowCount())
        return;
    const int nota = m_note.riga(r).codice;
    if (m_anagrafica.FLAG_MAGAZZINO == 1) {
        QString testo;
        CODIFICA_RIGHE_NON_CODIFICATE(nota, testo);
        m_liberi->setText(testo);
    }
    CARICA_RIGHE_DOCUMENTO(nota);
}

void TFRM_ELENCOPRODOTTIDOCUMENTO::DBGrid1DblClick()
{
    const int r = m_griglia->currentIndex().row();
    if (r < 0 || r >= m_righe.rowCount())
        return;
    const int articolo = scegliArticolo ? scegliArticolo() : 0;
    if (articolo <= 0)
        return;
    const RigaProdotto riga = m_righe.riga(r);
    bool scritta = true;
    ESEGUI_PROTETTO([&] { scritta = associaArticoloRiga(archivio(), riga, articolo); });
    if (!scritta)
        NOTIFICA().warning(
            QStringLiteral("Il record è stato modificato o cancellato da un'altra postazione: i "
                           "dati vengono ricaricati."));
    CARICA_RIGHE_DOCUMENTO(riga.documento);
    if (r < m_righe.rowCount())
        m_griglia->setCurrentIndex(m_righe.index(r, 1));
}

void TFRM_ELENCOPRODOTTIDOCUMENTO::done(int esito)
{
    if (installazione::in({1012}) && m_caricato)
        ESEGUI_PROTETTO([this] { RICOSTRUISCI_LOTTI(archivio(), COD_DOCUMENTO); });
    QDialog::done(esito);
}

void APRI_ELENCO_PRODOTTI_DOCUMENTO(int documento, QWidget *parent)
{
    TFRM_ELENCOPRODOTTIDOCUMENTO elenco(parent);
    elenco.COD_DOCUMENTO = documento;
    elenco.exec();
}
