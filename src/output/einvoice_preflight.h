#pragma once
// The checks an electronic invoice passes before anything is written or a progressive taken: the
// master data the file needs (company, customer, recipient code, lines, VAT codes), then the built
// file against the official schema the program carries and against the exchange system's controls
// that the file alone decides (rates and natures, line totals, summary rows, split payment, dates,
// identifiers). Each fault is one Italian sentence naming the document, the datum and where to
// correct it.

#include "output/einvoice_values.h"

#include <QByteArray>
#include <QStringList>

namespace fatturapa
{

// A fiscal code: 11 digits with the VAT number's check digit, or a personal code of 16 characters
// (omocodic digits accepted) with its check letter.
bool codiceFiscaleValidoPA(const QString &cf);

// "Fattura n. 12" for messages.
QString documentoPA(const DatiFatturaPA &dati);

// The refusal of a document in lire, which gets no file (the first check after "not found",
// before any other of its content); empty for a document in euro.
QString CONTROLLA_VALUTA_FATTURA_PA(const DatiFatturaPA &dati);

// The faults of the master data (identifiers the file cannot hold exactly as they stand included:
// never converted, never cut); empty when the file can be written.
QStringList CONTROLLA_DATI_FATTURA_PA(const DatiFatturaPA &dati);

// The faults of the built file: the schema first, then the exchange system's controls; empty when
// the exchange system would accept it.
QStringList CONTROLLA_FILE_FATTURA_PA(const DatiFatturaPA &dati, const QByteArray &xml);

} // namespace fatturapa
