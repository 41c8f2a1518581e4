#include "masterdata/table_pages.h"

#include "core/records/codes.h"
#include "core/data/sql_query.h"
#include "core/data/sql_dialects.h"

PaginaTabella::PaginaTabella(const DefinizionePagina &definizione, QObject *parent)
    : QObject(parent), m_definizione(definizione)
{
    Q_TABELLA.setParent(this);
    Q_TABELLA.SetName(QStringLiteral("Q_") + definizione.tabella);
    Q_TABELLA.RequestLive = true;
    Q_TABELLA.SQL = definizione.sql;
    const QString tabella = definizione.tabella;
    const bool codice = definizione.codiceGenerato;
    const auto nuova = definizione.nuovaRiga;
    Q_TABELLA.AfterInsert = [tabella, codice, nuova](db::DataSet &ds) {
        if (codice)
            ds.FieldByName(QStringLiteral("CODICE")).SetValue(GENERA_CODICE(tabella));
        if (nuova)
            nuova(ds);
    };
    if (codice)
        Q_TABELLA.OnPostError = nuovoCodiceSeDuplicato(tabella);
}

void PaginaTabella::APRI()
{
    Q_TABELLA.Close();
    Q_TABELLA.SQL = m_definizione.sql;
    Q_TABELLA.Open();
}

bool PaginaTabella::IN_MODIFICA() const
{
    return Q_TABELLA.State() == db::DataSetState::Edit || Q_TABELLA.State() == db::DataSetState::Insert;
}

bool PaginaTabella::HA_RIGA()
{
    return Q_TABELLA.Active() && (Q_TABELLA.State() == db::DataSetState::Insert || !Q_TABELLA.IsEmpty());
}

void PaginaTabella::NUOVO()
{
    if (!Q_TABELLA.Active())
        APRI();
    Q_TABELLA.Append();
}

void PaginaTabella::SALVA(const QVariantMap &valori)
{
    if (!HA_RIGA())
        return;
    if (!IN_MODIFICA())
        Q_TABELLA.Edit();
    for (auto it = valori.constBegin(); it != valori.constEnd(); ++it)
        Q_TABELLA.FieldByName(it.key()).SetValue(it.value());
    Q_TABELLA.Post();
}

void PaginaTabella::ELIMINA()
{
    if (HA_RIGA() && !IN_MODIFICA())
        Q_TABELLA.Delete();
}

void PaginaTabella::ANNULLA()
{
    if (IN_MODIFICA())
        Q_TABELLA.Cancel();
}

DefinizionePagina PAGINA_NAZIONI()
{
    using T = CampoPagina::Tipo;
    DefinizionePagina p;
    p.titolo = QStringLiteral("Elenco &Nazioni");
    p.tabella = QStringLiteral("TB_NAZIONI");
    p.sql = {QStringLiteral("SELECT * FROM TB_NAZIONI ORDER BY NAZIONE")};
    p.etichetta = QStringLiteral("Tabella : TB_NAZIONI");
    p.campi = {{QStringLiteral("CODICE"), QStringLiteral("Codice :"), T::Intero, {}, {}, true},
               {QStringLiteral("NAZIONE"), QStringLiteral("Nazione :"), T::Testo, {}, {}, false},
               {QStringLiteral("SIGLA"), QStringLiteral("Sigla :"), T::Testo, {}, {}, false},
               {QStringLiteral("TIPO_NAZIONE"),
                QStringLiteral(" Tipo Nazione : "),
                T::Voci,
                {QStringLiteral("Nazione corrente"), QStringLiteral("CEE"), QStringLiteral("Extra CEE")},
                {},
                false},
               {QStringLiteral("COD_VALUTA"),
                QStringLiteral("Valuta :"),
                T::Codici,
                {},
                {QStringLiteral("SELECT CODICE, DESCRIZIONE FROM TB_MONETE ORDER BY DESCRIZIONE")},
                false}};
    p.colonneGriglia = {QStringLiteral("CODICE"), QStringLiteral("NAZIONE"), QStringLiteral("SIGLA")};
    return p;
}

QList<DefinizionePagina> tablePagesAdministrative()
{
    return {PAGINA_NAZIONI()};
}
