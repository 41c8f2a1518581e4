// Stored Windows paths read through the map of prefixes to local folders.

#include "core/base/local_paths.h"
#include "support/test_main.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>

// Each map entry is prefix=folder, and entries are split by ";" or by a line break; each case
// gives the stored path, the local path expected and whether an error is expected, and every case
// that expects an error expects an empty result.
TEST(PercorsiLocali, WindowsPrefixesMapLongestFirstIgnoringCase)
{
    // The folder "/home/doc/" ends in a separator, yet the case below expects "/home/doc/f.pdf",
    // so a trailing separator on a mapped folder gives no doubled "/".
    const QString mappa = QStringLiteral("C:\\Archivio=/srv/archivio;C:\\Archivio\\Documenti=/home/doc/\n"
                                         "\\\\SERVER\\dati=/mnt/dati");
    const struct {
        const char *memorizzato, *atteso;
        bool errore;
    } casi[] = {
        {"C:\\Archivio\\CONTABILITA.mdb", "/srv/archivio/CONTABILITA.mdb", false},
        {"c:/archivio/x.pdf", "/srv/archivio/x.pdf", false},
        {"C:\\ARCHIVIO\\Documenti\\f.pdf", "/home/doc/f.pdf", false}, // the longer prefix wins
        {"C:\\Archivio", "/srv/archivio", false},
        {"\\\\server\\DATI\\a.txt", "/mnt/dati/a.txt", false},
        {"C:\\Archivio2\\a.pdf", "", true}, // a prefix ends at a separator
        {"E:\\Foto\\a.jpg", "", true},
        {"Doc\\a.pdf", "Doc/a.pdf", false}, // relative: separators only
        {"/srv/locale/a.pdf", "/srv/locale/a.pdf", false},
        // "." and ".." resolved, never above the mapped folder.
        {"C:\\Archivio\\Doc\\..\\.\\x.pdf", "/srv/archivio/x.pdf", false},
        {"C:\\Archivio\\..\\..\\..\\..\\etc\\passwd.xml", "", true},
        {"C:\\Archivio\\Doc\\..\\..\\Archivio2\\a.pdf", "", true},
        {"\\\\server\\DATI\\..\\a.txt", "", true},
    };
    for (const auto &c : casi) {
        QString errore;
        // The stored path is streamed after each check so that a failing case names itself.
        EXPECT_EQ(MAPPA_PERCORSO(QString::fromUtf8(c.memorizzato), mappa, &errore),
                  QString::fromUtf8(c.atteso))
            << c.memorizzato;
        // The error text must be filled when, and only when, the case expects a failure.
        EXPECT_EQ(!errore.isEmpty(), c.errore) << c.memorizzato;
        if (c.errore) {
            // The message has to quote the path exactly as stored, with its original separators
            // and case.
            EXPECT_TRUE(errore.contains(QString::fromUtf8(c.memorizzato))) << errore.toStdString();
        }
    }
}

// Below the mapped folder, each part of the path is matched against what is on disk ignoring case
// and takes the disk's spelling, so "documenti" becomes "Documenti" and "fattura.pdf" becomes
// "Fattura.PDF".
TEST(PercorsiLocali, FoldersAndFilesFoundIgnoringCase)
{
    QTemporaryDir cartella;
    ASSERT_TRUE(cartella.isValid());
    ASSERT_TRUE(QDir(cartella.path()).mkpath(QStringLiteral("Documenti/Fatture 2025")));
    QFile f(cartella.filePath(QStringLiteral("Documenti/Fatture 2025/Fattura.PDF")));
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.close();
    // Here the mapped folder has no trailing separator, unlike "/home/doc/" in the first test.
    const QString mappa = QStringLiteral("C:\\Archivio=") + cartella.path();
    EXPECT_EQ(MAPPA_PERCORSO(QStringLiteral("c:\\ARCHIVIO\\documenti\\FATTURE 2025\\fattura.pdf"), mappa),
              cartella.filePath(QStringLiteral("Documenti/Fatture 2025/Fattura.PDF")));
    // A part found in no case stays as written.
    EXPECT_EQ(MAPPA_PERCORSO(QStringLiteral("C:\\Archivio\\DOCUMENTI\\Altro\\a.pdf"), mappa),
              cartella.filePath(QStringLiteral("Documenti/Altro/a.pdf")));
    // ".." is resolved before the map is read: a folder's name in another case gives no way out.
    QString errore;
    // Resolved first, "documenti\\..\\.." climbs one level above "C:\\Archivio" to "C:\\x.pdf",
    // which no prefix maps, so the result is empty and the error is the map's own message.
    EXPECT_EQ(MAPPA_PERCORSO(QStringLiteral("C:\\Archivio\\documenti\\..\\..\\x.pdf"), mappa, &errore),
              QString());
    EXPECT_EQ(errore,
              QStringLiteral("Il percorso C:\\Archivio\\documenti\\..\\..\\x.pdf non corrisponde a "
                             "nessuna cartella locale: impostare la corrispondenza dei percorsi Windows."));
    // The same errore is reused and overwritten; climbing above the drive itself gives a message
    // distinct from that of a path no prefix maps.
    EXPECT_EQ(MAPPA_PERCORSO(QStringLiteral("C:\\..\\x.pdf"), mappa, &errore), QString());
    EXPECT_EQ(errore, QStringLiteral("Il percorso C:\\..\\x.pdf non è valido: risale oltre la sua unità."));
}

// Names made from typed or stored text: each, joined to its folder, is one file written there.
TEST(PercorsiLocali, NomiDiFileDaiDatiRestanoNellaCartella)
{
    // Names are written two levels down, in "a/b", so a name that climbed out would land in "a" or
    // in the root, where the last check would find it.
    QTemporaryDir radice;
    const QString cartella = radice.filePath(QStringLiteral("a/b"));
    ASSERT_TRUE(QDir().mkpath(cartella));
    const struct {
        const char *testo, *nome;
    } casi[] = {
        {"Fattura_12.pdf", "Fattura_12.pdf"},
        {"Nota di Credito àè_3.pdf", "Nota di Credito àè_3.pdf"},
        {"12/A", "12_A"},
        {"a/../../../fuori", "a_.._.._.._fuori"},
        {"..", "_"},
        {".", "_"},
        {"", "_"},
        {"/etc/passwd", "_etc_passwd"},
        {"C:\\Windows\\x", "C__Windows_x"},
        {"a*b?c\"d<e>f|g", "a_b_c_d_e_f_g"},
        {"riga\nnuova\ttab\x7f", "riga_nuova_tab_"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.testo);
        const QString nome = NOME_FILE_SICURO(QString::fromUtf8(c.testo));
        EXPECT_EQ(nome, QString::fromUtf8(c.nome));
        QFile f(QDir(cartella).filePath(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly)) << f.fileName().toStdString();
        f.close();
        // The created file's folder must be exactly cartella, so no separator, "..", or drive kept
        // in a name moves the file elsewhere.
        EXPECT_EQ(QFileInfo(f.fileName()).absolutePath(), cartella);
    }
    // Of the 11 cases, "..", "." and "" all give "_", so only 9 distinct files exist: 11 minus the
    // 2 repeats.
    EXPECT_EQ(QDir(cartella).entryList(QDir::Files).size(),
              int(std::size(casi)) - 2); // "." and "" give "_" too
    // Only files are counted, so the folder "a" does not count; zero means nothing was written in
    // the root.
    EXPECT_EQ(QDir(radice.path()).entryList(QDir::Files | QDir::NoDotAndDotDot).size(), 0);
}
