// An error that escapes a window's handler is shown, and the program goes on.

#include "core/base/notifier.h"
#include "support/test_main_forms.h"

#include <QPushButton>
#include <QTest>
#include <stdexcept>

TEST(Applicazione, AnErrorNoCommandCaughtIsShownAndTheProgramGoesOn)
{
    // The raw pointer is kept to read the recorded messages after the unique_ptr hands the
    // notifier over.
    auto *registro = new RecordingNotifier;
    IMPOSTA_NOTIFICA(std::unique_ptr<Notifier>(registro));
    QPushButton bottone;
    int premuto = 0;
    QObject::connect(&bottone, &QPushButton::clicked, [&premuto] {
        ++premuto;
        throw std::runtime_error("no such table: TB_ARTICOLO_NOTA");
    });
    bottone.show();
    QTest::mouseClick(&bottone, Qt::LeftButton);
    // A second click checks that the button still works after the first throw escaped its handler.
    QTest::mouseClick(&bottone, Qt::LeftButton);
    EXPECT_EQ(premuto, 2);
    EXPECT_EQ(registro->messages, QStringList(2, QStringLiteral("no such table: TB_ARTICOLO_NOTA")));
    // Removes the recording notifier so later tests do not report into it.
    IMPOSTA_NOTIFICA(nullptr);
}
