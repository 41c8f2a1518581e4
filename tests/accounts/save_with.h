#pragma once
// Saving an accounts window's logic as the window saves what the user typed.

namespace soldi
{

// What a window's logic holds now with the changes f makes to it, saved as the window saves what
// the user typed (the due dates, the payments register, the cash-book entry).
template <class Logica, class Modifica> decltype(auto) salvaCon(Logica &logica, Modifica f)
{
    auto valori = logica.valori();
    f(valori);
    return logica.SALVA(valori);
}

} // namespace soldi
