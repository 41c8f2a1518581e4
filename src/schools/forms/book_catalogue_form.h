#pragma once
// TFRM_MAGAZZINO_SCUOLA ("SCHEDARIO LIBRI"): the counter's book catalogue: a search panel, a
// page of book rows with their state, paging, and the commands on the selected book (card,
// movements, adoption situation, school types, merge).

#include "schools/book_catalogue.h"

#include <QWidget>
#include <memory>

namespace Ui
{
class TFRM_MAGAZZINO_SCUOLA;
}
namespace griglia
{
template <typename Riga> class ModelloGriglia;
}

// A book of the page shown, with its state and whether the mouse is over it.
struct RIGA_PAGINA_CATALOGO {
    RIGA_CATALOGO LIBRO;
    QString STATO;
    bool EVIDENZIATA = false;
};

class TFRM_MAGAZZINO_SCUOLA : public QWidget
{
    Q_OBJECT
  public:
    explicit TFRM_MAGAZZINO_SCUOLA(QWidget *parent = nullptr);
    ~TFRM_MAGAZZINO_SCUOLA() override;

    static constexpr int ALTEZZA_RIGA = 20;
    static constexpr int LARGHEZZA_RIGA = 950;

    int ARTICOLO_SELEZIONATO = 0;
    int PAGINA_CORRENTE = 0;
    int RIGHE_PER_PAGINA = 10;
    const QList<int> &iniziPagine() const { return m_inizi; }
    const QList<RIGA_CATALOGO> &risultati() const { return m_righe; }

  public slots:
    void SB_CERCAClick();
    void SB_INDIETROClick();
    void SB_AVANTIClick();
    void SB_PRIMAClick();
    void SB_ULTIMAClick();
    void E_CBInvio();       // Enter in the barcode field: the code is checked first
    void NUOVO_LIBRO();     // Ins
    void SCHEDA_LIBRO();    // F3
    void DEDUPLICA_LIBRI(); // F4
    void MOVIMENTI();       // F5
    void SITUAZIONE();      // F6
    void ASSOCIA_TIPO();    // F7
    void CARICA_SOTTOCATEGORIE();

  protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
    void keyPressEvent(QKeyEvent *evento) override;

  private:
    void mostraPagina();
    void evidenzia(int riga, bool si);
    void aggiornaEtichetta();
    void cerca(bool dopoWeb);
    std::unique_ptr<Ui::TFRM_MAGAZZINO_SCUOLA> ui;
    QList<RIGA_CATALOGO> m_righe;
    griglia::ModelloGriglia<RIGA_PAGINA_CATALOGO> *m_pagina = nullptr;
    QList<int> m_inizi;
    int m_rigaEvidenziata = -1;
};
