#pragma once
// TFRM_COLLEGADDT "Sistema di collegamento dei Documenti alla Fattura differita": the party's
// documents not linked (left) and linked (right) to an invoice. Mode 0 hands the chosen list
// back to the caller; mode 1 rewrites the invoice's links.

#include "documents/delivery_links.h"

#include <QDialog>

#include <functional>
#include <memory>

class QMenu;
class QWidget;
namespace Ui
{
class TFRM_COLLEGADDT;
}

class TFRM_COLLEGADDT : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_COLLEGADDT(QWidget *parent = nullptr);
    ~TFRM_COLLEGADDT() override;

    // Public fields written by the caller.
    int COD_DOCUMENTO = 0;  // the invoice; 0 while it is not saved
    int TIPO_DOCUMENTO = 0; // its type when there is no code
    int MODO = 0;
    // Mode 1: posts the deferred invoice again after its links changed (set by the accounting
    // card, which owns the posting).
    std::function<void(int fattura)> contabilizza;
    // The output: the linked documents (empty after "Annulla").
    QList<int> ElencoDocumenti;

    bool CARICA_DOCUMENTI_DA_COLLEGARE(int anagrafica, int modo);

    const documenti::CollegamentoDocumenti &collegamento() const { return m_logica; }

  public slots:
    void DXClick();
    void SXClick();
    void DDXClick();
    void SSXClick();
    void CB_TUTTIDDTClick();
    void Visibileinfattura1Click();
    void abcPicSpeedBtn1Click(); // "Accetta selezione"
    void abcPicSpeedBtn2Click(); // "Annulla"

  protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    std::unique_ptr<Ui::TFRM_COLLEGADDT> ui;
    documenti::CollegamentoDocumenti m_logica;
    int m_anagrafica = 0;
    QMenu *m_menu = nullptr;

    void mostraListe();
};
