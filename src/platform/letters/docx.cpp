#include "platform/letters/docx.h"

#include <QRegularExpression>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>

#include <QFile>

namespace letters {

namespace {

const QString kDocumento = QStringLiteral("word/document.xml");
const QString kApreTesto = QStringLiteral("<w:t xml:space=\"preserve\">");
const QString kChiudeTesto = QStringLiteral("</w:t>");

// The pieces of WordprocessingML that make up the visible text of the main story. Self-closing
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
            const uint codice = nome.startsWith(QLatin1String("#x")) ? nome.mid(2).toUInt(&ok, 16) : nome.mid(1).toUInt(&ok);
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
    m_parts.clear();
    m_segments.clear();
    m_document = -1;

    QuaZip zip(fileName);
    if (!QFile::exists(fileName) || !zip.open(QuaZip::mdUnzip))
        return false;
    for (bool altro = zip.goToFirstFile(); altro; altro = zip.goToNextFile()) {
        QuaZipFile parte(&zip);
        if (!parte.open(QIODevice::ReadOnly))
            return false;
        Part p{zip.getCurrentFileName(), parte.readAll()};
        parte.close();
        if (parte.getZipError() != 0)
            return false;
        if (p.name == kDocumento)
            m_document = int(m_parts.size());
        m_parts << p;
    }
    if (zip.getZipError() != 0 || m_document < 0)
        return false;

    m_xml = QString::fromUtf8(m_parts.at(m_document).data);
    for (auto it = elementiTesto().globalMatch(m_xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        Segment s;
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
        m_segments << s;
    }
    m_open = true;
    return true;
}

QString WordDocument::text() const
{
    QString t;
    for (const Segment &s : m_segments)
        t += s.text;
    return t;
}

int WordDocument::segmentAt(int position, int &offset) const
{
    int inizio = 0;
    for (int i = 0; i < m_segments.size(); ++i) {
        const int n = int(m_segments.at(i).text.size());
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
    int i = segmentAt(start, offset);
    if (i < 0)
        return false;

    struct Taglio {
        int segmento, da, quanti;
    };
    QList<Taglio> tagli;
    for (int resto = length; resto > 0; ++i, offset = 0) {
        if (i >= m_segments.size())
            return false;
        const Segment &s = m_segments.at(i);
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
    valore.replace(QStringLiteral("\r\n"), QStringLiteral("\v")).replace(QLatin1Char('\r'), QLatin1Char('\v'));
    valore.replace(QLatin1Char('\n'), QLatin1Char('\v'));
    for (int k = 0; k < tagli.size(); ++k) {
        Segment &s = m_segments[tagli.at(k).segmento];
        s.text.remove(tagli.at(k).da, tagli.at(k).quanti);
        if (k == 0)
            s.text.insert(tagli.at(k).da, valore);
        s.changed = true;
    }
    return true;
}

QByteArray WordDocument::documentXml() const
{
    QString xml = m_xml;
    for (qsizetype i = m_segments.size() - 1; i >= 0; --i) {
        const Segment &s = m_segments.at(i);
        if (s.changed)
            xml.replace(s.rawStart, s.rawLength, elementoTesto(s.text));
    }
    return xml.toUtf8();
}

bool WordDocument::saveAs(const QString &fileName) const
{
    if (!m_open)
        return false;
    bool ok = true;
    {
        QuaZip zip(fileName);
        if (!zip.open(QuaZip::mdCreate))
            return false;
        for (int i = 0; ok && i < m_parts.size(); ++i) {
            QuaZipFile parte(&zip);
            ok = parte.open(QIODevice::WriteOnly, QuaZipNewInfo(m_parts.at(i).name));
            if (ok) {
                const QByteArray dati = i == m_document ? documentXml() : m_parts.at(i).data;
                ok = parte.write(dati) == dati.size();
                parte.close();
                ok = ok && parte.getZipError() == 0;
            }
        }
        zip.close();
        ok = ok && zip.getZipError() == 0;
    }
    if (!ok)
        QFile::remove(fileName);
    return ok;
}

} // namespace letters
