/*
 * Holds the tariff editor's rules apart from any window. These cover translated captions and
 * messages, stepping and clamping of typed values, and positions on the 24-hour dial. They also
 * convert between a stored record and a draft, check drafts, search for a tariff covering the same
 * time and days, and store and remove records. StoreTariff turns a draft into a record, fitting
 * the name and setting the unit seconds and the whole-day dates on the way.
 */
#include "base/editors/tariffrules.h"

#include "base/core/shortstring.h"
#include "base/editors/tableediting.h"

#include <QCoreApplication>

#include <cmath>
#include <numbers>

namespace {
QString Tr(const char *text)
{
    return QCoreApplication::translate("TariffTexts", text);
}

// Rounds half to even, as the dial's pixel rule does.
int RoundPixel(double value)
{
    // With the default rounding mode, std::nearbyint rounds halves to even: 2.5 gives 2 and 3.5
    // gives 4.
    return int(std::nearbyint(value));
}

QPoint PointAtAngle(double angle, int halfWidth, int halfHeight)
{
    // Coordinates run from the top-left of a box 2*halfWidth by 2*halfHeight. Angle 0 is the left
    // middle (0, halfHeight), and pi/2 is the top middle (halfWidth, 0).
    return {halfWidth - RoundPixel(std::cos(angle) * halfWidth),
            halfHeight - RoundPixel(std::sin(angle) * halfHeight)};
}

qint64 WholeDays(double serial)
{
    // Uses floor rather than truncation, so a serial of -0.5 is day -1.
    return qint64(std::floor(serial));
}
} // namespace

namespace TariffTexts {

QString DayRuleItem(int kind)
{
    switch (kind) {
    case TariffWhen::EveryDay:
        return Tr("Every day of the week from Monday to Sunday");
    case TariffWhen::Weekdays:
        return Tr("Specific chosen days of the week");
    case TariffWhen::DayOfMonth:
        return Tr("A specific Day in the Month");
    case TariffWhen::Month:
        return Tr("A specific Month");
    case TariffWhen::Year:
        return Tr("A specific Year");
    case TariffWhen::Date:
        return Tr("Holiday/Special date");
    case TariffWhen::DateRange:
        return Tr("Holiday/Special date from and to");
    }
    return {};
}

QString DayRuleCaption(int kind)
{
    switch (kind) {
    case TariffWhen::EveryDay:
        return Tr("Every day of the week");
    case TariffWhen::Weekdays:
        return Tr("Specific days of the week");
    case TariffWhen::DayOfMonth:
        return Tr("Specific day in any month");
    case TariffWhen::Month:
        return Tr("Specific Month");
    case TariffWhen::Year:
        return Tr("Specific Year");
    case TariffWhen::Date:
        return Tr("Holiday/Special date");
    case TariffWhen::DateRange:
        return Tr("Holiday/Special date range from and to");
    }
    return {};
}

QString ChargeUnitItem(int unit)
{
    switch (unit) {
    case TariffUnit::PerMinute:
        return Tr("Per 1 Minute");
    case TariffUnit::PerSecond:
        return Tr("Per 1 Second");
    case TariffUnit::PerPulse:
        return Tr("Per Pulse/Unit");
    }
    return {};
}

QString ChargeUnitCaption(int unit)
{
    switch (unit) {
    case TariffUnit::PerMinute:
        return Tr("Per Minute");
    case TariffUnit::PerSecond:
        return Tr("Per Second");
    case TariffUnit::PerPulse:
        return Tr("Per Pulse");
    }
    return {};
}

QString ChargeTypeItem(int type)
{
    switch (type) {
    case TariffCharge::Incremental:
        return Tr("Increment charge per unit");
    case TariffCharge::Single:
        return Tr("Single unit charge per call");
    }
    return {};
}

QString ChargeTypeCaption(int type)
{
    switch (type) {
    case TariffCharge::Incremental:
        return Tr("Incremental");
    case TariffCharge::Single:
        return Tr("Single");
    }
    return {};
}

QString CostCaption(int type)
{
    return type == TariffCharge::Single ? Tr("Cost per Call") : Tr("Cost per Unit");
}

QString MonthName(int month)
{
    static const char *const names[] = {"January",   "February", "March",    "April",
                                        "May",       "June",     "July",     "August",
                                        "September", "October",  "November", "December"};
    if (month < 1 || month > 12)
        return {};
    return Tr(names[month - 1]);
}

QString ShortDayName(int dayOfWeek)
{
    static const char *const names[] = {"Mon", "Tue", "Wed", "Thu", "Fri", "Sat", "Sun"};
    if (dayOfWeek < 1 || dayOfWeek > 7)
        return {};
    return Tr(names[dayOfWeek - 1]);
}

QString OrdinalDay(int day)
{
    QString suffix;
    switch (day) {
    case 1:
    case 21:
    case 31:
        suffix = Tr("st");
        break;
    case 2:
    case 22:
        suffix = Tr("nd");
        break;
    case 3:
    case 23:
        suffix = Tr("rd");
        break;
    default:
        suffix = Tr("th");
        break;
    }
    // Only 1, 21 and 31, 2 and 22, and 3 and 23 are listed, so 11, 12 and 13 take "th".
    return QString::number(day) + suffix;
}

QString WeekdaySetText(int set)
{
    QString text;
    for (int day = 1; day <= 7; ++day) {
        // Days are tested from Monday (1) to Sunday (7), so the text follows week order whatever
        // order the bits were set in.
        if (set & WeekdayBit(day)) {
            text += ShortDayName(day);
            if (day != 7)
                text += u' ';
        }
    }
    return text;
}

QString StoredValueText(int kind, int value)
{
    switch (kind) {
    case TariffWhen::EveryDay:
        return Tr("Monday -> Sunday");
    case TariffWhen::Weekdays:
        return WeekdaySetText(value);
    case TariffWhen::DayOfMonth:
        return OrdinalDay(value);
    case TariffWhen::Month:
        return MonthName(value);
    case TariffWhen::Year:
        return QString::number(value);
    }
    // Date and date-range rules give an empty text, since this function takes no dates; so do
    // unknown kinds.
    return {};
}

QString EveryDayChosenText()
{
    return Tr("Every day: Monday to Sunday");
}

QString HourMinuteSecond(int seconds)
{
    int h = 0;
    int m = 0;
    int s = 0;
    SplitTimeOfDay(seconds, h, m, s);
    // %.2d pads to two digits: 3725 seconds gives 01:02:05.
    return QString::asprintf("%.2d:%.2d:%.2d", h, m, s);
}

QString TimeOfDayText(int seconds)
{
    return u' ' + HourMinuteSecond(seconds);
}

QString DatePrefix()
{
    return Tr("Date: ");
}

QString FromPrefix()
{
    return Tr("From: ");
}

QString ToPrefix()
{
    return Tr("To: ");
}

QString RangeToSeparator()
{
    return Tr("  To: ");
}

QString NameHint()
{
    return Tr("A descriptive name for this Tariff. eg: Christmas Day or Peak Rate");
}

QString TableFullMessage()
{
    return Tr("The tariff table is full: it holds %1 tariffs.\r\rPlease remove a tariff you no "
              "longer need before adding a new one.")
        .arg(TariffTable::Capacity);
}

QString RemoveQuestion()
{
    return Tr("Are you sure you want to remove this Tariff?");
}

} // namespace TariffTexts

int StepWhenValue(int kind, int value, int delta)
{
    if (delta == 0)
        return value;
    // Only the sign of delta counts, so each call moves the value by exactly one step.
    const bool up = delta > 0;
    switch (kind) {
    case TariffWhen::DayOfMonth:
        // The day of the month cycles within 1..28, not 31. Stepping up from 28 wraps to 1,
        // stepping down from 1 wraps to 28, and a value outside the cycle jumps to that wrap
        // target.
        if (up)
            return value >= 28 || value < 1 ? 1 : value + 1;
        return value <= 1 || value > 28 ? 28 : value - 1;
    case TariffWhen::Month:
        if (up)
            return value >= 12 || value < 1 ? 1 : value + 1;
        return value <= 1 || value > 12 ? 12 : value - 1;
    case TariffWhen::Year:
        // Years cycle over 2000..2100. Stepping up from 2100, or from below 2000, gives 2000.
        // Stepping down from 2000 or below stays at 2000 without wrapping. Stepping down from
        // above 2100 gives 2100, since the value is first capped at 2101.
        if (up)
            return value >= 2100 || value < 2000 ? 2000 : value + 1;
        return value <= 2000 ? 2000 : qMin(value, 2101) - 1;
    }
    return value;
}

int ChosenKindValue(int kind, int current)
{
    switch (kind) {
    case TariffWhen::DayOfMonth:
    case TariffWhen::Month:
        return 1;
    case TariffWhen::Year:
        return 2000;
    }
    // Other kinds, such as Weekdays, keep the value passed in.
    return current;
}

int LimitHours(int value)
{
    return qBound(0, value, 23);
}

int LimitMinutesSeconds(int value)
{
    return qBound(0, value, 59);
}

int LimitNonNegative(int value)
{
    return qMax(0, value);
}

int LimitUnitSeconds(int value)
{
    // Zero or negative seconds become 1, so a pulse lasts at least one second.
    return value <= 0 ? 1 : value;
}

int UnitSecondsFor(int unit, int typed)
{
    switch (unit) {
    case TariffUnit::PerMinute:
        return 60;
    case TariffUnit::PerSecond:
        return 1;
    }
    // Per-pulse and unknown units keep the typed seconds, at least 1. Minute and second units
    // ignore what was typed.
    return LimitUnitSeconds(typed);
}

int TimeOfDay(int hours, int minutes, int seconds)
{
    return hours * 3600 + minutes * 60 + seconds;
}

void SplitTimeOfDay(int time, int &hours, int &minutes, int &seconds)
{
    hours = time / 3600;
    // Example: 45296 splits into 12, 34 and 56. Hours are not wrapped, so a time of 86400 or more
    // gives 24 or more.
    minutes = time / 60 % 60;
    seconds = time % 60;
}

QPoint DialPoint(int seconds, int halfWidth, int halfHeight)
{
    // The six-hour offset puts midnight at angle pi/2, the top, and one turn takes a day
    // clockwise: 06:00 is at the right and 12:00 at the bottom.
    const double angle = 2 * std::numbers::pi * (seconds + 21600) / 86400.0;
    return PointAtAngle(angle, halfWidth, halfHeight);
}

QPoint DialHourMark(int hour, int halfWidth, int halfHeight)
{
    // The same dial in whole hours: adding 6 gives the same quarter turn, so hour 0 is at the top
    // and hour 18 at the left.
    const double angle = 2 * std::numbers::pi * (hour + 6) / 24.0;
    return PointAtAngle(angle, halfWidth, halfHeight);
}

TariffDraft TariffDraft::FromRecord(const rtariff &r)
{
    // Leaves out the id and the usage totals; only the fields the editor shows are copied.
    TariffDraft d;
    d.Name = r.TariffName;
    d.StartTime = r.StartTime;
    d.EndTime = r.EndTime;
    d.ChargeUnit = r.ChargeUnit;
    d.UnitSeconds = r.UnitSeconds;
    d.ChargeType = r.ChargeType;
    d.UnitCost = r.UnitCost;
    d.MinimumCharge = r.MinimumCharge;
    d.MinChargeStart = r.MinChargeStart;
    d.MinChargeDuration = r.MinChargeDuration;
    d.WhenKind = r.WhenKind;
    d.WhenValue = r.WhenValue;
    d.WhenDate = r.WhenDate;
    d.WhenDateTo = r.WhenDateTo;
    return d;
}

TariffDraft NewTariffDraft(int id, int shownKind, int shownValue)
{
    TariffDraft d;
    d.Name = QCoreApplication::translate("TariffTexts", "Tariff ") + QString::number(id);
    // A shown kind outside First..Last falls back to EveryDay. ChosenKindValue then restarts day,
    // month and year rules at 1, 1 and 2000.
    d.WhenKind = shownKind >= TariffWhen::First && shownKind <= TariffWhen::Last
                     ? shownKind
                     : TariffWhen::EveryDay;
    d.WhenValue = ChosenKindValue(d.WhenKind, shownValue);
    return d;
}

TariffProblem CheckTariff(const TariffDraft &draft)
{
    if (draft.Name.isEmpty())
        return TariffProblem::EmptyName;
    // Equal start and end times are refused as well.
    if (draft.StartTime >= draft.EndTime)
        return TariffProblem::StartNotBeforeEnd;
    // Dates are compared as whole days, so a range must end at least one day after it starts.
    if (draft.WhenKind == TariffWhen::DateRange &&
        WholeDays(draft.WhenDate) >= WholeDays(draft.WhenDateTo))
        return TariffProblem::RangeNotAscending;
    return TariffProblem::None;
}

QString TariffProblemText(TariffProblem problem)
{
    switch (problem) {
    case TariffProblem::None:
        return {};
    case TariffProblem::EmptyName:
        return Tr("Please enter a name for this Tariff");
    case TariffProblem::StartNotBeforeEnd:
        return Tr("The starting time must be less than the ending time.");
    case TariffProblem::RangeNotAscending:
        return Tr("The Era Start Date must be less than the End date.");
    }
    return {};
}

QString TariffAdviceText()
{
    return QStringLiteral("\r\r") + Tr("Press Okay to go back and edit this, or") + u'\r' +
           Tr("Press Cancel to Abort this Tariff.");
}

bool SameDayRule(const rtariff &stored, const TariffDraft &draft)
{
    if (stored.WhenKind != draft.WhenKind)
        return false;
    switch (draft.WhenKind) {
    case TariffWhen::EveryDay:
        return true;
    case TariffWhen::Weekdays:
    case TariffWhen::DayOfMonth:
    case TariffWhen::Month:
    case TariffWhen::Year:
        return stored.WhenValue == draft.WhenValue;
    case TariffWhen::Date:
        return WholeDays(stored.WhenDate) == WholeDays(draft.WhenDate);
    case TariffWhen::DateRange:
        // Two date ranges count as the same rule when their first days match or their last days
        // match. Overlapping ranges that differ at both ends do not.
        return WholeDays(stored.WhenDate) == WholeDays(draft.WhenDate) ||
               WholeDays(stored.WhenDateTo) == WholeDays(draft.WhenDateTo);
    }
    return false;
}

int FindConflictingTariff(const TariffTable &table, const TariffDraft &draft, int skipIndex)
{
    int found = -1;
    const int count = qMin(int(table.Count), TariffTable::Capacity);
    for (int i = 0; i < count; ++i) {
        if (i == skipIndex)
            continue;
        const rtariff &t = table.Records[size_t(i)];
        const auto inside = [&t](int moment) {
            // Both ends of the stored tariff are inclusive: a draft starting exactly at a stored
            // tariff's EndTime counts as inside it.
            return moment >= t.StartTime && moment <= t.EndTime;
        };
        // The loop does not stop at a match, so it returns the highest matching index, or -1 when
        // none matches.
        if ((inside(draft.StartTime) || inside(draft.EndTime)) && SameDayRule(t, draft))
            found = i;
    }
    return found;
}

QString ConflictQuestion(const QString &otherName)
{
    return Tr("You have a tariff (") + otherName.trimmed() + Tr(") already defined for") + u'\r' +
           Tr("this time/date/day you have just edited.") + QStringLiteral("\r\r") +
           Tr("Do you want to re-edit this tariff?");
}

int StoreTariff(TariffTable &table, const TariffDraft &draft, bool adding, quint16 newId)
{
    int index = table.Current;
    if (adding) {
        // Adding into a full table, or overwriting with no current record, stores nothing and
        // returns -1.
        if (table.Count >= TariffTable::Capacity)
            return -1;
        index = table.Count;
        table.Count = quint16(table.Count + 1);
        table.Current = quint16(index);
    } else if (table.Current >= table.Count) {
        return -1;
    }
    rtariff &r = table.Records[size_t(index)];
    // The id and usage totals are set only when adding, so an overwrite keeps the record's own.
    if (adding)
        r.TariffId = newId;
    r.TariffName = FitShortString(draft.Name, rtariff::NameCapacity);
    r.StartTime = draft.StartTime;
    r.EndTime = draft.EndTime;
    r.ChargeUnit = quint8(draft.ChargeUnit);
    // Minute and second units store 60 and 1 whatever the draft held; a pulse keeps its typed
    // seconds, at least 1.
    r.UnitSeconds = UnitSecondsFor(draft.ChargeUnit, draft.UnitSeconds);
    r.ChargeType = quint8(draft.ChargeType);
    r.MinChargeStart = draft.MinChargeStart;
    r.MinChargeDuration = draft.MinChargeDuration;
    r.UnitCost = draft.UnitCost;
    r.MinimumCharge = draft.MinimumCharge;
    if (adding) {
        r.UsedSeconds = 0;
        r.UsedCost = 0;
        r.UsedCalls = 0;
    }
    r.WhenKind = quint8(draft.WhenKind);
    r.WhenValue = draft.WhenValue;
    // Dates are stored floored to whole days; for example, 45000.7 becomes 45000.0.
    r.WhenDate = double(WholeDays(draft.WhenDate));
    r.WhenDateTo = double(WholeDays(draft.WhenDateTo));
    return index;
}

bool RemoveTariff(TariffTable &table, int index)
{
    // Current is not moved. If it now lies at or past Count, HasCurrentRecord reports no current
    // record.
    return RemoveRecord(table, index);
}
