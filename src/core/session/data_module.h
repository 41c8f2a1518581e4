#pragma once
// The main data module: the connection to the main database "ARCHIVIO_DATI", the shared data
// sets every subsystem uses, the cash-book archive, the button picture lists, and the start-up
// sequence that connects, checks the user and opens the lookups.

#include "core/data/archive.h"
#include "platform/db/dataset.h"
#include "platform/db/dataset_model.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>
#include <functional>

// True from the login confirmation until the main window's first activation has run.
extern bool PRIMA_ATTIVAZIONE;
// The version text of the login window ("ver. 1.16.95").
extern QString VERSIONE_PROGRAMMA;

class TAccesso_dati : public QObject
{
    Q_OBJECT
  public:
    // Connection names of the main database and of the cash-book archive.
    static inline const QString NOME_ARCHIVIO = ARCHIVIO_DATI;
    static inline const QString NOME_ARCHIVIO_PRIMANOTA = QStringLiteral("ARCHIVIO_PRIMANOTA");

    // How the start-up sequence ended.
    enum class EsitoAvvio {
        Riuscito,           // user checked, data sets open
        LoginFallito,       // wrong user or password: the program ends
        ConnessioneFallita, // the database could not be connected (ErroreConnessione says why)
        CodiceNonInserito,  // no installation code and the user cancelled the request
    };

    // Builds the components; connects nothing (ACCESSO_DATICreate does).
    explicit TAccesso_dati(QObject *parent = nullptr);
    // DataModuleDestroy: closes the data sets and both connections, logging failures.
    ~TAccesso_dati() override;

    // The start-up sequence; avanza is called once per step after a successful user check
    // (the login window's progress bar).
    EsitoAvvio ACCESSO_DATICreate(const std::function<void()> &avanza = {});
    // Why the connection failed: the database's message, a server option the program needs, or
    // a server archive that a start through the ODBC source has yet to upgrade.
    QString ErroreConnessione;

    // True when TB_UTENTI holds the user with that password (bound values; hashes checked; a
    // clear stored password is accepted once and replaced by its hash). The name matches
    // ignoring case; nomeSalvato receives the name as stored. A user that is not there costs
    // the same hash check as a wrong password.
    bool VERIFICA_LOGIN(const QString &utente, const QString &password, QString *nomeSalvato = nullptr);
    // Opens the cash-book archive DB_PrimaNota; false when it is not set or cannot be opened.
    bool APRI_ARCHIVIO_PRIMANOTA();
    // The newest stock-count date of a publisher's articles into TB_MARCA.DATA_UINVENTARIO.
    void AGGIORNA_DATA_INVENTARIO_MARCA(int marca);
    // Makes sure TB_UTENTI holds the built-in user "admin"; true when this call inserted it.
    bool VERIFICA_UTENTE_ADMIN();

    // The main connection (throws db::DbError when it is not connected).
    db::Database &Archivio() const;
    bool ArchivioConnesso() const;
    // The cash-book connection (throws db::DbError when it is not open).
    db::Database &Archivio_PrimaNota() const;
    bool PrimaNotaConnessa() const;

    // Shared data sets, in the module's declaration order.
    db::Query Q_SUPPORTO;
    db::Table TB_TIPOANAGR;
    db::Table TB_CATEG;
    db::Query Q_CAMBIO;
    db::Table TB_TIPOPAGAMENTO;
    db::Table TB_STCATEG;
    db::Table UTB_CATEG;       // detail of TB_CATEG; lookup field STR_SUBCATEG
    db::DataSetModel DS_CATEG; // the data source of TB_CATEG
    db::Query Q_DITTA;
    db::Query RIC_ARTICOLI;
    db::Query QTB_MARCA;
    db::Query QTMP_01;
    db::Query QTMP_02;
    db::Query QTMP_03;
    db::Query QTMP_04;
    db::Query QTMP_05;
    db::Query Q_SUBCATEG; // calculated field StDescrizione

    // Button and menu pictures (16 x 16, 32 x 32, 24 x 24), addressed by index.
    QList<QIcon> ToolbarImages;
    QList<QIcon> ICONE_PICCOLE;
    QList<QIcon> IL_PICCOLE;
    QList<QIcon> PICCOLE_16x16;
    QList<QIcon> ICONE_GRANDI;
    QList<QIcon> ICONE_32x32;
    QList<QIcon> ICONE_24x24;

    // Event handlers.
    void TB_CATEGAfterInsert(db::DataSet &ds);
    db::PostErrorAction TB_CATEGPostError(db::DataSet &ds, const db::DbError &e);
    void TB_STCATEGAfterInsert(db::DataSet &ds);
    db::PostErrorAction TB_STCATEGPostError(db::DataSet &ds, const db::DbError &e);
    void DS_CATEGDataChange();
    void Q_SUBCATEGCalcFields(db::DataSet &ds);
    void DataModuleDestroy();

    // The category Q_SUBCATEG was last opened for (0 = none).
    int CategoriaSubcategorie() const { return m_categoriaSubcateg; }

  private:
    void collegaArchivio();
    // Closes the connection, keeps and logs why: the start ends there.
    // codice: the driver's code of the failure, logged with the message.
    EsitoAvvio connessioneFallita(const QString &messaggio, const QString &codice = QString());
    void apriTabelleAvvio(const std::function<void()> &avanza);
    int m_categoriaSubcateg = 0;
    bool m_distrutto = false;
};

extern TAccesso_dati *Accesso_dati;

// The data modules of the subsystems, created by the login confirmation right after the main
// one, in the order registered.
void REGISTRA_MODULO_DATI(std::function<void()> crea);
void CREA_MODULI_DATI();

// Why a start on a server reached directly stops when its archive lacks the current schema.
QString MESSAGGIO_ARCHIVIO_DA_AGGIORNARE();
// A stored path, written with "\" or "/", as a local path.
QString percorsoLocale(const QString &percorso);
// The program's locale: Italian (day-first dates, decimal comma).
void IMPOSTA_LOCALE_ITALIANO();
// The connection of the ODBC source "CONTABILITA_ODBC" with the values of Parametri_DB.
db::ConnectionParams IMPOSTA_ALIAS_ODBC();
// The amount mask of a VALUTA_ARTICOLO text: "1" or "3" give "#,##0.00" ("#,##0." and cifre
// zeros for installations 1012 and 1118), "2" gives "#,##0", another integer gives attuale.
// A text that is not an integer also gives attuale, with ok set to false.
QString FORMATO_IMPORTI_DA(const QString &valuta, int cifre, int zupcod, const QString &attuale,
                           bool *ok = nullptr);
