#include "base/timing/tariffselection.h"

#include "base/core/dateserial.h"
#include "base/core/saturating.h"

#include <limits>

namespace {

// Rule kinds of a tariff.
enum WhenKind
{
    EveryDay = 1,
    ChosenWeekdays = 2,
    DayOfMonth = 3,
    Month = 4,
    Year = 5,
    OneDate = 6,
    DateRange = 7,
};

bool RuleHolds(const rtariff &t, QDate date)
{
    switch (t.WhenKind) {
    case EveryDay:
        return true;
    case ChosenWeekdays:
        // Monday 1, Tuesday 2, ... Sunday 64; Qt numbers Monday 1 .. Sunday 7.
        return (t.WhenValue & (1 << (date.dayOfWeek() - 1))) != 0;
    case DayOfMonth:
        return t.WhenValue == date.day();
    case Month:
        return t.WhenValue == date.month();
    case Year:
        return t.WhenValue == date.year();
    case OneDate: {
        const QDate when = SerialToDate(t.WhenDate);
        return when.isValid() && when == date;
    }
    case DateRange: {
        const QDate from = SerialToDate(t.WhenDate);
        const QDate to = SerialToDate(t.WhenDateTo);
        return from.isValid() && to.isValid() && from <= date && date <= to;
    }
    default:
        return false;
    }
}

bool MatchesAt(const rtariff &tariff, qint32 secondOfDay, QDate date)
{
    if (secondOfDay < tariff.StartTime || secondOfDay > tariff.EndTime)
        return false;
    return RuleHolds(tariff, date);
}

// Whole seconds of the day: a fraction of a second never reaches the next one.
qint32 SecondOfDay(QTime time)
{
    return time.hour() * 3600 + time.minute() * 60 + time.second();
}

} // namespace

bool TariffMatches(const rtariff &tariff, const QDateTime &moment)
{
    if (!moment.isValid())
        return false;
    const QDateTime local = moment.toLocalTime();
    return MatchesAt(tariff, SecondOfDay(local.time()), local.date());
}

int SelectTariff(const TariffTable &tariffs, const QDateTime &moment)
{
    if (!moment.isValid())
        return NoTariffMatches;
    const QDateTime local = moment.toLocalTime();
    const qint32 t = SecondOfDay(local.time());
    const QDate date = local.date();
    int result = NoTariffMatches;
    const int count = qMin(int(tariffs.Count), TariffTable::Capacity);
    for (int i = 0; i < count; ++i) {
        if (MatchesAt(tariffs.Records[size_t(i)], t, date))
            result = i;
    }
    return result;
}

int FindTariffById(const TariffTable &tariffs, int id)
{
    const int count = qMin(int(tariffs.Count), TariffTable::Capacity);
    for (int i = 0; i < count; ++i) {
        if (int(tariffs.Records[size_t(i)].TariffId) == id)
            return i;
    }
    return TariffIdNotFound;
}

qint32 ActiveUnitSecondsOf(const rtariff &tariff)
{
    switch (tariff.ChargeUnit) {
    case 1:
        return 60;
    case 2:
        return 0;
    case 3:
        return tariff.UnitSeconds;
    default:
        return 0;
    }
}

Money PerMinuteRate(Money unitCost, qint32 unitSeconds)
{
    // unitCost / unitSeconds * 60, exactly, then rounded to four decimals;
    // a cost too large for that saturates instead of wrapping.
    Money perMinute = SaturatingProduct(unitCost, 60);
    if (unitSeconds == 0)
        return perMinute;
    if (unitSeconds < 0) {
        // The sign moves to the numerator; the most negative value has no
        // positive counterpart, so it becomes the largest one.
        const Money negated = perMinute == std::numeric_limits<Money>::min()
                                  ? std::numeric_limits<Money>::max()
                                  : -perMinute;
        return RoundHalfEven(negated, -qint64(unitSeconds));
    }
    return RoundHalfEven(perMinute, unitSeconds);
}
