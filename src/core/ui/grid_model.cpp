/*
 * Turns a typed cell value into its display text and picks its alignment by column type, the rules
 * the grid model's display and alignment roles use.
 */
#include "core/ui/grid_model.h"

#include "core/base/numbers.h"

#include <QDate>
#include <QDateTime>

namespace griglia
{

QString testoValore(Tipo tipo, const QVariant &valore, int decimali)
{
    if (valore.isNull() || !valore.isValid())
        return {};
    switch (tipo) {
    case Tipo::Importo:
        return mostraDecimale(valore.toDouble(), decimali, true);
    case Tipo::Quantita:
    case Tipo::Percentuale:
        return mostraDecimale(valore.toDouble(), 0, decimali);
    case Tipo::Data: {
        const QDate d =
            valore.typeId() == QMetaType::QDateTime ? valore.toDateTime().date() : valore.toDate();
        return d.isValid() ? d.toString(QStringLiteral("dd/MM/yyyy")) : valore.toString();
    }
    default:
        return valore.toString();
    }
}

Qt::Alignment allineamentoTipo(Tipo tipo)
{
    switch (tipo) {
    case Tipo::Intero:
    case Tipo::Importo:
    case Tipo::Quantita:
    case Tipo::Percentuale:
        return Qt::AlignRight;
    default:
        return Qt::AlignLeft;
    }
}

} // namespace griglia
