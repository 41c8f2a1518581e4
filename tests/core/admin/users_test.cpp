// Users window: who is listed, the password column by installation, hashed passwords set
// through the masked dialog, the next login's user, and what a user without full rights
// cannot do.

#include "core/admin/forms/users_password.h"
#include "core/admin/forms/users_window.h"
#include "core/admin/users_logic.h"
#include "core/base/notifier.h"
#include "core/base/passwords.h"
#include "core/base/settings.h"
#include "core/shell/main_window.h"
#include "platform/registry/registry.h"

#include "support/test_main_forms.h"
#include "support/upgraded_archive.h"

#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QTimer>
#include <gtest/gtest.h>

namespace
{

// Each test starts from default settings with installation 1000, year 2024 and admin logged in, a
// recording notifier, a fresh copy of the archive and three users: admin and luisa with rights 1,
// mario with rights 0.
class Utenti : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Assigning a default-constructed ZUP_Setting resets every setting, so values changed by
        // an earlier test, such as ZUPCOD or the current user, do not carry over.
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.ANNO_CORRENTE = 2024;
        IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("admin");
        // Ownership of the notifier passes to IMPOSTA_NOTIFICA; messaggi only observes it, so it
        // is usable until TearDown installs nullptr in its place.
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        archivio = testdb::UpgradedArchive::copyFor();
        // The registry is pointed at a file inside the archive's temporary directory, so the
        // next-login user written by a double-click lands there and LEGGI_REGISTRO reads it back.
        Registry::setCurrentUserFile(archivio->tempDir() + QStringLiteral("/registry.ini"));
        IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir();
        utente(QStringLiteral("admin"), QStringLiteral("segreta"), 1);
        utente(QStringLiteral("mario"), QStringLiteral("m1"), 0);
        utente(QStringLiteral("luisa"), QStringLiteral("l1"), 1);
        // Cleared after the users are inserted, so each test sees only the messages and status
        // text that its own actions produce.
        messaggi->messages.clear();
        TESTO_UTENTE.clear();
    }
    void TearDown() override { IMPOSTA_NOTIFICA(nullptr); }

    // The named parameter :P is bound once and used twice, so PASSWORD and PPASSWORD receive the
    // same hash, as the window itself is expected to write them.
    void utente(const QString &nome, const QString &password, int permesso)
    {
        archivio->db().exec(
            QStringLiteral("INSERT INTO TB_UTENTI (UTENTE, PASSWORD, PPASSWORD, TIPO_PERMESSO) "
                           "VALUES (:U, :P, :P, :T)"),
            {{QStringLiteral("U"), nome},
             {QStringLiteral("P"), passwords::hash(password)},
             {QStringLiteral("T"), permesso}});
    }
    // Only the setting changes; the tests build a new window after each call, so the window reads
    // the user when it is constructed.
    void accedi(const QString &nome) { IMPOSTAZIONI.UTENTE_CORRENTE = nome; }
    // Reads one value straight from the archive, so the checks see what was stored rather than
    // what the grid shows.
    QVariant valore(const QString &sql) { return archivio->db().scalar(sql); }

    // The grid's rows as "user|password column|rights".
    static QStringList righe(TFRM_UTENTI &w)
    {
        // Sorting makes the comparison independent of the grid's row order; mario, with a hashed
        // password and rights 0, reads "mario|********|0".
        QAbstractItemModel *m = w.findChild<QTableView *>(QStringLiteral("DBGrid1"))->model();
        QStringList r;
        for (int i = 0; i < m->rowCount(); ++i)
            r << m->index(i, 0).data().toString() + QLatin1Char('|') + m->index(i, 1).data().toString() +
                     QLatin1Char('|') + m->index(i, 2).data().toString();
        r.sort();
        return r;
    }
    // When no row matches, the current row is left unchanged; if several rows match, the last one
    // becomes current.
    static void selezionaRiga(TFRM_UTENTI &w, const QString &nome)
    {
        auto *grid = w.findChild<QTableView *>(QStringLiteral("DBGrid1"));
        for (int i = 0; i < grid->model()->rowCount(); ++i)
            if (grid->model()->index(i, 0).data().toString() == nome)
                grid->setCurrentIndex(grid->model()->index(i, 0));
    }
    // Returns nullptr when no child has that object name, so a renamed button makes the test crash
    // at its first use.
    static QPushButton *bottone(TFRM_UTENTI &w, const char *nome)
    {
        return w.findChild<QPushButton *>(QLatin1String(nome));
    }
    // Answers the next masked dialog with these texts.
    static void rispondiDialogo(const QString &nome, const QString &password, const QString &conferma)
    {
        // The name is typed only when E_UTENTE is editable; the password-change calls pass an
        // empty name, which is never typed when that field is read-only.
        sulDialogo<TFRM_PASSWORD>([=](TFRM_PASSWORD &finestra) {
            auto *d = &finestra;
            if (!d->findChild<QLineEdit *>(QStringLiteral("E_UTENTE"))->isReadOnly())
                d->findChild<QLineEdit *>(QStringLiteral("E_UTENTE"))->setText(nome);
            d->findChild<QLineEdit *>(QStringLiteral("E_PASSWORD"))->setText(password);
            d->findChild<QLineEdit *>(QStringLiteral("E_CONFERMA"))->setText(conferma);
            // If the dialog refuses the input it stays visible after accept, and reject is what
            // closes it so the click that opened it can return.
            d->accept();
            if (d->isVisible())
                d->reject(); // the dialog refused the input
        });
    }

    // Owns the copied archive; its temporary directory also holds the registry file and the log
    // path set in SetUp.
    std::unique_ptr<testdb::TestDatabase> archivio;
    RecordingNotifier *messaggi = nullptr;
};

} // namespace

// Admin sees all three rows and mario sees every row except admin's; the password column always
// shows the mask. The hidden row is chosen by an exact, case-sensitive comparison, so "Admin"
// still gets two rows.
TEST_F(Utenti, AdminSeesEveryoneOthersNeverAdminAndNoPasswordIsShown)
{
    TFRM_UTENTI comeAdmin;
    EXPECT_EQ(righe(comeAdmin),
              QStringList({QStringLiteral("admin|********|1"), QStringLiteral("luisa|********|1"),
                           QStringLiteral("mario|********|0")}));
    accedi(QStringLiteral("mario"));
    TFRM_UTENTI comeMario;
    EXPECT_EQ(righe(comeMario),
              QStringList({QStringLiteral("luisa|********|1"), QStringLiteral("mario|********|0")}));
    EXPECT_EQ(comeMario.findChild<QLabel *>(QStringLiteral("L_UTENTE_CORRENTE"))->text(),
              QStringLiteral("Utente corrente : mario"));
    // "Admin" is not exactly admin: the row stays hidden.
    accedi(QStringLiteral("Admin"));
    TFRM_UTENTI comeAdminMaiuscolo;
    EXPECT_EQ(righe(comeAdminMaiuscolo).size(), 2);
}

// PPASSWORD is cleared before each pass because the previous pass's password change filled it
// again. With 1000 the grid shows PASSWORD, which still holds the hash and appears masked; with
// 1006 and 1068 it shows the empty PPASSWORD, so the row reads "mario||0" and the mask appears
// only over a stored value.
TEST_F(Utenti, PasswordColumnByInstallation)
{
    for (int zupcod : {1000, 1006, 1068}) {
        archivio->db().exec(QStringLiteral("UPDATE TB_UTENTI SET PPASSWORD = '' WHERE UTENTE = 'mario'"));
        IMPOSTAZIONI.ZUPCOD = zupcod;
        TFRM_UTENTI w;
        // Of the three codes tried, only 1000 uses the PASSWORD column.
        const bool ppassword = zupcod != 1000;
        EXPECT_EQ(ElencoUtenti::COLONNA_PASSWORD(),
                  ppassword ? QStringLiteral("PPASSWORD") : QStringLiteral("PASSWORD"));
        EXPECT_TRUE(
            righe(w).contains(ppassword ? QStringLiteral("mario||0") : QStringLiteral("mario|********|0")))
            << zupcod;
        selezionaRiga(w, QStringLiteral("mario"));
        rispondiDialogo(QString(), QStringLiteral("nuova"), QStringLiteral("nuova"));
        bottone(w, "SB_PASSWORD")->click();
        // Both columns, whichever the grid shows: the login compares either by the access.
        for (const QString &colonna : {QStringLiteral("PASSWORD"), QStringLiteral("PPASSWORD")})
            EXPECT_TRUE(passwords::verify(valore(QStringLiteral("SELECT ") + colonna +
                                                 QStringLiteral(" FROM TB_UTENTI WHERE "
                                                                "UTENTE = 'mario'"))
                                              .toString(),
                                          QStringLiteral("nuova")))
                << zupcod << ' ' << colonna.toStdString();
    }
}

// As luisa, a double-click on mario writes "mario" to the registry as the next login's user, while
// the settings and the label keep luisa.
TEST_F(Utenti, DoubleClickProposesTheUserAtTheNextLoginOnly)
{
    accedi(QStringLiteral("luisa"));
    TFRM_UTENTI w;
    selezionaRiga(w, QStringLiteral("mario"));
    w.DBGrid1DblClick();
    QVariant prossimo;
    // The value is read from the same registry file SetUp pointed at, under the client key, as
    // text.
    LEGGI_REGISTRO(RegKeys::Cliente, QStringLiteral("UTENTE_CORRENTE"), REG_TESTO, prossimo);
    EXPECT_EQ(prossimo.toString(), QStringLiteral("mario"));
    EXPECT_EQ(IMPOSTAZIONI.UTENTE_CORRENTE, QStringLiteral("luisa"));
    EXPECT_EQ(w.findChild<QLabel *>(QStringLiteral("L_UTENTE_CORRENTE"))->text(),
              QStringLiteral("Utente corrente : luisa"));
    EXPECT_TRUE(TESTO_UTENTE.isEmpty()); // the status bar changes only with "Cambio utente"

    bottone(w, "SB_CAMBIOUTENTE")->click();
    // The text is built from the current user and the year set in SetUp, so it names luisa and not
    // the user just stored for the next login.
    EXPECT_EQ(TESTO_UTENTE, QStringLiteral("Utente : luisa - Anno : 2024"));
}

// A user with rights 1 adds gianni: the dialog's password is stored hashed, the same hash goes
// into both password columns, and the new user starts with rights 0.
TEST_F(Utenti, FullRightsAddUsersWithHashedPasswordsAndNoRights)
{
    accedi(QStringLiteral("luisa"));
    TFRM_UTENTI w;
    rispondiDialogo(QStringLiteral("gianni"), QStringLiteral("g1"), QStringLiteral("g1"));
    bottone(w, "SB_NUOVO")->click();
    const QString hash =
        valore(QStringLiteral("SELECT PASSWORD FROM TB_UTENTI WHERE UTENTE = 'gianni'")).toString();
    EXPECT_TRUE(passwords::verify(hash, QStringLiteral("g1")));
    // the column the login compares through the ODBC source too
    EXPECT_EQ(valore(QStringLiteral("SELECT PPASSWORD FROM TB_UTENTI WHERE UTENTE = 'gianni'")).toString(),
              hash);
    EXPECT_EQ(valore(QStringLiteral("SELECT TIPO_PERMESSO FROM TB_UTENTI WHERE UTENTE = 'gianni'")).toInt(),
              0);
    EXPECT_TRUE(righe(w).contains(QStringLiteral("gianni|********|0")));

    // Passwords typed differently, a name already taken (admin's too), a name too long.
    const int prima = valore(QStringLiteral("SELECT COUNT(*) FROM TB_UTENTI")).toInt();
    rispondiDialogo(QStringLiteral("piero"), QStringLiteral("a"), QStringLiteral("b"));
    bottone(w, "SB_NUOVO")->click();
    rispondiDialogo(QStringLiteral("ADMIN"), QStringLiteral("x"), QStringLiteral("x"));
    bottone(w, "SB_NUOVO")->click();
    rispondiDialogo(QStringLiteral("Mario"), QStringLiteral("x"), QStringLiteral("x"));
    bottone(w, "SB_NUOVO")->click();
    EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM TB_UTENTI")).toInt(), prima);
    // The messages arrive in the order of the attempts. The duplicate check ignores case, unlike
    // the admin row's visibility, and quotes the name as typed.
    EXPECT_EQ(messaggi->messages, QStringList({QStringLiteral("Le due password non coincidono."),
                                               QStringLiteral("Utente già presente : ADMIN"),
                                               QStringLiteral("Utente già presente : Mario")}));
    // The name-length check lives in the logic object and throws instead of notifying; this
    // 13-character name is refused.
    EXPECT_THROW(w.UTENTI().NUOVO_UTENTE(QStringLiteral("undicilettere"), QStringLiteral("x")), ErroreUtenti);

    // Rights and names are edited in the grid; a rename onto another user is refused.
    QAbstractItemModel *m = w.findChild<QTableView *>(QStringLiteral("DBGrid1"))->model();
    selezionaRiga(w, QStringLiteral("gianni"));
    const int riga = w.findChild<QTableView *>(QStringLiteral("DBGrid1"))->currentIndex().row();
    EXPECT_TRUE(m->setData(m->index(riga, 2), 1));
    EXPECT_EQ(valore(QStringLiteral("SELECT TIPO_PERMESSO FROM TB_UTENTI WHERE UTENTE = 'gianni'")).toInt(),
              1);
    EXPECT_FALSE(m->setData(m->index(riga, 0), QStringLiteral("mario")));
    EXPECT_FALSE(m->flags(m->index(riga, 1)) & Qt::ItemIsEditable);
    EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM TB_UTENTI WHERE UTENTE = 'gianni'")).toInt(), 1);
}

// Mario, with rights 0, has the add, save, delete and cancel buttons disabled and cannot edit the
// rights column in the grid.
TEST_F(Utenti, WithoutRightsOnlyTheOwnPassword)
{
    accedi(QStringLiteral("mario"));
    TFRM_UTENTI w;
    for (const char *b : {"SB_NUOVO", "SB_SALVA", "SB_ELIMINA", "SB_ANNULLA"})
        EXPECT_FALSE(bottone(w, b)->isEnabled()) << b;
    QAbstractItemModel *m = w.findChild<QTableView *>(QStringLiteral("DBGrid1"))->model();
    EXPECT_FALSE(m->flags(m->index(0, 2)) & Qt::ItemIsEditable);

    // Another user's row: no password change, no deletion, no edit, whatever the way in.
    selezionaRiga(w, QStringLiteral("luisa"));
    // On another user's row every route is closed: the button is disabled, and the logic methods
    // and a direct post on the dataset all throw ErroreUtenti.
    EXPECT_FALSE(bottone(w, "SB_PASSWORD")->isEnabled());
    ElencoUtenti &utenti = w.UTENTI();
    const QString hashLuisa =
        valore(QStringLiteral("SELECT PASSWORD FROM TB_UTENTI WHERE UTENTE = 'luisa'")).toString();
    EXPECT_THROW(utenti.IMPOSTA_PASSWORD(QStringLiteral("presa")), ErroreUtenti);
    EXPECT_THROW(utenti.ELIMINA_UTENTE(), ErroreUtenti);
    EXPECT_THROW(utenti.NUOVO_UTENTE(QStringLiteral("intruso"), QStringLiteral("x")), ErroreUtenti);
    // Editing the dataset directly skips the grid's flags, so the refusal must come from Post;
    // Cancel then drops the pending change before another row is selected.
    utenti.Q_UTENTI.Edit();
    utenti.Q_UTENTI.FieldByName(QStringLiteral("TIPO_PERMESSO")).SetValue(0);
    EXPECT_THROW(utenti.Q_UTENTI.Post(), ErroreUtenti);
    utenti.Q_UTENTI.Cancel();
    EXPECT_EQ(valore(QStringLiteral("SELECT PASSWORD FROM TB_UTENTI WHERE UTENTE = 'luisa'")).toString(),
              hashLuisa);
    EXPECT_EQ(valore(QStringLiteral("SELECT TIPO_PERMESSO FROM TB_UTENTI WHERE UTENTE = 'luisa'")).toInt(),
              1);
    // Three is the number of users created in SetUp, so neither "intruso" nor any other row was
    // added.
    EXPECT_EQ(valore(QStringLiteral("SELECT COUNT(*) FROM TB_UTENTI")).toInt(), 3);

    // The own row: the password, and nothing else.
    selezionaRiga(w, QStringLiteral("mario"));
    // On his own row the password button is enabled; a matching confirmation is saved without any
    // notice, while raising his own rights is still refused at Post.
    EXPECT_TRUE(bottone(w, "SB_PASSWORD")->isEnabled());
    rispondiDialogo(QString(), QStringLiteral("cambiata"), QStringLiteral("cambiata"));
    bottone(w, "SB_PASSWORD")->click();
    EXPECT_TRUE(passwords::verify(
        valore(QStringLiteral("SELECT PASSWORD FROM TB_UTENTI WHERE UTENTE = 'mario'")).toString(),
        QStringLiteral("cambiata")));
    EXPECT_TRUE(messaggi->messages.isEmpty());
    utenti.Q_UTENTI.Edit();
    utenti.Q_UTENTI.FieldByName(QStringLiteral("TIPO_PERMESSO")).SetValue(1);
    EXPECT_THROW(utenti.Q_UTENTI.Post(), ErroreUtenti);
    utenti.Q_UTENTI.Cancel();
    EXPECT_EQ(valore(QStringLiteral("SELECT TIPO_PERMESSO FROM TB_UTENTI WHERE UTENTE = 'mario'")).toInt(),
              0);
}
