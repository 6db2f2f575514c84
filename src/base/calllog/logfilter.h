#pragma once

#include "base/core/records.h"
#include "base/core/stamp.h"

#include <QDate>
#include <QString>

#include <limits>

// Tags of the provider and user panels of the call-log view: "all", and the
// signed-in user's own entries (a user who is not an administrator). Any other
// tag is a table index.
namespace CallLogTags {
inline constexpr int All = 999;
inline constexpr int OwnUser = 998;
} // namespace CallLogTags

// One entry of the provider or user drop-down: its caption and its tag.
struct FilterChoice
{
    QString Caption;
    int Tag = CallLogTags::All;

    bool operator==(const FilterChoice &) const = default;
};

// What the call-log view shows: the provider and user panels (caption and
// tag each) and the date range (date serials; only the day counts).
struct LogFilter
{
    FilterChoice Provider;
    FilterChoice User;
    double DateStart = 0;
    double DateEnd = 0;

    bool ByProvider() const { return Provider.Tag != CallLogTags::All; }
    bool ByUser() const { return User.Tag != CallLogTags::All; }
    QDate StartDate() const;
    QDate EndDate() const;
};

// The day number (Julian day) of a stamp's date, or NoDay when its bytes are
// no date.
inline constexpr qint64 NoDay = std::numeric_limits<qint64>::min();
qint64 StampDay(const CallStamp &stamp);

// The entry filter, prepared once for a pass over the log. An entry passes when
// it is not deleted (provider index below 254), matches the provider panel's
// tag (or the panel shows all), started on a day within the range (both ends
// inclusive, the time of day ignored) and was logged under the user panel's
// name exactly (or the panel shows all). An entry whose start stamp is no date
// has no day to compare and is always within the range, so a damaged entry
// stays visible and can be corrected or deleted.
class EntryFilter
{
public:
    explicit EntryFilter(const LogFilter &filter);

    bool Passes(const rcalllog &entry) const;

private:
    int m_provider;
    bool m_allUsers;
    QString m_user;
    qint64 m_firstDay;
    qint64 m_lastDay;
};
