/*
 * Loads the municipalities list shipped in the program's resources, uses it to fill Province and
 * Localita of an archive whose Province is empty, and opens the queries the locality and province
 * windows browse. COMUNI_ISTAT parses the CSV once and keeps it for the whole run;
 * RIEMPI_PROVINCE_E_COMUNI derives one province per distinct code from it and numbers the
 * localities after the highest code already used or given. The query openers rebuild the caller's
 * SQL and clear its parameters before opening, and all but APRI_LOCALITA_VUOTA close it first, so
 * one query object can be reused for each search.
 */
#include "masterdata/municipalities.h"

#include "core/base/log.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/data/sql_dialects.h"
#include "core/data/sql_query.h"
#include "core/data/temporary_query.h"
#include "core/records/codes.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSet>
#include <QStringDecoder>

static void initComuniResource()
{
    // Registers the accounts_data resource, needed before a ":/masterdata/..." path can open when
    // the resource is linked from a library; both entry points that use the resource call it
    // first.
    Q_INIT_RESOURCE(accounts_data);
}

const QList<ComuneIstat> &COMUNI_ISTAT()
{
    // The lambda runs once, on the first call, and its list, even an empty one, is kept for the
    // rest of the run.
    static const QList<ComuneIstat> comuni = [] {
        initComuniResource();
        QList<ComuneIstat> elenco;
        QFile file(QStringLiteral(":/masterdata/comuni/comuni-istat.csv"));
        // A resource that cannot be opened yields an empty list, kept like any other.
        if (!file.open(QIODevice::ReadOnly))
            return elenco;
        const QString testo = QString::fromUtf8(file.readAll());
        bool intestazione = true;
        for (QStringView riga : QStringTokenizer(testo, u'\n')) {
            // Strips the carriage return of Windows line ends so the last field is clean.
            if (riga.endsWith(u'\r'))
                riga.chop(1);
            // The first line is the header and is dropped even when empty; blank lines after it
            // are skipped.
            if (intestazione || riga.isEmpty()) {
                intestazione = false;
                continue;
            }
            const QList<QStringView> c = riga.split(u';');
            // Rows with fewer than six fields are skipped; fields 1, 2, 3 and 5 become name,
            // province code, province name and cadastral code, while fields 0 and 4 are not read.
            if (c.size() < 6)
                continue;
            elenco.append({c[1].toString(), c[2].toString(), c[3].toString(), c[5].toString()});
        }
        return elenco;
    }();
    return comuni;
}

QString CARTELLA_COMUNI_PROGRAMMA()
{
    initComuniResource();
    return QStringLiteral(":/masterdata/comuni");
}

QString CARTELLA_COMUNI(const QString &dbPrincipale)
{
    const QString db = QString(dbPrincipale).replace(QLatin1Char('\\'), QLatin1Char('/'));
    if (!db.trimmed().isEmpty()) {
        const QDir cartella = QFileInfo(db).absoluteDir();
        // The file name is matched in any case, so "comuni.TXT" counts too; a blank database path
        // goes straight to the program's folder.
        for (const QString &nome : cartella.entryList(QDir::Files))
            if (nome.compare(QLatin1String("COMUNI.txt"), Qt::CaseInsensitive) == 0)
                return cartella.path();
    }
    return CARTELLA_COMUNI_PROGRAMMA();
}

int RIEMPI_PROVINCE_E_COMUNI()
{
    db::Database &archivio = db::Database::byName(ARCHIVIO_DATI);
    // Any existing province means the archive was filled already: nothing is added and 0 is
    // returned.
    if (archivio.scalar(QStringLiteral("SELECT Count(*) FROM Province")).toInt() > 0)
        return 0;
    const QList<ComuneIstat> &comuni = COMUNI_ISTAT();
    db::Transaction t(archivio);
    QSet<QString> viste;
    QList<QVariantList> province;
    for (const ComuneIstat &c : comuni)
        if (!viste.contains(c.SIGLA_PROVINCIA)) {
            viste.insert(c.SIGLA_PROVINCIA);
            province.append(QVariantList{c.SIGLA_PROVINCIA, c.PROVINCIA});
        }
    bound::insertRows(archivio, QStringLiteral("Province"), QStringLiteral("CODPRO, DESPRO"), province);
    // The codes of the places follow every code given to the table, recorded as given.
    int codice = std::max(archivio.scalar(QStringLiteral("SELECT Max(CODICE) FROM Localita")).toInt(),
                          ultimoCodiceDato(QStringLiteral("Localita")));
    QList<QVariantList> localita;
    localita.reserve(comuni.size());
    for (const ComuneIstat &c : comuni) {
        // Code 99999 is skipped: after 99998 the next place gets 100000.
        if (++codice == 99999)
            ++codice;
        localita.append(QVariantList{codice, c.NOME, QString(), c.SIGLA_PROVINCIA});
    }
    bound::insertRows(archivio, QStringLiteral("Localita"),
                      QStringLiteral("CODICE, DESCR_LOCALITA, CAP, COD_PROV"), localita);
    // Stores the last code written, so it matches both the table's maximum and the recorded one.
    alzaUltimoCodiceDato(QStringLiteral("Localita"), codice);
    t.commit();
    const int aggiunte = int(localita.size());
    SCRIVI_LOG(QStringLiteral("Comuni caricati dall'elenco ISTAT : %1").arg(aggiunte),
               QStringLiteral(".log"));
    return aggiunte;
}

void CERCA_LOCALITA(db::Query &query, const QString &localita, const QString &cap, const QString &provincia)
{
    query.Close();
    query.ClearParams();
    QStringList condizioni;
    QString c;
    if (!localita.trimmed().isEmpty()) {
        COMPONI_CONDIZIONE_LIKE(query, QStringLiteral("DESCR_LOCALITA"), localita, QStringLiteral("OR"), true,
                                c);
        condizioni << c;
    }
    if (!cap.trimmed().isEmpty()) {
        COMPONI_CONDIZIONE_LIKE(query, QStringLiteral("CAP"), cap, QStringLiteral("AND"), true, c);
        condizioni << c;
    }
    // Unlike the other two filters the province is not trimmed, so a blank but non-empty code
    // still filters.
    if (!provincia.isEmpty()) {
        condizioni << QStringLiteral("COD_PROV = :COD_PROV ");
        query.SetParam(QStringLiteral("COD_PROV"), provincia);
    }
    query.SQL = {QStringLiteral("SELECT * "), QStringLiteral("FROM Localita")};
    if (!condizioni.isEmpty())
        query.SQL << QStringLiteral("WHERE ") + condizioni.join(QStringLiteral(" AND "));
    query.SQL << QStringLiteral("ORDER BY COD_PROV, DESCR_LOCALITA");
    query.RequestLive = true;
    query.Open();
}

void APRI_LOCALITA_PROVINCIA(db::Query &query, const QString &provincia)
{
    query.Close();
    query.ClearParams();
    query.SQL = {QStringLiteral("SELECT CODICE, COD_PROV, DESCR_LOCALITA, CAP FROM Localita")};
    if (!provincia.isEmpty()) {
        query.SQL << QStringLiteral("Where Localita.COD_PROV = :COD_PROV ");
        query.SetParam(QStringLiteral("COD_PROV"), provincia);
    }
    query.SQL << QStringLiteral("ORDER BY DESCR_LOCALITA, CAP");
    OPEN_SQL(query);
}

void APRI_PROVINCE(db::Query &query)
{
    query.Close();
    query.ClearParams();
    query.SQL = {QStringLiteral("SELECT * from Province order by DESPRO")};
    query.RequestLive = true;
    query.Open();
}

QString DESCRIZIONE_PROVINCIA(const QString &codice)
{
    // A blank code returns empty text without a query; the code is trimmed before it is bound.
    if (codice.trimmed().isEmpty())
        return {};
    return db::Database::byName(ARCHIVIO_DATI)
        .scalar(QStringLiteral("SELECT DESPRO FROM Province WHERE CODPRO = :C"),
                {{QStringLiteral("C"), codice.trimmed()}})
        .toString();
}

bool APRI_VIE(db::Query &query, const QString &provincia)
{
    query.Close();
    query.ClearParams();
    // CODPRO is text here, so the province is bound as text.
    query.SQL = {
        QStringLiteral("SELECT Tb_Multicap.CODPRO, IIf(Tb_TipoTopon.DESCRIZIONE='',Tb_Multicap.TOPONIMO, "
                       "Tb_TipoTopon.DESCRIZIONE+' '+Tb_Multicap.TOPONIMO) AS VINDIRIZZO, Tb_Multicap.CAP, "
                       "Tb_Multicap.N_CIV "),
        QStringLiteral(
            "FROM Tb_TipoTopon INNER JOIN Tb_Multicap ON Tb_TipoTopon.CODICE = Tb_Multicap.COD_TOPOMASTICO"),
        QStringLiteral("WHERE (( Tb_Multicap.CODPRO=:CODPRO))"),
        QStringLiteral(
            "ORDER BY IIf(Tb_TipoTopon.DESCRIZIONE='',Tb_Multicap.TOPONIMO,Tb_TipoTopon.DESCRIZIONE+' "
            "'+Tb_Multicap.TOPONIMO)")};
    query.SetParam(QStringLiteral("CODPRO"), provincia);
    OPEN_SQL(query);
    // True when the province has at least one street row.
    return !query.IsEmpty();
}

void APRI_LOCALITA_VUOTA(db::Query &query)
{
    query.ClearParams();
    query.SQL = {QStringLiteral("SELECT * FROM Localita WHERE CODICE=:CODICE")};
    // a code no place has (a new one is taken when a row is inserted)
    query.SetParam(QStringLiteral("CODICE"), -1);
    query.Open();
}
