#pragma once
// The calendar date of the routines: day, month, year.

#include <QtGlobal>

// A calendar date: day, month, year.
struct RECORD_DATA_GMA {
    quint16 GIORNO = 0;
    quint16 MESE = 0;
    quint16 ANNO = 0;
};
