#pragma once

#include "base/core/money.h"

#include <QDateTime>
#include <QtGlobal>

#include <functional>

class Workspace;
struct SessionState;

// The figures the alarm check reads once per second of a session, taken
// after the session's time, cost and the provider totals were brought up to
// date.
struct AlarmFacts
{
    bool SessionActive = false;
    qint64 SessionSeconds = 0;
    Money SessionCost = 0;

    // The running session's provider: to-date totals, this month's seconds
    // and the monthly hours included (in seconds; 0 when none are set).
    qint64 ProviderTodateSeconds = 0;
    Money ProviderTodateCost = 0;
    qint64 ProviderMonthSeconds = 0;
    qint64 ProviderMonthlyLimitSeconds = 0;

    // Every provider's to-date totals added up.
    qint64 AllTodateSeconds = 0;
    Money AllTodateCost = 0;

    // The signed-in user's record, when the name is in the table. The
    // running session is counted in: remaining = maximum - total - session,
    // total = logged total + session.
    bool UserFound = false;
    bool UserLimitOn = false;
    qint64 UserRemainingSeconds = 0;
    qint64 UserTotalSeconds = 0;

    // The index of the tariff in force, -1 when the table is empty; and the
    // index of the tariff selected for a moment so many seconds from now
    // (NoTariffMatches when none matches then). Unset: no tariff change is
    // ever seen.
    int TariffInForce = -1;
    std::function<int(int secondsAhead)> TariffAhead;
};

// The facts of the running session at `now`, from the workspace's tables
// (the session's provider, the signed-in user, the tariffs) and the timing
// engine's session counters.
AlarmFacts CollectAlarmFacts(const Workspace &work, const SessionState &session,
                             const QDateTime &now);
