// The services between the layers: which are missing, by name, and a test's service put back.

#include "core/base/service_registry.h"

#include "support/service_override.h"
#include "support/test_main.h"

#include <gtest/gtest.h>

TEST(Servizi, TheMissingOnesAreNamedInOrder)
{
    Servizi s;
    // Only the clock works from the start: every other service waits for its subsystem.
    const QStringList tutti = SERVIZI_MANCANTI(s);
    EXPECT_FALSE(tutti.contains(QStringLiteral("adesso")));
    EXPECT_EQ(tutti.value(0), QStringLiteral("stampaDocumento"));
    EXPECT_TRUE(tutti.contains(QStringLiteral("dopoSalvataggio")));
    EXPECT_TRUE(tutti.contains(QStringLiteral("riallineaOrdiniFornitore")));

    // Installed, a service leaves the list; taken away, it comes back under its own name.
    s.stampaDocumento = [](int, int, int, const QString &) { return true; };
    s.adesso = nullptr;
    QStringList attesi = tutti;
    attesi.removeOne(QStringLiteral("stampaDocumento"));
    attesi << QStringLiteral("adesso");
    EXPECT_EQ(SERVIZI_MANCANTI(s), attesi);
}

TEST(Servizi, AReplacedServiceIsPutBack)
{
    const QDate oggi = SERVIZI().adesso().date();
    {
        ServizioSostituito<QDateTime()> orologio(SERVIZI().adesso,
                                                 [] { return QDateTime(QDate(2024, 9, 20), QTime(10, 0)); });
        EXPECT_EQ(SERVIZI().adesso().date(), QDate(2024, 9, 20));
        {
            ServiziSalvati salvati;
            SERVIZI().adesso = nullptr;
            SERVIZI().scegliBanca = [] { return 7; };
        }
        EXPECT_EQ(SERVIZI().adesso().date(), QDate(2024, 9, 20));
        EXPECT_FALSE(SERVIZI().scegliBanca);
    }
    // (a test run over midnight would see the next day)
    EXPECT_GE(SERVIZI().adesso().date(), oggi);
}

TEST(Servizi, AServiceOfAnUpperLayerIsCalledAsTheTypeItWasInstalledWith)
{
    using Doppio = std::function<int(const int &)>;
    Servizi s;
    EXPECT_FALSE(s.confermaPrimaNota.come<Doppio>());
    s.confermaPrimaNota = Doppio([](const int &n) { return 2 * n; });
    EXPECT_FALSE(SERVIZI_MANCANTI(s).contains(QStringLiteral("confermaPrimaNota")));
    EXPECT_EQ(s.confermaPrimaNota.come<Doppio>()(21), 42);

    // Asked for as another type it is a fault, not a service that seems missing.
    EXPECT_THROW(s.confermaPrimaNota.come<std::function<int(int)>>(), std::logic_error);

    // Copied with the registry, as a test's saved services are; taken away, it is missing again.
    const Servizi copia = s;
    s.confermaPrimaNota = nullptr;
    EXPECT_TRUE(SERVIZI_MANCANTI(s).contains(QStringLiteral("confermaPrimaNota")));
    EXPECT_EQ(copia.confermaPrimaNota.come<Doppio>()(4), 8);
    // An empty function installs nothing.
    s.confermaPrimaNota = Doppio();
    EXPECT_FALSE(s.confermaPrimaNota);
}
