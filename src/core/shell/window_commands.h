#pragma once
// A window another subsystem opens for a record: the command's id and its opener's signature
// (the window's parent and the values the window starts from). The subsystem that owns the
// window registers the opener in its register.cpp; the caller runs it by the id, which the lower
// of the two subsystems declares. A registry apart from the menu commands (core/shell/commands.h).

#include <QString>
#include <any>
#include <functional>
#include <type_traits>

template <class Firma> struct ComandoFinestra {
    QString id;
};

namespace comandi_finestra
{
// Stores (or, empty, removes) the opener of an id.
void registra(const QString &id, std::any apri);
// The opener of an id, or nullptr.
const std::any *cerca(const QString &id);
// Throws std::logic_error: the id was registered with another signature.
[[noreturn]] void firmaDiversa(const QString &id);
} // namespace comandi_finestra

// Registers (or replaces) the opener of a window command; an empty function removes it.
template <class Firma>
void REGISTRA_COMANDO(const ComandoFinestra<Firma> &comando, std::type_identity_t<std::function<Firma>> apri)
{
    comandi_finestra::registra(comando.id, apri ? std::any(std::move(apri)) : std::any());
}

// True when the window command has an opener.
template <class Firma> bool COMANDO_DISPONIBILE(const ComandoFinestra<Firma> &comando)
{
    return comandi_finestra::cerca(comando.id) != nullptr;
}

// Runs the window command's opener with the arguments and gives back its result; without an
// opener nothing happens and the result is the type's empty value. Errors pass to the caller.
template <class R, class... A, class... Argomenti>
R ESEGUI_COMANDO(const ComandoFinestra<R(A...)> &comando, Argomenti &&...argomenti)
{
    const std::any *trovato = comandi_finestra::cerca(comando.id);
    if (!trovato)
        return R();
    const auto *apri = std::any_cast<std::function<R(A...)>>(trovato);
    if (!apri)
        comandi_finestra::firmaDiversa(comando.id);
    // A copy: the opener may register commands itself.
    const std::function<R(A...)> copia = *apri;
    return copia(std::forward<Argomenti>(argomenti)...);
}
