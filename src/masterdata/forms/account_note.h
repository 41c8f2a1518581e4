/*
 * Declares the note window. Set COD_ANAGRAFICA and COD_DOCUMENTO before calling APRI_NOTA, which
 * copies them into the note object. The window creates that object with itself as parent.
 */
#pragma once
// TFRM_NOTADOCUMENTOANAGR: the always-on-top note of an account or of a document.

#include <QWidget>
#include <memory>

class NotaAnagrafica;
namespace Ui
{
class TFRM_NOTADOCUMENTOANAGR;
}

class TFRM_NOTADOCUMENTOANAGR : public QWidget
{
    Q_OBJECT

  public:
    explicit TFRM_NOTADOCUMENTOANAGR(QWidget *parent = nullptr);
    ~TFRM_NOTADOCUMENTOANAGR() override;

    // With 0, APRI_NOTA makes the text read-only.
    int COD_ANAGRAFICA = 0;
    int COD_DOCUMENTO = 0;

    void APRI_NOTA();
    NotaAnagrafica &NOTA() const { return *m_nota; }

  protected:
    void closeEvent(QCloseEvent *evento) override;

  private:
    std::unique_ptr<Ui::TFRM_NOTADOCUMENTOANAGR> ui;
    NotaAnagrafica *m_nota;
    bool m_caricamento = false;
};
