#include "accounts/due_date_editor.h"

#include "accounts/cash_book.h"
#include "accounts/cash_book_store.h"
#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/records/records.h"

#include <algorithm>

namespace contabilita
{

namespace
{

enum class VarianteScadenzeScheda {
    SenzaPrimaNota,     // a paid due date touches neither cash book nor card
    ScadenzeAnagrafica, // the list shows an account's due dates (of one day, when given)
};

const installazione::Varianti<VarianteScadenzeScheda> kVariantiScadenzeScheda{
    {VarianteScadenzeScheda::SenzaPrimaNota, {1016, 1110}},
    {VarianteScadenzeScheda::ScadenzeAnagrafica, {1110}},
};

bool senzaPrimaNota()
{
    return kVariantiScadenzeScheda.attiva(VarianteScadenzeScheda::SenzaPrimaNota);
}

} // namespace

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
    if (kVariantiScadenzeScheda.attiva(VarianteScadenzeScheda::ScadenzeAnagrafica)) {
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

int ScadenzeScheda::SALVA(const ValoriScadenza &v)
{
    if (!IN_MODIFICA()) {
        if (Q_SCADENZE.IsEmpty())
            return 0;
        Q_SCADENZE.Edit();
    }
    const bool nuova = Q_SCADENZE.State() == db::DataSetState::Insert;
    const int ordine = Q_SCADENZE.FieldByName(QStringLiteral("ORDINE")).AsInteger();
    // A stored due date takes the fields that differ from what the window shows (an empty note
    // that is Null stays Null); a new one takes them all.
    const auto scrivi = [&](const char *campo, bool diverso, const QVariant &valore) {
        if (nuova || diverso)
            Q_SCADENZE.FieldByName(QLatin1String(campo)).SetValue(valore);
    };
    const auto campo = [&](const char *nome) { return Q_SCADENZE.FieldByName(QLatin1String(nome)); };
    scrivi("DM_SCADENZA", v.DM_SCADENZA != campo("DM_SCADENZA").AsDate(),
           v.DM_SCADENZA.isValid() ? bound::day(v.DM_SCADENZA) : QVariant());
    scrivi("IMPORTO", v.IMPORTO != campo("IMPORTO").AsFloat(), v.IMPORTO);
    scrivi("STATO", v.STATO != campo("STATO").AsBoolean(), v.STATO ? 1 : 0);
    scrivi("FLAG_PRESENTATO", v.FLAG_PRESENTATO != campo("FLAG_PRESENTATO").AsBoolean(),
           v.FLAG_PRESENTATO ? 1 : 0);
    scrivi("COD_TIPOSCADENZA", v.COD_TIPOSCADENZA != campo("COD_TIPOSCADENZA").AsInteger(),
           v.COD_TIPOSCADENZA);
    scrivi("NOTA", v.NOTA != campo("NOTA").AsString(), v.NOTA);
    const bool pagata = v.STATO;

    // Whether this save turns the due date paid or unpaid is judged on the row as stored when it
    // is written (locked until the commit), not as the window read it.
    db::Database &d = archivio();
    bool eraPagata = false;
    bool cancella = false;
    {
        db::Transaction tr(d, db::TransactionMode::RowLocked);
        int registrazione = 0;
        if (!nuova && !senzaPrimaNota()) {
            bound::Rows r(
                d,
                QStringLiteral("SELECT STATO, COD_PRIMANOTA FROM TB_SCADENZIARIO WHERE COD_DOCUMENTO = "
                               "? AND ORDINE = ?") +
                    bound::forUpdate(d),
                {CODICE_SCHEDA_SCADENZE, ordine});
            if (r.next()) {
                eraPagata = r.integer(0) != 0;
                registrazione = r.integer(1);
            }
        }
        Q_SCADENZE.Post();
        // The entry goes with every pointer to it, this due date's too.
        cancella = eraPagata && !pagata && registrazione > 0;
        if (cancella)
            eliminaVoce(d, registrazione, CODICE_SCHEDA_SCADENZE);
        tr.commit();
    }
    if (cancella)
        rileggi(ordine);
    if (!pagata || eraPagata || senzaPrimaNota())
        return 0;

    // The window asks the user to check the entry: no transaction is open while it shows.
    RichiestaPrimaNota richiesta;
    richiesta.VERSO = versoDaDareAvere(DAREAVERE_SCADENZE);
    richiesta.DATA_REGISTRAZIONE = v.DM_SCADENZA.toString(QStringLiteral("yyyyMMdd"));
    richiesta.IMPORTO_REGISTRAZIONE = v.IMPORTO;
    richiesta.CODICE_SCHEDA_CONTABILE = CODICE_SCHEDA_SCADENZE;
    richiesta.CODICE_DOCUMENTO = DOCUMENTO_SCHEDA;
    // the entry is inserted with the due date's and the card's pointers to it
    richiesta.ORDINE_SCADENZA = ordine;
    const int nuovaRegistrazione = ESEGUI_REGISTRAZIONE_PRIMANOTA(richiesta);
    rileggi(ordine);
    return std::max(nuovaRegistrazione, 0);
}

void ScadenzeScheda::ELIMINA()
{
    if (Q_SCADENZE.State() == db::DataSetState::Insert) {
        Q_SCADENZE.Cancel();
        return;
    }
    ANNULLA();
    if (!Q_SCADENZE.IsEmpty())
        Q_SCADENZE.Delete();
}

void ScadenzeScheda::ANNULLA()
{
    if (IN_MODIFICA())
        Q_SCADENZE.Cancel();
}

} // namespace contabilita
