#pragma once
// Windows code page 1252, the single-byte text of the files exchanged with peers.

#include <QByteArray>
#include <QString>

namespace codepage
{

// Every byte maps to one character; the five bytes 1252 leaves undefined (0x81, 0x8D, 0x8F,
// 0x90, 0x9D) map to the control characters of the same value, so any byte string survives
// a round trip.
QString fromWindows1252(const QByteArray &bytes);

// Characters outside the code page become "?" (one for each character, surrogate pairs included).
QByteArray toWindows1252(QStringView text);

} // namespace codepage
