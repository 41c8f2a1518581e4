#pragma once
// Calendar texts: Italian month names and the day-month-year date.

#include "core/base/date_record.h"

#include <QString>
#include <QtGlobal>

// Italian name of month 1 to 12 with its days (February 29 in every year divisible by 4);
// any other month gives an empty text and leaves giorni unchanged.
QString DESCRIVI_MESE(int mese, int anno, quint16 &giorni);

// "dd/mm/yyyy", each part zero-filled.
QString FORMATTA_DATA_GMA(RECORD_DATA_GMA data);
