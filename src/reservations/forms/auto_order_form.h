#pragma once
// TFRM_AUTOORDINE: the automatic orders. Once shown, the general check runs (in the booking
// situation's window) and the titles to order are listed with their supplier, the status line
// naming each step; "&Salva ORDINE" writes one order per supplier and prints it.
// The title panel changes the distributor of the selected title's publisher.

#include "reservations/auto_order.h"

#include <QDialog>
#include <memory>

namespace Ui
{
class TFRM_AUTOORDINE;
}

namespace griglia
{
template <typename Riga> class ModelloGriglia;
}

class TFRM_AUTOORDINE : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_AUTOORDINE(QWidget *parent = nullptr);
    ~TFRM_AUTOORDINE() override;

    int FORNITORE = 0; // supplier account; 0 all suppliers

    const QVector<RIGA_ORDINE_AUTOMATICO> &righe() const { return m_righe; }
    const QVector<ORDINE_AUTOMATICO> &ordini() const { return m_ordini; }
    int generazioni() const { return m_generazioni; }

  public slots:
    void BTN_GENARAClick();      // "Generazione &ORDINE"
    void abcPicSpeedBtn2Click(); // "&Salva ORDINE"
    void abcPicSpeedBtn3Click(); // "&Esci"
    void abcPicSpeedBtn5Click(); // "&ORDINE PREVENTIVO"
    void SG_LIBRIClick();
    void DettaglioLibro1Click();         // F3
    void SituazionePrenotClassi1Click(); // F6
    void SB_SALVA_DISTRIBUTOREClick();

  protected:
    void showEvent(QShowEvent *evento) override;

  private:
    void MOSTRA_ARTICOLO_DISTRIBUTORE(int libro);
    void mostraRighe();
    void luce(const QColor &colore);
    void stato(const QString &testo); // the status line (empty: hidden), shown at once
    int libroCorrente() const;

    std::unique_ptr<Ui::TFRM_AUTOORDINE> ui;
    QVector<RIGA_ORDINE_AUTOMATICO> m_righe;
    griglia::ModelloGriglia<RIGA_ORDINE_AUTOMATICO> *m_griglia = nullptr;
    QVector<ORDINE_AUTOMATICO> m_ordini;
    int m_generazioni = 0;
    bool m_mostrato = false;
    SCH_ARTICOLO m_articolo;
    int m_fornitoreArticolo = 0;
};
