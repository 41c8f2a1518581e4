/*
 * Prints article labels through a QPrinter. apriStampanteEtichette picks the queue from the
 * settings and hands it to StampanteEtichette. That writer paints each label's lines on a page of
 * its own: the first Scrivi opens the painter, and Chiudi ends the job.
 */
#include "core/ui/label_printer.h"

#include "core/base/notifier.h"
#include "core/base/settings.h"

#include <QFontMetricsF>
#include <QPainter>
#include <QPrinter>
#include <QPrinterInfo>

#include <algorithm>

namespace
{

// One page a label, the six lines filling the printable area.
class StampanteEtichette : public UscitaEtichette
{
  public:
    explicit StampanteEtichette(std::unique_ptr<QPrinter> stampante) : m_stampante(std::move(stampante)) {}

    bool Scrivi(const Etichetta &etichetta) override
    {
        // The first label starts the painter; each later one asks for a new page first, so three
        // labels fill three pages.
        if (!m_painter.isActive()) {
            if (!m_painter.begin(m_stampante.get())) {
                // The reason is kept in m_errore and the label is not drawn.
                m_errore = QStringLiteral("Impossibile stampare le etichette sulla stampante ") +
                           m_stampante->printerName();
                return false;
            }
        } else if (!m_stampante->newPage()) {
            m_errore = QStringLiteral("Errore di stampa delle etichette");
            return false;
        }
        disegna(etichetta.righe());
        return true;
    }

    // A writer that printed nothing has no active painter and succeeds at once.
    bool Chiudi() override { return !m_painter.isActive() || m_painter.end(); }

  private:
    void disegna(const QStringList &righe)
    {
        // Each line gets an equal band of the painter's window: six lines on an area 600 high give
        // bands of 100.
        const QRectF area = m_painter.window();
        const qreal altezzaRiga = area.height() / righe.size();
        QFont font(QStringLiteral("Monospace"));
        font.setStyleHint(QFont::TypeWriter);
        // The font is measured at 100 pixels, then scaled to the smaller of two ratios. With a
        // band of 100, a 100-pixel height of 120 and a widest line of 2000 in a width of 1000, the
        // ratios are 0.67 and 0.5, so the text is drawn at 50 pixels.
        font.setPixelSize(100);
        // Starting at 1 keeps the width division from being by zero when every line is empty.
        qreal larghezza = 1;
        const QFontMetricsF misure(font, m_stampante.get());
        for (const QString &riga : righe)
            larghezza = std::max(larghezza, misure.horizontalAdvance(riga));
        const qreal scala = std::min(altezzaRiga * 0.8 / misure.height(), area.width() / larghezza);
        font.setPixelSize(std::max(1, int(100 * scala)));
        m_painter.setFont(font);
        for (int i = 0; i < righe.size(); ++i)
            m_painter.drawText(QRectF(area.left(), area.top() + i * altezzaRiga, area.width(), altezzaRiga),
                               Qt::AlignLeft | Qt::AlignVCenter, righe.at(i));
    }

    std::unique_ptr<QPrinter> m_stampante;
    QPainter m_painter;
};

} // namespace

std::unique_ptr<UscitaEtichette> apriStampanteEtichette()
{
    bool numero = false;
    // The setting holds an index into the available queues; a non-number, a negative index or one
    // past the end falls back to the default printer, e.g. "2" with two queues.
    const int indice = IMPOSTAZIONI.STAMPANTE_ETICHETTE.trimmed().toInt(&numero);
    const QStringList code = QPrinterInfo::availablePrinterNames();
    const QPrinterInfo coda = numero && indice >= 0 && indice < code.size()
                                  ? QPrinterInfo::printerInfo(code.at(indice))
                                  : QPrinterInfo::defaultPrinter();
    // Null when neither the indexed queue nor a default printer exists.
    if (coda.isNull()) {
        NOTIFICA().error(QStringLiteral("Nessuna stampante disponibile per le etichette"));
        return nullptr;
    }
    return APRI_STAMPANTE_ETICHETTE(std::make_unique<QPrinter>(coda));
}

std::unique_ptr<UscitaEtichette> APRI_STAMPANTE_ETICHETTE(std::unique_ptr<QPrinter> stampante)
{
    return std::make_unique<StampanteEtichette>(std::move(stampante));
}
