#pragma once
// What the two small print-outs read: a document as a list of its articles grouped by category,
// and the goods delivered to an account.

#include "documents/document.h"

#include <QDate>
#include <QString>
#include <QVector>
#include <memory>

namespace stampa
{

struct TestataElenco {
    bool trovata = false;
    QString tipo, ragsoc;
    QDate data;
    std::shared_ptr<const documenti::Documento> documento; // as read once: what the lines list
};

struct RigaElenco {
    QString COD_INTERNO, DESCRATICOLO, ST_CATEGORIA, PEZZO, ST_IMPORTO;
    double QTA = 0;
    int ditta = 0; // the document's company
};

TestataElenco TESTATA_ELENCO(int documento);
// The header's document's article lines (free lines are not listed), by category description and
// line order.
QVector<RigaElenco> RIGHE_ELENCO(const TestataElenco &t);

struct RigaConsegna {
    QString DESCRIZIONE;
    double PREZZO = 0, QTA = 0;
    QDate DATA_CONSEGNA;
};

// The lines of every document of the account (installation 1002: delivery documents, type 6).
QVector<RigaConsegna> RIGHE_CONSEGNE(int anagrafica);

} // namespace stampa
