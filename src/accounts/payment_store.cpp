#include "accounts/payment_store.h"

#include "accounts/accounting_card.h"
#include "accounts/cash_book_store.h"
#include "core/base/installation.h"
#include "core/base/numbers.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/records_documents.h"
#include "documents/computations.h"

namespace contabilita
{

namespace
{

enum class VariantePagamenti {
    SchedaSenzaPrimaNota,   // the card's tick registers no entry
    SchedaSenzaPrimaNota31, // ... nor a type 31 card's
    ScadenzeSenzaPrimaNota, // the due-date editor registers none
};

const installazione::Varianti<VariantePagamenti> &variantiPagamenti()
{
    using V = VariantePagamenti;
    static const installazione::Varianti<V> tabella{
        {V::SchedaSenzaPrimaNota, {1016, 1068}},
        {V::SchedaSenzaPrimaNota31, {1006, 1116, 1119}},
        {V::ScadenzeSenzaPrimaNota, {1016, 1110}},
    };
    return tabella;
}

// The card's own due dates: the due-date editor of installation 1110 keeps a party's rows under
// the same code.
const QString kDiScheda =
    QStringLiteral("COD_DOCUMENTO = ? AND (TB_COLLEGATO = 'TB_SCHEDARIO' OR TB_COLLEGATO IS NULL)");

db::DbError rifiuto(const QString &messaggio)
{
    return db::DbError::conflict(QStringLiteral("TB_SCHEDARIO"), QStringLiteral("pagamenti"), messaggio);
}

void scriviPagato(db::Database &db, int scheda, bool pagato)
{
    bound::exec(db, QStringLiteral("UPDATE TB_SCHEDARIO SET PAGATO = ? WHERE CODICE = ?"),
                {pagato ? 1 : 0, scheda});
}

void scriviStato(db::Database &db, int scheda, int ordine, bool pagata)
{
    bound::exec(db,
                QStringLiteral("UPDATE TB_SCADENZIARIO SET STATO = ? WHERE ") + kDiScheda +
                    QStringLiteral(" AND ORDINE = ?"),
                {pagata ? 1 : 0, scheda, ordine});
}

// A pointer of this object to something that is not a live entry of the card is only cleared.
void pulisciPuntatori(db::Database &db, const PagamentiScheda &p, bool scheda, int ordine)
{
    if (scheda && p.COD_PRIMANOTA > 0 && !p.voce(p.COD_PRIMANOTA))
        collegaScheda(db, p.scheda, 0);
    if (const ScadenzaPagamento *s = p.scadenza(ordine);
        s && s->COD_PRIMANOTA > 0 && !p.voce(s->COD_PRIMANOTA))
        collegaScadenza(db, p.scheda, ordine, 0);
}

QString riga(const VoceScheda &v)
{
    return MSG_GIA_IN_PRIMA_NOTA.arg(v.CODICE)
        .arg(v.MOV_DATA.toString(QStringLiteral("dd/MM/yyyy")))
        .arg(mostraDecimale(v.importo, 2, true));
}

// An unpay that deleted nothing: the entries no pointer names, when there are some.
void avvisaNonCollegate(const PagamentiScheda &p, EsitoPagamento &e)
{
    const QList<VoceScheda> libere = p.nonCollegate();
    if (libere.isEmpty())
        return;
    QStringList testo{MSG_VOCI_NON_COLLEGATE};
    for (const VoceScheda &v : libere)
        testo << riga(v);
    e.avvisi << testo.join(QLatin1Char('\n'));
}

RichiestaPrimaNota richiestaIntera(db::Database &db, int scheda, int ordine)
{
    RichiestaPrimaNota r;
    r.CODICE_SCHEDA_CONTABILE = scheda;
    r.TABELLA_PROVENIENZA = TABELLA_SCHEDARIO;
    r.ORDINE_SCADENZA = ordine;
    r.REGISTRAZIONE_PAGATA = true;
    r.IMPORTO_REGISTRAZIONE = dovutoScheda(db, scheda).dovuto;
    return r;
}

} // namespace

RichiestaPrimaNota RICHIESTA_PAGAMENTO_INTERO(db::Database &db, int scheda)
{
    const PagamentiScheda p = bloccaScheda(db, scheda);
    return richiestaIntera(db, scheda, p.unica && !p.scadenze.isEmpty() ? p.scadenze.first().ORDINE : 0);
}

bool statoPagamentoCambiato(const db::DbError &e)
{
    return e.isConflict() && e.where() == QLatin1String("pagamenti") &&
           e.message() == MSG_STATO_PAGAMENTO_CAMBIATO;
}

bool schedaRegistraPrimaNota(int codTipo)
{
    return !variantiPagamenti().attiva(VariantePagamenti::SchedaSenzaPrimaNota) &&
           !(variantiPagamenti().attiva(VariantePagamenti::SchedaSenzaPrimaNota31) && codTipo == 31);
}

bool scadenziarioRegistraPrimaNota()
{
    return !variantiPagamenti().attiva(VariantePagamenti::ScadenzeSenzaPrimaNota);
}

const ScadenzaPagamento *PagamentiScheda::scadenza(int ordine) const
{
    for (const ScadenzaPagamento &s : scadenze)
        if (s.ORDINE == ordine)
            return &s;
    return nullptr;
}

const VoceScheda *PagamentiScheda::voce(int codice) const
{
    if (codice <= 0)
        return nullptr;
    for (const VoceScheda &v : voci)
        if (v.CODICE == codice)
            return &v;
    return nullptr;
}

int PagamentiScheda::voceIntera() const
{
    if (unica) {
        if (voce(COD_PRIMANOTA))
            return COD_PRIMANOTA;
        return scadenze.isEmpty() ? 0 : voceScadenza(scadenze.first().ORDINE);
    }
    const VoceScheda *v = voce(COD_PRIMANOTA);
    return v && v->TB_PROVENIENZA == TABELLA_SCHEDARIO ? v->CODICE : 0;
}

int PagamentiScheda::voceScadenza(int ordine) const
{
    const ScadenzaPagamento *s = scadenza(ordine);
    return s && voce(s->COD_PRIMANOTA) ? s->COD_PRIMANOTA : 0;
}

int PagamentiScheda::voceDiUnaScadenza() const
{
    for (const ScadenzaPagamento &s : scadenze)
        if (voce(s.COD_PRIMANOTA))
            return s.COD_PRIMANOTA;
    return 0;
}

QList<VoceScheda> PagamentiScheda::nonCollegate() const
{
    QList<VoceScheda> libere;
    const int intera = voceIntera();
    for (const VoceScheda &v : voci) {
        bool nominata = v.CODICE == intera;
        for (const ScadenzaPagamento &s : scadenze)
            nominata = nominata || s.COD_PRIMANOTA == v.CODICE;
        if (!nominata)
            libere << v;
    }
    return libere;
}

PagamentiScheda bloccaScheda(db::Database &db, int scheda)
{
    PagamentiScheda p;
    p.scheda = scheda;
    if (scheda <= 0)
        return p;
    const QString blocca = bound::forUpdate(db);
    {
        bound::Rows r(
            db, QStringLiteral("SELECT PAGATO, COD_PRIMANOTA FROM TB_SCHEDARIO WHERE CODICE = ?") + blocca,
            {scheda});
        if (r.next()) {
            p.esiste = true;
            p.PAGATO = r.integer(0) != 0;
            p.COD_PRIMANOTA = r.integer(1);
        }
    }
    {
        bound::Rows r(db,
                      QStringLiteral("SELECT ORDINE, STATO, FLAG_PRESENTATO, COD_PRIMANOTA, IMPORTO FROM "
                                     "TB_SCADENZIARIO WHERE ") +
                          kDiScheda + QStringLiteral(" ORDER BY ORDINE") + blocca,
                      {scheda});
        while (r.next())
            p.scadenze << ScadenzaPagamento{r.integer(0), r.integer(1) != 0, r.integer(2) != 0, r.integer(3),
                                            r.number(4)};
    }
    {
        bound::Rows r(
            db,
            QStringLiteral("SELECT CODICE, MOV_DATA, IMPORTO_IMPONIBILE, IMPORTO_IVA, TB_PROVENIENZA "
                           "FROM TB_MOVIMENTI WHERE COD_SCHEDARIO = ? ORDER BY CODICE") +
                blocca,
            {scheda});
        while (r.next())
            p.voci << VoceScheda{r.integer(0), r.date(1), r.number(2) + r.number(3), r.text(4).trimmed()};
    }
    p.unica = p.esiste && SCADENZA_UNICA_CON_PRIMANOTA(installazione::codice()) &&
              (p.scadenze.isEmpty() || (p.scadenze.size() == 1 && !p.scadenze.first().FLAG_PRESENTATO));
    return p;
}

EsitoPagamento PAGA_SCHEDA(db::Database &db, int scheda, bool pagato)
{
    EsitoPagamento e;
    db::Transaction tr(db);
    const PagamentiScheda p = bloccaScheda(db, scheda);
    if (!p.esiste)
        throw db::DbError::conflict(QStringLiteral("TB_SCHEDARIO %1").arg(scheda),
                                    QStringLiteral("schede contabili"));
    if (p.PAGATO == pagato)
        throw rifiuto(MSG_STATO_PAGAMENTO_CAMBIATO);
    scriviPagato(db, scheda, pagato);
    const int ordine = p.unica && !p.scadenze.isEmpty() ? p.scadenze.first().ORDINE : 0;
    if (ordine > 0 && p.scadenze.first().STATO != pagato)
        scriviStato(db, scheda, ordine, pagato);
    const int intera = p.voceIntera();
    if (pagato) {
        int tipo = 0;
        if (p.unica)
            tipo = bound::scalar(db, QStringLiteral("SELECT COD_TIPO FROM TB_SCHEDARIO WHERE CODICE = ?"),
                                 {scheda})
                       .toInt();
        if (p.unica && intera > 0)
            e.avvisi << MSG_PAGAMENTO_GIA_REGISTRATO.arg(intera);
        else if (p.unica && schedaRegistraPrimaNota(tipo))
            e.registrazione = richiestaIntera(db, scheda, ordine);
    } else if (intera > 0) {
        eliminaVoce(db, intera, scheda);
        e.voceEliminata = intera;
    } else {
        pulisciPuntatori(db, p, true, ordine);
        avvisaNonCollegate(p, e);
    }
    tr.commit();
    return e;
}

namespace
{

// The entry a due date just paid asks for (none when an entry already pays it).
void registrazioneScadenza(db::Database &db, const PagamentiScheda &p, int scheda, const ScadenzaPagamento &s,
                           EsitoPagamento &e)
{
    const int ordine = s.ORDINE;
    const int propria = p.unica ? p.voceIntera() : p.voceScadenza(ordine);
    const int intera = p.voceIntera();
    if (propria > 0)
        e.avvisi << MSG_PAGAMENTO_GIA_REGISTRATO.arg(propria);
    else if (!p.unica && intera > 0)
        e.avvisi << MSG_PAGAMENTO_GIA_REGISTRATO.arg(intera);
    else if (scadenziarioRegistraPrimaNota()) {
        if (p.unica) {
            e.registrazione = richiestaIntera(db, scheda, ordine);
        } else {
            RichiestaPrimaNota r;
            r.CODICE_SCHEDA_CONTABILE = scheda;
            r.ORDINE_SCADENZA = ordine;
            r.REGISTRAZIONE_PAGATA = true;
            r.IMPORTO_REGISTRAZIONE = s.IMPORTO;
            e.registrazione = r;
        }
    }
}

} // namespace

EsitoPagamento REGISTRAZIONE_SCHEDA_PAGATA(db::Database &db, int scheda)
{
    EsitoPagamento e;
    db::Transaction tr(db);
    const PagamentiScheda p = bloccaScheda(db, scheda);
    if (p.esiste && p.PAGATO && p.unica) {
        const int ordine = !p.scadenze.isEmpty() ? p.scadenze.first().ORDINE : 0;
        const int intera = p.voceIntera();
        const int tipo =
            bound::scalar(db, QStringLiteral("SELECT COD_TIPO FROM TB_SCHEDARIO WHERE CODICE = ?"), {scheda})
                .toInt();
        if (intera > 0)
            e.avvisi << MSG_PAGAMENTO_GIA_REGISTRATO.arg(intera);
        else if (schedaRegistraPrimaNota(tipo))
            e.registrazione = richiestaIntera(db, scheda, ordine);
    }
    tr.commit();
    return e;
}

EsitoPagamento REGISTRAZIONE_SCADENZA_PAGATA(db::Database &db, int scheda, int ordine)
{
    EsitoPagamento e;
    db::Transaction tr(db);
    const PagamentiScheda p = bloccaScheda(db, scheda);
    if (const ScadenzaPagamento *s = p.scadenza(ordine); s && s->STATO)
        registrazioneScadenza(db, p, scheda, *s, e);
    tr.commit();
    return e;
}

EsitoPagamento PAGA_SCADENZA(db::Database &db, int scheda, int ordine, bool pagata)
{
    EsitoPagamento e;
    db::Transaction tr(db);
    const PagamentiScheda p = bloccaScheda(db, scheda);
    const ScadenzaPagamento *s = p.scadenza(ordine);
    if (!s) {
        // A row the card's list does not hold (installation 1110's rows of a party): its tick only.
        const QVariant stato = bound::scalar(
            db,
            QStringLiteral("SELECT STATO FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = ? AND ORDINE = ?") +
                bound::forUpdate(db),
            {scheda, ordine});
        if (stato.isNull())
            throw db::DbError::conflict(QStringLiteral("TB_SCADENZIARIO %1").arg(ordine),
                                        QStringLiteral("scadenze"));
        if ((stato.toInt() != 0) == pagata)
            throw rifiuto(MSG_STATO_PAGAMENTO_CAMBIATO);
        bound::exec(
            db, QStringLiteral("UPDATE TB_SCADENZIARIO SET STATO = ? WHERE COD_DOCUMENTO = ? AND ORDINE = ?"),
            {pagata ? 1 : 0, scheda, ordine});
        tr.commit();
        return e;
    }
    if (s->STATO == pagata)
        throw rifiuto(MSG_STATO_PAGAMENTO_CAMBIATO);
    scriviStato(db, scheda, ordine, pagata);
    if (p.unica && p.PAGATO != pagata)
        scriviPagato(db, scheda, pagata);
    const int propria = p.unica ? p.voceIntera() : p.voceScadenza(ordine);
    if (pagata) {
        registrazioneScadenza(db, p, scheda, *s, e);
    } else if (propria > 0) {
        eliminaVoce(db, propria, scheda);
        e.voceEliminata = propria;
    } else {
        pulisciPuntatori(db, p, p.unica, ordine);
        avvisaNonCollegate(p, e);
    }
    tr.commit();
    return e;
}

void PAGAMENTO_SCHEDA_CREATA(db::Database &db, int scheda, bool pagato)
{
    const PagamentiScheda p = bloccaScheda(db, scheda);
    if (!p.esiste)
        return;
    bool stato = pagato || p.PAGATO;
    if (p.unica && !p.scadenze.isEmpty())
        stato = stato || p.scadenze.first().STATO;
    if (stato != p.PAGATO)
        scriviPagato(db, scheda, stato);
    if (p.unica && !p.scadenze.isEmpty() && p.scadenze.first().STATO != stato)
        scriviStato(db, scheda, p.scadenze.first().ORDINE, stato);
}

int REGISTRA_PAGAMENTO(db::Database &db, const VocePrimaNota &v, int scheda, int ordine)
{
    db::Transaction tr(db);
    const PagamentiScheda p = bloccaScheda(db, scheda);
    if (!p.esiste)
        throw rifiuto(MSG_SCHEDA_NON_ESISTE);
    const ScadenzaPagamento *s = ordine > 0 ? p.scadenza(ordine) : nullptr;
    if (ordine > 0 && !s)
        throw rifiuto(MSG_SCADENZA_NON_ESISTE);
    const bool intera = p.unica || ordine == 0;
    if (intera) {
        const bool pagata = s ? s->STATO : p.PAGATO;
        if (!pagata)
            throw rifiuto(s ? MSG_SCADENZA_NON_PAGATA : MSG_SCHEDA_NON_PAGATA);
        int gia = p.voceIntera();
        if (gia == 0 && !p.unica)
            gia = p.voceDiUnaScadenza();
        if (gia > 0)
            throw rifiuto(MSG_PAGAMENTO_GIA_REGISTRATO.arg(gia));
    } else {
        if (!s->STATO)
            throw rifiuto(MSG_SCADENZA_NON_PAGATA);
        int gia = p.voceScadenza(ordine);
        if (gia == 0)
            gia = p.voceIntera();
        if (gia > 0)
            throw rifiuto(MSG_PAGAMENTO_GIA_REGISTRATO.arg(gia));
    }
    const int codice = inserisciVoce(db, v, scheda);
    if (s)
        collegaScadenza(db, scheda, ordine, codice);
    else if (p.unica && !p.scadenze.isEmpty())
        collegaScadenza(db, scheda, p.scadenze.first().ORDINE, codice);
    tr.commit();
    return codice;
}

int REGISTRA_VOCE_LIBERA(db::Database &db, const VocePrimaNota &v, int scheda)
{
    db::Transaction tr(db);
    bloccaScheda(db, scheda);
    const int codice = inserisciVoce(db, v);
    tr.commit();
    return codice;
}

bool ELIMINA_PAGAMENTO(db::Database &db, int voce)
{
    if (voce <= 0)
        return false;
    db::Transaction tr(db);
    const int scheda =
        bound::scalar(db, QStringLiteral("SELECT COD_SCHEDARIO FROM TB_MOVIMENTI WHERE CODICE = ?"), {voce})
            .toInt();
    if (scheda > 0)
        bloccaScheda(db, scheda);
    const bool eliminata = eliminaVoce(db, voce, 0);
    tr.commit();
    return eliminata;
}

QString MESSAGGIO_NON_REGISTRATO(const RichiestaPrimaNota &r)
{
    const bool intera = r.TABELLA_PROVENIENZA == TABELLA_SCHEDARIO;
    if (intera && SCADENZA_UNICA_CON_PRIMANOTA(installazione::codice())) {
        const int tipo =
            bound::scalar(archivio(), QStringLiteral("SELECT COD_TIPO FROM TB_SCHEDARIO WHERE CODICE = ?"),
                          {r.CODICE_SCHEDA_CONTABILE})
                .toInt();
        if (schedaRegistraPrimaNota(tipo))
            return MSG_NON_REGISTRATO_SCHEDA;
    }
    return scadenziarioRegistraPrimaNota() ? MSG_NON_REGISTRATO_SCADENZA : MSG_NON_REGISTRATO_FUORI;
}

bool PAGAMENTO_SENZA_VOCE(db::Database &db, const RichiestaPrimaNota &r)
{
    const PagamentiScheda p = bloccaScheda(db, r.CODICE_SCHEDA_CONTABILE);
    const ScadenzaPagamento *s = r.ORDINE_SCADENZA > 0 ? p.scadenza(r.ORDINE_SCADENZA) : nullptr;
    bool senza = false;
    if (p.esiste && (r.ORDINE_SCADENZA == 0 || s)) {
        const bool intera = p.unica || r.TABELLA_PROVENIENZA == TABELLA_SCHEDARIO || !s;
        if (intera)
            senza = (s ? s->STATO : p.PAGATO) && p.voceIntera() == 0;
        else
            senza = s->STATO && p.voceScadenza(s->ORDINE) == 0 && p.voceIntera() == 0;
    }
    return senza;
}

QStringList VOCI_NON_COLLEGATE(db::Database &db, int scheda)
{
    const PagamentiScheda p = bloccaScheda(db, scheda);
    QStringList righe;
    for (const VoceScheda &v : p.nonCollegate())
        righe << riga(v);
    return righe;
}

QHash<int, DovutoScheda> dovutiSchede(db::Database &db, const QString &condizione, const QVariantList &valori)
{
    QHash<int, DovutoScheda> dovuti;
    bound::Rows r(
        db,
        QStringLiteral("SELECT S.CODICE, S.COD_DOCUMENTO, S.ANAGRAFICA, S.TOTALE_IMPONIBILE, S.TOTALE_IVA, "
                       "S.IMPORTO_ARROTONDAMENTO, S.RA_IMPORTO, S.V_CAUZIONE, S.V_RESO, (SELECT "
                       "MAX(O.ESIGIBILITAIVA) FROM TB_DOCUMENTI_ORDINI O WHERE O.COD_DOCUMENTO = "
                       "S.COD_DOCUMENTO AND O.COD_ANAGRAFICA = S.ANAGRAFICA), (SELECT "
                       "A.FLAG_ARROTONDAMENTO FROM TB_ANAGRAFICA A WHERE A.CODICE = S.ANAGRAFICA) "
                       "FROM TB_SCHEDARIO S WHERE ") +
            condizione,
        valori);
    while (r.next()) {
        SCH_SCHEDARIO s;
        s.COD_DOCUMENTO = r.integer(1);
        s.ANAGRAFICA = r.integer(2);
        s.TOTALE_IMPONIBILE = r.number(3);
        s.TOTALE_IVA = r.number(4);
        s.IMPORTO_ARROTONDAMENTO = r.number(5);
        s.RA_IMPORTO = r.number(6);
        s.V_CAUZIONE = r.number(7);
        s.V_RESO = r.number(8);
        s.ESIGIBILITAIVA = r.text(9).trimmed().left(1);
        DovutoScheda &d = dovuti[r.integer(0)];
        d.dovuto = documenti::CALCOLA_TOTALE_SCHEDARIO(s, r.integer(10));
        d.iva = s.ESIGIBILITAIVA == QLatin1String("S") ? 0 : s.TOTALE_IVA;
    }
    return dovuti;
}

DovutoScheda dovutoScheda(db::Database &db, int scheda)
{
    return dovutiSchede(db, QStringLiteral("S.CODICE = ?"), {scheda}).value(scheda);
}

ScadenzeBloccate scadenzeBloccate(const PagamentiScheda &p, bool rigenerataPagata)
{
    bool pagate = false, presentate = false;
    for (const ScadenzaPagamento &s : p.scadenze) {
        presentate = presentate || s.FLAG_PRESENTATO;
        pagate = pagate || (s.STATO && !(rigenerataPagata && !p.voce(s.COD_PRIMANOTA)));
    }
    return pagate       ? ScadenzeBloccate::Pagate
           : presentate ? ScadenzeBloccate::Presentate
                        : ScadenzeBloccate::Libere;
}

} // namespace contabilita
