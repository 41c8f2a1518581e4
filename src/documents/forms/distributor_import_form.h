#pragma once
// TFRM_CARICAMENTO_ORDINI "Caricamento documenti": a distributor's order read from a workbook in
// three steps (file, worksheet preview, save); the lines are handed to the document editor.

#include "documents/distributor_import.h"

#include <QDialog>

#include <memory>

namespace Ui
{
class TFRM_CARICAMENTO_ORDINI;
}

class TFRM_CARICAMENTO_ORDINI : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_CARICAMENTO_ORDINI(QWidget *parent = nullptr);
    ~TFRM_CARICAMENTO_ORDINI() override;

    // The result, read by the editor after the window closes.
    QList<documenti::ElementoOrdine> ElencoArticoli;

    bool APRI_CARTELLA_EXCEL(const QString &file);

  public slots:
    void SB_SELEZIONA_FILEClick();
    void EdtExcelExit();
    void CmbFogliChange();
    void BtnCaricaClick();
    void SB_SALVAClick();

  private:
    std::unique_ptr<Ui::TFRM_CARICAMENTO_ORDINI> ui;
    documenti::CaricamentoOrdini m_caricamento;
    bool m_sceltaUtente = false;
    QString m_aperto; // the workbook open
};
