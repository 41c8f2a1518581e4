#pragma once
// What the reservation sheet and the delivery sheet print: the pupil's reservations with their
// calculated fields, the school and class, and the sheet's totals, deposits and deliveries.

#include <QDate>
#include <QString>
#include <QStringList>
#include <QVector>

namespace db
{
class Database;
}

struct RIGA_STPRENOTAZIONE {
    QString COD_INTERNO, CODBAR_UNITARIO, L_EDIZIONE, L_CODVESP, L_ISBN, LINEA, TTITOLO, EDITORE;
    int L_VOLUME = 0, SUBCATEGORIA = 0, STATO = 0, STATO_PRENOTAZIONE = 0, FLAG_COLIBRI = 0;
    double PREZZO = 0, QTA = 0, QTA_RIT = 0, QTA_PRESENTE = 0;
    QDate DATA_CONSEGNA;
    // Calculated fields.
    QString TITOLO, StCodice, StPrezzo, QR, QD, StStatoPrenot, DMATERIA;
};

// The pupil's reservations with QTA above 0 (the delivery sheet: not collected), by delivery
// mark, publisher, author and title. delivery: the delivery sheet's QD.
QVector<RIGA_STPRENOTAZIONE> RIGHE_STPRENOTAZIONE(db::Database &db, int alunno, bool consegna);

struct SCUOLA_STPRENOTAZIONE {
    QString TIPO, NOMINATIVO, Luogo, StClasse;
};
SCUOLA_STPRENOTAZIONE LEGGI_SCUOLA_STPRENOTAZIONE(db::Database &db, int classe);

// The page footer of the reservation sheet.
struct TOTALI_STPRENOTAZIONE {
    double copie = 0, valore = 0;                 // "TOTALE PRENOTATO :"
    double copieRitirate = 0, valoreRitirato = 0; // "IMPORTO RITIRATO :", collected now
    double ACCONTO = 0;                           // the deposit, or what is left of it
    bool accontoASaldo = false;                   // "---------------->   Acconto a SALDO :"
    QStringList acconti;                          // "Elenco acconti a scalare", up to five lines
    QStringList consegnati;                       // "Totali libri consegnati", up to five lines
    bool socio = false;
    QString rigaSocio;
    double sconto = 0, pagato = 0;
};
TOTALI_STPRENOTAZIONE CALCOLA_TOTALI_PRENOTAZIONE(db::Database &db, int alunno);

// The header text the card and the desk give the sheets.
QString INTESTAZIONE_STPRENOTAZIONE(const QString &cognome, const QString &nome, double acconto,
                                    const QString &tel, const QDate &data);
