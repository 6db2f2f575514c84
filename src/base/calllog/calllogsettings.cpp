/*
 * Defines the CallLog group's setting keys and reads and writes the call-log window's layout
 * through a SettingsStore. The per-column keys are built once, on first use, into static arrays
 * and looked up with the column clamped into range. ReadCallLogLayout turns each stored value into
 * an optional, and WriteCallLogLayout writes back only the values that are set, then syncs once.
 */
#include "base/calllog/calllogsettings.h"

#include "base/core/settingsstore.h"

namespace CallLogKeys {

namespace {
// A Double key of group CallLog with default 0.0, used here for the two ends of the date range.
SettingKey Double(const char *name)
{
    return {SettingsKeys::Groups::CallLog, QString::fromLatin1(name), QMetaType::Double,
            QVariant(0.0)};
}

std::array<SettingKey, CallLogLayout::Columns> ColumnKeys(const char *suffix)
{
    std::array<SettingKey, CallLogLayout::Columns> keys;
    // Column 3 with suffix "Width" gives "vstCol3Width"; each key is an Int with default 0.
    for (int i = 0; i < CallLogLayout::Columns; ++i)
        keys[size_t(i)] = {SettingsKeys::Groups::CallLog,
                           QStringLiteral("vstCol%1%2").arg(i).arg(QLatin1String(suffix)),
                           QMetaType::Int, QVariant(0)};
    return keys;
}
} // namespace

// Unstored, the sort column defaults to 2.
const SettingKey SortColumn =
    SettingsKeys::Make::Int(SettingsKeys::Groups::CallLog, "SortColumn", 2);
const SettingKey LogDateStart = Double("LogDateStart");
const SettingKey LogDateEnd = Double("LogDateEnd");

const SettingKey &ColumnWidth(int column)
{
    // A function-local static, built once on the first call; returning a reference into it stays
    // valid for the program's life.
    static const auto keys = ColumnKeys("Width");
    // Out-of-range columns clamp: -1 gives column 0's key, 12 gives column 9's, so the array is
    // never overrun.
    return keys[size_t(qBound(0, column, CallLogLayout::Columns - 1))];
}

const SettingKey &ColumnPosition(int column)
{
    static const auto keys = ColumnKeys("Position");
    return keys[size_t(qBound(0, column, CallLogLayout::Columns - 1))];
}

} // namespace CallLogKeys

namespace {
std::optional<int> ReadInt(const SettingsStore &store, const SettingKey &key)
{
    const std::optional<QVariant> v = store.Read(key);
    // No stored value gives nullopt, so the layout tells "not stored" apart from a stored 0.
    return v ? std::optional<int>(v->toInt()) : std::nullopt;
}

std::optional<double> ReadDouble(const SettingsStore &store, const SettingKey &key)
{
    const std::optional<QVariant> v = store.Read(key);
    return v ? std::optional<double>(v->toDouble()) : std::nullopt;
}
} // namespace

CallLogLayout ReadCallLogLayout(const SettingsStore &store)
{
    CallLogLayout layout;
    // Each value is read on its own; a missing one stays empty and the caller keeps its own
    // default for it.
    layout.SortColumn = ReadInt(store, CallLogKeys::SortColumn);
    layout.DateStart = ReadDouble(store, CallLogKeys::LogDateStart);
    layout.DateEnd = ReadDouble(store, CallLogKeys::LogDateEnd);
    for (int i = 0; i < CallLogLayout::Columns; ++i) {
        layout.Widths[size_t(i)] = ReadInt(store, CallLogKeys::ColumnWidth(i));
        layout.Positions[size_t(i)] = ReadInt(store, CallLogKeys::ColumnPosition(i));
    }
    return layout;
}

void WriteCallLogLayout(SettingsStore &store, const CallLogLayout &layout)
{
    // Empty values are skipped, so whatever the store already holds for them is kept.
    if (layout.SortColumn)
        store.Write(CallLogKeys::SortColumn, *layout.SortColumn);
    if (layout.DateStart)
        store.Write(CallLogKeys::LogDateStart, *layout.DateStart);
    if (layout.DateEnd)
        store.Write(CallLogKeys::LogDateEnd, *layout.DateEnd);
    for (int i = 0; i < CallLogLayout::Columns; ++i) {
        if (layout.Widths[size_t(i)])
            store.Write(CallLogKeys::ColumnWidth(i), *layout.Widths[size_t(i)]);
        if (layout.Positions[size_t(i)])
            store.Write(CallLogKeys::ColumnPosition(i), *layout.Positions[size_t(i)]);
    }
    // One Sync after all the writes rather than one per key.
    store.Sync();
}
