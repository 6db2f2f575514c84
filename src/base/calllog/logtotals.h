#pragma once

#include "base/core/datafiles.h"

#include <QDate>
#include <QString>

#include <array>

// The totals table of the call-log view: eight slots, each a label (the
// caption and one blank) and a value, both at most 30 characters.
//   1 Avg Cost  2 Avg Call  3 Longest  4 Shortest  5 Calls today
//   6 Total time  7 Total items  8 Total cost
class LogTotals
{
public:
    static constexpr int SlotCount = 8;
    static constexpr int TextCapacity = 30;

    LogTotals();

    QString Label(int slot) const;
    QString Value(int slot) const;
    // Cut to 30 characters.
    void SetValue(int slot, const QString &value);
    // Slots 1 to 6 read "0.00 ", slots 7 and 8 "0 ".
    void Reset();
    // The panel hint: label, "= ", value.
    QString Hint(int slot) const { return Label(slot) + QStringLiteral("= ") + Value(slot); }

private:
    std::array<QString, SlotCount + 1> m_labels;
    std::array<QString, SlotCount + 1> m_values;
};

// The six visible total panels, left to right, and their tags: ten times the
// slot, plus one while the panel shows the value instead of the label.
namespace TotalPanels {
inline constexpr std::array<int, 6> Slots = {1, 2, 3, 6, 7, 8};
inline int StartTag(int slot)
{
    return slot * 10;
}
inline int SlotOfTag(int tag)
{
    return tag / 10;
}
inline bool ShowsValue(int tag)
{
    return tag % 10 != 0;
}
inline int Toggled(int tag)
{
    return ShowsValue(tag) ? tag - 1 : tag + 1;
}
} // namespace TotalPanels

// Rebuilds the providers' day, month and to-date figures and the users'
// Uses, TotalSeconds and LastUsed from the whole log (every entry that is not
// deleted, whatever a view shows). An entry counts for today when it started
// today, for the month when it started in today's month of today's year,
// and always to date; it counts for the first user whose
// LoginName equals its user name exactly, whose LastUsed becomes the end date
// of the last such entry in log order. Only providers and users in use are
// touched; sums beyond a field's range stop at its limit.
struct TotalsChanged
{
    bool Providers = false;
    bool Users = false;
};
// Returns which of the two tables it changed.
TotalsChanged RebuildUsageTotals(ProviderTable &providers, UserTable &users,
                                 const CallLogTable &log, QDate today);
