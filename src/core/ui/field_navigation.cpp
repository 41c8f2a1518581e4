/*
 * Finds a control's place among its container's tab stops and moves the focus forward from a
 * place. Both functions build the stops the same way, walking the window's focus chain from the
 * container and keeping its direct children that are neither windows nor labels. So a number given
 * by ORDINE_TABULAZIONE means the same stop to PASSA_CAMPO_SUCCESSIVO.
 */
#include "core/ui/field_navigation.h"

#include <QAbstractButton>
#include <QAbstractSpinBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>
#include <QWidget>

namespace
{

// The container's tab stops in tab order: the focus chain is a ring through the whole window,
// walked once from the container.
QList<QWidget *> tappeTabulazione(QWidget *contenitore)
{
    QList<QWidget *> ordinati;
    for (QWidget *w = contenitore->nextInFocusChain(); w && w != contenitore; w = w->nextInFocusChain()) {
        // Only direct children count, so an edit inside a nested group box is a stop of that box,
        // not of this container.
        if (w->parentWidget() == contenitore && !w->isWindow() && !qobject_cast<QLabel *>(w))
            ordinati << w;
    }
    return ordinati;
}

bool campoOPulsante(const QWidget *w)
{
    return qobject_cast<const QLineEdit *>(w) || qobject_cast<const QAbstractSpinBox *>(w) ||
           qobject_cast<const QTextEdit *>(w) || qobject_cast<const QPlainTextEdit *>(w) ||
           qobject_cast<const QAbstractButton *>(w);
}

} // namespace

int ORDINE_TABULAZIONE(const QWidget *controllo)
{
    if (!controllo || !controllo->parentWidget())
        return -1;
    // A control that is not a stop of its parent, such as a label, is not in the list, so indexOf
    // gives -1.
    return int(tappeTabulazione(controllo->parentWidget()).indexOf(const_cast<QWidget *>(controllo)));
}

void PASSA_CAMPO_SUCCESSIVO(QWidget *contenitore, int ordineTabulazione)
{
    if (!contenitore)
        return;
    const QList<QWidget *> tappe = tappeTabulazione(contenitore);
    // The search starts just after the given place: with stops [a, b, c, d] and ordineTabulazione
    // 1, c is tried first; -1 starts at a.
    for (qsizetype prossimo = qsizetype(ordineTabulazione) + 1; prossimo >= 0 && prossimo < tappe.size();
         ++prossimo) {
        QWidget *w = tappe.at(prossimo);
        if (w->isHidden() || !w->isEnabled())
            continue;
        // The first visible, enabled stop ends the search either way: a combo box there keeps the
        // focus where it was.
        if (campoOPulsante(w))
            w->setFocus(Qt::TabFocusReason);
        return;
    }
}
