#pragma once
// The electronic invoice's file from its values: no archive, no query. The lines, the extra
// lines (unconditional discount, costs, general expenses, rounding, gifts' offset) and the VAT
// summary are laid out first, so that the summary rows, the lines that make them and the
// document total always agree; then the XML is written in the schema's order.

#include "output/einvoice_values.h"
#include "output/einvoice_writer.h"

#include <QByteArray>

namespace fatturapa
{

// The file of the values, with the send progressive and its year; the form's labels, memo and
// warnings go to esito.
QByteArray SERIALIZZA_FATTURA_PA(const DatiFatturaPA &dati, int progressivo, int anno,
                                 RisultatoFatturaPA &esito);

// The rate and nature a VAT code is written with in this document (the document-level code
// first, books of code 4 at 0 % with their nature); the nature is empty unless the rate is 0.
struct AliquotaNaturaPA {
    double aliquota = 0;
    QString natura;
    bool operator<(const AliquotaNaturaPA &o) const
    {
        return aliquota != o.aliquota ? aliquota < o.aliquota : natura < o.natura;
    }
    bool operator==(const AliquotaNaturaPA &o) const { return aliquota == o.aliquota && natura == o.natura; }
};
AliquotaNaturaPA aliquotaNaturaPA(const DatiFatturaPA &dati, int codiceIva);

// The file's name: IT + the company's VAT number + "_" + the progressive in five characters.
QString nomeFilePA(const QString &piva, int progressivo);

} // namespace fatturapa
