#pragma once
// The command buttons of a dialog built in code: named for the tests, never the default button
// (Enter in a field moves to the next field), the command run inside ESEGUI_PROTETTO.

#include <functional>

class QDialog;
class QLayout;
class QPushButton;
class QString;
class QWidget;

// A button with its object name and caption, added to the layout; a click runs the command.
QPushButton *BOTTONE_COMANDO(QWidget *padre, QLayout *riga, const QString &nome, const QString &testo,
                             const std::function<void()> &comando);
// "&Chiudi" (object name CHIUDI), which accepts the dialog; the caller places it.
QPushButton *BOTTONE_CHIUDI(QDialog *finestra);
