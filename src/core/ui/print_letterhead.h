#pragma once
// The current company's letterhead on a print-out: one band shared by every print-out that has
// one, each choosing the columns its lines show.

#include "platform/report/listing.h"

#include <initializer_list>

// The letterhead of the current company (IMPOSTAZIONI.CODICEDITTA): the column `nome` in large
// type, then `righe` (empty ones left out), and the logo when `conLogo` and it loads. A column
// named "Cod. Fisc. : CF" prints the caption before the CF when there is one.
report::Letterhead INTESTAZIONE_STAMPA(const char *nome, std::initializer_list<const char *> righe,
                                       bool conLogo = false);
