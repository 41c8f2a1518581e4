#pragma once
// TFRM_ELENCHI: the series of one publisher, with the number of its articles, to pick one.

#include "masterdata/article_notes.h"

#include <QDialog>
#include <memory>

namespace griglia
{
template <typename Riga> class ModelloGriglia;
}

namespace Ui
{
class TFRM_ELENCHI;
}

class TFRM_ELENCHI : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_ELENCHI(QWidget *parent = nullptr);
    ~TFRM_ELENCHI() override;
    int CODICE_MARCA = 0;
    QString NOME_TABELLA;
    // The series chosen; left as the caller set it when none is chosen.
    int CODICE_SCELTO = 0;

  public slots:
    void FormShow();
    void BT_DETTAGLIOClick();

  protected:
    void showEvent(QShowEvent *evento) override;

  private:
    std::unique_ptr<Ui::TFRM_ELENCHI> ui;
    griglia::ModelloGriglia<COLLANA_MARCA> *m_collane = nullptr;
};
