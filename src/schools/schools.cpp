/*
 * Searches, reads, writes and deletes rows of SCUO_SCUOLA, and lists the sibling print programs
 * and a school's classes. The eleven card columns are named once in kColonneScheda, and
 * valoriScheda and mappaScheda give a DATI_SCUOLA's values in that same order. The SELECT, UPDATE
 * and INSERT statements, the field-by-field save and RIAPPLICA_SCUOLA all depend on that order
 * matching. CARICA_SCUOLA's letti map holds the stored values that SALVA_SCUOLA compares against.
 * RIAPPLICA_SCUOLA re-reads the row and replaces letta and letti, so a later save compares against
 * what is stored now.
 */
#include "schools/schools.h"

#include "core/data/bound_sql.h"
#include "core/data/sql_dialects.h"
#include "core/records/codes.h"
#include "core/records/three_way_merge.h"
#include "core/services/siblings.h"

namespace
{

// Several places share this order: valoriScheda, the SELECT in CARICA_SCUOLA, and the text-pointer
// arrays there and in RIAPPLICA_SCUOLA. The first ten columns are text and COD_TIPO is last, read
// as an integer at index 10. Adding or moving a column means changing all of them together.
const QStringList kColonneScheda = {QStringLiteral("NOMINATIVO"),
                                    QStringLiteral("INDIRIZZO"),
                                    QStringLiteral("N_CIV"),
                                    QStringLiteral("COMUNE"),
                                    QStringLiteral("PROVINCIA"),
                                    QStringLiteral("CAP"),
                                    QStringLiteral("TEL"),
                                    QStringLiteral("FAX"),
                                    QStringLiteral("COD_MINISTERIALE"),
                                    QStringLiteral("COD_RIF_ISTITUTO"),
                                    QStringLiteral("COD_TIPO")};

QVariantList valoriScheda(const DATI_SCUOLA &s)
{
    return {s.NOMINATIVO,       s.INDIRIZZO,        s.N_CIV,   s.COMUNE, s.PROVINCIA, s.CAP, s.TEL, s.FAX,
            s.COD_MINISTERIALE, s.COD_RIF_ISTITUTO, s.COD_TIPO};
}

// Gives a column-to-value map for the merge and for updateChanged. It relies on valoriScheda
// returning exactly kColonneScheda.size() values.
QVariantMap mappaScheda(const DATI_SCUOLA &s)
{
    QVariantMap m;
    const QVariantList v = valoriScheda(s);
    for (int i = 0; i < kColonneScheda.size(); ++i)
        m.insert(kColonneScheda.at(i), v.at(i));
    return m;
}

} // namespace

QList<RIGA_SCUOLA> CERCA_SCUOLE(db::Database &db, const CRITERI_SCUOLE &criteri)
{
    QStringList condizioni;
    QVariantList valori;
    // A school or class code shows one school alone and drops every text and type condition. The
    // value bound is CODICE_SCUOLA even when only CODICE_CLASSE is set.
    if (criteri.CODICE_SCUOLA != 0 || criteri.CODICE_CLASSE != 0) {
        condizioni << QStringLiteral("SCUO_SCUOLA.CODICE = ?");
        valori << criteri.CODICE_SCUOLA;
    } else {
        // This condition keeps schools with CODICE 0 or below out of the open search. It also
        // keeps the WHERE clause non-empty when no box is filled.
        condizioni << QStringLiteral("SCUO_SCUOLA.CODICE > 0");
        const struct {
            const char *colonna;
            const QString &testo;
        } testi[] = {{"NOMINATIVO", criteri.NOMINATIVO},
                     {"COMUNE", criteri.COMUNE},
                     {"COD_MINISTERIALE", criteri.COD_MINISTERIALE}};
        for (const auto &t : testi)
            if (!t.testo.isEmpty()) {
                // Each filled box adds one placeholder and one value in the same step, so
                // condizioni and valori stay aligned for the bound query.
                condizioni
                    << QStringLiteral("SCUO_SCUOLA.%1 LIKE ? ESCAPE '!'").arg(QLatin1String(t.colonna));
                valori << likeAnywhere(t.testo);
            }
        if (criteri.COD_TIPO != 0) {
            condizioni << QStringLiteral("SCUO_SCUOLA.COD_TIPO = ?");
            valori << criteri.COD_TIPO;
        }
    }
    // The LEFT JOIN keeps schools whose COD_TIPO has no category row; their S_CATEGORIA column
    // then has no value.
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT SCUO_SCUOLA.CODICE, SCUO_CATEGORIA.S_CATEGORIA, SCUO_SCUOLA.NOMINATIVO, "
            "SCUO_SCUOLA.COMUNE, SCUO_SCUOLA.PROVINCIA, SCUO_SCUOLA.TEL "
            "FROM SCUO_SCUOLA LEFT JOIN SCUO_CATEGORIA ON SCUO_CATEGORIA.CODICE = SCUO_SCUOLA.COD_TIPO "
            "WHERE ") +
            condizioni.join(QStringLiteral(" AND ")) + QStringLiteral(" ORDER BY SCUO_SCUOLA.NOMINATIVO"),
        valori);
    QList<RIGA_SCUOLA> scuole;
    while (r.next()) {
        RIGA_SCUOLA s;
        s.CODICE = r.integer(0);
        s.S_TIPO = r.text(1);
        s.NOMINATIVO = r.text(2);
        s.COMUNE = r.text(3);
        s.PROVINCIA = r.text(4);
        s.TEL = r.text(5);
        scuole.append(s);
    }
    return scuole;
}

bool CARICA_SCUOLA(db::Database &db, int codice, DATI_SCUOLA &scuola, QVariantMap *letti)
{
    bound::Rows r(db,
                  QStringLiteral("SELECT %1 FROM SCUO_SCUOLA WHERE CODICE = ?")
                      .arg(kColonneScheda.join(QStringLiteral(", "))),
                  {codice});
    // The output is reset before the lookup, so on false the caller gets a default DATI_SCUOLA
    // with CODICE 0 rather than stale values.
    scuola = DATI_SCUOLA();
    if (!r.next())
        return false;
    scuola.CODICE = codice;
    QString *testi[] = {&scuola.NOMINATIVO,
                        &scuola.INDIRIZZO,
                        &scuola.N_CIV,
                        &scuola.COMUNE,
                        &scuola.PROVINCIA,
                        &scuola.CAP,
                        &scuola.TEL,
                        &scuola.FAX,
                        &scuola.COD_MINISTERIALE,
                        &scuola.COD_RIF_ISTITUTO};
    for (int i = 0; i < 10; ++i)
        *testi[i] = r.text(i);
    scuola.COD_TIPO = r.integer(10);
    // letti keeps the raw stored values, Null included, plus CODICE. The DATI_SCUOLA fields
    // instead turn Null into empty text or 0.
    if (letti) {
        *letti = {{QStringLiteral("CODICE"), codice}};
        for (int i = 0; i < kColonneScheda.size(); ++i)
            letti->insert(kColonneScheda.at(i), r.value(i));
    }
    return true;
}

void SALVA_SCUOLA(db::Database &db, DATI_SCUOLA &scuola, const QVariantMap *letti)
{
    // There are three paths. An existing school with letti updates only the changed fields against
    // what was read. An existing school without letti overwrites every column. A school with
    // CODICE 0 or below is inserted with a generated code.
    if (scuola.CODICE > 0 && letti) {
        // A field left empty as it was read (blank text, no type: blank, 0 or Null) stays as stored.
        const auto vuoto = [](const QVariant &v) {
            // Example: the card's CAP "" against a stored Null counts as empty on both sides, so
            // Null is put back and the field is not seen as changed. A COD_TIPO of 0 against a
            // stored Null likewise stays Null.
            return v.typeId() == QMetaType::QString ? v.toString().isEmpty() : v.isNull() || v.toInt() == 0;
        };
        QVariantMap valori = mappaScheda(scuola);
        for (auto it = valori.begin(); it != valori.end(); ++it)
            if (vuoto(it.value()) && (letti->value(it.key()).isNull() || vuoto(letti->value(it.key()))))
                it.value() = letti->value(it.key());
        // CODICE goes in after the emptiness pass, so its 0-like check never applies to the key.
        valori.insert(QStringLiteral("CODICE"), scuola.CODICE);
        db::Transaction tr(db);
        db::updateChanged(db, QStringLiteral("SCUO_SCUOLA"), {QStringLiteral("CODICE")}, *letti, valori);
        tr.commit();
        return;
    }
    if (scuola.CODICE > 0) {
        QStringList set;
        for (const QString &c : kColonneScheda)
            set << c + QStringLiteral(" = ?");
        db::Transaction tr(db);
        bound::exec(
            db,
            QStringLiteral("UPDATE SCUO_SCUOLA SET %1 WHERE CODICE = ?").arg(set.join(QStringLiteral(", "))),
            valoriScheda(scuola) + QVariantList{scuola.CODICE});
        tr.commit();
        return;
    }
    // One placeholder per card column, plus one for CODICE.
    QStringList segni(kColonneScheda.size() + 1, QStringLiteral("?"));
    // The code is generated and inserted in the same transaction. On a duplicate key that
    // transaction is left uncommitted and a fresh code is tried. After 11 attempts (tentativo 0 to
    // 10), or on any other error, the exception is rethrown.
    for (int tentativo = 0;; ++tentativo) {
        db::Transaction tr(db);
        const int codice = GENERA_CODICE(QStringLiteral("SCUO_SCUOLA"));
        try {
            bound::exec(db,
                        QStringLiteral("INSERT INTO SCUO_SCUOLA (CODICE, %1) VALUES (%2)")
                            .arg(kColonneScheda.join(QStringLiteral(", ")), segni.join(QStringLiteral(", "))),
                        QVariantList{codice} + valoriScheda(scuola));
            tr.commit();
            // CODICE is set only after the commit, so a failed insert leaves the caller's struct
            // as a new school.
            scuola.CODICE = codice;
            return;
        } catch (const db::DbError &e) {
            if (!e.isDuplicateKey() || tentativo >= 10)
                throw;
            CONTROLLA_CHIAVE_DUPLICATA(e);
        }
    }
}

EsitoEliminaScuola ELIMINA_SCUOLA(db::Database &db, int codice)
{
    // The row is locked and the classes counted in the same transaction as the delete. The early
    // returns leave it uncommitted.
    db::Transaction tr(db, db::TransactionMode::RowLocked);
    if (!bound::lockedRowExists(db, QStringLiteral("SCUO_SCUOLA"), QStringLiteral("CODICE"), codice))
        return EsitoEliminaScuola::Assente;
    if (bound::scalar(db, QStringLiteral("SELECT COUNT(*) FROM SCUO_CLASSE WHERE SCUOLA = ?"), {codice})
            .toInt() > 0)
        return EsitoEliminaScuola::ConClassi;
    bound::exec(db, QStringLiteral("DELETE FROM SCUO_SCUOLA WHERE CODICE = ?"), {codice});
    tr.commit();
    return EsitoEliminaScuola::Eliminata;
}

QList<STAMPA_ALUNNI> STAMPE_ALUNNI_DISPONIBILI()
{
    // These entries give the menu its fixed order. An entry is kept only when PROGRAMMA_FRATELLO
    // returns a non-empty result for its program.
    static const STAMPA_ALUNNI tutte[] = {
        {QStringLiteral("ZUP_STAMPA_005.exe"),
         QStringLiteral("Stampa dettaglio prenotazioni per condice interno")},
        {QStringLiteral("ZUP_STAMPA_005S.exe"),
         QStringLiteral("Stampa Nominativi prenotazioni per codice sistema")},
        {QStringLiteral("ZUP_STAMPA_004.exe"),
         QStringLiteral("Stampa delle prenotazioni per classe della scuola selezionata")},
        {QStringLiteral("ZUP_STAMPA_TREVANDOLA_002.exe"),
         QStringLiteral("Stampa elenco prenotazioni in pausa per scuola")},
    };
    QList<STAMPA_ALUNNI> presenti;
    for (const STAMPA_ALUNNI &s : tutte)
        if (!PROGRAMMA_FRATELLO(s.programma).isEmpty())
            presenti.append(s);
    return presenti;
}

QList<int> CLASSI_DA_STAMPARE(db::Database &db, int scuola)
{
    // MATERIA orders the courses within the same class and section.
    bound::Rows r(
        db,
        QStringLiteral("SELECT CODICE FROM SCUO_CLASSE WHERE SCUOLA = ? ORDER BY CLASSE, SEZIONE, MATERIA"),
        {scuola});
    QList<int> classi;
    while (r.next())
        classi.append(r.integer(0));
    return classi;
}

bool RIAPPLICA_SCUOLA(db::Database &db, DATI_SCUOLA &letta, const DATI_SCUOLA &mia, DATI_SCUOLA &unita,
                      QVariantMap &letti, bool *tenutaAltrui, const QHash<QString, QString> &etichette)
{
    DATI_SCUOLA ora;
    QVariantMap righe;
    // When the school is gone, false is returned before letta, letti or unita are touched.
    if (!CARICA_SCUOLA(db, letta.CODICE, ora, &righe))
        return false;
    fusione::Versione scelta = fusione::Versione::Propria;
    // letta is where the edit started, mia is the edit, and ora is the row now. scelta starts as
    // Propria, so tenutaAltrui is false unless riapplica changes it.
    const QVariantMap v =
        fusione::riapplica(mappaScheda(letta), mappaScheda(mia), mappaScheda(ora), {}, &scelta, etichette);
    if (tenutaAltrui)
        *tenutaAltrui = scelta == fusione::Versione::Altrui;
    // unita starts from the current row, so CODICE comes from ora. The ten texts and COD_TIPO are
    // then overwritten with the merged values.
    unita = ora;
    QString *testi[] = {
        &unita.NOMINATIVO, &unita.INDIRIZZO, &unita.N_CIV, &unita.COMUNE,           &unita.PROVINCIA,
        &unita.CAP,        &unita.TEL,       &unita.FAX,   &unita.COD_MINISTERIALE, &unita.COD_RIF_ISTITUTO};
    for (int i = 0; i < 10; ++i)
        *testi[i] = v.value(kColonneScheda.at(i)).toString();
    unita.COD_TIPO = v.value(QStringLiteral("COD_TIPO")).toInt();
    // letta and letti are replaced only after the merge has used the old letta.
    letta = ora;
    letti = righe;
    return true;
}
