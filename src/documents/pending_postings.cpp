#include "documents/pending_postings.h"

#include "core/base/installation.h"
#include "core/data/bound_sql.h"
#include "documents/model.h"

namespace
{

// The installation variants of the pending postings, one row each.
enum class VarianteDaContabilizzare {
    SpedizioniContabilizzate, // shipments are posted
};

const installazione::Varianti<VarianteDaContabilizzare> &variantiDaContabilizzare()
{
    static const installazione::Varianti<VarianteDaContabilizzare> tabella{
        {VarianteDaContabilizzare::SpedizioniContabilizzate, {1029, 1031, 1053}},
    };
    return tabella;
}

} // namespace

namespace documenti
{

bool postatoDopoIlSalvataggio(int tipo)
{
    return tra(tipo, {tipo::FATTURA, tipo::NOTA_CREDITO, tipo::FATTURA_DIFFERITA, tipo::FATTURA_VARIANTE}) ||
           (tipo == tipo::SPEDIZIONE &&
            variantiDaContabilizzare().attiva(VarianteDaContabilizzare::SpedizioniContabilizzate));
}

void segnaDaContabilizzare(db::Database &db, int documento)
{
    // A row each save: the posting clears them all, and no two saves meet on a key.
    bound::exec(db, QStringLiteral("INSERT INTO TB_DOCUMENTI_DA_CONTABILIZZARE (COD_DOCUMENTO) VALUES (?)"),
                {documento});
}

bool togliSegnoDaContabilizzare(db::Database &db, int documento)
{
    return bound::exec(db,
                       QStringLiteral("DELETE FROM TB_DOCUMENTI_DA_CONTABILIZZARE WHERE COD_DOCUMENTO = ?"),
                       {documento}) > 0;
}

bool daContabilizzare(db::Database &db, int documento)
{
    return !bound::scalar(
                db,
                QStringLiteral("SELECT MIN(COD_DOCUMENTO) FROM TB_DOCUMENTI_DA_CONTABILIZZARE WHERE "
                               "COD_DOCUMENTO = ?"),
                {documento})
                .isNull();
}

QList<DocumentoDaContabilizzare> documentiDaContabilizzare(db::Database &db, int anagrafica, int primaDi)
{
    QString sql = QStringLiteral(
        "SELECT DISTINCT D.CODICE, D.COD_TIPO, D.COD_ANAG, T.DESCRIZONE, D.MOVIM_NUM, D.MOVIM_DATA FROM "
        "(TB_DOCUMENTI_DA_CONTABILIZZARE M INNER JOIN TB_DOCUMENTI D ON D.CODICE = M.COD_DOCUMENTO) LEFT "
        "JOIN TB_TIPIDOC T ON T.CODICE = D.COD_TIPO WHERE 1 = 1");
    QVariantList valori;
    if (anagrafica > 0) {
        sql += QStringLiteral(" AND D.COD_ANAG = ?");
        valori << anagrafica;
    }
    if (primaDi > 0) {
        sql += QStringLiteral(" AND D.CODICE < ?");
        valori << primaDi;
    }
    sql += QStringLiteral(" ORDER BY D.CODICE");
    QList<DocumentoDaContabilizzare> elenco;
    bound::Rows r(db, sql, valori);
    while (r.next())
        elenco << DocumentoDaContabilizzare{r.integer(0),        r.integer(1),        r.integer(2),
                                            r.text(3).trimmed(), r.text(4).trimmed(), r.date(5)};
    return elenco;
}

} // namespace documenti
