/*
 * Supports the account browser. It builds and opens the filtered account search and derives the
 * display texts of a listed row, caching the costlier ones per row. It also picks the print items
 * whose sibling programs exist, with their command-line arguments, and exports the list to a
 * spreadsheet. The last part prints a letter for one account. Two installation variants change the
 * company-name search and the label program.
 */
#include "masterdata/account_browser.h"

#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/data/sql_dialects.h"
#include "core/data/sql_query.h"
#include "core/data/temporary_query.h"
#include "core/records/loaders_accounts.h"
#include "core/records/reservation_services.h"
#include "core/services/letters.h"
#include "core/services/siblings.h"
#include "platform/db/database.h"
#include "platform/spreadsheet/xlsx_writer.h"

#include <cmath>

namespace
{

// The installation variants of the account browser, one row each.
enum class VarianteElencoAnagrafiche {
    RagioneSocialeIntera, // the whole company name
    EtichetteProprie,     // labels by their own program
};

const installazione::Varianti<VarianteElencoAnagrafiche> &variantiElencoAnagrafiche()
{
    static const installazione::Varianti<VarianteElencoAnagrafiche> tabella{
        {VarianteElencoAnagrafiche::RagioneSocialeIntera, {1006, 1075}},
        {VarianteElencoAnagrafiche::EtichetteProprie, {1002, 1092}},
    };
    return tabella;
}

} // namespace

namespace
{

// An empty text or the "(Nessuno)" item of a box means no filter.
bool nessuno(const QString &testo)
{
    return testo.isEmpty() || testo == QLatin1String("(Nessuno)");
}

// " AND campo LIKE <the whole text anywhere> ", bound.
QString likeIntero(db::Query &query, const QString &campo, const QString &parametro, const QString &testo)
{
    // The bound text is matched with '!' declared as the LIKE escape character, and the clause
    // begins with AND so it can be appended to any condition.
    query.SetParam(parametro, likeAnywhere(testo));
    return QStringLiteral(" AND ") + campo + QStringLiteral(" LIKE :") + parametro +
           QStringLiteral(" ESCAPE '!' ");
}

// Installations that search the company name as one text in the advanced layout.
bool ragsocIntera()
{
    return variantiElencoAnagrafiche().attiva(VarianteElencoAnagrafiche::RagioneSocialeIntera);
}

} // namespace

void CERCA_ANAGRAFICHE_ELENCO(db::Query &query, const RICERCA_ANAGRAFICA &r)
{
    // Closing and clearing the parameters first keeps a reused query from carrying values bound by
    // an earlier search, such as a previous PROVINCIA.
    query.Close();
    query.ClearParams();
    QString nominativo;
    // The surname and name, joined by a blank, are rewritten into the archive's concatenation
    // syntax. They are reused both as a selected column and in the simple search.
    TRADUCI_CONCAT_SQL(QStringLiteral("(COGNOME + ' ' + NOME)"), nominativo);
    query.SQL = {
        QStringLiteral(
            "SELECT RAGSOC2, COD_INTERNO, CAP, FISC_LOCALITA, FISC_PROV, COD_TIPO, CODICE, TEL, RAGSOC, "
            "MRAGSOC2, MERCE_LOCALITA, COGNOME, NOME, COD_SUBCATCLI, FISC_VIA, FISC_NCIV, CF, PIVA, "
            "ANNULLATO, ") +
            nominativo + QStringLiteral(" as NOMINATIVO "),
        QStringLiteral("FROM TB_ANAGRAFICA "), QStringLiteral("WHERE CODICE<>0 AND (COD_TIPO=:TIPO) ")};
    query.SetParam(QStringLiteral("TIPO"), r.TIPO);
    if (r.SOLO_ATTIVE)
        query.SQL << QStringLiteral(" AND ANNULLATO=FALSE ");

    // Repeated blanks would give empty words, which match every row.
    const QString ragsoc = r.RAGSOC.simplified();
    QString condizione;
    // In the simple layout, one text searches both the company name, with OR passed to the word
    // builder, and the person's name, with AND passed. A row matching either side is kept.
    if (!r.AVANZATA) {
        if (!ragsoc.isEmpty()) {
            QString azienda, persona;
            COMPONI_CONDIZIONE_LIKE(query, QStringLiteral("RAGSOC"), ragsoc, QStringLiteral("OR"), true,
                                    azienda);
            COMPONI_CONDIZIONE_LIKE(query, nominativo, ragsoc, QStringLiteral("AND"), true, persona);
            condizione +=
                QStringLiteral(" AND (") + azienda + QStringLiteral(" OR ") + persona + QStringLiteral(") ");
        }
    } else {
        if (!ragsoc.isEmpty()) {
            // Under the variant, the text is only trimmed, not simplified, so inner repeated
            // blanks stay part of the single pattern.
            if (ragsocIntera()) {
                condizione +=
                    likeIntero(query, QStringLiteral("RAGSOC"), QStringLiteral("RAGSOC"), r.RAGSOC.trimmed());
            } else {
                QString c;
                COMPONI_CONDIZIONE_LIKE(query, QStringLiteral("RAGSOC"), ragsoc, QStringLiteral("OR"), true,
                                        c);
                condizione += QStringLiteral(" AND ") + c;
            }
        }
        if (!r.COGNOME.trimmed().isEmpty())
            condizione +=
                likeIntero(query, QStringLiteral("COGNOME"), QStringLiteral("COGNOME"), r.COGNOME.trimmed());
        if (!r.NOME.trimmed().isEmpty())
            condizione += likeIntero(query, QStringLiteral("NOME"), QStringLiteral("NOME"), r.NOME.trimmed());
    }
    // The street, province, locality and category filters apply in both layouts; the category is
    // compared with COD_SUBCATCLI.
    if (!r.VIA.trimmed().isEmpty())
        condizione += likeIntero(query, QStringLiteral("FISC_VIA"), QStringLiteral("VIA"), r.VIA.trimmed());
    if (!nessuno(r.PROVINCIA)) {
        condizione += QStringLiteral(" AND FISC_PROV = :PROVINCIA ");
        query.SetParam(QStringLiteral("PROVINCIA"), r.PROVINCIA);
    }
    if (!nessuno(r.LOCALITA)) {
        condizione += QStringLiteral(" AND FISC_LOCALITA = :LOCALITA ");
        query.SetParam(QStringLiteral("LOCALITA"), r.LOCALITA);
    }
    if (r.CATEGORIA > 0) {
        condizione += QStringLiteral(" AND COD_SUBCATCLI = :CATEGORIA ");
        query.SetParam(QStringLiteral("CATEGORIA"), r.CATEGORIA);
    }
    // The condition is built separately so that the SQL pieces stay in the order select, from,
    // where, active-only, filters, order.
    if (!condizione.isEmpty())
        query.SQL << condizione;
    // Accounts with a company name sort by it, and the others by surname.
    query.SQL << QStringLiteral(
        "ORDER BY IIf(TB_ANAGRAFICA.RAGSOC<>'',TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.COGNOME ) ");
    OPEN_SQL(query);
}

CAMPI_ANAGRAFICA CAMPI_TESTO_ANAGRAFICA(db::DataSet &elenco, int riga)
{
    const auto t = [&](const char *campo) {
        return elenco.value(riga, elenco.FieldIndex(QLatin1String(campo))).toString();
    };
    CAMPI_ANAGRAFICA c;
    SCH_ANAGRAFICA a;
    a.CODICE = elenco.value(riga, elenco.FieldIndex(QStringLiteral("CODICE"))).toInt();
    a.RAGSOC = t("RAGSOC");
    a.RAGSOC2 = t("RAGSOC2");
    a.NOME = t("NOME");
    a.COGNOME = t("COGNOME");
    COMPONI_NOMINATIVO(a, c.S_RAGSOC);

    const QString cap = t("CAP");
    const QString prov = t("FISC_PROV");
    // CAP "00100", locality "X" and province "Y" give "00100 - X (Y)"; an empty CAP drops " - "
    // and an empty province drops the brackets.
    c.I_FISCMERCE = (cap.isEmpty() ? QString() : cap + QStringLiteral(" - ")) + t("FISC_LOCALITA") +
                    (prov.isEmpty() ? QString() : QStringLiteral(" (") + prov + QLatin1Char(')'));
    // Street and house number are joined with no separator between them.
    c.I_FISCVIA = t("FISC_VIA") + t("FISC_NCIV");
    c.I_DESTMERCE = t("MRAGSOC2") + QLatin1Char(' ') + t("MERCE_LOCALITA");
    return c;
}

QString STATO_PRINCIPALE(db::Database &db, int codice)
{
    // For an account listed as secondary in TB_DESTINAZIONI, this gives the first principal's name
    // and locality. An account that is principal of any row gives "Principale", and any other
    // account gets an empty text.
    bound::Rows principale(
        db,
        QStringLiteral("SELECT TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.FISC_LOCALITA FROM TB_DESTINAZIONI "
                       "INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = TB_DESTINAZIONI.COD_PRINCIPALE "
                       "WHERE TB_DESTINAZIONI.COD_SECONDARIA = ?"),
        {codice});
    if (principale.next())
        return principale.text(0) + QStringLiteral(", ") + principale.text(1);
    const bool capo =
        bound::scalar(db, QStringLiteral("SELECT COUNT(*) FROM TB_DESTINAZIONI WHERE COD_PRINCIPALE = ?"),
                      {codice})
            .toInt() > 0;
    return capo ? QStringLiteral("Principale") : QString();
}

// Results are cached by the row's position in elenco, not by account code. Each first request
// costs one or two queries plus the reservation service's call.
const CAMPI_ANAGRAFICA &CAMPI_CALCOLATI_ANAGRAFICHE::riga(db::Database &db, db::DataSet &elenco, int riga)
{
    auto it = m_righe.constFind(riga);
    if (it != m_righe.constEnd())
        return *it;
    CAMPI_ANAGRAFICA c = CAMPI_TESTO_ANAGRAFICA(elenco, riga);
    const int codice = elenco.value(riga, elenco.FieldIndex(QStringLiteral("CODICE"))).toInt();
    c.ST_PRINCIPALE = STATO_PRINCIPALE(db, codice);
    // Fractions are dropped toward zero, so 3.7 becomes 3.
    c.QTA_ORDINATA = std::trunc(SERVIZI_PRENOTAZIONI_INSTALLATI().QTA_DA_ORDINARE_DISTRIBUTORE(db, codice));
    return *m_righe.insert(riga, c);
}

// --- Print window -------------------------------------------------------------------------

QVector<VOCE_STAMPA> VOCI_STAMPA_ANAGRAFICHE(const QString &tipo)
{
    using A = ARGOMENTI_STAMPA;
    const VOCE_STAMPA tutte[] = {
        {QStringLiteral("Stampa elenco Anagrafiche"), QStringLiteral("ZUP_STAMPA_001.exe"), A::Elenco},
        {QStringLiteral("Stampa elenco Anagrafiche per Agenti"), QStringLiteral("ZUP_STAMPA_001_AGENTI.exe"),
         A::Elenco},
        {QStringLiteral("Stampa elenco Anagrafiche con Cod. Barre"), QStringLiteral("ZUP_STAMPA_001_CB.exe"),
         A::Elenco},
        {QStringLiteral("Stampa elenco Anagrafiche analitica"),
         QStringLiteral("ZUP_STAMPA_001_ANALITICA.exe"), A::Elenco},
        {QStringLiteral("Stampa Etichette"), QStringLiteral("ZUP_STAMPA_001_ETICHETTE.exe"), A::Elenco},
        {QStringLiteral("2   - Stampa ADOZIONI"), QStringLiteral("ZUP_STAMPA_003.exe"), A::Codice},
        {QStringLiteral("2.1   - Stampa ADOZIONI per tipo"), QStringLiteral("ZUP_STAMPA_003R2.exe"),
         A::Codice},
        {QStringLiteral("4   - Stampa elenco SAGGI"), QStringLiteral("ZUP_STAMPA_SAGGI.exe"), A::Saggi},
        {QStringLiteral("Stampa VENDITE"), QStringLiteral("ZUP_STAMPA_VENDUTO_01.exe"), A::Codice},
        {QStringLiteral("6   - Stampa Consegnato"), QString(), A::Nessuno},
        {QStringLiteral("7   - Stampa Insoluti clienti per agente"),
         QStringLiteral("ZUP_STAMPA_INSOLUTI.exe"), A::Codice},
        {QStringLiteral("Stampa distinta IVA"), QStringLiteral("ZUP_STAMPA_IVA.exe"), A::Iva},
        {QStringLiteral("Stampa Situazione Conti Deposito (22)"), QStringLiteral("ZUP_STAMPA_007_CDS_22.exe"),
         A::Deposito},
        {QStringLiteral("Estratto conto deposito"), QStringLiteral("ZUP_STAMPA_CONTODEPOSITO.exe"),
         A::Codice},
    };
    QVector<VOCE_STAMPA> voci;
    for (const VOCE_STAMPA &v : tutte) {
        // The unpaid-invoices-by-agent item is offered only for accounts of kind "A".
        if (v.PROGRAMMA == QLatin1String("ZUP_STAMPA_INSOLUTI.exe") && tipo != QLatin1String("A"))
            continue;
        // An item with no program is always kept; the others only when their sibling program is
        // found.
        if (v.PROGRAMMA.isEmpty() || !PROGRAMMA_FRATELLO(v.PROGRAMMA).isEmpty())
            voci << v;
    }
    return voci;
}

QString PROGRAMMA_STAMPA(const VOCE_STAMPA &voce)
{
    // Under the labels variant, the label item runs a different sibling program.
    if (voce.PROGRAMMA == QLatin1String("ZUP_STAMPA_001_ETICHETTE.exe") &&
        variantiElencoAnagrafiche().attiva(VarianteElencoAnagrafiche::EtichetteProprie))
        return PROGRAMMA_FRATELLO(QStringLiteral("ZUP_STAMPA_001_ETICHETTE_1092.exe"));
    return voce.PROGRAMMA.isEmpty() ? QString() : PROGRAMMA_FRATELLO(voce.PROGRAMMA);
}

QStringList ARGOMENTI_VOCE_STAMPA(const VOCE_STAMPA &voce, const QString &tipo, const QString &categoria,
                                  const QString &provincia, const QString &localita, int codice)
{
    // Every item with arguments passes the main database first; the Nessuno kind gives an empty
    // list.
    const QString db = IMPOSTAZIONI.DB_Principale;
    const QString c = QString::number(codice);
    switch (voce.ARGOMENTI) {
    case ARGOMENTI_STAMPA::Elenco:
        // Empty filters are passed as "(Nessuno)", the same item that nessuno treats as no filter.
        return {db, tipo, categoria.isEmpty() ? QStringLiteral("(Nessuno)") : categoria,
                provincia.isEmpty() ? QStringLiteral("(Nessuno)") : provincia,
                localita.isEmpty() ? QStringLiteral("(Nessuno)") : localita};
    case ARGOMENTI_STAMPA::Codice:
        return {db, c};
    case ARGOMENTI_STAMPA::Saggi:
        return {db, QStringLiteral("00000000"), QStringLiteral("00000000"), c};
    case ARGOMENTI_STAMPA::Iva:
        return {db};
    case ARGOMENTI_STAMPA::Deposito:
        return {db, QStringLiteral("0"), QStringLiteral("0"), c};
    case ARGOMENTI_STAMPA::Nessuno:
        break;
    }
    return {};
}

// --- Export and letter --------------------------------------------------------------------

QString FILE_ELENCO_ANAGRAFICHE(const QString &tipo)
{
    // For kind "C" the file is ELENCO_ANAGRAFICHE_C.xlsx in the main database's folder.
    return ESTRAI_CARTELLA(IMPOSTAZIONI.DB_Principale) + QStringLiteral("ELENCO_ANAGRAFICHE_") + tipo +
           QStringLiteral(".xlsx");
}

bool ESPORTA_ELENCO_ANAGRAFICHE(db::DataSet &elenco, const QString &tipo, const QString &file,
                                QString &errore)
{
    // names, phones and e-mails: never readable by others (the writer gives the folder's mode)
    spreadsheet::XlsxWriter xls;
    // The sheet is named after the kind, as ELENCO_ followed by it.
    if (!xls.open(file, QStringLiteral("ELENCO_") + tipo)) {
        errore = xls.error();
        return false;
    }
    xls.writeText(0, 0, QStringLiteral("Nominativo"));
    xls.writeText(0, 1, QStringLiteral("Tel"));
    xls.writeText(0, 2, QStringLiteral("E-mail"));
    // An inactive list writes only the header row.
    const int n = elenco.Active() ? elenco.RecordCount() : 0;
    for (int i = 0; i < n; ++i) {
        SCH_ANAGRAFICA a;
        // Each row reloads its whole account to get phone and e-mail, so the export runs one read
        // per row. Data starts at sheet row 1, under the headers.
        CARICA_ANAGRAFICA_DA_DATABASE(elenco.value(i, elenco.FieldIndex(QStringLiteral("CODICE"))).toInt(),
                                      false, a);
        xls.writeText(i + 1, 0, CAMPI_TESTO_ANAGRAFICA(elenco, i).S_RAGSOC);
        xls.writeText(i + 1, 1, a.TEL);
        xls.writeText(i + 1, 2, a.E_MAIL);
    }
    // An error on closing fails the export even when every row was written.
    if (!xls.close()) {
        errore = xls.error();
        return false;
    }
    return true;
}

int LETTERA_ANAGRAFICA(int codice, bool indirizzoScuola, bool conRigaVuota)
{
    QueryTempo q;
    // The school form takes the address from the teacher's school through SCUO_INSEGNANTI,
    // renaming its columns to the usual address names.
    if (indirizzoScuola)
        q->SQL = {
            QStringLiteral(
                "SELECT TB_ANAGRAFICA.NOME, TB_ANAGRAFICA.COGNOME, SCUO_SCUOLA.INDIRIZZO AS FISC_VIA, "
                "SCUO_SCUOLA.N_CIV AS FISC_NCIV, SCUO_SCUOLA.COMUNE AS FISC_LOCALITA, SCUO_SCUOLA.PROVINCIA "
                "AS FISC_PROV, SCUO_SCUOLA.CAP, SCUO_SCUOLA.NOMINATIVO AS N_SCUOLA  "),
            QStringLiteral("FROM SCUO_SCUOLA INNER JOIN (TB_ANAGRAFICA INNER JOIN SCUO_INSEGNANTI ON "
                           "TB_ANAGRAFICA.CODICE = SCUO_INSEGNANTI.COD_ANAGRAFICA) ON SCUO_SCUOLA.CODICE = "
                           "SCUO_INSEGNANTI.COD_SCUOLA")};
    else
        q->SQL = {
            QStringLiteral(
                "SELECT  '' AS N_SCUOLA, TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.RAGSOC2, TB_ANAGRAFICA.NOME, "
                "TB_ANAGRAFICA.COGNOME, TB_ANAGRAFICA.FISC_VIA, TB_ANAGRAFICA.FISC_NCIV, "
                "TB_ANAGRAFICA.FISC_LOCALITA, TB_ANAGRAFICA.FISC_PROV, TB_ANAGRAFICA.CAP "),
            QStringLiteral("FROM TB_ANAGRAFICA ")};
    if (conRigaVuota)
        q->SQL.insert(1, QStringLiteral(", '_____________________' as NN "));
    q->SQL << QStringLiteral("WHERE TB_ANAGRAFICA.CODICE=:PCODICE ");
    q->SetParam(QStringLiteral("PCODICE"), codice);
    OPEN_SQL(*q);
    // No account with that code gives 0 without printing.
    if (q->IsEmpty())
        return 0;
    return int(STAMPA_LETTERA_WORD(IMPOSTAZIONI.DOCUMENTO_001, *q, QString()).size());
}
