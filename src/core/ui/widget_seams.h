#pragma once
// Installs the widget side of what the logic asks for: message boxes (NOTIFICA), the hourglass
// (CursoreAttesa), the test-query window, the print-outs' preview (SERVIZI().stampaReport), the
// label printer, the system's printers and the pictures of the data module, and where windows
// open (window_placement.h). Called once at start by the program and by form tests.

void installaInterfacciaGrafica();
