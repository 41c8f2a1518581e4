#pragma once
// The sound cues: short confirmations played by ear (a scan found at a busy desk).

#include <QString>

// Plays sound cue n ("Suono_" + 3 digits + ".wav" in the folder of File_WAV_Intro) and returns
// its file; empty when it does not exist. Silent where the machine has no audio output or the
// program has no application object.
QString EMETTI_SUONO(int n);
