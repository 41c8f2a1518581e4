#pragma once
// The system's own XML reader and writer, for the files exchanged with other installations
// and with the exchange system. Both work on code-page-1252 bytes; the writer's files are
// pure ASCII (every byte above 127 becomes a numeric reference).

#include <QByteArray>
#include <QDateTime>
#include <QIODevice>
#include <QString>

#include <memory>
#include <stdexcept>
#include <vector>

// A parse error, a value that does not convert, or a stream that cannot be written.
class XMLError : public std::runtime_error
{
  public:
    explicit XMLError(const QString &message);
    QString message() const { return m_message; }

  private:
    QString m_message;
};

// One node of a parsed document; it owns its subtree.
class TXMLNode
{
  public:
    static constexpr int KindDocument = 0;
    static constexpr int KindElement = 1;
    static constexpr int KindAttribute = 2;
    static constexpr int KindProcessingInstruction = 3;
    static constexpr int KindDeclaration = 4;

    explicit TXMLNode(int kind = KindDocument, const QString &name = QString(),
                      const QString &text = QString());
    TXMLNode(const TXMLNode &) = delete;
    TXMLNode &operator=(const TXMLNode &) = delete;

    QString Text; // element's character data (trimmed), attribute value, instruction content
    QString Name; // tag, attribute or target name
    int Line = 0; // the line of an element's or attribute's name in the file (0: not read from one)
    std::vector<std::unique_ptr<TXMLNode>> Children; // attributes first, then elements and instructions
    int Kind = KindDocument;

    TXMLNode *AddChild(std::unique_ptr<TXMLNode> child);
    // Takes a child out of the list; the caller gets it (null when it is no child of this node).
    std::unique_ptr<TXMLNode> RemoveChild(TXMLNode *child);
    // The first (or n-th, 0-based) child of that name, attributes and elements alike; null when none.
    TXMLNode *FindChild(const QString &name) const;
    TXMLNode *FindChildByIndex(const QString &name, int n) const;
    int GetChildCount() const { return int(Children.size()); }
    // Throws XMLError for an index out of range.
    TXMLNode *GetChild(int index) const;

    // Throws XMLError with the reason after the node and its line: "Riga 12, elemento \"DATA\": ...".
    [[noreturn]] void Refuse(const QString &reason) const;
    // Throw XMLError when the text does not convert (numbers and dates in the Italian forms), naming
    // the element and its line.
    int AsInteger() const;
    QDateTime AsDateTime() const; // "dd/mm/yyyy", optionally followed by "hh:mm:ss"

    // The value of the first child of that name: an empty text, 0 or a null date-time when none.
    void GetChildText(const QString &name, QString &text) const;
    void GetChildInteger(const QString &name, int &value) const;
    void GetChildFloat(const QString &name, double &value) const;
    void GetChildDateTime(const QString &name, QDateTime &value) const;
};

// A saved position of a reader.
class TXMLReaderState
{
  public:
    virtual ~TXMLReaderState() = default;
};

// A source of single-byte characters and the parser that reads a document from it.
class TXMLReader
{
  public:
    virtual ~TXMLReader() = default;

    unsigned char Ch = 0; // the current character; 0 once the data is exhausted

    // No character left after the current one.
    virtual bool AtEnd() const = 0;
    virtual void NextChar() = 0;
    virtual void RestoreState(const TXMLReaderState &state) = 0;
    virtual std::unique_ptr<TXMLReaderState> SaveState() const = 0;
    // The line of the current character, from 1.
    virtual int LineNumber() const = 0;

    // Parses the whole source into a new document node (kind 0). Throws XMLError with the
    // parser's message (in Italian, after "Riga N: ", the line where it stopped) on a malformed document, a
    // document type declaration, a character reference to no character, or elements nested deeper than
    // MaxDepth. Afterwards Ch is 0 unless something other than blanks, comments and instructions follows the
    // root element (left unread: the caller decides).
    std::unique_ptr<TXMLNode> ReadDocument();

    static constexpr int MaxDepth = 256;
};

// Reads a document held in memory (the bytes of the whole file).
class TXMLStringReader : public TXMLReader
{
  public:
    explicit TXMLStringReader(const QByteArray &text);

    bool AtEnd() const override { return m_next >= m_text.size(); }
    void NextChar() override;
    void RestoreState(const TXMLReaderState &state) override;
    std::unique_ptr<TXMLReaderState> SaveState() const override;
    int LineNumber() const override;

  private:
    QByteArray m_text;
    qsizetype m_next = 0; // index of the next character to load
    // The line count up to a position, carried forward from one call to the next.
    mutable qsizetype m_counted = 0;
    mutable int m_lines = 1;
};

// Writes indented XML: CR LF line ends, two blanks per open element, Italian number and date forms.
class TXMLWriter
{
  public:
    // Kinds of WriteTag; any other value writes a start tag with no line end and no change of level.
    static constexpr int TagStart = 0;       // on a new line, opens a level
    static constexpr int TagEnd = 1;         // closes a level, on a new line
    static constexpr int TagEmpty = 2;       // "<name/>" on a new line
    static constexpr int TagEndSameLine = 3; // closes a level, on the same line

    virtual ~TXMLWriter() = default;

    // Sends bytes to the destination; throws XMLError when they cannot be written.
    virtual void WriteBytes(const QByteArray &bytes) = 0;
    // Sends what was buffered and empties the buffer (buffered writers only).
    virtual void Flush();
    // Empties the buffer and goes back to the margin.
    virtual void Reset();
    // Writes a text as it stands (in code page 1252), buffered or at once.
    virtual void WriteRaw(const QString &text);

    void WriteProlog();
    void NewLine();
    void WriteText(const QString &text);
    void WriteTag(const QString &name, int kind, bool leaveOpen = false);
    // "<name>text</name>" on a new line; nothing when the text is empty.
    void WriteElement(const QString &name, const QString &text);
    // The same with every character outside ASCII as the reference to its Unicode code point ("ę" ->
    // "&#281;"), whatever code page 1252 holds; the caller gives only characters XML admits.
    void WriteUnicodeText(const QString &text);
    void WriteUnicodeElement(const QString &name, const QString &text);
    void WriteIntegerElement(const QString &name, int value);
    // "dd/mm/yyyy", followed by " hh:mm:ss" when not midnight; nothing for a null value.
    void WriteDateTimeElement(const QString &name, const QDateTime &value);
    // Fixed notation, at most 7 significant digits, the given decimals, decimal comma.
    void WriteFloatElement(const QString &name, int decimals, float value);
    // The same from the double itself, every digit kept: 123456.78 -> "123456,78000".
    void WriteFloatElement(const QString &name, int decimals, double value);

  protected:
    explicit TXMLWriter(bool buffered) : m_buffered(buffered) {}

  private:
    void put(const QByteArray &bytes);
    static void appendEscaped(QByteArray &out, char32_t c);

    bool m_buffered;
    QByteArray m_buffer;
    int m_indent = 0;
};

// Writes to a stream (normally a file opened for writing), deleting it at the end when it owns it.
class TXMLStreamWriter : public TXMLWriter
{
  public:
    TXMLStreamWriter(QIODevice *stream, bool buffered, bool ownsStream);
    ~TXMLStreamWriter() override;
    TXMLStreamWriter(const TXMLStreamWriter &) = delete;
    TXMLStreamWriter &operator=(const TXMLStreamWriter &) = delete;

    void WriteBytes(const QByteArray &bytes) override;

  private:
    QIODevice *m_stream;
    bool m_ownsStream;
};
