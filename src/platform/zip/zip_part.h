#pragma once
// The parts of a zip package from outside (.xlsx workbooks, .docx letter templates) opened with a
// bound on what each unpacks to: a zip bomb is refused from the size its package declares, and a
// part that unpacks to more than it declares stops at that size and fails its checksum.

#include <QByteArray>
#include <QString>
#include <memory>

class QuaZip;
class QuaZipFile;
class QXmlStreamReader;

namespace zippart
{

// The unpacked size of one part that we accept.
constexpr qint64 MaxPartBytes = 200LL * 1024 * 1024;

// The part `name` (found ignoring case) opened to read as it unpacks; null, with the reason in
// `error` ("parte … mancante", "parte … troppo grande", "parte … illeggibile"), when it cannot be.
std::unique_ptr<QuaZipFile> openPart(QuaZip &zip, const QString &name, QString &error);
// The same for the package's current part.
std::unique_ptr<QuaZipFile> openCurrentPart(QuaZip &zip, QString &error);

// The whole of the package's current part; false, with the reason, when it cannot be opened or
// does not unpack whole and intact.
bool readCurrentPart(QuaZip &zip, QByteArray &bytes, QString &error);

// Why QXmlStreamReader stopped reading a part, in Italian (its own texts are English; none of
// them reaches the user).
QString xmlReason(const QXmlStreamReader &x);
// The same with where: "riga 12 della parte xl/workbook.xml: tag di chiusura non corrispondente"
// (the part alone where the reader cannot tell the line).
QString xmlError(const QXmlStreamReader &x, const QString &part);

} // namespace zippart
