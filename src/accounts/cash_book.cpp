#include "accounts/cash_book.h"

#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/services/amounts.h"

#include <QDate>
#include <cmath>

namespace contabilita
{

namespace
{

QString colonna(const char *nome)
{
    return QString::fromLatin1(nome);
}

} // namespace

int versoDaDareAvere(int dareAvere)
{
    if (dareAvere == 1)
        return 2;
    if (dareAvere == 3)
        return 1;
    return 0;
}

bool ELIMINA_REGISTRAZIONE_PRIMANOTA(int registrazione, int scheda)
{
    if (registrazione <= 0)
        return false;
    db::Database &d = archivio();
    db::Transaction tr(d);
    int n = 0;
    if (scheda > 0)
        n = bound::exec(d, QStringLiteral("DELETE FROM TB_MOVIMENTI WHERE CODICE = ? AND COD_SCHEDARIO = ?"),
                        {registrazione, scheda});
    else
        n = bound::exec(d, QStringLiteral("DELETE FROM TB_MOVIMENTI WHERE CODICE = ?"), {registrazione});
    if (n > 0) {
        bound::exec(d, QStringLiteral("UPDATE TB_SCHEDARIO SET COD_PRIMANOTA = 0 WHERE COD_PRIMANOTA = ?"),
                    {registrazione});
        bound::exec(d, QStringLiteral("UPDATE TB_SCADENZIARIO SET COD_PRIMANOTA = 0 WHERE COD_PRIMANOTA = ?"),
                    {registrazione});
    }
    tr.commit();
    return n > 0;
}

RegistrazionePrimaNota::RegistrazionePrimaNota(QObject *parent) : QObject(parent)
{
    Q_SCHEDARIO.SetName(QStringLiteral("Q_SCHEDARIO"));
    Q_MOVIMENTI.SetName(QStringLiteral("Q_MOVIMENTI"));
    Q_MOVIMENTI.RequestLive = true;
    Q_MOVIMENTI.OnPostError = nuovoCodiceSeDuplicato(QStringLiteral("TB_MOVIMENTI"));
    Q_MOVIMENTI.SetFieldLabel(QStringLiteral("DESCRIZIONE"), QStringLiteral("Descrizione"));
    Q_MOVIMENTI.SetFieldLabel(QStringLiteral("N_FATTURA"), QStringLiteral("N. fattura"));
    Q_MOVIMENTI.SetFieldLabel(QStringLiteral("N_ASSEGNO"), QStringLiteral("N. assegno"));
    Q_MOVIMENTI.SetFieldLabel(QStringLiteral("IMPORTO_IMPONIBILE"), QStringLiteral("Importo Imponibile"));
    Q_MOVIMENTI.SetFieldLabel(QStringLiteral("IMPORTO_IVA"), QStringLiteral("Importo Iva"));
}

void RegistrazionePrimaNota::caricaScheda()
{
    Q_SCHEDARIO.Close();
    Q_SCHEDARIO.SQL = {QStringLiteral("SELECT  * FROM TB_SCHEDARIO"), QStringLiteral("WHERE CODICE = :C")};
    Q_SCHEDARIO.SetParam(QStringLiteral("C"), richiesta.CODICE_SCHEDA_CONTABILE);
    Q_SCHEDARIO.Open();
}

void RegistrazionePrimaNota::importi(double &imponibile, double &iva)
{
    imponibile = Q_SCHEDARIO.FieldByName(colonna("TOTALE_IMPONIBILE")).AsFloat();
    iva = Q_SCHEDARIO.FieldByName(colonna("TOTALE_IVA")).AsFloat();
    const double totale = imponibile + iva;
    const double importo = richiesta.IMPORTO_REGISTRAZIONE;
    // An instalment: its amount, split as the card splits its total.
    if (importo != 0 && std::fabs(importo - totale) >= 0.005) {
        const double ivaRata =
            totale != 0 ? ARROTONDA_DECIMALI(IMPOSTAZIONI.CIFRE_DECIMALI, importo * iva / totale) : 0;
        iva = ivaRata;
        imponibile = importo - ivaRata;
    }
}

RegistrazionePrimaNota::Esito RegistrazionePrimaNota::APRI()
{
    caricaScheda();
    Q_MOVIMENTI.Close();
    Q_MOVIMENTI.SQL = {QStringLiteral("SELECT * FROM TB_MOVIMENTI"), QStringLiteral("WHERE CODICE = :C")};
    Q_MOVIMENTI.SetParam(QStringLiteral("C"), richiesta.CODICE_REGISTRAZIONE);
    Q_MOVIMENTI.Open();
    const int scheda = richiesta.CODICE_SCHEDA_CONTABILE;
    // An entry of another card (a stale pointer) is not this card's entry.
    const bool trovata =
        !Q_MOVIMENTI.IsEmpty() &&
        (scheda <= 0 || Q_MOVIMENTI.FieldByName(colonna("COD_SCHEDARIO")).AsInteger() == scheda);
    if (!trovata) {
        Q_MOVIMENTI.Close();
        Q_MOVIMENTI.SetParam(QStringLiteral("C"), 0);
        Q_MOVIMENTI.Open();
        NUOVA();
        return Esito::Nuova;
    }
    if (!richiesta.REGISTRAZIONE_PAGATA) {
        ELIMINA_REGISTRAZIONE_PRIMANOTA(richiesta.CODICE_REGISTRAZIONE, scheda);
        richiesta.CODICE_REGISTRAZIONE = 0;
        Q_MOVIMENTI.Refresh();
        return Esito::Cancellata;
    }
    if (IMPOSTAZIONI.TIPO_DATABASE < 2 && !Q_SCHEDARIO.IsEmpty()) {
        Q_MOVIMENTI.Edit();
        Q_MOVIMENTI.FieldByName(colonna("DESCRIZIONE"))
            .SetValue(Q_SCHEDARIO.FieldByName(colonna("DESCRIZIONE")).Value());
        Q_MOVIMENTI.FieldByName(colonna("COD_ANAGRAFICA"))
            .SetValue(Q_SCHEDARIO.FieldByName(colonna("ANAGRAFICA")).Value());
        double imponibile = 0, iva = 0;
        importi(imponibile, iva);
        Q_MOVIMENTI.FieldByName(colonna("IMPORTO_IMPONIBILE")).SetAsFloat(imponibile);
        Q_MOVIMENTI.FieldByName(colonna("IMPORTO_IVA")).SetAsFloat(iva);
        Q_MOVIMENTI.FieldByName(colonna("COD_DITTA"))
            .SetValue(Q_SCHEDARIO.FieldByName(colonna("COD_DITTA")).Value());
        Q_MOVIMENTI.FieldByName(colonna("COD_COSTO"))
            .SetValue(Q_SCHEDARIO.FieldByName(colonna("COD_CENTROCOSTO")).Value());
        Q_MOVIMENTI.FieldByName(colonna("COD_CAUSALE"))
            .SetAsString(QString::number(Q_SCHEDARIO.FieldByName(colonna("COD_PAGAMENTO")).AsInteger()));
        SALVA();
        return Esito::Aggiornata;
    }
    return Esito::Mostrata;
}

void RegistrazionePrimaNota::NUOVA(const QString &centroCosto, int conto)
{
    if (!Q_MOVIMENTI.Active())
        Q_MOVIMENTI.Open();
    if (IN_MODIFICA())
        Q_MOVIMENTI.Cancel();
    Q_MOVIMENTI.Insert();
    auto f = [this](const char *nome) { return Q_MOVIMENTI.FieldByName(colonna(nome)); };
    auto s = [this](const char *nome) { return Q_SCHEDARIO.FieldByName(colonna(nome)).Value(); };
    double imponibile = 0, iva = 0;
    importi(imponibile, iva);
    f("CODICE").SetAsInteger(GENERA_CODICE(QStringLiteral("TB_MOVIMENTI")));
    f("COD_ANAGRAFICA").SetValue(s("ANAGRAFICA"));
    f("COD_VALUTA").SetAsInteger(1);
    f("COD_MOVIMENTO").SetValue(s("COD_DOCUMENTO"));
    f("TIPO_CLIENTE").SetValue(s("CLI_FOR"));
    f("IMPORTO_IMPONIBILE").SetAsFloat(imponibile);
    f("IMPORTO_IVA").SetAsFloat(iva);
    f("DESCRIZIONE").SetValue(s("DESCRIZIONE"));
    f("ORDINE").SetAsInteger(richiesta.NUMERO_RATA);
    f("TRASFERITO").SetAsInteger(0);
    if (richiesta.VERSO != 0)
        f("FLAG_EU").SetAsInteger(richiesta.VERSO);
    f("REG_DATA").SetValue(bound::day(QDate::currentDate()));
    f("COD_DITTA").SetValue(s("COD_DITTA"));
    const QDate data = QDate::fromString(richiesta.DATA_REGISTRAZIONE, QStringLiteral("yyyyMMdd"));
    if (data.isValid())
        f("MOV_DATA").SetValue(bound::day(data));
    f("PAGATO").SetAsBoolean(true);
    if (!centroCosto.isEmpty())
        f("COD_COSTO").SetAsString(centroCosto);
    if (conto != 0)
        f("COD_CONTO").SetAsInteger(conto);
    f("N_FATTURA").SetValue(s("NUM_MOVIMENTO"));
    f("COD_SCHEDARIO").SetAsInteger(richiesta.CODICE_SCHEDA_CONTABILE);
    f("TB_PROVENIENZA").SetAsString(richiesta.TABELLA_PROVENIENZA);
    f("COD_CAUSALE")
        .SetAsString(QString::number(Q_SCHEDARIO.FieldByName(colonna("COD_PAGAMENTO")).AsInteger()));
}

bool RegistrazionePrimaNota::IN_MODIFICA() const
{
    return Q_MOVIMENTI.State() == db::DataSetState::Edit || Q_MOVIMENTI.State() == db::DataSetState::Insert;
}

void RegistrazionePrimaNota::SALVA(const QVariantMap &valori)
{
    if (Q_MOVIMENTI.IsEmpty() && !IN_MODIFICA())
        return;
    if (!IN_MODIFICA())
        Q_MOVIMENTI.Edit();
    for (auto it = valori.constBegin(); it != valori.constEnd(); ++it)
        Q_MOVIMENTI.FieldByName(it.key()).SetValue(it.value());
    if (richiesta.VERSO != 0)
        Q_MOVIMENTI.FieldByName(colonna("FLAG_EU")).SetAsInteger(richiesta.VERSO);
    if (!Q_SCHEDARIO.IsEmpty())
        Q_MOVIMENTI.FieldByName(colonna("COD_DITTA"))
            .SetValue(Q_SCHEDARIO.FieldByName(colonna("COD_DITTA")).Value());
    db::Database &d = archivio();
    db::Transaction tr(d);
    Q_MOVIMENTI.Post();
    const int codice = Q_MOVIMENTI.FieldByName(colonna("CODICE")).AsInteger();
    if (richiesta.CODICE_SCHEDA_CONTABILE > 0 && richiesta.TABELLA_PROVENIENZA == TABELLA_SCHEDARIO)
        bound::exec(d, QStringLiteral("UPDATE TB_SCHEDARIO SET COD_PRIMANOTA = ? WHERE CODICE = ?"),
                    {codice, richiesta.CODICE_SCHEDA_CONTABILE});
    tr.commit();
    richiesta.CODICE_REGISTRAZIONE = codice;
}

void RegistrazionePrimaNota::ANNULLA()
{
    if (IN_MODIFICA())
        Q_MOVIMENTI.Cancel();
}

void RegistrazionePrimaNota::ELIMINA()
{
    if (Q_MOVIMENTI.State() == db::DataSetState::Insert) {
        Q_MOVIMENTI.Cancel();
        return;
    }
    if (Q_MOVIMENTI.IsEmpty())
        return;
    ANNULLA();
    const int codice = Q_MOVIMENTI.FieldByName(colonna("CODICE")).AsInteger();
    ELIMINA_REGISTRAZIONE_PRIMANOTA(codice, 0);
    Q_MOVIMENTI.Refresh();
    richiesta.CODICE_REGISTRAZIONE = 0;
}

int REGISTRA_SENZA_FINESTRA(const RichiestaPrimaNota &richiesta)
{
    RegistrazionePrimaNota r;
    r.richiesta = richiesta;
    if (r.APRI() == RegistrazionePrimaNota::Esito::Nuova)
        r.SALVA();
    return r.richiesta.CODICE_REGISTRAZIONE;
}

int ESEGUI_REGISTRAZIONE_PRIMANOTA(const RichiestaPrimaNota &richiesta)
{
    if (const auto conferma = SERVIZI().confermaPrimaNota)
        return conferma(richiesta);
    return REGISTRA_SENZA_FINESTRA(richiesta);
}

} // namespace contabilita
