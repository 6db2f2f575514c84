/*
 * Reads and writes a provider's data allowance in the settings store and converts between bytes
 * and amounts in GB or MB. It also finds the billing period that holds a day, grades usage against
 * the allowance and formats volumes for display. AllowanceWarnings remembers the highest level
 * already reported in the current period, so each level is told once per period.
 */
#include "base/calllog/allowance.h"

#include "base/core/settingskeys.h"
#include "base/core/settingsstore.h"

#include <QCoreApplication>

#include <algorithm>
#include <climits>
#include <cmath>

namespace {

// `startDay` of the month of `anyDay`, held to the month's length.
QDate StartIn(QDate anyDay, int startDay)
{
    const QDate first(anyDay.year(), anyDay.month(), 1);
    // A start day of 31 in a 28-day month gives the 28th.
    return first.addDays(std::min(startDay, first.daysInMonth()) - 1);
}

namespace Keys = SettingsKeys::Allowance;

} // namespace

DataAllowance ReadAllowance(const SettingsStore &store, const QString &provider)
{
    DataAllowance allowance;
    const std::optional<QVariant> bytes = store.Read(Keys::Bytes(provider));
    // A missing or non-positive byte count gives the default allowance, and the other keys are not
    // read.
    if (!bytes || bytes->toLongLong() <= 0)
        return allowance;
    allowance.Bytes = quint64(bytes->toLongLong());
    const SettingKey startDay = Keys::StartDay(provider);
    const int day = store.Read(startDay).value_or(QVariant(1)).toInt();
    // A start day outside the key's bounds falls back to 1.
    allowance.PeriodStartDay = day >= startDay.Minimum && day <= startDay.Maximum ? day : 1;
    allowance.DisconnectWhenUsedUp =
        store.Read(Keys::Disconnect(provider)).value_or(QVariant(false)).toBool();
    return allowance;
}

void WriteAllowance(SettingsStore &store, const QString &provider, const DataAllowance &allowance)
{
    if (allowance.Bytes == 0) {
        // Zero removes the provider's whole group, so a later read gives the default.
        store.RemoveGroup(Keys::ProviderGroup(provider));
        return;
    }
    const SettingKey startDay = Keys::StartDay(provider);
    // Stored as a signed 64-bit value, so larger counts are held at LLONG_MAX.
    store.Write(Keys::Bytes(provider),
                qint64(std::min<quint64>(allowance.Bytes, quint64(LLONG_MAX))));
    store.Write(startDay, InRange(startDay, allowance.PeriodStartDay));
    store.Write(Keys::Disconnect(provider), allowance.DisconnectWhenUsedUp);
}

AllowanceAmount AmountOf(quint64 bytes)
{
    // GB is used only when one decimal gives back the exact bytes and at least 1 GB: 1.5 GB does,
    // while 1000000000 bytes (0.9 GB) falls to 953.7 MB.
    const AllowanceAmount giga{std::round(double(bytes) / (1024.0 * 1024.0 * 1024.0) * 10) / 10,
                               AllowanceUnit::GB};
    if (giga.Amount >= 1 && BytesOf(giga.Amount, giga.Unit) == bytes)
        return giga;
    return {std::round(double(bytes) / (1024.0 * 1024.0) * 10) / 10, AllowanceUnit::MB};
}

quint64 BytesOf(double amount, AllowanceUnit unit)
{
    const double scale = unit == AllowanceUnit::GB ? 1024.0 * 1024.0 * 1024.0 : 1024.0 * 1024.0;
    const double bytes = std::round(amount * scale);
    // Zero, negative and NaN amounts all give 0.
    if (!(bytes > 0))
        return 0;
    // Anything from 2^64 upward is held at the largest quint64.
    if (bytes >= 18446744073709551615.0)
        return ~quint64(0);
    return quint64(bytes);
}

BillingPeriod PeriodHolding(QDate day, int startDay)
{
    // With start day 15, the 10th of a month lies before that month's start, so its period runs
    // from the 15th of the previous month to the 14th of this one.
    if (startDay < 1 || startDay > 31)
        startDay = 1;
    QDate start = StartIn(day, startDay);
    if (day < start)
        start = StartIn(day.addMonths(-1), startDay);
    const QDate next = StartIn(start.addMonths(1), startDay);
    return {start, next.addDays(-1)};
}

AllowanceLevel LevelOf(quint64 used, quint64 allowance)
{
    // A zero allowance never warns.
    if (allowance == 0)
        return AllowanceLevel::Under;
    if (used >= allowance)
        return AllowanceLevel::Reached;
    // 80 % of the allowance, in long double: exact enough for any 64-bit figures.
    const long double share = (long double)used / (long double)allowance;
    // 800 used of 1000 is exactly 0.8, which gives Warning.
    return share >= 0.8L ? AllowanceLevel::Warning : AllowanceLevel::Under;
}

quint64 AllowanceLeft(quint64 used, quint64 allowance)
{
    return used >= allowance ? 0 : allowance - used;
}

std::optional<AllowanceLevel> AllowanceWarnings::Check(const BillingPeriod &period, quint64 used,
                                                       quint64 allowance)
{
    // A new period resets what was told, so warnings come again.
    if (!(period == m_period)) {
        m_period = period;
        m_told = AllowanceLevel::Under;
    }
    const AllowanceLevel level = LevelOf(used, allowance);
    // A level not above the one already told returns nothing; Warning and then Reached each come
    // once, and a drop in level stays silent.
    if (level <= m_told)
        return std::nullopt;
    m_told = level;
    return level;
}

QString VolumeText(quint64 bytes, const QLocale &locale)
{
    static const char *const units[] = {
        QT_TRANSLATE_NOOP("Volume", "KB"), QT_TRANSLATE_NOOP("Volume", "MB"),
        QT_TRANSLATE_NOOP("Volume", "GB"), QT_TRANSLATE_NOOP("Volume", "TB")};
    // Counts below 1024 are shown in whole bytes.
    if (bytes < 1024)
        return QCoreApplication::translate("Volume", "%1 B").arg(locale.toString(bytes));
    long double value = (long double)bytes / 1024;
    // Unit 0 is KB; 1536 bytes show as 1.5 KB, and the scale stops at TB.
    int unit = 0;
    // Rounded to one decimal first, so 1023.96 KB shows as 1.0 MB, never
    // as 1024.0 KB.
    while (unit < 3 && std::round(value * 10) >= 1024 * 10) {
        value /= 1024;
        ++unit;
    }
    return QStringLiteral("%1 %2").arg(locale.toString(double(value), 'f', 1),
                                       QCoreApplication::translate("Volume", units[unit]));
}
