#pragma once
// s("…"): a QString from a UTF-8 literal, for the accented texts of the tests.

#include <QString>

namespace testtext
{

inline QString s(const char *utf8)
{
    return QString::fromUtf8(utf8);
}

} // namespace testtext

using testtext::s;
