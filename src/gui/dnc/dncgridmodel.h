#pragma once

#include "base/dnc/domainlist.h"

#include <QAbstractTableModel>

// The domain list as the checker's grid shows it: "Num" with the tick, the
// name, the status and the four result columns. Headers of the result
// columns carry the column selection as a check mark.
class DncGridModel : public QAbstractTableModel
{
    Q_OBJECT

public:
    enum Column
    {
        NumColumn = 0,
        NameColumn,
        StatusColumn,
        FirstResultColumn,
    };
    static constexpr int ColumnCount = FirstResultColumn + DncColumnCount;

    explicit DncGridModel(DomainList &list, QObject *parent = nullptr);

    int rowCount(const QModelIndex &parent = {}) const override;
    int columnCount(const QModelIndex &parent = {}) const override;
    QVariant data(const QModelIndex &index, int role) const override;
    bool setData(const QModelIndex &index, const QVariant &value, int role) override;
    Qt::ItemFlags flags(const QModelIndex &index) const override;
    QVariant headerData(int section, Qt::Orientation orientation, int role) const override;

    // The words of a result and of a status as the grid shows them.
    static QString ResultText(int result);
    static QString StatusText(DncStatus status);

    void RowChanged(int row);
    void AllChanged();
    void HeaderChanged();
    // Switches a result column's selection (not while busy).
    bool ToggleColumn(int section);

private:
    DomainList &m_list;
};
