/*
 * Keeps one process-wide notifier, built on first use by a replaceable factory whose first form
 * writes to debug output, answers No and cancels inputs. IMPOSTA_NOTIFICA swaps that instance, and
 * IMPOSTA_NOTIFICA_PREDEFINITA swaps the factory and rebuilds from it at once. MessaggiDifferiti
 * takes the instance out and installs a Raccolta that records messages while it forwards
 * questions. mostra restores the saved notifier, then replays the recorded messages. A static
 * initializer routes the data set's conflict question to whatever notifier is in use.
 */
#include "core/base/notifier.h"

#include "platform/db/dataset.h"

#include <QDebug>
#include <QList>
#include <QPair>

namespace
{

// A data set's save refused by another workstation's change asks through the notifier in use
// which version of the fields both changed stands.
[[maybe_unused]] const bool kSceltaVersione = [] {
    // NOTIFICA() is looked up at each conflict, not at registration, so a notifier installed later
    // still answers; true means this workstation's version is kept.
    db::DataSet::setConflictChoice([](const QStringList &campi) {
        return NOTIFICA().chooseVersion(domandaVersione(campi)) == Notifier::Versione::Propria;
    });
    return true;
}();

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
    static std::function<std::unique_ptr<Notifier>()> crea = [] {
        return std::make_unique<NotificaSenzaSchermo>();
    };
    return crea;
}

std::unique_ptr<Notifier> &instance()
{
    // Built once, on the first call, from the factory held at that moment; a later factory takes
    // effect only through IMPOSTA_NOTIFICA_PREDEFINITA or a null IMPOSTA_NOTIFICA.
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

class MessaggiDifferiti::Raccolta : public Notifier
{
  public:
    enum class Tipo { Informazione, Avviso, Errore };
    explicit Raccolta(Notifier &precedente) : m_precedente(precedente) {}
    void information(const QString &t) override { m_messaggi.push_back({Tipo::Informazione, t}); }
    void warning(const QString &t) override { m_messaggi.push_back({Tipo::Avviso, t}); }
    void error(const QString &t) override { m_messaggi.push_back({Tipo::Errore, t}); }
    bool confirm(const QString &t) override { return m_precedente.confirm(t); }
    bool input(const QString &titolo, const QString &domanda, QString &valore) override
    {
        return m_precedente.input(titolo, domanda, valore);
    }
    Salvataggio saveChanges(const QString &t) override { return m_precedente.saveChanges(t); }
    Versione chooseVersion(const QString &t) override { return m_precedente.chooseVersion(t); }
    QList<QPair<Tipo, QString>> m_messaggi;

  private:
    Notifier &m_precedente;
};

MessaggiDifferiti::MessaggiDifferiti()
{
    // The previous notifier is owned here while Raccolta holds only a reference to it, which stays
    // valid until mostra moves it back or resets it.
    m_precedente = std::move(instance());
    auto raccolta = std::make_unique<Raccolta>(*m_precedente);
    m_raccolta = raccolta.get();
    instance() = std::move(raccolta);
}

MessaggiDifferiti::~MessaggiDifferiti()
{
    try {
        mostra();
    } catch (...) {
        // a message that cannot be shown must not end the program while it unwinds
    }
}

void MessaggiDifferiti::mostra()
{
    if (!m_precedente)
        return;
    // If something replaced the collector, replacing it destroyed it, so m_raccolta is not read
    // and nothing is replayed.
    const auto messaggi = m_raccolta && instance().get() == m_raccolta ? m_raccolta->m_messaggi
                                                                       : decltype(m_raccolta->m_messaggi)();
    // Put back only when nobody replaced the collector meanwhile.
    if (instance().get() == m_raccolta)
        instance() = std::move(m_precedente);
    // Cleared even when not put back, so a second mostra, such as the destructor's after an
    // explicit call, returns at once.
    m_precedente.reset();
    m_raccolta = nullptr;
    // Replayed only after the restore, so the messages reach the restored notifier and not the
    // collector.
    for (const auto &[tipo, testo] : messaggi) {
        switch (tipo) {
        case Raccolta::Tipo::Informazione:
            NOTIFICA().information(testo);
            break;
        case Raccolta::Tipo::Avviso:
            NOTIFICA().warning(testo);
            break;
        case Raccolta::Tipo::Errore:
            NOTIFICA().error(testo);
            break;
        }
    }
}

QString domandaVersione(const QStringList &dove)
{
    return QStringLiteral("Qui e in un'altra postazione sono stati modificati gli stessi dati (%1).\n"
                          "Quale versione tenere?")
        .arg(dove.join(QStringLiteral(", ")));
}
