/*
 * Turns the view's stored date serials into Julian day numbers once, so that each entry's check
 * against the range is a plain integer comparison.
 */
#include "base/calllog/logfilter.h"

#include "base/core/dateserial.h"

QDate LogFilter::StartDate() const
{
    return SerialToDate(DateStart);
}

QDate LogFilter::EndDate() const
{
    return SerialToDate(DateEnd);
}

qint64 StampDay(const CallStamp &stamp)
{
    const QDate date = stamp.Date();
    return date.isValid() ? date.toJulianDay() : NoDay;
}

namespace {
qint64 DayOfSerial(double serial, qint64 fallback)
{
    const QDate date = SerialToDate(serial);
    return date.isValid() ? date.toJulianDay() : fallback;
}
} // namespace

// An unreadable start serial becomes the largest day and an unreadable end serial the smallest, so
// the range is empty. Then only entries whose start stamp is no date pass. The OwnUser tag is not
// the All tag, so it filters by the panel's caption.
EntryFilter::EntryFilter(const LogFilter &filter)
    : m_provider(filter.Provider.Tag), m_allUsers(!filter.ByUser()), m_user(filter.User.Caption),
      m_firstDay(DayOfSerial(filter.DateStart, std::numeric_limits<qint64>::max())),
      m_lastDay(DayOfSerial(filter.DateEnd, std::numeric_limits<qint64>::min()))
{
}

bool EntryFilter::Passes(const rcalllog &entry) const
{
    if (entry.LogProvider >= rcalllog::DeletedProvider)
        return false;
    if (m_provider != CallLogTags::All && m_provider != entry.LogProvider)
        return false;
    const qint64 day = StampDay(entry.StartStamp);
    // NoDay skips the range test entirely, so an entry with a damaged stamp stays in any range.
    if (day != NoDay && (day < m_firstDay || day > m_lastDay))
        return false;
    return m_allUsers || entry.LogUser == m_user;
}
