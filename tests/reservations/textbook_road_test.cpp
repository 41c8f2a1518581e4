// The textbook road end to end, with two workstations: the counter books a class list's titles
// for two pupils, the automatic order asks the supplier for them, the receipt desk (this program
// run again with --helper) scans the parcel while the counter keeps opening cards, and the counter
// hands the copies over, writing "SCONTRINO.txt". Every copy is accounted for, none twice.

#include "archive_fixture.h"
#include "reservations/auto_order.h"
#include "reservations/engine.h"
#include "reservations/goods_receipt.h"
#include "reservations/receipt_file.h"
#include "reservations/reservation_card.h"
#include "support/service_override.h"
#include "support/test_main.h"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QProcess>
#include <QThread>
#include <cstdio>

namespace
{

using fixture::s;

constexpr int kFornitore = 900;
const QDate kOggi(2024, 9, 20);

QString ean(int libro)
{
    return s("978000000%1").arg(libro, 4, 10, QLatin1Char('0'));
}

db::ConnectionParams parametri(db::Backend backend, const QString &luogo)
{
    return testdb::connectionParams(backend, luogo, 30);
}

// The receipt desk. Arguments: --helper, backend, location, folder. Scans two copies of title 7
// and one of title 8, saves the receipt closing the order, prints "OK <receipts>".
int ricevimento(const QStringList &args)
{
    const auto backend = db::Backend(args.value(2).toInt());
    const QString cartella = args.value(4);
    try {
        db::Database &d =
            db::Database::open(QStringLiteral("ARCHIVIO_DATI"), parametri(backend, args.value(3)));
        Registry::setCurrentUserFile(cartella + s("/registry_ricevimento.ini"));
        IMPOSTAZIONI.ZUPCOD = 1000;
        IMPOSTAZIONI.UTENTE_CORRENTE = s("admin");
        IMPOSTAZIONI.CODICEDITTA = 1;
        IMPOSTAZIONI.SENTIERO_LOG = cartella + QLatin1Char('/');
        IMPOSTAZIONI.TIPO_DATABASE = fixture::tipoDatabase(backend);
        IMPOSTA_NOTIFICA(std::make_unique<RecordingNotifier>());
        testservizi::FERMA_OROLOGIO(kOggi);
        EvasioneOrdini evasione(d);
        for (const auto &[libro, copie] : {std::pair{7, 1.0}, std::pair{8, 1.0}, std::pair{7, 1.0}})
            if (evasione.scansione(ean(libro), copie) != EvasioneOrdini::Esito::Elaborata) {
                std::printf("NON IN ORDINE %d\n", libro);
                return 1;
            }
        std::printf("OK %d\n", evasione.salvaCarico(true));
    } catch (const db::DbError &e) {
        std::printf("ERRORE %s\n", e.message().toUtf8().constData());
        return 1;
    }
    return 0;
}

class StradaDelLibro : public fixture::ArchivioTest
{
  protected:
    void SetUp() override
    {
        ArchivioTest::SetUp();
        for (const char *t :
             {"SCUO_SCUOLA", "SCUO_SPECIALIZZA", "SCUO_ACCONTI", "TB_USATO", "TB_DITTA", "SCUO_ASSOCIA"})
            esegui(s("DELETE FROM ") + QLatin1String(t));
        testservizi::FERMA_OROLOGIO(kOggi);
        IMPOSTAZIONI.DIR_TRASFERIMENTO = m_dir;
        FORMATO_IMPORTI = s("#,##0.00");
        QFile::remove(FILE_SCONTRINO());
        esegui(s("INSERT INTO SCUO_SCUOLA (CODICE, NOMINATIVO, COMUNE, PROVINCIA, TIPO) VALUES (1, 'Volta', "
                 "'Milano', 'MI', 'Liceo')"));
        esegui(s(
            "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) VALUES (10, 1, 1, 'A', 1)"));
        anagrafica(kFornitore, "F");
        esegui(s("INSERT INTO SCUO_ASSOCIA (COD_MARCA, COD_FORNITORE, COD_DITTA) VALUES (5, ?, 1)"),
               {kFornitore});
        alunno(1, s("001"));
        alunno(2, s("002"));
        // The class list: titles 7 and 8, both adopted.
        for (int l : {7, 8}) {
            libro(l);
            esegui(s("UPDATE TB_ARTICOLO SET PREZZO = ?, CODBAR_UNITARIO = ?, MARCA = 5 WHERE CODICE = ?"),
                   {10.0 + l, ean(l), l});
            esegui(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) VALUES (?, 10, ?, 0, 0)"),
                   {100 + l, l});
        }
    }
    void TearDown() override
    {
        testservizi::FERMA_OROLOGIO(QDate());
        FORMATO_IMPORTI.clear();
        ArchivioTest::TearDown();
    }
    SchedaPrenotazione apri(int alunno, bool nuova)
    {
        SchedaPrenotazione sc;
        sc.ALUNNO = alunno;
        sc.CLASSE = 10;
        sc.NUOVA = nuova;
        sc.APRI(d(), false);
        return sc;
    }
    QString scontrino()
    {
        QFile f(FILE_SCONTRINO());
        return f.open(QIODevice::ReadOnly) ? QString::fromLatin1(f.readAll()) : QString();
    }
    double somma(const QString &sql) { return valore(sql).toDouble(); }
};

TEST_P(StradaDelLibro, DallaListaAlloScontrinoOgniCopiaUnaVolta)
{
    // The counter books the list for both pupils.
    for (int alunno : {1, 2}) {
        SchedaPrenotazione sc = apri(alunno, true);
        sc.prenotaAdottati();
        sc.SALVA(d());
    }
    EXPECT_EQ(stati(7), s("1=0 2=0"));
    EXPECT_EQ(stati(8), s("1=0 2=0"));

    // The automatic order: one order to the supplier for exactly what is missing.
    PREPARA_GENERAZIONE_ORDINI(d(), 0);
    QVector<RIGA_ORDINE_AUTOMATICO> righe = GENERA_ORDINI_AUTOMATICI(d(), 0, true);
    ASSERT_EQ(righe.size(), 2);
    const QVector<ORDINE_AUTOMATICO> ordini = SALVA_ORDINI_AUTOMATICI(d(), righe);
    ASSERT_EQ(ordini.size(), 1);
    EXPECT_DOUBLE_EQ(somma(s("SELECT SUM(QTA) FROM TB_MOVIMENTO WHERE TIPO = 'O'")), 4);
    EXPECT_EQ(stati(7), s("1=1 2=1"));

    // The receipt desk scans the parcel (two of 7, one of 8) while the counter opens cards.
    const auto desk = testmain::startHelper(
        {s("--helper"), QString::number(int(GetParam())), m_archivio->location(), m_dir});
    ASSERT_TRUE(desk->waitForStarted());
    QElapsedTimer attesa;
    attesa.start();
    while (desk->state() != QProcess::NotRunning && attesa.elapsed() < 120000) {
        apri(2, false);
        desk->waitForFinished(20);
    }
    ASSERT_EQ(desk->state(), QProcess::NotRunning);
    const QString uscita = QString::fromUtf8(desk->readAllStandardOutput());
    ASSERT_EQ(desk->exitCode(), 0) << uscita.toStdString();
    EXPECT_EQ(uscita.trimmed(), s("OK 1"));

    // The counter hands over what arrived, first pupil first.
    QStringList scontrini;
    for (int alunno : {1, 2}) {
        QFile::remove(FILE_SCONTRINO());
        SchedaPrenotazione sc = apri(alunno, false);
        sc.consegnaTutti();
        sc.SALVA(d());
        scontrini << scontrino();
    }
    EXPECT_TRUE(scontrini[0].contains(s("Libro 7")) && scontrini[0].contains(s("Libro 8")))
        << scontrini[0].toStdString();
    EXPECT_TRUE(scontrini[1].contains(s("Libro 7"))) << scontrini[1].toStdString();
    EXPECT_FALSE(scontrini[1].contains(s("Libro 8"))) << scontrini[1].toStdString();

    // Every copy accounted for: three loaded, three handed over, none left in stock, none twice.
    EXPECT_DOUBLE_EQ(somma(s("SELECT SUM(QTA) FROM TB_MOVIMENTO WHERE TIPO = 'C'")), 3);
    EXPECT_DOUBLE_EQ(somma(s("SELECT SUM(QTA_RIT) FROM TB_PRENOTAZIONI WHERE STATO = 3")), 3);
    EXPECT_DOUBLE_EQ(somma(s("SELECT SUM(QTA) FROM TB_ARTICOLO WHERE CODICE IN (7, 8)")), 0);
    EXPECT_EQ(stati(7), s("1=3 2=3"));
    EXPECT_EQ(campo(1, 8, "STATO").toInt(), 3);
    EXPECT_LT(campo(2, 8, "STATO").toInt(), 2);
    EXPECT_EQ(valore(s("SELECT COUNT(*) FROM TB_PRENOTAZIONI")).toInt(), 4);
}

INSTANTIATE_TEST_SUITE_P(Backend, StradaDelLibro, ::testing::ValuesIn(testdb::availableBackends()),
                         testdb::BackendName());

} // namespace

const testmain::HelperProcess kRicevimento("--helper", ricevimento);
