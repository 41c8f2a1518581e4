#pragma once
// The guard around a command started by the user.

#include <functional>

// Runs a command started by the user; a database error or an edit the rules refuse is shown
// with its message and the command stops there. True when it ran to the end.
bool ESEGUI_PROTETTO(const std::function<void()> &comando);
