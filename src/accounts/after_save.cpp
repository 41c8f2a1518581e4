#include "accounts/after_save.h"

#include "accounts/cash_book.h"
#include "accounts/due_date_editor.h"
#include "accounts/payment_store.h"
#include "accounts/posting.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "documents/model.h"
#include "platform/db/database.h"

#include <QDate>
#include <functional>

namespace contabilita
{

namespace
{

// The direction of a paid document's payment: 1 money out (a supplier's invoice, a customer's
// credit note), 2 money in (a customer's invoice, a supplier's credit note), 0 the window's default.
// Due dates of a deferred invoice kept when one of its delivery notes was saved again.
QString messaggioFatturaFissata(int scheda)
{
    const QString numero =
        bound::scalar(archivio(), QStringLiteral("SELECT NUM_MOVIMENTO FROM TB_SCHEDARIO WHERE CODICE = ?"),
                      {scheda})
            .toString()
            .trimmed();
    return (SCADENZIARIO_ANAGRAFICA() || VOCE_INTERA(archivio(), scheda) > 0
                ? MSG_SCADENZE_FATTURA_DA_SCHEDA
                : MSG_SCADENZE_FATTURA_DA_SCADENZIARIO)
        .arg(numero);
}

int versoDocumento(const QString &genere, int tipo)
{
    const bool cliente = genere == QLatin1String("C"), fornitore = genere == QLatin1String("F");
    if ((fornitore && tipo == documenti::tipo::FATTURA) || (cliente && tipo == documenti::tipo::NOTA_CREDITO))
        return 1;
    if ((cliente && tipo == documenti::tipo::FATTURA) || (fornitore && tipo == documenti::tipo::NOTA_CREDITO))
        return 2;
    return 0;
}

} // namespace

documenti::EsitoContabile DOPO_SALVATAGGIO(const documenti::Documento &salvato,
                                           const documenti::RichiestaContabile &richiesta,
                                           const std::function<void(int scheda)> &mostraScheda)
{
    documenti::EsitoContabile esito;
    db::Database &db = archivio();
    const int codice = salvato.codice();
    const int tipo = salvato.testata.COD_TIPO;
    const auto passo = [&](const QString &nome, const QString &consiglio,
                           const std::function<void()> &lavoro) {
        return documenti::ESEGUI_PASSO(esito.avvisi, salvato.testata.MOVIM_NUM, nome, consiglio, lavoro);
    };

    // A delivery note already billed: its invoice is posted again.
    if (!richiesta.nuovo && tipo == documenti::tipo::DDT) {
        const QVariant fattura = bound::scalar(
            db, QStringLiteral("SELECT MIN(COD_DOCFATTURA) FROM TB_DIFFERITI WHERE COD_DOCDDT = ?"),
            {codice});
        if (!fattura.isNull())
            passo(QStringLiteral("la contabilizzazione della fattura differita"),
                  richiesta.segnata
                      ? QStringLiteral("la contabilizzazione della fattura differita sarà completata al "
                                       "prossimo avvio del programma o quando la fattura verrà aperta.")
                      : QStringLiteral("per contabilizzarla aprire la fattura differita dall'elenco dei "
                                       "documenti e salvarla di nuovo."),
                  [&] {
                      Quadrature q;
                      q.DOCUMENTO_ESISTENTE = true;
                      q.CODICE_DOCUMENTO = fattura.toInt();
                      q.QUADRA_DOCUMENTO(documenti::tipo::FATTURA_DIFFERITA);
                      if (q.SCADENZE_FISSATE != ScadenzeBloccate::Libere)
                          esito.avvisi << messaggioFatturaFissata(q.CODICE_SCHEDA);
                  });
    }

    // The posting, once, from the document as its save stored it: a new document's card is
    // created with its due dates, an existing one's recomputed (its due dates follow).
    bool contabilizzato = false;
    const bool primaNota = richiesta.primaNota && richiesta.nuovo && salvato.testata.PAGATO;
    if (richiesta.contabilizza) {
        contabilizzato = passo(QStringLiteral("la contabilizzazione"),
                               documenti::CONSIGLIO_CONTABILIZZAZIONE(richiesta.segnata), [&] {
                                   Quadrature q;
                                   q.DOCUMENTO_ESISTENTE = !richiesta.nuovo;
                                   q.RICEVIMENTO_DATA = richiesta.ricevimento;
                                   q.PRIMANOTA_SEGUE = primaNota;
                                   esito.scheda = q.QUADRA_DOCUMENTO(salvato);
                                   esito.cancellato = q.CANCELLATO;
                                   if (q.SCADENZE_FISSATE != ScadenzeBloccate::Libere)
                                       esito.avvisi << MSG_SCADENZE_FISSATE;
                               });
    }
    // Deleted by another workstation since its save: nothing posted, nothing more to do.
    if (esito.cancellato) {
        esito.avvisi << QStringLiteral(
            "Il documento è stato cancellato da un'altra postazione: non viene contabilizzato.");
        return esito;
    }

    // A new paid document: its payment in the cash book, linked to the card.
    if (primaNota && esito.scheda > 0) {
        // The card paid as a whole: its amount due, named by the card (and its single due date).
        RichiestaPrimaNota p = RICHIESTA_PAGAMENTO_INTERO(db, esito.scheda);
        p.VERSO = versoDocumento(richiesta.tipoAnagrafica, tipo);
        p.DATA_REGISTRAZIONE = QDate::currentDate().toString(QStringLiteral("yyyyMMdd"));
        passo(QStringLiteral("la registrazione in prima nota"),
              QStringLiteral("registrare il pagamento del documento nella prima nota."),
              [&] { ESEGUI_REGISTRAZIONE_PRIMANOTA(p); });
    }

    // A supplier's invoice or credit note: its accounting card, where the program has windows.
    if (richiesta.schedaFornitore && richiesta.tipoAnagrafica == QLatin1String("F") && contabilizzato &&
        esito.scheda > 0 && mostraScheda)
        mostraScheda(esito.scheda);
    return esito;
}

} // namespace contabilita
