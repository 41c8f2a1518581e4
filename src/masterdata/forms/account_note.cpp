/*
 * Shows an account or document note in a tool window. APRI_NOTA hands the two codes to the
 * NotaAnagrafica and loads its text, and each edit is written straight back. Closing calls CHIUDI
 * and stores the window position, which the next note window starts from.
 */
#include "masterdata/forms/account_note.h"
#include "ui_account_note.h"

#include "core/ui/protected_command.h"
#include "masterdata/notes.h"

#include <QCloseEvent>
#include <QCoreApplication>

TFRM_NOTADOCUMENTOANAGR::TFRM_NOTADOCUMENTOANAGR(QWidget *parent)
    : QWidget(parent, Qt::Tool | Qt::WindowStaysOnTopHint),
      ui(std::make_unique<Ui::TFRM_NOTADOCUMENTOANAGR>()), m_nota(new NotaAnagrafica(this))
{
    ui->setupUi(this);
    // The window is deleted on close, so closeEvent is the last point where the note gets stored.
    setAttribute(Qt::WA_DeleteOnClose);
    ui->DBMemo1->setFont(QFont(QStringLiteral("Courier New")));
    move(POSIZIONE_NOTA());
    // A note still open when the program ends is stored as on closing the window.
    connect(qApp, &QCoreApplication::aboutToQuit, this, &QWidget::close);
    // Each change writes the whole text. The loading flag keeps the setPlainText in APRI_NOTA from
    // writing back the text it just read.
    connect(ui->DBMemo1, &QPlainTextEdit::textChanged, this, [this] {
        if (!m_caricamento)
            ESEGUI_PROTETTO([this] { m_nota->SCRIVI(ui->DBMemo1->toPlainText()); });
    });
}

TFRM_NOTADOCUMENTOANAGR::~TFRM_NOTADOCUMENTOANAGR() = default;

void TFRM_NOTADOCUMENTOANAGR::APRI_NOTA()
{
    m_nota->COD_ANAGRAFICA = COD_ANAGRAFICA;
    m_nota->COD_DOCUMENTO = COD_DOCUMENTO;
    ESEGUI_PROTETTO([this] { m_nota->APRI_NOTA(); });
    m_caricamento = true;
    ui->DBMemo1->setPlainText(m_nota->TESTO());
    m_caricamento = false;
    // account 0: nothing to edit
    ui->DBMemo1->setReadOnly(COD_ANAGRAFICA == 0);
}

void TFRM_NOTADOCUMENTOANAGR::closeEvent(QCloseEvent *evento)
{
    ESEGUI_PROTETTO([this] { m_nota->CHIUDI(); });
    SALVA_POSIZIONE_NOTA(pos());
    QWidget::closeEvent(evento);
}
