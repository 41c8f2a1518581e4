/*
 * Copies one field's value into the like-named field of another data set, choosing the setter by
 * the value's runtime type: text, integers of any width, boolean, floating point, or date and
 * date-time. Null values are skipped, other types only raise a notice, and the third parameter is
 * unused.
 */
#include "core/records/field_copy.h"

#include "core/base/notifier.h"

void COPIA_CAMPO_PER_TIPO(db::DataSet &destinazione, const db::Field &sorgente, int)
{
    const QVariant v = sorgente.Value();
    if (v.isNull())
        return;
    db::Field campo = destinazione.FieldByName(sorgente.FieldName());
    switch (v.typeId()) {
    case QMetaType::QString:
        campo.SetAsString(v.toString());
        break;
    case QMetaType::Short:
    case QMetaType::UShort:
    case QMetaType::Int:
    case QMetaType::UInt:
    case QMetaType::Long:
    case QMetaType::LongLong:
    case QMetaType::ULongLong:
        campo.SetAsInteger(v.toLongLong());
        break;
    case QMetaType::Bool:
        campo.SetAsBoolean(v.toBool());
        break;
    case QMetaType::Float:
    case QMetaType::Double:
        campo.SetAsFloat(v.toDouble());
        break;
    case QMetaType::QDateTime:
    case QMetaType::QDate:
        // Dates are read again through the source's AsDateTime, so a QDate arrives as a date-time.
        campo.SetAsDateTime(sorgente.AsDateTime());
        break;
    default:
        NOTIFICA().information(QStringLiteral("Valore non Decodificato : [") + sorgente.FieldName() +
                               QLatin1Char(']'));
    }
}
