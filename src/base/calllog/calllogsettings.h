#pragma once

#include "base/core/settingskeys.h"

#include <array>
#include <optional>

class SettingsStore;

// The call-log window's stored layout, group "CallLog": the sort column (the
// mark only), the date range (date serials) and each column's width and
// display position.
namespace CallLogKeys {
extern const SettingKey SortColumn;
extern const SettingKey LogDateStart;
extern const SettingKey LogDateEnd;
// "vstCol0Width" .. "vstCol9Width", "vstCol0Position" .. "vstCol9Position"
// (columns 8 and 9, the data volume, after the eight of old).
const SettingKey &ColumnWidth(int column);
const SettingKey &ColumnPosition(int column);
} // namespace CallLogKeys

// A layout as read: each value only when it is stored and readable.
struct CallLogLayout
{
    static constexpr int Columns = 10;

    std::optional<int> SortColumn;
    std::optional<double> DateStart;
    std::optional<double> DateEnd;
    std::array<std::optional<int>, Columns> Widths;
    std::array<std::optional<int>, Columns> Positions;
};

CallLogLayout ReadCallLogLayout(const SettingsStore &store);
// Writes every value that is set and then the file; a failure is not reported.
void WriteCallLogLayout(SettingsStore &store, const CallLogLayout &layout);
