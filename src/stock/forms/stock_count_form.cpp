/*
 * The stock count window. A search asks for a sort order, runs CONTA_INVENTARIO with the publisher
 * and supplier chosen in the two combo boxes, and keeps the rows in m_righe, which the grid, the
 * export and the save all read. m_ricerca keeps the criteria of the last completed search for the
 * print-out. Every article code returned by any search collects in m_contati, and closing the
 * window hands that list to AZZERA_CONTEGGIO. Saving does nothing until a search has completed.
 */
#include "stock/forms/stock_count_form.h"
#include "ui_stock_count_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "core/shell/commands.h"
#include "core/ui/grid_model.h"
#include "core/ui/progress_repaint.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "platform/db/database.h"
#include "reservations/engine.h"
#include "stock/forms/stock_print_forms.h"
#include "stock/forms/stocktaking_form.h"

#include <QApplication>
#include <QCloseEvent>
#include <QHeaderView>
#include <QTableView>

TFRM_INVENTARI::TFRM_INVENTARI(QWidget *parent) : QWidget(parent), ui(std::make_unique<Ui::TFRM_INVENTARI>())
{
    ui->setupUi(this);
    // The window is deleted once closed, so closeEvent is the last point at which m_contati can be
    // handed on.
    setAttribute(Qt::WA_DeleteOnClose);
    // The starting stock-taking panel stays hidden until SB_PARTENZA toggles it.
    ui->P_PARTENZA->hide();
    using R = RIGA_CONTEGGIO;
    using griglia::Tipo;
    m_griglia = new griglia::ModelloGriglia<R>(this);
    m_griglia->impostaColonne({
        {QStringLiteral("Codice"), Tipo::Testo, [](const R &r) { return QVariant(CODICE_CONTEGGIO(r)); }},
        {QStringLiteral("Titolo"), Tipo::Testo, [](const R &r) { return QVariant(TITOLO_CONTEGGIO(r)); }},
        {QStringLiteral("Autore"), Tipo::Testo, [](const R &r) { return QVariant(r.LINEA); }},
        {QStringLiteral("Q.tà"), Tipo::Quantita, [](const R &r) { return QVariant(r.QTA_TMP); }, {}, {}, 3},
    });
    ui->DBGrid1->setModel(m_griglia);
    griglia::solaLettura(ui->DBGrid1);
    // Column 1, the title, takes whatever width the other columns leave.
    ui->DBGrid1->horizontalHeader()->setSectionResizeMode(1, QHeaderView::Stretch);

    // Both date pickers and the label start from the date OGGI_PRENOTAZIONI gives, and the save
    // passes the same function's result again.
    const QDate oggi = OGGI_PRENOTAZIONI();
    ui->DT_INVENTARIO->setDate(oggi);
    ui->DT_PARTENZA->setDate(oggi);
    ui->L_OGGI->setText(QStringLiteral("Oggi ") + oggi.toString(QStringLiteral("dd/MM/yyyy")));
    ESEGUI_PROTETTO([this] {
        // The blank first publisher entry carries code 0, the same value scelta() returns when no
        // entry is selected.
        ui->CB_MARCA->addItem(QString(), 0);
        for (const VOCE_INVENTARIO &v : MARCHE_INVENTARIO())
            ui->CB_MARCA->addItem(v.TESTO, v.CODICE);
        for (const VOCE_INVENTARIO &v : FORNITORI_INVENTARIO())
            ui->CB_FORNITORE->addItem(v.TESTO, v.CODICE);
    });
    ui->CB_MARCA->setCurrentIndex(0);
    // If no entry reads exactly "(Nessuno)", findText gives -1, which leaves no supplier selected,
    // so scelta() sends supplier 0.
    ui->CB_FORNITORE->setCurrentIndex(ui->CB_FORNITORE->findText(QStringLiteral("(Nessuno)")));

    connect(ui->SB_CERCA, &QPushButton::clicked, this, &TFRM_INVENTARI::SB_CERCAClick);
    connect(ui->SB_STAMPA, &QPushButton::clicked, this, &TFRM_INVENTARI::SB_STAMPAClick);
    connect(ui->SB_ESPORTA, &QPushButton::clicked, this, &TFRM_INVENTARI::SB_ESPORTAClick);
    connect(ui->SB_SALVA, &QPushButton::clicked, this, &TFRM_INVENTARI::SB_SALVAClick);
    connect(ui->SB_SITUAZIONE, &QPushButton::clicked, this, &TFRM_INVENTARI::SB_SITUAZIONEClick);
    connect(ui->SB_PARTENZA, &QPushButton::clicked, this,
            [this] { ui->P_PARTENZA->setVisible(!ui->P_PARTENZA->isVisible()); });
    connect(ui->SB_VAI, &QPushButton::clicked, this, &TFRM_INVENTARI::SB_VAIClick);
}

TFRM_INVENTARI::~TFRM_INVENTARI() = default;

RICERCA_INVENTARIO TFRM_INVENTARI::scelta() const
{
    RICERCA_INVENTARIO r;
    // An index of -1 (nothing selected) gives 0. TUTTO is set only when the supplier text is
    // exactly "(Tutto)", whatever code that entry carries.
    r.MARCA = ui->CB_MARCA->currentIndex() >= 0 ? ui->CB_MARCA->currentData().toInt() : 0;
    r.FORNITORE = ui->CB_FORNITORE->currentIndex() >= 0 ? ui->CB_FORNITORE->currentData().toInt() : 0;
    r.TUTTO = ui->CB_FORNITORE->currentText() == QLatin1String("(Tutto)");
    return r;
}

void TFRM_INVENTARI::SB_CERCAClick()
{
    // An input box that is cancelled answers its default.
    QString risposta = QStringLiteral("2");
    NOTIFICA().input(QStringLiteral("Tipo di Ordinamento"),
                     QStringLiteral("[1] : Cod. Interno [2] : Cod. ISBN[3] : Titolo"), risposta);
    bool ok = false;
    // The answer is trimmed, so " 3 " reads as 3, while "abc" shows the error and stops. Any
    // integer passes, including values other than 1, 2 or 3.
    const int ordinamento = risposta.trimmed().toInt(&ok);
    if (!ok) {
        NOTIFICA().error(QStringLiteral("'") + risposta + QStringLiteral("' non è un valore intero valido"));
        return;
    }
    RICERCA_INVENTARIO r = scelta();
    r.ORDINAMENTO = ordinamento;
    // The criteria are captured by value. Window state changes only when CONTA_INVENTARIO reports
    // success, so a failed count keeps the previous rows and criteria. m_contati only grows, and
    // codes already held are skipped.
    ESEGUI_PROTETTO([this, r] {
        CursoreAttesa attesa;
        QList<RIGA_CONTEGGIO> righe;
        RidisegnoAvanzamento ridisegna;
        const bool fatto = CONTA_INVENTARIO(archivio(), r, righe,
                                            [this, &ridisegna](int fatti, int totale, const QString &testo) {
                                                ui->L_AVANZAMENTO->setText(testo);
                                                // The repaint helper gets true only on the last
                                                // step, when fatti equals totale.
                                                ridisegna(fatti == totale);
                                            });
        if (!fatto)
            return;
        m_ricerca = r;
        m_righe = righe;
        m_cercato = true;
        for (const RIGA_CONTEGGIO &x : m_righe)
            if (!m_contati.contains(x.CODICE))
                m_contati << x.CODICE;
    });
    // This runs even after a failed count, and then simply reloads the previous rows.
    mostraRighe();
}

void TFRM_INVENTARI::mostraRighe()
{
    m_griglia->caricaRighe(m_righe);
}

void TFRM_INVENTARI::SB_STAMPAClick()
{
    TFRM_STAMPA_INVENTARIO_01 stampa;
    // The sort order and criteria come from the last search, but the supplier comes from the
    // combo's current selection, which may have changed since that search.
    stampa.ORDINAMENTO_INVENTARIO = TESTO_ORDINAMENTO(m_ricerca.ORDINAMENTO);
    stampa.FORNITORE_INVENTARIO = scelta().FORNITORE;
    stampa.SQL_INVENTARIO = m_ricerca;
    ESEGUI_PROTETTO([&stampa] { stampa.Preview(); });
}

void TFRM_INVENTARI::SB_ESPORTAClick()
{
    // An empty path is how ESPORTA_CONTEGGIO reports that the file could not be written.
    const QString file = ESPORTA_CONTEGGIO(m_righe);
    if (file.isEmpty())
        NOTIFICA().error(QStringLiteral("Impossibile scrivere il file tempo.txt"));
    else
        NOTIFICA().information(QStringLiteral("Fine esportazione"));
}

void TFRM_INVENTARI::SB_SALVAClick()
{
    if (!m_cercato)
        return;
    // The stock-taking date is passed as yyyyMMdd text.
    const QString data = ui->DT_INVENTARIO->date().toString(QStringLiteral("yyyyMMdd"));
    ESEGUI_PROTETTO([this, data] {
        CursoreAttesa attesa;
        SALVA_INVENTARIO(archivio(), m_righe, data, OGGI_PRENOTAZIONI());
    });
}

void TFRM_INVENTARI::SB_SITUAZIONEClick()
{
    // Each click opens a new situation window.
    MOSTRA_FIGLIA(new TFRM_INVENTARIO_01);
}

void TFRM_INVENTARI::SB_VAIClick()
{
    int inseriti = 0;
    const QDate data = ui->DT_PARTENZA->date();
    // The count of inserted articles is reported only when ESEGUI_PROTETTO returns true, and
    // otherwise stays 0.
    if (ESEGUI_PROTETTO([&inseriti, data] {
            CursoreAttesa attesa;
            inseriti = INVENTARIO_DI_PARTENZA(archivio(), data);
        }))
        NOTIFICA().information(QStringLiteral("Articoli non presenti ") + QString::number(inseriti));
}

void TFRM_INVENTARI::closeEvent(QCloseEvent *evento)
{
    ESEGUI_PROTETTO([this] { AZZERA_CONTEGGIO(archivio(), m_contati); });
    // The list is emptied whether or not AZZERA_CONTEGGIO succeeded.
    m_contati.clear();
    QWidget::closeEvent(evento);
}
