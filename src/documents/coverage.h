#pragma once
// Order lines and stock kept in step with the documents that load goods or carry orders:
// customers' order lines matched with the stock on hand and with open supplier orders (both are
// documents of type 10; the account kind of the party tells them apart), orders compared with the
// documents that carried their lines and closed, stock and prices from a supplier's load or
// return, the quantity loaded from one supplier, and free lines linked to the catalogue.
// Each routine that writes is one transaction (joining the caller's); no messages.

#include <QString>
#include <functional>

namespace documenti
{

// Gives the stock (less what stock already covers) to the customers' open order lines of the
// article, oldest first: 13 covered whole, 14 in part (QTA_RIMASTA the part), 0 not covered;
// then open supplier orders may cover them (11).
void ASSEGNA_ARRIVI_ORDINI_CLIENTI(int articolo, double giacenza);
// What stock already covers on customers' order lines of the article: QTA of lines in state 13,
// QTA_RIMASTA of those in 14.
void CALCOLA_QTA_GIA_ASSEGNATA(int articolo, double &quantita);
// When the open supplier orders of the article hold at least what its uncovered customer lines
// still need, those lines become 11 and that need is returned; otherwise the supplier quantity.
double VERIFICA_COPERTURA_ORDINI(int articolo);
// ASSEGNA_ARRIVI_ORDINI_CLIENTI for each catalogue article of the document with its stock; 1.
int ASSEGNA_ARRIVI_DOCUMENTO(int documento);
// Stock of the article raised by a load or lowered by a return, never below 0, by a relative
// statement; prices from a load when APREZZO_ACQ is "S" (the sale price too for a "978" barcode).
// Returns the new stock (0 for a missing article).
double AGGIORNA_GIACENZA_DA_CARICO(int articolo, bool carico, double quantita, double prezzo);
// Order lines carried whole by other documents become 11; then CHIUDI_ORDINE_EVASO. progresso
// gets the text of each step. False when the order has no line.
bool VERIFICA_EVASIONE_ORDINE(int ordine, const std::function<void(const QString &)> &progresso = {});
// Lines in 11 carried only in part become 14 with what is still to carry; the order is closed
// (QUADRATURA 11) when all its quantity stands carried. False when it does not.
bool CHIUDI_ORDINE_EVASO(int ordine);
// The quantity of the article loaded from a supplier (kind "F"; 0 for any other kind).
double CALCOLA_QTA_FORNITORE(int articolo, int anagrafica, const QString &tipoAnagrafica);
// Links the document's free lines to the catalogue articles of the same internal code; testo says
// how many there were and how many were linked.
void CODIFICA_RIGHE_NON_CODIFICATE(int documento, QString &testo);

} // namespace documenti
