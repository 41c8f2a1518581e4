/*
 * Parses bytes from a TXMLReader into a tree of TXMLNode objects: a document node holding the
 * optional declaration, processing instructions and the root element, with attributes stored as
 * child nodes of their element. The Parser reads one character at a time through r.Ch and
 * NextChar, and uses SaveState and RestoreState to undo look-ahead that turns out not to match.
 * Comments are consumed but produce no node. Any malformed input throws XMLError carrying the
 * current line, and each element still being built is removed from its parent as the exception
 * passes. TXMLStringReader serves the characters from a QByteArray, sets Ch to 0 past the end and
 * counts lines lazily.
 */
#include "core/services/xml.h"

#include "platform/codepage/cp1252.h"

#include <limits>

namespace
{

// Only the four XML blank bytes count; other control bytes are ordinary text.
bool isBlank(unsigned char c)
{
    return c == '\t' || c == '\n' || c == '\r' || c == ' ';
}

bool isLetter(unsigned char c)
{
    return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z');
}

// Only ASCII letters, '_' and ':' can start a name, so bytes above 127 never begin a tag or
// attribute name.
bool isNameStart(unsigned char c)
{
    return isLetter(c) || c == '_' || c == ':';
}

bool isNameChar(unsigned char c)
{
    return isNameStart(c) || (c >= '0' && c <= '9') || c == '-' || c == '.' || c == 183;
}

// Trims only the four blank bytes at both ends, e.g. "  ab \n" gives "ab"; all-blank text gives an
// empty array.
QByteArray trimmedBlanks(const QByteArray &text)
{
    qsizetype begin = 0;
    qsizetype end = text.size();
    while (begin < end && isBlank(uchar(text[begin])))
        ++begin;
    while (end > begin && isBlank(uchar(text[end - 1])))
        --end;
    return text.mid(begin, end - begin);
}

// A character reference's number: decimal digits, or hexadecimal after "x"; -1 when invalid.
int referenceNumber(const QByteArray &digits, int base)
{
    if (digits.isEmpty())
        return -1;
    qint64 value = 0;
    for (const char c : digits) {
        int d;
        // Letters are accepted only in base 16, so "12a" in decimal returns -1.
        if (c >= '0' && c <= '9')
            d = c - '0';
        else if (base == 16 && c >= 'a' && c <= 'f')
            d = c - 'a' + 10;
        else if (base == 16 && c >= 'A' && c <= 'F')
            d = c - 'A' + 10;
        else
            return -1;
        value = value * base + d;
        // The check after every digit keeps the qint64 far from overflow, since at most int max *
        // 16 + 15 is ever held; "2147483648" returns -1.
        if (value > std::numeric_limits<int>::max())
            return -1;
    }
    return int(value);
}

// The recursive-descent parser over a reader. Texts are gathered as bytes and turned into
// strings (code page 1252) when a node is complete.
class Parser
{
  public:
    explicit Parser(TXMLReader &reader) : r(reader) {}

    // The steps run in a fixed order: the declaration is recognised only at the very first
    // character, DOCTYPE is refused, and a root element is required between the runs of comments
    // and instructions.
    std::unique_ptr<TXMLNode> document()
    {
        // Loads the first character into r.Ch; empty data is refused here with the end-of-data
        // error.
        step();
        auto doc = std::make_unique<TXMLNode>(TXMLNode::KindDocument);
        if (match("<?xml"))
            declaration(*doc);
        miscItems(*doc);
        if (match("<!DOCTYPE"))
            fail("Dichiarazione DOCTYPE non ammessa");
        miscItems(*doc);
        if (!element(*doc, 1))
            fail("Elemento radice mancante");
        miscItems(*doc);
        return doc;
    }

  private:
    // The parser keeps no position of its own: everything lives in the reader, so saving and
    // restoring reader state rewinds the parse.
    TXMLReader &r;

    // A refusal names the line where the parser stopped: "Riga 12: tag di chiusura ...".
    [[noreturn]] void fail(const QString &message) const
    {
        throw XMLError(QStringLiteral("Riga %1: ").arg(r.LineNumber()) + message.left(1).toLower() +
                       message.mid(1));
    }
    [[noreturn]] void fail(const char *message) const { fail(QString::fromUtf8(message)); }

    // Guarded step: fails at the end of the data.
    void step()
    {
        // The end is checked before advancing, so code that may rightly reach the end of the data
        // calls r.NextChar directly instead.
        if (r.AtEnd())
            fail("Fine dei dati inattesa");
        r.NextChar();
    }

    void skipBlanks()
    {
        while (isBlank(r.Ch))
            step();
    }

    // Compares a keyword with the coming characters; on a mismatch nothing is consumed.
    // A keyword cut short by the end of the data counts as found.
    bool match(const char *keyword)
    {
        if (r.Ch != uchar(keyword[0]))
            return false;
        // The snapshot lets a partial match be undone: "<!-x" tested against "<!--" rewinds to the
        // "<".
        const auto state = r.SaveState();
        for (const char *k = keyword; *k; ++k) {
            if (r.Ch != uchar(*k)) {
                r.RestoreState(*state);
                return false;
            }
            if (r.AtEnd())
                return true;
            r.NextChar();
        }
        return true;
    }

    // An empty result means "no name here" and nothing has been consumed.
    QByteArray name()
    {
        QByteArray n;
        if (!isNameStart(r.Ch))
            return n;
        while (isNameChar(r.Ch)) {
            n.append(char(r.Ch));
            step();
        }
        return n;
    }

    void declaration(TXMLNode &doc)
    {
        // The declaration becomes a node named "xml" whose attributes, such as version, are added
        // as its children.
        TXMLNode *decl =
            doc.AddChild(std::make_unique<TXMLNode>(TXMLNode::KindDeclaration, QStringLiteral("xml")));
        do
            skipBlanks();
        while (attribute(*decl));
        skipBlanks();
        if (!match("?>"))
            fail("Dichiarazione XML non chiusa da \"?>\"");
    }

    // Blanks (passed plainly, so a line end after the root is no error), comments and
    // processing instructions.
    void miscItems(TXMLNode &parent)
    {
        for (;;) {
            if (isBlank(r.Ch)) {
                r.NextChar();
                continue;
            }
            if (!comment() && !processingInstruction(parent))
                return;
        }
    }

    // Returns false with the position unchanged unless "<" is followed by a name, so the "</" of
    // an end tag is left for endTag.
    bool element(TXMLNode &parent, int depth)
    {
        if (r.Ch != '<')
            return false;
        const auto state = r.SaveState();
        step();
        const QByteArray tag = name();
        if (tag.isEmpty()) {
            r.RestoreState(*state);
            return false;
        }
        // The root has depth 1; the check comes after the name so the error line points at the
        // offending tag.
        if (depth > TXMLReader::MaxDepth)
            fail(QStringLiteral("Elementi annidati oltre %1 livelli").arg(TXMLReader::MaxDepth));

        // The node is attached before its content is read so that nested elements and attributes
        // can hang under it, which is why the catch below must remove it.
        TXMLNode *node =
            parent.AddChild(std::make_unique<TXMLNode>(TXMLNode::KindElement, QString::fromLatin1(tag)));
        node->Line = r.LineNumber();
        try {
            do
                skipBlanks();
            while (attribute(*node));
            if (r.Ch == '/') {
                step();
                if (r.Ch != '>')
                    fail("Tag non chiuso correttamente");
                r.NextChar(); // the end of the data may follow the root
            } else if (r.Ch == '>') {
                step();
                // Text of every character run, CDATA section and reference in the element is
                // joined, even across child elements: "<a> x <b/> y </a>" gathers " x  y " and
                // stores "x  y".
                QByteArray text;
                while (content(*node, text, depth))
                    ;
                node->Text = codepage::fromWindows1252(trimmedBlanks(text));
                endTag(tag);
            } else {
                fail("Tag non chiuso correttamente");
            }
        } catch (...) {
            parent.RemoveChild(node); // frees the half-built node
            throw;
        }
        return true;
    }

    // Returns false when no name follows, which ends the attribute loops in element and
    // declaration.
    bool attribute(TXMLNode &element)
    {
        const QByteArray attrName = name();
        if (attrName.isEmpty())
            return false;
        const int line = r.LineNumber();
        skipBlanks();
        if (r.Ch != '=')
            fail("Manca il segno \"=\" in un attributo");
        step();
        skipBlanks();
        const unsigned char quote = r.Ch;
        // Either quote may open the value, and only the same quote closes it, so the other kind
        // may appear inside.
        if (quote != '"' && quote != '\'')
            fail(QStringLiteral("Manca il valore dell'attributo \"%1\"")
                     .arg(codepage::fromWindows1252(attrName)));
        step();
        QByteArray value;
        // Each character is taken with step, so a value left unclosed fails at the end of the
        // data.
        while (r.Ch != quote) {
            if (r.Ch == '<')
                fail("Carattere \"<\" non ammesso nel valore di un attributo");
            if (r.Ch == '&') {
                value.append(reference());
            } else {
                value.append(char(r.Ch));
                step();
            }
        }
        step();
        element
            .AddChild(std::make_unique<TXMLNode>(TXMLNode::KindAttribute, codepage::fromWindows1252(attrName),
                                                 codepage::fromWindows1252(value)))
            ->Line = line;
        return true;
    }

    // One item of an element's content; false when none follows.
    bool content(TXMLNode &node, QByteArray &text, int depth)
    {
        // CDATA is tested first because it, comments, instructions and elements all start with
        // "<"; its bytes are copied without decoding references.
        if (match("<![CDATA[")) {
            while (!match("]]>")) {
                text.append(char(r.Ch));
                step();
            }
            return true;
        }
        if (processingInstruction(node) || comment() || element(node, depth + 1))
            return true;
        if (characterData(text))
            return true;
        if (r.Ch == '&') {
            text.append(reference());
            return true;
        }
        // Reached at "</" or at Ch 0, which ends the content loop in element.
        return false;
    }

    bool characterData(QByteArray &text)
    {
        QByteArray run;
        // Uses NextChar, so a run may reach the end of the data, where Ch becomes 0; a zero byte
        // inside the data also ends the run.
        while (r.Ch != 0 && r.Ch != '<' && r.Ch != '&') {
            run.append(char(r.Ch));
            r.NextChar();
        }
        if (run.isEmpty())
            return false;
        if (run.contains("]]>"))
            fail("Il testo non può contenere \"]]>\"");
        text.append(run);
        return true;
    }

    bool comment()
    {
        if (!match("<!--"))
            return false;
        // Tracks the byte before "-->": in "<!-- a --->" the first "-->" attempt fails on the
        // third "-", previous becomes "-", and the next match then fails the comment.
        unsigned char previous = 0;
        while (r.Ch != 0) {
            if (match("-->")) {
                if (previous == '-')
                    fail("Un commento non può finire con \"--->\"");
                return true;
            }
            previous = r.Ch;
            r.NextChar();
        }
        return true;
    }

    bool processingInstruction(TXMLNode &parent)
    {
        if (!match("<?"))
            return false;
        const QByteArray target = name();
        if (target.isEmpty())
            fail("Istruzione di elaborazione senza un nome valido");
        // A "<?xml" later than the first character of the document reaches here and is refused.
        if (target == "xml")
            fail("Un'istruzione di elaborazione non può chiamarsi \"xml\"");
        skipBlanks();
        QByteArray text;
        while (!match("?>")) {
            if (r.Ch == 0)
                fail("Istruzione di elaborazione non chiusa");
            text.append(char(r.Ch));
            r.NextChar();
        }
        parent.AddChild(std::make_unique<TXMLNode>(TXMLNode::KindProcessingInstruction,
                                                   codepage::fromWindows1252(target),
                                                   codepage::fromWindows1252(text)));
        return true;
    }

    void endTag(const QByteArray &tag)
    {
        // Blanks are allowed before the closing ">" but not between "</" and the name.
        if (!match("</"))
            fail(QStringLiteral("Manca il tag di chiusura di ") + QString::fromLatin1(tag));
        const QByteArray end = name();
        if (end.isEmpty())
            fail(QStringLiteral("Manca il tag di chiusura di ") + QString::fromLatin1(tag));
        if (end != tag)
            fail(QStringLiteral("Il tag di chiusura \"%1\" non corrisponde al tag di apertura \"%2\"")
                     .arg(QString::fromLatin1(end), QString::fromLatin1(tag)));
        skipBlanks();
        if (r.Ch != '>')
            fail("Manca \">\" nel tag di chiusura");
        // NextChar rather than step, so the root's end tag may be the last bytes of the data.
        r.NextChar();
    }

    // "&...;": the referenced character, as the low byte of its code.
    char reference()
    {
        if (r.Ch != '&')
            fail("Un riferimento deve iniziare con \"&\"");
        step();
        QByteArray ref;
        // Characters are taken with step, so a reference without ";" fails at the end of the data.
        while (r.Ch != ';') {
            ref.append(char(r.Ch));
            step();
        }
        step();

        if (ref.startsWith('#')) {
            // Only a lowercase "x" selects hexadecimal: "&#x41;" and "&#65;" both give 'A', while
            // "&#X41;" is read as decimal "X41" and fails.
            const bool hex = ref.startsWith("#x");
            const int code = referenceNumber(ref.mid(hex ? 2 : 1), hex ? 16 : 10);
            if (code < 0)
                fail(QStringLiteral("Numero non valido nel riferimento &") + codepage::fromWindows1252(ref) +
                     QLatin1Char(';'));
            // No character has a surrogate's code or one beyond U+10FFFF.
            if ((code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
                fail(QStringLiteral("Il riferimento &") + codepage::fromWindows1252(ref) +
                     QStringLiteral("; non indica un carattere valido"));
            return char(code & 0xFF);
        }
        if (ref == "amp")
            return '&';
        if (ref == "lt")
            return '<';
        if (ref == "gt")
            return '>';
        if (ref == "quot")
            return '"';
        if (ref == "apos")
            return '\'';
        // Any other name, including the empty one in "&;", is refused.
        fail("Riferimento sconosciuto");
    }
};

} // namespace

std::unique_ptr<TXMLNode> TXMLReader::ReadDocument()
{
    // A new Parser starts with a step, so the reader must sit before the character where the
    // document begins.
    return Parser(*this).document();
}

// Snapshot of the string reader's read position and current character; RestoreState casts to this
// type, so a state may only be restored into the reader type that saved it.
class TXMLStringReaderState : public TXMLReaderState
{
  public:
    TXMLStringReaderState(qsizetype next, unsigned char ch) : next(next), ch(ch) {}
    qsizetype next;
    unsigned char ch;
};

TXMLStringReader::TXMLStringReader(const QByteArray &text) : m_text(text) {}

// At the end m_next stays at the size and Ch becomes 0 on every further call, which is the end
// marker the parser tests.
void TXMLStringReader::NextChar()
{
    if (m_next < m_text.size())
        Ch = uchar(m_text[m_next++]);
    else
        Ch = 0;
}

int TXMLStringReader::LineNumber() const
{
    // Line ends are LF, CR LF or CR alone; the current character was loaded from m_next - 1.
    if (m_next - 1 < m_counted) {
        // After RestoreState moved back before the counted position, counting starts over from the
        // beginning.
        m_counted = 0;
        m_lines = 1;
    }
    // Stopping at m_counted + 1 < m_next keeps m_text[m_counted + 1] inside the data, since m_next
    // never exceeds its size.
    for (; m_counted + 1 < m_next; ++m_counted)
        if (m_text[m_counted] == '\n' || (m_text[m_counted] == '\r' && m_text[m_counted + 1] != '\n'))
            ++m_lines;
    return m_lines;
}

void TXMLStringReader::RestoreState(const TXMLReaderState &state)
{
    const auto &s = static_cast<const TXMLStringReaderState &>(state);
    m_next = s.next;
    Ch = s.ch;
}

std::unique_ptr<TXMLReaderState> TXMLStringReader::SaveState() const
{
    return std::make_unique<TXMLStringReaderState>(m_next, Ch);
}
