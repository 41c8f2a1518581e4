/*
 * Builds and drives the document editor window: header, expenses and transport panels, article
 * search with its list of found articles, a detail panel for the line being added, the grid of
 * lines, a VAT panel and a floating totals window, all laid out in code by costruisci. The
 * document itself lives in the EditorDocumento owned by m_doc. The widgets are filled from it
 * (mostraTestata, aggiorna, mostraTotali) and write back to it (leggiTestata, modificaRiga,
 * CONFERMA_RIGA), and aggiorna resyncs the grid, message line and totals after each change.
 * APRI_DOCUMENTO must follow the setting of FLAG_MODIFICA, TIPO_DOCUMENTO and COD_SINT, which it
 * copies into m_doc. Saving runs salva and then the post-save cascade, and closing settles a save
 * left in doubt before asking about unsaved input.
 */
#include "documents/forms/document_editor_form.h"

#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/records/records.h"
#include "core/records/stock_totals.h"
#include "core/services/siblings.h"
#include "core/services/sound_cues.h"
#include "core/shell/commands.h"
#include "core/shell/main_window.h"
#include "core/ui/date_fields.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/field_labels.h"
#include "core/ui/grid_delegates.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "core/ui/unsaved_input.h"
#include "documents/coverage.h"
#include "documents/editor/header_lists.h"
#include "documents/editor/recalled_lines.h"
#include "documents/editor/save_cascade.h"
#include "documents/forms/distributor_import_form.h"
#include "documents/forms/earlier_documents_window.h"
#include "documents/forms/lots_window.h"
#include "documents/forms/note_window.h"
#include "documents/forms/order_recall_form.h"
#include "documents/forms/price_list_form.h"
#include "documents/model.h"
#include "documents/quick_search.h"
#include "masterdata/article_card_logic.h"
#include "masterdata/book_catalogue.h"
#include "masterdata/forms/account_card.h"
#include "masterdata/forms/account_search.h"
#include "masterdata/forms/article_card.h"
#include "schools/forms/title_adoptions.h"

#include <QCheckBox>
#include <QCloseEvent>
#include <QComboBox>
#include <QFormLayout>
#include <QFrame>
#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLabel>
#include <QLineEdit>
#include <QMenu>
#include <QPushButton>
#include <QShortcut>
#include <QTableView>
#include <QTimer>
#include <QVBoxLayout>

using namespace documenti;

namespace
{

// The installation variants of the document editor, one row each.
enum class Variante {
    SenzaIsbn,                // no ISBN field in the article search
    CodiceInDueCaselle,       // the article code typed in two boxes, joined
    FiltriMarcaVisibili,      // publisher, category and subcategory filters shown
    PrezzoDiVenditaSempre,    // the search lists the selling price for suppliers too
    TreSconti,                // the second and third discount of a line
    DescrizioneInDettaglio,   // the line's description typed in the detail
    GrigliaSenzaCodici,       // the grid's code columns (0, 6, 7) folded into the description
    GrigliaSenzaCodice,       // the grid's first code column folded into the description
    SenzaRivalsa,             // no "Rivalsa" box
    ScontiSulFinito,          // "Sconti sul prezzo finito" ticked at the start
    OrdiniComeDdt,            // orders (type 10) show the delivery note's transport box
    DescrizioneNonCopiata,    // a line picked by code keeps its typed description
    RicercaPerMarca,          // the article search filters by the chosen publisher and categories
    ArticoloDaAltroProgramma, // the new article is saved by another program, and waited for
    DestinazioneScuola,       // a teacher's document goes to the teacher's school
    PrezziDopoAggiunta,       // F3 on the line just added picks a price from its lists
    PrezziDellaRiga,          // F3 on a grid row picks a price from its lists
    SenzaNotaRiga,            // F2 on a grid row opens no line note
};

// A function-local static, built once on first use. Each variant lists the installation codes that
// switch it on, and one code can appear under several variants, so an installation combines them.
const installazione::Varianti<Variante> &varianti()
{
    static const installazione::Varianti<Variante> tabella{
        {Variante::SenzaIsbn, {1012, 1016, 1031, 1051, 1053}},
        {Variante::CodiceInDueCaselle, {1006}},
        {Variante::FiltriMarcaVisibili,
         {1002, 1012, 1029, 1009, 1014, 1024, 1028, 1045, 1046, 1051, 1016, 1031, 1033, 1053, 1041}},
        {Variante::PrezzoDiVenditaSempre, {1031, 1053}},
        {Variante::TreSconti, {1002, 1012, 1029}},
        {Variante::DescrizioneInDettaglio, {1024, 1028, 1045, 1046, 1051}},
        {Variante::GrigliaSenzaCodici,
         {1001, 1004, 1005, 1008, 1010, 1011, 1013, 1015, 1017, 1020, 1021, 1023, 1027,
          1057, 2022, 1006, 1009, 1014, 1024, 1028, 1045, 1046, 1051, 1041, 1071}},
        {Variante::GrigliaSenzaCodice, {1002, 1012, 1029, 1016}},
        {Variante::SenzaRivalsa, {1024, 1028, 1045, 1046, 1051}},
        {Variante::ScontiSulFinito, {1024, 1028, 1045, 1046, 1051, 1071}},
        {Variante::OrdiniComeDdt, {1031, 1053}},
        {Variante::DescrizioneNonCopiata,
         {1013, 1017, 1018, 1027, 1028, 1044, 1051, 1052, 1056, 1057, 1078, 1079, 1082, 1086, 1999}},
        {Variante::RicercaPerMarca, {1009, 1012, 1014, 1016, 1028, 1031, 1033, 1045, 1051, 1053}},
        {Variante::ArticoloDaAltroProgramma, {1003}},
        {Variante::DestinazioneScuola, {1999}},
        {Variante::PrezziDopoAggiunta, {1028}},
        {Variante::PrezziDellaRiga, {1033}},
        {Variante::SenzaNotaRiga, {1056}},
    };
    return tabella;
}

// Short form of varianti().attiva(v), called at each check below; nothing here caches the answer.
bool variante(Variante v)
{
    return varianti().attiva(v);
}

// The mask with no decimal places is used when VALUTA_ARTICOLO is "2"; any other value gives two
// decimal places.
QString mascheraTotali()
{
    return IMPOSTAZIONI.VALUTA_ARTICOLO == QLatin1String("2") ? QStringLiteral("#,##0")
                                                              : QStringLiteral("#,##0.00");
}

// A figure the header leaves at 0 shows as an empty field.
QVariant valoreOVuoto(double valore)
{
    return valore != 0 ? QVariant(valore) : QVariant();
}

// Creates a line edit with the given object name; parent owns it, as with the check box and button
// factories below.
QLineEdit *campo(const QString &nome, QWidget *parent)
{
    auto *e = new QLineEdit(parent);
    e->setObjectName(nome);
    return e;
}

QCheckBox *casella(const QString &nome, const QString &testo, QWidget *parent)
{
    auto *c = new QCheckBox(testo, parent);
    c->setObjectName(nome);
    return c;
}

QPushButton *pulsante(const QString &nome, const QString &testo, QWidget *parent)
{
    auto *b = new QPushButton(testo, parent);
    b->setObjectName(nome);
    return b;
}

// Rebuilds the combo with a leading blank item carrying code 0. A header code of 0 therefore
// matches that blank entry, and reading the blank back gives 0.
void riempi(QComboBox *combo, const QList<Voce> &voci)
{
    combo->clear();
    combo->addItem(QString(), 0);
    for (const Voce &v : voci)
        combo->addItem(v.testo, v.codice);
}

// Picks the item carrying codice. A code not in the list falls back to index 0, the blank item
// riempi adds, so an unknown code reads back as 0.
void seleziona(QComboBox *combo, int codice)
{
    const int i = combo->findData(codice);
    combo->setCurrentIndex(i < 0 ? 0 : i);
}

// Reads a decimal field with 0 as default; its callers wrap it in a catch of ErroreConversione.
double leggiNumero(QLineEdit *e)
{
    return leggiCampo(e, 0.0);
}

// The columns of the articles found: description with format and line, code, and the selling
// price (or the purchase price for a supplier, unless `vendita`).
QList<griglia::Colonna<ArticoloEditor>> colonneElencoArticoli(bool vendita)
{
    // A format of a single space counts as none. "Atlas" with format "A4" and line "Blue" shows
    // "Atlas; A4; Blue", while "Atlas" with format " " and no line shows just "Atlas".
    griglia::Colonna<ArticoloEditor> descrizione;
    descrizione.titolo = QStringLiteral("Descrizione");
    descrizione.valore = [](const ArticoloEditor &a) {
        QString t = a.DESCRIZIONE;
        if (!a.FORMATO.isEmpty() && a.FORMATO != QLatin1String(" "))
            t += QStringLiteral("; ") + a.FORMATO;
        if (!a.LINEA.isEmpty())
            t += QStringLiteral("; ") + a.LINEA;
        return QVariant(t);
    };
    griglia::Colonna<ArticoloEditor> codice;
    codice.titolo = QStringLiteral("Cod. art.");
    codice.valore = [](const ArticoloEditor &a) { return QVariant(a.COD_INTERNO); };
    griglia::Colonna<ArticoloEditor> prezzo;
    prezzo.titolo = QStringLiteral("Prezzo");
    prezzo.tipo = griglia::Tipo::Importo;
    // vendita is captured by value when the columns are built, so the list shows the same price
    // kind for the window's whole life.
    prezzo.valore = [vendita](const ArticoloEditor &a) {
        return QVariant(vendita ? a.PREZZO : a.PREZZO_ACQ);
    };
    return {descrizione, codice, prezzo};
}

} // namespace

// m_doc is ready before the body runs costruisci, which reads its party name, database and rivalsa
// flag while building the widgets.
TFRM_001_DOCUMENTO::TFRM_001_DOCUMENTO(int anagrafica, QWidget *parent)
    : QWidget(parent), m_doc(std::make_unique<EditorDocumento>(archivio(), anagrafica)), m_righe(this),
      m_elenco(this)
{
    setObjectName(QStringLiteral("TFRM_001_DOCUMENTO"));
    setWindowTitle(QStringLiteral("Documento"));
    // Closing only hides the widget; the object lives until whoever holds it deletes it.
    setAttribute(Qt::WA_DeleteOnClose, false);
    costruisci();
    // m_doc keeps this callback and calls it with an article code to fill lots. It captures this,
    // and m_doc is owned by the window, so the callback does not outlive it.
    m_doc->impostaRiempiLotti([this](int articolo) { RIEMPI_LOTTI_PREZZO(this, articolo); });
    // Pairs a widget with the stored column it edits. ETICHETTE_COLONNE turns the pairs into a
    // column-name-to-label map, which m_doc receives through impostaEtichette.
    const auto c = [](QWidget *w, const char *colonna) { return std::pair{w, QString::fromLatin1(colonna)}; };
    QHash<QString, QString> etichette = ETICHETTE_COLONNE(
        {c(m_numero, "MOVIM_NUM"), c(m_data, "MOVIM_DATA"), c(m_ivaInclusa, "IVA_ICLESC"),
         c(m_deposito, "FLAG_STATO_02"), c(m_listino, "CODICE_LISTINO"), c(m_trasporto, "SP_TRASPORTO"),
         c(m_pagamento, "COD_PAGAMENTO"), c(m_pagato, "PAGATO"), c(m_agente, "COD_AGENTE"),
         c(m_trasportoIva, "SP_TRASPORTO_IVA"), c(m_resa, "RESA"), c(m_colli, "N_COLLI"), c(m_porto, "PORTO"),
         c(m_peso, "PESO"), c(m_vettore, "COD_VETTORE"), c(m_aspetto, "ASPETTO"),
         c(m_causale, "CAUS_TRASP")});
    // These two columns get fixed label texts instead of ones derived from a widget.
    etichette.insert(QStringLiteral("COD_DESTMERCE"), QStringLiteral("Luogo di destinazione merce"));
    etichette.insert(QStringLiteral("SP_INCASSO"), QStringLiteral("Spese d'incasso"));
    m_doc->impostaEtichette(etichette);
}

TFRM_001_DOCUMENTO::~TFRM_001_DOCUMENTO() = default;

// Build order follows the top-to-bottom layout. costruisciTotali comes last and adds nothing to
// principale, because the totals are a separate tool window.
void TFRM_001_DOCUMENTO::costruisci()
{
    auto *principale = new QVBoxLayout(this);
    costruisciTestata(principale);
    costruisciPannelli(principale);
    costruisciRicerca(principale);
    costruisciElenco(principale);
    costruisciDettaglio(principale);
    costruisciGriglia(principale);
    costruisciPannelloIva(principale);
    costruisciComandi(principale);
    costruisciTotali();
    resize(750, 600);
}

// The header: type, party, number, date, price list, destination.
void TFRM_001_DOCUMENTO::costruisciTestata(QVBoxLayout *principale)
{
    auto *testata = new QGridLayout;
    m_tipo = new QLabel(this);
    m_tipo->setObjectName(QStringLiteral("LBL_TIPO"));
    m_ditta = new QLabel(QStringLiteral(" DITTA : ") + m_doc->anagrafica().nome(), this);
    m_ditta->setObjectName(QStringLiteral("LBL_DITTA"));
    // The party label's double-click is caught in eventFilter, which offers to discard a leftover
    // work file.
    m_ditta->installEventFilter(this);
    m_numero = campo(QStringLiteral("N_DOCUMENTO"), this);
    m_numero->setToolTip(QStringLiteral("[F5] : Ricalcola Protocollo"));
    m_data = CAMPO_DATA(this, QStringLiteral("DE_MOVIMENTO"));
    m_data->setEtichetta(QStringLiteral("Data"));
    m_auto = casella(QStringLiteral("CB_AUTO"), QStringLiteral("&Auto"), this);
    m_ivaInclusa = casella(QStringLiteral("CB_IVA_ICLESC"), QStringLiteral("Prezzi iva esclusa "), this);
    m_deposito =
        casella(QStringLiteral("CB_FLAG_STATO_02"), QStringLiteral("Fattura da conto deposito"), this);
    m_listino = new QComboBox(this);
    m_listino->setObjectName(QStringLiteral("CB_LISTINO"));
    // Price-list choices are read from the database once, at build time; seleziona later matches
    // the header's code against them.
    riempi(m_listino, elencoTipiListino(m_doc->db()));
    testata->addWidget(m_tipo, 0, 0, 1, 2);
    testata->addWidget(m_ditta, 0, 2, 1, 3);
    testata->addWidget(new QLabel(QStringLiteral("N° documento :"), this), 1, 0);
    testata->addWidget(m_numero, 1, 1);
    testata->addWidget(m_auto, 1, 2);
    testata->addWidget(new QLabel(QStringLiteral("Data :"), this), 1, 3);
    testata->addWidget(m_data, 1, 4);
    testata->addWidget(new QLabel(QStringLiteral("Listino :"), this), 2, 0);
    testata->addWidget(m_listino, 2, 1);
    testata->addWidget(m_ivaInclusa, 2, 2);
    testata->addWidget(m_deposito, 2, 3, 1, 2);
    auto *dettaglioAnagrafico =
        pulsante(QStringLiteral("abcPicSpeedBtn1"), QStringLiteral("Dettaglio anagrafico"), this);
    auto *destinazione =
        pulsante(QStringLiteral("abcPicSpeedBtn7"), QStringLiteral("Luogo di destinazione merce"), this);
    m_destinazione = new QLabel(this);
    m_destinazione->setObjectName(QStringLiteral("lbl_destinazione"));
    testata->addWidget(dettaglioAnagrafico, 3, 0);
    testata->addWidget(destinazione, 3, 1);
    testata->addWidget(m_destinazione, 3, 2, 1, 3);
    principale->addLayout(testata);
    // Keeps the label in step with the tick. mostraTestata also sets the text itself, because
    // setChecked with an unchanged value emits no toggled.
    connect(m_ivaInclusa, &QCheckBox::toggled, this, [this](bool v) {
        m_ivaInclusa->setText(v ? QStringLiteral("Prezzi iva inclusa ")
                                : QStringLiteral("Prezzi iva esclusa "));
    });
    connect(dettaglioAnagrafico, &QPushButton::clicked, this, [] {});
    connect(destinazione, &QPushButton::clicked, this,
            [this] { m_doc->modificaTestata([](TestataDocumento &t) { t.COD_DESTMERCE = 0; }); });
}

// The expenses-and-payment and transport panels.
void TFRM_001_DOCUMENTO::costruisciPannelli(QVBoxLayout *principale)
{
    auto *pannelli = new QHBoxLayout;
    m_gb1 = new QGroupBox(QStringLiteral("Spese e pagamento"), this);
    m_gb1->setObjectName(QStringLiteral("GB_1"));
    auto *f1 = new QFormLayout(m_gb1);
    m_trasporto = campo(QStringLiteral("E_SP_TRASPORTO"), m_gb1);
    preparaCampoDecimale(m_trasporto, QStringLiteral("Spese di trasporto"));
    m_pagamento = new QComboBox(m_gb1);
    m_pagamento->setObjectName(QStringLiteral("CB_PAGAMENTO"));
    riempi(m_pagamento, elencoPagamenti(m_doc->db()));
    m_pagato = casella(QStringLiteral("CB_PAGATO"), QStringLiteral("Pagato Sì/No"), m_gb1);
    m_agente = new QComboBox(m_gb1);
    m_agente->setObjectName(QStringLiteral("CB_AGENTE"));
    riempi(m_agente, elencoAnagraficheDiTipo(m_doc->db(), QStringLiteral("A")));
    m_trasportoIva = casella(QStringLiteral("CB_SP_TRASPORTO_IVA"),
                             QStringLiteral("Iva inclusa nelle spese di trasporto"), m_gb1);
    f1->addRow(QStringLiteral("Spese trasporto :"), m_trasporto);
    f1->addRow(QStringLiteral("Pagamento :"), m_pagamento);
    f1->addRow(QString(), m_pagato);
    f1->addRow(QStringLiteral("Agente :"), m_agente);
    f1->addRow(QString(), m_trasportoIva);
    // For a new document, picking a payment sets the paid tick from that payment. mostraTestata
    // blocks this combo's signals while loading, so a loaded PAGATO is not overwritten.
    connect(m_pagamento, &QComboBox::currentIndexChanged, this, [this] {
        // an existing document's paid state is its card's
        if (!m_doc->esistente())
            m_pagato->setChecked(pagatoDelPagamento(m_doc->db(), m_pagamento->currentData().toInt()));
    });
    m_gb3 = new QGroupBox(QStringLiteral("Trasporto"), this);
    m_gb3->setObjectName(QStringLiteral("GB_3"));
    auto *f3 = new QFormLayout(m_gb3);
    m_resa = casella(QStringLiteral("DBCheckBox4"), QStringLiteral("RESA"), m_gb3);
    // RESA's focus-out is caught in eventFilter and goes to DBCheckBox4Exit, which recomputes the
    // number when Auto is ticked.
    m_resa->installEventFilter(this);
    m_colli = campo(QStringLiteral("E_N_COLLI"), m_gb3);
    m_porto = campo(QStringLiteral("E_PORTO"), m_gb3);
    m_peso = campo(QStringLiteral("E_PESO"), m_gb3);
    preparaCampoDecimale(m_peso, QStringLiteral("Peso"));
    m_vettore = new QComboBox(m_gb3);
    m_vettore->setObjectName(QStringLiteral("CB_VETTORE"));
    riempi(m_vettore, elencoAnagraficheDiTipo(m_doc->db(), QStringLiteral("V")));
    m_aspetto = campo(QStringLiteral("E_ASPETTO"), m_gb3);
    m_causale = campo(QStringLiteral("E_CAUS_TRASP"), m_gb3);
    f3->addRow(QString(), m_resa);
    f3->addRow(QStringLiteral("N° colli :"), m_colli);
    f3->addRow(QStringLiteral("Porto :"), m_porto);
    f3->addRow(QStringLiteral("Peso :"), m_peso);
    f3->addRow(QStringLiteral("Vettore :"), m_vettore);
    f3->addRow(QStringLiteral("Aspetto :"), m_aspetto);
    f3->addRow(QStringLiteral("Causale trasporto :"), m_causale);
    pannelli->addWidget(m_gb1);
    pannelli->addWidget(m_gb3);
    principale->addLayout(pannelli);
    // the totals follow the header fields the figures read, as the user leaves or picks them
    for (QLineEdit *e : {m_trasporto, m_colli})
        connect(e, &QLineEdit::editingFinished, this, &TFRM_001_DOCUMENTO::testataCambiata);
    // activated fires only on a user choice, so seleziona in mostraTestata does not trigger a
    // re-read of the header.
    for (QComboBox *c : {m_pagamento, m_vettore})
        connect(c, &QComboBox::activated, this, &TFRM_001_DOCUMENTO::testataCambiata);
    // clicked, unlike toggled, is not emitted by setChecked, so loading the header does not call
    // testataCambiata.
    for (QCheckBox *b : {m_trasportoIva, m_ivaInclusa})
        connect(b, &QCheckBox::clicked, this, &TFRM_001_DOCUMENTO::testataCambiata);
}

// The article search: code boxes, the search commands and the brand filters.
void TFRM_001_DOCUMENTO::costruisciRicerca(QVBoxLayout *principale)
{
    auto *ricerca = new QGridLayout;
    m_cb = campo(QStringLiteral("E_CB"), this);
    m_articolo = campo(QStringLiteral("E_ARTICOLO"), this);
    m_codart = campo(QStringLiteral("E_CODART"), this);
    m_linea = campo(QStringLiteral("E_LINEA"), this);
    m_isbn = campo(QStringLiteral("E_ISBN"), this);
    // Hidden rather than removed: ricercaElenco and archivioLibri still read its text.
    m_isbn->setVisible(!variante(Variante::SenzaIsbn));
    auto *cerca = pulsante(QStringLiteral("CERCA_ARTICOLO"), QStringLiteral("Ricerca articolo"), this);
    auto *nuovo =
        pulsante(QStringLiteral("InserimentoArticolo"), QStringLiteral("Inserimento nuovo articolo"), this);
    // Adds the selected list article as a gift line; see abcPicSpeedBtn8Click.
    auto *omaggio = pulsante(QStringLiteral("abcPicSpeedBtn8"), QStringLiteral("&O"), this);
    omaggio->setToolTip(QStringLiteral("Inserimento articolo OMAGGIO"));
    ricerca->addWidget(new QLabel(QStringLiteral("Codice a Barre :"), this), 0, 0);
    ricerca->addWidget(m_cb, 0, 1);
    ricerca->addWidget(new QLabel(QStringLiteral("Articolo :"), this), 0, 2);
    ricerca->addWidget(m_articolo, 0, 3);
    ricerca->addWidget(new QLabel(QStringLiteral("Cod. art. :"), this), 0, 4);
    ricerca->addWidget(m_codart, 0, 5);
    ricerca->addWidget(new QLabel(QStringLiteral("Linea :"), this), 1, 0);
    ricerca->addWidget(m_linea, 1, 1);
    ricerca->addWidget(new QLabel(QStringLiteral("ISBN :"), this), 1, 2);
    ricerca->addWidget(m_isbn, 1, 3);
    ricerca->addWidget(cerca, 1, 4);
    ricerca->addWidget(nuovo, 1, 5);
    ricerca->addWidget(omaggio, 1, 6);
    // Installation 1006 types the code in two boxes, prefix and number.
    m_e1 = campo(QStringLiteral("E1"), this);
    m_e2 = campo(QStringLiteral("E2"), this);
    // Prefix of at most three characters. CERCA_ARTICOLOClick joins both boxes and treats a
    // 9-character result as a whole code.
    m_e1->setMaxLength(3);
    auto *dueCaselle = new QHBoxLayout;
    dueCaselle->addWidget(m_e1, 1);
    dueCaselle->addWidget(m_e2, 2);
    ricerca->addLayout(dueCaselle, 0, 6);
    const bool codiceInDue = variante(Variante::CodiceInDueCaselle);
    m_e1->setVisible(codiceInDue);
    m_e2->setVisible(codiceInDue);
    // With the two boxes in use, m_codart is hidden but still carries the joined code that the
    // searches read.
    m_codart->setVisible(!codiceInDue);
    costruisciFiltriMarca(ricerca);
    principale->addLayout(ricerca);
    // Enter in any search box runs the same search; the path it takes depends on which boxes are
    // filled.
    for (QLineEdit *e : {m_cb, m_articolo, m_codart, m_linea, m_isbn, m_e1, m_e2})
        connect(e, &QLineEdit::returnPressed, this, &TFRM_001_DOCUMENTO::CERCA_ARTICOLOClick);
    connect(cerca, &QPushButton::clicked, this, &TFRM_001_DOCUMENTO::CERCA_ARTICOLOClick);
    connect(nuovo, &QPushButton::clicked, this, &TFRM_001_DOCUMENTO::InserimentoArticoloClick);
    connect(omaggio, &QPushButton::clicked, this, &TFRM_001_DOCUMENTO::abcPicSpeedBtn8Click);
}

// The brand, category and subcategory filters of the installations that search by them.
void TFRM_001_DOCUMENTO::costruisciFiltriMarca(QGridLayout *ricerca)
{
    m_marca = new QComboBox(this);
    m_marca->setObjectName(QStringLiteral("CB_MARCA"));
    m_categoria = new QComboBox(this);
    m_categoria->setObjectName(QStringLiteral("CB_CATEGORIA"));
    m_sottocategoria = new QComboBox(this);
    m_sottocategoria->setObjectName(QStringLiteral("CB_SOTTOCATEGORIA"));
    // Each combo is paired with the article table its entries come from.
    const std::pair<QComboBox *, TabellaArticoli> caselle[] = {
        {m_marca, TabellaArticoli::Marca},
        {m_categoria, TabellaArticoli::Categoria},
        {m_sottocategoria, TabellaArticoli::Subcategoria}};
    const bool perMarca = variante(Variante::FiltriMarcaVisibili);
    auto *marche = new QHBoxLayout;
    const char *etichette[] = {"Marca :", "Categoria :", "Sotto categoria :"};
    // n walks the label texts in step with caselle.
    int n = 0;
    for (const auto &[casella, tabella] : caselle) {
        auto *etichetta = new QLabel(QString::fromUtf8(etichette[n++]), this);
        etichetta->setVisible(perMarca);
        casella->setVisible(perMarca);
        // Entries load only when the filters are shown; hidden combos stay empty, and
        // currentData().toInt() gives 0. Unlike riempi, no blank item is added, so a shown combo
        // starts on its first entry.
        if (perMarca)
            for (const auto &[codice, descrizione] : vociTabellaArticoli(m_doc->db(), tabella))
                casella->addItem(descrizione, codice);
        // Enter on a filter combo starts the search, through eventFilter.
        casella->installEventFilter(this);
        marche->addWidget(etichetta);
        marche->addWidget(casella, 1);
    }
    ricerca->addLayout(marche, 2, 0, 1, 7);
}

// The list of the articles found, with its context menu.
void TFRM_001_DOCUMENTO::costruisciElenco(QVBoxLayout *principale)
{
    // A customer sees selling prices; a supplier sees purchase prices unless the installation asks
    // for selling prices always.
    const bool vendita = !m_doc->anagrafica().fornitore() || variante(Variante::PrezzoDiVenditaSempre);
    m_elenco.impostaColonne(colonneElencoArticoli(vendita));
    m_lista = new QTableView(this);
    m_lista->setObjectName(QStringLiteral("GRIGLIA_ELENCO"));
    m_lista->setToolTip(QStringLiteral("[F3] : Visualizzazione scheda articolo"));
    m_lista->setModel(&m_elenco);
    griglia::solaLettura(m_lista);
    m_lista->setContextMenuPolicy(Qt::ActionsContextMenu);
    auto *dettaglioLibro = new QAction(QStringLiteral("Dettaglio del libro"), m_lista);
    dettaglioLibro->setObjectName(QStringLiteral("Dettagliodellibro1"));
    // WidgetShortcut makes F3 fire only while the list has focus. In the grid, F3 has its own
    // meanings in eventFilter.
    dettaglioLibro->setShortcut(QKeySequence(Qt::Key_F3));
    dettaglioLibro->setShortcutContext(Qt::WidgetShortcut);
    auto *situazioneClassi = new QAction(QStringLiteral("Situazione prenotazioni classi"), m_lista);
    situazioneClassi->setObjectName(QStringLiteral("Situazioneprenotazioniclassi1"));
    m_lista->addAction(dettaglioLibro);
    m_lista->addAction(situazioneClassi);
    connect(dettaglioLibro, &QAction::triggered, this, &TFRM_001_DOCUMENTO::Dettagliodellibro1Click);
    connect(situazioneClassi, &QAction::triggered, this,
            &TFRM_001_DOCUMENTO::Situazioneprenotazioniclassi1Click);
    m_lista->horizontalHeader()->setStretchLastSection(true);
    m_lista->installEventFilter(this);
    // The list and its count start hidden and appear when ricercaElenco finds articles.
    m_lista->hide();
    m_conteggio = new QLabel(this);
    m_conteggio->setObjectName(QStringLiteral("LBL_CONTEGGIO"));
    m_conteggio->hide();
    principale->addWidget(m_lista);
    principale->addWidget(m_conteggio);
    connect(m_lista, &QTableView::doubleClicked, this, &TFRM_001_DOCUMENTO::GRIGLIA_ELENCODblClick);
}

// The detail of the article being added: quantity, price, discounts.
void TFRM_001_DOCUMENTO::costruisciDettaglio(QVBoxLayout *principale)
{
    m_dettaglio = new QFrame(this);
    m_dettaglio->setObjectName(QStringLiteral("P_DETTAGLIO"));
    m_dettaglio->setFrameShape(QFrame::StyledPanel);
    auto *d = new QGridLayout(m_dettaglio);
    m_dettArticolo = new QLabel(m_dettaglio);
    m_dettArticolo->setObjectName(QStringLiteral("LBL_ARTICOLO"));
    m_qtaPresente = new QLabel(m_dettaglio);
    m_qtaPresente->setObjectName(QStringLiteral("LBL_QTA_PRESENTE"));
    m_qta = campo(QStringLiteral("CARICA_INDOCUMENTO2"), m_dettaglio);
    m_qta->setToolTip(QStringLiteral("[F9]:Carica articolo in documento"));
    m_prezzo = campo(QStringLiteral("E_PREZZO"), m_dettaglio);
    m_sc1 = campo(QStringLiteral("E_SC1"), m_dettaglio);
    m_sc2 = campo(QStringLiteral("E_SC2"), m_dettaglio);
    m_sc3 = campo(QStringLiteral("E_SC3"), m_dettaglio);
    m_descrizione = campo(QStringLiteral("E_DESCRIZIONE"), m_dettaglio);
    preparaCampoDecimale(m_qta, QStringLiteral("Q.tà"));
    preparaCampoDecimale(m_prezzo, QStringLiteral("Prezzo"));
    preparaCampoDecimale(m_sc1, QStringLiteral("Sc.1"));
    preparaCampoDecimale(m_sc2, QStringLiteral("Sc.2"));
    preparaCampoDecimale(m_sc3, QStringLiteral("Sc.3"));
    d->addWidget(m_dettArticolo, 0, 0, 1, 6);
    d->addWidget(new QLabel(QStringLiteral("Q.tà presente :"), m_dettaglio), 1, 0);
    d->addWidget(m_qtaPresente, 1, 1);
    d->addWidget(new QLabel(QStringLiteral("Q.tà :"), m_dettaglio), 2, 0);
    d->addWidget(m_qta, 2, 1);
    d->addWidget(new QLabel(QStringLiteral("Prezzo :"), m_dettaglio), 2, 2);
    d->addWidget(m_prezzo, 2, 3);
    d->addWidget(new QLabel(QStringLiteral("Sc.1 :"), m_dettaglio), 3, 0);
    d->addWidget(m_sc1, 3, 1);
    auto *etichettaSc2 = new QLabel(QStringLiteral("Sc.2 :"), m_dettaglio);
    auto *etichettaSc3 = new QLabel(QStringLiteral("Sc.3 :"), m_dettaglio);
    d->addWidget(etichettaSc2, 3, 2);
    d->addWidget(m_sc2, 3, 3);
    d->addWidget(etichettaSc3, 3, 4);
    d->addWidget(m_sc3, 3, 5);
    d->addWidget(m_descrizione, 4, 0, 1, 6);
    // Through the filter, the detail fields get Escape (drop the new line), F9 or Enter (confirm,
    // or move to the next field) and F3 (price lists).
    for (QLineEdit *e : {m_qta, m_prezzo, m_sc1, m_sc2, m_sc3, m_descrizione})
        e->installEventFilter(this);
    const bool conSconti = variante(Variante::TreSconti);
    // Without three discounts, Sc.2 and Sc.3 and their labels hide. Enter on Sc.1 then confirms
    // the line, because eventFilter checks whether m_sc3 is visible.
    for (QWidget *w : {static_cast<QWidget *>(m_sc2), static_cast<QWidget *>(m_sc3),
                       static_cast<QWidget *>(etichettaSc2), static_cast<QWidget *>(etichettaSc3)})
        w->setVisible(conSconti);
    // When this field is hidden, CONFERMA_RIGA keeps the line's own description instead of reading
    // it.
    m_descrizione->setVisible(variante(Variante::DescrizioneInDettaglio));
    m_dettaglio->hide();
    principale->addWidget(m_dettaglio);
}

// The grid of the document's lines, its columns folded per installation.
void TFRM_001_DOCUMENTO::costruisciGriglia(QVBoxLayout *principale)
{
    m_righe.impostaColonne(colonneRighe());
    // The model starts from the lines m_doc holds now, none for a new document, and aggiorna
    // resyncs it after each change.
    m_righe.caricaRighe(m_doc->righe());
    m_griglia = new QTableView(this);
    m_griglia->setObjectName(QStringLiteral("SG_INSERISCO"));
    m_griglia->setToolTip(QStringLiteral("Doppio Click elimina Articolo in fattura"));
    m_griglia->setModel(&m_righe);
    griglia::installaDelegati(m_griglia);
    // One width per column; a width of 0 hides the column in the loop below.
    QList<int> larghezze = larghezzeRighe();
    // Folding adds the hidden columns' widths to the description, keeping the grid's total width.
    // With widths 60, 40 and 40 for columns 0, 6 and 7 and a description of 200, the description
    // becomes 340.
    if (variante(Variante::GrigliaSenzaCodici)) {
        for (int c : {0, 6, 7}) {
            larghezze[colonna::DESCRIZIONE] += larghezze[c];
            larghezze[c] = 0;
        }
    } else if (variante(Variante::GrigliaSenzaCodice)) {
        larghezze[colonna::DESCRIZIONE] += larghezze[0];
        larghezze[0] = 0;
    }
    for (int c = 0; c < larghezze.size(); ++c) {
        m_griglia->setColumnWidth(c, larghezze[c]);
        m_griglia->setColumnHidden(c, larghezze[c] == 0);
    }
    m_griglia->installEventFilter(this);
    principale->addWidget(m_griglia, 1);
    connect(m_griglia, &QTableView::doubleClicked, this, &TFRM_001_DOCUMENTO::SG_INSERISCODblClick);
    // Called by the model after a cell is written. The edited row goes to m_doc, and the model
    // takes m_doc's lines back at once, so any values m_doc recomputes show in the cells.
    m_righe.cellaScritta = [this](int r, int c) {
        m_doc->modificaRiga(r, m_righe.riga(r), c);
        m_righe.sincronizza(m_doc->righe());
        // The grid and the totals are shown again after the edit has ended.
        QTimer::singleShot(0, this, [this] { aggiorna(); });
    };
}

// The VAT of a temporary article (F10), and the window's shortcuts.
void TFRM_001_DOCUMENTO::costruisciPannelloIva(QVBoxLayout *principale)
{
    m_pannelloIva = new QFrame(this);
    m_pannelloIva->setObjectName(QStringLiteral("P_IVA"));
    m_pannelloIva->setFrameShape(QFrame::StyledPanel);
    auto *pi = new QHBoxLayout(m_pannelloIva);
    m_ivaDescrizione = new QLabel(m_pannelloIva);
    m_ivaDescrizione->setObjectName(QStringLiteral("LBL_IVA_DESCRIZIONE"));
    m_iva = new QComboBox(m_pannelloIva);
    m_iva->setObjectName(QStringLiteral("CB_IVA"));
    for (const VoceIva &v : elencoIva(m_doc->db()))
        m_iva->addItem(v.descrizione, QVariantList{v.codice, v.aliquota});
    auto *salvaIva =
        pulsante(QStringLiteral("abcPicSpeedBtn6"), QStringLiteral("Salva in documento"), m_pannelloIva);
    auto *annullaIva =
        pulsante(QStringLiteral("abcPicSpeedBtn2"), QStringLiteral("Annulla inserimento"), m_pannelloIva);
    pi->addWidget(new QLabel(QStringLiteral("Seleziona IVA : "), m_pannelloIva));
    pi->addWidget(m_ivaDescrizione, 1);
    pi->addWidget(m_iva);
    pi->addWidget(salvaIva);
    pi->addWidget(annullaIva);
    m_pannelloIva->hide();
    principale->addWidget(m_pannelloIva);
    connect(salvaIva, &QPushButton::clicked, this, &TFRM_001_DOCUMENTO::abcPicSpeedBtn6Click);
    // Cancelling only hides the panel; no VAT is written.
    connect(annullaIva, &QPushButton::clicked, m_pannelloIva, &QWidget::hide);
    // Unlike the list's F3, these shortcuts belong to the whole window. Ctrl+T toggles the totals,
    // as the Totali button and F8 do.
    auto *tastoTotali = new QShortcut(QKeySequence(Qt::CTRL | Qt::Key_T), this);
    tastoTotali->setObjectName(QStringLiteral("Totali"));
    connect(tastoTotali, &QShortcut::activated, this, &TFRM_001_DOCUMENTO::TotaliClick);
    // F10 opens the VAT panel for the grid's current row, or closes it when it is open.
    auto *tastoIva = new QShortcut(QKeySequence(Qt::Key_F10), this);
    connect(tastoIva, &QShortcut::activated, this,
            &TFRM_001_DOCUMENTO::ImpostoIVAperarticolotemporaneo1Click);
}

// The message line and the command bar.
void TFRM_001_DOCUMENTO::costruisciComandi(QVBoxLayout *principale)
{
    m_messaggio = new QLabel(this);
    m_messaggio->setObjectName(QStringLiteral("LBL_MESSAGGIO"));
    m_messaggio->setStyleSheet(QStringLiteral("color: red"));
    // Shows the state text of the last save outcome, set in salva.
    m_stato = new QLabel(this);
    m_stato->setObjectName(QStringLiteral("LBL_STATO"));
    principale->addWidget(m_messaggio);

    auto *comandi = new QHBoxLayout;
    auto *libera = pulsante(QStringLiteral("abcPicSpeedBtn3"), QStringLiteral("Nuova riga"), this);
    auto *totali = pulsante(QStringLiteral("abcPicSpeedBtn5"), QStringLiteral("Totali"), this);
    totali->setToolTip(QStringLiteral("Calcolo totale fattura [F8]"));
    auto *richiamo = pulsante(QStringLiteral("BT_RICHIAMO"), QStringLiteral("Richiamo ORDINI"), this);
    auto *esterni = pulsante(QStringLiteral("CaricamentodocumentiEsterni1"),
                             QStringLiteral("Caricamento documenti Esterni"), this);
    m_rivalsa = casella(QStringLiteral("CB_RIVALSA"), QStringLiteral("Rivalsa ."), this);
    // The tick starts from m_doc's own rivalsa flag.
    m_rivalsa->setChecked(m_doc->rivalsa());
    m_rivalsa->setVisible(!variante(Variante::SenzaRivalsa));
    m_scontiFinito =
        casella(QStringLiteral("CB_SC1_LORDO"), QStringLiteral("Sconti sul prezzo finito ."), this);
    m_scontiFinito->setChecked(variante(Variante::ScontiSulFinito));
    auto *salva = pulsante(QStringLiteral("BT_SALVA"), QStringLiteral("&Salva"), this);
    comandi->addWidget(libera);
    comandi->addWidget(totali);
    comandi->addWidget(richiamo);
    comandi->addWidget(esterni);
    comandi->addWidget(m_rivalsa);
    comandi->addWidget(m_scontiFinito);
    comandi->addStretch();
    comandi->addWidget(m_stato);
    comandi->addWidget(salva);
    principale->addLayout(comandi);
    connect(libera, &QPushButton::clicked, this, &TFRM_001_DOCUMENTO::abcPicSpeedBtn3Click);
    connect(totali, &QPushButton::clicked, this, &TFRM_001_DOCUMENTO::abcPicSpeedBtn5Click);
    connect(richiamo, &QPushButton::clicked, this, &TFRM_001_DOCUMENTO::richiamoOrdiniClick);
    connect(esterni, &QPushButton::clicked, this, &TFRM_001_DOCUMENTO::CaricamentodocumentiEsterni1Click);
    connect(m_rivalsa, &QCheckBox::clicked, this, &TFRM_001_DOCUMENTO::CB_RIVALSAClick);
    // Uses toggled, so programmatic changes reach m_doc too. CARICA_RIGHE_DOCUMENTO blocks the
    // signal when it restores the document's own setting.
    connect(m_scontiFinito, &QCheckBox::toggled, this, [this](bool v) {
        m_doc->impostaScontiSulPrezzoFinito(v);
        aggiorna();
    });
    connect(salva, &QPushButton::clicked, this, &TFRM_001_DOCUMENTO::salvaClick);
}

// The totals tool window, placed and shown as last left.
void TFRM_001_DOCUMENTO::costruisciTotali()
{
    // A Qt::Tool window parented to the editor: it floats over it and is hidden when the editor
    // closes.
    m_totali = new QWidget(this, Qt::Tool);
    m_totali->setObjectName(QStringLiteral("TW_TOTALI_DOC001"));
    auto *ft = new QFormLayout(m_totali);
    auto etichetta = [this](const QString &nome) {
        auto *l = new QLabel(QStringLiteral("0"), m_totali);
        l->setObjectName(nome);
        l->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        return l;
    };
    m_lblArticoli = etichetta(QStringLiteral("LBL_ARTICOLI"));
    m_lblImponibile = etichetta(QStringLiteral("LBL_IMPONIBILE"));
    m_lblIva = etichetta(QStringLiteral("LBL_IVA"));
    m_lblRivalsa = etichetta(QStringLiteral("LBL_RIVALSA"));
    m_lblTotale = etichetta(QStringLiteral("LBL_TOTALE"));
    ft->addRow(QStringLiteral("Articoli caricati :"), m_lblArticoli);
    ft->addRow(QStringLiteral("IMPONIBILE :"), m_lblImponibile);
    ft->addRow(QStringLiteral("IVA :"), m_lblIva);
    ft->addRow(QStringLiteral("RIVALSA :"), m_lblRivalsa);
    ft->addRow(QStringLiteral("TOTALE :"), m_lblTotale);
    m_totali->setWindowTitle(QStringLiteral("Totali : ") + m_doc->anagrafica().nome());
    QVariant v;
    // Stored position, or top 550 and left 450 when a key is missing or holds 0; a saved
    // coordinate of 0 also falls back.
    const int alto =
        LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_TOTALI_DOC001_TOP"), REG_INTERO, v) &&
                v.toInt() != 0
            ? v.toInt()
            : 550;
    const int sinistra =
        LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_TOTALI_DOC001_LEFT"), REG_INTERO, v) &&
                v.toInt() != 0
            ? v.toInt()
            : 450;
    m_totali->move(sinistra, alto);
    // The filter writes the position to the registry at each move.
    m_totali->installEventFilter(this);
    // Shown only when the stored flag exists and is true; abcPicSpeedBtn5Click writes it at each
    // toggle.
    const bool visibile =
        LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_TOTALI_DOC001_VISIBLE"), REG_BOOLEANO, v) &&
        v.toBool();
    m_totali->setVisible(visibile);
}

// Copies FLAG_MODIFICA, TIPO_DOCUMENTO and COD_SINT into m_doc, then opens the document. If m_doc
// cannot open it, this returns false with the widgets untouched.
bool TFRM_001_DOCUMENTO::APRI_DOCUMENTO(int codice)
{
    m_doc->impostaEsistente(FLAG_MODIFICA == 1);
    m_doc->impostaTipo(TIPO_DOCUMENTO);
    m_doc->impostaCodSint(COD_SINT);
    if (!m_doc->APRI_DOCUMENTO(codice))
        return false;
    // An existing document has no automatic numbering, and its paid state changes only from the
    // accounting card, so Auto is cleared and hidden and Pagato is locked.
    if (m_doc->esistente()) {
        m_auto->setChecked(false);
        m_auto->hide();
        m_pagato->setEnabled(false);
        m_pagato->setToolTip(QStringLiteral("Il pagamento si cambia dalla scheda contabile"));
    }
    const int tipo = m_doc->tipo();
    const TipoDocumento t = leggiTipoDocumento(m_doc->db(), tipo);
    m_tipo->setText(etichettaTipo(tipo, t));
    const AnagraficaEditor &a = m_doc->anagrafica();
    setWindowTitle(t.DESCRIZONE + QStringLiteral(", ") + a.RAGSOC + QStringLiteral(" (") + a.FISC_PROV +
                   QStringLiteral(")"));
    // The help line differs for type 10 (F11 and F5) from the other types (F8 and F5).
    TESTO_AIUTO =
        QStringLiteral("[Ins] : Inser. scheda articolo; ") +
        (tipo == 10 ? QStringLiteral("[F11]: Assegnazion data consegna; [F5]: Ricalcolo N° Protocollo ")
                    : QStringLiteral("[F8]: Richiamo ORDINI; [F5]: Ricalcolo N° Protocollo "));
    // Types 1 and 4, and type 10 with the OrdiniComeDdt variant, show the expenses and payment
    // panel. Types 3, 6 and 7 show transport, and any other type shows neither panel.
    const bool gb1 = tipo == 1 || tipo == 4 || (tipo == 10 && variante(Variante::OrdiniComeDdt));
    const bool gb3 = tipo == 3 || tipo == 6 || tipo == 7;
    m_gb1->setVisible(gb1);
    m_gb3->setVisible(gb3);
    // Type 4 starts without rivalsa: both the tick and m_doc's flag are cleared.
    if (tipo == 4) {
        m_rivalsa->setChecked(false);
        m_doc->impostaRivalsa(false);
    }
    const int dest = m_doc->testata().COD_DESTMERCE;
    // A destination code of 0 or less leaves the label empty.
    m_destinazione->setText(dest > 0 ? etichettaDestinazione(m_doc->db(), dest) : QString());
    mostraTestata();
    // A work file left by a new document is offered for reload. Refusing discards it, so the
    // question does not come back.
    if (!m_doc->esistente() && m_doc->fileLavoroPresente()) {
        if (NOTIFICA().confirm(QStringLiteral("Trovato documento esistente, vuoi caricarlo ?")))
            RICARICA_DA_FILE_LAVORO();
        else
            m_doc->scartaFileLavoro();
    }
    // Runs whichever way the work-file question went, so the grid and totals show the opened or
    // the reloaded lines.
    aggiorna();
    return true;
}

// Loads the stored lines into m_doc; a document without lines shows only its header totals and
// returns false.
bool TFRM_001_DOCUMENTO::CARICA_RIGHE_DOCUMENTO(int codice)
{
    if (!m_doc->CARICA_RIGHE_DOCUMENTO(codice)) {
        mostraTotali(); // a document without lines: its header's costs
        return false;
    }
    // Blocked so that restoring the document's own setting does not call
    // impostaScontiSulPrezzoFinito back and recompute.
    m_scontiFinito->blockSignals(true);
    m_scontiFinito->setChecked(m_doc->scontiSulPrezzoFinito());
    m_scontiFinito->blockSignals(false);
    aggiorna();
    return true;
}

void TFRM_001_DOCUMENTO::RICARICA_DA_FILE_LAVORO()
{
    m_doc->RICARICA_DA_FILE_LAVORO();
    aggiorna();
}

// Writes every header widget from m_doc, the reverse of leggiTestata. Transport, weight and
// parcels equal to 0 show as empty fields.
void TFRM_001_DOCUMENTO::mostraTestata()
{
    m_numero->setText(m_doc->testata().MOVIM_NUM);
    m_data->setDate(m_doc->testata().MOVIM_DATA);
    m_ivaInclusa->setChecked(m_doc->testata().IVA_ICLESC);
    m_ivaInclusa->setText(m_ivaInclusa->isChecked() ? QStringLiteral("Prezzi iva inclusa ")
                                                    : QStringLiteral("Prezzi iva esclusa "));
    m_deposito->setChecked(m_doc->testata().FLAG_STATO_02 != 0);
    seleziona(m_listino, m_doc->testata().CODICE_LISTINO);
    // Blocked so that showing the loaded payment does not reset Pagato from the payment's default.
    m_pagamento->blockSignals(true);
    seleziona(m_pagamento, m_doc->testata().COD_PAGAMENTO);
    m_pagamento->blockSignals(false);
    m_pagato->setChecked(m_doc->testata().PAGATO);
    seleziona(m_agente, m_doc->testata().COD_AGENTE);
    m_trasportoIva->setChecked(m_doc->testata().SP_TRASPORTO_IVA);
    mostraCampo(m_trasporto, valoreOVuoto(m_doc->testata().SP_TRASPORTO), 2, 2, true);
    m_resa->setChecked(m_doc->testata().RESA);
    const int colli = m_doc->testata().N_COLLI;
    m_colli->setText(colli == 0 ? QString() : QString::number(colli));
    m_porto->setText(m_doc->testata().PORTO);
    mostraCampo(m_peso, valoreOVuoto(m_doc->testata().PESO), 0, 3);
    seleziona(m_vettore, m_doc->testata().COD_VETTORE);
    m_aspetto->setText(m_doc->testata().ASPETTO);
    m_causale->setText(m_doc->testata().CAUS_TRASP);
}

void TFRM_001_DOCUMENTO::leggiTestata()
{
    // Read first: a refused value leaves the header as it was.
    const double trasporto = leggiCampo(m_trasporto, 0.0);
    // An empty optional from leggiCampoIntero counts as 0 parcels.
    const int colli = leggiCampoIntero(m_colli->text(), QStringLiteral("N° colli")).value_or(0);
    const double peso = leggiCampo(m_peso, 0.0);
    // All header fields are written in one modificaTestata call, the unedited ones too, so
    // afterwards the header matches the widgets.
    m_doc->modificaTestata([&](TestataDocumento &t) {
        t.MOVIM_NUM = m_numero->text().trimmed();
        t.MOVIM_DATA = m_data->date();
        t.IVA_ICLESC = m_ivaInclusa->isChecked();
        t.FLAG_STATO_02 = m_deposito->isChecked() ? 1 : 0;
        t.CODICE_LISTINO = m_listino->currentData().toInt();
        t.COD_PAGAMENTO = m_pagamento->currentData().toInt();
        t.COD_AGENTE = m_agente->currentData().toInt();
        t.SP_TRASPORTO_IVA = m_trasportoIva->isChecked();
        t.SP_TRASPORTO = trasporto;
        t.RESA = m_resa->isChecked();
        t.N_COLLI = colli;
        t.PORTO = m_porto->text();
        t.PESO = peso;
        t.COD_VETTORE = m_vettore->currentData().toInt();
        t.ASPETTO = m_aspetto->text();
        t.CAUS_TRASP = m_causale->text();
    });
}

// Runs on user edits of the fields the totals read. On a conversion error the header keeps its
// earlier values and the totals are not redrawn.
void TFRM_001_DOCUMENTO::testataCambiata()
{
    try {
        leggiTestata();
    } catch (const ErroreConversione &) {
        return; // the save names the field
    }
    mostraTotali();
}

// The common refresh after any change to m_doc: grid model, red message line and totals. A return
// warning from prendiAvvisoReso is shown only when non-empty.
void TFRM_001_DOCUMENTO::aggiorna()
{
    m_righe.sincronizza(m_doc->righe());
    m_messaggio->setText(m_doc->messaggio());
    mostraTotali();
    const QString avviso = m_doc->prendiAvvisoReso();
    if (!avviso.isEmpty())
        NOTIFICA().warning(avviso);
}

// Only displays the totals m_doc holds; nothing is computed here. The taxable label's tooltip
// shows the gross figure, and the quantity always uses one decimal place.
void TFRM_001_DOCUMENTO::mostraTotali()
{
    const TotaliVideo &t = m_doc->totali();
    const QString m = mascheraTotali();
    m_lblArticoli->setText(formattaConMaschera(QStringLiteral("#,##0.0"), t.quantita));
    m_lblImponibile->setText(formattaConMaschera(m, t.imponibile));
    m_lblImponibile->setToolTip(formattaConMaschera(m, t.lordo));
    m_lblIva->setText(formattaConMaschera(m, t.iva));
    m_lblRivalsa->setText(formattaConMaschera(m, t.rivalsa));
    m_lblTotale->setText(formattaConMaschera(m, t.totale));
}

// Opens the detail panel on the last line, the one just added; nothing happens when the document
// has no lines.
void TFRM_001_DOCUMENTO::mostraDettaglio()
{
    if (m_doc->righe().isEmpty())
        return;
    const RigaGriglia &g = m_doc->righe().last();
    m_dettArticolo->setText(g.descrizione);
    SCH_ARTICOLO a;
    a.CODICE = g.articolo;
    bool trovato = false;
    // A free line has no stock to compute; otherwise a negative stock is clamped to 0.
    double giacenza = g.articolo == ARTICOLO_LIBERO ? 0 : CALCOLA_GIACENZA(a, QString(), QString(), trovato);
    giacenza = std::max(0.0, giacenza);
    QString testo = mostraDecimale(giacenza, 0, 3);
    // With stock, the text becomes stock/supplier quantity, for example "12/3" on a yellow
    // background. A supplier quantity of 0 plays a sound and turns the label red; without stock
    // the label has no style.
    if (giacenza > 0) {
        const double fornitore =
            CALCOLA_QTA_FORNITORE(g.articolo, m_doc->anagrafica().CODICE, m_doc->anagrafica().COD_TIPO);
        testo += QStringLiteral("/") + mostraDecimale(fornitore, 0, 3);
        if (fornitore > 0) {
            m_qtaPresente->setStyleSheet(QStringLiteral("background: rgb(255, 255, 128); color: navy"));
        } else {
            EMETTI_SUONO(5);
            m_qtaPresente->setStyleSheet(QStringLiteral("background: red; color: white"));
        }
    } else {
        m_qtaPresente->setStyleSheet(QString());
    }
    m_qtaPresente->setText(testo);
    mostraCampo(m_qta, g.quantita, 0, 3);
    m_prezzo->setText(testoPrezzo(g.prezzo));
    mostraCampo(m_sc1, g.sc1, 0, 2);
    mostraCampo(m_sc2, g.sc2, 0, 2);
    mostraCampo(m_sc3, g.sc3, 0, 2);
    m_descrizione->setText(g.descrizione);
    m_dettaglio->show();
    // Focus lands on the quantity, fully selected, so typing replaces it.
    m_qta->setFocus();
    m_qta->selectAll();
}

// A 13-character barcode box is cleared and focused for the next scan; otherwise the code box
// takes focus.
void TFRM_001_DOCUMENTO::focusRicerca()
{
    if (m_cb->text().size() == 13) {
        m_cb->clear();
        m_cb->setFocus();
    } else {
        m_codart->setFocus();
    }
}

// With scarta (Escape) a line just added is removed from m_doc; a line the user did not just add
// is kept.
void TFRM_001_DOCUMENTO::nascondiDettaglio(bool scarta)
{
    if (scarta && m_rigaAppenaAggiunta)
        m_doc->scartaUltimaRiga();
    m_rigaAppenaAggiunta = false;
    m_dettaglio->hide();
    aggiorna();
    focusRicerca();
}

void TFRM_001_DOCUMENTO::CONFERMA_RIGA(int riga)
{
    try {
        // A blank price field goes to m_doc as 0. The description comes from the detail field only
        // while that field is visible; otherwise the line keeps its own.
        m_doc->CONFERMA_RIGA(
            riga, leggiNumero(m_qta), leggiNumero(m_sc1), leggiNumero(m_sc2), leggiNumero(m_sc3),
            m_prezzo->text().trimmed().isEmpty() ? 0 : leggiNumero(m_prezzo),
            m_descrizione->isVisible() ? m_descrizione->text() : m_doc->righe().value(riga).descrizione);
    } catch (const ErroreConversione &e) {
        // On a conversion error the panel stays open and nothing is confirmed.
        NOTIFICA().warning(e.messaggio());
        return;
    }
    m_rigaAppenaAggiunta = false;
    m_dettaglio->hide();
    aggiorna();
    focusRicerca();
}

// Adds a found article and always returns true. When SOMMA_RIGA_ESISTENTE succeeds, the barcode
// box is cleared and no new line or detail panel appears; otherwise AGGIUNGI_RIGA adds a line.
bool TFRM_001_DOCUMENTO::trovato(const ArticoloEditor &a, bool conCodiceBarre)
{
    RigaCorrente rc;
    const bool diretto = variante(Variante::DescrizioneNonCopiata);
    // Without DescrizioneNonCopiata, the current line takes the article's description.
    if (!diretto)
        rc.DESCRIZIONE = a.DESCRIZIONE;
    m_doc->impostaRigaCorrente(rc);
    if (m_doc->SOMMA_RIGA_ESISTENTE(a.CODICE, 1)) {
        m_cb->clear();
        aggiorna();
        return true;
    }
    m_rigaAppenaAggiunta = m_doc->AGGIUNGI_RIGA(a.CODICE, 0, &a);
    aggiorna();
    // A line reached by barcode is added without opening the detail panel, unless
    // DescrizioneNonCopiata is active; a typed code opens it.
    if (m_rigaAppenaAggiunta && (diretto || !conCodiceBarre))
        mostraDettaglio();
    else
        m_dettaglio->hide();
    // With DescrizioneNonCopiata the barcode box keeps its text.
    if (!diretto)
        m_cb->clear();
    return true;
}

// Runs the sibling archive program on the ISBN. The registry key is zeroed first, so a code left
// by an earlier run is not taken. A non-zero key read afterwards is returned in appreso. Returns
// false when the program is missing or the ISBN is empty.
bool TFRM_001_DOCUMENTO::archivioLibri(int &appreso)
{
    const QString programma = PROGRAMMA_FRATELLO(QStringLiteral("ZUP_ARCHIVIO_LIBRI.exe"));
    if (programma.isEmpty())
        return false;
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("COD_ARTICOLO_IMPORTATO"), REG_INTERO, 0);
    const QString isbn = m_isbn->text().trimmed();
    if (isbn.isEmpty())
        return false;
    ESEGUI_PROGRAMMA_FRATELLO(QStringLiteral("ZUP_ARCHIVIO_LIBRI.exe"), {isbn});
    QVariant v;
    LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("COD_ARTICOLO_IMPORTATO"), REG_INTERO, v);
    appreso = v.toInt();
    return appreso != 0;
}

void TFRM_001_DOCUMENTO::CERCA_ARTICOLOClick()
{
    // The current line's description is cleared first, so one left by an earlier pick does not
    // carry over.
    RigaCorrente rc = m_doc->rigaCorrente();
    rc.DESCRIZIONE.clear();
    m_doc->impostaRigaCorrente(rc);
    if (variante(Variante::CodiceInDueCaselle)) {
        // Joins prefix and number: "ABC" and "123456" give "ABC123456", 9 characters, which is
        // looked up as a whole code.
        m_codart->setText(m_e1->text().trimmed() + m_e2->text().trimmed());
        const QString chiave = m_codart->text();
        if (chiave.size() == 9) {
            // A whole code is looked up exactly; a missing one is offered for insertion.
            m_lista->hide();
            ArticoloEditor a;
            if (articoloPerCodiceInterno(m_doc->db(), chiave, a)) {
                trovato(a, false);
            } else {
                m_dettaglio->hide();
                if (NOTIFICA().confirm(
                        QStringLiteral("Articolo ricercato non presente in magazzino. Vuoi INSERIRLO ?")))
                    InserimentoArticoloClick();
            }
            // Found or not, the boxes are cleared and the number box takes focus for the next
            // code.
            m_codart->clear();
            m_e2->clear();
            m_e2->setFocus();
            return;
        }
    }
    const QString chiave = m_codart->text().trimmed();
    const QString barre = m_cb->text().trimmed();
    // The direct lookup runs only when line and description are empty and there is a code or a
    // 13-character barcode; anything else goes to the list search.
    if (m_linea->text().isEmpty() && m_articolo->text().isEmpty() &&
        (!chiave.isEmpty() || barre.size() == 13)) {
        bool catalogo = false, web = false, archivioProvato = false;
        int appreso = 0;
        // Each pass repeats the direct lookup. Each flag lets its outside source (external
        // catalogue, web, book archive) be tried once, so the loop makes at most four lookups.
        for (;;) {
            m_lista->hide();
            ArticoloEditor a;
            const EsitoDiretto esito =
                ricercaDiretta(m_doc->db(), barre.size() == 13 ? barre : QString(), chiave, appreso, a);
            // Several matches: a "*" in the description asks ricercaElenco for a wildcard list;
            // GRIGLIA_ELENCODblClick clears it when a row is picked.
            if (esito == EsitoDiretto::Multiplo) {
                m_articolo->setText(QStringLiteral("*"));
                ricercaElenco(true);
                return;
            }
            if (esito == EsitoDiretto::Trovato) {
                // Counts as a scan only for a 13-character barcode whose article no outside source
                // supplied.
                trovato(a, barre.size() == 13 && appreso == 0);
                return;
            }
            // The catalogue is tried with any non-empty barcode, the web only with a 13-character
            // one.
            if (!catalogo && !barre.isEmpty()) {
                catalogo = true;
                SCH_ARTICOLO s;
                s.CODBAR_UNITARIO = barre;
                // A catalogue hit with a positive code repeats the lookup with that code.
                if (CERCA_LIBRO_CATALOGO_ESTERNO(s) && s.CODICE > 0) {
                    appreso = s.CODICE;
                    continue;
                }
            }
            if (!web && barre.size() == 13) {
                web = true;
                SCH_ARTICOLO s;
                s.CODBAR_UNITARIO = barre;
                if (IMPORTA_LIBRO_DA_WEB(s)) {
                    appreso = s.CODICE;
                    continue;
                }
            }
            if (!archivioProvato) {
                archivioProvato = true;
                if (archivioLibri(appreso))
                    continue;
            }
            NOTIFICA().information(QStringLiteral("Articolo non presente"));
            return;
        }
    }
    ricercaElenco(false);
}

// List search on all boxes and filters. With no result, the catalogue and the book archive are
// tried once each, and an article they supply is shown as a one-row list. The loop ends by its
// third pass.
void TFRM_001_DOCUMENTO::ricercaElenco(bool asterisco)
{
    bool catalogo = false, archivioProvato = false;
    for (;;) {
        CriteriRicerca c;
        c.descrizione = m_articolo->text().trimmed();
        c.asteriscoDiRicerca = asterisco;
        c.codice = m_codart->text().trimmed();
        c.linea = m_linea->text().trimmed();
        c.isbn = m_isbn->text().trimmed();
        c.codBarre = m_cb->text().trimmed();
        c.filtriMarca = variante(Variante::RicercaPerMarca);
        c.marca = m_marca->currentData().toInt();
        c.categoria = m_categoria->currentData().toInt();
        c.sottocategoria = m_sottocategoria->currentData().toInt();
        const QList<ArticoloEditor> trovati = cercaArticoli(m_doc->db(), c);
        if (!trovati.isEmpty()) {
            m_elenco.caricaRighe(trovati);
            m_lista->show();
            m_conteggio->setText(QString::number(trovati.size()));
            m_conteggio->show();
            m_cb->clear();
            // The first row is selected and focused, so Enter adds it through eventFilter.
            m_lista->selectRow(0);
            m_lista->setFocus();
            return;
        }
        m_lista->hide();
        m_conteggio->hide();
        int appreso = 0;
        if (!catalogo) {
            catalogo = true;
            SCH_ARTICOLO s;
            // The code box is given to the catalogue both as ISBN and as barcode.
            s.L_ISBN = c.codice;
            s.CODBAR_UNITARIO = c.codice;
            if (!c.codice.isEmpty() && CERCA_LIBRO_CATALOGO_ESTERNO(s) && s.CODICE > 0)
                appreso = s.CODICE;
        }
        if (appreso == 0 && !archivioProvato) {
            archivioProvato = true;
            archivioLibri(appreso);
        }
        if (appreso == 0) {
            NOTIFICA().information(QStringLiteral("Articolo non presente"));
            return;
        }
        ArticoloEditor a;
        if (ricercaDiretta(m_doc->db(), QString(), QString(), appreso, a) == EsitoDiretto::Trovato) {
            // The one article supplied becomes the list; the count label stays hidden.
            m_elenco.caricaRighe({a});
            m_lista->show();
            return;
        }
    }
}

// Picks the list's current row through scegliArticolo; with no row, or one out of range, nothing
// happens.
void TFRM_001_DOCUMENTO::GRIGLIA_ELENCODblClick()
{
    const int r = m_lista->currentIndex().row();
    if (r < 0 || r >= m_elenco.rowCount())
        return;
    // Clears the wildcard left by the multiple-match path.
    if (m_articolo->text() == QLatin1String("*"))
        m_articolo->clear();
    // The picked line is not "just added", so Escape and F9 in the detail panel do not act on it.
    m_rigaAppenaAggiunta = false;
    m_doc->scegliArticolo(m_elenco.riga(r).CODICE);
    aggiorna();
    // Focus returns to the code box unless the detail panel is showing.
    if (!m_dettaglio->isVisible())
        m_codart->setFocus();
}

void TFRM_001_DOCUMENTO::abcPicSpeedBtn8Click()
{
    // The gift flag is on only for this pick and cleared right after, whether or not a row was
    // picked.
    m_doc->impostaFlagOmaggio(true);
    GRIGLIA_ELENCODblClick();
    m_doc->impostaFlagOmaggio(false);
}

void TFRM_001_DOCUMENTO::InserimentoArticoloClick()
{
    // Cleared first, so only a code set by this insertion is taken.
    COD_ARTICOLO_INSERITO = 0;
    CHIUDI_DOPO_SALVA = true;
    if (variante(Variante::ArticoloDaAltroProgramma)) {
        // No card opens here: the article saved elsewhere is waited for.
        m_timerArticolo->start();
        return;
    }
    TFRM_01_SCHEDA scheda(this);
    if (!scheda.APRI_ARTICOLO(0, 0))
        return;
    scheda.exec();
    // A code reported through COD_ARTICOLO_INSERITO wins over the card's own article code; 0 or
    // less does nothing in cercaNuovoArticolo.
    cercaNuovoArticolo(COD_ARTICOLO_INSERITO > 0 ? COD_ARTICOLO_INSERITO : scheda.ARTICOLO.CODICE);
}

// Each tick checks COD_ARTICOLO_INSERITO; the first positive code stops the timer and searches
// that article.
void TFRM_001_DOCUMENTO::T_ARTFATTimer()
{
    if (COD_ARTICOLO_INSERITO <= 0)
        return;
    m_timerArticolo->stop();
    cercaNuovoArticolo(COD_ARTICOLO_INSERITO);
}

// Puts the new article's internal code in the code box and runs the normal search, so the article
// is added like a typed code.
void TFRM_001_DOCUMENTO::cercaNuovoArticolo(int codice)
{
    if (codice <= 0)
        return;
    ArticoloEditor a;
    if (!leggiArticoloEditor(m_doc->db(), codice, a))
        return;
    m_codart->setText(a.COD_INTERNO);
    CERCA_ARTICOLOClick();
}

// A second F10 hides the panel. The description shown is that of the grid's current row, empty
// when there is none.
void TFRM_001_DOCUMENTO::ImpostoIVAperarticolotemporaneo1Click()
{
    if (m_pannelloIva->isVisible()) {
        m_pannelloIva->hide();
        return;
    }
    const int r = m_griglia->currentIndex().row();
    m_ivaDescrizione->setText(r >= 0 ? m_doc->righe().value(r).descrizione : QString());
    m_pannelloIva->show();
    m_iva->setFocus();
}

// Writes the chosen code and rate to the current grid row. With no row or a malformed item nothing
// is written, but the panel still hides.
void TFRM_001_DOCUMENTO::abcPicSpeedBtn6Click()
{
    const int r = m_griglia->currentIndex().row();
    const QVariantList scelta = m_iva->currentData().toList();
    if (r >= 0 && scelta.size() == 2)
        m_doc->impostaIvaRiga(r, scelta.at(0).toInt(), scelta.at(1).value<double>());
    m_pannelloIva->hide();
    aggiorna();
}

// Opens the party's card as a modal dialog only when APRI_ANAGRAFICA succeeds.
void TFRM_001_DOCUMENTO::abcPicSpeedBtn1Click()
{
    TFRM_SCHEDA_002 scheda(this);
    if (scheda.APRI_ANAGRAFICA(m_doc->anagrafica().CODICE, 0, m_doc->anagrafica().COD_TIPO, false))
        scheda.exec();
}

// The destination is cleared first, so a cancelled search leaves none.
void TFRM_001_DOCUMENTO::abcPicSpeedBtn7Click()
{
    m_doc->modificaTestata([](TestataDocumento &t) { t.COD_DESTMERCE = 0; });
    // For a customer with the DestinazioneScuola variant, the teacher's school becomes the
    // destination without a search; with no school, the normal search follows.
    if (variante(Variante::DestinazioneScuola) && m_doc->anagrafica().cliente()) {
        const int scuola = scuolaDellInsegnante(m_doc->db(), m_doc->anagrafica().CODICE);
        if (scuola > 0) {
            const QString testo = etichettaScuola(m_doc->db(), scuola);
            m_destinazione->setText(testo);
            m_destinazione->setVisible(!testo.isEmpty());
            // An empty school label hides itself and leaves the destination cleared.
            if (!testo.isEmpty())
                m_doc->modificaTestata([scuola](TestataDocumento &t) { t.COD_DESTMERCE = scuola; });
            return;
        }
    }
    TFRM_RICVELOCEANAGR ricerca(this);
    // Destinations are searched among customers ("C").
    ricerca.TIPO_ANAGRAFICA = QStringLiteral("C");
    ricerca.exec();
    if (ricerca.CODICE_SCELTO > 0) {
        const SCH_ANAGRAFICA &a = ricerca.ANAGRAFICA_SCELTA;
        // Company name, or surname and name when the company name is empty.
        m_destinazione->setText(QStringLiteral("Dest. merce - ") +
                                (a.RAGSOC.isEmpty() ? a.COGNOME + QLatin1Char(' ') + a.NOME : a.RAGSOC));
        m_destinazione->show();
        const int scelta = ricerca.CODICE_SCELTO;
        m_doc->modificaTestata([scelta](TestataDocumento &t) { t.COD_DESTMERCE = scelta; });
    } else {
        m_destinazione->hide();
    }
}

// A click on the destination label opens the destination's card; with no destination, nothing
// opens.
void TFRM_001_DOCUMENTO::lbl_destinazioneClick()
{
    const int dest = m_doc->testata().COD_DESTMERCE;
    if (dest <= 0)
        return;
    TFRM_SCHEDA_002 scheda(this);
    if (scheda.APRI_ANAGRAFICA(dest, 0, m_doc->anagrafica().COD_TIPO, false))
        scheda.exec();
}

// Adds a free line and puts the cursor on its description cell in the last row.
void TFRM_001_DOCUMENTO::abcPicSpeedBtn3Click()
{
    m_doc->nuovaRigaLibera();
    aggiorna();
    m_griglia->setCurrentIndex(m_righe.index(m_righe.rowCount() - 1, colonna::DESCRIZIONE));
}

// Toggles the totals window and stores its visibility. On showing, the header is re-read first;
// after a refused field the earlier values stay, and the totals are still recomputed and shown.
void TFRM_001_DOCUMENTO::abcPicSpeedBtn5Click()
{
    const bool visibile = !m_totali->isVisible();
    m_totali->setVisible(visibile);
    SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_TOTALI_DOC001_VISIBLE"), REG_BOOLEANO, visibile);
    if (visibile) {
        try {
            leggiTestata();
        } catch (const ErroreConversione &e) {
            NOTIFICA().warning(e.messaggio());
        }
        m_doc->CALCOLA_TOTALI_VIDEO(0, 0);
        mostraTotali();
    }
}

void TFRM_001_DOCUMENTO::TotaliClick()
{
    abcPicSpeedBtn5Click();
}

void TFRM_001_DOCUMENTO::Dettagliodellibro1Click()
{
    const int r = m_lista->currentIndex().row();
    if (r < 0 || r >= m_elenco.rowCount())
        return;
    TFRM_01_SCHEDA scheda(this);
    if (scheda.APRI_ARTICOLO(m_elenco.riga(r).CODICE, 1))
        scheda.exec();
}

// Passes the list article and the quantity in the detail field, 0 when blank.
void TFRM_001_DOCUMENTO::Situazioneprenotazioniclassi1Click()
{
    const int r = m_lista->currentIndex().row();
    if (r < 0 || r >= m_elenco.rowCount())
        return;
    TFRM_SITUAZIONESCUOLA situazione(this);
    situazione.CODICE_ARTICOLO = m_elenco.riga(r).CODICE;
    situazione.QTA_ARTICOLO = leggiCampo(m_qta, 0);
    situazione.exec();
}

// Only an accepted import adds lines; CARICA_RIGHE_ELENCO writes its articles into m_doc.
void TFRM_001_DOCUMENTO::CaricamentodocumentiEsterni1Click()
{
    TFRM_CARICAMENTO_ORDINI caricamento(this);
    if (caricamento.exec() != QDialog::Accepted)
        return;
    CARICA_RIGHE_ELENCO(*m_doc, caricamento.ElencoArticoli);
    aggiorna();
}

void TFRM_001_DOCUMENTO::richiamoOrdiniClick()
{
    // sceltaRichiamo decides from the party and document type. Arrived bookings are delivered at
    // once, earlier documents open their window, supplier orders open the recall dialog, and
    // anything else shows why nothing can be recalled.
    const SceltaRichiamo scelta = sceltaRichiamo(m_doc->anagrafica(), m_doc->tipo());
    if (scelta.tipo == SceltaRichiamo::PrenotazioniArrivate) {
        CONSEGNA_PRENOTAZIONI_ARRIVATE(*m_doc, m_doc->anagrafica().COD_INTERNO.trimmed().toInt());
        aggiorna();
        NOTIFICA().information(QStringLiteral("Fine"));
        return;
    }
    if (scelta.tipo == SceltaRichiamo::DocumentiPrecedenti) {
        if (!APRI_DOCUMENTI_PRECEDENTI(this, scelta.tipoPrecedenti))
            NOTIFICA().information(messaggioSenzaPrecedenti(scelta.tipoPrecedenti));
        return;
    }
    if (scelta.tipo != SceltaRichiamo::OrdiniFornitore) {
        NOTIFICA().information(motivoSenzaRichiamo(m_doc->anagrafica(), m_doc->tipo()));
        return;
    }
    TFRM_RICHIAMO_ORDINI richiamo(m_doc->db(), this);
    if (!richiamo.CARICA_ORDINI_APERTI(m_doc->anagrafica().CODICE))
        return;
    richiamo.exec();
    // esito 2 passes the chosen order to TRASFERISCI_ORDINE, esito 1 loads the listed articles
    // with their marks, and any other value changes nothing.
    if (richiamo.esito == 2) {
        TRASFERISCI_ORDINE(*m_doc, richiamo.ordineScelto.codice);
        aggiorna();
        return;
    }
    if (richiamo.esito != 1)
        return;
    QList<std::tuple<int, double, double, int>> righe;
    for (const ArticoloRichiamato &a : richiamo.risultato.elenco)
        righe << std::tuple{a.articolo, a.quantita, a.prezzo, a.provenienza};
    m_doc->caricaRigheRichiamate(righe);
    m_doc->aggiungiSegni(richiamo.risultato.segni);
    aggiorna();
}

// Deletes the current line after confirmation; the grid refreshes only when m_doc reports the
// deletion.
void TFRM_001_DOCUMENTO::SG_INSERISCODblClick()
{
    const int r = m_griglia->currentIndex().row();
    if (r < 0 || !NOTIFICA().confirm(QStringLiteral("Vuoi Eminiare ora l'elemento ?")))
        return;
    if (m_doc->eliminaRiga(r))
        aggiorna();
}

void TFRM_001_DOCUMENTO::CB_RIVALSAClick()
{
    // Bold marks an active rivalsa.
    QFont f = m_rivalsa->font();
    f.setBold(m_rivalsa->isChecked());
    m_rivalsa->setFont(f);
    m_doc->impostaRivalsa(m_rivalsa->isChecked());
    aggiorna();
}

void TFRM_001_DOCUMENTO::lbl_dittaDblClick()
{
    // With a work file present, answering No discards it; Yes leaves it in place.
    if (m_doc->fileLavoroPresente() &&
        !NOTIFICA().confirm(QStringLiteral("Trovato documento esistente, vuoi caricarlo ?")))
        m_doc->scartaFileLavoro();
}

// Acts only with Auto ticked: stores RESA, lets m_doc recompute the number, and shows the new
// number.
void TFRM_001_DOCUMENTO::DBCheckBox4Exit()
{
    if (!m_auto->isChecked())
        return;
    const bool resa = m_resa->isChecked();
    m_doc->modificaTestata([resa](TestataDocumento &t) { t.RESA = resa; });
    m_doc->resaCambiata();
    m_numero->setText(m_doc->testata().MOVIM_NUM);
}

// Returns true only when the document is stored and nothing is left to do; false keeps the editor
// open. The steps run in order: pending cell, header read, save, post-save cascade.
bool TFRM_001_DOCUMENTO::salva()
{
    // A number or date the grid refused waits in its cell for correction: nothing is saved
    // without it.
    if (griglia::cellaInCorrezione(m_griglia))
        return false;
    try {
        leggiTestata();
    } catch (const ErroreConversione &e) {
        NOTIFICA().warning(e.messaggio());
        return false;
    }
    // Shown without touching the stored visibility flag.
    m_totali->show();
    const documenti::EsitoSalvataggio esito = m_doc->salva(m_auto->isChecked());
    m_stato->setText(esito.stato);
    // A database error is logged together with the message shown.
    if (esito.errore)
        REGISTRA_ERRORE_ARCHIVIO(*esito.errore, esito.messaggio);
    if (!esito.messaggio.isEmpty())
        NOTIFICA().warning(esito.messaggio);
    // Whatever the outcome, the header is reshown from m_doc.
    mostraTestata();
    if (!esito.salvato) {
        // A refusal may have put the stored lines, with the ones typed here, in the grid.
        aggiorna();
        return false;
    }
    if (!dopoIlSalvataggio(esito.nuovo))
        return false;
    // A save left in doubt found stored, with what was typed since re-applied: still to be saved.
    if (esito.accertato == Accertato::SalvatoConModifiche) {
        aggiorna();
        return false;
    }
    return true;
}

// Returns false only when the document was deleted elsewhere; warnings from the cascade do not
// stop it. Each successful cascade emits salvato once.
bool TFRM_001_DOCUMENTO::dopoIlSalvataggio(bool nuovo)
{
    // The document is stored; posting, due dates, payment and print-out follow, each on its own.
    const documenti::EsitoCascata cascata = documenti::CASCATA_DOPO_SALVATAGGIO(*m_doc, nuovo);
    if (cascata.cancellato) {
        // Deleted by another workstation before its posting: what was typed stays in the window.
        NOTIFICA().warning(m_doc->cancellatoAltrove());
        mostraTestata();
        aggiorna();
        return false;
    }
    for (const QString &avviso : cascata.avvisi)
        NOTIFICA().warning(avviso);
    emit salvato();
    return true;
}

// Settles on close a save whose outcome was not known. A second close while it is still unknown
// explains how to check, then discards. Otherwise m_doc checks: still unknown stays open, Salvato
// closes, SalvatoConModifiche asks, and NonSalvato offers to save now.
TFRM_001_DOCUMENTO::Chiusura TFRM_001_DOCUMENTO::chiudendoInDubbio()
{
    const QString numero = m_doc->numeroInDubbio();
    if (m_esitoNonNoto) {
        // Closed again while the outcome is still not known: closed, saying how to check it.
        NOTIFICA().information(messaggioChiusoSenzaEsito(
            numero.isEmpty() ? QStringLiteral("del documento") : QStringLiteral("del documento n. ") + numero,
            false,
            numero.isEmpty()
                ? QStringLiteral("cercarlo nell'elenco dei documenti per controllare se è stato salvato.")
                : QStringLiteral("cercare il numero %1 nell'elenco dei documenti per controllare se "
                                 "è stato salvato.")
                      .arg(numero)));
        m_doc->dimenticaInDubbio();
        return Chiusura::Scarta;
    }
    try {
        leggiTestata();
    } catch (const ErroreConversione &e) {
        NOTIFICA().warning(e.messaggio());
        return Chiusura::Resta;
    }
    const documenti::EsitoSalvataggio esito = m_doc->accertaSalvataggioInDubbio();
    if (esito.errore)
        REGISTRA_ERRORE_ARCHIVIO(*esito.errore, esito.messaggio);
    if (!esito.messaggio.isEmpty())
        NOTIFICA().warning(esito.messaggio);
    mostraTestata();
    aggiorna();
    if (!esito.accertato) {
        // Not known yet (said): the editor stays.
        m_esitoNonNoto = m_doc->salvataggioInDubbio();
        return Chiusura::Resta;
    }
    // A save found stored still runs the post-save cascade; if the cascade fails, the editor
    // stays.
    if (esito.salvato && !dopoIlSalvataggio(esito.nuovo))
        return Chiusura::Resta;
    switch (*esito.accertato) {
    case Accertato::Salvato:
        return Chiusura::Chiudi;
    case Accertato::SalvatoConModifiche:
        return Chiusura::Chiedi;
    case Accertato::NonSalvato:
        break;
    }
    // Everything typed is still to be saved: "No" drops it, and says so.
    if (NOTIFICA().confirm(QStringLiteral("ATTENZIONE DOCUMENTO NON SALVATO.  Vuoi salvarlo ora ?")))
        return salva() ? Chiusura::Chiudi : Chiusura::Resta;
    NOTIFICA().information(MSG_PRECEDENTE_NON_REGISTRATO);
    return Chiusura::Scarta;
}

// Setting CONTATORE_CHIUSURA to 1 before closing makes closeEvent skip every question.
void TFRM_001_DOCUMENTO::salvaClick()
{
    if (!salva())
        return;
    CONTATORE_CHIUSURA = 1;
    CHIUDI_FIGLIA(this);
}

// Takes the snapshot only at the first show; closeEvent compares it with the current fields to
// tell whether anything was typed.
void TFRM_001_DOCUMENTO::showEvent(QShowEvent *evento)
{
    QWidget::showEvent(evento);
    if (!m_mostrati)
        m_mostrati = campiMostrati();
}

// The window's field texts followed by the grid's cells, as one list.
QStringList TFRM_001_DOCUMENTO::campiMostrati() const
{
    return CAMPI_MOSTRATI(this) + CELLE_MOSTRATE(m_righe);
}

// Checks run in order: unconfirmed note, save in doubt, unchanged input, then the save question.
// Once CONTATORE_CHIUSURA is 1, nothing more is asked.
void TFRM_001_DOCUMENTO::closeEvent(QCloseEvent *evento)
{
    // a line's note typed and not confirmed goes with the document or is dropped as the user says
    if (auto *nota = findChild<TFRM_SELEZIONE_TESTO *>(QStringLiteral("SelezioneTesto"));
        nota && !nota->lascia()) {
        evento->ignore();
        return;
    }
    // A save left in doubt is settled first, whatever is asked after.
    bool chiedi = false;
    if (CONTATORE_CHIUSURA == 0 && m_doc->salvataggioInDubbio()) {
        switch (chiudendoInDubbio()) {
        case Chiusura::Resta:
            evento->ignore();
            return;
        case Chiusura::Chiudi:
            CONTATORE_CHIUSURA = 1;
            break;
        case Chiusura::Scarta:
            CONTATORE_CHIUSURA = 1;
            m_doc->annulla();
            break;
        case Chiusura::Chiedi:
            chiedi = true; // asked whatever the fields show
            break;
        }
    }
    // Once no doubt remains, the second-close flag is cleared.
    if (!m_doc->salvataggioInDubbio())
        m_esitoNonNoto = false;
    // nothing typed since the document was shown (or never shown): closed as with "No"
    if (CONTATORE_CHIUSURA == 0 && !chiedi && (!m_mostrati || *m_mostrati == campiMostrati())) {
        CONTATORE_CHIUSURA = 1;
        m_doc->annulla();
    }
    if (CONTATORE_CHIUSURA == 0) {
        if (NOTIFICA().confirm(QStringLiteral("ATTENZIONE DOCUMENTO NON SALVATO.  Vuoi salvarlo ora ?"))) {
            if (!salva()) {
                // Not saved: the editor stays open with the user's input.
                evento->ignore();
                return;
            }
            CONTATORE_CHIUSURA = 1;
        } else {
            CONTATORE_CHIUSURA = 1;
            m_doc->annulla();
        }
    }
    // The help text and the totals window belong to this editor and are cleared on every accepted
    // close.
    TESTO_AIUTO.clear();
    m_totali->hide();
    evento->accept();
}

// One dispatcher for every widget that installed this filter. Mouse, move and focus events are
// handled first; key presses follow, and their meaning depends on the widget that has focus.
bool TFRM_001_DOCUMENTO::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == m_totali && evento->type() == QEvent::Move) {
        SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_TOTALI_DOC001_TOP"), REG_INTERO, m_totali->y());
        SCRIVI_REGISTRO(RegKeys::Cliente, QStringLiteral("TW_TOTALI_DOC001_LEFT"), REG_INTERO, m_totali->x());
        // Move events are passed on after the position is stored.
        return false;
    }
    if (oggetto == m_destinazione && evento->type() == QEvent::MouseButtonRelease) {
        lbl_destinazioneClick();
        return true;
    }
    if (oggetto == m_ditta && evento->type() == QEvent::MouseButtonDblClick) {
        lbl_dittaDblClick();
        return true;
    }
    if (oggetto == m_resa && evento->type() == QEvent::FocusOut) {
        DBCheckBox4Exit();
        return false;
    }
    // Only key presses go past this point.
    if (evento->type() != QEvent::KeyPress)
        return QWidget::eventFilter(oggetto, evento);
    auto *tasto = static_cast<QKeyEvent *>(evento);
    const int k = tasto->key();
    if ((oggetto == m_marca || oggetto == m_categoria || oggetto == m_sottocategoria) &&
        (k == Qt::Key_Return || k == Qt::Key_Enter)) {
        CERCA_ARTICOLOClick();
        return true;
    }
    // F8 and Insert act from any filtered widget, the detail fields included, because they are
    // checked first.
    if (k == Qt::Key_F8) {
        abcPicSpeedBtn5Click();
        return true;
    }
    if (k == Qt::Key_Insert) {
        InserimentoArticoloClick();
        return true;
    }
    const bool nelDettaglio = oggetto == m_qta || oggetto == m_prezzo || oggetto == m_sc1 ||
                              oggetto == m_sc2 || oggetto == m_sc3 || oggetto == m_descrizione;
    if (nelDettaglio) {
        // With PrezziDopoAggiunta and a line just added, F3 replaces the price field with a list
        // price. The price is VAT-included when the header prices include VAT and net otherwise; a
        // price of 0 is ignored. The line changes only when confirmed.
        if (k == Qt::Key_F3 && variante(Variante::PrezziDopoAggiunta) && m_rigaAppenaAggiunta &&
            !m_doc->righe().isEmpty()) {
            TFRM_ELENCO_PREZZI prezzi(m_doc->righe().last().articolo, this);
            if (prezzi.exec() == QDialog::Accepted) {
                const double p = m_doc->testata().IVA_ICLESC ? prezzi.PREZZO_IVATO : prezzi.PREZZO_NETTO;
                if (p > 0)
                    m_prezzo->setText(mostraDecimale(p, 2, 5));
            }
            return true;
        }
        if (k == Qt::Key_Escape) {
            nascondiDettaglio(true);
            return true;
        }
        // F9, or Enter on Sc.1 when Sc.3 is hidden, confirms the last line, but only if it was
        // just added; either key is consumed in any case.
        if (k == Qt::Key_F9 ||
            ((k == Qt::Key_Return || k == Qt::Key_Enter) && oggetto == m_sc1 && !m_sc3->isVisible())) {
            if (m_rigaAppenaAggiunta)
                CONFERMA_RIGA(int(m_doc->righe().size()) - 1);
            return true;
        }
        // Elsewhere in the detail, Enter moves to the next field.
        if (k == Qt::Key_Return || k == Qt::Key_Enter) {
            focusNextChild();
            return true;
        }
        // Other keys reach the field as usual.
        return false;
    }
    // Enter in the list picks the current article and keeps focus there for the next pick.
    if (oggetto == m_lista && (k == Qt::Key_Return || k == Qt::Key_Enter)) {
        GRIGLIA_ELENCODblClick();
        m_lista->setFocus();
        return true;
    }
    if (oggetto == m_griglia) {
        const int r = m_griglia->currentIndex().row();
        const int c = m_griglia->currentIndex().column();
        // Enter on a Sc.1 cell passes the row's current discount as text to impostaScontoMinimo,
        // then returns false so the grid still handles Enter.
        if ((k == Qt::Key_Return || k == Qt::Key_Enter) && c == colonna::SC1 && r >= 0) {
            m_doc->impostaScontoMinimo(mostraDecimale(m_doc->righe().value(r).sc1, 0, 2));
            return false;
        }
        // F11 swaps the delivery-date column with Sc.1 and IVA: showing the date hides them, and
        // hiding it shows them again. A shown date column gets width 75.
        if (k == Qt::Key_F11) {
            const bool data = m_griglia->isColumnHidden(colonna::DATA_CONSEGNA);
            m_griglia->setColumnHidden(colonna::DATA_CONSEGNA, !data);
            m_griglia->setColumnHidden(colonna::SC1, data);
            m_griglia->setColumnHidden(colonna::IVA, data);
            if (data)
                m_griglia->setColumnWidth(colonna::DATA_CONSEGNA, 75);
            return true;
        }
        // Home on a delivery-date cell opens the calendar; only a confirmed date is stored.
        if (k == Qt::Key_Home && c == colonna::DATA_CONSEGNA && r >= 0) {
            TFRM_CALENDARIO calendario(this);
            if (calendario.exec() == QDialog::Accepted && calendario.confermata) {
                m_doc->impostaDataConsegna(r, calendario.data);
                aggiorna();
            }
            return true;
        }
        if (k == Qt::Key_F3 && r >= 0 && variante(Variante::PrezziDellaRiga)) {
            // The price picked from the article's price lists, with VAT on a VAT-included row.
            const int articolo = m_doc->righe().value(r).articolo;
            TFRM_ELENCO_PREZZI prezzi(articolo, this);
            // The dialog is built before the check; a free line never shows it.
            if (articolo != ARTICOLO_LIBERO && prezzi.exec() == QDialog::Accepted) {
                RigaGriglia riga = m_doc->righe().at(r);
                riga.prezzo = riga.ivaInclusa ? prezzi.PREZZO_IVATO : prezzi.PREZZO_NETTO;
                m_doc->modificaRiga(r, riga, colonna::PREZZO);
                aggiorna();
            }
            return true;
        }
        // Without PrezziDellaRiga, F3 opens the row's article card; a free line opens nothing.
        if (k == Qt::Key_F3 && r >= 0) {
            const int articolo = m_doc->righe().value(r).articolo;
            TFRM_01_SCHEDA scheda(this);
            if (articolo != ARTICOLO_LIBERO && scheda.APRI_ARTICOLO(articolo, 1))
                scheda.exec();
            return true;
        }
        // The side windows: the line's note, its lots, the account's earlier documents.
        if (k == Qt::Key_F2) {
            // F2 is consumed even when SenzaNotaRiga turns line notes off.
            if (!variante(Variante::SenzaNotaRiga))
                APRI_NOTA_RIGA(this, r);
            return true;
        }
        if (k == Qt::Key_F4) {
            MOSTRA_LOTTI_RIGA(this, r);
            return true;
        }
        if (k == Qt::Key_F6) {
            CHIEDI_DOCUMENTI_PRECEDENTI(this);
            return true;
        }
    }
    return QWidget::eventFilter(oggetto, evento);
}
