#pragma once
// The date field of a form built in code: named for the tests, dd/MM/yyyy, calendar on demand.

#include <QString>

class QDateEdit;
class QWidget;

QDateEdit *CAMPO_DATA(QWidget *padre, const QString &nome);
