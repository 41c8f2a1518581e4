/*
 * A dialog that lists the files linked to a document, an account or an article, edits the current
 * row, and shows the e-invoice steps and the exchange-system receipts of the listed links.
 * FormShow hands the dialog's keys to m_elenco, opens its list and binds it to the grid. After
 * that, each row change passes through the grid's selection handler, which saves a row in edit
 * first, and DS_DOCUMENTIDataChange copies the current row into the fields and panels. The flags
 * m_selezionando, m_caricamento and m_rigaVuota keep changes made by code from being taken as
 * moves or typing. Tests can replace the file chooser and the account search through static hooks.
 */
#include "output/forms/attachments_form.h"

#include "core/base/conversions.h"
#include "core/base/local_paths.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/session/data_module.h"
#include "core/shell/info_panels.h"
#include "core/ui/button_glyphs.h"
#include "core/ui/column_limits.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "core/ui/unsaved_input.h"
#include "masterdata/forms/account_search.h"
#include "output/forms/document_label_print.h"
#include "output/sdi_receipts.h"
#include "platform/db/dataset_model.h"
#include "platform/dialogs/file_dialogs.h"
#include "ui_attachments_form.h"

#include <QDir>
#include <QEvent>
#include <QHeaderView>
#include <QMouseEvent>

namespace
{

// Hook used by SB_ALLEGAClick in place of the open-file dialog when set; a function-local static,
// so it is built on first use and shared by every instance of the dialog.
TFRM_ELENCO_DOCUMENTI_ESTERNI::SceltaFile &sceltaFile()
{
    static TFRM_ELENCO_DOCUMENTI_ESTERNI::SceltaFile scelta;
    return scelta;
}

// Hook used by SB_CERCA_ANAGRClick in place of the quick account search when set; shared by every
// instance, like sceltaFile.
TFRM_ELENCO_DOCUMENTI_ESTERNI::RicercaAnagrafica &ricercaAnagrafica()
{
    static TFRM_ELENCO_DOCUMENTI_ESTERNI::RicercaAnagrafica ricerca;
    return ricerca;
}

// Cuts at the last separator of either kind, so mixed paths work: in "C:\docs/a\b.pdf" the '/' is
// at 7 and the '\' at 9, giving "b.pdf"; with no separator both are -1 and the whole string comes
// back.
QString nomeSenzaCartella(const QString &percorso)
{
    const qsizetype barra =
        std::max(percorso.lastIndexOf(QLatin1Char('/')), percorso.lastIndexOf(QLatin1Char('\\')));
    return percorso.mid(barra + 1);
}

// An empty field is stored as NULL, not as an empty string.
QVariant testoONullo(const QString &testo)
{
    return testo.isEmpty() ? QVariant() : QVariant(testo);
}

} // namespace

// An empty function restores the standard open-file dialog, since the hook is tested before use.
void TFRM_ELENCO_DOCUMENTI_ESTERNI::IMPOSTA_SCELTA_FILE(SceltaFile scelta)
{
    sceltaFile() = std::move(scelta);
}

// An empty function restores the quick search dialog TFRM_RICVELOCEANAGR.
void TFRM_ELENCO_DOCUMENTI_ESTERNI::IMPOSTA_RICERCA_ANAGRAFICA(RicercaAnagrafica ricerca)
{
    ricercaAnagrafica() = std::move(ricerca);
}

TFRM_ELENCO_DOCUMENTI_ESTERNI::TFRM_ELENCO_DOCUMENTI_ESTERNI(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_ELENCO_DOCUMENTI_ESTERNI>()),
      m_modello(new db::DataSetModel(nullptr, this))
{
    ui->setupUi(this);
    INIZIALIZZA_SCH_ANAGRAFICA(ANAGRAFICA);
    INIZIALIZZA_SCH_ARTICOLO(ARTICOLO);
    LIMITA_CAMPI_A_COLONNE(this, QStringLiteral("TB_DOCUMENTI_COLLEGATI"), QStringLiteral("E_"));

    // The label button only with a label printer.
    ui->SB_ETICHETTA->setVisible(!IMPOSTAZIONI.STAMPANTE_ETICHETTE.isEmpty());
    // These stay hidden until mostraPannelli and DS_DOCUMENTIDataChange decide from the keys and
    // the current row.
    ui->FLB_FILES->hide();
    ui->P_ANAGRAFICA->hide();
    ui->P_ARTICOLO->hide();
    ui->PANNELLO_PA->hide();
    ui->P_DOCUMENTO->hide();
    ui->TIPO_FILE_APRI->hide();

    m_modello->setVisibleFields({QStringLiteral("ST_DESCRIZIONE"), QStringLiteral("LINK_DOCUMENTO")});
    m_modello->setHeader(QStringLiteral("ST_DESCRIZIONE"), QStringLiteral("Documento"));
    m_modello->setHeader(QStringLiteral("LINK_DOCUMENTO"), QStringLiteral("Link"));
    griglia::solaLettura(ui->DBGrid1, {.ultimaEstesa = true});
    ui->DBGrid1->setModel(m_modello);
    connect(ui->DBGrid1->selectionModel(), &QItemSelectionModel::currentRowChanged, this,
            [this](const QModelIndex &i) {
                // Ignores moves made by selezionaRigaCorrente, invalid indexes and a click on the
                // current row; after svuotaRiga the same row is taken again so its fields reload.
                if (m_selezionando || !i.isValid() ||
                    (i.row() == m_elenco.Q_ELENCO_DOCUMENTI.RecNo() && !m_rigaVuota))
                    return;
                // the row in edit is posted before moving; when that fails it stays current
                if (m_elenco.IN_MODIFICA() && !salva()) {
                    selezionaRigaCorrente();
                    return;
                }
                m_elenco.Q_ELENCO_DOCUMENTI.SetRecNo(i.row());
                DS_DOCUMENTIDataChange();
            });

    // Wraps a member slot so it runs inside ESEGUI_PROTETTO, like the other handlers, and an
    // exception thrown by a button does not leave the event loop.
    const auto protetto = [this](void (TFRM_ELENCO_DOCUMENTI_ESTERNI::*slot)()) {
        return [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); };
    };
    connect(ui->SB_NUOVA, &QPushButton::clicked, this, protetto(&TFRM_ELENCO_DOCUMENTI_ESTERNI::NuovoClick));
    connect(ui->SB_SALVA, &QPushButton::clicked, this, protetto(&TFRM_ELENCO_DOCUMENTI_ESTERNI::SalvaClick));
    connect(ui->SB_ELIMINA, &QPushButton::clicked, this,
            protetto(&TFRM_ELENCO_DOCUMENTI_ESTERNI::EliminaClick));
    connect(ui->SB_ANNULLA, &QPushButton::clicked, this,
            protetto(&TFRM_ELENCO_DOCUMENTI_ESTERNI::AnnullaClick));
    connect(ui->SB_ETICHETTA, &QPushButton::clicked, this,
            protetto(&TFRM_ELENCO_DOCUMENTI_ESTERNI::SB_ETICHETTAClick));
    connect(ui->SB_ALLEGA, &QPushButton::clicked, this,
            protetto(&TFRM_ELENCO_DOCUMENTI_ESTERNI::SB_ALLEGAClick));
    connect(ui->TIPO_FILE_APRI, &QToolButton::clicked, this,
            protetto(&TFRM_ELENCO_DOCUMENTI_ESTERNI::TIPO_FILE_APRIClick));
    connect(ui->SB_CERCA_ANAGR, &QToolButton::clicked, this,
            protetto(&TFRM_ELENCO_DOCUMENTI_ESTERNI::SB_CERCA_ANAGRClick));
    // Not wrapped: close() reaches done(), which handles a row still in edit.
    connect(ui->CHIUDI, &QPushButton::clicked, this, &TFRM_ELENCO_DOCUMENTI_ESTERNI::CHIUDIClick);
    // The receipts are read again each time their tab becomes current, not once.
    connect(ui->PageControl1, &QTabWidget::currentChanged, this, [this, protetto](int pagina) {
        if (ui->PageControl1->widget(pagina) == ui->TabSheet2)
            protetto (&TFRM_ELENCO_DOCUMENTI_ESTERNI::TabSheet2Show)();
    });
    // Clearing the list reports row -1, which must not read a receipt.
    connect(ui->ELENCO_RISPOSTE, &QListWidget::currentRowChanged, this, [protetto](int riga) {
        if (riga >= 0)
            protetto (&TFRM_ELENCO_DOCUMENTI_ESTERNI::ELENCO_RISPOSTEClick)();
    });
    // textEdited fires only on typing, not on setText, so loading a row never starts an edit.
    for (QLineEdit *e : {ui->E_DESCRIZIONE, ui->E_LINK_DOCUMENTO, ui->E_IDENTIFICATIVOSDI})
        connect(e, &QLineEdit::textEdited, this, [this] { entraInModifica(); });
    // The labels' clicks arrive through eventFilter.
    for (QLabel *l : {ui->Label6, ui->Label9, ui->Label10, ui->Label11})
        l->installEventFilter(this);
}

TFRM_ELENCO_DOCUMENTI_ESTERNI::~TFRM_ELENCO_DOCUMENTI_ESTERNI() = default;

// showEvent repeats each time the dialog is shown again; the list is opened only the first time.
void TFRM_ELENCO_DOCUMENTI_ESTERNI::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    if (m_mostrato)
        return;
    m_mostrato = true;
    ESEGUI_PROTETTO([this] { FormShow(); });
}

bool TFRM_ELENCO_DOCUMENTI_ESTERNI::eventFilter(QObject *oggetto, QEvent *evento)
{
    const bool doppio = evento->type() == QEvent::MouseButtonDblClick;
    // Label9 reacts to a single click (release), the other labels to a double click; the event is
    // always passed on to QDialog. Label6 and Label10 run without ESEGUI_PROTETTO.
    if (oggetto == ui->Label9 && evento->type() == QEvent::MouseButtonRelease)
        ESEGUI_PROTETTO([this] { Label9Click(); });
    else if (oggetto == ui->Label6 && doppio)
        Label6DblClick();
    else if (oggetto == ui->Label10 && doppio)
        Label10DblClick();
    else if (oggetto == ui->Label11 && doppio)
        ESEGUI_PROTETTO([this] { Label11DblClick(); });
    return QDialog::eventFilter(oggetto, evento);
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::FormShow()
{
    // The keys must be in m_elenco before APRI, which chooses the list by them and reports which
    // key it used.
    m_elenco.COD_PRIMANOTA = COD_PRIMANOTA;
    m_elenco.COD_SCHEDARIO = COD_SCHEDARIO;
    m_elenco.COD_DOCUMENTO = COD_DOCUMENTO;
    m_elenco.COD_ARTICOLO = COD_ARTICOLO;
    m_elenco.COD_ANAGRAFICA = ANAGRAFICA.CODICE;
    const ElencoDocumentiEsterni::Chiave chiave = m_elenco.APRI();
    m_modello->setDataSet(&m_elenco.Q_ELENCO_DOCUMENTI);
    if (chiave == ElencoDocumentiEsterni::Chiave::Articolo) {
        // the account of the article's first link, shown in the bottom panel
        ANAGRAFICA.CODICE = m_elenco.COD_ANAGRAFICA;
        // The account panel moves into the bottom layout, so the article's view shows the account
        // as well.
        ui->L_BASSO->addWidget(ui->P_ANAGRAFICA);
    }
    mostraPannelli();
    // First runs only when the list has a row; on an empty list the fields come out empty.
    if (m_elenco.HA_RIGA())
        m_elenco.Q_ELENCO_DOCUMENTI.First();
    selezionaRigaCorrente();
    DS_DOCUMENTIDataChange();
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::mostraPannelli()
{
    // An account code takes precedence over an article code in the panels and the title.
    if (ANAGRAFICA.CODICE > 0) {
        CREA_PANNELLO_ANAGRAFICA(ANAGRAFICA.CODICE, ui->P_ANAGRAFICA, ANAGRAFICA);
        ui->P_ARTICOLO->hide();
        ui->E_NOMINATIVO->setText(ANAGRAFICA.NOMINATIVO);
        setWindowTitle(QStringLiteral("Elenco documenti : ") + ANAGRAFICA.NOMINATIVO);
    } else if (COD_ARTICOLO > 0) {
        CREA_PANNELLO_ARTICOLO(COD_ARTICOLO, ui->P_ARTICOLO, ARTICOLO);
        ui->P_ARTICOLO->show();
        setWindowTitle(QStringLiteral("Elenco documenti : ") + ARTICOLO.DESCRIZIONE);
    } else {
        setWindowTitle(QStringLiteral("ARTICOLO"));
    }
}

QString TFRM_ELENCO_DOCUMENTI_ESTERNI::link() const
{
    return ui->E_LINK_DOCUMENTO->text();
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::selezionaRigaCorrente()
{
    // The flag makes the grid handler ignore the currentRowChanged that setCurrentIndex emits. A
    // RecNo outside the model's rows, such as on an empty list, leaves the grid's selection as it
    // is.
    m_selezionando = true;
    const int riga = m_elenco.Q_ELENCO_DOCUMENTI.RecNo();
    if (riga >= 0 && riga < m_modello->rowCount())
        ui->DBGrid1->setCurrentIndex(m_modello->index(riga, 0));
    m_selezionando = false;
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::DS_DOCUMENTIDataChange()
{
    // Loading a row clears the emptied state set by svuotaRiga.
    m_rigaVuota = false;
    db::Query &q = m_elenco.Q_ELENCO_DOCUMENTI;
    const bool riga = m_elenco.HA_RIGA();
    const auto campo = [&](const char *nome) {
        return riga ? q.FieldByName(QLatin1String(nome)).AsString() : QString();
    };
    // m_caricamento blocks entraInModifica while the fields are filled.
    m_caricamento = true;
    ui->E_DESCRIZIONE->setText(campo("DESCRIZIONE"));
    ui->E_LINK_DOCUMENTO->setText(campo("LINK_DOCUMENTO"));
    ui->E_IDENTIFICATIVOSDI->setText(campo("IDENTIFICATIVOSDI"));
    const QDateTime aggiornamento =
        riga ? q.FieldByName(QStringLiteral("DATE_UPDATE")).AsDateTime() : QDateTime();
    ui->L_DATE_UPDATE->setText(aggiornamento.isValid() ? aggiornamento.toString(QStringLiteral("dd/MM/yyyy"))
                                                       : QString());
    m_caricamento = false;
    if (m_elenco.IN_MODIFICA())
        return; // the steps follow the row as stored, shown again once it is saved

    // The panels below depend only on the stored link, so they are reset before being set again.
    ui->PANNELLO_PA->hide();
    ui->PA_PASSO_01->setEnabled(false);
    ui->PA_PASSO_02->setEnabled(false);
    const QString collegamento = campo("LINK_DOCUMENTO");
    const int glifo = GLIFO_TIPO_FILE(collegamento);
    ui->TIPO_FILE_APRI->setVisible(!collegamento.trimmed().isEmpty());
    // Accesso_dati may be null; a negative glyph leaves the button's icon as it was.
    if (Accesso_dati && glifo >= 0)
        IMPOSTA_GLIFO_BOTTONE(Accesso_dati->ICONE_24x24, ui->TIPO_FILE_APRI, glifo);
    // The e-invoice steps are shown only for glyph 60, and the panel only when STATO_PASSI_FATTURA
    // reports a step done.
    if (glifo == 60) {
        const PASSI_FATTURA_ELETTRONICA passi = STATO_PASSI_FATTURA(collegamento);
        ui->PA_PASSO_01->setEnabled(passi.generato);
        ui->PA_PASSO_02->setEnabled(passi.firmato);
        ui->PANNELLO_PA->setVisible(passi.generato || passi.firmato);
    }
    const QString datiDocumento = campo("ST_DATI_DOCUMENTO");
    ui->LBL_DOCUMENTO->setText(datiDocumento);
    ui->P_DOCUMENTO->setVisible(!datiDocumento.isEmpty());
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::entraInModifica()
{
    // No edit on an emptied row, while loading, when already editing, or before the list is
    // opened.
    if (m_rigaVuota || m_caricamento || m_elenco.IN_MODIFICA() || !m_elenco.Q_ELENCO_DOCUMENTI.Active())
        return;
    ESEGUI_PROTETTO([this] {
        if (m_elenco.HA_RIGA())
            m_elenco.Q_ELENCO_DOCUMENTI.Edit();
        else
            m_elenco.NUOVA(); // typing in an empty list starts a new row; what was typed stays
    });
}

bool TFRM_ELENCO_DOCUMENTI_ESTERNI::salva()
{
    // salvata stays false when SALVA throws, since ESEGUI_PROTETTO handles the rethrown error and
    // salva then returns false.
    bool salvata = false;
    bool sparita = false;
    ESEGUI_PROTETTO([this, &salvata, &sparita] {
        try {
            salvata = m_elenco.SALVA(
                {{QStringLiteral("DESCRIZIONE"), testoONullo(ui->E_DESCRIZIONE->text())},
                 {QStringLiteral("LINK_DOCUMENTO"), testoONullo(ui->E_LINK_DOCUMENTO->text())},
                 {QStringLiteral("IDENTIFICATIVOSDI"), testoONullo(ui->E_IDENTIFICATIVOSDI->text())}});
        } catch (const db::DbError &e) {
            // A conflict that also ended the edit means the row is no longer there to save: it is
            // emptied after the message.
            sparita = e.isConflict() && !m_elenco.IN_MODIFICA();
            throw;
        }
    });
    if (sparita)
        svuotaRiga();
    return salvata;
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::svuotaRiga()
{
    // m_rigaVuota blocks editing and deleting the cleared row, and lets the next grid click reload
    // the same row.
    m_rigaVuota = true;
    m_caricamento = true;
    SVUOTA_RIGA(ui->DBGrid1, {ui->E_DESCRIZIONE, ui->E_LINK_DOCUMENTO, ui->E_IDENTIFICATIVOSDI});
    m_caricamento = false;
    ui->L_DATE_UPDATE->clear();
    ui->LBL_DOCUMENTO->clear();
    ui->P_DOCUMENTO->hide();
    ui->PANNELLO_PA->hide();
    ui->TIPO_FILE_APRI->hide();
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::NuovoClick()
{
    // A row in edit is saved first; a failed save leaves it current and starts no new row.
    if (m_elenco.IN_MODIFICA() && !salva())
        return;
    m_elenco.NUOVA();
    DS_DOCUMENTIDataChange();
    ui->E_DESCRIZIONE->setFocus();
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::SalvaClick()
{
    if (!m_elenco.IN_MODIFICA())
        return;
    if (salva()) {
        selezionaRigaCorrente();
        DS_DOCUMENTIDataChange();
    }
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::EliminaClick()
{
    // An emptied row no longer exists to be deleted.
    if (m_rigaVuota)
        return;
    // The grid and the fields are refreshed before the error is rethrown, and ESEGUI_PROTETTO then
    // reports it.
    try {
        m_elenco.ELIMINA();
    } catch (const db::DbError &e) {
        // read again: the row still stored is shown as it is now, one no longer stored empty
        if (e.isRowGone()) {
            svuotaRiga();
        } else if (e.isConflict()) {
            selezionaRigaCorrente();
            DS_DOCUMENTIDataChange();
        }
        throw;
    }
    selezionaRigaCorrente();
    DS_DOCUMENTIDataChange();
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::AnnullaClick()
{
    m_elenco.ANNULLA();
    selezionaRigaCorrente();
    DS_DOCUMENTIDataChange();
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::CHIUDIClick()
{
    close();
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::done(int risultato)
{
    // With a row in edit, LASCIA_MODIFICHE decides by saving or cancelling; when it returns false
    // the dialog stays open.
    if (m_elenco.IN_MODIFICA() && !LASCIA_MODIFICHE([this] { return salva(); }, [this] { AnnullaClick(); }))
        return;
    QDialog::done(risultato);
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::SB_ALLEGAClick()
{
    // The dialog starts in the local form of the documents folder.
    QString cartella = PERCORSO_LOCALE(IMPOSTAZIONI.DIR_DOCUMENTI);
    const QString file =
        sceltaFile() ? sceltaFile()(this, cartella)
                     : dialogs::openFileName(this, QStringLiteral("Allega documento"), cartella,
                                             QStringLiteral("Documenti (*.pdf *.doc *.jpg *.tif *.xls);;"
                                                            "Tutti i file (*)"));
    if (file.isEmpty())
        return;
    // ODFCanClose: the chosen path becomes the link of the current (or a new) row
    const QString descrizione = ui->E_DESCRIZIONE->text();
    const QString identificativo = ui->E_IDENTIFICATIVOSDI->text();
    const bool inModifica = m_elenco.IN_MODIFICA();
    // When ALLEGA refuses, the fields are left as they were.
    if (!m_elenco.ALLEGA(file))
        return;
    // m_caricamento keeps these setText calls from being treated as typing.
    m_caricamento = true;
    if (inModifica) {
        // what was typed in the row in edit stays
        ui->E_DESCRIZIONE->setText(descrizione);
        ui->E_IDENTIFICATIVOSDI->setText(identificativo);
    } else {
        ui->E_DESCRIZIONE->setText(
            m_elenco.Q_ELENCO_DOCUMENTI.FieldByName(QStringLiteral("DESCRIZIONE")).AsString());
        ui->E_IDENTIFICATIVOSDI->setText(
            m_elenco.Q_ELENCO_DOCUMENTI.FieldByName(QStringLiteral("IDENTIFICATIVOSDI")).AsString());
    }
    ui->E_LINK_DOCUMENTO->setText(file);
    m_caricamento = false;
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::TIPO_FILE_APRIClick()
{
    APRI_FILE_COLLEGATO(link());
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::SB_CERCA_ANAGRClick()
{
    SCH_ANAGRAFICA scelta;
    INIZIALIZZA_SCH_ANAGRAFICA(scelta);
    bool trovata = false;
    // Either search leaves trovata false when nothing was chosen; the quick search signals a
    // choice with a CODICE_SCELTO above zero.
    if (ricercaAnagrafica()) {
        trovata = ricercaAnagrafica()(this, ui->E_NOMINATIVO->text(), scelta);
    } else {
        TFRM_RICVELOCEANAGR ricerca(this);
        ricerca.TESTO_RICERCA = ui->E_NOMINATIVO->text();
        ricerca.exec();
        trovata = ricerca.CODICE_SCELTO > 0;
        if (trovata)
            scelta = ricerca.ANAGRAFICA_SCELTA;
    }
    if (!trovata)
        return;
    ui->E_NOMINATIVO->setText(scelta.NOMINATIVO);
    // The chosen account becomes the dialog's and the list's account, and the row enters edit so
    // it is saved.
    ANAGRAFICA = scelta;
    m_elenco.COD_ANAGRAFICA = scelta.CODICE;
    entraInModifica();
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::SB_ETICHETTAClick()
{
    STAMPA_ETICHETTA_DOCUMENTO(COD_DOCUMENTO, ANAGRAFICA);
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::Label6DblClick()
{
    // Shows only the file name of the link.
    ui->Label6->setText(nomeSenzaCartella(link()));
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::Label9Click()
{
    if (VERIFICA_CONSEGNA_SDI(link(), ANAGRAFICA.SDI_PA))
        NOTIFICA().information(QStringLiteral("Processo di consegna completato"));
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::Label10DblClick()
{
    // Shows the path in the backup only for links that do not already contain BACKUP, in any case.
    if (!link().toUpper().contains(QLatin1String("BACKUP")))
        NOTIFICA().information(PERCORSO_IN_BACKUP(link()));
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::Label11DblClick()
{
    QString nome;
    RECORD_DATA_GMA data;
    CERCA_FILE_IN_BACKUP(link(), nome, data);
    // A GIORNO of 0 means the file was not found; otherwise day and month are padded to two digits
    // and the year to four, followed by the name found.
    if (data.GIORNO != 0)
        ui->Label12->setText(QStringLiteral("- %1/%2/%3 (%4)")
                                 .arg(data.GIORNO, 2, 10, QLatin1Char('0'))
                                 .arg(data.MESE, 2, 10, QLatin1Char('0'))
                                 .arg(data.ANNO, 4, 10, QLatin1Char('0'))
                                 .arg(nome));
    else
        ui->Label12->setText(QStringLiteral("- File non Trovato "));
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::TabSheet2Show()
{
    // Both lists are cleared first, so an early return leaves them empty rather than stale.
    ui->ELENCO_RISPOSTE->clear();
    ui->FLB_FILES->clear();
    QString errore;
    m_cartellaRicevute = CARTELLA_RICEVUTE_SDI(&errore);
    // The folder's files are listed whenever the folder is known, even without a document.
    if (!m_cartellaRicevute.isEmpty())
        ui->FLB_FILES->addItems(QDir(m_cartellaRicevute).entryList(QDir::Files, QDir::Name));
    if (COD_DOCUMENTO == 0)
        return;
    if (m_cartellaRicevute.isEmpty()) {
        // A missing receipts folder is reported only when the incoming folder is set; otherwise
        // the tab simply stays empty.
        if (!IMPOSTAZIONI.PA_DOCUMENTI_IN.trimmed().isEmpty())
            NOTIFICA().warning(errore);
        return;
    }
    db::Query &q = m_elenco.Q_ELENCO_DOCUMENTI;
    QStringList link;
    const int colonna = q.FieldIndex(QStringLiteral("LINK_DOCUMENTO"));
    // Collects the links of every row in the list, not just the current one.
    for (int r = 0; q.Active() && colonna >= 0 && r < q.RecordCount(); ++r)
        link << q.value(r, colonna).toString();
    ui->ELENCO_RISPOSTE->addItems(ELENCO_RICEVUTE_SDI(link));
}

void TFRM_ELENCO_DOCUMENTI_ESTERNI::ELENCO_RISPOSTEClick()
{
    ui->MESSAGGI->clear();
    const QListWidgetItem *scelta = ui->ELENCO_RISPOSTE->currentItem();
    // Nothing is read without a selected receipt or a known receipts folder.
    if (!scelta || m_cartellaRicevute.isEmpty())
        return;
    QStringList righe;
    QString tempo, tipo, esito;
    try {
        LEGGI_RICEVUTA_SDI(QDir(m_cartellaRicevute).filePath(scelta->text()), righe, tempo, tipo, esito);
    } catch (const std::exception &e) {
        // the reader's error, in the chronology and as a message
        righe << QStringLiteral("ERRORE : ") + QString::fromUtf8(e.what());
        ui->MESSAGGI->setPlainText(righe.join(QLatin1Char('\n')));
        // The error is shown in the chronology, then rethrown so that ESEGUI_PROTETTO reports it
        // as a message.
        throw;
    }
    // The kind read from the receipt closes the chronology.
    righe << tipo;
    ui->MESSAGGI->setPlainText(righe.join(QLatin1Char('\n')));
}
