/*
 * Gives one test fixed settings, a temporary log folder, a clock stopped at kOra and a recording
 * notifier, and undoes all of it in reverse order on destruction.
 */
#pragma once
// The settings, log folder, clock and notifier of one test, restored afterwards.

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "support/service_override.h"

#include <QDateTime>
#include <QFile>
#include <QTemporaryDir>
#include <memory>

namespace testenv
{

inline const QDateTime kOra(QDate(2024, 3, 7), QTime(10, 0));

class Ambiente
{
  public:
    // m_salvate copies the settings before the body changes them.
    Ambiente() : m_salvate(IMPOSTAZIONI)
    {
        IMPOSTAZIONI.STATO_VISUALIZZA_QUERY = 0;
        IMPOSTAZIONI.UTENTE_CORRENTE = QStringLiteral("mario");
        IMPOSTAZIONI.SENTIERO_LOG = m_log.path();
        testservizi::FERMA_OROLOGIO(kOra);
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
    }
    ~Ambiente()
    {
        IMPOSTA_NOTIFICA(nullptr);
        testservizi::FERMA_OROLOGIO(QDateTime());
        IMPOSTAZIONI = m_salvate;
    }
    // Looks for the log file named for kOra, the moment the clock stands at; an unreadable or
    // missing file gives an empty string.
    static QString log(const QString &estensione)
    {
        QFile f(NOME_FILE_LOG(estensione, kOra));
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    // Not owned: it points into the notifier handed to IMPOSTA_NOTIFICA and is valid only until
    // the destructor removes it.
    RecordingNotifier *messaggi = nullptr;

  private:
    ZUP_Setting m_salvate;
    QTemporaryDir m_log;
};

} // namespace testenv
