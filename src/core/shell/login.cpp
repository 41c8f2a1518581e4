/*
 * Runs the login dialog. When the window is created it reads the optional arguments (archive path
 * and installation code), loads the settings or creates them, lays the window out for the
 * installation and may start a one-second timer that logs in by itself. CONFERMAClick stores the
 * typed user and password and builds a new data-access object. Depending on how the start ends, it
 * hands over to the main window, rejects, or opens the archive tool window. That tool window,
 * opened with F12 or after a failed connection, edits the installation code, the archive paths and
 * the server values, and SB_SALVAClick writes them to the settings.
 */
#include "core/shell/login.h"
#include "core/base/installation.h"
#include "core/ui/protected_command.h"
#include "platform/dialogs/file_dialogs.h"
#include "ui_login.h"

#include "core/base/conversions.h"
#include "core/base/log.h"
#include "core/base/login_credentials.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/base/settings_load.h"
#include "core/data/dataset_closing.h"
#include "core/data/odbc_ini.h"
#include "core/session/data_module.h"
#include "core/shell/main_window.h"
#include "core/ui/button_glyphs.h"
#include "platform/jpeg/jpeg.h"

#include <QApplication>
#include <QCheckBox>
#include <QCloseEvent>
#include <QFontMetrics>
#include <QImage>
#include <QKeyEvent>
#include <QPainter>
#include <QScreen>
#include <QShowEvent>
#include <QSignalBlocker>
#include <QStyle>
#include <QTimer>

#include <algorithm>

namespace
{

// The installation variants of the login, one row each.
enum class VarianteAccesso {
    AccessoUtenteAutomatico, // automatic login for the automatic user only
    AccessoSenzaAdmin,       // automatic login for every user but admin
};

// A table of variants, each with the installation codes it applies to; it is built once, on the
// first call.
const installazione::Varianti<VarianteAccesso> &variantiAccesso()
{
    static const installazione::Varianti<VarianteAccesso> tabella{
        {VarianteAccesso::AccessoUtenteAutomatico, {1106}},
        {VarianteAccesso::AccessoSenzaAdmin, {1111}},
    };
    return tabella;
}

} // namespace

// Points to the login dialog while it exists; the destructor clears it.
TFRM_LOGINT *FRM_LOGINT = nullptr;

namespace
{

// Window layout of the installations that differ from the design.
struct LayoutLogin {
    // The fixed height of the whole window.
    int altezzaFinestra;
    // The height the picture is resized to; the controls below the picture move by the difference.
    int altezzaImmagine;
    int sinistraVersione; // -1: as designed
    int altoVersione;     // -1: as designed
    int altoFinestra;     // -1: centred on screen
};
const LayoutLogin &layoutInstallazione()
{
    // Each of the two rows maps a list of installation codes to a layout; the last value is used
    // for every other installation.
    static const installazione::Tabella<LayoutLogin> tabella{
        {
            {{1012, 1048, 1058}, {437, 332, 325, -1, -1}},
            {{1075}, {437, 332, 325, 251, 100}},
        },
        {410, 304, -1, -1, -1}};
    return tabella.valore();
}

// Installations that log in by themselves one second after the window is created.
bool accessoAutomatico(int zupcod, const QString &utente)
{
    // The variants are checked in order, so when both are active for a code the first one decides.
    if (variantiAccesso().attiva(VarianteAccesso::AccessoUtenteAutomatico, zupcod))
        return utente == credenziali::utenteAutomatico();
    if (variantiAccesso().attiva(VarianteAccesso::AccessoSenzaAdmin, zupcod))
        return utente != QLatin1String("admin");
    return false;
}

// The integer of a text; logs and gives false when it is not one.
bool interoDa(const QString &testo, const QString &cosa, int &valore)
{
    bool ok = false;
    // Spaces around the number are ignored, so " 42 " gives 42; "4a" fails and leaves valore
    // unchanged.
    const int v = testo.trimmed().toInt(&ok);
    if (!ok) {
        SCRIVI_LOG(QStringLiteral("[U_LOGIN] ") + cosa + QStringLiteral(" non numerico: ") + testo,
                   QStringLiteral(".log"));
        return false;
    }
    // valore changes only on success, so a caller can keep a default value in it.
    valore = v;
    return true;
}

QIcon figura(QStyle::StandardPixmap p)
{
    return QApplication::style()->standardIcon(p);
}

// The login's own picture: the program's name on a plain neutral background, drawn at the
// size it is shown.
QPixmap immagineLogin(const QSize &dimensione)
{
    QPixmap figura(dimensione);
    figura.fill(QColor(0xEE, 0xF0, 0xF2));
    QPainter p(&figura);
    p.setRenderHint(QPainter::Antialiasing);
    p.setRenderHint(QPainter::TextAntialiasing);
    const int w = dimensione.width();
    const int h = dimensione.height();
    // A thin rule between the two lines of the name.
    p.fillRect(QRect(w / 6, h / 2 - 1, w * 2 / 3, 2), QColor(0x4A, 0x6F, 0x8A));

    QFont piccolo(QStringLiteral("Liberation Sans"));
    // The small text grows with the height, with 10 px as the least: a height of 150 gives 10 and
    // a height of 300 gives 20.
    piccolo.setPixelSize(std::max(10, h / 15));
    p.setFont(piccolo);
    p.setPen(QColor(0x55, 0x5F, 0x69));
    // The upper line sits in the top half, aligned to the bottom, and ends h/20 above the rule.
    p.drawText(QRect(0, 0, w, h / 2 - h / 20), Qt::AlignHCenter | Qt::AlignBottom,
               QStringLiteral("Software gestione"));

    QFont grande(QStringLiteral("Liberation Sans"));
    // The large text starts at one tenth of the height, with 12 px as the least; a height of 300
    // gives 30 before it is fitted below.
    grande.setPixelSize(std::max(12, h / 10));
    grande.setBold(true);
    // The long line fits the width, with a margin.
    while (grande.pixelSize() > 12 &&
           QFontMetrics(grande).horizontalAdvance(QStringLiteral("prenotazioni scolastiche")) > w * 9 / 10)
        grande.setPixelSize(grande.pixelSize() - 1);
    p.setFont(grande);
    p.setPen(QColor(0x23, 0x3A, 0x4D));
    // The lower line starts h/30 below the middle, aligned to the top.
    p.drawText(QRect(0, h / 2 + h / 30, w, h / 2), Qt::AlignHCenter | Qt::AlignTop,
               QStringLiteral("prenotazioni scolastiche"));
    return figura;
}

void scriviStringa(const QString &chiave, const QString &nome, const QString &valore)
{
    // Every value is written as text, so callers convert numbers before passing them.
    SCRIVI_REGISTRO(chiave, nome, REG_TESTO, valore);
}

} // namespace

TFRM_LOGINT::TFRM_LOGINT(const QStringList &argomenti, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_LOGINT>())
{
    ui->setupUi(this);
    // The dialog is freed when it closes, so the destructor does the tidy-up for closing.
    setAttribute(Qt::WA_DeleteOnClose);
    // With a custom hint set and no close-button hint, the title bar shows the title and the
    // min/max buttons but no close button.
    setWindowFlags(Qt::Window | Qt::CustomizeWindowHint | Qt::WindowTitleHint | Qt::WindowMinMaxButtonsHint);
    ui->Edit_PASSWORD->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    ui->E_SERVER_PWD->setStyleSheet(QStringLiteral("lineedit-password-character: 42"));
    // The archive window is a child widget turned into a separate tool window; it stays hidden
    // until F12 is pressed or a connection fails.
    ui->TW_ARCHIVI->setWindowFlags(Qt::Tool);
    ui->TW_ARCHIVI->hide();
    ui->LOGO_MYSQL->setPixmap(figura(QStyle::SP_DriveNetIcon).pixmap(32, 32));

    ENTRA_AUTOMATICA = new QTimer(this);
    ENTRA_AUTOMATICA->setObjectName(QStringLiteral("ENTRA_AUTOMATICA"));
    ENTRA_AUTOMATICA->setInterval(1000);
    ENTRA_AUTOMATICA->setSingleShot(true);

    connect(ui->CONFERMA, &QPushButton::clicked, this, &TFRM_LOGINT::CONFERMAClick);
    connect(ui->ESCI, &QPushButton::clicked, this, &TFRM_LOGINT::ESCIClick);
    // The timeout runs through the protected wrapper, so an error thrown by the automatic login is
    // handled the way a command's error is.
    COLLEGA_TIMER_PROTETTO(ENTRA_AUTOMATICA, this, &TFRM_LOGINT::ENTRA_AUTOMATICATimer);
    // textEdited fires only when the user types, not on setText, so filling Edit2 from the
    // settings does not reload the paths.
    connect(ui->Edit2, &QLineEdit::textEdited, this, &TFRM_LOGINT::Edit2KeyUp);
    connect(ui->SB_ARCHIVIO_01, &QToolButton::clicked, this, &TFRM_LOGINT::SB_ARCHIVIO_01Click);
    connect(ui->SB_ARCHIVIO_02, &QToolButton::clicked, this, &TFRM_LOGINT::SB_ARCHIVIO_02Click);
    connect(ui->SB_ARCHIVIO_03, &QToolButton::clicked, this, &TFRM_LOGINT::SB_ARCHIVIO_03Click);
    connect(ui->SB_SALVA, &QPushButton::clicked, this, &TFRM_LOGINT::SB_SALVAClick);
    connect(ui->SB_ANNULLA, &QPushButton::clicked, this, &TFRM_LOGINT::SB_ANNULLAClick);
    // Both access boxes share one handler, which is told which box changed.
    for (QCheckBox *casella : {ui->CB_TIPO_ACCESSO, ui->CB_ACCESSO_DIRETTO})
        connect(casella, &QCheckBox::toggled, this,
                [this, casella](bool spuntata) { cambiaAccesso(casella, spuntata); });
    // Keys in the two login edits, and Show and Close of the archive window, are handled in
    // eventFilter.
    ui->E_LOGIN->installEventFilter(this);
    ui->Edit_PASSWORD->installEventFilter(this);
    ui->TW_ARCHIVI->installEventFilter(this);

    // This is done last because FormCreate may start ENTRA_AUTOMATICA, and its timeout must
    // already be connected.
    FormCreate(argomenti);
}

TFRM_LOGINT::~TFRM_LOGINT()
{
    // FormClose: however the window closes.
    CHIUDO_TABELLE_FORM(this);
    // The global is cleared only when it still points to this dialog, so a newer login window is
    // not lost.
    if (FRM_LOGINT == this)
        FRM_LOGINT = nullptr;
}

void TFRM_LOGINT::FormCreate(const QStringList &argomenti)
{
    // The glyph indexes used below follow this order: 0 cancel, 1 OK, 2 save, 3 open.
    BOTTONI_SERVIZIO = {figura(QStyle::SP_DialogCancelButton), figura(QStyle::SP_DialogOkButton),
                        figura(QStyle::SP_DialogSaveButton), figura(QStyle::SP_DirOpenIcon)};
    IMPOSTA_GLIFO_BOTTONE(BOTTONI_SERVIZIO, ui->CONFERMA, 1);
    IMPOSTA_GLIFO_BOTTONE(BOTTONI_SERVIZIO, ui->ESCI, 0);
    for (QAbstractButton *b : {ui->SB_ARCHIVIO_01, ui->SB_ARCHIVIO_02, ui->SB_ARCHIVIO_03})
        IMPOSTA_GLIFO_BOTTONE(BOTTONI_SERVIZIO, b, 3);
    IMPOSTA_GLIFO_BOTTONE(BOTTONI_SERVIZIO, ui->SB_SALVA, 2);
    IMPOSTA_GLIFO_BOTTONE(BOTTONI_SERVIZIO, ui->SB_ANNULLA, 0);
    ENTRA_AUTOMATICA->stop();

    leggiArgomenti(argomenti);
    // When the settings cannot be loaded, the values in memory are written back so the next start
    // finds them.
    if (!CARICA_IMPOSTAZIONI())
        SALVA_IMPOSTAZIONI();

    ui->E_LOGIN->setText(IMPOSTAZIONI.UTENTE_CORRENTE);
    applicaLayoutInstallazione();
    // The installation's splash picture when it has a readable one, else the login's own.
    const QImage splash =
        IMPOSTAZIONI.File_Splash_01.isEmpty()
            ? QImage()
            : jpeg::readPicture(percorsoLocale(IMPOSTAZIONI.File_Splash_01), nullptr, ui->Image1->size());
    ui->Image1->setPixmap(splash.isNull() ? immagineLogin(ui->Image1->size()) : QPixmap::fromImage(splash));

    // The check uses the user name just taken from the settings, so automatic login follows the
    // stored user.
    if (accessoAutomatico(IMPOSTAZIONI.ZUPCOD, ui->E_LOGIN->text())) {
        ui->Edit_PASSWORD->setText(credenziali::passwordAutomatica());
        ENTRA_AUTOMATICA->start();
    }

    ui->Label7->setText(QStringLiteral("Archivio di riferimento : ") + IMPOSTAZIONI.DB_Principale);
    VERSIONE_PROGRAMMA = ui->Label3->text();
}

void TFRM_LOGINT::leggiArgomenti(const QStringList &argomenti)
{
    // Only exactly two arguments are used: the archive path first and the installation code
    // second. Any other count leaves the stored settings as they are.
    if (argomenti.size() != 2)
        return;
    int codice = 0;
    // A code that is not a number is logged and nothing is written, not even the path.
    if (!interoDa(argomenti.at(1), QStringLiteral("Codice di installazione"), codice))
        return;
    IMPOSTAZIONI.ZUPCOD = codice;
    // Both values are written before CARICA_IMPOSTAZIONI runs in FormCreate, so the settings it
    // loads already carry this code and path.
    scriviStringa(RegKeys::Generale, QStringLiteral("*ZUPCOD"), QString::number(codice));
    scriviStringa(RegKeys::Cliente, QStringLiteral("DB_Principale"), argomenti.at(0));
}

void TFRM_LOGINT::applicaLayoutInstallazione()
{
    const LayoutLogin &l = layoutInstallazione();
    // The controls under the picture move with its bottom edge.
    const int spostamento = l.altezzaImmagine - ui->Image1->height();
    for (QWidget *w : findChildren<QWidget *>(Qt::FindDirectChildrenOnly))
        if (w != ui->Image1 && w != ui->TW_ARCHIVI && w->y() >= ui->Image1->height())
            w->move(w->x(), w->y() + spostamento);
    ui->Image1->resize(ui->Image1->width(), l.altezzaImmagine);
    // The width stays as designed; the height is fixed for each installation.
    setFixedSize(width(), l.altezzaFinestra);
    ui->Label3->move(l.sinistraVersione >= 0 ? l.sinistraVersione : ui->Label3->x(),
                     l.altoVersione >= 0 ? l.altoVersione : ui->Label3->y());

    // The primary screen is used when the window has no screen yet.
    const QRect schermo = (screen() ? screen() : QGuiApplication::primaryScreen())->availableGeometry();
    // This puts the window's centre on the centre of the available screen area; altoFinestra, when
    // it is set, then overrides only the top.
    QPoint posizione = schermo.center() - rect().center();
    if (l.altoFinestra >= 0)
        posizione.setY(l.altoFinestra);
    move(posizione);
}

void TFRM_LOGINT::showEvent(QShowEvent *event)
{
    // FormShow
    if (IMPOSTAZIONI.TIPO_DATABASE == 1)
        ui->LOGO_MYSQL->setVisible(true);
    QDialog::showEvent(event);
    // This runs only for shows the program asks for, not for the window manager's restores.
    if (!event->spontaneous()) {
        // the last user is offered selected: a name typed replaces it
        ui->E_LOGIN->setFocus();
        ui->E_LOGIN->selectAll();
    }
}

void TFRM_LOGINT::closeEvent(QCloseEvent *event)
{
    // Closed without logging in (title bar, window manager): as "Esci".
    if (!m_entrato)
        PRIMA_ATTIVAZIONE = false;
    QDialog::closeEvent(event);
}

void TFRM_LOGINT::keyPressEvent(QKeyEvent *event)
{
    // Esc and Enter act only through the login edits (on release), never as dialog defaults.
    if (event->key() == Qt::Key_Escape || event->key() == Qt::Key_Return || event->key() == Qt::Key_Enter)
        return;
    QDialog::keyPressEvent(event);
}

bool TFRM_LOGINT::eventFilter(QObject *watched, QEvent *event)
{
    // Showing the archive window reloads its fields. Closing it while m_ripristino is set, which
    // happens after a failed connection, leaves the login.
    if (watched == ui->TW_ARCHIVI) {
        if (event->type() == QEvent::Show)
            TW_ARCHIVIVisibleChanged();
        else if (event->type() == QEvent::Close && m_ripristino)
            QTimer::singleShot(0, this, [this] { ESEGUI_PROTETTO([this] { ESCIClick(); }); });
        return QDialog::eventFilter(watched, event);
    }
    // Only key events go further; all other events pass through unchanged.
    if (event->type() != QEvent::KeyPress && event->type() != QEvent::KeyRelease)
        return QDialog::eventFilter(watched, event);
    const auto *tasto = static_cast<QKeyEvent *>(event);
    const bool comando =
        tasto->key() == Qt::Key_Return || tasto->key() == Qt::Key_Enter || tasto->key() == Qt::Key_Escape;
    // Each press is remembered with the widget that got it, and a release acts only when its press
    // went to the same widget. A press that went to a message box therefore does nothing when its
    // release reaches the edit.
    if (event->type() == QEvent::KeyPress)
        m_premuti.insert(tasto->key(), watched);
    else if (!tasto->isAutoRepeat() && m_premuti.take(tasto->key()) == watched)
        E_LOGINKeyUp(tasto->key()); // not a release whose press closed a message box
    // Return, Enter and Escape are consumed on both press and release, so no default button or
    // dialog rejection fires. Other keys, F12 included, go on to the edit.
    return comando;
}

void TFRM_LOGINT::E_LOGINKeyUp(int tasto)
{
    switch (tasto) {
    case Qt::Key_Return:
    case Qt::Key_Enter:
        CONFERMAClick();
        break;
    case Qt::Key_Escape:
        ESCIClick();
        break;
    // F12 is the only way to open the archive window from the login edits.
    case Qt::Key_F12:
        ui->TW_ARCHIVI->show();
        break;
    default:
        break;
    }
}

void TFRM_LOGINT::ENTRA_AUTOMATICATimer()
{
    // The timer is stopped before the login, so nothing is left pending while CONFERMAClick runs
    // its start.
    ENTRA_AUTOMATICA->stop();
    CONFERMAClick();
}

void TFRM_LOGINT::CONFERMAClick()
{
    SCRIVI_LOG(QStringLiteral("[U_LOGIN] ************ Entrata nel programma ************"),
               QStringLiteral(".log"));
    // The bar counts from 0 to 7; the callback below moves it on by one each time the start
    // reports progress.
    ui->PRB->setRange(0, 7);
    ui->PRB->setValue(0);
    // This is set before the start, and every failing path below sets it back to false.
    PRIMA_ATTIVAZIONE = true;
    // What the archive window saved (kind of access, paths, code) is what this login uses:
    // the settings are read again before the user is written back with them.
    if (!CARICA_IMPOSTAZIONI())
        SCRIVI_LOG(QStringLiteral("[U_LOGIN] Impostazioni lette con valori predefiniti"),
                   QStringLiteral(".log"));
    // The start reads the user from the settings; a start that does not log in puts back the
    // name that last did, so only a name that logged in is offered next time.
    const QString chiaveUtente = RegKeys::Cliente + QString::number(IMPOSTAZIONI.ZUPCOD);
    // ultimo is the name that CARICA_IMPOSTAZIONI read just above, before the typed name replaces
    // it.
    const QString ultimo = IMPOSTAZIONI.UTENTE_CORRENTE;
    // The name is written back only when it differs: if user A last logged in and B is typed and
    // fails, A is stored again.
    const auto ripristinaUltimo = [&] {
        if (ultimo != ui->E_LOGIN->text())
            scriviStringa(chiaveUtente, QStringLiteral("*UTENTE_CORRENTE"), ultimo);
    };
    IMPOSTAZIONI.UTENTE_CORRENTE = ui->E_LOGIN->text();
    IMPOSTAZIONI.PASSWORD_CORRENTE = ui->Edit_PASSWORD->text();
    SALVA_IMPOSTAZIONI();

    // Any access object from an earlier try is freed, and the new one is owned by the application
    // object.
    delete Accesso_dati;
    Accesso_dati = new TAccesso_dati(qApp);
    TAccesso_dati::EsitoAvvio esito;
    try {
        esito = Accesso_dati->ACCESSO_DATICreate([this] {
            // repaint rather than update, because the start blocks the event loop and the bar must
            // be drawn at once.
            ui->PRB->setValue(ui->PRB->value() + 1);
            ui->PRB->repaint();
        });
        if (esito == TAccesso_dati::EsitoAvvio::Riuscito)
            CREA_MODULI_DATI();
    } catch (const std::exception &e) {
        // The start stopped half-way: the error is shown and the window stays for another try.
        const auto *errore = dynamic_cast<const db::DbError *>(&e);
        PRIMA_ATTIVAZIONE = false;
        ripristinaUltimo();
        NOTIFICA().error(errore ? errore->message() : QString::fromLocal8Bit(e.what()));
        return;
    }

    if (esito != TAccesso_dati::EsitoAvvio::Riuscito)
        ripristinaUltimo();
    switch (esito) {
    case TAccesso_dati::EsitoAvvio::Riuscito:
        // This is set before accept, so closeEvent, if it runs, keeps PRIMA_ATTIVAZIONE.
        m_entrato = true;
        accept();
        if (FRM_MAIN) {
            FRM_MAIN->show();
            // Its first activation sets the menus up: asked for, not left to the first click.
            FRM_MAIN->activateWindow();
        }
        break;
    case TAccesso_dati::EsitoAvvio::LoginFallito:
        NOTIFICA().error(QStringLiteral("Utente o password non validi."));
        PRIMA_ATTIVAZIONE = false;
        reject();
        break;
    case TAccesso_dati::EsitoAvvio::ConnessioneFallita:
        NOTIFICA().error(QStringLiteral("Impossibile collegarsi all'archivio dati :\n") +
                         Accesso_dati->ErroreConnessione);
        PRIMA_ATTIVAZIONE = false;
        // In this mode, cancelling or closing the archive window leaves the login instead of going
        // back to it.
        m_ripristino = true;
        ui->TW_ARCHIVI->show();
        break;
    case TAccesso_dati::EsitoAvvio::CodiceNonInserito:
        // A missing installation code ends the login, just as Esci does.
        ESCIClick();
        break;
    }
}

void TFRM_LOGINT::ESCIClick()
{
    PRIMA_ATTIVAZIONE = false;
    // The archive window is a separate tool window, so it is hidden here explicitly.
    ui->TW_ARCHIVI->hide();
    reject();
}

void TFRM_LOGINT::TW_ARCHIVIVisibleChanged()
{
    int codice = 0;
    // The installation code is read again from the settings; a stored value that is not a number
    // keeps the current one.
    if (interoDa(LEGGI_STRINGA_REGISTRO(RegKeys::Generale, QStringLiteral("ZUPCOD")),
                 QStringLiteral("ZUPCOD"), codice))
        IMPOSTAZIONI.ZUPCOD = codice;
    ui->Edit2->setText(QString::number(IMPOSTAZIONI.ZUPCOD));
    leggiPercorsiArchivi();

    int tipo = 0;
    if (interoDa(LEGGI_STRINGA_REGISTRO(CHIAVE_INSTALLAZIONE(), QStringLiteral("TIPO_DATABASE")),
                 QStringLiteral("TIPO_DATABASE"), tipo))
        IMPOSTAZIONI.TIPO_DATABASE = tipo;
    else
        tipo = IMPOSTAZIONI.TIPO_DATABASE;
    m_tipoLetto = tipo;
    // The ODBC values start from the current parameters. The password is never filled in, only
    // marked as present, and the last field marks these values as already read.
    m_odbc = ValoriServer{Parametri_DB.SERVER,
                          Parametri_DB.PORT,
                          Parametri_DB.UID,
                          Parametri_DB.DATABASE,
                          QString(),
                          !Parametri_DB.PWD.isEmpty(),
                          true};
    // The direct-access values start empty and unread, so mostraValoriServer fetches them from the
    // stored credentials the first time kind 2 is shown.
    m_diretto = ValoriServer();
    // This is reset to 0 so the next mostraPannelloDb does not copy the edits into a set of values
    // before that set is shown.
    m_tipoMostrato = 0;
    // The access in use, as stored: the file (0), the ODBC source (1) or the server directly (2).
    if (tipo >= 0 && tipo <= 2) {
        // Signals are blocked so cambiaAccesso does not run halfway through; mostraPannelloDb runs
        // once, just after. A stored kind outside 0..2 leaves both boxes as they were.
        const QSignalBlocker odbc(ui->CB_TIPO_ACCESSO);
        const QSignalBlocker diretto(ui->CB_ACCESSO_DIRETTO);
        ui->CB_TIPO_ACCESSO->setChecked(tipo == 1);
        ui->CB_ACCESSO_DIRETTO->setChecked(tipo == 2);
    }
    mostraPannelloDb();
}

void TFRM_LOGINT::cambiaAccesso(QObject *casella, bool spuntata)
{
    // One kind of server access at a time.
    if (spuntata) {
        // The other box is unchecked with its signals blocked, so the handler is not called a
        // second time for it.
        QCheckBox *altra = casella == ui->CB_TIPO_ACCESSO ? ui->CB_ACCESSO_DIRETTO : ui->CB_TIPO_ACCESSO;
        const QSignalBlocker blocco(altra);
        altra->setChecked(false);
    }
    mostraPannelloDb();
}

void TFRM_LOGINT::mostraPannelloDb()
{
    const int tipo = ui->CB_ACCESSO_DIRETTO->isChecked() ? 2 : ui->CB_TIPO_ACCESSO->isChecked() ? 1 : 0;
    // The edits are copied into the values of the kind shown before the switch, so values typed
    // for ODBC survive a look at direct access and back.
    if (m_tipoMostrato != 0)
        leggiValoriServer(m_tipoMostrato);
    if (tipo != 0)
        mostraValoriServer(tipo);
    m_tipoMostrato = tipo;
    ui->PANNELLO_DB->setVisible(tipo != 0);
    // adjustSize lets the tool window grow or shrink as the panel appears or disappears.
    ui->TW_ARCHIVI->adjustSize();
}

void TFRM_LOGINT::mostraValoriServer(int tipo)
{
    ValoriServer &v = tipo == 2 ? m_diretto : m_odbc;
    if (tipo == 2 && !v.letti) {
        const credenziali::ServerDiretto s = credenziali::serverDiretto();
        v = ValoriServer{s.host,    QString::number(s.port), s.utente, s.database,
                         QString(), !s.password.isEmpty(),   true};
    }
    ui->E_SERVER_IP->setText(v.server);
    ui->E_SERVER_PORT->setText(v.porta);
    ui->E_SERVER_USR->setText(v.utente);
    ui->E_SERVER_DATABASE->setText(v.database);
    ui->E_SERVER_PWD->setText(v.password);
    // The edit never shows a stored password; the placeholder only says that one exists.
    ui->E_SERVER_PWD->setPlaceholderText(v.conPassword ? QStringLiteral("(invariata)") : QString());
}

void TFRM_LOGINT::leggiValoriServer(int tipo)
{
    ValoriServer &v = tipo == 2 ? m_diretto : m_odbc;
    v.server = ui->E_SERVER_IP->text().trimmed();
    v.porta = ui->E_SERVER_PORT->text().trimmed();
    v.utente = ui->E_SERVER_USR->text().trimmed();
    v.database = ui->E_SERVER_DATABASE->text().trimmed();
    // The password is kept as typed, spaces included; the other fields are trimmed.
    v.password = ui->E_SERVER_PWD->text();
}

// This is called after ZUPCOD changes, so the paths shown are those under the key that
// CHIAVE_INSTALLAZIONE gives for that code.
void TFRM_LOGINT::leggiPercorsiArchivi()
{
    const QString chiave = CHIAVE_INSTALLAZIONE();
    IMPOSTAZIONI.DB_Principale = LEGGI_STRINGA_REGISTRO(chiave, QStringLiteral("DB_Principale"));
    IMPOSTAZIONI.DB_Scolastico = LEGGI_STRINGA_REGISTRO(chiave, QStringLiteral("DB_Scolastico"));
    IMPOSTAZIONI.DB_PrimaNota = LEGGI_STRINGA_REGISTRO(chiave, QStringLiteral("DB_PrimaNota"));
    ui->Edit1->setText(IMPOSTAZIONI.DB_Principale);
    ui->Edit3->setText(IMPOSTAZIONI.DB_Scolastico);
    ui->Edit4->setText(IMPOSTAZIONI.DB_PrimaNota);
}

void TFRM_LOGINT::Edit2KeyUp()
{
    const QString testo = ui->Edit2->text();
    int codice = 0;
    // Only a four-character number reloads the paths: typing "12" and then "123" does nothing,
    // while "1234" switches. ZUPCOD changes only in memory until Save.
    if (testo.size() != 4 || !interoDa(testo, QStringLiteral("Codice attivazione"), codice))
        return;
    IMPOSTAZIONI.ZUPCOD = codice;
    leggiPercorsiArchivi();
}

void TFRM_LOGINT::scegliArchivio(QLineEdit *edit)
{
    // The dialog starts from the current path, made local, when there is one; cancelling leaves
    // the edit unchanged.
    const QString scelto = dialogs::openFileName(
        this, QString(), edit->text().isEmpty() ? QString() : percorsoLocale(edit->text()),
        QStringLiteral("Archivi (*.db *.sqlite)"));
    if (!scelto.isEmpty())
        edit->setText(scelto);
}

void TFRM_LOGINT::SB_ARCHIVIO_01Click()
{
    scegliArchivio(ui->Edit1);
}

void TFRM_LOGINT::SB_ARCHIVIO_02Click()
{
    // Button 02 fills the Prima Nota path (Edit4), and button 03 fills the school path (Edit3).
    scegliArchivio(ui->Edit4);
}

void TFRM_LOGINT::SB_ARCHIVIO_03Click()
{
    scegliArchivio(ui->Edit3);
}

void TFRM_LOGINT::SB_SALVAClick()
{
    int codice = 0;
    // A code of zero or below is refused, as is a code that is not a number.
    if (!interoDa(ui->Edit2->text(), QStringLiteral("Codice attivazione"), codice) || codice <= 0) {
        NOTIFICA().warning(QStringLiteral("Codice attivazione non valido."));
        return;
    }
    if (m_tipoMostrato != 0)
        leggiValoriServer(m_tipoMostrato);
    // The access changes only when the user changed it: a kind this window does not offer stays.
    const int tipo = ui->CB_ACCESSO_DIRETTO->isChecked()    ? 2
                     : ui->CB_TIPO_ACCESSO->isChecked()     ? 1
                     : m_tipoLetto == 1 || m_tipoLetto == 2 ? 0
                                                            : m_tipoLetto;
    bool portaValida = false;
    // The port is checked only for direct access, so "70000" or "abc" is refused there; the ODBC
    // port is stored as text without a check.
    const int porta = m_diretto.porta.toInt(&portaValida);
    if (tipo == 2 && (!portaValida || porta <= 0 || porta > 65535)) {
        NOTIFICA().warning(QStringLiteral("Porta del server non valida."));
        return;
    }
    // All checks have passed, so from here on every value is written.
    IMPOSTAZIONI.ZUPCOD = codice;
    const QString chiave = CHIAVE_INSTALLAZIONE();
    scriviStringa(RegKeys::Cliente, QStringLiteral("DB_Principale"), ui->Edit1->text());
    scriviStringa(RegKeys::Cliente, QStringLiteral("DB_Scolastico"), ui->Edit3->text());
    scriviStringa(RegKeys::Cliente, QStringLiteral("DB_PrimaNota"), ui->Edit4->text());
    scriviStringa(RegKeys::Generale, QStringLiteral("*ZUPCOD"), ui->Edit2->text().trimmed());
    scriviStringa(RegKeys::Cliente, QStringLiteral("TIPO_DATABASE"), QString::number(tipo));
    IMPOSTAZIONI.TIPO_DATABASE = tipo;
    IMPOSTAZIONI.DB_Principale = ui->Edit1->text();
    IMPOSTAZIONI.DB_Scolastico = ui->Edit3->text();
    IMPOSTAZIONI.DB_PrimaNota = ui->Edit4->text();

    Parametri_DB.SERVER = m_odbc.server;
    Parametri_DB.PORT = m_odbc.porta;
    Parametri_DB.UID = m_odbc.utente;
    // When the password edit is left empty, the stored ODBC password is kept.
    if (!m_odbc.password.isEmpty())
        Parametri_DB.PWD = m_odbc.password;
    Parametri_DB.DATABASE = m_odbc.database;
    scriviStringa(RegKeys::Odbc, QStringLiteral("*DATABASE"), Parametri_DB.DATABASE);
    scriviStringa(RegKeys::Odbc, QStringLiteral("*PWD"), Parametri_DB.PWD);
    scriviStringa(RegKeys::Odbc, QStringLiteral("*UID"), Parametri_DB.UID);
    scriviStringa(RegKeys::Odbc, QStringLiteral("*SERVER"), Parametri_DB.SERVER);
    scriviStringa(RegKeys::Odbc, QStringLiteral("*PORT"), Parametri_DB.PORT);
    // The direct access keeps its values in the settings file and leaves the user's data
    // sources as they are.
    if (tipo == 2)
        credenziali::scriviServerDiretto(
            {m_diretto.server, porta, m_diretto.database, m_diretto.utente, m_diretto.password},
            !m_diretto.password.isEmpty());
    else
        SCRIVI_ODBC_INI(Parametri_DB);
    // After saving, typed passwords are no longer kept in the window.
    m_odbc.password.clear();
    m_diretto.password.clear();
    ui->E_SERVER_PWD->clear();

    // The login then offers the user stored under the key of the code just saved.
    ui->E_LOGIN->setText(LEGGI_STRINGA_REGISTRO(chiave, QStringLiteral("UTENTE_CORRENTE")));
    // Once saved, the login carries on, so cancelling or closing the archive window no longer
    // leaves the login.
    m_ripristino = false;
    ui->TW_ARCHIVI->hide();
}

void TFRM_LOGINT::SB_ANNULLAClick()
{
    // When the window was opened after a failed connection, cancelling leaves the login just as
    // Esci does.
    if (m_ripristino) {
        ESCIClick();
        return;
    }
    ui->TW_ARCHIVI->hide();
}
