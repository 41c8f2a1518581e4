#pragma once
// Lines the editor takes from other sources: the recall of its menu by account kind and document
// type, a whole order carried at once (its marks written by the editor's save) and the arrived
// reservations of a pupil.

#include "documents/distributor_import.h"
#include "documents/editor/document_editor.h"

namespace documenti
{

// What the recall (F8) opens for the editor's account and document type.
struct SceltaRichiamo {
    enum Tipo { Nessuno, OrdiniFornitore, PrenotazioniArrivate, DocumentiPrecedenti } tipo = Nessuno;
    int tipoPrecedenti = 0; // the earlier documents' type
};
SceltaRichiamo sceltaRichiamo(const AnagraficaEditor &anagrafica, int tipoDocumento);
// Why the recall has nothing to open for the account and document type (a recall with nothing to
// open says so); empty when it has.
QString motivoSenzaRichiamo(const AnagraficaEditor &anagrafica, int tipoDocumento);
// What the recall says when the account has no earlier document of the type to carry from.
QString messaggioSenzaPrecedenti(int tipoPrecedenti);

// TRASFERISCI_ORDINE: every line of the order whose article exists, merged or added (for a
// supplier's document only what the order has left: no carried line, a line's remainder); the
// order's header (STATO_STAMPA 11) and lines (STATO 11) are marked for the save. False when the
// order has no lines.
bool TRASFERISCI_ORDINE(EditorDocumento &editor, int ordine);

// CONSEGNA_PRENOTAZIONI_ARRIVATE: the pupil's reservations arrived (QTA_ARRIVATA > 0) or held or
// handed over (STATO 2, 3), each at the arrived quantity (else its QTA), when its book still has
// stock. Returns 1.
int CONSEGNA_PRENOTAZIONI_ARRIVATE(EditorDocumento &editor, int alunno);

// CARICA_RIGHE_ELENCO: each element whose article exists, at its quantity, price and first
// discount with the article's VAT code and description, merged or added. Returns 1.
int CARICA_RIGHE_ELENCO(EditorDocumento &editor, const QList<ElementoOrdine> &elenco);

} // namespace documenti
