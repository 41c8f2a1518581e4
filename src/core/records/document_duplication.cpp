/*
 * Duplicates a document, made of its header in TB_DOCUMENTI and its lines in TB_MOVIMENTO.
 * DUPLICA_DOCUMENTO selects both, then inserisciTestata posts a new header from a fixed set of
 * copied columns, and copiaRighe appends each line under the new header's code. Both steps run in
 * one transaction: a same-year copy opens it directly, while a next-year copy goes through
 * SCRIVI_DOCUMENTO_NUMERATO, which also hands in the number. The header must be posted before the
 * lines, because the lines take its final code, and that code can differ from the generated one
 * when posting retries.
 */
#include "core/records/document_duplication.h"

#include "core/base/log.h"
#include "core/data/archive.h"
#include "core/data/temporary_query.h"
#include "core/records/codes.h"
#include "core/records/field_copy.h"

#include <QDateTime>

namespace
{

// Header columns the copy keeps; the others take their defaults.
const char *const kColonneTestata[] = {"COD_TIPO",          "COD_ANAG",      "COD_AGENTE",
                                       "COD_DITTA",         "COD_DESTMERCE", "IVA_ICLESC",
                                       "CODICE_LISTINO",    "ESPORTA",       "COD_TESTOSTANDARD",
                                       "AGGIUNTA_IVA",      "COD_PAGAMENTO", "COD_IVA_SP_TRASPORTO",
                                       "COD_IVA_SP_INCASSO"};

// The header of the copy, posted; returns its code (a fresh one when the first was taken). A
// next-year copy gets the number given, a same-year copy the original's number with its code.
int inserisciTestata(db::Query &sorgente, bool annoSuccessivo, int numeroNuovo)
{
    const QString tabella = QStringLiteral("TB_DOCUMENTI");
    // The select on code -1 serves to open the data set for Insert with the table's columns.
    QueryTempo testata(ARCHIVIO_DATI, true);
    testata->SQL << QStringLiteral("SELECT * FROM TB_DOCUMENTI") << QStringLiteral("WHERE CODICE = :CODICE");
    testata->SetParam(QStringLiteral("CODICE"), -1);
    testata->Open();
    const QString numero = sorgente.FieldByName(QStringLiteral("MOVIM_NUM")).AsString();
    // Same year: the number carries the code, also when a taken code is replaced on posting.
    auto numeroConCodice = [numero](int codice) {
        return numero + QStringLiteral(" :") + QString::number(codice);
    };
    // When posting fails, the handler from nuovoCodiceSeDuplicato decides what happens. On Retry,
    // a same-year copy rebuilds its number from the replaced code, e.g. number "15" with code 200
    // gives "15 :200" and after a retry with 201 gives "15 :201". A next-year number stays as
    // given.
    testata->OnPostError = [nuovoCodice = nuovoCodiceSeDuplicato(tabella), numeroConCodice,
                            annoSuccessivo](db::DataSet &ds, const db::DbError &errore) {
        const db::PostErrorAction azione = nuovoCodice(ds, errore);
        if (azione == db::PostErrorAction::Retry && !annoSuccessivo)
            ds.FieldByName(QStringLiteral("MOVIM_NUM"))
                .SetAsString(numeroConCodice(ds.FieldByName(QStringLiteral("CODICE")).AsInteger()));
        return azione;
    };

    const int codice = GENERA_CODICE(tabella);
    testata->Insert();
    testata->FieldByName(QStringLiteral("CODICE")).SetAsInteger(codice);
    // Columns missing from either the source or the target are skipped, and the remaining ones are
    // still copied.
    for (const char *nome : kColonneTestata) {
        const QString colonna = QString::fromLatin1(nome);
        if (sorgente.HasField(colonna) && testata->HasField(colonna))
            testata->FieldByName(colonna).SetValue(sorgente.FieldByName(colonna).Value());
    }
    const QDateTime data = sorgente.FieldByName(QStringLiteral("MOVIM_DATA")).AsDateTime();
    // The next-year date is one year on, and QDateTime::addYears turns 29 February into 28
    // February. An unreadable date stays null.
    if (annoSuccessivo) {
        testata->FieldByName(QStringLiteral("MOVIM_NUM")).SetAsString(QString::number(numeroNuovo));
        testata->FieldByName(QStringLiteral("MOVIM_DATA"))
            .SetValue(data.isValid() ? QVariant(data.addYears(1)) : QVariant());
    } else {
        testata->FieldByName(QStringLiteral("MOVIM_NUM")).SetAsString(numeroConCodice(codice));
        testata->FieldByName(QStringLiteral("MOVIM_DATA"))
            .SetValue(sorgente.FieldByName(QStringLiteral("MOVIM_DATA")).Value());
    }
    // The print state and the balance flag restart at 0 on the copy.
    testata->FieldByName(QStringLiteral("STATO_STAMPA")).SetAsInteger(0);
    testata->FieldByName(QStringLiteral("QUADRATURA")).SetAsInteger(0);
    testata->Post();
    // The code is read after Post, so a code replaced on retry is the one returned and used for
    // the lines.
    return testata->FieldByName(QStringLiteral("CODICE")).AsInteger();
}

void copiaRighe(db::Query &righe, int nuovoCodice)
{
    QueryTempo copia(ARCHIVIO_DATI, true);
    copia->SQL << QStringLiteral("SELECT * FROM TB_MOVIMENTO")
               << QStringLiteral("WHERE COD_DOCUMENTO = :CODICE");
    // The select on the new code opens the data set that the lines are appended to.
    copia->SetParam(QStringLiteral("CODICE"), nuovoCodice);
    copia->Open();
    // Every column is copied by type, and COD_DOCUMENTO is overwritten afterwards so each line
    // points at the new header. Null source values are left to the new row.
    for (righe.First(); !righe.Eof(); righe.Next()) {
        copia->Append();
        for (int i = 0; i < righe.FieldCount(); ++i)
            COPIA_CAMPO_PER_TIPO(*copia, righe.Fields(i));
        copia->FieldByName(QStringLiteral("COD_DOCUMENTO")).SetAsInteger(nuovoCodice);
        copia->Post();
    }
}

} // namespace

int DUPLICA_DOCUMENTO(int codice, bool annoSuccessivo)
{
    int nuovo = 0;
    QueryTempo testata;
    QueryTempo righe;
    const QString chiave = QString::number(codice);
    // Nothing is written unless both selects succeed; nuovo then stays 0.
    if (Q_SELEZIONE(*testata, QStringLiteral("TB_DOCUMENTI"), QStringLiteral("CODICE=") + chiave) &&
        Q_SELEZIONE(*righe, QStringLiteral("TB_MOVIMENTO"), QStringLiteral("COD_DOCUMENTO=") + chiave)) {
        // Header and lines in one transaction; a next-year copy is numbered inside it.
        const auto scrivi = [&](int numero) {
            nuovo = inserisciTestata(*testata, annoSuccessivo, numero);
            copiaRighe(*righe, nuovo);
        };
        if (annoSuccessivo) {
            RichiestaNumero richiesta;
            // The numbering request uses the original document's type.
            richiesta.tipo = testata->FieldByName(QStringLiteral("COD_TIPO")).AsInteger();
            richiesta.genere = QStringLiteral("C");
            SCRIVI_DOCUMENTO_NUMERATO(richiesta, scrivi);
        } else {
            db::Transaction transazione(db::Database::byName(ARCHIVIO_DATI));
            scrivi(0);
            transazione.commit();
        }
    }
    // The log line is written even when nothing was copied, with 0 as the target code.
    SCRIVI_LOG(QStringLiteral("Duplicazione documento dal cod. ") + chiave + QStringLiteral(" al cod.") +
                   QString::number(nuovo),
               QStringLiteral(".log"));
    return nuovo;
}
