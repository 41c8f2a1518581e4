/*
 * Finds the human label of a form widget and attaches labels to data set fields. ETICHETTA_DI
 * tries a checkbox's own text first, then a buddy label anywhere in the window, then the label
 * before the widget in its parent's layouts. ETICHETTE_FORM picks widgets by name prefix,
 * ETICHETTE_COLONNE maps upper-cased column names to their labels, and ETICHETTE_CAMPI sets those
 * labels on the data set.
 */
#include "core/ui/field_labels.h"

#include "platform/db/dataset.h"

#include <QBoxLayout>
#include <QCheckBox>
#include <QFormLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>

namespace
{

QString pulita(const QString &testo)
{
    // Ampersands and trailing colons are removed: "&Sconto :" becomes "Sconto".
    QString t = testo;
    t.remove(QLatin1Char('&'));
    t = t.trimmed();
    while (t.endsWith(QLatin1Char(':')))
        t = t.chopped(1).trimmed();
    return t;
}

// True when the layout item is the widget or a layout whose first widget is it.
bool contiene(QLayoutItem *item, QWidget *campo)
{
    if (!item)
        return false;
    if (item->widget() == campo)
        return true;
    QLayout *l = item->layout();
    if (!l || l->count() == 0)
        return false;
    // A nested layout matches only through its first item, recursively, so a row whose first
    // widget is the field counts as the field.
    return contiene(l->itemAt(0), campo);
}

QLabel *etichettaPrima(QLayout *layout, QWidget *campo)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (contiene(item, campo)) {
            // Grid: the label must sit in the cell directly to the left, in the same row.
            if (auto *griglia = qobject_cast<QGridLayout *>(layout)) {
                int riga = 0, colonna = 0, righe = 0, colonne = 0;
                griglia->getItemPosition(i, &riga, &colonna, &righe, &colonne);
                QLayoutItem *prima = colonna > 0 ? griglia->itemAtPosition(riga, colonna - 1) : nullptr;
                return prima ? qobject_cast<QLabel *>(prima->widget()) : nullptr;
            }
            if (auto *modulo = qobject_cast<QFormLayout *>(layout)) {
                int riga = 0;
                QFormLayout::ItemRole ruolo = QFormLayout::FieldRole;
                modulo->getItemPosition(i, &riga, &ruolo);
                QLayoutItem *etichetta =
                    ruolo == QFormLayout::LabelRole ? nullptr : modulo->itemAt(riga, QFormLayout::LabelRole);
                return etichetta ? qobject_cast<QLabel *>(etichetta->widget()) : nullptr;
            }
            // Box layout: the item just before it; any other kind of layout gives no label.
            if (qobject_cast<QBoxLayout *>(layout) && i > 0)
                return qobject_cast<QLabel *>(layout->itemAt(i - 1)->widget());
            // The layout that holds the field decides, even when it yields no label.
            return nullptr;
        }
        // Nested layouts are searched depth-first in item order, and the first label found wins.
        if (item->layout() && item->layout() != layout) {
            if (QLabel *l = etichettaPrima(item->layout(), campo))
                return l;
        }
    }
    return nullptr;
}

} // namespace

QString ETICHETTA_DI(QWidget *campo)
{
    // A widget without a parent has no label.
    if (!campo || !campo->parentWidget())
        return QString();
    if (auto *spunta = qobject_cast<QCheckBox *>(campo))
        return pulita(spunta->text());
    // Buddies are looked up across the whole window, not only among the widget's siblings.
    QWidget *form = campo->window();
    for (QLabel *l : form->findChildren<QLabel *>())
        if (l->buddy() == campo)
            return pulita(l->text());
    // The label before it in the layouts of its parent (a form's label of its row), nested ones included.
    if (QLabel *l = etichettaPrima(campo->parentWidget()->layout(), campo))
        return pulita(l->text());
    return QString();
}

QHash<QString, QString> ETICHETTE_FORM(QWidget *form, const QString &prefisso)
{
    QList<std::pair<QWidget *, QString>> campi;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const QString nome = w->objectName();
        // The name must be longer than the prefix, so the bare prefix names no column; labels
        // themselves are skipped.
        if (nome.size() > prefisso.size() && nome.startsWith(prefisso) && !qobject_cast<QLabel *>(w))
            campi.append({w, nome.mid(prefisso.size())});
    }
    return ETICHETTE_COLONNE(campi);
}

QHash<QString, QString> ETICHETTE_COLONNE(const QList<std::pair<QWidget *, QString>> &campi)
{
    QHash<QString, QString> etichette;
    for (const auto &[campo, colonna] : campi) {
        const QString etichetta = ETICHETTA_DI(campo);
        if (!etichetta.isEmpty())
            etichette.insert(colonna.toUpper(), etichetta);
    }
    return etichette;
}

int ETICHETTE_CAMPI(db::DataSet &dati, QWidget *form, const QString &prefisso)
{
    int n = 0;
    const QHash<QString, QString> etichette = ETICHETTE_FORM(form, prefisso);
    for (auto it = etichette.constBegin(); it != etichette.constEnd(); ++it) {
        // Before the data set is open any widget name may be a field of it.
        if (dati.FieldCount() > 0 && !dati.HasField(it.key()))
            continue;
        dati.SetFieldLabel(it.key(), it.value());
        ++n;
    }
    return n;
}
