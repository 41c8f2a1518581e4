#include "core/ui/date_fields.h"

#include <QDateEdit>

QDateEdit *CAMPO_DATA(QWidget *padre, const QString &nome)
{
    auto *campo = new QDateEdit(padre);
    campo->setObjectName(nome);
    campo->setDisplayFormat(QStringLiteral("dd/MM/yyyy"));
    campo->setCalendarPopup(true);
    return campo;
}
