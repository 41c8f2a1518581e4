#pragma once
// The hourglass of long routines. Logic only asks for it; the program installs what shows it
// (the override cursor of the forms library); without one nothing is shown.

#include <memory>

class IndicatoreAttesa
{
  public:
    virtual ~IndicatoreAttesa() = default;
    // True when it started showing the hourglass (false when it was already showing).
    virtual bool mostra() = 0;
    virtual void nascondi() = 0;
};

// Installs what shows the hourglass (none: nothing is shown).
void IMPOSTA_INDICATORE_ATTESA(std::unique_ptr<IndicatoreAttesa> indicatore);

// The hourglass while alive, where there is a screen; nothing when the hourglass is already
// showing (the one who set it takes it away).
class CursoreAttesa
{
  public:
    CursoreAttesa();
    ~CursoreAttesa();
    CursoreAttesa(const CursoreAttesa &) = delete;
    CursoreAttesa &operator=(const CursoreAttesa &) = delete;

  private:
    bool m_impostato = false;
};
