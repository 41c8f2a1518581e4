#include "output/supplier_order_sheet.h"

#include "core/data/bound_sql.h"
#include "platform/db/database.h"

QString TITOLO_STORDINE(const QString &descrizione, const QString &volume, const QString &edizione)
{
    QString t = descrizione;
    const QString v = volume.trimmed();
    if (!v.isEmpty() && v != QLatin1String("0"))
        t += QStringLiteral(" vol. ") + (v == QLatin1String("99") ? QStringLiteral("Unico") : v) +
             QLatin1Char(' ');
    if (!edizione.trimmed().isEmpty())
        t += QStringLiteral(", Ediz. ") + edizione.trimmed();
    return t;
}

QVector<RIGA_STORDINE> RIGHE_STORDINE(db::Database &db, int documento)
{
    db::retryOnDeadlock(db, [&] {
        db::Transaction tx(db);
        bound::exec(db, QStringLiteral("UPDATE TB_ARTICOLO SET SUBCATEGORIA = 0 WHERE SUBCATEGORIA IS NULL"));
        tx.commit();
    });
    QVector<RIGA_STORDINE> righe;
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT TB_MARCA.DESCRIZIONE, TB_ARTICOLO.DESCRIZIONE, TB_ARTICOLO.L_VOLUME, "
            "TB_ARTICOLO.L_EDIZIONE, TB_ARTICOLO.LINEA, TB_ARTICOLO.COD_INTERNO, "
            "TB_ARTICOLO.CODBAR_UNITARIO, TB_ARTICOLO.L_ISBN, TB_MOVIMENTO.QTA FROM "
            "(((TB_MOVIMENTO INNER JOIN TB_ARTICOLO ON TB_MOVIMENTO.COD_ARTICOLO = TB_ARTICOLO.CODICE) "
            "INNER JOIN TB_DOCUMENTI ON TB_MOVIMENTO.COD_DOCUMENTO = TB_DOCUMENTI.CODICE) "
            "LEFT JOIN TB_SUBCATEG ON TB_ARTICOLO.SUBCATEGORIA = TB_SUBCATEG.CODICE) "
            "LEFT JOIN TB_MARCA ON TB_ARTICOLO.MARCA = TB_MARCA.CODICE "
            "WHERE TB_DOCUMENTI.COD_TIPO = 10 AND TB_DOCUMENTI.CODICE = ? AND TB_MOVIMENTO.TIPO = 'O' "
            "ORDER BY TB_MARCA.DESCRIZIONE, TB_ARTICOLO.COD_INTERNO, TB_ARTICOLO.L_ISBN, "
            "TB_MOVIMENTO.ORDINE_2"),
        {documento});
    while (r.next()) {
        RIGA_STORDINE x;
        x.CasaEditrice = r.text(0);
        x.TITOLO = TITOLO_STORDINE(r.text(1), r.text(2), r.text(3));
        x.LINEA = r.text(4);
        x.COD_INTERNO = r.text(5);
        x.CODBAR_UNITARIO = r.text(6);
        if (!r.text(7).trimmed().isEmpty())
            x.StCodice = QStringLiteral("[978") + r.text(7) + QLatin1Char(']');
        x.QTA = r.number(8);
        righe << x;
    }
    return righe;
}

TESTATA_STORDINE LEGGI_TESTATA_STORDINE(db::Database &db, int documento)
{
    TESTATA_STORDINE t;
    bound::Rows r(db,
                  QStringLiteral(
                      "SELECT TB_TIPIDOC.DESCRIZONE, TB_TIPIDOC.COD_SINT, TB_DOCUMENTI.MOVIM_NUM, "
                      "TB_DOCUMENTI.MOVIM_DATA, TB_ANAGRAFICA.RAGSOC, TB_ANAGRAFICA.FISC_VIA, "
                      "TB_ANAGRAFICA.FISC_NCIV, TB_ANAGRAFICA.CAP, TB_ANAGRAFICA.FISC_LOCALITA, "
                      "TB_ANAGRAFICA.FISC_PROV, TB_ANAGRAFICA.E_MAIL, TB_ANAGRAFICA.PIVA, TB_ANAGRAFICA.FAX, "
                      "TB_ANAGRAFICA.TEL FROM (TB_DOCUMENTI INNER JOIN TB_ANAGRAFICA ON "
                      "TB_DOCUMENTI.COD_ANAG = TB_ANAGRAFICA.CODICE) LEFT JOIN TB_TIPIDOC ON "
                      "TB_DOCUMENTI.COD_TIPO = TB_TIPIDOC.CODICE WHERE TB_DOCUMENTI.CODICE = ?"),
                  {documento});
    if (!r.next())
        return t;
    t.TIPO = r.text(0);
    t.COD_SINT = r.text(1);
    t.MOVIM_NUM = r.text(2);
    t.MOVIM_DATA = r.date(3);
    t.RAGSOC = r.text(4);
    t.INDIRIZZO = QStringLiteral("Indirizzo : ") + r.text(5) + QStringLiteral(", n. ") + r.text(6);
    t.LUOGO =
        r.text(7) + QLatin1Char(' ') + r.text(8) + QStringLiteral(" (") + r.text(9) + QStringLiteral(") ");
    t.E_MAIL = r.text(10);
    t.PIVA = r.text(11);
    t.CONTATTI = QStringLiteral("Fax. ") + r.text(12) + QStringLiteral(" Tel. ") + r.text(13);
    return t;
}
