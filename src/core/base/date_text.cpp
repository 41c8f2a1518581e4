#include "core/base/date_text.h"

#include "core/base/numbers.h"

#include <QRegularExpression>

std::optional<QDate> leggiData(const QString &testo)
{
    static const QRegularExpression conSeparatori(
        QStringLiteral("^([0-9]{1,2})([/.\\-])([0-9]{1,2})\\2([0-9]{4})$"));
    static const QRegularExpression soleCifre(QStringLiteral("^([0-9]{2})()([0-9]{2})([0-9]{4})$"));
    const QString t = testo.trimmed();
    QRegularExpressionMatch m = conSeparatori.match(t);
    if (!m.hasMatch())
        m = soleCifre.match(t);
    if (!m.hasMatch())
        return std::nullopt;
    const int anno = m.captured(4).toInt();
    // The years every archive stores (a DATETIME of the server begins at year 1000).
    if (anno < 1000)
        return std::nullopt;
    const QDate d(anno, m.captured(3).toInt(), m.captured(1).toInt());
    if (!d.isValid())
        return std::nullopt;
    return d;
}

QString messaggioDataNonValida(const QString &campo)
{
    return QStringLiteral("Il valore del campo %1 non è valido: non è una data (gg/mm/aaaa).")
        .arg(nomeDelCampo(campo));
}

std::optional<QDate> leggiCampoData(const QString &testo, const QString &campo)
{
    if (testo.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<QDate> d = leggiData(testo);
    if (!d)
        throw ErroreConversione(testo, messaggioDataNonValida(campo));
    return d;
}
