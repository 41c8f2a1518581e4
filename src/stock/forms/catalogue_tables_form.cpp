/*
 * Lays out the catalogue tables dialog. A list of page titles on the left switches a stacked
 * widget holding four TablePage instances, always built in the order categories, publishers,
 * article subcategories, customer subcategories, so m_pagine[0] to m_pagine[3] are addressed by
 * index. The crea methods add extra widgets under each page and wire them to the catalogue
 * routines, wrapping each database call in ESEGUI_PROTETTO. Row changes on the category and
 * publisher pages refresh the totals, linked subcategories, EAN label and distributors. Switching
 * pages or closing the dialog first asks the current page to LASCIA its row, and a refusal stops
 * the switch or close.
 */
#include "stock/forms/catalogue_tables_form.h"
#include "ui_catalogue_tables_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/data/dataset_closing.h"
#include "core/ui/decimal_fields.h"
#include "core/ui/grid_model.h"
#include "core/ui/protected_command.h"
#include "masterdata/forms/table_page.h"
#include "stock/catalogue_tables.h"
#include "stock/stocktaking.h"

#include <QComboBox>
#include <QEvent>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QShortcut>
#include <QSignalBlocker>
#include <QTableView>

namespace
{

// The installation variants of this window, one row each.
enum class VarianteTabelleCatalogo {
    Traduzioni,
    EanDaLettore,
    CalcoloSconti,
};

const installazione::Varianti<VarianteTabelleCatalogo> &variantiTabelleCatalogo()
{
    // A function-local static, built on the first call and shared by every later call.
    static const installazione::Varianti<VarianteTabelleCatalogo> tabella{
        {VarianteTabelleCatalogo::Traduzioni, {1061}},          // descriptions in other languages
        {VarianteTabelleCatalogo::EanDaLettore, {1041}},        // the EAN field reads a scanner
        {VarianteTabelleCatalogo::CalcoloSconti, {1031, 1053}}, // discounts computed on the sale price
    };
    return tabella;
}

QPushButton *pulsante(QWidget *padre, const char *nome, const char *testo)
{
    auto *b = new QPushButton(QString::fromUtf8(testo), padre);
    b->setObjectName(QLatin1String(nome));
    // Auto-default is turned off so that Enter in the dialog does not press these buttons. Enter
    // is left to the pages, where the category and subcategory pages use it to post the row.
    b->setAutoDefault(false);
    return b;
}

} // namespace

TFRM_TABELLE::TFRM_TABELLE(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_TABELLE>())
{
    ui->setupUi(this);
    CursoreAttesa attesa;
    // Runs before the pages are built and first opened, so articles with no subcategory already
    // read as 0.
    SOTTOCATEGORIE_NULLE_A_NESSUNO();
    for (const DefinizionePagina &d :
         {PAGINA_CATEGORIE(), PAGINA_MARCHE(), PAGINA_SOTTOCATEGORIE(), PAGINA_SOTTOCATEGORIE_CLIENTI()}) {
        auto *p = new TablePage(d, ui->PageControl1);
        ui->PageControl1->addWidget(p);
        ui->BL_PAGINE->addItem(d.titolo);
        m_pagine << p;
    }
    // All four pages must be in m_pagine before these calls, which take them by position.
    creaCategorie(m_pagine[0]);
    creaMarche(m_pagine[1]);
    creaSottocategorie(m_pagine[2]);
    creaSottocategorieClienti(m_pagine[3]);
    // Connected before setCurrentRow(0), so selecting the first row goes through MOSTRA_PAGINA and
    // sets the table label.
    connect(ui->BL_PAGINE, &QListWidget::currentRowChanged, this, &TFRM_TABELLE::MOSTRA_PAGINA);
    // Each page's own MOSTRA_PAGINA runs once before the dialog shows the first one.
    for (TablePage *p : m_pagine)
        p->MOSTRA_PAGINA();
    ui->BL_PAGINE->setCurrentRow(0);
}

TFRM_TABELLE::~TFRM_TABELLE() = default;

TablePage *TFRM_TABELLE::PAGINA(const QString &tabella) const
{
    // A linear search by table name; nullptr when no page matches.
    for (TablePage *p : m_pagine)
        if (p->PAGINA().DEFINIZIONE().tabella == tabella)
            return p;
    return nullptr;
}

int TFRM_TABELLE::codice(TablePage *p) const
{
    PaginaTabella &t = p->PAGINA();
    // -1 means there is no usable code: a blank row, no current row, or a row being inserted that
    // has no saved CODICE yet. Every caller skips its work on a negative result.
    if (p->RIGA_VUOTA() || !t.HA_RIGA() || t.Q_TABELLA.State() == db::DataSetState::Insert)
        return -1;
    return t.Q_TABELLA.FieldByName(QStringLiteral("CODICE")).AsInteger();
}

void TFRM_TABELLE::MOSTRA_PAGINA(int indice)
{
    // An index outside the four pages, such as -1 from a list with no current row, is ignored.
    if (indice < 0 || indice >= m_pagine.size())
        return;
    const int lasciata = ui->PageControl1->currentIndex();
    // If the page being left refuses LASCIA, nothing switches.
    if (lasciata != indice && lasciata >= 0 && lasciata < m_pagine.size() && !m_pagine[lasciata]->LASCIA()) {
        // back to the page whose row is still in edit
        const QSignalBlocker blocco(ui->BL_PAGINE);
        ui->BL_PAGINE->setCurrentRow(lasciata);
        return;
    }
    ui->PageControl1->setCurrentIndex(indice);
    ui->L_TABELLA->setText(m_pagine[indice]->PAGINA().DEFINIZIONE().etichetta);
    // Opening the article subcategory page refreshes its list title and linked list against the
    // current category.
    if (indice == 2)
        categoriaCambiata();
}

// --- categories --------------------------------------------------------------------------------

void TFRM_TABELLE::creaCategorie(TablePage *p)
{
    m_totale = new QLabel(p);
    m_totale->setObjectName(QStringLiteral("L_TOTALE"));
    p->AREA()->addWidget(m_totale);
    // Only one of the two panels is built: the translation fields or the linked subcategory list.
    // categoriaCambiata checks which one exists.
    if (variantiTabelleCatalogo().attiva(VarianteTabelleCatalogo::Traduzioni)) {
        auto *pannello = new QWidget(p);
        auto *campi = new QFormLayout(pannello);
        const char *etichette[] = {"Francese :", "Spagnolo :", "Inglese :"};
        const char *nomi[] = {"E_FR", "E_ES", "E_UK"};
        for (int i = 0; i < 3; ++i) {
            m_traduzioni[i] = new QLineEdit(pannello);
            m_traduzioni[i]->setObjectName(QLatin1String(nomi[i]));
            campi->addRow(QString::fromUtf8(etichette[i]), m_traduzioni[i]);
        }
        auto *salva = pulsante(pannello, "SB_TRADUZIONE", "Salva Traduzione");
        campi->addRow(salva);
        p->AREA()->addWidget(pannello);
        connect(salva, &QPushButton::clicked, this, [this, p] {
            // Saves only for a stored category. The three texts are read when the protected call
            // runs.
            const int c = codice(p);
            if (c >= 0)
                ESEGUI_PROTETTO([this, c] {
                    SALVA_TRADUZIONI_CATEGORIA(c, m_traduzioni[0]->text(), m_traduzioni[1]->text(),
                                               m_traduzioni[2]->text());
                });
        });
    } else {
        m_collegate = new QListWidget(p);
        m_collegate->setObjectName(QStringLiteral("LB_SOTTOCATEGORIE"));
        m_collegate->setMaximumHeight(120);
        p->AREA()->addWidget(m_collegate);
    }
    m_trasforma = new QWidget(p);
    m_trasforma->setObjectName(QStringLiteral("P_TRASFORMA"));
    auto *riga = new QHBoxLayout(m_trasforma);
    riga->addWidget(
        new QLabel(QStringLiteral("Inserisci la sottocategoria per la nuova categoria :"), m_trasforma));
    m_destinazione = new QComboBox(m_trasforma);
    m_destinazione->setObjectName(QStringLiteral("CB_DESTINAZIONE"));
    riga->addWidget(m_destinazione, 1);
    auto *esegui = pulsante(m_trasforma, "SB_ESEGUI", "Esegui");
    auto *esci = pulsante(m_trasforma, "SB_ESCI", "ESCI");
    riga->addWidget(esegui);
    riga->addWidget(esci);
    // Hidden until F6 is pressed; ESCI only hides it again.
    m_trasforma->hide();
    p->AREA()->addWidget(m_trasforma);
    connect(esegui, &QPushButton::clicked, this, &TFRM_TABELLE::ESEGUI_TRASFORMAClick);
    connect(esci, &QPushButton::clicked, m_trasforma, &QWidget::hide);
    auto *f6 = new QShortcut(QKeySequence(Qt::Key_F6), p);
    // F6 acts only while focus is inside the categories page.
    f6->setContext(Qt::WidgetWithChildrenShortcut);
    connect(f6, &QShortcut::activated, this, [this] {
        // The combo is cleared first. If reading the categories fails, the panel still opens with
        // an empty combo, and Esegui then passes destination 0.
        m_destinazione->clear();
        ESEGUI_PROTETTO([this] {
            for (const auto &[c, d] : ELENCO_CATEGORIE())
                m_destinazione->addItem(d, c);
        });
        m_trasforma->show();
    });
    connect(p, &TablePage::rigaCambiata, this, &TFRM_TABELLE::categoriaCambiata);
}

void TFRM_TABELLE::categoriaCambiata()
{
    TablePage *p = m_pagine.value(0);
    if (!p || !m_totale)
        return;
    const int c = codice(p);
    // Index 2 is the article subcategory page. Its list title follows the current category's
    // description, for example "Sotto categ. artic. Narrativa", and falls back to the fixed title
    // when no category is stored.
    const int sotto = m_pagine.size() > 2 ? 2 : -1;
    if (sotto > 0)
        ui->BL_PAGINE->item(2)->setText(
            c >= 0 ? QStringLiteral("Sotto categ. artic. ") +
                         p->PAGINA().Q_TABELLA.FieldByName(QStringLiteral("DESCRIZIONE")).AsString()
                   : QStringLiteral("Sotto Categoria ARTICOLI"));
    QList<SOTTOCATEGORIA_COLLEGATA> collegate;
    TOTALI_CATEGORIA totali;
    // With no stored category, or a failed read, the total stays 0 and both lists end up empty.
    if (c >= 0)
        ESEGUI_PROTETTO([&] {
            totali = CALCOLA_TOTALI_CATEGORIA(c);
            collegate = SOTTOCATEGORIE_COLLEGATE(c);
        });
    m_totale->setText(QStringLiteral("Totale schede prodotto : ") + QString::number(totali.TOT_UNITA));
    // The same links fill the list on the categories page and the one on the subcategory page; a
    // list that was never created is skipped.
    for (QListWidget *lista : {m_collegate, m_collegateSotto}) {
        if (!lista)
            continue;
        lista->clear();
        for (const SOTTOCATEGORIA_COLLEGATA &s : collegate) {
            auto *voce = new QListWidgetItem(QStringLiteral("%1 %2").arg(s.CODICE).arg(s.DESCRIZIONE), lista);
            // The subcategory code is kept in UserRole so that Togli can unlink the selected item.
            voce->setData(Qt::UserRole, s.CODICE);
            voce->setCheckState(s.VISIBILE ? Qt::Checked : Qt::Unchecked);
        }
    }
    // Columns missing from the query show as empty. With no stored category the fields keep their
    // previous text.
    if (variantiTabelleCatalogo().attiva(VarianteTabelleCatalogo::Traduzioni) && c >= 0 && m_traduzioni[0]) {
        db::Query &q = p->PAGINA().Q_TABELLA;
        const char *colonne[] = {"DESCRIZIONE_FR", "DESCRIZIONE_ES", "DESCRIZIONE_UK"};
        for (int i = 0; i < 3; ++i)
            m_traduzioni[i]->setText(q.HasField(QLatin1String(colonne[i]))
                                         ? q.FieldByName(QLatin1String(colonne[i])).AsString()
                                         : QString());
    }
}

void TFRM_TABELLE::ESEGUI_TRASFORMAClick()
{
    TablePage *p = m_pagine[0];
    const int c = codice(p);
    // With no destination chosen, 0 is passed, and TRASFORMA_CATEGORIA refuses it with its
    // warning.
    const int destinazione = m_destinazione->currentIndex() >= 0 ? m_destinazione->currentData().toInt() : 0;
    if (c < 0)
        return;
    // This stays -1 unless the call returns a count. In that case the panel stays open and nothing
    // is reloaded.
    int articoli = -1;
    ESEGUI_PROTETTO([&] { articoli = TRASFORMA_CATEGORIA(c, destinazione); });
    if (articoli < 0)
        return;
    m_trasforma->hide();
    // Reloads the category list, since the source category has been deleted, and then selects the
    // destination's row in the grid.
    p->MOSTRA_PAGINA();
    auto *griglia = p->findChild<QTableView *>(QStringLiteral("DBGrid_TB_CATEGORIA"));
    db::Query &q = p->PAGINA().Q_TABELLA;
    for (int i = 0; griglia && i < q.RecordCount(); ++i)
        if (q.value(i, q.FieldIndex(QStringLiteral("CODICE"))).toInt() == destinazione)
            griglia->setCurrentIndex(griglia->model()->index(i, 0));
    NOTIFICA().information(QStringLiteral("Articoli ricodificati : ") + QString::number(articoli));
}

// --- publishers --------------------------------------------------------------------------------

void TFRM_TABELLE::creaMarche(TablePage *p)
{
    auto *riga = new QHBoxLayout;
    auto *cerca = new QLineEdit(p);
    cerca->setObjectName(QStringLiteral("E_CERCA_MARCA"));
    auto *trova = pulsante(p, "SB_TROVA_MARCA", "Trova la marca");
    auto *data = pulsante(p, "SB_DATA_INVENTARIO", "Imposta data ultimo inventario");
    riga->addWidget(cerca, 1);
    riga->addWidget(trova);
    riga->addWidget(data);
    p->AREA()->addLayout(riga);
    // textEdited fires only on user typing, not on setText, so each keystroke jumps to the first
    // match.
    connect(cerca, &QLineEdit::textEdited, this, &TFRM_TABELLE::TROVA_MARCA);
    connect(trova, &QPushButton::clicked, this, [this, cerca] { TROVA_MARCA(cerca->text()); });
    connect(data, &QPushButton::clicked, this, &TFRM_TABELLE::IMPOSTA_DATA_INVENTARIOClick);
    m_ean = new QLabel(p);
    m_ean->setObjectName(QStringLiteral("L_EAN"));
    p->AREA()->addWidget(m_ean);
    if (variantiTabelleCatalogo().attiva(VarianteTabelleCatalogo::EanDaLettore))
        m_ean->installEventFilter(this);
    if (variantiTabelleCatalogo().attiva(VarianteTabelleCatalogo::CalcoloSconti)) {
        auto *calcola = pulsante(p, "SB_CALCOLA", "Calcola");
        calcola->setToolTip(QStringLiteral("Sconti da applicarsi sul prezzo di vendita"));
        p->AREA()->addWidget(calcola);
        connect(calcola, &QPushButton::clicked, this, &TFRM_TABELLE::CALCOLA_SCONTIClick);
    }
    using D = DISTRIBUTORE_MARCA;
    // The model is owned by the dialog. Its two columns show each row's distributor text and
    // company.
    m_righeDistributori = new griglia::ModelloGriglia<D>(this);
    m_righeDistributori->impostaColonne({
        {QStringLiteral("Distributore"), griglia::Tipo::Testo,
         [](const D &d) { return QVariant(d.DISTRIBUTORE); }},
        {QStringLiteral("Ditta"), griglia::Tipo::Testo, [](const D &d) { return QVariant(d.DITTA); }},
    });
    m_distributori = new QTableView(p);
    m_distributori->setObjectName(QStringLiteral("DBGrid_DISTRIBUTORI"));
    m_distributori->setModel(m_righeDistributori);
    m_distributori->setEditTriggers(QAbstractItemView::NoEditTriggers);
    m_distributori->horizontalHeader()->setStretchLastSection(true);
    m_distributori->setMaximumHeight(110);
    p->AREA()->addWidget(new QLabel(QStringLiteral("Elenco distributori"), p));
    p->AREA()->addWidget(m_distributori);
    connect(p, &TablePage::rigaCambiata, this, &TFRM_TABELLE::marcaCambiata);
}

void TFRM_TABELLE::marcaCambiata()
{
    TablePage *p = m_pagine.value(1);
    if (!p || !m_distributori)
        return;
    const int c = codice(p);
    QList<DISTRIBUTORE_MARCA> distributori;
    QString ean;
    if (c >= 0)
        ESEGUI_PROTETTO([&] {
            distributori = DISTRIBUTORI_MARCA(c);
            ean = EAN_MARCA(c);
        });
    // A publisher that is not stored clears the label and hides the distributor grid.
    m_ean->setText(ean);
    m_righeDistributori->sincronizza(distributori);
    // The grid shows only when the publisher has at least one distributor.
    m_distributori->setVisible(!distributori.isEmpty());
}

void TFRM_TABELLE::L_EANDblClick()
{
    CursoreAttesa attesa;
    ESEGUI_PROTETTO([this] {
        // The callback runs once for each candidate article. repaint() draws the label at once,
        // because the loop does not return to the event loop until it ends.
        ASSEGNA_MARCHE_DA_CODICE_A_BARRE([this](const QString &editore) {
            m_ean->setText(editore);
            m_ean->repaint();
        });
    });
    // Afterwards the label goes back to the current publisher's EAN text and the distributors are
    // reloaded.
    marcaCambiata();
}

bool TFRM_TABELLE::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (oggetto == m_ean && evento->type() == QEvent::MouseButtonDblClick) {
        L_EANDblClick();
        // Returning true consumes the double click so it goes no further.
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TFRM_TABELLE::TROVA_MARCA(const QString &testo)
{
    TablePage *p = m_pagine[1];
    db::Query &q = p->PAGINA().Q_TABELLA;
    auto *griglia = p->findChild<QTableView *>(QStringLiteral("DBGrid_TB_MARCA"));
    // No search runs while a row is being edited, so the current row is not moved away from the
    // edit.
    if (testo.isEmpty() || !griglia || p->PAGINA().IN_MODIFICA() || !q.Active())
        return;
    const int colonna = q.FieldIndex(QStringLiteral("DESCRIZIONE"));
    // A case-insensitive prefix match in query order. "ab" selects the first description starting
    // with "Ab", "AB" or "ab". When nothing matches, the selection stays where it was.
    for (int i = 0; i < q.RecordCount(); ++i)
        if (q.value(i, colonna).toString().startsWith(testo, Qt::CaseInsensitive)) {
            griglia->setCurrentIndex(griglia->model()->index(i, 0));
            return;
        }
}

void TFRM_TABELLE::IMPOSTA_DATA_INVENTARIOClick()
{
    TablePage *p = m_pagine[1];
    const int c = codice(p);
    if (c < 0)
        return;
    // After the date is written, the page reloads and the same publisher is selected again so the
    // new date shows.
    ESEGUI_PROTETTO([c] { AGGIORNA_DATA_INVENTARIO(c); });
    p->MOSTRA_PAGINA();
    auto *griglia = p->findChild<QTableView *>(QStringLiteral("DBGrid_TB_MARCA"));
    db::Query &q = p->PAGINA().Q_TABELLA;
    for (int i = 0; griglia && i < q.RecordCount(); ++i)
        if (q.value(i, q.FieldIndex(QStringLiteral("CODICE"))).toInt() == c)
            griglia->setCurrentIndex(griglia->model()->index(i, 0));
}

void TFRM_TABELLE::CALCOLA_SCONTIClick()
{
    TablePage *p = m_pagine[1];
    const int c = codice(p);
    auto sconto = [p](const char *colonna) {
        // A discount whose editor is missing or is not a line edit reads as 0.
        auto *e = qobject_cast<QLineEdit *>(p->EDITORE(QLatin1String(colonna)));
        return e ? leggiCampo(e, 0.0) : 0.0;
    };
    // a discount that is not a number computes nothing
    ESEGUI_PROTETTO([c, &sconto] {
        const double sc1 = sconto("SC1"), sc2 = sconto("SC2"), sc3 = sconto("SC3");
        // The wait cursor covers only the price calculation, after all three discounts have been
        // read.
        CursoreAttesa attesa;
        CALCOLA_PREZZI_ACQUISTO_MARCA(c, sc1, sc2, sc3);
    });
}

// --- article subcategories -----------------------------------------------------------------------

void TFRM_TABELLE::creaSottocategorie(TablePage *p)
{
    p->AREA()->addWidget(new QLabel(QStringLiteral("Articoli collegati alla CATEGORIA"), p));
    m_collegateSotto = new QListWidget(p);
    m_collegateSotto->setObjectName(QStringLiteral("LB_COLLEGATE"));
    m_collegateSotto->setMaximumHeight(120);
    p->AREA()->addWidget(m_collegateSotto);
    auto *riga = new QHBoxLayout;
    auto *collega = pulsante(p, "SB_COLLEGA", "Collega la Sottocategoria alla categoria");
    auto *togli = pulsante(p, "SB_TOGLI", "Togli dalla sottocategoria");
    riga->addWidget(collega);
    riga->addWidget(togli);
    p->AREA()->addLayout(riga);
    connect(collega, &QPushButton::clicked, this, [this, p] {
        // Links the category that is current on page 0 with the subcategory current on this page;
        // both must be stored rows.
        const int categoria = codice(m_pagine[0]);
        const int sotto = codice(p);
        if (categoria < 0 || sotto < 0)
            return;
        ESEGUI_PROTETTO([categoria, sotto] { COLLEGA_SOTTOCATEGORIA(categoria, sotto); });
        // Refreshes both linked lists so the new link shows at once.
        categoriaCambiata();
    });
    connect(togli, &QPushButton::clicked, this, [this] {
        const int categoria = codice(m_pagine[0]);
        QListWidgetItem *voce = m_collegateSotto->currentItem();
        if (categoria < 0 || !voce)
            return;
        // The code comes from the UserRole that categoriaCambiata set on each item.
        const int sotto = voce->data(Qt::UserRole).toInt();
        ESEGUI_PROTETTO([categoria, sotto] { SCOLLEGA_SOTTOCATEGORIA(categoria, sotto); });
        categoriaCambiata();
    });
}

// --- customer subcategories -----------------------------------------------------------------------

void TFRM_TABELLE::creaSottocategorieClienti(TablePage *p)
{
    auto *campi = new QFormLayout;
    m_tipoCliente = new QComboBox(p);
    m_tipoCliente->setObjectName(QStringLiteral("CB_TIPO_CLIENTI"));
    campi->addRow(QStringLiteral("Categoria clienti :"), m_tipoCliente);
    p->AREA()->addLayout(campi);
    // The combo is filled before currentIndexChanged is connected, so adding items triggers no
    // loads. The explicit call at the end loads the first kind.
    ESEGUI_PROTETTO([this] {
        for (const auto &[c, d] : TIPI_ANAGRAFICA())
            m_tipoCliente->addItem(d, c);
    });
    p->AREA()->addWidget(new QLabel(QStringLiteral("Sottocategorie presenti"), p));
    m_collegateClienti = new QListWidget(p);
    m_collegateClienti->setObjectName(QStringLiteral("LB_SOTTOCATEGORIE_CLIENTI"));
    m_collegateClienti->setMaximumHeight(120);
    p->AREA()->addWidget(m_collegateClienti);
    auto *riga = new QHBoxLayout;
    auto *aggiungi = pulsante(p, "SB_AGGIUNGI_CLIENTI", "Aggiungi");
    auto *togli = pulsante(p, "SB_TOGLI_CLIENTI", "Togli");
    riga->addWidget(aggiungi);
    riga->addWidget(togli);
    p->AREA()->addLayout(riga);
    connect(m_tipoCliente, &QComboBox::currentIndexChanged, this, &TFRM_TABELLE::caricaCollegamentiClienti);
    connect(aggiungi, &QPushButton::clicked, this, [this, p] {
        const int sotto = codice(p);
        // The kind's code letter, stored as item data by the fill above.
        const QString tipo = m_tipoCliente->currentData().toString();
        if (sotto < 0 || tipo.isEmpty())
            return;
        ESEGUI_PROTETTO([tipo, sotto] { COLLEGA_SOTTOCATEGORIA_CLIENTE(tipo, sotto); });
        caricaCollegamentiClienti();
    });
    connect(togli, &QPushButton::clicked, this, [this] {
        QListWidgetItem *voce = m_collegateClienti->currentItem();
        const QString tipo = m_tipoCliente->currentData().toString();
        if (!voce || tipo.isEmpty())
            return;
        const int sotto = voce->data(Qt::UserRole).toInt();
        ESEGUI_PROTETTO([tipo, sotto] { SCOLLEGA_SOTTOCATEGORIA_CLIENTE(tipo, sotto); });
        // Reloads the list for the same kind so the removed link disappears.
        caricaCollegamentiClienti();
    });
    caricaCollegamentiClienti();
}

void TFRM_TABELLE::caricaCollegamentiClienti()
{
    // Cleared first, so an empty kind or a failed read leaves the list empty.
    m_collegateClienti->clear();
    const QString tipo = m_tipoCliente->currentData().toString();
    if (tipo.isEmpty())
        return;
    QList<SOTTOCATEGORIA_CLIENTE> elenco;
    ESEGUI_PROTETTO([&] { elenco = SOTTOCATEGORIE_DEL_TIPO(tipo); });
    for (const SOTTOCATEGORIA_CLIENTE &s : elenco) {
        auto *voce =
            new QListWidgetItem(QStringLiteral("%1 %2").arg(s.CODICE).arg(s.DESCRIZIONE), m_collegateClienti);
        voce->setData(Qt::UserRole, s.CODICE);
    }
}

void TFRM_TABELLE::done(int risultato)
{
    auto *corrente = qobject_cast<TablePage *>(ui->PageControl1->currentWidget());
    // Closing is refused while the shown page will not LASCIA its row. Otherwise
    // CHIUDO_TABELLE_FORM runs before the dialog closes.
    if (corrente && !corrente->LASCIA())
        return;
    CHIUDO_TABELLE_FORM(this);
    QDialog::done(risultato);
}
