/*
 * Edits the program's general settings (IMPOSTAZIONI) and the system-options row (Q_OPZIONI) in
 * one dialog. Most controls are bound to ZUP_Setting members through tables that pair a control
 * name with a member pointer, so showing and applying walk the same tables. Settings change only
 * when "&Applica" copies the controls back and calls SALVA_IMPOSTAZIONI. Q_OPZIONI instead enters
 * edit mode and takes each value as soon as its control is clicked or typed into, and is posted
 * only on apply. The combos must be filled before any value is shown, because selecting a value
 * means finding its code among the combo's items.
 */
#include "core/admin/forms/settings_dialogs_general.h"
#include "core/base/installation.h"
#include "core/data/archive.h"
#include "platform/dialogs/file_dialogs.h"
#include "ui_settings_dialogs_general.h"

#include "core/admin/forms/settings_dialogs_other.h"
#include "core/admin/settings_dialogs_logic.h"
#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/dataset_closing.h"
#include "core/services/siblings.h"
#include "core/session/data_module.h"
#include "core/ui/button_glyphs.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/protected_command.h"
#include "core/ui/unsaved_input.h"
#include "platform/dates/dates.h"

#include <QMenuBar>

namespace
{

using CampoTesto = QString ZUP_Setting::*;
using CampoIntero = int ZUP_Setting::*;

// The installation variants of this window, one row each.
enum class VarianteImpostazioniGenerali {
    // Read in the constructor through attiva to change the text of the transport-VAT label.
    TrasportoIvaInclusa,
};

// The table is a function-local static, built once on the first call.
const installazione::Varianti<VarianteImpostazioniGenerali> &variantiImpostazioniGenerali()
{
    static const installazione::Varianti<VarianteImpostazioniGenerali> tabella{
        {VarianteImpostazioniGenerali::TrasportoIvaInclusa,
         {1061}}, // transport costs VAT-included by default
    };
    return tabella;
}

// controllo is found with findChild by object name; campo is read and written as s.*campo on the
// ZUP_Setting instance.
struct Testo {
    const char *controllo;
    CampoTesto campo;
};
// Same pairing as Testo, for int members; the text of the edit is converted with toInt.
struct Intero {
    const char *controllo;
    CampoIntero campo;
};

// Edits of text fields.
const Testo kTesti[] = {
    {"E_IP_SERVER", &ZUP_Setting::IP_SERVER},
    {"E_File_Splash_01", &ZUP_Setting::File_Splash_01},
    {"E_File_WAV_Intro", &ZUP_Setting::File_WAV_Intro},
    {"E_DB_Principale", &ZUP_Setting::DB_Principale},
    {"E_DB_Comuni", &ZUP_Setting::DB_Comuni},
    {"E_DB_Banche", &ZUP_Setting::DB_Banche},
    {"E_DB_Secondario", &ZUP_Setting::DB_Secondario},
    {"E_SENTIERO_LOG", &ZUP_Setting::SENTIERO_LOG},
    {"E_LINK_FOTO", &ZUP_Setting::LINK_FOTO},
    {"E_DIR_TRASFERIMENTO", &ZUP_Setting::DIR_TRASFERIMENTO},
    {"E_NCOPIE_3", &ZUP_Setting::NCOPIE_3},
    {"E_NCOPIE_1", &ZUP_Setting::NCOPIE_1},
    {"E_DOCUMENTO_001", &ZUP_Setting::DOCUMENTO_001},
    {"E_DIR_DOCUMENTI", &ZUP_Setting::DIR_DOCUMENTI},
    {"E_PA_DOCUMENTI", &ZUP_Setting::PA_DOCUMENTI},
    {"E_PA_DOCUMENTI_IN", &ZUP_Setting::PA_DOCUMENTI_IN},
    {"E_ARCHIVIAFE_IN", &ZUP_Setting::ARCHIVIAFE_IN},
    {"E_ARCHIVIAFE_OUT", &ZUP_Setting::ARCHIVIAFE_OUT},
    {"E_PATH_MISURATORE_FISCALE", &ZUP_Setting::PATH_MISURATORE_FISCALE},
    {"E_PRG_VESPRA", &ZUP_Setting::PRG_VESPRA},
    {"E_PERC_RIVALSA", &ZUP_Setting::PERC_RIVALSA},
};

// Check boxes of S/N fields (ticked = "S").
const Testo kSiNo[] = {
    {"CK_PREZZO_IVA", &ZUP_Setting::PREZZO_IVA},
    {"CK_PREZZOA_IVA", &ZUP_Setting::PREZZOA_IVA},
    {"CK_APREZZO_ACQ", &ZUP_Setting::APREZZO_ACQ},
    {"CK_NOTE_ARTICOLO", &ZUP_Setting::NOTE_ARTICOLO},
    {"CK_DDT_STAMPA_IM", &ZUP_Setting::DDT_STAMPA_IM},
    {"CK_DDT_STAMPA_TOT", &ZUP_Setting::DDT_STAMPA_TOT},
    {"CK_FATT_STAMPA_IM", &ZUP_Setting::FATT_STAMPA_IM},
    {"CK_IVA_SPEDIZIONE", &ZUP_Setting::IVA_SPEDIZIONE},
    {"CK_ULTIMO_PREZZO", &ZUP_Setting::ULTIMO_PREZZO},
    {"CK_FLAG_ARROTONDAMENTO", &ZUP_Setting::FLAG_ARROTONDAMENTO},
    {"CK_VINCOLO_ASSOCIA", &ZUP_Setting::VINCOLO_ASSOCIA},
    {"CK_SCUO_BARCODE", &ZUP_Setting::SCUO_BARCODE},
    {"CK_SCUO_CLIENTI", &ZUP_Setting::SCUO_CLIENTI},
    {"CK_FATT_DEFISCA", &ZUP_Setting::FATT_DEFISCA},
    {"CK_RIASSEGNAMENTO", &ZUP_Setting::RIASSEGNAMENTO},
    {"CK_ISBN_INLISTA", &ZUP_Setting::ISBN_INLISTA},
    {"CK_ORDINI_DITTA", &ZUP_Setting::ORDINI_DITTA},
    {"CK_MULTIDITTA", &ZUP_Setting::MULTIDITTA},
    {"CK_CENTRICOSTO", &ZUP_Setting::CENTRICOSTO},
};

// Edits of integer fields: a text that is not an integer stops "&Applica".
const Intero kInteri[] = {
    {"E_ANNO_CORRENTE", &ZUP_Setting::ANNO_CORRENTE},
    {"E_ZUPCOD", &ZUP_Setting::ZUPCOD},
    {"E_CIFRE_DECIMALI", &ZUP_Setting::CIFRE_DECIMALI},
};

// Printer combos: the index in the system's printer list, as text.
const Testo kStampanti[] = {
    {"CB_STAMPANTE_ETICHETTE", &ZUP_Setting::STAMPANTE_ETICHETTE},
    {"CB_STAMPANTE_PDF", &ZUP_Setting::STAMPANTE_PDF},
    {"CB_STAMPANTE_PREDEFINITA", &ZUP_Setting::STAMPANTE_PREDEFINITA},
};

// VAT combos of the documents' costs.
const Intero kIvaSpese[] = {
    {"CB_COD_IVA_INCASSO", &ZUP_Setting::COD_IVA_INCASSO},
    {"CB_COD_IVA_SPEDIZIONE", &ZUP_Setting::COD_IVA_SPEDIZIONE},
};

// "..." buttons SB_<name> beside the edits E_<name>: a file of the filter, or a folder.
struct Scelta {
    // Builds both the button name "SB_" + nome and the edit name "E_" + nome, so both controls
    // must exist with exactly these names.
    const char *nome;
    const char *filtro; // nullptr: a folder, chosen with the prompt
    // Used only when filtro is nullptr, as the title of the folder dialog.
    const char *richiesta;
};
const char *const kCartellina = "Selezionare una cartellina :";
const char *const kArchivi = "Archivi (*.db *.sqlite)";
const char *const kProgrammi = "Programmi (*.exe *.EXE);;Tutti i file (*)";
const Scelta kScelte[] = {
    {"File_Splash_01", "Immagini (*.jpg *.jpeg *.png *.bmp)", nullptr},
    {"File_WAV_Intro", "Suoni (*.wav)", nullptr},
    {"DB_Principale", kArchivi, nullptr},
    {"DB_Comuni", kArchivi, nullptr},
    {"DB_Banche", kArchivi, nullptr},
    {"DB_Secondario", kProgrammi, nullptr},
    {"SENTIERO_LOG", nullptr, kCartellina},
    {"LINK_FOTO", nullptr, kCartellina},
    {"DIR_TRASFERIMENTO", nullptr, kCartellina},
    {"DOCUMENTO_001", "Documenti Word (*.docx)", nullptr},
    {"DIR_DOCUMENTI", nullptr, kCartellina},
    {"PA_DOCUMENTI", nullptr, "Selezionare una cartellina per archiviare le fatture Elettroniche emesse :"},
    {"PA_DOCUMENTI_IN", nullptr,
     "Selezionare una cartellina per archiviare le fatture Elettroniche ricevute :"},
    {"ARCHIVIAFE_IN", nullptr,
     "Selezionare una cartellina dove archiviare le fatture Elettroniche Entrata (Es. per amministrazione ) "
     ":"},
    {"ARCHIVIAFE_OUT", nullptr,
     "Selezionare una cartellina dove archiviare le fatture Elettroniche Uscita (Es. per amministrazione ) "
     ":"},
    {"PATH_MISURATORE_FISCALE", nullptr, kCartellina},
    {"PRG_VESPRA", kProgrammi, nullptr},
};

// Index of the glyph in Accesso_dati->ICONE_24x24 that is put on the folder buttons.
constexpr int kFiguraCartella = 23;
// The same format parses MAGAZZINO_DAL/AL on show and writes them on apply, so an unchanged date
// is saved exactly as it was read.
const QString kFormatoData = QStringLiteral("dd/MM/yyyy");

// Selects the item carrying the code (none when no item carries it).
void seleziona(QComboBox *combo, int codice)
{
    // Codes are kept as strings under RUOLO_CODICE, hence QString::number. When findData finds
    // nothing it returns -1, which clears the selection.
    combo->setCurrentIndex(combo->findData(QString::number(codice), RUOLO_CODICE));
}

QString codiceScelto(const QComboBox *combo)
{
    // Callers check first that an item is current or that the combo's text is not empty.
    return datiVoceCombo(combo, combo->currentIndex()).CODICE;
}

} // namespace

TFRM_CONFGENERALE::TFRM_CONFGENERALE(QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_CONFGENERALE>())
{
    ui->setupUi(this);
    Q_OPZIONI.setParent(this);
    Q_OPZIONI.SetName(QStringLiteral("Q_OPZIONI"));
    auto *menu = new QMenuBar(this);
    layout()->setMenuBar(menu);
    // The menu bar is built in code; its only action runs the VAT-code update in
    // Aggiornamento1Click.
    QAction *aggiornamento = menu->addMenu(QStringLiteral("Utilità"))
                                 ->addAction(QStringLiteral("Aggiornamento Cod. IVA 17/09/2011"));
    aggiornamento->setObjectName(QStringLiteral("Aggiornamento1"));
    connect(aggiornamento, &QAction::triggered, this, &TFRM_CONFGENERALE::Aggiornamento1Click);

    // Must run before mostraImpostazioni and mostraOpzioni, whose seleziona calls search the
    // loaded items.
    caricaCombo();
    // The main archive path is shown but cannot be changed here; applying writes its unchanged
    // text back.
    ui->E_DB_Principale->setEnabled(false);
    ui->SB_DB_Principale->setEnabled(false);
    // The accounting tab is shown only to the user named "admin".
    ui->PageControl1->setTabVisible(ui->PageControl1->indexOf(ui->TS_CONTABILITA),
                                    IMPOSTAZIONI.UTENTE_CORRENTE == QLatin1String("admin"));
    mostraImpostazioni();
    // When opening the options fails, the option controls keep their designer defaults.
    if (ESEGUI_PROTETTO([this] { APRI_OPZIONI_SISTEMA(Q_OPZIONI); }))
        mostraOpzioni();
    if (variantiImpostazioniGenerali().attiva(VarianteImpostazioniGenerali::TrasportoIvaInclusa))
        ui->L_IVA_SPEDIZIONE->setText(QStringLiteral("Iva inclusa nelle spese di trasporto. (Predefinita) "));
    // The advanced button is shown only when the sibling batch-mail program is found.
    ui->SB_AVANZATE->setVisible(!PROGRAMMA_FRATELLO(QStringLiteral("ZUP_BATCH_MAIL.exe")).isEmpty());

    collegaScelteFile();
    collegaOpzioni();
    // Keeps the symbol label in step with the currency. It is also set once below, because the
    // currency was selected before this connection existed.
    connect(ui->CB_VALUTA_ARTICOLO, &QComboBox::currentIndexChanged, this,
            [this](int i) { ui->L_SIMBOLO->setText(datiVoceCombo(ui->CB_VALUTA_ARTICOLO, i).TESTO_2); });
    ui->L_SIMBOLO->setText(
        datiVoceCombo(ui->CB_VALUTA_ARTICOLO, ui->CB_VALUTA_ARTICOLO->currentIndex()).TESTO_2);
    connect(ui->SB_APPLICA, &QPushButton::clicked, this, &TFRM_CONFGENERALE::SB_APPLICAClick);
    connect(ui->SB_ANNULLA, &QPushButton::clicked, this, &TFRM_CONFGENERALE::SB_ANNULLAClick);
    connect(ui->SB_AVANZATE, &QPushButton::clicked, this, &TFRM_CONFGENERALE::SB_AVANZATEClick);
    // Snapshot of what the controls show after loading; done compares it with a fresh one to
    // detect unsaved input.
    m_campiLetti = CAMPI_MOSTRATI(this);
}

TFRM_CONFGENERALE::~TFRM_CONFGENERALE() = default;

void TFRM_CONFGENERALE::caricaCombo()
{
    // Every combo comes from ARCHIVIO_DATI with the same fixed trailing argument; voceVuota adds
    // an empty first item.
    const auto carica = [](const QString &tabella, const QString &campi, const QString &clausola,
                           const QString &ordine, QComboBox *combo, bool voceVuota) {
        CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, tabella, QString(), QString(), campi, clausola, ordine, combo,
                                voceVuota, false);
    };
    carica(QStringLiteral("LISTINO_DOCUMENTI"), QStringLiteral("CODICE, NOME_LISTINO"), QString(),
           QStringLiteral("NOME_LISTINO"), ui->CB_LISTINO_DETTAGLIO, true);
    for (QComboBox *iva : {ui->CB_COD_IVA_INCASSO, ui->CB_COD_IVA_SPEDIZIONE, ui->CB_COD_IVA_DEFAULT})
        carica(QStringLiteral("TB_IVA"), QStringLiteral("CODICE, DESCRIZIONE"), QString(),
               QStringLiteral("DESCRIZIONE"), iva, false);
    carica(QStringLiteral("TB_MONETE"), QStringLiteral("CODICE, DESCRIZIONE, SIMBOLO"), QString(),
           QStringLiteral("DESCRIZIONE"), ui->CB_VALUTA_ARTICOLO, false);
    // Carriers are type 'V' and not cancelled; agents are type 'A' with no filter on ANNULLATO.
    carica(QStringLiteral("TB_ANAGRAFICA"), QStringLiteral("CODICE, RAGSOC"),
           QStringLiteral("WHERE COD_TIPO='V' AND ANNULLATO=FALSE"), QStringLiteral("RAGSOC"), ui->CB_VETTORE,
           true);
    carica(QStringLiteral("TB_ANAGRAFICA"), QStringLiteral("CODICE, RAGSOC"),
           QStringLiteral("WHERE COD_TIPO='A'"), QStringLiteral("RAGSOC"), ui->CB_AGENTE, true);
    // The printer list is read once and copied into all three printer combos, so one position
    // means the same printer in each.
    const QStringList stampanti = ELENCO_STAMPANTI();
    for (const Testo &t : kStampanti)
        findChild<QComboBox *>(QLatin1String(t.controllo))->addItems(stampanti);
}

void TFRM_CONFGENERALE::mostraImpostazioni()
{
    const ZUP_Setting &s = IMPOSTAZIONI;
    for (const Testo &t : kTesti)
        findChild<QLineEdit *>(QLatin1String(t.controllo))->setText(s.*t.campo);
    for (const Testo &t : kSiNo)
        findChild<QCheckBox *>(QLatin1String(t.controllo))->setChecked(s.*t.campo == QLatin1String("S"));
    for (const Intero &i : kInteri)
        findChild<QLineEdit *>(QLatin1String(i.controllo))->setText(QString::number(s.*i.campo));
    ui->CK_STATO_VISUALIZZA_QUERY->setChecked(s.STATO_VISUALIZZA_QUERY == 1);

    for (auto [edit, testo] :
         {std::pair{ui->DT_MAGAZZINO_DAL, s.MAGAZZINO_DAL}, std::pair{ui->DT_MAGAZZINO_AL, s.MAGAZZINO_AL}}) {
        const QDate data = QDate::fromString(testo.trimmed(), kFormatoData);
        // A date that does not parse, such as an empty text, shows today, and applying would then
        // save today.
        edit->setDate(data.isValid() ? data : QDate::currentDate());
    }
    // The currency code is stored as text; a non-numeric value becomes 0 and clears the combo
    // unless an item carries the code "0".
    seleziona(ui->CB_VALUTA_ARTICOLO, s.VALUTA_ARTICOLO.trimmed().toInt());
    seleziona(ui->CB_COD_IVA_DEFAULT, s.COD_IVA_DEFAULT);

    // Refreshes the last inventory date in IMPOSTAZIONI before showing it; on failure the value
    // already held is shown.
    ESEGUI_PROTETTO([] { IMPOSTAZIONI.DATA_ULTIMO_INVENTARIO = ULTIMA_DATA_INVENTARIO(); });
    QString data;
    DateAnsiToChar(data, s.DATA_ULTIMO_INVENTARIO, 0);
    ui->L_DATA_ULTIMO_INVENTARIO->setText(data);

    ui->L_MAIL_SISTEMA->setText(s.MAIL_SISTEMA);
    ui->L_TITOLO_MAIL_SISTEMA->setVisible(!s.MAIL_SISTEMA.isEmpty());
    ui->L_MAIL_SISTEMA->setVisible(!s.MAIL_SISTEMA.isEmpty());
    // A code of 0 or less selects item 0, the empty item that caricaCombo added to the agent
    // combo.
    if (s.CODAGENTE_PREDEFINITO >= 1)
        seleziona(ui->CB_AGENTE, s.CODAGENTE_PREDEFINITO);
    else
        ui->CB_AGENTE->setCurrentIndex(0);

    for (const Testo &t : kStampanti) {
        auto *combo = findChild<QComboBox *>(QLatin1String(t.controllo));
        bool ok = false;
        const int indice = (s.*t.campo).trimmed().toInt(&ok);
        // A stored index outside the current printer list, e.g. "5" with three printers, leaves no
        // printer selected.
        combo->setCurrentIndex(ok && indice >= 0 && indice < combo->count() ? indice : -1);
    }
    // A code whose VAT row has a description is looked for; any other code shows the first item.
    for (const Intero &i : kIvaSpese) {
        auto *combo = findChild<QComboBox *>(QLatin1String(i.controllo));
        // A description is used here as the test that the VAT row exists.
        if (!LEGGI_COLONNA_CODICE(QStringLiteral("TB_IVA"), QStringLiteral("DESCRIZIONE"), s.*i.campo)
                 .isEmpty())
            seleziona(combo, s.*i.campo);
        else
            combo->setCurrentIndex(combo->count() > 0 ? 0 : -1);
    }
}

void TFRM_CONFGENERALE::mostraOpzioni()
{
    db::Query &o = Q_OPZIONI;
    // Reads the column of the current Q_OPZIONI row as an integer.
    const auto intero = [&o](const char *colonna) {
        return o.FieldByName(QLatin1String(colonna)).AsInteger();
    };
    ui->CK_ATTIVAZIONE_CONTABILITA->setChecked(intero("ATTIVAZIONE_CONTABILITA") != 0);
    ui->CK_ATTIVAZIONE_PRIMANOTA->setChecked(intero("ATTIVAZIONE_PRIMANOTA") != 0);
    // FIND_CODICE is ticked only by exactly 1, while the two activation flags are ticked by any
    // non-zero value.
    ui->CK_FIND_CODICE->setChecked(intero("FIND_CODICE") == 1);
    ui->E_WEB_ARCHIVIO->setText(o.FieldByName(QStringLiteral("WEB_ARCHIVIO")).AsString());
    const int scambio = intero("WEB_TIPOSCAMBIO");
    // WEB_TIPOSCAMBIO picks one of the three radio buttons; a value outside 1..3 leaves all of
    // them unticked.
    for (int n = 1; n <= 3; ++n)
        findChild<QRadioButton *>(QStringLiteral("RB_WEB_TIPOSCAMBIO_%1").arg(n))->setChecked(n == scambio);

    const int vettore = intero("COD_VETTORE_DEFAULT");
    if (vettore >= 1)
        seleziona(ui->CB_VETTORE, vettore);
    else
        ui->CB_VETTORE->setCurrentIndex(0);
    const int listino = intero("COD_LISTINO_DETTAGLIO");
    // A price-list code that is not positive, or whose row has no name, leaves the combo as
    // caricaCombo filled it.
    if (listino > 0 &&
        !LEGGI_COLONNA_CODICE(QStringLiteral("LISTINO_DOCUMENTI"), QStringLiteral("NOME_LISTINO"), listino)
             .isEmpty())
        seleziona(ui->CB_LISTINO_DETTAGLIO, listino);
}

void TFRM_CONFGENERALE::collegaScelteFile()
{
    for (const Scelta &sc : kScelte) {
        auto *bottone = findChild<QPushButton *>(QStringLiteral("SB_") + QLatin1String(sc.nome));
        auto *edit = findChild<QLineEdit *>(QStringLiteral("E_") + QLatin1String(sc.nome));
        // Only folder choosers get the folder glyph, and only when Accesso_dati exists.
        if (!sc.filtro && Accesso_dati)
            IMPOSTA_GLIFO_BOTTONE(Accesso_dati->ICONE_24x24, bottone, kFiguraCartella);
        // sc is copied into the lambda and edit is captured as a pointer, so each button keeps its
        // own entry after the loop ends.
        connect(bottone, &QPushButton::clicked, this, [this, sc, edit] {
            const QString scelto =
                sc.filtro ? dialogs::openFileName(this, QString(), edit->text(), QString::fromUtf8(sc.filtro))
                          : dialogs::existingDirectory(this, QString::fromUtf8(sc.richiesta), edit->text());
            // A cancelled dialog returns an empty string, which leaves the edit unchanged.
            if (!scelto.isEmpty())
                edit->setText(scelto);
        });
    }
}

// Each option control writes its column at once, through scriviOpzione, which puts Q_OPZIONI in
// edit mode.
void TFRM_CONFGENERALE::collegaOpzioni()
{
    for (auto [casella, colonna] :
         {std::pair{ui->CK_ATTIVAZIONE_CONTABILITA, QStringLiteral("ATTIVAZIONE_CONTABILITA")},
          std::pair{ui->CK_ATTIVAZIONE_PRIMANOTA, QStringLiteral("ATTIVAZIONE_PRIMANOTA")},
          std::pair{ui->CK_FIND_CODICE, QStringLiteral("FIND_CODICE")}})
        connect(casella, &QCheckBox::clicked, this,
                [this, colonna = colonna](bool spuntata) { scriviOpzione(colonna, spuntata ? 1 : 0); });
    connect(ui->E_WEB_ARCHIVIO, &QLineEdit::textEdited, this,
            [this](const QString &testo) { scriviOpzione(QStringLiteral("WEB_ARCHIVIO"), testo); });
    for (int n = 1; n <= 3; ++n)
        connect(findChild<QRadioButton *>(QStringLiteral("RB_WEB_TIPOSCAMBIO_%1").arg(n)),
                &QRadioButton::clicked, this,
                [this, n] { scriviOpzione(QStringLiteral("WEB_TIPOSCAMBIO"), n); });
    // These combos only put Q_OPZIONI into edit mode; carrier and price list are written on apply.
    // Activating the agent or VAT combos still makes apply post Q_OPZIONI.
    for (QComboBox *combo : {ui->CB_VETTORE, ui->CB_AGENTE, ui->CB_LISTINO_DETTAGLIO, ui->CB_COD_IVA_INCASSO,
                             ui->CB_COD_IVA_SPEDIZIONE})
        connect(combo, &QComboBox::activated, this,
                [this] { ESEGUI_PROTETTO([this] { modificaOpzioni(); }); });
}

void TFRM_CONFGENERALE::modificaOpzioni()
{
    // Enters edit only from Browse; a row already in edit, or an inactive query, is left as it is.
    if (Q_OPZIONI.Active() && Q_OPZIONI.State() == db::DataSetState::Browse)
        Q_OPZIONI.Edit();
}

void TFRM_CONFGENERALE::scriviOpzione(const QString &colonna, const QVariant &valore)
{
    // Entering edit and writing the value share one protected call, so an error in either is
    // reported once and stops both.
    ESEGUI_PROTETTO([&] {
        modificaOpzioni();
        Q_OPZIONI.FieldByName(colonna).SetValue(valore);
    });
}

void TFRM_CONFGENERALE::SB_APPLICAClick()
{
    // Every integer is parsed before anything is written, so a bad text leaves IMPOSTAZIONI
    // untouched.
    int interi[std::size(kInteri)];
    for (size_t i = 0; i < std::size(kInteri); ++i) {
        const QString testo = findChild<QLineEdit *>(QLatin1String(kInteri[i].controllo))->text();
        bool ok = false;
        interi[i] = testo.trimmed().toInt(&ok);
        if (!ok) {
            // For example "20a" in E_ANNO_CORRENTE shows the conversion error, and the dialog
            // stays open.
            NOTIFICA().error(ErroreConversione(testo).messaggio());
            return;
        }
    }

    ZUP_Setting &s = IMPOSTAZIONI;
    for (const Testo &t : kTesti)
        s.*t.campo = findChild<QLineEdit *>(QLatin1String(t.controllo))->text();
    for (const Testo &t : kSiNo)
        s.*t.campo = findChild<QCheckBox *>(QLatin1String(t.controllo))->isChecked() ? QStringLiteral("S")
                                                                                     : QStringLiteral("N");
    for (size_t i = 0; i < std::size(kInteri); ++i)
        s.*kInteri[i].campo = interi[i];
    s.STATO_VISUALIZZA_QUERY = ui->CK_STATO_VISUALIZZA_QUERY->isChecked() ? 1 : 0;
    s.MAGAZZINO_DAL = ui->DT_MAGAZZINO_DAL->date().toString(kFormatoData);
    s.MAGAZZINO_AL = ui->DT_MAGAZZINO_AL->date().toString(kFormatoData);
    // A combo with no current item keeps the value already held in IMPOSTAZIONI.
    if (ui->CB_VALUTA_ARTICOLO->currentIndex() >= 0)
        s.VALUTA_ARTICOLO = codiceScelto(ui->CB_VALUTA_ARTICOLO);
    if (ui->CB_COD_IVA_DEFAULT->currentIndex() >= 0)
        s.COD_IVA_DEFAULT = codiceScelto(ui->CB_COD_IVA_DEFAULT).toInt();
    for (const Testo &t : kStampanti)
        s.*t.campo = QString::number(findChild<QComboBox *>(QLatin1String(t.controllo))->currentIndex());
    for (const Intero &i : kIvaSpese) {
        const auto *combo = findChild<QComboBox *>(QLatin1String(i.controllo));
        if (combo->currentIndex() >= 0)
            s.*i.campo = codiceScelto(combo).toInt();
    }
    // The empty item has empty text, so choosing it keeps the previous agent code rather than
    // clearing it.
    if (!ui->CB_AGENTE->currentText().isEmpty())
        s.CODAGENTE_PREDEFINITO = codiceScelto(ui->CB_AGENTE).toInt();
    // The settings are saved before the options are posted, so a failed Post keeps the dialog open
    // with the settings already saved.
    SALVA_IMPOSTAZIONI();

    const bool opzioniSalvate = ESEGUI_PROTETTO([this] {
        // Options that were never touched have nothing to post.
        if (Q_OPZIONI.State() != db::DataSetState::Edit)
            return;
        if (!ui->CB_LISTINO_DETTAGLIO->currentText().isEmpty())
            Q_OPZIONI.FieldByName(QStringLiteral("COD_LISTINO_DETTAGLIO"))
                .SetValue(codiceScelto(ui->CB_LISTINO_DETTAGLIO).toInt());
        if (!ui->CB_VETTORE->currentText().isEmpty())
            Q_OPZIONI.FieldByName(QStringLiteral("COD_VETTORE_DEFAULT"))
                .SetValue(codiceScelto(ui->CB_VETTORE).toInt());
        Q_OPZIONI.Post();
    });
    // The dialog is accepted only when the options step ran without error.
    if (opzioniSalvate)
        accept();
}

void TFRM_CONFGENERALE::SB_ANNULLAClick()
{
    // Tells done to skip the unsaved-input question.
    m_annullata = true; // dropped on purpose
    reject();
}

void TFRM_CONFGENERALE::SB_AVANZATEClick()
{
    TFRM_CONFALTRE altre(this);
    altre.exec();
}

void TFRM_CONFGENERALE::Aggiornamento1Click()
{
    // Uses the VAT codes held in IMPOSTAZIONI, so combo changes not yet applied are not used.
    ESEGUI_PROTETTO(
        [] { AGGIORNA_IVA_DOCUMENTI(IMPOSTAZIONI.COD_IVA_INCASSO, IMPOSTAZIONI.COD_IVA_SPEDIZIONE); });
}

void TFRM_CONFGENERALE::done(int risultato)
{
    // Asks only when closing neither by apply nor by "Annulla", and the controls differ from the
    // snapshot. When CHIUDI_CHIEDENDO returns false, the close is abandoned.
    if (risultato != QDialog::Accepted && !m_annullata && CAMPI_MOSTRATI(this) != m_campiLetti &&
        !CHIUDI_CHIEDENDO(this, [this] { SB_APPLICAClick(); }))
        return;
    // Reset so that a later close of the same dialog is checked again.
    m_annullata = false;
    // Drops option edits that were never posted; after a successful apply, Post has already stored
    // them.
    Q_OPZIONI.Cancel();
    CHIUDO_TABELLE_FORM(this);
    QDialog::done(risultato);
}
