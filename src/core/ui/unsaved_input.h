#pragma once
// Typed input is never left without a word: what a window's fields show, to tell whether the user
// changed them, and the question "Salvare le modifiche?" with what each answer does.
//
//     m_campiLetti = CAMPI_MOSTRATI(this);              // once the record is shown
//     ...
//     if (CAMPI_MOSTRATI(this) != m_campiLetti &&       // closing, or moving off the record
//         !LASCIA_MODIFICHE([this] { return salva(); }, [this] { mostra(); }))
//         return;                                       // Annulla, or a save refused: stay

#include <QStringList>
#include <functional>

class QAbstractItemModel;
class QAbstractItemView;
class QDialog;
class QObject;
class QWidget;

// What the editable widgets under the window show (line and text edits, combos, check and radio
// boxes, spin and date boxes), in a fixed order; hidden and read-only ones included, so that a
// later look compares like with like.
QStringList CAMPI_MOSTRATI(const QWidget *finestra);

// A row no longer stored, after its save was refused: the grid stands on no row and the editable
// widgets among `campi` (and under them) are emptied, so that nothing of another row is shown and
// nothing typed is left to be saved. Picking a row of the grid then shows it.
void SVUOTA_RIGA(QAbstractItemView *griglia, const QList<QWidget *> &campi);

// The cells of a grid's rows as shown, for the same comparison (a grid of lines being typed).
QStringList CELLE_MOSTRATE(const QAbstractItemModel &righe);

// Asks "Salvare le modifiche?". Sì runs `salva` (true when stored), No runs `scarta`, Annulla does
// nothing. True when the input may be left: saved, or dropped on purpose; false when the window
// must stay as it is (Annulla, or a save that failed and said why).
bool LASCIA_MODIFICHE(const std::function<bool()> &salva, const std::function<void()> &scarta = {});

// A window closing after its save left in doubt was found not stored: everything typed is still to
// be saved. Asks as LASCIA_MODIFICHE; No runs `scarta` and says that the earlier save was not stored.
bool LASCIA_NON_REGISTRATO(const std::function<bool()> &salva, const std::function<void()> &scarta);

// A dialog whose own save accepts it, closed another way with input typed: asks as
// LASCIA_MODIFICHE, Sì running that save. True when the closing goes on (No); false when it must
// not (Annulla, a save refused, or a save that has closed the dialog already).
bool CHIUDI_CHIEDENDO(QDialog *finestra, const std::function<void()> &salva);

// A data set of the form holds a row in edit or insert (typed and not posted).
bool TABELLE_IN_MODIFICA(const QObject *form);
// Before a form whose fields edit its data sets is left: with a row in edit, asks as
// LASCIA_MODIFICHE. Sì runs the form's own save (the input is left when no row stays in edit: a
// refused save keeps the form as it is), No cancels every row in edit. True when it may be left.
bool LASCIA_TABELLE_FORM(QObject *form, const std::function<void()> &salva);
