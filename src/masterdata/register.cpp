#include "masterdata/register.h"

void registerMasterdataCommands()
{
    registerAccountCommands();
}
