#pragma once
// TFRM_ASSOCIASCATEGORIE: the school types a book belongs to; types move between the list of
// the others and the grid of the associated ones.

#include "schools/book_catalogue.h"

#include <QDialog>
#include <memory>

namespace griglia
{
template <typename Riga> class ModelloGriglia;
}

namespace Ui
{
class TFRM_ASSOCIASCATEGORIE;
}

class TFRM_ASSOCIASCATEGORIE : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_ASSOCIASCATEGORIE(QWidget *parent = nullptr);
    ~TFRM_ASSOCIASCATEGORIE() override;

    int CODICE_ARTICOLO = 0;

  public slots:
    void SpeedButton1Click(); // associate the chosen type
    void SpeedButton2Click(); // dissociate the grid's current type
    void CARICA_LISTE();

  protected:
    void showEvent(QShowEvent *evento) override;

  private:
    std::unique_ptr<Ui::TFRM_ASSOCIASCATEGORIE> ui;
    griglia::ModelloGriglia<QPair<int, QString>> *m_associati = nullptr;
};
