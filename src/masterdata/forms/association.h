#pragma once
// TFRM_ASSOCIA, "Associazione Case editrici/Fornitori": which supplier distributes each
// publisher for the current company, with the clean-up of stale rows, the school types of a
// publisher and the distribution print-out.

#include <QDialog>
#include <memory>

struct VOCE_CODICE_TESTO;
namespace griglia
{
template <typename Riga> class ModelloGriglia;
}
namespace Ui
{
class TFRM_ASSOCIA;
}
class QListWidget;
class QLabel;

class TFRM_ASSOCIA : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_ASSOCIA(QWidget *parent = nullptr);
    ~TFRM_ASSOCIA() override;

    // Supplier to preselect; 0 = none.
    int CODICE_FORNITORE = 0;
    // The tool window of the school types.
    QWidget *TW_TIPOSCUOLE() const { return m_tipiScuole; }

    void CARICA_MARCHE_NON_ASSOCIATE();

  public slots:
    void FormShow();
    void CB_FORNITOREChange();
    void BT_ASSOCIAClick();
    void BT_DISSOCIAClick();
    void BT_TIPISCUOLEClick();
    void BT_STAMPAClick();
    void INDICIZZA_ASSOCIAZIONIClick();

  protected:
    void showEvent(QShowEvent *evento) override;

  private:
    int fornitore() const;
    void ricordaMarca(int codice, const QString &nome);
    void mostraTipiScuole();

    std::unique_ptr<Ui::TFRM_ASSOCIA> ui;
    QWidget *m_tipiScuole = nullptr;
    QListWidget *m_listaTipi = nullptr;
    QLabel *m_titoloTipi = nullptr;
    griglia::ModelloGriglia<VOCE_CODICE_TESTO> *m_associate = nullptr;
    int m_marca = 0;
    QString m_nomeMarca;
};

extern TFRM_ASSOCIA *FRM_ASSOCIA;
