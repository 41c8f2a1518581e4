#pragma once
// Pictures of the account card and of the municipalities dialog for the documentation, taken
// on the archive that is open (the account shown is the first customer).

#include <QString>

// Saves "scheda-anagrafica.png" and "comuni-cap.png" into the folder; false when one fails.
bool saveAccountScreenshots(const QString &dir);
