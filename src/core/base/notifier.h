#pragma once
// Messages and confirmations raised by logic. The program installs message boxes (the forms
// library); tests install a recorder that answers and keeps what was said.

#include <QString>
#include <QStringList>
#include <functional>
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
    // "Salvare le modifiche?" before unsaved input would be left: Sì, No or Annulla (stay).
    enum class Salvataggio { Salva, NonSalvare, Annulla };
    virtual Salvataggio saveChanges(const QString &testo)
    {
        return confirm(testo) ? Salvataggio::Salva : Salvataggio::NonSalvare;
    }
    // Two workstations changed the same data: "Tenere la propria versione" or "Tenere quella
    // dell'altra postazione".
    enum class Versione { Propria, Altrui };
    virtual Versione chooseVersion(const QString &testo)
    {
        return confirm(testo) ? Versione::Propria : Versione::Altrui;
    }
};

// The question asked before unsaved input is left.
inline const QString kSalvareModifiche = QStringLiteral("Salvare le modifiche?");
// The question of a save refused where this and another workstation changed the same data
// (dove names the fields or lines).
QString domandaVersione(const QStringList &dove);

// The notifier in use: the default one unless replaced.
Notifier &NOTIFICA();
// Replaces the notifier in use; none restores the default one.
void IMPOSTA_NOTIFICA(std::unique_ptr<Notifier> notifier);
// The default notifier, made in use at once (message boxes in the program). Before one is
// installed, messages go to the debug output and questions are answered No.
void IMPOSTA_NOTIFICA_PREDEFINITA(std::function<std::unique_ptr<Notifier>()> crea);

// While it lives, messages (information, warning, error) are kept instead of shown, and shown in
// order by mostra() or at its end: work that holds a transaction open shows no message box while
// it waits. Questions and inputs still reach the notifier in use at once.
class MessaggiDifferiti
{
  public:
    MessaggiDifferiti();
    ~MessaggiDifferiti();
    MessaggiDifferiti(const MessaggiDifferiti &) = delete;
    MessaggiDifferiti &operator=(const MessaggiDifferiti &) = delete;
    // Puts the notifier back and shows what was kept.
    void mostra();

  private:
    std::unique_ptr<Notifier> m_precedente;
    class Raccolta;
    Raccolta *m_raccolta = nullptr;
};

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
    // Answered from saveAnswers; without one: No, so that a window closed by a test still closes.
    QList<Salvataggio> saveAnswers;
    Salvataggio saveChanges(const QString &t) override
    {
        messages << t;
        return saveAnswers.isEmpty() ? Salvataggio::NonSalvare : saveAnswers.takeFirst();
    }
    // Answered from versionAnswers; without one: the own version.
    QList<Versione> versionAnswers;
    Versione chooseVersion(const QString &t) override
    {
        messages << t;
        return versionAnswers.isEmpty() ? Versione::Propria : versionAnswers.takeFirst();
    }
};
