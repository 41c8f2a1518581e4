/*
 * Opens parts of a zip package through QuaZip under a byte bound, and turns QXmlStreamReader
 * failures into Italian messages. openPart finds a part by name and hands it to openCurrentPart,
 * which refuses a part whose directory entry declares more than the bound before any of it is
 * unpacked. readCurrentPart reads a whole part, then checks the zip error after the close and that
 * the bytes read match the declared size. declaredBytes sums the directory alone, so a reader can
 * refuse a whole package up front. xmlReason maps the reader's English text to Italian through a
 * table of patterns compiled once, and xmlError adds where the error was.
 */
#include "platform/zip/zip_part.h"

#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>

#include <QRegularExpression>
#include <QXmlStreamReader>
#include <algorithm>

namespace zippart
{

namespace
{

// The file's own text quoted in a message: a character that does not print is named by its code.
QString testoCitato(const QString &t)
{
    QString out;
    // At most the first 40 characters are quoted. A character that does not print becomes its
    // code, so 0xFEFF reads as "U+FEFF".
    for (const QChar c : t.left(40))
        out += c.isPrint() ? QString(c)
                           : QStringLiteral("U+%1").arg(c.unicode(), 4, 16, QLatin1Char('0')).toUpper();
    return out;
}

} // namespace

QString xmlError(const QXmlStreamReader &x, const QString &part)
{
    // The reader decodes ahead of where it parses: its line is not the one of a bad character.
    if (x.errorString() == QLatin1String("Encountered incorrectly encoded content."))
        return QStringLiteral("parte %1: %2").arg(part, xmlReason(x));
    return QStringLiteral("riga %1 della parte %2: %3").arg(x.lineNumber()).arg(part, xmlReason(x));
}

// Why QXmlStreamReader stopped, in Italian: its own texts are English. Quoted names in its text
// are kept; a text not listed gets the kind of its error.
QString xmlReason(const QXmlStreamReader &x)
{
    // A pattern for an English message, with %1 and %2 standing for its quoted values, and its
    // Italian text.
    struct Caso {
        const char *inglese; // a QXmlStream message as a pattern, %1 and %2 its quoted values
        const char *italiano;
    };
    // The first pattern that matches wins. Several English texts share one Italian text.
    static const Caso casi[] = {
        {"Opening and ending tag mismatch.", "tag di chiusura non corrispondente"},
        {"Premature end of document.", "il testo finisce prima della chiusura dei suoi tag"},
        {"Extra content at end of document.", "testo dopo la fine del documento"},
        {"Invalid document.", "documento non valido"},
        {"Start tag expected.", "manca il tag di apertura"},
        {"Expected character data.", "atteso del testo"},
        {"Attribute '%1' redefined.", "attributo \"%1\" ripetuto"},
        {"Unexpected '%1'.", "\"%1\" inatteso"},
        {"Expected %1, but got '%2'.", "\"%2\" inatteso"},
        {"Invalid entity value.", "valore di entità non valido"},
        {"Invalid XML version string.", "versione XML non valida"},
        {"Unsupported XML version.", "versione XML non gestita"},
        {"Encoding %1 is unsupported", "codifica %1 non gestita"},
        {"%1 is an invalid encoding name.", "codifica %1 non valida"},
        {"Namespace prefix '%1' not declared", "prefisso \"%1\" non dichiarato"},
        {"Illegal namespace declaration.", "dichiarazione di spazio dei nomi non valida"},
        {"Unexpected character '%1' in public id literal.",
         "carattere \"%1\" non ammesso nell'identificativo"},
        {"Encountered incorrectly encoded content.", "caratteri non validi per la codifica del testo"},
        {"Sequence ']]>' not allowed in content.", "sequenza \"]]>\" non ammessa nel testo"},
        {"The standalone pseudo attribute must appear after the encoding.", "dichiarazione XML non valida"},
        {"Invalid attribute in XML declaration.", "dichiarazione XML non valida"},
        {"Standalone accepts only yes or no.", "dichiarazione XML non valida"},
        {"XML declaration not at start of document.", "dichiarazione XML non all'inizio del documento"},
        {"Invalid XML character.", "carattere non ammesso in XML"},
        {"Invalid XML name.", "nome di tag o attributo non valido"},
        {"Entity '%1' not declared.", "entità \"%1\" non dichiarata"},
        {"Invalid character reference.", "riferimento a un carattere non valido"},
        {"Reference to unparsed entity '%1'.", "riferimento all'entità non ammessa \"%1\""},
        {"Reference to external entity '%1' in attribute value.", "riferimento all'entità esterna \"%1\""},
        {"Self-referencing entity detected.", "entità che richiama se stessa"},
        {"Entity expands to more characters than the entity expansion limit.",
         "entità troppo lunga una volta espansa"},
        {"NDATA in parameter entity declaration.", "dichiarazione di entità non valida"},
        {"%1 is an invalid processing instruction name.", "istruzione di elaborazione non valida"},
        {"Invalid processing instruction name.", "istruzione di elaborazione non valida"},
        {"%1 is an invalid PUBLIC identifier.", "identificativo PUBLIC non valido"},
    };
    // Compiled once per process. Escaping makes dots and quotes match literally, and the escaped
    // %1 and %2 become capture groups. The ^ and $ anchors make the whole message match, so
    // "Unexpected '<'." fills %1 with "<".
    static const auto modelli = [] {
        QList<std::pair<QRegularExpression, QString>> m;
        for (const Caso &c : casi) {
            QString re = QRegularExpression::escape(QString::fromUtf8(c.inglese));
            // escape() has put a backslash before each "%"
            re.replace(QStringLiteral("\\%1"), QStringLiteral("(.*)"))
                .replace(QStringLiteral("\\%2"), QStringLiteral("(.*)"));
            m.append({QRegularExpression(QLatin1Char('^') + re + QLatin1Char('$')),
                      QString::fromUtf8(c.italiano)});
        }
        return m;
    }();
    const QString testo = x.errorString();
    for (const auto &[re, italiano] : modelli) {
        const QRegularExpressionMatch m = re.match(testo);
        if (!m.hasMatch())
            continue;
        // The values quoted are the file's own text (the list of what was expected is not).
        QString t = italiano;
        // Only the groups the Italian text uses are filled in. In "Expected %1, but got '%2'." the
        // list of what was expected is dropped and only %2 is shown. A used group that captured
        // nothing gives the generic character message.
        for (int k = 1; k <= m.lastCapturedIndex(); ++k) {
            if (t.contains(QStringLiteral("%%1").arg(k)) && m.captured(k).isEmpty())
                return QStringLiteral("carattere non ammesso in XML"); // the reader quotes nothing
            // Captured values go through testoCitato, so they are cut to 40 characters and
            // non-printing characters show as codes.
            t.replace(QStringLiteral("%%1").arg(k), testoCitato(m.captured(k)));
        }
        return t;
    }
    // A text that no pattern matches is described by the kind of its error.
    return x.error() == QXmlStreamReader::PrematureEndOfDocumentError
               ? QStringLiteral("il testo finisce prima della chiusura dei suoi tag")
               : QStringLiteral("testo XML non ben formato");
}

std::unique_ptr<QuaZipFile> openPart(QuaZip &zip, const QString &name, qint64 most, QString &error)
{
    // The name is looked up ignoring case, so "XL/Workbook.xml" finds xl/workbook.xml.
    if (!zip.setCurrentFile(name, QuaZip::csInsensitive)) {
        error = QStringLiteral("parte %1 mancante").arg(name);
        return nullptr;
    }
    return openCurrentPart(zip, most, error);
}

std::unique_ptr<QuaZipFile> openCurrentPart(QuaZip &zip, qint64 most, QString &error)
{
    const QString name = zip.getCurrentFileName();
    QuaZipFileInfo64 info;
    if (!zip.getCurrentFileInfo(&info)) {
        error = QStringLiteral("parte %1 illeggibile").arg(name);
        return nullptr;
    }
    // The size declared in the directory is compared before the part is opened, so nothing is
    // unpacked for an oversized part. The message shows the bound in whole MB, rounded down.
    if (info.uncompressedSize > quint64(most)) {
        error = QStringLiteral("parte %1 troppo grande (oltre %2 MB una volta estratta)")
                    .arg(name)
                    .arg(most / MB);
        return nullptr;
    }
    // The QuaZipFile reads the zip's current file, so the zip must outlive the pointer returned.
    auto f = std::make_unique<QuaZipFile>(&zip);
    if (!f->open(QIODevice::ReadOnly)) {
        error = QStringLiteral("parte %1 illeggibile").arg(name);
        return nullptr;
    }
    return f;
}

bool readCurrentPart(QuaZip &zip, qint64 most, QByteArray &bytes, QString &error)
{
    bytes.clear();
    const auto part = openCurrentPart(zip, most, error);
    if (!part)
        return false;
    // usize() is the size the directory declares for the part once unpacked.
    const qint64 declared = part->usize();
    bytes = part->readAll();
    part->close();
    // The checksum is checked at the close: a part cut short or unpacking to other than it
    // declares fails it.
    if (part->getZipError() != 0 || bytes.size() != declared) {
        // On failure the bytes are cleared, so a caller never keeps a partial part.
        bytes.clear();
        error = QStringLiteral("parte %1 danneggiata").arg(zip.getCurrentFileName());
        return false;
    }
    return true;
}

bool isXmlPart(const QString &name)
{
    // The suffix is matched ignoring case: "[Content_Types].xml" and "xl/_rels/workbook.xml.rels"
    // count as XML, and a .png does not.
    return name.endsWith(QLatin1String(".xml"), Qt::CaseInsensitive) ||
           name.endsWith(QLatin1String(".rels"), Qt::CaseInsensitive);
}

bool declaredBytes(QuaZip &zip, DeclaredBytes &bytes)
{
    bytes = DeclaredBytes();
    // A size past any bound counts as that, so that no sum overflows.
    const auto bounded = [](quint64 n) { return qint64(std::min<quint64>(n, 1ULL << 40)); };
    // Walking the directory moves the zip's current file, so a caller selects a part again
    // afterwards.
    for (bool more = zip.goToFirstFile(); more; more = zip.goToNextFile()) {
        QuaZipFileInfo64 info;
        // An entry that cannot be read ends the walk with false, leaving the sums partly filled.
        if (!zip.getCurrentFileInfo(&info))
            return false;
        if (isXmlPart(info.name))
            bytes.xmlUnpacked += bounded(info.uncompressedSize);
        else
            bytes.otherPacked += bounded(info.compressedSize);
    }
    // goToNextFile() returns false both at the end and on an error; the zip error tells the two
    // apart.
    return zip.getZipError() == 0;
}

} // namespace zippart
