#pragma once
// TFRM_LOGINT: the login window, with the archive tool window TW_ARCHIVI (F12). "Ok" creates
// the main data module, which connects and checks the user; on success the window closes with
// Accepted and the main window is shown. Any other end ("Esci", a failed user check) closes it
// with Rejected, and the program then ends.

#include <QDialog>
#include <QHash>
#include <QIcon>
#include <QList>
#include <QStringList>
#include <memory>

class QLineEdit;
class QTimer;

namespace Ui
{
class TFRM_LOGINT;
}

class TFRM_LOGINT : public QDialog
{
    Q_OBJECT

  public:
    // argomenti: the command line without the program's name.
    explicit TFRM_LOGINT(const QStringList &argomenti, QWidget *parent = nullptr);
    ~TFRM_LOGINT() override;

    // Pictures of the buttons: 0 cancel, 1 ok, 2 save, 3 folder.
    QList<QIcon> BOTTONI_SERVIZIO;
    QTimer *ENTRA_AUTOMATICA = nullptr;

  public slots:
    void CONFERMAClick();
    void ESCIClick();
    void ENTRA_AUTOMATICATimer();
    void TW_ARCHIVIVisibleChanged();
    void Edit2KeyUp();
    void SB_ARCHIVIO_01Click();
    void SB_ARCHIVIO_02Click();
    void SB_ARCHIVIO_03Click();
    void SB_SALVAClick();
    void SB_ANNULLAClick();

  protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void keyPressEvent(QKeyEvent *event) override;
    bool eventFilter(QObject *watched, QEvent *event) override;

  private:
    void FormCreate(const QStringList &argomenti);
    void E_LOGINKeyUp(int tasto);
    void leggiArgomenti(const QStringList &argomenti);
    void applicaLayoutInstallazione();
    void leggiPercorsiArchivi();
    void scegliArchivio(QLineEdit *edit);
    // The server panel for the access ticked: through the ODBC source or directly, each with its
    // own values; the panel is hidden for the archive file.
    void cambiaAccesso(QObject *casella, bool spuntata);
    void mostraPannelloDb();
    // The server fields from and into the values of one kind of access (1 ODBC, 2 direct). The
    // password is never shown: its field stays empty and a password typed there replaces it.
    void mostraValoriServer(int tipo);
    void leggiValoriServer(int tipo);

    struct ValoriServer {
        QString server, porta, utente, database;
        QString password;         // typed in this window; empty: the stored one stays
        bool conPassword = false; // a password is stored
        bool letti = false;
    };
    ValoriServer m_odbc;
    ValoriServer m_diretto;
    int m_tipoMostrato = 0; // the access whose values the panel shows (0 none)
    int m_tipoLetto = 0;    // TIPO_DATABASE as the window read it

    std::unique_ptr<Ui::TFRM_LOGINT> ui;
    bool m_entrato = false;    // the login succeeded
    bool m_ripristino = false; // the tool window was opened after a failed connection
    // The keys pressed in the login edits, and where: a release acts only after its own press.
    QHash<int, QObject *> m_premuti;
};

extern TFRM_LOGINT *FRM_LOGINT;
