/*
 * Presents the shared domain list as a table of fixed size. Rows map one to one onto the list's
 * rows, empty ones included, and the columns are the number with its tick, the name, the status
 * and one per result. Edits go through the list's own setters, and a change is reported only when
 * the list accepts it. The flags refuse ticks and name edits while the list is busy. Owners call
 * RowChanged, AllChanged or HeaderChanged after changing the list themselves.
 */
#include "gui/dnc/dncgridmodel.h"

#include <QApplication>
#include <QColor>
#include <QFont>
#include <QPainter>
#include <QPixmap>
#include <QStyle>
#include <QStyleOptionButton>

namespace {

const QColor Grey(0x80, 0x80, 0x80);
const QColor Stripe(0xF3, 0xF3, 0xF3);

// Draws the current style's own check box indicator, on or off, into a transparent 12-by-12 pixmap
// so that a header section can show it as its decoration.
QPixmap CheckMark(bool on)
{
    QPixmap pixmap(12, 12);
    pixmap.fill(Qt::transparent);
    QPainter painter(&pixmap);
    QStyleOptionButton option;
    option.rect = pixmap.rect();
    option.state = QStyle::State_Enabled | (on ? QStyle::State_On : QStyle::State_Off);
    QApplication::style()->drawPrimitive(QStyle::PE_IndicatorCheckBox, &option, &painter);
    return pixmap;
}

} // namespace

DncGridModel::DncGridModel(DomainList &list, QObject *parent)
    : QAbstractTableModel(parent), m_list(list)
{
}

int DncGridModel::rowCount(const QModelIndex &parent) const
{
    // The table always has DomainList::RowCount rows. A valid parent asks for children, and a flat
    // table has none.
    return parent.isValid() ? 0 : DomainList::RowCount;
}

int DncGridModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QString DncGridModel::ResultText(int result)
{
    switch (result) {
    case DncResult::NotChecked:
        return QStringLiteral("?");
    case DncResult::Available:
        return tr("Available");
    case DncResult::Taken:
        return tr("Taken");
    case DncResult::Error:
        return tr("error");
    default:
        // A value outside the known results is shown as its number.
        return QString::number(result);
    }
}

QString DncGridModel::StatusText(DncStatus status)
{
    switch (status) {
    case DncStatus::None:
        return {};
    case DncStatus::Checking:
        return tr("checking...");
    case DncStatus::Connected:
        return tr("connected");
    case DncStatus::Received:
        return tr("received");
    case DncStatus::Error:
        return tr("error");
    case DncStatus::NoResult:
        return tr("no result");
    case DncStatus::Stopped:
        return tr("stopped");
    }
    return {};
}

QVariant DncGridModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid())
        return {};
    const rdncGridOutput &row = m_list.Row(index.row());
    const int column = index.column();
    const bool named = !row.IsEmpty();
    switch (role) {
    case Qt::DisplayRole:
    case Qt::EditRole:
        if (column == NumColumn)
            return index.row() + 1;
        if (column == NameColumn)
            return row.Name;
        if (column == StatusColumn)
            return StatusText(row.Status);
        // Result cells of an empty row stay blank. For a named row, the column is mapped into the
        // results by subtracting FirstResultColumn, so column 3 reads Results[0].
        return named ? ResultText(row.Results[size_t(column - FirstResultColumn)]) : QString();
    case Qt::CheckStateRole:
        if (column == NumColumn)
            return row.Ticked ? Qt::Checked : Qt::Unchecked;
        return {};
    case Qt::ForegroundRole:
        if (column >= FirstResultColumn) {
            const int result = row.Results[size_t(column - FirstResultColumn)];
            // Every result except Available is red, including one not yet checked.
            return result == DncResult::Available ? QColor(Qt::black) : QColor(Qt::red);
        }
        // Unticked rows show their number, name and status in grey.
        return row.Ticked ? QColor(Qt::black) : Grey;
    case Qt::FontRole:
        if (column >= FirstResultColumn) {
            QFont font;
            font.setBold(true);
            return font;
        }
        return {};
    case Qt::BackgroundRole:
        return index.row() % 2 == 0 ? Stripe : QColor(Qt::white);
    case Qt::TextAlignmentRole:
        return column >= FirstResultColumn ? int(Qt::AlignCenter)
                                           : int(Qt::AlignLeft | Qt::AlignVCenter);
    default:
        return {};
    }
}

bool DncGridModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (!index.isValid())
        return false;
    if (index.column() == NumColumn && role == Qt::CheckStateRole) {
        // False is returned, and no dataChanged is emitted, when the box already has the wanted
        // state or when the list refuses the toggle.
        const bool wanted = value.toInt() == Qt::Checked;
        if (wanted == m_list.Row(index.row()).Ticked || !m_list.ToggleTick(index.row()))
            return false;
        RowChanged(index.row());
        return true;
    }
    if (index.column() == NameColumn && role == Qt::EditRole) {
        // Surrounding spaces are dropped before the comparison, so entering the same name padded
        // with spaces changes nothing and returns false.
        const QString name = value.toString().trimmed();
        if (name == m_list.Row(index.row()).Name || !m_list.SetName(index.row(), name))
            return false;
        RowChanged(index.row());
        return true;
    }
    return false;
}

Qt::ItemFlags DncGridModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    const bool named = !m_list.Row(index.row()).IsEmpty();
    switch (index.column()) {
    case NumColumn:
        // Only a named row can be ticked, and only while no lookup is running.
        return named && !m_list.Busy() ? Qt::ItemIsEnabled | Qt::ItemIsUserCheckable
                                       : Qt::ItemIsEnabled;
    case NameColumn:
        // Names are editable only while the list is not busy; the view checks these flags before
        // it opens an editor.
        return m_list.Busy() ? Qt::ItemIsEnabled | Qt::ItemIsSelectable
                             : Qt::ItemIsEnabled | Qt::ItemIsSelectable | Qt::ItemIsEditable;
    case StatusColumn:
        return Qt::ItemIsEnabled;
    default:
        return Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    }
}

QVariant DncGridModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation != Qt::Horizontal)
        return {};
    if (role == Qt::DisplayRole) {
        switch (section) {
        case NumColumn:
            return tr("Num");
        case NameColumn:
            return tr("Domain name");
        case StatusColumn:
            return tr("Status");
        default:
            // The custom column's heading is the edit box over it.
            return section == FirstResultColumn + CustomColumn
                       ? QString()
                       : m_list.ColumnTld(section - FirstResultColumn);
        }
    }
    if (role == Qt::DecorationRole && section >= FirstResultColumn)
        return CheckMark(m_list.Selected[size_t(section - FirstResultColumn)]);
    if (role == Qt::TextAlignmentRole)
        return int(Qt::AlignLeft | Qt::AlignVCenter);
    return {};
}

void DncGridModel::RowChanged(int row)
{
    // The whole row is reported because a tick or a name change also recolours or blanks the row's
    // other cells.
    Q_EMIT dataChanged(index(row, 0), index(row, ColumnCount - 1));
}

void DncGridModel::AllChanged()
{
    Q_EMIT dataChanged(index(0, 0), index(DomainList::RowCount - 1, ColumnCount - 1));
}

void DncGridModel::HeaderChanged()
{
    // Only the result sections change with the column selection, so the first three headers are
    // left out.
    Q_EMIT headerDataChanged(Qt::Horizontal, FirstResultColumn, ColumnCount - 1);
}

bool DncGridModel::ToggleColumn(int section)
{
    // Sections that are not result columns, and any click during a lookup, are refused, so nothing
    // changes and nothing is repainted.
    if (m_list.Busy() || section < FirstResultColumn || section >= ColumnCount)
        return false;
    bool &selected = m_list.Selected[size_t(section - FirstResultColumn)];
    selected = !selected;
    HeaderChanged();
    return true;
}
