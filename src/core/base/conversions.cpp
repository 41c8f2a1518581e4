#include "core/base/conversions.h"

#include "platform/process/process.h"

#include <QFileInfo>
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
