/*
 * Reads a JPEG file through the platform jpeg helpers and reports the size they find in its bytes.
 */
#include "core/services/jpeg_size.h"

#include "platform/jpeg/jpeg.h"

#include <stdexcept>

void LEGGI_DIMENSIONI_JPEG(const QString &nomeFile, int &altezza, int &larghezza)
{
    // Zeroed first, so both outputs stay 0 when either check below throws.
    altezza = 0;
    larghezza = 0;
    QByteArray dati;
    QString motivo;
    if (!jpeg::readPictureFile(nomeFile, dati, &motivo))
        throw std::runtime_error(
            QStringLiteral("Immagine JPEG non leggibile: %1 (%2)").arg(nomeFile, motivo).toStdString());
    const std::optional<QSize> dimensioni = jpeg::sizeOf(dati);
    if (!dimensioni)
        throw std::runtime_error(QStringLiteral("Immagine JPEG non valida: %1").arg(nomeFile).toStdString());
    altezza = dimensioni->height();
    larghezza = dimensioni->width();
}
