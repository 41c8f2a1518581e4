#pragma once
// The school data module: the school register as three master-detail tables (schools, their
// classes, each class's adopted titles), scratch queries for the reservation routines, the
// year-archive connection, the count of pupils booked on a class list and the customer account
// of every school. The reservation routines it offers are the installed engine's
// (core/records/reservation_services.h).

#include "core/records/reservation_services.h"
#include "platform/db/dataset.h"

#include <QIcon>
#include <QList>
#include <QObject>
#include <QString>

class TACCESSO_DATIS : public QObject
{
    Q_OBJECT
  public:
    static inline const QString NOME_ARCHIVIO_SUPPORTO = QStringLiteral("ARCHIVIO_SUPPORTO");

    // Builds the components; opens nothing (DataModuleCreate does).
    explicit TACCESSO_DATIS(QObject *parent = nullptr);
    ~TACCESSO_DATIS() override;

    // Opens schools, classes and lists, then gives every school its customer account.
    void DataModuleCreate();

    db::Table TB_SCUOLA;
    db::Table TB_LIBRI;  // detail of TB_CLASSE; calculated EDITORE, TITOLO, TIPO, MATERIA
    db::Table TB_CLASSE; // detail of TB_SCUOLA; looked-up INDIRIZZO (the course)
    db::Query QTMP_S01;
    db::Query QTMP_S02;
    db::Query QTMP_S03;
    db::Query QTMP_SUPPORTO_01; // on ARCHIVIO_SUPPORTO
    QList<QIcon> ICONE_24x24;

    // The pupils holding reservations on a class list (one per pupil), and in totLibri their books.
    double CONTA_ALUNNI_PRENOTATI(int rifLista, double &totLibri);
    // A customer account for every school (CODICE > 0) without one; one transaction a school.
    // Result always 0.
    int CREA_CLIENTI_SCUOLE();

    // The engine's reservation routines, on the main archive.
    int AGGIORNA_ANNULLATO_CLIENTI(int cliente, const AVANZAMENTO_PRENOTAZIONI &avanzamento = {});
    int MOSTRA_ALTRE_PRENOTAZIONI_DOCUMENTO(int documento, int cliente);
    int AGGIORNA_QTA_ARRIVATA_CLIENTE(int cliente);
    double RIALLINEA_PRENOTAZIONI_ORDINATE(int libro);
    int RIASSEGNA_COPIA_ARRIVATA(int ricevente, int cedente, int libro);
    int SMISTA_ORDINI_PRENOTAZIONI(const AVANZAMENTO_PRENOTAZIONI &avanzamento = {});
    int ELENCA_SEZIONI_ADOZIONE(int libro, int scuola, QString &testo, int corso, int anno);

    // Event handlers.
    void TB_SCUOLAAfterInsert(db::DataSet &ds);
    db::PostErrorAction TB_SCUOLAPostError(db::DataSet &ds, const db::DbError &e);
    void TB_LIBRIAfterInsert(db::DataSet &ds);
    void TB_LIBRIBeforePost(db::DataSet &ds);
    void TB_LIBRICalcFields(db::DataSet &ds);
    db::PostErrorAction TB_LIBRIPostError(db::DataSet &ds, const db::DbError &e);
    void TB_CLASSEAfterInsert(db::DataSet &ds);
    db::PostErrorAction TB_CLASSEPostError(db::DataSet &ds, const db::DbError &e);

  private:
    db::Database &archivio() const;
};

extern TACCESSO_DATIS *ACCESSO_DATIS;

// The text of an adoption state: 0 "Adottato", 1 "Posseduto", 2 "Facoltativo", else empty.
QString TESTO_ADOZIONE(int stato);
