/*
 * Lists the document lines that moved an article, or an account's sale and load lines, between two
 * dates. The lines are split over six pages: sold, loaded, returns, detail, others and ordered.
 * BT_RICALCOLAClick rebuilds the header panel, fills m_pagine through the PAGINA_* loaders and
 * hands each page to mostraPagina. mostraPagina loads the grid model, writes the totals label and
 * hides a page's tab when the page is empty. Recalculation runs on every non-spontaneous show.
 * Double-click or F11 reloads the sale or load page for the selected row's account. The journal
 * button and the print buttons pass the current article, dates and page condition on to a sibling
 * program or to the other-documents print-out.
 */
#include "masterdata/forms/article_situation.h"
#include "ui_article_situation.h"

#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/loaders_accounts.h"
#include "core/services/siblings.h"
#include "core/shell/info_panels.h"
#include "core/ui/grid_model.h"
#include "core/ui/read_only_grid.h"
#include "masterdata/forms/other_documents_print.h"
#include "platform/dates/dates.h"

#include <QHeaderView>
#include <QKeyEvent>
#include <QShowEvent>
#include <QTableView>

namespace
{

// The order of this list matters. kGiornale holds indexes into it, and BT_GIORNALEClick uses [0]
// and [4] directly.
const QStringList programmiGiornale = {
    QStringLiteral("ZUP_STAMPA_SITUAZIONE_01.exe"), QStringLiteral("ZUP_STAMPA_SITUAZIONE_01_1006.exe"),
    QStringLiteral("ZUP_STAMPA_SITUAZIONE_01_71.exe"), QStringLiteral("ZUP_STAMPA_SITUAZIONE_01_TG.exe"),
    QStringLiteral("ZUP_STAMPA_SITUAZIONE_02_14.exe")};

// The journal program of the installation (an index of programmiGiornale), or the user's choice.
const int kGiornaleAScelta = -1;
// The values are indexes into programmiGiornale (for example 1 selects the _1006 program) or
// kGiornaleAScelta. BT_GIORNALEClick reads the value for this installation with valore().
const installazione::Tabella<int> kGiornale{
    {{{1006}, 1}, {{1061, 1068, 1076, 1084}, 3}, {{1071, 1088, 1095}, 2}, {{1014}, kGiornaleAScelta}}, 0};

// The setting text is converted by DateCharToAnsi and parsed as yyyyMMdd. A text that does not
// convert to a valid date falls back to today.
QDate dataImpostazione(const QString &testo)
{
    QString ansi;
    DateCharToAnsi(ansi, testo);
    const QDate d = QDate::fromString(ansi, QStringLiteral("yyyyMMdd"));
    return d.isValid() ? d : QDate::currentDate();
}

QString quantita(double v, int decimali)
{
    QString t;
    FORMATTA_IMPORTO(decimali, v, t);
    // An empty formatted value is shown as "0".
    return t.isEmpty() ? QStringLiteral("0") : t;
}

} // namespace

TFRM_SITUAZIONEARTICOLO::TFRM_SITUAZIONEARTICOLO(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_SITUAZIONEARTICOLO>())
{
    ui->setupUi(this);
    ui->DT_DAL->setDate(dataImpostazione(IMPOSTAZIONI.MAGAZZINO_DAL));
    ui->DT_AL->setDate(dataImpostazione(IMPOSTAZIONI.MAGAZZINO_AL));
    ui->PANNELLO_TESTA->setMinimumHeight(60);

    // Each page gets its own model, owned by the dialog, with the article-mode columns.
    // impostaColonne may later switch the sale and load pages to account mode.
    for (int i = 0; i < NumeroPagine; ++i) {
        QTableView *g = griglia(i);
        m_modelli[i] = new griglia::ModelloGriglia<RIGA_SITUAZIONE>(this);
        impostaColonne(i, false);
        g->setModel(m_modelli[i]);
        griglia::solaLettura(g, {.ultimaEstesa = true});
    }

    // Picks the first sibling program found, in list order, and uses it only to decide whether the
    // button is visible. The program actually run is chosen in BT_GIORNALEClick from kGiornale. If
    // that program is not found, the click does nothing.
    for (const QString &p : programmiGiornale)
        if (m_programmaGiornale.isEmpty() && !PROGRAMMA_FRATELLO(p).isEmpty())
            m_programmaGiornale = p;
    ui->BT_GIORNALE->setVisible(!m_programmaGiornale.isEmpty());

    connect(ui->BT_RICALCOLA, &QPushButton::clicked, this, &TFRM_SITUAZIONEARTICOLO::BT_RICALCOLAClick);
    connect(ui->BT_USCITA, &QPushButton::clicked, this, &QDialog::accept);
    connect(ui->BT_GIORNALE, &QPushButton::clicked, this, &TFRM_SITUAZIONEARTICOLO::BT_GIORNALEClick);
    connect(ui->BT_DOC_CLIENTE, &QPushButton::clicked, this, &TFRM_SITUAZIONEARTICOLO::BT_DOC_CLIENTEClick);
    connect(ui->BT_DOC_FORNITORE, &QPushButton::clicked, this,
            &TFRM_SITUAZIONEARTICOLO::BT_DOC_FORNITOREClick);
    // Double-clicking a row in the sale or load grid does the same as the matching document
    // button.
    connect(ui->GRID_VENDUTO, &QTableView::doubleClicked, this,
            &TFRM_SITUAZIONEARTICOLO::BT_DOC_CLIENTEClick);
    connect(ui->GRID_CARICATO, &QTableView::doubleClicked, this,
            &TFRM_SITUAZIONEARTICOLO::BT_DOC_FORNITOREClick);
    connect(ui->BT_STAMPA_VENDUTO, &QPushButton::clicked, this, [this] { STAMPA_PAGINA(Venduto); });
    connect(ui->BT_STAMPA_CARICATO, &QPushButton::clicked, this, [this] { STAMPA_PAGINA(Caricato); });
    connect(ui->BT_STAMPA_ALTRI, &QPushButton::clicked, this, [this] { STAMPA_PAGINA(Altri); });
    connect(ui->BT_STAMPA_ORDINATI, &QPushButton::clicked, this, [this] { STAMPA_PAGINA(Ordinati); });
    // The paid checkbox follows the current row's PAGATO flag in m_pagine. The bounds check covers
    // row -1 and rows past the end of the page.
    connect(ui->GRID_VENDUTO->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &cella) {
                const int riga = cella.row();
                ui->CK_PAGATO_VENDUTO->setChecked(riga >= 0 && riga < m_pagine[Venduto].righe.size() &&
                                                  m_pagine[Venduto].righe[riga].PAGATO);
            });
    connect(ui->GRID_CARICATO->selectionModel(), &QItemSelectionModel::currentChanged, this,
            [this](const QModelIndex &cella) {
                const int riga = cella.row();
                ui->CK_PAGATO_CARICATO->setChecked(riga >= 0 && riga < m_pagine[Caricato].righe.size() &&
                                                   m_pagine[Caricato].righe[riga].PAGATO);
            });
    // Only the sale grid is filtered, for F11.
    ui->GRID_VENDUTO->installEventFilter(this);
}

TFRM_SITUAZIONEARTICOLO::~TFRM_SITUAZIONEARTICOLO() = default;

QTableView *TFRM_SITUAZIONEARTICOLO::griglia(int i) const
{
    // The array order must match the Pagina enum. The index is not checked and must be in
    // 0..NumeroPagine-1.
    QTableView *g[] = {ui->GRID_VENDUTO,   ui->GRID_CARICATO, ui->GRID_RESE,
                       ui->GRID_DETTAGLIO, ui->GRID_ALTRI,    ui->GRID_ORDINATI};
    return g[i];
}

QWidget *TFRM_SITUAZIONEARTICOLO::scheda(int i) const
{
    QWidget *s[] = {ui->TS_VENDUTO,   ui->TS_CARICATO, ui->TS_RESE,
                    ui->TS_DETTAGLIO, ui->TS_ALTRI,    ui->TS_ORDINATI};
    return s[i];
}

void TFRM_SITUAZIONEARTICOLO::impostaColonne(int i, bool conto)
{
    using R = RIGA_SITUAZIONE;
    using griglia::Tipo;
    using C = griglia::Colonna<R>;
    // Builds a text column that reads the given QString member of each row.
    const auto testo = [](const QString &titolo, QString R::*campo) {
        return C{titolo, Tipo::Testo, [campo](const R &r) { return QVariant(r.*campo); }};
    };
    // A quantity column carries QTA as a number. Its second function gives the text from quantita
    // with 0 decimals.
    const auto qta = [](const QString &titolo) {
        return C{titolo, Tipo::Quantita, [](const R &r) { return QVariant(r.QTA); },
                 [](const R &r) { return quantita(r.QTA, 0); }};
    };
    QList<C> colonne;
    switch (i) {
    case Venduto:
    case Caricato: {
        // The discount headers differ by one space: "Sc.1%" on the sale page and "Sc.1 %" on the
        // load page.
        const QString sconto = i == Venduto ? QStringLiteral("Sc.%1%") : QStringLiteral("Sc.%1 %");
        // In account mode the second header reads "Articolo", but it still shows the Acquirente
        // field.
        colonne = {testo(QStringLiteral("Documento"), &R::Documento),
                   testo(conto ? QStringLiteral("Articolo")
                               : (i == Venduto ? QStringLiteral("Acquirente") : QStringLiteral("Fornitore")),
                         &R::Acquirente),
                   qta(QStringLiteral("Q.tà")),
                   testo(QStringLiteral("Prezzo Unit."), &R::PrezzoUnitario),
                   testo(sconto.arg(1), &R::SC1),
                   testo(sconto.arg(2), &R::SC2),
                   testo(sconto.arg(3), &R::SC3),
                   testo(QStringLiteral("Prezzo netto Sc."), &R::PrezzoNetto),
                   testo(QStringLiteral("Tot. Imponibile"), &R::TotImponibile),
                   {QStringLiteral("Pagato"), Tipo::Testo, [](const R &r) {
                        // A paid line shows "Sì"; any other line shows an empty cell.
                        return r.PAGATO ? QVariant(QStringLiteral("Sì")) : QVariant(QString());
                    }}};
        break;
    }
    case Rese:
    case Altri:
        // Returns and others share one layout. Only the second column's header differs.
        colonne = {
            testo(QStringLiteral("Documento"), &R::Documento),
            testo(i == Rese ? QStringLiteral("Fornitore") : QStringLiteral("Acquirente"), &R::Acquirente),
            qta(QStringLiteral("Quantità")), testo(QStringLiteral("Tot. Imp."), &R::TotImponibile)};
        break;
    case Dettaglio:
        colonne = {testo(QStringLiteral("Data vendita"), &R::DataConsegna),
                   qta(QStringLiteral("Q.tà venduta")), testo(QStringLiteral("Importo"), &R::TotImponibile)};
        break;
    case Ordinati:
        colonne = {testo(QStringLiteral("Documento"), &R::Documento),
                   testo(QStringLiteral("Acquirente"), &R::Acquirente),
                   testo(QStringLiteral("Data consegna"), &R::DataConsegna), qta(QStringLiteral("Quantità"))};
        break;
    }
    m_modelli[i]->impostaColonne(colonne);
}

void TFRM_SITUAZIONEARTICOLO::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Only shows requested by the program recalculate. Spontaneous shows from the window system,
    // such as restoring a minimised window, keep the pages as they are.
    if (!evento->spontaneous())
        BT_RICALCOLAClick();
}

void TFRM_SITUAZIONEARTICOLO::mostraPagina(int i)
{
    const PAGINA_SITUAZIONE &p = m_pagine[i];
    m_modelli[i]->caricaRighe(p.righe);
    QLabel *totali[] = {ui->L_TOT_VENDUTO,   ui->L_TOT_CARICATO, ui->L_TOT_RESE,
                        ui->L_TOT_DETTAGLIO, ui->L_TOT_ALTRI,    ui->L_TOT_ORDINATI};
    QString importo;
    // The amount uses the CIFRE_DECIMALI setting. Quantities use fixed decimals: 0 on most pages,
    // 2 on the load page (whose packages use 1), and the "#.##" mask on the detail page.
    FORMATTA_IMPORTO(IMPOSTAZIONI.CIFRE_DECIMALI, p.totaleImporto, importo);
    QString testo;
    if (i == Venduto)
        testo = QStringLiteral("TOTALI :  ") + quantita(p.totaleQta, 0) + QStringLiteral("   ") + importo;
    else if (i == Caricato)
        testo = QStringLiteral("TOTALI :  ") + quantita(p.totaleQta, 2) + QStringLiteral("   ") + importo +
                QStringLiteral("   Tot. Colli : ") + quantita(p.totaleColli, 1);
    else if (i == Dettaglio)
        testo = QStringLiteral("Quantità totale venduta : ") +
                formattaConMaschera(QStringLiteral("#.##"), p.totaleQta) +
                QStringLiteral("   Importo totale : ") + importo + QStringLiteral(" €");
    else
        testo = QStringLiteral("TOTALI :  ") + quantita(p.totaleQta, 0) + QStringLiteral("   ") + importo;
    totali[i]->setText(testo);
    const int indice = ui->PAGINE->indexOf(scheda(i));
    // An empty page hides its tab.
    ui->PAGINE->setTabVisible(indice, !p.vuota());
}

void TFRM_SITUAZIONEARTICOLO::BT_RICALCOLAClick()
{
    const QDate dal = ui->DT_DAL->date();
    const QDate al = ui->DT_AL->date();
    // A negative article code is treated as 0, meaning no article.
    const int articolo = CODICE_ARTICOLO > 0 ? CODICE_ARTICOLO : 0;
    // The header labels from the previous run are removed first, so that repeated recalculation
    // does not pile up panels.
    ELIMINA_ETICHETTE_PANNELLO(QStringLiteral("ETICHETTA"), ui->PANNELLO_TESTA);
    ELIMINA_ETICHETTE_PANNELLO(QStringLiteral("VALORE"), ui->PANNELLO_TESTA);
    // An article takes precedence. The account code is used only when there is no article.
    const int anagrafica = articolo > 0 ? 0 : CODICE_ANAGRAFICA;
    if (articolo > 0) {
        SCH_ARTICOLO a;
        CREA_PANNELLO_ARTICOLO(articolo, ui->PANNELLO_TESTA, a);
        ui->PANNELLO_TESTA->show();
        setWindowTitle(a.DESCRIZIONE);
    } else if (anagrafica > 0) {
        SCH_ANAGRAFICA a;
        CREA_PANNELLO_ANAGRAFICA(anagrafica, ui->PANNELLO_TESTA, a);
        QString nome;
        COMPONI_NOMINATIVO(a, nome);
        setWindowTitle(nome);
        // In account mode the sale and load pages switch to account columns. Nothing in this
        // dialog switches them back.
        impostaColonne(Venduto, true);
        impostaColonne(Caricato, true);
    }
    // The pages load in this order. If a loader throws, the pages before it already hold new data
    // and the rest keep their previous contents. All pages are still displayed below.
    try {
        // The others page is filled only on installations where INSTALLAZIONE_ALTRI_SCARICHI
        // holds. Otherwise it is empty, so its tab is hidden.
        m_pagine[Altri] = INSTALLAZIONE_ALTRI_SCARICHI(IMPOSTAZIONI.ZUPCOD)
                              ? PAGINA_ALTRI_SCARICHI(articolo, dal, al)
                              : PAGINA_SITUAZIONE();
        m_pagine[Venduto] = PAGINA_VENDUTO(articolo, anagrafica, dal, al);
        m_pagine[Caricato] = PAGINA_CARICATO(articolo, anagrafica, dal, al);
        m_pagine[Rese] = PAGINA_RESE_FORNITORE(articolo, dal, al);
        m_pagine[Dettaglio] = PAGINA_DETTAGLIO(articolo, dal, al);
        m_pagine[Ordinati] = PAGINA_ORDINATI(articolo);
    } catch (const std::exception &e) {
        NOTIFICA().error(QString::fromUtf8(e.what()));
    }
    bool qualcuna = false;
    for (int i = 0; i < NumeroPagine; ++i) {
        mostraPagina(i);
        qualcuna = qualcuna || !m_pagine[i].vuota();
    }
    // When every page is empty, the tabs give way to PANNELLO_NESSUNO.
    ui->PAGINE->setVisible(qualcuna);
    ui->PANNELLO_NESSUNO->setVisible(!qualcuna);
}

void TFRM_SITUAZIONEARTICOLO::BT_DOC_CLIENTEClick()
{
    const int riga = ui->GRID_VENDUTO->currentIndex().row();
    if (riga < 0 || riga >= m_pagine[Venduto].righe.size())
        return;
    // A copy is taken because m_pagine[Venduto] is reassigned two lines below. A reference into it
    // would then point at replaced data.
    const RIGA_SITUAZIONE x = m_pagine[Venduto].righe[riga];
    // CODICE_ARTICOLO becomes the row's article, so later recalculation, journal and print calls
    // use that article.
    CODICE_ARTICOLO = x.COD_ARTICOLO;
    m_pagine[Venduto] = PAGINA_VENDUTO(CODICE_ARTICOLO, x.CODANA, ui->DT_DAL->date(), ui->DT_AL->date());
    mostraPagina(Venduto);
}

void TFRM_SITUAZIONEARTICOLO::BT_DOC_FORNITOREClick()
{
    const int riga = ui->GRID_CARICATO->currentIndex().row();
    if (riga < 0 || riga >= m_pagine[Caricato].righe.size())
        return;
    // The account code is read into a local before the page it comes from is replaced. The article
    // stays CODICE_ARTICOLO, unlike on the sale page.
    const int conto = m_pagine[Caricato].righe[riga].CODANA;
    m_pagine[Caricato] = PAGINA_CARICATO(CODICE_ARTICOLO, conto, ui->DT_DAL->date(), ui->DT_AL->date());
    mostraPagina(Caricato);
}

void TFRM_SITUAZIONEARTICOLO::BT_GIORNALEClick()
{
    QString nome;
    const int giornale = kGiornale.valore();
    // With the user's choice, 1 runs programmiGiornale[4] and 2 runs programmiGiornale[0]. Any
    // other number gives an empty name, so nothing runs. A non-number is warned about.
    if (giornale == kGiornaleAScelta) {
        QString scelta = QStringLiteral("1");
        if (!NOTIFICA().input(
                QStringLiteral("Tipo di Documento da importare"),
                QStringLiteral("[1] : Elenco movimenti per scuola/Cliente [2] : Giornale di magazzino"),
                scelta))
            return;
        bool ok = false;
        const int n = scelta.trimmed().toInt(&ok);
        if (!ok) {
            NOTIFICA().warning(QStringLiteral("'") + scelta + QStringLiteral("' non è un numero valido"));
            return;
        }
        nome = n == 1 ? programmiGiornale[4] : (n == 2 ? programmiGiornale[0] : QString());
    } else {
        nome = programmiGiornale[giornale];
    }
    const QString programma = nome.isEmpty() ? QString() : PROGRAMMA_FRATELLO(nome);
    if (programma.isEmpty())
        return;
    // The program receives the main database, the article code and both dates as yyyyMMdd.
    ExecANDWait(programma, {IMPOSTAZIONI.DB_Principale, QString::number(CODICE_ARTICOLO),
                            ui->DT_DAL->date().toString(QStringLiteral("yyyyMMdd")),
                            ui->DT_AL->date().toString(QStringLiteral("yyyyMMdd"))});
}

void TFRM_SITUAZIONEARTICOLO::STAMPA_PAGINA(int pagina)
{
    TFRM_STAMPA_ALTRIDOC stampa;
    stampa.CODICE_ARTICOLO = CODICE_ARTICOLO;
    stampa.TITOLO = TITOLO_STAMPA_SITUAZIONE(ui->DT_DAL->date(), ui->DT_AL->date(),
                                             ui->PAGINE->tabText(ui->PAGINE->indexOf(scheda(pagina))));
    // The page's condition is passed with a leading space.
    stampa.CONDIZIONE = QLatin1Char(' ') + m_pagine[pagina].condizione;
    // When a PDF file has been set, the print-out is written there instead of being previewed.
    if (!m_filePdf.isEmpty())
        stampa.ExportPdf(m_filePdf);
    else
        stampa.Preview();
}

bool TFRM_SITUAZIONEARTICOLO::eventFilter(QObject *oggetto, QEvent *evento)
{
    // F11 on the sale grid does the same as its double-click and is consumed.
    if (oggetto == ui->GRID_VENDUTO && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(evento)->key() == Qt::Key_F11) {
        BT_DOC_CLIENTEClick();
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}
