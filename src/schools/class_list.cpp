#include "schools/class_list.h"

#include "core/data/bound_sql.h"
#include "core/records/codes.h"

QList<RIGA_LISTA> CARICA_LISTA_LIBRI(db::Database &db, int classe)
{
    bound::Rows r(
        db,
        QStringLiteral(
            "SELECT SCUO_LISTALIBRI.CODICE, SCUO_LISTALIBRI.A, SCUO_LISTALIBRI.LIBRO, SCUO_LISTALIBRI.NOTA, "
            "TB_ARTICOLO.L_ISBN, TB_ARTICOLO.PREZZO, TB_ARTICOLO.DESCRIZIONE, TB_MARCA.DESCRIZIONE, "
            "TB_SUBCATEG.DESCRSUBCAT, TB_ARTICOLO.CODBAR_UNITARIO "
            "FROM ((SCUO_LISTALIBRI LEFT JOIN TB_ARTICOLO ON TB_ARTICOLO.CODICE = SCUO_LISTALIBRI.LIBRO) "
            "LEFT JOIN TB_MARCA ON TB_MARCA.CODICE = TB_ARTICOLO.MARCA) "
            "LEFT JOIN TB_SUBCATEG ON TB_SUBCATEG.CODICE = TB_ARTICOLO.SUBCATEGORIA "
            "AND TB_ARTICOLO.SUBCATEGORIA <> 0 "
            "WHERE SCUO_LISTALIBRI.CLASSE = ? ORDER BY SCUO_LISTALIBRI.A, SCUO_LISTALIBRI.CODICE"),
        {classe});
    QList<RIGA_LISTA> righe;
    while (r.next()) {
        RIGA_LISTA riga;
        riga.CODICE = r.integer(0);
        riga.A = r.integer(1);
        riga.LIBRO = r.integer(2);
        riga.NOTA = r.text(3);
        riga.L_ISBN = r.text(4);
        riga.PREZZO = r.number(5);
        riga.DESCR_ARTICOLO = r.text(6);
        riga.ST_EDITORE = r.text(7);
        riga.ST_MATERIA = r.text(8);
        riga.CODBAR_UNITARIO = r.text(9);
        righe.append(riga);
    }
    return righe;
}

void SALVA_CLASSE(db::Database &db, DATI_CLASSE &classe, const QList<RIGA_LISTA> &righe)
{
    db::Transaction tr(db);
    const bool nuova = classe.CODICE == 0;
    const QVariantList valori{classe.SCUOLA,
                              classe.CLASSE,
                              classe.SEZIONE,
                              classe.MATERIA,
                              classe.AGG_DATA.isValid() ? QVariant(classe.AGG_DATA) : QVariant(),
                              classe.NCAR,
                              classe.NUM_ALUNNI};
    int codice = classe.CODICE;
    if (nuova) {
        codice = GENERA_CODICE(QStringLiteral("SCUO_CLASSE"));
        bound::exec(
            db,
            QStringLiteral(
                "INSERT INTO SCUO_CLASSE (SCUOLA, CLASSE, SEZIONE, MATERIA, AGG_DATA, NCAR, NUM_ALUNNI, "
                "CODICE) VALUES (?, ?, ?, ?, ?, ?, ?, ?)"),
            valori + QVariantList{codice});
    } else {
        bound::exec(
            db,
            QStringLiteral(
                "UPDATE SCUO_CLASSE SET SCUOLA = ?, CLASSE = ?, SEZIONE = ?, MATERIA = ?, AGG_DATA = ?, "
                "NCAR = ?, NUM_ALUNNI = ? WHERE CODICE = ?"),
            valori + QVariantList{codice});
        bound::exec(db, QStringLiteral("DELETE FROM SCUO_LISTALIBRI WHERE CLASSE = ?"), {codice});
    }
    // Saved rows first with their codes, so a new code never takes one still to be written.
    const auto scrivi = [&](const RIGA_LISTA &riga, int codiceRiga) {
        const QString nota = riga.NOTA.isEmpty() ? QString(20, QLatin1Char(' ')) : riga.NOTA;
        bound::exec(
            db,
            QStringLiteral(
                "INSERT INTO SCUO_LISTALIBRI (CODICE, CLASSE, LIBRO, A, B, NOTA) VALUES (?, ?, ?, ?, 0, ?)"),
            {codiceRiga, codice, riga.LIBRO, riga.A, nota});
    };
    for (const RIGA_LISTA &riga : righe)
        if (!nuova && riga.CODICE > 0)
            scrivi(riga, riga.CODICE);
    for (const RIGA_LISTA &riga : righe)
        if (nuova || riga.CODICE <= 0)
            scrivi(riga, GENERA_CODICE(QStringLiteral("SCUO_LISTALIBRI")));
    tr.commit();
    classe.CODICE = codice;
}
