/*
 * Loads and saves a class with its book list, and merges a card's edits with what another
 * workstation stored meanwhile. CARICA_LISTA_LIBRI reads the list. SALVA_CLASSE writes class and
 * list in one row-locked transaction, checking each row against the values the card read and
 * throwing db::DbError::conflict when the stored data no longer match. RIAPPLICA_CLASSE rereads
 * both and runs a three-way merge (read, card, stored), asking which version wins when they clash.
 * It returns a class and list the card can save again with SALVA_CLASSE, with stored rows keeping
 * their codes.
 */
#include "schools/class_list.h"

#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/records/three_way_merge.h"
#include "schools/class_card.h"

#include <QHash>
#include <QSet>

QList<RIGA_LISTA> CARICA_LISTA_LIBRI(db::Database &db, int classe)
{
    // Left joins keep a list row whose title, publisher or subcategory is gone, with those texts
    // empty; the extra join condition leaves ST_MATERIA empty for subcategory 0. Rows come by A,
    // then by code.
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT SCUO_LISTALIBRI.CODICE, SCUO_LISTALIBRI.A, SCUO_LISTALIBRI.LIBRO, SCUO_LISTALIBRI.NOTA, "
            "TB_ARTICOLO.L_ISBN, TB_ARTICOLO.PREZZO, TB_ARTICOLO.DESCRIZIONE, TB_MARCA.DESCRIZIONE, "
            "TB_SUBCATEG.DESCRSUBCAT, TB_ARTICOLO.CODBAR_UNITARIO "
            "FROM ((SCUO_LISTALIBRI LEFT JOIN TB_ARTICOLO ON TB_ARTICOLO.CODICE = SCUO_LISTALIBRI.LIBRO) "
            "LEFT JOIN TB_MARCA ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA) "
            "LEFT JOIN TB_SUBCATEG ON TB_SUBCATEG.CODICE = TB_ARTICOLO.SUBCATEGORIA "
            "AND TB_ARTICOLO.SUBCATEGORIA <> 0 "
            "WHERE SCUO_LISTALIBRI.CLASSE = ? ORDER BY SCUO_LISTALIBRI.A, SCUO_LISTALIBRI.CODICE"),
        {classe});
    QList<RIGA_LISTA> righe;
    while (r.next()) {
        RIGA_LISTA riga;
        riga.CODICE = r.integer(0);
        riga.A = r.integer(1);
        riga.LIBRO = r.integer(2);
        riga.NOTA = r.text(3);
        riga.L_ISBN = r.text(4);
        riga.PREZZO = r.number(5);
        riga.DESCR_ARTICOLO = r.text(6);
        riga.ST_EDITORE = r.text(7);
        riga.ST_MATERIA = r.text(8);
        riga.CODBAR_UNITARIO = r.text(9);
        righe.append(riga);
    }
    return righe;
}

namespace
{

QVariantMap colonne(const DATI_CLASSE &c)
{
    // The column map used both by the field-by-field update and by the merge; an invalid date maps
    // to Null, as it is stored.
    return {{QStringLiteral("CODICE"), c.CODICE},
            {QStringLiteral("SCUOLA"), c.SCUOLA},
            {QStringLiteral("CLASSE"), c.CLASSE},
            {QStringLiteral("SEZIONE"), c.SEZIONE},
            {QStringLiteral("MATERIA"), c.MATERIA},
            {QStringLiteral("AGG_DATA"), c.AGG_DATA.isValid() ? QVariant(c.AGG_DATA) : QVariant()},
            {QStringLiteral("NCAR"), c.NCAR},
            {QStringLiteral("NUM_ALUNNI"), c.NUM_ALUNNI}};
}

// The card's values as they are written: a text left empty as it was read (blank or Null) is
// unchanged, one cleared is Null; a date shown on the day read keeps the time stored.
QVariantMap colonneCambiate(const DATI_CLASSE &letta, const DATI_CLASSE &classe)
{
    QVariantMap v = colonne(classe);
    const QVariantMap lette = colonne(letta);
    // Example: SEZIONE read as "B" and cleared on the card is written as Null; read empty or Null
    // and still empty, the read value is kept, so nothing counts as changed.
    for (const char *c : {"SEZIONE", "NCAR"}) {
        const QString nome = QLatin1String(c);
        if (v.value(nome).toString().isEmpty())
            v.insert(nome, lette.value(nome).toString().isEmpty() ? lette.value(nome) : QVariant());
    }
    // The card shows the day only: the same day as read keeps the stored time, so the date is not
    // rewritten.
    if (classe.AGG_DATA.isValid() && letta.AGG_DATA.isValid() &&
        classe.AGG_DATA.date() == letta.AGG_DATA.date())
        v.insert(QStringLiteral("AGG_DATA"), letta.AGG_DATA);
    return v;
}

} // namespace

void SALVA_CLASSE(db::Database &db, DATI_CLASSE &classe, const QList<RIGA_LISTA> &righe,
                  const QList<RIGA_LISTA> &lette, const DATI_CLASSE *letta)
{
    // lockedRowExists reads the parent row under its lock, so a deletion of the school or the
    // class cannot run between this check and the commit.
    db::Transaction tr(db, db::TransactionMode::RowLocked);
    const bool nuova = classe.CODICE == 0;
    // A new class goes under its school, the list's rows under their class: each only where that
    // row is still stored, read under its lock (its deletion takes the same lock first).
    if (nuova ? !bound::lockedRowExists(db, QStringLiteral("SCUO_SCUOLA"), QStringLiteral("CODICE"),
                                        classe.SCUOLA)
              : !bound::lockedRowExists(db, QStringLiteral("SCUO_CLASSE"), QStringLiteral("CODICE"),
                                        classe.CODICE))
        throw db::DbError::conflict(nuova ? QStringLiteral("SCUO_SCUOLA") : QStringLiteral("SCUO_CLASSE"));
    // Same order as the columns of both the INSERT and the full UPDATE; the code is appended last
    // for either.
    const QVariantList valori{classe.SCUOLA,
                              classe.CLASSE,
                              classe.SEZIONE,
                              classe.MATERIA,
                              classe.AGG_DATA.isValid() ? QVariant(classe.AGG_DATA) : QVariant(),
                              classe.NCAR,
                              classe.NUM_ALUNNI};
    int codice = classe.CODICE;
    if (nuova) {
        codice = GENERA_CODICE(QStringLiteral("SCUO_CLASSE"));
        bound::exec(
            db,
            QStringLiteral(
                "INSERT INTO SCUO_CLASSE (SCUOLA, CLASSE, SEZIONE, MATERIA, AGG_DATA, NCAR, NUM_ALUNNI, "
                "CODICE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            valori + QVariantList{codice});
    } else if (letta) {
        // Only the fields changed on the card, only where the row still holds what it read.
        db::updateChanged(db, QStringLiteral("SCUO_CLASSE"), {QStringLiteral("CODICE")}, colonne(*letta),
                          colonneCambiate(*letta, classe));
    } else if (bound::exec(
                   db,
                   QStringLiteral("UPDATE SCUO_CLASSE SET SCUOLA = ?, CLASSE = ?, SEZIONE = ?, "
                                  "MATERIA = ?, AGG_DATA = ?, NCAR = ?, NUM_ALUNNI = ? WHERE CODICE = ?"),
                   valori + QVariantList{codice}) == 0 &&
               bound::scalar(db, QStringLiteral("SELECT COUNT(*) FROM SCUO_CLASSE WHERE CODICE = ?"),
                             {codice})
                       .toInt() == 0) {
        // Zero rows updated is a conflict only when the class row is gone; a row that still exists
        // is left as it is.
        throw db::DbError::conflict(QStringLiteral("UPDATE SCUO_CLASSE"));
    }
    if (!nuova) {
        // The list as the card read it: rows the card took out are deleted, rows it changed are
        // written where they still hold what was read; rows another workstation added stay.
        const QList<RIGA_LISTA> prima = lette.isEmpty() ? CARICA_LISTA_LIBRI(db, codice) : lette;
        // The card's rows that were saved before (code above 0), by code. Each is taken out as a
        // read row matches it, so any left at the end are codes missing from the base list. When
        // the card read no rows, the stored list is reloaded and taken as the base.
        QHash<int, RIGA_LISTA> tenute;
        for (const RIGA_LISTA &r : righe)
            if (r.CODICE > 0)
                tenute.insert(r.CODICE, r);
        for (const RIGA_LISTA &r : prima) {
            if (!tenute.contains(r.CODICE)) {
                // Deleted only within this class, by the code read.
                bound::exec(db, QStringLiteral("DELETE FROM SCUO_LISTALIBRI WHERE CODICE = ? AND CLASSE = ?"),
                            {r.CODICE, codice});
                continue;
            }
            const RIGA_LISTA e = tenute.take(r.CODICE);
            // An unchanged row is skipped only when it has a note; a row with an empty note is
            // written again, its note then 20 spaces.
            if (e.LIBRO == r.LIBRO && e.A == r.A && e.NOTA == r.NOTA && !r.NOTA.isEmpty())
                continue;
            // An empty note read may be stored as Null or blank.
            const QString dove =
                QStringLiteral(" WHERE CODICE = ? AND CLASSE = ? AND LIBRO = ? AND A = ? AND "
                               "COALESCE(NOTA, '') = ?");
            QVariantList vecchia{r.CODICE, codice, r.LIBRO, r.A, r.NOTA};
            QString condizione = dove;
            // With an empty note read, the match accepts Null, '' or spaces, and the note
            // parameter is dropped because that condition has no placeholder for it.
            if (r.NOTA.isEmpty()) {
                condizione.replace(QStringLiteral("COALESCE(NOTA, '') = ?"),
                                   QStringLiteral("TRIM(COALESCE(NOTA, '')) = ''"));
                vecchia.removeLast();
            }
            // An empty note is stored as 20 spaces, never as '' or Null; the INSERT below does the
            // same.
            const QString nota = e.NOTA.isEmpty() ? QString(20, QLatin1Char(' ')) : e.NOTA;
            // Example: a row read as LIBRO 10, A 1, empty note, that another workstation changed
            // to LIBRO 11: the update matches nothing, the count finds no row with the read
            // values, and the save throws a conflict.
            if (bound::exec(
                    db, QStringLiteral("UPDATE SCUO_LISTALIBRI SET LIBRO = ?, A = ?, NOTA = ?") + condizione,
                    QVariantList{e.LIBRO, e.A, nota} + vecchia) == 0 &&
                bound::scalar(db, QStringLiteral("SELECT COUNT(*) FROM SCUO_LISTALIBRI") + condizione,
                              vecchia)
                        .toInt() == 0)
                throw db::DbError::conflict(QStringLiteral("UPDATE SCUO_LISTALIBRI"));
        }
        // A saved row the card did not read (another card's list): written as a new one.
        for (const RIGA_LISTA &r : righe)
            if (r.CODICE > 0 && tenute.contains(r.CODICE))
                throw db::DbError::conflict(QStringLiteral("UPDATE SCUO_LISTALIBRI"));
    }
    // A new class gets every row; an existing one only the rows without a code yet (0 or less).
    // Each gets a fresh code and B 0.
    for (const RIGA_LISTA &riga : righe) {
        if (!nuova && riga.CODICE > 0)
            continue;
        const QString nota = riga.NOTA.isEmpty() ? QString(20, QLatin1Char(' ')) : riga.NOTA;
        bound::exec(
            db,
            QStringLiteral(
                "INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B, NOTA) VALUES (?, ?, ?, ?, 0, ?)"),
            {GENERA_CODICE(QStringLiteral("SCUO_LISTALIBRI")), codice, riga.LIBRO, riga.A, nota});
    }
    tr.commit();
    // The code reaches the caller only after the commit, so a failed save leaves a new class at 0.
    classe.CODICE = codice;
}

CLASSE_RIAPPLICATA RIAPPLICA_CLASSE(db::Database &db, const DATI_CLASSE &letta, const DATI_CLASSE &mia,
                                    const QList<RIGA_LISTA> &lette, const QList<RIGA_LISTA> &mie,
                                    const QHash<QString, QString> &etichette)
{
    CLASSE_RIAPPLICATA r;
    // A class deleted meanwhile gives trovata false, with nothing else filled.
    if (!CARICA_CLASSE(db, letta.CODICE, r.letta))
        return r;
    r.trovata = true;
    r.lette = CARICA_LISTA_LIBRI(db, letta.CODICE);

    // A date on the card keeps the day only; blank and Null texts are alike.
    const fusione::MappeFuse campi =
        fusione::fondiMappe(colonne(letta), colonne(mia), colonne(r.letta),
                            [](const QString &nome, const QVariant &a, const QVariant &b) {
                                if (nome == QLatin1String("AGG_DATA"))
                                    return a.toDateTime().date() == b.toDateTime().date();
                                if (nome == QLatin1String("SEZIONE") || nome == QLatin1String("NCAR"))
                                    return a.toString().trimmed() == b.toString().trimmed();
                                return fusione::stessoValore(a, b);
                            });

    // Row keys for the merge: the stored code, or 0 for a row without one. The card's rows keep
    // their code only when the read list had it, so a row the card added, or one it did not read,
    // gets key 0.
    auto chiavi = [](const QList<RIGA_LISTA> &righe, const QSet<int> *note) {
        QVector<qint64> k;
        for (const RIGA_LISTA &x : righe)
            k << (x.CODICE > 0 && (!note || note->contains(x.CODICE)) ? x.CODICE : 0);
        return k;
    };
    QSet<int> inBase;
    for (const RIGA_LISTA &x : lette)
        inBase.insert(x.CODICE);
    auto lato = [&](fusione::Lato l) -> const QList<RIGA_LISTA> & {
        return l == fusione::Lato::Base ? lette : l == fusione::Lato::Mia ? mie : r.lette;
    };
    // The comparator gets each row's side and index; lato maps Base to the list read, Mia to the
    // card's and any other side to the stored one. Rows are alike when title, A and trimmed note
    // match, whatever their codes.
    const fusione::RigheFuse righe = fusione::fondiRighe(
        chiavi(lette, nullptr), chiavi(mie, &inBase), chiavi(r.lette, nullptr),
        [&](fusione::Lato a, int i, fusione::Lato b, int j) {
            const RIGA_LISTA &x = lato(a).at(i), &y = lato(b).at(j);
            return x.LIBRO == y.LIBRO && x.A == y.A && x.NOTA.trimmed() == y.NOTA.trimmed();
        });

    fusione::Versione v = fusione::Versione::Propria;
    // The user is asked only when a field or a row clashes; otherwise the card's own version is
    // used.
    if (!campi.contesi.isEmpty() || righe.contese > 0) {
        QStringList dove;
        if (!campi.contesi.isEmpty())
            dove << QStringLiteral("classe: %1")
                        .arg(fusione::nomiCampi(campi.contesi, etichette).join(QStringLiteral(", ")));
        if (righe.contese > 0)
            dove << QStringLiteral("%1 libri della lista").arg(righe.contese);
        v = fusione::chiediVersione(dove);
    }
    r.tenutaAltrui = v == fusione::Versione::Altrui;
    const QVariantMap &c = campi.valori(v);
    // Starting from the stored row keeps its CODICE; every other column comes from the chosen
    // merged values.
    r.classe = r.letta;
    r.classe.SCUOLA = c.value(QStringLiteral("SCUOLA")).toInt();
    r.classe.CLASSE = c.value(QStringLiteral("CLASSE")).toInt();
    r.classe.SEZIONE = c.value(QStringLiteral("SEZIONE")).toString();
    r.classe.MATERIA = c.value(QStringLiteral("MATERIA")).toInt();
    r.classe.AGG_DATA = c.value(QStringLiteral("AGG_DATA")).toDateTime();
    r.classe.NCAR = c.value(QStringLiteral("NCAR")).toString();
    r.classe.NUM_ALUNNI = c.value(QStringLiteral("NUM_ALUNNI"));

    // Position of each code in the stored list and in the list read, to find a card row's stored
    // and read versions by its key.
    QHash<int, int> ora, base;
    for (int i = 0; i < r.lette.size(); ++i)
        ora.insert(r.lette.at(i).CODICE, i);
    for (int i = 0; i < lette.size(); ++i)
        base.insert(lette.at(i).CODICE, i);
    for (const fusione::RigaFusa &f : righe.righe(v)) {
        // Rows taken from the stored side are kept exactly as stored, with -1 in daMie.
        if (f.da == fusione::Lato::Altrui) {
            r.righe << r.lette.at(f.indice);
            r.daMie << -1;
            continue;
        }
        RIGA_LISTA riga = mie.at(f.indice);
        // A key still stored: the stored row takes only the fields the card changed against what
        // it read. Example: read A 1, card A 2, LIBRO changed elsewhere: the result has the new
        // LIBRO and A 2.
        if (f.chiave != 0 && ora.contains(int(f.chiave))) {
            // The stored row with what the card changed on it.
            const RIGA_LISTA &prima = lette.at(base.value(int(f.chiave)));
            RIGA_LISTA unita = r.lette.at(ora.value(int(f.chiave)));
            if (riga.LIBRO != prima.LIBRO)
                unita.LIBRO = riga.LIBRO;
            if (riga.A != prima.A)
                unita.A = riga.A;
            if (riga.NOTA.trimmed() != prima.NOTA.trimmed())
                unita.NOTA = riga.NOTA;
            riga = unita;
        } else if (f.chiave != 0) {
            riga.CODICE = 0; // deleted there: added again
        }
        r.righe << riga;
        // For each merged row, daMie holds its index in the card's list, or -1 when it comes from
        // the stored list.
        r.daMie << f.indice;
    }
    return r;
}
