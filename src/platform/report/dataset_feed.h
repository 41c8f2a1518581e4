#pragma once
// Feeding a report from a data set: the detail band prints once per row, and labels and
// group breaks read fields of the current row. Header-only, so that the report layer
// itself does not depend on the data access.

#include "platform/db/dataset.h"

#include <QVariant>
#include <functional>

namespace report
{

// A Report::NeedData that walks an open (or openable) data set: row 0 is its first row.
// Asked for the row it is on (the last row again, after the end was reached) it does not
// move; asked for the row before, it moves back one.
inline std::function<bool(int)> dataSetFeed(db::DataSet &dataSet)
{
    return [&dataSet](int row) {
        if (row == 0) {
            if (!dataSet.Active())
                dataSet.Open();
            dataSet.First();
            return !dataSet.Eof();
        }
        if (dataSet.RecNo() == row)
            return true;
        if (dataSet.RecNo() == row - 1) {
            dataSet.Next();
            return !dataSet.Eof();
        }
        dataSet.SetRecNo(row);
        return dataSet.RecNo() == row;
    };
}

// The value of a field of the current row, for Label::Source and Group::Expression.
inline std::function<QVariant()> fieldValue(db::DataSet &dataSet, const QString &field)
{
    return [&dataSet, field] { return dataSet.FieldByName(field).Value(); };
}

} // namespace report
