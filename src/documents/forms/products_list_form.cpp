/*
 * Lists the product lines of one document and lets the user attach a free line to a catalogue
 * article. Loading waits for the first show, so the opener can set COD_DOCUMENTO after
 * construction. carica reads the header and party, then either fills the notes grid, whose
 * current-row changes reload the lines grid note by note, or loads the document's own lines. A
 * double click asks scegliArticolo for an article, writes the link and reloads. Closing may
 * rebuild the lot records, but only after loading has happened.
 */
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
#include "ui_products_list_form.h"

#include <QHeaderView>
#include <QItemSelectionModel>
#include <QLabel>
#include <QTableView>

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

namespace
{

// The installation variants of the products list, one row each.
enum class VarianteElencoProdotti {
    LottiRicostruiti, // closing the list rebuilds the document's lot records
};

const installazione::Varianti<VarianteElencoProdotti> &variantiElencoProdotti()
{
    static const installazione::Varianti<VarianteElencoProdotti> tabella{
        {VarianteElencoProdotti::LottiRicostruiti, {1012}},
    };
    return tabella;
}

} // namespace

TFRM_ELENCOPRODOTTIDOCUMENTO::TFRM_ELENCOPRODOTTIDOCUMENTO(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_ELENCOPRODOTTIDOCUMENTO>()), m_righe(this), m_note(this)
{
    ui->setupUi(this);
    // Label2 is shown only when the party has FLAG_MAGAZZINO equal to 1, and carica then fills it.
    ui->Label2->hide();
    griglia::Colonna<NotaFatturata> titolo =
        testo(QStringLiteral("Documento"), &NotaFatturata::ST_DESCRIZIONE);
    m_note.impostaColonne({titolo});
    ui->DBG_ELENCO_DDT->setModel(&m_note);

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
    ui->DBGrid1->setModel(&m_righe);
    griglia::installaDelegati(ui->DBGrid1);
    // There are seven widths, one for each column in the order given to impostaColonne; the loop
    // bound must change along with them.
    const int larghezze[] = {90, 300, 40, 60, 70, 80, 75};
    for (int c = 0; c < 7; ++c)
        ui->DBGrid1->setColumnWidth(c, larghezze[c]);

    connect(ui->DBGrid1, &QTableView::doubleClicked, this, &TFRM_ELENCOPRODOTTIDOCUMENTO::DBGrid1DblClick);
    connect(ui->DBG_ELENCO_DDT->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            &TFRM_ELENCOPRODOTTIDOCUMENTO::DS_DDTDataChange);
    // The default chooser runs the quick search modally and returns the code left in its ARTICOLO;
    // DBGrid1DblClick ignores any code of 0 or less.
    scegliArticolo = [this] {
        TFRM_RIC_AVANZATA2 ricerca(this);
        ricerca.exec();
        return ricerca.ARTICOLO.CODICE;
    };
}

TFRM_ELENCOPRODOTTIDOCUMENTO::~TFRM_ELENCOPRODOTTIDOCUMENTO() = default;

void TFRM_ELENCOPRODOTTIDOCUMENTO::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (!m_caricato)
        carica();
}

void TFRM_ELENCOPRODOTTIDOCUMENTO::carica()
{
    // Set first, so a later show does not reload and done knows there is a document whose lots it
    // may rebuild.
    m_caricato = true;
    m_documento = documenti::leggiTestata(archivio(), COD_DOCUMENTO).value_or(documenti::TestataDocumento());
    CREA_PANNELLO_ANAGRAFICA(m_documento.COD_ANAG, ui->PANNELLO_ANAGRAFICA, m_anagrafica);
    ui->Label1->setText(documenti::titoloDocumento(archivio(), m_documento));
    if (m_anagrafica.FLAG_MAGAZZINO == 1) {
        QString testo;
        CODIFICA_RIGHE_NON_CODIFICATE(COD_DOCUMENTO, testo);
        ui->Label2->setText(testo);
        ui->Label2->show();
    }
    const int tipo = m_documento.COD_TIPO;
    // Type 5 lists the notes the document bills and shows lines per note; types 1, 3 and 4 show
    // their own lines; any other type leaves the lines grid empty.
    if (tipo == 5) {
        m_note.caricaRighe(noteDellaFattura(archivio(), COD_DOCUMENTO));
        ui->DBG_ELENCO_DDT->show();
        // Making the first note current emits currentRowChanged, so DS_DDTDataChange loads that
        // note's lines; with no notes the lines grid stays empty.
        if (m_note.rowCount() > 0)
            ui->DBG_ELENCO_DDT->setCurrentIndex(m_note.index(0, 0));
    } else {
        if (ui->DBG_ELENCO_DDT->isVisible() || !ui->DBG_ELENCO_DDT->isHidden()) {
            ui->DBG_ELENCO_DDT->hide();
            resize(width() - ui->DBG_ELENCO_DDT->width(), height());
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
    const int r = ui->DBG_ELENCO_DDT->currentIndex().row();
    if (r < 0 || r >= m_note.rowCount())
        return;
    // From here on the lines grid shows the chosen note's lines, not the invoice's, and Label2 is
    // recomputed for that note.
    const int nota = m_note.riga(r).codice;
    if (m_anagrafica.FLAG_MAGAZZINO == 1) {
        QString testo;
        CODIFICA_RIGHE_NON_CODIFICATE(nota, testo);
        ui->Label2->setText(testo);
    }
    CARICA_RIGHE_DOCUMENTO(nota);
}

void TFRM_ELENCOPRODOTTIDOCUMENTO::DBGrid1DblClick()
{
    const int r = ui->DBGrid1->currentIndex().row();
    if (r < 0 || r >= m_righe.rowCount())
        return;
    const int articolo = scegliArticolo ? scegliArticolo() : 0;
    if (articolo <= 0)
        return;
    // A copy, because CARICA_RIGHE_DOCUMENTO below replaces the model's rows.
    const RigaProdotto riga = m_righe.riga(r);
    bool scritta = true;
    // A false result from associaArticoloRiga brings the warning; the reload runs in both cases,
    // so the grid shows what is stored.
    ESEGUI_PROTETTO([&] { scritta = associaArticoloRiga(archivio(), riga, articolo); });
    if (!scritta)
        NOTIFICA().warning(
            QStringLiteral("Il record è stato modificato o cancellato da un'altra postazione: i "
                           "dati vengono ricaricati."));
    // Reloads the document the line belongs to rather than COD_DOCUMENTO, so under a notes list
    // the current note's lines stay on screen.
    CARICA_RIGHE_DOCUMENTO(riga.documento);
    // The reload may shorten the list, so the cursor goes back to the same row, on the description
    // column, only if that row still exists.
    if (r < m_righe.rowCount())
        ui->DBGrid1->setCurrentIndex(m_righe.index(r, 1));
}

void TFRM_ELENCOPRODOTTIDOCUMENTO::done(int esito)
{
    // m_caricato keeps a dialog closed before its first show from rebuilding the lots of a
    // document it never loaded.
    if (variantiElencoProdotti().attiva(VarianteElencoProdotti::LottiRicostruiti) && m_caricato)
        ESEGUI_PROTETTO([this] { RICOSTRUISCI_LOTTI(archivio(), COD_DOCUMENTO); });
    QDialog::done(esito);
}

void APRI_ELENCO_PRODOTTI_DOCUMENTO(int documento, QWidget *parent)
{
    // Owned on the stack and modal; COD_DOCUMENTO is set before exec, so the first show loads it.
    TFRM_ELENCOPRODOTTIDOCUMENTO elenco(parent);
    elenco.COD_DOCUMENTO = documento;
    elenco.exec();
}
