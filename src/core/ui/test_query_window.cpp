// The test-query window: shows a statement, as it will run, before it runs.

#include "core/ui/test_query_window.h"

#include <QApplication>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QVBoxLayout>

void mostraFinestraTestQuery(const QString &nomeComponente, const QStringList &righe, QWidget *owner)
{
    // Without a QApplication no dialog can be built, so nothing is shown.
    if (!qobject_cast<QApplication *>(QCoreApplication::instance()))
        return;

    // The dialog lives on the stack. The memo, label and layout have it as parent, so they are
    // deleted with it when this function returns.
    QDialog form(owner);
    form.setObjectName(QStringLiteral("Test_Query"));
    form.setWindowTitle(QStringLiteral("Test Query "));
    form.setGeometry(100, 50, 400, 200);

    auto *memo = new QPlainTextEdit(&form);
    memo->setObjectName(QStringLiteral("Memo_T1"));
    // The statement lines are joined with newlines, one per row of the memo.
    memo->setPlainText(righe.join(QLatin1Char('\n')));

    auto *pannello = new QLabel(nomeComponente, &form);
    pannello->setObjectName(QStringLiteral("Panello_T1"));
    pannello->setFixedHeight(32);
    pannello->setAlignment(Qt::AlignCenter);
    pannello->setFrameStyle(QFrame::Panel | QFrame::Raised);

    auto *layout = new QVBoxLayout(&form);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);
    layout->addWidget(memo);
    layout->addWidget(pannello);

    // exec blocks until the user closes the window; its result is ignored.
    form.exec();
}
