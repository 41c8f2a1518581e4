/*
 * Builds the shared data module TAccesso_dati: the constructor names every table and query, sets
 * their table names, SQL and event handlers, and parents them to the module. Category and
 * subcategory tables receive generated codes on insert and on duplicate-key post errors, and
 * moving through TB_CATEG reopens Q_SUBCATEG for the current category. Other members open the cash
 * book SQLite archive, refresh a brand's last inventory date and close every dataset and
 * connection on destruction. REGISTRA_MODULO_DATI collects creator functions that CREA_MODULI_DATI
 * runs in registration order.
 */
#include "core/session/data_module.h"
#include "core/base/busy_cursor.h"

#include "core/base/log.h"
#include "core/base/service_registry.h"
#include "core/base/settings.h"
#include "core/data/sql_dialects.h"
#include "core/data/sql_query.h"
#include "core/records/codes.h"
#include "core/records/loaders_lookups.h"

#include <QFileInfo>

TAccesso_dati *Accesso_dati = nullptr;
QString VERSIONE_PROGRAMMA;
bool PRIMA_ATTIVAZIONE = false;

namespace
{

// Returns an empty list when no icon provider is registered.
QList<QIcon> listaFigure()
{
    const auto figure = SERVIZI().figureModuloDati;
    return figure ? figure() : QList<QIcon>();
}

// Work queries: the dialect rewrite before opening, and the ".qrq" trace of opening and closing.
void tracciaApertura(db::DataSet &ds)
{
    TRADUCI_SQL(static_cast<db::Query &>(ds).SQL);
    SCRIVI_LOG(QStringLiteral(": Apro : ") + ds.Name() + QStringLiteral(" "), QStringLiteral(".qrq"));
}

void tracciaChiusura(db::DataSet &ds)
{
    SCRIVI_LOG(QStringLiteral(": Chiudo : ") + ds.Name() + QStringLiteral(" "), QStringLiteral(".qrq"));
}

void traduci(db::DataSet &ds)
{
    // Dialect rewrite only, with no trace.
    TRADUCI_SQL(static_cast<db::Query &>(ds).SQL);
}

} // namespace

// Every dataset uses the NOME_ARCHIVIO connection and is parented to the module, which lets
// DataModuleDestroy find them all with findChildren.
TAccesso_dati::TAccesso_dati(QObject *parent)
    : QObject(parent), Q_SUPPORTO(NOME_ARCHIVIO, this), TB_TIPOANAGR(NOME_ARCHIVIO, this),
      TB_CATEG(NOME_ARCHIVIO, this), Q_CAMBIO(NOME_ARCHIVIO, this), TB_TIPOPAGAMENTO(NOME_ARCHIVIO, this),
      TB_STCATEG(NOME_ARCHIVIO, this), UTB_CATEG(NOME_ARCHIVIO, this), DS_CATEG(&TB_CATEG, this),
      Q_DITTA(NOME_ARCHIVIO, this), RIC_ARTICOLI(NOME_ARCHIVIO, this), QTB_MARCA(NOME_ARCHIVIO, this),
      QTMP_01(NOME_ARCHIVIO, this), QTMP_02(NOME_ARCHIVIO, this), QTMP_03(NOME_ARCHIVIO, this),
      QTMP_04(NOME_ARCHIVIO, this), QTMP_05(NOME_ARCHIVIO, this), Q_SUBCATEG(NOME_ARCHIVIO, this)
{
    setObjectName(QStringLiteral("Accesso_dati"));
    // Object names are set equal to the member names.
    const auto nomina = [](QObject &o, const char *nome) { o.setObjectName(QLatin1String(nome)); };
    nomina(Q_SUPPORTO, "Q_SUPPORTO");
    nomina(TB_TIPOANAGR, "TB_TIPOANAGR");
    nomina(TB_CATEG, "TB_CATEG");
    nomina(Q_CAMBIO, "Q_CAMBIO");
    nomina(TB_TIPOPAGAMENTO, "TB_TIPOPAGAMENTO");
    nomina(TB_STCATEG, "TB_STCATEG");
    nomina(UTB_CATEG, "UTB_CATEG");
    nomina(DS_CATEG, "DS_CATEG");
    nomina(Q_DITTA, "Q_DITTA");
    nomina(RIC_ARTICOLI, "RIC_ARTICOLI");
    nomina(QTB_MARCA, "QTB_MARCA");
    nomina(QTMP_01, "QTMP_01");
    nomina(QTMP_02, "QTMP_02");
    nomina(QTMP_03, "QTMP_03");
    nomina(QTMP_04, "QTMP_04");
    nomina(QTMP_05, "QTMP_05");
    nomina(Q_SUBCATEG, "Q_SUBCATEG");

    // The support query and the five work queries share the same settings and trace handlers.
    for (db::Query *q : {&Q_SUPPORTO, &QTMP_01, &QTMP_02, &QTMP_03, &QTMP_04, &QTMP_05}) {
        q->RequestLive = true;
        q->BeforeOpen = tracciaApertura;
        q->AfterClose = tracciaChiusura;
    }

    TB_TIPOANAGR.TableName = QStringLiteral("TB_TIPOANAGRAFICA");

    TB_CATEG.TableName = QStringLiteral("TB_CATEGORIA");
    // New categories get a generated code, and the post-error handler may react to a duplicate
    // code.
    TB_CATEG.AfterInsert = [this](db::DataSet &ds) { TB_CATEGAfterInsert(ds); };
    TB_CATEG.OnPostError = [this](db::DataSet &ds, const db::DbError &e) { return TB_CATEGPostError(ds, e); };
    // Connected to both scrolling and opening so the subcategory query follows the current
    // category from the first record on.
    connect(&TB_CATEG, &db::DataSet::scrolled, this, &TAccesso_dati::DS_CATEGDataChange);
    connect(&TB_CATEG, &db::DataSet::opened, this, &TAccesso_dati::DS_CATEGDataChange);

    Q_CAMBIO.SQL << QStringLiteral("SELECT TB_MONETE.SIMBOLO, TB_CAMBIO.VALORE_2")
                 << QStringLiteral(
                        "FROM TB_MONETE INNER JOIN TB_CAMBIO ON TB_MONETE.CODICE = TB_CAMBIO.VALUTA_1;");

    TB_TIPOPAGAMENTO.TableName = QStringLiteral("TB_PAGAMENTI");

    TB_STCATEG.TableName = QStringLiteral("TB_SUBCATEG");
    TB_STCATEG.AfterInsert = [this](db::DataSet &ds) { TB_STCATEGAfterInsert(ds); };
    TB_STCATEG.OnPostError = [this](db::DataSet &ds, const db::DbError &e) {
        return TB_STCATEGPostError(ds, e);
    };

    UTB_CATEG.TableName = QStringLiteral("TBU_CATEG");
    UTB_CATEG.IndexFieldNames = QStringLiteral("COD_CATEGORIA");
    // Master-detail: UTB_CATEG shows the rows whose COD_CATEGORIA equals TB_CATEG's current
    // CODICE.
    UTB_CATEG.SetMasterSource(&TB_CATEG, {QStringLiteral("CODICE")}, {QStringLiteral("COD_CATEGORIA")});
    UTB_CATEG.AddCalcField(QStringLiteral("STR_SUBCATEG"));
    // Runs one lookup query per computed row; a missing description gives an empty string, and the
    // result is cut to 45 characters.
    UTB_CATEG.OnCalcFields = [](db::DataSet &ds) {
        const QVariant descrizione = ds.DB().scalar(
            QStringLiteral("SELECT DESCRSUBCAT FROM TB_SUBCATEG WHERE CODICE = :CODICE"),
            {{QStringLiteral("CODICE"), ds.FieldByName(QStringLiteral("COD_SOTTOCATEGORIA")).Value()}});
        ds.FieldByName(QStringLiteral("STR_SUBCATEG")).SetValue(descrizione.toString().left(45));
    };

    Q_DITTA.BeforeOpen = traduci;
    RIC_ARTICOLI.BeforeOpen = traduci;
    RIC_ARTICOLI.SQL << QStringLiteral("SELECT TB_ARTICOLO.CODICE,TB_ARTICOLO.DESCRIZIONE, ")
                     << QStringLiteral("TB_ARTICOLO.CODBAR_UNITARIO, TB_ARTICOLO.PREZZO, ")
                     << QStringLiteral("TB_ARTICOLO.QTA,")
                     << QStringLiteral(
                            "(SELECT DESCRIZIONE from TB_MARCA where CODICE=TB_ARTICOLO.MARCA) as  DMARCA,")
                     << QStringLiteral("TB_ARTICOLO.COD_INTERNO") << QStringLiteral("FROM TB_ARTICOLO");

    QTB_MARCA.RequestLive = true;
    QTB_MARCA.SQL << QStringLiteral("select * from  TB_MARCA");

    Q_SUBCATEG.AddCalcField(QStringLiteral("StDescrizione"));
    Q_SUBCATEG.OnCalcFields = [this](db::DataSet &ds) { Q_SUBCATEGCalcFields(ds); };

    const QList<QIcon> figure = listaFigure();
    // The same icon list is given to every image list, small and large.
    ToolbarImages = ICONE_PICCOLE = IL_PICCOLE = PICCOLE_16x16 = figure;
    ICONE_GRANDI = ICONE_32x32 = ICONE_24x24 = figure;
}

TAccesso_dati::~TAccesso_dati()
{
    // DataModuleDestroy guards itself with m_distrutto, so a call made earlier does no harm here.
    DataModuleDestroy();
}

db::Database &TAccesso_dati::Archivio() const
{
    return db::Database::byName(NOME_ARCHIVIO);
}

bool TAccesso_dati::ArchivioConnesso() const
{
    return db::Database::exists(NOME_ARCHIVIO);
}

db::Database &TAccesso_dati::Archivio_PrimaNota() const
{
    return db::Database::byName(NOME_ARCHIVIO_PRIMANOTA);
}

bool TAccesso_dati::PrimaNotaConnessa() const
{
    return db::Database::exists(NOME_ARCHIVIO_PRIMANOTA);
}

// Returns false when no cash book is configured, when its file is missing or when it cannot be
// queried.
bool TAccesso_dati::APRI_ARCHIVIO_PRIMANOTA()
{
    if (IMPOSTAZIONI.DB_PrimaNota.isEmpty())
        return false;
    // Any earlier connection is closed first, so the reopen uses the current setting.
    db::Database::close(NOME_ARCHIVIO_PRIMANOTA);
    db::ConnectionParams p;
    p.backend = db::Backend::SQLite;
    p.file = percorsoLocale(IMPOSTAZIONI.DB_PrimaNota);
    // SQLite would create a missing file: the cash book must already exist.
    if (!QFileInfo(p.file).isFile())
        return false;
    try {
        // The count query checks that the file can really be read as an SQLite database.
        db::Database::open(NOME_ARCHIVIO_PRIMANOTA, p)
            .scalar(QStringLiteral("SELECT count(*) FROM sqlite_master"));
        return true;
    } catch (const std::exception &) {
        // Closed again on failure so no unusable connection stays under the name.
        db::Database::close(NOME_ARCHIVIO_PRIMANOTA);
        return false;
    }
}

void TAccesso_dati::TB_CATEGAfterInsert(db::DataSet &ds)
{
    // The code comes from GENERA_CODICE for TB_CATEGORIA, filled in as soon as the row is
    // inserted.
    ds.FieldByName(QStringLiteral("CODICE")).SetAsInteger(GENERA_CODICE(QStringLiteral("TB_CATEGORIA")));
}

db::PostErrorAction TAccesso_dati::TB_CATEGPostError(db::DataSet &ds, const db::DbError &e)
{
    // Delegates to the handler built for TB_CATEGORIA by nuovoCodiceSeDuplicato.
    return nuovoCodiceSeDuplicato(QStringLiteral("TB_CATEGORIA"))(ds, e);
}

void TAccesso_dati::TB_STCATEGAfterInsert(db::DataSet &ds)
{
    ds.FieldByName(QStringLiteral("CODICE")).SetAsInteger(GENERA_CODICE(QStringLiteral("TB_SUBCATEG")));
}

db::PostErrorAction TAccesso_dati::TB_STCATEGPostError(db::DataSet &ds, const db::DbError &e)
{
    return nuovoCodiceSeDuplicato(QStringLiteral("TB_SUBCATEG"))(ds, e);
}

// Keeps Q_SUBCATEG on the current category: moving from category 3 to 5 closes it and reopens it
// with 5, while reopening TB_CATEG on 5 leaves it open.
void TAccesso_dati::DS_CATEGDataChange()
{
    if (!TB_CATEG.Active() || TB_CATEG.IsEmpty())
        return;
    const int categoria = TB_CATEG.FieldByName(QStringLiteral("CODICE")).AsInteger();
    // A remembered category of 0 forces a reopen each time; such a query returns no rows because
    // of the COD_CATEGORIA>0 condition.
    if (categoria != m_categoriaSubcateg || m_categoriaSubcateg == 0)
        Q_SUBCATEG.Close();
    if (Q_SUBCATEG.Active())
        return;
    Q_SUBCATEG.SQL = {
        QStringLiteral(
            "SELECT TBU_CATEG.COD_CATEGORIA AS CODICE, TB_CATEGORIA.DESCRIZIONE, TB_SUBCATEG.DESCRSUBCAT, "
            "TB_SUBCATEG.NOTA, TBU_CATEG.COD_SOTTOCATEGORIA AS COD_SUBCATEG "),
        QStringLiteral(
            "FROM TB_CATEGORIA INNER JOIN (TB_SUBCATEG INNER JOIN TBU_CATEG ON TB_SUBCATEG.CODICE = "
            "TBU_CATEG.COD_SOTTOCATEGORIA) ON TB_CATEGORIA.CODICE = TBU_CATEG.COD_CATEGORIA "),
        QStringLiteral("WHERE TBU_CATEG.COD_CATEGORIA = :PCategoria AND TBU_CATEG.COD_CATEGORIA>0"),
        QStringLiteral("ORDER BY TB_CATEGORIA.DESCRIZIONE, TB_SUBCATEG.DESCRSUBCAT, TB_SUBCATEG.NOTA "),
    };
    Q_SUBCATEG.SetParam(QStringLiteral("PCategoria"), categoria);
    m_categoriaSubcateg = categoria;
    Q_SUBCATEG.Open();
}

void TAccesso_dati::Q_SUBCATEGCalcFields(db::DataSet &ds)
{
    QString testo = ds.FieldByName(QStringLiteral("DESCRSUBCAT")).AsString();
    const db::Field nota = ds.FieldByName(QStringLiteral("NOTA"));
    // Joins the note when present, e.g. "Rossi : nota", then cuts the result to 80 characters.
    if (!nota.IsNull() && !nota.AsString().isEmpty())
        testo += QStringLiteral(" : ") + nota.AsString();
    ds.FieldByName(QStringLiteral("StDescrizione")).SetValue(testo.left(80));
}

// Stores in TB_MARCA the most recent inventory date of the brand's articles, taken from the first
// row of the descending order.
void TAccesso_dati::AGGIORNA_DATA_INVENTARIO_MARCA(int marca)
{
    CursoreAttesa attesa;
    // The temporary query is freed on both the normal and the exceptional path.
    db::Query *q = CREA_QUERY_TEMPO(NOME_ARCHIVIO, false);
    try {
        q->SQL << QStringLiteral("SELECT TB_ARTICOLO.MARCA, TB_INVENTARI.DATA_INVENTARIO, "
                                 "Sum(TB_INVENTARI.QTA_PRESENTE) AS SommaDiQTA_PRESENTE ")
               << QStringLiteral("FROM TB_ARTICOLO INNER JOIN TB_INVENTARI ON TB_ARTICOLO.CODICE = "
                                 "TB_INVENTARI.COD_ARTICOLO ")
               << QStringLiteral("WHERE TB_ARTICOLO.MARCA=:MARCA")
               << QStringLiteral("GROUP BY TB_ARTICOLO.MARCA, TB_INVENTARI.DATA_INVENTARIO")
               << QStringLiteral("ORDER BY TB_INVENTARI.DATA_INVENTARIO DESC");
        q->SetParam(QStringLiteral("MARCA"), marca);
        OPEN_SQL(*q);
        const bool righe = !q->IsEmpty();
        const QString data = righe ? q->FieldByName(QStringLiteral("DATA_INVENTARIO")).AsString() : QString();
        q->Close();

        RECORD_MARCA editore;
        CARICA_RECORD_MARCA_DA_DATABASE(marca, editore);
        // The update is skipped only when inventory rows exist, their latest date is empty and the
        // brand already has a date; with no rows at all the empty date is written.
        if (!(data.isEmpty() && righe && !editore.DATA_UINVENTARIO.isEmpty())) {
            q->ClearParams();
            q->SQL = {QStringLiteral("UPDATE TB_MARCA SET DATA_UINVENTARIO = :DATA"),
                      QStringLiteral("WHERE CODICE= :MARCA")};
            q->SetParam(QStringLiteral("DATA"), data);
            q->SetParam(QStringLiteral("MARCA"), marca);
            EXEC_SQL(*q);
        }
    } catch (...) {
        LIBERA_QUERY_TEMPO(q);
        throw;
    }
    LIBERA_QUERY_TEMPO(q);
}

void TAccesso_dati::DataModuleDestroy()
{
    // Runs once, whether reached from the destructor or from an earlier call.
    if (m_distrutto)
        return;
    m_distrutto = true;
    // Datasets are closed before the connections; a failing close is logged to ".III" and the loop
    // goes on.
    for (db::DataSet *ds : findChildren<db::DataSet *>()) {
        if (!ds->Active())
            continue;
        try {
            ds->Close();
        } catch (const std::exception &) {
            SCRIVI_LOG(ds->Name() + QStringLiteral(" : ERRORE "), QStringLiteral(".III"));
        }
    }
    db::Database::close(NOME_ARCHIVIO);
    try {
        // A failure closing the cash book is logged, while one closing the main archive
        // propagates.
        db::Database::close(NOME_ARCHIVIO_PRIMANOTA);
    } catch (const std::exception &) {
        SCRIVI_LOG(QStringLiteral("Passo2 ERRORE "), QStringLiteral(".III"));
    }
}

namespace
{
QList<std::function<void()>> &moduliDati()
{
    // A function-local static exists from its first use, so registrations made during static
    // initialization in other files find it ready.
    static QList<std::function<void()>> moduli;
    return moduli;
}
} // namespace

void REGISTRA_MODULO_DATI(std::function<void()> crea)
{
    moduliDati().append(std::move(crea));
}

void CREA_MODULI_DATI()
{
    // Creators run in the order they were registered.
    for (const auto &crea : moduliDati())
        crea();
}
