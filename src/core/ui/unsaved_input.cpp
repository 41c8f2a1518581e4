/*
 * Reads and empties what a window's editable widgets show, and asks the save question before input
 * is left. CAMPI_MOSTRATI and CELLE_MOSTRATE give lists that are compared before and after to tell
 * whether anything changed. LASCIA_MODIFICHE turns the answer to the save question into running
 * salva or scarta. The other leave functions build on it: LASCIA_NON_REGISTRATO adds a message,
 * CHIUDI_CHIEDENDO reads the dialog's state after the save, and LASCIA_TABELLE_FORM reads the
 * form's data-set states.
 */
#include "core/ui/unsaved_input.h"

#include "core/base/notifier.h"
#include "core/data/commit_in_doubt.h"
#include "platform/db/dataset.h"

#include <QAbstractButton>
#include <QAbstractItemModel>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QComboBox>
#include <QDateTimeEdit>
#include <QDialog>
#include <QItemSelectionModel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

QStringList CAMPI_MOSTRATI(const QWidget *finestra)
{
    QStringList campi;
    if (!finestra)
        return campi;
    // Each entry is "objectName=value", in findChildren order, so two calls on the same window
    // line up entry by entry.
    for (const QWidget *w : finestra->findChildren<QWidget *>()) {
        QString valore;
        if (const auto *e = qobject_cast<const QLineEdit *>(w)) {
            // the edit of a combo or a spin box is read through its owner
            if (qobject_cast<const QComboBox *>(e->parentWidget()) ||
                qobject_cast<const QAbstractSpinBox *>(e->parentWidget()))
                continue;
            valore = e->text();
        } else if (const auto *c = qobject_cast<const QComboBox *>(w)) {
            // The index is included so that equal texts at different positions differ. For
            // example, index 2 showing "Roma" gives "2:Roma".
            valore = QString::number(c->currentIndex()) + QLatin1Char(':') + c->currentText();
        } else if (const auto *d = qobject_cast<const QDateTimeEdit *>(w)) {
            valore = d->dateTime().toString(Qt::ISODate);
        } else if (const auto *s = qobject_cast<const QAbstractSpinBox *>(w)) {
            valore = s->text();
        } else if (const auto *p = qobject_cast<const QPlainTextEdit *>(w)) {
            valore = p->toPlainText();
        } else if (const auto *t = qobject_cast<const QTextEdit *>(w)) {
            valore = t->toPlainText();
        } else if (const auto *b = qobject_cast<const QAbstractButton *>(w); b && b->isCheckable()) {
            valore = b->isChecked() ? QStringLiteral("1") : QStringLiteral("0");
        } else {
            continue;
        }
        campi << w->objectName() + QLatin1Char('=') + valore;
    }
    return campi;
}

namespace
{

// Empties one widget by its kind. Edits inside a combo or spin box are left to their owner.
void svuota(QWidget *w)
{
    if (auto *e = qobject_cast<QLineEdit *>(w)) {
        if (!qobject_cast<QComboBox *>(e->parentWidget()) &&
            !qobject_cast<QAbstractSpinBox *>(e->parentWidget()))
            e->clear();
    } else if (auto *c = qobject_cast<QComboBox *>(w)) {
        // An index of -1 leaves the combo showing no item.
        c->setCurrentIndex(-1);
    } else if (auto *d = qobject_cast<QDateTimeEdit *>(w)) {
        // no empty date: the least one, shown blank
        if (d->specialValueText().isEmpty())
            d->setSpecialValueText(QStringLiteral(" "));
        d->setDateTime(d->minimumDateTime());
    } else if (auto *s = qobject_cast<QAbstractSpinBox *>(w)) {
        s->clear();
    } else if (auto *p = qobject_cast<QPlainTextEdit *>(w)) {
        p->clear();
    } else if (auto *t = qobject_cast<QTextEdit *>(w)) {
        t->clear();
    } else if (auto *b = qobject_cast<QAbstractButton *>(w); b && b->isCheckable()) {
        // Auto-exclusive radio buttons refuse to uncheck the checked one. Exclusivity is turned
        // off for the moment and then restored.
        const bool esclusivo = b->autoExclusive();
        b->setAutoExclusive(false);
        b->setChecked(false);
        b->setAutoExclusive(esclusivo);
    }
}

} // namespace

void SVUOTA_RIGA(QAbstractItemView *griglia, const QList<QWidget *> &campi)
{
    if (griglia && griglia->selectionModel()) {
        // The grid is moved off its row first, so emptying the fields is not taken for input on
        // that row.
        griglia->selectionModel()->clearSelection();
        griglia->selectionModel()->clearCurrentIndex();
    }
    for (QWidget *c : campi) {
        svuota(c);
        // Widgets nested in each listed field are emptied too.
        for (QWidget *w : c->findChildren<QWidget *>())
            svuota(w);
    }
}

QStringList CELLE_MOSTRATE(const QAbstractItemModel &righe)
{
    QStringList celle;
    // Row by row, then column by column, using each cell's display text.
    for (int r = 0; r < righe.rowCount(); ++r)
        for (int c = 0; c < righe.columnCount(); ++c)
            celle << righe.index(r, c).data().toString();
    return celle;
}

bool LASCIA_MODIFICHE(const std::function<bool()> &salva, const std::function<void()> &scarta)
{
    switch (NOTIFICA().saveChanges(kSalvareModifiche)) {
    case Notifier::Salvataggio::Salva:
        // A missing salva counts as a failed save, so the window stays.
        return salva && salva();
    case Notifier::Salvataggio::NonSalvare:
        // scarta is optional; No still lets the input go.
        if (scarta)
            scarta();
        return true;
    case Notifier::Salvataggio::Annulla:
        break;
    }
    return false;
}

bool LASCIA_NON_REGISTRATO(const std::function<bool()> &salva, const std::function<void()> &scarta)
{
    // The lambda holds scarta by reference, which stays valid because LASCIA_MODIFICHE runs it
    // before returning.
    return LASCIA_MODIFICHE(salva, [&] {
        scarta();
        NOTIFICA().information(MSG_PRECEDENTE_NON_REGISTRATO);
    });
}

bool CHIUDI_CHIEDENDO(QDialog *finestra, const std::function<void()> &salva)
{
    bool salvata = false;
    const bool lascia = LASCIA_MODIFICHE([&] {
        salva();
        // The save counts as done only when it accepted the dialog and hid it.
        salvata = finestra->result() == QDialog::Accepted && !finestra->isVisible();
        return salvata;
    });
    // A save that closed the dialog returns false, so the caller does not close it a second time.
    return lascia && !salvata;
}

bool TABELLE_IN_MODIFICA(const QObject *form)
{
    for (const db::DataSet *ds : form->findChildren<db::DataSet *>())
        if (ds->State() == db::DataSetState::Edit || ds->State() == db::DataSetState::Insert)
            return true;
    return false;
}

bool LASCIA_TABELLE_FORM(QObject *form, const std::function<void()> &salva)
{
    if (!TABELLE_IN_MODIFICA(form))
        return true;
    return LASCIA_MODIFICHE(
        [&] {
            if (salva)
                salva();
            // Sì counts as stored only when no data set is left in edit or insert. A refused post
            // keeps the form.
            return !TABELLE_IN_MODIFICA(form);
        },
        [form] {
            // On No, every data set still in edit or insert is cancelled.
            for (db::DataSet *ds : form->findChildren<db::DataSet *>())
                if (ds->State() == db::DataSetState::Edit || ds->State() == db::DataSetState::Insert)
                    ds->Cancel();
        });
}
