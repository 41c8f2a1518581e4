/*
 * Imports a school's adoption spreadsheet: each sheet row names a title, a course and class, and
 * the list entry that links them. IMPORTA_FOGLIO_ADOZIONI first checks that every expected column
 * exists. Then, in one transaction under the school's row lock, it finds or creates the title with
 * its publisher, subject and volume rows, the class, and the SCUO_LISTALIBRI entry. A refused cell
 * or an invalid column value discards the whole import with a message, and only a committed run
 * sets eseguita. Per-import hashes let repeated texts be looked up once.
 */
#include "schools/adoption_spreadsheet.h"

#include "core/data/bound_sql.h"
#include "core/records/codes.h"

#include <QDateTime>
#include <QHash>
#include <QRegularExpression>
#include <cmath>
#include <optional>
#include <stdexcept>

namespace
{

// Carries a user-facing message out of the row loop to the catch that discards the partial import;
// what() is only a fixed placeholder.
class Rifiuto : public std::runtime_error
{
  public:
    explicit Rifiuto(const QString &m) : std::runtime_error("rifiuto"), messaggio(m) {}
    QString messaggio;
};

// The code of the row whose column equals the value, or a new row of (CODICE, column); each text
// is looked up once per import.
class Tabelle
{
  public:
    explicit Tabelle(db::Database &db) : m_db(db) {}
    int trovaOCrea(const QString &tabella, const QString &colonna, const QString &valore)
    {
        // The NUL separator keeps table and value apart: without it, "TB_MARCA" with "X" and
        // "TB_MARC" with "AX" would give the same key.
        const QString chiave = tabella + QChar(0) + valore;
        if (const auto it = m_codici.constFind(chiave); it != m_codici.cend())
            return *it;
        // MIN(CODICE) picks the lowest code when several rows share the text and yields NULL when
        // none does. tabella and colonna are built into the SQL text, so callers pass fixed names.
        const QVariant trovato = bound::scalar(
            m_db, QStringLiteral("SELECT MIN(CODICE) FROM %1 WHERE %2 = ?").arg(tabella, colonna), {valore});
        int codice = trovato.toInt();
        if (trovato.isNull())
            codice = INSERISCI_CON_NUOVO_CODICE(tabella, [&](int c) {
                bound::exec(m_db,
                            QStringLiteral("INSERT INTO %1 (CODICE, %2) VALUES (?, ?)").arg(tabella, colonna),
                            {c, valore});
            });
        // A newly created code is cached too, so a later row with the same text reuses it.
        m_codici.insert(chiave, codice);
        return codice;
    }

  private:
    db::Database &m_db;
    QHash<QString, int> m_codici;
};

// A price cell: digits with a decimal comma (or point); empty gives no value. Anything else,
// "nan", "inf" and negative prices included, is refused.
bool prezzoFoglio(const QString &cella, std::optional<double> &prezzo)
{
    const QString t = cella.trimmed();
    prezzo.reset();
    if (t.isEmpty())
        return true;
    // Only plain digits with at most one decimal part pass: "12,50" gives 12.5, while "1.234,5",
    // "-3" and "12," are refused.
    static const QRegularExpression numero(QStringLiteral("^\\d+([.,]\\d+)?$"));
    if (!numero.match(t).hasMatch())
        return false;
    bool ok = false;
    const double v = QString(t).replace(QLatin1Char(','), QLatin1Char('.')).toDouble(&ok);
    // A digit string too long for a double is refused by one of these two checks.
    if (!ok || !std::isfinite(v))
        return false;
    prezzo = v;
    return true;
}

} // namespace

// All of these headers are required and are found by name. The first one missing, in this order,
// is named in the message.
QStringList COLONNE_FOGLIO_ADOZIONI()
{
    return {QStringLiteral("CODICE VOLUME"),
            QStringLiteral("PREZZO"),
            QStringLiteral("EDITORE"),
            QStringLiteral("DISCIPLINA"),
            QStringLiteral("VOL#"),
            QStringLiteral("TITOLO"),
            QStringLiteral("AUTORI"),
            QStringLiteral("SOTTOTITOLO"),
            QStringLiteral("CORSO"),
            QStringLiteral("CLASSE"),
            QStringLiteral("SEZIONE"),
            QStringLiteral("DA ACQUISTARE"),
            QStringLiteral("CONSIGLIATO"),
            QStringLiteral("NUOVA"),
            QStringLiteral("ANNO DI PRIMA ADOZIONE")};
}

// "Si" under CONSIGLIATO wins over DA ACQUISTARE, so ("No", "Si") gives 2. Only an exact "Si" or
// "No" after trimming counts; any other text gives 0.
int STATO_RIGA_FOGLIO(const QString &daAcquistare, const QString &consigliato)
{
    if (consigliato.trimmed() == QLatin1String("Si"))
        return 2;
    if (daAcquistare.trimmed() == QLatin1String("No"))
        return 1;
    return 0;
}

// nuova is compared untrimmed. The note is cut to 20 characters, so nuova "Si" with year "2019"
// gives "[X] Nuova Adozione :" and the year is lost.
QString NOTA_RIGA_FOGLIO(const QString &nuova, const QString &annoPrimaAdozione)
{
    const QString anno = annoPrimaAdozione.trimmed();
    const QString nota = QStringLiteral("[X] ") +
                         (nuova == QLatin1String("Si") ? QStringLiteral("Nuova Adozione : ") + anno : anno);
    return nota.left(20);
}

ESITO_IMPORTA_FOGLIO IMPORTA_FOGLIO_ADOZIONI(db::Database &db, int scuola, const spreadsheet::Sheet &foglio,
                                             const QDate &oggi)
{
    ESITO_IMPORTA_FOGLIO esito;
    // These checks run before the transaction opens, so a missing school or column stores nothing.
    if (scuola <= 0) {
        esito.messaggio = QStringLiteral("Nessuna scuola selezionata.");
        return esito;
    }
    QHash<QString, int> col;
    for (const QString &nome : COLONNE_FOGLIO_ADOZIONI()) {
        const int c = foglio.column(nome);
        if (c < 0) {
            esito.messaggio = QStringLiteral("Il foglio %1 non ha la colonna \"%2\".").arg(foglio.name, nome);
            return esito;
        }
        col.insert(nome, c);
    }
    // Day and month are written without leading zeros.
    const QString provenienza =
        QStringLiteral("XLS:I:%1/%2/%3").arg(oggi.day()).arg(oggi.month()).arg(oggi.year());
    try {
        db::Transaction tr(db);
        // The school chosen earlier, still stored, under its lock: its classes are added to it.
        if (!bound::lockedRowExists(db, QStringLiteral("SCUO_SCUOLA"), QStringLiteral("CODICE"), scuola))
            throw Rifiuto(db::conflictMessage());
        // The lookup cache and the two hashes live inside the try, so no cached code outlives a
        // rolled-back import.
        Tabelle tabelle(db);
        QHash<QString, int> titoli; // "B" + barcode or "D" + description -> code
        QHash<QString, int> classi; // course|year|section -> code
        for (int i = 0; i < foglio.rows.size(); ++i) {
            const spreadsheet::Row &r = foglio.rows[i];
            const auto v = [&](const char *nome) { return r.value(col.value(QLatin1String(nome))); };
            // The row number comes from sourceRows when it has one, and otherwise is i + 2, as if
            // the header were the sheet's first row.
            const int rigaFoglio = foglio.sourceRows.value(i, i + 2);

            std::optional<double> prezzo;
            if (!prezzoFoglio(v("PREZZO"), prezzo))
                throw Rifiuto(QStringLiteral("Riga %1 del foglio %2: il prezzo \"%3\" non è un numero.")
                                  .arg(rigaFoglio)
                                  .arg(foglio.name, v("PREZZO")));
            // an empty price leaves the stored one as it is; a new title gets none
            const QVariant valorePrezzo = prezzo ? QVariant(*prezzo) : QVariant(QMetaType(QMetaType::Double));
            bool ok = false;
            // The class must be an integer after trimming, so an empty cell is refused as well.
            const int anno = v("CLASSE").trimmed().toInt(&ok);
            if (!ok)
                throw Rifiuto(
                    QStringLiteral("Riga %1 del foglio %2: la classe \"%3\" non è un numero intero.")
                        .arg(rigaFoglio)
                        .arg(foglio.name, v("CLASSE")));

            // Title
            const QString barre = v("CODICE VOLUME").trimmed();
            const QString titolo = v("TITOLO");
            // A title is keyed by its trimmed barcode, or by its description when there is none.
            // The "B" and "D" prefixes keep a barcode from matching a description with the same
            // text.
            const QString chiaveTitolo =
                barre.isEmpty() ? QStringLiteral("D") + titolo : QStringLiteral("B") + barre;
            int libro = titoli.value(chiaveTitolo, -1);
            if (libro < 0) {
                // Without a barcode, a title matches only stored articles with an empty barcode, a
                // positive code other than 99999, and the same description. With a barcode, it
                // matches any article that carries it.
                const QVariant esistente =
                    barre.isEmpty()
                        ? bound::scalar(db,
                                        QStringLiteral(
                                            "SELECT MIN(CODICE) FROM TB_ARTICOLO WHERE CODICE > 0 AND CODICE "
                                            "<> 99999 AND COALESCE(CODBAR_UNITARIO, '') = '' AND "
                                            "DESCRIZIONE = ?"),
                                        {titolo})
                        : bound::scalar(
                              db,
                              QStringLiteral("SELECT MIN(CODICE) FROM TB_ARTICOLO WHERE CODBAR_UNITARIO = ?"),
                              {barre});
                libro = esistente.toInt();
                if (esistente.isNull()) {
                    ++esito.nuoviLibri;
                    const int marca = tabelle.trovaOCrea(
                        QStringLiteral("TB_MARCA"), QStringLiteral("DESCRIZIONE"), v("EDITORE").trimmed());
                    const int materia =
                        tabelle.trovaOCrea(QStringLiteral("TB_SUBCATEG"), QStringLiteral("DESCRSUBCAT"),
                                           v("DISCIPLINA").trimmed());
                    const QString testoVolume = v("VOL#").trimmed();
                    int volume = 0;
                    // A volume of "U" is stored as 99 and an empty one as 0; any other text
                    // becomes a TB_VOLUMI code.
                    if (testoVolume == QLatin1String("U"))
                        volume = 99;
                    else if (!testoVolume.isEmpty())
                        volume = tabelle.trovaOCrea(QStringLiteral("TB_VOLUMI"), QStringLiteral("VOLUME"),
                                                    testoVolume);
                    // Both prices take valorePrezzo, a null double when the cell was empty.
                    // CODBAR_UNITARIO takes the barcode cell as read, and LINEA takes the authors.
                    libro = INSERISCI_CON_NUOVO_CODICE(QStringLiteral("TB_ARTICOLO"), [&](int c) {
                        bound::exec(
                            db,
                            QStringLiteral(
                                "INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, CODBAR_UNITARIO, CATEGORIA, "
                                "LINEA, COD_IVA, PREZZO, PREZZO_ACQ, QTA, MARCA, PROVENIENZA, SUBCATEGORIA, "
                                "L_VOLUME, COD_VALUTA, IVAINCLUSA, IVAINCLUSAA, TIPOLOGIA_2) "
                                "VALUES (?, ?, ?, 1, ?, 4, ?, ?, 0, ?, ?, ?, ?, 1, 1, 1, ?)"),
                            {c, titolo, v("CODICE VOLUME"), v("AUTORI"), valorePrezzo, valorePrezzo, marca,
                             provenienza, materia, volume, v("SOTTOTITOLO")});
                    });
                    titoli.insert(chiaveTitolo, libro);
                    prezzo.reset(); // just stored
                } else {
                    titoli.insert(chiaveTitolo, libro);
                }
            }
            // This runs for an existing title, whether found in the archive or earlier in this
            // import, whenever the row holds a price. The last row carrying a title's price sets
            // it.
            if (prezzo)
                bound::exec(
                    db, QStringLiteral("UPDATE TB_ARTICOLO SET PREZZO = ?, PREZZO_ACQ = ? WHERE CODICE = ?"),
                    {*prezzo, *prezzo, libro});

            // Course and class: an empty or missing section is one section
            const QString corso = v("CORSO").trimmed();
            const int codCorso =
                tabelle.trovaOCrea(QStringLiteral("SCUO_SPECIALIZZA"), QStringLiteral("SPECIALIZZA"), corso);
            const QString sezione = v("SEZIONE").trimmed();
            // The key uses the course code and the trimmed section: course code 3, year 1 and
            // section "A" give "3|1|A", and no section gives "3|1|".
            const QString chiaveClasse = QStringLiteral("%1|%2|").arg(codCorso).arg(anno) + sezione;
            int classe = classi.value(chiaveClasse, -1);
            if (classe < 0) {
                // The section compared as COALESCE(SEZIONE, '') to it, written so that an index serves it.
                QVariantList chiave{scuola, codCorso, anno};
                QString conSezione = QStringLiteral(" AND (SEZIONE IS NULL OR SEZIONE = '')");
                if (!sezione.isEmpty()) {
                    conSezione = QStringLiteral(" AND SEZIONE = ?");
                    chiave << sezione;
                }
                const QVariant trovata = bound::scalar(
                    db,
                    QStringLiteral("SELECT MIN(CODICE) FROM SCUO_CLASSE WHERE SCUOLA = ? AND MATERIA = ? AND "
                                   "CLASSE = ?") +
                        conSezione,
                    chiave);
                classe = trovata.toInt();
                if (trovata.isNull())
                    classe = INSERISCI_CON_NUOVO_CODICE(QStringLiteral("SCUO_CLASSE"), [&](int c) {
                        // The new class gets the import day with the current clock time and
                        // FLAG_IMPORTA 1. An empty section is stored as the empty text.
                        bound::exec(db,
                                    QStringLiteral(
                                        "INSERT INTO SCUO_CLASSE (CODICE, SCUOLA, AGG_DATA, CLASSE, SEZIONE, "
                                        "FLAG_IMPORTA, MATERIA) VALUES (?, ?, ?, ?, ?, 1, ?)"),
                                    {c, scuola, QDateTime(oggi, QDateTime::currentDateTime().time()), anno,
                                     sezione, codCorso});
                    });
                classi.insert(chiaveClasse, classe);
            }

            // List row
            const int stato = STATO_RIGA_FOGLIO(v("DA ACQUISTARE"), v("CONSIGLIATO"));
            const QString nota = NOTA_RIGA_FOGLIO(v("NUOVA"), v("ANNO DI PRIMA ADOZIONE"));
            // (counted first: a server reports an update that changes nothing as no row)
            if (bound::scalar(
                    db, QStringLiteral("SELECT COUNT(*) FROM SCUO_LISTALIBRI WHERE CLASSE = ? AND LIBRO = ?"),
                    {classe, libro})
                    .toInt() > 0)
                bound::exec(db,
                            QStringLiteral(
                                "UPDATE SCUO_LISTALIBRI SET A = ?, NOTA = ? WHERE CLASSE = ? AND LIBRO = ?"),
                            {stato, nota, classe, libro});
            else
                INSERISCI_CON_NUOVO_CODICE(QStringLiteral("SCUO_LISTALIBRI"), [&](int c) {
                    bound::exec(db,
                                QStringLiteral("INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, NOTA) "
                                               "VALUES (?, ?, ?, ?, ?)"),
                                {c, classe, libro, stato, nota});
                });
            // Counts each row handled, whether its list entry was inserted or updated.
            ++esito.righe;
        }
        // Reached only when every row passed; a Rifiuto or DbError thrown earlier skips the
        // commit.
        tr.commit();
    } catch (const Rifiuto &e) {
        // The result is reset so that counts from the discarded rows are not reported.
        esito = ESITO_IMPORTA_FOGLIO();
        esito.messaggio = e.messaggio;
        return esito;
    } catch (const db::DbError &e) {
        // A value that does not fit its column: the sheet is refused, nothing stored.
        if (!e.isInvalidValue())
            throw;
        esito = ESITO_IMPORTA_FOGLIO();
        esito.messaggio = e.message();
        return esito;
    }
    esito.eseguita = true;
    return esito;
}
