// Stored Windows paths read through the map of prefixes to local folders.

#include "core/base/local_paths.h"
#include "support/test_main.h"

TEST(PercorsiLocali, WindowsPrefixesMapLongestFirstIgnoringCase)
{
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
    };
    for (const auto &c : casi) {
        QString errore;
        EXPECT_EQ(MAPPA_PERCORSO(QString::fromUtf8(c.memorizzato), mappa, &errore),
                  QString::fromUtf8(c.atteso))
            << c.memorizzato;
        EXPECT_EQ(!errore.isEmpty(), c.errore) << c.memorizzato;
        if (c.errore) {
            EXPECT_TRUE(errore.contains(QString::fromUtf8(c.memorizzato))) << errore.toStdString();
        }
    }
}
