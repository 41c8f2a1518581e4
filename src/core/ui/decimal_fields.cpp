/*
 * Sets up decimal line edits and reads and writes them. The label given to preparaCampoDecimale is
 * kept as a dynamic property, which also marks the edit as prepared.
 */
#include "core/ui/decimal_fields.h"

#include "core/base/numbers.h"
#include "core/ui/numeric_key_filter.h"

#include <QLineEdit>

namespace
{

const char *const kEtichetta = "zupEtichettaDecimale";

} // namespace

void preparaCampoDecimale(QLineEdit *edit, const QString &etichetta)
{
    // The filter is installed only the first time, so preparing an edit again just updates its
    // label.
    if (!edit->property(kEtichetta).isValid())
        installaFiltroNumerico(edit);
    edit->setProperty(kEtichetta, etichetta);
}

QString etichettaCampo(const QLineEdit *edit)
{
    const QVariant e = edit->property(kEtichetta);
    // A blank label falls back to the object name.
    return e.isValid() && !e.toString().trimmed().isEmpty() ? e.toString() : edit->objectName();
}

std::optional<double> leggiCampo(const QLineEdit *edit)
{
    return leggiCampoDecimale(edit->text(), etichettaCampo(edit));
}

double leggiCampo(const QLineEdit *edit, double vuoto)
{
    return leggiCampo(edit).value_or(vuoto);
}

QVariant leggiCampoVariant(const QLineEdit *edit)
{
    const std::optional<double> v = leggiCampo(edit);
    return v ? QVariant(*v) : QVariant();
}

void mostraCampo(QLineEdit *edit, const QVariant &valore, int minimi, int massimi, bool migliaia)
{
    // Both a null and an invalid QVariant empty the edit.
    edit->setText(valore.isNull() || !valore.isValid()
                      ? QString()
                      : mostraDecimale(valore.toDouble(), minimi, massimi, migliaia));
}
