#pragma once
// What the program installs before its first window: the widget side of the logic, the log
// sinks of the lower layers, every command's opener and the services between the layers.

void PREPARA_PROGRAMMA();

// After PREPARA_PROGRAMMA: true when every service between the layers is installed; otherwise
// tells the user which are missing (and logs it), and the program must not start.
bool SERVIZI_PRONTI();
