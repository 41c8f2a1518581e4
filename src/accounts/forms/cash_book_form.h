#pragma once
// TFRM_REGISTRAZIONE "Registrazione in Prima Nota": the cash-book entry of an accounting card's
// payment. The caller sets the public fields, shows it modally and reads CODICE_REGISTRAZIONE:
// the entry written, 0 when none, -1 when "&Elimina" deleted the payment's entry and said so.

#include "accounts/cash_book.h"

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui
{
class TFRM_REGISTRAZIONE;
}

class TFRM_REGISTRAZIONE : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_REGISTRAZIONE(QWidget *parent = nullptr);
    ~TFRM_REGISTRAZIONE() override;

    int CODICE_SCHEDA_CONTABILE = 0;
    QString TABELLA_PROVENIENZA;
    int CODICE_DOCUMENTO = 0;
    int DOCUMENTO_SCHEDA = -1; // the card's document as the caller read it (-1: not checked)
    bool DALLA_SCHEDA = false; // the card's "Pagato" paid
    int NUMERO_RATA = 0;
    int ORDINE_SCADENZA = 0;
    int CODICE_REGISTRAZIONE = 0;
    int VERSO = 0;
    bool REGISTRAZIONE_PAGATA = false;
    double IMPORTO_REGISTRAZIONE = 0;
    QString DATA_REGISTRAZIONE; // "yyyymmdd"

    contabilita::RegistrazionePrimaNota &registrazione() { return m_logica; }

  public slots:
    void FormShow();
    void NuovaClick();
    void SalvaClick();
    void EliminaClick();
    void AnnullaClick();

  protected:
    void showEvent(QShowEvent *evento) override;
    void done(int risultato) override;

  private:
    void mostraRegistrazione();
    // Shown again after a save; values re-applied and not yet saved still count as typed.
    void mostraDopoAccertamento();
    contabilita::ValoriPrimaNota valoriMostrati() const;
    // Closing with a save left in doubt: settled first. Chiedi: the close goes on as usual.
    enum class Chiusura { Chiudi, Resta, Chiedi };
    Chiusura chiudendoInDubbio();
    bool m_esitoNonNoto = false; // the last settling could not tell what became of the save
    // Before the entry shown is left: true when what was typed was saved or dropped.
    bool lascia();
    std::unique_ptr<Ui::TFRM_REGISTRAZIONE> ui;
    contabilita::RegistrazionePrimaNota m_logica;
    bool m_mostrato = false;
    QStringList m_campiLetti; // the fields as the entry was shown
};
