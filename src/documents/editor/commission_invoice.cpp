/*
 * Validates, computes, numbers and saves agent commission invoices, then hands the stored invoice
 * to posting. controlla refuses bad input before anything is written. CALCOLA_FATTURA_PROVVIGIONI
 * derives the first row's figures from the four deduction parameters. SALVA_FATTURA_PROVVIGIONI
 * writes the header and the free-text lines under an "FC" series number inside a deadlock retry.
 * Only after that write does it read the stored document back and post it. A failed save comes
 * back as a message in EsitoProvvigioni; a failed posting comes back as a warning, and the invoice
 * stays saved.
 */
#include "documents/editor/commission_invoice.h"
#include "documents/accounts_after_save.h"
#include "documents/document_store.h"
#include "documents/pending_postings.h"

#include "core/base/conversions.h"
#include "core/base/log.h"
#include "core/base/numbers.h"
#include "core/base/settings.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/schema/column_sizes.h"
#include "core/services/amounts.h"
#include "documents/editor/save_cascade.h"
#include "documents/model.h"

namespace documenti
{

namespace
{

const QString kSerie = QStringLiteral("FC");

// Thrown before anything is written: the message says which value.
struct Rifiuto {
    QString messaggio;
};

// Checks everything that can be refused before a number is taken: the party, the date, at least
// one row, and each description against the width of TB_MOVIMENTO.DESCRIZIONE, reported with its
// row number counted from 1.
void controlla(const FatturaProvvigioni &f)
{
    if (f.COD_ANAG <= 0)
        throw Rifiuto{QStringLiteral("Manca l'anagrafica della fattura provvigioni.")};
    if (!f.MOVIM_DATA.isValid())
        throw Rifiuto{db::invalidValueMessage(QStringLiteral("Data"), QStringLiteral("data mancante"))};
    if (f.righe.isEmpty())
        throw Rifiuto{QStringLiteral("La fattura provvigioni non ha righe.")};
    // A width of 0 or less turns the length check off.
    const int massimo =
        schema::DIMENSIONE_COLONNA(QStringLiteral("TB_MOVIMENTO"), QStringLiteral("DESCRIZIONE"));
    for (int r = 0; r < f.righe.size(); ++r)
        if (massimo > 0 && f.righe.at(r).descrizione.size() > massimo)
            throw Rifiuto{db::invalidValueMessage(QStringLiteral("Descrizione (riga %1)").arg(r + 1),
                                                  QStringLiteral("al massimo %1 caratteri").arg(massimo))};
}

} // namespace

int Identifica_CodiceIva(db::Database &db, int articolo, double aliquota)
{
    // Only a free-text line with a non-zero rate gets a code; any other article, or a rate of 0,
    // returns 0 without a query.
    if (articolo != ARTICOLO_LIBERO || aliquota == 0)
        return 0;
    try {
        // MOLTIMPO 1 sorts first and then the lowest code, so of two codes at 22 with MOLTIMPO 0
        // and 1, the one with 1 is returned.
        bound::Rows r(db,
                      QStringLiteral("SELECT CODICE FROM TB_IVA WHERE VALORE = ? "
                                     "ORDER BY CASE WHEN MOLTIMPO = 1 THEN 0 ELSE 1 END, CODICE"),
                      {aliquota});
        return r.next() ? r.integer(0) : 0;
    } catch (const db::DbError &) {
        SCRIVI_LOG(QStringLiteral("  ! ERRORE [Identifica_CodiceIva : %1 : %2 ]").arg(articolo).arg(aliquota),
                   QStringLiteral(".log"));
        return 0;
    }
}

double CONVERTI_IMPORTO_GRIGLIA(const QString &testo, const QString &colonna)
{
    return leggiCampoDecimale(testo, colonna, 0);
}

FigureProvvigioni CALCOLA_FATTURA_PROVVIGIONI(db::Database &db, double imponibile, double aliquota,
                                              const ParametriProvvigioni &p)
{
    FigureProvvigioni f;
    f.codiceIva = Identifica_CodiceIva(db, ARTICOLO_LIBERO, aliquota);
    // The amount is priced as a single unit at the taxable amount in currency 1, so the line
    // calculation returns A and leaves the VAT in IVA_RIGA.
    RECORD_CALCOLO_RIGA riga;
    riga.PREZZO = imponibile;
    riga.QTA = 1;
    riga.IVA = aliquota;
    riga.CODICE_IVA = f.codiceIva;
    riga.COD_MONETA = 1;
    double netto = 0;
    f.imponibile = CALCOLA_IMPORTO_RIGA(riga, netto);
    f.iva = riga.IVA_RIGA;
    // Worked example with the defaults 18 and 50 on A 1000: the withholding is 0.18 × (0.50 ×
    // 1000) = 90.
    f.ritenuta = p.SP_TRASPORTO / 100 * (p.SP_INCASSO / 100 * f.imponibile);
    // ENASARCO is base × rate / 100; for example, a base of 1000 at 5.75 gives 57.5, so netto is
    // 1000 − 90 − 57.5 + V.
    f.enasarco = p.SP_BOLLI / 100 * p.SP_VARIE;
    f.netto = f.imponibile - f.ritenuta - f.enasarco + f.iva;
    return f;
}

QString PROSSIMO_NUMERO_PROVVIGIONI()
{
    // Only a preview: the save takes its number under the numbering lock and may get a later one.
    // A result of 0 or less gives an empty text.
    const int n = CALCOLA_NUMERO_PROTOCOLLO(1, QStringLiteral("F"), kSerie, false, false);
    return n > 0 ? QString::number(n) : QString();
}

EsitoProvvigioni SALVA_FATTURA_PROVVIGIONI(db::Database &db, const FatturaProvvigioni &f,
                                           const QString &numeroMostrato)
{
    EsitoProvvigioni e;
    try {
        // Validation runs outside the retry, so a refusal writes nothing and takes no number.
        controlla(f);
        const ParametriProvvigioni &p = f.parametri;
        int codice = 0;
        // retryOnDeadlock may run the whole numbered write again; codice is set on each run, so it
        // ends up holding the code from the run that completed.
        const int numero = db::retryOnDeadlock(db, [&] {
            return SCRIVI_DOCUMENTO_NUMERATO({1, QStringLiteral("F"), kSerie, false, false}, [&](int n) {
                TestataDocumento t;
                t.COD_TIPO = tipo::FATTURA;
                t.COD_ANAG = f.COD_ANAG;
                t.COD_DITTA = IMPOSTAZIONI.CODICEDITTA;
                t.MOVIM_NUM = QString::number(n);
                t.MOVIM_DATA = f.MOVIM_DATA;
                t.COD_PAGAMENTO = 0;
                t.STATO_STAMPA = statoStampa::ATTIVO;
                // A commission invoice is known by its carrier and parcels of 1000.
                t.COD_VETTORE = 1000;
                t.N_COLLI = 1000;
                t.SP_TRASPORTO = p.SP_TRASPORTO;
                t.SP_INCASSO = p.SP_INCASSO;
                t.SP_VARIE = p.SP_VARIE;
                t.SP_BOLLI = p.SP_BOLLI;
                t.SP_TRASPORTO_IVA = p.SP_TRASPORTO_IVA;
                codice = inserisciTestata(db, t);
                // Marked as pending posting in the same write as the header, which is why the
                // posting request below sets segnata.
                segnaDaContabilizzare(db, codice);
                for (int r = 0; r < f.righe.size(); ++r) {
                    const RigaProvvigioni &g = f.righe.at(r);
                    RigaDocumento l;
                    l.COD_DOCUMENTO = codice;
                    l.COD_ARTICOLO = ARTICOLO_LIBERO;
                    l.DESCRIZIONE = g.descrizione;
                    // Only the first row carries amounts.
                    l.PREZZO = r == 0 ? g.imponibile : 0;
                    l.IVA = r == 0 ? g.aliquota : 0;
                    // Lines after the first have rate 0, so they get VAT code 0.
                    l.CODICE_IVA = Identifica_CodiceIva(db, ARTICOLO_LIBERO, l.IVA);
                    l.COD_MONETA = 1;
                    l.QTA = 1;
                    l.TIPO = riga::SCARICO;
                    l.PEZZO.clear();
                    // Positions are set explicitly from 1, so inserisciRiga does not look up the
                    // next position.
                    l.ORDINE_2 = r + 1;
                    inserisciRiga(db, l);
                }
            });
        });
        e.salvato = true;
        e.codice = codice;
        e.numero = QString::number(numero);
        // An empty numeroMostrato, meaning no number was shown, raises no warning.
        if (!numeroMostrato.isEmpty() && numeroMostrato != e.numero)
            e.avvisi << QStringLiteral(
                            "Il numero %1 è stato preso da un'altra postazione: la fattura ha il numero %2.")
                            .arg(numeroMostrato, e.numero);
    } catch (const Rifiuto &r) {
        e.messaggio = r.messaggio;
        return e;
    } catch (const db::DbError &err) {
        e.messaggio = err.message();
        return e;
    }
    SCRIVI_LOG(QStringLiteral("Fattura provvigioni n. %1 (cod. %2) anagrafica %3")
                   .arg(e.numero)
                   .arg(e.codice)
                   .arg(f.COD_ANAG),
               QStringLiteral(".log"));

    // Posting is a write of its own: the invoice stays saved when it fails.
    RichiestaContabile richiesta;
    richiesta.nuovo = true;
    richiesta.tipoAnagrafica = QStringLiteral("F");
    richiesta.segnata = true; // marked by the save
    try {
        // Read back without delivery notes. If the row is not found, nothing is posted and no
        // warning is added.
        if (const std::optional<Documento> salvata = leggiDocumento(db, e.codice, false)) {
            const EsitoContabile contabile = DOPO_SALVATAGGIO_CONTABILE(*salvata, richiesta);
            e.scheda = contabile.scheda;
            e.avvisi << contabile.avvisi;
        }
    } catch (const db::DbError &err) {
        e.avvisi << QStringLiteral("Contabilizzazione non riuscita (%1): la fattura è stata salvata.")
                        .arg(err.message());
    }
    return e;
}

} // namespace documenti
