#pragma once
// The test-query window: shows a statement, as it will run, before it runs (installed as the
// window of MOSTRA_TEST_QUERY).

#include <QString>
#include <QStringList>

class QWidget;

void mostraFinestraTestQuery(const QString &nomeComponente, const QStringList &righe, QWidget *owner);
