#pragma once
// TFRM_SITUAZIONEARTICOLO: every document line that moved an article (or, for an account, its
// sale and load lines) in a period, one page a kind of movement, with totals and print-outs.

#include "masterdata/article_situation.h"

#include <QDialog>
#include <memory>

namespace Ui
{
class TFRM_SITUAZIONEARTICOLO;
}
class QTableView;
namespace griglia
{
template <typename Riga> class ModelloGriglia;
}

class TFRM_SITUAZIONEARTICOLO : public QDialog
{
    Q_OBJECT
  public:
    explicit TFRM_SITUAZIONEARTICOLO(QWidget *parent = nullptr);
    ~TFRM_SITUAZIONEARTICOLO() override;
    int CODICE_ARTICOLO = 0;
    int CODICE_ANAGRAFICA = 0;

    // The page last filled (tests and the print-out read it).
    const PAGINA_SITUAZIONE &pagina(int indice) const { return m_pagine[indice]; }
    enum Pagina { Venduto, Caricato, Rese, Dettaglio, Altri, Ordinati, NumeroPagine };

  public slots:
    void BT_RICALCOLAClick();
    void BT_DOC_CLIENTEClick();
    void BT_DOC_FORNITOREClick();
    void BT_GIORNALEClick();
    // "S&tampa" of a page: the print-out previewed (or written to the PDF file set).
    void STAMPA_PAGINA(int pagina);

    // A PDF file in place of the preview (tests, screenshots).
    void IMPOSTA_FILE_PDF(const QString &file) { m_filePdf = file; }

  protected:
    void showEvent(QShowEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    void mostraPagina(int indice);
    QTableView *griglia(int indice) const;
    // The columns of a page; in account mode the sale and load pages show the article.
    void impostaColonne(int indice, bool conto);
    QWidget *scheda(int indice) const;

    std::unique_ptr<Ui::TFRM_SITUAZIONEARTICOLO> ui;
    PAGINA_SITUAZIONE m_pagine[NumeroPagine];
    griglia::ModelloGriglia<RIGA_SITUAZIONE> *m_modelli[NumeroPagine] = {};
    QString m_filePdf;
    QString m_programmaGiornale;
};
