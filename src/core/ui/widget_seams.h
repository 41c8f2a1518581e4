#pragma once
// Installs the widget side of what the logic asks for: message boxes (NOTIFICA), the hourglass
// (CursoreAttesa), where windows open (window_placement.h) and the desktop's services of
// SERVIZI(): the test-query window, the print-outs' preview, the label printer, the system's
// printers, the pictures of the data module, opening a letter and ending the program. Called
// once at start by the program and by form tests.

void installaInterfacciaGrafica();
