/*
 * Reads and writes SCUO_ASSOCIA, the table pairing a publisher (TB_MARCA) with the supplier
 * (TB_ANAGRAFICA, COD_TIPO 'F') that distributes it, with COD_DITTA naming the company. The
 * installation variants in kVariantiAssociazione decide two things: whether the lists are limited
 * to the current company (IMPOSTAZIONI.CODICEDITTA), and which publishers count as free. Every
 * insert and delete goes through scriviAssociazione, which runs one statement in a transaction and
 * turns a database error into false plus the message. INDICIZZA_ASSOCIAZIONI marks stale rows by
 * setting COD_DITTA to 0 and then deletes every row holding 0 in one statement.
 */
#include "masterdata/association.h"

#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/sql_query.h"
#include "platform/db/dataset.h"

namespace
{

// The installation-dependent behaviours of this file; kVariantiAssociazione below maps each one to
// the installation codes that turn it on.
enum class VarianteAssociazione {
    Marche,               // suppliers are associated with brands
    MarcheSenzaFornitore, // the brands offered are those of no supplier
    AssociazioniComuni,   // associations shared by every company
};

// INSTALLAZIONE_MARCHE checks a code it is given; the other functions call attiva without a code.
const installazione::Varianti<VarianteAssociazione> kVariantiAssociazione{
    {VarianteAssociazione::Marche, {1012, 1061, 1063, 1076}},
    {VarianteAssociazione::MarcheSenzaFornitore, {1041}},
    {VarianteAssociazione::AssociazioniComuni, {1100}},
};

// Every message of this file goes through SCRIVI_LOG with the ".log" extension.
void log(const QString &t)
{
    SCRIVI_LOG(t, QStringLiteral(".log"));
}

// Runs one parameterised statement in its own transaction. Commit is reached only when exec
// returns normally. A db::DbError puts its message in errore and gives false; other exception
// types are not caught here.
bool scriviAssociazione(const QString &istruzione, const QVariantMap &valori, QString &errore)
{
    try {
        db::Database &d = archivio();
        db::Transaction tr(d);
        d.exec(istruzione, valori);
        tr.commit();
        return true;
    } catch (const db::DbError &e) {
        errore = e.message();
        return false;
    }
}

} // namespace

// Only the Marche variant is consulted, for the code passed in; RIGHE_DISTRIBUZIONE passes
// IMPOSTAZIONI.ZUPCOD.
bool INSTALLAZIONE_MARCHE(int zupcod)
{
    return kVariantiAssociazione.attiva(VarianteAssociazione::Marche, zupcod);
}

// Lists all suppliers in name order, with the province as the third field. There is no company
// filter, so suppliers are offered whether or not they already have associations.
QList<VOCE_CODICE_TESTO> FORNITORI_ASSOCIABILI()
{
    QList<VOCE_CODICE_TESTO> voci;
    db::Query q;
    q.SQL << QStringLiteral("SELECT CODICE, RAGSOC, FISC_PROV FROM TB_ANAGRAFICA ")
          << QStringLiteral("WHERE COD_TIPO='F' ORDER BY RAGSOC ");
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        voci << VOCE_CODICE_TESTO{q.FieldByName(QStringLiteral("CODICE")).AsInteger(),
                                  q.FieldByName(QStringLiteral("RAGSOC")).AsString(),
                                  q.FieldByName(QStringLiteral("FISC_PROV")).AsString()};
    return voci;
}

QList<VOCE_CODICE_TESTO> MARCHE_NON_ASSOCIATE()
{
    QList<VOCE_CODICE_TESTO> voci;
    // MarcheSenzaFornitore: a publisher is free only when no SCUO_ASSOCIA row names it in any
    // company. The left join keeps unmatched publishers and the Is Null filter keeps only those.
    // This branch has no ORDER BY and no try block.
    if (kVariantiAssociazione.attiva(VarianteAssociazione::MarcheSenzaFornitore)) {
        db::Query q;
        q.SQL << QStringLiteral("SELECT TB_MARCA.CODICE, TB_MARCA.DESCRIZIONE, SCUO_ASSOCIA.COD_FORNITORE")
              << QStringLiteral(
                     "FROM TB_MARCA LEFT JOIN SCUO_ASSOCIA ON TB_MARCA.CODICE = SCUO_ASSOCIA.COD_MARCA")
              << QStringLiteral("WHERE SCUO_ASSOCIA.COD_FORNITORE Is Null");
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            voci << VOCE_CODICE_TESTO{q.FieldByName(QStringLiteral("CODICE")).AsInteger(),
                                      q.FieldByName(QStringLiteral("DESCRIZIONE")).AsString(), QString()};
        return voci;
    }
    // Otherwise the associated codes go into a set, filtered to the current company unless
    // AssociazioniComuni is active, and every publisher not in the set is returned in description
    // order. Example: with publishers 1, 2 and 3 and only 2 associated in company 5, company 5
    // gets 1 and 3.
    db::Query marche;
    marche.SQL << QStringLiteral("SELECT TB_MARCA.* ") << QStringLiteral("FROM TB_MARCA ")
               << QStringLiteral("ORDER BY DESCRIZIONE");
    try {
        marche.Open();
        db::Query associate;
        associate.SQL << QStringLiteral("SELECT SCUO_ASSOCIA.COD_MARCA ")
                      << QStringLiteral("FROM SCUO_ASSOCIA");
        if (!kVariantiAssociazione.attiva(VarianteAssociazione::AssociazioniComuni)) {
            associate.SQL << QStringLiteral("WHERE SCUO_ASSOCIA.COD_DITTA=:DITTA");
            associate.SetParam(QStringLiteral("DITTA"), IMPOSTAZIONI.CODICEDITTA);
        }
        OPEN_SQL(associate);
        QSet<int> codici;
        for (associate.First(); !associate.Eof(); associate.Next())
            codici.insert(associate.FieldByName(QStringLiteral("COD_MARCA")).AsInteger());
        for (marche.First(); !marche.Eof(); marche.Next()) {
            const int c = marche.FieldByName(QStringLiteral("CODICE")).AsInteger();
            if (!codici.contains(c))
                voci << VOCE_CODICE_TESTO{c, marche.FieldByName(QStringLiteral("DESCRIZIONE")).AsString(),
                                          QString()};
        }
        // The publisher statement is logged on success as well as on failure.
        SCRIVI_LOG_RIGHE(marche.SQL);
    } catch (const std::exception &) {
        log(QStringLiteral("!!! Errore di  associazione !!!"));
        SCRIVI_LOG_RIGHE(marche.SQL);
        log(QStringLiteral("! ! ! ! ! ! ! ! ! ! ! ! ! ! ! !"));
        voci.clear();
    }
    return voci;
}

// Joins the supplier's rows to their publishers. The inner join drops rows whose publisher code
// has no TB_MARCA row. The company condition is appended before ORDER BY so the statement stays
// well formed.
QList<VOCE_CODICE_TESTO> MARCHE_ASSOCIATE(int fornitore)
{
    QList<VOCE_CODICE_TESTO> voci;
    db::Query q;
    q.SQL << QStringLiteral("SELECT TB_MARCA.DESCRIZIONE, SCUO_ASSOCIA.COD_MARCA ")
          << QStringLiteral(
                 "FROM TB_MARCA INNER JOIN SCUO_ASSOCIA ON TB_MARCA.CODICE = SCUO_ASSOCIA.COD_MARCA ")
          << QStringLiteral("WHERE SCUO_ASSOCIA.COD_FORNITORE= :FORNITORE");
    if (!kVariantiAssociazione.attiva(VarianteAssociazione::AssociazioniComuni)) {
        q.SQL << QStringLiteral(" AND SCUO_ASSOCIA.COD_DITTA=:DITTA");
        q.SetParam(QStringLiteral("DITTA"), IMPOSTAZIONI.CODICEDITTA);
    }
    q.SQL << QStringLiteral("ORDER BY TB_MARCA.CODICE ");
    q.SetParam(QStringLiteral("FORNITORE"), fornitore);
    OPEN_SQL(q);
    for (q.First(); !q.Eof(); q.Next())
        voci << VOCE_CODICE_TESTO{q.FieldByName(QStringLiteral("COD_MARCA")).AsInteger(),
                                  q.FieldByName(QStringLiteral("DESCRIZIONE")).AsString(), QString()};
    return voci;
}

// Writes the pair for the current company only. A database failure, a duplicate row included,
// returns false with the message, and the log line is written only after success.
bool ASSOCIA_MARCA(int marca, int fornitore, QString &errore)
{
    if (!scriviAssociazione(
            QStringLiteral(
                "INSERT INTO SCUO_ASSOCIA (COD_MARCA,COD_FORNITORE, COD_DITTA ) VALUES (:M, :F, :D)"),
            {{QStringLiteral("M"), marca},
             {QStringLiteral("F"), fornitore},
             {QStringLiteral("D"), IMPOSTAZIONI.CODICEDITTA}},
            errore))
        return false;
    log(QStringLiteral("  Da Marca ") + QString::number(marca) + QStringLiteral(" -> ") +
        QStringLiteral("a Fornitore ") + QString::number(fornitore));
    return true;
}

// The DELETE has no COD_DITTA condition, so the pair goes for every company at once, while
// ASSOCIA_MARCA writes for one company.
bool DISSOCIA_MARCA(int marca, int fornitore, QString &errore)
{
    if (!scriviAssociazione(
            QStringLiteral("DELETE FROM SCUO_ASSOCIA WHERE COD_MARCA = :M AND COD_FORNITORE = :F"),
            {{QStringLiteral("M"), marca}, {QStringLiteral("F"), fornitore}}, errore))
        return false;
    log(QStringLiteral("  Da Marca ") + QString::number(marca) + QStringLiteral(" -> ") +
        QStringLiteral("a Fornitore ") + QString::number(fornitore));
    return true;
}

// Follows publisher to its articles (TB_ARTICOLO.MARCA), to the book lists
// (SCUO_LISTALIBRI.LIBRO), to classes and then to schools. GROUP BY makes each school type appear
// once.
QStringList TIPI_SCUOLA_DELLA_MARCA(int marca)
{
    QStringList tipi;
    db::Query q;
    q.SQL << QStringLiteral("SELECT SCUO_SCUOLA.TIPO ")
          << QStringLiteral("FROM SCUO_SCUOLA INNER JOIN (SCUO_CLASSE INNER JOIN (TB_ARTICOLO INNER JOIN "
                            "SCUO_LISTALIBRI ON "
                            "TB_ARTICOLO.CODICE = SCUO_LISTALIBRI.LIBRO) ON SCUO_CLASSE.CODICE = "
                            "SCUO_LISTALIBRI.CLASSE) ON "
                            "SCUO_SCUOLA.CODICE = SCUO_CLASSE.SCUOLA ")
          << QStringLiteral("WHERE TB_ARTICOLO.MARCA= :M") << QStringLiteral("GROUP BY SCUO_SCUOLA.TIPO");
    q.SetParam(QStringLiteral("M"), marca);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        tipi << q.FieldByName(QStringLiteral("TIPO")).AsString();
    return tipi;
}

// Each pass runs only when its probe query returns some row. The per-row check inside the pass
// then decides which rows are removed.
QStringList INDICIZZA_ASSOCIAZIONI(const std::function<void(int)> &progresso)
{
    QStringList esiti;
    db::Database &d = archivio();
    struct Riga {
        int marca, fornitore, ditta;
    };
    // Re-reads the table on every call, so pass 2 sees the rows that pass 1 removed. Rows with
    // COD_MARCA 0 or below are never examined.
    auto righe = [&]() {
        QList<Riga> r;
        db::Query q;
        q.SQL << QStringLiteral(
            "SELECT COD_MARCA, COD_FORNITORE, COD_DITTA FROM SCUO_ASSOCIA WHERE COD_MARCA>0");
        q.Open();
        for (q.First(); !q.Eof(); q.Next())
            r << Riga{q.FieldByName(QStringLiteral("COD_MARCA")).AsInteger(),
                      q.FieldByName(QStringLiteral("COD_FORNITORE")).AsInteger(),
                      q.FieldByName(QStringLiteral("COD_DITTA")).AsInteger()};
        return r;
    };
    // Each stale row is marked (COD_DITTA 0) on its own, then the marked rows go.
    auto passo = [&](bool (*valida)(db::Database &, const Riga &), const QString &voceLog, bool perMarca) {
        // progresso receives the publisher code of every row examined, kept or not.
        for (const Riga &r : righe()) {
            if (progresso)
                progresso(r.marca);
            if (valida(d, r))
                continue;
            // The update is keyed on all three columns, so only this company's copy of the pair is
            // marked.
            d.exec(
                QStringLiteral(
                    "UPDATE SCUO_ASSOCIA SET COD_DITTA = 0 WHERE COD_MARCA = :M AND COD_FORNITORE = :F AND "
                    "COD_DITTA = :D"),
                {{QStringLiteral("M"), r.marca},
                 {QStringLiteral("F"), r.fornitore},
                 {QStringLiteral("D"), r.ditta}});
            log(voceLog + QString::number(perMarca ? r.marca : r.fornitore));
        }
        // The DELETE runs even when nothing was marked, and it takes any row whose COD_DITTA is 0,
        // including rows that held 0 before this call.
        d.exec(QStringLiteral("DELETE FROM SCUO_ASSOCIA WHERE COD_DITTA=0 "));
    };

    // Probe for pass 1: some supplier has no association at all. The pass then removes
    // associations whose COD_FORNITORE no longer names a supplier.
    const bool passo1 =
        d
            .scalar(QStringLiteral(
                "SELECT TB_ANAGRAFICA.CODICE FROM TB_ANAGRAFICA LEFT JOIN SCUO_ASSOCIA ON "
                "TB_ANAGRAFICA.CODICE = SCUO_ASSOCIA.COD_FORNITORE WHERE SCUO_ASSOCIA.COD_FORNITORE Is Null "
                "AND TB_ANAGRAFICA.COD_TIPO='F'"))
            .isValid();
    if (passo1) {
        passo(
            [](db::Database &db, const Riga &r) {
                return db
                    .scalar(
                        QStringLiteral("SELECT CODICE FROM TB_ANAGRAFICA WHERE CODICE = :F AND COD_TIPO='F'"),
                        {{QStringLiteral("F"), r.fornitore}})
                    .isValid();
            },
            QStringLiteral(" Fornitore cancellato:  Cod Fornitore ="), false);
        esiti << QStringLiteral("Pulizia 1: OK");
    }
    // Probe for pass 2: an association whose supplier exists but whose publisher code has no
    // TB_MARCA description.
    const bool passo2 =
        d
            .scalar(QStringLiteral(
                "SELECT SCUO_ASSOCIA.COD_MARCA FROM SCUO_ASSOCIA LEFT JOIN TB_MARCA ON TB_MARCA.CODICE = "
                "SCUO_ASSOCIA.COD_MARCA INNER JOIN TB_ANAGRAFICA ON TB_ANAGRAFICA.CODICE = "
                "SCUO_ASSOCIA.COD_FORNITORE WHERE TB_MARCA.DESCRIZIONE Is Null AND "
                "SCUO_ASSOCIA.COD_MARCA<>0"))
            .isValid();
    if (passo2) {
        passo(
            [](db::Database &db, const Riga &r) {
                return db
                    .scalar(QStringLiteral("SELECT CODICE FROM TB_MARCA WHERE CODICE = :M"),
                            {{QStringLiteral("M"), r.marca}})
                    .isValid();
            },
            QStringLiteral(" Marca cancellata:  Cod Marca="), true);
        esiti << QStringLiteral("Pulizia 2: OK");
    }
    return esiti;
}

// Returns every association of every company with its supplier and publisher. Rows whose supplier
// or publisher is missing fall out of the inner joins.
QList<RIGA_DISTRIBUZIONE> RIGHE_DISTRIBUZIONE()
{
    QList<RIGA_DISTRIBUZIONE> righe;
    db::Query q;
    q.SQL << QStringLiteral("SELECT SCUO_ASSOCIA.COD_DITTA, TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.FISC_PROV , "
                            "TB_MARCA.DESCRIZIONE , TB_MARCA.CODICE , SCUO_ASSOCIA.COD_FORNITORE ")
          << (INSTALLAZIONE_MARCHE(IMPOSTAZIONI.ZUPCOD) ? QStringLiteral(", '*' as RIF_VESPRA ")
                                                        : QStringLiteral(", TB_MARCA.RIF_VESPRA "))
          << QStringLiteral(
                 "FROM TB_ANAGRAFICA INNER JOIN (TB_MARCA INNER JOIN SCUO_ASSOCIA ON TB_MARCA.CODICE = "
                 "SCUO_ASSOCIA.COD_MARCA) ON TB_ANAGRAFICA.CODICE = SCUO_ASSOCIA.COD_FORNITORE")
          << QStringLiteral("ORDER BY TB_ANAGRAFICA.RAGSOC");
    OPEN_SQL(q);
    for (q.First(); !q.Eof(); q.Next()) {
        RIGA_DISTRIBUZIONE r;
        r.COD_DITTA = q.FieldByName(QStringLiteral("COD_DITTA")).AsInteger();
        r.RAGSOC = q.FieldByName(QStringLiteral("RAGSOC")).AsString();
        r.FISC_PROV = q.FieldByName(QStringLiteral("FISC_PROV")).AsString();
        r.DESCRIZIONE = q.FieldByName(QStringLiteral("DESCRIZIONE")).AsString();
        r.CODICE = q.FieldByName(QStringLiteral("CODICE")).AsInteger();
        r.COD_FORNITORE = q.FieldByName(QStringLiteral("COD_FORNITORE")).AsInteger();
        r.RIF_VESPRA = q.FieldByName(QStringLiteral("RIF_VESPRA")).AsString();
        righe << r;
    }
    return righe;
}
