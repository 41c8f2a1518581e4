// Peak memory of reading hostile files, measured from outside (/usr/bin/time -v):
//   file_memory_bench xlsx <workbook> [MB]  reads the first worksheet of a workbook (MB: the
//                                           reader's bound on its XML, the default's otherwise)
//   file_memory_bench docx <template>       opens a letter template
//   file_memory_bench scheda <MB>           offers a book card page of that many megabytes
//   file_memory_bench foto <picture> [W H]  shows a picture in a window of W x H pixels (the photo
//                                           window's 350 x 240 by default; 0 0: decoded whole)
//   file_memory_bench gigante <file>        writes a JPEG of some 1 KB that declares 10000 x 9999 pixels
//   file_memory_bench genera <shape> <MB> <file>
//                                           writes a small package whose XML unpacks to just under MB
//                                           megabytes of one shape, the costliest to hold:
//                                           righe (a row of one cell each), testi (empty shared
//                                           texts), tab and paragrafi (a template of tabs or of
//                                           empty paragraphs); catalogo: a distributor's
//                                           list of MB x 1,000 titles, as inline texts
// Prints what it read or why it refused.

#include "core/base/settings.h"
#include "masterdata/book_catalogue.h"
#include "platform/jpeg/jpeg.h"
#include "platform/letters/docx.h"
#include "platform/spreadsheet/sheet_reader.h"

#include <QBuffer>
#include <QCoreApplication>
#include <QFile>
#include <QFileInfo>
#include <QImage>
#include <QTemporaryDir>
#include <cstdio>
#include <quazip/quazip.h>
#include <quazip/quazipfile.h>
#include <quazip/quazipnewinfo.h>
#include <zlib.h>

namespace
{

// A package of the parts given, deflated at the highest level.
bool scriviPacchetto(const QString &file, const QList<std::pair<QString, QByteArray>> &parti)
{
    QuaZip zip(file);
    if (!zip.open(QuaZip::mdCreate))
        return false;
    for (const auto &[nome, dati] : parti) {
        QuaZipFile f(&zip);
        if (!f.open(QIODevice::WriteOnly, QuaZipNewInfo(nome), nullptr, 0, Z_DEFLATED, 9) ||
            f.write(dati) != dati.size())
            return false;
        f.close();
    }
    zip.close();
    return zip.getZipError() == 0;
}

bool genera(const QString &forma, qint64 mb, const QString &file)
{
    const auto ripeti = [mb](const QByteArray &inizio, const QByteArray &unita, const QByteArray &fine) {
        // the other parts fit in the last 16 KB
        const qint64 spazio = mb * 1024 * 1024 - 16 * 1024 - inizio.size() - fine.size();
        return inizio + unita.repeated(spazio / unita.size()) + fine;
    };
    const QByteArray libro = "<workbook><sheets><sheet name=\"Foglio\" sheetId=\"1\" r:id=\"rId1\" "
                             "xmlns:r=\"http://schemas.openxmlformats.org/officeDocument/2006/"
                             "relationships\"/></sheets></workbook>";
    const QByteArray relazioni =
        "<Relationships><Relationship Id=\"rId1\" Target=\"worksheets/sheet1.xml\"/></Relationships>";
    const QByteArray foglio = "<worksheet><sheetData><row><c><v>1</v></c></row></sheetData></worksheet>";
    if (forma == QLatin1String("righe"))
        return scriviPacchetto(file, {{QStringLiteral("xl/workbook.xml"), libro},
                                      {QStringLiteral("xl/_rels/workbook.xml.rels"), relazioni},
                                      {QStringLiteral("xl/worksheets/sheet1.xml"),
                                       ripeti("<worksheet><sheetData>", "<row><c><v>1</v></c></row>",
                                              "</sheetData></worksheet>")}});
    if (forma == QLatin1String("testi"))
        return scriviPacchetto(
            file, {{QStringLiteral("xl/workbook.xml"), libro},
                   {QStringLiteral("xl/_rels/workbook.xml.rels"), relazioni},
                   {QStringLiteral("xl/worksheets/sheet1.xml"), foglio},
                   {QStringLiteral("xl/sharedStrings.xml"), ripeti("<sst>", "<si/>", "</sst>")}});
    if (forma == QLatin1String("catalogo")) { // a distributor's catalogue of MB x 1,000 titles, inline texts
        QByteArray righe;
        for (qint64 i = 1; i <= mb * 1000; ++i) {
            const auto cella = [i](char colonna, const QString &testo) {
                return QStringLiteral("<c r=\"%1%2\" t=\"inlineStr\"><is><t>%3</t></is></c>")
                    .arg(QLatin1Char(colonna))
                    .arg(i + 1)
                    .arg(testo)
                    .toUtf8();
            };
            righe +=
                QStringLiteral("<row r=\"%1\">").arg(i + 1).toUtf8() +
                cella('A', QStringLiteral("97912%1").arg(i, 8, 10, QLatin1Char('0'))) +
                cella('B', QStringLiteral("Editore scolastico %1").arg(i % 300)) +
                cella('C', QStringLiteral("Titolo del volume numero %1 per la scuola secondaria").arg(i)) +
                cella('D', QStringLiteral("Autore Cognome %1").arg(i % 5000)) +
                QStringLiteral(
                    "<c r=\"E%1\"><v>18.5</v></c><c r=\"F%1\"><v>1</v></c><c r=\"G%1\"><v>10</v></c>")
                    .arg(i + 1)
                    .toUtf8() +
                "</row>";
        }
        return scriviPacchetto(
            file, {{QStringLiteral("xl/workbook.xml"), libro},
                   {QStringLiteral("xl/_rels/workbook.xml.rels"), relazioni},
                   {QStringLiteral("xl/worksheets/sheet1.xml"),
                    "<worksheet><sheetData><row r=\"1\"><c r=\"A1\" t=\"inlineStr\"><is><t>EAN13</t>"
                    "</is></c></row>" +
                        righe + "</sheetData></worksheet>"}});
    }
    const QByteArray documento = "<w:document xmlns:w=\"w\"><w:body><w:p>";
    if (forma == QLatin1String("tab") || forma == QLatin1String("paragrafi"))
        return scriviPacchetto(file,
                               {{QStringLiteral("[Content_Types].xml"), "<Types/>"},
                                {QStringLiteral("word/document.xml"),
                                 ripeti(documento, forma == QLatin1String("tab") ? "<w:tab/>" : "</w:p><w:p>",
                                        "</w:p></w:body></w:document>")}});
    return false;
}

// A small JPEG whose frame header says 10000 x 9999 pixels: its few bytes of data run out at once,
// and the decoder fills the rest.
bool gigante(const QString &file)
{
    QImage piccola(16, 16, QImage::Format_RGB32);
    piccola.fill(Qt::gray);
    QByteArray dati;
    QBuffer b(&dati);
    b.open(QIODevice::WriteOnly);
    if (!piccola.save(&b, "JPEG", 50))
        return false;
    // The baseline frame header: FF C0, length, precision, height, width.
    const qsizetype sof = dati.indexOf(QByteArray("\xFF\xC0", 2));
    if (sof < 0)
        return false;
    dati[sof + 5] = char(9999 >> 8);
    dati[sof + 6] = char(9999 & 0xFF);
    dati[sof + 7] = char(10000 >> 8);
    dati[sof + 8] = char(10000 & 0xFF);
    QFile f(file);
    return f.open(QIODevice::WriteOnly) && f.write(dati) == dati.size();
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 5 && args[1] == QLatin1String("genera")) {
        const bool scritto = genera(args[2], args[3].toLongLong(), args[4]);
        std::printf("%s: %lld byte\n", scritto ? "written" : "not written",
                    static_cast<long long>(QFileInfo(args[4]).size()));
        return scritto ? 0 : 1;
    }
    if (args.size() == 3 && args[1] == QLatin1String("gigante")) {
        const bool scritto = gigante(args[2]);
        std::printf("%s: %lld byte\n", scritto ? "written" : "not written",
                    static_cast<long long>(QFileInfo(args[2]).size()));
        return scritto ? 0 : 1;
    }
    if ((args.size() == 3 || args.size() == 5) && args[1] == QLatin1String("foto")) {
        const QSize finestra = args.size() == 5 ? QSize(args[3].toInt(), args[4].toInt()) : QSize(350, 240);
        QString motivo;
        const QImage foto = jpeg::readPicture(args[2], &motivo, finestra);
        if (foto.isNull()) {
            std::printf("refused: %s\n", qPrintable(motivo));
            return 1;
        }
        std::printf("read: %d x %d pixels\n", foto.width(), foto.height());
        return 0;
    }
    if (args.size() == 3 && args[1] == QLatin1String("docx")) {
        letters::WordDocument documento;
        if (!documento.open(args[2])) {
            std::printf("refused: %s\n", qPrintable(documento.error()));
            return 1;
        }
        std::printf("read: %lld characters\n", static_cast<long long>(documento.text().size()));
        return 0;
    }
    if ((args.size() == 3 || args.size() == 4) && args[1] == QLatin1String("xlsx")) {
        spreadsheet::SheetReader reader(args.size() == 4 ? args[3].toLongLong() * 1024 * 1024
                                                         : spreadsheet::SheetReader::MaxUnpackedBytes);
        spreadsheet::Sheet sheet;
        if (!reader.open(args[2]) || !reader.read(reader.sheetNames().constFirst(), sheet)) {
            std::printf("refused: %s\n", qPrintable(reader.error()));
            return 1;
        }
        std::printf("read: %lld rows, %lld columns\n", static_cast<long long>(sheet.rows.size()),
                    static_cast<long long>(sheet.columns.size()));
        return 0;
    }
    if (args.size() == 3 && args[1] == QLatin1String("scheda")) {
        QTemporaryDir dir;
        IMPOSTAZIONI.SENTIERO_LOG = dir.path();
        OPZIONI_GENERALI.WEB_ARCHIVIO = QStringLiteral("Libri");
        {
            QFile f(dir.filePath(QStringLiteral("Libri.html")));
            if (!f.open(QIODevice::WriteOnly))
                return 2;
            const QByteArray riga = "TITOLO : Un titolo lungo<br>\r\n";
            const qint64 fine = args[2].toLongLong() * 1024 * 1024;
            QByteArray blocco;
            while (blocco.size() < 1024 * 1024)
                blocco += riga;
            for (qint64 n = 0; n < fine; n += blocco.size())
                f.write(blocco);
        }
        SCH_ARTICOLO articolo;
        articolo.CODBAR_UNITARIO = QStringLiteral("9788808123459");
        const bool letto = IMPORTA_LIBRO_DA_WEB(articolo);
        std::printf("%s\n", letto ? "read" : "refused");
        return letto ? 0 : 1;
    }
    std::fprintf(stderr, "usage: file_memory_bench xlsx <file> [MB] | docx <file> | scheda <MB> | "
                         "foto <picture> [W H] | gigante <file> | genera <shape> <MB> <file>\n");
    return 2;
}
