#pragma once
// A Qt item model over a data set, so that grids and edits show and edit its rows. The view gets
// the rows a page at a time as it scrolls (canFetchMore/fetchMore), and the data set reads them
// from its cursor as they are asked for (a large list shows its first page without reading the
// rest); rows inserted and removed in the data set are signalled as such, so the current row and
// the scroll position stay.

#include "platform/db/dataset.h"

#include <QAbstractTableModel>
#include <QPointer>

#include <functional>

namespace db
{

class DataSetModel : public QAbstractTableModel
{
    Q_OBJECT
  public:
    explicit DataSetModel(DataSet *dataSet = nullptr, QObject *parent = nullptr);

    void setDataSet(DataSet *dataSet);
    DataSet *dataSet() const { return m_ds; }
    // Column headers by field name; fields not listed keep their name.
    void setHeader(const QString &field, const QString &title);
    // Fields shown, in order (all when empty).
    void setVisibleFields(const QStringList &fields);
    // Grids may edit only when the data set can be modified and this is on.
    void setEditable(bool on) { m_editable = on; }

    // Rows handed to the view at a time.
    static constexpr int kRighePerPagina = 256;
    // Rows handed to the view so far.
    int rowsFetched() const { return m_shown; }

    // Where a refused edit is reported (setData then returns false and cancels the edit); set
    // once by the program; none: the debug output.
    static void setErrorReporter(std::function<void(const QString &)> reporter);

    int rowCount(const QModelIndex &parent = QModelIndex()) const override;
    bool canFetchMore(const QModelIndex &parent) const override;
    void fetchMore(const QModelIndex &parent) override;
    int columnCount(const QModelIndex &parent = QModelIndex()) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role = Qt::EditRole) override;
    QVariant headerData(int section, Qt::Orientation orientation, int role = Qt::DisplayRole) const override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;

    int fieldIndex(int column) const;

  private:
    void reset();
    int rowsReadUpTo(int count) const;
    bool moreRows() const;
    static void segnala(const std::exception &e);
    void aboutToInsert(int row);
    void inserted(int row);
    void aboutToRemove(int row);
    void removed(int row);
    QPointer<DataSet> m_ds;
    int m_shown = 0;
    bool m_fetching = false;
    bool m_inserting = false;
    bool m_removing = false;
    QStringList m_visible;
    QHash<QString, QString> m_headers;
    bool m_editable = false;
};

} // namespace db
