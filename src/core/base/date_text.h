#pragma once
// The one reading of a typed date: the whole text is a date of the calendar or it is refused,
// never turned into another date ("31/02/2026" is no date, not 28/02 nor 03/03).

#include <QDate>
#include <QString>
#include <optional>

// Reads "gg/mm/aaaa": day and month of one or two digits, the year of four, separated by "/",
// "." or "-" (the same both times), or the eight digits "ggmmaaaa". Blanks around the text are
// ignored. Gives nullopt for an empty text and for a text that is not such a date.
std::optional<QDate> leggiData(const QString &testo);

// The message for a field whose text is not a date: names the field by the label it shows.
QString messaggioDataNonValida(const QString &campo);

// The value of a date field: nullopt when empty (the caller gives it its meaning); otherwise the
// date, or ErroreConversione carrying messaggioDataNonValida(campo).
std::optional<QDate> leggiCampoData(const QString &testo, const QString &campo);
