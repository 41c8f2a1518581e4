#pragma once
// Small interface helpers shared by forms of several subsystems: a random number, the size of
// a JPEG picture, the code carried in a component's name, Italian month names, sound cues.
// (ABILITA_COMPONENTE_MAIN is in main_window.h.)

#include <QString>
#include <QtGlobal>

// A random integer from 0 to n (0 for n below 1).
int GENERA_NUMERO_CASUALE(int n);
// Height and width of a JPEG picture; both 0 first. A file that is not a readable JPEG
// picture raises std::runtime_error.
void LEGGI_DIMENSIONI_JPEG(const QString &nomeFile, int &altezza, int &larghezza);
// The number after the first "_" of a name; a rest that is not an integer raises
// ErroreConversione (helpers_values.h).
int ESTRAI_CODICE_DA_NOME(const QString &nome);
// Italian name of month 1 to 12 with its days (February 29 in every year divisible by 4);
// any other month gives an empty text and leaves giorni unchanged.
QString DESCRIVI_MESE(int mese, int anno, quint16 &giorni);
// The file of sound cue n ("Suono_" + 3 digits + ".wav" in the folder of File_WAV_Intro); empty
// when it does not exist. No sound is played.
QString EMETTI_SUONO(int n);
