#pragma once
// Registers the windows of the commercial documents with the program.

void REGISTRA_FINESTRE_DOCUMENTI();
