/*
 * Turns the allowance levels an AllowanceWatch reports into user notices, feeding the watch one
 * call per charged second from the timing engine. Without session usage from the engine nothing is
 * wired up, so no notice ever comes. Each reached level goes either to the disconnect alert or to
 * both the desktop notifier and an in-program warning.
 */
#include "base/timing/allowancenotices.h"

#include "base/core/prompter.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"
#include "base/platform/notifier.h"
#include "base/timing/sessionusage.h"
#include "base/timing/timingengine.h"

AllowanceNotices::AllowanceNotices(TimingEngine &engine, Workspace &work, Prompter &prompts,
                                   Notifier &notifier, QObject *parent)
    : QObject(parent), m_engine(engine), m_prompts(prompts), m_notifier(notifier)
{
    // Without usage m_watch stays null, and Second is never connected, so it is never
    // dereferenced.
    if (!engine.Usage())
        return;
    m_watch = std::make_unique<AllowanceWatch>(work, *engine.Usage(), work.GetClock());
    connect(&engine, &TimingEngine::SecondCharged, this, &AllowanceNotices::Second);
    connect(m_watch.get(), &AllowanceWatch::LevelReached, this, &AllowanceNotices::Reached);
}

QString AllowanceNotices::Text(AllowanceLevel level, quint64 used, const DataAllowance &allowance,
                               const QLocale &locale)
{
    const QString whole = VolumeText(allowance.Bytes, locale);
    if (level == AllowanceLevel::Reached)
        return tr("The data allowance of %1 for this period is used up (%2 so far).")
            .arg(whole, VolumeText(used, locale));
    return tr("%1 of the data allowance of %2 for this period is used; %3 are left.")
        .arg(VolumeText(used, locale), whole,
             VolumeText(AllowanceLeft(used, allowance.Bytes), locale));
}

void AllowanceNotices::Second()
{
    // An empty provider name means no session to charge, so the watch is skipped that second.
    const QString provider = m_engine.SessionProviderName();
    if (!provider.isEmpty())
        m_watch->Second(provider);
}

void AllowanceNotices::Reached(AllowanceLevel level, quint64 used, const DataAllowance &allowance)
{
    const QString text = Text(level, used, allowance);
    // The alert is tried only at 100 % with DisconnectWhenUsedUp set; when it is unset or returns
    // false, the notice below runs instead.
    if (level == AllowanceLevel::Reached && allowance.DisconnectWhenUsedUp && m_disconnectAlert &&
        m_disconnectAlert(text + u' ' + tr("The connection ends when the countdown runs out.")))
        return;
    m_notifier.Notify(NoticeKind::Alert, tr("Data allowance"), text);
    m_prompts.ShowNotice(Prompter::Warning, text);
}
