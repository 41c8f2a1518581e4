#pragma once
// TFRM_MODULO_PA: writes the electronic invoice of the document CODICE_DOCUMENTO when shown and
// shows its summary (recipient, CUP/CIG, lines, payments, file, progressive), the information
// lines and the warnings; menu "Servizi" > "Tabelle" opens the code tables.

#include "output/einvoice_writer.h"

#include <QDialog>
#include <memory>

class QMenuBar;
namespace Ui
{
class TFRM_MODULO_PA;
}

class TFRM_MODULO_PA : public QDialog
{
    Q_OBJECT

  public:
    explicit TFRM_MODULO_PA(QWidget *parent = nullptr);
    ~TFRM_MODULO_PA() override;

    int CODICE_DOCUMENTO = 0;
    // After the generation: the file written (empty when none) and the whole outcome.
    QString PERCORSO_FILE;
    fatturapa::RisultatoFatturaPA ESITO;

  public slots:
    void FormShow();
    void Tabelle1Click();

  protected:
    void showEvent(QShowEvent *evento) override;

  private:
    std::unique_ptr<Ui::TFRM_MODULO_PA> ui;
    QMenuBar *m_menu = nullptr;
    bool m_mostrata = false;
};

extern TFRM_MODULO_PA *FRM_MODULO_PA;
