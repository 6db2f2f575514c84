/*
 * Converts between a call-log entry's stored stamps and the editor's separate date and time
 * fields, and between a cost and its typed text. FromEntry fills a CallEdit from an entry and
 * Store writes the edited values back, clamping the times and recomputing the logged duration from
 * the times of day alone. ParseCost and CostText form the text round trip of the cost field.
 */
#include "base/calllog/calledit.h"

#include <cstdlib>

namespace CallEditRules {

int ClampHours(int hours)
{
    return qBound(0, hours, 23);
}

int ClampMinutesOrSeconds(int value)
{
    return qBound(0, value, 59);
}

qint32 DurationBetween(int startHour, int startMinute, int startSecond, int endHour, int endMinute,
                       int endSecond)
{
    // Seconds since midnight after clamping, so 10:05:30 gives 36000 + 300 + 30 = 36330, and
    // 25:70:00 counts as 23:59:00.
    const qint32 s = ClampHours(startHour) * 3600 + ClampMinutesOrSeconds(startMinute) * 60 +
                     ClampMinutesOrSeconds(startSecond);
    const qint32 e = ClampHours(endHour) * 3600 + ClampMinutesOrSeconds(endMinute) * 60 +
                     ClampMinutesOrSeconds(endSecond);
    // The distance within one day: start 23:50:00 and end 00:10:00 give 85800.
    return std::abs(e - s);
}

qint32 DurationOf(const CallEdit &edit)
{
    return DurationBetween(edit.StartHour, edit.StartMinute, edit.StartSecond, edit.EndHour,
                           edit.EndMinute, edit.EndSecond);
}

DurationParts SplitDuration(qint64 seconds)
{
    DurationParts parts;
    // 3725 seconds give 1 hour, 2 minutes and 5 seconds.
    parts.Hours = seconds / 3600;
    parts.Minutes = int((seconds / 60) % 60);
    parts.Seconds = int(seconds % 60);
    return parts;
}

CallEdit FromEntry(const rcalllog &entry, QDate fallbackDate)
{
    CallEdit edit;
    const QDate start = entry.StartStamp.Date();
    const QDate end = entry.EndStamp.Date();
    edit.StartDate = start.isValid() ? start : fallbackDate;
    edit.EndDate = end.isValid() ? end : fallbackDate;
    // Times are copied unclamped here; Store clamps them on the way back.
    edit.StartHour = entry.StartStamp.Hour();
    edit.StartMinute = entry.StartStamp.Minute();
    edit.StartSecond = entry.StartStamp.Second();
    edit.EndHour = entry.EndStamp.Hour();
    edit.EndMinute = entry.EndStamp.Minute();
    edit.EndSecond = entry.EndStamp.Second();
    edit.Cost = entry.LogCost;
    edit.EntryDuration = entry.LogDuration;
    return edit;
}

namespace {
void PutDate(CallStamp &stamp, QDate date)
{
    // An invalid date leaves the stamp's date bytes as they were, so the entry keeps its old date.
    if (!date.isValid())
        return;
    stamp.Bytes[0] = quint8(date.day());
    stamp.Bytes[1] = quint8(date.month());
    // The double modulo keeps the year within 0 .. 99 even for a negative year: 2024 gives 24, -1
    // gives 99.
    stamp.Bytes[2] = quint8(((date.year() % 100) + 100) % 100);
}
} // namespace

void Store(const CallEdit &edit, rcalllog &entry)
{
    PutDate(entry.StartStamp, edit.StartDate);
    PutDate(entry.EndStamp, edit.EndDate);
    entry.LogCost = edit.Cost;
    entry.StartStamp.Bytes[3] = quint8(ClampHours(edit.StartHour));
    entry.StartStamp.Bytes[4] = quint8(ClampMinutesOrSeconds(edit.StartMinute));
    entry.StartStamp.Bytes[5] = quint8(ClampMinutesOrSeconds(edit.StartSecond));
    entry.EndStamp.Bytes[3] = quint8(ClampHours(edit.EndHour));
    entry.EndStamp.Bytes[4] = quint8(ClampMinutesOrSeconds(edit.EndMinute));
    entry.EndStamp.Bytes[5] = quint8(ClampMinutesOrSeconds(edit.EndSecond));
    // Computed from the same clamped times just written, so the duration always matches the stored
    // stamps; EntryDuration is ignored.
    entry.LogDuration = DurationOf(edit);
}

std::optional<Money> ParseCost(const QString &text, QChar decimalSeparator)
{
    // Blank or whitespace-only text is a valid cost of zero rather than a failure.
    if (text.trimmed().isEmpty())
        return Money(0);
    return ParseMoney(text, decimalSeparator);
}

QString CostText(Money cost, QChar decimalSeparator)
{
    QString text = MoneyToFixed(cost, 4);
    // Drops trailing zeros while more than two digits follow the point: "1.2300" becomes "1.230",
    // then "1.23", and stops; "1.2345" stays.
    while (text.endsWith(u'0') && text.size() - text.indexOf(u'.') > 3)
        text.chop(1);
    // The separator is swapped only after trimming, because the trimming loop searches for '.'.
    if (decimalSeparator != u'.')
        text.replace(u'.', decimalSeparator);
    return text;
}

} // namespace CallEditRules
