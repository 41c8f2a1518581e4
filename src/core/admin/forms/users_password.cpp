/*
 * Asks for a password twice and, when no user name is passed, for the new user's name as well.
 * accept() keeps the dialog open until the input passes its checks. After exec returns Accepted,
 * the caller reads UTENTE (trimmed) and PASSWORD.
 */
#include "core/admin/forms/users_password.h"
#include "ui_users_password.h"

#include "core/base/notifier.h"

TFRM_PASSWORD::TFRM_PASSWORD(const QString &utente, QWidget *parent)
    : QDialog(parent), ui(std::make_unique<Ui::TFRM_PASSWORD>()), m_nuovo(utente.isEmpty())
{
    ui->setupUi(this);
    ui->E_UTENTE->setText(utente);
    // An existing user's name is shown read-only, and focus goes straight to the password.
    ui->E_UTENTE->setReadOnly(!m_nuovo);
    if (!m_nuovo)
        ui->E_PASSWORD->setFocus();
    connect(ui->BB_PULSANTI, &QDialogButtonBox::accepted, this, &TFRM_PASSWORD::accept);
    connect(ui->BB_PULSANTI, &QDialogButtonBox::rejected, this, &TFRM_PASSWORD::reject);
}

TFRM_PASSWORD::~TFRM_PASSWORD() = default;

QString TFRM_PASSWORD::UTENTE() const
{
    return ui->E_UTENTE->text().trimmed();
}

QString TFRM_PASSWORD::PASSWORD() const
{
    return ui->E_PASSWORD->text();
}

void TFRM_PASSWORD::accept()
{
    // Only a new user must give a name.
    if (m_nuovo && UTENTE().isEmpty()) {
        NOTIFICA().warning(QStringLiteral("Indicare il nome dell'utente."));
        return;
    }
    // The password texts are compared untrimmed; two empty fields pass and give an empty password.
    if (ui->E_PASSWORD->text() != ui->E_CONFERMA->text()) {
        NOTIFICA().warning(QStringLiteral("Le due password non coincidono."));
        return;
    }
    QDialog::accept();
}
