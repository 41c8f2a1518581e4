/*
 * Dialog reading a distributor's order from a workbook through CaricamentoOrdini in three steps. A
 * path typed or picked opens the workbook and lists its worksheets; a worksheet chosen by the user
 * enables the preview; the save turns the chosen sheet into ElencoArticoli and accepts. m_aperto
 * holds the open workbook, so leaving the path box again with the same path does nothing.
 * m_sceltaUtente keeps the preview disabled until the user has picked a worksheet.
 */
#include "documents/forms/distributor_import_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "core/ui/protected_command.h"
#include "ui_distributor_import_form.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFrame>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>

using namespace documenti;

TFRM_CARICAMENTO_ORDINI::TFRM_CARICAMENTO_ORDINI(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_CARICAMENTO_ORDINI>()), m_caricamento(archivio())
{
    ui->setupUi(this);
    ui->ELENCO_LIBRI_ESISTENTI->hide();

    connect(ui->SB_SELEZIONA_FILE, &QPushButton::clicked, this,
            &TFRM_CARICAMENTO_ORDINI::SB_SELEZIONA_FILEClick);
    connect(ui->EdtExcel, &QLineEdit::editingFinished, this, &TFRM_CARICAMENTO_ORDINI::EdtExcelExit);
    // Only activated, which fires on the user's own choice and not on setCurrentIndex, marks the
    // choice, so filling the list never enables the preview by itself.
    connect(ui->CmbFogli, &QComboBox::activated, this, [this] {
        m_sceltaUtente = true;
        CmbFogliChange();
    });
    connect(ui->BtnCarica, &QPushButton::clicked, this, &TFRM_CARICAMENTO_ORDINI::BtnCaricaClick);
    connect(ui->SB_SALVA, &QPushButton::clicked, this, &TFRM_CARICAMENTO_ORDINI::SB_SALVAClick);
}

TFRM_CARICAMENTO_ORDINI::~TFRM_CARICAMENTO_ORDINI()
{
    // The path box loses the focus as the window goes: nothing is opened then.
    ui->EdtExcel->disconnect(this);
}

void TFRM_CARICAMENTO_ORDINI::SB_SELEZIONA_FILEClick()
{
    const QString iniziale =
        ui->EdtExcel->text().isEmpty() ? QCoreApplication::applicationDirPath() : ui->EdtExcel->text();
    // A cancelled dialog empties the box; EdtExcelExit then returns at once, and the workbook
    // already open stays loaded.
    ui->EdtExcel->setText(QFileDialog::getOpenFileName(this, QStringLiteral("Scelta file da importare"),
                                                       iniziale,
                                                       QStringLiteral("Excel files (*.xls *.xlsx)")));
    EdtExcelExit();
}

void TFRM_CARICAMENTO_ORDINI::EdtExcelExit()
{
    const QString file = ui->EdtExcel->text().trimmed();
    // Leaving the box with the path already open does nothing, so each focus loss does not reopen
    // the workbook.
    if (file.isEmpty() || file == m_aperto)
        return;
    APRI_CARTELLA_EXCEL(file);
    // The list is enabled even when opening failed and left it empty; the preview still waits for
    // a worksheet to be picked.
    ui->CmbFogli->setEnabled(true);
    ui->BtnCarica->setEnabled(false);
}

bool TFRM_CARICAMENTO_ORDINI::APRI_CARTELLA_EXCEL(const QString &file)
{
    ui->Lista_Imp->clear();
    ui->CmbFogli->clear();
    m_sceltaUtente = false;
    // Cleared before the attempt, so a file that failed to open is tried again on the next exit,
    // even with an unchanged path.
    m_aperto.clear();
    if (!m_caricamento.APRI_CARTELLA_EXCEL(file)) {
        NOTIFICA().information(m_caricamento.messaggio);
        ui->BtnCarica->setEnabled(false);
        return false;
    }
    m_aperto = file;
    ui->CmbFogli->addItems(m_caricamento.fogli());
    ui->CmbFogli->setCurrentIndex(0);
    return true;
}

void TFRM_CARICAMENTO_ORDINI::CmbFogliChange()
{
    // The preview waits for a worksheet chosen in the list.
    ui->BtnCarica->setEnabled(m_sceltaUtente && ui->CmbFogli->currentIndex() >= 0);
}

void TFRM_CARICAMENTO_ORDINI::BtnCaricaClick()
{
    CursoreAttesa attesa;
    ui->ELENCO_LIBRI_ESISTENTI->hide();
    ui->LB_NOMECOLONNA->clear();
    ui->Lista_Imp->clear();
    spreadsheet::Sheet foglio;
    // The preview reads the worksheet named in the list; on failure the grids just emptied stay
    // empty.
    if (!m_caricamento.leggiFoglio(ui->CmbFogli->currentText(), foglio)) {
        NOTIFICA().information(m_caricamento.messaggio);
        return;
    }
    ui->Lista_Imp->setColumnCount(int(foglio.columns.size()));
    ui->Lista_Imp->setHeaderLabels(foglio.columns);
    // The column names also fill LB_NOMECOLONNA, in sheet order.
    ui->LB_NOMECOLONNA->addItems(foglio.columns);
    for (const spreadsheet::Row &r : std::as_const(foglio.rows)) {
        auto *voce = new QTreeWidgetItem(ui->Lista_Imp);
        for (int c = 0; c < foglio.columns.size(); ++c) {
            voce->setText(c, r.value(c));
            // Columns the sheet marks as numeric are right-aligned.
            if (foglio.numeric.value(c))
                voce->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
    }
}

void TFRM_CARICAMENTO_ORDINI::SB_SALVAClick()
{
    ElencoArticoli.clear();
    int righe = 0;
    bool salvato = false;
    {
        CursoreAttesa attesa;
        ESEGUI_PROTETTO(
            [&] { salvato = m_caricamento.salva(ui->CmbFogli->currentText(), ElencoArticoli, righe); });
    }
    if (!salvato) {
        if (!m_caricamento.messaggio.isEmpty())
            NOTIFICA().information(m_caricamento.messaggio);
        // Cleared again on failure, so the caller never receives a partial list.
        ElencoArticoli.clear();
        return;
    }
    QPalette p = ui->Shape1->palette();
    p.setColor(QPalette::Window, righe % 2 ? Qt::white : Qt::red);
    ui->Shape1->setPalette(p);
    // The message shows the row count returned by salva; accepting then leaves ElencoArticoli for
    // the caller to read.
    NOTIFICA().information(QString::number(righe));
    accept();
}
