#pragma once
// Messages and confirmations raised by logic. The program shows them as message boxes;
// tests install a recorder that answers and keeps what was said.

#include <QString>
#include <QStringList>
#include <memory>

class Notifier
{
public:
    virtual ~Notifier() = default;
    virtual void information(const QString &testo) = 0;
    virtual void warning(const QString &testo) = 0;
    virtual void error(const QString &testo) = 0;
    // Yes/No question; true for Yes.
    virtual bool confirm(const QString &testo) = 0;
    // Input box; false when cancelled.
    virtual bool input(const QString &titolo, const QString &domanda, QString &valore) = 0;
};

// The notifier in use (message boxes unless replaced).
Notifier &NOTIFICA();
void IMPOSTA_NOTIFICA(std::unique_ptr<Notifier> notifier);

// Records every message; answers confirmations and inputs from queues (default Yes / cancel).
class RecordingNotifier : public Notifier
{
public:
    QStringList messages;
    QList<bool> answers;
    QStringList inputs;

    void information(const QString &t) override { messages << t; }
    void warning(const QString &t) override { messages << t; }
    void error(const QString &t) override { messages << t; }
    bool confirm(const QString &t) override
    {
        messages << t;
        return answers.isEmpty() ? true : answers.takeFirst();
    }
    bool input(const QString &, const QString &q, QString &v) override
    {
        messages << q;
        if (inputs.isEmpty())
            return false;
        v = inputs.takeFirst();
        return true;
    }
};
