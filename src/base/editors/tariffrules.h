#pragma once

#include "base/core/datafiles.h"
#include "base/core/money.h"

#include <QPoint>
#include <QString>

// The rules of the tariff editor: the day-rule, unit and type tables with
// their texts, the steppers, the limits of the number fields, the defaults of
// a new tariff, validation, the check for a tariff defined twice, storing and
// removal. The windows only show these values and forward the user's actions.

// Day-rule kinds (WhenKind). The day-rule drop-down carries kind - 1.
namespace TariffWhen {
inline constexpr int EveryDay = 1;
inline constexpr int Weekdays = 2;
inline constexpr int DayOfMonth = 3;
inline constexpr int Month = 4;
inline constexpr int Year = 5;
inline constexpr int Date = 6;
inline constexpr int DateRange = 7;
inline constexpr int First = EveryDay;
inline constexpr int Last = DateRange;
} // namespace TariffWhen

namespace TariffUnit {
inline constexpr int PerMinute = 1;
inline constexpr int PerSecond = 2;
inline constexpr int PerPulse = 3;
} // namespace TariffUnit

namespace TariffCharge {
inline constexpr int Incremental = 1;
inline constexpr int Single = 2;
} // namespace TariffCharge

// Weekday sets of kind 2: Monday 1, Tuesday 2, ... Sunday 64.
inline constexpr int WeekdayBit(int dayOfWeek) // 1 Monday .. 7 Sunday
{
    return 1 << (dayOfWeek - 1);
}
inline constexpr int MondayToFriday = 31;
inline constexpr int LastSecondOfDay = 23 * 3600 + 59 * 60 + 59;

// Texts of the editor.
namespace TariffTexts {
// Items of the day-rule drop-down ("Every day of the week from Monday to Sunday").
QString DayRuleItem(int kind);
// Caption of the day-rule button for a stored tariff ("Every day of the week").
QString DayRuleCaption(int kind);
QString ChargeUnitItem(int unit);    // "Per 1 Minute"
QString ChargeUnitCaption(int unit); // "Per Minute"
QString ChargeTypeItem(int type);    // "Increment charge per unit"
QString ChargeTypeCaption(int type); // "Incremental"
QString CostCaption(int type);       // "Cost per Unit" / "Cost per Call"
QString MonthName(int month);        // "January" .. "December"; empty outside 1..12
QString ShortDayName(int dayOfWeek); // "Mon" .. "Sun"
// "1st", "2nd", "3rd", "4th" ... "21st", "22nd", "23rd", "31st".
QString OrdinalDay(int day);
// The days of the set Monday to Sunday, each followed by a blank except "Sun".
QString WeekdaySetText(int set);
// The value label of a stored tariff of kinds 1 to 5 ("Monday -> Sunday",
// "Mon Tue ", "22nd", "March", "2004"); empty for kinds 6 and 7.
QString StoredValueText(int kind, int value);
// The value label while the every-day rule is chosen in the editor.
QString EveryDayChosenText();
// One blank and "%.2d:%.2d:%.2d".
QString TimeOfDayText(int seconds);
QString HourMinuteSecond(int seconds); // "%.2d:%.2d:%.2d"
QString DatePrefix();                  // "Date: "
QString FromPrefix();                  // "From: "
QString ToPrefix();                    // "To: "
QString RangeToSeparator();            // "  To: "
QString NameHint();
QString TableFullMessage();
QString RemoveQuestion();
} // namespace TariffTexts

// The steppers of kinds 3 to 5: days 1..28 and months 1..12 wrap both ways;
// years run 2000..2100, "+" after 2100 returns to 2000 and "-" stops at 2000.
// Other kinds keep the value.
int StepWhenValue(int kind, int value, int delta);
// The value a kind starts with when it is chosen in the drop-down (1, 1,
// 2000 for kinds 3, 4, 5); other kinds keep `current`.
int ChosenKindValue(int kind, int current);

// Field limits applied while typing.
int LimitHours(int value);          // 0 .. 23
int LimitMinutesSeconds(int value); // 0 .. 59
int LimitNonNegative(int value);    // below 0 becomes 0
int LimitUnitSeconds(int value);    // 0 or less becomes 1
// The seconds per unit the unit forces: 60 per minute, 1 per second, else `typed`.
int UnitSecondsFor(int unit, int typed);

int TimeOfDay(int hours, int minutes, int seconds);
void SplitTimeOfDay(int time, int &hours, int &minutes, int &seconds);

// A point of the 24-hour dial: the angle a(t) = 2 pi (t + 21600) / 86400 and
// (w - round(cos a * w), h - round(sin a * h)), w and h the whole half width
// and height; midnight at the top, 6:00 on the right.
QPoint DialPoint(int seconds, int halfWidth, int halfHeight);
// The hour mark i (0..23): the point of the angle 2 pi (i + 6) / 24.
QPoint DialHourMark(int hour, int halfWidth, int halfHeight);

// The editable values of one tariff.
struct TariffDraft
{
    QString Name;
    int StartTime = 0;
    int EndTime = LastSecondOfDay;
    int ChargeUnit = TariffUnit::PerMinute;
    int UnitSeconds = 60;
    int ChargeType = TariffCharge::Incremental;
    Money UnitCost = 0;
    Money MinimumCharge = 0;
    int MinChargeStart = 0;
    int MinChargeDuration = 0;
    int WhenKind = TariffWhen::EveryDay;
    int WhenValue = 0;
    double WhenDate = 0;   // whole days; 0 when none was chosen
    double WhenDateTo = 0; // whole days; 0 when none was chosen

    static TariffDraft FromRecord(const rtariff &r);
    bool operator==(const TariffDraft &) const = default;
};

// A new tariff: "Tariff <id>", 00:00:00 to 23:59:59, per minute with 60
// seconds, incremental, no costs, and the day rule carried over from the
// tariff on display (kind only; its value is the kind's start value).
TariffDraft NewTariffDraft(int id, int shownKind, int shownValue);

enum class TariffProblem
{
    None,
    EmptyName,
    StartNotBeforeEnd,
    RangeNotAscending,
};

// The first rule the draft breaks, in the editor's order.
TariffProblem CheckTariff(const TariffDraft &draft);
// The message of a problem without the advice text.
QString TariffProblemText(TariffProblem problem);
// Two carriage returns, "Press Okay to go back and edit this, or", a carriage
// return, "Press Cancel to Abort this Tariff.".
QString TariffAdviceText();

// Whether the day rules of a stored tariff and a draft are the same rule:
// both every day; both chosen weekdays with the same set; both kind 3, 4 or 5
// with the same number; both one date with the same day; both ranges with the
// same first or the same last day.
bool SameDayRule(const rtariff &stored, const TariffDraft &draft);
// The last tariff (in table order) defined for the same time and days as the
// draft: its window holds the draft's start or end (bounds included) and its
// day rule is the same. `skipIndex` is the tariff being edited (-1 when adding).
// Returns -1 when none conflicts.
int FindConflictingTariff(const TariffTable &table, const TariffDraft &draft, int skipIndex);
// "You have a tariff (<name>) already defined for\rthis time/date/day you have
// just edited.\r\rDo you want to re-edit this tariff?", the name trimmed.
QString ConflictQuestion(const QString &otherName);

// Writes the draft into the table. Adding appends a record with `newId`,
// zeroes its usage totals and makes it current; editing overwrites the
// current record and keeps its id and usage. The name is cut to the record's
// 64 characters; the seconds per unit follow the unit. Returns the index
// written, or -1 when adding to a full table or editing with no current tariff.
int StoreTariff(TariffTable &table, const TariffDraft &draft, bool adding, quint16 newId);

// Removes the tariff at `index`: every later record moves down one slot with
// all its bytes and the count drops by one. The current index is left as it
// is (it may then be the count itself). False when the index is not in use.
bool RemoveTariff(TariffTable &table, int index);
