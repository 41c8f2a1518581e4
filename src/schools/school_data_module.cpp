/*
 * Builds the school register as three linked tables (schools, their classes, each class's titles),
 * each inserted row taking a new code, each post error going to a duplicate-code handler, and
 * lookups filling the calculated columns. The scratch queries serve the lookups and the
 * reservation routines. The constructor only wires the components; DataModuleCreate must run next
 * to open the tables from master to detail and create the missing school accounts. The reservation
 * routines pass the main archive to the installed reservation services and hand their results
 * back.
 */
#include "schools/school_data_module.h"

#include "core/data/archive.h"
#include "core/data/bound_sql.h"
#include "core/records/codes.h"
#include "core/records/loaders_fields.h"
#include "core/records/loaders_lookups.h"
#include "core/session/data_module.h"

// Set by the data module callback registered in REGISTRA_FINESTRE_SCUOLE.
TACCESSO_DATIS *ACCESSO_DATIS = nullptr;

namespace
{

// Each apostrophe becomes a space, e.g. "Dell'Arte" gives "Dell Arte"; used on the names and
// places copied into the school accounts.
QString senzaApostrofi(QString testo)
{
    return testo.replace(QLatin1Char('\''), QLatin1Char(' '));
}

} // namespace

// Any other state gives an empty string, so the TIPO column stays blank.
QString TESTO_ADOZIONE(int stato)
{
    switch (stato) {
    case 0:
        return QStringLiteral("Adottato");
    case 1:
        return QStringLiteral("Posseduto");
    case 2:
        return QStringLiteral("Facoltativo");
    default:
        return QString();
    }
}

// Every component uses the main archive except QTMP_SUPPORTO_01, which uses the support archive.
TACCESSO_DATIS::TACCESSO_DATIS(QObject *parent)
    : QObject(parent), TB_SCUOLA(ARCHIVIO_DATI, this), TB_LIBRI(ARCHIVIO_DATI, this),
      TB_CLASSE(ARCHIVIO_DATI, this), QTMP_S01(ARCHIVIO_DATI, this), QTMP_S02(ARCHIVIO_DATI, this),
      QTMP_S03(ARCHIVIO_DATI, this), QTMP_SUPPORTO_01(NOME_ARCHIVIO_SUPPORTO, this)
{
    TB_SCUOLA.SetName(QStringLiteral("TB_SCUOLA"));
    TB_SCUOLA.TableName = QStringLiteral("SCUO_SCUOLA");
    TB_SCUOLA.AfterInsert = [this](db::DataSet &ds) { TB_SCUOLAAfterInsert(ds); };
    TB_SCUOLA.OnPostError = [this](db::DataSet &ds, const db::DbError &e) {
        return TB_SCUOLAPostError(ds, e);
    };

    TB_CLASSE.SetName(QStringLiteral("TB_CLASSE"));
    TB_CLASSE.TableName = QStringLiteral("SCUO_CLASSE");
    TB_CLASSE.IndexFieldNames = QStringLiteral("SCUOLA");
    // Classes follow the current school: its CODICE is matched against the class's SCUOLA, the
    // same field the index is on.
    TB_CLASSE.SetMasterSource(&TB_SCUOLA, {QStringLiteral("CODICE")}, {QStringLiteral("SCUOLA")});
    TB_CLASSE.AddCalcField(QStringLiteral("INDIRIZZO"));
    // One lookup query runs per calculated row, turning the class's MATERIA code into the course
    // name shown in INDIRIZZO.
    TB_CLASSE.OnCalcFields = [this](db::DataSet &ds) {
        const QVariant corso = bound::scalar(
            archivio(), QStringLiteral("SELECT SPECIALIZZA FROM SCUO_SPECIALIZZA WHERE CODICE = ?"),
            {ds.FieldByName(QStringLiteral("MATERIA")).AsInteger()});
        ds.FieldByName(QStringLiteral("INDIRIZZO")).SetValue(corso.toString());
    };
    TB_CLASSE.AfterInsert = [this](db::DataSet &ds) { TB_CLASSEAfterInsert(ds); };
    TB_CLASSE.OnPostError = [this](db::DataSet &ds, const db::DbError &e) {
        return TB_CLASSEPostError(ds, e);
    };

    TB_LIBRI.SetName(QStringLiteral("TB_LIBRI"));
    TB_LIBRI.TableName = QStringLiteral("SCUO_LISTALIBRI");
    TB_LIBRI.IndexFieldNames = QStringLiteral("CLASSE");
    // Titles follow the current class through its CODICE and the list's CLASSE.
    TB_LIBRI.SetMasterSource(&TB_CLASSE, {QStringLiteral("CODICE")}, {QStringLiteral("CLASSE")});
    for (const char *campo : {"EDITORE", "TITOLO", "TIPO", "MATERIA"})
        TB_LIBRI.AddCalcField(QString::fromLatin1(campo));
    TB_LIBRI.OnCalcFields = [this](db::DataSet &ds) { TB_LIBRICalcFields(ds); };
    TB_LIBRI.AfterInsert = [this](db::DataSet &ds) { TB_LIBRIAfterInsert(ds); };
    TB_LIBRI.BeforePost = [this](db::DataSet &ds) { TB_LIBRIBeforePost(ds); };
    TB_LIBRI.OnPostError = [this](db::DataSet &ds, const db::DbError &e) { return TB_LIBRIPostError(ds, e); };

    QTMP_S01.SetName(QStringLiteral("QTMP_S01"));
    QTMP_S01.RequestLive = true;
    // QTMP_S01 and QTMP_SUPPORTO_01 start with the same statement on different archives; QTMP_S02
    // and QTMP_S03 start with none, and QTMP_S03 is filled by selezionaPerCodice in
    // TB_LIBRICalcFields.
    QTMP_S01.SQL << QStringLiteral("select * from TB_PRENOTAZIONI");
    QTMP_S02.SetName(QStringLiteral("QTMP_S02"));
    QTMP_S02.RequestLive = true;
    QTMP_S03.SetName(QStringLiteral("QTMP_S03"));
    QTMP_S03.RequestLive = true;
    QTMP_SUPPORTO_01.SetName(QStringLiteral("QTMP_SUPPORTO_01"));
    QTMP_SUPPORTO_01.RequestLive = true;
    QTMP_SUPPORTO_01.SQL << QStringLiteral("select * from TB_PRENOTAZIONI");
}

TACCESSO_DATIS::~TACCESSO_DATIS()
{
    // Closes the details before their masters: titles, then classes, then schools, then the
    // scratch queries.
    for (db::DataSet *ds : std::initializer_list<db::DataSet *>{&TB_LIBRI, &TB_CLASSE, &TB_SCUOLA, &QTMP_S01,
                                                                &QTMP_S02, &QTMP_S03, &QTMP_SUPPORTO_01})
        ds->Close();
}

db::Database &TACCESSO_DATIS::archivio() const
{
    return db::Database::byName(ARCHIVIO_DATI);
}

void TACCESSO_DATIS::DataModuleCreate()
{
    // Opened from master to detail so each detail has its master open to follow; the accounts are
    // created only after the tables are open.
    TB_SCUOLA.Open();
    TB_CLASSE.Open();
    TB_LIBRI.Open();
    CREA_CLIENTI_SCUOLE();
}

void TACCESSO_DATIS::TB_SCUOLAAfterInsert(db::DataSet &ds)
{
    // A code already taken is handled when posting, by TB_SCUOLAPostError.
    ds.FieldByName(QStringLiteral("CODICE")).SetAsInteger(GENERA_CODICE(QStringLiteral("SCUO_SCUOLA")));
}

db::PostErrorAction TACCESSO_DATIS::TB_SCUOLAPostError(db::DataSet &ds, const db::DbError &e)
{
    // The handler built for SCUO_SCUOLA is called at once with the failed row and the error, and
    // its action is what the dataset does next.
    return nuovoCodiceSeDuplicato(QStringLiteral("SCUO_SCUOLA"))(ds, e);
}

void TACCESSO_DATIS::TB_CLASSEAfterInsert(db::DataSet &ds)
{
    ds.FieldByName(QStringLiteral("CODICE")).SetAsInteger(GENERA_CODICE(QStringLiteral("SCUO_CLASSE")));
    // The new class belongs to the school currently on the master table.
    ds.FieldByName(QStringLiteral("SCUOLA"))
        .SetAsInteger(TB_SCUOLA.FieldByName(QStringLiteral("CODICE")).AsInteger());
}

db::PostErrorAction TACCESSO_DATIS::TB_CLASSEPostError(db::DataSet &ds, const db::DbError &e)
{
    return nuovoCodiceSeDuplicato(QStringLiteral("SCUO_CLASSE"))(ds, e);
}

void TACCESSO_DATIS::TB_LIBRIAfterInsert(db::DataSet &ds)
{
    ds.FieldByName(QStringLiteral("CODICE")).SetAsInteger(GENERA_CODICE(QStringLiteral("SCUO_LISTALIBRI")));
}

void TACCESSO_DATIS::TB_LIBRIBeforePost(db::DataSet &ds)
{
    // Runs on every post, edits included: CLASSE is set again from the current class and B is
    // reset to 0.
    ds.FieldByName(QStringLiteral("CLASSE"))
        .SetAsInteger(TB_CLASSE.FieldByName(QStringLiteral("CODICE")).AsInteger());
    ds.FieldByName(QStringLiteral("B")).SetAsInteger(0);
}

db::PostErrorAction TACCESSO_DATIS::TB_LIBRIPostError(db::DataSet &ds, const db::DbError &e)
{
    return nuovoCodiceSeDuplicato(QStringLiteral("SCUO_LISTALIBRI"))(ds, e);
}

void TACCESSO_DATIS::TB_LIBRICalcFields(db::DataSet &ds)
{
    const int libro = ds.FieldByName(QStringLiteral("LIBRO")).AsInteger();
    // When the title cannot be selected or is not found, the calculated fields are not filled.
    if (!selezionaPerCodice(QTMP_S03, QStringLiteral("TB_ARTICOLO"), libro) || QTMP_S03.IsEmpty())
        return;
    const RigaLetta titolo(QTMP_S03);
    const int marca = titolo.intero(QStringLiteral("MARCA"));
    const int subcategoria = titolo.intero(QStringLiteral("SUBCATEGORIA"));
    ds.FieldByName(QStringLiteral("TITOLO")).SetValue(titolo.testo(QStringLiteral("DESCRIZIONE")));
    // The shared scratch query is closed before the further lookups; MARCA and SUBCATEGORIA were
    // copied out first.
    QTMP_S03.Close();

    RECORD_MARCA editore;
    CARICA_RECORD_MARCA_DA_DATABASE(marca, editore);
    ds.FieldByName(QStringLiteral("EDITORE"))
        .SetValue(editore.TROVATA ? editore.DESCRIZIONE : QStringLiteral("!Editore!"));
    const QVariant materia = bound::scalar(
        archivio(), QStringLiteral("SELECT DESCRSUBCAT FROM TB_SUBCATEG WHERE CODICE = ?"), {subcategoria});
    ds.FieldByName(QStringLiteral("MATERIA")).SetValue(materia.toString());
    // TIPO is the text of the list's state A, e.g. A = 1 gives "Posseduto".
    ds.FieldByName(QStringLiteral("TIPO"))
        .SetValue(TESTO_ADOZIONE(ds.FieldByName(QStringLiteral("A")).AsInteger()));
}

double TACCESSO_DATIS::CONTA_ALUNNI_PRENOTATI(int rifLista, double &totLibri)
{
    // One row per customer with the sum of the copies booked, so the row count is the number of
    // pupils. With two pupils booking 3 and 2 copies, totLibri ends at 5 and the result is 2.
    bound::Rows r(archivio(),
                  QStringLiteral("SELECT TB_PRENOTAZIONI.CLIENTE, Sum(TB_PRENOTAZIONI.QTA) AS TOT_LIBRI "
                                 "FROM TB_PRENOTAZIONI WHERE RIF_LISTA = ? GROUP BY TB_PRENOTAZIONI.CLIENTE"),
                  {rifLista});
    totLibri = 0;
    while (r.next())
        totLibri += r.number(1);
    return r.size();
}

int TACCESSO_DATIS::CREA_CLIENTI_SCUOLE()
{
    db::Database &d = archivio();
    // Only schools with a positive code and no linked account, null or 0, are taken.
    bound::Rows scuole(
        d,
        QStringLiteral("SELECT CODICE, TIPO, NOMINATIVO, INDIRIZZO, N_CIV, COMUNE, PROVINCIA, TEL, FAX, CAP "
                       "FROM SCUO_SCUOLA WHERE CODICE > 0 AND (COD_ANAGRAFICA IS NULL OR COD_ANAGRAFICA = 0) "
                       "ORDER BY CODICE"));
    while (scuole.next()) {
        // Each school's insert and link are committed together in a transaction of their own.
        db::Transaction tr(d);
        const int codice = GENERA_CODICE(QStringLiteral("TB_ANAGRAFICA"));
        const QString tipo = scuole.text(1);
        // The type is placed directly before the name, then apostrophes become spaces.
        const QString nome = senzaApostrofi((tipo.isEmpty() ? QString() : tipo) + scuole.text(2));
        // The columns not read from the school take the fixed values written in the statement.
        bound::exec(
            d,
            QStringLiteral(
                "INSERT INTO TB_ANAGRAFICA (CODICE, RAGSOC, FISC_VIA, FISC_NCIV, FISC_LOCALITA, FISC_PROV, "
                "COD_TIPO, TEL, FAX, CAP, CONDIZ_PAGA, COD_SUBCATCLI, COD_NAZIONE) "
                "VALUES (?, ?, ?, ?, ?, ?, 'C', ?, ?, ?, 0, 100, 1)"),
            {codice, nome, senzaApostrofi(scuole.text(3)), scuole.text(4), senzaApostrofi(scuole.text(5)),
             scuole.text(6), scuole.text(7), scuole.text(8), scuole.text(9)});
        // Once linked, the school no longer matches the selection on the next run.
        bound::exec(d, QStringLiteral("UPDATE SCUO_SCUOLA SET COD_ANAGRAFICA = ? WHERE CODICE = ?"),
                    {codice, scuole.integer(0)});
        tr.commit();
    }
    // The result is 0 whatever happened.
    return 0;
}

int TACCESSO_DATIS::AGGIORNA_ANNULLATO_CLIENTI(int cliente, const AVANZAMENTO_PRENOTAZIONI &avanzamento)
{
    // Like the routines below, passes the main archive to the installed reservation services and
    // returns their result unchanged.
    return SERVIZI_PRENOTAZIONI_INSTALLATI().AGGIORNA_ANNULLATO_CLIENTI(archivio(), cliente, avanzamento);
}

int TACCESSO_DATIS::MOSTRA_ALTRE_PRENOTAZIONI_DOCUMENTO(int documento, int cliente)
{
    return SERVIZI_PRENOTAZIONI_INSTALLATI().MOSTRA_ALTRE_PRENOTAZIONI_DOCUMENTO(archivio(), documento,
                                                                                 cliente);
}

int TACCESSO_DATIS::AGGIORNA_QTA_ARRIVATA_CLIENTE(int cliente)
{
    return SERVIZI_PRENOTAZIONI_INSTALLATI().AGGIORNA_QTA_ARRIVATA_CLIENTE(archivio(), cliente);
}

double TACCESSO_DATIS::RIALLINEA_PRENOTAZIONI_ORDINATE(int libro)
{
    return SERVIZI_PRENOTAZIONI_INSTALLATI().RIALLINEA_PRENOTAZIONI_ORDINATE(archivio(), libro);
}

int TACCESSO_DATIS::RIASSEGNA_COPIA_ARRIVATA(int ricevente, int cedente, int libro)
{
    return SERVIZI_PRENOTAZIONI_INSTALLATI().RIASSEGNA_COPIA_ARRIVATA(archivio(), ricevente, cedente, libro);
}

int TACCESSO_DATIS::SMISTA_ORDINI_PRENOTAZIONI(const AVANZAMENTO_PRENOTAZIONI &avanzamento)
{
    return SERVIZI_PRENOTAZIONI_INSTALLATI().SMISTA_ORDINI_PRENOTAZIONI(archivio(), avanzamento);
}

int TACCESSO_DATIS::ELENCA_SEZIONI_ADOZIONE(int libro, int scuola, QString &testo, int corso, int anno)
{
    return SERVIZI_PRENOTAZIONI_INSTALLATI().ELENCA_SEZIONI_ADOZIONE(archivio(), libro, scuola, testo, corso,
                                                                     anno);
}
