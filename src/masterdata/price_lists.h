#pragma once
// Price-list lookups for a document line: the customer price lists (a price and three
// discounts per article) and the quantity-break price table.

// The list price of the article, 0 when none; the three discounts are set to 0 first and take
// SC_01, SC_02, SC_03 of the row found.
double CERCA_PREZZO_LISTINO_CLIENTE(int articolo, int anagrafica, int listino, double &sconto1,
                                    double &sconto2, double &sconto3);

// The unit price for the quantity from the quantity list (0: the default list); 0 when the
// article has no break in that list.
double CERCA_PREZZO_PER_QUANTITA(int articolo, int listino, double quantita);
