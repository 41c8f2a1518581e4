/*
 * Implements a date line edit. Typed text is parsed with leggiData or leggiCampoData, setDate
 * writes dd/MM/yyyy, and a lazily created popup calendar writes the picked date back. Two signals
 * report parsed dates: one fires for any text change, the other only for user edits and calendar
 * picks. When a refusal needs a field name, it comes from the explicit setting, else a buddy
 * label, else the label to the left in the layout.
 */
#include "core/ui/date_fields.h"

#include "core/base/date_text.h"
#include "core/base/numbers.h"

#include <QAction>
#include <QCalendarWidget>
#include <QGridLayout>
#include <QLabel>
#include <QLayout>
#include <QStyle>

namespace
{

// Day and month with two digits, year with four.
const QString kFormato = QStringLiteral("dd/MM/yyyy");

// The label shown before the field in its layout (the grid cell to its left, or the item before
// it in a row).
QString etichettaNelLayout(const QWidget *campo)
{
    const QWidget *padre = campo->parentWidget();
    if (!padre)
        return {};
    // A buddy label wins over layout position.
    for (const QLabel *l : padre->findChildren<QLabel *>())
        if (l->buddy() == campo)
            return l->text();
    for (QLayout *layout : padre->findChildren<QLayout *>()) {
        const int i = layout->indexOf(campo);
        if (i < 0)
            continue;
        if (auto *griglia = qobject_cast<QGridLayout *>(layout)) {
            int riga = 0, colonna = 0, righe = 0, colonne = 0;
            griglia->getItemPosition(i, &riga, &colonna, &righe, &colonne);
            // Only the cell directly to the left in the same row counts; a field in column 0 has
            // no label.
            const QLayoutItem *prima = colonna > 0 ? griglia->itemAtPosition(riga, colonna - 1) : nullptr;
            if (const auto *l = prima ? qobject_cast<QLabel *>(prima->widget()) : nullptr)
                return l->text();
        } else if (i > 0) {
            if (const auto *l = qobject_cast<QLabel *>(layout->itemAt(i - 1)->widget()))
                return l->text();
        }
        // The first layout holding the field decides; later layouts are not searched.
        return {};
    }
    return {};
}

} // namespace

CampoData::CampoData(QWidget *parent) : QLineEdit(parent)
{
    setPlaceholderText(QStringLiteral("gg/mm/aaaa"));
    QAction *calendario = addAction(style()->standardIcon(QStyle::SP_ArrowDown), QLineEdit::TrailingPosition);
    calendario->setObjectName(QStringLiteral("azioneCalendario"));
    calendario->setToolTip(QStringLiteral("Calendario"));
    connect(calendario, &QAction::triggered, this, &CampoData::mostraCalendario);
    connect(this, &QLineEdit::textChanged, this, [this](const QString &testo) {
        // Text that does not parse emits nothing, so a half-typed date stays silent; empty text
        // emits an invalid QDate.
        if (testo.trimmed().isEmpty())
            emit dateChanged(QDate());
        else if (const std::optional<QDate> d = leggiData(testo))
            emit dateChanged(*d);
    });
    // textEdited fires only for typing, not for setText, which is what sets userDateChanged apart.
    connect(this, &QLineEdit::textEdited, this, [this](const QString &testo) {
        if (testo.trimmed().isEmpty())
            emit userDateChanged(QDate());
        else if (const std::optional<QDate> d = leggiData(testo))
            emit userDateChanged(*d);
    });
}

QString CampoData::etichetta() const
{
    if (!m_etichetta.trimmed().isEmpty())
        return m_etichetta;
    // The label found in the layout passes through nomeDelCampo; an empty result falls back to
    // "Data".
    const QString vicina = nomeDelCampo(etichettaNelLayout(this));
    return vicina.isEmpty() ? QStringLiteral("Data") : vicina;
}

QDate CampoData::date() const
{
    if (const std::optional<QDate> d = leggiCampoData(text(), etichetta()))
        return *d;
    // When leggiCampoData yields no date, a required field throws and an optional one returns an
    // invalid QDate.
    if (!m_facoltativa)
        throw ErroreConversione(text(), messaggioDataNonValida(etichetta()));
    return {};
}

bool CampoData::dataValida() const
{
    // Empty text is valid exactly when the field is optional.
    if (text().trimmed().isEmpty())
        return m_facoltativa;
    return leggiData(text()).has_value();
}

void CampoData::setDate(const QDate &data)
{
    setText(data.isValid() ? data.toString(kFormato) : QString());
}

void CampoData::mostraCalendario()
{
    if (!m_calendario) {
        // Created on first use and parented to the field, so it is reused and is deleted with the
        // field.
        m_calendario = new QCalendarWidget(this);
        m_calendario->setObjectName(QStringLiteral("calendario"));
        // As a popup it closes when the user clicks outside it.
        m_calendario->setWindowFlags(Qt::Popup);
        m_calendario->setGridVisible(true);
        connect(m_calendario, &QCalendarWidget::clicked, this, [this](QDate d) {
            // On a pick: hide, write the text (which emits dateChanged), emit userDateChanged
            // because setText is not a user edit, then give the focus back.
            m_calendario->hide();
            setDate(d);
            emit userDateChanged(d);
            setFocus();
        });
    }
    const std::optional<QDate> d = leggiData(text());
    // Opens on the typed date, or on today when the text does not parse.
    m_calendario->setSelectedDate(d ? *d : QDate::currentDate());
    m_calendario->move(mapToGlobal(QPoint(0, height())));
    m_calendario->show();
    m_calendario->setFocus();
}

CampoData *CAMPO_DATA(QWidget *padre, const QString &nome)
{
    auto *campo = new CampoData(padre);
    campo->setObjectName(nome);
    return campo;
}
