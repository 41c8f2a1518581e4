#include "core/base/busy_cursor.h"

namespace
{

std::unique_ptr<IndicatoreAttesa> &indicatore()
{
    static std::unique_ptr<IndicatoreAttesa> i;
    return i;
}

} // namespace

void IMPOSTA_INDICATORE_ATTESA(std::unique_ptr<IndicatoreAttesa> nuovo)
{
    indicatore() = std::move(nuovo);
}

CursoreAttesa::CursoreAttesa()
{
    if (indicatore())
        m_impostato = indicatore()->mostra();
}

CursoreAttesa::~CursoreAttesa()
{
    if (m_impostato && indicatore())
        indicatore()->nascondi();
}
