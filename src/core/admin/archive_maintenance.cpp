/*
 * Maintenance runs on the archive: article barcodes and ISBNs set right, articles that share a
 * barcode merged, unused publishers and orphaned supplier links deleted, categories folded into a
 * linked one, documents lacking a card posted again, documents copied from the older archive, and
 * the yearly resets. Each SistemazioneArchivi method reads its candidates with Rows and then
 * changes them one unit at a time through inUnaTransazione, so a failure undoes only the unit in
 * work. Before each write it checks again that the row still qualifies. Progress goes to the
 * optional Avanzamento callback through mostra, and results to NOTIFICA(). Operations that need a
 * service from SERVIZI() check for it first with servizioMancante.
 */
#include "core/admin/archive_maintenance.h"

#include "core/base/busy_cursor.h"
#include "core/base/login_credentials.h"
#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/services/barcodes.h"
#include "core/session/data_module.h"
#include "platform/db/dataset.h"

#include <QFileInfo>
#include <QHash>
#include <QLocale>
#include <QSet>

using bound::Rows;

namespace
{

// Pads on the left with zeros and never truncates: cifre(42, 5) gives "00042", while cifre(123456,
// 5) stays "123456".
QString cifre(int valore, int larghezza)
{
    return QString::number(valore).rightJustified(larghezza, QLatin1Char('0'));
}

// Runs one unit of work in its own transaction (again when the server chose it as a deadlock
// victim).
template <class Lavoro>
void inUnaTransazione(db::Database &db, Lavoro &&lavoro,
                      db::TransactionMode modo = db::TransactionMode::Default)
{
    // retryOnDeadlock may run the lambda more than once. Any state that lavoro sets for its caller
    // must therefore be assigned again at its start, as copiato and trovato are. commit is reached
    // only when lavoro returns without throwing.
    db::retryOnDeadlock(db, [&] {
        db::Transaction t(db, modo);
        lavoro();
        t.commit();
    });
}

// Returns its argument unchanged and warns only when it is true, so callers write `if
// (servizioMancante(!SERVIZI().x)) return;`.
bool servizioMancante(bool mancante)
{
    if (mancante)
        NOTIFICA().warning(QStringLiteral("Funzione non disponibile in questa installazione."));
    return mancante;
}

// The rows the yearly reset empties besides the documents, lines, due dates, cards, deferred
// links and reservations: what is keyed by a document or a card, since codes start again from
// 1 and the new year's documents would inherit them.
struct RigheCollegate {
    // Pasted into the SQL text as it stands; tables missing from the archive are skipped by
    // INIZIALIZZAZIONE_ANNUA.
    const char *tabella;
    // A WHERE clause used as it stands, so it must stay a valid condition on that table's own
    // columns.
    const char *condizione;
};
// Each entry yields `DELETE FROM tabella WHERE condizione`. TB_SCHEDARIO_PAGAMENTO loses the rows
// tied to a card and those tied to nothing.
const RigheCollegate kRigheCollegate[] = {
    {"TB_MOVIMENTO_NOTA", "COD_DOCUMENTO <> 0"},
    {"TB_LOTTI", "COD_DOCUMENTO <> 0"},
    {"TB_DOCUMENTI_ORDINI", "COD_DOCUMENTO <> 0"},
    {"TB_DOCUMENTI_IVA", "COD_DOCUMENTO <> 0"},
    {"TB_DOCUMENTI_NOTA", "COD_DOCUMENTO <> 0"},
    {"TB_DOCUMENTI_NOTADATA", "COD_DOCUMENTO <> 0"},
    {"TB_DOCUMENTI_AGENTE", "COD_DOCUMENTO <> 0"},
    {"TB_PROVVIGIONI", "COD_DOCUMENTO <> 0"},
    {"TB_DOCUMENTI_CORRIERE", "COD_DOCUMENTO <> 0"},
    {"TB_DOCUMENTI_SPEDIZIONI", "COD_DOCUMENTO <> 0"},
    {"TB_MOVIMENTO_VUOTI", "COD_DOCUMENTO <> 0"},
    {"TB_DOCUMENTI_COLLEGATI", "COD_DOCUMENTO <> 0 OR COD_SCHEDARIO <> 0"},
    {"TB_CONTABILITA_DETTAGLIO", "COD_SCHEDARIO <> 0"},
    {"TB_SCHEDARIO_PAGAMENTO", "TB_COLLEGATO IS NULL OR TB_COLLEGATO = 'TB_SCHEDARIO'"},
    {"TB_AGENDA", "COD_DOCUMENTO <> 0 OR COD_SCHEDARIO <> 0"},
};

// Inserts the current row of a data set of another archive into the table of the same name
// here: every column both have, a null value left to the table's default; fisse replace or add
// values. The column in work goes to colonna.
void copiaRiga(db::Database &db, const QString &tabella, db::DataSet &sorgente, const QVariantHash &fisse,
               const std::function<void(const QString &)> &colonna)
{
    // Matching is case-insensitive: a source field "Codice" finds a table column "CODICE" and is
    // written under the table's spelling.
    QHash<QString, QString> destinazione; // upper-case name -> the table's own name
    for (const QString &c : db.columns(tabella))
        destinazione.insert(c.toUpper(), c);
    QStringList nomi;
    QVariantList valori;
    // Source fields that differ only in case map to one column; the first one wins and later ones
    // are ignored.
    QSet<QString> fatte;
    for (int i = 0; i < sorgente.FieldCount(); ++i) {
        const db::Field campo = sorgente.Fields(i);
        const QString chiave = campo.FieldName().toUpper();
        if (!destinazione.contains(chiave) || fatte.contains(chiave))
            continue;
        fatte.insert(chiave);
        // Reported for every matched column, including those whose value is then skipped as null
        // or of an unsupported type.
        if (colonna)
            colonna(campo.FieldName());
        // Keys of fisse must be upper case, since they are compared with the upper-cased field
        // names.
        QVariant v = fisse.contains(chiave) ? fisse.value(chiave) : campo.Value();
        // A null value leaves the column out of the INSERT, so the table's default applies. This
        // is how POSTO_CONTABILE, passed as QVariant(), ends up at its default.
        if (v.isNull())
            continue;
        // Only these value types are inserted; a column of any other type is reported and left
        // out, and the row is still inserted without it.
        switch (v.typeId()) {
        case QMetaType::QString:
        case QMetaType::Short:
        case QMetaType::UShort:
        case QMetaType::Int:
        case QMetaType::UInt:
        case QMetaType::Long:
        case QMetaType::LongLong:
        case QMetaType::ULongLong:
        case QMetaType::Bool:
        case QMetaType::Float:
        case QMetaType::Double:
        case QMetaType::QDate:
        case QMetaType::QDateTime:
            break;
        default:
            NOTIFICA().information(QStringLiteral("Valore non Decodificato : [") + campo.FieldName() +
                                   QLatin1Char(']'));
            continue;
        }
        nomi << db.quoteIdentifier(destinazione.value(chiave));
        valori << v;
    }
    // Fixed values for columns the source does not have are added here, unlike above, even when
    // null. Keys naming no column of the table are dropped.
    for (auto it = fisse.cbegin(); it != fisse.cend(); ++it)
        if (!fatte.contains(it.key()) && destinazione.contains(it.key())) {
            nomi << db.quoteIdentifier(destinazione.value(it.key()));
            valori << it.value();
        }
    // One placeholder per column; valori is bound in the same order as nomi.
    QStringList segni;
    for (qsizetype i = 0; i < nomi.size(); ++i)
        segni << QStringLiteral("?");
    bound::exec(db,
                QStringLiteral("INSERT INTO ") + tabella + QStringLiteral(" (") +
                    nomi.join(QStringLiteral(", ")) + QStringLiteral(") VALUES (") +
                    segni.join(QStringLiteral(", ")) + QLatin1Char(')'),
                valori);
}

// bound::scalar gives a null value when no row matches, so this is true exactly when a row with
// that CODICE exists.
bool esiste(db::Database &db, const QString &tabella, int codice)
{
    return !bound::scalar(
                db, QStringLiteral("SELECT CODICE FROM ") + tabella + QStringLiteral(" WHERE CODICE = ?"),
                {codice})
                .isNull();
}

// Closes the old-archive connection on every way out of RECUPERA_ARCHIVIO_2000: normal return, the
// early return after a failed open, or an exception.
struct ChiudiDb2000 {
    ~ChiudiDb2000() { db::Database::close(SistemazioneArchivi::NOME_DB_2000); }
};

} // namespace

// Edits both codes in place and returns whether either differs from what was read, so the caller
// writes only changed articles. Example: barcode "123456789012" (12 digits) with empty ISBN gets
// its check digit d appended; the ISBN then becomes "456789012d", the barcode without its first
// three characters.
bool CORREGGI_CODICI_ARTICOLO(CodiciArticolo &codici, bool categoria978)
{
    QString &cb = codici.CODBAR_UNITARIO;
    QString &isbn = codici.L_ISBN;
    // Snapshot of the incoming values for the comparison at the end.
    const CodiciArticolo letti = codici;
    bool applicata = false;
    // A 12-digit barcode lacks its check digit (a 12-character text that is not all digits has
    // none to compute and is left alone).
    if (cb.size() == 12) {
        bool cifreSole = true;
        for (const QChar c : std::as_const(cb))
            cifreSole = cifreSole && c.isDigit() && c.unicode() < 128;
        if (cifreSole) {
            cb += QString::number(CALCOLA_CIFRA_CONTROLLO_EAN(cb));
            applicata = true;
        }
    }
    if (!cb.isEmpty() && isbn.isEmpty()) {
        isbn = cb.mid(3);
        applicata = true;
    }
    // With an empty barcode this would empty the short ISBN.
    if (isbn.size() == 9 && categoria978 && !cb.isEmpty()) {
        isbn = cb.mid(3);
        applicata = true;
    }
    // An ISBN of 9 or 10 characters with no barcode yields a barcode, and the ISBN is then
    // re-derived from it so both agree.
    if ((isbn.size() == 9 || isbn.size() == 10) && cb.isEmpty()) {
        cb = CONVERTI_ISBN10_IN_EAN13(isbn);
        isbn = cb.mid(3);
        applicata = true;
    }
    // When no rule changed anything, a non-empty barcode prevails: the ISBN is realigned to its
    // tail whenever the two disagree.
    if (!applicata && !cb.isEmpty() && cb.mid(3) != isbn)
        isbn = cb.mid(3);
    return cb != letti.CODBAR_UNITARIO || isbn != letti.L_ISBN;
}

// Each setting is read from the client registry key; a missing or blank value takes the default.
// ARCHIVIO_2000_TIPO selects the backend: 0 a SQLite file, 2 MariaDB on the direct server with its
// credentials, any other number ODBC (the default, "1"). A text that is not a number reads as 0
// through toInt, and so selects SQLite.
db::ConnectionParams PARAMETRI_ARCHIVIO_2000()
{
    const auto leggi = [](const char *nome, const QString &predefinito) {
        QVariant v;
        LEGGI_REGISTRO(RegKeys::Cliente, QLatin1String(nome), REG_TESTO, v);
        const QString testo = v.toString().trimmed();
        return testo.isEmpty() ? predefinito : testo;
    };
    const int tipo = leggi("ARCHIVIO_2000_TIPO", QStringLiteral("1")).toInt();
    const QString database = leggi("ARCHIVIO_2000_DATABASE", QStringLiteral("Archivio_2000"));
    db::ConnectionParams p;
    switch (tipo) {
    case 0:
        p.backend = db::Backend::SQLite;
        // The file may come out empty; RECUPERA_ARCHIVIO_2000 refuses an empty or missing file
        // before opening.
        p.file = percorsoLocale(leggi("ARCHIVIO_2000_FILE", QString()));
        break;
    case 2: {
        const credenziali::ServerDiretto s = credenziali::serverDiretto();
        p.backend = db::Backend::MariaDB;
        p.host = s.host;
        p.port = s.port;
        p.database = database;
        p.user = s.utente;
        p.password = s.password;
        break;
    }
    default:
        // Starts from the program's ODBC parameters and replaces only the DSN and the database
        // name.
        p = IMPOSTA_ALIAS_ODBC();
        p.dsn = leggi("ARCHIVIO_2000_ODBC", QStringLiteral("CONTABILITA_ODBC"));
        p.database = database;
        break;
    }
    return p;
}

// The callback may be empty; mostra then does nothing.
SistemazioneArchivi::SistemazioneArchivi(Avanzamento avanzamento) : m_avanzamento(std::move(avanzamento)) {}

// The number picks which of the caller's fields shows the text. This file uses 1 for the item in
// work, 2 for a detail or column name, and 3 for a total count.
void SistemazioneArchivi::mostra(int etichetta, const QString &testo) const
{
    if (m_avanzamento)
        m_avanzamento(etichetta, testo);
}

// Loads the categories whose EAN prefix is 978 once, then corrects each article in code order.
// Each UPDATE runs on its own, with no enclosing transaction; a failed one is reported and the
// loop goes on. Returns the number of articles written.
int SistemazioneArchivi::SISTEMA_CODICI_ARTICOLI()
{
    db::Database &db = archivio();
    QSet<int> categorie978;
    {
        Rows c(db, QStringLiteral("SELECT CODICE FROM TB_CATEGORIA WHERE CODICE_EAN = '978'"));
        while (c.next())
            categorie978.insert(c.integer(0));
    }
    Rows articoli(db, QStringLiteral("SELECT CODICE, MARCA, CATEGORIA, SUBCATEGORIA, L_ISBN, CODBAR_UNITARIO "
                                     "FROM TB_ARTICOLO ORDER BY CODICE"));
    int scritti = 0;
    while (articoli.next()) {
        const int codice = articoli.integer(0);
        mostra(1, cifre(codice, 8));
        CodiciArticolo codici{articoli.text(5), articoli.text(4)};
        if (!CORREGGI_CODICI_ARTICOLO(codici, categorie978.contains(articoli.integer(2))))
            continue;
        mostra(2,
               QStringLiteral("CB :") + codici.CODBAR_UNITARIO + QStringLiteral(", ISBN :") + codici.L_ISBN);
        try {
            // A null string is sent as an empty one, so the columns receive an empty text rather
            // than NULL.
            bound::exec(
                db, QStringLiteral("UPDATE TB_ARTICOLO SET L_ISBN = ?, CODBAR_UNITARIO = ? WHERE CODICE = ?"),
                {codici.L_ISBN.isNull() ? QStringLiteral("") : codici.L_ISBN,
                 codici.CODBAR_UNITARIO.isNull() ? QStringLiteral("") : codici.CODBAR_UNITARIO, codice});
            ++scritti;
        } catch (const db::DbError &) {
            NOTIFICA().error(QStringLiteral("Errore Aggiornamento scheda "));
        }
    }
    NOTIFICA().information(QStringLiteral("Schede articoli aggiornate n° ") + cifre(scritti, 5));
    return scritti;
}

// Groups articles by barcode, largest groups first, skipping null or empty barcodes and barcodes
// held by a single article. In each group the first row by DESCRIZIONE descending, then CODICE, is
// kept. Example: codes 7, 12 and 30 with the same description keep 7, and 12 and 30 are merged
// into it. Returns the number of articles deleted.
int SistemazioneArchivi::UNISCI_ARTICOLI_DOPPI()
{
    db::Database &db = archivio();
    CursoreAttesa attesa;
    Rows codici(db, QStringLiteral("SELECT CODBAR_UNITARIO, COUNT(*) AS TOT FROM TB_ARTICOLO "
                                   "GROUP BY CODBAR_UNITARIO ORDER BY COUNT(*) DESC"));
    int rimossi = 0;
    while (codici.next()) {
        const QString cb = codici.text(0);
        if (codici.isNull(0) || cb.isEmpty() || codici.integer(1) <= 1)
            continue;
        mostra(1, cb);
        Rows doppi(db,
                   QStringLiteral("SELECT CODICE FROM TB_ARTICOLO WHERE CODBAR_UNITARIO = ? "
                                  "ORDER BY DESCRIZIONE DESC, CODICE"),
                   {cb});
        // Another user may have changed the barcode since the grouping, leaving the group empty.
        if (!doppi.next())
            continue;
        const int tenuto = doppi.integer(0);
        while (doppi.next()) {
            const int altro = doppi.integer(0);
            mostra(2, QString::number(altro) + QStringLiteral(" -> ") + QString::number(tenuto));
            // One article's merge: every reference moves, then the article goes, or nothing.
            inUnaTransazione(db, [&] {
                const QVariantList v{tenuto, altro};
                bound::exec(db, QStringLiteral("UPDATE TB_PRENOTAZIONI SET LIBRO = ? WHERE LIBRO = ?"), v);
                bound::exec(db, QStringLiteral("UPDATE SCUO_LISTALIBRI SET LIBRO = ? WHERE LIBRO = ?"), v);
                bound::exec(
                    db, QStringLiteral("UPDATE TB_MOVIMENTO SET COD_ARTICOLO = ? WHERE COD_ARTICOLO = ?"), v);
                bound::exec(
                    db, QStringLiteral("UPDATE TB_VENDETTAGLIO SET COD_ARTICOLO = ? WHERE COD_ARTICOLO = ?"),
                    v);
                bound::exec(db, QStringLiteral("DELETE FROM TB_ARTICOLO WHERE CODICE = ?"), {altro});
            });
            ++rimossi;
        }
    }
    NOTIFICA().information(QStringLiteral("Termine elaborazione"));
    return rimossi;
}

// Deletes each publisher that no article uses, each in its own transaction. It then removes the
// supplier links whose supplier account no longer exists. Returns the number of publishers
// deleted.
int SistemazioneArchivi::ELIMINA_MARCHE_NON_USATE()
{
    db::Database &db = archivio();
    // Code 0 is "(Nessuno)", the publisher of articles without one.
    Rows marche(db, QStringLiteral("SELECT TB_MARCA.CODICE FROM TB_MARCA LEFT JOIN TB_ARTICOLO ON "
                                   "TB_ARTICOLO.MARCA = TB_MARCA.CODICE WHERE TB_ARTICOLO.MARCA IS NULL "
                                   "AND TB_MARCA.CODICE <> 0 ORDER BY TB_MARCA.CODICE"));
    int eliminate = 0;
    while (marche.next()) {
        const int marca = marche.integer(0);
        mostra(1, cifre(marca, 5));
        inUnaTransazione(db, [&] {
            // An article given the publisher meanwhile keeps it.
            if (!bound::scalar(db,
                               QStringLiteral("SELECT CODICE FROM TB_ARTICOLO WHERE MARCA = ?") +
                                   bound::forUpdate(db),
                               {marca})
                     .isNull())
                return;
            bound::exec(db, QStringLiteral("DELETE FROM SCUO_ASSOCIA WHERE COD_MARCA = ?"), {marca});
            // Counted only when the row was still there, since another user may have deleted it
            // already.
            if (bound::exec(db, QStringLiteral("DELETE FROM TB_MARCA WHERE CODICE = ?"), {marca}) > 0)
                ++eliminate;
        });
    }
    // Only links whose publisher still exists are considered here; links of the publishers just
    // deleted went with them above.
    Rows fornitori(
        db, QStringLiteral("SELECT DISTINCT SCUO_ASSOCIA.COD_FORNITORE FROM SCUO_ASSOCIA "
                           "INNER JOIN TB_MARCA ON TB_MARCA.CODICE = SCUO_ASSOCIA.COD_MARCA "
                           "LEFT JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = SCUO_ASSOCIA.COD_FORNITORE "
                           "WHERE TB_ANAGRAFICA.CODICE IS NULL AND SCUO_ASSOCIA.COD_FORNITORE IS NOT NULL"));
    while (fornitori.next())
        inUnaTransazione(db, [&] {
            // The NOT EXISTS repeats the check inside the statement, so a supplier account created
            // since the query keeps its links.
            bound::exec(db,
                        QStringLiteral("DELETE FROM SCUO_ASSOCIA WHERE COD_FORNITORE = ? AND NOT EXISTS "
                                       "(SELECT CODICE FROM TB_ANAGRAFICA WHERE CODICE = ?)"),
                        {fornitori.integer(0), fornitori.integer(0)});
        });
    NOTIFICA().information(QStringLiteral("Fine. N° Case editrici eliminate perchè non usate : ") +
                           QString::number(eliminate));
    return eliminate;
}

// Categories are taken from the highest code down. Each is compared by description with the
// subcategories, lowest subcategory code first. The first link of a matching subcategory to a
// different category receives its articles, and the category is then deleted; rimossa stops at one
// move per category. Example: category 40 matching subcategory 7, linked to 3 and 40, gives its
// articles CATEGORIA 3 and SUBCATEGORIA 7.
int SistemazioneArchivi::UNISCI_CATEGORIE()
{
    db::Database &db = archivio();
    Rows categorie(db, QStringLiteral("SELECT CODICE, DESCRIZIONE FROM TB_CATEGORIA WHERE CODICE > 0 "
                                      "ORDER BY CODICE DESC"));
    int rimosse = 0;
    while (categorie.next()) {
        const int categoria = categorie.integer(0);
        mostra(1, cifre(categoria, 5));
        // Apostrophes become spaces before the lookup: a description "L'arte" is searched as "L
        // arte".
        const QString descrizione = categorie.text(1).replace(QLatin1Char('\''), QLatin1Char(' '));
        Rows sottocategorie(
            db, QStringLiteral("SELECT CODICE FROM TB_SUBCATEG WHERE DESCRSUBCAT = ? ORDER BY CODICE"),
            {descrizione});
        bool rimossa = false;
        while (!rimossa && sottocategorie.next()) {
            const int sottocategoria = sottocategorie.integer(0);
            mostra(2, cifre(sottocategoria, 5));
            Rows legami(db,
                        QStringLiteral("SELECT COD_CATEGORIA FROM TBU_CATEG WHERE COD_SOTTOCATEGORIA = ? "
                                       "ORDER BY COD_CATEGORIA"),
                        {sottocategoria});
            while (!rimossa && legami.next()) {
                const int associata = legami.integer(0);
                // A link of the category to itself would move its articles into the category
                // deleted next.
                if (legami.isNull(0) || associata == categoria)
                    continue;
                inUnaTransazione(db, [&] {
                    bound::exec(db,
                                QStringLiteral("UPDATE TB_ARTICOLO SET CATEGORIA = ?, SUBCATEGORIA = ? "
                                               "WHERE CATEGORIA = ?"),
                                {associata, sottocategoria, categoria});
                    bound::exec(db, QStringLiteral("DELETE FROM TBU_CATEG WHERE COD_CATEGORIA = ?"),
                                {categoria});
                    bound::exec(db, QStringLiteral("DELETE FROM TB_CATEGORIA WHERE CODICE = ?"), {categoria});
                });
                rimossa = true;
                ++rimosse;
            }
        }
    }
    return rimosse;
}

// Documents of types 1, 5 and 4 with no card pointing to them are posted again as new ones. Each
// is done in a Numbering transaction with its row locked first. Returns the number posted.
int SistemazioneArchivi::RICONTABILIZZA_DOCUMENTI()
{
    if (servizioMancante(!SERVIZI().contabilizzaComeNuovo))
        return 0;
    db::Database &db = archivio();
    Rows documenti(
        db, QStringLiteral("SELECT TB_DOCUMENTI.CODICE, TB_DOCUMENTI.COD_TIPO FROM TB_DOCUMENTI "
                           "LEFT JOIN TB_SCHEDARIO ON TB_DOCUMENTI.CODICE = TB_SCHEDARIO.COD_DOCUMENTO "
                           "WHERE TB_SCHEDARIO.COD_DOCUMENTO IS NULL AND TB_DOCUMENTI.COD_TIPO IN (1, 5, 4) "
                           "ORDER BY TB_DOCUMENTI.CODICE"));
    int postati = 0;
    while (documenti.next()) {
        const int codice = documenti.integer(0);
        const int tipo = documenti.integer(1);
        mostra(1, QString::number(codice));
        // The posting's messages wait until its transaction has ended.
        MessaggiDifferiti messaggi;
        bool trovato = false;
        inUnaTransazione(
            db,
            [&] {
                // The stored row locked: a document deleted since is not posted.
                trovato = !bound::scalar(db,
                                         QStringLiteral("SELECT CODICE FROM TB_DOCUMENTI WHERE CODICE = ?") +
                                             bound::forUpdate(db),
                                         {codice})
                               .isNull();
                if (trovato) {
                    bound::exec(db, QStringLiteral("UPDATE TB_DOCUMENTI SET QUADRATURA = 0 WHERE CODICE = ?"),
                                {codice});
                    // Runs inside the same transaction as the QUADRATURA reset, so a failure in
                    // the posting undoes the reset too.
                    SERVIZI().contabilizzaComeNuovo(codice, tipo);
                } else
                    bound::exec(
                        db,
                        QStringLiteral("DELETE FROM TB_DOCUMENTI_DA_CONTABILIZZARE WHERE COD_DOCUMENTO = ?"),
                        {codice});
            },
            db::TransactionMode::Numbering);
        if (trovato)
            ++postati;
    }
    return postati;
}

// Copies from the older archive the documents whose code is above the highest one stored here,
// each with its account and lines. Returns the number of documents copied.
int SistemazioneArchivi::RECUPERA_ARCHIVIO_2000()
{
    const db::ConnectionParams p = PARAMETRI_ARCHIVIO_2000();
    // SQLite would make a missing file: the old archive must be there.
    if (p.backend == db::Backend::SQLite && (p.file.isEmpty() || !QFileInfo(p.file).isFile())) {
        NOTIFICA().warning(QStringLiteral("Archivio da recuperare non trovato: ") + p.file);
        return 0;
    }
    db::Database &db = archivio();
    ChiudiDb2000 chiudi;
    try {
        db::Database::open(NOME_DB_2000, p);
    } catch (const db::DbError &e) {
        NOTIFICA().warning(QStringLiteral("Impossibile aprire l'archivio da recuperare: ") + e.message());
        return 0;
    }

    // A bound of what to read (the largest code stored + 1), not a code given.
    const int primo = bound::scalar(db, QStringLiteral("SELECT Max(CODICE) FROM TB_DOCUMENTI")).toInt() + 1;
    db::Query Q_DOCUMENTI(NOME_DB_2000);
    Q_DOCUMENTI.SQL << QStringLiteral("SELECT * FROM TB_DOCUMENTI WHERE CODICE > :CODICE ORDER BY CODICE");
    Q_DOCUMENTI.SetParam(QStringLiteral("CODICE"), primo - 1);
    Q_DOCUMENTI.Open();
    // Reports the number of documents to read before the loop starts.
    mostra(3, QString::number(Q_DOCUMENTI.RecordCount()));
    const auto colonna = [this](const QString &nome) { mostra(2, nome); };
    int copiati = 0;
    for (Q_DOCUMENTI.First(); !Q_DOCUMENTI.Eof(); Q_DOCUMENTI.Next()) {
        const int codice = Q_DOCUMENTI.FieldByName(QStringLiteral("CODICE")).AsInteger();
        const int anagrafica = Q_DOCUMENTI.FieldByName(QStringLiteral("COD_ANAG")).AsInteger();
        mostra(1, Q_DOCUMENTI.FieldByName(QStringLiteral("MOVIM_NUM")).AsString() + QLatin1Char(':') +
                      QLocale().toString(Q_DOCUMENTI.FieldByName(QStringLiteral("MOVIM_DATA")).AsDate(),
                                         QLocale::ShortFormat) +
                      QStringLiteral(" - ") + Q_DOCUMENTI.FieldByName(QStringLiteral("COD_TIPO")).AsString());
        bool copiato = false;
        // The document with its account and lines, or none of them.
        inUnaTransazione(db, [&] {
            // Reset because a deadlock retry runs the lambda again.
            copiato = false;
            // The account comes first. If the old archive has no such account either, a
            // placeholder is inserted that uses the code as its name, with type 'C' and zero
            // payment terms and subcategory.
            if (!esiste(db, QStringLiteral("TB_ANAGRAFICA"), anagrafica)) {
                db::Query Q_ANAGRAFICA(NOME_DB_2000);
                Q_ANAGRAFICA.SQL << QStringLiteral("SELECT * FROM TB_ANAGRAFICA WHERE CODICE = :CODICE");
                Q_ANAGRAFICA.SetParam(QStringLiteral("CODICE"), anagrafica);
                Q_ANAGRAFICA.Open();
                if (!Q_ANAGRAFICA.IsEmpty())
                    copiaRiga(db, QStringLiteral("TB_ANAGRAFICA"), Q_ANAGRAFICA, {}, colonna);
                else
                    bound::exec(
                        db,
                        QStringLiteral("INSERT INTO TB_ANAGRAFICA (CODICE, RAGSOC, CONDIZ_PAGA, COD_TIPO, "
                                       "COD_SUBCATCLI) VALUES (?, ?, 0, 'C', 0)"),
                        {anagrafica, QString::number(anagrafica)});
            }
            // Leaving the lambda by return still commits, so an account inserted above stays even
            // when the document is already here and is skipped.
            if (esiste(db, QStringLiteral("TB_DOCUMENTI"), codice))
                return;
            // posted again here: it takes its place in its party's chain then
            copiaRiga(db, QStringLiteral("TB_DOCUMENTI"), Q_DOCUMENTI,
                      {{QStringLiteral("QUADRATURA"), 0}, {QStringLiteral("POSTO_CONTABILE"), QVariant()}},
                      colonna);
            // The lines are read from the old archive and written inside this document's
            // transaction, so a failure here also undoes the document.
            db::Query Q_MOVIMENTO(NOME_DB_2000);
            Q_MOVIMENTO.SQL << QStringLiteral("SELECT * FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = :CODICE");
            Q_MOVIMENTO.SetParam(QStringLiteral("CODICE"), codice);
            Q_MOVIMENTO.Open();
            for (Q_MOVIMENTO.First(); !Q_MOVIMENTO.Eof(); Q_MOVIMENTO.Next())
                copiaRiga(db, QStringLiteral("TB_MOVIMENTO"), Q_MOVIMENTO, {}, colonna);
            copiato = true;
        });
        if (copiato)
            ++copiati;
    }
    return copiati;
}

// Has the service recompute the customers' cancelled amounts. Then, when there are no reservations
// or azzera is set, it clears each account's list, reservation date, order pause and the two
// deposit fields. The recompute runs outside that transaction.
void SistemazioneArchivi::ELABORA_ANAGRAFICHE_ANNUE(bool azzera)
{
    if (servizioMancante(!SERVIZI().ricalcolaAnnullatoClienti))
        return;
    db::Database &db = archivio();
    SERVIZI().ricalcolaAnnullatoClienti([this](const QString &testo) { mostra(1, testo); });
    const bool prenotazioni =
        bound::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TB_PRENOTAZIONI")).toInt() > 0;
    if (!prenotazioni || azzera)
        inUnaTransazione(db, [&] {
            bound::exec(db,
                        QStringLiteral("UPDATE TB_ANAGRAFICA SET RIF_LISTA = NULL, DATA_PRENOTAZIONE = NULL, "
                                       "FLAG_PAUSA_ORDINI = 0, SCU_ACCONTO_L = 0, SCU_SACCONTO_E = 0"));
        });
    NOTIFICA().information(QStringLiteral("Termine Elaborazione"));
}

// Deletes the reservations of pupils missing from the accounts, one pupil per transaction. Returns
// the number of pupils handled, which also counts a pupil whose reservations the recheck kept.
int SistemazioneArchivi::PULISCI_PRENOTAZIONI()
{
    db::Database &db = archivio();
    Rows alunni(db,
                QStringLiteral("SELECT DISTINCT TB_PRENOTAZIONI.CLIENTE FROM TB_PRENOTAZIONI LEFT JOIN "
                               "TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_PRENOTAZIONI.CLIENTE "
                               "WHERE TB_ANAGRAFICA.CODICE IS NULL AND TB_PRENOTAZIONI.CLIENTE IS NOT NULL"));
    int pulite = 0;
    while (alunni.next()) {
        const int alunno = alunni.integer(0);
        mostra(1, cifre(alunno, 5));
        inUnaTransazione(db, [&] {
            // A pupil entered again meanwhile keeps the reservations.
            bound::exec(db,
                        QStringLiteral("DELETE FROM TB_PRENOTAZIONI WHERE CLIENTE = ? AND NOT EXISTS "
                                       "(SELECT CODICE FROM TB_ANAGRAFICA WHERE CODICE = ?)"),
                        {alunno, alunno});
        });
        ++pulite;
    }
    return pulite;
}

// Has the service realign the supplier orders, reporting its progress through mostra.
void SistemazioneArchivi::VERIFICA_ORDINI_FORNITORE()
{
    if (servizioMancante(!SERVIZI().riallineaOrdiniFornitore))
        return;
    SERVIZI().riallineaOrdiniFornitore([this](const QString &testo) { mostra(1, testo); });
    NOTIFICA().information(QStringLiteral("Termine Elaborazione"));
}

// Returns false, and changes nothing, when the user does not confirm. LongStatements lifts the
// statement time limit while the whole book list is deleted.
bool SistemazioneArchivi::AZZERA_ADOZIONI()
{
    if (!NOTIFICA().confirm(QStringLiteral("Vuoi azzerare le adozioni ?")))
        return false;
    db::Database &db = archivio();
    const db::LongStatements lunghe(db);
    inUnaTransazione(db, [&] { bound::exec(db, QStringLiteral("DELETE FROM SCUO_LISTALIBRI")); });
    NOTIFICA().information(QStringLiteral("Cancellazione effettuata !"));
    return true;
}

// The whole reset runs as one transaction: if any statement fails, nothing is emptied and the last
// codes given stay as they were. Example: documents up to 5000 pass 5000 for TB_DOCUMENTI, while
// an empty table passes 0.
bool SistemazioneArchivi::INIZIALIZZAZIONE_ANNUA()
{
    if (!NOTIFICA().confirm(QStringLiteral("Vuoi procedere con l'INIZIALIZZAZIONE annua ?")))
        return false;
    db::Database &db = archivio();
    CursoreAttesa attesa;
    // Whole-table statements of a big archive may outlast the wait that finds a frozen server.
    const db::LongStatements lunghe(db);
    inUnaTransazione(db, [&] {
        // Codes go on after the reset: the highest codes handed out cover the rows emptied.
        for (const char *tabella : {"TB_DOCUMENTI", "TB_SCHEDARIO"})
            alzaUltimoCodiceDato(
                QLatin1String(tabella),
                bound::scalar(db, QStringLiteral("SELECT Max(CODICE) FROM ") + QLatin1String(tabella))
                    .toInt());
        for (const char *tabella : {"TB_MOVIMENTO", "TB_DOCUMENTI", "TB_SCADENZIARIO", "TB_SCHEDARIO",
                                    "TB_DIFFERITI", "TB_PRENOTAZIONI"})
            bound::exec(db, QStringLiteral("DELETE FROM ") + QLatin1String(tabella));
        for (const RigheCollegate &r : kRigheCollegate) {
            const QString tabella = QLatin1String(r.tabella);
            // Linked tables that this archive does not have are skipped rather than failing the
            // whole reset.
            if (db.hasTable(tabella))
                bound::exec(db, QStringLiteral("DELETE FROM ") + tabella + QStringLiteral(" WHERE ") +
                                    QLatin1String(r.condizione));
        }
        bound::exec(db, QStringLiteral("UPDATE TB_ANAGRAFICA SET SCU_ACCONTO_L = 0.0, SCU_SACCONTO_E = 0.0, "
                                       "RIF_LISTA = NULL, DATA_PRENOTAZIONE = NULL, FLAG_COLIBRI = 0"));
        // Only articles with a stock quantity are touched, which limits the rows written in the
        // one transaction.
        bound::exec(db, QStringLiteral("UPDATE TB_ARTICOLO SET QTA = 0 WHERE QTA <> 0"));
    });
    NOTIFICA().information(QStringLiteral("Termine inizializzazione ."));
    return true;
}

// Returns false, and changes nothing, when the user does not confirm. Like AZZERA_ADOZIONI, it
// empties the whole book list in one transaction, with the statement time limit lifted.
bool SistemazioneArchivi::INIZIALIZZAZIONE_ADOZIONI()
{
    if (!NOTIFICA().confirm(QStringLiteral("Vuoi procedere con l'INIZIALIZZAZIONE annua delle ADOZIONI?")))
        return false;
    db::Database &db = archivio();
    const db::LongStatements lunghe(db);
    inUnaTransazione(db, [&] { bound::exec(db, QStringLiteral("DELETE FROM SCUO_LISTALIBRI")); });
    NOTIFICA().information(QStringLiteral("Termine inizializzazione ."));
    return true;
}
