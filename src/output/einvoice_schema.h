#pragma once
// The electronic invoice's file against the official FatturaPA schema, which the program carries in
// its resources with the signature schema it imports: validated in memory by libxml2, without
// network and without any file outside the program. The faults come back as data (the element,
// its value, the kind of fault), never as libxml2's own text; the pre-flight words them.

#include <QByteArray>
#include <QList>
#include <QString>
#include <QStringList>

namespace fatturapa
{

struct GuastoTracciato {
    enum Genere {
        Illeggibile, // the file is not well-formed XML
        Valore,      // a value outside the schema's list
        Forma,       // a value that does not match the schema's pattern
        Corto,       // shorter than the schema's minimum length
        Lungo,       // longer than the schema's maximum length
        Lunghezza,   // not of the schema's fixed length
        Cifre,       // too many digits or decimals
        Limiti,      // outside the schema's minimum or maximum
        Tipo,        // not a value of the element's type (a number, a date ...)
        Mancante,    // an element the schema requires is missing
        NonPrevisto, // an element the schema does not allow where it stands
        Schema,      // the schema itself could not be loaded
        Altro,
    };
    Genere genere = Altro;
    QStringList percorso; // the element's ancestors' names from the root, its own name last
    QString valore;       // the element's (or attribute's) text
    QStringList attesi;   // the elements the schema expected there
    QString linea;        // the NumeroLinea of the detail line the element stands in
    int riga = 0;         // the line of the file
    int codice = 0;       // libxml2's error code
};

// The faults the schema finds in the file; empty when it validates.
QList<GuastoTracciato> VALIDA_TRACCIATO_PA(const QByteArray &xml);

} // namespace fatturapa
