/*
 * Lets the user export one supplier order to a spreadsheet file in the layout that belongs to that
 * supplier, and then open the file. APRI_ESPORTA_FILE_XLS sets the order and supplier codes before
 * the window is shown. showEvent then fills the order label and supplier panel from them. The
 * export button picks the layout from the supplier's company name, runs the matching exporter
 * through esporta, and passes the resulting path to apriFoglio.
 */
#include "documents/forms/order_spreadsheet_form.h"

#include "core/base/notifier.h"
#include "core/shell/commands.h"
#include "core/shell/info_panels.h"
#include "ui_order_spreadsheet_form.h"

#include <QDesktopServices>
#include <QFileDialog>
#include <QLabel>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QStandardPaths>
#include <QToolButton>
#include <QUrl>

namespace
{

// The spreadsheet program as named, without ".exe", then the desktop's program for the file.
void apriConProgramma(const QString &file)
{
    // Each name is looked up on PATH in turn, and the first one that both exists and starts wins.
    // If none of them does, the file goes to the desktop's default handler.
    for (const QString &nome :
         {QStringLiteral("Excel.exe"), QStringLiteral("Excel"), QStringLiteral("excel")}) {
        const QString programma = QStandardPaths::findExecutable(nome);
        if (!programma.isEmpty() && QProcess::startDetached(programma, {file}))
            return;
    }
    QDesktopServices::openUrl(QUrl::fromLocalFile(file));
}

} // namespace

// A replaceable hook. SpeedButton1Click calls it only when it is set, so an empty function turns
// off opening after export.
std::function<void(const QString &)> TFRM_ESPORTA_FILE_XLS::apriFoglio = apriConProgramma;

TFRM_ESPORTA_FILE_XLS::TFRM_ESPORTA_FILE_XLS(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFRM_ESPORTA_FILE_XLS>())
{
    ui->setupUi(this);
    LB_ORDINE = ui->LB_ORDINE;
    PANNELLO_FORNITORE = ui->PANNELLO_FORNITORE;
    NOME_FILE = ui->NOME_FILE;
    SCEGLI_FILE = ui->SCEGLI_FILE;
    SpeedButton1 = ui->SpeedButton1;
    connect(SpeedButton1, &QPushButton::clicked, this, &TFRM_ESPORTA_FILE_XLS::SpeedButton1Click);
    connect(SCEGLI_FILE, &QToolButton::clicked, this, &TFRM_ESPORTA_FILE_XLS::SCEGLI_FILEClick);
}

TFRM_ESPORTA_FILE_XLS::~TFRM_ESPORTA_FILE_XLS() = default;

// The labels are refreshed on every show because the order and supplier fields are set after
// construction.
void TFRM_ESPORTA_FILE_XLS::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    LB_ORDINE->setText(QStringLiteral("Ordine : ") + QString::number(DOCUMENTO_ORDINE));
    CREA_PANNELLO_ANAGRAFICA(CODICE_FORNITORE_ORDINE, PANNELLO_FORNITORE, FORNITORE_ORDINE);
}

// Any layout other than Ormestina takes the Tarvo exporter. An ErroreFoglio is reported to the
// user and turned into an empty path, which callers treat as a failed export.
QString TFRM_ESPORTA_FILE_XLS::esporta(fogli::Tracciato tracciato, int ordine)
{
    fogli::EsportaFileXls e;
    e.DOCUMENTO_ORDINE = ordine;
    e.CODICE_FORNITORE_ORDINE = CODICE_FORNITORE_ORDINE;
    e.NOME_FILE = NOME_FILE->text();
    try {
        const QString file = tracciato == fogli::Tracciato::Ormestina ? e.ESPORTA_ORDINE_ORMESTINA(ordine)
                                                                      : e.ESPORTA_ORDINE_TARVO(ordine);
        NOTIFICA().information(QStringLiteral("Termine esportazione  [") + file + QLatin1Char(']'));
        return file;
    } catch (const fogli::ErroreFoglio &errore) {
        NOTIFICA().error(errore.messaggio());
        return QString();
    }
}

QString TFRM_ESPORTA_FILE_XLS::ESPORTA_ORDINE_ORMESTINA(int ordine)
{
    return esporta(fogli::Tracciato::Ormestina, ordine);
}

QString TFRM_ESPORTA_FILE_XLS::ESPORTA_ORDINE_TARVO(int ordine)
{
    return esporta(fogli::Tracciato::Tarvo, ordine);
}

void TFRM_ESPORTA_FILE_XLS::SpeedButton1Click()
{
    // When the supplier's company name matches no known layout, the user is warned and nothing is
    // exported.
    const fogli::Tracciato tracciato = fogli::TRACCIATO_FORNITORE(FORNITORE_ORDINE.RAGSOC);
    if (tracciato == fogli::Tracciato::Nessuno) {
        NOTIFICA().warning(QStringLiteral("NON E' STATO POSSIBILE ESPORTATE IL DOCUMENTO ."));
        return;
    }
    const QString file = esporta(tracciato, DOCUMENTO_ORDINE);
    if (!file.isEmpty() && apriFoglio)
        apriFoglio(file);
}

void TFRM_ESPORTA_FILE_XLS::SCEGLI_FILEClick()
{
    const QString file = QFileDialog::getSaveFileName(this, QStringLiteral("Nome file"),
                                                      QStringLiteral("*.*"), QStringLiteral("*.xlsx"));
    // A chosen name is forced to end in .xlsx: "ordine" becomes "ordine.xlsx", while "A.XLSX" is
    // kept as is because the check ignores case. Cancelling the dialog leaves the field unchanged.
    if (!file.isEmpty())
        NOME_FILE->setText(file.endsWith(QLatin1String(".xlsx"), Qt::CaseInsensitive)
                               ? file
                               : file + QStringLiteral(".xlsx"));
}

void APRI_ESPORTA_FILE_XLS(int ordine, int fornitore)
{
    auto *f = new TFRM_ESPORTA_FILE_XLS;
    // Both fields must be set before MOSTRA_FIGLIA shows the window, because showEvent reads them.
    f->DOCUMENTO_ORDINE = ordine;
    f->CODICE_FORNITORE_ORDINE = fornitore;
    MOSTRA_FIGLIA(f);
}
