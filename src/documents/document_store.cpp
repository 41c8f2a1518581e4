/*
 * Reads and writes documents: headers in TB_DOCUMENTI, lines in TB_MOVIMENTO keyed by
 * COD_DOCUMENTO and the position ORDINE_2, and line notes in TB_MOVIMENTO_NOTA keyed the same way.
 * Statements are built from the column descriptors of colonneTestata and colonneRiga, with every
 * value bound. Updates compare the row as the caller read it with the new one and write only the
 * changed columns. They also require those columns to still hold the values read, so a change made
 * meanwhile turns into a conflict error. Each line write or deletion keeps the note table in step,
 * and salvaRighe locks the header before the lines.
 */
#include "documents/document_store.h"

#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "documents/model.h"
#include "documents/typed_rows.h"

#include <algorithm>

namespace documenti
{

namespace
{

// The document changed since the caller read it.
db::DbError conflitto(int codice)
{
    // The conflict error names the header row, e.g. "TB_DOCUMENTI 42".
    return db::DbError::conflict(QStringLiteral("TB_DOCUMENTI %1").arg(codice),
                                 QStringLiteral("archivio documenti"));
}

int codiceNuovoDocumento(db::Database &db)
{
    // On SQLite the generator runs in a transaction of its own, which joins ours: should it roll
    // back, ours is gone too, and the write must stop rather than go on outside it.
    const bool inTransazione = db.inTransaction();
    const int codice = GENERA_CODICE(QStringLiteral("TB_DOCUMENTI"));
    if (inTransazione && !db.inTransaction())
        throw db::DbError(
            QStringLiteral("Transazione annullata durante la generazione del codice del documento"),
            QStringLiteral("GENERA_CODICE(TB_DOCUMENTI)"), QStringLiteral("inserisciTestata"));
    return codice;
}

void scriviNotaRiga(db::Database &db, int codice, int ordine2, const QString &testo)
{
    // An empty note writes no row; a line without a row reads back with an empty NOTA.
    if (testo.isEmpty())
        return;
    bound::exec(
        db, QStringLiteral("INSERT INTO TB_MOVIMENTO_NOTA (COD_DOCUMENTO, ORDINE_2, TESTO) VALUES (?, ?, ?)"),
        {codice, ordine2, testo});
}

} // namespace

std::optional<TestataDocumento> leggiTestata(db::Database &db, int codice)
{
    bound::Rows r(
        db,
        QStringLiteral("SELECT %1 FROM TB_DOCUMENTI WHERE CODICE = ?").arg(elencoColonne(colonneTestata())),
        {codice});
    // nullopt when no header has that code.
    if (!r.next())
        return std::nullopt;
    TestataDocumento t;
    caricaColonne(t, colonneTestata(), r);
    return t;
}

QVector<TestataDocumento> leggiTestateDiProvenienza(db::Database &db, int documento)
{
    QVector<TestataDocumento> testate;
    // The documents whose COD_DOCUMENTO_PROV is this one, ordered by date and, within one date, by
    // code.
    bound::Rows r(
        db,
        QStringLiteral("SELECT %1 FROM TB_DOCUMENTI WHERE COD_DOCUMENTO_PROV = ? ORDER BY MOVIM_DATA, "
                       "CODICE")
            .arg(elencoColonne(colonneTestata())),
        {documento});
    while (r.next()) {
        TestataDocumento t;
        caricaColonne(t, colonneTestata(), r);
        testate << t;
    }
    return testate;
}

QString titoloDocumento(db::Database &db, const TestataDocumento &t)
{
    const QString tipo =
        bound::scalar(db, QStringLiteral("SELECT DESCRIZONE FROM TB_TIPIDOC WHERE CODICE = ?"), {t.COD_TIPO})
            .toString();
    // A type "Fattura" with number "12" gives "Fattura, n° 12 del dd/MM/yyyy"; with no type
    // description it is just "n° 12 del …".
    return (tipo.isEmpty() ? QString() : tipo + QStringLiteral(", ")) + QStringLiteral("n° ") + t.MOVIM_NUM +
           QStringLiteral(" del ") + t.MOVIM_DATA.toString(QStringLiteral("dd/MM/yyyy"));
}

QString titoloDocumento(db::Database &db, int codice)
{
    const std::optional<TestataDocumento> t = leggiTestata(db, codice);
    // Empty text when there is no such header.
    return t ? titoloDocumento(db, *t) : QString();
}

QVector<RigaDocumento> leggiRighe(db::Database &db, int codice, bool bloccate)
{
    QVector<RigaDocumento> righe;
    {
        bound::Rows r(
            db,
            QStringLiteral("SELECT %1 FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? ORDER BY ORDINE_2, ORDINE_1")
                    .arg(elencoColonne(colonneRiga())) +
                (bloccate ? bound::forUpdate(db) : QString()),
            {codice});
        righe.reserve(r.size());
        while (r.next()) {
            RigaDocumento riga;
            caricaColonne(riga, colonneRiga(), r);
            righe << riga;
        }
    }
    // Without lines there is nothing to attach notes to, so the note query is skipped.
    if (righe.isEmpty())
        return righe;
    bound::Rows note(db,
                     QStringLiteral("SELECT ORDINE_2, TESTO FROM TB_MOVIMENTO_NOTA WHERE COD_DOCUMENTO = ?"),
                     {codice});
    QHash<int, QString> testi;
    // Notes are keyed by position; each line takes the note at its ORDINE_2, and lines without one
    // keep an empty NOTA.
    while (note.next())
        testi.insert(note.integer(0), note.text(1));
    if (!testi.isEmpty())
        for (RigaDocumento &riga : righe)
            riga.NOTA = testi.value(riga.ORDINE_2);
    return righe;
}

std::optional<Documento> leggiDocumento(db::Database &db, int codice, bool bollette)
{
    std::optional<TestataDocumento> t = leggiTestata(db, codice);
    if (!t)
        return std::nullopt;
    Documento d;
    d.testata = *t;
    // The lines are read without a lock.
    d.righe = leggiRighe(db, codice);
    if (bollette)
        d.bollette = leggiBollette(db, codice);
    return d;
}

QVector<Documento> leggiBollette(db::Database &db, int fattura)
{
    bound::Rows r(
        db, QStringLiteral("SELECT COD_DOCDDT FROM TB_DIFFERITI WHERE COD_DOCFATTURA = ? ORDER BY ORDINE"),
        {fattura});
    // The codes are read in ORDINE order before any document is read. A code whose document is
    // gone is skipped.
    QVector<int> codici;
    while (r.next())
        codici << r.integer(0);
    QVector<Documento> bollette;
    for (int c : codici)
        if (std::optional<Documento> b = leggiDocumento(db, c, false))
            bollette << *b;
    return bollette;
}

int inserisciTestata(db::Database &db, const TestataDocumento &t, const std::function<QString(int)> &numero,
                     bool codiceProprio)
{
    // A positive code in t is used as is; otherwise a new one is generated.
    int codice = t.CODICE > 0 ? t.CODICE : codiceNuovoDocumento(db);
    for (int tentativo = 0;; ++tentativo) {
        // Each pass rebuilds the row from t with the current code, so the number callback sees the
        // code actually written.
        TestataDocumento scritta = t;
        scritta.CODICE = codice;
        // A number already set wins; numero only fills an empty one.
        if (scritta.MOVIM_NUM.isEmpty() && numero)
            scritta.MOVIM_NUM = numero(codice);
        QStringList nomi, segni;
        QVariantList valori;
        for (const ColonnaDocumento<TestataDocumento> &c : colonneTestata()) {
            const QVariant v = c.valore(scritta);
            // The carried rounding stays Null until posting reads it.
            if (vuotoInArchivio(c.tipo, v) &&
                QLatin1String(c.nome) == QLatin1String("IMPORTO_ARROTONDAMENTO_PREC"))
                continue;
            nomi << QLatin1String(c.nome);
            segni << QStringLiteral("?");
            valori << v;
        }
        try {
            bound::exec(db,
                        QStringLiteral("INSERT INTO TB_DOCUMENTI (%1) VALUES (%2)")
                            .arg(nomi.join(QStringLiteral(", ")), segni.join(QStringLiteral(", "))),
                        valori);
            return codice;
        } catch (const db::DbError &e) {
            // Another workstation wrote this code since it was read: take the next one.
            if (!e.isDuplicateKey() || tentativo >= 20 || codiceProprio)
                throw;
            CONTROLLA_CHIAVE_DUPLICATA(e);
            codice = codiceNuovoDocumento(db); // above every code given before
        }
    }
}

int prossimaPosizione(db::Database &db, int documento)
{
    // One more than the highest position. With no lines MAX is NULL, read as 0, so the first line
    // gets 1. The lock clause is appended to the query.
    return bound::scalar(db,
                         QStringLiteral("SELECT MAX(ORDINE_2) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?") +
                             bound::forUpdate(db),
                         {documento})
               .toInt() +
           1;
}

int inserisciRiga(db::Database &db, RigaDocumento r)
{
    // A position of 0 or less means "append after the last".
    if (r.ORDINE_2 <= 0)
        r.ORDINE_2 = prossimaPosizione(db, r.COD_DOCUMENTO);
    QStringList nomi, segni;
    QVariantList valori;
    for (const ColonnaDocumento<RigaDocumento> &c : colonneRiga()) {
        nomi << QLatin1String(c.nome);
        segni << QStringLiteral("?");
        valori << c.valore(r);
    }
    bound::exec(db,
                QStringLiteral("INSERT INTO TB_MOVIMENTO (%1) VALUES (%2)")
                    .arg(nomi.join(QStringLiteral(", ")), segni.join(QStringLiteral(", "))),
                valori);
    // The note is written at the line's position, after the line.
    scriviNotaRiga(db, r.COD_DOCUMENTO, r.ORDINE_2, r.NOTA);
    return r.ORDINE_2;
}

void inserisciRighe(db::Database &db, int codice, QVector<RigaDocumento> &righe)
{
    if (righe.isEmpty())
        return;
    // The archive is asked for the next position only when some line lacks one.
    const bool nuove =
        std::any_of(righe.cbegin(), righe.cend(), [](const RigaDocumento &r) { return r.ORDINE_2 <= 0; });
    // Stored maximum 5 and lines with ORDINE_2 0, 8, 0: posizione starts at 5, the first gets 6,
    // the second keeps 8 and raises posizione to 8, and the third gets 9.
    int posizione = nuove ? prossimaPosizione(db, codice) - 1 : 0;
    for (RigaDocumento &r : righe) {
        r.COD_DOCUMENTO = codice;
        if (r.ORDINE_2 <= 0)
            r.ORDINE_2 = ++posizione;
        else
            posizione = std::max(posizione, r.ORDINE_2);
    }
    const QVector<ColonnaDocumento<RigaDocumento>> &colonne = colonneRiga();
    QList<QVariantList> valori;
    valori.reserve(righe.size());
    for (const RigaDocumento &r : std::as_const(righe)) {
        QVariantList riga;
        riga.reserve(colonne.size());
        for (const ColonnaDocumento<RigaDocumento> &c : colonne)
            riga << c.valore(r);
        valori << riga;
    }
    // All lines go in one multi-row insert; the notes follow, one row for each non-empty note.
    bound::insertRows(db, QStringLiteral("TB_MOVIMENTO"), elencoColonne(colonne), valori);
    for (const RigaDocumento &r : std::as_const(righe))
        scriviNotaRiga(db, codice, r.ORDINE_2, r.NOTA);
}

int inserisciDocumento(db::Database &db, Documento &d, const std::function<QString(int)> &numero)
{
    d.testata.CODICE = inserisciTestata(db, d.testata, numero);
    // Read back, so d.testata holds what the archive stored, including the code and number the
    // insert settled on.
    if (auto letta = leggiTestata(db, d.testata.CODICE))
        d.testata = *letta;
    int posizione = 0;
    for (RigaDocumento &r : d.righe) {
        r.COD_DOCUMENTO = d.testata.CODICE;
        if (r.ORDINE_2 <= 0)
            r.ORDINE_2 = posizione + 1;
        posizione = std::max(posizione, r.ORDINE_2);
        inserisciRiga(db, r);
    }
    return d.testata.CODICE;
}

void aggiornaTestata(db::Database &db, const TestataDocumento &letta, const TestataDocumento &nuova,
                     const QStringList &colonne)
{
    QStringList set, dove;
    QVariantList valoriSet, valoriDove;
    for (const ColonnaDocumento<TestataDocumento> *c : colonneScelte(colonneTestata(), colonne)) {
        // CODICE is never rewritten; an unchanged column is neither written nor checked.
        if (QLatin1String(c->nome) == QLatin1String("CODICE") || stessoValoreColonna(*c, letta, nuova))
            continue;
        set << QLatin1String(c->nome) + QStringLiteral(" = ?");
        valoriSet << c->valore(nuova);
        // Each written column must also still hold the value read, with its bound values collected
        // in valoriDove after the code.
        dove << condizioneLetta(*c, letta, valoriDove);
    }
    // With nothing to write, only the header's existence is checked; a deleted header is a
    // conflict.
    if (set.isEmpty()) {
        if (bound::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TB_DOCUMENTI WHERE CODICE = ?"),
                          {letta.CODICE})
                .toInt() == 0)
            throw conflitto(letta.CODICE);
        return;
    }
    const int scritte =
        bound::exec(db,
                    QStringLiteral("UPDATE TB_DOCUMENTI SET %1 WHERE CODICE = ? AND %2")
                        .arg(set.join(QStringLiteral(", ")), dove.join(QStringLiteral(" AND "))),
                    valoriSet + QVariantList{letta.CODICE} + valoriDove);
    // No row updated: the header was deleted, or a written column changed since it was read.
    if (scritte == 0)
        throw conflitto(letta.CODICE);
}

bool aggiornaRiga(db::Database &db, const RigaDocumento &letta, const RigaDocumento &nuova,
                  const QStringList &colonne)
{
    QStringList set, dove;
    QVariantList valoriSet, valoriDove;
    for (const ColonnaDocumento<RigaDocumento> *c : colonneScelte(colonneRiga(), colonne)) {
        if (stessoValoreColonna(*c, letta, nuova))
            continue;
        set << QLatin1String(c->nome) + QStringLiteral(" = ?");
        valoriSet << c->valore(nuova);
        dove << condizioneLetta(*c, letta, valoriDove);
    }
    // No change counts as saved, without touching the archive.
    if (set.isEmpty())
        return true;
    // False when no row matched, because the line is gone or changed; unlike aggiornaTestata, it
    // does not throw.
    return bound::exec(
               db,
               QStringLiteral("UPDATE TB_MOVIMENTO SET %1 WHERE COD_DOCUMENTO = ? AND ORDINE_2 = ? AND %2")
                   .arg(set.join(QStringLiteral(", ")), dove.join(QStringLiteral(" AND "))),
               valoriSet + QVariantList{letta.COD_DOCUMENTO, letta.ORDINE_2} + valoriDove) > 0;
}

QVector<RigaDocumento> salvaRighe(db::Database &db, int codice, const QVector<RigaDocumento> &lette,
                                  QVector<RigaDocumento> &nuove, const SalvataggioRighe &regole)
{
    const QVector<const ColonnaDocumento<RigaDocumento> *> confrontate =
        colonneScelte(colonneRiga(), regole.colonne);
    const QVector<const ColonnaDocumento<RigaDocumento> *> liberi =
        regole.liberi.isEmpty() ? QVector<const ColonnaDocumento<RigaDocumento> *>{}
                                : colonneScelte(colonneRiga(), regole.liberi);
    // The header's row first, then the lines: two workstations saving one document take their
    // locks in the same order.
    bound::scalar(db,
                  QStringLiteral("SELECT CODICE FROM TB_DOCUMENTI WHERE CODICE = ?") + bound::forUpdate(db),
                  {codice});
    // The stored lines are read under lock, in position order, to compare with lette.
    const QVector<RigaDocumento> ora = leggiRighe(db, codice, true);
    // A line added or removed elsewhere since the caller read them is a conflict.
    if (ora.size() != lette.size())
        throw conflitto(codice);
    // In the store's order, line by line: the same position and the same caller's columns.
    QVector<const RigaDocumento *> ordinate;
    for (const RigaDocumento &r : lette)
        ordinate << &r;
    // The caller's lines are put in leggiRighe's order (ORDINE_2, then ORDINE_1), so index i
    // compares the same line. stable_sort keeps equal keys in the given order.
    std::stable_sort(ordinate.begin(), ordinate.end(), [](const RigaDocumento *a, const RigaDocumento *b) {
        return std::pair(a->ORDINE_2, a->ORDINE_1) < std::pair(b->ORDINE_2, b->ORDINE_1);
    });
    for (qsizetype i = 0; i < ora.size(); ++i) {
        if (ora.at(i).ORDINE_2 != ordinate.at(i)->ORDINE_2)
            throw conflitto(codice);
        for (const ColonnaDocumento<RigaDocumento> *c : confrontate)
            if (!stessoValoreColonna(*c, *ordinate.at(i), ora.at(i)))
                throw conflitto(codice);
    }
    QHash<int, const RigaDocumento *> letteDa;
    for (const RigaDocumento &r : lette)
        letteDa.insert(r.ORDINE_2, &r);

    // Lines whose position was read are kept. A line with ORDINE_2 <= 0, or with an unread
    // position, is treated as new.
    QSet<int> restano;
    for (const RigaDocumento &n : std::as_const(nuove))
        if (n.ORDINE_2 > 0 && letteDa.contains(n.ORDINE_2))
            restano.insert(n.ORDINE_2);
    int ultima = 0;
    QHash<int, const RigaDocumento *> oraDa;
    for (const RigaDocumento &s : ora) {
        oraDa.insert(s.ORDINE_2, &s);
        ultima = std::max(ultima, s.ORDINE_2);
        if (!restano.contains(s.ORDINE_2))
            eliminaRiga(db, codice, s.ORDINE_2);
    }
    QVector<RigaDocumento> salvate;
    salvate.reserve(nuove.size());
    for (RigaDocumento &n : nuove) {
        n.COD_DOCUMENTO = codice;
        if (n.ORDINE_2 > 0 && restano.contains(n.ORDINE_2)) {
            const RigaDocumento &l = *letteDa.value(n.ORDINE_2);
            QStringList cambiate;
            for (const ColonnaDocumento<RigaDocumento> *c : confrontate)
                if (!stessoValoreColonna(*c, l, n))
                    cambiate << QLatin1String(c->nome);
            // The liberi columns are written when changed, but are not part of the conflict check
            // above.
            for (const ColonnaDocumento<RigaDocumento> *c : liberi)
                if (!stessoValoreColonna(*c, l, n))
                    cambiate << QLatin1String(c->nome);
            if (!cambiate.isEmpty())
                scriviCampiRiga(db, n, cambiate);
            // The line as stored now: the row read under the lock with the columns written.
            RigaDocumento salvata = *oraDa.value(n.ORDINE_2);
            for (const QString &nome : std::as_const(cambiate))
                if (const ColonnaDocumento<RigaDocumento> *c = colonnaRiga(nome))
                    c->imposta(salvata, c->valore(n));
            // A QTA change also caps QTA_RIMASTA at the new quantity, in the archive and in the
            // returned line. QTA_RIMASTA 10 with QTA 6 becomes 6; QTA_RIMASTA 4 stays 4.
            if (regole.limitaRimasta && cambiate.contains(QStringLiteral("QTA"))) {
                bound::exec(
                    db,
                    QStringLiteral("UPDATE TB_MOVIMENTO SET QTA_RIMASTA = ? WHERE COD_DOCUMENTO = ? AND "
                                   "ORDINE_2 = ? AND QTA_RIMASTA > ?"),
                    {n.QTA, codice, n.ORDINE_2, n.QTA});
                salvata.QTA_RIMASTA = std::min(salvata.QTA_RIMASTA, n.QTA);
            }
            salvate << salvata;
            continue;
        }
        // A new line is appended after ultima, whatever position the caller gave it, and the
        // caller's n receives that position.
        n.ORDINE_2 = ++ultima;
        inserisciRiga(db, n);
        salvate << n;
    }
    return salvate;
}

namespace
{

// UPDATE of the named columns of r, as given, on the rows the condition selects.
template <typename Riga>
void scriviColonne(db::Database &db, const char *tabella, const QVector<ColonnaDocumento<Riga>> &tutte,
                   const Riga &r, const QStringList &colonne, const char *dove, const QVariantList &chiave)
{
    // An empty list, or names that colonneScelte does not match, write nothing.
    if (colonne.isEmpty())
        return;
    QStringList set;
    QVariantList valori;
    for (const ColonnaDocumento<Riga> *c : colonneScelte(tutte, colonne)) {
        set << QLatin1String(c->nome) + QStringLiteral(" = ?");
        valori << c->valore(r);
    }
    if (set.isEmpty())
        return;
    bound::exec(db,
                QStringLiteral("UPDATE %1 SET %2 WHERE %3")
                    .arg(QLatin1String(tabella), set.join(QStringLiteral(", ")), QLatin1String(dove)),
                valori + chiave);
}

} // namespace

void scriviCampiTestata(db::Database &db, int codice, const TestataDocumento &t, const QStringList &colonne)
{
    scriviColonne(db, "TB_DOCUMENTI", colonneTestata(), t, colonne, "CODICE = ?", {codice});
}

void scriviCampiRighe(db::Database &db, int codice, const RigaDocumento &r, const QStringList &colonne)
{
    // The same values go to every line of the document.
    scriviColonne(db, "TB_MOVIMENTO", colonneRiga(), r, colonne, "COD_DOCUMENTO = ?", {codice});
}

void scriviCampiRiga(db::Database &db, const RigaDocumento &r, const QStringList &colonne)
{
    scriviColonne(db, "TB_MOVIMENTO", colonneRiga(), r, colonne, "COD_DOCUMENTO = ? AND ORDINE_2 = ?",
                  {r.COD_DOCUMENTO, r.ORDINE_2});
}

void sostituisciNote(db::Database &db, int codice, const QMap<int, QString> &note)
{
    // All notes are replaced: the document's rows are deleted, then one row is written for each
    // non-empty text.
    bound::exec(db, QStringLiteral("DELETE FROM TB_MOVIMENTO_NOTA WHERE COD_DOCUMENTO = ?"), {codice});
    for (auto i = note.cbegin(); i != note.cend(); ++i)
        scriviNotaRiga(db, codice, i.key(), i.value());
}

void sommaQuantitaRiga(db::Database &db, int codice, int ordine2, double quantita)
{
    // The quantity is added in the archive; a position with no line changes nothing and gives no
    // error.
    bound::exec(
        db, QStringLiteral("UPDATE TB_MOVIMENTO SET QTA = QTA + ? WHERE COD_DOCUMENTO = ? AND ORDINE_2 = ?"),
        {quantita, codice, ordine2});
}

int sommaQuantitaArticolo(db::Database &db, int codice, int articolo, double quantita)
{
    // Every line of that article in the document receives the quantity; the count of updated lines
    // is returned, 0 when none match.
    return bound::exec(
        db,
        QStringLiteral("UPDATE TB_MOVIMENTO SET QTA = QTA + ? WHERE COD_DOCUMENTO = ? AND COD_ARTICOLO = ?"),
        {quantita, codice, articolo});
}

void codificaRigheLibere(db::Database &db, int codice, const QString &codiceInterno, int articolo)
{
    // Only lines with QTA > 0 that still hold ARTICOLO_LIBERO and the given internal code take the
    // article.
    bound::exec(
        db,
        QStringLiteral("UPDATE TB_MOVIMENTO SET COD_ARTICOLO = ? WHERE COD_DOCUMENTO = ? AND QTA > 0 AND "
                       "COD_ARTICOLO = ? AND COD_INTERNO = ?"),
        {articolo, codice, ARTICOLO_LIBERO, codiceInterno});
}

void rinumeraRighe(db::Database &db, int codice, const QList<int> &posizioni)
{
    // Through negative positions, so no two lines hold the same one meanwhile.
    for (qsizetype i = 0; i < posizioni.size(); ++i)
        for (const char *tabella : {"TB_MOVIMENTO", "TB_MOVIMENTO_NOTA"})
            bound::exec(db,
                        QStringLiteral("UPDATE %1 SET ORDINE_2 = ? WHERE COD_DOCUMENTO = ? AND ORDINE_2 = ?")
                            .arg(QLatin1String(tabella)),
                        {-int(i + 1), codice, posizioni[i]});
    // After the first pass, posizioni[i] holds -(i+1); flipping the sign gives {4, 2, 7} the
    // positions 1, 2, 3. Lines not listed keep theirs, and notes move with their lines.
    for (const char *tabella : {"TB_MOVIMENTO", "TB_MOVIMENTO_NOTA"})
        bound::exec(
            db,
            QStringLiteral("UPDATE %1 SET ORDINE_2 = -ORDINE_2 WHERE COD_DOCUMENTO = ? AND ORDINE_2 < 0")
                .arg(QLatin1String(tabella)),
            {codice});
}

void eliminaRiga(db::Database &db, int codice, int ordine2)
{
    bound::exec(db, QStringLiteral("DELETE FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ? AND ORDINE_2 = ?"),
                {codice, ordine2});
    bound::exec(db, QStringLiteral("DELETE FROM TB_MOVIMENTO_NOTA WHERE COD_DOCUMENTO = ? AND ORDINE_2 = ?"),
                {codice, ordine2});
}

void eliminaRighe(db::Database &db, int codice)
{
    bound::exec(db, QStringLiteral("DELETE FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?"), {codice});
    bound::exec(db, QStringLiteral("DELETE FROM TB_MOVIMENTO_NOTA WHERE COD_DOCUMENTO = ?"), {codice});
}

void eliminaDocumento(db::Database &db, int codice)
{
    // Lines and notes go before the header.
    eliminaRighe(db, codice);
    bound::exec(db, QStringLiteral("DELETE FROM TB_DOCUMENTI WHERE CODICE = ?"), {codice});
}

} // namespace documenti
