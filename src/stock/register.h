#pragma once
// The stock windows' commands: "Inventario" and the catalogue tables.

void REGISTRA_FINESTRE_MAGAZZINO();
