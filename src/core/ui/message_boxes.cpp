#include "core/ui/message_boxes.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace
{

QWidget *parent()
{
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
    return QMessageBox::question(parent(), title(), t, QMessageBox::Yes | QMessageBox::No) ==
           QMessageBox::Yes;
}

bool NotificaMessageBox::input(const QString &titolo, const QString &domanda, QString &valore)
{
    bool ok = false;
    const QString v = QInputDialog::getText(parent(), titolo, domanda, QLineEdit::Normal, valore, &ok);
    if (ok)
        valore = v;
    return ok;
}
