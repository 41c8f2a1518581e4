#pragma once
// Where windows open: a window with a parent (dialogs, tool windows such as the archive window
// of the login or the orders window) opens centred on its parent's window, with its whole frame
// (title bar included) inside the available area of the screen, and, over a main window, below
// its menu bar. installaInterfacciaGrafica installs it for every window of the program, placed
// when first shown; forms need do nothing.

class QString;
class QWidget;

// Places the window now, as above; a window without a parent is only kept on the screen.
void POSIZIONA_FINESTRA(QWidget *finestra);
// Places every window with a parent the first time it is shown.
void installaPosizioneFinestre();

// A small tool window that keeps its position in the per-installation registry values
// nome + "_LEFT" and nome + "_TOP": it opens there once they exist (else as above), and they are
// written whenever it moves while shown.
void RICORDA_POSIZIONE_FINESTRA(QWidget *finestra, const QString &nome);
