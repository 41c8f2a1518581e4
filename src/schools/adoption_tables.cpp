/*
 * Builds page definitions for four adoption lookup tables from one shared template. Each page
 * shows a read-only integer CODICE and one editable description column, lists rows by that column,
 * and carries a deletion rule. The per-table functions then change the template: one adds a
 * discount field, some replace the deletion rule with a usage check against the referring table,
 * and one lets the code be typed by hand. TIPI_ALUNNI_VISIBILI reads the shared settings to decide
 * whether the pupil types' page appears.
 */
#include "schools/adoption_tables.h"

#include "core/base/settings.h"

namespace
{

using T = CampoPagina::Tipo;

// Fields are free text unless the caller passes another type.
CampoPagina campo(const QString &colonna, const QString &etichetta, T tipo = T::Testo)
{
    CampoPagina c;
    c.colonna = colonna;
    c.etichetta = etichetta;
    c.tipo = tipo;
    return c;
}

// A page of one description: its code shown read-only, the description edited and listed.
DefinizionePagina pagina(const QString &titolo, const QString &tabella, const QString &query,
                         const QStringList &sql, const QString &colonna, const QString &etichetta,
                         const QString &titoloGriglia)
{
    DefinizionePagina p;
    p.titolo = titolo;
    p.tabella = tabella;
    p.nomeQuery = query;
    p.sql = sql;
    // The code field comes first and cannot be edited, so the user changes only the description;
    // the grid lists the description alone under the given heading.
    CampoPagina codice = campo(QStringLiteral("CODICE"), QStringLiteral("Codice :"), T::Intero);
    codice.solaLettura = true;
    p.campi = {codice, campo(colonna, etichetta)};
    p.colonneGriglia = {colonna};
    p.titoliGriglia = {titoloGriglia};
    // This default rule is built with no arguments; pages whose rows are referenced elsewhere
    // replace it.
    p.rifiutoEliminazione = RIFIUTA_RIGA_ZERO_O_USATA();
    return p;
}

} // namespace

DefinizionePagina PAGINA_SPECIALIZZAZIONI()
{
    DefinizionePagina p =
        pagina(QStringLiteral("Specializzazioni"), QStringLiteral("SCUO_SPECIALIZZA"),
               QStringLiteral("QSpecializza"),
               {QStringLiteral("SELECT * FROM SCUO_SPECIALIZZA ORDER BY SPECIALIZZA")},
               QStringLiteral("SPECIALIZZA"), QStringLiteral("Descrizione della specializzazione"),
               QStringLiteral("Descrizione"));
    // A course referenced by SCUO_CLASSE.MATERIA is refused with this message.
    p.rifiutoEliminazione = RIFIUTA_RIGA_ZERO_O_USATA(
        QStringLiteral("SCUO_CLASSE"), QStringLiteral("MATERIA"),
        QStringLiteral("La specializzazione è usata da una o più classi: non si può eliminare."));
    return p;
}

DefinizionePagina PAGINA_TIPI_ALUNNI()
{
    DefinizionePagina p = pagina(
        QStringLiteral("Tipi alunni"), QStringLiteral("TB_TIPOALUNNO"), QStringLiteral("QTIPOALUNNI"),
        {QStringLiteral("SELECT * FROM TB_TIPOALUNNO ORDER BY TIPOALUNNO")}, QStringLiteral("TIPOALUNNO"),
        QStringLiteral("Descrizione dei tipo alunni"), QStringLiteral("Tipo alunno"));
    CampoPagina sconto =
        campo(QStringLiteral("PERC_SCONTO"), QStringLiteral("Percentuale di sconto :"), T::Decimale);
    sconto.dopo = QStringLiteral("%");
    // It is appended after code and description, so it becomes the third field, shown with a
    // trailing percent sign.
    p.campi << sconto;
    return p;
}

DefinizionePagina PAGINA_COLLANE()
{
    return pagina(QStringLiteral("Collane"), QStringLiteral("TB_COLLANA"), QStringLiteral("QCollane"),
                  {QStringLiteral("SELECT * FROM TB_COLLANA ORDER BY COLLANA")}, QStringLiteral("COLLANA"),
                  QStringLiteral("Collana"), QStringLiteral("Collana"));
}

DefinizionePagina PAGINA_TIPI_SCUOLA()
{
    DefinizionePagina p = pagina(
        QStringLiteral("Tipi scuola"), QStringLiteral("SCUO_CATEGORIA"), QStringLiteral("Q_TIPOSCUOLA"),
        {QStringLiteral("SELECT * FROM SCUO_CATEGORIA"), QStringLiteral("ORDER BY S_CATEGORIA")},
        QStringLiteral("S_CATEGORIA"), QStringLiteral("Descrizione dei Tipo scuola"),
        QStringLiteral("Tipo Scuola"));
    // With hand-typed codes, a code already taken is reported with this message, where %1 is the
    // code.
    p.codiceManuale = true;
    p.messaggioCodiceDuplicato = QStringLiteral("Il codice %1 è già usato da un altro tipo scuola.");
    p.rifiutoEliminazione = RIFIUTA_RIGA_ZERO_O_USATA(
        QStringLiteral("SCUO_SCUOLA"), QStringLiteral("COD_TIPO"),
        QStringLiteral("Il tipo scuola è usato da una o più scuole: non si può eliminare."));
    return p;
}

bool TIPI_ALUNNI_VISIBILI()
{
    // This is an exact match on "S"; any other value, lowercase "s" included, hides the page.
    return IMPOSTAZIONI.SCUO_CLIENTI == QLatin1String("S");
}
