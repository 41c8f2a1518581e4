/*
 * Builds the one-line description of a class on the caller's query, either for a class code or for
 * the class a pupil's reservations point to. Each public routine closes the query, replaces its
 * SQL and parameters and opens it. On success it hands the current row to descrizione, which reads
 * by name the fields both SELECTs share.
 */
#include "schools/class_description.h"

#include "platform/db/dataset.h"

namespace
{

// Reads the current row only. Example: NOMINATIVO "N", COMUNE "C", PROVINCIA "P", CLASSE 3,
// SEZIONE "B" and a nonzero MATERIA with SPECIALIZZA "S" give "N, C (P) Classe : 3 sez. B, S"; the
// class number is written even when empty.
QString descrizione(db::Query &q)
{
    const auto campo = [&q](const char *nome) { return q.FieldByName(QLatin1String(nome)).AsString(); };
    QString testo = campo("NOMINATIVO");
    if (!campo("COMUNE").isEmpty())
        testo += QStringLiteral(", ") + campo("COMUNE");
    if (!campo("PROVINCIA").isEmpty())
        testo += QStringLiteral(" (") + campo("PROVINCIA") + QLatin1Char(')');
    testo += QStringLiteral(" Classe : ") + campo("CLASSE");
    if (!campo("SEZIONE").isEmpty())
        testo += QStringLiteral(" sez. ") + campo("SEZIONE");
    if (q.FieldByName(QStringLiteral("MATERIA")).AsInteger() != 0)
        testo += QStringLiteral(", ") + campo("SPECIALIZZA");
    return testo;
}

// The pupil's classes through the reservations' column that refers to them, highest first.
bool apriClassiAlunno(db::Query &q, const QString &riferimento, int alunno)
{
    q.Close();
    q.SQL.clear();
    q.ClearParams();
    // The column name is pasted into the SQL text, not bound, so only a column name may be passed.
    // Inner joins keep a reservation only when its class, school and course rows exist; the
    // descending order puts the highest reference on the first row.
    q.SQL
        << QStringLiteral(
               "SELECT SCUO_SCUOLA.TIPO, SCUO_SCUOLA.COMUNE, SCUO_SCUOLA.PROVINCIA, SCUO_SCUOLA.NOMINATIVO, "
               "SCUO_SCUOLA.CODICE AS COD_SCUOLA, SCUO_CLASSE.CLASSE, SCUO_CLASSE.CODICE AS COD_CLASSE, "
               "SCUO_CLASSE.SEZIONE, SCUO_CLASSE.MATERIA, SCUO_SPECIALIZZA.SPECIALIZZA ")
        << QStringLiteral(
               "FROM SCUO_SPECIALIZZA INNER JOIN (SCUO_SCUOLA INNER JOIN (SCUO_CLASSE INNER JOIN "
               "TB_PRENOTAZIONI ON SCUO_CLASSE.CODICE = TB_PRENOTAZIONI.%1) ON SCUO_SCUOLA.CODICE = "
               "SCUO_CLASSE.SCUOLA) ON SCUO_SPECIALIZZA.CODICE = SCUO_CLASSE.MATERIA ")
               .arg(riferimento)
        << QStringLiteral("WHERE TB_PRENOTAZIONI.CLIENTE = :ALUNNO ")
        << QStringLiteral("ORDER BY TB_PRENOTAZIONI.%1 DESC").arg(riferimento);
    q.SetParam(QStringLiteral("ALUNNO"), alunno);
    q.Open();
    q.First();
    // True only when the first row names a nonzero class, so a row joined to a class of code 0
    // counts as not found.
    return !q.IsEmpty() && q.FieldByName(QStringLiteral("COD_CLASSE")).AsInteger() != 0;
}

} // namespace

bool DESCRIVI_CLASSE(db::Query &q, int classe, QString &testo)
{
    testo.clear();
    q.Close();
    q.SQL.clear();
    q.ClearParams();
    // Inner joins: a class whose school or course row is missing, MATERIA 0 included unless a
    // course row 0 exists, gives false.
    q.SQL
        << QStringLiteral(
               "SELECT SCUO_CLASSE.SCUOLA, SCUO_SCUOLA.CODICE AS COD_SCUOLA, SCUO_SCUOLA.NOMINATIVO, "
               "SCUO_SCUOLA.INDIRIZZO, SCUO_SCUOLA.COMUNE, SCUO_SCUOLA.PROVINCIA, SCUO_SCUOLA.N_CIV, "
               "SCUO_SCUOLA.TEL, "
               "SCUO_SCUOLA.COD_MINISTERIALE, SCUO_CLASSE.CODICE AS COD_CLASSE, SCUO_CLASSE.CLASSE, "
               "SCUO_CLASSE.SEZIONE, SCUO_CLASSE.MATERIA, SCUO_SPECIALIZZA.SPECIALIZZA ")
        << QStringLiteral(
               "FROM SCUO_SPECIALIZZA INNER JOIN (SCUO_SCUOLA INNER JOIN SCUO_CLASSE ON SCUO_SCUOLA.CODICE = "
               "SCUO_CLASSE.SCUOLA) ON SCUO_SPECIALIZZA.CODICE = SCUO_CLASSE.MATERIA")
        << QStringLiteral("WHERE SCUO_CLASSE.CODICE= :CLASSE");
    q.SetParam(QStringLiteral("CLASSE"), classe);
    q.Open();
    q.First();
    if (q.IsEmpty())
        return false;
    testo = descrizione(q);
    return true;
}

bool DESCRIVI_CLASSE_ALUNNO(db::Query &q, int alunno, QString &testo)
{
    testo.clear();
    // Reservations outside a list (RIF_LISTA 0, which names a class only where a class row 0
    // exists) refer to their class through EXTRA_LISTA.
    if (!apriClassiAlunno(q, QStringLiteral("RIF_LISTA"), alunno) &&
        !apriClassiAlunno(q, QStringLiteral("EXTRA_LISTA"), alunno))
        return false;
    testo = descrizione(q);
    return true;
}
