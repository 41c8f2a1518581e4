#pragma once
// A distributor's order read from a workbook (.xls or .xlsx): one order line per worksheet row
// ("EAN13", "EDITORE", "TITOLO", "AUTORE", "LORDO(€)", "QT", "SCONTO 1"); books not yet in the
// catalogue are created with their publisher. The whole sheet is read and checked before
// anything is written.

#include "platform/db/database.h"
#include "platform/spreadsheet/sheet_reader.h"

#include <QList>
#include <QString>
#include <memory>

namespace documenti
{

// One line handed to the editor.
struct ElementoOrdine {
    int articolo = 0;
    QString descrizione;
    double qta = 0;
    double prezzo = 0; // the catalogue price
    double sc1 = 0;
    int codiceIva = 4;
    bool ivaInclusa = true;
    bool ivaInclusaA = true;

    bool operator==(const ElementoOrdine &) const = default;
};

class CaricamentoOrdini
{
  public:
    explicit CaricamentoOrdini(db::Database &db);
    ~CaricamentoOrdini();

    // APRI_CARTELLA_EXCEL: the workbook's worksheets; false with messaggio when it cannot be
    // opened.
    bool APRI_CARTELLA_EXCEL(const QString &file);
    QStringList fogli() const;
    // The worksheet's columns and rows for the preview; false with messaggio.
    bool leggiFoglio(const QString &foglio, spreadsheet::Sheet &sheet);
    // "Salva caricamento": the lines of the worksheet; new books and publishers stored in one
    // transaction. False with messaggio (nothing written) when the sheet cannot be read, a
    // column is missing or a row holds a value no order line can hold: not a number, a formula
    // without its value, a missing quantity, a negative or too large price or quantity, a
    // discount over 100 %, a new title without price, a text too long (the message names the
    // row and the column). righeLette: the worksheet's rows read.
    bool salva(const QString &foglio, QList<ElementoOrdine> &elenco, int &righeLette);

    QString messaggio;

  private:
    db::Database &m_db;
    std::unique_ptr<spreadsheet::SheetReader> m_reader;
};

} // namespace documenti
