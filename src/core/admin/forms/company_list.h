#pragma once
// TFRM_ELENCODITTE: the company chooser; opens the companies' cards and makes one the current
// company.

#include <QDialog>
#include <memory>

class ElencoDitte;
namespace db
{
class DataSetModel;
}
namespace Ui
{
class TFRM_ELENCODITTE;
}

class TFRM_ELENCODITTE : public QDialog
{
    Q_OBJECT

  public:
    explicit TFRM_ELENCODITTE(QWidget *parent = nullptr);
    ~TFRM_ELENCODITTE() override;

    ElencoDitte &ELENCO() const { return *m_elenco; }

  public slots:
    // "&Scheda ditta" and the double-click: the card of the current row, then the list again.
    void SB_SCHEDAClick();
    void SB_SELEZIONAClick();
    void SB_ANNULLAClick();
    void done(int risultato) override;

  private:
    void apriElenco(int codice);

    std::unique_ptr<Ui::TFRM_ELENCODITTE> ui;
    ElencoDitte *m_elenco;
    db::DataSetModel *m_modello;
};
