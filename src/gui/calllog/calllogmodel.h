#pragma once

#include <QAbstractTableModel>

#include <vector>

class CallLogView;

// The call-log list's model: a row count and cell texts asked for on demand
// from the view's row map; it holds no entry and no text of its own.
class CallLogModel final : public QAbstractTableModel
{
    Q_OBJECT

public:
    explicit CallLogModel(CallLogView &view, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role = Qt::DisplayRole) const override;
    QVariant headerData(int section, Qt::Orientation orientation,
                        int role = Qt::DisplayRole) const override;

    // Bracket a rebuild of the view's rows. When the same entries are shown
    // afterwards only the texts are repainted (the selection stays);
    // otherwise the list is reset.
    void BeginRefresh();
    void EndRefresh();
    // The log was reordered or its entries changed in place: reset.
    void Reset();

private:
    CallLogView &m_view;
    std::vector<quint16> m_before;
};
