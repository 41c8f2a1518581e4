// A print-out saved as PDF holds names and addresses: it gets the modes of the archive's files
// (no rights for others; the group's in a folder a group shares), whatever mode the file had.

#include "support/sample_report.h"
#include "support/test_main_forms.h"

#include <QFile>
#include <QTemporaryDir>

TEST(StampaPdf, IlFileHaIModiDegliArchivi)
{
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    // The shared folder gives read, write and execute to the owner and the group and nothing to
    // others.
    const QString condivisa = cartella.filePath(QStringLiteral("condivisa"));
    ASSERT_TRUE(QDir().mkdir(condivisa));
    QFile::setPermissions(condivisa, QFileDevice::ReadOwner | QFileDevice::WriteOwner |
                                         QFileDevice::ExeOwner | QFileDevice::ReadGroup |
                                         QFileDevice::WriteGroup | QFileDevice::ExeGroup);

    // Others must end with no read or write bit; the group keeps read and write only inside the
    // shared folder.
    const auto altri = QFileDevice::ReadOther | QFileDevice::WriteOther;
    const auto gruppo = QFileDevice::ReadGroup | QFileDevice::WriteGroup;
    struct Caso {
        QString file;
        bool esisteGiaLeggibileDaTutti;
        QFileDevice::Permissions attesiGruppo;
    };
    // The cases are a new file in a private folder, a file that already exists readable by others,
    // and a new file in the group's folder.
    const Caso casi[] = {
        {cartella.filePath(QStringLiteral("nuova.pdf")), false, {}},
        {cartella.filePath(QStringLiteral("vecchia.pdf")), true, {}},
        {QDir(condivisa).filePath(QStringLiteral("nuova.pdf")), false, gruppo},
    };
    for (const Caso &caso : casi) {
        // The old file first gets read bits for the group and others, which the export must take
        // away.
        if (caso.esisteGiaLeggibileDaTutti) {
            QFile vecchio(caso.file);
            ASSERT_TRUE(vecchio.open(QIODevice::WriteOnly));
            vecchio.setPermissions(vecchio.permissions() | QFileDevice::ReadOther | QFileDevice::ReadGroup);
        }
        testreport::SampleReport stampa(30);
        ASSERT_TRUE(stampa.report.ExportPdf(caso.file)) << caso.file.toStdString();
        QFile scritto(caso.file);
        // A size above 1000 bytes shows that a real PDF was written, not an empty file.
        EXPECT_GT(scritto.size(), 1000) << caso.file.toStdString();
        EXPECT_EQ(scritto.permissions() & altri, QFileDevice::Permissions()) << caso.file.toStdString();
        EXPECT_EQ(scritto.permissions() & gruppo, caso.attesiGruppo) << caso.file.toStdString();
    }
}
