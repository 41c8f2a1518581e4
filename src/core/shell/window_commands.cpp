/*
 * One process-wide table maps command ids to type-erased openers; registra fills or empties it,
 * and cerca looks ids up, leaving the signature checks to the header's templates.
 */
#include "core/shell/window_commands.h"

#include <QHash>
#include <stdexcept>

namespace
{
QHash<QString, std::any> &finestre()
{
    static QHash<QString, std::any> comandi;
    return comandi;
}
} // namespace

void comandi_finestra::registra(const QString &id, std::any apri)
{
    if (apri.has_value())
        finestre().insert(id, std::move(apri));
    else
        finestre().remove(id);
}

const std::any *comandi_finestra::cerca(const QString &id)
{
    const auto it = finestre().constFind(id);
    // The pointer stays valid only until the table is next changed.
    return it == finestre().constEnd() ? nullptr : &it.value();
}

void comandi_finestra::firmaDiversa(const QString &id)
{
    throw std::logic_error("window command registered with another signature: " + id.toStdString());
}
