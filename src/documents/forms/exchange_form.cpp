/*
 * Runs the document exchange window, where each action builds a fresh
 * scambio::EsportazioneDocumenti from the window's fields and then shows what it reports. The
 * window passes the chosen type code (TIPO_DOCUMENTO_ESPORTAZIONE) and the transfer folder in.
 * Exporting every document fills the "Controllo" list from the exporter's CONTROLLO lines. Imports
 * copy back the type they found and show the analysis time and the article cards added.
 * TIPO_DOCUMENTO_ESPORTAZIONE is state shared by the combo's text handler, showEvent and the
 * imports. On single-document actions an ErroreScambio becomes an error message and a false
 * return.
 */
#include "documents/forms/exchange_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/shell/commands.h"
#include "ui_exchange_check.h"
#include "ui_exchange_form.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>

using scambio::EsportazioneDocumenti;

TFRM_CONTROLLO::TFRM_CONTROLLO(QWidget *parent)
    : QDialog(parent, Qt::Tool), ui(std::make_unique<Ui::TFRM_CONTROLLO>())
{
    ui->setupUi(this);
    move(10, 10);
    connect(ui->STAMPA, &QPushButton::clicked, this, &QDialog::close);
}

TFRM_CONTROLLO::~TFRM_CONTROLLO() = default;

QListWidget *TFRM_CONTROLLO::lista() const
{
    return ui->LISTA;
}

namespace
{

// The installation variants of the exchange window, one row each.
enum class VarianteScambio {
    ImportaUnFile, // "Importa": one chosen file imported
};

const installazione::Varianti<VarianteScambio> &variantiScambio()
{
    static const installazione::Varianti<VarianteScambio> tabella{
        {VarianteScambio::ImportaUnFile, {1014}},
    };
    return tabella;
}

} // namespace

TFRM_ESPORTA_001::TFRM_ESPORTA_001(QWidget *parent)
    : QWidget(parent), ui(std::make_unique<Ui::TFRM_ESPORTA_001>())
{
    ui->setupUi(this);
    DIR_TRASFERIMENTO = ui->DIR_TRASFERIMENTO;
    TIPO = ui->TIPO;
    LB_TEMPO = ui->LB_TEMPO;
    LB_ARTICOLI = ui->LB_ARTICOLI;
    abcPicSpeedBtn2 = ui->abcPicSpeedBtn2;
    EsportaTutto1 = ui->EsportaTutto1;
    ImportaTutto1 = ui->ImportaTutto1;
    auto *menu = new QMenuBar(this);
    menu->addMenu(QStringLiteral("&Servizio"))->addActions({EsportaTutto1, ImportaTutto1});
    layout()->setMenuBar(menu);
    abcPicSpeedBtn2->setVisible(variantiScambio().attiva(VarianteScambio::ImportaUnFile));
    // Created once as a child of the window and reused: "Esporta Tutto" clears it, while
    // ESPORTA_DOCUMENTO only appends to it.
    Controllo = new TFRM_CONTROLLO(this);

    connect(EsportaTutto1, &QAction::triggered, this, &TFRM_ESPORTA_001::EsportaTutto1Click);
    connect(ImportaTutto1, &QAction::triggered, this, &TFRM_ESPORTA_001::ImportaTutto1Click);
    connect(abcPicSpeedBtn2, &QPushButton::clicked, this, &TFRM_ESPORTA_001::abcPicSpeedBtn2Click);
    // A type of the table, or any code typed (its leading digits).
    connect(TIPO, &QComboBox::currentTextChanged, this, [this](const QString &testo) {
        static const QRegularExpression codice(QStringLiteral("^\\s*(\\d+)"));
        const auto m = codice.match(testo);
        TIPO_DOCUMENTO_ESPORTAZIONE = m.hasMatch() ? m.captured(1).toInt() : 0;
    });
}

TFRM_ESPORTA_001::~TFRM_ESPORTA_001() = default;

void TFRM_ESPORTA_001::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    // The combo is filled only on the first show, so later shows keep what the user chose or
    // typed.
    if (TIPO->count() > 0)
        return;
    DIR_TRASFERIMENTO->setText(scambio::LEGGI_DIR_TRASFERIMENTO());
    // Saved before filling because adding the first item to the empty combo makes it current, and
    // its text change overwrites TIPO_DOCUMENTO_ESPORTAZIONE with the first code.
    const int scelto = TIPO_DOCUMENTO_ESPORTAZIONE;
    for (const auto &[codice, descrizione] : scambio::TIPI_DOCUMENTO())
        TIPO->addItem(QStringLiteral("%1 - %2").arg(codice).arg(descrizione), codice);
    // A code missing from the table, for example one set by an import, is shown as typed text; 0
    // leaves the edit empty.
    const int i = TIPO->findData(scelto);
    if (i >= 0)
        TIPO->setCurrentIndex(i);
    else
        TIPO->setEditText(scelto > 0 ? QString::number(scelto) : QString());
}

void TFRM_ESPORTA_001::mostraEsito(const EsportazioneDocumenti &e)
{
    // Italian locale with three decimals, so 12.5 is shown as "12,500 ms".
    LB_TEMPO->setText(QLocale(QLocale::Italian).toString(e.TEMPO_ANALISI_MS, 'f', 3) + QStringLiteral(" ms"));
    LB_ARTICOLI->setText(QStringLiteral("N° schede articoli aggiunte : ") +
                         QString::number(e.ARTICOLI_TROVATI));
}

bool TFRM_ESPORTA_001::ESPORTA_DOCUMENTO(int codice)
{
    EsportazioneDocumenti e;
    e.TIPO_DOCUMENTO_ESPORTAZIONE = TIPO_DOCUMENTO_ESPORTAZIONE;
    DOCUMENTO_DA_ESPORTARE = codice;
    // The wait cursor lives inside the try, so it is restored before any error message appears.
    try {
        CursoreAttesa attesa;
        e.ESPORTA_DOCUMENTO(codice);
    } catch (const scambio::ErroreScambio &errore) {
        NOTIFICA().error(errore.messaggio());
        return false;
    }
    // On success the folder field shows the folder the exporter actually used.
    DIR_TRASFERIMENTO->setText(e.DIR_TRASFERIMENTO);
    for (const QString &riga : std::as_const(e.CONTROLLO))
        Controllo->lista()->addItem(riga);
    return true;
}

void TFRM_ESPORTA_001::EsportaTutto1Click()
{
    // The list is emptied and shown before the export starts. Failures are gathered in errori
    // rather than thrown, so the closing message always appears.
    Controllo->lista()->clear();
    Controllo->show();
    EsportazioneDocumenti e;
    e.TIPO_DOCUMENTO_ESPORTAZIONE = TIPO_DOCUMENTO_ESPORTAZIONE;
    e.DIR_TRASFERIMENTO = DIR_TRASFERIMENTO->text();
    QStringList errori;
    {
        CursoreAttesa attesa;
        e.ESPORTA_TUTTO(&errori);
    }
    Controllo->lista()->addItems(e.CONTROLLO);
    if (!errori.isEmpty())
        NOTIFICA().warning(QStringLiteral("Documenti non esportati:\n") + errori.join(QLatin1Char('\n')));
    NOTIFICA().information(QStringLiteral("Termine Esportazione"));
}

void TFRM_ESPORTA_001::ImportaTutto1Click()
{
    EsportazioneDocumenti e;
    e.DIR_TRASFERIMENTO = DIR_TRASFERIMENTO->text();
    EsportazioneDocumenti::EsitoImportazione esito;
    {
        CursoreAttesa attesa;
        // The folder is the only input. The type comes back from the import and becomes the
        // window's type.
        esito = e.IMPORTA_TUTTO();
    }
    TIPO_DOCUMENTO_ESPORTAZIONE = e.TIPO_DOCUMENTO_ESPORTAZIONE;
    mostraEsito(e);
    if (!esito.errori.isEmpty())
        NOTIFICA().warning(QStringLiteral("File non importati (restano nella cartella):\n") +
                           esito.errori.join(QLatin1Char('\n')));
    NOTIFICA().information(QStringLiteral("Termine Importazione"));
}

bool TFRM_ESPORTA_001::IMPORTA_DOCUMENTO(const QString &file)
{
    EsportazioneDocumenti e;
    try {
        CursoreAttesa attesa;
        e.IMPORTA_DOCUMENTO(file);
    } catch (const scambio::ErroreScambio &errore) {
        NOTIFICA().error(errore.messaggio());
        return false;
    }
    TIPO_DOCUMENTO_ESPORTAZIONE = e.TIPO_DOCUMENTO_ESPORTAZIONE;
    mostraEsito(e);
    return true;
}

void TFRM_ESPORTA_001::abcPicSpeedBtn2Click()
{
    const QString file =
        QFileDialog::getOpenFileName(this, QStringLiteral("Open XML File"), DIR_TRASFERIMENTO->text(),
                                     QStringLiteral("XML Files (*.xml *.XML)"));
    // An empty name means the dialog was cancelled, and nothing is imported.
    if (!file.isEmpty())
        IMPORTA_DOCUMENTO(file);
}

void APRI_ESPORTAZIONE_DOCUMENTI()
{
    MOSTRA_FIGLIA(new TFRM_ESPORTA_001);
}
