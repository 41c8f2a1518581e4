/*
 * Checks Italian VAT numbers and computes the personal tax code. CALCOLA_CODICE_FISCALE joins
 * three surname letters, three name letters, two year digits, a month letter, the day (plus 40 for
 * women) and the four-character cadastral code that CERCA_CODICE_CATASTALE finds in the
 * municipalities file of the given folder, then appends the check character. That file is read
 * whole, decoded from code page 1252 and scanned line by line; a file that cannot be read or is
 * too large throws.
 */
#include "core/services/fiscal_code.h"

#include "platform/files/safe_files.h"

#include <QDir>
#include <QFile>
#include <QStringDecoder>
#include <QStringTokenizer>

#include <stdexcept>

namespace
{

// Looked up under this exact name first, then in any letter case by percorsoComuni.
const QString NOME_FILE_COMUNI = QStringLiteral("COMUNI.txt");

// Some 8,000 municipalities of 50 characters: far below.
constexpr qint64 kMaxByteComuni = 16LL * 1024 * 1024;

bool vocale(QChar c)
{
    return QStringLiteral("AEIOU").contains(c);
}

// Upper case, accents dropped, letters A-Z only: apostrophes, blanks and signs do not count.
QString soloLettere(const QString &testo)
{
    QString lettere;
    // Decomposition splits an accented letter into its base letter and a combining mark, which
    // falls outside A-Z and is dropped: "Niccolò" gives "NICCOLO".
    for (const QChar c : testo.normalized(QString::NormalizationForm_D).toUpper())
        if (c >= QLatin1Char('A') && c <= QLatin1Char('Z'))
            lettere += c;
    return lettere;
}

void separaLettere(const QString &lettere, QString &consonanti, QString &vocali)
{
    for (const QChar c : lettere)
        (vocale(c) ? vocali : consonanti) += c;
}

// Consonants, then vowels, then "X", to three letters.
QString treLettere(const QString &consonanti, const QString &vocali)
{
    // Example: "FO" has consonant F and vowel O, giving "FOX".
    return (consonanti + vocali + QStringLiteral("XXX")).left(3);
}

QString codiceNome(const QString &nome)
{
    QString consonanti, vocali;
    separaLettere(soloLettere(nome), consonanti, vocali);
    // More than three consonants take the first, third and fourth: "Giancarlo" has G, N, C, R, L
    // and gives "GCR"; fewer follow the surname rule.
    if (consonanti.size() > 3)
        return QString(consonanti[0]) + consonanti[2] + consonanti[3];
    return treLettere(consonanti, vocali);
}

// The check character over the first 15 characters; a null QChar for a character
// outside 0-9 and A-Z.
QChar carattereControllo(const QString &codice)
{
    // values of 0-9 and A-Z at odd positions (1, 3, ...)
    static constexpr int DISPARI[26] = {1,  0,  5, 7, 9, 13, 15, 17, 19, 21, 2,  4,  18,
                                        20, 11, 3, 6, 8, 12, 14, 16, 10, 22, 25, 24, 23};
    int somma = 0;
    // Index i counts from 0, so even i is an odd position; digits and letters share indices, '0'
    // and 'A' both being 0, and at even positions the index is the value itself.
    for (int i = 0; i < codice.size(); ++i) {
        const char16_t c = codice[i].unicode();
        int indice;
        if (c >= u'0' && c <= u'9')
            indice = c - u'0';
        else if (c >= u'A' && c <= u'Z')
            indice = c - u'A';
        else
            return {};
        somma += (i % 2 == 0) ? DISPARI[indice] : indice;
    }
    return QChar(u'A' + somma % 26);
}

QString percorsoComuni(const QString &cartella)
{
    QString nomeCartella = cartella;
    // Backslashes become slashes so a folder stored in Windows form still works as a QDir path.
    nomeCartella.replace(QLatin1Char('\\'), QLatin1Char('/'));
    const QDir dir(nomeCartella);
    // The exact name is tried first; otherwise the folder is scanned for a case-insensitive match,
    // and with none the exact name is returned and the read then fails.
    if (!dir.exists(NOME_FILE_COMUNI)) {
        for (const QString &nome : dir.entryList(QDir::Files))
            if (nome.compare(NOME_FILE_COMUNI, Qt::CaseInsensitive) == 0)
                return dir.filePath(nome);
    }
    return dir.filePath(NOME_FILE_COMUNI);
}

} // namespace

bool CONTROLLA_PARTITA_IVA(const QString &partitaIva)
{
    if (partitaIva.size() != 11)
        return false;
    int somma = 0;
    for (int i = 0; i < 11; ++i) {
        const char16_t c = partitaIva[i].unicode();
        if (c < u'0' || c > u'9')
            return false;
        int cifra = c - u'0';
        // Digits at even positions are doubled, less 9 above 9: 7 becomes 14, then 5; the number
        // is valid when the sum is a multiple of 10.
        if (i % 2 == 1) {
            cifra *= 2;
            if (cifra > 9)
                cifra -= 9;
        }
        somma += cifra;
    }
    return somma % 10 == 0;
}

bool PARTITA_IVA_ATTRIBUIBILE(const QString &partitaIva)
{
    // "00000000000" passes the check with sum 0 but is refused by the prefix test.
    if (!CONTROLLA_PARTITA_IVA(partitaIva) || partitaIva.startsWith(QLatin1String("0000000")))
        return false;
    // Characters eight to ten are accepted only as one of the listed values; "000" gives 0 and is
    // refused.
    const int ufficio = partitaIva.mid(7, 3).toInt();
    return (ufficio >= 1 && ufficio <= 100) || ufficio == 120 || ufficio == 121 || ufficio == 888 ||
           ufficio == 999;
}

QString CERCA_CODICE_CATASTALE(const QString &comune, const QString &provincia, const QString &cartella)
{
    const QString citta = comune.trimmed();
    const QString prov = provincia.trimmed();
    // An empty town or province returns an empty code without reading the file.
    if (citta.isEmpty() || prov.isEmpty())
        return {};

    const QString nomeFile = percorsoComuni(cartella);
    QByteArray dati;
    QString motivo;
    if (!files::readFile(nomeFile, kMaxByteComuni, dati, &motivo))
        throw std::runtime_error(
            QStringLiteral("Impossibile aprire il file %1: %2").arg(nomeFile, motivo).toStdString());
    // A file longer than the limit is refused with its own message rather than scanned.
    if (dati.size() > kMaxByteComuni)
        throw std::runtime_error(QStringLiteral("Il file %1 supera %2 MB: non è un elenco dei comuni.")
                                     .arg(nomeFile)
                                     .arg(kMaxByteComuni / (1024 * 1024))
                                     .toStdString());
    QStringDecoder cp1252("windows-1252");
    const QString testo = cp1252.decode(dati);

    // A name equal to the town wins over an earlier name that only contains it.
    QString primoContenente;
    // Splitting on LF and chopping a trailing CR reads both LF and CRLF files.
    for (QStringView riga : QStringTokenizer(testo, u'\n')) {
        if (riga.endsWith(u'\r'))
            riga.chop(1);
        // Each line holds the code in characters 0-3, the province in 4-5 and the padded name from
        // 6 on.
        const QStringView nome = riga.mid(6, 39);
        // Both tests are case-sensitive contains, so callers pass upper-case text; a town matches
        // any longer name containing it.
        if (!riga.mid(4, 2).contains(prov) || !nome.contains(citta))
            continue;
        // A name equal to the town once its padding is trimmed ends the scan at once.
        if (nome.trimmed() == citta)
            return riga.left(4).toString();
        // Only the first partial match is kept; a null result means no line matched at all.
        if (primoContenente.isNull())
            primoContenente = riga.left(4).toString();
    }
    return primoContenente;
}

QString CALCOLA_CODICE_COGNOME(const QString &cognome)
{
    QString consonanti, vocali;
    separaLettere(soloLettere(cognome), consonanti, vocali);
    // Unlike the name, the surname always takes its first consonants, then vowels.
    return treLettere(consonanti, vocali);
}

void CALCOLA_CODICE_FISCALE(const DD &dati, QString &codice)
{
    // Cleared first, so every early return leaves an empty code.
    codice.clear();
    if (soloLettere(dati.COGNOME).isEmpty() || soloLettere(dati.NOME).isEmpty() || !dati.NATO_DATA.isValid())
        return;

    // Month 1 maps to "A", month 12 to "T", by index month - 1.
    static const QString MESI = QStringLiteral("ABCDEHLMPRST");
    const QDate &data = dati.NATO_DATA;
    // A woman born on the 5th gets 45; a man keeps 05.
    const int giorno = data.day() + (dati.MASCHIO ? 0 : 40);
    // Upper-cased because the file lookup compares case-sensitively.
    const QString catastale =
        CERCA_CODICE_CATASTALE(dati.NATO_LUOGO.toUpper(), dati.NATO_PROVI.toUpper(), dati.CARTELLA);

    const QString parziale = CALCOLA_CODICE_COGNOME(dati.COGNOME) + codiceNome(dati.NOME) +
                             QStringLiteral("%1").arg(data.year() % 100, 2, 10, QLatin1Char('0')) +
                             MESI[data.month() - 1] +
                             QStringLiteral("%1").arg(giorno, 2, 10, QLatin1Char('0')) + catastale;
    // Fifteen is 3+3+2+1+2+4; a birthplace not found leaves eleven characters and an empty code.
    if (parziale.size() != 15)
        return;
    const QChar controllo = carattereControllo(parziale);
    // A character outside 0-9 and A-Z, from the cadastral code, gives no check character and
    // leaves the code empty.
    if (!controllo.isNull())
        codice = parziale + controllo;
}
