/*
 * Turns month numbers and day-month-year records into Italian display texts.
 */
#include "core/services/calendar.h"

QString DESCRIVI_MESE(int mese, int anno, quint16 &giorni)
{
    static const char *const nomi[] = {"Gennaio", "Febbraio", "Marzo",     "Aprile",  "Maggio",   "Giugno",
                                       "Luglio",  "Agosto",   "Settembre", "Ottobre", "Novembre", "Dicembre"};
    static const quint16 durata[] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
    if (mese < 1 || mese > 12)
        return QString();
    // Example: month 2 of 2024 sets 29 days and returns "Febbraio"; month 13 returns before giorni
    // is written.
    giorni = (mese == 2 && anno % 4 == 0) ? 29 : durata[mese - 1];
    return QString::fromLatin1(nomi[mese - 1]);
}

QString FORMATTA_DATA_GMA(RECORD_DATA_GMA data)
{
    // Example: day 5, month 3, year 2024 gives "05/03/2024"; a year under 1000 is zero-filled to
    // four digits.
    return QStringLiteral("%1/%2/%3")
        .arg(data.GIORNO, 2, 10, QLatin1Char('0'))
        .arg(data.MESE, 2, 10, QLatin1Char('0'))
        .arg(data.ANNO, 4, 10, QLatin1Char('0'));
}
