#pragma once
// What the program installs before its first window: the widget side of the logic, the log
// sinks of the lower layers, every command's opener and the posting hooks.

void PREPARA_PROGRAMMA();
