#pragma once
// The parts of a zip package from outside (.xlsx workbooks, .docx letter templates) opened with a
// bound on what they unpack to, given by each reader: a zip bomb is refused from the sizes its
// package declares, before anything is unpacked, and a part that unpacks to more than it declares
// stops at that size and fails its checksum.

#include <QByteArray>
#include <QString>
#include <memory>

class QuaZip;
class QuaZipFile;
class QXmlStreamReader;

namespace zippart
{

constexpr qint64 MB = 1024 * 1024;

// The part `name` (found ignoring case) opened to read as it unpacks; null, with the reason in
// `error` ("parte … mancante", "parte … troppo grande", "parte … illeggibile"), when it cannot be
// or declares more than `most` bytes unpacked.
std::unique_ptr<QuaZipFile> openPart(QuaZip &zip, const QString &name, qint64 most, QString &error);
// The same for the package's current part.
std::unique_ptr<QuaZipFile> openCurrentPart(QuaZip &zip, qint64 most, QString &error);

// The whole of the package's current part; false, with the reason, when it cannot be opened,
// declares more than `most` bytes or does not unpack whole and intact.
bool readCurrentPart(QuaZip &zip, qint64 most, QByteArray &bytes, QString &error);

// A part of XML text (".xml", ".rels"), as against a picture or other binary part.
bool isXmlPart(const QString &name);

// What the package's parts declare, read from its directory without unpacking anything: its XML
// parts unpacked, its other parts as stored. False when the directory cannot be read.
struct DeclaredBytes {
    qint64 xmlUnpacked = 0;
    qint64 otherPacked = 0;
};
bool declaredBytes(QuaZip &zip, DeclaredBytes &bytes);

// Why QXmlStreamReader stopped reading a part, in Italian (its own texts are English; none of
// them reaches the user).
QString xmlReason(const QXmlStreamReader &x);
// The same with where: "riga 12 della parte xl/workbook.xml: tag di chiusura non corrispondente"
// (the part alone where the reader cannot tell the line).
QString xmlError(const QXmlStreamReader &x, const QString &part);

} // namespace zippart
