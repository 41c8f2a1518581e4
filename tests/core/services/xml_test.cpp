/*
 * Checks the XML writer and reader against exact bytes, messages and trees. The writer is driven
 * through the TXMLWriter interface of a TXMLStreamWriter on a QBuffer: it indents with CRLF and
 * two blanks per level, escapes text to code page 1252, writes numbers with a comma and dates as
 * dd/MM/yyyy. The reader turns bytes into a TXMLNode tree whose children are attributes, elements
 * and instructions, and throws XMLError with an Italian message naming the line. The round-trip
 * test feeds the writer's output to the reader; the node tests convert child values and check the
 * errors they raise.
 */
#include "core/services/xml.h"

#include "support/test_main.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QPointer>

#include <functional>

namespace
{

// The bytes a buffered writer produces, as the callers use it.
QByteArray written(const std::function<void(TXMLWriter &)> &write)
{
    // The second constructor flag buffers output and the third, false, leaves the buffer to the
    // caller; a buffered writer puts nothing in the device until Flush.
    QBuffer buffer;
    buffer.open(QIODevice::WriteOnly);
    TXMLStreamWriter writer(&buffer, true, false);
    writer.Reset();
    write(writer);
    writer.Flush();
    return buffer.data();
}

std::unique_ptr<TXMLNode> parse(const QByteArray &document)
{
    // Returns the document node, whose children are the declaration, instructions and the root
    // element.
    TXMLStringReader reader(document);
    return reader.ReadDocument();
}

// The parser's message, or "accepted".
QString parseError(const QByteArray &document)
{
    // The tree is discarded; only whether it parsed matters.
    try {
        parse(document);
        return QStringLiteral("accepted");
    } catch (const XMLError &e) {
        return e.message();
    }
}

TXMLNode *root(const std::unique_ptr<TXMLNode> &doc)
{
    // First element among the document's children, skipping the declaration and instructions;
    // nullptr when there is none.
    for (const auto &child : doc->Children) {
        if (child->Kind == TXMLNode::KindElement)
            return child.get();
    }
    return nullptr;
}

QString text(const TXMLNode *node, const char *name)
{
    QString t;
    // Attributes and child elements are both found by name; a missing one leaves t empty.
    node->GetChildText(QString::fromLatin1(name), t);
    return t;
}

// Each read throws XMLError with its message.
struct ExpectedError {
    // read must throw XMLError with message, given as UTF-8.
    std::function<void()> read;
    const char *message;
};
void expectErrors(std::initializer_list<ExpectedError> errors)
{
    for (const auto &e : errors) {
        try {
            // If the read returns, the test fails with the message it should have raised; an
            // exception of any other type escapes to gtest.
            e.read();
            ADD_FAILURE() << e.message;
        } catch (const XMLError &error) {
            EXPECT_EQ(error.message(), QString::fromUtf8(e.message));
        }
    }
}

} // namespace

TEST(XmlWriter, SmallDocumentBytes)
{
    // The prolog has no leading line break; every tag after it starts a CRLF line indented two
    // blanks per open level, and an element's text sits on one line with its tags.
    const QByteArray bytes = written([](TXMLWriter &w) {
        w.WriteProlog();
        w.WriteTag(QStringLiteral("S_CLASSE"), TXMLWriter::TagStart);
        w.WriteTag(QStringLiteral("SCUOLA"), TXMLWriter::TagStart);
        w.WriteElement(QStringLiteral("COD_MINISTERIALE"), QStringLiteral("RMPS12345X"));
        w.WriteTag(QStringLiteral("SCUOLA"), TXMLWriter::TagEnd);
        w.WriteTag(QStringLiteral("S_CLASSE"), TXMLWriter::TagEnd);
    });
    EXPECT_EQ(bytes, QByteArray("<?xml version=\"1.0\" standalone=\"yes\"?>"
                                "\r\n<S_CLASSE>"
                                "\r\n  <SCUOLA>"
                                "\r\n    <COD_MINISTERIALE>RMPS12345X</COD_MINISTERIALE>"
                                "\r\n  </SCUOLA>"
                                "\r\n</S_CLASSE>"));
}

TEST(XmlWriter, TagKindsAndRawAttributes)
{
    const QByteArray bytes = written([](TXMLWriter &w) {
        // The third argument leaves the start tag without its '>', so WriteRaw adds the attributes
        // and closes it.
        w.WriteTag(QStringLiteral("ns0:Fattura"), TXMLWriter::TagStart, true);
        w.WriteRaw(QStringLiteral(" versione=\"FPR12\" >"));
        w.WriteTag(QStringLiteral("VUOTO"), TXMLWriter::TagEmpty);
        // The tag written with kind 7 follows the empty tag on the same line, and TagEndSameLine
        // closes it there.
        w.WriteTag(QStringLiteral("IN_LINEA"), 7);
        w.WriteTag(QStringLiteral("IN_LINEA"), TXMLWriter::TagEndSameLine);
        w.WriteTag(QStringLiteral("ns0:Fattura"), TXMLWriter::TagEnd);
        w.WriteTag(QStringLiteral("TROPPO"), TXMLWriter::TagEnd); // below the margin: no blanks
    });
    EXPECT_EQ(bytes, QByteArray("\r\n<ns0:Fattura versione=\"FPR12\" >"
                                "\r\n  <VUOTO/><IN_LINEA></IN_LINEA>"
                                "\r\n</ns0:Fattura>"
                                "\r\n</TROPPO>"));
}

// Code-page characters beyond ASCII become &#n; with their byte in the page, markup characters
// become named references, a tab passes as it is, characters outside the page become '?', and an
// empty text writes no element at all.
TEST(XmlWriter, ElementTextsAreEscapedInCodePage1252)
{
    const struct {
        QString text;
        QByteArray bytes;
    } cases[] = {
        {QStringLiteral("à"), "\r\n<N>&#224;</N>"},
        {QStringLiteral("a<b"), "\r\n<N>a&lt;b</N>"},
        {QStringLiteral("<>'\"&"), "\r\n<N>&lt;&gt;&apos;&quot;&amp;</N>"},
        {QStringLiteral("€ ’"), "\r\n<N>&#128; &#146;</N>"}, // the code page's bytes, not Unicode
        {QStringLiteral("Łódź"), "\r\n<N>?&#243;d?</N>"},    // outside the code page
        {QStringLiteral("a\tb"), "\r\n<N>a\tb</N>"},
        {QString(), ""},
    };
    for (const auto &c : cases)
        EXPECT_EQ(written([&](TXMLWriter &w) { w.WriteElement(QStringLiteral("N"), c.text); }), c.bytes)
            << c.text.toStdString();
}

// The float is first rounded to 7 significant digits, then written with the given decimals, a
// comma and halves away from zero: 123456.78f becomes 123456.8, written "123456,80000";
// 12345678.0f becomes 12345680; a value rounding to zero loses its minus sign.
TEST(XmlWriter, NumberAndDateForms)
{
    const struct {
        float value;
        int decimals;
        const char *text;
    } floats[] = {
        {12.5f, 5, "12,50000"},
        {12.35f, 5, "12,35000"},
        {0, 5, "0,00000"},
        {-3.25f, 2, "-3,25"},
        {123456.78f, 5, "123456,80000"}, // 7 significant digits
        {0.1234567f, 5, "0,12346"},
        {0.000004f, 5, "0,00000"},
        {-0.000004f, 5, "0,00000"},
        {0.0000051f, 5, "0,00001"},
        {1234.5f, 0, "1235"},
        {2.5f, 0, "3"}, // halves away from zero
        {0.999999f, 5, "1,00000"},
        {12345678.0f, 1, "12345680,0"},
    };
    for (const auto &f : floats)
        EXPECT_EQ(
            written([&](TXMLWriter &w) { w.WriteFloatElement(QStringLiteral("V"), f.decimals, f.value); }),
            QByteArray("\r\n<V>") + f.text + "</V>")
            << f.value;

    // From the double: every digit the decimals hold, no single-precision step.
    const struct {
        double value;
        const char *text;
    } doubles[] = {
        {123456.78, "123456,78000"},      {0.5, "0,50000"}, {-2.125, "-2,12500"}, {-0.000001, "0,00000"},
        {1e9 + 0.25, "1000000000,25000"},
    };
    // 123456.78 keeps ",78" where the float gave ",80", and -0.000001 still rounds to an unsigned
    // zero.
    for (const auto &f : doubles)
        EXPECT_EQ(written([&](TXMLWriter &w) { w.WriteFloatElement(QStringLiteral("V"), 5, f.value); }),
                  QByteArray("\r\n<V>") + f.text + "</V>")
            << f.value;

    // Integers are written plainly, zero and the minus sign included.
    EXPECT_EQ(written([](TXMLWriter &w) { w.WriteIntegerElement(QStringLiteral("I"), 0); }), "\r\n<I>0</I>");
    EXPECT_EQ(written([](TXMLWriter &w) { w.WriteIntegerElement(QStringLiteral("I"), -42); }),
              "\r\n<I>-42</I>");

    // Midnight writes the date alone, any other time adds HH:mm:ss; an invalid value and
    // 30/12/1899 at midnight write nothing, not even the tags.
    const QDate natale(2019, 12, 25);
    const struct {
        QDateTime value;
        QByteArray bytes;
    } dates[] = {
        {QDateTime(natale, QTime(0, 0)), "\r\n<D>25/12/2019</D>"},
        {QDateTime(natale, QTime(9, 5, 3)), "\r\n<D>25/12/2019 09:05:03</D>"},
        {QDateTime(), ""},
        {QDateTime(QDate(1899, 12, 30), QTime(0, 0)), ""},
    };
    for (const auto &d : dates)
        EXPECT_EQ(written([&](TXMLWriter &w) { w.WriteDateTimeElement(QStringLiteral("D"), d.value); }),
                  d.bytes);
}

TEST(XmlWriter, StreamBufferingAndErrors)
{
    // A second flush sends nothing twice.
    QBuffer buffer;
    // The writer lives in its own block, so it is destroyed before the next part.
    buffer.open(QIODevice::WriteOnly);
    {
        TXMLStreamWriter writer(&buffer, true, false);
        writer.WriteElement(QStringLiteral("A"), QStringLiteral("1"));
        // Buffered: nothing reaches the buffer before Flush.
        EXPECT_TRUE(buffer.data().isEmpty());
        writer.Flush();
        writer.Flush();
        EXPECT_EQ(buffer.data(), "\r\n<A>1</A>");
    }

    // Unbuffered: every piece goes out at once.
    QBuffer direct;
    direct.open(QIODevice::WriteOnly);
    // false as the second flag: no buffering.
    TXMLStreamWriter unbuffered(&direct, false, false);
    unbuffered.WriteProlog();
    EXPECT_EQ(direct.data(), "<?xml version=\"1.0\" standalone=\"yes\"?>");

    // A stream that cannot be written raises an error in Italian (the stream's own text is English).
    QBuffer readOnly;
    // Writing to a read-only buffer fails only when Flush sends the bytes; the XMLError carries an
    // Italian prefix instead of the device's own error text.
    readOnly.open(QIODevice::ReadOnly);
    TXMLStreamWriter failing(&readOnly, true, false);
    failing.WriteElement(QStringLiteral("A"), QStringLiteral("1"));
    try {
        failing.Flush();
        ADD_FAILURE() << "no error";
    } catch (const XMLError &e) {
        EXPECT_TRUE(e.message().startsWith(QStringLiteral("scrittura non riuscita: ")))
            << e.message().toStdString();
        EXPECT_NE(e.message(), readOnly.errorString());
    }

    // The writer that owns its file closes and frees it.
    const QString path =
        QDir::temp().filePath(QStringLiteral("xml_test_%1.xml").arg(QCoreApplication::applicationPid()));
    // The process id in the name keeps runs started at the same time from sharing the file.
    auto *file = new QFile(path);
    ASSERT_TRUE(file->open(QIODevice::WriteOnly | QIODevice::Truncate));
    QPointer<QFile> watch(file);
    {
        // The third flag makes the writer own the file, so leaving the block closes and deletes
        // it, which the QPointer sees as null; Flush puts the prolog in the file first.
        TXMLStreamWriter owner(file, true, true);
        owner.Reset();
        owner.WriteProlog();
        owner.Flush();
    }
    EXPECT_TRUE(watch.isNull());
    QFile check(path);
    ASSERT_TRUE(check.open(QIODevice::ReadOnly));
    EXPECT_EQ(check.readAll(), "<?xml version=\"1.0\" standalone=\"yes\"?>");
    check.remove();
}

TEST(XmlRoundTrip, ReaderReadsWhatTheWriterWrites)
{
    // Blanks at both ends, markup characters, an accented letter and two code-page characters
    // beyond Latin-1.
    const QString descrizione = QStringLiteral("  Città è <bella> & \"nuova\", l'arte € ’  ");
    const QByteArray bytes = written([&](TXMLWriter &w) {
        w.WriteProlog();
        w.WriteTag(QStringLiteral("DOCUMENTO"), TXMLWriter::TagStart, true);
        w.WriteRaw(QStringLiteral(" versione=\"1.2\">"));
        w.WriteTag(QStringLiteral("ns0:DATI_DOC.X-1"), TXMLWriter::TagStart);
        w.WriteElement(QStringLiteral("DESCRIZIONE"), descrizione);
        w.WriteIntegerElement(QStringLiteral("ZERO"), 0);
        w.WriteIntegerElement(QStringLiteral("NEGATIVO"), -42);
        w.WriteFloatElement(QStringLiteral("PREZZO"), 5, 12.35f);
        w.WriteFloatElement(QStringLiteral("SCONTO"), 5, -0.5f);
        w.WriteDateTimeElement(QStringLiteral("DATA"), QDateTime(QDate(2019, 12, 25), QTime(0, 0)));
        w.WriteDateTimeElement(QStringLiteral("ORA"), QDateTime(QDate(2020, 2, 29), QTime(23, 59, 58)));
        w.WriteTag(QStringLiteral("VUOTO"), TXMLWriter::TagEmpty);
        w.WriteTag(QStringLiteral("ns0:DATI_DOC.X-1"), TXMLWriter::TagEnd);
        w.WriteTag(QStringLiteral("DOCUMENTO"), TXMLWriter::TagEnd);
    });
    // Every non-ASCII character was written as a numeric reference.
    for (const char b : bytes)
        ASSERT_LT(static_cast<unsigned char>(b), 128) << "the file is pure ASCII";

    const auto doc = parse(bytes);
    // Declaration and root: the prolog is the only thing before DOCUMENTO.
    ASSERT_EQ(doc->GetChildCount(), 2);
    EXPECT_EQ(doc->GetChild(0)->Kind, TXMLNode::KindDeclaration);
    // The declaration's pseudo-attributes are read as its children.
    EXPECT_EQ(text(doc->GetChild(0), "standalone"), QStringLiteral("yes"));
    const TXMLNode *documento = doc->FindChild(QStringLiteral("DOCUMENTO"));
    ASSERT_NE(documento, nullptr);
    EXPECT_EQ(text(documento, "versione"), QStringLiteral("1.2"));
    const TXMLNode *dati = documento->FindChild(QStringLiteral("ns0:DATI_DOC.X-1"));
    ASSERT_NE(dati, nullptr);

    // The reader trims element text, so only the blanks at the ends are lost.
    EXPECT_EQ(text(dati, "DESCRIZIONE"), descrizione.trimmed());
    // Starts at 1, so reading 0 shows a real conversion.
    int intero = 1;
    dati->GetChildInteger(QStringLiteral("ZERO"), intero);
    EXPECT_EQ(intero, 0);
    dati->GetChildInteger(QStringLiteral("NEGATIVO"), intero);
    EXPECT_EQ(intero, -42);
    double numero = 0;
    dati->GetChildFloat(QStringLiteral("PREZZO"), numero);
    // "12,35000" is read back with the comma as decimal separator into the double 12.35.
    EXPECT_DOUBLE_EQ(numero, 12.35);
    dati->GetChildFloat(QStringLiteral("SCONTO"), numero);
    EXPECT_DOUBLE_EQ(numero, -0.5);
    QDateTime quando;
    dati->GetChildDateTime(QStringLiteral("DATA"), quando);
    EXPECT_EQ(quando, QDateTime(QDate(2019, 12, 25), QTime(0, 0)));
    dati->GetChildDateTime(QStringLiteral("ORA"), quando);
    EXPECT_EQ(quando, QDateTime(QDate(2020, 2, 29), QTime(23, 59, 58)));
    ASSERT_NE(dati->FindChild(QStringLiteral("VUOTO")), nullptr);
    // An empty tag gives an element with empty text.
    EXPECT_TRUE(dati->FindChild(QStringLiteral("VUOTO"))->Text.isEmpty());
}

TEST(XmlReader, ContentAttributesAndReferences)
{
    // Blanks around element text are trimmed after references are resolved.
    auto doc = parse("<a>  x &amp; y  </a>");
    EXPECT_EQ(root(doc)->Text, QStringLiteral("x & y"));

    // Text on both sides of a child element is joined; the child is the only node.
    doc = parse("<a>x<b/>y</a>");
    ASSERT_EQ(root(doc)->GetChildCount(), 1);
    EXPECT_EQ(root(doc)->Text, QStringLiteral("xy"));
    EXPECT_EQ(root(doc)->GetChild(0)->Name, QStringLiteral("b"));

    // Attributes are children of kind KindAttribute, in document order.
    doc = parse("<a b='1' c=\"2\"/>");
    ASSERT_EQ(root(doc)->GetChildCount(), 2);
    EXPECT_EQ(root(doc)->GetChild(0)->Kind, TXMLNode::KindAttribute);
    EXPECT_EQ(text(root(doc), "b"), QStringLiteral("1"));
    EXPECT_EQ(text(root(doc), "c"), QStringLiteral("2"));

    // Names go on with digits, "-", ".", ":", "_" and the middle dot (byte 183).
    doc = parse("<x:a1-b.c_\xb7"
                "d/>");
    EXPECT_EQ(root(doc)->Name, QStringLiteral("x:a1-b.c_·d"));

    // Numeric references give the byte of their low 8 bits, read in code page 1252.
    doc = parse("<a>&#233;|&#x41;|&#300;|&#128;|&#x2019;|&lt;&gt;&quot;&apos;</a>");
    // Worked: 300 is 0x12C, whose low byte 0x2C is ','; 0x2019 keeps 0x19, a control character;
    // 128 is the byte code page 1252 reads as '€'.
    EXPECT_EQ(root(doc)->Text, QStringLiteral("é|A|,|€|\u0019|<>\"'"));

    // Attributes first, then elements and instructions in document order; CDATA kept as it stands.
    doc =
        parse("<?xml version='1.0'?><!-- c --><?pi  dati ?><a z='&lt;'><?q x?><b/><![CDATA[ <&> ]]></a>\r\n");
    // The comment is dropped; the declaration, the instruction and the root stay, three children.
    ASSERT_EQ(doc->GetChildCount(), 3);
    EXPECT_EQ(doc->GetChild(1)->Kind, TXMLNode::KindProcessingInstruction);
    EXPECT_EQ(doc->GetChild(1)->Name, QStringLiteral("pi"));
    // Blanks after the instruction's name are skipped, those before "?>" kept.
    EXPECT_EQ(doc->GetChild(1)->Text, QStringLiteral("dati "));
    const TXMLNode *a = root(doc);
    ASSERT_EQ(a->GetChildCount(), 3);
    EXPECT_EQ(a->GetChild(0)->Kind, TXMLNode::KindAttribute);
    EXPECT_EQ(a->GetChild(0)->Text, QStringLiteral("<"));
    EXPECT_EQ(a->GetChild(1)->Kind, TXMLNode::KindProcessingInstruction);
    EXPECT_EQ(a->GetChild(2)->Name, QStringLiteral("b"));
    // CDATA content is joined to the element text unescaped, and its end blanks are trimmed like
    // other text.
    EXPECT_EQ(a->Text, QStringLiteral("<&>"));

    // The end of the data right after the root, or after trailing blanks and comments.
    EXPECT_EQ(parseError("<a/>"), QStringLiteral("accepted"));
    EXPECT_EQ(parseError("<a></a>\r\n<!-- fine -->\r\n"), QStringLiteral("accepted"));
    EXPECT_EQ(parseError("<a/>testo che non si legge"), QStringLiteral("accepted"));
    // What follows the root is left to the caller: the reader stops on it.
    for (const auto &[documento, dopo] :
         {std::pair{"<a></a>\r\n<!-- fine -->\r\n", false}, std::pair{"<a/>testo che non si legge", true},
          std::pair{"<a/><b/>", true}}) {
        // Ch is the character the reader stopped on, 0 once it read to the end; trailing blanks
        // and a comment are consumed, other text or a second element is not.
        TXMLStringReader lettore(documento);
        lettore.ReadDocument();
        EXPECT_EQ(lettore.Ch != 0, dopo) << documento;
    }
}

TEST(XmlReader, MalformedDocumentsAreRefused)
{
    const struct {
        const char *document;
        const char *message;
    } cases[] = {
        {"", "Riga 1: fine dei dati inattesa"},
        {"<a>x</a", "Riga 1: fine dei dati inattesa"},
        {"<a><![CDATA[x", "Riga 1: fine dei dati inattesa"},
        {"<?xml version=\"1.0\"<a/>", "Riga 1: dichiarazione XML non chiusa da \"?>\""},
        {"<!DOCTYPE a><a/>", "Riga 1: dichiarazione DOCTYPE non ammessa"},
        {"<?xml version='1.0'?>  <!-- solo -->", "Riga 1: elemento radice mancante"},
        {"testo", "Riga 1: elemento radice mancante"},
        {"<a b='1'?>", "Riga 1: tag non chiuso correttamente"},
        {"<a/x>", "Riga 1: tag non chiuso correttamente"},
        {"<a>testo", "Riga 1: manca il tag di chiusura di a"},
        {"<a><!x></a>", "Riga 1: manca il tag di chiusura di a"},
        {"<a b\"1\"/>", "Riga 1: manca il segno \"=\" in un attributo"},
        {"<a b=1/>", "Riga 1: manca il valore dell'attributo \"b\""},
        {"<a b='<'/>", "Riga 1: carattere \"<\" non ammesso nel valore di un attributo"},
        {"<a>x]]>y</a>", "Riga 1: il testo non può contenere \"]]>\""},
        {"<a><!-- x ---></a>", "Riga 1: un commento non può finire con \"--->\""},
        {"<a><? x?></a>", "Riga 1: istruzione di elaborazione senza un nome valido"},
        {"<!-- prima --><?xml version=\"1.0\"?><a/>",
         "Riga 1: un'istruzione di elaborazione non può chiamarsi \"xml\""},
        {"<a><?pi dati</a>", "Riga 1: istruzione di elaborazione non chiusa"},
        {"<a></b>", "Riga 1: il tag di chiusura \"b\" non corrisponde al tag di apertura \"a\""},
        {"<a></a x>", "Riga 1: manca \">\" nel tag di chiusura"},
        {"<a>&#xZZ;</a>", "Riga 1: numero non valido nel riferimento &#xZZ;"},
        {"<a>&#;</a>", "Riga 1: numero non valido nel riferimento &#;"},
        {"<a>&#99999999999;</a>", "Riga 1: numero non valido nel riferimento &#99999999999;"},
        {"<a>&nbsp;</a>", "Riga 1: riferimento sconosciuto"},
        // References to no character: a surrogate's code, beyond U+10FFFF.
        {"<a>&#xD800;</a>", "Riga 1: il riferimento &#xD800; non indica un carattere valido"},
        {"<a>&#57343;</a>", "Riga 1: il riferimento &#57343; non indica un carattere valido"},
        {"<a>&#x110000;</a>", "Riga 1: il riferimento &#x110000; non indica un carattere valido"},
        // The line where the parser stopped, whatever the line ends.
        {"<a>\n<b>\r\n</c>", "Riga 3: il tag di chiusura \"c\" non corrisponde al tag di apertura \"b\""},
        {"<a>\r<b>\r</c>", "Riga 3: il tag di chiusura \"c\" non corrisponde al tag di apertura \"b\""},
        {"<a>\n\n<b x='1'\n y/>", "Riga 4: manca il segno \"=\" in un attributo"},
        {"<a>\r\n<b x='1", "Riga 2: fine dei dati inattesa"},
    };
    for (const auto &c : cases)
        EXPECT_EQ(parseError(c.document), QString::fromUtf8(c.message)) << c.document;
}

TEST(XmlReader, DoctypeAndDeepNestingAreRefusedSafely)
{
    // No entity is ever expanded: a declaration is refused before any is read.
    const QByteArray laughs =
        "<?xml version=\"1.0\"?>\n<!DOCTYPE lolz [\n <!ENTITY lol \"lol\">\n"
        " <!ENTITY lol2 \"&lol;&lol;&lol;&lol;&lol;&lol;&lol;&lol;\">\n]>\n<lolz>&lol2;</lolz>";
    EXPECT_EQ(parseError(laughs), QStringLiteral("Riga 2: dichiarazione DOCTYPE non ammessa"));
    // With no declarations, an entity name other than the predefined ones is unknown.
    EXPECT_EQ(parseError("<a>&lol;</a>"), QStringLiteral("Riga 1: riferimento sconosciuto"));

    // depth opening tags followed by depth closing ones.
    auto nested = [](int depth) {
        return QByteArray("<e>").repeated(depth) + QByteArray("</e>").repeated(depth);
    };
    const auto doc = parse(nested(TXMLReader::MaxDepth));
    const TXMLNode *node = root(doc);
    // The root counts as level 1; following first children down must reach exactly MaxDepth.
    int depth = 1;
    while (node->GetChildCount() > 0) {
        node = node->GetChild(0);
        ++depth;
    }
    EXPECT_EQ(depth, TXMLReader::MaxDepth);
    // One level more is refused; the message shows the limit as 256.
    EXPECT_EQ(parseError(nested(TXMLReader::MaxDepth + 1)),
              QStringLiteral("Riga 1: elementi annidati oltre 256 livelli"));
    // A million unclosed tags fail on depth, not on the end of the data, so the reader stops at
    // level 257 instead of holding every level.
    EXPECT_EQ(parseError(QByteArray("<e>").repeated(1000000)),
              QStringLiteral("Riga 1: elementi annidati oltre 256 livelli"));
}

TEST(XmlReader, EveryTruncationEndsOrFailsCleanly)
{
    QFile file(QStringLiteral(ZUP_FIXTURES_DIR "/xml/ricevuta_1252.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const QByteArray full = file.readAll();
    // Every prefix, from empty to one byte short of the whole file, must either parse or throw
    // XMLError; any other exception or a crash fails the test.
    for (qsizetype n = 0; n < full.size(); ++n) {
        try {
            parse(full.left(n));
        } catch (const XMLError &) {
        }
    }
}

TEST(XmlReader, PeerFileInCodePage1252)
{
    QFile file(QStringLiteral(ZUP_FIXTURES_DIR "/xml/ricevuta_1252.xml"));
    ASSERT_TRUE(file.open(QIODevice::ReadOnly));
    const auto doc = parse(file.readAll());

    ASSERT_EQ(doc->GetChildCount(), 3); // declaration, instruction, root
    EXPECT_EQ(doc->GetChild(1)->Text, QStringLiteral("tipo=\"testo\""));
    const TXMLNode *ricevuta = doc->FindChild(QStringLiteral("RICEVUTA"));
    ASSERT_NE(ricevuta, nullptr);
    // The attribute "note" and the element "Note" are two different children.
    EXPECT_EQ(text(ricevuta, "note"), QStringLiteral("l'arte & é"));
    EXPECT_EQ(text(ricevuta, "NomeFile"), QStringLiteral("IT01234567890_00012.xml"));
    EXPECT_EQ(text(ricevuta, "Descrizione"), QStringLiteral("Libreria Città € 5"));
    EXPECT_EQ(text(ricevuta, "Note"), QStringLiteral("<b>non</b> & letto"));
    EXPECT_EQ(text(ricevuta, "Mancante"), QString());

    const TXMLNode *lista = ricevuta->FindChild(QStringLiteral("ListaErrori"));
    ASSERT_NE(lista, nullptr);
    ASSERT_EQ(lista->GetChildCount(), 2);
    EXPECT_EQ(text(lista->FindChildByIndex(QStringLiteral("Errore"), 1), "Codice"), QStringLiteral("00305"));
    EXPECT_EQ(lista->FindChildByIndex(QStringLiteral("Errore"), 2), nullptr);
    EXPECT_EQ(lista->FindChild(QStringLiteral("errore")), nullptr); // names keep their case

    double importo = 0;
    ricevuta->GetChildFloat(QStringLiteral("Importo"), importo);
    EXPECT_DOUBLE_EQ(importo, 1234.5);
    QDateTime data;
    ricevuta->GetChildDateTime(QStringLiteral("Data"), data);
    EXPECT_EQ(data, QDateTime(QDate(2021, 3, 5), QTime(9, 7)));
}

// A value that does not convert names its element or attribute and the line of its name (lines
// ended by LF, CR LF or CR alone); a node built in memory names only the element.
TEST(XmlNode, ValueErrorsNameTheElementAndItsLine)
{
    const auto doc = parse("<r>\n<a>1</a>\r\n<b>x</b>\r<DATA>ieri</DATA>\n\n<n\nv='z'/></r>");
    TXMLNode *r = root(doc);
    int n = 0;
    double f = 0;
    QDateTime d;
    // Built in memory, it has no line, so its message begins with "Elemento".
    const TXMLNode memoria(TXMLNode::KindElement, QStringLiteral("QTA"), QStringLiteral("abc"));
    expectErrors({
        {[&] { r->GetChildDateTime(QStringLiteral("DATA"), d); },
         "Riga 4, elemento \"DATA\": 'ieri' non è una data e ora valida"},
        {[&] { r->GetChildInteger(QStringLiteral("b"), n); },
         "Riga 3, elemento \"b\": 'x' non è un numero intero valido"},
        {[&] { r->FindChild(QStringLiteral("n"))->GetChildFloat(QStringLiteral("v"), f); },
         "Riga 7, attributo \"v\": 'z' non è un numero valido"},
        {[&] { memoria.AsInteger(); }, "Elemento \"QTA\": 'abc' non è un numero intero valido"},
    });
    EXPECT_EQ(r->FindChild(QStringLiteral("n"))->Line, 6);
}

TEST(XmlNode, ValuesOfChildren)
{
    const auto doc = parse("<r n='12' bad='12a' vuoto='' f='1.5' d='31/02/2020'><x>7</x></r>");
    TXMLNode *r = root(doc);

    int n = -1;
    r->GetChildInteger(QStringLiteral("n"), n);
    EXPECT_EQ(n, 12);
    // A missing child resets the output: n goes from 12 to 0, f from -1 to 0 and d from the
    // current time to invalid.
    r->GetChildInteger(QStringLiteral("manca"), n);
    EXPECT_EQ(n, 0);
    double f = -1;
    r->GetChildFloat(QStringLiteral("manca"), f);
    EXPECT_EQ(f, 0);
    QDateTime d = QDateTime::currentDateTime();
    r->GetChildDateTime(QStringLiteral("manca"), d);
    EXPECT_FALSE(d.isValid());

    // An empty value is not an integer, a point is not the decimal separator and 31 February is
    // not a date; r holds five attributes and x, indexes 0 to 5, so index 6 is out of range.
    expectErrors({
        {[&] { r->GetChildInteger(QStringLiteral("bad"), n); },
         "Riga 1, attributo \"bad\": '12a' non è un numero intero valido"},
        {[&] { r->GetChildInteger(QStringLiteral("vuoto"), n); },
         "Riga 1, attributo \"vuoto\": '' non è un numero intero valido"},
        {[&] { r->GetChildFloat(QStringLiteral("f"), f); },
         "Riga 1, attributo \"f\": '1.5' non è un numero valido"},
        {[&] { r->GetChildDateTime(QStringLiteral("d"), d); },
         "Riga 1, attributo \"d\": '31/02/2020' non è una data e ora valida"},
        {[&] { r->GetChild(6); }, "Indice 6 fuori dall'elenco"},
    });

    // A removed child leaves the tree and belongs to the caller.
    TXMLNode *x = r->FindChild(QStringLiteral("x"));
    // The removed node comes back in a unique_ptr; removing it again finds nothing and returns
    // nullptr.
    std::unique_ptr<TXMLNode> taken = r->RemoveChild(x);
    EXPECT_EQ(taken.get(), x);
    EXPECT_EQ(r->FindChild(QStringLiteral("x")), nullptr);
    EXPECT_EQ(r->RemoveChild(x), nullptr);
}
