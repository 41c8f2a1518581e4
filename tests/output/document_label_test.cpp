// The tag label of a document read back from its PDF: the 43 x 25 mm page, the EAN-8 of the
// document code decoded from the picture, its texts, long ones printed whole inside the label; a
// code too long for an EAN-8 gets a message.

#include "output/forms/document_label_print.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/loaders_accounts.h"
#include "core/records/records.h"
#include "platform/registry/registry.h"

#include "platform/report/report_pdf.h"
#include "support/document_builder.h"
#include "support/service_override.h"
#include "support/test_main_forms.h"
#include "support/upgraded_archive.h"

#include <QProcess>
#include <QRegularExpression>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// Runs an external program, waits up to 30 s for it and returns its standard output decoded as
// UTF-8. Standard error is dropped. A timeout is only a non-fatal failure naming the program, so
// callers still get whatever output was read, possibly none, and compare against it.
QString esegui(const QString &programma, const QStringList &argomenti)
{
    QProcess p;
    p.start(programma, argomenti);
    EXPECT_TRUE(p.waitForFinished(30000)) << programma.toStdString();
    return QString::fromUtf8(p.readAllStandardOutput());
}

// Each test starts with a fresh copy of the upgraded archive, a registry file and log folder
// inside its own temporary directory, settings reset to installation 1000, a recording notifier,
// and document 93 of type 3 for customer 50. Report printing is replaced by a PDF export into the
// same directory.
class EtichettaDocumento : public ::testing::Test
{
  protected:
    // Built with the fixture, so before SetUp overwrites SERVIZI().stampaReport. TearDown calls
    // its ripristina before anything else.
    ServiziSalvati serviziPrima;
    void SetUp() override
    {
        // Keeps the global settings so that TearDown can put them back; the next lines replace
        // them wholesale.
        salvate = IMPOSTAZIONI;
        archivio = testdb::UpgradedArchive::copyFor();
        Registry::setCurrentUserFile(cartella.filePath(QStringLiteral("registry.ini")));
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.SENTIERO_LOG = cartella.path();
        // Ownership of the notifier passes to IMPOSTA_NOTIFICA. The raw pointer is only read until
        // TearDown installs nullptr.
        auto n = std::make_unique<RecordingNotifier>();
        messaggi = n.get();
        IMPOSTA_NOTIFICA(std::move(n));
        // Deleting before inserting gives type 3 a known description whatever the archive held.
        // That description is what the label text is checked for ("DDT fornitore, n° 93 del
        // 01/09/2026").
        for (const char *s : {"DELETE FROM TB_TIPIDOC WHERE CODICE = 3",
                              "INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE) VALUES (3, 'DDT fornitore')",
                              "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (50, 'C', "
                              "'Istituto Comprensivo')"})
            archivio->db().exec(QString::fromUtf8(s));
        // Dated 1 September 2026, number "93", delivery on 15 September 2026. The trailing 93 is
        // the code the tests pass to STAMPA_ETICHETTA_DOCUMENTO.
        provadoc::scriviDocumento(archivio->db(),
                                  {.tipo = 3,
                                   .anagrafica = 50,
                                   .data = QDate(2026, 9, 1),
                                   .numero = QStringLiteral("93"),
                                   .consegna = QDate(2026, 9, 15)},
                                  {}, 93);
        // Fills the customer record passed to every print call. It is a loaded copy, so a test
        // that changes RAGSOC must reload it, as the long-name test does.
        CARICA_ANAGRAFICA_DA_DATABASE(50, true, anagrafica);
        // pdf is set only when a print reaches this hook, so an empty pdf after a call means
        // nothing was printed. The ASSERT inside the lambda returns only from the lambda.
        SERVIZI().stampaReport = testservizi::STAMPE_A([this](report::Report &r) {
            stampante = r.Printer.PrinterIndex;
            pdf = cartella.filePath(QStringLiteral("etichetta.pdf"));
            ASSERT_TRUE(r.ExportPdf(pdf));
        });
    }
    // Order matters: services first, then the archive, then the notifier (which leaves messaggi
    // dangling), and the settings last.
    void TearDown() override
    {
        serviziPrima.ripristina();
        archivio.reset();
        IMPOSTA_NOTIFICA(nullptr);
        IMPOSTAZIONI = salvate;
    }

    ZUP_Setting salvate;
    QTemporaryDir cartella;
    std::unique_ptr<testdb::TestDatabase> archivio;
    RecordingNotifier *messaggi = nullptr;
    SCH_ANAGRAFICA anagrafica;
    QString pdf;
    int stampante = -2;
};

} // namespace

TEST_F(EtichettaDocumento, ReadBackFromItsPdf)
{
    // The label printer setting "2" must arrive as the report's PrinterIndex 2.
    IMPOSTAZIONI.STAMPANTE_ETICHETTE = QStringLiteral("2");
    ASSERT_TRUE(STAMPA_ETICHETTA_DOCUMENTO(93, anagrafica));
    ASSERT_FALSE(pdf.isEmpty());
    EXPECT_EQ(stampante, 2);

    const QString info = esegui(QStringLiteral("pdfinfo"), {pdf});
    const QRegularExpressionMatch pagina =
        QRegularExpression(QStringLiteral("Page size:\\s+([0-9.]+) x ([0-9.]+) pts")).match(info);
    ASSERT_TRUE(pagina.hasMatch()) << info.toStdString();
    // pdfinfo reports points. 43 mm × 72 / 25.4 ≈ 121.9 pt and 25 mm ≈ 70.9 pt, each with 0.5 pt
    // of slack.
    EXPECT_NEAR(pagina.captured(1).toDouble(), 43 * 72 / 25.4, 0.5);
    EXPECT_NEAR(pagina.captured(2).toDouble(), 25 * 72 / 25.4, 0.5);
    EXPECT_TRUE(info.contains(QRegularExpression(QStringLiteral("Pages:\\s+1\\n"))));

    const QString immagine = cartella.filePath(QStringLiteral("etichetta"));
    // Rasterises at 600 dpi. -singlefile writes immagine + ".png" with no page suffix, which is
    // the path zbarimg reads next.
    esegui(QStringLiteral("pdftoppm"), {QStringLiteral("-r"), QStringLiteral("600"), QStringLiteral("-png"),
                                        QStringLiteral("-singlefile"), pdf, immagine});
    // zbarimg -q prints "type:data". Code 93 padded to seven digits is 0000093. Its check digit is
    // 0·3+0+0·3+0+0·3+9·1+3·3 = 18, so 10 − 8 = 2, giving 00000932.
    EXPECT_EQ(esegui(QStringLiteral("zbarimg"), {QStringLiteral("-q"), immagine + QStringLiteral(".png")})
                  .trimmed(),
              QStringLiteral("EAN-8:00000932"));
    // simplified() folds line breaks into single spaces, so a phrase the PDF wraps over two lines
    // still matches.
    const QString testo = esegui(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    for (const QString &parole :
         {QStringLiteral("CONSEGNA : 15/09/2026"), QStringLiteral("DDT fornitore, n° 93 del 01/09/2026"),
          QStringLiteral("Istituto Comprensivo")})
        EXPECT_TRUE(testo.contains(parole)) << testo.toStdString() << " / " << parole.toStdString();
    EXPECT_TRUE(messaggi->messages.isEmpty());
}

TEST_F(EtichettaDocumento, CodeTooLongForAnEan8GetsAMessage)
{
    // 10000000 is the smallest eight-digit code and 123456789 has nine digits. Each must be
    // refused with exactly one message quoting it, and the hook must never run.
    for (const int codice : {10000000, 123456789}) {
        SCOPED_TRACE(codice);
        // The fixture is shared across iterations, so the previous code's message is cleared
        // first.
        messaggi->messages.clear();
        EXPECT_FALSE(STAMPA_ETICHETTA_DOCUMENTO(codice, anagrafica));
        EXPECT_TRUE(pdf.isEmpty());
        EXPECT_EQ(
            messaggi->messages,
            QStringList{QStringLiteral("Il codice del documento %1 non sta nelle 7 cifre del codice a barre "
                                       "EAN-8: etichetta non stampata.")
                            .arg(codice)});
    }
    // the largest code that fits
    ASSERT_TRUE(STAMPA_ETICHETTA_DOCUMENTO(9999999, anagrafica));
    // 9999999 is the largest code with seven digits, so it still prints.
    EXPECT_FALSE(pdf.isEmpty());
}

TEST_F(EtichettaDocumento, LongNameAndTitlePrintedWholeInsideTheLabel)
{
    const QString nome = QStringLiteral("Istituto Comprensivo Statale «Giosuè Carducci» di Castelnuovo di "
                                        "Garfagnana (LU)"); // 80 characters, as many as the name holds
    const QString tipo = QStringLiteral("Documento di trasporto dei libri di testo adottati");
    // The description and the name are lengthened in the database, and the customer record is
    // reloaded so the print sees the new name.
    archivio->db().exec(QStringLiteral("UPDATE TB_TIPIDOC SET DESCRIZONE = :D WHERE CODICE = 3"),
                        {{QStringLiteral("D"), tipo}});
    archivio->db().exec(QStringLiteral("UPDATE TB_ANAGRAFICA SET RAGSOC = :R WHERE CODICE = 50"),
                        {{QStringLiteral("R"), nome}});
    CARICA_ANAGRAFICA_DA_DATABASE(50, true, anagrafica);
    ASSERT_TRUE(STAMPA_ETICHETTA_DOCUMENTO(93, anagrafica));
    ASSERT_FALSE(pdf.isEmpty());

    const QString testo = esegui(QStringLiteral("pdftotext"), {pdf, QStringLiteral("-")}).simplified();
    for (const QString &intero :
         {nome, tipo + QStringLiteral(", n° 93 del 01/09/2026"), QStringLiteral("CONSEGNA : 15/09/2026")})
        EXPECT_TRUE(testo.contains(intero)) << testo.toStdString() << " / " << intero.toStdString();
    // U+2026 is the horizontal ellipsis; its absence shows no text was shortened with "…".
    EXPECT_FALSE(testo.contains(QChar(0x2026))) << testo.toStdString();
    // Every word inside the label's printable area, none over another.
    const QVector<reportpdf::Word> parole = reportpdf::pdfWords(pdf);
    ASSERT_FALSE(parole.isEmpty());
    // 1 mm margin = 72 / 25.4 ≈ 2.83 pt. The label is ≈ 121.9 × 70.9 pt, and each bound check
    // allows 0.5 pt.
    const double margine = 72 / 25.4, larghezza = 43 * 72 / 25.4, altezza = 25 * 72 / 25.4;
    for (const reportpdf::Word &w : parole) {
        SCOPED_TRACE(w.text.toStdString());
        EXPECT_EQ(w.page, 1);
        EXPECT_GE(w.xMin, margine - 0.5);
        EXPECT_LE(w.xMax, larghezza - margine + 0.5);
        EXPECT_GE(w.yMin, margine - 0.5);
        EXPECT_LE(w.yMax, altezza - margine + 0.5);
    }
    // Each pair is compared once. Both boxes are shrunk by 0.2 pt before testing intersection on
    // both axes, so boxes that touch do not count as overlapping. For example, with a.xMax 50.1
    // and b.xMin 50.0, 50.0 < 49.9 is false, so they do not overlap.
    for (qsizetype i = 0; i < parole.size(); ++i)
        for (qsizetype j = i + 1; j < parole.size(); ++j) {
            const reportpdf::Word &a = parole.at(i), &b = parole.at(j);
            const bool sovrapposte = a.xMin < b.xMax - 0.2 && b.xMin < a.xMax - 0.2 &&
                                     a.yMin < b.yMax - 0.2 && b.yMin < a.yMax - 0.2;
            EXPECT_FALSE(sovrapposte) << a.text.toStdString() << " / " << b.text.toStdString();
        }
    EXPECT_TRUE(messaggi->messages.isEmpty());
}
