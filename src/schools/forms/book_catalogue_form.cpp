/*
 * Searches the book catalogue and shows the results a page at a time in a read-only grid, with
 * commands on the selected book: card, stock movements, reservations by class, school type link
 * and merge. cerca fills m_righe with all matches and m_inizi with each page's starting index.
 * mostraPagina loads only the rows of PAGINA_CORRENTE into the grid model, and the paging buttons
 * move PAGINA_CORRENTE and keep SB_AVANTI enabled only while a later page exists. The grid's
 * current row maps back to m_righe through the page start and sets ARTICOLO_SELEZIONATO, which the
 * commands need to be non-zero.
 */
#include "schools/forms/book_catalogue_form.h"
#include "ui_book_catalogue_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/records.h"
#include "core/services/barcodes.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/grid_model.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "masterdata/book_catalogue.h"
#include "masterdata/forms/article_card.h"
#include "masterdata/forms/article_situation.h"
#include "schools/forms/school_types_form.h"
#include "schools/forms/title_adoptions.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QMenu>
#include <QTableView>

namespace
{

const QColor kEvidenziata(0xFF, 0xFF, 0x80); // light yellow
const QString kNessuno = QStringLiteral("(Nessuno)");

// Returns the code stored as text under RUOLO_CODICE for the chosen item. No text (as after
// setCurrentIndex(-1)) or "(Nessuno)" gives 0, the value the search takes as no filter.
int codiceVoce(const QComboBox *c)
{
    if (c->currentText().isEmpty() || c->currentText() == kNessuno)
        return 0;
    return c->currentData(RUOLO_CODICE).toString().toInt();
}

} // namespace

TFRM_MAGAZZINO_SCUOLA::TFRM_MAGAZZINO_SCUOLA(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFRM_MAGAZZINO_SCUOLA>())
{
    ui->setupUi(this);
    setAttribute(Qt::WA_DeleteOnClose);
    setWindowTitle(QStringLiteral("SCHEDARIO LIBRI"));

    using R = RIGA_PAGINA_CATALOGO;
    using griglia::Tipo;
    // Builds a column getter from a pointer to a QString member of RIGA_CATALOGO, read through
    // each page row's LIBRO.
    const auto testo = [](QString RIGA_CATALOGO::*campo) {
        return [campo](const R &r) { return QVariant(r.LIBRO.*campo); };
    };
    m_pagina = new griglia::ModelloGriglia<R>(this);
    // Nine columns, in the order of the widths below. Q.tà is blank for a quantity of 0 or less.
    m_pagina->impostaColonne({
        {QStringLiteral("Codice EAN"), Tipo::Testo, testo(&RIGA_CATALOGO::CODBAR_UNITARIO)},
        {QStringLiteral("Codice INTERNO"), Tipo::Testo, testo(&RIGA_CATALOGO::COD_INTERNO)},
        {QStringLiteral("Titolo"), Tipo::Testo, testo(&RIGA_CATALOGO::DESCRIZIONE)},
        {QStringLiteral("Vol."), Tipo::Testo, testo(&RIGA_CATALOGO::VOLUME)},
        {QStringLiteral("Materia"), Tipo::Testo, testo(&RIGA_CATALOGO::MATERIA)},
        {QStringLiteral("Prezzo"), Tipo::Importo, [](const R &r) { return QVariant(r.LIBRO.PREZZO); },
         [](const R &r) {
             // An empty FORMATO_IMPORTI falls back to the mask "#,##0.00".
             return formattaConMaschera(
                 FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI, r.LIBRO.PREZZO);
         }},
        {QStringLiteral("Casa Editrice"), Tipo::Testo, testo(&RIGA_CATALOGO::MARCA)},
        {QStringLiteral("Q.tà"),
         Tipo::Quantita,
         [](const R &r) { return r.LIBRO.QTA > 0 ? QVariant(r.LIBRO.QTA) : QVariant(); },
         {},
         {},
         3},
        {QStringLiteral("Stato"), Tipo::Testo, [](const R &r) { return QVariant(r.STATO); }},
    });
    m_pagina->sfondo = [](const R &r) { return r.EVIDENZIATA ? kEvidenziata : QColor(Qt::white); };
    QTableView *g = ui->PAGINA;
    g->setModel(m_pagina);
    // One width per column given to impostaColonne, in the same order.
    const int larghezze[] = {87, 104, 300, 40, 120, 80, 120, 40, 59}; // 950 in all
    for (int c = 0; c < 9; ++c)
        g->setColumnWidth(c, larghezze[c]);
    griglia::solaLettura(g, {.unaRiga = true, .senzaNumeri = true, .ultimaEstesa = true});
    g->verticalHeader()->setDefaultSectionSize(ALTEZZA_RIGA);
    g->setMouseTracking(true);
    g->setCursor(Qt::PointingHandCursor);
    QFont narrow(QStringLiteral("Arial Narrow"));
    narrow.setPointSize(8);
    g->setFont(narrow);
    g->setContextMenuPolicy(Qt::CustomContextMenu);
    // The viewport filter tracks resizes to recompute the rows per page. The grid's own filter
    // lets its keys through unchanged.
    g->viewport()->installEventFilter(this);
    g->installEventFilter(this);

    ui->P_RICERCA->setStyleSheet(
        QStringLiteral("QLineEdit { background: #ECFFFF; } QLineEdit:focus { background: "
                       "palette(window); }"));

    // Look-ups: publishers, categories; "(Nessuno)" means no filter.
    ui->CB_MARCA->addItem(kNessuno, QStringLiteral("0"));
    // Code 0 is left out of the table rows, so the "(Nessuno)" item added first is the only one
    // with code 0.
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_MARCA"), QString(), QString(),
                            QStringLiteral("CODICE, DESCRIZIONE"), QStringLiteral("WHERE CODICE <> 0"),
                            QStringLiteral("DESCRIZIONE"), ui->CB_MARCA, false, true);
    ui->CB_MARCA->setCurrentIndex(0);
    ui->SC_CATEGORIA->addItem(kNessuno, QStringLiteral("0"));
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_CATEGORIA"), QString(), QString(),
                            QStringLiteral("CODICE, DESCRIZIONE"), QStringLiteral("WHERE CODICE <> 0"),
                            QStringLiteral("DESCRIZIONE"), ui->SC_CATEGORIA, false, true);
    ui->SC_CATEGORIA->setCurrentIndex(0);
    // The subcategory list starts with "(Nessuno)" alone and is filled by CARICA_SOTTOCATEGORIE.
    ui->SCC_CATEGORIA->addItem(kNessuno, QStringLiteral("0"));

    // These boxes get eventFilter's key handling: Escape closes the window and Enter searches.
    for (QWidget *w : {static_cast<QWidget *>(ui->E_CB), static_cast<QWidget *>(ui->E_DESCR),
                       static_cast<QWidget *>(ui->E_ISBN), static_cast<QWidget *>(ui->E_CODI),
                       static_cast<QWidget *>(ui->E_AUTORE), static_cast<QWidget *>(ui->E_PREZZO),
                       static_cast<QWidget *>(ui->CB_MARCA), static_cast<QWidget *>(ui->SC_CATEGORIA)})
        w->installEventFilter(this);

    // Wraps a member slot so that it runs inside ESEGUI_PROTETTO, as each button below does.
    const auto protetto = [this](void (TFRM_MAGAZZINO_SCUOLA::*slot)()) {
        return [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); };
    };
    connect(ui->SB_CERCA, &QPushButton::clicked, this, protetto(&TFRM_MAGAZZINO_SCUOLA::SB_CERCAClick));
    connect(ui->SB_INDIETRO, &QPushButton::clicked, this, protetto(&TFRM_MAGAZZINO_SCUOLA::SB_INDIETROClick));
    connect(ui->SB_AVANTI, &QPushButton::clicked, this, protetto(&TFRM_MAGAZZINO_SCUOLA::SB_AVANTIClick));
    connect(ui->SB_PRIMA, &QPushButton::clicked, this, protetto(&TFRM_MAGAZZINO_SCUOLA::SB_PRIMAClick));
    connect(ui->SB_ULTIMA, &QPushButton::clicked, this, protetto(&TFRM_MAGAZZINO_SCUOLA::SB_ULTIMAClick));
    connect(ui->SB_NUOVO_LIBRO, &QPushButton::clicked, this, protetto(&TFRM_MAGAZZINO_SCUOLA::NUOVO_LIBRO));
    // Changing the category and ticking or unticking CBSC both reload the subcategories.
    connect(ui->SC_CATEGORIA, &QComboBox::currentIndexChanged, this,
            protetto(&TFRM_MAGAZZINO_SCUOLA::CARICA_SOTTOCATEGORIE));
    connect(ui->CBSC, &QCheckBox::toggled, this, protetto(&TFRM_MAGAZZINO_SCUOLA::CARICA_SOTTOCATEGORIE));
    // The row under the mouse is lit and selected.
    connect(g, &QTableView::entered, this, [this](const QModelIndex &cella) {
        // The previous row is unlit first. evidenzia ignores -1 and rows past the current page, so
        // after a reload resets the index this does nothing.
        evidenzia(m_rigaEvidenziata, false);
        m_rigaEvidenziata = cella.row();
        evidenzia(m_rigaEvidenziata, true);
        ui->PAGINA->selectRow(cella.row());
        ui->PAGINA->setFocus();
    });
    connect(g->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &cella) {
                const int riga = cella.row();
                // The grid row becomes an index in m_righe by adding the current page's start.
                // With page starts {0, 10, 20}, row 3 of the second page is m_righe[13]. An index
                // outside m_righe leaves the selection unchanged.
                const int indice = PAGINA_CORRENTE < m_inizi.size() ? m_inizi[PAGINA_CORRENTE] + riga : -1;
                if (riga >= 0 && indice >= 0 && indice < m_righe.size()) {
                    ARTICOLO_SELEZIONATO = m_righe[indice].CODICE;
                    // Example: book 123 shows as "LIBRO_00000123".
                    ui->L_NOME->setText(
                        QStringLiteral("LIBRO_") +
                        QString::number(ARTICOLO_SELEZIONATO).rightJustified(8, QLatin1Char('0')));
                }
            });
    connect(g, &QWidget::customContextMenuRequested, this, [this](const QPoint &punto) {
        QMenu menu(this);
        // Adds one menu entry with its shortcut text; choosing it runs the member through
        // ESEGUI_PROTETTO.
        const auto voce = [&](const QString &testo, QKeySequence tasto,
                              void (TFRM_MAGAZZINO_SCUOLA::*slot)()) {
            QAction *a = menu.addAction(testo);
            a->setShortcut(tasto);
            connect(a, &QAction::triggered, this,
                    [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); });
        };
        voce(QStringLiteral("Nuova scheda"), QKeySequence(Qt::Key_Insert),
             &TFRM_MAGAZZINO_SCUOLA::NUOVO_LIBRO);
        voce(QStringLiteral("Scheda Libro"), QKeySequence(Qt::Key_F3), &TFRM_MAGAZZINO_SCUOLA::SCHEDA_LIBRO);
        voce(QStringLiteral("Deduplica LIBRI"), QKeySequence(Qt::Key_F4),
             &TFRM_MAGAZZINO_SCUOLA::DEDUPLICA_LIBRI);
        voce(QStringLiteral("Movimenti di magazzino"), QKeySequence(Qt::Key_F5),
             &TFRM_MAGAZZINO_SCUOLA::MOVIMENTI);
        voce(QStringLiteral("Situazione prenot./classi"), QKeySequence(Qt::Key_F6),
             &TFRM_MAGAZZINO_SCUOLA::SITUAZIONE);
        voce(QStringLiteral("Associa tipo scuola"), QKeySequence(Qt::Key_F7),
             &TFRM_MAGAZZINO_SCUOLA::ASSOCIA_TIPO);
        // The menu opens at the clicked point, mapped from viewport to screen coordinates.
        menu.exec(ui->PAGINA->viewport()->mapToGlobal(punto));
    });
    // Stays off until a search yields more than one page.
    ui->SB_AVANTI->setEnabled(false);
}

TFRM_MAGAZZINO_SCUOLA::~TFRM_MAGAZZINO_SCUOLA() = default;

bool TFRM_MAGAZZINO_SCUOLA::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == ui->PAGINA->viewport() && evento->type() == QEvent::Resize) {
        // Rows per page follow the visible height: a viewport 10.5 rows high puts 10 in N_RIGHE,
        // and never less than 1. cerca reads this value on its next run.
        ui->N_RIGHE->setText(QString::number(std::max(1, ui->PAGINA->viewport()->height() / ALTEZZA_RIGA)));
        return false;
    }
    // Entering the barcode box clears ISBN, internal code, title and author, so the next search by
    // barcode is not narrowed by them; price and combos are kept.
    if (oggetto == ui->E_CB && evento->type() == QEvent::FocusIn) {
        for (QLineEdit *e : {ui->E_ISBN, ui->E_CODI, ui->E_DESCR, ui->E_AUTORE})
            e->clear();
        return false;
    }
    // Only key presses go further; the viewport's events belong to the grid.
    if (evento->type() != QEvent::KeyPress || oggetto == ui->PAGINA->viewport())
        return QWidget::eventFilter(oggetto, evento);
    const int tasto = static_cast<QKeyEvent *>(evento)->key();
    const bool invio = tasto == Qt::Key_Return || tasto == Qt::Key_Enter;
    // The grid's keys are not filtered, so Escape and Enter keep their table meaning there.
    if (oggetto == ui->PAGINA)
        return QWidget::eventFilter(oggetto, evento);
    if (tasto == Qt::Key_Escape) {
        close();
        return true;
    }
    // Enter in the barcode box first checks the code with VERIFICA_ISBN.
    if (oggetto == ui->E_CB && invio) {
        ESEGUI_PROTETTO([this] { E_CBInvio(); });
        return true;
    }
    // Enter or F9 in any other filtered box, the publisher combo included, starts the search; the
    // category combo is excluded.
    if (oggetto != ui->E_CB && oggetto != ui->SC_CATEGORIA && (invio || tasto == Qt::Key_F9)) {
        ESEGUI_PROTETTO([this] { SB_CERCAClick(); });
        return true;
    }
    return QWidget::eventFilter(oggetto, evento);
}

void TFRM_MAGAZZINO_SCUOLA::keyPressEvent(QKeyEvent *evento)
{
    // The same keys as the grid's context menu. The chosen command runs through ESEGUI_PROTETTO;
    // any other key goes to QWidget.
    std::function<void()> comando;
    switch (evento->key()) {
    case Qt::Key_Insert:
        comando = [this] { NUOVO_LIBRO(); };
        break;
    case Qt::Key_F3:
        comando = [this] { SCHEDA_LIBRO(); };
        break;
    case Qt::Key_F4:
        comando = [this] { DEDUPLICA_LIBRI(); };
        break;
    case Qt::Key_F5:
        comando = [this] { MOVIMENTI(); };
        break;
    case Qt::Key_F6:
        comando = [this] { SITUAZIONE(); };
        break;
    case Qt::Key_F7:
        comando = [this] { ASSOCIA_TIPO(); };
        break;
    default:
        QWidget::keyPressEvent(evento);
        return;
    }
    ESEGUI_PROTETTO(comando);
}

void TFRM_MAGAZZINO_SCUOLA::CARICA_SOTTOCATEGORIE()
{
    // The list is always reset to "(Nessuno)". Subcategories of the chosen category are added only
    // while CBSC is ticked, with their codes stored as text like the other combos.
    ui->SCC_CATEGORIA->clear();
    ui->SCC_CATEGORIA->addItem(kNessuno, QStringLiteral("0"));
    if (!ui->CBSC->isChecked())
        return;
    for (const auto &[codice, descrizione] :
         SOTTOCATEGORIE_CATEGORIA(archivio(), codiceVoce(ui->SC_CATEGORIA)))
        ui->SCC_CATEGORIA->addItem(descrizione, QString::number(codice));
}

void TFRM_MAGAZZINO_SCUOLA::E_CBInvio()
{
    ui->L_MESSAGGIO->hide();
    QString messaggio;
    // An invalid code shows VERIFICA_ISBN's message in L_MESSAGGIO and no search runs; the label
    // is hidden again at the next Enter.
    if (!VERIFICA_ISBN(ui->E_CB->text(), messaggio)) {
        ui->L_MESSAGGIO->setText(messaggio);
        ui->L_MESSAGGIO->show();
        return;
    }
    SB_CERCAClick();
}

void TFRM_MAGAZZINO_SCUOLA::SB_CERCAClick()
{
    cerca(false);
}

void TFRM_MAGAZZINO_SCUOLA::cerca(bool dopoWeb)
{
    // All paging and selection state is reset before the search, so a failed or empty result
    // leaves an empty grid.
    m_pagina->svuota();
    m_rigaEvidenziata = -1;
    PAGINA_CORRENTE = 0;
    m_inizi.clear();
    m_righe.clear();
    // Rows per page come from N_RIGHE as the last resize set it, at least 1.
    RIGHE_PER_PAGINA = std::max(1, CONVERTI_IN_INTERO(ui->N_RIGHE->text().trimmed()));
    CRITERI_CATALOGO c;
    c.CB = ui->E_CB->text().trimmed();
    c.DESCR = ui->E_DESCR->text();
    c.ISBN = ui->E_ISBN->text().trimmed();
    c.CODI = ui->E_CODI->text().trimmed();
    c.AUTORE = ui->E_AUTORE->text();
    c.PREZZO = ui->E_PREZZO->text();
    c.MARCA = codiceVoce(ui->CB_MARCA);
    c.CATEGORIA = codiceVoce(ui->SC_CATEGORIA);
    c.CBSC = ui->CBSC->isChecked();
    c.SUBCATEGORIA = codiceVoce(ui->SCC_CATEGORIA);
    c.vincoloAssocia = IMPOSTAZIONI.VINCOLO_ASSOCIA == QLatin1String("S");
    c.ditta = IMPOSTAZIONI.CODICEDITTA;
    QString messaggio;
    bool trovati = false;
    {
        CursoreAttesa attesa;
        // The wait cursor lasts only while the query runs. A false result shows messaggio and
        // leaves the grid empty.
        trovati = CERCA_LIBRI_CATALOGO(archivio(), c, m_righe, messaggio);
    }
    if (!trovati) {
        NOTIFICA().information(messaggio);
        return;
    }
    if (m_righe.isEmpty()) {
        ui->L_PAGINA->setText(QStringLiteral(" Nessun libro identificato "));
        ui->SB_AVANTI->setEnabled(false);
        // A barcode that matched nothing is offered to IMPORTA_LIBRO_DA_WEB once. If it reports a
        // book, the search runs again with dopoWeb true, so a second miss does not try the import
        // again.
        if (!dopoWeb && !c.CB.isEmpty()) {
            SCH_ARTICOLO articolo;
            articolo.CODBAR_UNITARIO = c.CB;
            articolo.L_ISBN = c.ISBN;
            if (IMPORTA_LIBRO_DA_WEB(articolo))
                cerca(true);
        }
        return;
    }
    // The barcode box is cleared only when title, internal code, ISBN, publisher and category are
    // all unset; author, price and subcategory are not checked.
    if (c.DESCR.isEmpty() && c.CODI.isEmpty() && c.ISBN.isEmpty() && c.MARCA == 0 && c.CATEGORIA == 0)
        ui->E_CB->clear(); // ready for the next scan
    // m_inizi holds the index in m_righe where each page begins, and its size is the page count
    // shown in the label.
    m_inizi = INIZI_PAGINE(int(m_righe.size()), RIGHE_PER_PAGINA);
    aggiornaEtichetta();
    mostraPagina();
    ui->SB_AVANTI->setEnabled(m_inizi.size() > 1);
}

void TFRM_MAGAZZINO_SCUOLA::aggiornaEtichetta()
{
    // Example: the second of three pages reads "Pag. 2/3".
    ui->L_PAGINA->setText(QStringLiteral("Pag. %1/%2").arg(PAGINA_CORRENTE + 1).arg(m_inizi.size()));
}

// Each page is a new set of rows.
void TFRM_MAGAZZINO_SCUOLA::mostraPagina()
{
    m_rigaEvidenziata = -1;
    // value() gives 0 for a page past the end. Example: with 25 rows, 10 per page and a start of
    // 20, a = min(25, 30) = 25, so the last page shows 5 rows.
    const int da = m_inizi.value(PAGINA_CORRENTE);
    const int a = std::min(int(m_righe.size()), da + RIGHE_PER_PAGINA);
    QList<RIGA_PAGINA_CATALOGO> pagina;
    for (int i = da; i < a; ++i)
        pagina.append({m_righe[i], STATO_LIBRO_CATALOGO(archivio(), m_righe[i].CODICE)});
    m_pagina->caricaRighe(pagina);
}

void TFRM_MAGAZZINO_SCUOLA::evidenzia(int riga, bool si)
{
    if (riga < 0 || riga >= m_pagina->rowCount())
        return;
    // The row is copied, flagged and written back with cambia, so the background follows
    // EVIDENZIATA.
    RIGA_PAGINA_CATALOGO r = m_pagina->riga(riga);
    r.EVIDENZIATA = si;
    m_pagina->cambia(riga, r);
}

void TFRM_MAGAZZINO_SCUOLA::SB_INDIETROClick()
{
    if (PAGINA_CORRENTE <= 0)
        return;
    // Going back always leaves a later page, so SB_AVANTI is enabled again.
    ui->SB_AVANTI->setEnabled(true);
    --PAGINA_CORRENTE;
    aggiornaEtichetta();
    mostraPagina();
}

void TFRM_MAGAZZINO_SCUOLA::SB_AVANTIClick()
{
    // On the last page, or with no pages at all, nothing happens.
    if (PAGINA_CORRENTE >= m_inizi.size() - 1)
        return;
    ++PAGINA_CORRENTE;
    aggiornaEtichetta();
    mostraPagina();
    if (PAGINA_CORRENTE == m_inizi.size() - 1)
        ui->SB_AVANTI->setEnabled(false);
}

void TFRM_MAGAZZINO_SCUOLA::SB_PRIMAClick()
{
    if (m_inizi.isEmpty())
        return;
    PAGINA_CORRENTE = 0;
    aggiornaEtichetta();
    mostraPagina();
    ui->SB_AVANTI->setEnabled(m_inizi.size() > 1);
}

void TFRM_MAGAZZINO_SCUOLA::SB_ULTIMAClick()
{
    if (m_inizi.isEmpty())
        return;
    PAGINA_CORRENTE = int(m_inizi.size()) - 1;
    aggiornaEtichetta();
    mostraPagina();
    ui->SB_AVANTI->setEnabled(false);
}

void TFRM_MAGAZZINO_SCUOLA::NUOVO_LIBRO()
{
    int nuovo = 0;
    QString codiceBarre;
    {
        // The card lives in its own scope, so it is gone before the list is searched again.
        // APRI_ARTICOLO(0, 0) opens an empty card; after exec its code and barcode are read, and a
        // code of 0 or less means nothing was saved.
        TFRM_01_SCHEDA scheda(this);
        scheda.APRI_ARTICOLO(0, 0);
        scheda.exec();
        nuovo = scheda.ARTICOLO.CODICE;
        codiceBarre = scheda.ARTICOLO.CODBAR_UNITARIO.trimmed();
    }
    if (nuovo <= 0)
        return; // nothing saved
    // The list shows the new book: the search done again, or the book alone when it does not match.
    const auto presente = [this, nuovo] {
        for (const RIGA_CATALOGO &r : std::as_const(m_righe))
            if (r.CODICE == nuovo)
                return true;
        return false;
    };
    // With results already shown, the same search runs again, with dopoWeb true so that no web
    // import is tried.
    if (!m_inizi.isEmpty())
        cerca(true);
    // When the new book is not among the results, or no search was run, every filter is cleared
    // and the search runs on the book's barcode alone. The combos go to index -1, which codiceVoce
    // reads as 0. Without a barcode there is nothing to search by.
    if (!presente()) {
        if (codiceBarre.isEmpty())
            return;
        for (QLineEdit *box : {ui->E_CB, ui->E_DESCR, ui->E_ISBN, ui->E_CODI, ui->E_AUTORE, ui->E_PREZZO})
            box->clear();
        for (QComboBox *lista : {ui->CB_MARCA, ui->SC_CATEGORIA, ui->SCC_CATEGORIA})
            lista->setCurrentIndex(-1);
        ui->E_CB->setText(codiceBarre);
        cerca(true);
    }
    for (int i = 0; i < m_righe.size(); ++i)
        if (m_righe.at(i).CODICE == nuovo) {
            // Moves to the page holding the new book. With page starts {0, 10, 20} and i 14, it
            // stops at the second page, where the book is grid row 4.
            while (PAGINA_CORRENTE + 1 < m_inizi.size() && m_inizi.at(PAGINA_CORRENTE + 1) <= i)
                ++PAGINA_CORRENTE;
            aggiornaEtichetta();
            mostraPagina();
            ui->SB_AVANTI->setEnabled(PAGINA_CORRENTE < m_inizi.size() - 1);
            ui->PAGINA->setCurrentIndex(m_pagina->index(i - m_inizi.value(PAGINA_CORRENTE), 0));
            break;
        }
}

void TFRM_MAGAZZINO_SCUOLA::SCHEDA_LIBRO()
{
    // Each command needs a book chosen in the grid; 0 means none has been chosen yet.
    if (ARTICOLO_SELEZIONATO == 0)
        return;
    TFRM_01_SCHEDA scheda(this);
    if (scheda.APRI_ARTICOLO(ARTICOLO_SELEZIONATO, 1))
        scheda.exec();
}

void TFRM_MAGAZZINO_SCUOLA::MOVIMENTI()
{
    if (ARTICOLO_SELEZIONATO == 0)
        return;
    TFRM_SITUAZIONEARTICOLO situazione(this);
    situazione.CODICE_ARTICOLO = ARTICOLO_SELEZIONATO;
    situazione.exec();
}

void TFRM_MAGAZZINO_SCUOLA::SITUAZIONE()
{
    if (ARTICOLO_SELEZIONATO == 0)
        return;
    TFRM_SITUAZIONESCUOLA situazione(this);
    situazione.CODICE_ARTICOLO = ARTICOLO_SELEZIONATO;
    situazione.QTA_ARTICOLO = 0;
    situazione.exec();
}

void TFRM_MAGAZZINO_SCUOLA::ASSOCIA_TIPO()
{
    if (ARTICOLO_SELEZIONATO == 0)
        return;
    TFRM_ASSOCIASCATEGORIE tipi(this);
    tipi.CODICE_ARTICOLO = ARTICOLO_SELEZIONATO;
    tipi.exec();
}

void TFRM_MAGAZZINO_SCUOLA::DEDUPLICA_LIBRI()
{
    if (ARTICOLO_SELEZIONATO == 0)
        return;
    // The code to keep starts as "0". Cancelling, or a code of 0 or less, stops before the
    // confirmation.
    QString testo = QStringLiteral("0");
    if (!NOTIFICA().input(QStringLiteral("Deduplica Articoli "),
                          QStringLiteral("Digitare il CODICE di accorpamento"), testo))
        return;
    const int tenere = CONVERTI_IN_INTERO(testo.trimmed());
    if (tenere <= 0)
        return;
    if (!NOTIFICA().confirm(QStringLiteral("Sei sicuro di questa operazione ?")))
        return;
    QString messaggio;
    bool fatto = false;
    {
        CursoreAttesa attesa;
        // DEDUPLICA_LIBRO gets the selected book and the typed code. Only a failure is reported,
        // with its message, and the grid is not searched again.
        fatto = DEDUPLICA_LIBRO(archivio(), ARTICOLO_SELEZIONATO, tenere, messaggio);
    }
    if (!fatto)
        NOTIFICA().information(messaggio);
}
