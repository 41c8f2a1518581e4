#pragma once
// The command buttons of a dialog built in code: named for the tests, never the default button
// (Enter in a field moves to the next field), the command run inside ESEGUI_PROTETTO.

#include <QString>

#include <functional>
#include <vector>

class QAbstractButton;
class QDialog;
class QHBoxLayout;
class QLayout;
class QPushButton;
class QWidget;

// A click of the button (one of a .ui, say) runs the command.
void COLLEGA_COMANDO(QAbstractButton *bottone, const std::function<void()> &comando);
// A button with its object name and caption, added to the layout; a click runs the command.
QPushButton *BOTTONE_COMANDO(QWidget *padre, QLayout *riga, const QString &nome, const QString &testo,
                             const std::function<void()> &comando);
// "&Chiudi" (object name CHIUDI), which accepts the dialog; the caller places it.
QPushButton *BOTTONE_CHIUDI(QDialog *finestra);

// One command of a command bar: object name, caption and what a click runs.
struct ComandoBarra {
    QString nome;
    QString testo;
    std::function<void()> comando;
};
// The command bar of a card: its commands in order, then "&Chiudi" at the right end.
QHBoxLayout *BARRA_COMANDI(QDialog *finestra, const std::vector<ComandoBarra> &comandi);
