/*
 * Edits one school class: its year, section, pupil count, subject, date and school, plus the list
 * of books adopted for it with each book's state and note. Loading happens once, on the first
 * show: MODO 0 starts a blank class, otherwise the stored class and its list are read, and the
 * shown fields and rows are then snapshotted so done() can ask about unsaved changes. A search
 * panel fills GRIGLIA_ELENCO, and double-clicking a result appends it to the list grid, where
 * further double-clicks cycle the state. Saving runs raccogliClasse, then righeLista, then
 * salvaClasse; on a write conflict the typed edits are re-applied over the class as stored now.
 * APRI_CLASSE sets up and runs the card and returns the class code.
 */
#include "schools/forms/class_form.h"
#include "ui_class_form.h"

#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/data/archive.h"
#include "core/records/records.h"
#include "core/records/three_way_merge.h"
#include "core/services/barcodes.h"
#include "core/shell/main_window.h"
#include "core/ui/field_labels.h"
#include "core/ui/grid_model.h"
#include "core/ui/protected_command.h"
#include "core/ui/read_only_grid.h"
#include "masterdata/forms/article_card.h"
#include "schools/forms/class_members_form.h"
#include "schools/forms/school_windows.h"
#include "schools/school_data_module.h"

#include <QAction>
#include <QApplication>
#include <QHeaderView>
#include <QIntValidator>
#include <QKeyEvent>
#include <QMenuBar>
#include <QPushButton>
#include <QShowEvent>
#include <QTableView>

namespace
{

// "Situazione Prenot./Classi" of a title, as the schools register it (empty while none).
std::function<void(int)> apriSituazione()
{
    // An empty function means the command is not available, so callers can test the result as a
    // bool; otherwise the function runs the command for the given book code.
    if (!COMANDO_DISPONIBILE(ComandiScuole::SITUAZIONE_LIBRO))
        return {};
    return [](int libro) { ESEGUI_COMANDO(ComandiScuole::SITUAZIONE_LIBRO, nullptr, libro, 0.0); };
}

// Light red used both for "F" rows and for their legend swatch.
const QColor coloreFacoltativo(255, 128, 128); // 8421631 as the original stores it (BGR)

// Background colour for a state letter: yellow for "S", the light red for "F", and the palette's
// base colour for "A", an empty letter or anything else.
QColor coloreStato(const QString &lettera)
{
    if (lettera == QLatin1String("S"))
        return QColor(Qt::yellow);
    if (lettera == QLatin1String("F"))
        return coloreFacoltativo;
    return QApplication::palette().color(QPalette::Base);
}

// Maps the stored adoption code to the letter the grid shows. Any other code gives an empty
// letter, which righeLista later writes back as 2.
QString letteraStato(int a)
{
    switch (a) {
    case 0:
        return QStringLiteral("A");
    case 1:
        return QStringLiteral("S");
    case 2:
        return QStringLiteral("F");
    default:
        return QString();
    }
}

QString prezzo(double valore)
{
    // When FORMATO_IMPORTI is empty the mask falls back to "#,##0.00", so an amount of 1234.5 is
    // formatted with that mask.
    return formattaConMaschera(FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI,
                               valore);
}

// Rebuilds the combo from code/text pairs, keeping each code as item data. When no item carries
// the given code, findData gives -1 and the combo is left with no selection.
void riempiCombo(QComboBox *combo, const VOCI_CODICE &voci, int codice)
{
    combo->clear();
    for (const auto &[c, testo] : voci)
        combo->addItem(testo, c);
    combo->setCurrentIndex(combo->findData(codice));
}

} // namespace

// MODO and the codes are set by the caller only after construction, so this builds just the grids,
// menus, legend and connections; the data itself is loaded in showEvent.
TFRM_CLASSE::TFRM_CLASSE(QWidget *parent) : QDialog(parent), ui(std::make_unique<Ui::TFRM_CLASSE>())
{
    ui->setupUi(this);
    ui->E_SEZIONE->setMaxLength(30);
    // A class is a year of its school: one or two digits.
    ui->E_CLASSE->setValidator(new QIntValidator(0, 99, ui->E_CLASSE));
    // Enter in the search boxes runs the search, never a button of the card.
    for (QPushButton *b : findChildren<QPushButton *>())
        b->setAutoDefault(false);

    // The list grid: hidden code, state and row-code columns; "U" only with used books.
    using R = RIGA_GRIGLIA_CLASSE;
    using griglia::Tipo;
    // Builds a column getter from a pointer to a QString member of the row, so all plain text
    // columns share one lambda.
    const auto testo = [](QString R::*campo) { return [campo](const R &r) { return QVariant(r.*campo); }; };
    m_libri = new griglia::ModelloGriglia<R>(this);
    // Column order must match the widths array and ColUsato below. The "U" cell stays empty when
    // no used copies are available.
    m_libri->impostaColonne({
        {QString(), Tipo::Intero, [](const R &r) { return QVariant(r.LIBRO); }},
        {QStringLiteral("ISBN"), Tipo::Testo, testo(&R::ISBN)},
        {QStringLiteral("Titolo"), Tipo::Testo, testo(&R::TITOLO)},
        {QStringLiteral("Materia"), Tipo::Testo, testo(&R::MATERIA)},
        {QStringLiteral("Casa Editrice"), Tipo::Testo, testo(&R::EDITORE)},
        {QStringLiteral("S"), Tipo::Testo, testo(&R::STATO)},
        {QString(), Tipo::Intero, [](const R &r) { return QVariant(r.CODICE); }},
        {QStringLiteral("Prezzo"), Tipo::Importo, [](const R &r) { return QVariant(r.PREZZO); },
         [](const R &r) { return prezzo(r.PREZZO); }},
        {QStringLiteral("Note"), Tipo::Testo, testo(&R::NOTA)},
        {QStringLiteral("U"),
         Tipo::Quantita,
         [](const R &r) { return r.USATO > 0 ? QVariant(r.USATO) : QVariant(); },
         {},
         {},
         3},
    });
    // Rows are coloured by their state letter. The text is forced to black so it stays readable on
    // yellow and red.
    m_libri->sfondo = [](const R &r) { return coloreStato(r.STATO); };
    m_libri->coloreTesto = [](const R &) { return QColor(Qt::black); };
    QTableView *g = ui->SG_LIBRI;
    g->setModel(m_libri);
    // A width of 0 hides the column: the leading book code, the state letter (which shows only as
    // colour) and the row code. "U" is also hidden when GESTIONE_USATO is off.
    const int larghezze[NumeroColonne] = {0, 80, 280, 140, 100, 0, 0, 50, 90, 15};
    for (int c = 0; c < NumeroColonne; ++c) {
        g->setColumnWidth(c, larghezze[c]);
        g->setColumnHidden(c, larghezze[c] == 0 || (c == ColUsato && !GESTIONE_USATO));
    }
    griglia::solaLettura(g, {.unaRiga = true, .senzaNumeri = true});
    // The filter catches Delete on the list (see eventFilter).
    g->installEventFilter(this);

    using T = RIGA_RICERCA_CLASSE;
    m_elenco = new griglia::ModelloGriglia<T>(this);
    m_elenco->impostaColonne({
        {QStringLiteral("ISBN"), Tipo::Testo, [](const T &t) { return QVariant(t.L_ISBN); }},
        {QStringLiteral("Descrizione articolo"), Tipo::Testo,
         [](const T &t) { return QVariant(t.DESCR_ARTICOLO); }},
        {QStringLiteral("Materia"), Tipo::Testo, [](const T &t) { return QVariant(t.ST_MATERIA); }},
        {QStringLiteral("Casa Editrice"), Tipo::Testo, [](const T &t) { return QVariant(t.ST_EDITORE); }},
    });
    QTableView *e = ui->GRIGLIA_ELENCO;
    e->setModel(m_elenco);
    griglia::solaLettura(e, {.unaRiga = true, .senzaNumeri = true, .ultimaEstesa = true});
    // Widens the description column; the last column takes the remaining width.
    e->setColumnWidth(1, 320);

    // Pop-up menus and the "Utilità" menu.
    const auto azione = [this](QWidget *su, const QString &testo, Qt::Key tasto, auto slot) {
        // The action belongs to the widget and has a widget-scoped shortcut, so F3 on the list and
        // F3 on the results open different titles without clashing.
        auto *a = new QAction(testo, su);
        a->setShortcut(QKeySequence(tasto));
        a->setShortcutContext(Qt::WidgetShortcut);
        su->addAction(a);
        connect(a, &QAction::triggered, this, slot);
        return a;
    };
    azione(g, QStringLiteral("Scheda Libro"), Qt::Key_F3, &TFRM_CLASSE::SchedaLibro1Click);
    m_situazione = azione(g, QStringLiteral("Situazione Prenot./Classi"), Qt::Key_F6,
                          &TFRM_CLASSE::SituazionePrenotClassi1Click);
    // F6 is disabled when the situation command is not available. The click handler checks again
    // at the moment it runs.
    m_situazione->setEnabled(bool(apriSituazione()));
    azione(e, QStringLiteral("Scheda Libro"), Qt::Key_F3, &TFRM_CLASSE::SchedaLibro2Click);
    auto *menu = new QMenuBar(this);
    QMenu *utilita = menu->addMenu(QStringLiteral("Utilità"));
    QAction *nuovo = utilita->addAction(QStringLiteral("Inrimento nuovo articolo"));
    nuovo->setShortcut(QKeySequence(Qt::Key_Insert));
    connect(nuovo, &QAction::triggered, this, &TFRM_CLASSE::InserimentoArticoloClick);
    QAction *nota = utilita->addAction(QStringLiteral("Inserimento NOTA in lista"));
    nota->setShortcut(QKeySequence(Qt::Key_F10));
    connect(nota, &QAction::triggered, this, &TFRM_CLASSE::InserimentoNOTAinlista1Click);
    // Hands the menu bar to the dialog's layout so it sits above the form.
    layout()->setMenuBar(menu);

    // Legend.
    const auto colora = [](QLabel *l, const QColor &c) {
        QPalette p = l->palette();
        p.setColor(QPalette::Window, c);
        p.setColor(QPalette::WindowText, Qt::black);
        l->setPalette(p);
    };
    colora(ui->SH_ADOTTATO, coloreStato(QStringLiteral("A")));
    colora(ui->SH_POSSEDUTO, coloreStato(QStringLiteral("S")));
    colora(ui->SH_FACOLTATIVO, coloreStato(QStringLiteral("F")));

    riempiCombo(ui->DBC_MATERIA, ELENCO_SPECIALIZZAZIONI(archivio()), 0);
    ui->PSB_ALUNNI->show();

    // DBNavigator1 saves the card along the same path as the "Salva" answer in done().
    connect(ui->DBNavigator1, &QToolButton::clicked, this, [this] { Q_CLASSEAfterPost(); });
    // The search runs through ESEGUI_PROTETTO rather than directly from the signal.
    connect(ui->CERCA_ARTICOLO, &QPushButton::clicked, this,
            [this] { ESEGUI_PROTETTO([this] { CERCA_ARTICOLOClick(); }); });
    connect(ui->InserimentoArticolo, &QPushButton::clicked, this, &TFRM_CLASSE::InserimentoArticoloClick);
    connect(ui->GRIGLIA_ELENCO, &QTableView::doubleClicked, this, &TFRM_CLASSE::GRIGLIA_ELENCODblClick);
    connect(ui->SG_LIBRI, &QTableView::doubleClicked, this, &TFRM_CLASSE::SG_LIBRIDblClick);
    connect(ui->abcPicSpeedBtn6, &QPushButton::clicked, this, &TFRM_CLASSE::abcPicSpeedBtn6Click);
    connect(ui->abcPicSpeedBtn2, &QPushButton::clicked, this, &TFRM_CLASSE::abcPicSpeedBtn2Click);
    connect(ui->PSB_ALUNNI, &QPushButton::clicked, this, &TFRM_CLASSE::PSB_ALUNNIClick);
    connect(ui->psb_Distribuisci, &QPushButton::clicked, this, &TFRM_CLASSE::psb_DistribuisciClick);
    // The school combo appears only after a double-click on Etichetta. Picking an item changes
    // m_classe.SCUOLA, which campiMostrati counts as an edit.
    connect(ui->DBC_SCUOLA, &QComboBox::activated, this, [this] {
        if (ui->DBC_SCUOLA->currentIndex() >= 0)
            m_classe.SCUOLA = ui->DBC_SCUOLA->currentData().toInt();
    });
    // Enter in any search box goes through E_ISBNKeyUp, so the ISBN is checked before every
    // search, even one started from the title box.
    for (QLineEdit *box : {ui->E_ISBN, ui->E_TITOLO, ui->E_CODINTERNO, ui->E_AUTORE, ui->E_CB, ui->E_CODVESP})
        connect(box, &QLineEdit::returnPressed, this, [this] { ESEGUI_PROTETTO([this] { E_ISBNKeyUp(); }); });
    // Catches the double-click on the label that opens the school choice.
    ui->Etichetta->installEventFilter(this);
}

TFRM_CLASSE::~TFRM_CLASSE() = default;

void TFRM_CLASSE::showEvent(QShowEvent *evento)
{
    QDialog::showEvent(evento);
    // Spontaneous shows, such as a restore from minimised, and every show after the first return
    // early, so the class is loaded only once.
    if (evento->spontaneous() || m_attivata)
        return;
    m_attivata = true;
    ESEGUI_PROTETTO([this] {
        FormShow();
        FormActivate();
    });
    // This snapshot, taken right after loading, is the baseline that modificata compares with.
    m_campiIniziali = campiMostrati();
    m_righeIniziali = m_libri->righe();
}

QStringList TFRM_CLASSE::campiMostrati() const
{
    // The values that count as edits. The school code is included because it changes only through
    // the hidden combo.
    return {ui->E_CLASSE->text(),           ui->E_SEZIONE->text(),  ui->E_NUM_ALUNNI->text(),
            ui->DBC_MATERIA->currentText(), ui->DBDEP_DATA->text(), QString::number(m_classe.SCUOLA)};
}

bool TFRM_CLASSE::modificata() const
{
    // Before the first show nothing counts as changed, so closing a card that was never shown
    // never prompts.
    return m_attivata && (campiMostrati() != m_campiIniziali || m_libri->righe() != m_righeIniziali);
}

void TFRM_CLASSE::done(int risultato)
{
    // Only a close that is not an accept asks about changes. "Salva" returns either way: a
    // successful save accepts, which re-enters here with Accepted and closes. "Annulla" keeps the
    // card open.
    if (risultato != QDialog::Accepted && modificata()) {
        switch (NOTIFICA().saveChanges(kSalvareModifiche)) {
        case Notifier::Salvataggio::Salva:
            // a save that fails keeps the card open with what was typed
            Q_CLASSEAfterPost();
            return;
        case Notifier::Salvataggio::NonSalvare:
            break;
        case Notifier::Salvataggio::Annulla:
            return;
        }
    }
    QDialog::done(risultato);
}

void TFRM_CLASSE::FormShow()
{
    // A new class gets CODICE_SCUOLA and today's date at midnight, and it has no Distribuisci
    // button.
    if (MODO == 0) {
        m_classe = DATI_CLASSE();
        m_classe.SCUOLA = CODICE_SCUOLA;
        m_classe.AGG_DATA = QDateTime(QDate::currentDate(), QTime(0, 0));
        ui->psb_Distribuisci->hide();
    } else {
        // A class that cannot be read is shown blank in the same school. m_classeLetta is the
        // version the save compares against.
        if (!CARICA_CLASSE(archivio(), CODICE_CLASSE, m_classe)) {
            m_classe = DATI_CLASSE();
            m_classe.SCUOLA = CODICE_SCUOLA;
        }
        m_classeLetta = m_classe;
        ui->psb_Distribuisci->show();
    }
    mostraClasse();
    Q_CLASSEAfterOpen();
}

void TFRM_CLASSE::mostraClasse()
{
    // A code of 0 or less shows as blank.
    ui->E_CODICE->setText(m_classe.CODICE > 0 ? QString::number(m_classe.CODICE) : QString());
    // A new class with year 0 shows an empty box so the year can be typed; a stored class shows
    // its 0.
    ui->E_CLASSE->setText(MODO == 0 && m_classe.CLASSE == 0 ? QString() : QString::number(m_classe.CLASSE));
    ui->E_SEZIONE->setText(m_classe.SEZIONE);
    // A null pupil count shows as blank, not as 0.
    ui->E_NUM_ALUNNI->setText(m_classe.NUM_ALUNNI.isNull() ? QString()
                                                           : QString::number(m_classe.NUM_ALUNNI.toInt()));
    ui->DBC_MATERIA->setCurrentIndex(ui->DBC_MATERIA->findData(m_classe.MATERIA));
    // a stored class without a date shows none and keeps none unless one is typed
    ui->DBDEP_DATA->setFacoltativa(MODO != 0);
    ui->DBDEP_DATA->setDate(m_classe.AGG_DATA.date());
}

void TFRM_CLASSE::Q_CLASSEAfterOpen()
{
    ui->E_PRENOTATI->hide();
    // The "/ n" count appears only for a stored class, when ACCESSO_DATIS is set and at least one
    // pupil has a reservation.
    if (!ACCESSO_DATIS || m_classe.CODICE <= 0)
        return;
    double libri = 0;
    const double alunni = ACCESSO_DATIS->CONTA_ALUNNI_PRENOTATI(m_classe.CODICE, libri);
    if (alunni > 0) {
        ui->E_PRENOTATI->setText(QStringLiteral("/ ") + QString::number(alunni));
        ui->E_PRENOTATI->show();
    }
}

void TFRM_CLASSE::FormActivate()
{
    // The code is padded to three characters with underscores, so school 7 gives "[__7] " followed
    // by the name. Longer codes are not cut.
    ui->Etichetta->setText(QLatin1Char('[') +
                           QString::number(CODICE_SCUOLA).rightJustified(3, QLatin1Char('_')) +
                           QStringLiteral("] ") + NOME_SCUOLA);
    if (MODO == 1)
        CARICA_LISTA_LIBRI();
}

int TFRM_CLASSE::rigaCorrente() const
{
    // The row is -1 when nothing is current. The bound check also rejects a row index left over
    // after rows were removed.
    const int r = ui->SG_LIBRI->currentIndex().row();
    return r < m_libri->rowCount() ? r : -1;
}

void TFRM_CLASSE::CARICA_LISTA_LIBRI()
{
    // m_lette keeps the rows exactly as read; the save uses them as the base for comparison.
    const QList<RIGA_LISTA> righe = ::CARICA_LISTA_LIBRI(archivio(), CODICE_CLASSE);
    m_lette = righe;
    // Stored rows are appended to whatever the grid already holds, so a reload must clear the grid
    // first (salvaClasse does).
    QList<RIGA_GRIGLIA_CLASSE> libri = m_libri->righe();
    for (const RIGA_LISTA &r : righe) {
        // Used copies are counted per book, and only when GESTIONE_USATO is on.
        const double usato = GESTIONE_USATO ? USATO_DISPONIBILE(archivio(), r.LIBRO) : 0;
        libri.append({r.LIBRO, r.CODBAR_UNITARIO, r.DESCR_ARTICOLO, r.ST_MATERIA, r.ST_EDITORE,
                      letteraStato(r.A), r.CODICE, r.PREZZO, r.NOTA, usato});
    }
    m_libri->caricaRighe(libri);
}

bool TFRM_CLASSE::VERIFICA_LIBRO_ASSENTE(int codice) const
{
    // A linear scan by book code keeps each book to at most one row in the list.
    for (const RIGA_GRIGLIA_CLASSE &r : m_libri->righe())
        if (r.LIBRO == codice)
            return false;
    return true;
}

QList<RIGA_LISTA> TFRM_CLASSE::righeLista() const
{
    QList<RIGA_LISTA> righe;
    for (const RIGA_GRIGLIA_CLASSE &r : m_libri->righe()) {
        RIGA_LISTA riga;
        riga.LIBRO = r.LIBRO;
        // Converts the letter back to the stored code. Anything other than "A" or "S", including
        // an empty letter, is saved as 2.
        riga.A = r.STATO == QLatin1String("A") ? 0 : (r.STATO == QLatin1String("S") ? 1 : 2);
        riga.CODICE = r.CODICE;
        riga.NOTA = r.NOTA;
        righe << riga;
    }
    return righe;
}

// Validates the typed fields before anything changes: m_classe is updated only after both checks
// pass.
bool TFRM_CLASSE::raccogliClasse()
{
    bool ok = true;
    const QString classe = ui->E_CLASSE->text().trimmed();
    // An empty year counts as 0. Text such as "1a" fails toInt and is refused, with focus returned
    // to the box.
    const int numero = classe.isEmpty() ? 0 : classe.toInt(&ok);
    if (!ok || numero < 0 || numero > 32767) {
        NOTIFICA().warning(QStringLiteral("Classe non valida : ") + classe);
        ui->E_CLASSE->setFocus();
        return false;
    }
    const QString alunni = ui->E_NUM_ALUNNI->text().trimmed();
    const int numAlunni = alunni.isEmpty() ? 0 : alunni.toInt(&ok);
    if (!ok || numAlunni < 0) {
        NOTIFICA().warning(QStringLiteral("Numero alunni non valido : ") + alunni);
        ui->E_NUM_ALUNNI->setFocus();
        return false;
    }
    m_classe.CLASSE = numero;
    m_classe.SEZIONE = ui->E_SEZIONE->text();
    // An empty pupil count is stored as null; a negative one is refused.
    m_classe.NUM_ALUNNI = alunni.isEmpty() ? QVariant() : QVariant(numAlunni);
    // With no subject selected, the previous MATERIA is kept.
    if (ui->DBC_MATERIA->currentIndex() >= 0)
        m_classe.MATERIA = ui->DBC_MATERIA->currentData().toInt();
    m_classe.AGG_DATA = QDateTime(ui->DBDEP_DATA->date(), QTime(0, 0));
    return true;
}

bool TFRM_CLASSE::Q_CLASSEAfterPost()
{
    if (!raccogliClasse())
        return false;
    DATI_CLASSE dati = m_classe;
    const QList<RIGA_LISTA> righe = righeLista();
    const bool salvata = salvaClasse(dati, righe);
    if (!salvata)
        return false; // rolled back; the card stays open with the list as it was typed
    // New classes get their code from the save. CODICE_CLASSE is what APRI_CLASSE returns.
    m_classe = dati;
    CODICE_CLASSE = dati.CODICE;
    accept();
    return true;
}

// Writes the class and list against what was read, passing no read class for a new one. Only a
// conflict error is caught here; any other error leaves this lambda, and salvata comes back false.
bool TFRM_CLASSE::salvaClasse(DATI_CLASSE &dati, const QList<RIGA_LISTA> &righe)
{
    bool conflitto = false;
    const bool salvata = ESEGUI_PROTETTO([&] {
        try {
            SALVA_CLASSE(archivio(), dati, righe, m_lette,
                         m_classeLetta.CODICE > 0 ? &m_classeLetta : nullptr);
        } catch (const db::DbError &e) {
            conflitto = e.isConflict();
            if (!conflitto)
                throw;
        }
    });
    // True only for a write with no conflict. Every other path returns false, and the card stays
    // open unless a branch closes it.
    if (salvata && !conflitto) {
        m_classeLetta = dati;
        return true;
    }
    // A stored class in conflict is re-read and merged with the typed class and rows.
    if (conflitto && m_classeLetta.CODICE > 0) {
        // The class as stored now, with what was typed here re-applied on it.
        ESEGUI_PROTETTO([&] {
            const QList<RIGA_GRIGLIA_CLASSE> mie = m_libri->righe();
            const CLASSE_RIAPPLICATA r =
                RIAPPLICA_CLASSE(archivio(), m_classeLetta, dati, m_lette, righe,
                                 ETICHETTE_COLONNE({{ui->E_CLASSE, QStringLiteral("CLASSE")},
                                                    {ui->E_SEZIONE, QStringLiteral("SEZIONE")},
                                                    {ui->E_NUM_ALUNNI, QStringLiteral("NUM_ALUNNI")},
                                                    {ui->DBC_MATERIA, QStringLiteral("MATERIA")},
                                                    {ui->DBDEP_DATA, QStringLiteral("AGG_DATA")}}));
            if (!r.trovata) {
                // The class is gone: nothing of its list is written, the card closes.
                NOTIFICA().warning(db::conflictMessage());
                reject();
                return;
            }
            m_classe = r.classe;
            m_classeLetta = r.letta;
            m_lette = r.lette;
            mostraClasse();
            QList<RIGA_GRIGLIA_CLASSE> libri;
            for (int i = 0; i < r.righe.size(); ++i) {
                const RIGA_LISTA &x = r.righe.at(i);
                RIGA_GRIGLIA_CLASSE g;
                // A non-negative daMie value is the index of the user's own grid row, which is
                // kept with its display data. Other rows exist only in the stored list and are
                // built from it with an empty state and note.
                if (r.daMie.at(i) >= 0) {
                    g = mie.at(r.daMie.at(i));
                } else {
                    g = {x.LIBRO,          x.CODBAR_UNITARIO,
                         x.DESCR_ARTICOLO, x.ST_MATERIA,
                         x.ST_EDITORE,     QString(),
                         x.CODICE,         x.PREZZO,
                         QString(),        GESTIONE_USATO ? USATO_DISPONIBILE(archivio(), x.LIBRO) : 0};
                }
                // In both cases the row code, state and note come from the merged row.
                g.CODICE = x.CODICE;
                g.STATO = letteraStato(x.A);
                g.NOTA = x.NOTA;
                libri << g;
            }
            m_libri->caricaRighe(libri);
            // The message says whether the other workstation's version or this one was kept where
            // they clashed.
            NOTIFICA().warning(fusione::messaggioRiapplicate(r.tenutaAltrui ? fusione::Versione::Altrui
                                                                            : fusione::Versione::Propria));
        });
    } else if (conflitto && dati.CODICE == 0) {
        // A new class whose school another workstation deleted: nothing written, the card closes.
        NOTIFICA().warning(db::conflictMessage());
        reject();
    } else if (conflitto) {
        ESEGUI_PROTETTO([this] {
            if (CARICA_CLASSE(archivio(), CODICE_CLASSE, m_classe))
                m_classeLetta = m_classe;
            mostraClasse();
            m_libri->caricaRighe({});
            CARICA_LISTA_LIBRI();
        });
    }
    return false;
}

void TFRM_CLASSE::CERCA_ARTICOLOClick()
{
    // The boxes are copied into campi, which the search may change. The boxes are then rewritten
    // from it afterwards.
    CAMPI_RICERCA_CLASSE campi;
    campi.CB = ui->E_CB->text();
    campi.ISBN = ui->E_ISBN->text();
    campi.CODVESP = ui->E_CODVESP->text();
    campi.AUTORE = ui->E_AUTORE->text();
    campi.CODINTERNO = ui->E_CODINTERNO->text();
    campi.TITOLO = ui->E_TITOLO->text();
    // m_nuovoTitolo carries a just-created title into the search and is read back from it.
    campi.NUOVO_TITOLO = m_nuovoTitolo;
    QList<RIGA_RICERCA_CLASSE> trovati;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    try {
        trovati = ESEGUI_RICERCA_CLASSE(campi);
    } catch (...) {
        // The wait cursor is restored on both paths, so an exception does not leave it showing.
        QApplication::restoreOverrideCursor();
        throw;
    }
    QApplication::restoreOverrideCursor();
    m_nuovoTitolo = campi.NUOVO_TITOLO;
    ui->E_CB->setText(campi.CB);
    ui->E_ISBN->setText(campi.ISBN);
    ui->E_CODVESP->setText(campi.CODVESP);
    ui->E_CODINTERNO->setText(campi.CODINTERNO);
    ui->E_TITOLO->setText(campi.TITOLO);

    // A new search: the results grid starts over.
    m_elenco->caricaRighe(trovati);
    QTableView *e = ui->GRIGLIA_ELENCO;
    // The first result's description column becomes current; the grid is hidden when nothing is
    // found.
    if (!trovati.isEmpty())
        e->setCurrentIndex(m_elenco->index(0, 1));
    e->setVisible(!trovati.isEmpty());
    ui->L_TROVATI->setText(QStringLiteral("   Articoli trovati #") + QString::number(trovati.size()));
}

void TFRM_CLASSE::E_ISBNKeyUp()
{
    ui->L_MESSAGGIO->hide();
    QString messaggio;
    // Only an ISBN that passes the check runs the search. Otherwise the check's message is shown
    // in L_MESSAGGIO.
    if (VERIFICA_ISBN(ui->E_ISBN->text(), messaggio)) {
        CERCA_ARTICOLOClick();
        return;
    }
    ui->L_MESSAGGIO->setText(messaggio);
    ui->L_MESSAGGIO->show();
}

void TFRM_CLASSE::GRIGLIA_ELENCODblClick()
{
    const int r = ui->GRIGLIA_ELENCO->currentIndex().row();
    if (r < 0 || r >= m_elenco->rowCount())
        return;
    const RIGA_RICERCA_CLASSE &t = m_elenco->riga(r);
    if (VERIFICA_LIBRO_ASSENTE(t.CODICE)) {
        // A result is added in state "A" with row code 0 and no note.
        m_libri->aggiungi({t.CODICE, t.L_ISBN, t.DESCR_ARTICOLO, t.ST_MATERIA, t.ST_EDITORE,
                           QStringLiteral("A"), 0, t.PREZZO, QString(), 0});
    } else {
        NOTIFICA().information(QStringLiteral("Libro già inserito"));
    }
    // The search boxes are cleared whether or not the book was added. E_CB and E_AUTORE keep their
    // text.
    for (QLineEdit *box : {ui->E_CODVESP, ui->E_ISBN, ui->E_CODINTERNO, ui->E_TITOLO})
        box->clear();
}

void TFRM_CLASSE::InserimentoArticoloClick()
{
    int nuovo = 0;
    {
        // The scope destroys the article card before the search runs.
        TFRM_01_SCHEDA scheda(this);
        scheda.APRI_ARTICOLO(0, 0);
        scheda.exec();
        nuovo = scheda.ARTICOLO.CODICE;
    }
    // A code of 0 or less after the card closes means no article was stored.
    if (nuovo <= 0)
        return; // nothing saved: no search
    m_nuovoTitolo = nuovo;
    ESEGUI_PROTETTO([this, nuovo] {
        CERCA_ARTICOLOClick();
        // The new title's row, wherever the boxes put it among the results.
        for (int r = 0; r < m_elenco->rowCount(); ++r)
            if (m_elenco->riga(r).CODICE == nuovo) {
                ui->GRIGLIA_ELENCO->setFocus();
                ui->GRIGLIA_ELENCO->setCurrentIndex(m_elenco->index(r, 1));
                GRIGLIA_ELENCODblClick();
                return;
            }
    });
}

void TFRM_CLASSE::SG_LIBRIDblClick()
{
    const int r = rigaCorrente();
    if (r < 0)
        return;
    RIGA_GRIGLIA_CLASSE riga = m_libri->riga(r);
    // Each double-click cycles A → S → F → A. A row with an empty letter is left unchanged.
    if (riga.STATO == QLatin1String("A"))
        riga.STATO = QStringLiteral("S");
    else if (riga.STATO == QLatin1String("S"))
        riga.STATO = QStringLiteral("F");
    else if (riga.STATO == QLatin1String("F"))
        riga.STATO = QStringLiteral("A");
    m_libri->cambia(r, riga);
}

void TFRM_CLASSE::SG_LIBRIKeyUp(int tasto)
{
    if (tasto != Qt::Key_Delete)
        return;
    // Confirmation is asked before the row-count check, so with a single row the answer has no
    // effect.
    if (!NOTIFICA().confirm(QStringLiteral("Vuoi Eminiare ora l'elemento ?")))
        return;
    // The last title stays: the grid never goes below one row.
    const int r = rigaCorrente();
    if (m_libri->rowCount() > 1 && r >= 0)
        m_libri->rimuovi(r);
}

void TFRM_CLASSE::apriArticolo(int codice)
{
    if (codice <= 0)
        return;
    TFRM_01_SCHEDA scheda(this);
    // The card is shown only when APRI_ARTICOLO returns true for that code.
    if (scheda.APRI_ARTICOLO(codice, 1))
        scheda.exec();
}

void TFRM_CLASSE::SchedaLibro1Click()
{
    const int r = rigaCorrente();
    if (r >= 0)
        ESEGUI_PROTETTO([this, libro = m_libri->riga(r).LIBRO] { apriArticolo(libro); });
}

void TFRM_CLASSE::SchedaLibro2Click()
{
    const int r = ui->GRIGLIA_ELENCO->currentIndex().row();
    if (r >= 0 && r < m_elenco->rowCount())
        ESEGUI_PROTETTO([this, libro = m_elenco->riga(r).CODICE] { apriArticolo(libro); });
}

void TFRM_CLASSE::SituazionePrenotClassi1Click()
{
    const int r = rigaCorrente();
    // Availability is checked again when clicked, and the command runs on the current list row's
    // book.
    if (r >= 0 && apriSituazione())
        ESEGUI_PROTETTO([libro = m_libri->riga(r).LIBRO] { apriSituazione()(libro); });
}

void TFRM_CLASSE::InserimentoNOTAinlista1Click()
{
    // F10 toggles the note panel. Opening it prefills the current row's note, or an empty text
    // when no row is current.
    if (ui->PANNELLO_NOTA->isVisible()) {
        ui->PANNELLO_NOTA->hide();
        return;
    }
    const int r = rigaCorrente();
    ui->E_NOTA->setText(r >= 0 ? m_libri->riga(r).NOTA : QString());
    ui->PANNELLO_NOTA->show();
    ui->E_NOTA->setFocus();
}

void TFRM_CLASSE::abcPicSpeedBtn6Click()
{
    // The note goes to the row that is current when confirmed, which may differ from the row it
    // was prefilled from.
    const int r = rigaCorrente();
    if (r >= 0) {
        RIGA_GRIGLIA_CLASSE riga = m_libri->riga(r);
        riga.NOTA = ui->E_NOTA->text();
        m_libri->cambia(r, riga);
    }
    ui->PANNELLO_NOTA->hide();
}

void TFRM_CLASSE::abcPicSpeedBtn2Click()
{
    // Closes the panel without touching any row.
    ui->PANNELLO_NOTA->hide();
}

void TFRM_CLASSE::EtichettaDblClick()
{
    ESEGUI_PROTETTO([this] {
        // The school list is reloaded on every opening, with the class's current school selected.
        riempiCombo(ui->DBC_SCUOLA, ELENCO_SCUOLE_CLASSE(archivio()), m_classe.SCUOLA);
        ui->DBC_SCUOLA->show();
    });
}

void TFRM_CLASSE::PSB_ALUNNIClick()
{
    TFRM_COMPOS_CLASSE componenti(this);
    // The pupils window works on the class's code as it stands in m_classe.
    componenti.CODICE_CLASSE = m_classe.CODICE;
    componenti.exec();
}

void TFRM_CLASSE::psb_DistribuisciClick()
{
    // The class is always being edited here: saving it writes the list the pupils reserve
    // and closes the card once the command ends.
    const QList<int> adottati = [this] {
        // The adopted books ("A" rows) are collected from the grid before the save.
        QList<int> libri;
        for (const RIGA_LISTA &r : righeLista())
            if (r.A == 0)
                libri << r.LIBRO;
        return libri;
    }();
    // The class is saved first; when validation or the save fails, nothing is distributed.
    if (!raccogliClasse())
        return;
    DATI_CLASSE dati = m_classe;
    if (!salvaClasse(dati, righeLista()))
        return;
    m_classe = dati;
    CODICE_CLASSE = dati.CODICE;

    ESITO_DISTRIBUZIONE esito;
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const bool eseguita = ESEGUI_PROTETTO(
        [&] { esito = DISTRIBUISCI_ALUNNI(archivio(), CODICE_CLASSE, NOME_SCUOLA, adottati); });
    QApplication::restoreOverrideCursor();
    if (eseguita) {
        // assente means the class is no longer stored. nonInserite counts reservations that could
        // not be added.
        if (esito.assente) {
            NOTIFICA().warning(db::conflictMessage());
            reject();
        } else if (!esito.eseguita) {
            NOTIFICA().information(QStringLiteral(
                " Il numero degli allievi è pari o superiore a quello che si vuole generare. "));
        } else {
            QString testo = QStringLiteral(" Termine Elaborazione ");
            if (esito.nonInserite > 0)
                testo +=
                    QStringLiteral("\nPrenotazioni non inserite : ") + QString::number(esito.nonInserite);
            NOTIFICA().information(testo);
        }
    }
    accept();
}

bool TFRM_CLASSE::eventFilter(QObject *oggetto, QEvent *evento)
{
    // Delete on the list is consumed so the grid does not also act on it.
    if (oggetto == ui->SG_LIBRI && evento->type() == QEvent::KeyPress &&
        static_cast<QKeyEvent *>(evento)->key() == Qt::Key_Delete) {
        SG_LIBRIKeyUp(Qt::Key_Delete);
        return true;
    }
    // A double-click on the label opens the school choice.
    if (oggetto == ui->Etichetta && evento->type() == QEvent::MouseButtonDblClick) {
        EtichettaDblClick();
        return true;
    }
    return QDialog::eventFilter(oggetto, evento);
}

int APRI_CLASSE(int codiceClasse, int modo, int codiceScuola, const QString &nomeScuola, QWidget *parent)
{
    // Without a parent, the card is centred on the active window.
    TFRM_CLASSE card(parent ? parent : QApplication::activeWindow());
    card.MODO = modo;
    card.CODICE_CLASSE = codiceClasse;
    card.CODICE_SCUOLA = codiceScuola;
    card.NOME_SCUOLA = nomeScuola;
    db::Database &db = archivio();
    // An existing class opened with school 0 takes its school from the stored class. A missing
    // name is then looked up from that school.
    if (card.CODICE_SCUOLA == 0 && modo == 1) {
        DATI_CLASSE classe;
        if (CARICA_CLASSE(db, codiceClasse, classe))
            card.CODICE_SCUOLA = classe.SCUOLA;
    }
    if (card.NOME_SCUOLA.isEmpty())
        card.NOME_SCUOLA = NOME_SCUOLA_CLASSE(db, card.CODICE_SCUOLA);
    card.exec();
    // The saved code after a save; otherwise the code that was passed in.
    return card.CODICE_CLASSE;
}
