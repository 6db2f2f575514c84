#include "base/alarms/alarmfacts.h"

#include "base/core/saturating.h"
#include "base/core/workspace.h"
#include "base/timing/sessioncosting.h"
#include "base/timing/tariffselection.h"

#include <limits>

// Builds one tick's AlarmFacts from the session counters and the workspace's provider, user and
// tariff tables; fields whose source is missing keep their defaults.
AlarmFacts CollectAlarmFacts(const Workspace &work, const SessionState &session,
                             const QDateTime &now)
{
    AlarmFacts f;
    f.SessionActive = session.SessionActive;
    f.SessionSeconds = session.CallSeconds;
    f.SessionCost = session.CallCost;

    const ProviderTable &providers = work.Providers();
    // A Count above Capacity sums only Capacity providers.
    const int providerCount = qMin(int(providers.Count), ProviderTable::Capacity);
    for (int i = 0; i < providerCount; ++i) {
        const rprovider &p = providers.Records[size_t(i)];
        f.AllTodateSeconds += p.TodateSeconds;
        // Saturates rather than wrapping: a total at the limit still fires.
        Accumulate(f.AllTodateCost, p.TodateCost);
    }
    // A provider index outside the table leaves every provider fact at 0, so kinds 3, 4 and 9 stay
    // quiet.
    if (session.SessionProvider < ProviderTable::Capacity) {
        const rprovider &p = providers.Records[session.SessionProvider];
        f.ProviderTodateSeconds = p.TodateSeconds;
        f.ProviderTodateCost = p.TodateCost;
        f.ProviderMonthSeconds = p.MonthSeconds;
        // 10 monthly hours become 36000 seconds.
        f.ProviderMonthlyLimitSeconds =
            p.MonthlyMaxHours > 0 ? qint64(p.MonthlyMaxHours) * 3600 : 0;
    }

    const int user = work.FindUserByName(work.User().Name);
    if (user >= 0) {
        const ruser &u = work.Users().Records[size_t(user)];
        f.UserFound = true;
        f.UserLimitOn = u.LimitOn;
        // A maximum of 7200, a logged total of 3000 and 600 session seconds leave 3600 remaining.
        f.UserRemainingSeconds = qint64(u.MaxSeconds) - u.TotalSeconds - session.CallSeconds;
        f.UserTotalSeconds = qint64(u.TotalSeconds) + session.CallSeconds;
    }

    const TariffTable &tariffs = work.Tariffs();
    if (tariffs.Count > 0) {
        f.TariffInForce = session.Tariff.TariffIndex;
        // The function holds a reference to the workspace's tariff table, so the facts must not be
        // used once that table is gone.
        f.TariffAhead = [&tariffs, now](int secondsAhead) {
            return SelectTariff(tariffs, now.addSecs(secondsAhead));
        };
    }
    return f;
}
