// The document exchange on an upgraded SQLite file and, when the ZUP_TEST_MYSQL_* variables are
// set, on the test MariaDB server: 1,000 delivery notes of 10 lines each exported to files
// ("Esporta Tutto") and imported into the emptied archive ("Importa Tutto"), time per document,
// against the floor of the same header and line rows inserted with prepared statements in one
// transaction per document. Times and ratios are printed.

#include "documents/exchange.h"
#include "support/bench_archive.h"

#include <QDir>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>
#include <map>

namespace
{

using namespace banco;

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

struct Esito {
    int documenti = 0;
    double esporta = 0, importa = 0, floor = 0; // ms per document
};
std::map<QString, Esito> esiti;

int quantiDocumenti()
{
    const int n = qEnvironmentVariableIntValue("ZUP_BENCH_DOCUMENTI");
    return n > 0 ? n : 1000;
}

void svuota(db::Database &d)
{
    d.sql().transaction();
    for (const char *sql : {"DELETE FROM TB_DOCUMENTI", "DELETE FROM TB_MOVIMENTO"})
        QSqlQuery(d.sql()).exec(s(sql));
    d.sql().commit();
}

void esegui(Archivio &a)
{
    a.database = apriArchivio(a.backend, a.dir, s("scambio.db"), s("zx_"));
    db::Database &d = archivio();
    const int n = quantiDocumenti();
    const int righe = 10;
    Esito &e = esiti[a.nome];
    e.documenti = n;
    QTemporaryDir cartella;
    {
        d.sql().transaction();
        for (const char *sql :
             {"DELETE FROM TB_TIPIDOC", "DELETE FROM TB_MONETE", "DELETE FROM TB_ANAGRAFICA"})
            QSqlQuery(d.sql()).exec(s(sql));
        Inserimento(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE) VALUES (3, 'D.d.t.')"))({});
        Inserimento(s("INSERT INTO TB_MONETE (CODICE, DESCRIZIONE) VALUES (1, 'Euro')"))({});
        Inserimento(s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, PIVA) VALUES (1, 'C', 'Cliente', "
                      "'01234567890')"))({});
        d.sql().commit();
    }
    const QString sqlDoc =
        s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA, "
          "QUADRATURA, ESPORTA) VALUES (?, 3, 1, 1, ?, ?, 0, 0)");
    const QString sqlRiga =
        s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, ORDINE_2, COD_ARTICOLO, DESCRIZIONE, PREZZO, "
          "QTA, CODICE_IVA, IVA, TIPO, SC1, COD_MONETA) VALUES (?, ?, 99999, ?, ?, ?, 4, 4, 'S', "
          "0, 1)");
    // The floor: each document's rows with prepared statements, a transaction each.
    QElapsedTimer t;
    {
        Inserimento doc(sqlDoc), riga(sqlRiga);
        t.start();
        for (int f = 1; f <= n; ++f) {
            d.sql().transaction();
            doc({f, QString::number(f), QDateTime(QDate(2025, 1 + f % 12, 1 + f % 28), QTime(0, 0))});
            for (int r = 1; r <= righe; ++r)
                riga({f, r, s("Riga con l'accento è"), 1.0 + (f * 7 + r * 13) % 9000 / 100.0, 0.5 + r});
            d.sql().commit();
        }
        e.floor = t.nsecsElapsed() / 1e6 / n;
    }

    scambio::EsportazioneDocumenti x;
    x.DIR_TRASFERIMENTO = cartella.path();
    x.TIPO_DOCUMENTO_ESPORTAZIONE = 3;
    t.restart();
    if (x.ESPORTA_TUTTO() != n)
        qFatal("export incomplete");
    e.esporta = t.nsecsElapsed() / 1e6 / n;

    svuota(d);
    t.restart();
    const auto esito = x.IMPORTA_TUTTO();
    e.importa = t.nsecsElapsed() / 1e6 / n;
    if (esito.importati != n)
        qFatal("import incomplete: %s", qPrintable(esito.errori.value(0)));
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    perOgniBackend(esegui);
    std::printf("\n%-8s %9s %14s %14s %14s %13s %13s\n", "backend", "documents", "export ms/doc",
                "import ms/doc", "floor ms/doc", "export/floor", "import/floor");
    for (auto &[nome, e] : esiti)
        std::printf("%-8s %9d %14.3f %14.3f %14.3f %12.1fx %12.1fx\n", qPrintable(nome), e.documenti,
                    e.esporta, e.importa, e.floor, e.floor > 0 ? e.esporta / e.floor : 0,
                    e.floor > 0 ? e.importa / e.floor : 0);
    return 0;
}
