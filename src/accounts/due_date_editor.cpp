#include "accounts/due_date_editor.h"

#include "accounts/cash_book.h"
#include "accounts/payment_store.h"
#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/records/records.h"
#include "core/records/three_way_merge.h"
#include "documents/document_store.h"

#include <algorithm>

namespace contabilita
{

namespace
{

enum class VarianteScadenzeScheda {
    ScadenzeAnagrafica, // the list shows an account's due dates (of one day, when given)
};

const installazione::Varianti<VarianteScadenzeScheda> kVariantiScadenzeScheda{
    {VarianteScadenzeScheda::ScadenzeAnagrafica, {1110}},
};

} // namespace

bool SCADENZIARIO_ANAGRAFICA()
{
    return kVariantiScadenzeScheda.attiva(VarianteScadenzeScheda::ScadenzeAnagrafica);
}

ScadenzeScheda::ScadenzeScheda(QObject *parent) : QObject(parent)
{
    Q_SCADENZE.SetName(QStringLiteral("Q_SCADENZE"));
    Q_SCADENZE.RequestLive = true;
    Q_SCADENZE.AddCalcField(QStringLiteral("D_IMPORTO"));
    Q_SCADENZE.AddCalcField(QStringLiteral("ST_STATO"));
    Q_SCADENZE.AddCalcField(QStringLiteral("ST_PRESENTATO"));
    Q_SCADENZE.OnCalcFields = [](db::DataSet &ds) {
        ds.FieldByName(QStringLiteral("D_IMPORTO"))
            .SetAsString(
                formattaConMaschera(FORMATO_IMPORTI, ds.FieldByName(QStringLiteral("IMPORTO")).AsFloat()));
        const auto siNo = [](bool v) { return v ? QStringLiteral("Sì") : QStringLiteral("No"); };
        ds.FieldByName(QStringLiteral("ST_STATO"))
            .SetAsString(siNo(ds.FieldByName(QStringLiteral("STATO")).AsBoolean()));
        ds.FieldByName(QStringLiteral("ST_PRESENTATO"))
            .SetAsString(siNo(ds.FieldByName(QStringLiteral("FLAG_PRESENTATO")).AsBoolean()));
    };
    Q_SCADENZE.SetFieldLabel(QStringLiteral("DM_SCADENZA"), QStringLiteral("Scadenza"));
    Q_SCADENZE.SetFieldLabel(QStringLiteral("IMPORTO"), QStringLiteral("Importo"));
    Q_SCADENZE.SetFieldLabel(QStringLiteral("NOTA"), QStringLiteral("Nota"));
    Q_SCADENZE.AfterInsert = [](db::DataSet &ds) {
        ds.FieldByName(QStringLiteral("STATO")).SetAsBoolean(false);
        ds.FieldByName(QStringLiteral("FLAG_PRESENTATO")).SetAsBoolean(false);
        ds.FieldByName(QStringLiteral("COD_TIPOSCADENZA")).SetAsInteger(0);
        // the next ORDINE of the whole table, as the system numbers hand-made due dates
        ds.FieldByName(QStringLiteral("ORDINE"))
            .SetAsInteger(TROVA_CAMPO_DISPONIBILE(QStringLiteral("ORDINE"), QStringLiteral("TB_SCADENZIARIO"),
                                                  ARCHIVIO_DATI));
    };
    // a due date is found again by its card and instalment when another workstation changed it
    Q_SCADENZE.SetRereadKey({QStringLiteral("COD_DOCUMENTO"), QStringLiteral("ORDINE")});
    Q_SCADENZE.BeforePost = [this](db::DataSet &ds) {
        ds.FieldByName(QStringLiteral("COD_DOCUMENTO")).SetAsInteger(CODICE_SCHEDA_SCADENZE);
        ds.FieldByName(QStringLiteral("COD_DITTA")).SetAsInteger(DITTA_SCADENZE);
        ds.FieldByName(QStringLiteral("TB_COLLEGATO")).SetAsString(TABELLA_SCADENZE);
    };
}

bool ScadenzeScheda::CARICA_SCADENZE()
{
    Q_SCADENZE.Close();
    Q_SCADENZE.ClearParams();
    Q_SCADENZE.SQL = {QStringLiteral("SELECT * FROM TB_SCADENZIARIO ")};
    if (SCADENZIARIO_ANAGRAFICA()) {
        if (DATA_SCADENZE.isValid() && DATA_SCADENZE.year() != 1899) {
            Q_SCADENZE.SQL << QStringLiteral("WHERE DM_SCADENZA = :D AND COD_DOCUMENTO = :C");
            Q_SCADENZE.SetParam(QStringLiteral("D"), bound::day(DATA_SCADENZE));
        } else {
            Q_SCADENZE.SQL << QStringLiteral("WHERE COD_DOCUMENTO = :C");
        }
        Q_SCADENZE.SetParam(QStringLiteral("C"), ANAGRAFICA_SCADENZE);
    } else {
        Q_SCADENZE.SQL << QStringLiteral("WHERE COD_DOCUMENTO = :C");
        Q_SCADENZE.SetParam(QStringLiteral("C"), CODICE_SCHEDA_SCADENZE);
    }
    Q_SCADENZE.SQL << QStringLiteral("ORDER BY ORDINE");
    Q_SCADENZE.Open();

    ANAGRAFICA_SCHEDA = ANAGRAFICA_SCADENZE;
    DOCUMENTO_SCHEDA = 0;
    m_documentoLetto = -1;
    if (TABELLA_SCADENZE != QLatin1String("TB_ANAGRAFICA")) {
        bound::Rows r(
            archivio(),
            QStringLiteral("SELECT CLI_FOR, ANAGRAFICA, DESCRIZIONE, COD_DOCUMENTO FROM TB_SCHEDARIO "
                           "WHERE CODICE = ?"),
            {CODICE_SCHEDA_SCADENZE});
        if (r.next()) {
            TIPO_CLIENTE = r.text(0);
            ANAGRAFICA_SCHEDA = r.integer(1);
            DESCRIZIONE = r.text(2);
            DOCUMENTO_SCHEDA = r.integer(3);
            m_documentoLetto = DOCUMENTO_SCHEDA;
        }
    }
    return !Q_SCADENZE.IsEmpty();
}

void ScadenzeScheda::NUOVA()
{
    if (!Q_SCADENZE.Active())
        CARICA_SCADENZE();
    if (IN_MODIFICA())
        Q_SCADENZE.Cancel();
    Q_SCADENZE.Append();
}

bool ScadenzeScheda::IN_MODIFICA() const
{
    return Q_SCADENZE.State() == db::DataSetState::Edit || Q_SCADENZE.State() == db::DataSetState::Insert;
}

ValoriScadenza ScadenzeScheda::valori()
{
    ValoriScadenza v;
    if (!IN_MODIFICA() && (!Q_SCADENZE.Active() || Q_SCADENZE.IsEmpty()))
        return v;
    v.DM_SCADENZA = Q_SCADENZE.FieldByName(QStringLiteral("DM_SCADENZA")).AsDate();
    v.IMPORTO = Q_SCADENZE.FieldByName(QStringLiteral("IMPORTO")).AsFloat();
    v.STATO = Q_SCADENZE.FieldByName(QStringLiteral("STATO")).AsBoolean();
    v.FLAG_PRESENTATO = Q_SCADENZE.FieldByName(QStringLiteral("FLAG_PRESENTATO")).AsBoolean();
    v.COD_TIPOSCADENZA = Q_SCADENZE.FieldByName(QStringLiteral("COD_TIPOSCADENZA")).AsInteger();
    v.NOTA = Q_SCADENZE.FieldByName(QStringLiteral("NOTA")).AsString();
    v.ORDINE = Q_SCADENZE.FieldByName(QStringLiteral("ORDINE")).AsInteger();
    return v;
}

void ScadenzeScheda::rileggi(int ordine)
{
    CARICA_SCADENZE();
    for (Q_SCADENZE.First(); !Q_SCADENZE.Eof(); Q_SCADENZE.Next())
        if (Q_SCADENZE.FieldByName(QStringLiteral("ORDINE")).AsInteger() == ordine)
            return;
    Q_SCADENZE.First();
}

Accertato ScadenzeScheda::ACCERTA_IN_DUBBIO(const ValoriScadenza &v, int &registrazione)
{
    registrazione = 0;
    const SalvataggioInDubbio d = *m_inDubbio;
    db::Database &db = archivio();
    const QString tabella = QStringLiteral("TB_SCADENZIARIO");
    const QString riga = QStringLiteral("COD_DOCUMENTO = ? AND ORDINE = ?");
    const documenti::EsitoInDubbio esito =
        documenti::accertaRiga(db, tabella, riga, {d.scheda, d.ordine}, d.scritto);
    if (esito == documenti::EsitoInDubbio::NonNoto)
        throw db::DbError(documenti::messaggioEsitoNonNoto(QStringLiteral("della scadenza")));
    m_inDubbio.reset();
    if (esito == documenti::EsitoInDubbio::Salvato) {
        Q_SCADENZE.Cancel();
        rileggi(d.ordine);
        const ValoriScadenza &s = d.inviati;
        const bool dopo = v.DM_SCADENZA != s.DM_SCADENZA || v.IMPORTO != s.IMPORTO || v.STATO != s.STATO ||
                          v.FLAG_PRESENTATO != s.FLAG_PRESENTATO ||
                          v.COD_TIPOSCADENZA != s.COD_TIPOSCADENZA || v.NOTA != s.NOTA;
        NOTIFICA().information(dopo
                                   ? MSG_SALVATO_MODIFICHE_DOPO
                                   : QStringLiteral("Il salvataggio precedente della scadenza, che il server "
                                                    "non aveva confermato, è andato a buon fine."));
        // The tick it stored: its payment, unless the tick was changed back since (then it waits
        // for what becomes of that change).
        if (d.cambiata && d.pagata && v.STATO == d.pagata)
            registrazione = registraPagamento(REGISTRAZIONE_SCADENZA_PAGATA(db, d.scheda, d.ordine),
                                              v.DM_SCADENZA, d.ordine);
        else if (d.cambiata && d.pagata)
            m_sospeso = PagamentoSospeso{d.scheda, d.ordine, s.DM_SCADENZA};
        if (!dopo)
            return Accertato::Salvato;
        // What was typed since the message, on the row as stored.
        Q_SCADENZE.Cancel();
        rileggi(d.ordine);
        if (Q_SCADENZE.IsEmpty() || Q_SCADENZE.FieldByName(QStringLiteral("ORDINE")).AsInteger() != d.ordine)
            throw db::DbError::conflict(tabella, QStringLiteral("scadenze"));
        Q_SCADENZE.Edit();
        riapplica(s, v);
        if (v.STATO != s.STATO)
            Q_SCADENZE.FieldByName(QStringLiteral("STATO")).SetValue(v.STATO ? 1 : 0);
        return Accertato::SalvatoConModifiche;
    }
    // The row as the window read it: nothing was stored, the save runs now.
    if (esito == documenti::EsitoInDubbio::Diverso &&
        documenti::accertaRiga(db, tabella, riga, {d.scheda, d.ordine}, d.comeLetto) ==
            documenti::EsitoInDubbio::Salvato) {
        rileggi(d.ordine);
        return Accertato::NonSalvato;
    }
    // Changed (or deleted) by another workstation meanwhile: read again with what was typed here.
    Q_SCADENZE.Cancel();
    rileggi(d.ordine);
    if (esito == documenti::EsitoInDubbio::NonSalvato || Q_SCADENZE.IsEmpty() ||
        Q_SCADENZE.FieldByName(QStringLiteral("ORDINE")).AsInteger() != d.ordine)
        throw db::DbError::conflict(tabella, QStringLiteral("scadenze"));
    const ValoriScadenza ora = valori();
    Q_SCADENZE.Edit();
    ValoriScadenza mie = v;
    mie.STATO = ora.STATO;
    riapplica(d.letti, mie);
    throw db::DbError::conflict(tabella, QStringLiteral("pagamenti"),
                                d.cambiata && ora.STATO != d.letti.STATO ? MSG_STATO_PAGAMENTO_CAMBIATO
                                                                         : db::reappliedConflictMessage());
}

int ScadenzeScheda::registraPagamento(const EsitoPagamento &esito, const QDate &giorno, int ordine)
{
    for (const QString &avviso : esito.avvisi)
        NOTIFICA().warning(avviso);
    if (!esito.registrazione)
        return 0;
    // The window asks the user to check the entry: no transaction is open while it shows.
    RichiestaPrimaNota richiesta = *esito.registrazione;
    richiesta.VERSO = versoDaDareAvere(DAREAVERE_SCADENZE);
    richiesta.DATA_REGISTRAZIONE = giorno.toString(QStringLiteral("yyyyMMdd"));
    richiesta.CODICE_DOCUMENTO = DOCUMENTO_SCHEDA;
    richiesta.DOCUMENTO_SCHEDA = m_documentoLetto;
    const int registrazione = ESEGUI_REGISTRAZIONE_PRIMANOTA(richiesta);
    rileggi(ordine);
    return std::max(registrazione, 0);
}

int ScadenzeScheda::SALVA(const ValoriScadenza &v)
{
    if (m_inDubbio) {
        int registrazione = 0;
        if (ACCERTA_IN_DUBBIO(v, registrazione) != Accertato::NonSalvato)
            return registrazione;
    }
    if (!IN_MODIFICA() && Q_SCADENZE.IsEmpty())
        return 0;
    // Written only onto the due date the values were read from, never onto one found in its place.
    if (v.ORDINE != Q_SCADENZE.FieldByName(QStringLiteral("ORDINE")).AsInteger())
        throw db::DbError::conflict(QStringLiteral("TB_SCADENZIARIO"), Q_SCADENZE.Name());
    if (!IN_MODIFICA())
        Q_SCADENZE.Edit();
    const bool nuova = Q_SCADENZE.State() == db::DataSetState::Insert;
    const int ordine = Q_SCADENZE.FieldByName(QStringLiteral("ORDINE")).AsInteger();
    const auto campo = [&](const char *nome) { return Q_SCADENZE.FieldByName(QLatin1String(nome)); };
    // The row as read (a new due date: unpaid). Only a tick the user changed from the state read
    // changes the paid state, through the payment store.
    ValoriScadenza letti;
    letti.DM_SCADENZA = campo("DM_SCADENZA").OldValue().toDate();
    letti.IMPORTO = campo("IMPORTO").OldValue().toDouble();
    letti.STATO = !nuova && campo("STATO").OldValue().toInt() != 0;
    letti.FLAG_PRESENTATO = campo("FLAG_PRESENTATO").OldValue().toInt() != 0;
    letti.COD_TIPOSCADENZA = campo("COD_TIPOSCADENZA").OldValue().toInt();
    letti.NOTA = campo("NOTA").OldValue().toString();
    const bool letta = letti.STATO;
    const bool pagata = v.STATO;
    const bool cambiata = pagata != letta;
    const bool importoCambiato = v.IMPORTO != campo("IMPORTO").AsFloat();
    // What a card paid as a whole refuses of its due dates: a row added, presented, its amount or
    // date, and its tick (but the single due date's, which is the card's); its note may change.
    const bool daSola = nuova || v.FLAG_PRESENTATO != letti.FLAG_PRESENTATO || v.IMPORTO != letti.IMPORTO ||
                        v.DM_SCADENZA != letti.DM_SCADENZA;

    // A stored due date takes the fields that differ from what the window shows (an empty note
    // that is Null stays Null); a new one takes them all. The tick is not posted with them.
    // What the save writes, as written and as read, settles a commit left in doubt.
    QVariantMap scritto, comeLetto;
    const auto scrivi = [&](const char *nome, bool diverso, const QVariant &valore, const QVariant &confronto,
                            const QVariant &letto) {
        if (nuova || diverso) {
            Q_SCADENZE.FieldByName(QLatin1String(nome)).SetValue(valore);
            scritto.insert(QLatin1String(nome), confronto);
            comeLetto.insert(QLatin1String(nome), letto);
        }
    };
    const auto giorno = [](const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); };
    scrivi("DM_SCADENZA", v.DM_SCADENZA != campo("DM_SCADENZA").AsDate(),
           v.DM_SCADENZA.isValid() ? bound::day(v.DM_SCADENZA) : QVariant(), giorno(v.DM_SCADENZA),
           giorno(letti.DM_SCADENZA));
    scrivi("IMPORTO", v.IMPORTO != campo("IMPORTO").AsFloat(), v.IMPORTO, v.IMPORTO, letti.IMPORTO);
    scrivi("FLAG_PRESENTATO", v.FLAG_PRESENTATO != campo("FLAG_PRESENTATO").AsBoolean(),
           v.FLAG_PRESENTATO ? 1 : 0, v.FLAG_PRESENTATO, letti.FLAG_PRESENTATO);
    scrivi("COD_TIPOSCADENZA", v.COD_TIPOSCADENZA != campo("COD_TIPOSCADENZA").AsInteger(),
           v.COD_TIPOSCADENZA, v.COD_TIPOSCADENZA, letti.COD_TIPOSCADENZA);
    scrivi("NOTA", v.NOTA != campo("NOTA").AsString(), v.NOTA, v.NOTA, letti.NOTA);
    if (cambiata) {
        scritto.insert(QStringLiteral("STATO"), pagata);
        comeLetto.insert(QStringLiteral("STATO"), letta);
    }
    campo("STATO").SetValue(letta ? 1 : 0);
    const int rigaLetta = nuova ? CODICE_SCHEDA_SCADENZE : campo("COD_DOCUMENTO").OldValue().toInt();

    db::Database &d = archivio();
    EsitoPagamento esito;
    // Not re-run on a deadlock: the data set takes the row as posted, which a second run would not
    // write again.
    bool postata = false;
    bool interaRifiutata = false; // a due date of a card paid as a whole, changed on its own
    try {
        db::Transaction tr(d, db::TransactionMode::RowLocked);
        // The card first, then the row as stored: a tick changed against a state no longer stored
        // is refused before anything is written.
        const PagamentiScheda p = bloccaScheda(d, CODICE_SCHEDA_SCADENZE);
        if (m_documentoLetto >= 0)
            controllaScheda(p, m_documentoLetto);
        const bool propria =
            nuova ? TABELLA_SCADENZE != QLatin1String("TB_ANAGRAFICA") : p.scadenza(ordine) != nullptr;
        if (const int intera = p.voceIntera(); intera > 0 && propria && (daSola || (cambiata && !p.unica))) {
            // Nothing written; what was typed stays, the tick shows the stored state.
            if (const ScadenzaPagamento *s = p.scadenza(ordine))
                campo("STATO").SetValue(s->STATO ? 1 : 0);
            interaRifiutata = true;
            throw db::DbError::conflict(QStringLiteral("TB_SCADENZIARIO"), QStringLiteral("pagamenti"),
                                        MSG_SCHEDA_PAGATA_PER_INTERO.arg(intera));
        }
        // The amount of a paid due date changes only after it is unticked.
        if (letta && pagata && importoCambiato) {
            if (!nuova)
                ANNULLA();
            throw db::DbError(MSG_IMPORTO_SCADENZA_PAGATA);
        }
        if (cambiata && !nuova) {
            const QVariant ora = bound::scalar(
                d,
                QStringLiteral("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = ?") +
                    bound::forUpdate(d),
                {rigaLetta, ordine});
            if (!ora.isNull() && (ora.toInt() != 0) != letta)
                throw db::DbError::conflict(QStringLiteral("TB_SCADENZIARIO"), QStringLiteral("pagamenti"),
                                            MSG_STATO_PAGAMENTO_CAMBIATO);
        }
        Q_SCADENZE.Post();
        postata = true;
        if (cambiata)
            esito = PAGA_SCADENZA(d, CODICE_SCHEDA_SCADENZE, ordine, pagata, m_documentoLetto);
        tr.commit();
    } catch (const db::DbError &e) {
        if (e.isCommitInDoubt() && !nuova) {
            // The server may have stored it: the window keeps what was typed and says so; the next
            // save settles the outcome before it writes.
            m_inDubbio =
                SalvataggioInDubbio{rigaLetta, ordine, letti, scritto, comeLetto, cambiata, pagata, v};
            throw e.withMessage(documenti::messaggioInDubbio(QStringLiteral("della scadenza")));
        }
        if (postata) {
            // Rolled back after the data set took the row: it shows the row as stored again (a
            // server that does not answer keeps the error that says what became of the save).
            try {
                rileggi(ordine);
            } catch (const db::DbError &) {
            }
        } else if (statoPagamentoCambiato(e)) {
            // Read again: the other fields typed here come back, the tick shows the stored state.
            Q_SCADENZE.Cancel();
            rileggi(ordine);
            if (!Q_SCADENZE.IsEmpty()) {
                const ValoriScadenza ora = valori();
                Q_SCADENZE.Edit();
                ValoriScadenza mie = v;
                mie.STATO = ora.STATO;
                riapplica(letti, mie);
            }
        } else if (e.isConflict() && IN_MODIFICA() && cambiata && !interaRifiutata &&
                   (campo("STATO").OldValue().toInt() != 0) == letta) {
            // Another field changed elsewhere: the tick typed here is still to be saved.
            campo("STATO").SetValue(pagata ? 1 : 0);
        }
        throw;
    }
    // The entry is read again with the row (its pointer), on the same due date.
    rileggi(ordine);
    // A tick waiting for its payment (found stored, then taken off): stored unpaid, nothing waits.
    if (m_sospeso && m_sospeso->ordine == ordine && !pagata)
        m_sospeso.reset();
    const int registrazione = registraPagamento(esito, v.DM_SCADENZA, ordine);
    return registrazione ? registrazione : REGISTRA_PAGAMENTO_SOSPESO();
}

void ScadenzeScheda::riapplica(const ValoriScadenza &letti, const ValoriScadenza &mie)
{
    // The fields this window's user changed (as read -> as typed), over the row as stored now.
    const ValoriScadenza ora = valori();
    QStringList contesi;
    const auto conteso = [&](bool mio, bool loro, const QString &etichetta) {
        if (mio && loro)
            contesi << etichetta;
    };
    conteso(mie.DM_SCADENZA != letti.DM_SCADENZA,
            ora.DM_SCADENZA != letti.DM_SCADENZA && ora.DM_SCADENZA != mie.DM_SCADENZA,
            QStringLiteral("Scadenza"));
    conteso(mie.IMPORTO != letti.IMPORTO, ora.IMPORTO != letti.IMPORTO && ora.IMPORTO != mie.IMPORTO,
            QStringLiteral("Importo"));
    conteso(mie.NOTA != letti.NOTA, ora.NOTA != letti.NOTA && ora.NOTA != mie.NOTA, QStringLiteral("Nota"));
    const bool propria = contesi.isEmpty() || fusione::chiediVersione(contesi) == fusione::Versione::Propria;
    const auto metti = [&](const char *nome, bool mio, bool loro, const QVariant &valore) {
        if (mio && (propria || !loro))
            Q_SCADENZE.FieldByName(QLatin1String(nome)).SetValue(valore);
    };
    metti("DM_SCADENZA", mie.DM_SCADENZA != letti.DM_SCADENZA, ora.DM_SCADENZA != letti.DM_SCADENZA,
          mie.DM_SCADENZA.isValid() ? bound::day(mie.DM_SCADENZA) : QVariant());
    metti("IMPORTO", mie.IMPORTO != letti.IMPORTO, ora.IMPORTO != letti.IMPORTO, mie.IMPORTO);
    metti("FLAG_PRESENTATO", mie.FLAG_PRESENTATO != letti.FLAG_PRESENTATO,
          ora.FLAG_PRESENTATO != letti.FLAG_PRESENTATO, mie.FLAG_PRESENTATO ? 1 : 0);
    metti("COD_TIPOSCADENZA", mie.COD_TIPOSCADENZA != letti.COD_TIPOSCADENZA,
          ora.COD_TIPOSCADENZA != letti.COD_TIPOSCADENZA, mie.COD_TIPOSCADENZA);
    metti("NOTA", mie.NOTA != letti.NOTA, ora.NOTA != letti.NOTA, mie.NOTA);
}

void ScadenzeScheda::ELIMINA()
{
    if (Q_SCADENZE.State() == db::DataSetState::Insert) {
        Q_SCADENZE.Cancel();
        return;
    }
    ANNULLA();
    if (Q_SCADENZE.IsEmpty())
        return;
    const bool pagataMostrata = Q_SCADENZE.FieldByName(QStringLiteral("STATO")).AsBoolean();
    const int ordine = Q_SCADENZE.FieldByName(QStringLiteral("ORDINE")).AsInteger();
    const int riga = Q_SCADENZE.FieldByName(QStringLiteral("COD_DOCUMENTO")).AsInteger();
    // Under the card's lock, as every writer of its due dates, judged on the row as stored.
    db::Database &d = archivio();
    bool pagataAltrove = false;
    {
        db::Transaction tr(d, db::TransactionMode::RowLocked);
        const PagamentiScheda p = bloccaScheda(d, riga > 0 ? riga : CODICE_SCHEDA_SCADENZE);
        const ScadenzaPagamento *salvata = p.scadenza(ordine);
        if (const int intera = p.voceIntera(); intera > 0 && salvata)
            throw db::DbError(MSG_SCHEDA_PAGATA_PER_INTERO.arg(intera));
        // A paid due date goes only after it is unticked: its entry would be left named by nothing.
        if (pagataMostrata)
            throw db::DbError(MSG_ELIMINA_SCADENZA_PAGATA);
        pagataAltrove = salvata && salvata->STATO;
        if (!pagataAltrove) {
            Q_SCADENZE.Delete();
            tr.commit();
        }
    }
    if (pagataAltrove) {
        rileggi(ordine);
        throw db::DbError(MSG_ELIMINA_SCADENZA_PAGATA);
    }
}

void ScadenzeScheda::ANNULLA()
{
    if (IN_MODIFICA())
        Q_SCADENZE.Cancel();
}

int ScadenzeScheda::REGISTRA_PAGAMENTO_SOSPESO()
{
    if (!m_sospeso)
        return 0;
    const PagamentoSospeso p = *m_sospeso;
    m_sospeso.reset();
    return registraPagamento(REGISTRAZIONE_SCADENZA_PAGATA(archivio(), p.scheda, p.ordine), p.giorno,
                             p.ordine);
}

} // namespace contabilita
