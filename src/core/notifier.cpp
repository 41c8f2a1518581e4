#include "core/notifier.h"

#include <QApplication>
#include <QInputDialog>
#include <QMessageBox>

namespace {

class MessageBoxNotifier : public Notifier
{
public:
    void information(const QString &t) override { QMessageBox::information(parent(), title(), t); }
    void warning(const QString &t) override { QMessageBox::warning(parent(), title(), t); }
    void error(const QString &t) override { QMessageBox::critical(parent(), title(), t); }
    bool confirm(const QString &t) override
    {
        return QMessageBox::question(parent(), title(), t, QMessageBox::Yes | QMessageBox::No) == QMessageBox::Yes;
    }
    bool input(const QString &titolo, const QString &domanda, QString &valore) override
    {
        bool ok = false;
        const QString v = QInputDialog::getText(parent(), titolo, domanda, QLineEdit::Normal, valore, &ok);
        if (ok)
            valore = v;
        return ok;
    }

private:
    static QWidget *parent() { return QApplication::activeWindow(); }
    static QString title() { return QApplication::applicationName(); }
};

std::unique_ptr<Notifier> &instance()
{
    static std::unique_ptr<Notifier> n = std::make_unique<MessageBoxNotifier>();
    return n;
}

} // namespace

Notifier &NOTIFICA()
{
    return *instance();
}

void IMPOSTA_NOTIFICA(std::unique_ptr<Notifier> notifier)
{
    instance() = notifier ? std::move(notifier) : std::make_unique<MessageBoxNotifier>();
}
