/*
 * Loads the note of article CODICE_ARTICOLO into two editors each time the dialog is shown, and
 * saves both editors back when Salva is pressed. The dialog closes only when SALVA_NOTA_ARTICOLO
 * succeeds.
 */
#include "masterdata/forms/article_notes.h"
#include "ui_article_notes.h"

#include "core/base/notifier.h"
#include "masterdata/article_notes.h"

TFRM_NOTA::TFRM_NOTA(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_NOTA>())
{
    ui->setupUi(this);
    ui->MEMO_RIGHE->clear();
    // The editor that is visible is chosen once, here, from NOTA_LUNGA(). Both editors are still
    // filled on show and both are saved.
    const bool lunghi = NOTA_LUNGA();
    ui->MEMO_RIGHE->setVisible(!lunghi);
    ui->MEMO_TESTO->setVisible(lunghi);
    connect(ui->BT_SALVA, &QPushButton::clicked, this, &TFRM_NOTA::BT_SALVAClick);
    // "&Annulla" has no action of its own.
}

TFRM_NOTA::~TFRM_NOTA() = default;

void TFRM_NOTA::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    FormShow();
}

void TFRM_NOTA::FormShow()
{
    const NOTA_ARTICOLO nota = CARICA_NOTA_ARTICOLO(CODICE_ARTICOLO);
    ui->MEMO_RIGHE->setPlainText(nota.righe.join(QLatin1Char('\n')));
    ui->MEMO_TESTO->setPlainText(nota.testoLungo);
}

void TFRM_NOTA::BT_SALVAClick()
{
    NOTA_ARTICOLO nota;
    const QString testo = ui->MEMO_RIGHE->toPlainText();
    // An empty editor leaves righe empty. Splitting an empty string would instead give a list
    // holding one empty line.
    if (!testo.isEmpty())
        nota.righe = testo.split(QLatin1Char('\n'));
    nota.testoLungo = ui->MEMO_TESTO->toPlainText();
    QString errore;
    if (!SALVA_NOTA_ARTICOLO(CODICE_ARTICOLO, nota, errore)) {
        NOTIFICA().error(QStringLiteral("Nota non salvata: ") + errore);
        // On failure the dialog stays open, so the text the user typed is kept.
        return;
    }
    accept();
}
