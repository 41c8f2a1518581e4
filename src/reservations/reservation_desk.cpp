/*
 * Serves the reservation desk: searching the accounts that reserve, and handling their deposits,
 * subjects, pause and company flags, earlier school years and their own fields, each as a function
 * over a db::Database. Searches build a condition string and its value list together and hand both
 * to leggi, which joins the accounts to per-pupil counts of their reservation states. Each write
 * runs in a db::Transaction inside db::retryOnDeadlock, and inserts under a freshly generated code
 * are retried up to three times on a duplicate key. Earlier years are read from a per-year SQLite
 * file opened under the single connection name kSupporto and closed by ChiudiSupporto, with the
 * answers cached in the current database.
 */
#include "reservations/reservation_desk.h"

#include "core/base/date_text.h"
#include "core/base/installation.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/data/sql_dialects.h"
#include "core/records/codes.h"
#include "core/session/data_module.h"
#include "reservations/engine.h"
#include "reservations/reservation_slips.h"
#include "reservations/title_work.h"
#include "reservations/variants.h"

#include <QFileInfo>
#include <QLocale>
#include <cmath>

namespace
{

// The installation variants of the reservation desk, one row each.
enum class VarianteBanco {
    SoloConCodice, // an empty search lists accounts with an internal code only
};

// The table is built on the first call and shared afterwards.
const installazione::Varianti<VarianteBanco> &variantiBanco()
{
    static const installazione::Varianti<VarianteBanco> tabella{
        {VarianteBanco::SoloConCodice, {1096}},
    };
    return tabella;
}

} // namespace

using bound::Rows;

namespace
{

// A single connection name serves every yearly archive: apriArchivioAnno opens under it and
// ChiudiSupporto closes it, so only one archive is open at a time.
const QString kSupporto = QStringLiteral("ARCHIVIO_SUPPORTO");

bool multiDitta()
{
    // Only the setting "S" turns on the per-company filters in this file.
    return IMPOSTAZIONI.MULTIDITTA == QLatin1String("S");
}

// The serving number as stored: padded to 3 digits where the installation pads new ones.
QString codiceServizio(const QString &testo)
{
    // A non-negative number is formatted by FORMATTA_COD_INTERNO_NUOVO when the installation uses
    // three-digit codes, so "7" matches the codes NUOVO_PRENOTANTE creates. Anything else,
    // negative numbers included, is compared as trimmed text.
    bool numero = false;
    const int n = testo.trimmed().toInt(&numero);
    if (numero && n >= 0 && variantePrenotazioni().codiceInternoTreCifre)
        return FORMATTA_COD_INTERNO_NUOVO(n);
    return testo.trimmed();
}

// Reads the accounts that match the pupil conditions, plus an optional company condition on P, in
// the order chosen by ordinamento. Each pupil condition starts with " AND " and is written on
// alias A.
QVector<RIGA_PRENOTANTE> leggi(db::Database &db, const QString &condizioniAlunno,
                               const QVariantList &valoriAlunno, const QString &condizioneDitta,
                               const QVariantList &valoriDitta, const QString &ordinamento)
{
    // The reservations are grouped only for the pupils the search can find. The account kind is
    // written "+A.COD_TIPO" (the same value and comparison): nearly every account of a desk is a
    // pupil, and SQLite, led to the index on the kind, read the table again for each of them
    // instead of reading it once; an index on the code or the serving code still serves.
    QString interna =
        QStringLiteral("+A.COD_TIPO = 'C' AND A.CODICE <> 0 AND A.COD_SUBCATCLI = 1") + condizioniAlunno;
    // The pupil conditions are reused inside the subquery on alias B. The replace rewrites every
    // "A." in that text, so a condition must name its columns through "A." and carry its values
    // only as placeholders.
    interna.replace(QStringLiteral("A."), QStringLiteral("B."));
    const QString condizioni = condizioniAlunno + condizioneDitta;
    // Values follow placeholder order: the pupil values for the subquery, the same values again
    // for the outer WHERE, then the company values, which only the outer WHERE uses.
    QVariantList valori = valoriAlunno;
    valori += valoriAlunno;
    valori += valoriDitta;
    const QString sql =
        QStringLiteral(
            "SELECT A.CODICE, A.COD_INTERNO, A.COGNOME, A.NOME, A.TEL, A.FLAG_COLIBRI, A.FLAG_PAUSA_ORDINI, "
            "A.RIF_LISTA, A.ANNULLATO, P.DITTA, P.STATI, P.N1, P.N2, P.N3 "
            "FROM TB_ANAGRAFICA A LEFT JOIN (SELECT CLIENTE, MIN(COD_DITTA) AS DITTA, "
            "COUNT(DISTINCT STATO) AS STATI, SUM(CASE WHEN STATO = 1 THEN 1 ELSE 0 END) AS N1, "
            "SUM(CASE WHEN STATO = 2 THEN 1 ELSE 0 END) AS N2, SUM(CASE WHEN STATO = 3 THEN 1 ELSE 0 END) AS "
            "N3 "
            "FROM TB_PRENOTAZIONI WHERE CLIENTE IN (SELECT B.CODICE FROM TB_ANAGRAFICA B WHERE ") +
        interna +
        QStringLiteral(") GROUP BY CLIENTE) P ON P.CLIENTE = A.CODICE "
                       "WHERE +A.COD_TIPO = 'C' AND A.CODICE <> 0 AND A.COD_SUBCATCLI = 1") +
        condizioni + QStringLiteral(" ORDER BY ") +
        (ordinamento == QLatin1String("COD_INTERNO") ? QStringLiteral("A.COD_INTERNO, A.CODICE")
                                                     : QStringLiteral("A.COGNOME, A.NOME, A.CODICE"));
    Rows r(db, sql, valori);
    QVector<RIGA_PRENOTANTE> righe;
    righe.reserve(r.size());
    while (r.next()) {
        RIGA_PRENOTANTE p;
        p.CODICE = r.integer(0);
        p.COD_INTERNO = r.text(1);
        p.COGNOME = r.text(2);
        p.NOME = r.text(3);
        p.TEL = r.text(4);
        p.FLAG_COLIBRI = r.integer(5);
        p.FLAG_PAUSA_ORDINI = r.integer(6);
        p.RIF_LISTA = r.integer(7);
        p.ANNULLATO = r.integer(8) != 0;
        p.COD_DITTA = r.integer(9);
        const int stati = r.integer(10);
        const int n1 = r.integer(11), n2 = r.integer(12), n3 = r.integer(13);
        // These fields are derived from the grouped counts. QtaOrdine counts state-1 rows. News
        // and QtaNews come from state-2 rows. Situazione holds only when every row is in state 3
        // (one distinct state and at least one row of 3), so here it never coexists with News.
        p.QtaOrdine = n1;
        p.News = n2 > 0;
        p.QtaNews = n2;
        p.Situazione = stati == 1 && n3 > 0;
        righe << p;
    }
    return righe;
}

} // namespace

// A code longer than 11 characters loses its first 7 characters and its last one; for example, 13
// characters keep the 5 from the eighth to the twelfth. Shorter codes are read whole. A
// non-numeric or negative result gives -1.
qint64 CODICE_DA_BARCODE(const QString &barcode)
{
    QString resto = barcode.trimmed();
    if (resto.size() > 11)
        resto = resto.mid(7, resto.size() - 8);
    bool numero = false;
    const qint64 codice = resto.toLongLong(&numero);
    return numero && codice >= 0 ? codice : -1;
}

QString ORDINAMENTO_PRENOTANTI(const QString &memorizzato)
{
    // Only "COD_INTERNO" is kept. Any other stored value, an empty one included, falls back to
    // surname and name, which is also the order leggi uses for anything other than "COD_INTERNO".
    return memorizzato == QLatin1String("COD_INTERNO") ? memorizzato : QStringLiteral("COGNOME, NOME");
}

QVector<RIGA_PRENOTANTE> CERCA_PRENOTANTI(db::Database &db, const CRITERI_PRENOTANTI &c)
{
    QString condizioni;
    QVariantList valori;
    // With barcodes enabled and one typed, the barcode alone selects the account, and surname and
    // name are ignored.
    if (IMPOSTAZIONI.SCUO_BARCODE == QLatin1String("S") && !c.BARCODE.trimmed().isEmpty()) {
        condizioni += QStringLiteral(" AND A.CODICE = ?");
        valori << CODICE_DA_BARCODE(c.BARCODE);
    } else {
        if (!c.COGNOME.isEmpty()) {
            condizioni += QStringLiteral(" AND A.COGNOME LIKE ? ESCAPE '!'");
            // likeAnywhere supplies a pattern escaped with '!', matching what the ESCAPE clause
            // declares.
            valori << likeAnywhere(c.COGNOME);
        }
        if (!c.NOME.isEmpty()) {
            condizioni += QStringLiteral(" AND A.NOME LIKE ? ESCAPE '!'");
            valori << likeAnywhere(c.NOME);
        }
    }
    // A serving code narrows any search. Without one, the SoloConCodice variant hides accounts
    // that lack a code, but only when no name or barcode was typed.
    if (!c.CODICE_SERVIZIO.trimmed().isEmpty()) {
        condizioni += QStringLiteral(" AND A.COD_INTERNO = ?");
        valori << codiceServizio(c.CODICE_SERVIZIO);
    } else if (variantiBanco().attiva(VarianteBanco::SoloConCodice) && c.COGNOME.isEmpty() &&
               c.NOME.isEmpty() && c.BARCODE.trimmed().isEmpty()) {
        condizioni += QStringLiteral(" AND A.COD_INTERNO <> ''");
    }
    if (c.SOLO_PAUSA)
        condizioni += QStringLiteral(" AND A.FLAG_PAUSA_ORDINI = 1");
    const QString ordine = ORDINAMENTO_PRENOTANTI(c.ORDINAMENTO);
    // In multi-company mode, the search first returns accounts whose lowest reservation company is
    // this one. Only when none match does it fall back to accounts with no reservations at all.
    if (!multiDitta())
        return leggi(db, condizioni, valori, {}, {}, ordine);
    const QVector<RIGA_PRENOTANTE> righe =
        leggi(db, condizioni, valori, QStringLiteral(" AND P.DITTA = ?"), {IMPOSTAZIONI.CODICEDITTA}, ordine);
    if (!righe.isEmpty())
        return righe;
    return leggi(db, condizioni, valori, QStringLiteral(" AND P.DITTA IS NULL"), {}, ordine);
}

RIEPILOGO_PRENOTANTE RIEPILOGO_PRENOTAZIONI(db::Database &db, int alunno)
{
    // Groups by section, but only the first group, the one with the lowest RIF_LISTA, is read.
    // Prices are summed once per reservation row and are not multiplied by QTA.
    Rows r(db,
           QStringLiteral("SELECT P.RIF_LISTA, SUM(A.PREZZO), SUM(P.QTA), MIN(P.DATA_PRENOT) "
                          "FROM TB_PRENOTAZIONI P LEFT JOIN TB_ARTICOLO A ON A.CODICE = P.LIBRO "
                          "WHERE P.CLIENTE = ? GROUP BY P.RIF_LISTA, P.CLIENTE ORDER BY P.RIF_LISTA"),
           {alunno});
    RIEPILOGO_PRENOTANTE s;
    // With no reservation, presente stays false and the other fields keep their defaults.
    if (r.next()) {
        s.presente = true;
        s.RIF_LISTA = r.integer(0);
        s.S_PREZZO = r.number(1);
        s.TOT_QTA = r.number(2);
        s.DPRENOT = r.date(3);
    }
    return s;
}

QVector<ACCONTO_PRENOTANTE> ACCONTI_PRENOTANTE(db::Database &db, int alunno)
{
    // Newest payment first, the reverse of LEGGI_ACCONTI.
    Rows r(db,
           QStringLiteral("SELECT CODICE, DATA_VERSAMENTO, IMPORTO, FLAG FROM SCUO_ACCONTI "
                          "WHERE CODICE_CLIENTE = ? ORDER BY DATA_VERSAMENTO DESC, CODICE DESC"),
           {alunno});
    QVector<ACCONTO_PRENOTANTE> acconti;
    while (r.next())
        acconti << ACCONTO_PRENOTANTE{r.integer(0), r.isNull(1) ? QDate() : r.date(1), r.number(2),
                                      r.integer(3)};
    return acconti;
}

QString LEGGI_ACCONTO_DIGITATO(const QString &data, const QString &importo, ACCONTO_PRENOTANTE &acconto)
{
    // Returns an error message, or an empty string with acconto filled in; on error acconto is
    // left untouched. A zero amount is refused, but a negative one is accepted.
    const QDate giorno = leggiData(data).value_or(QDate());
    if (!giorno.isValid())
        return QStringLiteral("Data del versamento non valida (gg/mm/aaaa).");
    const std::optional<double> letto = leggiDecimale(importo);
    if (!letto || *letto == 0)
        return QStringLiteral("Importo dell'acconto non valido.");
    const double valore = *letto;
    acconto.DATA_VERSAMENTO = giorno;
    acconto.IMPORTO = valore;
    return {};
}

void SALVA_ACCONTI_PRENOTANTE(db::Database &db, int alunno, QVector<ACCONTO_PRENOTANTE> &righe)
{
    // At most three attempts; a further attempt is made only on a duplicate key caused by codes
    // another workstation took meanwhile.
    for (int tentativo = 1;; ++tentativo) {
        QVector<ACCONTO_PRENOTANTE> salvate = righe;
        try {
            db::retryOnDeadlock(db, [&] {
                // The working copy restarts from righe on each attempt, so codes assigned by a
                // failed or deadlocked attempt are dropped. righe receives the new codes only
                // after the commit.
                salvate = righe;
                db::Transaction tx(db, db::TransactionMode::RowLocked);
                // The pupil under its lock, then each row updated: nothing is written for a pupil
                // or a row deleted meanwhile.
                if (!bound::lockedRowExists(db, QStringLiteral("TB_ANAGRAFICA"), QStringLiteral("CODICE"),
                                            alunno))
                    throw db::DbError::conflict(QStringLiteral("TB_ANAGRAFICA"));
                for (ACCONTO_PRENOTANTE &a : salvate) {
                    const QVariant data = bound::day(a.DATA_VERSAMENTO);
                    // An existing row must still belong to the pupil under its lock. Only its date
                    // and amount are updated; its flag is left as stored.
                    if (a.CODICE != 0) {
                        if (bound::scalar(
                                db,
                                QStringLiteral("SELECT CODICE_CLIENTE FROM SCUO_ACCONTI WHERE CODICE = ?") +
                                    bound::forUpdate(db),
                                {a.CODICE})
                                .toInt() != alunno)
                            throw db::DbError::conflict(QStringLiteral("SCUO_ACCONTI"));
                        bound::exec(db,
                                    QStringLiteral("UPDATE SCUO_ACCONTI SET DATA_VERSAMENTO = ?, IMPORTO = ? "
                                                   "WHERE CODICE = ? AND CODICE_CLIENTE = ?"),
                                    {data, a.IMPORTO, a.CODICE, alunno});
                        continue;
                    }
                    // A row without a code gets a fresh one inside the transaction and is inserted
                    // together with its flag.
                    a.CODICE = GENERA_CODICE(QStringLiteral("SCUO_ACCONTI"));
                    bound::exec(
                        db,
                        QStringLiteral("INSERT INTO SCUO_ACCONTI (CODICE, CODICE_CLIENTE, DATA_VERSAMENTO, "
                                       "IMPORTO, FLAG) VALUES (?, ?, ?, ?, ?)"),
                        {a.CODICE, alunno, data, a.IMPORTO, a.FLAG});
                }
                tx.commit();
            });
            righe = salvate;
            return;
        } catch (const db::DbError &e) {
            // A code taken meanwhile by another workstation: new codes and again.
            if (!e.isDuplicateKey() || tentativo >= 3)
                throw;
        }
    }
}

bool ELIMINA_ACCONTO_PRENOTANTE(db::Database &db, int alunno, const ACCONTO_PRENOTANTE &letto)
{
    bool eliminato = false;
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db, db::TransactionMode::RowLocked);
        // The row under its lock, still the pupil's and as it was read.
        Rows r(db,
               QStringLiteral(
                   "SELECT CODICE_CLIENTE, DATA_VERSAMENTO, IMPORTO FROM SCUO_ACCONTI WHERE CODICE = ?") +
                   bound::forUpdate(db),
               {letto.CODICE});
        // The row is deleted only when it exists, belongs to the pupil, and still has the date and
        // amount that were read (within 0.000001); the flag is not compared. Otherwise nothing is
        // committed and false is returned.
        eliminato =
            r.next() && r.integer(0) == alunno &&
            (r.isNull(1) ? QDate() : r.date(1)) == letto.DATA_VERSAMENTO &&
            qAbs(r.number(2) - letto.IMPORTO) < 0.000001 &&
            bound::exec(db, QStringLiteral("DELETE FROM SCUO_ACCONTI WHERE CODICE = ?"), {letto.CODICE}) > 0;
        if (eliminato)
            tx.commit();
    });
    return eliminato;
}

// Worked: with 100 paid and rows of 30 and 20, the balance is 50; a negative row raises the
// balance.
double SALDO_ACCONTO_PRENOTANTE(double accontoVersato, const QVector<ACCONTO_PRENOTANTE> &righe)
{
    double versati = 0;
    for (const ACCONTO_PRENOTANTE &a : righe)
        versati += a.IMPORTO;
    return accontoVersato - versati;
}

// --- Subjects of the pupil ----------------------------------------------------------------

QVector<MATERIA_PRENOTANTE> MATERIE_DISPONIBILI(db::Database &db)
{
    // Only subjects with FLAG_01 = 1 are offered.
    Rows r(db, QStringLiteral("SELECT CODICE, DESCRSUBCAT FROM TB_SUBCATEG WHERE FLAG_01 = 1 "
                              "ORDER BY DESCRSUBCAT, CODICE"));
    QVector<MATERIA_PRENOTANTE> materie;
    while (r.next())
        materie << MATERIA_PRENOTANTE{r.integer(0), r.text(1)};
    return materie;
}

QVector<MATERIA_PRENOTANTE> MATERIE_PRENOTANTE(db::Database &db, int alunno)
{
    // The left join keeps a subject whose code has no TB_SUBCATEG row, with its description read
    // from NULL.
    Rows r(db,
           QStringLiteral("SELECT DISTINCT M.COD_MATERIA, S.DESCRSUBCAT FROM TB_ANAGRAFICA_PRENOTAZIONI M "
                          "LEFT JOIN TB_SUBCATEG S ON S.CODICE = M.COD_MATERIA WHERE M.COD_ANAGRAFICA = ? "
                          "ORDER BY S.DESCRSUBCAT, M.COD_MATERIA"),
           {alunno});
    QVector<MATERIA_PRENOTANTE> materie;
    while (r.next())
        materie << MATERIA_PRENOTANTE{r.integer(0), r.text(1)};
    return materie;
}

bool AGGIUNGI_MATERIA_PRENOTANTE(db::Database &db, int alunno, int materia)
{
    bool aggiunta = false;
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db, db::TransactionMode::RowLocked);
        if (!bound::lockedRowExists(db, QStringLiteral("TB_ANAGRAFICA"), QStringLiteral("CODICE"), alunno))
            throw db::DbError::conflict(QStringLiteral("TB_ANAGRAFICA"));
        // A subject that is already linked answers false without inserting, and the transaction
        // still commits.
        aggiunta = bound::scalar(db,
                                 QStringLiteral("SELECT COUNT(*) FROM TB_ANAGRAFICA_PRENOTAZIONI "
                                                "WHERE COD_ANAGRAFICA = ? AND COD_MATERIA = ?"),
                                 {alunno, materia})
                       .toInt() == 0;
        if (aggiunta)
            bound::exec(db,
                        QStringLiteral("INSERT INTO TB_ANAGRAFICA_PRENOTAZIONI (COD_ANAGRAFICA, COD_MATERIA) "
                                       "VALUES (?, ?)"),
                        {alunno, materia});
        tx.commit();
    });
    return aggiunta;
}

void ELIMINA_MATERIA_PRENOTANTE(db::Database &db, int alunno, int materia)
{
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db);
        // Deleting a subject that is not linked raises no error, and no lock on the pupil is
        // taken.
        bound::exec(
            db,
            QStringLiteral(
                "DELETE FROM TB_ANAGRAFICA_PRENOTAZIONI WHERE COD_ANAGRAFICA = ? AND COD_MATERIA = ?"),
            {alunno, materia});
        tx.commit();
    });
}

// --- The reservation sheet of a pupil -----------------------------------------------------

STAMPA_PRENOTANTE DATI_STAMPA_PRENOTANTE(db::Database &db, int alunno)
{
    STAMPA_PRENOTANTE s;
    // The class comes from the summary's first group. The header and deposit are filled only when
    // the pupil row exists.
    const RIEPILOGO_PRENOTANTE riepilogo = RIEPILOGO_PRENOTAZIONI(db, alunno);
    s.CLASSE = riepilogo.RIF_LISTA;
    Rows a(db, QStringLiteral("SELECT COGNOME, NOME, SCU_ACCONTO_L, TEL FROM TB_ANAGRAFICA WHERE CODICE = ?"),
           {alunno});
    if (a.next()) {
        s.ACCONTO = a.number(2);
        s.INTESTAZIONE =
            INTESTAZIONE_STPRENOTAZIONE(a.text(0), a.text(1), s.ACCONTO, a.text(3), riepilogo.DPRENOT);
    }
    return s;
}

QString TESTO_SITUAZIONE(const RIGA_PRENOTANTE &p)
{
    QString testo;
    // Worked: Situazione without News gives "EVASO", and News with QtaNews 2 gives "Nuovi ARRIVI :
    // 2". A QtaOrdine of 3 then adds "In ordine : 3", preceded by ", " when text is already
    // present.
    if (p.Situazione && !p.News)
        testo = QStringLiteral("EVASO");
    else if (p.News && !p.Situazione)
        testo = QStringLiteral("Nuovi ARRIVI : %1").arg(p.QtaNews);
    if (p.QtaOrdine > 0)
        testo += (testo.isEmpty() ? QString() : QStringLiteral(", ")) +
                 QStringLiteral("In ordine : %1").arg(p.QtaOrdine);
    return testo;
}

int NUOVO_PRENOTANTE(db::Database &db, const QString &cognome, const QString &nome)
{
    int codice = 0;
    for (int tentativo = 1;; ++tentativo) {
        // A fresh code is generated on each of at most three attempts, and an attempt is retried
        // only on a duplicate key.
        codice = GENERA_CODICE(QStringLiteral("TB_ANAGRAFICA"));
        try {
            db::retryOnDeadlock(db, [&] {
                db::Transaction tx(db);
                QVariant codInterno;
                // The internal code is computed inside the transaction, and only when three-digit
                // codes are in use; otherwise COD_INTERNO is stored as NULL.
                if (variantePrenotazioni().codiceInternoTreCifre)
                    codInterno = FORMATTA_COD_INTERNO_NUOVO(
                        CALCOLA_PROSSIMO_COD_INTERNO(db, IMPOSTAZIONI.CODICEDITTA));
                // RAGSOC is the surname and name joined by a space and trimmed, so a missing part
                // leaves no stray space at either end.
                bound::exec(
                    db,
                    QStringLiteral(
                        "INSERT INTO TB_ANAGRAFICA (CODICE, COD_TIPO, COD_SUBCATCLI, RAGSOC, COGNOME, "
                        "NOME, COD_INTERNO, SCUO_TIPOALUNNO, FLAG_COLIBRI, FLAG_PAUSA_ORDINI, "
                        "RIF_LISTA, ANNULLATO) VALUES (?, 'C', 1, ?, ?, ?, ?, 0, 0, 0, 0, 0)"),
                    {codice, (cognome + QLatin1Char(' ') + nome).trimmed(), cognome, nome, codInterno});
                tx.commit();
            });
            return codice;
        } catch (const db::DbError &e) {
            if (!e.isDuplicateKey() || tentativo >= 3)
                throw;
        }
    }
}

void IMPOSTA_PAUSA_PRENOTANTE(db::Database &db, int alunno, bool pausa)
{
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db, db::TransactionMode::RowLocked);
        // The pause flag goes on every reservation of the pupil and on the account. Then, in the
        // same transaction, each reserved title is passed to ASSEGNA_COPIE_ARRIVATE with its
        // stored stock.
        bound::exec(db, QStringLiteral("UPDATE TB_PRENOTAZIONI SET FLAG_PAUSA_ORDINI = ? WHERE CLIENTE = ?"),
                    {pausa ? 1 : 0, alunno});
        bound::exec(db, QStringLiteral("UPDATE TB_ANAGRAFICA SET FLAG_PAUSA_ORDINI = ? WHERE CODICE = ?"),
                    {pausa ? 1 : 0, alunno});
        Rows libri(db,
                   QStringLiteral(
                       "SELECT DISTINCT P.LIBRO, A.QTA FROM TB_PRENOTAZIONI P "
                       "INNER JOIN TB_ARTICOLO A ON A.CODICE = P.LIBRO WHERE P.CLIENTE = ? ORDER BY P.LIBRO"),
                   {alunno});
        while (libri.next()) {
            SCH_ARTICOLO a;
            a.CODICE = libri.integer(0);
            a.QTA = libri.number(1);
            ASSEGNA_COPIE_ARRIVATE(db, a);
        }
        tx.commit();
    });
}

bool SPOSTA_DITTA_PRENOTANTE(db::Database &db, int alunno, int ditta)
{
    // The current company is the lowest among the pupil's reservations. When it already equals
    // ditta, nothing is written and false is returned. A pupil without reservations is always
    // moved.
    const QVariant attuale = bound::scalar(
        db, QStringLiteral("SELECT MIN(COD_DITTA) FROM TB_PRENOTAZIONI WHERE CLIENTE = ?"), {alunno});
    if (!attuale.isNull() && attuale.toInt() == ditta)
        return false;
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db, db::TransactionMode::Numbering);
        // A new internal code is computed for the target company and replaces the account's code,
        // inside the Numbering transaction mode.
        const QString codice = FORMATTA_COD_INTERNO_NUOVO(CALCOLA_PROSSIMO_COD_INTERNO(db, ditta));
        bound::exec(db, QStringLiteral("UPDATE TB_PRENOTAZIONI SET COD_DITTA = ? WHERE CLIENTE = ?"),
                    {ditta, alunno});
        bound::exec(db, QStringLiteral("UPDATE TB_ANAGRAFICA SET COD_INTERNO = ? WHERE CODICE = ?"),
                    {codice, alunno});
        tx.commit();
    });
    return true;
}

// --- Earlier school years -----------------------------------------------------------------

QString FILE_ARCHIVIO_ANNO(int anno)
{
    // Worked: a main file /dati/base.db with anno 7 gives /dati/base_7.db; a main file without a
    // suffix gets no dot.
    const QFileInfo principale(percorsoLocale(IMPOSTAZIONI.DB_Principale));
    const QString estensione = principale.suffix();
    return principale.path() + QLatin1Char('/') + principale.completeBaseName() +
           QStringLiteral("_%1").arg(anno) +
           (estensione.isEmpty() ? QString() : QLatin1Char('.') + estensione);
}

namespace
{

// The yearly archive, connected as the support archive; nullptr when the file is not there.
db::Database *apriArchivioAnno(int anno)
{
    const QString file = FILE_ARCHIVIO_ANNO(anno);
    // A blank main path or a missing file opens nothing and returns nullptr.
    if (IMPOSTAZIONI.DB_Principale.trimmed().isEmpty() || !QFileInfo(file).isFile())
        return nullptr;
    db::ConnectionParams p;
    p.backend = db::Backend::SQLite;
    p.file = file;
    return &db::Database::open(kSupporto, p);
}

struct ChiudiSupporto {
    // Closes the support connection when the scope ends, including when it ends through an
    // exception.
    ~ChiudiSupporto() { db::Database::close(kSupporto); }
};

} // namespace

QVector<ANNO_PRENOTANTE> ANNI_PRENOTANTE(db::Database &db, int alunno, int annoCorrente)
{
    QVector<ANNO_PRENOTANTE> anni;
    ChiudiSupporto chiudi;
    // The five years before annoCorrente, oldest first.
    for (int anno = annoCorrente - 5; anno <= annoCorrente - 1; ++anno) {
        Rows cache(db,
                   QStringLiteral("SELECT STATO, RIF_LISTA FROM TB_ANAGRAFICA_PRENOTAZIONI_ANNI "
                                  "WHERE COD_ANAGRAFICA = ? AND ANNO = ?"),
                   {alunno, anno});
        // A cached year answers without opening the archive. STATO 1 means the pupil had
        // reservations and adds the year with its cached section; STATO 0 skips the year.
        if (cache.next()) {
            if (cache.integer(0) == 1)
                anni << ANNO_PRENOTANTE{anno, cache.integer(1)};
            continue;
        }
        db::Database *archivio = apriArchivioAnno(anno);
        // A year whose archive file is missing is not cached, so later calls look for the file
        // again.
        if (!archivio)
            continue;
        int stato = 0, rifLista = 0;
        try {
            Rows r(*archivio,
                   QStringLiteral(
                       "SELECT RIF_LISTA FROM TB_PRENOTAZIONI WHERE CLIENTE = ? ORDER BY RIF_LISTA DESC"),
                   {alunno});
            // The descending order makes the highest RIF_LISTA the year's section.
            if (r.next()) {
                stato = 1;
                rifLista = r.integer(0);
            }
        } catch (const db::DbError &) {
            // An archive without reservations answers "none".
        }
        // The archive is closed before the cache is written, and the year is cached either as
        // found or as none.
        db::Database::close(kSupporto);
        db::retryOnDeadlock(db, [&] {
            db::Transaction tx(db);
            bound::exec(
                db,
                QStringLiteral("INSERT INTO TB_ANAGRAFICA_PRENOTAZIONI_ANNI (COD_ANAGRAFICA, ANNO, STATO, "
                               "RIF_LISTA) VALUES (?, ?, ?, ?)"),
                {alunno, anno, stato, rifLista});
            tx.commit();
        });
        if (stato == 1)
            anni << ANNO_PRENOTANTE{anno, rifLista};
    }
    return anni;
}

LIBRI_ANNO ELENCO_LIBRI_ANNO(db::Database &db, int alunno, int anno)
{
    LIBRI_ANNO l;
    ChiudiSupporto chiudi;
    db::Database *archivio = apriArchivioAnno(anno);
    if (!archivio)
        return l;
    // Set as soon as the archive opens, even if its query then fails.
    l.archivio = true;
    QVector<int> libri;
    try {
        Rows r(*archivio,
               QStringLiteral(
                   "SELECT P.LIBRO, S.NOMINATIVO, C.CLASSE, C.SEZIONE FROM TB_PRENOTAZIONI P "
                   "LEFT JOIN SCUO_CLASSE C ON C.CODICE = P.RIF_LISTA "
                   "LEFT JOIN SCUO_SCUOLA S ON S.CODICE = C.SCUOLA WHERE P.CLIENTE = ? ORDER BY P.LIBRO"),
               {alunno});
        while (r.next()) {
            libri << r.integer(0);
            // School and class come from the first row that has a school name; later rows only add
            // titles.
            if (!r.isNull(1) && l.SCUOLA.isEmpty()) {
                l.SCUOLA = r.text(1);
                l.CLASSE = r.text(2) + QStringLiteral(" sez. : ") + r.text(3);
            }
        }
    } catch (const db::DbError &) {
        // An archive without reservations lists nothing.
    }
    // Titles are described from the current database's TB_ARTICOLO after the archive has been
    // read, in the archive's order of titles.
    for (const int libro : libri)
        l.TITOLI << bound::scalar(db, QStringLiteral("SELECT DESCRIZIONE FROM TB_ARTICOLO WHERE CODICE = ?"),
                                  {libro})
                        .toString();
    return l;
}

// --- Paused pupils ------------------------------------------------------------------------

QVector<ALUNNO_IN_PAUSA> ELENCO_ALUNNI_IN_PAUSA(db::Database &db)
{
    Rows r(db,
           QStringLiteral("SELECT CODICE, COGNOME, NOME FROM TB_ANAGRAFICA WHERE COD_TIPO = 'C' "
                          "AND FLAG_PAUSA_ORDINI = 1 AND COD_SUBCATCLI = 1 ORDER BY COGNOME, NOME, CODICE"));
    QVector<ALUNNO_IN_PAUSA> elenco;
    while (r.next())
        elenco << ALUNNO_IN_PAUSA{r.integer(0), r.text(1) + QLatin1Char(' ') + r.text(2)};
    return elenco;
}

void RIATTIVA_ALUNNI(db::Database &db, const QVector<int> &codici)
{
    // An empty list opens no transaction.
    if (codici.isEmpty())
        return;
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db);
        // Only the account flag is cleared; reservation rows keep their pause flag, unlike
        // IMPOSTA_PAUSA_PRENOTANTE, which writes both.
        for (const int codice : codici)
            bound::exec(db, QStringLiteral("UPDATE TB_ANAGRAFICA SET FLAG_PAUSA_ORDINI = 0 WHERE CODICE = ?"),
                        {codice});
        tx.commit();
    });
}

// --- Reservations waiting at the counter --------------------------------------------------

QVector<RIGA_DA_RITIRARE> ELENCO_PRENOTAZIONI_STATO(db::Database &db, int stato)
{
    QVariantList valori{stato};
    QString ditta;
    // In multi-company mode, only this company's reservations are listed.
    if (multiDitta()) {
        ditta = QStringLiteral(" AND P.COD_DITTA = ?");
        valori << IMPOSTAZIONI.CODICEDITTA;
    }
    Rows r(db,
           QStringLiteral("SELECT P.STATO, P.CLIENTE, P.RIF_LISTA, P.DATA_PRENOT, SUM(P.QTA) AS TOT_QTA, "
                          "MIN(A.COGNOME), MIN(A.NOME), MIN(A.RAGSOC) "
                          "FROM TB_PRENOTAZIONI P LEFT JOIN TB_ANAGRAFICA A ON A.CODICE = P.CLIENTE "
                          "WHERE P.STATO = ?") +
               ditta +
               QStringLiteral(" GROUP BY P.STATO, P.CLIENTE, P.RIF_LISTA, P.DATA_PRENOT "
                              "ORDER BY P.DATA_PRENOT, P.CLIENTE, P.RIF_LISTA"),
           valori);
    QVector<RIGA_DA_RITIRARE> righe;
    while (r.next()) {
        RIGA_DA_RITIRARE g;
        g.STATO = r.integer(0);
        g.CLIENTE = r.integer(1);
        g.RIF_LISTA = r.integer(2);
        g.DATA_PRENOT = r.date(3);
        g.TOT_QTA = r.number(4);
        const QString nome = (r.text(5) + QLatin1Char(' ') + r.text(6)).trimmed();
        // When surname and name are both blank, RAGSOC is used as the name instead.
        g.NOMINATIVO = nome.isEmpty() ? r.text(7) : nome;
        righe << g;
    }
    return righe;
}

int GIORNI_DA_PRENOTAZIONE(const QDate &prenotazione, const QDateTime &adesso)
{
    // The reservation day itself is counted: the same day gives 1 and the day before gives 2,
    // while invalid or future dates give 0.
    if (!prenotazione.isValid() || prenotazione > adesso.date())
        return 0;
    return int(prenotazione.daysTo(adesso.date())) + 1;
}

// --- Opening of the desk ------------------------------------------------------------------

int PULISCI_PRENOTAZIONI_SCHEDA(db::Database &db)
{
    int riaperte = 0;
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db);
        // Reservations with zero quantity are deleted first, inside the same transaction.
        bound::exec(db, QStringLiteral("DELETE FROM TB_PRENOTAZIONI WHERE QTA = 0"));
        QVariantList v;
        QString ditta;
        if (multiDitta()) {
            ditta = QStringLiteral(" AND P.COD_DITTA = ? AND D.COD_DITTA = ?");
            v << IMPOSTAZIONI.CODICEDITTA << IMPOSTAZIONI.CODICEDITTA;
        }
        // Finds state-1 reservations whose movement and document match the tested values, filtered
        // to this company in multi-company mode. These reservations go back to state 0 with their
        // order date and order code cleared.
        Rows r(db,
               QStringLiteral(
                   "SELECT DISTINCT P.LIBRO, P.CLIENTE FROM (TB_PRENOTAZIONI P INNER JOIN TB_MOVIMENTO M "
                   "ON M.COD_DOCUMENTO = P.COD_ORDINE AND M.COD_ARTICOLO = P.LIBRO) "
                   "INNER JOIN TB_DOCUMENTI D ON D.CODICE = M.COD_DOCUMENTO "
                   "WHERE D.COD_TIPO = 10 AND M.STATO = 11 AND P.STATO = 1") +
                   ditta,
               v);
        // The returned count is the number of distinct title and pupil pairs found, read before
        // the update runs.
        riaperte = r.size();
        QVariantList chiavi;
        while (r.next())
            chiavi << r.integer(0) << r.integer(1);
        PER_RIGHE(
            db,
            QStringLiteral("UPDATE TB_PRENOTAZIONI SET STATO = 0, DATA_ORIDINATO = NULL, COD_ORDINE = 0 "
                           "WHERE %1"),
            {QStringLiteral("LIBRO"), QStringLiteral("CLIENTE")}, chiavi);
        tx.commit();
    });
    return riaperte;
}

// --- The pupil's fields ------------------------------------------------------------------

const QStringList &CAMPI_TESTO_PRENOTANTE()
{
    // This order is shared by LEGGI_DATI_PRENOTANTE and SALVA_DATI_PRENOTANTE, and TESTI is
    // indexed by it, so a field added here is read and written in both.
    static const QStringList campi{QStringLiteral("COGNOME"),       QStringLiteral("NOME"),
                                   QStringLiteral("FISC_VIA"),      QStringLiteral("FISC_NCIV"),
                                   QStringLiteral("FISC_LOCALITA"), QStringLiteral("FISC_PROV"),
                                   QStringLiteral("CAP"),           QStringLiteral("CF"),
                                   QStringLiteral("TEL"),           QStringLiteral("CELLULARE"),
                                   QStringLiteral("E_MAIL"),        QStringLiteral("COD_INTERNO"),
                                   QStringLiteral("NOTE")};
    return campi;
}

bool LEGGI_DATI_PRENOTANTE(db::Database &db, int alunno, DATI_PRENOTANTE &dati)
{
    const QStringList &campi = CAMPI_TESTO_PRENOTANTE();
    Rows a(db,
           QStringLiteral("SELECT ") + campi.join(QStringLiteral(", ")) +
               QStringLiteral(
                   ", DATA_PRENOTAZIONE, SCU_ACCONTO_L, FLAG_COLIBRI, FLAG_PAUSA_ORDINI, SCUO_SCONTO, "
                   "SCUO_SOCIORIFERIM, SCUO_SOCIOTESSERA, SCUO_TIPOALUNNO FROM TB_ANAGRAFICA "
                   "WHERE CODICE = ?"),
           {alunno});
    // The output is reset first, so a missing pupil returns false with default data.
    dati = DATI_PRENOTANTE();
    if (!a.next())
        return false;
    const int n = int(campi.size());
    for (int i = 0; i < n; ++i)
        dati.TESTI << a.text(i);
    // Columns after the text fields are indexed from n, the count of CAMPI_TESTO_PRENOTANTE.
    dati.DATA_PRENOTAZIONE = a.date(n);
    dati.SCU_ACCONTO_L = a.number(n + 1);
    dati.FLAG_COLIBRI = a.integer(n + 2) == 1;
    dati.FLAG_PAUSA_ORDINI = a.integer(n + 3) == 1;
    dati.SCUO_SCONTO = a.text(n + 4);
    dati.SCUO_SOCIORIFERIM = a.text(n + 5);
    dati.SCUO_SOCIOTESSERA = a.text(n + 6);
    dati.SCUO_TIPOALUNNO = a.integer(n + 7);
    return true;
}

void SALVA_DATI_PRENOTANTE(db::Database &db, int alunno, const DATI_PRENOTANTE &dati, bool tipologie)
{
    const QStringList &campi = CAMPI_TESTO_PRENOTANTE();
    QVariantList v;
    QStringList set;
    for (int i = 0; i < campi.size(); ++i) {
        set << campi[i] + QStringLiteral(" = ?");
        // A TESTI list shorter than the field list writes empty values for the remaining fields.
        v << dati.TESTI.value(i);
    }
    // Every save also clears ANNULLATO. The value list follows the set list entry for entry, with
    // the pupil code appended last for the WHERE.
    set << QStringLiteral("DATA_PRENOTAZIONE = ?") << QStringLiteral("SCU_ACCONTO_L = ?")
        << QStringLiteral("FLAG_COLIBRI = ?") << QStringLiteral("FLAG_PAUSA_ORDINI = ?")
        << QStringLiteral("ANNULLATO = 0");
    v << (dati.DATA_PRENOTAZIONE.isValid() ? bound::day(dati.DATA_PRENOTAZIONE) : QVariant())
      << dati.SCU_ACCONTO_L << (dati.FLAG_COLIBRI ? 1 : 0) << (dati.FLAG_PAUSA_ORDINI ? 1 : 0);
    // With tipologie, the discount is taken from the pupil type's PERC_SCONTO, read before the
    // transaction, and stored into SCUO_SCONTO.
    if (tipologie) {
        set << QStringLiteral("SCUO_TIPOALUNNO = ?") << QStringLiteral("SCUO_SOCIORIFERIM = ?")
            << QStringLiteral("SCUO_SOCIOTESSERA = ?") << QStringLiteral("SCUO_SCONTO = ?");
        v << dati.SCUO_TIPOALUNNO << dati.SCUO_SOCIORIFERIM << dati.SCUO_SOCIOTESSERA
          << bound::scalar(db, QStringLiteral("SELECT PERC_SCONTO FROM TB_TIPOALUNNO WHERE CODICE = ?"),
                           {dati.SCUO_TIPOALUNNO})
                 .toDouble();
    }
    v << alunno;
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db);
        bound::exec(db,
                    QStringLiteral("UPDATE TB_ANAGRAFICA SET ") + set.join(QStringLiteral(", ")) +
                        QStringLiteral(" WHERE CODICE = ?"),
                    v);
        tx.commit();
    });
}

namespace
{

// Each row is read as a code from column 0 and a text from column 1.
QVector<VOCE_PRENOTANTE> voci(db::Database &db, const QString &sql)
{
    QVector<VOCE_PRENOTANTE> elenco;
    Rows r(db, sql);
    while (r.next())
        elenco.append({r.integer(0), r.text(1)});
    return elenco;
}

// Runs a single statement in its own transaction, retried on deadlock.
void eseguiInTransazione(db::Database &db, const QString &sql)
{
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db);
        bound::exec(db, sql);
        tx.commit();
    });
}

} // namespace

QVector<VOCE_PRENOTANTE> TIPI_ALUNNO(db::Database &db)
{
    return voci(db, QStringLiteral("SELECT CODICE, TIPOALUNNO FROM TB_TIPOALUNNO ORDER BY TIPOALUNNO"));
}

QVector<VOCE_PRENOTANTE> DITTE_PRENOTANTI(db::Database &db)
{
    return voci(db, QStringLiteral("SELECT CODICE, RAGSOC FROM TB_DITTA ORDER BY RAGSOC"));
}

int SCUOLA_DELLA_CLASSE(db::Database &db, int classe)
{
    return bound::scalar(db, QStringLiteral("SELECT SCUOLA FROM SCUO_CLASSE WHERE CODICE = ?"), {classe})
        .toInt();
}

bool NOME_PRENOTANTE(db::Database &db, int alunno, QString &cognome, QString &nome)
{
    Rows a(db, QStringLiteral("SELECT COGNOME, NOME FROM TB_ANAGRAFICA WHERE CODICE = ?"), {alunno});
    // When this returns false, cognome and nome are left unchanged.
    if (!a.next())
        return false;
    cognome = a.text(0);
    nome = a.text(1);
    return true;
}

QString CODICE_INTERNO_PRENOTANTE(db::Database &db, int alunno)
{
    return bound::scalar(db, QStringLiteral("SELECT COD_INTERNO FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                         {alunno})
        .toString();
}

bool PRENOTANTE_IN_PAUSA(db::Database &db, int alunno)
{
    // Only the value 1 counts as paused.
    return bound::scalar(db, QStringLiteral("SELECT FLAG_PAUSA_ORDINI FROM TB_ANAGRAFICA WHERE CODICE = ?"),
                         {alunno})
               .toInt() == 1;
}

void SEGNA_LIBRI_DA_COPERTINARE(db::Database &db)
{
    // Cover flags run 0, 1, 2. This sets 1 on every reservation of a pupil whose account has cover
    // flag 1, except reservations already at 2.
    eseguiInTransazione(
        db, QStringLiteral("UPDATE TB_PRENOTAZIONI SET FLAG_COLIBRI = 1 WHERE FLAG_COLIBRI <> 2 "
                           "AND CLIENTE IN (SELECT CODICE FROM TB_ANAGRAFICA WHERE FLAG_COLIBRI = 1)"));
}

void SMARCA_LIBRI_COPERTINATI(db::Database &db)
{
    // Reservations marked 1 move to 2 only when they are in state 2.
    eseguiInTransazione(
        db,
        QStringLiteral("UPDATE TB_PRENOTAZIONI SET FLAG_COLIBRI = 2 WHERE FLAG_COLIBRI = 1 AND STATO = 2"));
}
