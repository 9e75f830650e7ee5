#pragma once

#include <QAbstractTableModel>
#include <QPointer>

namespace qv {

class ReportGrid;

// A table model over a ReportGrid for the views: model row r and column c are grid row r + 1 and
// column c + 1. Nothing is copied: data() reads the grid's cell when asked. Grid changes reach the
// views as data changes, and a batch or a change of size as a reset.
class GridTableModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit GridTableModel(ReportGrid* grid, QObject* parent = nullptr);

    ReportGrid* grid() const { return m_grid; }

    int rowCount(const QModelIndex& parent = {}) const override;
    int columnCount(const QModelIndex& parent = {}) const override;
    QVariant data(const QModelIndex& index, int role = Qt::DisplayRole) const override;
    bool setData(const QModelIndex& index, const QVariant& value, int role = Qt::EditRole) override;
    Qt::ItemFlags flags(const QModelIndex& index) const override;

Q_SIGNALS:
    // Widths, heights, frozen panes or switches may have changed.
    void gridLayoutChanged();

private:
    void refresh();
    void relayout();

    QPointer<ReportGrid> m_grid;
    int m_rows = 0;
    int m_cols = 0;
};

} // namespace qv
