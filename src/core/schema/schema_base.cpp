/*
 * Lists the tables a database must have before its schema upgrade runs, each as a constant
 * Jet-style column list, and creates whichever are missing. Each TabellaBase entry gives a name,
 * an optional key column, its column list and, for some tables, the description column of a code-0
 * "(Nessuno)" row. colonneBase parses a list with leggiElencoColonne and gives its numeric non-key
 * columns a default of 0. CREA_SCHEMA_BASE turns each missing entry into a CREATE TABLE in the
 * database's dialect and writes the code-0 row where the entry names one. tabelleBase and
 * tabellaBase give other schema code, such as the table of text sizes, read access to the same
 * array.
 */
#include "core/schema/schema_base.h"

#include "core/base/log.h"
#include "core/schema/schema_upgrade_util.h"

#include <QVariantMap>

namespace schema
{

namespace
{

// Keys: integer CODICE where the program numbers the rows; none where the table
// has none (reservations, publisher-supplier links) or the rows are identified by other
// columns (links, detail rows).
const TabellaBase kTabelleBase[] = {
    // System, users and companies
    {"TB_UTENTI", nullptr, "UTENTE TEXT(15), PASSWORD TEXT(255), PPASSWORD TEXT(255)", nullptr},
    {"TB_DITTA", "CODICE",
     "CODICE INTEGER, ZUPCOD INTEGER, RAGSOC TEXT(80), COGNOME TEXT(50), NOME TEXT(50), FISC_VIA "
     "TEXT(80), FISC_NCIV TEXT(20), FISC_LOCALITA TEXT(50), FISC_PROV TEXT(2), FISC_CAP TEXT(5), "
     "MERCE_VIA TEXT(80), MERCE_NCIV TEXT(20), MERCE_LOCALITA TEXT(50), MERCE_PROV TEXT(2), PIVA "
     "TEXT(20), CF TEXT(20), TEL TEXT(30), FAX TEXT(30), E_MAIL TEXT(80), Logo TEXT(255), NTRIBUNALE "
     "TEXT(50), NCCIAA TEXT(50), SITO TEXT(100)",
     nullptr},
    // Accounts
    {"TB_ANAGRAFICA", "CODICE",
     "CODICE INTEGER, COD_TIPO TEXT(1), COD_SUBCATCLI INTEGER, CONDIZ_PAGA INTEGER, RAGSOC TEXT(80), "
     "RAGSOC2 TEXT(80), COGNOME TEXT(50), NOME TEXT(50), FISC_VIA TEXT(80), FISC_NCIV TEXT(20), "
     "FISC_LOCALITA TEXT(50), FISC_PROV TEXT(2), CAP TEXT(5), MRAGSOC TEXT(80), MRAGSOC2 TEXT(80), "
     "MERCE_VIA TEXT(80), MERCE_NCIV TEXT(20), MERCE_LOCALITA TEXT(50), MERCE_PROV TEXT(2), MERCE_CAP "
     "TEXT(5), PIVA TEXT(20), CF TEXT(20), TEL TEXT(30), FAX TEXT(30), E_MAIL TEXT(80), NOTE MEMO, "
     "CODICE_WEB INTEGER, SCU_ACCONTO_L DOUBLE, SCU_SACCONTO_E DOUBLE, "
     // read by the upgrade's fill of the documents' agents before its later step adds them
     "COD_AGENTE INTEGER, PERC_AGENTI DOUBLE",
     nullptr},
    {"TB_TIPOANAGRAFICA", "CODICE", "CODICE TEXT(1), DESCR TEXT(50)", nullptr},
    {"TB_SUBCATEGCLI", "CODICE", "CODICE INTEGER, DESCR_SUBCATCLI TEXT(50)", nullptr},
    {"TBU_SUBCATGCLI", nullptr, "COD_CATEGCLI TEXT(1), COD_SUBCATEGCLI INTEGER", nullptr},
    {"TB_NAZIONI", "CODICE", "CODICE INTEGER, NAZIONE TEXT(50), SIGLA TEXT(5), TIPO_NAZIONE INTEGER",
     nullptr},
    // Catalogue
    {"TB_ARTICOLO", "CODICE",
     "CODICE INTEGER, COD_INTERNO TEXT(35), DESCRIZIONE TEXT(255), MARCA INTEGER, CATEGORIA INTEGER, "
     "SUBCATEGORIA INTEGER, LINEA TEXT(255), LINEA_2 TEXT(100), COD_IVA INTEGER, FORMATO TEXT(50), "
     "PEZZO TEXT(20), PREZZO DOUBLE, PREZZO_ACQ DOUBLE, PREZZO_UK DOUBLE, PESO DOUBLE, QTA DOUBLE, "
     "QTA_MIN DOUBLE, SC_VENDITA DOUBLE, CODBAR_UNITARIO TEXT(20), CODBAR_CONFEZIO TEXT(20), "
     "IVAINCLUSAA LOGICAL, UBICAZIONE TEXT(50), PESO_COMPLESSIVO_IMBALLO DOUBLE, FL_SOCIAL INTEGER",
     nullptr},
    {"TB_MARCA", "CODICE", "CODICE INTEGER, DESCRIZIONE TEXT(40), LINK_LOGO TEXT(60), RIF_VESPRA TEXT(20)",
     "DESCRIZIONE"},
    {"TB_CATEGORIA", "CODICE",
     "CODICE INTEGER, DESCRIZIONE TEXT(40), TIT_SOTTOCATEG TEXT(50), TIT_LINEA TEXT(50), TIT_LINEA_2 "
     "TEXT(50), DESCRIZIONE_FR TEXT(40), DESCRIZIONE_ES TEXT(40), DESCRIZIONE_UK TEXT(40)",
     "DESCRIZIONE"},
    {"TB_SUBCATEG", "CODICE", "CODICE INTEGER, DESCRSUBCAT TEXT(85), RIF_VESPRA TEXT(20)", nullptr},
    {"TBU_CATEG", nullptr, "COD_CATEGORIA INTEGER, COD_SOTTOCATEGORIA INTEGER", nullptr},
    {"TB_UNITAMISURA", "CODICE", "CODICE INTEGER, UNITA_MISURA TEXT(20), UNITARIO LOGICAL", "UNITA_MISURA"},
    {"TB_UNITACAMBIO", nullptr, "VALUTA_1 INTEGER, VALORE_1 DOUBLE, VALUTA_2 INTEGER, VALORE_2 DOUBLE",
     nullptr},
    {"TBU_CATEGTAGLIE", nullptr, "COD_CATEGORIA INTEGER", nullptr},
    {"TB_EAN", nullptr, "RIFERI_EAN TEXT(15), CODICE_EAN TEXT(15)", nullptr},
    {"TB_GUSTO", "CODICE", "CODICE INTEGER, GUSTO TEXT(60)", nullptr},
    {"TB_SESSO", "CODICE", "CODICE TEXT(1), DSESSO TEXT(30)", nullptr},
    {"TB_TAGLIE", "CODICE", "CODICE INTEGER, TAGLIA TEXT(30), VAL_01 TEXT(30)", "TAGLIA"},
    {"TB_COLORI", "CODICE", "CODICE INTEGER, COLORE TEXT(50)", nullptr},
    {"TB_COLORE", "CODICE", "CODICE INTEGER, COLORE TEXT(50)", "COLORE"},
    // Prices and stock
    {"TB_PREZZI", nullptr, "COD_ARTICOLO INTEGER, COD_LISTINO INTEGER, PREZZO DOUBLE", nullptr},
    {"LISTINO_MOVIMENTO", nullptr, "COD_LISTDOC INTEGER, COD_ARTICOLO INTEGER, PREZZO DOUBLE, SC_01 DOUBLE",
     nullptr},
    {"TB_INVENTARI", nullptr,
     "COD_ARTICOLO INTEGER, DATA_INVENTARIO TEXT(10), QTA_PRESENTE DOUBLE, PREZZO_ACQUISTO DOUBLE, "
     "PREZZO_VENDITA DOUBLE, VALORE_IVA DOUBLE",
     nullptr},
    {"TB_VENDETTAGLIO", nullptr, "COD_ARTICOLO INTEGER, DATA DATE, QTA DOUBLE", nullptr},
    {"TB_NUTRIENTI", "CODICE", "CODICE INTEGER, DESCRIZIONE TEXT(80)", nullptr},
    {"TB_NUTRIZIONALE", nullptr, "COD_PRODOTTO INTEGER, COD_ELEMENTO INTEGER, VALORE DOUBLE", nullptr},
    // Documents and lines
    {"TB_DOCUMENTI", "CODICE",
     "CODICE INTEGER, COD_TIPO INTEGER, COD_ANAG INTEGER, MOVIM_NUM TEXT(20), MOVIM_DATA DATE, RESA "
     "LOGICAL, COD_PAGAMENTO INTEGER, PAGAMENTO TEXT(100), PAGATO LOGICAL, COD_AGENTE INTEGER, "
     "SP_TRASPORTO DOUBLE, SP_BOLLI DOUBLE, SP_INCASSO DOUBLE, SP_VARIE DOUBLE, MEZZO_VETTORE LOGICAL, "
     "MEZZO_CEDENTE LOGICAL, MEZZO_CESSIONARIO LOGICAL, PORTO TEXT(50), ASPETTO TEXT(50), CAUS_TRASP "
     "TEXT(50), N_COLLI INTEGER, PESO DOUBLE, QUADRATURA INTEGER, STATO_STAMPA INTEGER",
     nullptr},
    {"TB_MOVIMENTO", nullptr,
     "COD_DOCUMENTO INTEGER, COD_ARTICOLO INTEGER, DESCRIZIONE TEXT(255), PREZZO DOUBLE, COD_MONETA "
     "INTEGER, IVA DOUBLE, QTA DOUBLE, TIPO TEXT(1), SC1 DOUBLE, SC2 DOUBLE, SC3 DOUBLE, PEZZO "
     "TEXT(20), STATO INTEGER, DATA_CONSEGNA DATE",
     nullptr},
    {"TB_TIPIDOC", "CODICE", "CODICE INTEGER, DESCRIZONE TEXT(50), COD_SINT TEXT(4)", nullptr},
    {"TB_DIFFERITI", nullptr, "COD_DOCFATTURA INTEGER, COD_DOCDDT INTEGER", nullptr},
    {"TB_TESTI_STANDARD", "CODICE", "CODICE INTEGER, TIPO_TESTO TEXT(50), TESTO MEMO", nullptr},
    {"TB_DOCUMENTI_IVA", nullptr, "COD_DOCUMENTO INTEGER, COD_IVA INTEGER, IMPONIBILE DOUBLE, IMPOSTA DOUBLE",
     nullptr},
    {"TB_DOCUMENTI_CORRIERE", nullptr,
     "COD_DOCUMENTO INTEGER, SPEDITO LOGICAL, VABLNP INTEGER, VABLNA INTEGER, VABNRS INTEGER, VABNSP "
     "INTEGER, VABZNC INTEGER",
     nullptr},
    {"TB_DOCUMENTI_NOTADATA", nullptr, "COD_DOCUMENTO INTEGER, DATA DATE, NOTA MEMO", nullptr},
    {"TB_PROVVIGIONI", nullptr, "COD_DOCUMENTO INTEGER, COD_AGENTE INTEGER, PROVVIGIONE DOUBLE", nullptr},
    // Accounting, payments and banks
    {"TB_SCHEDARIO", "CODICE",
     "CODICE INTEGER, COD_DOCUMENTO INTEGER, COD_TIPO INTEGER, ANAGRAFICA INTEGER, CLI_FOR TEXT(1), "
     "DAREAVERE INTEGER, AGENTE INTEGER, DESCRIZIONE TEXT(100), DATA_MOVIMENTO DATE, NUM_MOVIMENTO "
     "TEXT(20), TOTALE_IMPONIBILE DOUBLE, TOTALE_IVA DOUBLE, COD_PAGAMENTO INTEGER, PAGATO LOGICAL",
     nullptr},
    {"TB_SCHEDARIO_PAGAMENTO", "CODICE",
     "CODICE COUNTER, CODICE_COLLEGATO INTEGER, TB_COLLEGATO TEXT(50), IMPORTO DOUBLE, DATA_PAGAMENTO "
     "DATE, IBAN TEXT(40), COD_PAGAMENTO INTEGER, N_ASSEGNO TEXT(30)",
     nullptr},
    {"TB_SCADENZIARIO", nullptr,
     "COD_DOCUMENTO INTEGER, ORDINE INTEGER, DM_SCADENZA DATE, IMPORTO DOUBLE, STATO LOGICAL, "
     "DATAPRESENTAZIONE TEXT(10)",
     nullptr},
    {"TB_PAGAMENTI", "CODICE",
     "CODICE INTEGER, PAGA_DESCR TEXT(50), TIPOSCADENZA TEXT(10), PAGATO LOGICAL, RIBA LOGICAL", nullptr},
    {"TB_PAGAGIORNI", nullptr, "COD_PAGAMENTO INTEGER, GIORNI INTEGER", nullptr},
    {"TB_IVA", "CODICE", "CODICE INTEGER, DESCRIZIONE TEXT(50), VALORE DOUBLE, MOLTIMPO DOUBLE",
     "DESCRIZIONE"},
    {"TB_MONETE", "CODICE", "CODICE INTEGER, DESCRIZIONE TEXT(50), COD_MONETA TEXT(10), SIMBOLO TEXT(5)",
     nullptr},
    {"TB_CAMBIO", nullptr, "VALUTA_1 INTEGER, VALUTA_2 INTEGER, VALORE_1 DOUBLE, VALORE_2 DOUBLE", nullptr},
    {"TB_MOVIMENTI", "CODICE",
     "CODICE INTEGER, COD_ANAGRAFICA INTEGER, COD_VALUTA INTEGER, COD_MOVIMENTO INTEGER, TIPO_CLIENTE "
     "TEXT(1), IMPORTO_IMPONIBILE DOUBLE, IMPORTO_IVA DOUBLE, DESCRIZIONE TEXT(100), TRASFERITO "
     "INTEGER, FLAG_EU INTEGER, REG_DATA DATE, MOV_DATA DATE, PAGATO LOGICAL, COD_COSTO TEXT(10), "
     "COD_CONTO INTEGER, N_FATTURA TEXT(20), N_ASSEGNO TEXT(30), COD_SCHEDARIO INTEGER, COD_CAUSALE "
     "TEXT(10)",
     nullptr},
    {"TB_MOVSUDDIVISO", "CODICE",
     "CODICE INTEGER, COD_PRIMANOTA INTEGER, IMPORTO DOUBLE, DESCRIZIONE TEXT(100)", nullptr},
    {"TB_CONTI", "CODICE", "CODICE INTEGER, DESCR_CONTO TEXT(80)", nullptr},
    {"TB_CONTABILITA_DETTAGLIO", "CODICE",
     "CODICE INTEGER, COD_SCHEDARIO INTEGER, COD_IVA INTEGER, COD_PIANOCONTI TEXT(20), ORDINE INTEGER, "
     "IMPORTO_IMPONIBILE DOUBLE, IMPORTO_IVA DOUBLE, COSTORICAVO INTEGER, DESCRIZIONE TEXT(100)",
     nullptr},
    {"TB_BANCHE", "CODICE",
     "CODICE INTEGER, BANCA TEXT(80), SPORTELLO TEXT(80), INDIRIZZO TEXT(80), LOCALITA TEXT(50), "
     "COMUNE TEXT(50), CAP TEXT(5), PR TEXT(2), ABI INTEGER, CAB TEXT(5)",
     nullptr},
    // Schools and reservations
    {"SCUO_SCUOLA", "CODICE",
     "CODICE INTEGER, TIPO TEXT(50), NOMINATIVO TEXT(80), INDIRIZZO TEXT(80), N_CIV TEXT(20), COMUNE "
     "TEXT(50), PROVINCIA TEXT(2), CAP TEXT(5), TEL TEXT(30), FAX TEXT(30)",
     "NOMINATIVO"},
    {"SCUO_CLASSE", "CODICE",
     "CODICE INTEGER, SCUOLA INTEGER, CLASSE INTEGER, SEZIONE TEXT(30), MATERIA INTEGER, AGG_DATA "
     "DATE, NCAR TEXT(10)",
     nullptr},
    {"SCUO_LISTALIBRI", "CODICE", "CODICE INTEGER, CLASSE INTEGER, LIBRO INTEGER, A INTEGER, B INTEGER",
     nullptr},
    {"SCUO_SPECIALIZZA", "CODICE", "CODICE INTEGER, SPECIALIZZA TEXT(80)", "SPECIALIZZA"},
    {"SCUO_INSEGNANTI", nullptr, "COD_ANAGRAFICA INTEGER, COD_SCUOLA INTEGER", nullptr},
    {"SCUO_ACCONTI", "CODICE", "CODICE INTEGER, CODICE_CLIENTE INTEGER, DATA_VERSAMENTO DATE, IMPORTO DOUBLE",
     nullptr},
    {"TB_PRENOTAZIONI", nullptr,
     "CLIENTE INTEGER, LIBRO INTEGER, RIF_LISTA INTEGER, DATA_PRENOT DATE, QTA DOUBLE, QTA_RIT DOUBLE, "
     "STATO INTEGER, DATA_CONSEGNA DATE, COD_ORDINE INTEGER, DATA_ORIDINATO DATE, STATO_STAMPA INTEGER, "
     // repaired at every run before the step that adds it
     "QTA_INORDINE DOUBLE",
     nullptr},
    {"TB_USATO", "CODICE", "CODICE INTEGER, COD_LIBRO INTEGER, QTA DOUBLE, STATO INTEGER, DATA_VENDITA DATE",
     nullptr},
    // Installation-specific tables that the upgrade extends
    {"TB_ANAGRAFICA_ISTRUTTORI", nullptr, "COD_ANAGRAFICA INTEGER", nullptr},
    {"TB_SITE_EVENTS_ISCRIZIONI", nullptr, "COD_ANAGRAFICA INTEGER", nullptr},
    {"TB_ASSOCIAZIONE_STATUS", "CODICE", "CODICE INTEGER, DESCRIZIONE TEXT(60)", nullptr},
    {"TB_SITE_EVENTS_PACCHETTI_TIPO", "CODICE_ID", "CODICE_ID INTEGER, NOME_TIPOLOGIA TEXT(60)", nullptr},
    {"TB_SITE_EVENTS", nullptr, "CODICE INTEGER", nullptr},
    {"WEB_CATEGORIA_REL", nullptr, "COD_CATEGORIA INTEGER, COD_CATEGORIA_WEB INTEGER", nullptr},
    {"TB_SENTIERO", "CODICE", "CODICE INTEGER, DESCRIZIONE TEXT(80)", nullptr},
    {"TB_SENTIERO_ELEMENTI", nullptr, "COD_SENTIERO INTEGER", nullptr},
    {"TB_SENTIERO_GIRO", nullptr, "COD_SENTIERO INTEGER", nullptr},
    // Address tables of the archive read by the account card
    {"Province", "CODPRO", "CODPRO TEXT(2), DESPRO TEXT(50)", nullptr},
    {"Localita", "CODICE", "CODICE INTEGER, DESCR_LOCALITA TEXT(40), CAP TEXT(5), COD_PROV TEXT(2)", nullptr},
    {"Tb_Multicap", nullptr,
     "VINDIRIZZO TEXT(80), CAP TEXT(5), COMUNE TEXT(50), CODPRO TEXT(2), TOPONIMO TEXT(80), COD_TOPOMASTICO "
     "INTEGER, N_CIV TEXT(20)",
     nullptr},
    {"Tb_TipoTopon", nullptr, "CODICE INTEGER, TOPONIMO TEXT(30), DESCRIZIONE TEXT(30)", nullptr},
};

// Every type word other than TEXT, MEMO, DATE and COUNTER counts as a number here, so INTEGER,
// DOUBLE and LOGICAL columns all do.
bool numerico(const ColonnaJet &c)
{
    // Built once, on the first call; the words are compared with the upper-case type that
    // leggiColonna stores.
    static const QStringList testi = {QStringLiteral("TEXT"), QStringLiteral("MEMO"), QStringLiteral("DATE"),
                                      QStringLiteral("COUNTER")};
    return !testi.contains(c.tipo);
}

} // namespace

// A view over the static array that stays valid for the whole run; callers walk it in the order
// the entries are listed.
std::span<const TabellaBase> tabelleBase()
{
    return kTabelleBase;
}

// A linear search that ignores case, so "tb_iva" finds TB_IVA; nullptr when no entry has that
// name. The pointer points into the static array and never dangles.
const TabellaBase *tabellaBase(const QString &nome)
{
    for (const TabellaBase &t : kTabelleBase)
        if (nome.compare(QLatin1String(t.nome), Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

QList<ColonnaJet> colonneBase(const TabellaBase &tabella)
{
    // A definition the reader refuses throws std::invalid_argument, which passes to the caller.
    QList<ColonnaJet> colonne = leggiElencoColonne(QLatin1String(tabella.colonne));
    // A column gets DEFAULT 0 when it is numeric, has no default of its own and is not the key. In
    // TB_IVA, CODICE is the key and gets none, VALORE and MOLTIMPO get 0, and DESCRIZIONE, a text,
    // gets none. In a table without a key, every numeric column gets it.
    for (ColonnaJet &c : colonne)
        if (numerico(c) && c.predefinito.isEmpty() &&
            !(tabella.chiave && c.nome == QLatin1String(tabella.chiave)))
            c.predefinito = QStringLiteral("0");
    // The columns come back in list order, which creaTabellaSql keeps in the CREATE TABLE.
    return colonne;
}

QStringList CREA_SCHEMA_BASE(db::Database &db)
{
    // The dialect decides every type, quote and key clause that creaTabellaSql writes.
    const Dialetto dialetto = dialettoDi(db.backend());
    // Names of the tables created here, in array order.
    QStringList fatte;
    // A new archive (the upgrade has not made TB_PROTOCOLLI yet): the server commits each table by
    // itself, so an empty table whose code-0 row a kill cut off gets it now.
    const bool nuovo = !db.hasTable(QStringLiteral("TB_PROTOCOLLI"));
    // The creations and the code-0 rows run inside this local transaction, which is committed once
    // after the loop.
    TransazioneLocale transazione(db);
    // Tables are handled in the array's order, and the returned list keeps that order.
    for (const TabellaBase &t : kTabelleBase) {
        const QString nome = QLatin1String(t.nome);
        // An existing table is never altered; it is only looked at for a missing code-0 row.
        if (db.hasTable(nome)) {
            // An existing table gets that row only when its entry names a description column, the
            // archive is new and the table has no row at all, as with an empty TB_IVA left by an
            // interrupted creation. Such a table is not added to the returned list.
            if (!t.nessuno || !nuovo ||
                db.scalar(QStringLiteral("SELECT COUNT(*) FROM ") + nome).toLongLong() > 0)
                continue;
        } else {
            // A nullptr key becomes an empty name, for which creaTabellaSql adds no PRIMARY KEY
            // clause.
            const QString chiave = t.chiave ? QLatin1String(t.chiave) : QString();
            // The column list is parsed afresh for each creation, with the 0 defaults that
            // colonneBase adds.
            db.exec(creaTabellaSql(nome, colonneBase(t), chiave, dialetto));
            confine();
            // Only tables created here are listed, and only they bring on the structure reset and
            // the log below.
            fatte << nome;
        }
        // A table just created gets its row whether or not the archive is new. Every entry with a
        // description column also names a key, and the INSERT writes code 0 into it.
        if (t.nessuno) {
            // Only the key and the description are given; the other columns take their defaults,
            // which are 0 for the numeric ones.
            db.exec(QStringLiteral("INSERT INTO %1 (%2, %3) VALUES (0, :DESCRIZIONE)")
                        .arg(nome, QLatin1String(t.chiave), QLatin1String(t.nessuno)),
                    {{QStringLiteral("DESCRIZIONE"), QStringLiteral("(Nessuno)")}});
            confine();
        }
    }
    // The commit comes after the whole loop, so the code-0 rows of all tables are committed
    // together.
    transazione.commit();
    confine();
    if (!fatte.isEmpty()) {
        // Called only when at least one table was created; code-0 rows added alone do not call it.
        db.invalidateStructure();
        SCRIVI_LOG(QStringLiteral("[SCHEMA] Tabelle di base create: ") + fatte.join(QStringLiteral(", ")),
                   QStringLiteral(".log"));
    }
    // Empty when every base table already existed, even if code-0 rows were added.
    return fatte;
}

} // namespace schema
