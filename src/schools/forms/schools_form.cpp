/*
 * Runs the school list dialog. A search built from the filter widgets fills m_scuole and its
 * read-only grid, and every command that acts on a school reads the grid's current row through
 * scuolaCorrente. The caller sets the public fields before showing the dialog. When a school is
 * handed in, showEvent runs a first search, and the first activation then opens that school's
 * classes. Opening the classes passes the mode, book, pupil and class fields on to TFRM_CLASSI,
 * copies PRENOTAZIONE_SALVATA back, and closes the list when a reservation was saved. The print
 * and import panels work from the same current school: pupil-list programs get the main database
 * and codes, and a workbook's first sheet is read into m_foglio before its adoptions are imported.
 */
#include "schools/forms/schools_form.h"
#include "platform/dialogs/file_dialogs.h"
#include "ui_schools_form.h"

#include "core/base/busy_cursor.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/records/loaders_accounts.h"
#include "core/services/siblings.h"
#include "core/ui/combo_loaders.h"
#include "core/ui/grid_model.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "schools/adoption_spreadsheet.h"
#include "schools/adoption_xml.h"
#include "schools/forms/classes_form.h"
#include "schools/forms/school_card.h"
#include "schools/forms/school_print_forms.h"

#include <QFileDialog>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QShowEvent>
#include <QTableView>
#include <QTreeWidget>

TFRM_SCUOLE::TFRM_SCUOLE(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_SCUOLE>())
{
    ui->setupUi(this);
    using R = RIGA_SCUOLA;
    using griglia::Tipo;
    // The columns read each RIGA_SCUOLA; grid row r is m_scuole[r], which is how scuolaCorrente
    // maps a row back to a school code.
    m_griglia = new griglia::ModelloGriglia<R>(this);
    m_griglia->impostaColonne({
        {QStringLiteral("Tipo"), Tipo::Testo, [](const R &r) { return QVariant(r.S_TIPO); }},
        {QStringLiteral("Nominativo"), Tipo::Testo, [](const R &r) { return QVariant(r.NOMINATIVO); }},
        {QStringLiteral("Comune"), Tipo::Testo, [](const R &r) { return QVariant(r.COMUNE); }},
        {QStringLiteral("Prov."), Tipo::Testo, [](const R &r) { return QVariant(r.PROVINCIA); }},
        {QStringLiteral("Tel."), Tipo::Testo, [](const R &r) { return QVariant(r.TEL); }},
    });
    QTableView *g = ui->DBG_SCUOLE;
    g->setModel(m_griglia);
    griglia::solaLettura(g, {.unaRiga = true, .senzaNumeri = true, .ultimaEstesa = true});

    // FormCreate: the school types, an empty choice first (no condition).
    CARICA_COMBO_DA_TABELLA(ARCHIVIO_DATI, QStringLiteral("SCUO_CATEGORIA"), QString(), QString(),
                            QStringLiteral("CODICE, S_CATEGORIA"), QStringLiteral("WHERE CODICE > 0"),
                            QStringLiteral("S_CATEGORIA"), ui->LC_TIPOSCUOLA, true, false);
    // Index 0 is the empty choice, so a new list searches without a type filter; CERCA_SCUOLEClick
    // adds COD_TIPO only when the combo's text is not empty.
    ui->LC_TIPOSCUOLA->setCurrentIndex(0);

    // The print tool window.
    ui->TW_STAMPE->setParent(this, Qt::Tool);
    // TW_STAMPE becomes a separate tool window of this dialog and stays hidden until
    // abcPicSpeedBtn3Click toggles it.
    ui->TW_STAMPE->hide();

    // Keys typed in these five widgets are handled in eventFilter: Enter searches from the edits,
    // while the grid and the type combo get their own shortcuts.
    for (QWidget *w : {static_cast<QWidget *>(ui->Edit_SCUOLA), static_cast<QWidget *>(ui->Edit_LOCALITA),
                       static_cast<QWidget *>(ui->Edit_ministeriale),
                       static_cast<QWidget *>(ui->LC_TIPOSCUOLA), static_cast<QWidget *>(ui->DBG_SCUOLE)})
        w->installEventFilter(this);

    // Turns a member slot into a lambda that runs it inside ESEGUI_PROTETTO, so each wired command
    // runs under that same wrapper.
    const auto protetto = [this](void (TFRM_SCUOLE::*slot)()) {
        return [this, slot] { ESEGUI_PROTETTO([this, slot] { (this->*slot)(); }); };
    };
    connect(ui->CERCA_SCUOLE, &QPushButton::clicked, this, protetto(&TFRM_SCUOLE::CERCA_SCUOLEClick));
    connect(ui->DBG_SCUOLE, &QTableView::doubleClicked, this, protetto(&TFRM_SCUOLE::DBG_SCUOLEDblClick));
    connect(ui->PSB_SCUOLA, &QPushButton::clicked, this, protetto(&TFRM_SCUOLE::PSB_SCUOLAClick));
    connect(ui->abcPicSpeedBtn1, &QPushButton::clicked, this, protetto(&TFRM_SCUOLE::abcPicSpeedBtn1Click));
    connect(ui->abcPicSpeedBtn2, &QPushButton::clicked, this, protetto(&TFRM_SCUOLE::abcPicSpeedBtn2Click));
    connect(ui->abcPicSpeedBtn3, &QPushButton::clicked, this, protetto(&TFRM_SCUOLE::abcPicSpeedBtn3Click));
    connect(ui->abcPicSpeedBtn4, &QPushButton::clicked, this, protetto(&TFRM_SCUOLE::abcPicSpeedBtn4Click));
    connect(ui->abcPicSpeedBtn14, &QPushButton::clicked, this, protetto(&TFRM_SCUOLE::abcPicSpeedBtn14Click));
    connect(ui->abcPicSpeedBtn12, &QPushButton::clicked, this, protetto(&TFRM_SCUOLE::abcPicSpeedBtn12Click));
    connect(ui->abcPicSpeedBtn11, &QPushButton::clicked, this, protetto(&TFRM_SCUOLE::abcPicSpeedBtn11Click));
    // This button only hides the import panel, so it is wired straight to QWidget::hide without a
    // slot of the form.
    connect(ui->abcPicSpeedBtn10, &QPushButton::clicked, ui->P_IMPORTA, &QWidget::hide);
    connect(ui->abcPicSpeedBtn9, &QPushButton::clicked, this, protetto(&TFRM_SCUOLE::abcPicSpeedBtn9Click));
    connect(ui->abcPicSpeedBtn15, &QPushButton::clicked, this, protetto(&TFRM_SCUOLE::abcPicSpeedBtn15Click));
    // activated fires only on a user choice, so picking a sheet reloads the preview; setting the
    // index in code does not.
    connect(ui->CmbFogli, &QComboBox::activated, this,
            [this] { ESEGUI_PROTETTO([this] { MOSTRA_FOGLIO_EXCEL(); }); });
    // Buttons 5, 6 and 7 print with modes 0, 1 and 2; button 13 prints mode 0 through the valued
    // form (TFRM_STAMPA_ADOZIONI_VALORI).
    connect(ui->abcPicSpeedBtn5, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { STAMPA_ADOZIONI(0, false); }); });
    connect(ui->abcPicSpeedBtn6, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { STAMPA_ADOZIONI(1, false); }); });
    connect(ui->abcPicSpeedBtn7, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { STAMPA_ADOZIONI(2, false); }); });
    connect(ui->abcPicSpeedBtn13, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { STAMPA_ADOZIONI(0, true); }); });
    connect(ui->abcPicSpeedBtn8, &QPushButton::clicked, this, protetto(&TFRM_SCUOLE::abcPicSpeedBtn8Click));
}

TFRM_SCUOLE::~TFRM_SCUOLE() = default;

void TFRM_SCUOLE::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Spontaneous shows come from the window system, for example a restore after minimising, so
    // the setup below runs only on the show the code requests.
    if (evento->spontaneous())
        return;
    if (CODICE_ALUNNO > 0) {
        SCH_ANAGRAFICA alunno;
        CARICA_ANAGRAFICA_DA_DATABASE(CODICE_ALUNNO, false, alunno);
        setWindowTitle(QStringLiteral("Elenco SCUOLE : ") + alunno.COGNOME + QLatin1Char(' ') + alunno.NOME +
                       QLatin1Char(' ') + QStringLiteral("Tel : ") + alunno.TEL);
    }
    // The grid stays hidden until a search finds rows; while it is hidden scuolaCorrente gives 0.
    ui->DBG_SCUOLE->hide();
    ui->Edit_SCUOLA->setFocus();
    // A handed-in school is searched at once, with CODICE_SCUOLA and CODICE_CLASSE as criteria, so
    // the grid holds it before the first activation.
    if (CODICE_SCUOLA > 0)
        ESEGUI_PROTETTO([this] { CERCA_SCUOLEClick(); });
}

bool TFRM_SCUOLE::event(QEvent *evento)
{
    const bool fatto = QDialog::event(evento);
    // FormActivate: a school and a class handed in open the classes at once.
    if (evento->type() == QEvent::WindowActivate && !m_attivata) {
        m_attivata = true;
        if (CODICE_SCUOLA > 0 && CODICE_CLASSE > 0 && !m_scuole.isEmpty())
            ESEGUI_PROTETTO([this] { abcPicSpeedBtn2Click(); });
    }
    return fatto;
}

bool TFRM_SCUOLE::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress)
        return QDialog::eventFilter(oggetto, evento);
    // Non-key events have already gone to the base filter above.
    const int tasto = static_cast<QKeyEvent *>(evento)->key();
    const bool invio = tasto == Qt::Key_Return || tasto == Qt::Key_Enter;
    // On the grid or the type combo, Enter opens the classes, Escape closes, Insert adds a school
    // and F3 opens the current school's card.
    if (oggetto == ui->DBG_SCUOLE || oggetto == ui->LC_TIPOSCUOLA) {
        std::function<void()> comando;
        if (invio)
            comando = [this] { abcPicSpeedBtn2Click(); };
        else if (tasto == Qt::Key_Escape)
            comando = [this] { close(); };
        else if (tasto == Qt::Key_Insert)
            comando = [this] { PSB_SCUOLAClick(); };
        else if (tasto == Qt::Key_F3)
            comando = [this] { abcPicSpeedBtn1Click(); };
        // Other keys are not consumed and reach the widget as usual.
        if (!comando)
            return QDialog::eventFilter(oggetto, evento);
        ESEGUI_PROTETTO(comando);
        // Returning true consumes the key, so neither the widget nor the dialog also acts on it.
        return true;
    }
    // Enter in a search box searches.
    if (invio) {
        ESEGUI_PROTETTO([this] { CERCA_SCUOLEClick(); });
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}

void TFRM_SCUOLE::CERCA_SCUOLEClick()
{
    CRITERI_SCUOLE c;
    c.NOMINATIVO = ui->Edit_SCUOLA->text();
    c.COMUNE = ui->Edit_LOCALITA->text();
    c.COD_MINISTERIALE = ui->Edit_ministeriale->text();
    if (!ui->LC_TIPOSCUOLA->currentText().isEmpty())
        c.COD_TIPO = ui->LC_TIPOSCUOLA->currentData(RUOLO_CODICE).toString().toInt();
    // These are 0 unless handed in, and abcPicSpeedBtn2Click resets them to 0, so later searches
    // use only the boxes.
    c.CODICE_SCUOLA = CODICE_SCUOLA;
    c.CODICE_CLASSE = CODICE_CLASSE;
    m_scuole = CERCA_SCUOLE(archivio(), c);

    QTableView *g = ui->DBG_SCUOLE;
    m_griglia->caricaRighe(m_scuole);
    g->resizeColumnsToContents();
    // An empty result hides the grid, so the school commands find no current school and do
    // nothing.
    g->setVisible(!m_scuole.isEmpty());
    if (!m_scuole.isEmpty()) {
        // The first row becomes current and the grid takes focus, so Enter right after a search
        // opens that school's classes.
        g->setCurrentIndex(m_griglia->index(0, 0));
        g->setFocus();
    }
}

int TFRM_SCUOLE::scuolaCorrente() const
{
    const int r = ui->DBG_SCUOLE->currentIndex().row();
    // Gives 0 when the grid is hidden, has no current row, or the row is past m_scuole. For
    // example, with 3 schools and row 3 current it gives 0.
    return ui->DBG_SCUOLE->isVisibleTo(this) && r >= 0 && r < m_scuole.size() ? m_scuole[r].CODICE : 0;
}

QString TFRM_SCUOLE::nomeScuolaCorrente() const
{
    const int r = ui->DBG_SCUOLE->currentIndex().row();
    // Checks the row only, not visibility; it is called only after scuolaCorrente has found a
    // school.
    return r >= 0 && r < m_scuole.size() ? m_scuole[r].NOMINATIVO : QString();
}

void TFRM_SCUOLE::DBG_SCUOLEDblClick()
{
    abcPicSpeedBtn2Click();
}

void TFRM_SCUOLE::apriScheda(int codice, bool nuova)
{
    // The card is modal and the list is not searched again afterwards, so changes made in the card
    // show only after a new search.
    TFRM_SCUOLA scheda(this);
    scheda.APRI_SCUOLA(codice, nuova);
    scheda.exec();
}

void TFRM_SCUOLE::PSB_SCUOLAClick()
{
    apriScheda(0, true);
}

void TFRM_SCUOLE::abcPicSpeedBtn1Click()
{
    const int scuola = scuolaCorrente();
    if (scuola > 0)
        apriScheda(scuola, false);
}

// Opens the classes of the current school with the caller's mode. If the school has no classes, it
// offers to add one and loads again; if there are still none, it gives up.
void TFRM_SCUOLE::abcPicSpeedBtn2Click()
{
    const int scuola = scuolaCorrente();
    if (scuola == 0)
        return;
    TFRM_CLASSI classi(this);
    classi.CODICE_LIBRO = CODICE_LIBRO;
    classi.MODO = MODO;
    classi.CODICE_CLASSE_PRECEDENTE = CODICE_CLASSE_PRECEDENTE;
    classi.CODICE_CLASSE = CODICE_CLASSE;
    classi.NOME_SCUOLA = nomeScuolaCorrente();
    if (!classi.CARICA_CLASSI(scuola)) {
        if (!NOTIFICA().confirm(QStringLiteral("Vuoi Inserire una nuova CLASSE ?"))) {
            // The handed-in school and class are cleared on every way out, so they narrow no later
            // search.
            CODICE_SCUOLA = 0;
            CODICE_CLASSE = 0;
            return;
        }
        classi.CODICE_SCUOLA = scuola;
        classi.PSB_CLASSEClick();
        if (!classi.CARICA_CLASSI(scuola)) {
            CODICE_SCUOLA = 0;
            CODICE_CLASSE = 0;
            return;
        }
    }
    // The pupil fields are set only once classes have loaded, right before the modal run.
    classi.CODICE_ALUNNO = CODICE_ALUNNO;
    classi.CON_ALUNNO = CON_ALUNNO;
    classi.exec();
    // The caller reads PRENOTAZIONE_SALVATA from this dialog; a saved reservation also closes the
    // list.
    PRENOTAZIONE_SALVATA = classi.PRENOTAZIONE_SALVATA;
    CODICE_SCUOLA = 0;
    CODICE_CLASSE = 0;
    if (PRENOTAZIONE_SALVATA)
        close();
}

void TFRM_SCUOLE::abcPicSpeedBtn3Click()
{
    ui->TW_STAMPE->setVisible(!ui->TW_STAMPE->isVisible());
}

void TFRM_SCUOLE::abcPicSpeedBtn4Click()
{
    // Each entry keeps its program name as item data, which abcPicSpeedBtn14Click reads back.
    m_stampeAlunni = STAMPE_ALUNNI_DISPONIBILI();
    ui->CB_ELENCHI_ALUNNI->clear();
    for (const STAMPA_ALUNNI &s : std::as_const(m_stampeAlunni))
        ui->CB_ELENCHI_ALUNNI->addItem(s.voce, s.programma);
    if (!m_stampeAlunni.isEmpty())
        ui->CB_ELENCHI_ALUNNI->setCurrentIndex(0);
    ui->P_ELENCHI_ALUNNI->show();
}

void TFRM_SCUOLE::abcPicSpeedBtn14Click()
{
    const QString nome = ui->CB_ELENCHI_ALUNNI->currentData().toString();
    // PROGRAMMA_FRATELLO turns the name into a program to start; an empty result, or no entry
    // chosen, starts nothing.
    const QString programma = nome.isEmpty() ? QString() : PROGRAMMA_FRATELLO(nome);
    if (programma.isEmpty())
        return;
    const QString db = IMPOSTAZIONI.DB_Principale;
    // Asks for a from and to code, each defaulting to "0". Cancelling either prompt returns false,
    // so nothing runs; otherwise the arguments are the database, from and to.
    const auto intervallo = [&](const QString &partenza, const QString &arrivo, QStringList &argomenti) {
        QString dal = QStringLiteral("0");
        QString al = QStringLiteral("0");
        if (!NOTIFICA().input(partenza, QStringLiteral("Digitare il CODICE dal : "), dal) ||
            !NOTIFICA().input(arrivo, QStringLiteral("Digitare il CODICE al : "), al))
            return false;
        argomenti = {db, dal, al};
        return true;
    };
    QStringList argomenti;
    if (nome == QLatin1String("ZUP_STAMPA_005.exe")) {
        if (intervallo(QStringLiteral("Inserire il numero di partenza "),
                       QStringLiteral("Inserire il numero di arrivo "), argomenti))
            ExecANDWait(programma, argomenti);
    } else if (nome == QLatin1String("ZUP_STAMPA_005S.exe")) {
        if (intervallo(QStringLiteral("Inserire il Codice di partenza "),
                       QStringLiteral("Inserire il Codice di arrivo "), argomenti))
            ExecANDWait(programma, argomenti);
    } else if (nome == QLatin1String("ZUP_STAMPA_004.exe")) {
        // Runs the program once for each class code that CLASSI_DA_STAMPARE gives for the current
        // school.
        for (const int classe : CLASSI_DA_STAMPARE(archivio(), scuolaCorrente()))
            ExecANDWait(programma, {db, QString::number(classe)});
    } else {
        // With no current school the program gets 0 as the school code.
        ExecANDWait(programma, {db, QString::number(scuolaCorrente())});
    }
}

void TFRM_SCUOLE::abcPicSpeedBtn12Click()
{
    ui->P_IMPORTA->setVisible(!ui->P_IMPORTA->isVisible());
}

void TFRM_SCUOLE::abcPicSpeedBtn11Click()
{
    QFileDialog dialogo(this);
    dialogs::prepare(dialogo);
    // The chosen path goes into E_NomeFile, which both the XML import (button 9) and the
    // spreadsheet import (button 15) read.
    dialogo.setNameFilter(QStringLiteral("Liste (*.xml *.xls *.xlsx)"));
    dialogo.selectFile(QString());
    if (dialogo.exec() == QDialog::Accepted && !dialogo.selectedFiles().isEmpty())
        ui->E_NomeFile->setText(dialogo.selectedFiles().constFirst());
}

void TFRM_SCUOLE::abcPicSpeedBtn9Click()
{
    const ESITO_IMPORTA_XML esito = IMPORTA_CLASSE_XML_FILE(archivio(), ui->E_NomeFile->text());
    // The read time is shown in Italian form with three decimals; 12.5 ms shows as "12,500 ms".
    ui->L_TEMPO->setText(QLocale(QLocale::Italian).toString(esito.msLettura, 'f', 3) + QStringLiteral(" ms"));
    // A message means failure. Otherwise the end notice appears only when a class was actually
    // imported.
    if (!esito.messaggio.isEmpty())
        NOTIFICA().error(esito.messaggio);
    else if (esito.importata)
        NOTIFICA().information(QStringLiteral("Termine Importazione"));
}

bool TFRM_SCUOLE::APRI_FILE_EXCEL(const QString &file)
{
    // Everything from a previous workbook, m_foglio included, is cleared first, so a failed open
    // leaves no stale sheet.
    ui->Lista_Imp->clear();
    ui->Lista_Imp->setColumnCount(0);
    ui->LB_NOMECOLONNA->clear();
    ui->CmbFogli->clear();
    m_foglio = spreadsheet::Sheet();
    if (!m_cartella.open(file)) {
        NOTIFICA().information(
            QStringLiteral("Il file %1 non si può aprire: %2.").arg(file, m_cartella.error()));
        return false;
    }
    ui->CmbFogli->addItems(m_cartella.sheetNames());
    // Setting the index in code does not emit activated, so the sheet is not read here;
    // abcPicSpeedBtn15Click calls MOSTRA_FOGLIO_EXCEL next.
    ui->CmbFogli->setCurrentIndex(0);
    return true;
}

bool TFRM_SCUOLE::MOSTRA_FOGLIO_EXCEL()
{
    ui->LB_NOMECOLONNA->clear();
    ui->Lista_Imp->clear();
    bool letto = false;
    {
        // The busy cursor lasts only for the read, and it is gone before any message appears.
        CursoreAttesa attesa;
        letto = m_cartella.read(ui->CmbFogli->currentText(), m_foglio);
    }
    if (!letto) {
        NOTIFICA().information(QStringLiteral("Errore su lettura foglio ") + m_cartella.error());
        return false;
    }
    QTreeWidget *lista = ui->Lista_Imp;
    // The sheet's column names become both the preview headers and the entries of LB_NOMECOLONNA.
    lista->setColumnCount(int(m_foglio.columns.size()));
    lista->setHeaderLabels(m_foglio.columns);
    ui->LB_NOMECOLONNA->addItems(m_foglio.columns);
    QList<QTreeWidgetItem *> voci;
    voci.reserve(m_foglio.rows.size());
    for (const spreadsheet::Row &riga : std::as_const(m_foglio.rows)) {
        auto *voce = new QTreeWidgetItem;
        // Each cell carries its column index; columns marked in m_foglio.numeric are
        // right-aligned.
        for (const auto &[c, testo] : riga.cells()) {
            voce->setText(c, testo);
            if (m_foglio.numeric.value(c))
                voce->setTextAlignment(c, Qt::AlignRight | Qt::AlignVCenter);
        }
        voci << voce;
    }
    // The items are built first and added in one call.
    lista->addTopLevelItems(voci);
    return true;
}

// Reopens the file in E_NomeFile, so it always imports the first sheet, whatever was picked in
// CmbFogli before. It then imports the adoptions of m_foglio for the current school.
void TFRM_SCUOLE::abcPicSpeedBtn15Click()
{
    const int scuola = scuolaCorrente();
    if (scuola <= 0) {
        NOTIFICA().information(QStringLiteral("Nessuna scuola selezionata."));
        return;
    }
    ui->PANNELLO_IMPORTAZIONE_XLS->show();
    if (!APRI_FILE_EXCEL(ui->E_NomeFile->text()) || !MOSTRA_FOGLIO_EXCEL())
        return;
    ESITO_IMPORTA_FOGLIO esito;
    {
        CursoreAttesa attesa;
        esito = IMPORTA_FOGLIO_ADOZIONI(archivio(), scuola, m_foglio);
    }
    // On failure only the message is shown; on success the count of new books goes to both the
    // label and a notice.
    if (!esito.eseguita) {
        NOTIFICA().error(esito.messaggio);
        return;
    }
    ui->L_ESITO_XLS->setText(QStringLiteral("Totale Nuovi libri inseriti : ") +
                             QString::number(esito.nuoviLibri));
    NOTIFICA().information(QStringLiteral("Totale Nuovi libri inseriti : ") +
                           QString::number(esito.nuoviLibri));
}

// Without a current school nothing prints. valori picks the valued form, and modo is passed to
// either form unchanged.
void TFRM_SCUOLE::STAMPA_ADOZIONI(int modo, bool valori)
{
    const int scuola = scuolaCorrente();
    if (scuola <= 0)
        return;
    if (valori) {
        TFRM_STAMPA_ADOZIONI_VALORI stampa;
        stampa.CODICE_SCUOLA = scuola;
        stampa.MODO = modo;
        stampa.Preview();
    } else {
        TFRM_STAMPA_ADOZIONI stampa;
        stampa.CODICE_SCUOLA = scuola;
        stampa.MODO = modo;
        stampa.Preview();
    }
}

void TFRM_SCUOLE::abcPicSpeedBtn8Click()
{
    // Prints the adoptions per class of the current school; without one, nothing happens.
    const int scuola = scuolaCorrente();
    if (scuola <= 0)
        return;
    TFRM_STAMPA_ADOZIONI_2 stampa;
    stampa.CODICE_SCUOLA = scuola;
    stampa.Preview();
}
