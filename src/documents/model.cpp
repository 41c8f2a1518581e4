#include "documents/model.h"

#include "core/data/bound_sql.h"
#include "core/records/codes.h"

namespace documenti
{

QString TIPO_RIGA(const QString &tipoAnagrafica, int t, bool resa)
{
    const QString kind = tipoAnagrafica.trimmed().toUpper();
    auto among = [t](std::initializer_list<int> tipi) {
        return std::find(tipi.begin(), tipi.end(), t) != tipi.end();
    };
    if (kind == anagrafica::CLIENTE) {
        if (among({1, 7, 21, 31}))
            return riga::SCARICO;
        if (among({2, 3, 22, 26}))
            return resa ? riga::CARICO : riga::SCARICO;
        if (among({4, 33, 41}))
            return riga::CARICO;
        if (t == 6)
            return riga::V;
        if (t == 10)
            return riga::ORDINE;
        if (t == 30)
            return riga::P;
    } else if (kind == anagrafica::FORNITORE) {
        if (among({1, 6}))
            return riga::CARICO;
        if (among({2, 3, 22, 26}))
            return resa ? riga::SCARICO : riga::CARICO;
        if (among({4, 41}))
            return riga::SCARICO;
        if (t == 10)
            return riga::ORDINE;
    }
    return QString();
}

QString DESCRIZIONE_FLAG_STATO(int flagStato)
{
    switch (flagStato) {
    case 0:
        return QStringLiteral("NUOVO");
    case 1:
        return QStringLiteral("DA LAVORARE");
    case 2:
        return QStringLiteral("IN LAVORAZIONE");
    case 3:
        return QStringLiteral("EVASO");
    default:
        return QString();
    }
}

QString DESCRIZIONE_STATO_STAMPA(int statoStampa)
{
    return statoStampa == statoStampa::STAMPATA ? QStringLiteral("STAMPATA") : QString();
}

namespace
{

// A code from the generator. Its counter runs in a transaction of its own, which joins ours:
// should it roll back, ours is gone too, and the write must stop rather than go on outside it.
int nuovoCodice(db::Database &db)
{
    const bool inTransazione = db.inTransaction();
    const int codice = GENERA_CODICE(QStringLiteral("TB_DOCUMENTI"));
    if (inTransazione && !db.inTransaction())
        throw db::DbError(
            QStringLiteral("Transazione annullata durante la generazione del codice del documento"),
            QStringLiteral("GENERA_CODICE(TB_DOCUMENTI)"), QStringLiteral("inserisciTestata"));
    return codice;
}

} // namespace

int inserisciTestata(db::Database &db, const TestataNuova &t, const std::function<QString(int)> &numero)
{
    int codice = nuovoCodice(db);
    for (int tentativo = 0;; ++tentativo) {
        const QString num = t.MOVIM_NUM.isEmpty() && numero ? numero(codice) : t.MOVIM_NUM;
        try {
            bound::exec(db,
                        QStringLiteral(
                            "INSERT INTO TB_DOCUMENTI (CODICE, COD_TIPO, COD_ANAG, COD_DITTA, MOVIM_NUM, "
                            "MOVIM_DATA, RESA, COD_PAGAMENTO, STATO_STAMPA, QUADRATURA, COD_DOCUMENTO_PROV) "
                            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
                        {codice, t.COD_TIPO, t.COD_ANAG, t.COD_DITTA, num, bound::day(t.MOVIM_DATA),
                         t.RESA ? 1 : 0, t.COD_PAGAMENTO, t.STATO_STAMPA, t.QUADRATURA,
                         t.COD_DOCUMENTO_PROV});
            return codice;
        } catch (const db::DbError &e) {
            // Another workstation wrote this code since it was read: take the next one.
            if (!e.isDuplicateKey() || tentativo >= 20)
                throw;
            codice = std::max(codice + 1, nuovoCodice(db));
            if (codice == ARTICOLO_LIBERO)
                ++codice;
        }
    }
}

int prossimaPosizione(db::Database &db, int documento)
{
    // A locking read on the server: the lines another workstation added since this transaction
    // began count.
    return bound::scalar(db,
                         QStringLiteral("SELECT MAX(ORDINE_2) FROM TB_MOVIMENTO WHERE COD_DOCUMENTO = ?") +
                             bound::forUpdate(db),
                         {documento})
               .toInt() +
           1;
}

int inserisciRiga(db::Database &db, RigaNuova r)
{
    if (r.ORDINE_2 <= 0)
        r.ORDINE_2 = prossimaPosizione(db, r.COD_DOCUMENTO);
    bound::exec(
        db,
        QStringLiteral(
            "INSERT INTO TB_MOVIMENTO (COD_ARTICOLO, DESCRIZIONE, PREZZO, COD_MONETA, IVA, QTA, TIPO, "
            "COD_DOCUMENTO, SC1, SC2, SC3, PEZZO, CODICE_IVA, IVAINCLUSA, IVAINCLUSAA, STATO, ORDINE_1, "
            "ORDINE_2, FLAG_01, COD_DOCUMENTO_PROV) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)"),
        {r.COD_ARTICOLO,
         r.DESCRIZIONE,
         r.PREZZO,
         r.COD_MONETA,
         r.IVA,
         r.QTA,
         r.TIPO,
         r.COD_DOCUMENTO,
         r.SC1,
         r.SC2,
         r.SC3,
         r.PEZZO,
         r.CODICE_IVA,
         r.IVAINCLUSA ? 1 : 0,
         r.IVAINCLUSAA ? 1 : 0,
         r.STATO,
         r.ORDINE_1,
         r.ORDINE_2,
         r.FLAG_01,
         r.COD_DOCUMENTO_PROV});
    return r.ORDINE_2;
}

} // namespace documenti
