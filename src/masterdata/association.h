#pragma once
// The publisher-supplier association (SCUO_ASSOCIA): for each company, the supplier that
// distributes each publisher; its lists, associate and dissociate, the clean-up of stale rows and
// the rows of the distribution print-out.

#include <QList>
#include <QString>
#include <QStringList>
#include <functional>

struct VOCE_CODICE_TESTO {
    int codice = 0;
    QString testo;
    QString altro; // the supplier's province
    bool operator==(const VOCE_CODICE_TESTO &) const = default;
};

// Suppliers by name (CODICE, RAGSOC, FISC_PROV).
QList<VOCE_CODICE_TESTO> FORNITORI_ASSOCIABILI();
// Publishers with no association for the current company (1041, 1100: in any company), by
// name; a failure is logged and gives an empty list.
QList<VOCE_CODICE_TESTO> MARCHE_NON_ASSOCIATE();
// Publishers the supplier distributes for the current company (1100: any), by publisher code.
QList<VOCE_CODICE_TESTO> MARCHE_ASSOCIATE(int fornitore);
// Associates the publisher to the supplier for the current company; false with the reason.
bool ASSOCIA_MARCA(int marca, int fornitore, QString &errore);
// Removes the pair in every company; false with the reason.
bool DISSOCIA_MARCA(int marca, int fornitore, QString &errore);
// The school types whose classes adopt titles of the publisher.
QStringList TIPI_SCUOLA_DELLA_MARCA(int marca);
// "Indicizza associazioni": pass 1 removes rows whose supplier is gone (when some supplier has
// no association), pass 2 rows whose publisher is gone; returns "Pulizia 1: OK" /
// "Pulizia 2: OK" for the passes that ran. progresso receives each publisher code examined.
QStringList INDICIZZA_ASSOCIAZIONI(const std::function<void(int)> &progresso = {});

// One row of the distribution print-out.
struct RIGA_DISTRIBUZIONE {
    int COD_DITTA = 0;
    QString RAGSOC;
    QString FISC_PROV;
    QString DESCRIZIONE;
    int CODICE = 0;
    int COD_FORNITORE = 0;
    QString RIF_VESPRA;
};
// Every association of every company, by supplier name.
QList<RIGA_DISTRIBUZIONE> RIGHE_DISTRIBUZIONE();
// The installations whose captions say "Marche" and whose print-out marks every row.
bool INSTALLAZIONE_MARCHE(int zupcod);
