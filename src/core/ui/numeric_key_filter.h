#pragma once
// The numeric key filter of quantity and price edits.

#include <QObject>

class QWidget;

// Applies FILTRA_TASTO_NUMERICO to the keys typed into a widget: "." is typed as ",". The keys
// the routine drops are let through, so that a text with a letter is refused whole by the
// field's reading rather than read as the digits around it.
class FiltroTastoNumerico : public QObject
{
    Q_OBJECT
  public:
    using QObject::QObject;

  protected:
    bool eventFilter(QObject *oggetto, QEvent *evento) override;
};

// Installs a FiltroTastoNumerico (owned by the widget) on a quantity or price edit.
void installaFiltroNumerico(QWidget *edit);
