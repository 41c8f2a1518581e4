#pragma once
// The files of the sound cues.

#include <QString>

// The file of sound cue n ("Suono_" + 3 digits + ".wav" in the folder of File_WAV_Intro); empty
// when it does not exist. No sound is played.
QString EMETTI_SUONO(int n);
