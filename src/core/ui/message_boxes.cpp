/*
 * Shows the notifier's messages and questions as Qt dialogs, each one modal over the application's
 * active window and titled with the application's name.
 */
#include "core/ui/message_boxes.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>
#include <QPushButton>

namespace
{

QWidget *parent()
{
    // Null when no window of the application is active; the dialog then has no parent.
    return QApplication::activeWindow();
}

QString title()
{
    return QApplication::applicationName();
}

} // namespace

void NotificaMessageBox::information(const QString &t)
{
    QMessageBox::information(parent(), title(), t);
}

void NotificaMessageBox::warning(const QString &t)
{
    QMessageBox::warning(parent(), title(), t);
}

void NotificaMessageBox::error(const QString &t)
{
    QMessageBox::critical(parent(), title(), t);
}

bool NotificaMessageBox::confirm(const QString &t)
{
    // Any answer but Yes, closing the box included, counts as no.
    return QMessageBox::question(parent(), title(), t, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

bool NotificaMessageBox::input(const QString &titolo, const QString &domanda, QString &valore)
{
    bool ok = false;
    // The current valore is the starting text; it is overwritten only on OK, so Cancel leaves the
    // caller's value unchanged.
    const QString v = QInputDialog::getText(parent(), titolo, domanda, QLineEdit::Normal, valore, &ok);
    if (ok)
        valore = v;
    return ok;
}

Notifier::Salvataggio NotificaMessageBox::saveChanges(const QString &t)
{
    QMessageBox box(QMessageBox::Question, title(), t, QMessageBox::NoButton, parent());
    // Buttons are added with Italian captions and roles instead of standard buttons, so the dialog
    // reads Sì, No, Annulla.
    QPushButton *si = box.addButton(QStringLiteral("Sì"), QMessageBox::YesRole);
    QPushButton *no = box.addButton(QStringLiteral("No"), QMessageBox::NoRole);
    QPushButton *annulla = box.addButton(QStringLiteral("Annulla"), QMessageBox::RejectRole);
    box.setDefaultButton(si);
    // Esc clicks Annulla; any other way out that is neither Sì nor No also ends as Annulla below.
    box.setEscapeButton(annulla);
    box.exec();
    if (box.clickedButton() == si)
        return Salvataggio::Salva;
    if (box.clickedButton() == no)
        return Salvataggio::NonSalvare;
    return Salvataggio::Annulla;
}

Notifier::Versione NotificaMessageBox::chooseVersion(const QString &t)
{
    QMessageBox box(QMessageBox::Question, title(), t, QMessageBox::NoButton, parent());
    QPushButton *propria = box.addButton(QStringLiteral("Tenere la propria versione"), QMessageBox::YesRole);
    QPushButton *altrui =
        box.addButton(QStringLiteral("Tenere quella dell'altra postazione"), QMessageBox::NoRole);
    box.setDefaultButton(propria);
    // Closed without a choice: what was typed here stays (nothing is written until "Salva").
    box.setEscapeButton(propria);
    box.exec();
    // Any result but the second button keeps this workstation's version.
    return box.clickedButton() == altrui ? Versione::Altrui : Versione::Propria;
}
