#include "core/base/conversions.h"

#include "platform/process/process.h"

#include <QFileInfo>
#include <charconv>
#include <cmath>

RECORD_DATA_GMA DATA_FILE;

namespace
{

// The file of a stored path: as written (either separator), else as a sibling program is found
// (without ".exe", ignoring case).
QFileInfo trovaFile(const QString &nomeFile)
{
    QString percorso = nomeFile;
    percorso.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QFileInfo diretto(percorso);
    if (percorso.isEmpty() || diretto.exists())
        return diretto;
    const QString trovato = process::findProgram(diretto.path(), diretto.fileName());
    return trovato.isEmpty() ? diretto : QFileInfo(trovato);
}

// The value rounded to 15 significant digits, which is what a stored amount means
// (12.999999999999998 is 13).
double arrotonda15(double valore)
{
    // Written and read back without a string of Qt's (amounts of a long list pass here each).
    char testo[64];
    const std::to_chars_result scritto =
        std::to_chars(testo, testo + sizeof testo, valore, std::chars_format::general, 15);
    double letto = valore;
    if (scritto.ec == std::errc())
        std::from_chars(testo, scritto.ptr, letto);
    return letto;
}

} // namespace

bool ESISTE_FILE(const QString &nomeFile, RECORD_DATA_GMA &data)
{
    data = RECORD_DATA_GMA();
    const QFileInfo fi = trovaFile(nomeFile);
    if (nomeFile.isEmpty() || !fi.exists())
        return false;
    const QDate d = fi.lastModified().date();
    data.GIORNO = quint16(d.day());
    data.MESE = quint16(d.month());
    data.ANNO = quint16(d.year());
    return true;
}

void CONVERTI_MAIUSCOLO(const QString &testo, QString &risultato)
{
    risultato = testo;
    for (QChar &c : risultato)
        if (c >= QLatin1Char('a') && c <= QLatin1Char('z'))
            c = QChar(c.unicode() - 32);
}

void LEGGI_VALORE_TAG(const QString &nome, const QString &testo, QString &risultato)
{
    static const QString apre = QStringLiteral("<%");
    static const QString chiude = QStringLiteral("%>");
    risultato.clear();
    QString resto = testo;
    while (resto.contains(apre)) {
        const int fine = resto.indexOf(chiude);
        const QString contenuto = fine >= 2 ? resto.mid(2, fine - 2) : QString();
        // The tag's name is its first word: "CUU" is not found in "CODICE_CUU".
        const QString primo = contenuto.section(QLatin1Char(' '), 0, 0);
        if (!nome.isEmpty() && primo == nome) {
            risultato = contenuto.mid(nome.size() + 1).trimmed();
            return;
        }
        // Drop this tag; trimming drops the line break after it, whichever its form.
        resto = resto.mid(2 + contenuto.size() + 2).trimmed();
    }
}

void TAGLIA_E_RIEMPI_A_DESTRA(const QString &testo, int n, QString &risultato)
{
    risultato = n <= 0 ? QString() : testo.left(n).leftJustified(n, QLatin1Char(' '));
}

int CONVERTI_IN_INTERO(const QString &testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty())
        return 0;
    bool ok = false;
    const int v = t.toInt(&ok, 10);
    if (!ok)
        throw ErroreConversione(testo);
    return v;
}

double CONVERTI_IN_DECIMALE(const QString &testo)
{
    const QString t = testo.trimmed();
    if (t.isEmpty() || t == QLatin1String("-"))
        return 0;
    const std::optional<double> v = leggiDecimale(t);
    if (!v)
        throw ErroreConversione(testo);
    return *v;
}

double TRONCA_DECIMALI(double valore)
{
    if (!std::isfinite(valore))
        return valore;
    // From 10^15 on, 15 digits would change the whole part: the fraction a double still holds
    // there (up to 2^52) is cut as it is.
    if (std::fabs(valore) >= 1e15)
        return std::trunc(valore);
    return std::trunc(arrotonda15(valore));
}

QString formattaConMaschera(const QString &maschera, double valore)
{
    // Literal text before the first and after the last placeholder is kept as written.
    const int inizio = [&] {
        for (int i = 0; i < maschera.size(); ++i)
            if (QStringLiteral("#0,.").contains(maschera.at(i)))
                return i;
        return int(maschera.size());
    }();
    int fine = maschera.size();
    while (fine > inizio && !QStringLiteral("#0,.").contains(maschera.at(fine - 1)))
        --fine;
    const QString formato = maschera.mid(inizio, fine - inizio);
    const int punto = formato.indexOf(QLatin1Char('.'));
    const QString parteIntera = punto < 0 ? formato : formato.left(punto);
    const QString parteDecimale = punto < 0 ? QString() : formato.mid(punto + 1);

    const bool migliaia = parteIntera.contains(QLatin1Char(','));
    const int cifreIntereMinime = int(parteIntera.count(QLatin1Char('0')));
    int decimaliMassimi = 0;
    int decimaliMinimi = 0;
    for (const QChar c : parteDecimale) {
        if (c == QLatin1Char('0'))
            decimaliMinimi = ++decimaliMassimi;
        else if (c == QLatin1Char('#'))
            ++decimaliMassimi;
    }

    // Rounded half away from zero on the value as written (2.675 is 2,68), as amounts expect.
    const double scala = std::pow(10.0, decimaliMassimi);
    const double scalato = std::abs(valore) * scala;
    QString cifre;
    if (scalato < 1e15)
        cifre = QString::number(qint64(std::round(arrotonda15(scalato))));
    else
        cifre = QString::number(std::abs(valore), 'f', decimaliMassimi).remove(QLatin1Char('.'));
    cifre = cifre.rightJustified(decimaliMassimi + 1, QLatin1Char('0'));

    QString intere = cifre.left(cifre.size() - decimaliMassimi);
    QString decimali = cifre.right(decimaliMassimi);
    while (decimali.size() > decimaliMinimi && decimali.endsWith(QLatin1Char('0')))
        decimali.chop(1);
    while (intere.size() > 1 && intere.startsWith(QLatin1Char('0')))
        intere.remove(0, 1);
    if (intere == QLatin1String("0") && cifreIntereMinime == 0)
        intere.clear();
    intere = intere.rightJustified(cifreIntereMinime, QLatin1Char('0'));
    if (migliaia)
        for (int i = int(intere.size()) - 3; i > 0; i -= 3)
            intere.insert(i, QLatin1Char('.'));

    QString testo = intere;
    if (!decimali.isEmpty())
        testo += QLatin1Char(',') + decimali;
    const bool zero = cifre.count(QLatin1Char('0')) == cifre.size();
    if (valore < 0 && !zero)
        testo.prepend(QLatin1Char('-'));
    return maschera.left(inizio) + testo + maschera.mid(fine);
}

void FORMATTA_IMPORTO(int n, double valore, QString &risultato)
{
    if (valore == 0) {
        risultato.clear();
        return;
    }
    QString maschera = QStringLiteral("#,##0");
    if (n > 0)
        maschera += QLatin1Char('.') + QString(n, QLatin1Char('0'));
    risultato = formattaConMaschera(maschera, valore);
}

QChar FILTRA_TASTO_NUMERICO(QChar tasto)
{
    if (tasto == QLatin1Char('.'))
        return QLatin1Char(',');
    if (tasto < QLatin1Char('.') || (tasto >= QLatin1Char('0') && tasto <= QLatin1Char('9')))
        return tasto;
    return QChar(0);
}

int ESTRAI_CODICE_DA_NOME(const QString &nome)
{
    const qsizetype trattino = nome.indexOf(QLatin1Char('_'));
    const QString resto = trattino < 0 ? nome : nome.mid(trattino + 1);
    bool ok = false;
    const int codice = resto.toInt(&ok);
    if (!ok)
        throw ErroreConversione(resto);
    return codice;
}
