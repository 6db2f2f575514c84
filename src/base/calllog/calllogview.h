#pragma once

#include "base/calllog/logfilter.h"
#include "base/calllog/logtotals.h"
#include "base/platform/volumemeter.h"

#include <QList>
#include <QString>

#include <functional>
#include <optional>
#include <vector>

class Workspace;
struct SegmentId;

// The call-log view without its window: the filters, the row map (the log
// index of each shown row, in log order; the log is never copied), the totals
// table, the sort column, and the operations that change the log (sort,
// delete). Cell texts are made on demand from the log.
class CallLogView
{
public:
    enum Column
    {
        ColumnUser = 0,
        ColumnConnection,
        ColumnDate,
        ColumnTime,
        ColumnFinish,
        ColumnDuration,
        ColumnTariff,
        ColumnCost,
        ColumnReceived, // the entry's data volume, when the usage database has it
        ColumnSent,
    };
    static constexpr int ColumnCount = 10;
    static constexpr int DefaultSortColumn = ColumnDate;
    // Days either side of today in a new view's range.
    static constexpr int DefaultRangeDays = 31;

    // Called with the log index at every index that is a multiple of 100.
    using Progress = std::function<void(int index)>;

    explicit CallLogView(Workspace &work);

    Workspace &Work() const { return m_work; }

    // The filters of a new view: the range today - 31 .. today + 31, all
    // providers, and all users for an administrator or only `userName`'s
    // entries (tag 998) otherwise.
    void ResetFilters(QDate today, bool isAdministrator, const QString &userName);

    const LogFilter &Filter() const { return m_filter; }
    void SetProviderFilter(const FilterChoice &choice) { m_filter.Provider = choice; }
    void SetUserFilter(const FilterChoice &choice) { m_filter.User = choice; }
    // A new range start; a start after the range end moves the end to it.
    void SetRangeStart(QDate date);
    // A new range end; an end before the range start moves the start to it.
    void SetRangeEnd(QDate date);
    // The range as stored (serials), taken as it is.
    void SetRange(double start, double end);

    // "All Providers" (999) and each provider in table order with its index as
    // tag; empty when there is no provider.
    QList<FilterChoice> ProviderChoices() const;
    // "All Users" (999) and each user in table order with its index as tag;
    // empty when there is no user.
    QList<FilterChoice> UserChoices() const;

    // The rebuild of the view: while not online the provider and user totals
    // are rebuilt from the whole log; then the rows and the totals table.
    void Refresh(bool online, const Progress &progress = {});
    // Only the rows and the totals table.
    void RebuildRows(const Progress &progress = {});

    int RowCount() const { return int(m_rows.size()); }
    // The log index shown in a row, or -1 outside the rows.
    int LogIndex(int row) const;
    const std::vector<quint16> &RowMap() const { return m_rows; }
    QString CellText(int row, int column) const;
    QString EntryText(const rcalllog &entry, int column) const;
    static bool RightAligned(int column)
    {
        return column == ColumnCost || column == ColumnReceived || column == ColumnSent;
    }

    // Whether a rebuild reads each shown entry's data volume from the usage
    // database (the window does; the command-line reports read no database).
    void SetShowVolumes(bool show) { m_showVolumes = show; }
    // The shown entry's volume at the last rebuild; nothing when the database
    // has none for it.
    std::optional<ByteCounters> RowVolume(int row) const;
    // The sum over the shown entries' volumes.
    ByteCounters VolumeTotal() const { return m_volumeTotal; }

    const LogTotals &Totals() const { return m_totals; }
    // Today's entries among those shown at the last rebuild.
    int CallsToday() const { return m_callsToday; }

    int SortColumn() const { return m_sortColumn; }
    // Sets the sort mark only (a stored layout); the log is not reordered.
    void SetSortColumn(int column);
    // A click on a column header. The current sort column, "Time",
    // "Finish", "Received" and "Sent" change nothing (false). Any other column becomes the sort
    // column and the whole log (deleted entries included) is reordered in
    // place, ascending by the column's key, keeping the log order of equal
    // keys; a log of fewer than two entries keeps its order. The caller then
    // refreshes.
    bool SortBy(int column);

    // Marks the entries of the given rows deleted (provider index 254).
    // Returns how many were marked.
    int DeleteRows(const QList<int> &rows);
    // Marks every entry that passes the filters deleted, whatever is shown.
    int DeleteAllShown();
    // (Both take each entry's data volume out of the usage database too.)

    // Name of the provider at an index of the provider array.
    QString ProviderName(int index) const;
    // Index of the first tariff whose id equals `id`, or -1.
    int FindTariffById(int id) const;

private:
    // Marks an entry deleted and adds its data volume to those to forget.
    void Forget(rcalllog &entry, QList<SegmentId> &volumes) const;
    void ReadVolumes();

    Workspace &m_work;
    LogFilter m_filter;
    std::vector<quint16> m_rows;
    LogTotals m_totals;
    int m_callsToday = 0;
    int m_sortColumn = DefaultSortColumn;
    bool m_showVolumes = false;
    std::vector<std::optional<ByteCounters>> m_volumes; // by row
    ByteCounters m_volumeTotal;
};
