#include "core/services/jpeg_size.h"

#include "platform/jpeg/jpeg.h"

#include <stdexcept>

void LEGGI_DIMENSIONI_JPEG(const QString &nomeFile, int &altezza, int &larghezza)
{
    altezza = 0;
    larghezza = 0;
    const std::optional<QSize> dimensioni = jpeg::readSize(nomeFile);
    if (!dimensioni)
        throw std::runtime_error(QStringLiteral("Immagine JPEG non valida: %1").arg(nomeFile).toStdString());
    altezza = dimensioni->height();
    larghezza = dimensioni->width();
}
