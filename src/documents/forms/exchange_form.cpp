#include "documents/forms/exchange_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/shell/commands.h"

#include <QComboBox>
#include <QFileDialog>
#include <QFileInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QLocale>
#include <QMenuBar>
#include <QPushButton>
#include <QRegularExpression>
#include <QVBoxLayout>

using scambio::EsportazioneDocumenti;

TFRM_CONTROLLO::TFRM_CONTROLLO(QWidget *parent) : QDialog(parent, Qt::Tool)
{
    setWindowTitle(QStringLiteral("Controllo"));
    setGeometry(10, 10, 400, 600);
    auto *layout = new QVBoxLayout(this);
    m_lista = new QListWidget(this);
    auto *stampa = new QPushButton(QStringLiteral("Stampa"), this);
    layout->addWidget(m_lista);
    layout->addWidget(stampa);
    connect(stampa, &QPushButton::clicked, this, &QDialog::close);
}

TFRM_ESPORTA_001::TFRM_ESPORTA_001(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("TFRM_ESPORTA_001"));
    setWindowTitle(QStringLiteral("Esportazione documenti"));
    auto *layout = new QVBoxLayout(this);
    auto *menu = new QMenuBar(this);
    QMenu *servizio = menu->addMenu(QStringLiteral("&Servizio"));
    EsportaTutto1 = servizio->addAction(QStringLiteral("Esporta Tutto"));
    ImportaTutto1 = servizio->addAction(QStringLiteral("Importa Tutto"));
    layout->setMenuBar(menu);

    auto *campi = new QFormLayout;
    DIR_TRASFERIMENTO = new QLineEdit(this);
    DIR_TRASFERIMENTO->setObjectName(QStringLiteral("DIR_TRASFERIMENTO"));
    campi->addRow(QStringLiteral("Cartella di trasferimento :"), DIR_TRASFERIMENTO);
    TIPO = new QComboBox(this);
    TIPO->setObjectName(QStringLiteral("TIPO"));
    campi->addRow(QStringLiteral("Tipo documento da esportare :"), TIPO);
    layout->addLayout(campi);

    auto *riga = new QHBoxLayout;
    abcPicSpeedBtn2 = new QPushButton(QStringLiteral("Importa"), this);
    abcPicSpeedBtn2->setVisible(installazione::in({1014}));
    riga->addWidget(abcPicSpeedBtn2);
    riga->addStretch();
    layout->addLayout(riga);
    LB_TEMPO = new QLabel(this);
    LB_ARTICOLI = new QLabel(this);
    layout->addWidget(LB_TEMPO);
    layout->addWidget(LB_ARTICOLI);
    layout->addStretch();

    Controllo = new TFRM_CONTROLLO(this);

    connect(EsportaTutto1, &QAction::triggered, this, &TFRM_ESPORTA_001::EsportaTutto1Click);
    connect(ImportaTutto1, &QAction::triggered, this, &TFRM_ESPORTA_001::ImportaTutto1Click);
    connect(abcPicSpeedBtn2, &QPushButton::clicked, this, &TFRM_ESPORTA_001::abcPicSpeedBtn2Click);
    // A type of the table, or any code typed (its leading digits).
    TIPO->setEditable(true);
    connect(TIPO, &QComboBox::currentTextChanged, this, [this](const QString &testo) {
        static const QRegularExpression codice(QStringLiteral("^\\s*(\\d+)"));
        const auto m = codice.match(testo);
        TIPO_DOCUMENTO_ESPORTAZIONE = m.hasMatch() ? m.captured(1).toInt() : 0;
    });
}

void TFRM_ESPORTA_001::showEvent(QShowEvent *event)
{
    QWidget::showEvent(event);
    if (TIPO->count() > 0)
        return;
    DIR_TRASFERIMENTO->setText(scambio::LEGGI_DIR_TRASFERIMENTO());
    const int scelto = TIPO_DOCUMENTO_ESPORTAZIONE;
    for (const auto &[codice, descrizione] : scambio::TIPI_DOCUMENTO())
        TIPO->addItem(QStringLiteral("%1 - %2").arg(codice).arg(descrizione), codice);
    const int i = TIPO->findData(scelto);
    if (i >= 0)
        TIPO->setCurrentIndex(i);
    else
        TIPO->setEditText(scelto > 0 ? QString::number(scelto) : QString());
}

void TFRM_ESPORTA_001::mostraEsito(const EsportazioneDocumenti &e)
{
    LB_TEMPO->setText(QLocale(QLocale::Italian).toString(e.TEMPO_ANALISI_MS, 'f', 3) + QStringLiteral(" ms"));
    LB_ARTICOLI->setText(QStringLiteral("N° schede articoli aggiunte : ") +
                         QString::number(e.ARTICOLI_TROVATI));
}

bool TFRM_ESPORTA_001::ESPORTA_DOCUMENTO(int codice)
{
    EsportazioneDocumenti e;
    e.TIPO_DOCUMENTO_ESPORTAZIONE = TIPO_DOCUMENTO_ESPORTAZIONE;
    DOCUMENTO_DA_ESPORTARE = codice;
    try {
        CursoreAttesa attesa;
        e.ESPORTA_DOCUMENTO(codice);
    } catch (const scambio::ErroreScambio &errore) {
        NOTIFICA().error(errore.messaggio());
        return false;
    }
    DIR_TRASFERIMENTO->setText(e.DIR_TRASFERIMENTO);
    for (const QString &riga : std::as_const(e.CONTROLLO))
        Controllo->lista()->addItem(riga);
    return true;
}

void TFRM_ESPORTA_001::EsportaTutto1Click()
{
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
    if (!file.isEmpty())
        IMPORTA_DOCUMENTO(file);
}

void APRI_ESPORTAZIONE_DOCUMENTI()
{
    MOSTRA_FIGLIA(new TFRM_ESPORTA_001);
}
