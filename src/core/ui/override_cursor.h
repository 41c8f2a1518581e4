#pragma once
// The hourglass of CursoreAttesa shown as the application's override cursor.

#include "core/base/busy_cursor.h"

class CursoreApplicazione : public IndicatoreAttesa
{
  public:
    bool mostra() override;
    void nascondi() override;
};
