#pragma once
// A Word document (.docx package) whose main text is read and edited by character position,
// the way a word processor numbers the characters of a document, and written to a new file.

#include <QByteArray>
#include <QList>
#include <QString>

namespace letters
{

class WordDocument
{
  public:
    // Reads the package; false, with error(), when the file is missing, no .docx, damaged, holds
    // no word/document.xml or unpacks to more than a zip part may (platform/zip).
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
        QByteArray data;
    };

    int runAt(int position, int &offset) const;
    QByteArray documentXml() const;

    bool m_open = false;
    QString m_error;
    QList<ZipEntry> m_entries;
    int m_document = -1; // index of the zip entry word/document.xml in m_entries
    QString m_xml;
    QList<Run> m_runs;
};

} // namespace letters
