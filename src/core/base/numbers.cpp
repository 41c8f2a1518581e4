#include "core/base/numbers.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>
#include <cmath>

ErroreConversione::ErroreConversione(const QString &testo)
    : ErroreConversione(testo, QStringLiteral("'%1' non è un valore numerico valido").arg(testo))
{
}

ErroreConversione::ErroreConversione(const QString &testo, const QString &messaggio)
    : std::runtime_error(messaggio.toStdString()), m_testo(testo), m_messaggio(messaggio)
{
}

namespace
{

bool soloCifre(QStringView t)
{
    for (const QChar c : t)
        if (c < QLatin1Char('0') || c > QLatin1Char('9'))
            return false;
    return true;
}

// The digits of an integer part written with group separators ("1.234" or "1,234"): the first
// group 1 to 3 digits and not "0", the others exactly 3. Empty when it is not so.
QString intereRaggruppate(const QString &t)
{
    QString cifre;
    const QStringList gruppi = t.split(QRegularExpression(QStringLiteral("[.,]")));
    for (int i = 0; i < gruppi.size(); ++i) {
        const QString &g = gruppi.at(i);
        if (!soloCifre(g) || g.isEmpty())
            return {};
        if (i == 0 ? (g.size() > 3 || g == QLatin1String("0")) : g.size() != 3)
            return {};
        cifre += g;
    }
    return cifre;
}

} // namespace

std::optional<double> leggiDecimale(const QString &testo)
{
    QString t = testo.trimmed();
    QString segno;
    if (t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'))) {
        segno = t.left(1);
        t.remove(0, 1);
    }
    QString intere;
    QString decimali;
    const qsizetype virgola = t.lastIndexOf(QLatin1Char(','));
    if (virgola >= 0) {
        const QString prima = t.left(virgola);
        decimali = t.mid(virgola + 1);
        if (!soloCifre(decimali))
            return std::nullopt;
        if (prima.contains(QLatin1Char('.')) || prima.contains(QLatin1Char(','))) {
            intere = intereRaggruppate(prima);
            if (intere.isEmpty())
                return std::nullopt;
        } else {
            if (!soloCifre(prima))
                return std::nullopt;
            intere = prima;
        }
    } else {
        const qsizetype punti = t.count(QLatin1Char('.'));
        if (punti == 0) {
            if (!soloCifre(t))
                return std::nullopt;
            intere = t;
        } else {
            const qsizetype punto = t.indexOf(QLatin1Char('.'));
            const QString prima = t.left(punto);
            const QString dopo = t.mid(punto + 1);
            const QString raggruppate = intereRaggruppate(t);
            if (!raggruppate.isEmpty()) {
                intere = raggruppate;
            } else if (punti == 1 && soloCifre(prima) && soloCifre(dopo)) {
                intere = prima;
                decimali = dopo;
            } else {
                return std::nullopt;
            }
        }
    }
    if (intere.isEmpty() && decimali.isEmpty())
        return std::nullopt;
    const QString numero = segno + (intere.isEmpty() ? QStringLiteral("0") : intere) +
                           (decimali.isEmpty() ? QString() : QLatin1Char('.') + decimali);
    bool ok = false;
    const double v = QLocale::c().toDouble(numero, &ok);
    if (!ok || !std::isfinite(v))
        return std::nullopt;
    return v;
}

bool testoNumerico(const QString &testo)
{
    return testo.trimmed().isEmpty() || leggiDecimale(testo).has_value();
}

QString nomeDelCampo(const QString &etichetta)
{
    QString nome = etichetta.trimmed();
    while (nome.endsWith(QLatin1Char(':')) || nome.endsWith(QLatin1Char(' ')))
        nome.chop(1);
    nome.remove(QLatin1Char('&'));
    return nome;
}

QString messaggioNumeroNonValido(const QString &campo)
{
    return QStringLiteral("Il valore del campo %1 non è valido: non è un numero.").arg(nomeDelCampo(campo));
}

std::optional<double> leggiCampoDecimale(const QString &testo, const QString &campo)
{
    if (testo.trimmed().isEmpty())
        return std::nullopt;
    const std::optional<double> v = leggiDecimale(testo);
    if (!v)
        throw ErroreConversione(testo, messaggioNumeroNonValido(campo));
    return v;
}

double leggiCampoDecimale(const QString &testo, const QString &campo, double vuoto)
{
    return leggiCampoDecimale(testo, campo).value_or(vuoto);
}

std::optional<int> leggiCampoIntero(const QString &testo, const QString &campo)
{
    QString t = testo.trimmed();
    if (t.isEmpty())
        return std::nullopt;
    const bool segno = t.startsWith(QLatin1Char('-')) || t.startsWith(QLatin1Char('+'));
    bool ok = !t.mid(segno ? 1 : 0).isEmpty() && soloCifre(QStringView(t).mid(segno ? 1 : 0));
    const int v = ok ? t.toInt(&ok, 10) : 0;
    if (!ok)
        throw ErroreConversione(testo,
                                QStringLiteral("Il valore del campo %1 non è valido: non è un numero intero.")
                                    .arg(nomeDelCampo(campo)));
    return v;
}

double entroLimiti(double valore, double minimo, double massimo, const QString &campo)
{
    if (!(valore >= minimo && valore <= massimo))
        throw ErroreConversione(
            mostraDecimale(valore, 0, 6),
            QStringLiteral("Il valore del campo %1 non è valido: deve essere tra %2 e %3.")
                .arg(nomeDelCampo(campo), mostraDecimale(minimo, 0, 6, true),
                     mostraDecimale(massimo, 0, 6, true)));
    return valore;
}

QString mostraDecimale(double valore, int minimi, int massimi, bool migliaia)
{
    QString maschera = migliaia ? QStringLiteral("#,##0") : QStringLiteral("0");
    if (massimi > 0)
        maschera += QLatin1Char('.') + QString(minimi, QLatin1Char('0')) +
                    QString(std::max(0, massimi - minimi), QLatin1Char('#'));
    return formattaConMaschera(maschera, valore);
}

QString mostraDecimale(double valore, int decimali, bool migliaia)
{
    return mostraDecimale(valore, decimali, decimali, migliaia);
}
