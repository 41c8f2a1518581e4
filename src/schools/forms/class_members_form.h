#pragma once
// TFRM_COMPOS_CLASSE, "Componenti della Classe": the pupils booked on one class list with the
// books of each reservation date. In mode 1 (the reservation desk) a double click chooses a
// pupil. Stays on top; the global empties when the form is freed.

#include "schools/class_members.h"

#include <QDialog>
#include <memory>

namespace griglia
{
template <typename Riga> class ModelloGriglia;
}
namespace Ui
{
class TFRM_COMPOS_CLASSE;
}
class QAction;

class TFRM_COMPOS_CLASSE : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_COMPOS_CLASSE(QWidget *parent = nullptr);
    ~TFRM_COMPOS_CLASSE() override;

    int CODICE_CLASSE = 0;
    int MODO = 0; // 1: selection for the reservation desk
    int CODICE_ALUNNO_SCELTO = 0;

    QAction *abcToolbarButton1 = nullptr; // "Stampa elenco allievi"

  public slots:
    void FormShow();
    void DBGrid1DblClick();

  protected:
    void showEvent(QShowEvent *evento) override;

  private:
    std::unique_ptr<Ui::TFRM_COMPOS_CLASSE> ui;
    griglia::ModelloGriglia<COMPAGNO_CLASSE> *m_compagni = nullptr;
};

extern TFRM_COMPOS_CLASSE *FRM_COMPOS_CLASSE;
