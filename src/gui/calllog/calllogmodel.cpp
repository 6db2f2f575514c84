/*
 * Serves the call-log list straight from a CallLogView: row counts, cell texts and alignment are
 * read from the view on each request. BeginRefresh keeps a copy of the view's row map, and
 * EndRefresh compares it with the new map. The list is repainted in place when the same entries
 * remain in the same rows, and reset otherwise.
 */
#include "gui/calllog/calllogmodel.h"

#include "base/calllog/calllogtexts.h"
#include "base/calllog/calllogview.h"
#include "base/core/datafiles.h"

CallLogModel::CallLogModel(CallLogView &view, QObject *parent)
    : QAbstractTableModel(parent), m_view(view)
{
    m_before.reserve(CallLogTable::Capacity);
}

int CallLogModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: only the invisible root has rows.
    return parent.isValid() ? 0 : m_view.RowCount();
}

int CallLogModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : CallLogView::ColumnCount;
}

QVariant CallLogModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    switch (role) {
    case Qt::DisplayRole:
        return m_view.CellText(index.row(), index.column());
    case Qt::TextAlignmentRole:
        return CallLogView::RightAligned(index.column())
                   ? QVariant(Qt::AlignRight | Qt::AlignVCenter)
                   : QVariant(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

QVariant CallLogModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole)
        return CallLogTexts::ColumnHeader(section);
    if (role == Qt::TextAlignmentRole && CallLogView::RightAligned(section))
        return QVariant(Qt::AlignRight | Qt::AlignVCenter);
    return {};
}

void CallLogModel::BeginRefresh()
{
    m_before = m_view.RowMap();
}

void CallLogModel::EndRefresh()
{
    // Equal maps mean the same entries in the same rows, so repainting the texts keeps the
    // selection. A map that was and stays empty needs no signal at all.
    if (m_before == m_view.RowMap()) {
        if (!m_before.empty())
            Q_EMIT dataChanged(index(0, 0), index(int(m_before.size()) - 1, columnCount() - 1),
                               {Qt::DisplayRole});
        return;
    }
    Reset();
}

void CallLogModel::Reset()
{
    // Nothing happens between begin and end, because the model holds no rows of its own; the list
    // simply asks the view again.
    beginResetModel();
    endResetModel();
}
