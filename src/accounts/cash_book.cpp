#include "accounts/cash_book.h"

#include "accounts/payment_store.h"

#include "core/base/notifier.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/services/amounts.h"
#include "documents/document_store.h"
#include "documents/typed_rows.h"

#include <algorithm>

namespace contabilita
{

int versoDaDareAvere(int dareAvere)
{
    if (dareAvere == 1)
        return 2;
    if (dareAvere == 3)
        return 1;
    return 0;
}

void RegistrazionePrimaNota::caricaScheda()
{
    m_scheda = SchedaDellaVoce();
    bound::Rows r(
        archivio(),
        QStringLiteral("SELECT ANAGRAFICA, COD_DOCUMENTO, CLI_FOR, DESCRIZIONE, COD_DITTA, "
                       "NUM_MOVIMENTO, COD_PAGAMENTO, COD_CENTROCOSTO FROM TB_SCHEDARIO WHERE CODICE = ?"),
        {richiesta.CODICE_SCHEDA_CONTABILE});
    if (!r.next())
        return;
    m_scheda.esiste = true;
    m_scheda.ANAGRAFICA = r.integer(0);
    m_scheda.COD_DOCUMENTO = r.integer(1);
    m_scheda.CLI_FOR = r.text(2);
    m_scheda.DESCRIZIONE = r.text(3);
    m_scheda.COD_DITTA = r.integer(4);
    m_scheda.NUM_MOVIMENTO = r.text(5);
    m_scheda.COD_PAGAMENTO = r.integer(6);
    m_scheda.COD_CENTROCOSTO = r.text(7);
}

void RegistrazionePrimaNota::importi(double &imponibile, double &iva) const
{
    // The caller's amount (0 is an amount), split as the card's amount due splits: its VAT is the
    // card's (none under split payment) in the proportion of the amount to the amount due.
    const double importo = richiesta.IMPORTO_REGISTRAZIONE;
    const DovutoScheda d = dovutoScheda(archivio(), richiesta.CODICE_SCHEDA_CONTABILE);
    iva = d.dovuto != 0 ? ARROTONDA_DECIMALI(IMPOSTAZIONI.CIFRE_DECIMALI, importo * d.iva / d.dovuto) : 0;
    imponibile = importo - iva;
}

RegistrazionePrimaNota::Esito RegistrazionePrimaNota::APRI()
{
    db::Database &db = archivio();
    caricaScheda();
    m_nuova = false;
    const int scheda = richiesta.CODICE_SCHEDA_CONTABILE;
    m_letta = leggiVoce(db, richiesta.CODICE_REGISTRAZIONE);
    // An entry of another card (a stale pointer) is not this card's entry.
    if (m_letta && scheda > 0 && m_letta->COD_SCHEDARIO != scheda)
        m_letta.reset();
    if (!m_letta) {
        NUOVA();
        m_pagamento = scheda > 0;
        return Esito::Nuova;
    }
    m_voce = *m_letta;
    if (!richiesta.REGISTRAZIONE_PAGATA) {
        const VoceMostrata letta = voceMostrata(*m_letta);
        db::retryOnDeadlock(db, [&] { return ELIMINA_PAGAMENTO(db, letta); });
        richiesta.CODICE_REGISTRAZIONE = 0;
        m_letta.reset();
        m_voce = VocePrimaNota();
        return Esito::Cancellata;
    }
    // A stored entry keeps the amounts it was written with.
    return Esito::Mostrata;
}

QStringList RegistrazionePrimaNota::GIA_IN_PRIMA_NOTA() const
{
    return richiesta.CODICE_SCHEDA_CONTABILE > 0
               ? VOCI_NON_COLLEGATE(archivio(), richiesta.CODICE_SCHEDA_CONTABILE)
               : QStringList();
}

void RegistrazionePrimaNota::NUOVA(const QString &centroCosto, int conto)
{
    VocePrimaNota &v = m_voce;
    v = VocePrimaNota();
    importi(v.IMPORTO_IMPONIBILE, v.IMPORTO_IVA);
    v.COD_ANAGRAFICA = m_scheda.ANAGRAFICA;
    v.COD_VALUTA = 1;
    v.COD_MOVIMENTO = m_scheda.COD_DOCUMENTO;
    v.TIPO_CLIENTE = m_scheda.CLI_FOR;
    v.DESCRIZIONE = m_scheda.DESCRIZIONE;
    v.ORDINE = richiesta.NUMERO_RATA;
    v.TRASFERITO = 0;
    v.FLAG_EU = richiesta.VERSO;
    v.REG_DATA = QDate::currentDate();
    v.COD_DITTA = m_scheda.COD_DITTA;
    v.MOV_DATA = QDate::fromString(richiesta.DATA_REGISTRAZIONE, QStringLiteral("yyyyMMdd"));
    v.PAGATO = true;
    v.COD_COSTO = centroCosto;
    v.COD_CONTO = conto;
    v.N_FATTURA = m_scheda.NUM_MOVIMENTO;
    v.COD_SCHEDARIO = richiesta.CODICE_SCHEDA_CONTABILE;
    v.TB_PROVENIENZA = richiesta.TABELLA_PROVENIENZA;
    v.COD_CAUSALE = QString::number(m_scheda.COD_PAGAMENTO);
    m_nuova = true;
    m_pagamento = false;
}

ValoriPrimaNota RegistrazionePrimaNota::valori() const
{
    ValoriPrimaNota v;
    v.DESCRIZIONE = m_voce.DESCRIZIONE;
    v.IMPORTO_IMPONIBILE = m_voce.IMPORTO_IMPONIBILE;
    v.IMPORTO_IVA = m_voce.IMPORTO_IVA;
    v.MOV_DATA = m_voce.MOV_DATA;
    v.N_FATTURA = m_voce.N_FATTURA;
    v.N_ASSEGNO = m_voce.N_ASSEGNO;
    return v;
}

Accertato RegistrazionePrimaNota::ACCERTA_IN_DUBBIO(const std::optional<ValoriPrimaNota> &valori)
{
    const VoceInDubbio d = *m_inDubbio;
    db::Database &db = archivio();
    const documenti::EsitoInDubbio esito = documenti::accertaInserimento(
        db, QStringLiteral("TB_MOVIMENTI"), QStringLiteral("CODICE"), d.codice, d.scritto);
    if (esito == documenti::EsitoInDubbio::NonNoto)
        throw db::DbError(documenti::messaggioEsitoNonNoto(QStringLiteral("della registrazione")));
    m_inDubbio.reset();
    if (esito != documenti::EsitoInDubbio::Salvato) {
        // Nothing stored: saved again, under the same code when no other row holds it.
        m_voce.CODICE = esito == documenti::EsitoInDubbio::NonSalvato ? d.codice : 0;
        return Accertato::NonSalvato;
    }
    // What the window shows now, against what the save sent.
    const VocePrimaNota mia = CON_VOCE() ? daSalvare(valori) : d.inviata;
    const auto colonne = documenti::colonneScelte(colonnePrimaNota(), {});
    bool dopo = false;
    for (const auto *c : colonne)
        dopo = dopo || !documenti::stessoValoreColonna(*c, mia, d.inviata);
    // Stored by that save: shown as stored.
    m_nuova = false;
    m_pagamento = false;
    richiesta.CODICE_REGISTRAZIONE = d.codice;
    const std::optional<VocePrimaNota> salvata = leggiVoce(db, d.codice);
    if (salvata) {
        m_voce = *salvata;
        m_letta = salvata;
    }
    if (!dopo || !salvata) {
        NOTIFICA().information(QStringLiteral("Il salvataggio precedente della registrazione, che il server "
                                              "non aveva confermato, è andato a buon fine."));
        return Accertato::Salvato;
    }
    // What was typed since the message, on the entry as stored: still to be saved.
    const documenti::RigaTipizzataFusa<VocePrimaNota> f =
        documenti::fondiColonne(colonne, d.inviata, mia, *salvata);
    const fusione::Versione scelta = f.contesi.isEmpty()
                                         ? fusione::Versione::Propria
                                         : fusione::chiediVersione(fusione::nomiCampi(f.contesi, etichette));
    m_voce = f.valori(scelta);
    m_riapplicate = true;
    NOTIFICA().information(MSG_SALVATO_MODIFICHE_DOPO);
    return Accertato::SalvatoConModifiche;
}

VocePrimaNota RegistrazionePrimaNota::daSalvare(const std::optional<ValoriPrimaNota> &valori) const
{
    VocePrimaNota v = m_voce;
    if (valori) {
        v.DESCRIZIONE = valori->DESCRIZIONE;
        v.IMPORTO_IMPONIBILE = valori->IMPORTO_IMPONIBILE;
        v.IMPORTO_IVA = valori->IMPORTO_IVA;
        v.MOV_DATA = valori->MOV_DATA;
        v.N_FATTURA = valori->N_FATTURA;
        v.N_ASSEGNO = valori->N_ASSEGNO;
        if (valori->COD_COSTO)
            v.COD_COSTO = *valori->COD_COSTO;
        if (valori->COD_CONTO)
            v.COD_CONTO = *valori->COD_CONTO;
    }
    // A new entry takes the caller's direction and the card's company; a stored one keeps its own.
    if (m_nuova && richiesta.VERSO != 0)
        v.FLAG_EU = richiesta.VERSO;
    if (m_nuova && m_scheda.esiste)
        v.COD_DITTA = m_scheda.COD_DITTA;
    return v;
}

void RegistrazionePrimaNota::SALVA(const std::optional<ValoriPrimaNota> &valori)
{
    if (!CON_VOCE())
        return;
    if (m_inDubbio && ACCERTA_IN_DUBBIO(valori) != Accertato::NonSalvato)
        return;
    VocePrimaNota v = daSalvare(valori);
    // The payment proposed is inserted with its pointers, judged again under the card's lock; an
    // entry added with "&Nuova" is named by nothing.
    const int scheda = richiesta.CODICE_SCHEDA_CONTABILE;
    db::Database &db = archivio();
    try {
        db::retryOnDeadlock(db, [&] {
            db::Transaction tr(db, db::TransactionMode::RowLocked);
            if (m_nuova && m_pagamento)
                v.CODICE = REGISTRA_PAGAMENTO(db, v, scheda, richiesta.ORDINE_SCADENZA,
                                              richiesta.DOCUMENTO_SCHEDA, richiesta.DALLA_SCHEDA);
            else if (m_nuova)
                v.CODICE = REGISTRA_VOCE_LIBERA(db, v, scheda);
            else
                aggiornaVoce(db, *m_letta, v);
            tr.commit();
        });
    } catch (const db::DbError &e) {
        if (e.isCommitInDoubt() && m_nuova && v.CODICE > 0) {
            // The window holds the code the save used: the next save settles what became of it.
            m_voce.CODICE = v.CODICE;
            m_inDubbio = VoceInDubbio{v.CODICE,
                                      {{QStringLiteral("COD_ANAGRAFICA"), v.COD_ANAGRAFICA},
                                       {QStringLiteral("MOV_DATA"), v.MOV_DATA},
                                       {QStringLiteral("IMPORTO_IMPONIBILE"), v.IMPORTO_IMPONIBILE},
                                       {QStringLiteral("IMPORTO_IVA"), v.IMPORTO_IVA}},
                                      v,
                                      m_pagamento};
            throw e.withMessage(documenti::messaggioInDubbio(QStringLiteral("della registrazione")));
        }
        // a payment registered meanwhile: this one is not, and nothing is left to save
        if (e.isConflict() && m_nuova) {
            ANNULLA();
            throw;
        }
        if (!e.isConflict() || m_nuova || !m_letta)
            throw;
        // Changed by another workstation: the entry as stored now, with what was typed here on it.
        // Gone, or no longer of the card read: nothing of it is shown again.
        const std::optional<VocePrimaNota> ora = leggiVoce(db, m_letta->CODICE);
        if (!ora || ora->COD_SCHEDARIO != m_letta->COD_SCHEDARIO) {
            m_letta.reset();
            m_voce = VocePrimaNota();
            richiesta.CODICE_REGISTRAZIONE = 0;
            throw;
        }
        const documenti::RigaTipizzataFusa<VocePrimaNota> f =
            documenti::fondiColonne(documenti::colonneScelte(colonnePrimaNota(), {}), *m_letta, v, *ora);
        const fusione::Versione scelta =
            f.contesi.isEmpty() ? fusione::Versione::Propria
                                : fusione::chiediVersione(fusione::nomiCampi(f.contesi, etichette));
        m_voce = f.valori(scelta);
        m_letta = ora;
        throw db::DbError::conflict(e.statement(), e.where(), fusione::messaggioRiapplicate(scelta));
    }
    m_voce = v;
    m_letta = v;
    m_nuova = false;
    m_pagamento = false;
    m_riapplicate = false;
    richiesta.CODICE_REGISTRAZIONE = v.CODICE;
}

void RegistrazionePrimaNota::ANNULLA()
{
    m_riapplicate = false;
    m_nuova = false;
    m_pagamento = false;
    m_voce = m_letta ? *m_letta : VocePrimaNota();
}

bool RegistrazionePrimaNota::ELIMINA()
{
    if (m_nuova) {
        ANNULLA();
        return true;
    }
    if (!m_letta)
        return false;
    db::Database &db = archivio();
    const VoceMostrata mostrata = voceMostrata(*m_letta);
    const bool eliminata = db::retryOnDeadlock(db, [&] { return ELIMINA_PAGAMENTO(db, mostrata); });
    // Not the entry shown any longer: the entry as stored now, when it is still of this card.
    const std::optional<VocePrimaNota> ora = eliminata ? std::nullopt : leggiVoce(db, mostrata.CODICE);
    if (ora && ora->COD_SCHEDARIO == mostrata.COD_SCHEDARIO) {
        m_letta = ora;
        m_voce = *ora;
        return false;
    }
    m_letta.reset();
    m_voce = VocePrimaNota();
    richiesta.CODICE_REGISTRAZIONE = 0;
    return eliminata;
}

int REGISTRA_SENZA_FINESTRA(const RichiestaPrimaNota &richiesta)
{
    RegistrazionePrimaNota r;
    r.richiesta = richiesta;
    if (r.APRI() == RegistrazionePrimaNota::Esito::Nuova) {
        try {
            r.SALVA();
        } catch (const db::DbError &e) {
            if (!e.isConflict())
                throw;
            NOTIFICA().warning(e.message());
            return 0;
        }
    }
    return r.richiesta.CODICE_REGISTRAZIONE;
}

int ESEGUI_REGISTRAZIONE_PRIMANOTA(const RichiestaPrimaNota &richiesta)
{
    const auto conferma = SERVIZI().confermaPrimaNota.come<ConfermaPrimaNota>();
    if (!conferma) {
        const int codice = REGISTRA_SENZA_FINESTRA(richiesta);
        togliInAttesa(archivio(), richiesta);
        return codice;
    }
    int codice = 0;
    try {
        codice = conferma(richiesta);
    } catch (...) {
        togliInAttesa(archivio(), richiesta);
        throw;
    }
    togliInAttesa(archivio(), richiesta);
    // A window closed without the payment's entry: where to register it later (said once; a
    // negative code: the window said it already).
    if (codice == 0 && PAGAMENTO_SENZA_VOCE(archivio(), richiesta))
        NOTIFICA().information(MESSAGGIO_NON_REGISTRATO(richiesta));
    return std::max(codice, 0);
}

} // namespace contabilita
