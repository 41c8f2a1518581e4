/*
 * Makes new documents from a stored one. DUPLICA_DOCUMENTO builds a fresh header from a short
 * column list and copies every line without its note. It numbers the copy either from the
 * original's number plus the new code, or from the type's next number with the date a year later.
 * copiaDocumento keeps the whole header and only the listed columns of each line. Both read
 * through leggiDocumento, write through inserisciTestata and inserisciRiga, and set STATO_STAMPA
 * and QUADRATURA to 0. The two column lists decide what a copy inherits; a column left out starts
 * as in a new record.
 */
#include "documents/document_duplication.h"

#include "core/base/log.h"
#include "core/data/archive.h"
#include "core/records/codes.h"
#include "documents/document_store.h"

#include <QStringList>

namespace documenti
{

namespace
{

// Header columns a copy of the account documents keeps; the others start as a new header's.
const char *const kColonneTestataCopiate[] = {"COD_TIPO",          "COD_ANAG",      "COD_AGENTE",
                                              "COD_DITTA",         "COD_DESTMERCE", "IVA_ICLESC",
                                              "CODICE_LISTINO",    "ESPORTA",       "COD_TESTOSTANDARD",
                                              "AGGIUNTA_IVA",      "COD_PAGAMENTO", "COD_IVA_SP_TRASPORTO",
                                              "COD_IVA_SP_INCASSO"};

// Line columns the header card's copy keeps.
const char *const kColonneRigaCopiate[] = {"COD_ARTICOLO",
                                           "DESCRIZIONE",
                                           "PREZZO",
                                           "COD_MONETA",
                                           "IVA",
                                           "QTA",
                                           "TIPO",
                                           "SC1",
                                           "SC2",
                                           "SC3",
                                           "PEZZO",
                                           "STATO",
                                           "DATA_CONSEGNA",
                                           "QTA_RIMASTA",
                                           "ORDINE_1",
                                           "ORDINE_2",
                                           "CODICE_IVA",
                                           "IVAINCLUSA",
                                           "IVAINCLUSAA",
                                           "OMAGGIO",
                                           "SC1_LORDO",
                                           "COD_AGENTE",
                                           "COD_DOCUMENTO_PROV",
                                           "N_COLLI",
                                           "CAUZIONE",
                                           "COD_UNITAMISURA"};

// For each name, trova gives the column descriptor, and its value in da is set in a. Every name in
// the lists must be one that trova finds, since its result is used without a check.
template <typename Riga, std::size_t N>
void copia(const Riga &da, Riga &a, const char *const (&colonne)[N],
           const ColonnaDocumento<Riga> *(*trova)(const QString &))
{
    for (const char *nome : colonne) {
        const ColonnaDocumento<Riga> *c = trova(QLatin1String(nome));
        c->imposta(a, c->valore(da));
    }
}

// The lines of the copy in their order, with their positions.
void scriviRighe(db::Database &db, int codice, const QVector<RigaDocumento> &righe)
{
    // r is taken by value, so the caller's vector keeps its own document codes. Positions stay as
    // given; inserisciRiga picks the next free one only for ORDINE_2 <= 0.
    for (RigaDocumento r : righe) {
        r.COD_DOCUMENTO = codice;
        inserisciRiga(db, r);
    }
}

} // namespace

int DUPLICA_DOCUMENTO(int codice, bool annoSuccessivo)
{
    db::Database &db = archivio();
    int nuovo = 0;
    // false: the delivery notes of an invoice are not read.
    const std::optional<Documento> origine = leggiDocumento(db, codice, false);
    // A missing document, or one without lines, copies nothing: nuovo stays 0 and the log still
    // records the attempt as "al cod.0".
    if (origine && !origine->righe.isEmpty()) {
        const TestataDocumento &o = origine->testata;
        // In the next-year case, SCRIVI_DOCUMENTO_NUMERATO passes the number; the same-year path
        // calls it with 0, which it does not use.
        const auto scrivi = [&](int numero) {
            TestataDocumento t;
            copia(o, t, kColonneTestataCopiate, &colonnaTestata);
            t.STATO_STAMPA = 0;
            t.QUADRATURA = 0;
            std::function<QString(int)> numerazione;
            if (annoSuccessivo) {
                t.MOVIM_NUM = QString::number(numero);
                // QDate::addYears turns 29 February into 28 February in a non-leap year; an
                // invalid date stays invalid.
                t.MOVIM_DATA = o.MOVIM_DATA.isValid() ? o.MOVIM_DATA.addYears(1) : QDate();
            } else {
                // Same year: the number carries the code the header settles on.
                t.MOVIM_DATA = o.MOVIM_DATA;
                // inserisciTestata calls this with the code it actually writes, which can change
                // after a duplicate key. Number "15" and code 1203 give "15 :1203". It applies
                // because MOVIM_NUM is not among the copied columns and so is empty.
                numerazione = [n = o.MOVIM_NUM](int c) {
                    return n + QStringLiteral(" :") + QString::number(c);
                };
            }
            nuovo = inserisciTestata(db, t, numerazione);
            QVector<RigaDocumento> righe = origine->righe;
            for (RigaDocumento &r : righe)
                r.NOTA.clear();
            scriviRighe(db, nuovo, righe);
        };
        if (annoSuccessivo) {
            RichiestaNumero richiesta;
            richiesta.tipo = o.COD_TIPO;
            richiesta.genere = QStringLiteral("C");
            SCRIVI_DOCUMENTO_NUMERATO(richiesta, scrivi);
        } else {
            // The same-year copy has a transaction of its own; if scrivi throws, commit is never
            // reached.
            db::Transaction transazione(db);
            scrivi(0);
            transazione.commit();
        }
    }
    SCRIVI_LOG(QStringLiteral("Duplicazione documento dal cod. ") + QString::number(codice) +
                   QStringLiteral(" al cod.") + QString::number(nuovo),
               QStringLiteral(".log"));
    return nuovo;
}

int copiaDocumento(int codice)
{
    db::Database &db = archivio();
    // Reading and writing retry together on a deadlock; 0 when the document is not there.
    return db::retryOnDeadlock(db, [&] {
        db::Transaction t(db);
        const std::optional<Documento> origine = leggiDocumento(db, codice, false);
        if (!origine)
            return 0;
        TestataDocumento testata = origine->testata;
        // CODICE 0 makes inserisciTestata generate a new code. MOVIM_NUM is kept as it is, so
        // numbering is not called and the copy carries the original's number.
        testata.CODICE = 0;
        testata.STATO_STAMPA = 0;
        testata.QUADRATURA = 0;
        const int nuovo = inserisciTestata(db, testata);
        QVector<RigaDocumento> righe;
        for (const RigaDocumento &o : origine->righe) {
            // A fresh line takes only the listed columns; ORDINE_1 and ORDINE_2 are among them, so
            // the copy keeps the original's positions.
            RigaDocumento r;
            copia(o, r, kColonneRigaCopiate, &colonnaRiga);
            righe << r;
        }
        scriviRighe(db, nuovo, righe);
        t.commit();
        return nuovo;
    });
}

} // namespace documenti
