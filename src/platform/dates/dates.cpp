#include "platform/dates/dates.h"

#include <QDate>
#include <QRegularExpression>

void DateCharToAnsi(QString &risultato, const QString &data)
{
    risultato.clear();
    static const QRegularExpression re(
        QStringLiteral("^\\s*(\\d{1,2})[/.\\-](\\d{1,2})[/.\\-](\\d{2}|\\d{4})\\s*$"));
    const auto m = re.match(data);
    if (!m.hasMatch())
        return;
    int anno = m.captured(3).toInt();
    if (m.captured(3).size() == 2)
        anno += anno < 50 ? 2000 : 1900;
    const QDate d(anno, m.captured(2).toInt(), m.captured(1).toInt());
    if (d.isValid())
        risultato = d.toString(QStringLiteral("yyyyMMdd"));
}

void DateAnsiToChar(QString &risultato, const QString &dataAnsi, int flag)
{
    const QDate d = QDate::fromString(dataAnsi.trimmed().left(8), QStringLiteral("yyyyMMdd"));
    if (!d.isValid()) {
        risultato = QStringLiteral("  /  /    ");
        return;
    }
    risultato = d.toString(flag == 1 ? QStringLiteral("MM/dd/yyyy") : QStringLiteral("dd/MM/yyyy"));
}
