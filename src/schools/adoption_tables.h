#pragma once
// The adoption lookup tables: courses of classes, pupil types with their discount, book series
// and school types, each a table page with the rules of its rows.

#include "masterdata/table_pages.h"

// "Specializzazioni": a course still used by a class is not deleted.
DefinizionePagina PAGINA_SPECIALIZZAZIONI();
// "Tipi alunni", with the discount percentage.
DefinizionePagina PAGINA_TIPI_ALUNNI();
// "Collane".
DefinizionePagina PAGINA_COLLANE();
// "Tipi scuola": the code may be typed by hand; a type still used by a school is not deleted.
DefinizionePagina PAGINA_TIPI_SCUOLA();

// The pupil types' page is shown only with SCUO_CLIENTI "S".
bool TIPI_ALUNNI_VISIBILI();
