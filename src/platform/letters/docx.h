#pragma once
// A Word document (.docx package) whose main text is read and edited by character position,
// the way a word processor numbers the characters of a document, and written to a new file.

#include <QByteArray>
#include <QList>
#include <QString>

class QuaZip;

namespace letters
{

class WordDocument
{
  public:
    // What a template may hold: its XML parts unpacked, its other parts (pictures) as stored.
    static constexpr qint64 MaxBytes = 10LL * 1024 * 1024;
    // What its text and the elements of the text may take in memory, as estimated while read.
    static constexpr qint64 MaxHeldBytes = 64LL * 1024 * 1024;

    // Reads the package; false, with error(), when the file is missing, no .docx, damaged, holds
    // no word/document.xml, holds more than MaxBytes (or its text more than MaxHeldBytes) or its
    // text is not in UTF-8.
    bool open(const QString &fileName);
    bool isOpen() const { return m_open; }
    // Why the last open() failed, in Italian.
    QString error() const { return m_error; }

    // The main text: "\r" ends each paragraph, "\t" is a tab, "\v" a line break.
    QString text() const;

    // Replaces `length` characters from `start` with `value` (its line ends become line
    // breaks, its tabs tabs). False, and nothing changes, when the range leaves the text or crosses a
    // paragraph end, tab or break.
    bool replace(int start, int length, const QString &value);

    // Writes the package with the edited text; every other zip entry is copied unchanged.
    bool saveAs(const QString &fileName) const;

  private:
    // A run of the text: the characters of one <w:t> element, or one fixed character
    // (paragraph end, tab, break) that cannot be edited.
    struct Run {
        qsizetype rawStart = 0;  // where the element starts in the XML
        qsizetype rawLength = 0; // the element's length in the XML
        QString text;
        bool editable = false;
        bool changed = false;
    };

    struct ZipEntry {
        QString name;
        QByteArray data; // unpacked; as stored for a part that is copied (stored)
        bool stored = false;
        int method = 0, level = 0;
        quint32 crc = 0;
        qint64 unpackedBytes = 0;
    };

    int runAt(int position, int &offset) const;
    // The current part of the package as it is stored, to be copied unchanged.
    bool readStored(QuaZip &zip, ZipEntry &entry);
    QByteArray documentXml() const;

    bool m_open = false;
    QString m_error;
    QList<ZipEntry> m_entries;
    int m_document = -1; // index of the zip entry word/document.xml in m_entries
    QString m_xml;
    QList<Run> m_runs;
};

} // namespace letters
