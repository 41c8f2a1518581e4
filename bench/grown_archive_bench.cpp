// Fixed-size jobs on a small and on a grown archive, each beside its floor (the indexed plain SQL
// the job needs at minimum, run with QSqlQuery in the same process), on an upgraded SQLite file
// and, when the ZUP_TEST_MYSQL_* variables are set (scripts/bench), on the test MariaDB server.
//
// Both archives hold the same current year (2025): 2,000 invoices of 10 lines, each with its
// account card, a payment and its e-invoice row, and one school's 100 classes with their adoption lists. The
// grown one adds nine older years (ZUP_BENCH_DOCUMENTI invoices in all, 100,000 by default: 1 million lines
// and 100,000 cards, older cards numbered up to 11,000 a year) and 36,000 classes of other schools with
// 360,000 list rows. The jobs:
//  - the next invoice number (the numbering routine an invoice save calls), and beside it the
//    statement it ran before (the year compared as Format(MOVIM_DATA,"yyyy"));
//  - the next account-card protocol of the customers' series;
//  - a card's payments register opened;
//  - the sections of a school that adopt a title (once per row of a reservation card);
//  - the schema upgrade of every start on an archive already up to date (floor: the same on the
//    small archive);
//  - not of fixed size: every invoice listed through the bound reads (floor: QSqlQuery);
//  - a new 50-line invoice of the current year opened in the document editor and saved with the
//    steps after its commit (the posting with its card and due dates; no window, no print-out),
//    beside the plain reads and inserts it needs: the number, the header, the lines, the card's
//    protocol, the card and its two due dates, in one transaction;
//  - the e-invoice of a posted 300-line invoice, beside the indexed reads of what it holds;
//  - the login to the main window, as the program runs it (the main and login windows made,
//    credentials checked, the start's upgrade and tables, the look for documents awaiting their
//    posting, the main window shown and painted), offscreen, on SQLite and on the server
//    directly and through ODBC; its floor a bare main window shown plus the password check.
// Beside each time, the statements one run makes (the floor's counted as run).
// ZUP_BENCH_LAVORI, when set, names the jobs to run (a text holding their names).
// p50 of each job and floor, their ratio and the growth (grown p50 over small p50) are printed.

#include "accounts/cash_book.h"
#include "accounts/editor_services.h"
#include "accounts/payments_register.h"
#include "accounts/posting.h"
#include "app/startup.h"
#include "core/base/passwords.h"
#include "core/data/bound_sql.h"
#include "core/data/sql_query.h"
#include "core/data/temporary_query.h"
#include "core/records/codes.h"
#include "core/session/data_module.h"
#include "core/shell/login.h"
#include "core/shell/main_window.h"
#include "documents/editor/document_editor.h"
#include "documents/editor/save_cascade.h"
#include "output/einvoice_writer.h"
#include "platform/db/statement.h"
#include "reservations/replanning.h"
#include "support/bench_archive.h"
#include "support/bench_documents.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLineEdit>
#include <QMainWindow>
#include <QSqlRecord>
#include <QWindow>
#include <cstdio>
#include <functional>
#include <map>

namespace
{

using namespace banco;

QString s(const char *t)
{
    return QString::fromUtf8(t);
}

constexpr int kAnno = 2025;
constexpr int kDocumentiAnno = 2000;
constexpr int kRigheDocumento = 10;
constexpr int kClassiScuola = 100;
constexpr int kClassiAltre = 36000;
constexpr int kTitoliClasse = 10;

int documentiGrande()
{
    const int n = qEnvironmentVariableIntValue("ZUP_BENCH_DOCUMENTI");
    return n > kDocumentiAnno ? n : 100000;
}

double ms(const QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

// Statements run since the last reset: the archive's own (its statement hook) and the floors'.
int istruzioni = 0;

void sql(const QString &testo, const QVariantList &valori = {})
{
    ++istruzioni;
    QSqlQuery q(banco::archivio().sql());
    if (!q.prepare(testo))
        qFatal("%s\n%s", qPrintable(q.lastError().text()), qPrintable(testo));
    for (int i = 0; i < valori.size(); ++i)
        q.bindValue(i, valori[i]);
    if (!q.exec())
        qFatal("%s\n%s", qPrintable(q.lastError().text()), qPrintable(testo));
}

// The day `giorni` after `da` as the backend computes it (a date-time of the stored form).
QString giorno(bool sqlite, const char *da, const QString &giorni)
{
    return sqlite ? s("datetime('%1', '+' || (%2) || ' days')").arg(s(da), giorni)
                  : s("DATE_ADD('%1', INTERVAL (%2) DAY)").arg(s(da), giorni);
}

// Documents 0..documenti-1: the first kDocumentiAnno of the current year, the others of the nine
// before it; lines, cards and payments for each; the adoption lists.
void riempi(bool sqlite, int documenti, int classiAltre)
{
    sql(s("CREATE TABLE BENCH_CIFRA (I INTEGER)"));
    for (int i = 0; i < 10; ++i)
        sql(s("INSERT INTO BENCH_CIFRA (I) VALUES (?)"), {i});
    sql(s("CREATE TABLE BENCH_N (I INTEGER PRIMARY KEY)"));
    sql(s("INSERT INTO BENCH_N (I) SELECT A.I + 10 * B.I + 100 * C.I + 1000 * D.I + 10000 * E.I + 100000 * "
          "F.I "
          "FROM BENCH_CIFRA A, BENCH_CIFRA B, BENCH_CIFRA C, BENCH_CIFRA D, BENCH_CIFRA E, BENCH_CIFRA F "
          "WHERE A.I + 10 * B.I + 100 * C.I + 1000 * D.I + 10000 * E.I + 100000 * F.I < ?"),
        {std::max(documenti, classiAltre + kClassiScuola)});
    const QString data =
        s("CASE WHEN N.I < %1 THEN %2 ELSE %3 END")
            .arg(kDocumentiAnno)
            .arg(giorno(sqlite, "2025-01-01", s("N.I % 365")), giorno(sqlite, "2016-01-01", s("N.I % 3288")));
    const QString numero = s("CASE WHEN N.I < %1 THEN N.I + 1 ELSE N.I % 11000 + 1 END").arg(kDocumentiAnno);
    sql(s("DELETE FROM TB_ANAGRAFICA"));
    sql(s(
        "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, RAGSOC) SELECT N.I + 1, 'C', 'Cliente' FROM BENCH_N N "
        "WHERE N.I < 1000"));
    banco::archivio().sql().transaction();
    sql(s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA) "
          "SELECT N.I + 1, 1, N.I % 1000 + 1, 1, %1, %2 FROM BENCH_N N WHERE N.I < ?")
            .arg(sqlite ? s("CAST(%1 AS TEXT)").arg(numero) : s("CAST(%1 AS CHAR)").arg(numero), data),
        {documenti});
    sql(s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, COD_ARTICOLO, DESCRIZIONE, PREZZO, QTA, COD_MONETA, "
          "STATO, "
          "FLAG_01) SELECT D.CODICE, R.I + 1, 'Titolo', 10, 1, 1, 0, 0 FROM TB_DOCUMENTI D, BENCH_CIFRA R "
          "WHERE R.I < ?"),
        {kRigheDocumento});
    sql(s("INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, COD_DITTA, "
          "PROTOCOLLO, DATA_MOVIMENTO) SELECT N.I + 1, N.I + 1, 1, N.I % 1000 + 1, 'C', 1, %1, %2 "
          "FROM BENCH_N N WHERE N.I < ?")
            .arg(numero, data),
        {documenti});
    // Each invoice's e-invoice row with its sending progressive, as the files sent leave them.
    sql(s("INSERT INTO TB_DOCUMENTI_ORDINI (COD_DOCUMENTO, COD_ANAGRAFICA, PROGRESSIVO_INVIO) SELECT CODICE, "
          "COD_ANAG, CODICE FROM TB_DOCUMENTI"));
    sql(s("INSERT INTO TB_SCHEDARIO_PAGAMENTO (CODICE_COLLEGATO, TB_COLLEGATO, IMPORTO, DATA_PAGAMENTO) "
          "SELECT CODICE, 'TB_SCHEDARIO', 100, DATA_MOVIMENTO FROM TB_SCHEDARIO"));
    // School 1's classes: year 1 to 5, course N.I % 4, section by the row; the other schools'
    // classes after them.
    sql(s("INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, CLASSE, SEZIONE, MATERIA) SELECT N.I + 1, CASE WHEN N.I "
          "< "
          "%1 THEN 1 ELSE 2 + N.I / 20 END, N.I % 5 + 1, CAST(N.I % 26 AS CHAR(2)), N.I / 5 % 4 FROM BENCH_N "
          "N "
          "WHERE N.I < ?")
            .arg(kClassiScuola),
        {kClassiScuola + classiAltre});
    sql(s("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B) SELECT C.CODICE * 10 + R.I, C.CODICE, "
          "(C.CODICE + R.I) % 500 + 1, 0, 0 FROM SCUO_CLASSE C, BENCH_CIFRA R WHERE R.I < ?"),
        {kTitoliClasse});
    banco::archivio().sql().commit();
}

struct Lavoro {
    const char *nome;
    std::function<void()> lavoro, pavimento, prima;
    std::function<void()> preparazione = {}; // before the job's first run
    int giri = 30;
};

struct Riga {
    double lavoro = 0, pavimento = 0, prima = 0;
    int istruzioni = 0, istruzioniPavimento = 0;
};

std::map<std::pair<QString, QString>, Riga> risultati; // (backend, job) -> small archive

// The p50 of `giri` runs; `conteggio`, when given, gets the statements of the last run.
double p50(const std::function<void()> &f, int giri, int *conteggio = nullptr)
{
    std::vector<double> t;
    f(); // prepared and cached once
    for (int g = 0; g < giri; ++g) {
        istruzioni = 0;
        QElapsedTimer c;
        c.start();
        f();
        t.push_back(ms(c));
    }
    if (conteggio)
        *conteggio = istruzioni;
    return percentili(t).p50;
}

// The floor statements, printed once.
const char *const kPavimentoNumero = "SELECT MAX(MOVIM_NUM) FROM TB_DOCUMENTI WHERE COD_TIPO IN (1, 4, 5) "
                                     "AND MOVIM_DATA >= ? AND MOVIM_DATA < ?";
const char *const kPavimentoProtocollo =
    "SELECT MAX(PROTOCOLLO) FROM TB_SCHEDARIO WHERE CLI_FOR = 'C' AND COD_DITTA = 1 AND DATA_MOVIMENTO >= ?";
const char *const kPavimentoPagamenti =
    "SELECT * FROM TB_SCHEDARIO_PAGAMENTO WHERE CODICE_COLLEGATO = ? ORDER BY DATA_PAGAMENTO";
const char *const kPavimentoSezioni =
    "SELECT C.SEZIONE FROM SCUO_LISTALIBRI L INNER JOIN SCUO_CLASSE C ON C.CODICE = L.CLASSE WHERE L.LIBRO = "
    "? "
    "AND C.SCUOLA = ? AND C.CLASSE = ? AND C.MATERIA = ? AND L.A = 0 ORDER BY C.SEZIONE";

const char *const kPavimentoSalvataggio[] = {
    "SELECT MAX(MOVIM_NUM) FROM TB_DOCUMENTI WHERE COD_TIPO IN (1, 4, 5) AND MOVIM_DATA >= ? AND MOVIM_DATA "
    "< ?",
    "INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA, COD_PAGAMENTO, "
    "PAGATO) VALUES (?, 1, 1, 1, ?, ?, 3, 1)",
    "INSERT INTO TB_MOVIMENTO (COD_ARTICOLO, DESCRIZIONE, PREZZO, COD_MONETA, IVA, QTA, SC1, SC2, SC3, "
    "PEZZO, "
    "CODICE_IVA, IVAINCLUSA, IVAINCLUSAA, STATO, COD_DOCUMENTO_PROV, LOTTO, OMAGGIO, SC1_LORDO, "
    "COD_DOCUMENTO, "
    "ORDINE_1, ORDINE_2, TIPO) VALUES (?, ?, ?, 1, ?, ?, 0, 0, 0, 'Pz.', ?, 0, 0, 0, 0, '', 0, 0, ?, 0, ?, "
    "'S')",
    "SELECT MAX(PROTOCOLLO) FROM TB_SCHEDARIO WHERE CLI_FOR = 'C' AND COD_DITTA = 1 AND DATA_MOVIMENTO >= ?",
    "INSERT INTO TB_SCHEDARIO (CODICE, COD_DOCUMENTO, COD_TIPO, ANAGRAFICA, CLI_FOR, COD_DITTA, PROTOCOLLO, "
    "DATA_MOVIMENTO, TOTALE_IMPONIBILE, TOTALE_IVA, DAREAVERE, PAGATO) VALUES (?, ?, 1, 1, 'C', 1, ?, ?, ?, "
    "?, 1, 1)",
    "INSERT INTO TB_SCADENZIARIO (COD_DOCUMENTO, ORDINE, DM_SCADENZA, IMPORTO, STATO, COD_PRIMANOTA) VALUES "
    "(?, ?, ?, ?, 1, 0)",
};
const char *const kPavimentoFatturaPA[] = {
    "SELECT * FROM TB_DOCUMENTI WHERE CODICE = ?",
    "SELECT * FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE_2",
    "SELECT * FROM TB_ANAGRAFICA WHERE CODICE = ?",
    "SELECT * FROM TB_DITTA WHERE CODICE = ?",
    "SELECT * FROM TB_IVA",
    ("SELECT * FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO IN (SELECT CODICE FROM TB_SCHEDARIO WHERE "
     "COD_DOCUMENTO = ?) ORDER BY ORDINE"),
};

const char *const kElenco = "SELECT CODICE, MOVIM_DATA, MOVIM_NUM FROM TB_DOCUMENTI ORDER BY CODICE";

void piano(const char *testo, const QVariantList &valori)
{
    ++istruzioni;
    QSqlQuery q(banco::archivio().sql());
    q.setForwardOnly(true);
    q.prepare(s(testo));
    for (int i = 0; i < valori.size(); ++i)
        q.bindValue(i, db::bindableValue(banco::archivio().backend(), valori[i]));
    q.exec();
    const int colonne = q.record().count();
    while (q.next())
        for (int i = 0; i < colonne; ++i)
            benchmark::DoNotOptimize(q.value(i));
}

constexpr int kArticoli = 5000;
constexpr int kRigheFattura = 50;
constexpr int kRigheFatturaPA = 300;
constexpr int kFatturaPA = 8000000;

// What an invoice of customer 1 needs: VAT rates, the invoice type, a paid term and a term with
// two due dates, the company, the customer's fiscal data, the articles.
void preparaFatture()
{
    banco::archivio().sql().transaction();
    for (const char *t : {"DELETE FROM TB_IVA", "DELETE FROM TB_TIPIDOC", "DELETE FROM TB_PAGAMENTI",
                          "DELETE FROM TB_PAGAGIORNI", "DELETE FROM TB_DITTA", "DELETE FROM TB_ARTICOLO"})
        sql(s(t));
    Inserimento iva(s("INSERT INTO TB_IVA (CODICE, DESCRIZIONE, VALORE, MOLTIMPO) VALUES (?, ?, ?, 1)"));
    iva({1, s("Iva 22%"), 22});
    iva({2, s("Iva 10%"), 10});
    iva({4, s("Iva 4%"), 4});
    sql(s("INSERT INTO TB_TIPIDOC (CODICE, DESCRIZONE, FLAG_CONTABILIZZATO, DETRAZIONE, CODICE_PA) VALUES "
          "(1, 'Fattura', 1, 0, 'TD01')"));
    sql(s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA, GG_SUCC, RIBA, FLAG_SP, SP_INCASSO, "
          "PRIMA_RATA_IVA, FLAG_FCI, PAGATO) VALUES (3, 'Rimessa', 'DF', 0, 0, 0, 0, 0, 0, 1)"));
    sql(s("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, TIPOSCADENZA, GG_SUCC, RIBA, FLAG_SP, SP_INCASSO, "
          "PRIMA_RATA_IVA) VALUES (1, 'RD 30 60', 'DF', 0, 0, 0, 0, 0)"));
    for (const int pagamento : {1, 3})
        for (const int giorni : {30, 60})
            sql(s("INSERT INTO TB_PAGAGIORNI (COD_PAGAMENTO, GIORNI) VALUES (?, ?)"), {pagamento, giorni});
    sql(s("INSERT INTO TB_DITTA (CODICE, RAGSOC, FISC_VIA, FISC_NCIV, FISC_CAP, FISC_LOCALITA, FISC_PROV, "
          "PIVA, CF) VALUES (1, 'Libreria', 'Via Roma', '1', '20100', 'Milano', 'MI', '01234560157', "
          "'01234560157')"));
    sql(s("UPDATE TB_ANAGRAFICA SET CONDIZ_PAGA = 3, FLAG_ARROTONDAMENTO = 0, CF = 'RSSMRA85T10A562S', "
          "FISC_VIA = 'Via Verdi', CAP = '20121', FISC_LOCALITA = 'Milano', FISC_PROV = 'MI', SDI_PA = 0 "
          "WHERE CODICE = 1"));
    banco::inserisciArticoliDiProva(kArticoli);
    banco::archivio().sql().commit();
    banco::archivio().invalidateStructure();
}

// A new 50-line invoice of customer 1 dated in the current year, opened in the editor and saved
// with the steps after its commit.
void salvaFattura(int giro)
{
    using namespace documenti;
    EditorDocumento ed(banco::archivio(), 1);
    ed.impostaTipo(1);
    ed.APRI_DOCUMENTO(0);
    ed.modificaTestata([&](auto &t) {
        t.MOVIM_DATA = QDate(kAnno, 12, 20);
        t.COD_PAGAMENTO = 3;
    });
    ed.impostaRighe(banco::righeFatturaDiProva(giro, kRigheFattura, kArticoli));
    const EsitoSalvataggio esito = ed.salva(true);
    const EsitoCascata cascata = CASCATA_DOPO_SALVATAGGIO(ed, esito.nuovo);
    if (!esito.salvato || cascata.scheda == 0)
        qFatal("not saved: %s %s", qPrintable(esito.messaggio), qPrintable(cascata.avvisi.join(s("; "))));
}

// The floor of the save: its reads and inserts as plain prepared statements, one transaction.
void salvaFatturaPiano(int giro)
{
    const int codice = 9000000 + giro;
    const QVariant giorno = bound::day(QDate(kAnno, 12, 20));
    banco::archivio().sql().transaction();
    piano(kPavimentoSalvataggio[0], {bound::day(QDate(kAnno, 1, 1)), bound::day(QDate(kAnno + 1, 1, 1))});
    ++istruzioni;
    Inserimento(s(kPavimentoSalvataggio[1]))({codice, QString::number(codice), giorno});
    Inserimento riga(s(kPavimentoSalvataggio[2]));
    for (int i = 1; i <= kRigheFattura; ++i) {
        const int art = (giro * kRigheFattura + i) % kArticoli + 1;
        ++istruzioni;
        riga({art, s("Titolo di prova %1").arg(art), 10 + i % 40, art % 5 == 0 ? 22 : 4, 1 + i % 3,
              art % 5 == 0 ? 1 : 4, codice, i});
    }
    piano(kPavimentoSalvataggio[3], {bound::day(QDate(kAnno, 1, 1))});
    ++istruzioni;
    Inserimento(s(kPavimentoSalvataggio[4]))({codice, codice, codice, giorno, 1000.0, 40.0});
    Inserimento scadenza(s(kPavimentoSalvataggio[5]));
    for (int r = 1; r <= 2; ++r) {
        ++istruzioni;
        scadenza({codice, r, bound::day(QDate(kAnno + 1, 1, 20 * r)), 520.0});
    }
    banco::archivio().sql().commit();
}

// A 300-line invoice of customer 1 (books at 4 %, goods at 22 % and 10 %, discounts) on the
// term with two due dates, posted.
void preparaFatturaPA()
{
    banco::archivio().sql().transaction();
    sql(s("INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, MOVIM_DATA, "
          "COD_PAGAMENTO, QUADRATURA, COD_IVA_SP_TRASPORTO, COD_IVA_SP_INCASSO, SP_TRASPORTO, SP_INCASSO, "
          "SP_VARIE, SCONTO_INCONDIZIONATO) VALUES (?, 1, 1, 1, 'PA1', ?, 1, 0, 1, 1, 0, 0, 0, 0)"),
        {kFatturaPA, bound::day(QDate(kAnno, 3, 1))});
    Inserimento riga(
        s("INSERT INTO TB_MOVIMENTO (COD_DOCUMENTO, ORDINE_2, COD_ARTICOLO, DESCRIZIONE, PREZZO, QTA, "
          "CODICE_IVA, IVA, IVAINCLUSA, TIPO, SC1, SC2, SC3, OMAGGIO, COD_MONETA, PEZZO) VALUES (?, ?, "
          "99999, ?, ?, ?, ?, ?, 0, 'S', ?, 0, 0, 0, 1, 'PZ')"));
    const int codici[] = {1, 2, 4};
    const double aliquote[] = {22, 10, 4};
    for (int r = 1; r <= kRigheFatturaPA; ++r)
        riga({kFatturaPA, r, s("Titolo di prova n. %1 - edizione aggiornata").arg(r),
              1.0 + (r * 13) % 9000 / 100.0, double(1 + r % 3), codici[r % 3], aliquote[r % 3],
              double(r % 2 * 5)});
    banco::archivio().sql().commit();
    contabilita::Quadrature q;
    q.CODICE_DOCUMENTO = kFatturaPA;
    if (q.QUADRA_DOCUMENTO(1) <= 0)
        qFatal("invoice not posted");
}

// Runs the events until the window is on screen and painted.
void mostrata(QWidget *finestra)
{
    for (int i = 0; i < 1000 && !(finestra->windowHandle() && finestra->windowHandle()->isExposed()); ++i)
        QCoreApplication::processEvents(QEventLoop::AllEvents, 5);
    if (!finestra->isVisible() || !finestra->windowHandle()->isExposed())
        qFatal("window not shown");
    QCoreApplication::processEvents();
}

// The program's start from the typed login to its main window shown, as main() runs it.
void accedi()
{
    FRM_MAIN = new TFRM_MAIN;
    FRM_LOGINT = new TFRM_LOGINT(QStringList());
    FRM_LOGINT->show();
    FRM_LOGINT->findChild<QLineEdit *>(s("E_LOGIN"))->setText(s("admin"));
    FRM_LOGINT->findChild<QLineEdit *>(s("Edit_PASSWORD"))->setText(s("admin"));
    FRM_LOGINT->CONFERMAClick();
    if (!FRM_MAIN->isVisible())
        qFatal("login failed");
    contabilita::COMPLETA_CONTABILIZZAZIONI();
    mostrata(FRM_MAIN);
    delete FRM_LOGINT;
    FRM_LOGINT = nullptr;
    delete FRM_MAIN;
    FRM_MAIN = nullptr;
    delete Accesso_dati;
    Accesso_dati = nullptr;
}

// A bare main window of the program's size shown, and the login's password check.
void accessoPiano()
{
    static const QString hash = passwords::hash(s("admin"));
    {
        QMainWindow finestra;
        finestra.resize(1024, 768);
        finestra.show();
        mostrata(&finestra);
    }
    if (!passwords::matches(hash, s("admin")))
        qFatal("password");
}

// The installation's settings as the login reads them: the archive of this run, reached by
// `tipo` (0 the file, 1 the ODBC source, 2 the server directly).
void impostaAccesso(const Archivio &a, int tipo)
{
    Registry &r = Registry::currentUser();
    const QString cliente = RegKeys::Cliente + s("1000");
    r.writeString(RegKeys::Generale, s("ZUPCOD"), s("1000"));
    r.writeString(cliente, s("TIPO_DATABASE"), QString::number(tipo));
    r.writeString(cliente, s("SENTIERO_LOG"), a.dir.path() + QLatin1Char('/'));
    if (tipo == 0)
        r.writeString(cliente, s("DB_Principale"), a.dir.filePath(s("cresciuto.db")));
    else if (tipo == 1) {
        r.writeString(RegKeys::Odbc, s("DATABASE"), a.database);
        r.writeString(RegKeys::Odbc, s("UID"), qEnvironmentVariable("ZUP_TEST_MYSQL_USER"));
        r.writeString(RegKeys::Odbc, s("PWD"), qEnvironmentVariable("ZUP_TEST_MYSQL_PASSWORD"));
    } else {
        r.writeString(cliente, s("MYSQL_SERVER"), qEnvironmentVariable("ZUP_TEST_MYSQL_HOST"));
        r.writeString(cliente, s("MYSQL_PORTA"), qEnvironmentVariable("ZUP_TEST_MYSQL_PORT"));
        r.writeString(cliente, s("MYSQL_DATABASE"), a.database);
        r.writeString(cliente, s("MYSQL_UTENTE"), qEnvironmentVariable("ZUP_TEST_MYSQL_USER"));
        r.writeString(cliente, s("MYSQL_PASSWORD"), qEnvironmentVariable("ZUP_TEST_MYSQL_PASSWORD"));
    }
    r.sync();
}

void misura(Archivio &a, bool grande)
{
    const bool sqlite = a.backend == db::Backend::SQLite;
    a.database = apriArchivio(a.backend, a.dir, s("cresciuto.db"), s("zup_bench_grown_"));
    QElapsedTimer riempimento;
    riempimento.start();
    riempi(sqlite, grande ? documentiGrande() : kDocumentiAnno, grande ? kClassiAltre : 0);
    const double msRiempimento = ms(riempimento);
    IMPOSTAZIONI.ANNO_CORRENTE = kAnno;
    IMPOSTAZIONI.CODICEDITTA = 1;
    IMPOSTAZIONI.CIFRE_DECIMALI = 2;
    IMPOSTAZIONI.VALUTA_ARTICOLO = s("1");
    IMPOSTAZIONI.PA_DOCUMENTI = a.dir.filePath(s("fatture"));
    FORMATO_IMPORTI = s("#,##0.00");
    // The upgrade as the program's start runs it (the data sets' dialect 2 never upgrades).
    const auto avvio = [] {
        const int tipo = IMPOSTAZIONI.TIPO_DATABASE;
        IMPOSTAZIONI.TIPO_DATABASE = tipo == 2 ? 1 : tipo;
        AGGIORNA_STRUTTURA_DATABASE();
        IMPOSTAZIONI.TIPO_DATABASE = tipo;
    };
    // The start after the fill: the archive as the program finds it. The server's statistics
    // as a long-used archive has them (a bulk fill leaves them to a background task).
    avvio();
    preparaFatture();
    if (!sqlite)
        for (const char *tabella :
             {"TB_ANAGRAFICA", "TB_DOCUMENTI", "TB_MOVIMENTO", "TB_SCHEDARIO", "TB_SCHEDARIO_PAGAMENTO",
              "SCUO_CLASSE", "SCUO_LISTALIBRI", "TB_ARTICOLO", "TB_DOCUMENTI_ORDINI"})
            sql(s("ANALYZE TABLE ") + QLatin1String(tabella));
    const QVariant primo = bound::day(QDate(kAnno, 1, 1)), ultimo = bound::day(QDate(kAnno + 1, 1, 1));
    const int scheda = kDocumentiAnno / 2;
    contabilita::RegistroPagamenti registro;
    registro.SCHEDA_PAGAMENTI = scheda;
    std::vector<Lavoro> lavori{
        {"invoice number",
         [] {
             if (CALCOLA_NUMERO_PROTOCOLLO(1, s("C"), QString(), false, false) != kDocumentiAnno + 1)
                 qFatal("numero sbagliato");
         },
         [&] {
             piano(kPavimentoNumero, {primo, ultimo});
         },
         [] {
             QueryTempo q;
             q->SQL << s("SELECT Max(IIf(TB_DOCUMENTI.MOVIM_NUM=\"\",0,Val(TB_DOCUMENTI.MOVIM_NUM)))+1 AS "
                         "VALORE ")
                    << s("FROM TB_ANAGRAFICA INNER JOIN TB_DOCUMENTI ON TB_ANAGRAFICA.CODICE = "
                         "TB_DOCUMENTI.COD_ANAG ")
                    << s("WHERE (TB_DOCUMENTI.COD_TIPO IN (1, 4, 5) AND TB_ANAGRAFICA.COD_TIPO = 'C') ")
                    << s("AND (Format(TB_DOCUMENTI.MOVIM_DATA,\"yyyy\") = :ANNO) ");
             q->SetParam(s("ANNO"), QString::number(kAnno));
             OPEN_SQL(*q);
         }},
        {"card protocol",
         [] {
             if (CALCOLA_PROSSIMO_PROGRESSIVO(s("TB_SCHEDARIO"), s("PROTOCOLLO"),
                                              s("CLI_FOR = 'C' AND COD_DITTA = 1")) != kDocumentiAnno + 1)
                 qFatal("protocollo sbagliato");
         },
         [&] { piano(kPavimentoProtocollo, {primo}); },
         {}},
        {"payments register",
         [&] {
             registro.APRI();
             if (registro.Q_PAGAMENTI.RecordCount() != 1)
                 qFatal("pagamenti sbagliati");
         },
         [&] { piano(kPavimentoPagamenti, {scheda}); },
         {}},
        {"adopting sections",
         [] {
             QString testo;
             ELENCA_SEZIONI_ADOZIONE(banco::archivio(), 7, 1, testo, 1, 2);
         },
         [] {
             piano(kPavimentoSezioni, {7, 1, 2, 1});
         },
         {}},
        {"start-up upgrade", avvio, {}, {}},
        // Not of fixed size: every invoice of the archive through the bound reads, beside the
        // same rows read with QSqlQuery.
        {"listing all",
         [] {
             bound::Rows r(banco::archivio(), s(kElenco));
             double somma = 0;
             while (r.next())
                 somma += r.integer(0) + r.date(1).day() + r.text(2).size();
             benchmark::DoNotOptimize(somma);
         },
         [] { piano(kElenco, {}); },
         {}},
        {"invoice save",
         [] {
             static int giro = 0;
             salvaFattura(++giro);
         },
         [] {
             static int giro = 0;
             salvaFatturaPiano(++giro);
         },
         {},
         {},
         15},
        {"e-invoice 300",
         [] {
             QString percorso;
             const fatturapa::RisultatoFatturaPA esito = fatturapa::GENERA_FATTURA_PA(kFatturaPA, percorso);
             if (!esito.generata)
                 qFatal("%s", qPrintable(esito.errore));
         },
         [] {
             const QVariantList valori[] = {{kFatturaPA}, {kFatturaPA}, {1}, {1}, {}, {kFatturaPA}};
             for (int i = 0; i < 6; ++i)
                 piano(kPavimentoFatturaPA[i], valori[i]);
         },
         {},
         preparaFatturaPA,
         15},
    };
    // Last: a login reads the installation's settings anew and opens the archive again.
    const std::vector<std::pair<const char *, int>> accessi =
        sqlite ? std::vector<std::pair<const char *, int>>{{"login", 0}}
               : std::vector<std::pair<const char *, int>>{{"login direct", 2}, {"login ODBC", 1}};
    for (const auto &accesso : accessi) {
        const int tipo = accesso.second;
        lavori.push_back(
            {accesso.first, accedi, accessoPiano, {}, [&a, tipo] { impostaAccesso(a, tipo); }, 10});
    }
    std::printf("%-8s %s archive filled in %.1f s\n", qPrintable(a.nome), grande ? "grown" : "small",
                msRiempimento / 1000);
    const QString scelti = qEnvironmentVariable("ZUP_BENCH_LAVORI");
    for (const Lavoro &l : lavori) {
        if (!scelti.isEmpty() && !scelti.contains(QLatin1String(l.nome)))
            continue;
        const int giri = qstrcmp(l.nome, "start-up upgrade") == 0 ? 5 : l.giri;
        if (l.preparazione)
            l.preparazione();
        Riga r;
        r.lavoro = p50(l.lavoro, giri, &r.istruzioni);
        r.pavimento = l.pavimento ? p50(l.pavimento, giri, &r.istruzioniPavimento) : 0;
        r.prima = l.prima ? p50(l.prima, std::min(giri, 5)) : 0;
        Riga &piccolo = risultati[{a.nome, s(l.nome)}];
        if (!grande)
            piccolo = r;
        // The upgrade's floor is the upgrade on the small archive.
        const double pavimento = l.pavimento ? r.pavimento : piccolo.lavoro;
        std::printf("%-8s %-6s %-18s p50 %9.3f ms | floor p50 %9.3f ms | ratio %6.1fx", qPrintable(a.nome),
                    grande ? "grown" : "small", l.nome, r.lavoro, pavimento,
                    pavimento > 0 ? r.lavoro / pavimento : 0);
        if (grande)
            std::printf(" | growth %5.2fx", piccolo.lavoro > 0 ? r.lavoro / piccolo.lavoro : 0);
        if (l.prima)
            std::printf(" | before p50 %9.3f ms", r.prima);
        std::printf(" | statements %d", r.istruzioni);
        if (l.pavimento)
            std::printf(" (floor %d)", r.istruzioniPavimento);
        std::printf("\n");
    }
    std::fflush(stdout);
}

} // namespace

int main(int argc, char **argv)
{
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    PREPARA_PROGRAMMA();
    ::benchmark::Initialize(&argc, argv);
    std::printf("floors:\n  %s\n  %s\n  %s\n  %s\n", kPavimentoNumero, kPavimentoProtocollo,
                kPavimentoPagamenti, kPavimentoSezioni);
    std::printf("  invoice save:\n");
    for (const char *testo : kPavimentoSalvataggio)
        std::printf("    %s%s\n", testo,
                    testo == kPavimentoSalvataggio[2]   ? " (once a line)"
                    : testo == kPavimentoSalvataggio[5] ? " (once a due date)"
                                                        : "");
    std::printf("  e-invoice:\n");
    for (const char *testo : kPavimentoFatturaPA)
        std::printf("    %s\n", testo);
    db::Database::setStatementHook([](db::Database &, const QString &) { ++istruzioni; });
    INSTALLA_SERVIZI_CASCATA();
    // no window: the cash-book entry of a paid invoice is not saved
    SERVIZI().confermaPrimaNota =
        contabilita::ConfermaPrimaNota([](const contabilita::RichiestaPrimaNota &) { return 0; });
    for (const bool grande : {false, true})
        perOgniBackend([grande](Archivio &a) { misura(a, grande); });
    return 0;
}
