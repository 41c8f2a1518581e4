// The exchange system's notices: the official examples read through the program's reader, the
// delivery check by mode and files present, the latest invoice file of a document, the backup
// path and ISO date helpers, and notices the reader refuses.

#include "output/sdi_receipts.h"

#include "core/base/conversions.h"
#include "core/base/settings.h"
#include "core/services/xml.h"
#include "platform/registry/registry.h"

#include "support/capped_process.h"
#include "support/test_environment.h"
#include "support/test_main.h"
#include "support/upgraded_archive.h"

#include <QDir>
#include <QFile>
#include <QRegularExpression>
#include <QStringEncoder>
#include <QTemporaryDir>
#include <gtest/gtest.h>

namespace
{

// The fixture invoice's name; every sample's "IT01234567890_11111" is replaced by it, so the
// receipts name this invoice.
const QString kFattura = QStringLiteral("IT01234567890_00012");

QString campione(const QString &tipo)
{
    // If the sample cannot be opened, the test gets a non-fatal failure and readAll returns empty
    // text.
    QFile f(QStringLiteral(ZUP_FIXTURES_DIR "/output/notifiche/IT01234567890_11111_%1_001.xml").arg(tipo));
    EXPECT_TRUE(f.open(QIODevice::ReadOnly)) << f.fileName().toStdString();
    return QString::fromUtf8(f.readAll());
}

class Ricevute : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        Registry::setCurrentUserFile(cartella.filePath(QStringLiteral("registry.ini")));
        // Receipts are looked up in the BACKUP subfolder of PA_DOCUMENTI_IN, so both folders are
        // made before any test writes a receipt.
        QDir(cartella.path()).mkpath(QStringLiteral("IN/BACKUP"));
        IMPOSTAZIONI.PA_DOCUMENTI_IN = cartella.filePath(QStringLiteral("IN"));
    }

    QString backup(const QString &nome) const
    {
        return cartella.filePath(QStringLiteral("IN/BACKUP/") + nome);
    }

    // An official example saved under the name of the fixture invoice (and naming it), its texts
    // edited.
    QString metti(const QString &nome, const QString &tipo, const QString &da = {},
                  const QString &a = {}) const
    {
        // The first 19 characters of the file name become the invoice it names.
        // "it01234567890_00012_ne_001.xml" therefore names the lowercase invoice.
        QString testo =
            campione(tipo).replace(QStringLiteral("IT01234567890_11111"), nome.left(kFattura.size()));
        // An empty da leaves the sample text as it is.
        if (!da.isEmpty())
            testo.replace(da, a);
        scrivi(nome, testo.toUtf8());
        return backup(nome);
    }
    // A failed ASSERT here returns only from scrivi, not from the calling test, which then goes
    // on.
    void scrivi(const QString &nome, const QByteArray &dati) const
    {
        QFile f(backup(nome));
        ASSERT_TRUE(f.open(QIODevice::WriteOnly));
        f.write(dati);
    }

    // Declared before cartella, so it is built first and destroyed after the temporary folder is
    // removed.
    testenv::Ambiente ambiente;
    QTemporaryDir cartella;
};

} // namespace

TEST_F(Ricevute, OfficialExamplesReadAsTheirKind)
{
    // Each row gives a file suffix, the sample kind, an optional text edit, the kind tag the
    // reader must report, the lines it must append and the outcome. A DT sample saved under _MT_
    // is read, tagged [05]FileMetadati with that root, and only [00] with an unknown root.
    const struct {
        const char *nome, *tipo, *da, *a;
        const char *tipoLetto; // null: the reader leaves the file alone
        QStringList righe;
        const char *esito;
    } casi[] = {
        {"_RC_001.xml",
         "RC",
         "",
         "",
         "[01]RicevutaConsegna",
         {QStringLiteral("DataOraRicezione : 06/06/2013 12:00:00"),
          QStringLiteral("DataOraConsegna : 06/06/2013 12:01:00")},
         ""},
        {"_RC_002.XML",
         "RC",
         "",
         "",
         "[01]RicevutaConsegna",
         {QStringLiteral("DataOraRicezione : 06/06/2013 12:00:00"),
          QStringLiteral("DataOraConsegna : 06/06/2013 12:01:00")},
         ""},
        {"_NS_001.xml",
         "NS",
         "",
         "",
         "[02]NotificaScarto",
         {QStringLiteral("CODICE : 00100"), QStringLiteral("DESCRIZIONE : Certificato di firma scaduto")},
         ""},
        {"_NS_002.xml",
         "NS",
         "</Descrizione>\n    </Errore>",
         "</Descrizione>\n      <Suggerimento>Rinnovare il certificato è necessario</Suggerimento>\n    "
         "</Errore>",
         "[02]NotificaScarto",
         {QStringLiteral("CODICE : 00100"), QStringLiteral("DESCRIZIONE : Certificato di firma scaduto"),
          QStringLiteral("Suggerimento : Rinnovare il certificato è necessario")},
         ""},
        {"_NE_001.xml",
         "NE",
         "",
         "",
         "[06]NotificaEsito",
         {QStringLiteral("Esito : EC01 [ Esito Positivo ]")},
         "EC01"},
        {"_NE_002.xml",
         "NE",
         "<Esito>EC01",
         "<Esito>EC02",
         "[06]NotificaEsito",
         {QStringLiteral("Esito : EC02 [ Esito Negativo ]")},
         "EC02"},
        {"_MC_001.xml", "MC", "", "", "[04]NotificaMancataConsegna", {}, ""},
        {"_MC_002.xml",
         "MC",
         "NotificaMancataConsegna",
         "RicevutaImpossibilitaRecapito",
         "[04]RicevutaImpossibilitaRecapito",
         {},
         ""},
        {"_MT_001.xml", "DT", "NotificaDecorrenzaTermini", "FileMetadati", "[05]FileMetadati", {}, ""},
        {"_MT_002.xml", "DT", "NotificaDecorrenzaTermini", "AltroMessaggio", "[00]", {}, ""},
        {"_DT_001.xml", "DT", "", "", nullptr, {}, ""},
        {"_AT_001.xml", "AT", "", "", nullptr, {}, ""},
        {"_EC_001.xml", "EC", "", "", nullptr, {}, ""},
        {"_SE_001.xml", "SE", "", "", nullptr, {}, ""},
    };
    // The part of tipo after the kind tag must be the read time, e.g. " : 12,345 ms", with a comma
    // and three decimals.
    const QRegularExpression tempo(QStringLiteral("^ : \\d+,\\d{3} ms$"));
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        const QString file = metti(kFattura + QLatin1String(c.nome), QLatin1String(c.tipo),
                                   QString::fromUtf8(c.da), QString::fromUtf8(c.a));
        // Seeded with one line, so the check below proves the reader appends rather than replaces.
        QStringList righe{QStringLiteral("prima")};
        // Sentinel values. Rows that expect an empty outcome show that the reader overwrites esito
        // even for files it otherwise leaves alone.
        QString tempoLettura, tipo = QStringLiteral("invariato"), esito = QStringLiteral("vecchio");
        LEGGI_RICEVUTA_SDI(file, righe, tempoLettura, tipo, esito);
        EXPECT_EQ(esito, QLatin1String(c.esito));
        EXPECT_EQ(righe, QStringList{QStringLiteral("prima")} + c.righe);
        // For a file left alone, tipo keeps its sentinel, no time is given and, by the check
        // above, no line is added.
        if (!c.tipoLetto) {
            EXPECT_EQ(tipo, QStringLiteral("invariato"));
            EXPECT_TRUE(tempoLettura.isEmpty());
            continue;
        }
        ASSERT_TRUE(tipo.startsWith(QLatin1String(c.tipoLetto))) << tipo.toStdString();
        EXPECT_TRUE(tempo.match(tipo.mid(int(strlen(c.tipoLetto)))).hasMatch()) << tipo.toStdString();
        // The separate read time must match the tail of tipo.
        EXPECT_TRUE(tipo.endsWith(tempoLettura));
    }
}

TEST_F(Ricevute, LowerCaseNamesAreReadToo)
{
    // An all-lowercase name with "_ne_" must still be read as an outcome notice.
    const QString file = metti(QStringLiteral("it01234567890_00012_ne_001.xml"), QStringLiteral("NE"));
    QStringList righe;
    QString tempo, tipo, esito;
    LEGGI_RICEVUTA_SDI(file, righe, tempo, tipo, esito);
    EXPECT_EQ(esito, QStringLiteral("EC01"));
}

// Refused notices reach the caller as the reader's error; nothing named by them is read.
TEST_F(Ricevute, MalformedNoticesRaiseTheReadersError)
{
    QFile segreto(cartella.filePath(QStringLiteral("segreto.txt")));
    ASSERT_TRUE(segreto.open(QIODevice::WriteOnly));
    segreto.write("PAROLA-SEGRETA");
    segreto.close();
    const QString rc = campione(QStringLiteral("RC"));
    // An empty expected message, as for the half-cut receipt, demands only that XMLError be
    // thrown, since every text contains the empty string.
    const struct {
        const char *nome;
        QByteArray dati;
        const char *messaggio;
    } casi[] = {
        {"_RC_001.xml",
         (QStringLiteral("<?xml version=\"1.0\"?>\n<!DOCTYPE r [<!ENTITY x SYSTEM \"file://%1\">]>\n"
                         "<types:RicevutaConsegna><NomeFile>&x;</NomeFile></types:RicevutaConsegna>")
              .arg(segreto.fileName()))
             .toUtf8(),
         "DOCTYPE"},
        {"_RC_002.xml", rc.left(rc.size() / 2).toUtf8(), ""},
        {"_NE_001.xml", "<NotificaEsito>\n<NomeFile>&x;</NomeFile></NotificaEsito>",
         "Riga 2: riferimento sconosciuto"},
        {"_RC_003.xml", "", "Riga 1: fine dei dati inattesa"},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.nome);
        scrivi(kFattura + QLatin1String(c.nome), c.dati);
        QStringList righe;
        QString tempo, tipo, esito;
        try {
            LEGGI_RICEVUTA_SDI(backup(kFattura + QLatin1String(c.nome)), righe, tempo, tipo, esito);
            // Reached only when the reader accepted the notice.
            ADD_FAILURE() << "no error";
        } catch (const XMLError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String(c.messaggio))) << e.message().toStdString();
            EXPECT_FALSE(e.message().contains(QLatin1String("PAROLA-SEGRETA")));
        }
        // A refused notice adds no line.
        EXPECT_TRUE(righe.isEmpty());
    }
    // an outcome notice without its outcome, or with one of no meaning: unreadable, never "Negativo"
    const struct {
        const char *nome, *da, *a;
    } senzaEsito[] = {
        {"_NE_003.xml", "<Esito>EC01</Esito>", ""},
        {"_NE_004.xml", "<Esito>EC01", "<Esito>"},
        {"_NE_005.xml", "<Esito>EC01", "<Esito>EC03"},
        {"_NE_006.xml", "EsitoCommittente", "AltroCommittente"},
    };
    // Covers an Esito element that is removed, empty or holds an unknown code, and an outcome
    // notice whose parent is renamed. Each case must be refused, never taken as negative.
    for (const auto &c : senzaEsito) {
        SCOPED_TRACE(c.nome);
        const QString file = metti(kFattura + QLatin1String(c.nome), QStringLiteral("NE"),
                                   QLatin1String(c.da), QLatin1String(c.a));
        QStringList righe;
        QString tempo, tipo = QStringLiteral("invariato"), esito = QStringLiteral("vecchio");
        try {
            LEGGI_RICEVUTA_SDI(file, righe, tempo, tipo, esito);
            ADD_FAILURE() << "no error";
        } catch (const XMLError &e) {
            EXPECT_TRUE(e.message().contains(QLatin1String("non contiene l'esito")))
                << e.message().toStdString();
        }
        EXPECT_TRUE(righe.isEmpty());
        // esito goes from "vecchio" to empty even though the read throws, while tipo keeps its
        // sentinel.
        EXPECT_TRUE(esito.isEmpty());
        EXPECT_EQ(tipo, QStringLiteral("invariato"));
    }
    // a date that is no date
    metti(kFattura + QStringLiteral("_RC_004.xml"), QStringLiteral("RC"), QStringLiteral("2013-06-06T12:01"),
          QStringLiteral("2013-xx-06T12:01"));
    QStringList righe;
    QString tempo, tipo, esito;
    // A bad date inside a well-formed receipt throws ErroreConversione, not XMLError.
    EXPECT_THROW(
        LEGGI_RICEVUTA_SDI(backup(kFattura + QStringLiteral("_RC_004.xml")), righe, tempo, tipo, esito),
        ErroreConversione);
    // No _RC_009 file was written, so this reads a missing file.
    EXPECT_THROW(
        LEGGI_RICEVUTA_SDI(backup(kFattura + QStringLiteral("_RC_009.xml")), righe, tempo, tipo, esito),
        std::runtime_error);
}

TEST_F(Ricevute, DeliveryCheckByModeAndFilesPresent)
{
    // Each row sets the mode, the receipts present, the outcome written into the NE sample and the
    // expected result. With mode 1, RC plus an EC02 outcome is not delivered; with mode 2, the
    // same files are.
    const struct {
        int modo;
        QStringList file;
        const char *esitoNE;
        bool consegnata;
    } casi[] = {
        {1, {QStringLiteral("_RC_001"), QStringLiteral("_NE_001")}, "EC02", false},
        {1, {QStringLiteral("_RC_001"), QStringLiteral("_NE_001")}, "EC01", true},
        {1, {QStringLiteral("_RC_001"), QStringLiteral("_DT_001")}, "", true},
        {1, {QStringLiteral("_RC_000")}, "", false},
        {1, {QStringLiteral("_DT_001")}, "", true},
        {1, {QStringLiteral("_MC_000")}, "", false},
        {1, {QStringLiteral("_RC_001"), QStringLiteral("_NE_006")}, "EC01", false},
        {0, {QStringLiteral("_MC_000")}, "", true},
        {0, {QStringLiteral("_RC_005")}, "", true},
        {0, {QStringLiteral("_RC_006")}, "", false},
        {0, {QStringLiteral("_DT_001"), QStringLiteral("_NE_001")}, "EC01", false},
        {0, {}, "", false},
        {2, {QStringLiteral("_RC_001"), QStringLiteral("_NE_001")}, "EC02", true},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(QStringLiteral("modo %1: %2 %3")
                         .arg(c.modo)
                         .arg(c.file.join(u' '), QLatin1String(c.esitoNE))
                         .toStdString());
        // The folder is emptied per row, so earlier rows' receipts cannot count.
        QDir(backup(QString())).removeRecursively();
        QDir().mkpath(backup(QString()));
        // The kind comes from the two letters after the underscore, "_RC_001" giving "RC". The
        // Esito edit only matters where the sample holds "<Esito>EC01".
        for (const QString &f : c.file)
            metti(kFattura + f + QStringLiteral(".xml"), f.mid(1, 2), QStringLiteral("<Esito>EC01"),
                  QStringLiteral("<Esito>") + QLatin1String(c.esitoNE));
        // The invoice's own folder plays no part; its receipts are found through PA_DOCUMENTI_IN.
        EXPECT_EQ(VERIFICA_CONSEGNA_SDI(QStringLiteral("C:\\FE\\OUT\\") + kFattura + QStringLiteral(".xml"),
                                        c.modo),
                  c.consegnata);
    }
}

// Hostile receipts, read in a capped process: delivery only from a readable receipt of its kind
// naming this invoice; the reader's refusals in Italian, with their line; UTF-16 receipts and
// UTF-8 ones with a byte-order mark read as the others.
TEST_F(Ricevute, HostileReceiptsNeverDeliver)
{
    // Outside the capped process the test returns at once and passes.
    if (!testmain::inProcessoLimitato())
        return;
    const QString rc =
        campione(QStringLiteral("RC")).replace(QStringLiteral("IT01234567890_11111"), kFattura);
    const QString spazio = QStringLiteral("http://www.fatturapa.gov.it/sdi/messaggi/v1.0");
    // Rewrites the declared "UTF-8" to "UTF-16" so the declaration matches the bytes, adding a
    // byte-order mark only when bom is set.
    const auto utf16 = [](const QString &t, QStringConverter::Encoding codifica, bool bom) {
        QStringEncoder e(codifica, bom ? QStringConverter::Flag::WriteBom : QStringConverter::Flag::Default);
        return QByteArray(e(QString(t).replace(QStringLiteral("UTF-8"), QStringLiteral("UTF-16"))));
    };
    const QString nome = kFattura + QStringLiteral("_RC_001.xml");
    // Namespace refusals name the file by its bare name, while the size refusal below gives the
    // full backup path.
    const QString riferimento = QStringLiteral("Il file %1 ").arg(nome);
    const struct {
        const char *caso;
        QByteArray dati;
        bool consegnata;
        // A case such as "content after the root" expects line newline-count + 1, because the
        // extra root sits on the line after rc's last newline.
        QString messaggio; // of the reader; empty when it reads the receipt
    } casi[] = {
        {"intact", rc.toUtf8(), true, {}},
        {"UTF-16 LE with byte-order mark", utf16(rc, QStringConverter::Utf16LE, true), true, {}},
        {"UTF-16 BE without byte-order mark", utf16(rc, QStringConverter::Utf16BE, false), true, {}},
        {"UTF-8 with byte-order mark", "\xEF\xBB\xBF" + rc.toUtf8(), true, {}},
        {"truncated", rc.left(rc.indexOf(QStringLiteral("<NomeFile>")) + 40).toUtf8(), false,
         QStringLiteral("Riga 5: fine dei dati inattesa")},
        {"names another invoice",
         QString(rc).replace(kFattura, QStringLiteral("IT01234567890_00099")).toUtf8(),
         false,
         {}},
        {"names no invoice",
         QString(rc)
             .replace(QStringLiteral("<NomeFile>"), QStringLiteral("<Altro>"))
             .replace(QStringLiteral("</NomeFile>"), QStringLiteral("</Altro>"))
             .toUtf8(),
         false,
         {}},
        {"wrong namespace", QString(rc).replace(spazio, QStringLiteral("http://example.com/x")).toUtf8(),
         false,
         riferimento + QStringLiteral("non è un messaggio del Sistema di Interscambio: spazio dei nomi %1 "
                                      "mancante.")
                           .arg(spazio)},
        {"no namespace",
         QByteArray("<RicevutaConsegna><IdentificativoSdI>1</IdentificativoSdI><NomeFile>") +
             kFattura.toUtf8() + ".xml</NomeFile></RicevutaConsegna>",
         false,
         riferimento + QStringLiteral("non è un messaggio del Sistema di Interscambio: spazio dei nomi %1 "
                                      "mancante.")
                           .arg(spazio)},
        {"content after the root", (rc + QStringLiteral("<types:RicevutaConsegna/>")).toUtf8(), false,
         QStringLiteral("Riga %1: contenuto dopo la fine dell'elemento radice \"types:RicevutaConsegna\"")
             .arg(rc.count(QLatin1Char('\n')) + 1)},
        {"another kind under its name",
         campione(QStringLiteral("MC")).replace(QStringLiteral("IT01234567890_11111"), kFattura).toUtf8(),
         false,
         {}},
    };
    for (const auto &c : casi) {
        SCOPED_TRACE(c.caso);
        QDir(backup(QString())).removeRecursively();
        QDir().mkpath(backup(QString()));
        scrivi(nome, c.dati);
        // Mode 0, which here delivers only on a readable RC receipt naming this invoice.
        EXPECT_EQ(
            VERIFICA_CONSEGNA_SDI(QStringLiteral("C:\\FE\\OUT\\") + kFattura + QStringLiteral(".xml"), 0),
            c.consegnata);
        QStringList righe;
        QString tempo, tipo, esito;
        try {
            LEGGI_RICEVUTA_SDI(backup(nome), righe, tempo, tipo, esito);
            // Reaching this line with an expected message means the reader accepted a file it
            // should have refused.
            EXPECT_TRUE(c.messaggio.isEmpty()) << "read";
            // Lines are compared only for receipts that deliver; the other accepted cases carry
            // other content.
            if (c.consegnata)
                EXPECT_EQ(righe, (QStringList{QStringLiteral("DataOraRicezione : 06/06/2013 12:00:00"),
                                              QStringLiteral("DataOraConsegna : 06/06/2013 12:01:00")}));
        } catch (const std::runtime_error &e) {
            EXPECT_EQ(QString::fromUtf8(e.what()), c.messaggio);
        }
    }

    // A receipt over 10 MB is not read at all (a sparse file: no disk is spent on it).
    QDir(backup(QString())).removeRecursively();
    QDir().mkpath(backup(QString()));
    scrivi(nome, rc.toUtf8());
    QFile grande(backup(nome));
    // Grows the file to 300 MB, far beyond the 10 MB limit.
    ASSERT_TRUE(grande.resize(300LL * 1024 * 1024));
    // The invoice is given by bare name; the result must still be false, because the receipt is
    // too large.
    EXPECT_FALSE(VERIFICA_CONSEGNA_SDI(kFattura + QStringLiteral(".xml"), 0));
    QStringList righe;
    QString tempo, tipo, esito;
    try {
        LEGGI_RICEVUTA_SDI(backup(nome), righe, tempo, tipo, esito);
        ADD_FAILURE() << "read";
    } catch (const std::runtime_error &e) {
        EXPECT_EQ(QString::fromUtf8(e.what()),
                  QStringLiteral("Il file %1 supera i 10 MB: non è una ricevuta.").arg(backup(nome)));
    }
}

TEST_F(Ricevute, DeliveryCheckIgnoresTheCaseOfNames)
{
    metti(QStringLiteral("it01234567890_00012_rc_001.XML"), QStringLiteral("RC"));
    metti(QStringLiteral("IT01234567890_00012_Ne_000.xml"), QStringLiteral("NE"));
    // A lowercase RC receipt with ".XML" and a mixed-case "Ne" notice both count, and an invoice
    // named as a Unix path ending in .xml.p7m matches them.
    EXPECT_TRUE(VERIFICA_CONSEGNA_SDI(QStringLiteral("/fe/out/IT01234567890_00012.xml.p7m"), 1));
    EXPECT_TRUE(VERIFICA_CONSEGNA_SDI(QStringLiteral("it01234567890_00012.xml"), 1));
    // Renames the folder to lowercase; the lookup below must still find it.
    QDir(cartella.filePath(QStringLiteral("IN/BACKUP")))
        .rename(cartella.filePath(QStringLiteral("IN/BACKUP")),
                cartella.filePath(QStringLiteral("IN/backup")));
    EXPECT_TRUE(VERIFICA_CONSEGNA_SDI(QStringLiteral("it01234567890_00012.xml"), 0));
    IMPOSTAZIONI.PA_DOCUMENTI_IN.clear();
    // With no IN folder set, nothing can be found, so delivery is false.
    EXPECT_FALSE(VERIFICA_CONSEGNA_SDI(QStringLiteral("it01234567890_00012.xml"), 0));
}

TEST_F(Ricevute, ReceiptsListedForLinksOfAnyCase)
{
    // The .p7m invoice and another invoice's receipt are written alongside to show they are not
    // listed. Contents are "<x/>", so listing must not read the files.
    for (const char *nome : {"IT01234567890_00012_RC_001.xml", "IT01234567890_00012_NE_001.XML",
                             "IT01234567890_00012.xml.p7m", "IT01234567890_00013_RC_001.xml"})
        scrivi(QLatin1String(nome), "<x/>");
    const QStringList attese{QStringLiteral("IT01234567890_00012_NE_001.XML"),
                             QStringLiteral("IT01234567890_00012_RC_001.xml")};
    // Only receipts of the linked invoice are listed, in name order: NE before RC.
    EXPECT_EQ(ELENCO_RICEVUTE_SDI({QStringLiteral("C:\\FE\\IT01234567890_00012.xml")}), attese);
    // A lowercase link finds the same receipts, and a non-XML link adds nothing.
    EXPECT_EQ(ELENCO_RICEVUTE_SDI(
                  {QStringLiteral("C:\\FE\\it01234567890_00012.xml"), QStringLiteral("C:\\FE\\fattura.pdf")}),
              attese);
}

TEST(RicevuteDate, IsoDatesAndTimes)
{
    // The expected values keep the clock time as written, with seconds dropped: 10:20:30 becomes
    // 10:20. The +01:00 or Z suffix does not shift them.
    EXPECT_EQ(DATAORA_DA_ISO(QStringLiteral("2019-01-15T10:20:30.000+01:00")),
              QDateTime(QDate(2019, 1, 15), QTime(10, 20, 0)));
    EXPECT_EQ(DATAORA_DA_ISO(QStringLiteral("2013-06-06T12:01:00Z")),
              QDateTime(QDate(2013, 6, 6), QTime(12, 1)));
    EXPECT_EQ(DATA_DA_ISO(QStringLiteral("2019-01-15")), QDate(2019, 1, 15));
    EXPECT_EQ(DATA_DA_ISO(QStringLiteral("2013-06-06T12:00:00Z")), QDate(2013, 6, 6));
    // A date with a time part is accepted. The rejected inputs are empty, missing day, letters, a
    // five-digit year, month 13 and 30 February.
    for (const char *sbagliata : {"", "2019-01", "2019-xx-15", "70000-01-15", "2019-13-01", "2019-02-30"}) {
        SCOPED_TRACE(sbagliata);
        EXPECT_THROW(DATA_DA_ISO(QLatin1String(sbagliata)), ErroreConversione);
    }
    // A date without time, hour 25 and letters in the hour are all refused.
    for (const char *sbagliata : {"2019-01-15", "2019-01-15T25:00:00", "2019-01-15Tab:00:00"}) {
        SCOPED_TRACE(sbagliata);
        EXPECT_THROW(DATAORA_DA_ISO(QLatin1String(sbagliata)), ErroreConversione);
    }
}

TEST(RicevutePercorsi, BackupPath)
{
    // BACKUP goes before the file name, using the path's own separator.
    EXPECT_EQ(PERCORSO_IN_BACKUP(QStringLiteral("C:\\FE\\IN\\IT01234567890_00012.xml")),
              QStringLiteral("C:\\FE\\IN\\BACKUP\\IT01234567890_00012.xml"));
    EXPECT_EQ(PERCORSO_IN_BACKUP(QStringLiteral("/srv/fe/IT01234567890_00012.xml")),
              QStringLiteral("/srv/fe/BACKUP/IT01234567890_00012.xml"));
    // A file already in a BACKUP folder, in any letter case, gives an empty path.
    EXPECT_EQ(PERCORSO_IN_BACKUP(QStringLiteral("C:\\FE\\IN\\BACKUP\\IT01234567890_00012.xml")), QString());
    EXPECT_EQ(PERCORSO_IN_BACKUP(QStringLiteral("c:\\fe\\Backup\\a.xml")), QString());
}

TEST_F(Ricevute, FileInBackupGivesItsDate)
{
    scrivi(kFattura + QStringLiteral(".xml"), "<x/>");
    QFile f(backup(kFattura + QStringLiteral(".xml")));
    ASSERT_TRUE(f.open(QIODevice::ReadWrite));
    // The date reported must come from this modification time, 29 February 2024.
    f.setFileTime(QDateTime(QDate(2024, 2, 29), QTime(9, 0)), QFileDevice::FileModificationTime);
    f.close();
    QString nome;
    RECORD_DATA_GMA data;
    // The file is named as if in IN and found in IN/BACKUP.
    CERCA_FILE_IN_BACKUP(cartella.filePath(QStringLiteral("IN/")) + kFattura + QStringLiteral(".xml"), nome,
                         data);
    EXPECT_EQ(nome, kFattura + QStringLiteral(".xml"));
    EXPECT_EQ(data.GIORNO, 29);
    EXPECT_EQ(data.MESE, 2);
    EXPECT_EQ(data.ANNO, 2024);
    // already in the backup folder; a Windows path that maps to no folder
    CERCA_FILE_IN_BACKUP(backup(kFattura + QStringLiteral(".xml")), nome, data);
    EXPECT_EQ(data.GIORNO, 29);
    // No such folder exists, yet nome is still the bare file name. GIORNO drops from the 29 left
    // by the previous call to 0, so the date is reset.
    CERCA_FILE_IN_BACKUP(QStringLiteral("C:\\FE\\") + kFattura + QStringLiteral(".xml"), nome, data);
    EXPECT_EQ(nome, kFattura + QStringLiteral(".xml"));
    EXPECT_EQ(data.GIORNO, 0);
}

// Runs once per available database backend, each on its own copy of the upgraded archive.
class XmlCollegato : public ::testing::TestWithParam<db::Backend>
{
  protected:
    void SetUp() override { archivio = testdb::UpgradedArchive::copyFor(GetParam()); }
    testenv::Ambiente ambiente;
    std::unique_ptr<testdb::TestDatabase> archivio;
};

TEST_P(XmlCollegato, LatestInvoiceFileOfTheDocument)
{
    // Document 7 has three invoice files inserted as 00009, 00012 and 00010, plus a PDF. The
    // expected 00012 is neither the first nor the last row, and its extension is in capitals.
    // Document 8's 00099 must not leak in.
    for (const char *riga :
         {"(7, 'C:\\FE\\IT01234567890_00009.xml')", "(7, 'C:\\FE\\fattura.pdf')",
          "(7, 'C:\\FE\\IT01234567890_00012.XML')", "(7, 'C:\\FE\\IT01234567890_00010.xml')",
          "(8, 'C:\\FE\\IT01234567890_00099.xml')", "(9, 'C:\\FE\\nota.pdf')"})
        archivio->db().exec(
            QStringLiteral("INSERT INTO TB_DOCUMENTI_COLLEGATI (COD_DOCUMENTO, LINK_DOCUMENTO) VALUES ") +
            QLatin1String(riga));
    QString link;
    LEGGI_XML_COLLEGATO_DOCUMENTO(7, link);
    EXPECT_EQ(link, QStringLiteral("C:\\FE\\IT01234567890_00012.XML"));
    // Document 9 has only a PDF, so link is set back to empty.
    LEGGI_XML_COLLEGATO_DOCUMENTO(9, link);
    EXPECT_EQ(link, QString());
    // Code 0 is given no rows, so link must be empty.
    LEGGI_XML_COLLEGATO_DOCUMENTO(0, link);
    EXPECT_EQ(link, QString());
}

// Instances are named by backend through BackendName.
INSTANTIATE_TEST_SUITE_P(Backend, XmlCollegato, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());
