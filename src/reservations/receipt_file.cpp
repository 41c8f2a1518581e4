/*
 * Builds and writes the till receipt file. Each item becomes one line of three fixed-width columns
 * (description, unit price, quantity), with both numbers formatted by the configured amount mask.
 * Each line is converted to code page 1252 and ended with CR LF. SCRIVI_SCONTRINO hands the whole
 * byte block to files::writeFile at the path from FILE_SCONTRINO and turns a failure into an
 * exception.
 */
#include "reservations/receipt_file.h"

#include "core/base/conversions.h"
#include "core/base/local_paths.h"
#include "core/base/settings.h"
#include "core/records/records.h"
#include "platform/codepage/cp1252.h"
#include "platform/files/safe_files.h"

#include <QDir>
#include <stdexcept>

namespace
{

QString colonna(const QString &testo, int larghezza)
{
    QString risultato;
    TAGLIA_E_RIEMPI_A_DESTRA(testo, larghezza, risultato);
    return risultato;
}

QString importo(double valore)
{
    // An empty FORMATO_IMPORTI falls back to a two-decimal mask with grouping; quantities go
    // through the same mask as prices.
    return formattaConMaschera(FORMATO_IMPORTI.isEmpty() ? QStringLiteral("#,##0.00") : FORMATO_IMPORTI,
                               valore);
}

} // namespace

QByteArray RIGHE_SCONTRINO(const QVector<VoceScontrino> &elenco)
{
    QByteArray out;
    for (const VoceScontrino &m : elenco) {
        const QString riga =
            colonna(m.DESCRIZIONE, 30) + colonna(importo(m.PREZZO), 10) + colonna(importo(m.QTA), 8);
        out += codepage::toWindows1252(riga);
        out += "\r\n";
    }
    return out;
}

QString FILE_SCONTRINO()
{
    return CARTELLA_CONFIGURATA(IMPOSTAZIONI.DIR_TRASFERIMENTO) + QStringLiteral("SCONTRINO.txt");
}

void SCRIVI_SCONTRINO(const QVector<VoceScontrino> &Elenco_Carico)
{
    // An empty list writes nothing and leaves any earlier file in place.
    if (Elenco_Carico.isEmpty())
        return;
    // Written whole or not at all: the cash register never reads half a receipt. What a customer
    // bought: never readable by others, not even while being written.
    QString motivo;
    if (!files::writeFile(FILE_SCONTRINO(), RIGHE_SCONTRINO(Elenco_Carico), &motivo))
        throw std::runtime_error(QStringLiteral("Impossibile scrivere il file %1 : %2")
                                     .arg(FILE_SCONTRINO(), motivo)
                                     .toStdString());
}
