// zup_screenshots <folder>: saves every registered picture into the folder (scripts/screenshots
// passes docs/). Runs offscreen with a private registry; prints each file written.

#include "screenshots.h"

#include "core/ui/widget_seams.h"
#include "platform/registry/registry.h"

#include "reservations/services.h"
#include "support/upgraded_archive.h"

#include <QApplication>
#include <QDir>
#include <QTemporaryDir>
#include <algorithm>
#include <cstdio>

namespace screenshots
{

namespace
{

// A function-local static is constructed on first use, so the Registration objects built while
// other files are statically initialised always find the vector ready, whatever order those files
// initialise in.
std::vector<std::pair<int, void (*)(Shots &)>> &registrations()
{
    static std::vector<std::pair<int, void (*)(Shots &)>> all;
    return all;
}

} // namespace

// Runs once for each namespace-scope Registration, before main starts.
Registration::Registration(int order, void (*add)(Shots &shots))
{
    registrations().emplace_back(order, add);
}

Shots registeredShots()
{
    // Sorts a copy, so the registry keeps its order of arrival. stable_sort keeps entries with
    // equal order in the order they were added.
    auto all = registrations();
    std::stable_sort(all.begin(), all.end(), [](const auto &a, const auto &b) { return a.first < b.first; });
    Shots shots;
    for (const auto &[order, add] : all)
        add(shots);
    return shots;
}

} // namespace screenshots

int main(int argc, char **argv)
{
    if (argc != 2) {
        std::fprintf(stderr, "uso: zup_screenshots <cartella>\n");
        return 2;
    }
    // The offscreen platform is used only when the caller has not already chosen one.
    qputenv("QT_QPA_PLATFORM",
            qgetenv("QT_QPA_PLATFORM").isEmpty() ? QByteArray("offscreen") : qgetenv("QT_QPA_PLATFORM"));
    QApplication app(argc, argv);
    installaInterfacciaGrafica();
    INSTALLA_SERVIZI_PRENOTAZIONI();
    QTemporaryDir dir;
    // The registry is pointed at a file in a temporary folder that is deleted when main returns.
    Registry::setCurrentUserFile(dir.filePath(QStringLiteral("registry.ini")));

    const screenshots::Shots shots = screenshots::registeredShots();

    const QDir cartella(QString::fromLocal8Bit(argv[1]));
    int errori = 0;
    for (const screenshots::Shot &shot : shots) {
        const QImage image = shot.take();
        const QString file = cartella.filePath(shot.file);
        // A null image or a failed save counts as one error. The remaining shots still run, and
        // the exit code is 1 if any shot failed.
        if (image.isNull() || !image.save(file)) {
            std::fprintf(stderr, "non salvata: %s\n", qPrintable(file));
            ++errori;
        } else {
            std::printf("%s\n", qPrintable(file));
        }
    }
    // This runs while the QApplication and the temporary folder still exist, because locals are
    // destroyed only after the return.
    testdb::UpgradedArchive::release();
    return errori == 0 ? 0 : 1;
}
