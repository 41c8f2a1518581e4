// Peak memory of reading hostile files, measured from outside (/usr/bin/time -v):
//   file_memory_bench xlsx <workbook>   reads the first worksheet of a workbook
//   file_memory_bench scheda <MB>       offers a book card page of that many megabytes
// Prints what it read or why it refused.

#include "core/base/settings.h"
#include "masterdata/book_catalogue.h"
#include "platform/spreadsheet/sheet_reader.h"

#include <QCoreApplication>
#include <QFile>
#include <QTemporaryDir>
#include <cstdio>

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    if (args.size() == 3 && args[1] == QLatin1String("xlsx")) {
        spreadsheet::SheetReader reader;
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
    std::fprintf(stderr, "usage: file_memory_bench xlsx <file> | scheda <MB>\n");
    return 2;
}
