#pragma once
// Merging a duplicate account into the one that keeps its data.

// Asks for the account that keeps the data of the account vecchio, moves its cards and
// documents there and deletes vecchio, all in one transaction. Always True; a typed code that
// is not a number raises ErroreConversione before anything changes.
bool DEDUPLICA_ANAGRAFICA(int vecchio);
