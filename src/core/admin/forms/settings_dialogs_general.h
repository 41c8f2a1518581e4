#pragma once
// TFRM_CONFGENERALE: the general settings (the fields of IMPOSTAZIONI and a few columns of the
// system-options row), the VAT-code update of the documents and the way to the other settings.

#include "platform/db/dataset.h"

#include <QDialog>
#include <QStringList>
#include <memory>

namespace Ui
{
class TFRM_CONFGENERALE;
}

class TFRM_CONFGENERALE : public QDialog
{
    Q_OBJECT

  public:
    explicit TFRM_CONFGENERALE(QWidget *parent = nullptr);
    ~TFRM_CONFGENERALE() override;

    // The system-options row (CODICE 0 of TB_OPZIONI_SISTEMA), live.
    db::Query Q_OPZIONI;

  public slots:
    // Copies every control back, saves the settings, posts the options row and closes; an
    // integer edit that holds no integer stops it before anything is saved.
    void SB_APPLICAClick();
    void SB_ANNULLAClick();
    void SB_AVANZATEClick();
    // Menu "Utilità" > "Aggiornamento Cod. IVA 17/09/2011".
    void Aggiornamento1Click();
    void done(int risultato) override;

  private:
    void caricaCombo();
    void mostraImpostazioni();
    void mostraOpzioni();
    void collegaScelteFile();
    void collegaOpzioni();
    // Puts the options row into edit mode.
    void modificaOpzioni();
    void scriviOpzione(const QString &colonna, const QVariant &valore);

    std::unique_ptr<Ui::TFRM_CONFGENERALE> ui;
    QStringList m_campiLetti; // the fields as the window opened
    bool m_annullata = false; // closed by "Annulla": what was typed is dropped on purpose
};
