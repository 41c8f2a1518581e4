#pragma once
// The size of a JPEG picture.

#include <QString>

// Height and width of a JPEG picture; both 0 first. A file that is not a readable JPEG
// picture raises std::runtime_error.
void LEGGI_DIMENSIONI_JPEG(const QString &nomeFile, int &altezza, int &larghezza);
