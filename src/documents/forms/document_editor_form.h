#pragma once
// TFRM_001_DOCUMENTO "Documento": the general document editor. The header of one document,
// the article search with its result list, the detail panel of the line being added, the line
// grid, the totals tool window. Opened by its protocol: create on the account, set the edit
// flag, the type and the short code, call APRI_DOCUMENTO and, for an existing document,
// CARICA_RIGHE_DOCUMENTO. Not modal; it closes itself after the save.

#include "core/ui/grid_model.h"
#include "documents/editor/article_search.h"
#include "documents/editor/document_editor.h"
#include "documents/forms/line_grid.h"

#include <QStringList>
#include <QWidget>
#include <functional>
#include <memory>
#include <optional>

class QCheckBox;
class QComboBox;
class CampoData;
class QFrame;
class QGridLayout;
class QGroupBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QTableView;
class QTimer;
class QVBoxLayout;

class TFRM_001_DOCUMENTO : public QWidget
{
    Q_OBJECT
  public:
    // FormCreate: the account is copied for this editor alone.
    explicit TFRM_001_DOCUMENTO(int anagrafica, QWidget *parent = nullptr);
    ~TFRM_001_DOCUMENTO() override;

    // Public fields of the opening protocol.
    int FLAG_MODIFICA = 0; // 0 new, 1 existing
    int TIPO_DOCUMENTO = 0;
    QString COD_SINT;

    bool APRI_DOCUMENTO(int codice);
    bool CARICA_RIGHE_DOCUMENTO(int codice);
    void RICARICA_DA_FILE_LAVORO();

    documenti::EditorDocumento &documento() { return *m_doc; }
    // Shows the document's rows, message and totals again after a change made outside the grid.
    void aggiorna();
    documenti::ModelloRighe &modelloRighe() { return m_righe; }
    int CONTATORE_CHIUSURA = 0;

  signals:
    // The document was stored (its posting and due dates done), before the editor closes.
    void salvato();

  public slots:
    void CERCA_ARTICOLOClick();
    void GRIGLIA_ELENCODblClick();
    void abcPicSpeedBtn8Click(); // gift
    void InserimentoArticoloClick();
    void abcPicSpeedBtn3Click(); // new free line
    void abcPicSpeedBtn5Click(); // totals window
    void TotaliClick();          // menu "Totali", Ctrl+T
    void Dettagliodellibro1Click();
    void Situazioneprenotazioniclassi1Click();
    void richiamoOrdiniClick();
    void CaricamentodocumentiEsterni1Click();
    void salvaClick();
    void CONFERMA_RIGA(int riga);
    void SG_INSERISCODblClick();
    void CB_RIVALSAClick();
    void lbl_dittaDblClick();
    void DBCheckBox4Exit();
    void abcPicSpeedBtn1Click(); // "Dettaglio anagrafico"
    void abcPicSpeedBtn7Click(); // "Luogo di destinazione merce"
    void lbl_destinazioneClick();
    void T_ARTFATTimer();
    void ImpostoIVAperarticolotemporaneo1Click(); // F10
    void abcPicSpeedBtn6Click();                  // "Salva in documento"

  protected:
    void showEvent(QShowEvent *evento) override;
    void closeEvent(QCloseEvent *evento) override;
    bool eventFilter(QObject *oggetto, QEvent *evento) override;

  private:
    void costruisci();
    void costruisciTestata(QVBoxLayout *principale);
    void costruisciPannelli(QVBoxLayout *principale);
    void costruisciRicerca(QVBoxLayout *principale);
    void costruisciFiltriMarca(QGridLayout *ricerca);
    void costruisciElenco(QVBoxLayout *principale);
    void costruisciDettaglio(QVBoxLayout *principale);
    void costruisciGriglia(QVBoxLayout *principale);
    void costruisciPannelloIva(QVBoxLayout *principale);
    void costruisciComandi(QVBoxLayout *principale);
    void costruisciTotali();
    void mostraTestata();
    void leggiTestata();
    // A header field left or picked: the header as typed, and the totals its figures give.
    void testataCambiata();
    void mostraTotali();
    void mostraDettaglio();
    void nascondiDettaglio(bool scarta);
    bool trovato(const documenti::ArticoloEditor &a, bool conCodiceBarre);
    void ricercaElenco(bool asterisco);
    bool archivioLibri(int &appreso);
    bool salva();
    // The header fields and the grid's cells as shown, to tell whether anything was typed.
    QStringList campiMostrati() const;
    std::optional<QStringList> m_mostrati; // as first shown
    // What follows a stored save (posting, payment, print-out), then the signal.
    bool dopoIlSalvataggio(bool nuovo); // false: the document was deleted before its posting
    // Closing with a save left in doubt: settled first. Chiedi: the usual question follows;
    // Scarta: closed dropping what was typed.
    enum class Chiusura { Chiudi, Scarta, Resta, Chiedi };
    Chiusura chiudendoInDubbio();
    bool m_esitoNonNoto = false; // the last settling could not tell what became of the save
    void focusRicerca();
    void cercaNuovoArticolo(int codice);
    QTimer *m_timerArticolo = nullptr;
    QFrame *m_pannelloIva = nullptr;
    QLabel *m_ivaDescrizione = nullptr;
    QComboBox *m_iva = nullptr;

    std::unique_ptr<documenti::EditorDocumento> m_doc;
    documenti::ModelloRighe m_righe;
    griglia::ModelloGriglia<documenti::ArticoloEditor> m_elenco;
    bool m_rigaAppenaAggiunta = false;

    QLabel *m_tipo = nullptr;
    QLabel *m_ditta = nullptr;
    QLabel *m_destinazione = nullptr;
    QLabel *m_messaggio = nullptr;
    QLabel *m_stato = nullptr;
    QLineEdit *m_numero = nullptr;
    CampoData *m_data = nullptr;
    QCheckBox *m_auto = nullptr;
    QCheckBox *m_ivaInclusa = nullptr;
    QCheckBox *m_deposito = nullptr;
    QComboBox *m_listino = nullptr;
    QGroupBox *m_gb1 = nullptr;
    QGroupBox *m_gb3 = nullptr;
    QLineEdit *m_trasporto = nullptr;
    QComboBox *m_pagamento = nullptr;
    QCheckBox *m_pagato = nullptr;
    QComboBox *m_agente = nullptr;
    QCheckBox *m_trasportoIva = nullptr;
    QCheckBox *m_resa = nullptr;
    QLineEdit *m_colli = nullptr;
    QLineEdit *m_porto = nullptr;
    QLineEdit *m_peso = nullptr;
    QLineEdit *m_aspetto = nullptr;
    QLineEdit *m_causale = nullptr;
    QComboBox *m_vettore = nullptr;
    QLineEdit *m_cb = nullptr;
    QLineEdit *m_articolo = nullptr;
    QLineEdit *m_codart = nullptr;
    QLineEdit *m_e1 = nullptr; // installation 1006: the code in two boxes
    QLineEdit *m_e2 = nullptr;
    QComboBox *m_marca = nullptr;
    QComboBox *m_categoria = nullptr;
    QComboBox *m_sottocategoria = nullptr;
    QLineEdit *m_linea = nullptr;
    QLineEdit *m_isbn = nullptr;
    QTableView *m_lista = nullptr;
    QLabel *m_conteggio = nullptr;
    QFrame *m_dettaglio = nullptr;
    QLabel *m_dettArticolo = nullptr;
    QLabel *m_qtaPresente = nullptr;
    QLineEdit *m_qta = nullptr;
    QLineEdit *m_prezzo = nullptr;
    QLineEdit *m_sc1 = nullptr;
    QLineEdit *m_sc2 = nullptr;
    QLineEdit *m_sc3 = nullptr;
    QLineEdit *m_descrizione = nullptr;
    QTableView *m_griglia = nullptr;
    QCheckBox *m_rivalsa = nullptr;
    QCheckBox *m_scontiFinito = nullptr;
    QWidget *m_totali = nullptr;
    QLabel *m_lblArticoli = nullptr;
    QLabel *m_lblImponibile = nullptr;
    QLabel *m_lblIva = nullptr;
    QLabel *m_lblRivalsa = nullptr;
    QLabel *m_lblTotale = nullptr;
};
