#pragma once
// TFRM_REGISTRA_PAGAMENTI "Registrazione Pagamenti": the payments register of an accounting card.
// The caller sets the four public fields and shows it modally.

#include "accounts/payments_register.h"
#include "core/records/records.h"

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui
{
class TFRM_REGISTRA_PAGAMENTI;
}
namespace db
{
class DataSetModel;
}

class TFRM_REGISTRA_PAGAMENTI : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_REGISTRA_PAGAMENTI(QWidget *parent = nullptr);
    ~TFRM_REGISTRA_PAGAMENTI() override;

    int DOCUMENTO_PAGAMENTI = 0; // not used by the form
    int SCHEDA_PAGAMENTI = 0;
    SCH_ANAGRAFICA ANAGRAFICA_PAGAMENTI;
    QString TABELLA_PAGAMENTI = QStringLiteral("TB_SCHEDARIO");

    contabilita::RegistroPagamenti &registro() { return m_registro; }

  public slots:
    void FormShow();
    void NuovaClick();
    void SalvaClick();
    void EliminaClick();
    void AnnullaClick();
    void mostraRiga();

  protected:
    void showEvent(QShowEvent *evento) override;
    // Closed with a payment typed and not saved: "Salvare le modifiche?".
    void done(int risultato) override;

  private:
    void selezionaCorrente();
    QStringList campi() const;
    // Before the payment shown is left: true when what was typed was saved or dropped.
    bool lascia();
    // The payment shown no longer stored: shown empty, none other in its place.
    void svuotaRiga();
    std::unique_ptr<Ui::TFRM_REGISTRA_PAGAMENTI> ui;
    contabilita::RegistroPagamenti m_registro;
    db::DataSetModel *m_modello;
    bool m_mostrato = false;
    bool m_spostamento = false;
    bool m_rigaVuota = false; // the payment shown is no longer stored: no fields shown
    QStringList m_campiLetti; // the fields as the payment was shown
};
