// The order of the schema upgrade: its steps, the installation variants, the first values of
// new columns and the data repairs that run at every start.

#include "core/base/conversions.h"
#include "core/base/installation.h"
#include "core/base/log.h"
#include "core/base/notifier.h"
#include "core/base/settings.h"
#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/records/loaders_lookups.h"
#include "core/records/records_documents.h"
#include "core/schema/schema_base.h"
#include "core/schema/schema_ddl.h"
#include "core/schema/schema_tables.h"
#include "core/schema/schema_upgrade.h"
#include "core/schema/schema_upgrade_util.h"
#include "core/schema/schema_views.h"

#include <QDate>
#include <QList>
#include <algorithm>
#include <functional>
#include <span>

using namespace schema;

namespace
{

// Installation codes that change what the upgrade does.
enum class Variante {
    IvaDaAliquota,         // every run: lines' VAT code from their rate
    SottocategoriaZero,    // every run: articles without subcategory get 0
    IvaInclusa,            // new column IVAINCLUSA starts True
    ArrotondamentoClienti, // new column FLAG_ARROTONDAMENTO: 1 for customers only
    Alimentari,            // product composition tables
    Nutrienti,             // their nutrition columns
    CategorieWeb,          // web category order
    Corriere,              // courier columns
    NoteDatate,            // user of the dated document notes
    SceltaMisure,          // choices and measures
    SenzaEsigibilita,      // no VAT chargeability fix
    Ispettori,             // inspector commissions
    Taglie,                // sizes and colours
    Corsi,                 // courses, members and site events
    RigheVendita,          // every run: line kind "V" becomes "S"
    Sentieri,              // paths
    Vuoti,                 // returnable empties
    CentriCosto,           // cost centres created even where the upgrade is not allowed
    PasswordInPpassword,   // the earlier users window wrote passwords into PPASSWORD
};

const installazione::Varianti<Variante> kVarianti{
    {Variante::IvaDaAliquota, {1005}},
    {Variante::SottocategoriaZero, {1006}},
    {Variante::IvaInclusa, {1006, 1008, 1010, 1014, 1020, 1027}},
    {Variante::ArrotondamentoClienti, {1009}},
    {Variante::Alimentari, {1012, 1058, 1075}},
    {Variante::Nutrienti, {1012}},
    {Variante::CategorieWeb, {1027, 1999}},
    {Variante::Corriere, {1027, 1029, 1066, 1068, 1076, 1084, 1119}},
    {Variante::NoteDatate, {1066}},
    {Variante::SceltaMisure, {1031, 1053}},
    {Variante::SenzaEsigibilita, {1046, 1101}},
    {Variante::Ispettori, {1058}},
    {Variante::Taglie, {1062, 1066, 1068, 1076, 1084, 1119}},
    {Variante::Corsi, {1068}},
    {Variante::RigheVendita, {1076}},
    {Variante::Sentieri, {1101}},
    {Variante::Vuoti, {1118}},
    {Variante::CentriCosto, {1068}},
    {Variante::PasswordInPpassword, {1006, 1068}},
};

bool variante(Variante v)
{
    return kVarianti.attiva(v);
}

QString testo(const char *s)
{
    return QString::fromUtf8(s);
}

bool colonnaE(const ColonnaUpgrade &c, const char *tabella, const char *colonna)
{
    return qstrcmp(c.tabella, tabella) == 0 && nomeColonna(c.definizione) == QLatin1String(colonna);
}

// A fill value of the data as a bound value: TRUE/FALSE, a decimal or an integer.
QVariant valoreLegato(const char *valore)
{
    const QString v = testo(valore);
    if (v == QLatin1String("TRUE") || v == QLatin1String("FALSE"))
        return v == QLatin1String("TRUE");
    if (v.contains(QLatin1Char('.')))
        return v.toDouble();
    return v.toInt();
}

QString valorePredefinito(const char *valore)
{
    const QString v = testo(valore);
    return v == QLatin1String("TRUE")    ? QStringLiteral("1")
           : v == QLatin1String("FALSE") ? QStringLiteral("0")
                                         : v;
}

// The definition the column is added with: its fill value is also its default.
QString definizioneDaAggiungere(const ColonnaUpgrade &c)
{
    QString predefinito;
    if (c.predefinito && c.valore)
        predefinito = valorePredefinito(c.valore);
    else if (colonnaE(c, "TB_ARTICOLO", "IVAINCLUSA"))
        predefinito = variante(Variante::IvaInclusa) ? QStringLiteral("1") : QStringLiteral("0");
    else if (colonnaE(c, "TB_ANAGRAFICA", "FLAG_ARROTONDAMENTO") &&
             !variante(Variante::ArrotondamentoClienti))
        predefinito = QStringLiteral("0");
    const QString d = testo(c.definizione);
    return predefinito.isEmpty() ? d : d + QStringLiteral(" DEFAULT ") + predefinito;
}

bool crea(const char *tabella)
{
    const TabellaUpgrade *t = tabellaUpgrade(QLatin1String(tabella));
    R_ERRORE errore;
    CREA_TABELLA(ARCHIVIO_DATI, QLatin1String(tabella), QLatin1String(t->colonne), errore);
    return errore.ESEGUITO;
}

bool creaSeManca(const char *tabella);

// A table filled on the run that makes it (by crea, or by creaSeManca when senzaSegno): a marker
// "in corso" stands from before the creation until the fill has run, in one transaction with the
// marker's removal, so that a kill in between is finished at the next start.
// prima runs before the fill's transaction (the DDL the fill needs).
void creaERiempi(const char *tabella, bool senzaSegno, const std::function<void()> &riempi,
                 const std::function<void()> &prima = {})
{
    db::Database &db = archivio();
    const QString nome = QLatin1String(tabella);
    if (!db.hasTable(nome))
        iniziaInCorso(nome);
    const bool fatta = senzaSegno ? creaSeManca(tabella) : crea(tabella);
    if (!db.hasTable(nome))
        return;
    // Without TB_PROTOCOLLI no marker: the run that makes the table fills it.
    if (!inCorso(nome) && !(fatta && !db.hasTable(QStringLiteral("TB_PROTOCOLLI"))))
        return;
    if (prima)
        prima();
    db::Transaction transazione(db);
    riempi();
    fineInCorso(nome);
    transazione.commit();
    confine();
}

// The tables that the upgrade makes by a creation that fails once they exist: no marker row;
// true when this call made the table.
bool creaSeManca(const char *tabella)
{
    db::Database &db = archivio();
    if (db.hasTable(QLatin1String(tabella)))
        return false;
    const Dialetto dialetto = dialettoDi(db.backend());
    const QList<ColonnaJet> colonne =
        leggiElencoColonne(QLatin1String(tabellaUpgrade(QLatin1String(tabella))->colonne));
    QString chiave;
    for (const ColonnaJet &c : colonne)
        if (c.chiave)
            chiave = c.nome;
    try {
        db.exec(creaTabellaSql(QLatin1String(tabella), colonne, chiave, dialetto));
    } catch (const db::DbError &) {
        db.invalidateTable(QLatin1String(tabella));
        if (!db.hasTable(QLatin1String(tabella)))
            schemaIncompleto();
        return false;
    }
    db.invalidateTable(QLatin1String(tabella));
    confine();
    schemaCambiato();
    return true;
}

void indici(const char *tabella)
{
    // Every CREATE INDEX is a round trip (refused where the server user may not make indexes).
    if (!indiciDaFare())
        return;
    db::Database &db = archivio();
    for (const IndiceUpgrade &i : indiciUpgrade()) {
        if (qstrcmp(i.tabella, tabella) != 0 || (i.soloSQLite && db.backend() != db::Backend::SQLite))
            continue;
        try {
            db.exec(creaIndiceSql(QLatin1String(i.nome), QLatin1String(i.tabella),
                                  QString::fromLatin1(i.colonne).split(QStringLiteral(", ")),
                                  dialettoDi(db.backend()), QString::fromLatin1(i.condizioneSQLite)));
        } catch (const db::DbError &) {
            // A column of the index is missing: the index waits for a later step or start.
            indice(QLatin1String(i.tabella), QLatin1String(i.nome), false);
            continue;
        }
        indice(QLatin1String(i.tabella), QLatin1String(i.nome), true);
        confine();
    }
}

// --- Fills of the run that adds a column ----------------------------------------------------

void numeraVenditeDettaglio();

// The documents already posted (those with a card) take their places in their party's chain in
// the order of their cards' dates, then of their codes.
void postiContabili()
{
    db::Database &db = archivio();
    struct Posto {
        int documento, posto;
    };
    QList<Posto> posti;
    bound::Rows r(
        db, QStringLiteral("SELECT D.CODICE, D.COD_ANAG, MIN(S.DATA_MOVIMENTO) FROM TB_DOCUMENTI D "
                           "INNER JOIN TB_SCHEDARIO S ON S.COD_DOCUMENTO = D.CODICE WHERE D.COD_ANAG > 0 "
                           "GROUP BY D.CODICE, D.COD_ANAG ORDER BY D.COD_ANAG, 3, D.CODICE"));
    int parte = 0, posto = 0;
    while (r.next()) {
        if (r.integer(1) != parte) {
            parte = r.integer(1);
            posto = 0;
        }
        posti.append({r.integer(0), ++posto});
    }
    db::Transaction transazione(db);
    for (const Posto &p : std::as_const(posti))
        bound::exec(db, QStringLiteral("UPDATE TB_DOCUMENTI SET POSTO_CONTABILE = ? WHERE CODICE = ?"),
                    {p.posto, p.documento});
    transazione.commit();
}

void riempiSpeciale(const ColonnaUpgrade &c)
{
    const QString tabella = testo(c.tabella);
    const QString colonna = nomeColonna(c.definizione);
    if (colonnaE(c, "TB_ANAGRAFICA", "SDI_CODICEDESTINATARIO")) {
        // a new archive has no account to complete
        if (esisteRiga(QStringLiteral("SELECT COUNT(*) FROM TB_ANAGRAFICA"), {}))
            NOTIFICA().information(MESSAGGIO_CODICE_DESTINATARIO_AGGIUNTO());
    } else if (colonnaE(c, "TB_ANAGRAFICA", "FLAG_ARROTONDAMENTO")) {
        if (variante(Variante::ArrotondamentoClienti))
            esegui({QStringLiteral("UPDATE TB_ANAGRAFICA"), QStringLiteral("SET FLAG_ARROTONDAMENTO = 1"),
                    QStringLiteral("WHERE COD_TIPO = 'C'")},
                   {}, true);
        else
            esegui({QStringLiteral("UPDATE TB_ANAGRAFICA"), QStringLiteral("SET FLAG_ARROTONDAMENTO = 0")},
                   {}, true);
    } else if (colonnaE(c, "TB_DOCUMENTI", "POSTO_CONTABILE")) {
        postiContabili();
    } else if (colonnaE(c, "TB_ARTICOLO", "IVAINCLUSA")) {
        esegui({QStringLiteral("UPDATE TB_ARTICOLO"), QStringLiteral("SET IVAINCLUSA = :VALORE")},
               {{QStringLiteral("VALORE"), variante(Variante::IvaInclusa)}}, true);
    } else if (colonnaE(c, "TB_ARTICOLO", "NOTA")) {
        crea("TB_ARTICOLO_NOTA");
    } else if (colonnaE(c, "TB_TIPIDOC", "FLAG_CONTABILIZZATO")) {
        esegui({QStringLiteral("UPDATE TB_TIPIDOC "), QStringLiteral("SET FLAG_CONTABILIZZATO = 0")}, {},
               true);
        esegui({QStringLiteral("UPDATE TB_TIPIDOC "), QStringLiteral("SET FLAG_CONTABILIZZATO = 1"),
                QStringLiteral("WHERE (CODICE=1) OR (CODICE=4) OR (CODICE=5) ")},
               {}, true);
    } else if (colonnaE(c, "TB_VENDETTAGLIO", "CODICE")) {
        numeraVenditeDettaglio();
    } else if (colonna == QLatin1String("COD_DITTA")) {
        // reservations and publisher-supplier links: the current company
        esegui({QStringLiteral("UPDATE ") + tabella + QLatin1Char(' '),
                QStringLiteral("SET COD_DITTA = :DITTA"), QStringLiteral("WHERE COD_DITTA Is Null ")},
               {{QStringLiteral("DITTA"), IMPOSTAZIONI.CODICEDITTA}});
    } else if (colonna == QLatin1String("ANNO")) {
        // paths: the year of the run
        esegui({QStringLiteral("UPDATE ") + tabella + QLatin1Char(' '), QStringLiteral("SET ANNO = :ANNO"),
                QStringLiteral("WHERE ANNO is Null ")},
               {{QStringLiteral("ANNO"), QDate::currentDate().year()}}, true);
    }
}

void riempi(const ColonnaUpgrade &c)
{
    const QString tabella = testo(c.tabella);
    const QString colonna = nomeColonna(c.definizione);
    switch (c.riempimento) {
    case Riempimento::Nessuno:
        break;
    case Riempimento::OgniRiga:
        esegui({QStringLiteral("UPDATE ") + tabella + QLatin1Char(' '),
                QStringLiteral("SET ") + colonna + QStringLiteral(" = :VALORE")},
               {{QStringLiteral("VALORE"), valoreLegato(c.valore)}});
        break;
    case Riempimento::DoveNull:
        esegui({QStringLiteral("UPDATE ") + tabella + QLatin1Char(' '),
                QStringLiteral("SET ") + colonna + QStringLiteral(" = :VALORE"),
                QStringLiteral("WHERE ") + colonna + QStringLiteral(" Is Null ")},
               {{QStringLiteral("VALORE"), valoreLegato(c.valore)}});
        break;
    case Riempimento::Speciale:
        riempiSpeciale(c);
        break;
    }
}

// Adds the columns of a step (of one table of it when given), in order, each filled on the
// run that adds it. On SQLite the step is one transaction, and its flags are written after it.
// The server commits each addition by itself: a column with a fill is marked "in corso" until
// its fill has run, and a start that finds the marker fills it.
void aggiungi(const char *gruppo, const char *tabella = nullptr)
{
    QStringList flag;
    QStringList cambiate; // the tables given a column
    db::Database &db = archivio();
    const bool server = db.backend() != db::Backend::SQLite;
    try {
        TransazioneLocale transazione(db);
        for (const ColonnaUpgrade &c : colonneUpgrade()) {
            if (qstrcmp(c.gruppo, gruppo) != 0 || (tabella && qstrcmp(c.tabella, tabella) != 0))
                continue;
            const QString segno = testo(c.tabella) + QLatin1Char('.') + nomeColonna(c.definizione);
            const bool conRiempimento = server && c.riempimento != Riempimento::Nessuno;
            const EsitoColonna esito = provaColonna(
                ARCHIVIO_DATI, testo(c.tabella), definizioneDaAggiungere(c), nomeColonna(c.definizione), [&] {
                    if (conRiempimento)
                        iniziaInCorso(segno);
                });
            if (esito.aggiunta || (conRiempimento && !esito.flagDaScrivere.isEmpty() && inCorso(segno))) {
                riempi(c);
                if (conRiempimento)
                    fineInCorso(segno);
            }
            if (!esito.flagDaScrivere.isEmpty())
                flag << esito.flagDaScrivere;
            if (esito.aggiunta && !cambiate.contains(testo(c.tabella)))
                cambiate << testo(c.tabella);
        }
        transazione.commit();
        for (const QString &t : std::as_const(cambiate))
            db.invalidateTable(t);
    } catch (const db::DbError &) {
        db.invalidateStructure();
        if (server)
            scriviFlagColonne(flag); // the server kept the columns added and filled
        throw;
    } catch (...) {
        db.invalidateStructure();
        throw;
    }
    scriviFlagColonne(flag);
    confine();
}

// The retail sales rows get codes, oldest first, and CODICE becomes their key. Run again, it
// goes on from the rows still without a code and adds the key when missing.
void numeraVenditeDettaglio()
{
    db::Database &db = archivio();
    const qlonglong righe =
        db.scalar(QStringLiteral("SELECT COUNT(*) FROM TB_VENDETTAGLIO WHERE CODICE IS NULL")).toLongLong();
    if (righe > 0)
        NOTIFICA().information(QStringLiteral("Record complessivi : ") + QString::number(righe));
    const bool lite = db.backend() == db::Backend::SQLite;
    for (qlonglong i = 0; i < righe; ++i) {
        const QVariantMap codice{
            {QStringLiteral("CODICE"), GENERA_CODICE(QStringLiteral("TB_VENDETTAGLIO"))}};
        // one row at a time, the oldest of those still without a code
        if (lite)
            db.exec(
                QStringLiteral("UPDATE TB_VENDETTAGLIO SET CODICE = :CODICE WHERE rowid = (SELECT rowid FROM "
                               "TB_VENDETTAGLIO WHERE CODICE IS NULL ORDER BY DATA LIMIT 1)"),
                codice);
        else
            db.exec(QStringLiteral(
                        "UPDATE TB_VENDETTAGLIO SET CODICE = :CODICE WHERE CODICE IS NULL ORDER BY DATA "
                        "LIMIT 1"),
                    codice);
        confine();
    }
    // SQLite cannot add a key to a table: a unique index stands for it.
    if (lite)
        db.exec(QStringLiteral(
            "CREATE UNIQUE INDEX IF NOT EXISTS TB_VENDETTAGLIO_IDXCODICE ON TB_VENDETTAGLIO (CODICE)"));
    else if (!db.primaryKey(QStringLiteral("TB_VENDETTAGLIO"))
                  .contains(QStringLiteral("CODICE"), Qt::CaseInsensitive))
        db.exec(
            QStringLiteral("ALTER TABLE TB_VENDETTAGLIO ADD CONSTRAINT IDXCODICE PRIMARY KEY ( CODICE )"));
    db.invalidateTable(QStringLiteral("TB_VENDETTAGLIO"));
    confine();
    NOTIFICA().information(QStringLiteral("Termine Elaborazione"));
}

// --- Fills of the tables the run makes -------------------------------------------------------

// Agents of the existing documents: the document's agent, else the customer's.
void riempiAgentiDocumenti()
{
    db::Query q(ARCHIVIO_DATI);
    q.SQL << QStringLiteral(
                 "SELECT TB_DOCUMENTI.CODICE AS COD_DOC, TB_ANAGRAFICA.COD_TIPO, TB_DOCUMENTI.COD_AGENTE "
                 "AS COD_AGENTE_DOCUMENTO, TB_ANAGRAFICA.COD_AGENTE AS COD_AGENTE_CLIENTE, "
                 "TB_ANAGRAFICA.PERC_AGENTI, TB_DOCUMENTI.MOVIM_DATA, TB_DOCUMENTI.COD_TIPO as COD_TIPODOC")
          << QStringLiteral(
                 "FROM TB_ANAGRAFICA INNER JOIN TB_DOCUMENTI ON TB_ANAGRAFICA.CODICE = TB_DOCUMENTI.COD_ANAG")
          << QStringLiteral("WHERE (((TB_ANAGRAFICA.COD_TIPO)=:TIPO) AND ((TB_DOCUMENTI.COD_AGENTE)>0) AND "
                            "((TB_DOCUMENTI.MOVIM_DATA)>=:DAL)) OR (((TB_ANAGRAFICA.COD_AGENTE)>0))");
    q.SetParam(QStringLiteral("TIPO"), QStringLiteral("C"));
    q.SetParam(QStringLiteral("DAL"), QDate(2011, 1, 1));
    q.Open();
    for (q.First(); !q.Eof(); q.Next()) {
        const int agenteDocumento = q.FieldByName(QStringLiteral("COD_AGENTE_DOCUMENTO")).AsInteger();
        esegui({QStringLiteral("INSERT INTO TB_DOCUMENTI_AGENTE"),
                QStringLiteral("( COD_DOCUMENTO,COD_AGENTE, PAGATO, IMPORTO, PERCENTUALE )"),
                QStringLiteral("VALUES"), QStringLiteral("(:DOCUMENTO, :AGENTE, 0, 0.0, :PERCENTUALE) ")},
               {{QStringLiteral("DOCUMENTO"), q.FieldByName(QStringLiteral("COD_DOC")).AsInteger()},
                {QStringLiteral("AGENTE"),
                 agenteDocumento > 0 ? agenteDocumento
                                     : q.FieldByName(QStringLiteral("COD_AGENTE_CLIENTE")).AsInteger()},
                {QStringLiteral("PERCENTUALE"), q.FieldByName(QStringLiteral("PERC_AGENTI")).AsFloat()}},
               true);
    }
}

// One purchase price row of 2004 per article, from the article's own price and discounts.
void riempiListiniFornitori()
{
    db::Database &db = archivio();
    const QString predefinito = db.backend() == db::Backend::SQLite
                                    ? QStringLiteral("[DEFAULT]")
                                    : db.quoteIdentifier(QStringLiteral("DEFAULT"));
    esegui({QStringLiteral(
                "INSERT INTO TB_LISTINI_FORNITORI (COD_ARTICOLO, COD_FORNITORE, VALIDO_DAL, VALIDO_AL, "
                "PREZZO_ACQ, SC_01_ACQ, SC_02_ACQ, SC_03_ACQ, ") +
                predefinito + QStringLiteral(")"),
            QStringLiteral("SELECT CODICE, 0, :DAL, :AL, PREZZO_ACQ, SC_01_ACQ, SC_02_ACQ, SC_03_ACQ, 0"),
            QStringLiteral("FROM TB_ARTICOLO WHERE CODICE<>0")},
           {{QStringLiteral("DAL"), QDate(2004, 1, 1)}, {QStringLiteral("AL"), QDate(2004, 12, 31)}});
}

// --- Initial rows ------------------------------------------------------------------------------

void righeInizialiVolumi()
{
    SCRIVI_LOG(QStringLiteral("Generata tabella Volumi "), QStringLiteral(".log"));
    db::Transaction transazione(archivio());
    QList<std::pair<int, QString>> volumi{{0, QStringLiteral("(Nessuno)")}};
    for (int n = 1; n <= 10; ++n)
        volumi.append({n, QString::number(n)});
    for (int n = 65; n <= 87; ++n)
        volumi.append({n, QString(QChar(n))});
    volumi.append({99, QStringLiteral("Unico")});
    for (const auto &[codice, volume] : volumi)
        esegui({QStringLiteral("INSERT INTO TB_VOLUMI"), QStringLiteral("(CODICE, VOLUME, ORDINE)"),
                QStringLiteral("VALUES"), QStringLiteral("(:PCODICE, :PVOLUME, :PORDINE)")},
               {{QStringLiteral("PCODICE"), codice},
                {QStringLiteral("PVOLUME"), volume},
                {QStringLiteral("PORDINE"), codice == 99 ? 0 : codice}});
    transazione.commit();
}

void righeInizialiTipiDocumento()
{
    for (const TipoDocumentoSeme &t : tipiDocumentoSeme()) {
        if (esisteRiga(QStringLiteral("SELECT COUNT(*) FROM TB_TIPIDOC WHERE CODICE = :CODICE"),
                       {{QStringLiteral("CODICE"), t.codice}}))
            continue;
        esegui({QStringLiteral("INSERT INTO TB_TIPIDOC"),
                QStringLiteral("( CODICE, DESCRIZONE, COD_SINT, NOME_STAMPA, NUM_STAMPE, CODICE_PA, "
                               "FLAG_CONTABILIZZATO, FLAG_PA )"),
                QStringLiteral("VALUES"),
                QStringLiteral(
                    "(:CODICE, :DESCRIZIONE, :SINT, :STAMPA, :COPIE, :PA, :CONTABILIZZATO, :FLAGPA)")},
               {{QStringLiteral("CODICE"), t.codice},
                {QStringLiteral("DESCRIZIONE"), testo(t.descrizione)},
                {QStringLiteral("SINT"), testo(t.codSint)},
                {QStringLiteral("STAMPA"), testo(t.nomeStampa)},
                {QStringLiteral("COPIE"), t.numStampe},
                {QStringLiteral("PA"), testo(t.codicePa)},
                {QStringLiteral("CONTABILIZZATO"), t.flagContabilizzato},
                {QStringLiteral("FLAGPA"), t.flagPa}},
               true);
    }
}

void righeInizialiFatturaElettronica()
{
    TransazioneLocale transazione(archivio());
    for (const CodiceTabella &c : codiciFatturaElettronica()) {
        const QString tabella = testo(c.tabella);
        if (tabella != QLatin1String("TB_PA_NATURA")) {
            INSERISCI_CODICE_TABELLA(tabella, testo(c.codice), testo(c.colonnaDescrizione),
                                     testo(c.descrizione));
            continue;
        }
        if (esisteRiga(QStringLiteral("SELECT COUNT(*) FROM TB_PA_NATURA WHERE CODICE = :CODICE"),
                       {{QStringLiteral("CODICE"), testo(c.codice)}}))
            continue;
        esegui(
            {QStringLiteral("INSERT INTO TB_PA_NATURA"), QStringLiteral("( CODICE, NATURA, COD_IVA )"),
             QStringLiteral("VALUES"), QStringLiteral("(:CODICE, :NATURA, 0 )")},
            {{QStringLiteral("CODICE"), testo(c.codice)}, {QStringLiteral("NATURA"), testo(c.descrizione)}},
            true);
    }
    // The generic natures N2, N3 and N6 the exchange system no longer takes give way to the
    // current ones; a row changed by hand (its text, or a VAT code mapped to it) stays.
    const struct {
        const char *codice;
        const char *natura;
    } generiche[] = {{"N2", "non soggette"},
                     {"N3", "non imponibili"},
                     {"N6",
                      "inversione contabile (per le operazioni in reverse charge ovvero nei casi di "
                      "autofatturazione per acquisti extra UE di servizi ovvero per importazioni di beni "
                      "nei soli casi previsti)"}};
    for (const auto &g : generiche)
        esegui({QStringLiteral("DELETE FROM TB_PA_NATURA"),
                QStringLiteral(
                    "WHERE CODICE = :CODICE AND NATURA = :NATURA AND (COD_IVA = 0 OR COD_IVA Is Null)")},
               {{QStringLiteral("CODICE"), testo(g.codice)}, {QStringLiteral("NATURA"), testo(g.natura)}});
    transazione.commit();
}

// --- Steps made of code --------------------------------------------------------------------

// In passoUsatoCorsiWeb: the used-books columns, only where the used-books program sits beside the print
// modules.
bool programmaUsatoPresente()
{
    const QString secondario = IMPOSTAZIONI.DB_Secondario;
    const qsizetype fine =
        std::max(secondario.lastIndexOf(QLatin1Char('\\')), secondario.lastIndexOf(QLatin1Char('/')));
    RECORD_DATA_GMA data;
    return fine >= 0 && ESISTE_FILE(secondario.left(fine + 1) + QStringLiteral("RIDUZ_OZUZA.exe"), data);
}

int attivazioneContabilita()
{
    Parametri_Generali opzioni;
    CARICA_OPZIONI_GENERALI(0, opzioni);
    return opzioni.ATTIVAZIONE_CONTABILITA;
}

// In passoLottiNoteFatturaElettronica: a payment term for every e-invoice payment method that has none.
void pagamentiDaModalita()
{
    db::Query modalita(ARCHIVIO_DATI);
    modalita.SQL << QStringLiteral("SELECT * FROM TB_PA_MODALITAPAGAMENTO");
    if (!archivio().hasTable(QStringLiteral("TB_PA_MODALITAPAGAMENTO"))) {
        SCRIVI_LOG_RIGHE(modalita.SQL);
        return;
    }
    modalita.Open();
    for (modalita.First(); !modalita.Eof(); modalita.Next()) {
        const QVariantMap valori{
            {QStringLiteral("DESCRIZIONE"),
             modalita.FieldByName(QStringLiteral("MODALITAPAGAMENTO")).AsString()},
            {QStringLiteral("MODALITA"), modalita.FieldByName(QStringLiteral("CODICE")).AsString()}};
        if (esisteRiga(QStringLiteral("SELECT COUNT(*) FROM TB_PAGAMENTI WHERE PAGA_DESCR = :DESCRIZIONE and "
                                      "SDI_MODALITAPAGAMENTO = :MODALITA"),
                       valori))
            continue;
        QVariantMap riga = valori;
        riga.insert(QStringLiteral("CODICE"), GENERA_CODICE(QStringLiteral("TB_PAGAMENTI")));
        esegui({QStringLiteral("INSERT INTO TB_PAGAMENTI (CODICE, PAGA_DESCR, SDI_MODALITAPAGAMENTO)"),
                QStringLiteral("VALUES (:CODICE, :DESCRIZIONE, :MODALITA)")},
               riga);
    }
}

// In passoAnagraficheDocumentiSchede: a card with an empty side takes its account's kind.
void riparaLatoSchede()
{
    esegui({QStringLiteral("UPDATE TB_SCHEDARIO"),
            QStringLiteral("SET CLI_FOR = (SELECT COD_TIPO FROM TB_ANAGRAFICA WHERE TB_ANAGRAFICA.CODICE = "
                           "TB_SCHEDARIO.ANAGRAFICA)"),
            QStringLiteral("WHERE CLI_FOR = '' AND EXISTS (SELECT CODICE FROM TB_ANAGRAFICA WHERE "
                           "TB_ANAGRAFICA.CODICE = TB_SCHEDARIO.ANAGRAFICA)")});
}

// In passoPrimaNotaScadenzeIvaCatalogo, once per archive (its marker in TB_PROTOCOLLI): the due
// dates of a card that an older document editor paid as a whole, left unpaid, are paid by that
// entry. Only a card ticked paid whose own pointer names a live entry of that card with source
// "TB_SCHEDARIO", whose own due dates are none presented, name no other live entry and add up, in
// cents, to no more than the entry's amount; in the single-due-date installations its one due date
// also names the entry. No amount, date, entry or card is changed. One transaction, logged once.
void scadenzeDelleSchedePagate()
{
    db::Database &db = archivio();
    const QString segno = QStringLiteral("!SCADENZE_SCHEDE_PAGATE");
    if (!db.hasTable(QStringLiteral("TB_PROTOCOLLI")) ||
        esisteRiga(QStringLiteral("SELECT COUNT(*) FROM TB_PROTOCOLLI WHERE TABELLA = :SEGNO"),
                   {{QStringLiteral("SEGNO"), segno}}))
        return;
    const auto centesimi = [](double v) { return qRound64(v * 100); };
    const bool unica = installazione::scadenzaUnicaConPrimaNota();
    db::Transaction transazione(db);
    struct Scheda {
        int codice, voce;
        qint64 importo;
    };
    QList<Scheda> schede;
    {
        // the source compared as the payment store compares it, never by the backend's collation
        bound::Rows r(
            db, QStringLiteral("SELECT S.CODICE, M.CODICE, M.IMPORTO_IMPONIBILE, M.IMPORTO_IVA, "
                               "M.TB_PROVENIENZA FROM TB_SCHEDARIO S INNER JOIN TB_MOVIMENTI M ON M.CODICE "
                               "= S.COD_PRIMANOTA WHERE S.PAGATO <> 0 AND S.COD_PRIMANOTA > 0 AND "
                               "M.COD_SCHEDARIO = S.CODICE ORDER BY S.CODICE"));
        while (r.next())
            if (PROVENIENZA_SCHEDA_INTERA(r.text(4)))
                schede << Scheda{r.integer(0), r.integer(1), centesimi(r.number(2) + r.number(3))};
    }
    int toccate = 0;
    for (const Scheda &s : std::as_const(schede)) {
        bound::Rows r(db,
                      QStringLiteral("SELECT D.ORDINE, D.STATO, D.FLAG_PRESENTATO, D.IMPORTO, (SELECT "
                                     "COUNT(*) FROM TB_MOVIMENTI M WHERE M.CODICE = D.COD_PRIMANOTA AND "
                                     "M.CODICE <> ?) FROM TB_SCADENZIARIO D WHERE D.COD_DOCUMENTO = ? AND "
                                     "(D.TB_COLLEGATO = 'TB_SCHEDARIO' OR D.TB_COLLEGATO IS NULL)"),
                      {s.voce, s.codice});
        QList<int> nonPagate;
        int righe = 0;
        qint64 totale = 0;
        bool esclusa = false;
        while (r.next()) {
            ++righe;
            totale += centesimi(r.number(3));
            esclusa = esclusa || r.integer(2) != 0 || r.integer(4) > 0;
            if (r.integer(1) == 0)
                nonPagate << r.integer(0);
        }
        if (esclusa || totale > s.importo || nonPagate.isEmpty())
            continue;
        for (int ordine : std::as_const(nonPagate))
            bound::exec(
                db,
                QStringLiteral("UPDATE TB_SCADENZIARIO SET STATO = 1 WHERE COD_DOCUMENTO = ? AND ORDINE = ? "
                               "AND (TB_COLLEGATO = 'TB_SCHEDARIO' OR TB_COLLEGATO IS NULL)"),
                {s.codice, ordine});
        if (unica && righe == 1)
            bound::exec(
                db,
                QStringLiteral("UPDATE TB_SCADENZIARIO SET COD_PRIMANOTA = ? WHERE COD_DOCUMENTO = ? AND "
                               "(TB_COLLEGATO = 'TB_SCHEDARIO' OR TB_COLLEGATO IS NULL)"),
                {s.voce, s.codice});
        ++toccate;
    }
    esegui({QStringLiteral("INSERT INTO TB_PROTOCOLLI (TABELLA, NPROTOCOLLO) VALUES (:SEGNO, 0)")},
           {{QStringLiteral("SEGNO"), segno}});
    transazione.commit();
    SCRIVI_LOG(QStringLiteral("[SCHEMA] Scadenze segnate pagate dalla registrazione della scheda: %1 schede")
                   .arg(toccate),
               QStringLiteral(".log"));
}

// In passoPrenotazioniAlunniScuole, at its end: a category for every school type, and the schools pointed at
// it.
void creaCategorieScuole()
{
    const QStringList righeIniziali{QStringLiteral("INSERT INTO SCUO_CATEGORIA ( CODICE, S_CATEGORIA ) "),
                                    QStringLiteral("VALUES (0, '(Nessuno)')")};
    bool rigaZero = true;
    creaERiempi(
        "SCUO_CATEGORIA", true,
        [&] {
            rigaZero = eseguiSenzaErrore(righeIniziali);
            db::Query tipi(ARCHIVIO_DATI);
            tipi.SQL << QStringLiteral("SELECT SCUO_SCUOLA.TIPO ") << QStringLiteral("FROM SCUO_SCUOLA ")
                     << QStringLiteral("GROUP BY SCUO_SCUOLA.TIPO ");
            tipi.Open();
            for (tipi.First(); !tipi.Eof(); tipi.Next()) {
                // no school can be matched to a null type
                if (tipi.FieldByName(QStringLiteral("TIPO")).IsNull())
                    continue;
                esegui({QStringLiteral("INSERT INTO SCUO_CATEGORIA ( CODICE, S_CATEGORIA ) "),
                        QStringLiteral("VALUES (:CODICE, :TIPO)")},
                       {{QStringLiteral("CODICE"), GENERA_CODICE(QStringLiteral("SCUO_CATEGORIA"))},
                        {QStringLiteral("TIPO"), tipi.FieldByName(QStringLiteral("TIPO")).AsString()}});
            }
            db::Query categorie(ARCHIVIO_DATI);
            categorie.SQL << QStringLiteral("SELECT * FROM SCUO_CATEGORIA");
            categorie.Open();
            for (categorie.First(); !categorie.Eof(); categorie.Next())
                esegui(
                    {QStringLiteral("UPDATE SCUO_SCUOLA SET SCUO_SCUOLA.COD_TIPO = :CODICE"),
                     QStringLiteral("WHERE (((SCUO_SCUOLA.TIPO)=:TIPO))")},
                    {{QStringLiteral("CODICE"), categorie.FieldByName(QStringLiteral("CODICE")).AsInteger()},
                     {QStringLiteral("TIPO"),
                      categorie.FieldByName(QStringLiteral("S_CATEGORIA")).AsString()}});
        },
        [] { aggiungi("CATEGORIE_SCUOLE"); });
    if (!rigaZero)
        NOTIFICA().error(righeIniziali.at(0) + QLatin1Char('\r') + righeIniziali.at(1));
    creaSeManca("SCUO_UCATART");
}

// In passoPrenotazioniAlunniScuole: series, volumes, the book columns and the class row 0.
void aggiornaTabelleLibri()
{
    aggiungi("LIBRI");
    if (!esisteRiga(QStringLiteral("SELECT COUNT(*) FROM SCUO_CLASSE WHERE CODICE = 0")))
        eseguiSenzaErrore({QStringLiteral("INSERT INTO SCUO_CLASSE"),
                           QStringLiteral("(CODICE, SCUOLA, AGG_DATA, MATERIA, CLASSE)"),
                           QStringLiteral("VALUES"), QStringLiteral("(0,0,:DATA,0,0)")},
                          {{QStringLiteral("DATA"), QDate(2003, 1, 1)}});
    if (creaSeManca("TB_COLLANA"))
        SCRIVI_LOG(QStringLiteral("Generata tabella Collane , "), QStringLiteral(".log"));
    creaERiempi("TB_VOLUMI", true, righeInizialiVolumi);
    creaCategorieScuole();
}

// In passoPrenotazioniAlunniScuole: the customer kind of the multiple-reservation desk.
void tipoClienteMultiplo()
{
    // A kind 200 of the archive's own is left alone; the program's, when a kill cut it off from
    // its link, gets the link at the next start.
    bool nostro = esisteRiga(QStringLiteral(
        "SELECT COUNT(*) FROM TB_SUBCATEGCLI WHERE CODICE=200 AND DESCR_SUBCATCLI='MULTIPLA'"));
    if (!nostro && !esisteRiga(QStringLiteral("SELECT COUNT(*) FROM TB_SUBCATEGCLI WHERE CODICE=200"))) {
        nostro = true;
        if (eseguiSenzaErrore({QStringLiteral("INSERT INTO TB_SUBCATEGCLI"),
                               QStringLiteral("(CODICE, DESCR_SUBCATCLI)"), QStringLiteral("VALUES"),
                               QStringLiteral("(200,'MULTIPLA')")}))
            SCRIVI_LOG(QStringLiteral("Aggiuunta Tipo di cliente per prenotazioni multiple "),
                       QStringLiteral(".log"));
    }
    if (nostro &&
        !esisteRiga(QStringLiteral("SELECT COUNT(*) FROM TBU_SUBCATGCLI WHERE COD_CATEGCLI='C' AND "
                                   "COD_SUBCATEGCLI=200")) &&
        eseguiSenzaErrore({QStringLiteral("INSERT INTO TBU_SUBCATGCLI"),
                           QStringLiteral("(COD_CATEGCLI, COD_SUBCATEGCLI)"), QStringLiteral("VALUES"),
                           QStringLiteral("('C',200)")}))
        SCRIVI_LOG(QStringLiteral("Aggiunta referenza per cliente"), QStringLiteral(".log"));
}

void sottocategorieNessuno()
{
    db::Query categorie(ARCHIVIO_DATI);
    categorie.SQL << QStringLiteral("SELECT CODICE FROM TB_CATEGORIA") << QStringLiteral("ORDER BY CODICE");
    OPEN_SQL(categorie);
    for (categorie.First(); !categorie.Eof(); categorie.Next())
        ASSOCIA_SOTTOCATEGORIA_NESSUNO(categorie.FieldByName(QStringLiteral("CODICE")).AsInteger());
}

// Split payment becomes immediate chargeability for every account that is not a public body.
void correggiEsigibilita()
{
    esegui(
        {QStringLiteral("UPDATE TB_DOCUMENTI_ORDINI "),
         QStringLiteral("SET ESIGIBILITAIVA = 'I', FORMATOTRASMISSIONE = 'FPR12' "),
         QStringLiteral("WHERE ESIGIBILITAIVA ='S' AND COD_ANAGRAFICA IN (SELECT CODICE FROM TB_ANAGRAFICA "
                        "WHERE SDI_PA=0) ")},
        {}, true);
}

void codiciPaTipiDocumento()
{
    esegui({QStringLiteral("UPDATE TB_TIPIDOC SET CODICE_PA = 'TD01' "),
            QStringLiteral("WHERE ( CODICE=1 ) AND ( CODICE_PA Is Null Or CODICE_PA='')")},
           {}, true);
    // Deferred invoices are TD24, also where an older upgrade stored TD01.
    esegui({QStringLiteral("UPDATE TB_TIPIDOC SET CODICE_PA = 'TD24' "),
            QStringLiteral(
                "WHERE CODICE IN (5, 15, 16) AND ( CODICE_PA Is Null Or CODICE_PA='' Or CODICE_PA='TD01')")},
           {}, true);
    esegui({QStringLiteral("UPDATE TB_TIPIDOC SET CODICE_PA = 'TD04' "),
            QStringLiteral("WHERE ( CODICE=4 ) AND ( CODICE_PA Is Null Or CODICE_PA='')")},
           {}, true);
}

// Passwords are stored as argon2id hashes: the server's password columns are widened to hold
// them (SQLite does not limit the length of a text).
void allargaPassword()
{
    db::Database &db = archivio();
    if (db.backend() == db::Backend::SQLite)
        return;
    for (const char *colonna : {"PASSWORD", "PPASSWORD"}) {
        const QVariant lunghezza = db.scalar(
            QStringLiteral(
                "SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                "DATABASE() AND UPPER(TABLE_NAME) = 'TB_UTENTI' AND UPPER(COLUMN_NAME) = '%1'")
                .arg(QLatin1String(colonna)));
        if (!lunghezza.isNull() && lunghezza.toLongLong() < 255) {
            db.exec(QStringLiteral("ALTER TABLE TB_UTENTI MODIFY COLUMN %1 VARCHAR(255)")
                        .arg(QLatin1String(colonna)));
            confine();
        }
    }
    db.invalidateTable(QStringLiteral("TB_UTENTI"));
}

// The login compares PASSWORD or PPASSWORD by the kind of access, and the users window writes the
// same hash into both. An earlier users window wrote one of them alone (PPASSWORD on some
// installations): its hash is copied into the other where that one is empty or holds another hash,
// so the password set last opens every kind of access and an older one none.
void passwordSuOgniAccesso()
{
    const QVariantMap hash{{QStringLiteral("HASH"), QStringLiteral("$argon2id$%")}};
    const bool daPpassword = variante(Variante::PasswordInPpassword);
    const QString scritta = daPpassword ? QStringLiteral("PPASSWORD") : QStringLiteral("PASSWORD");
    const QString altra = daPpassword ? QStringLiteral("PASSWORD") : QStringLiteral("PPASSWORD");
    esegui({QStringLiteral("UPDATE TB_UTENTI SET %1 = %2").arg(altra, scritta),
            QStringLiteral("WHERE %2 LIKE :HASH AND (%1 Is Null OR %1 <> %2)").arg(altra, scritta)},
           hash);
    esegui({QStringLiteral("UPDATE TB_UTENTI SET %1 = %2").arg(scritta, altra),
            QStringLiteral("WHERE %1 Is Null AND %2 LIKE :HASH").arg(scritta, altra)},
           hash);
}

// The path of a linked file holds 255 characters (the server's column was made with 100).
void allargaLinkDocumento()
{
    db::Database &db = archivio();
    if (db.backend() == db::Backend::SQLite)
        return;
    const QVariant lunghezza = db.scalar(
        QStringLiteral("SELECT CHARACTER_MAXIMUM_LENGTH FROM information_schema.COLUMNS WHERE TABLE_SCHEMA = "
                       "DATABASE() AND UPPER(TABLE_NAME) = 'TB_DOCUMENTI_COLLEGATI' AND UPPER(COLUMN_NAME) = "
                       "'LINK_DOCUMENTO'"));
    if (!lunghezza.isNull() && lunghezza.toLongLong() < 255) {
        db.exec(
            QStringLiteral("ALTER TABLE TB_DOCUMENTI_COLLEGATI MODIFY COLUMN LINK_DOCUMENTO VARCHAR(255)"));
        confine();
    }
    db.invalidateTable(QStringLiteral("TB_DOCUMENTI_COLLEGATI"));
}

void aggiornaMovimentoEArticolo()
{
    esegui({QStringLiteral("UPDATE TB_MOVIMENTO "), QStringLiteral("SET STATO = 0"),
            QStringLiteral("WHERE STATO IS Null ")});
    esegui({QStringLiteral("UPDATE TB_MOVIMENTO "), QStringLiteral("SET COD_MONETA = 1"),
            QStringLiteral("WHERE COD_MONETA = 0 ")});
    esegui({QStringLiteral("UPDATE TB_ARTICOLO "), QStringLiteral("SET COD_IVA = 4"),
            QStringLiteral("WHERE (( COD_IVA IS Null ) OR ( COD_IVA = 0 )) and ( CATEGORIA=1 )")});
    esegui({QStringLiteral("UPDATE TB_ARTICOLO "), QStringLiteral("SET COD_VALUTA = 1"),
            QStringLiteral("WHERE (( COD_VALUTA IS Null ) OR ( COD_VALUTA = 0 ))")});
}

// System, accounts and documents side tables.
void passoTabelleAccessorie()
{
    crea("TB_PROTOCOLLI");
    crea("TB_ANAGRAFICA_CREDITI");
    crea("TB_ARTICOLO_PARAMETRI");
    crea("TB_CENTRICOSTO");
    aggiungi("CENTRICOSTO");
    creaERiempi("TB_DOCUMENTI_AGENTE", false, riempiAgentiDocumenti);
    aggiungi("DOCUMENTI_AGENTE");
    crea("TB_ANAGRAFICA_ARTICOLO");
    crea("TB_DOCUMENTI_SPEDIZIONI");
    crea("TB_AGENDA");
    crea("TB_DESKTOP");
    crea("TB_DOCUMENTI_COLLEGATI");
    aggiungi("DOCUMENTI_COLLEGATI");
    allargaLinkDocumento();
    indici("TB_DOCUMENTI_COLLEGATI");
    crea("TB_SCADENZIARIO_TIPO");
    aggiungi("SCADENZIARIO_TIPO");
    crea("TB_ANAGRAFICA_GRUPPI");
    crea("TB_ANAGRAFICA_PARAMETRI");
    crea("TB_DESTINAZIONI");
    aggiungi("DESTINAZIONI");
    crea("TB_ARTICOLO_PRODOTTO");
    aggiungi("ARTICOLO_PRODOTTO");
}

// Used books, courses, web categories.
void passoUsatoCorsiWeb()
{
    if (programmaUsatoPresente())
        aggiungi("USATO");
    if (variante(Variante::Corsi)) {
        crea("TB_ISTRUTTORI_CORSI");
        crea("TB_LISTINO_CORSI");
        crea("TB_CARICO_WEB");
        aggiungi("CORSI_1068");
    }
    if (variante(Variante::CategorieWeb))
        aggiungi("WEB_CATEGORIA");
}

// Countries, system options, general accounting, product relations.
void passoNazioniOpzioniContabilita()
{
    aggiungi("NAZIONI");
    crea("TB_OPZIONI_SISTEMA");
    aggiungi("OPZIONI_SISTEMA");
    if (attivazioneContabilita() == 1) {
        crea("TB_CONTABILITA_RELAZIONI_CATEGORIA");
        crea("TB_CONTABILITA_REGISTRO_IVA");
        aggiungi("CONTABILITA");
        crea("TB_CONTABILITA_VALORI");
    }
    crea("TBU_RELAZIONI_PRODOTTI");
    if (variante(Variante::Ispettori))
        aggiungi("PROVVIGIONI_1058");
}

// Price lists, document types, users, lines, retail sales, prices, banks.
void passoListiniTipiDocumentoUtentiVendite()
{
    crea("LISTINO_DOCUMENTI");
    aggiungi("LISTINO_DOCUMENTI");
    aggiungi("TIPIDOC");
    codiciPaTipiDocumento();
    righeInizialiTipiDocumento();
    aggiungi("LISTINO_MOVIMENTO");
    crea("TB_UTENTI_PERMESSI");
    aggiungi("UTENTI");
    allargaPassword();
    passwordSuOgniAccesso();
    aggiungi("CATEG");
    aggiungi("MOVIMENTO");
    indici("TB_MOVIMENTO");
    aggiungi("DIFFERITI");
    aggiungi("VENDETTAGLIO");
    aggiungi("PREZZI_INVENTARI");
    crea("TB_DITTA_BANCA");
    aggiungi("DITTA_BANCA");
    crea("TB_TIPIDOC_REL");
    crea("TB_ZONE");
}

// Articles, paths, product composition, price-list rules.
void passoArticoliAlimentariListini()
{
    aggiungi("ARTICOLO");
    if (variante(Variante::Sentieri))
        aggiungi("SENTIERO");
    if (variante(Variante::Alimentari)) {
        creaERiempi("TB_LISTINI_FORNITORI", false, riempiListiniFornitori);
        crea("TB_DISTINTA_DERIVATI");
        crea("TB_ALLERGENI");
        crea("TBU_ALLERGENI");
        crea("TB_DISTINTABASE_PARAMETRI");
        aggiungi("ALIMENTARI");
        if (variante(Variante::Nutrienti))
            aggiungi("ALIMENTARI_1012");
    }
    crea("TB_LISTINI");
    crea("TB_TIPOLISTINO");
    aggiungi("TIPOLISTINO");
    if (!esisteRiga(QStringLiteral("SELECT COUNT(*) FROM TB_TIPOLISTINO WHERE CODICE=0")))
        esegui({QStringLiteral("INSERT INTO TB_TIPOLISTINO"), QStringLiteral("( CODICE, TIPO_LISTINO, FLAG)"),
                QStringLiteral("VALUES( 0, '(Nessuno)',0)")});
}

// Lookups, companies, documents, cards, couriers, sizes, notes, web.
void passoAnagraficheDocumentiSchede()
{
    aggiungi("UNITAMISURA_SUBCATEG");
    aggiungi("DITTA");
    aggiungi("DOCUMENTI");
    indici("TB_DOCUMENTI");
    aggiungi("SCHEDARIO");
    indici("TB_SCHEDARIO");
    indici("TB_SCHEDARIO_PAGAMENTO");
    creaSeManca("TB_DOCUMENTI_DA_CONTABILIZZARE");
    aggiungi("DA_CONTABILIZZARE");
    indici("TB_DOCUMENTI_DA_CONTABILIZZARE");
    riparaLatoSchede();
    if (variante(Variante::Corriere)) {
        aggiungi("CORRIERE");
        if (variante(Variante::NoteDatate))
            aggiungi("CORRIERE_1066");
    }
    if (variante(Variante::Taglie)) {
        creaSeManca("TB_TAGLIE_GRUPPO");
        aggiungi("TAGLIE");
    }
    if (variante(Variante::Corsi))
        esegui({QStringLiteral("UpDate TB_ARTICOLO SET IVAINCLUSA=:VALORE")},
               {{QStringLiteral("VALORE"), true}});
    if (variante(Variante::RigheVendita))
        esegui({QStringLiteral("UPDATE TB_MOVIMENTO SET TIPO = 'S' WHERE TIPO = 'V'")});
    if (IMPOSTAZIONI.NOTE_ARTICOLO == QLatin1String("S"))
        aggiungi("NOTE_ARTICOLO");
    crea("WEB_ARTICOLO_CATEGORIA");
    if (variante(Variante::SceltaMisure)) {
        aggiungi("SCELTA");
        crea("TB_SCELTA");
        aggiungi("MISURE");
        crea("TB_MISURE");
    }
}

// Cash book, due dates, accounts, payment terms, VAT, catalogue, data repairs.
void passoPrimaNotaScadenzeIvaCatalogo()
{
    aggiungi("PRIMANOTA");
    indici("TB_MOVIMENTI");
    crea("TB_MOVSUDDIVISO_RELAZIONE");
    aggiungi("SCADENZIARIO");
    indici("TB_SCADENZIARIO");
    creaSeManca("TB_PRIMANOTA_IN_ATTESA");
    aggiungi("ANAGRAFICA");
    indici("TB_ANAGRAFICA");
    crea("TB_ANAGRAFICA_DESTINAZIONI");
    aggiungi("PAGAMENTI");
    aggiungi("IVA");
    crea("TB_DOCUMENTI_ORDINI");
    aggiungi("DOCUMENTI_ORDINI");
    indici("TB_DOCUMENTI_ORDINI");
    if (!variante(Variante::SenzaEsigibilita))
        correggiEsigibilita();
    crea("TB_ANAGRAFICA_NOTA");
    aggiungi("CATALOGO");
    sottocategorieNessuno();
    if (variante(Variante::IvaDaAliquota))
        esegui({QStringLiteral(
                    "UPDATE TB_MOVIMENTO SET CODICE_IVA = (SELECT MIN(TB_IVA.CODICE) FROM TB_IVA WHERE "
                    "ABS(TB_IVA.VALORE - TB_MOVIMENTO.IVA) < :TOLLERANZA) "),
                QStringLiteral("WHERE CODICE_IVA Is Null AND EXISTS (SELECT TB_IVA.CODICE FROM TB_IVA WHERE "
                               "ABS(TB_IVA.VALORE - TB_MOVIMENTO.IVA) < :TOLLERANZA)")},
               {{QStringLiteral("TOLLERANZA"), kTolleranzaAliquota}});
    if (variante(Variante::SottocategoriaZero))
        esegui({QStringLiteral("UPDATE TB_ARTICOLO "), QStringLiteral("SET SUBCATEGORIA = 0"),
                QStringLiteral("WHERE SUBCATEGORIA Is Null ")});
    crea("SCUO_ASSOCIA");
    aggiornaMovimentoEArticolo();
    CREA_VISTA_MOVIMENTI_COMPLESSIVI(archivio());
    scadenzeDelleSchedePagate();
}

// Reservations, pupils, schools.
void passoPrenotazioniAlunniScuole()
{
    crea("TB_ANAGRAFICA_PRENOTAZIONI_ANNI");
    aggiungi("PRENOTAZIONI_ANNI");
    crea("TB_ANAGRAFICA_PRENOTAZIONI");
    aggiungi("PAUSA");
    aggiungi("ACCONTI");
    // The column is added further on (ALUNNI): an older archive without it would stop here for ever.
    if (archivio().hasColumn(QStringLiteral("TB_PRENOTAZIONI"), QStringLiteral("QTA_INORDINE")))
        esegui({QStringLiteral("UPDATE TB_PRENOTAZIONI "), QStringLiteral("SET QTA_INORDINE = 0 "),
                QStringLiteral("WHERE QTA_INORDINE>1 and QTA = 1 and STATO = 2 ")},
               {}, true);
    aggiungi("CLASSE_IMPORTA");
    aggiornaTabelleLibri();
    aggiungi("ALUNNI");
    aggiungi("FLAG_01", "TB_PRENOTAZIONI");
    esegui({QStringLiteral("UPDATE TB_PRENOTAZIONI "), QStringLiteral("SET FLAG_01 = 0.0"),
            QStringLiteral("WHERE FLAG_01 Is Null ")},
           {}, true);
    aggiungi("FLAG_01", "TB_MOVIMENTO");
    indici("TB_MOVIMENTO"); // the column's own, which waited for it
    esegui({QStringLiteral("UPDATE TB_MOVIMENTO "), QStringLiteral("SET FLAG_01 = 0.0"),
            QStringLiteral("WHERE FLAG_01 Is Null ")});
    crea("TB_TIPOALUNNO");
    tipoClienteMultiplo();
}

// Counters, bills of materials, lots, empties, notes, e-invoice codes, agenda.
void passoLottiNoteFatturaElettronica()
{
    crea("TB_PROTOCOLLI_DISP");
    crea("TB_DISTINTABASE");
    aggiungi("DISTINTABASE");
    aggiungi("SUBCATGCLI");
    crea("TB_LOTTI");
    aggiungi("LOTTI");
    indici("TB_LOTTI");
    if (variante(Variante::Vuoti)) {
        crea("TB_MOVIMENTO_VUOTI");
        aggiungi("VUOTI");
    }
    crea("TB_MOVIMENTO_NOTA");
    crea("TB_DOCUMENTI_NOTA");
    indici("TB_DOCUMENTI_NOTA");
    for (const char *tabella : {"TB_PA_MODALITAPAGAMENTO", "TB_PA_REGIMEFISCALE", "TB_PA_TIPOCASSA",
                                "TB_PA_NATURA", "TB_PA_TIPODOCUMENTO"})
        crea(tabella);
    righeInizialiFatturaElettronica();
    // after the payment methods' table, so that a new archive has its terms from its first start
    pagamentiDaModalita();
    R_ERRORE errore;
    CREA_TABELLA(ARCHIVIO_DATI, QStringLiteral("TB_AGENDA"),
                 QStringLiteral("( CODICE INTEGER CONSTRAINT IDXCODICE PRIMARY KEY, DATA_START DATE ) "),
                 errore);
    aggiungi("AGENDA");
    // Indexes of the reservation engine's reads by title, pupil and supplier, of the class card,
    // the look-up by barcode and a supplier's titles.
    for (const char *tabella : {"TB_PRENOTAZIONI", "TB_INVENTARI", "TB_VENDETTAGLIO", "SCUO_LISTALIBRI",
                                "SCUO_CLASSE", "SCUO_ASSOCIA", "TB_ARTICOLO"})
        indici(tabella);
}

// TB_ULTIMI_CODICI, the highest code handed out per table (and key field): made once and filled,
// before any code is taken, from the largest value stored of every integer CODICE and of the other
// key fields the generators serve, so that no code of a row deleted since comes back.
void ultimiCodici()
{
    db::Database &db = archivio();
    const QString nome = QStringLiteral("TB_ULTIMI_CODICI");
    if (db.hasTable(nome)) {
        if (!inCorso(nome) && db.scalar(QStringLiteral("SELECT COUNT(*) FROM TB_ULTIMI_CODICI")).toInt() > 0)
            return;
    } else {
        iniziaInCorso(nome);
        try {
            db.exec(QStringLiteral("CREATE TABLE TB_ULTIMI_CODICI (CHIAVE VARCHAR(100) NOT NULL PRIMARY KEY, "
                                   "ULTIMO INTEGER NOT NULL)") +
                    (db.backend() == db::Backend::SQLite
                         ? QString()
                         : QStringLiteral(" DEFAULT CHARSET=utf8mb4 COLLATE=utf8mb4_general_ci")));
        } catch (const db::DbError &) {
            db.invalidateTable(nome);
            if (!db.hasTable(nome)) {
                schemaIncompleto();
                return;
            }
        }
        db.invalidateTable(nome);
        confine();
        schemaCambiato();
    }
    struct Chiave {
        QString tabella, campo;
    };
    QList<Chiave> chiavi;
    for (const QString &tabella : db.tables()) {
        const db::ColumnInfo *c = db.column(tabella, QStringLiteral("CODICE"));
        if (c && c->kind == db::ColumnInfo::Kind::Integer)
            chiavi.append({tabella, QStringLiteral("CODICE")});
    }
    for (const Chiave &k :
         {Chiave{QStringLiteral("TB_ANAGRAFICA"), QStringLiteral("COD_INTERNO")},
          Chiave{QStringLiteral("TB_SCADENZIARIO"), QStringLiteral("ORDINE")},
          Chiave{QStringLiteral("TB_DESKTOP"), QStringLiteral("BOTTONE_CODICE")},
          Chiave{QStringLiteral("TB_DOCUMENTI_ORDINI"), QStringLiteral("PROGRESSIVO_INVIO")}})
        if (db.hasColumn(k.tabella, k.campo))
            chiavi.append(k);
    db::Transaction transazione(db);
    int seminate = 0;
    for (const Chiave &k : std::as_const(chiavi)) {
        const int massimo =
            db.scalar(QStringLiteral("SELECT Max(") + k.campo + QStringLiteral(") FROM ") + k.tabella)
                .toInt();
        if (massimo <= 0)
            continue;
        alzaUltimoCodiceDato(
            k.campo == QLatin1String("CODICE") ? k.tabella : k.tabella + QLatin1Char('.') + k.campo, massimo);
        ++seminate;
    }
    fineInCorso(nome);
    transazione.commit();
    confine();
    SCRIVI_LOG(QStringLiteral("[SCHEMA] Ultimi codici dati registrati: %1").arg(seminate),
               QStringLiteral(".log"));
}

// The marks of documents and cards raised (never lowered) to the largest code that the columns
// naming them elsewhere hold, so that no new code reaches a row's dangling pointer. Every start:
// a read of each column, and a write only where a mark is below.
void ultimiCodiciDaPuntatori()
{
    db::Database &db = archivio();
    if (!db.hasTable(QStringLiteral("TB_ULTIMI_CODICI")))
        return;
    struct Puntatore {
        const char *tabella, *colonna, *condizione;
    };
    static const Puntatore documenti[] = {
        {"TB_SCHEDARIO", "COD_DOCUMENTO", nullptr},
        {"TB_MOVIMENTO", "COD_DOCUMENTO", nullptr},
        {"TB_MOVIMENTO", "COD_DOCUMENTO_PROV", nullptr},
        {"TB_DOCUMENTI", "COD_DOCUMENTO_PROV", nullptr},
        {"TB_DIFFERITI", "COD_DOCFATTURA", nullptr},
        {"TB_DIFFERITI", "COD_DOCDDT", nullptr},
        {"TB_DOCUMENTI_IVA", "COD_DOCUMENTO", nullptr},
        {"TB_DOCUMENTI_CORRIERE", "COD_DOCUMENTO", nullptr},
        {"TB_DOCUMENTI_NOTADATA", "COD_DOCUMENTO", nullptr},
        {"TB_DOCUMENTI_NOTA", "COD_DOCUMENTO", nullptr},
        {"TB_DOCUMENTI_AGENTE", "COD_DOCUMENTO", nullptr},
        {"TB_DOCUMENTI_SPEDIZIONI", "COD_DOCUMENTO", nullptr},
        {"TB_DOCUMENTI_COLLEGATI", "COD_DOCUMENTO", nullptr},
        {"TB_DOCUMENTI_ORDINI", "COD_DOCUMENTO", nullptr},
        {"TB_DOCUMENTI_DA_CONTABILIZZARE", "COD_DOCUMENTO", nullptr},
        {"TB_MOVIMENTO_NOTA", "COD_DOCUMENTO", nullptr},
        {"TB_MOVIMENTO_VUOTI", "COD_DOCUMENTO", nullptr},
        {"TB_PROVVIGIONI", "COD_DOCUMENTO", nullptr},
        {"TB_LOTTI", "COD_DOCUMENTO", nullptr},
        {"TB_VENDETTAGLIO", "COD_DOCUMENTO", nullptr},
        {"TB_AGENDA", "COD_DOCUMENTO", nullptr},
    };
    static const Puntatore schede[] = {
        {"TB_SCADENZIARIO", "COD_DOCUMENTO", "TB_COLLEGATO IS NULL OR TB_COLLEGATO = 'TB_SCHEDARIO'"},
        {"TB_MOVIMENTI", "COD_SCHEDARIO", nullptr},
        {"TB_CONTABILITA_DETTAGLIO", "COD_SCHEDARIO", nullptr},
        {"TB_DOCUMENTI_COLLEGATI", "COD_SCHEDARIO", nullptr},
        {"TB_PRIMANOTA_IN_ATTESA", "COD_SCHEDARIO", nullptr},
        {"TB_AGENDA", "COD_SCHEDARIO", nullptr},
        {"TB_SCHEDARIO_PAGAMENTO", "CODICE_COLLEGATO", "TB_COLLEGATO = 'TB_SCHEDARIO'"},
    };
    const auto massimo = [&](std::span<const Puntatore> puntatori) {
        int m = 0;
        for (const Puntatore &p : puntatori) {
            const QString tabella = QLatin1String(p.tabella), colonna = QLatin1String(p.colonna);
            if (!db.hasColumn(tabella, colonna))
                continue;
            if (p.condizione && !db.hasColumn(tabella, QStringLiteral("TB_COLLEGATO")))
                continue;
            QString sql = QStringLiteral("SELECT MAX(") + colonna + QStringLiteral(") FROM ") + tabella;
            if (p.condizione)
                sql += QStringLiteral(" WHERE ") + QLatin1String(p.condizione);
            m = std::max(m, bound::scalar(db, sql).toInt());
        }
        return m;
    };
    const auto alza = [&](const QString &chiave, int valore) {
        if (valore <= 0)
            return;
        const QVariant ora = bound::scalar(
            db, QStringLiteral("SELECT ULTIMO FROM TB_ULTIMI_CODICI WHERE CHIAVE = ?"), {chiave});
        if (!ora.isNull() && ora.toInt() >= valore)
            return;
        db::Transaction transazione(db);
        alzaUltimoCodiceDato(chiave, valore);
        transazione.commit();
        SCRIVI_LOG(QStringLiteral("[SCHEMA] Ultimo codice di %1 alzato a %2 dai riferimenti")
                       .arg(chiave)
                       .arg(valore),
                   QStringLiteral(".log"));
    };
    alza(QStringLiteral("TB_DOCUMENTI"), massimo(documenti));
    alza(QStringLiteral("TB_SCHEDARIO"), massimo(schede));
}

// The steps in their order.
void passi()
{
    passoTabelleAccessorie();
    passoUsatoCorsiWeb();
    passoNazioniOpzioniContabilita();
    passoListiniTipiDocumentoUtentiVendite();
    passoArticoliAlimentariListini();
    passoAnagraficheDocumentiSchede();
    passoPrimaNotaScadenzeIvaCatalogo();
    passoPrenotazioniAlunniScuole();
    passoLottiNoteFatturaElettronica();
}

} // namespace

QString MESSAGGIO_CODICE_DESTINATARIO_AGGIUNTO()
{
    return QStringLiteral("Le anagrafiche hanno ora il \"Codice Destinatario\" della fattura elettronica: "
                          "indicarlo nella scheda di ogni cliente che la riceve (codice di 7 caratteri, o "
                          "la PEC).");
}

void AGGIORNA_STRUTTURA_DATABASE()
{
    if (IMPOSTAZIONI.TIPO_DATABASE == 2)
        return;
    const FlagAllaFine flag;
    db::Database &db = archivio();
    db.invalidateStructure();
    dimenticaInCorso();
    if (!CREA_SCHEMA_BASE(db).isEmpty())
        schemaCambiato();
    // before any code is taken, wherever the upgrade is allowed or not
    ultimiCodici();
    ultimiCodiciDaPuntatori();
    if (!AGGIORNAMENTO_CONSENTITO(IMPOSTAZIONI.UTENTE_CORRENTE, IMPOSTAZIONI.ZUPCOD,
                                  IMPOSTAZIONI.TIPO_DATABASE)) {
        if (variante(Variante::CentriCosto))
            crea("TB_CENTRICOSTO");
        return;
    }
    passi();
    segnaSchemaCompleto();
}
