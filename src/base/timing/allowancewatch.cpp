#include "base/timing/allowancewatch.h"

#include "base/calllog/usagestore.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"
#include "base/timing/sessionusage.h"

#include <QFileInfo>

AllowanceWatch::AllowanceWatch(Workspace &work, const SessionUsage &usage, const Clock &clock,
                               QObject *parent)
    : QObject(parent), m_work(work), m_usage(usage), m_clock(clock)
{
}

quint64 AllowanceWatch::KeptInPeriod(const QString &provider, const BillingPeriod &period) const
{
    if (!QFileInfo::exists(m_work.UsagePath()))
        return 0;
    const ByteCounters kept = m_work.Usage().Between(period.First, period.Last, provider);
    return kept.Received + kept.Sent;
}

void AllowanceWatch::Second(const QString &provider)
{
    const DataAllowance allowance = ReadAllowance(m_work.Store(), provider);
    if (allowance.Bytes == 0)
        return;
    if (provider != m_provider) {
        // Another provider's levels are its own.
        m_provider = provider;
        m_warnings = {};
    }
    const BillingPeriod period = PeriodHolding(m_clock.Today(), allowance.PeriodStartDay);
    const quint64 generation = m_work.UsageGeneration();
    if (!m_kept || m_kept->Provider != provider || !(m_kept->Period == period) ||
        m_kept->Generation != generation)
        m_kept = Kept{provider, period, generation, KeptInPeriod(provider, period)};
    const ByteCounters running = m_usage.CurrentSegment();
    const quint64 used = m_kept->Bytes + running.Received + running.Sent;
    if (const std::optional<AllowanceLevel> level = m_warnings.Check(period, used, allowance.Bytes))
        Q_EMIT LevelReached(*level, used, allowance);
}
