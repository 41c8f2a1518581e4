// Information panels, desktop shortcuts and the small interface helpers, on a new archive.

#include "core/base/conversions.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/desktop_shortcuts.h"
#include "core/services/calendar.h"
#include "core/services/jpeg_size.h"
#include "core/services/random_number.h"
#include "core/services/sound_cues.h"
#include "core/shell/info_panels.h"
#include "platform/registry/registry.h"

#include "support/test_main_forms.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include <QFile>
#include <QImage>
#include <QLabel>
#include <QTemporaryDir>
#include <QWidget>
#include <gtest/gtest.h>

namespace
{

// Tests run on the archive copy made in SetUp. Before each test, SetUp resets the global settings,
// installs a recording notifier, and points the registry file and the log path into the copy's
// temporary directory. The panel tests insert account or article rows and build the panel into a
// bare QWidget. They then compare its direct child labels, keyed by object name, with the expected
// geometry and text. The shortcut tests toggle desktop buttons in TB_DESKTOP and count them. The
// tests outside the fixture call the conversion, calendar, random, JPEG and sound helpers on their
// own.
class Archivio : public ::testing::Test
{
  protected:
    // Settings are reset first, so values left by an earlier test in the same process cannot leak
    // in. ZUPCOD and the current user are set before the copy is taken. The registry file and the
    // log path come after it because both live in the copy's temporary directory.
    void SetUp() override
    {
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
        IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
        archivio = testdb::UpgradedArchive::copyFor();
        Registry::setCurrentUserFile(archivio->tempDir() + s("/registry.ini"));
        // The log path ends with '/', so it names the temporary directory itself.
        IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');
    }
    // The notifier is cleared so the RecordingNotifier owned by the global slot does not outlive
    // the test.
    void TearDown() override { IMPOSTA_NOTIFICA(nullptr); }

    // Values bind to the named placeholders in sql, as in ":C" in the loop below.
    void esegui(const QString &sql, const QVariantMap &valori = {}) { archivio->db().exec(sql, valori); }
    int conta(const QString &sql) { return archivio->db().scalar(sql).toInt(); }

    // name -> (geometry, text) of the panel's labels.
    static QMap<QString, QPair<QRect, QString>> etichette(const QWidget &pannello)
    {
        QMap<QString, QPair<QRect, QString>> r;
        // Only direct children count, so labels inside nested widgets are ignored. Two labels with
        // the same object name collapse into one entry, because QMap::insert replaces.
        for (const QLabel *l : pannello.findChildren<QLabel *>(Qt::FindDirectChildrenOnly))
            r.insert(l->objectName(), {l->geometry(), l->text()});
        return r;
    }

    std::unique_ptr<testdb::TestDatabase> archivio;
};

using Pannelli = Archivio;

// With neither PIVA nor CF set, row 004 is left out entirely.
TEST_F(Pannelli, AccountWithoutVatNumberOrFiscalCodeHasFiveRows)
{
    esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, TEL, CELLULARE, E_MAIL) "
             "VALUES (42, 'C', 'Rossi Mario', '0444 1234', '333 9876', 'rossi@example.it')"));
    QWidget pannello;
    SCH_ANAGRAFICA anagrafica;

    CREA_PANNELLO_ANAGRAFICA(42, &pannello, anagrafica);

    const auto l = etichette(pannello);
    // Ten labels are five rows of caption plus value.
    EXPECT_EQ(l.size(), 10);
    EXPECT_FALSE(l.contains(s("ETICHETTA004_ANAG_00042")));
    EXPECT_EQ(l.value(s("ETICHETTA005_ANAG_00042")), qMakePair(QRect(2, 50, 99, 15), s("Tel./Cell. :")));
    // TEL and CELLULARE are joined with one space in a single value label.
    EXPECT_EQ(l.value(s("VALORE005_ANAG_00042")),
              qMakePair(QRect(102, 50, 300, 15), s("0444 1234 333 9876")));
    // Rows are 16 pixels apart (row 005 at 50, row 006 at 66). The panel ends 18 below the last
    // row's top: 66 + 18 = 84.
    EXPECT_EQ(l.value(s("VALORE006_ANAG_00042")).first.top(), 66);
    // Row 003's caption is twelve spaces, not an empty string.
    EXPECT_EQ(l.value(s("ETICHETTA003_ANAG_00042")).second, QString(12, QLatin1Char(' ')));
    EXPECT_EQ(pannello.height(), 84);
    EXPECT_FALSE(pannello.isHidden());
    // The builder also fills the passed record with the account's code.
    EXPECT_EQ(anagrafica.CODICE, 42);
}

TEST_F(Pannelli, VatNumberAndFiscalCodeRowTakesTheCaptionOfWhatIsSet)
{
    struct Caso {
        const char *piva;
        const char *cf;
        const char *caption;
        const char *valore;
    } casi[] = {
        {"01234567890", "", "P.IVA      :", "01234567890"},
        {"", "RSSMRA80A01H501U", "Cod.Fisc.  :", "RSSMRA80A01H501U"},
        {"01234567890", "RSSMRA80A01H501U", "P.IVA/Cod.Fisc. :", "01234567890 / RSSMRA80A01H501U"},
    };
    // Each case gets a new account code, 51 to 53, so the inserts never collide.
    int codice = 50;
    for (const Caso &c : casi) {
        ++codice;
        esegui(
            s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, PIVA, CF) VALUES (:C, 'C', 'X', :P, :F)"),
            {{s("C"), codice}, {s("P"), s(c.piva)}, {s("F"), s(c.cf)}});
        QWidget pannello;
        SCH_ANAGRAFICA anagrafica;
        CREA_PANNELLO_ANAGRAFICA(codice, &pannello, anagrafica);
        const auto l = etichette(pannello);
        // The codes have two digits, so "_ANAG_000" + "51" gives the five-digit "_ANAG_00051" used
        // in the label names.
        const QString nome = s("_ANAG_000") + QString::number(codice);
        // The caption depends on which of the two values is set. When both are set they are shown
        // joined by " / ".
        EXPECT_EQ(l.value(s("ETICHETTA004") + nome).second, s(c.caption)) << c.caption;
        EXPECT_EQ(l.value(s("VALORE004") + nome).second, s(c.valore));
        // With row 004 present, row 006 moves one step down, from 66 to 82, and the height
        // follows: 82 + 18 = 100.
        EXPECT_EQ(l.value(s("VALORE006") + nome).first.top(), 82);
        EXPECT_EQ(pannello.height(), 100);
    }
}

TEST_F(Pannelli, ArticlePanelShowsCodesAndLookupsAndRemovingLabelsByText)
{
    esegui(s("INSERT INTO TB_MARCA (CODICE, DESCRIZIONE) VALUES (3, 'Zanichelli')"));
    esegui(s("INSERT INTO TB_CATEGORIA (CODICE, DESCRIZIONE) VALUES (1, 'Libri')"));
    esegui(s("INSERT INTO TB_ARTICOLO (CODICE, COD_INTERNO, DESCRIZIONE, MARCA, CATEGORIA, SUBCATEGORIA) "
             "VALUES (7, 'L0007', 'Matematica blu', 3, 1, 0)"));
    QWidget pannello;
    // The panel is hidden before building, and the check at the end shows the article builder does
    // not show it.
    pannello.hide();
    SCH_ARTICOLO articolo;

    CREA_PANNELLO_ARTICOLO(7, &pannello, articolo);

    const auto l = etichette(pannello);
    EXPECT_EQ(l.value(s("VALORE_ARTICOLO_001_00007")).second, s("L0007"));
    // The value labels show the looked-up description ("Libri"), not the stored code 1.
    EXPECT_EQ(l.value(s("VALORE_ARTICOLO_003_00007")).second, s("Libri"));
    // Row 006 sits at 66, on the same grid as the account panel.
    EXPECT_EQ(l.value(s("ETICHETTA_ARTICOLO_006_00007")), qMakePair(QRect(2, 66, 99, 15), s("Marca  :")));
    EXPECT_EQ(l.value(s("VALORE_ARTICOLO_006_00007")).second, s("Zanichelli"));
    EXPECT_EQ(pannello.height(), 84);
    EXPECT_TRUE(pannello.isHidden());

    // A label whose name lacks the given text must survive the removal.
    auto *altra = new QLabel(&pannello);
    altra->setObjectName(s("TITOLO"));
    // Every label whose name holds "_ARTICOLO_00" is removed, captions and values alike.
    ELIMINA_ETICHETTE_PANNELLO(s("_ARTICOLO_00"), &pannello);
    EXPECT_EQ(etichette(pannello).keys(), QStringList{s("TITOLO")});
}

// Needs no archive, so this test runs outside the fixture.
TEST(Etichette, EmptyCaptionGivesOneValueLabelAtTheLeftPosition)
{
    QWidget pannello;
    PARAMETRI_GRAFICI layout;
    layout.allineamento = Qt::AlignRight;
    layout.larghezza = 120;

    // With an empty caption, the value label takes the x passed in (10) instead of leaving room
    // for a caption. Its name is "VALORE" + "X" + "_" + "TOT".
    CREA_ETICHETTA_VALORE(10, 20, layout, QString(), s("12,50"), s("X"), s("TOT"), &pannello);

    const QList<QLabel *> l = pannello.findChildren<QLabel *>();
    ASSERT_EQ(l.size(), 1);
    EXPECT_EQ(l.first()->objectName(), s("VALOREX_TOT"));
    // The width comes from layout.larghezza (120), and the height is the fixed 15 used for every
    // row.
    EXPECT_EQ(l.first()->geometry(), QRect(10, 20, 120, 15));
    EXPECT_TRUE(l.first()->alignment() & Qt::AlignRight);
    EXPECT_TRUE(l.first()->font().bold());
    EXPECT_EQ(l.first()->palette().color(QPalette::WindowText), QColor(Qt::white));
}

using Scorciatoie = Archivio;

// Builds a shortcut to an account as two rows for the same form: the account code with its icon,
// and COD_TIPO 'C' with no icon. Calls below pass an empty icon when counting, so the count
// matches without the icon.
ELENCO_DESKTOP scorciatoiaConto(const QString &conto, const QString &icona)
{
    return {{s("FRM_ALTRIDOC"), s("COD_ANAGRAFICA"), conto, icona},
            {s("FRM_ALTRIDOC"), s("COD_TIPO"), s("C"), QString()}};
}

TEST_F(Scorciatoie, ToggleAddsBothRowsUnderOneCodeAndTogglingAgainRestoresTheTable)
{
    // Another account's shortcut stays put.
    ALTERNA_BOTTONE_DESKTOP(scorciatoiaConto(s("9"), s("ICONE_GRANDI.2")));
    // The baseline already holds account 9's two rows, so the counts below are relative to it.
    const int prima = conta(s("SELECT COUNT(*) FROM TB_DESKTOP"));
    EXPECT_EQ(CONTA_BOTTONE_DESKTOP(scorciatoiaConto(s("12"), QString())), 0);

    ALTERNA_BOTTONE_DESKTOP(scorciatoiaConto(s("12"), s("ICONE_GRANDI.2")));
    EXPECT_EQ(CONTA_BOTTONE_DESKTOP(scorciatoiaConto(s("12"), QString())), 1);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DESKTOP")), prima + 2);
    // Two distinct BOTTONE_CODICE values, one for account 9 and one for account 12: both rows of a
    // toggle share one code.
    EXPECT_EQ(conta(s("SELECT COUNT(DISTINCT BOTTONE_CODICE) FROM TB_DESKTOP")), 2);

    // A second toggle with the same rows removes them, and leaves account 9's shortcut.
    ALTERNA_BOTTONE_DESKTOP(scorciatoiaConto(s("12"), s("ICONE_GRANDI.2")));
    EXPECT_EQ(CONTA_BOTTONE_DESKTOP(scorciatoiaConto(s("12"), QString())), 0);
    EXPECT_EQ(conta(s("SELECT COUNT(*) FROM TB_DESKTOP")), prima);
    EXPECT_EQ(CONTA_BOTTONE_DESKTOP(scorciatoiaConto(s("9"), QString())), 1);
}

TEST_F(Scorciatoie, ValuesWithQuotesAreStoredAsTheyAre)
{
    // The quotes are part of the value: only the exact text matches, not the shorter "x".
    const ELENCO_DESKTOP tipo{{s("FRM_ANAGRAFICA"), s("COD_TIPO"), s("x' OR ''='"), QString()}};
    ALTERNA_BOTTONE_DESKTOP(tipo);
    EXPECT_EQ(CONTA_BOTTONE_DESKTOP(tipo), 1);
    EXPECT_EQ(CONTA_BOTTONE_DESKTOP({{s("FRM_ANAGRAFICA"), s("COD_TIPO"), s("x"), QString()}}), 0);
    // Rows of other forms never match.
    EXPECT_EQ(CONTA_BOTTONE_DESKTOP({{s("FRM_PAGAMENTI"), s("COD_TIPO"), s("x' OR ''='"), QString()}}), 0);
}

TEST(Aiuti, CodeFromComponentName)
{
    // A number after one underscore, or a bare number, gives the code.
    EXPECT_EQ(ESTRAI_CODICE_DA_NOME(s("BOTTONE_123")), 123);
    EXPECT_EQ(ESTRAI_CODICE_DA_NOME(s("45")), 45);
    // Each of these throws ErroreConversione: a name with a second underscore, a name with no
    // number, and a name with nothing after the underscore.
    for (const char *nome : {"BOTTONE_ANAG_123", "BOTTONE", "BOTTONE_"})
        EXPECT_THROW(ESTRAI_CODICE_DA_NOME(s(nome)), ErroreConversione) << nome;
}

TEST(Aiuti, MonthNamesAndDays)
{
    struct Caso {
        int mese, anno;
        const char *nome;
        int giorni;
    } casi[] = {{1, 2023, "Gennaio", 31},  {2, 2000, "Febbraio", 29}, {2, 1900, "Febbraio", 29},
                {2, 2023, "Febbraio", 28}, {4, 2023, "Aprile", 30},   {12, 2023, "Dicembre", 31},
                {13, 2023, "", 7},         {0, 2023, "", 7}};
    for (const Caso &c : casi) {
        quint16 giorni = 7;
        EXPECT_EQ(DESCRIVI_MESE(c.mese, c.anno, giorni), s(c.nome)) << c.mese << "/" << c.anno;
        EXPECT_EQ(giorni, c.giorni) << c.mese << "/" << c.anno;
    }
}

TEST(Aiuti, RandomNumberStaysWithinZeroAndN)
{
    bool estremi[2] = {false, false};
    // Both limits are inclusive, and both 0 and 3 must turn up at least once in 500 draws.
    for (int i = 0; i < 500; ++i) {
        const int n = GENERA_NUMERO_CASUALE(3);
        ASSERT_GE(n, 0);
        ASSERT_LE(n, 3);
        estremi[0] |= n == 0;
        estremi[1] |= n == 3;
    }
    EXPECT_TRUE(estremi[0] && estremi[1]);
}

TEST(Aiuti, JpegSizeAndSoundCue)
{
    QTemporaryDir cartella;
    const QString jpeg = cartella.filePath(s("foto.jpg"));
    // The pixels are never filled; only the 64x48 size is read back.
    ASSERT_TRUE(QImage(64, 48, QImage::Format_RGB32).save(jpeg, "JPG"));
    const QString testo = cartella.filePath(s("foto2.jpg"));
    QFile f(testo);
    ASSERT_TRUE(f.open(QIODevice::WriteOnly));
    f.write("non sono una foto");
    f.close();

    int altezza = -1, larghezza = -1;
    // The height comes back in the first out-parameter and the width in the second.
    LEGGI_DIMENSIONI_JPEG(jpeg, altezza, larghezza);
    EXPECT_EQ(altezza, 48);
    EXPECT_EQ(larghezza, 64);
    // Text that is not a JPEG throws std::runtime_error, and the height is set to 0 before the
    // throw.
    EXPECT_THROW(LEGGI_DIMENSIONI_JPEG(testo, altezza, larghezza), std::runtime_error);
    EXPECT_EQ(altezza, 0);

    QFile suono(cartella.filePath(s("Suono_002.wav")));
    ASSERT_TRUE(suono.open(QIODevice::WriteOnly));
    suono.close();
    IMPOSTAZIONI.File_WAV_Intro = cartella.filePath(s("intro.wav"));
    // Cue 2 is looked up as "Suono_002.wav" in the folder of File_WAV_Intro, and its full path is
    // returned.
    EXPECT_EQ(EMETTI_SUONO(2), suono.fileName());
    // A cue with no file gives an empty string.
    EXPECT_TRUE(EMETTI_SUONO(5).isEmpty());
}

} // namespace
