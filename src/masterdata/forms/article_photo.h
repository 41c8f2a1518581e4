#pragma once
// TFRM_FOTO, "Collegamento Foto": shows the picture linked to a record and lets the user choose
// another picture file.

#include <QDialog>
#include <functional>
#include <memory>

namespace Ui
{
class TFRM_FOTO;
}

class TFRM_FOTO : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_FOTO(QWidget *parent = nullptr);
    ~TFRM_FOTO() override;
    // The picture's file name, relative to the folder LINK_FOTO; read back after closing.
    QString PERCORSO_FOTO;

    // The picture-file dialog (tests replace it): the file chosen, empty when none.
    using SceltaFile = std::function<QString(QWidget *parent, const QString &cartella)>;
    static void IMPOSTA_SCELTA_FILE(SceltaFile scelta);

  public slots:
    void FormActivate();
    void BT_SFOGLIAClick();
    void BT_ASSEGNAClick();

  protected:
    void showEvent(QShowEvent *evento) override;

  private:
    void mostraFoto(const QString &nome);
    std::unique_ptr<Ui::TFRM_FOTO> ui;
    QString m_scelto;
};
