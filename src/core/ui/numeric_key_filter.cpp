#include "core/ui/numeric_key_filter.h"

#include "core/base/conversions.h"

#include <QCoreApplication>
#include <QKeyEvent>
#include <QWidget>

bool FiltroTastoNumerico::eventFilter(QObject *oggetto, QEvent *evento)
{
    if (evento->type() != QEvent::KeyPress)
        return false;
    auto *tasto = static_cast<QKeyEvent *>(evento);
    // Keys without text (arrows, function keys) and shortcuts (Ctrl+V pastes) pass untouched.
    if (tasto->text().size() != 1 ||
        (tasto->modifiers() & (Qt::ControlModifier | Qt::AltModifier | Qt::MetaModifier)))
        return false;
    const QChar c = tasto->text().at(0);
    const QChar tenuto = FILTRA_TASTO_NUMERICO(c);
    // A key the routine drops (a letter, "/") reaches the text all the same: the field's reading
    // then refuses the whole text with its message, where dropping the key would leave other
    // digits standing for a number ("1e308" read as 1308).
    if (tenuto == c || tenuto.isNull())
        return false;
    // "." typed as ","
    QKeyEvent sostituto(QEvent::KeyPress, Qt::Key_Comma, tasto->modifiers(), QString(tenuto));
    QCoreApplication::sendEvent(oggetto, &sostituto);
    return true;
}

void installaFiltroNumerico(QWidget *edit)
{
    edit->installEventFilter(new FiltroTastoNumerico(edit));
}
