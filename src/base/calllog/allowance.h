#pragma once

#include <QDate>
#include <QLocale>
#include <QString>
#include <QtGlobal>

#include <optional>

class SettingsStore;

// A provider's monthly data allowance: how much may go through in a billing
// period, and the day of the month on which a period starts.
struct DataAllowance
{
    quint64 Bytes = 0;      // 0: no allowance
    int PeriodStartDay = 1; // 1 .. 31
    // End the session when the allowance is used up, after the alarms'
    // countdown.
    bool DisconnectWhenUsedUp = false;

    bool operator==(const DataAllowance &) const = default;
};

// One billing period, both days included.
struct BillingPeriod
{
    QDate First;
    QDate Last;

    bool operator==(const BillingPeriod &) const = default;
};

// The billing period that holds `day`: it starts on `startDay` of `day`'s
// month, or of the month before when `day` comes earlier, and ends the day
// before the next start. A start day a month does not have (the 31st in
// April) is that month's last day. A start day outside 1 .. 31 counts as 1.
BillingPeriod PeriodHolding(QDate day, int startDay);

// A provider's allowance as the settings keep it: "Allowance/NAME/Bytes",
// "Allowance/NAME/StartDay" and "Allowance/NAME/Disconnect", NAME being the provider's name with
// "%", "/" and "\\" written as %25, %2F and %5C (a name may hold any character). No allowance when
// unset or unusable (not a whole number, negative); a start day outside 1 .. 31 is 1.
DataAllowance ReadAllowance(const SettingsStore &store, const QString &provider);
// Stores it; an allowance of 0 bytes removes the provider's entry.
void WriteAllowance(SettingsStore &store, const QString &provider, const DataAllowance &allowance);

// How far the use of a period has come against its allowance.
enum class AllowanceLevel
{
    Under,   // below 80 %
    Warning, // 80 % or more
    Reached, // 100 % or more
};
AllowanceLevel LevelOf(quint64 used, quint64 allowance);
// What is left of the allowance (0 once it is used up).
quint64 AllowanceLeft(quint64 used, quint64 allowance);

// Tells each level once per period: Check returns the level newly reached
// (to be told now) and nothing when there is nothing new, so a warning at
// 80 % and one at 100 % come once each, and again in the next period.
class AllowanceWarnings
{
public:
    std::optional<AllowanceLevel> Check(const BillingPeriod &period, quint64 used,
                                        quint64 allowance);

private:
    BillingPeriod m_period;
    AllowanceLevel m_told = AllowanceLevel::Under;
};

// An allowance as the editor shows it: an amount of megabytes or gigabytes
// (of 1024), with one decimal.
enum class AllowanceUnit
{
    MB,
    GB,
};
struct AllowanceAmount
{
    double Amount = 0;
    AllowanceUnit Unit = AllowanceUnit::GB;
};
// In GB when that says it exactly with one decimal (1 GB and up), else in MB.
AllowanceAmount AmountOf(quint64 bytes);
// The bytes of an amount (rounded to whole bytes; a negative amount is 0).
quint64 BytesOf(double amount, AllowanceUnit unit);

// A volume for people: bytes below 1 KB, else KB, MB, GB or TB (of 1024)
// with one decimal, written by `locale` ("1.5 MB", "1,5 MB").
QString VolumeText(quint64 bytes, const QLocale &locale = QLocale());
