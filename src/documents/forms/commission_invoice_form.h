#pragma once
// TFRM_003_DOCUMENTO "Fattura provvigioni": the commission invoice an agent or supplier issues
// to the shop, for one account; the figures of the first row shown as they are typed, the
// document written and posted on "&Salva".

#include "core/records/records.h"
#include "core/ui/grid_model.h"
#include "documents/editor/commission_invoice.h"

#include <QDialog>
#include <QStringList>

#include <memory>

namespace Ui
{
class TFRM_003_DOCUMENTO;
}

class TFRM_003_DOCUMENTO : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_003_DOCUMENTO(const SCH_ANAGRAFICA &anagrafica, QWidget *parent = nullptr);
    ~TFRM_003_DOCUMENTO() override;

    // 0: a new document (number, date and defaults set on show).
    int MODO = 0;

    // The saved document, 0 until saved.
    int codiceSalvato() const { return m_esito.codice; }
    const documenti::FigureProvvigioni &figure() const { return m_figure; }
    // Rows after the first carry descriptions only.
    class Modello : public griglia::ModelloGriglia<documenti::RigaProvvigioni>
    {
      public:
        Qt::ItemFlags flags(const QModelIndex &index) const override;
    };
    const Modello &modello() const { return m_modello; }

  public slots:
    void CALCOLA_FATTURA_PROVVIGIONI();
    void abcPicSpeedBtn1Click();
    void SalvaClick();

  protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    // Closed with something typed and not saved ("Annulla" drops it): "Salvare le modifiche?".
    void done(int risultato) override;

  private:
    QStringList campiMostrati() const;
    bool leggiParametri(documenti::ParametriProvvigioni &p) const;
    void mostraFigure();

    std::unique_ptr<Ui::TFRM_003_DOCUMENTO> ui;
    SCH_ANAGRAFICA m_anagrafica;
    Modello m_modello;
    documenti::FigureProvvigioni m_figure;
    documenti::EsitoProvvigioni m_esito;
    bool m_mostrato = false;
    bool m_annullata = false;
    QStringList m_campiLetti; // the fields and lines as the window opened
};

// Opens the window for ANAGRAFICA_CORRENTE as a new document, modally.
void APRI_FATTURA_PROVVIGIONI();
