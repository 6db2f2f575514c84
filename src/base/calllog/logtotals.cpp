/*
 * Holds the eight label and value texts of the totals table, and rebuilds the providers' and
 * users' usage figures from the whole log. RebuildUsageTotals first sums into 64-bit working
 * arrays, one per provider and one per user in use. It then narrows each sum with a saturating
 * cast and stores it only where it differs from the stored field. The returned flags therefore say
 * which table really changed, so the caller knows what to save. Log entries are matched to users
 * by exact login name through a hash built once before the pass.
 */
#include "base/calllog/logtotals.h"

#include "base/calllog/calllogtexts.h"
#include "base/calllog/logfilter.h"
#include "base/core/dateserial.h"
#include "base/core/saturating.h"

#include <QHash>

#include <algorithm>
#include <limits>
#include <vector>

LogTotals::LogTotals()
{
    // Slot 0 of both arrays stays unused, so slots 1 to 8 index the arrays directly.
    for (int slot = 1; slot <= SlotCount; ++slot)
        m_labels[size_t(slot)] = (CallLogTexts::TotalCaption(slot) + u' ').left(TextCapacity);
    Reset();
}

QString LogTotals::Label(int slot) const
{
    // A slot outside 1 to 8 gives an empty string rather than an out-of-range read. SetValue
    // likewise ignores such a slot.
    return slot >= 1 && slot <= SlotCount ? m_labels[size_t(slot)] : QString();
}

QString LogTotals::Value(int slot) const
{
    return slot >= 1 && slot <= SlotCount ? m_values[size_t(slot)] : QString();
}

void LogTotals::SetValue(int slot, const QString &value)
{
    if (slot >= 1 && slot <= SlotCount)
        m_values[size_t(slot)] = value.left(TextCapacity);
}

void LogTotals::Reset()
{
    for (int slot = 1; slot <= SlotCount; ++slot)
        m_values[size_t(slot)] = slot <= 6 ? QStringLiteral("0.00 ") : QStringLiteral("0 ");
}

namespace {

struct ProviderSums
{
    qint64 TodaySeconds = 0, MonthSeconds = 0, TodateSeconds = 0;
    Money TodayCost = 0, MonthCost = 0, TodateCost = 0;
    qint64 TodayCalls = 0, MonthCalls = 0, TodateCalls = 0;
};

} // namespace

TotalsChanged RebuildUsageTotals(ProviderTable &providers, UserTable &users,
                                 const CallLogTable &log, QDate today)
{
    const int providerCount = qMin(int(providers.Count), ProviderTable::Capacity);
    const int userCount = qMin(int(users.Count), UserTable::Capacity);
    const int logCount = qMin(int(log.Count), CallLogTable::Capacity);

    std::vector<ProviderSums> sums(static_cast<size_t>(providerCount));
    struct UserSums
    {
        qint64 Seconds = 0;
        qint64 Uses = 0;
        double LastUsed = 0;
    };
    std::vector<UserSums> userSums(static_cast<size_t>(userCount));

    QHash<QString, int> userByName;
    userByName.reserve(userCount);
    // QHash::insert replaces an existing key, so walking from last to first leaves the lowest
    // index for each name. For example, if records 2 and 5 are both "ann", record 5 goes in first
    // and then record 2 replaces it. Record 5 then ends with zero sums.
    for (int u = userCount - 1; u >= 0; --u) // the first record of a name wins
        userByName.insert(users.Records[size_t(u)].LoginName, u);

    const qint64 todayDay = today.toJulianDay();
    const int thisYear = today.year();
    const int thisMonth = today.month();

    for (int i = 0; i < logCount; ++i) {
        const rcalllog &e = log.Records[size_t(i)];
        if (e.LogProvider >= rcalllog::DeletedProvider)
            continue;
        // A live entry whose provider index is past the providers in use adds nothing to provider
        // sums. It still counts for its user below.
        if (e.LogProvider < providerCount) {
            ProviderSums &p = sums[e.LogProvider];
            const QDate start = e.StartStamp.Date();
            // A start stamp that is no date counts only to date, never for today or for the month.
            if (start.isValid() && start.toJulianDay() == todayDay) {
                Accumulate(p.TodaySeconds, e.LogDuration);
                Accumulate(p.TodayCost, e.LogCost);
                Accumulate(p.TodayCalls, 1);
            }
            // The year is compared too, so the same month of last year is left out.
            if (start.isValid() && start.year() == thisYear && start.month() == thisMonth) {
                Accumulate(p.MonthSeconds, e.LogDuration);
                Accumulate(p.MonthCost, e.LogCost);
                Accumulate(p.MonthCalls, 1);
            }
            Accumulate(p.TodateSeconds, e.LogDuration);
            Accumulate(p.TodateCost, e.LogCost);
            Accumulate(p.TodateCalls, 1);
        }
        const auto found = userByName.constFind(e.LogUser);
        if (found != userByName.cend()) {
            UserSums &u = userSums[size_t(*found)];
            Accumulate(u.Uses, 1);
            Accumulate(u.Seconds, e.LogDuration);
            const QDate end = e.EndStamp.Date();
            if (end.isValid())
                u.LastUsed = DateToSerial(end);
        }
    }

    TotalsChanged changed;
    // The lambda writes the field and raises the flag only when the value differs. A rebuild that
    // finds nothing new therefore reports no change.
    const auto set = [](auto &field, auto value, bool &flag) {
        if (field != value) {
            field = value;
            flag = true;
        }
    };
    // Providers and users beyond the counts in use are left as stored. Users in use with no
    // entries are set to zero.
    for (int i = 0; i < providerCount; ++i) {
        rprovider &p = providers.Records[size_t(i)];
        const ProviderSums &s = sums[size_t(i)];
        bool &f = changed.Providers;
        set(p.TodaySeconds, SaturatingCast<qint32>(s.TodaySeconds), f);
        set(p.TodayCost, s.TodayCost, f);
        set(p.TodayCalls, SaturatingCast<quint16>(s.TodayCalls), f);
        set(p.MonthSeconds, SaturatingCast<qint32>(s.MonthSeconds), f);
        set(p.MonthCost, s.MonthCost, f);
        set(p.MonthCalls, SaturatingCast<quint16>(s.MonthCalls), f);
        set(p.TodateSeconds, SaturatingCast<qint32>(s.TodateSeconds), f);
        set(p.TodateCost, s.TodateCost, f);
        set(p.TodateCalls, SaturatingCast<quint16>(s.TodateCalls), f);
    }
    for (int i = 0; i < userCount; ++i) {
        ruser &u = users.Records[size_t(i)];
        const UserSums &s = userSums[size_t(i)];
        set(u.TotalSeconds, SaturatingCast<qint32>(s.Seconds), changed.Users);
        set(u.Uses, SaturatingCast<qint32>(s.Uses), changed.Users);
        set(u.LastUsed, s.LastUsed, changed.Users);
    }
    return changed;
}
