#include "core/ui/field_labels.h"

#include "platform/db/dataset.h"

#include <QBoxLayout>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>

namespace
{

QString pulita(const QString &testo)
{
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
    return contiene(l->itemAt(0), campo);
}

QLabel *etichettaPrima(QLayout *layout, QWidget *campo)
{
    if (!layout)
        return nullptr;
    for (int i = 0; i < layout->count(); ++i) {
        QLayoutItem *item = layout->itemAt(i);
        if (contiene(item, campo)) {
            if (auto *griglia = qobject_cast<QGridLayout *>(layout)) {
                int riga = 0, colonna = 0, righe = 0, colonne = 0;
                griglia->getItemPosition(i, &riga, &colonna, &righe, &colonne);
                QLayoutItem *prima = colonna > 0 ? griglia->itemAtPosition(riga, colonna - 1) : nullptr;
                return prima ? qobject_cast<QLabel *>(prima->widget()) : nullptr;
            }
            if (qobject_cast<QBoxLayout *>(layout) && i > 0)
                return qobject_cast<QLabel *>(layout->itemAt(i - 1)->widget());
            return nullptr;
        }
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
    if (!campo || !campo->parentWidget())
        return QString();
    QWidget *form = campo->window();
    for (QLabel *l : form->findChildren<QLabel *>())
        if (l->buddy() == campo)
            return pulita(l->text());
    // The label before it in the layouts of its parent, nested ones included.
    if (QLabel *l = etichettaPrima(campo->parentWidget()->layout(), campo))
        return pulita(l->text());
    return QString();
}

int ETICHETTE_CAMPI(db::DataSet &dati, QWidget *form, const QString &prefisso)
{
    int n = 0;
    for (QWidget *w : form->findChildren<QWidget *>()) {
        const QString nome = w->objectName();
        if (nome.size() <= prefisso.size() || !nome.startsWith(prefisso))
            continue;
        const QString campo = nome.mid(prefisso.size());
        // Before the data set is open any widget name may be a field of it.
        if ((dati.FieldCount() > 0 && !dati.HasField(campo)) || qobject_cast<QLabel *>(w))
            continue;
        const QString etichetta = ETICHETTA_DI(w);
        if (etichetta.isEmpty())
            continue;
        dati.SetFieldLabel(campo, etichetta);
        ++n;
    }
    return n;
}
