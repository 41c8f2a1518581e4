// Saving a new 50-line customer invoice on a paid term with the editor, on an upgraded SQLite
// file and, when the ZUP_TEST_MYSQL_* variables are set, on the test MariaDB server: header and
// lines in their transaction, then what the accounts do after it (the posting, once, from the
// value the save stored, with the card and its due dates); the cash-book window closed without
// saving, no print-out. Beside it the floor: the same header and 50 lines written by plain
// prepared inserts in one transaction. p50 and p95 of each are printed, with the statements one
// save runs and how many of them read the document's header or lines.

#include "accounts/cash_book.h"
#include "accounts/editor_services.h"
#include "documents/editor/document_editor.h"
#include "documents/editor/save_cascade.h"
#include "support/bench_archive.h"
#include "support/bench_documents.h"

#include <QElapsedTimer>
#include <QGuiApplication>
#include <cstdio>
#include <map>

namespace
{

using namespace banco;
using namespace documenti;

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

// One way of posting after the save.
struct Salvataggi {
    Misura tempo;
    int istruzioni = 0; // statements of the last save and its posting
    int letture = 0;    // of which reads of the invoice's header or lines
};
struct Esito {
    Salvataggi salvataggi;
    Misura inserimenti;
};

// Counts the statements run while `attivo`.
struct Conteggio {
    bool attivo = false;
    int istruzioni = 0;
    int letture = 0;
};
Conteggio conteggio;
std::map<QString, Esito> esiti;
constexpr int kArticoli = 5000;
constexpr int kRighe = 50;
constexpr int kGiri = 40;

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void esegui(Archivio &a)
{
    a.database = apriArchivio(a.backend, a.dir, s("cascata.db"), s("zc_"));
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    IMPOSTAZIONI.ANNO_CORRENTE = QDate::currentDate().year();
    IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
    db::Database &d = archivio();
    {
        d.sql().transaction();
        for (const char *sql :
             {"DELETE FROM TB_IVA", "DELETE FROM TB_ANAGRAFICA", "DELETE FROM TB_ARTICOLO",
              "DELETE FROM TB_PAGAMENTI", "DELETE FROM TB_PAGAGIORNI", "DELETE FROM TB_TIPIDOC"})
            QSqlQuery(d.sql()).exec(s(sql));
        Inserimento(
            s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (4, 'Iva 4%', 4, 1)"))({});
        Inserimento(
            s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (1, 'Iva 22%', 22, 1)"))({});
        Inserimento(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, FLAG_CONTABILIZZATO, DETRAZIONE) "
                      "VALUES (1, 'Fattura', 1, 0)"))({});
        Inserimento(s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA, GG_SUCC, RIBA, FLAG_SP, "
                      "SP_INCASSO, PRIMA_RATA_IVA, FLAG_FCI, PAGATO) VALUES (3, 'Rimessa', 'DF', 0, 0, 0, 0, "
                      "0, 0, 1)"))({});
        Inserimento giorni(s("INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (3, ?)"));
        giorni({30});
        giorni({60});
        Inserimento(
            s("INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC, CONDIZ_PAGA, FLAG_ARROTONDAMENTO) "
              "VALUES (1, 'C', 'LIBRERIA', 3, 0)"))({});
        banco::inserisciArticoliDiProva(kArticoli);
        d.sql().commit();
    }
    INSTALLA_SERVIZI_CASCATA();
    // no window: the cash-book entry of the paid invoice is not saved
    SERVIZI().confermaPrimaNota =
        contabilita::ConfermaPrimaNota([](const contabilita::RichiestaPrimaNota &) { return 0; });
    Esito &e = esiti[a.nome];

    db::Database::setStatementHook([](db::Database &, const QString &sql) {
        if (!conteggio.attivo)
            return;
        ++conteggio.istruzioni;
        const QString t = sql.simplified().toUpper();
        if (t.startsWith(QLatin1String("SELECT")) &&
            (t.contains(QLatin1String("FROM TB_DOCUMENTI WHERE CODICE")) ||
             t.contains(QLatin1String("FROM TB_MOVIMENTO WHERE COD_DOCUMENTO"))))
            ++conteggio.letture;
    });
    const auto salva = [&](Salvataggi &m, int giro0) {
        std::vector<double> salvataggi;
        for (int k = giro0; k < giro0 + kGiri; ++k) {
            EditorDocumento ed(d, 1);
            ed.impostaTipo(1);
            ed.APRI_DOCUMENTO(0);
            ed.modificaTestata([&](auto &t) { t.COD_PAGAMENTO = 3; });
            ed.impostaRighe(banco::righeFatturaDiProva(k, kRighe, kArticoli));
            QElapsedTimer t;
            conteggio = Conteggio{true};
            t.start();
            const EsitoSalvataggio esito = ed.salva(true);
            const EsitoCascata cascata = CASCATA_DOPO_SALVATAGGIO(ed, esito.nuovo);
            salvataggi.push_back(ms(t));
            conteggio.attivo = false;
            m.istruzioni = conteggio.istruzioni;
            m.letture = conteggio.letture;
            if (!esito.salvato || cascata.scheda == 0)
                qFatal("not saved: %s %s", qPrintable(esito.messaggio),
                       qPrintable(cascata.avvisi.join(s("; "))));
        }
        m.tempo = percentili(salvataggi);
    };
    salva(e.salvataggi, 0);
    db::Database::setStatementHook({});

    std::vector<double> inserimenti;
    for (int k = 0; k < kGiri; ++k) {
        QElapsedTimer t;
        t.start();
        d.sql().transaction();
        const int codice = 900000 + k;
        Inserimento(
            s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA, "
              "COD_PAGAMENTO, PAGATO) VALUES (?, 1, 1, 1, ?, ?, 3, 1)"))(
            {codice, QString::number(codice), QDate::currentDate()});
        Inserimento riga(
            s("INSERT INTO TB_MOVIMENTO (COD_ARTICOLO, DESCRIZIONE, PREZZO, COD_MONETA, IVA, QTA, "
              "SC1, SC2, SC3, PEZZO, CODICE_IVA, IVAINCLUSA, IVAINCLUSAA, STATO, COD_DOCUMENTO_PROV, "
              "LOTTO, OMAGGIO, SC1_LORDO, COD_DOCUMENTO, ORDINE_1, ORDINE_2, TIPO) "
              "VALUES (?, ?, ?, 1, ?, ?, 0, 0, 0, 'Pz.', ?, 0, 0, 0, 0, '', 0, 0, ?, 0, ?, 'S')"));
        for (int i = 1; i <= kRighe; ++i) {
            const int art = (k * kRighe + i) % kArticoli + 1;
            riga({art, s("Titolo di prova %1").arg(art), 10 + i % 40, art % 5 == 0 ? 22 : 4, 1 + i % 3,
                  art % 5 == 0 ? 1 : 4, codice, i});
        }
        d.sql().commit();
        inserimenti.push_back(ms(t));
    }
    e.inserimenti = percentili(inserimenti);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QGuiApplication app(argc, argv);
    perOgniBackend(esegui);
    std::printf("\n%-8s %14s %14s %12s %14s\n", "backend", "save p50 ms", "save p95 ms", "statements",
                "document reads");
    for (auto &[nome, e] : esiti)
        std::printf("%-8s %14.3f %14.3f %12d %14d\n", qPrintable(nome), e.salvataggi.tempo.p50,
                    e.salvataggi.tempo.p95, e.salvataggi.istruzioni, e.salvataggi.letture);
    std::printf("\n%-8s %16s %16s\n", "backend", "inserts p50 ms", "inserts p95 ms");
    for (auto &[nome, e] : esiti)
        std::printf("%-8s %16.3f %16.3f\n", qPrintable(nome), e.inserimenti.p50, e.inserimenti.p95);
    return 0;
}
