#include "documents/forms/distributor_import_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "core/ui/protected_command.h"

#include <QComboBox>
#include <QCoreApplication>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTreeWidget>
#include <QVBoxLayout>

using namespace documenti;

TFRM_CARICAMENTO_ORDINI::TFRM_CARICAMENTO_ORDINI(QWidget *parent) : QDialog(parent), m_caricamento(archivio())
{
    setObjectName(QStringLiteral("TFRM_CARICAMENTO_ORDINI"));
    setWindowTitle(QStringLiteral("Caricamento documenti"));
    auto *v = new QVBoxLayout(this);
    auto *g = new QGridLayout;
    m_file = new QLineEdit(this);
    m_file->setObjectName(QStringLiteral("EdtExcel"));
    auto *scegli = new QPushButton(QStringLiteral("..."), this);
    scegli->setObjectName(QStringLiteral("SB_SELEZIONA_FILE"));
    g->addWidget(new QLabel(QStringLiteral("File :"), this), 0, 0);
    g->addWidget(m_file, 0, 1);
    g->addWidget(scegli, 0, 2);
    g->addWidget(new QLabel(QStringLiteral("<- passo 1"), this), 0, 3);
    m_fogli = new QComboBox(this);
    m_fogli->setObjectName(QStringLiteral("CmbFogli"));
    m_fogli->setEnabled(false);
    m_carica = new QPushButton(QStringLiteral("Caricamento ordine (LIBRAVO)"), this);
    m_carica->setObjectName(QStringLiteral("BtnCarica"));
    m_carica->setEnabled(false);
    g->addWidget(new QLabel(QStringLiteral("Fogli di lavoro :"), this), 1, 0);
    g->addWidget(m_fogli, 1, 1);
    g->addWidget(m_carica, 1, 2);
    g->addWidget(new QLabel(QStringLiteral("<- passo 2"), this), 1, 3);
    auto *salva = new QPushButton(QStringLiteral("Salva caricamento"), this);
    salva->setObjectName(QStringLiteral("SB_SALVA"));
    m_spia = new QFrame(this);
    m_spia->setObjectName(QStringLiteral("Shape1"));
    m_spia->setFixedSize(16, 16);
    m_spia->setAutoFillBackground(true);
    m_spia->setFrameShape(QFrame::Box);
    g->addWidget(m_spia, 2, 1, Qt::AlignRight);
    g->addWidget(salva, 2, 2);
    g->addWidget(new QLabel(QStringLiteral("<- passo 3"), this), 2, 3);
    v->addLayout(g);
    auto *h = new QHBoxLayout;
    m_anteprima = new QTreeWidget(this);
    m_anteprima->setObjectName(QStringLiteral("Lista_Imp"));
    m_anteprima->setRootIsDecorated(false);
    m_colonne = new QListWidget(this);
    m_colonne->setObjectName(QStringLiteral("LB_NOMECOLONNA"));
    m_colonne->setMaximumWidth(160);
    h->addWidget(m_anteprima, 1);
    h->addWidget(m_colonne);
    v->addLayout(h, 1);
    m_esistenti = new QPlainTextEdit(this);
    m_esistenti->setObjectName(QStringLiteral("ELENCO_LIBRI_ESISTENTI"));
    m_esistenti->hide();
    v->addWidget(m_esistenti);
    resize(880, 520);

    connect(scegli, &QPushButton::clicked, this, &TFRM_CARICAMENTO_ORDINI::SB_SELEZIONA_FILEClick);
    connect(m_file, &QLineEdit::editingFinished, this, &TFRM_CARICAMENTO_ORDINI::EdtExcelExit);
    connect(m_fogli, &QComboBox::activated, this, [this] {
        m_sceltaUtente = true;
        CmbFogliChange();
    });
    connect(m_carica, &QPushButton::clicked, this, &TFRM_CARICAMENTO_ORDINI::BtnCaricaClick);
    connect(salva, &QPushButton::clicked, this, &TFRM_CARICAMENTO_ORDINI::SB_SALVAClick);
}

TFRM_CARICAMENTO_ORDINI::~TFRM_CARICAMENTO_ORDINI()
{
    // The path box loses the focus as the window goes: nothing is opened then.
    m_file->disconnect(this);
}

void TFRM_CARICAMENTO_ORDINI::SB_SELEZIONA_FILEClick()
{
    const QString iniziale =
        m_file->text().isEmpty() ? QCoreApplication::applicationDirPath() : m_file->text();
    m_file->setText(QFileDialog::getOpenFileName(this, QStringLiteral("Scelta file da importare"), iniziale,
                                                 QStringLiteral("Excel files (*.xls *.xlsx)")));
    EdtExcelExit();
}

void TFRM_CARICAMENTO_ORDINI::EdtExcelExit()
{
    const QString file = m_file->text().trimmed();
    if (file.isEmpty() || file == m_aperto)
        return;
    APRI_CARTELLA_EXCEL(file);
    m_fogli->setEnabled(true);
    m_carica->setEnabled(false);
}

bool TFRM_CARICAMENTO_ORDINI::APRI_CARTELLA_EXCEL(const QString &file)
{
    m_anteprima->clear();
    m_fogli->clear();
    m_sceltaUtente = false;
    m_aperto.clear();
    if (!m_caricamento.APRI_CARTELLA_EXCEL(file)) {
        NOTIFICA().information(m_caricamento.messaggio);
        m_carica->setEnabled(false);
        return false;
    }
    m_aperto = file;
    m_fogli->addItems(m_caricamento.fogli());
    m_fogli->setCurrentIndex(0);
    return true;
}

void TFRM_CARICAMENTO_ORDINI::CmbFogliChange()
{
    // The preview waits for a worksheet chosen in the list.
    m_carica->setEnabled(m_sceltaUtente && m_fogli->currentIndex() >= 0);
}

void TFRM_CARICAMENTO_ORDINI::BtnCaricaClick()
{
    CursoreAttesa attesa;
    m_esistenti->hide();
    m_colonne->clear();
    m_anteprima->clear();
    spreadsheet::Sheet foglio;
    if (!m_caricamento.leggiFoglio(m_fogli->currentText(), foglio)) {
        NOTIFICA().information(m_caricamento.messaggio);
        return;
    }
    m_anteprima->setColumnCount(int(foglio.columns.size()));
    m_anteprima->setHeaderLabels(foglio.columns);
    m_colonne->addItems(foglio.columns);
    for (const spreadsheet::Row &r : std::as_const(foglio.rows)) {
        auto *voce = new QTreeWidgetItem(m_anteprima);
        for (int c = 0; c < foglio.columns.size(); ++c) {
            voce->setText(c, r.value(c));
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
            [&] { salvato = m_caricamento.salva(m_fogli->currentText(), ElencoArticoli, righe); });
    }
    if (!salvato) {
        if (!m_caricamento.messaggio.isEmpty())
            NOTIFICA().information(m_caricamento.messaggio);
        ElencoArticoli.clear();
        return;
    }
    QPalette p = m_spia->palette();
    p.setColor(QPalette::Window, righe % 2 ? Qt::white : Qt::red);
    m_spia->setPalette(p);
    NOTIFICA().information(QString::number(righe));
    accept();
}
