/*
 * Each second reads the provider's allowance and adds the running segment to the volume kept for
 * the billing period. It passes that sum to the warnings, which name any level to emit.
 */
#include "base/timing/allowancewatch.h"

#include "base/calllog/usagestore.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"
#include "base/timing/sessionusage.h"

AllowanceWatch::AllowanceWatch(Workspace &work, const SessionUsage &usage, const Clock &clock,
                               QObject *parent)
    : QObject(parent), m_work(work), m_usage(usage), m_clock(clock), m_kept(work)
{
}

void AllowanceWatch::Second(const QString &provider)
{
    const DataAllowance allowance = ReadAllowance(m_work.Store(), provider);
    // A zero allowance means none is set, so nothing is summed or checked.
    if (allowance.Bytes == 0)
        return;
    if (provider != m_provider) {
        // Another provider's levels are its own.
        m_provider = provider;
        m_warnings = {};
    }
    const BillingPeriod period = PeriodHolding(m_clock.Today(), allowance.PeriodStartDay);
    ByteCounters used = m_kept.Between(provider, period);
    used.Add(m_usage.CurrentSegment());
    // Received and sent are added together, held at the largest value rather than wrapping past
    // it.
    const quint64 usedBytes = SaturatingSum(used);
    if (const std::optional<AllowanceLevel> level =
            m_warnings.Check(period, usedBytes, allowance.Bytes))
        Q_EMIT LevelReached(*level, usedBytes, allowance);
}
