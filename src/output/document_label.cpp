#include "output/document_label.h"

#include "core/records/loaders_documents.h"
#include "core/services/barcodes.h"

bool COMPONI_ETICHETTA_DOCUMENTO(int codiceDocumento, const SCH_ANAGRAFICA &anagrafica,
                                 DATI_ETICHETTA_DOCUMENTO &dati, QString &errore)
{
    dati = DATI_ETICHETTA_DOCUMENTO();
    errore.clear();
    if (codiceDocumento < 0 || codiceDocumento > CODICE_MASSIMO_ETICHETTA) {
        errore = QStringLiteral("Il codice del documento %1 non sta nelle 7 cifre del codice a barre EAN-8: "
                                "etichetta non stampata.")
                     .arg(codiceDocumento);
        return false;
    }
    SCH_DOCUMENTO documento;
    CARICA_DOCUMENTO_DA_DATABASE(codiceDocumento, true, documento);
    dati.CodiceBarre = RIEMPI_NUMERO_A_SINISTRA(codiceDocumento, 7, QStringLiteral("0"));
    if (documento.CODICE > 0)
        dati.Titolo = COMPONI_TITOLO_DOCUMENTO(documento);
    dati.Consegna = QStringLiteral("CONSEGNA : ") +
                    (documento.DATA_CONSEGNA.isValid()
                         ? documento.DATA_CONSEGNA.date().toString(QStringLiteral("dd/MM/yyyy"))
                         : QString());
    dati.Nominativo = anagrafica.NOMINATIVO;
    return true;
}
