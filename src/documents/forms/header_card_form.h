#pragma once
// TFRM_SCHEDA_005: the header card of one document, edited field by field outside the editor,
// with its agent row and note; duplicate, delete, re-open in the editor, PDF and mail,
// attachments and products list. Created by the document browser (F3) and the documents of one
// account ("Dettaglio") with CODICE_DOCUMENTO, shown modally.

#include "documents/header_card.h"

#include <QDialog>
#include <QStringList>
#include <functional>
#include <memory>

namespace Ui
{
class TFRM_SCHEDA_005;
}

class TFRM_SCHEDA_005 : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_SCHEDA_005(QWidget *parent = nullptr);
    ~TFRM_SCHEDA_005() override;

    int CODICE_DOCUMENTO = 0;
    documenti::SchedaDocumento &scheda() { return m_scheda; }

    void CARICA_ANAGRAFICHE();

  public slots:
    void reject() override;
    void FormShow();
    void nuovoClick();
    void salvaClick();
    void annullaClick();
    void abcnpDuplicateRec1Click();
    void S_ELENCO_DOCClick();
    void S_RIEDITAClick();
    void SB_ELIMINAClick();
    void SB_PDFClick();
    void SB_QUADRAMAGAZZINO_CClick();
    void SB_QUADRAMAGAZZINOClick();
    void BottoneCercaClick();
    void SB_AGENTEClick();
    void scontoRigheDblClick();
    void anagraficaDblClick();
    void tipoCambiato();

  protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    void mostraCampi();
    void leggiCampi();
    void dopoCambioTipo();
    void abilitaComandi();

    std::unique_ptr<Ui::TFRM_SCHEDA_005> ui;
    documenti::SchedaDocumento m_scheda;
    bool m_aperto = false;
    bool m_mostrato = false;
    bool m_caricando = false;
    bool m_salvata = false;   // the last "&Salva" stored the header
    QStringList m_campiLetti; // the fields as the header was shown
};

// Creates the card on a document and shows it modally.
void APRI_SCHEDA_DOCUMENTO(QWidget *parent, int codice);
