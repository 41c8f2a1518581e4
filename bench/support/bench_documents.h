#pragma once
// What the document benches share: the catalogue and the lines of a generated invoice, and the
// statements a job runs counted through the database's statement hook.

#include "bench_archive.h"
#include "documents/editor/document_editor.h"
#include "platform/db/database.h"

#include <QRegularExpression>
#include <QString>
#include <cstdio>

namespace banco
{

// The articles 1..articoli the generated invoices sell: books at 4 %, every fifth at 22 %.
inline void inserisciArticoliDiProva(int articoli)
{
    Inserimento articolo(
        QStringLiteral("INSERT INTO TB_ARTICOLO (CODICE, DESCRIZIONE, COD_INTERNO, COD_IVA, "
                       "PREZZO, PREZZO_ACQ, PEZZO, COD_VALUTA, IVAINCLUSA, IVAINCLUSAA, QTA) "
                       "VALUES (?, ?, ?, ?, ?, ?, 'Pz.', 1, 0, 0, 0)"));
    for (int i = 1; i <= articoli; ++i)
        articolo({i, QStringLiteral("Titolo di prova %1").arg(i), QStringLiteral("A%1").arg(i),
                  i % 5 == 0 ? 1 : 4, 10.0 + i % 90, 6.0 + i % 50});
}

// The lines of the giro-th generated invoice: books at 4 % and every fifth article at 22 %.
inline QList<documenti::RigaGriglia> righeFatturaDiProva(int giro, int righe, int articoli)
{
    QList<documenti::RigaGriglia> elenco;
    for (int i = 1; i <= righe; ++i) {
        documenti::RigaGriglia g;
        g.articolo = (giro * righe + i) % articoli + 1;
        g.descrizione = QStringLiteral("Titolo di prova %1").arg(g.articolo);
        g.quantita = 1 + i % 3;
        g.prezzo = 10 + i % 40;
        g.aliquota = g.articolo % 5 == 0 ? 22 : 4;
        g.codiceIva = g.articolo % 5 == 0 ? 1 : 4;
        g.pezzo = QStringLiteral("Pz.");
        elenco << g;
    }
    return elenco;
}

// Statements counted while attivo: all, the reads, the reads of the document tables.
struct ConteggioIstruzioni {
    bool attivo = false;
    int istruzioni = 0, letture = 0, documento = 0;
};

// Counts into conteggio from now on; ZUP_BENCH_ISTRUZIONI=1 lists the counted statements on the
// standard error.
inline void contaIstruzioni(ConteggioIstruzioni &conteggio)
{
    static const bool elenca = qEnvironmentVariableIntValue("ZUP_BENCH_ISTRUZIONI") == 1;
    db::Database::setStatementHook([&conteggio](db::Database &, const QString &sql) {
        if (!conteggio.attivo)
            return;
        ++conteggio.istruzioni;
        if (elenca)
            std::fprintf(stderr, "%s\n", qPrintable(sql.simplified().left(160)));
        const QString t = sql.simplified().toUpper();
        if (!t.startsWith(QLatin1String("SELECT")))
            return;
        ++conteggio.letture;
        static const QRegularExpression tabelle(QStringLiteral("\\bTB_(DOCUMENTI|MOVIMENTO)\\b"));
        if (tabelle.match(t).hasMatch())
            ++conteggio.documento;
    });
}

} // namespace banco
