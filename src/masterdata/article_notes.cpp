/*
 * Reads and writes an article's note rows in TB_ARTICOLO_NOTA. A row whose NOTA equals the marker
 * kLungo keeps its text in TESTO; every other row is one plain line. CARICA_NOTA_ARTICOLO splits
 * the rows by that marker in RIGA order, and SALVA_NOTA_ARTICOLO rewrites them inside one
 * transaction, with NOTA_LUNGA deciding whether marker rows are replaced too. The file also lists
 * a publisher's series with article counts and builds photo paths with forward slashes.
 */
#include "masterdata/article_notes.h"

#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "platform/db/dataset.h"

#include <QDir>
#include <QFileInfo>

namespace
{
// Marker stored in NOTA for a long-text row; the DELETE in SALVA_NOTA_ARTICOLO repeats the same
// literal, so the two must change together.
const QString kLungo = QStringLiteral("XXX");
// Installation table that is true for code 1027 and false for every other installation.
const installazione::Tabella<bool> kNotaLunga{{{{1027}, true}}, false};
} // namespace

bool NOTA_LUNGA()
{
    return kNotaLunga.valore();
}

NOTA_ARTICOLO CARICA_NOTA_ARTICOLO(int articolo)
{
    NOTA_ARTICOLO nota;
    db::Query q;
    q.SQL << QStringLiteral("SELECT * FROM TB_ARTICOLO_NOTA") << QStringLiteral("WHERE COD_ARTICOLO=:A")
          << QStringLiteral("ORDER BY RIGA");
    q.SetParam(QStringLiteral("A"), articolo);
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        // A marker row appends its TESTO to testoLungo, so several marker rows join in RIGA order;
        // any other row adds its NOTA as one line.
        if (q.FieldByName(QStringLiteral("NOTA")).AsString() == kLungo)
            nota.testoLungo += q.FieldByName(QStringLiteral("TESTO")).AsString();
        else
            nota.righe << q.FieldByName(QStringLiteral("NOTA")).AsString();
    }
    return nota;
}

bool SALVA_NOTA_ARTICOLO(int articolo, const NOTA_ARTICOLO &nota, QString &errore)
{
    db::Database &d = db::Database::byName(ARCHIVIO_DATI);
    try {
        db::Transaction tr(d);
        // Without the long-text setting the DELETE spares marker rows, so a long text stored
        // earlier survives a save that writes only lines.
        const bool lunghi = NOTA_LUNGA();
        d.exec(lunghi ? QStringLiteral("DELETE FROM TB_ARTICOLO_NOTA WHERE COD_ARTICOLO = :A")
                      : QStringLiteral("DELETE FROM TB_ARTICOLO_NOTA WHERE COD_ARTICOLO = :A AND "
                                       "(NOTA IS NULL OR NOTA <> 'XXX')"),
               {{QStringLiteral("A"), articolo}});
        // riga is declared outside the loop so the long-text row takes the number after the last
        // line: three lines get RIGA 0 to 2 and the text row gets RIGA 3.
        int riga = 0;
        for (; riga < nota.righe.size(); ++riga)
            d.exec(
                QStringLiteral("INSERT INTO TB_ARTICOLO_NOTA (COD_ARTICOLO, RIGA, NOTA) VALUES (:A, :R, :N)"),
                {{QStringLiteral("A"), articolo},
                 {QStringLiteral("R"), riga},
                 {QStringLiteral("N"), nota.righe[riga]}});
        if (lunghi && !nota.testoLungo.isEmpty())
            d.exec(
                QStringLiteral(
                    "INSERT INTO TB_ARTICOLO_NOTA (COD_ARTICOLO, RIGA, NOTA, TESTO) VALUES (:A, :R, :N, :T)"),
                {{QStringLiteral("A"), articolo},
                 {QStringLiteral("R"), riga},
                 {QStringLiteral("N"), kLungo},
                 {QStringLiteral("T"), nota.testoLungo}});
        // The commit is reached only when every statement succeeded; a DbError skips it and
        // reports its message through errore.
        tr.commit();
        return true;
    } catch (const db::DbError &e) {
        errore = e.message();
        return false;
    }
}

QList<COLLANA_MARCA> COLLANE_DELLA_MARCA(int marca, const QString &nomeTabella)
{
    QList<COLLANA_MARCA> collane;
    // Any other table name returns an empty list without running a query.
    if (nomeTabella != QLatin1String("TB_COLLANA"))
        return collane;
    db::Query q;
    // The WHERE fixes MARCA, so each group is one series code and name, and TOT counts the
    // publisher's articles in it; articles without a matching series are left out by the inner
    // join.
    q.SQL << QStringLiteral("SELECT TB_ARTICOLO.L_CODCOLLANA, TB_COLLANA.COLLANA, Count( *) AS TOT ")
          << QStringLiteral(
                 "FROM TB_COLLANA INNER JOIN TB_ARTICOLO ON TB_COLLANA.CODICE = TB_ARTICOLO.L_CODCOLLANA ")
          << QStringLiteral("WHERE ( TB_ARTICOLO.MARCA = :M ) ")
          << QStringLiteral("GROUP BY TB_ARTICOLO.L_CODCOLLANA, TB_COLLANA.COLLANA, TB_ARTICOLO.MARCA ")
          << QStringLiteral("ORDER BY TB_COLLANA.COLLANA ");
    q.SetParam(QStringLiteral("M"), marca);
    q.Open();
    for (q.First(); !q.Eof(); q.Next())
        collane << COLLANA_MARCA{q.FieldByName(QStringLiteral("L_CODCOLLANA")).AsInteger(),
                                 q.FieldByName(QStringLiteral("COLLANA")).AsString(),
                                 q.FieldByName(QStringLiteral("TOT")).AsInteger()};
    return collane;
}

QString FILE_FOTO(const QString &nome)
{
    QString cartella = IMPOSTAZIONI.LINK_FOTO;
    // Backslashes in both the folder setting and the stored name become '/', so a name such as
    // sub\a.jpg resolves under the folder on any platform.
    cartella.replace(QLatin1Char('\\'), QLatin1Char('/'));
    QString n = nome;
    n.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // QDir::filePath returns n unchanged when it is already an absolute path.
    return QDir(cartella).filePath(n);
}

QString NOME_FOTO_SCELTA(const QString &fileScelto)
{
    QString f = fileScelto;
    f.replace(QLatin1Char('\\'), QLatin1Char('/'));
    // Normalising first lets QFileInfo strip a Windows-style folder, so C:\foto\a.jpg gives a.jpg.
    return QFileInfo(f).fileName();
}
