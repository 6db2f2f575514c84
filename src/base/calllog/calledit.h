#pragma once

#include "base/core/money.h"
#include "base/core/records.h"

#include <QChar>
#include <QDate>
#include <QString>

#include <optional>

// The values of the entry editor: the two dates, the two times of day and the
// cost. The provider, user and tariff of an entry are not edited.
struct CallEdit
{
    QDate StartDate;
    QDate EndDate;
    int StartHour = 0, StartMinute = 0, StartSecond = 0;
    int EndHour = 0, EndMinute = 0, EndSecond = 0;
    Money Cost = 0;
    // The entry's logged duration, shown until a time changes; Store does not
    // read it.
    qint32 EntryDuration = 0;
};

// The parts of a duration: hours (not limited), minutes, seconds.
struct DurationParts
{
    qint64 Hours = 0;
    int Minutes = 0;
    int Seconds = 0;
};

namespace CallEditRules {
// Hours are kept within 0 .. 23, minutes and seconds within 0 .. 59.
int ClampHours(int hours);
int ClampMinutesOrSeconds(int value);
// |e - s| of two times of day in seconds; the dates do not enter.
qint32 DurationBetween(int startHour, int startMinute, int startSecond, int endHour, int endMinute,
                       int endSecond);
qint32 DurationOf(const CallEdit &edit);
DurationParts SplitDuration(qint64 seconds);

// The editor's values for an entry. A stamp that is no date gives
// `fallbackDate`.
CallEdit FromEntry(const rcalllog &entry, QDate fallbackDate);
// Stores the values: the dates' day, month and year modulo 100 and the times
// (clamped) into the stamps, the cost, and the duration |e - s| of the stored
// times of day.
void Store(const CallEdit &edit, rcalllog &entry);

// A typed cost ("1.23456" -> 12346 ten-thousandths, halves to even); an empty
// text is 0; nothing for text that is no number.
std::optional<Money> ParseCost(const QString &text, QChar decimalSeparator);
// The cost as the editor shows it: at least two decimals, up to four.
QString CostText(Money cost, QChar decimalSeparator);
} // namespace CallEditRules
