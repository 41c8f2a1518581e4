#pragma once
// TFRM_INVENTARIO_01 ("Situazione inventario"): the recorded stock-takings per publisher and
// date, their corrections and deletions, the revaluation, the four print-outs and the
// spreadsheet export.

#include "core/shell/child_window.h"
#include "stock/stocktaking.h"

#include <memory>

class QComboBox;
class QCheckBox;
class QDialog;
class QTableView;
class QTreeWidgetItem;
namespace griglia
{
template <typename Riga> class ModelloGriglia;
}
namespace Ui
{
class TFRM_INVENTARIO_01;
}

class TFRM_INVENTARIO_01 : public TFRM_QuivexChild
{
    Q_OBJECT

  public:
    explicit TFRM_INVENTARIO_01(QWidget *parent = nullptr);
    ~TFRM_INVENTARIO_01() override;

    // The selected stock-taking (publisher, stored date) and its rows.
    int MARCA_SELEZIONATA() const { return m_marca; }
    QString DATA_SELEZIONATA() const { return m_data; }
    const QList<RIGA_INVENTARIO_MARCA> &RIGHE() const { return m_righe; }
    // Chooses a date node of the tree.
    void SCEGLI_INVENTARIO(int marca, const QString &data);
    // The print tool window "Elenco stampe disponibili".
    QDialog *STAMPE() const { return m_stampe; }
    // Installation 1033: the labels tool window "Stampa Etichette" (else nullptr).
    QDialog *ETICHETTE() const { return m_etichette; }

  public slots:
    void Stampa() override;
    void Esporta_xls() override;
    void SB_STALVAClick();
    void SB_ELIMINAClick();
    void SB_AGGIUNTAClick();
    void SB_ELIMINA_MARCAClick();
    void SB_ELIMINA_ANNOClick();
    void SB_RIVALUTAClick();
    void SB_ETICHETTEClick();        // on the tree: the tick list of the publishers
    void SB_STAMPA_ETICHETTEClick(); // in the tool window: the labels of the ticked publishers

  protected:
    void closeEvent(QCloseEvent *evento) override;

  private:
    void caricaAlbero();
    void caricaRighe(int marca, const QString &data);
    void mostraRighe();
    int codiceCorrente() const;
    int rigaCorrente() const;
    void creaStampe();
    void creaEtichette();
    void mostraMovimenti();

    std::unique_ptr<Ui::TFRM_INVENTARIO_01> ui;
    QList<RIGA_INVENTARIO_MARCA> m_righe;
    // The grid of m_righe: rows repainted one by one as they change.
    griglia::ModelloGriglia<RIGA_INVENTARIO_MARCA> *m_modello = nullptr;
    int m_marca = 0;
    QString m_data;
    QString m_riferimento;
    QDialog *m_stampe = nullptr;
    QComboBox *m_fornitore = nullptr;
    QComboBox *m_dataStampa = nullptr;
    QComboBox *m_categoria = nullptr;
    QCheckBox *m_positivi = nullptr;
    QDialog *m_movimenti = nullptr;
    QDialog *m_etichette = nullptr;
    class QListWidget *m_marcheEtichette = nullptr;
    QTableView *m_grigliaMovimenti = nullptr;
    griglia::ModelloGriglia<MOVIMENTO_INVENTARIO> *m_righeMovimenti = nullptr;
};
