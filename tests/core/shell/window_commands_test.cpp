// Window commands: run by id with their arguments and result, removed, and refused when the id
// was registered with another signature.

#include "core/shell/commands.h"
#include "core/shell/window_commands.h"

#include "support/test_main_forms.h"
#include "support/text.h"

#include <QWidget>
#include <stdexcept>

using testtext::s;

TEST(ComandiFinestra, RunByIdWithArgumentsAndResult)
{
    const ComandoFinestra<int(QWidget *, int, const QString &)> conta{s("prova: conta")};
    EXPECT_FALSE(COMANDO_DISPONIBILE(conta));
    EXPECT_EQ(ESEGUI_COMANDO(conta, nullptr, 2, s("x")), 0); // no opener: nothing, the empty value

    REGISTRA_COMANDO(conta, [](QWidget *, int n, const QString &testo) { return n + int(testo.size()); });
    EXPECT_TRUE(COMANDO_DISPONIBILE(conta));
    EXPECT_EQ(ESEGUI_COMANDO(conta, nullptr, 2, s("xyz")), 5);
    // The id with another signature is a fault of the program, not a silent no-op.
    const ComandoFinestra<void(QWidget *)> altro{conta.id};
    EXPECT_THROW(ESEGUI_COMANDO(altro, nullptr), std::logic_error);
    // The menu commands are another registry: the same id there stays free.
    EXPECT_FALSE(COMANDO_DISPONIBILE(conta.id));

    REGISTRA_COMANDO(conta, {});
    EXPECT_FALSE(COMANDO_DISPONIBILE(conta));
}
