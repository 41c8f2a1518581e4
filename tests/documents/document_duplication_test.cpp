// Document duplication on a new archive: same-year and next-year copies, the lines copied,
// documents that are not copied, and the log line.

#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/records/codes.h"
#include "documents/document_duplication.h"
#include "platform/registry/registry.h"

#include "support/document_builder.h"
#include "support/service_override.h"
#include "support/test_main.h"
#include "support/text.h"
#include "support/upgraded_archive.h"

#include <QFile>
#include <gtest/gtest.h>

namespace
{

// Checks that documenti::DUPLICA_DOCUMENTO copies a stored document header and its TB_MOVIMENTO
// lines into a new document, and that it logs the source and target codes. SetUp resets the
// settings and freezes the clock at kOra. It installs a recording notifier and copies an upgraded
// archive, then points the registry and the log path into that archive's temp dir. Finally it
// seeds customer 5 and document 10 with two lines. The helpers read back lines, single header
// columns and the log file named from kOra, so the clock must stay frozen until log() runs. The
// cases are a same-year copy, a next-year copy's number and date, 29 February, and sources that
// return 0.
const QDateTime kOra(QDate(2025, 5, 2), QTime(9, 0));

class Duplicazione : public ::testing::Test
{
  protected:
    void SetUp() override
    {
        // Settings start from a fresh ZUP_Setting each test so values set by one test do not leak
        // into the next; ANNO_CORRENTE 2025 makes the 2024 documents belong to the previous year.
        IMPOSTAZIONI = ZUP_Setting();
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.ANNO_CORRENTE = 2025;
        // Freezing the clock makes the log file name computed in log() from kOra the same one the
        // duplication writes to; TearDown releases it with an empty QDateTime.
        testservizi::FERMA_OROLOGIO(kOra);
        IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
        // The archive copy must exist before the registry and log paths, which both live in its
        // tempDir().
        archivio = testdb::UpgradedArchive::copyFor();
        Registry::setCurrentUserFile(archivio->tempDir() + s("/registry.ini"));
        // The trailing slash is needed because the log file name is appended straight to this
        // path.
        IMPOSTAZIONI.SENTIERO_LOG = archivio->tempDir() + QLatin1Char('/');

        esegui(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) VALUES (5, 'C', 'Rossi Mario')"));
        // Header values chosen so the test can tell copied columns (customer, payment) from reset
        // ones (print state 1, quadrature 11) and uncopied ones (weight 7.5).
        documento(10, s("15"), QDate(2024, 3, 15));
        riga(10, 101, s("Grammatica italiana"), 2, 12.5);
        riga(10, 102, s("Atlante storico"), 1, 30.0);
    }
    void TearDown() override
    {
        testservizi::FERMA_OROLOGIO(QDateTime());
        IMPOSTA_NOTIFICA(nullptr);
    }

    void esegui(const QString &sql, const QVariantMap &valori = {}) { archivio->db().exec(sql, valori); }
    QVariant valore(const QString &sql, const QVariantMap &valori = {})
    {
        return archivio->db().scalar(sql, valori);
    }

    // Writes a type-1 header for customer 5 under the given code with no lines; lines are added
    // separately with riga.
    void documento(int codice, const QString &numero, const QDate &data)
    {
        provadoc::scriviDocumento(archivio->db(),
                                  {.tipo = 1,
                                   .anagrafica = 5,
                                   .data = data,
                                   .numero = numero,
                                   .pagamento = 3,
                                   .quadratura = 11,
                                   .statoStampa = 1,
                                   .peso = 7.5},
                                  {}, codice);
    }
    void riga(int documento, int articolo, const QString &descrizione, double qta, double prezzo)
    {
        esegui(s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, COD_ARTICOLO, DESCRIZIONE, QTA, PREZZO) "
                 "VALUES (:D, :A, :T, :Q, :P)"),
               {{s("D"), documento},
                {s("A"), articolo},
                {s("T"), descrizione},
                {s("Q"), qta},
                {s("P"), prezzo}});
    }

    // The lines of a document as "article|description|qty|price", in article order.
    QStringList righe(int documento)
    {
        // QString::number formats the floats, so quantity 2 reads "2" and price 12.5 reads "12.5"
        // in the joined string.
        db::Query q;
        q.SQL << s("SELECT COD_ARTICOLO, DESCRIZIONE, QTA, PREZZO FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = :D "
                   "ORDER BY COD_ARTICOLO");
        q.SetParam(s("D"), documento);
        q.Open();
        QStringList r;
        for (; !q.Eof(); q.Next())
            r << QStringList{q.Fields(0).AsString(), q.Fields(1).AsString(),
                             QString::number(q.Fields(2).AsFloat()), QString::number(q.Fields(3).AsFloat())}
                     .join(QLatin1Char('|'));
        return r;
    }

    QVariant colonna(int documento, const char *nome)
    {
        // nome is spliced into the SQL text, so only literal column names should be passed.
        return valore(s("SELECT %1 FROM TB_DOCUMENTI WHERE CODICE = :C").arg(QLatin1String(nome)),
                      {{s("C"), documento}});
    }

    QString log()
    {
        QFile f(NOME_FILE_LOG(s(".log"), kOra));
        // A missing log file yields an empty string, so the contains() checks then fail instead of
        // throwing.
        return f.open(QIODevice::ReadOnly) ? QString::fromUtf8(f.readAll()) : QString();
    }

    std::unique_ptr<testdb::TestDatabase> archivio;
};

TEST_F(Duplicazione, SameYearCopyHasNewCodeSameLinesAndNumberWithCode)
{
    // false asks for a same-year copy.
    const int nuovo = documenti::DUPLICA_DOCUMENTO(10, false);

    ASSERT_GT(nuovo, 10);
    EXPECT_EQ(righe(nuovo), righe(10));
    EXPECT_EQ(righe(nuovo).size(), 2);
    // The same-year copy keeps the number and appends " :" and its own code, e.g. code 11 gives
    // "15 :11".
    EXPECT_EQ(colonna(nuovo, "MOVIM_NUM").toString(), s("15 :") + QString::number(nuovo));
    EXPECT_EQ(colonna(nuovo, "MOVIM_DATA").toDateTime().date(), QDate(2024, 3, 15));
    EXPECT_EQ(colonna(nuovo, "COD_ANAG").toInt(), 5);
    EXPECT_EQ(colonna(nuovo, "COD_PAGAMENTO").toInt(), 3);
    // Print state and quadrature come back as 0 while customer and payment are carried over.
    EXPECT_EQ(colonna(nuovo, "STATO_STAMPA").toInt(), 0);
    EXPECT_EQ(colonna(nuovo, "QUADRATURA").toInt(), 0);
    // Columns outside the copied set keep their defaults.
    EXPECT_EQ(colonna(nuovo, "PESO").toDouble(), 0.0);
    // The source is untouched.
    EXPECT_EQ(colonna(10, "MOVIM_NUM").toString(), s("15"));
    EXPECT_EQ(righe(10).size(), 2);
    // The log text has no space after "al cod.", so the code is appended directly.
    EXPECT_TRUE(log().contains(s("Duplicazione documento dal cod. 10 al cod.") + QString::number(nuovo)));
}

TEST_F(Duplicazione, NextYearCopyTakesTheNextNumberOfTheTypeAndTheDateOneYearLater)
{
    // Document 20 is the latest type-1 document of 2025, numbered 7, so the next-year copy of
    // document 10 is expected to take 8.
    documento(20, s("7"), QDate(2025, 1, 10));
    riga(20, 101, s("Grammatica italiana"), 1, 12.5);

    const int nuovo = documenti::DUPLICA_DOCUMENTO(10, true);

    ASSERT_GT(nuovo, 0);
    // The date moves one year: 15 March 2024 becomes 15 March 2025.
    EXPECT_EQ(colonna(nuovo, "MOVIM_DATA").toDateTime().date(), QDate(2025, 3, 15));
    EXPECT_EQ(colonna(nuovo, "MOVIM_NUM").toString(), s("8"));
    EXPECT_EQ(righe(nuovo), righe(10));
}

TEST_F(Duplicazione, NextYearCopyOfTheTwentyNinthOfFebruaryFallsOnTheTwentyEighth)
{
    documento(30, s("3"), QDate(2024, 2, 29));
    riga(30, 101, s("Grammatica italiana"), 1, 12.5);

    const int nuovo = documenti::DUPLICA_DOCUMENTO(30, true);

    // 2025 has no 29 February, so the copy lands on the 28th.
    EXPECT_EQ(colonna(nuovo, "MOVIM_DATA").toDateTime().date(), QDate(2025, 2, 28));
}

TEST_F(Duplicazione, DocumentWithoutLinesOrMissingIsNotCopiedButLogged)
{
    documento(40, s("9"), QDate(2024, 4, 1));
    // Counted first so the test can show that neither call adds a header.
    const int documenti = valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI")).toInt();

    // Document 40 has a header but no lines and 999 does not exist; both return 0, and each is
    // still logged with target code 0.
    EXPECT_EQ(documenti::DUPLICA_DOCUMENTO(40, false), 0);
    EXPECT_EQ(documenti::DUPLICA_DOCUMENTO(999, true), 0);

    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_DOCUMENTI")).toInt(), documenti);
    EXPECT_TRUE(log().contains(s("Duplicazione documento dal cod. 40 al cod.0")));
    EXPECT_TRUE(log().contains(s("Duplicazione documento dal cod. 999 al cod.0")));
}

} // namespace
