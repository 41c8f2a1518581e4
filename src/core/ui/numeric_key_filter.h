#pragma once
// The numeric key filter of quantity and price edits.

#include <QObject>

class QWidget;

// Applies FILTRA_TASTO_NUMERICO to the keys typed into a widget: "." is typed as ",",
// dropped keys never reach it.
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
