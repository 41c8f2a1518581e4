#pragma once
// The windows of the school register that other subsystems open, and the reservation card
// the classes form opens: commands run by id with their arguments (core/shell/window_commands.h).
// The schools register their windows; the reservations register the card.

#include "core/shell/window_commands.h"

#include <QPointer>
#include <QWidget>
#include <functional>

// A class members window left open: the window, and the pupil chosen there (0 while none).
struct FINESTRA_COMPAGNI {
    QPointer<QWidget> finestra;
    std::function<int()> alunnoScelto;
};

namespace ComandiScuole
{
// "Situazione Prenot./Classi" of a title, modal, with the quantity shown for it (parent
// nullptr: the active window).
inline const ComandoFinestra<void(QWidget *parent, int libro, double qta)> SITUAZIONE_LIBRO{
    QStringLiteral("Scuole: situazione del libro")};
// The school list for a pupil in a mode (1 the pupil books, 3 the pupil changes class), starting
// from a school and class; modal; true when a reservation was saved there.
inline const ComandoFinestra<bool(QWidget *parent, int alunno, int modo, int scuola, int classe)>
    SCUOLE_PRENOTANTE{QStringLiteral("Scuole: elenco per il prenotante")};
// The class members window of a class in a mode (0 a list, 1 the caller follows the pupil
// chosen), not modal.
inline const ComandoFinestra<FINESTRA_COMPAGNI(QWidget *parent, int classe, int modo)> COMPAGNI_CLASSE{
    QStringLiteral("Scuole: compagni di classe")};
// The reservation card of a pupil on a class list (modo 1 or 3; nuova: the pupil came with the
// list), modal; true when a reservation was saved.
inline const ComandoFinestra<bool(QWidget *parent, int alunno, int rifLista, int modo, bool nuova)>
    PRENOTAZIONE_CLASSE{QStringLiteral("Prenotazione di un alunno della classe")};
} // namespace ComandiScuole
