#pragma once
// TFRM_RICARTVELOCE, "Ricerca veloce articoli": finds an article by barcode or title and hands
// its code back (CODICE_SCELTO, 0 when none was chosen).

#include <QDialog>
#include <memory>

struct RIGA_RICERCA_ARTICOLO;
namespace griglia
{
template <typename Riga> class ModelloGriglia;
}
namespace Ui
{
class TFRM_RICARTVELOCE;
}

class TFRM_RICARTVELOCE : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_RICARTVELOCE(QWidget *parent = nullptr);
    ~TFRM_RICARTVELOCE() override;
    int CODICE_SCELTO = 0;

  public slots:
    void BT_TROVAClick();
    void BT_RICERCA_ESTERNAClick();
    void GRID_ARTICOLIDblClick();

  protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    std::unique_ptr<Ui::TFRM_RICARTVELOCE> ui;
    griglia::ModelloGriglia<RIGA_RICERCA_ARTICOLO> *m_righe = nullptr;
    int codiceRiga(int riga) const;
};

extern TFRM_RICARTVELOCE *FRM_RICARTVELOCE;
