/*
 * Plays numbered WAV cues from the folder of File_WAV_Intro, keeping one QSoundEffect per file for
 * as long as the program runs.
 */
#include "core/services/sound_cues.h"

#include "core/base/conversions.h"
#include "core/base/settings.h"
#include "core/services/siblings.h"

#include <QAudioDevice>
#include <QCoreApplication>
#include <QHash>
#include <QMediaDevices>
#include <QSoundEffect>
#include <QUrl>

namespace
{

void suona(const QString &file)
{
    QCoreApplication *app = QCoreApplication::instance();
    if (!app || QMediaDevices::audioOutputs().isEmpty())
        return;
    // One effect a file, kept loaded: the next scan plays at once.
    static QHash<QString, QSoundEffect *> effetti;
    QSoundEffect *&effetto = effetti[file];
    if (!effetto) {
        // Parented to the application object, which deletes it when the application ends.
        effetto = new QSoundEffect(app);
        effetto->setSource(QUrl::fromLocalFile(file));
    }
    effetto->play();
}

} // namespace

QString EMETTI_SUONO(int n)
{
    // Example: n = 7 gives "Suono_007.wav". The padding never truncates, so 1234 gives
    // "Suono_1234.wav".
    const QString file = ESTRAI_CARTELLA(IMPOSTAZIONI.File_WAV_Intro) + QStringLiteral("Suono_") +
                         QString::number(n).rightJustified(3, QLatin1Char('0')) + QStringLiteral(".wav");
    RECORD_DATA_GMA data;
    if (!ESISTE_FILE(file, data))
        return QString();
    suona(file);
    return file;
}
