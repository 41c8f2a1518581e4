// Document numbers: the numbering series of each document type per installation, and the
// progressive numbers of account cards and electronic invoices.

#include "core/base/busy_cursor.h"
#include "core/base/installation.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "platform/db/statement.h"

#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/data/temporary_query.h"

#include <algorithm>

namespace
{

// The installation variants of document numbering, one row each.
enum class VarianteNumerazione {
    ResaFornitoreSempre,      // supplier returns always counted on their own
    ResaFornitoreConVendite,  // supplier returns share the sales series
    FattureConTipo21,         // invoices count types 1, 5 and 21
    FattureConTipo4,          // invoices count types 1, 4, 5 except V documents
    NoteSenzaEsportate,       // credit notes of company 1 skip exported documents
    FattureCommissione,       // invoices per account kind, commission invoices apart
    FattureConTipo4PerGenere, // invoices per account kind with type 4; credit notes with returns
    FattureConTipi4e21,       // invoices count types 1, 4, 21, 5
    SeriePerDitta,            // invoices per type for company 1; type 4 of company 2 numbered as 1
    FattureConTipo4SenzaPa,   // invoices count types 1, 4, 5 without a public-body series
    NoteConSuffisso,          // credit notes since 19/08/2009 per company suffix
    NoteSenzaSuffisso,        // credit notes without a suffix
    ResaClienteAParte,        // customer returns counted on their own
    Tipo10PerMagazzino,       // type 10 numbered per warehouse
    SerieProprie4e21,         // types 4 and 21 keep series of their own
    Fornitore41ComeNota,      // supplier type 41 numbered as a customer credit note
    Tipo21ComeFattura,        // type 21 numbered as an invoice
    Tipo26Numerato,           // type 26 numbered
};

const installazione::Varianti<VarianteNumerazione> &variantiNumerazione()
{
    static const installazione::Varianti<VarianteNumerazione> tabella{
        {VarianteNumerazione::ResaFornitoreSempre, {1062}},
        {VarianteNumerazione::ResaFornitoreConVendite, {1016, 1009}},
        {VarianteNumerazione::FattureConTipo21, {1006}},
        {VarianteNumerazione::FattureConTipo4, {1012}},
        {VarianteNumerazione::NoteSenzaEsportate, {1012}},
        {VarianteNumerazione::FattureCommissione, {1014}},
        {VarianteNumerazione::FattureConTipo4PerGenere, {1016}},
        {VarianteNumerazione::FattureConTipi4e21, {1027}},
        {VarianteNumerazione::SeriePerDitta, {1048}},
        {VarianteNumerazione::FattureConTipo4SenzaPa, {1116}},
        {VarianteNumerazione::NoteConSuffisso, {1070}},
        {VarianteNumerazione::NoteSenzaSuffisso, {1083}},
        {VarianteNumerazione::ResaClienteAParte, {1071, 1088}},
        {VarianteNumerazione::Tipo10PerMagazzino, {1129}},
        {VarianteNumerazione::SerieProprie4e21, {1001, 1006, 1014, 1027, 1029, 1058, 1061, 1065, 1066, 1060}},
        {VarianteNumerazione::Fornitore41ComeNota, {1060}},
        {VarianteNumerazione::Tipo21ComeFattura, {1006, 1027}},
        {VarianteNumerazione::Tipo26Numerato, {1075}},
    };
    return tabella;
}

} // namespace

namespace
{

// What a number is asked for.
struct Richiesta {
    int tipo = 0;
    QString genere;
    QString variante;
    bool reso = false;
    bool pa = false;
    int installazione = 0;
    int ditta = 0;
};

// The documents counted by a series: a condition on types and account kinds, the working year
// (always), the current company when asked, and further conditions. The conditions may use
// :GENERE (the kind asked), :VARIANTE and :SUFFISSO.
struct Conteggio {
    Conteggio(const QString &documenti = QString(), bool ditta = false, const QStringList &altre = {})
        : documenti(documenti), ditta(ditta), altre(altre)
    {
    }
    QString documenti;
    bool ditta;
    QStringList altre;
};

// A series: the types it numbers (after the mapping), when it applies, what it counts.
struct Serie {
    QList<int> tipi;
    std::function<bool(const Richiesta &)> vale;
    Conteggio conta;
};

const QString nonV = QStringLiteral("TB_DOCUMENTI.MOVIM_NUM NOT LIKE \"*V\"");
const QString tipo3Cliente41Fornitore =
    QStringLiteral("((TB_DOCUMENTI.COD_TIPO = 3 AND TB_ANAGRAFICA.COD_TIPO = 'C') OR "
                   "(TB_DOCUMENTI.COD_TIPO = 41 AND TB_ANAGRAFICA.COD_TIPO = 'F'))");

// Types 3 and 20 share one series; these are the cases it is counted for.
bool resaFornitore(const Richiesta &r)
{
    return variantiNumerazione().attiva(VarianteNumerazione::ResaFornitoreSempre, r.installazione) ||
           (r.reso && r.genere == QLatin1String("F") &&
            !variantiNumerazione().attiva(VarianteNumerazione::ResaFornitoreConVendite, r.installazione));
}
bool venditaCliente(const Richiesta &r)
{
    return !r.reso && r.genere == QLatin1String("C");
}

// The series, first match wins; a request that matches none counts every document.
const QList<Serie> &tabellaSerie()
{
    static const QList<Serie> serie{
        // Invoices and deferred invoices.
        {{1, 5},
         [](const Richiesta &r) {
             return variantiNumerazione().attiva(VarianteNumerazione::FattureConTipo21, r.installazione);
         },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO IN (1, 5, 21) AND TB_ANAGRAFICA.COD_TIPO = 'C'")}},
        {{1, 5},
         [](const Richiesta &r) {
             return variantiNumerazione().attiva(VarianteNumerazione::FattureConTipo4, r.installazione);
         },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO IN (1, 4, 5) AND TB_ANAGRAFICA.COD_TIPO = 'C'"),
          true,
          {nonV}}},
        {{1, 5},
         [](const Richiesta &r) {
             return variantiNumerazione().attiva(VarianteNumerazione::FattureCommissione, r.installazione) &&
                    r.variante == QLatin1String("FC");
         },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO IN (1, 5) AND TB_ANAGRAFICA.COD_TIPO = :GENERE"),
          false,
          // Commission invoices carry 1000 (older ones 999).
          {QStringLiteral("TB_DOCUMENTI.COD_VETTORE IN (999, 1000)")}}},
        {{1, 5},
         [](const Richiesta &r) {
             return variantiNumerazione().attiva(VarianteNumerazione::FattureCommissione, r.installazione);
         },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO IN (1, 5) AND TB_ANAGRAFICA.COD_TIPO = :GENERE")}},
        {{1, 5},
         [](const Richiesta &r) {
             return variantiNumerazione().attiva(VarianteNumerazione::FattureConTipo4PerGenere,
                                                 r.installazione);
         },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO IN (1, 5, 4) AND TB_ANAGRAFICA.COD_TIPO = :GENERE")}},
        {{1, 5},
         [](const Richiesta &r) {
             return variantiNumerazione().attiva(VarianteNumerazione::FattureConTipi4e21, r.installazione);
         },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO IN (1, 4, 21, 5) AND TB_ANAGRAFICA.COD_TIPO = 'C'")}},
        {{1, 5},
         [](const Richiesta &r) {
             return variantiNumerazione().attiva(VarianteNumerazione::SeriePerDitta, r.installazione) &&
                    r.ditta == 1;
         },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO = :TIPO AND TB_ANAGRAFICA.COD_TIPO = 'C'"), true}},
        {{1, 5},
         [](const Richiesta &r) {
             return variantiNumerazione().attiva(VarianteNumerazione::FattureConTipo4SenzaPa,
                                                 r.installazione);
         },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO IN (1, 4, 5) AND TB_ANAGRAFICA.COD_TIPO = 'C'")}},
        {{1, 5},
         [](const Richiesta &r) {
             return r.pa &&
                    !variantiNumerazione().attiva(VarianteNumerazione::SeriePerDitta, r.installazione);
         },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO IN (1, 4, 5) AND TB_ANAGRAFICA.COD_TIPO = 'C'"),
          true,
          {QStringLiteral("TB_DOCUMENTI.FLAG_PA = 1")}}},
        {{1, 5},
         [](const Richiesta &) { return true; },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO IN (1, 4, 5) AND TB_ANAGRAFICA.COD_TIPO = 'C'"), true}},

        // Credit notes and supplier returns (types 3 and 20 count type 3).
        {{3, 20},
         resaFornitore,
         {QStringLiteral(
             "TB_DOCUMENTI.COD_TIPO = 3 AND TB_DOCUMENTI.RESA <> 0 AND TB_ANAGRAFICA.COD_TIPO = 'F'")}},
        {{3, 20},
         [](const Richiesta &r) {
             return variantiNumerazione().attiva(VarianteNumerazione::FattureConTipo4PerGenere,
                                                 r.installazione) &&
                    ((r.reso && r.genere == QLatin1String("F")) || venditaCliente(r));
         },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO = 3 AND (TB_ANAGRAFICA.COD_TIPO = 'C' OR "
                         "(TB_ANAGRAFICA.COD_TIPO = 'F' AND TB_DOCUMENTI.RESA <> 0))")}},
        {{3, 20},
         [](const Richiesta &r) {
             return variantiNumerazione().attiva(VarianteNumerazione::FattureConTipo4PerGenere,
                                                 r.installazione);
         },
         {}},
        {{3, 20},
         [](const Richiesta &r) {
             return venditaCliente(r) &&
                    variantiNumerazione().attiva(VarianteNumerazione::FattureConTipo4, r.installazione);
         },
         {tipo3Cliente41Fornitore, true, {QStringLiteral("TB_DOCUMENTI.CODICE <> 0"), nonV}}},
        {{3, 20},
         [](const Richiesta &r) {
             return venditaCliente(r) &&
                    variantiNumerazione().attiva(VarianteNumerazione::NoteConSuffisso, r.installazione);
         },
         {tipo3Cliente41Fornitore,
          true,
          {QStringLiteral("TB_DOCUMENTI.CODICE <> 0"),
           QStringLiteral("TB_DOCUMENTI.MOVIM_DATA >= #08/19/2009#"),
           QStringLiteral("TB_DOCUMENTI.MOVIM_NUM_SUFFISSO = :SUFFISSO")}}},
        {{3, 20},
         [](const Richiesta &r) {
             return venditaCliente(r) &&
                    variantiNumerazione().attiva(VarianteNumerazione::NoteSenzaSuffisso, r.installazione);
         },
         {tipo3Cliente41Fornitore,
          true,
          {QStringLiteral("TB_DOCUMENTI.CODICE <> 0"),
           QStringLiteral("TB_DOCUMENTI.MOVIM_NUM_SUFFISSO = '0'")}}},
        {{3, 20},
         venditaCliente,
         {tipo3Cliente41Fornitore, true, {QStringLiteral("TB_DOCUMENTI.CODICE <> 0")}}},
        {{3, 20},
         [](const Richiesta &r) {
             return r.reso && r.genere == QLatin1String("C") &&
                    variantiNumerazione().attiva(VarianteNumerazione::ResaClienteAParte, r.installazione);
         },
         {QStringLiteral(
             "TB_DOCUMENTI.COD_TIPO = 3 AND TB_DOCUMENTI.RESA <> 0 AND TB_ANAGRAFICA.COD_TIPO = 'C'")}},

        // Types with a series of their own.
        {{4},
         [](const Richiesta &) { return true; },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO = 4 AND TB_ANAGRAFICA.COD_TIPO = :GENERE"), true}},
        {{6},
         [](const Richiesta &) { return true; },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO = 6 AND TB_ANAGRAFICA.COD_TIPO = 'C'")}},
        {{7},
         [](const Richiesta &) { return true; },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO = 7 AND TB_ANAGRAFICA.COD_TIPO = 'C'")}},
        {{10},
         [](const Richiesta &r) {
             return variantiNumerazione().attiva(VarianteNumerazione::Tipo10PerMagazzino, r.installazione);
         },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO = 10 AND TB_ANAGRAFICA.COD_TIPO = :GENERE"),
          false,
          {QStringLiteral("TB_DOCUMENTI.COD_MAGAZZINO = :VARIANTE")}}},
        {{10},
         [](const Richiesta &) { return true; },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO = 10 AND TB_ANAGRAFICA.COD_TIPO = :GENERE")}},
        {{21},
         [](const Richiesta &) { return true; },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO = 21 AND TB_ANAGRAFICA.COD_TIPO = 'C'")}},
        {{22},
         [](const Richiesta &) { return true; },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO = 22 AND TB_ANAGRAFICA.COD_TIPO = 'C'")}},
        {{26},
         [](const Richiesta &) { return true; },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO = 26 AND TB_ANAGRAFICA.COD_TIPO = :GENERE")}},
        {{30},
         [](const Richiesta &) { return true; },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO = 30 AND TB_ANAGRAFICA.COD_TIPO = :GENERE")}},
        {{31, 33},
         [](const Richiesta &) { return true; },
         {QStringLiteral("TB_DOCUMENTI.COD_TIPO IN (31, 33) AND TB_ANAGRAFICA.COD_TIPO = :GENERE"), true}},
    };
    return serie;
}

// Step 2: which series a type is numbered in, by installation.
void mappaSerie(Richiesta &r)
{
    const bool serieProprie4e21 =
        variantiNumerazione().attiva(VarianteNumerazione::SerieProprie4e21, r.installazione);
    if (variantiNumerazione().attiva(VarianteNumerazione::SeriePerDitta, r.installazione)) {
        if (r.tipo == 4 && r.ditta == 2)
            r.tipo = 1;
    } else if (variantiNumerazione().attiva(VarianteNumerazione::Fornitore41ComeNota, r.installazione) &&
               r.tipo == 41 && r.genere == QLatin1String("F")) {
        r.tipo = 3;
        r.genere = QStringLiteral("C");
    } else if (!serieProprie4e21 && (r.tipo == 4 || r.tipo == 21)) {
        r.tipo = 1;
    }
    if (variantiNumerazione().attiva(VarianteNumerazione::Tipo21ComeFattura, r.installazione) && r.tipo == 21)
        r.tipo = 1;
}

bool numerato(const Richiesta &r)
{
    static const QList<int> tipi{1, 3, 4, 5, 6, 7, 10, 20, 21, 22, 30, 31, 33};
    return tipi.contains(r.tipo) ||
           (r.tipo == 26 &&
            variantiNumerazione().attiva(VarianteNumerazione::Tipo26Numerato, r.installazione));
}

// The current company's suffix of document numbers (the NUMERAZIONE of its letterhead row).
QString suffissoDitta(int ditta)
{
    QueryTempo q;
    if (!Q_SELEZIONE_CON_VALORI(*q, QStringLiteral("TB_DITTA"), QStringLiteral("CODICE=:DITTA"),
                                {{QStringLiteral("DITTA"), ditta}}))
        return QString();
    return q->FieldByName(QStringLiteral("NUMERAZIONE")).AsString();
}

// The conditions of the request's series, one per line (each rewritten on its own).
QStringList condizioni(const Richiesta &r)
{
    QStringList righe;
    for (const Serie &s : tabellaSerie()) {
        if (!s.tipi.contains(r.tipo) || !s.vale(r))
            continue;
        if (s.conta.documenti.isEmpty())
            break; // a combination without a series of its own: every document counts
        // The year as a range of dates, which the index on kind and date serves.
        righe << s.conta.documenti
              << QStringLiteral("TB_DOCUMENTI.MOVIM_DATA >= :DAL AND TB_DOCUMENTI.MOVIM_DATA < :AL");
        if (s.conta.ditta)
            righe << QStringLiteral("TB_DOCUMENTI.COD_DITTA = :DITTA");
        righe << s.conta.altre;
        break;
    }
    if (variantiNumerazione().attiva(VarianteNumerazione::NoteSenzaEsportate, r.installazione) &&
        r.ditta == 1 && r.tipo == 3)
        righe << QStringLiteral("(( TB_DOCUMENTI.ESPORTA Is Null ) OR ( TB_DOCUMENTI.ESPORTA = 0 ) )");
    return righe;
}

} // namespace

namespace
{

// The next number of a request; a failing query is logged, then gives 0 or, when rilancia, raises.
int numeroProtocollo(int tipo, const QString &genere, const QString &variante, bool reso, bool pa,
                     bool rilancia)
{
    CursoreAttesa cursore;
    Richiesta r{tipo, genere, variante, reso, pa, IMPOSTAZIONI.ZUPCOD, IMPOSTAZIONI.CODICEDITTA};
    mappaSerie(r);
    int numero = 0;
    if (numerato(r)) {
        QueryTempo q;
        q->SQL
            << QStringLiteral(
                   "SELECT Max(IIf(TB_DOCUMENTI.MOVIM_NUM=\"\",0,Val(TB_DOCUMENTI.MOVIM_NUM)))+1 AS VALORE ")
            << QStringLiteral("FROM TB_ANAGRAFICA INNER JOIN TB_DOCUMENTI ON TB_ANAGRAFICA.CODICE = "
                              "TB_DOCUMENTI.COD_ANAG ");
        const QStringList righe = condizioni(r);
        for (int i = 0; i < righe.size(); ++i)
            q->SQL << (i == 0 ? QStringLiteral("WHERE (") : QStringLiteral("AND (")) + righe.at(i) +
                          QStringLiteral(") ");
        q->SetParam(QStringLiteral("GENERE"), r.genere);
        q->SetParam(QStringLiteral("TIPO"), r.tipo);
        q->SetParam(QStringLiteral("VARIANTE"), r.variante);
        const QDate primo(IMPOSTAZIONI.ANNO_CORRENTE, 1, 1);
        q->SetParam(QStringLiteral("DAL"), bound::day(primo));
        q->SetParam(QStringLiteral("AL"), bound::day(primo.addYears(1)));
        q->SetParam(QStringLiteral("DITTA"), r.ditta);
        try {
            if (variantiNumerazione().attiva(VarianteNumerazione::NoteConSuffisso, r.installazione))
                q->SetParam(QStringLiteral("SUFFISSO"), suffissoDitta(r.ditta));
            OPEN_SQL(*q);
            const int valore = q->FieldByName(QStringLiteral("VALORE")).AsInteger();
            numero = valore > 0 ? valore : 1;
        } catch (const std::exception &) {
            SCRIVI_LOG_RIGHE(q->SQL);
            if (rilancia)
                throw;
            numero = 0;
        }
    }
    SCRIVI_LOG(QStringLiteral(" N° PROTOCOLLO : ") + QString::number(numero) +
                   QStringLiteral(" COD_TIPO : ") + QString::number(r.tipo),
               QStringLiteral(".log"));
    return numero;
}

// Runs scrivi with a number computed under a lock, in the transaction of the main database.
int scriviSottoBlocco(const QString &serie, const std::function<int()> &calcola,
                      const std::function<void(int)> &scrivi)
{
    db::Database &db = db::Database::byName(ARCHIVIO_DATI);
    db::Transaction transazione(db, serie);
    const int numero = calcola();
    scrivi(numero);
    transazione.commit();
    return numero;
}

} // namespace

int CALCOLA_NUMERO_PROTOCOLLO(int tipo, const QString &genere, const QString &variante, bool reso, bool pa)
{
    return numeroProtocollo(tipo, genere, variante, reso, pa, false);
}

int SCRIVI_DOCUMENTO_NUMERATO(const RichiestaNumero &richiesta, const std::function<void(int numero)> &scrivi)
{
    // One lock for every series: a series also counts documents of others (type 1 counts types 4
    // and 5, some installations 21), so writers of any numbered type wait for each other.
    return scriviSottoBlocco(
        QStringLiteral("TB_DOCUMENTI.MOVIM_NUM"),
        [&] {
            return numeroProtocollo(richiesta.tipo, richiesta.genere, richiesta.variante, richiesta.reso,
                                    richiesta.pa, true);
        },
        scrivi);
}

int SCRIVI_CON_PROGRESSIVO(const QString &tabella, const QString &campo, const QString &condizione,
                           const std::function<void(int progressivo)> &scrivi)
{
    return scriviSottoBlocco(
        serieProgressivo(tabella, campo),
        [&] { return CALCOLA_PROSSIMO_PROGRESSIVO(tabella, campo, condizione); }, scrivi);
}

QString serieProgressivo(const QString &tabella, const QString &campo)
{
    return tabella + QLatin1Char('.') + campo;
}

QString letturaUltimoProgressivo(const QString &tabella, const QString &campo, const QString &condizione)
{
    // The condition is rewritten for the backend. With a condition: the highest value among the
    // rows from the year's first day on, read from the index on the series and the date (the
    // series' rows of this year alone: walking the value's index from the top passed every
    // older row numbered above this year's count). Without one: the highest value from the top
    // of the column's order.
    db::Database &db = db::Database::byName(ARCHIVIO_DATI);
    if (!condizione.isEmpty())
        return db::adaptStatement(
            db, QStringLiteral("SELECT Max(") + campo + QStringLiteral(") AS VALORE FROM ") + tabella +
                    QStringLiteral(" WHERE ") + condizione + QStringLiteral(" and DATA_MOVIMENTO>=#01/01/") +
                    QString::number(IMPOSTAZIONI.ANNO_CORRENTE).rightJustified(4, QLatin1Char('0')) +
                    QLatin1Char('#'));
    return db::adaptStatement(db, QStringLiteral("SELECT ") + campo + QStringLiteral(" AS VALORE FROM ") +
                                      tabella) +
           QStringLiteral(" ORDER BY ") + campo + QStringLiteral(" DESC LIMIT 1");
}

int prossimoProgressivo(const QVariant &ultimo)
{
    if (ultimo.isNull() || ultimo.toString().trimmed().isEmpty())
        return 1;
    return ultimo.toInt() + 1;
}

int CALCOLA_PROSSIMO_PROGRESSIVO(const QString &tabella, const QString &campo, const QString &condizione)
{
    // Kept prepared on the connection: every posting reads it.
    return prossimoProgressivo(bound::scalar(db::Database::byName(ARCHIVIO_DATI),
                                             letturaUltimoProgressivo(tabella, campo, condizione)));
}

void scriviProgressivoNellUnita(const QString &tabella, const QString &campo,
                                const std::function<void()> &scrivi)
{
    db::Database &db = db::Database::byName(ARCHIVIO_DATI);
    db::Transaction transazione(db, serieProgressivo(tabella, campo), db::Nesting::Joined);
    scrivi();
    transazione.commit();
}
