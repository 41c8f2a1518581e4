#pragma once
// TFRM_SELEZIONEDOC "Selezione del Documento da eseguire": the document types a new document of
// the chosen account may take, each with its next number; confirming (button, double click,
// Enter, F8) closes the window with the chosen type, which the opener then starts.

#include "core/ui/grid_model.h"
#include "documents/type_chooser.h"

#include <QDialog>

#include <memory>

namespace Ui
{
class TFRM_SELEZIONEDOC;
}

class TFRM_SELEZIONEDOC : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_SELEZIONEDOC(QWidget *parent = nullptr);
    ~TFRM_SELEZIONEDOC() override;

    // Set by the opener before CARICA_TIPI_DOCUMENTO.
    QString TIPO_ANAGRAFICA; // "C", "F", ...
    QString RAGSOC;

    void CARICA_TIPI_DOCUMENTO();

    // The type confirmed, and the window that starts it (Nessuno when nothing was confirmed or
    // the type has no window).
    documenti::TipoDocumentoScelta scelto;
    documenti::EditoreDocumento editore = documenti::EditoreDocumento::Nessuno;

    const griglia::ModelloGriglia<documenti::TipoDocumentoScelta> &modello() const { return m_modello; }

  public slots:
    void BottoneConfermaClick();
    void abcPicSpeedBtn1Click();

  protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    griglia::ModelloGriglia<documenti::TipoDocumentoScelta> m_modello;
    std::unique_ptr<Ui::TFRM_SELEZIONEDOC> ui;
};

// "&Nuovo Documento" of the account browser: the chooser for ANAGRAFICA_CORRENTE, then the
// window of the chosen type.
void APRI_SELEZIONE_DOCUMENTO();
