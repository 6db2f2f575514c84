/*
 * Builds the three data-volume readout strings for the provider on display, formatted for the
 * given locale. Today's and the billing period's totals come from the usage database through
 * KeptVolume. Each total is topped up with the running session's current segment when that session
 * runs on the same provider. The allowance line then sets the period total against the provider's
 * allowance.
 */
#include "base/timing/datareadouts.h"

#include "base/core/workspace.h"
#include "base/platform/clock.h"
#include "base/timing/sessionusage.h"
#include "base/timing/timingengine.h"

DataReadoutTexts DataReadouts::Texts(const QLocale &locale)
{
    const QString provider = m_work.Display().CurrentProviderName;
    // With no provider on display there is nothing to count, so all three readouts show a dash.
    if (provider.isEmpty())
        return {QStringLiteral("-"), QStringLiteral("-"), QStringLiteral("-")};
    const QDate today = m_work.GetClock().Today();
    const DataAllowance allowance = ReadAllowance(m_work.Store(), provider);
    const BillingPeriod period = PeriodHolding(today, allowance.PeriodStartDay);
    ByteCounters running;
    bool counted = true;
    const SessionUsage *usage = m_engine.Usage();
    // The running segment is added only when a session is active, its usage exists and is running,
    // and it is on the displayed provider. In any other case `running` stays zero and `counted`
    // stays true.
    if (m_engine.SessionActive() && usage && usage->Running() &&
        m_engine.SessionProviderName() == provider) {
        running = usage->CurrentSegment();
        counted = usage->InterfaceVisible();
    }

    ByteCounters day = m_kept.Between(provider, {today, today});
    day.Add(running);
    ByteCounters inPeriod = m_kept.Between(provider, period);
    inPeriod.Add(running);
    // The period total that is shown and also charged against the allowance.
    const quint64 used = SaturatingSum(inPeriod);

    DataReadoutTexts texts;
    // A connection whose interface this program cannot see would read as
    // 0 B, which is not what went through it.
    texts.Today = counted ? VolumeText(SaturatingSum(day), locale)
                          : tr("volume not available for this connection");
    texts.Period = VolumeText(used, locale);
    // An allowance of 0 bytes means the provider has none, so no "of" figure is formed.
    texts.Left = allowance.Bytes == 0
                     ? tr("No allowance")
                     : tr("%1 of %2")
                           .arg(VolumeText(AllowanceLeft(used, allowance.Bytes), locale),
                                VolumeText(allowance.Bytes, locale));
    return texts;
}
