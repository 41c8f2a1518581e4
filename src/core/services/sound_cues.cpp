#include "core/services/sound_cues.h"

#include "core/base/conversions.h"
#include "core/base/settings.h"
#include "core/services/siblings.h"

QString EMETTI_SUONO(int n)
{
    const QString file = ESTRAI_CARTELLA(IMPOSTAZIONI.File_WAV_Intro) + QStringLiteral("Suono_") +
                         QString::number(n).rightJustified(3, QLatin1Char('0')) + QStringLiteral(".wav");
    RECORD_DATA_GMA data;
    return ESISTE_FILE(file, data) ? file : QString();
}
