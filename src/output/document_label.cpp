/*
 * Builds the printable data of a document's tag label from its code and an account. The code is
 * range-checked first, then the document header is read, and the bar code, title, delivery line
 * and name are filled in.
 */
#include "output/document_label.h"

#include "core/data/archive.h"
#include "core/services/barcodes.h"
#include "documents/document_store.h"

bool COMPONI_ETICHETTA_DOCUMENTO(int codiceDocumento, const SCH_ANAGRAFICA &anagrafica,
                                 DATI_ETICHETTA_DOCUMENTO &dati, QString &errore)
{
    // Reset first, so a false return leaves an empty label and only the new message.
    dati = DATI_ETICHETTA_DOCUMENTO();
    errore.clear();
    if (codiceDocumento < 0 || codiceDocumento > CODICE_MASSIMO_ETICHETTA) {
        errore = QStringLiteral("Il codice del documento %1 non sta nelle 7 cifre del codice a barre EAN-8: "
                                "etichetta non stampata.")
                     .arg(codiceDocumento);
        return false;
    }
    db::Database &db = archivio();
    const std::optional<documenti::TestataDocumento> documento = documenti::leggiTestata(db, codiceDocumento);
    dati.CodiceBarre = RIEMPI_NUMERO_A_SINISTRA(codiceDocumento, 7, QStringLiteral("0"));
    // A code with no stored document still yields a label and true: the title stays empty and the
    // delivery line is "CONSEGNA : " with no date.
    if (documento)
        dati.Titolo = documenti::titoloDocumento(db, *documento);
    dati.Consegna = QStringLiteral("CONSEGNA : ") +
                    (documento ? documento->DATA_CONSEGNA.toString(QStringLiteral("dd/MM/yyyy")) : QString());
    dati.Nominativo = anagrafica.NOMINATIVO;
    return true;
}
