#include "platform/letters/docx.h"

#include "platform/files/safe_files.h"
#include "platform/zip/zip_part.h"

#include <QRegularExpression>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipfileinfo.h>
#include <quazip/quazipnewinfo.h>

#include <QFile>
#include <QXmlStreamReader>
#include <utility>

namespace letters
{

namespace
{

const QString kDocumento = QStringLiteral("word/document.xml");
const QString kApreTesto = QStringLiteral("<w:t xml:space=\"preserve\">");
const QString kChiudeTesto = QStringLiteral("</w:t>");
const QString kNonDocx = QStringLiteral("non è un documento Word .docx leggibile");
// What an element of the text takes in memory besides its characters, with the slack of the
// list that holds it.
constexpr qint64 kByteElemento = 96;
const QString kDanneggiato =
    QStringLiteral("il file è danneggiato: aprirlo con Word e salvarlo di nuovo come .docx");

// The elements of WordprocessingML that make up the visible text of the main story. Self-closing
// <w:t/> comes first so that the second alternative only meets elements with content; <w:tab/>
// without attributes is a tab character (tab stops in <w:tabs> always carry attributes).
const QRegularExpression &elementiTesto()
{
    static const QRegularExpression re(QStringLiteral("<w:t(?:\\s[^>]*)?/>"
                                                      "|<w:t(?:\\s[^>]*)?>([^<]*)</w:t>"
                                                      "|(<w:tab\\s*/>)"
                                                      "|(<w:br(?:\\s[^>]*)?/>|<w:cr\\s*/>)"
                                                      "|(</w:p>|<w:p(?:\\s[^>]*)?/>)"));
    return re;
}

QString decodificaEntita(const QString &raw)
{
    if (!raw.contains(QLatin1Char('&')))
        return raw;
    QString out;
    out.reserve(raw.size());
    for (qsizetype i = 0; i < raw.size(); ++i) {
        const QChar c = raw.at(i);
        const qsizetype fine = c == QLatin1Char('&') ? raw.indexOf(QLatin1Char(';'), i) : -1;
        if (fine < 0) {
            out += c;
            continue;
        }
        const QString nome = raw.mid(i + 1, fine - i - 1);
        if (nome == QLatin1String("amp"))
            out += QLatin1Char('&');
        else if (nome == QLatin1String("lt"))
            out += QLatin1Char('<');
        else if (nome == QLatin1String("gt"))
            out += QLatin1Char('>');
        else if (nome == QLatin1String("quot"))
            out += QLatin1Char('"');
        else if (nome == QLatin1String("apos"))
            out += QLatin1Char('\'');
        else if (nome.startsWith(QLatin1Char('#'))) {
            bool ok = false;
            const uint codice =
                nome.startsWith(QLatin1String("#x")) ? nome.mid(2).toUInt(&ok, 16) : nome.mid(1).toUInt(&ok);
            if (!ok)
                return raw;
            const char32_t carattere = codice;
            out += QString::fromUcs4(&carattere, 1);
        } else {
            return raw; // not an entity of plain XML: keep the text as it is
        }
        i = fine;
    }
    return out;
}

// A run's text as <w:t> elements, with line breaks and tabs as their own elements and the
// characters XML does not allow left out.
QString elementoTesto(const QString &testo)
{
    QString out = kApreTesto;
    for (const QChar c : testo) {
        switch (c.unicode()) {
        case '&':
            out += QStringLiteral("&amp;");
            break;
        case '<':
            out += QStringLiteral("&lt;");
            break;
        case '>':
            out += QStringLiteral("&gt;");
            break;
        case '\v':
            out += kChiudeTesto + QStringLiteral("<w:br/>") + kApreTesto;
            break;
        case '\t':
            out += kChiudeTesto + QStringLiteral("<w:tab/>") + kApreTesto;
            break;
        default:
            if (c.unicode() >= 0x20 && c.unicode() != 0xFFFE && c.unicode() != 0xFFFF)
                out += c;
        }
    }
    return out + kChiudeTesto;
}

} // namespace

bool WordDocument::open(const QString &fileName)
{
    m_open = false;
    m_entries.clear();
    m_runs.clear();
    m_document = -1;
    m_error.clear();

    // A template from outside: a regular file only (a pipe or a device is refused unread), and
    // what was read of it kept only when its name still names it alone after the last read.
    const files::Folder folder(fileName);
    QFile file(fileName);
    if (!files::openToRead(file, folder, &m_error))
        return false;
    QuaZip zip(&file);
    if (!zip.open(QuaZip::mdUnzip)) {
        m_error = kNonDocx;
        return false;
    }
    // The package is held whole to be written again: its XML unpacked, its pictures and other
    // parts as they are stored (copied, never unpacked), all together within the bound, refused
    // before anything is unpacked.
    zippart::DeclaredBytes dichiarati;
    if (!zippart::declaredBytes(zip, dichiarati)) {
        m_error = kNonDocx;
        return false;
    }
    if (dichiarati.xmlUnpacked + dichiarati.otherPacked > MaxBytes) {
        m_error = QStringLiteral("il modello supera i %1 MB (il testo contato una volta estratto): "
                                 "non è una lettera che si possa comporre")
                      .arg(MaxBytes / zippart::MB);
        return false;
    }
    for (bool altro = zip.goToFirstFile(); altro; altro = zip.goToNextFile()) {
        ZipEntry p{zip.getCurrentFileName(), {}};
        const bool letto = zippart::isXmlPart(p.name)
                               ? zippart::readCurrentPart(zip, MaxBytes, p.data, m_error)
                               : readStored(zip, p);
        if (!letto) {
            m_error += QStringLiteral("; ") + kDanneggiato;
            return false;
        }
        if (p.name == kDocumento)
            m_document = int(m_entries.size());
        m_entries << p;
    }
    if (zip.getZipError() != 0) {
        m_error = kNonDocx;
        return false;
    }
    if (!files::readAlone(folder, file.handle(), &m_error)) {
        m_entries.clear();
        return false;
    }
    if (m_document < 0) {
        m_error = QStringLiteral("manca la parte %1: %2").arg(kDocumento, kNonDocx);
        return false;
    }

    {
        // The text is edited by its elements as UTF-8, not parsed: a template that is no
        // well-formed XML is refused here, where its line can be named, and one in another
        // encoding (Word also saves in UTF-16) too.
        const QByteArray &testo = m_entries.at(m_document).data;
        const bool utf16 = testo.startsWith("\xFF\xFE") || testo.startsWith("\xFE\xFF") ||
                           (testo.size() >= 2 && (testo[0] == '\0' || testo[1] == '\0'));
        QXmlStreamReader x(testo);
        QString codifica; // as declared; none is UTF-8
        while (!x.atEnd())
            if (x.readNext() == QXmlStreamReader::StartDocument)
                codifica = x.documentEncoding().toString();
        if (x.hasError()) {
            m_error = zippart::xmlError(x, kDocumento) + QStringLiteral("; ") + kDanneggiato;
            return false;
        }
        if (utf16)
            codifica = QStringLiteral("UTF-16");
        if (!codifica.isEmpty() && codifica.compare(QLatin1String("UTF-8"), Qt::CaseInsensitive) != 0) {
            m_error =
                QStringLiteral("il modello è in %1: salvarlo di nuovo come documento .docx").arg(codifica);
            return false;
        }
    }
    // The text is kept once: the part is written again from it.
    m_xml = QString::fromUtf8(std::exchange(m_entries[m_document].data, QByteArray()));
    // What the text and its elements take, estimated as they are found: a template of nothing
    // but tabs or empty paragraphs would take ten times its XML.
    qint64 tenuti = 2 * m_xml.size();
    for (auto it = elementiTesto().globalMatch(m_xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        Run s;
        s.rawStart = m.capturedStart();
        s.rawLength = m.capturedLength();
        if (m.capturedStart(1) >= 0) {
            s.text = decodificaEntita(m.captured(1));
            s.editable = true;
        } else if (m.capturedStart(2) >= 0) {
            s.text = QStringLiteral("\t");
        } else if (m.capturedStart(3) >= 0) {
            s.text = QStringLiteral("\v");
        } else if (m.capturedStart(4) >= 0) {
            s.text = QStringLiteral("\r");
        } else {
            continue; // an empty <w:t/>
        }
        tenuti += kByteElemento + 2 * s.text.size();
        if (tenuti > MaxHeldBytes) {
            m_runs.clear();
            m_error = QStringLiteral("il modello ha più elementi di testo di quanti se ne possano comporre "
                                     "(oltre %1 MB in memoria): non è una lettera che si possa comporre")
                          .arg(MaxHeldBytes / zippart::MB);
            return false;
        }
        m_runs << s;
    }
    m_open = true;
    return true;
}

QString WordDocument::text() const
{
    QString t;
    for (const Run &s : m_runs)
        t += s.text;
    return t;
}

int WordDocument::runAt(int position, int &offset) const
{
    int inizio = 0;
    for (int i = 0; i < m_runs.size(); ++i) {
        const int n = int(m_runs.at(i).text.size());
        if (position < inizio + n) {
            offset = position - inizio;
            return i;
        }
        inizio += n;
    }
    return -1;
}

bool WordDocument::replace(int start, int length, const QString &value)
{
    if (!m_open || start < 0 || length <= 0)
        return false;
    int offset = 0;
    int i = runAt(start, offset);
    if (i < 0)
        return false;

    struct Taglio {
        int run, da, quanti;
    };
    QList<Taglio> tagli;
    for (int resto = length; resto > 0; ++i, offset = 0) {
        if (i >= m_runs.size())
            return false;
        const Run &s = m_runs.at(i);
        const int disponibili = int(s.text.size()) - offset;
        if (disponibili <= 0)
            continue;
        if (!s.editable)
            return false;
        const int n = std::min(disponibili, resto);
        tagli << Taglio{i, offset, n};
        resto -= n;
    }

    // Line ends of the value become line breaks, as the text shows them once written.
    QString valore = value;
    valore.replace(QStringLiteral("\r\n"), QStringLiteral("\v"))
        .replace(QLatin1Char('\r'), QLatin1Char('\v'));
    valore.replace(QLatin1Char('\n'), QLatin1Char('\v'));
    for (int k = 0; k < tagli.size(); ++k) {
        Run &s = m_runs[tagli.at(k).run];
        s.text.remove(tagli.at(k).da, tagli.at(k).quanti);
        if (k == 0)
            s.text.insert(tagli.at(k).da, valore);
        s.changed = true;
    }
    return true;
}

bool WordDocument::readStored(QuaZip &zip, ZipEntry &entry)
{
    QuaZipFileInfo64 info;
    QuaZipFile parte(&zip);
    if (!zip.getCurrentFileInfo(&info) ||
        !parte.open(QIODevice::ReadOnly, &entry.method, &entry.level, true)) {
        m_error = QStringLiteral("parte %1 illeggibile").arg(entry.name);
        return false;
    }
    entry.stored = true;
    entry.crc = info.crc;
    entry.unpackedBytes = qint64(info.uncompressedSize);
    entry.data = parte.read(qint64(info.compressedSize) + 1);
    parte.close();
    if (entry.data.size() != qint64(info.compressedSize)) {
        m_error = QStringLiteral("parte %1 danneggiata").arg(entry.name);
        return false;
    }
    return true;
}

QByteArray WordDocument::documentXml() const
{
    QString xml = m_xml;
    for (qsizetype i = m_runs.size() - 1; i >= 0; --i) {
        const Run &s = m_runs.at(i);
        if (s.changed)
            xml.replace(s.rawStart, s.rawLength, elementoTesto(s.text));
    }
    return xml.toUtf8();
}

bool WordDocument::saveAs(const QString &fileName) const
{
    if (!m_open)
        return false;
    // The letter appears whole, never written through a link at its name.
    files::NewFile file(fileName);
    if (!file.open())
        return false;
    bool ok = true;
    {
        QuaZip zip(file.device());
        if (!zip.open(QuaZip::mdCreate))
            return false;
        for (int i = 0; ok && i < m_entries.size(); ++i) {
            const ZipEntry &e = m_entries.at(i);
            QuaZipFile voce(&zip);
            QuaZipNewInfo info(e.name);
            if (e.stored) { // copied as stored
                info.uncompressedSize = ulong(e.unpackedBytes);
                ok = voce.open(QIODevice::WriteOnly, info, nullptr, e.crc, e.method, e.level, true);
            } else {
                ok = voce.open(QIODevice::WriteOnly, info);
            }
            if (ok) {
                const QByteArray dati = i == m_document ? documentXml() : e.data;
                ok = voce.write(dati) == dati.size();
                voce.close();
                ok = ok && voce.getZipError() == 0;
            }
        }
        zip.close();
        ok = ok && zip.getZipError() == 0;
    }
    return ok && file.commit();
}

} // namespace letters
