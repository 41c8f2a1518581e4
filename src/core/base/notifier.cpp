#include "core/base/notifier.h"

#include <QDebug>

namespace {

// Without a screen: messages go to the debug output, questions are answered No, inputs cancelled.
class NotificaSenzaSchermo : public Notifier
{
public:
    void information(const QString &t) override { qInfo().noquote() << t; }
    void warning(const QString &t) override { qWarning().noquote() << t; }
    void error(const QString &t) override { qCritical().noquote() << t; }
    bool confirm(const QString &t) override
    {
        qInfo().noquote() << t;
        return false;
    }
    bool input(const QString &, const QString &domanda, QString &) override
    {
        qInfo().noquote() << domanda;
        return false;
    }
};

std::function<std::unique_ptr<Notifier>()> &predefinita()
{
    static std::function<std::unique_ptr<Notifier>()> crea = [] { return std::make_unique<NotificaSenzaSchermo>(); };
    return crea;
}

std::unique_ptr<Notifier> &instance()
{
    static std::unique_ptr<Notifier> n = predefinita()();
    return n;
}

} // namespace

Notifier &NOTIFICA()
{
    return *instance();
}

void IMPOSTA_NOTIFICA(std::unique_ptr<Notifier> notifier)
{
    instance() = notifier ? std::move(notifier) : predefinita()();
}

void IMPOSTA_NOTIFICA_PREDEFINITA(std::function<std::unique_ptr<Notifier>()> crea)
{
    predefinita() = std::move(crea);
    instance() = predefinita()();
}
