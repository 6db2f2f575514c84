/*
 * Turns the timing engine's start, per-second and end signals into desktop notices. Started
 * records the provider and clears the figures, and Counted copies the session's running time and
 * cost after each charged second. Ended reports those copies, so the end notice does not depend on
 * the engine still holding the session's figures.
 */
#include "base/timing/sessionnotices.h"

#include "base/core/workspace.h"
#include "base/platform/notifier.h"
#include "base/timing/timingengine.h"

SessionNotices::SessionNotices(TimingEngine &engine, Workspace &work, Notifier &notifier,
                               QObject *parent)
    : QObject(parent), m_engine(engine), m_work(work), m_notifier(notifier)
{
    connect(&engine, &TimingEngine::SessionStarted, this, &SessionNotices::Started);
    connect(&engine, &TimingEngine::SecondCharged, this, &SessionNotices::Counted);
    connect(&engine, &TimingEngine::SessionEnded, this, &SessionNotices::Ended);
}

void SessionNotices::Started()
{
    // The session's figures are cleared when it ends, so the end reports
    // what its last second showed.
    m_provider = m_engine.SessionProviderName();
    m_seconds = 0;
    m_cost = 0;
    m_notifier.Notify(NoticeKind::Connected, tr("Connected"),
                      tr("Timing the session with %1.").arg(m_provider));
}

void SessionNotices::Counted()
{
    // Copied every second rather than read at the end; a session that ends before its first
    // charged second reports 0 seconds and 0 cost, the values Started left.
    m_seconds = m_engine.Session().CallSeconds;
    m_cost = m_engine.Session().CallCost;
}

void SessionNotices::Ended()
{
    m_notifier.Notify(NoticeKind::Disconnected, tr("Disconnected"),
                      tr("The session with %1 lasted %2 and cost %3.")
                          .arg(m_provider, DisplayFormats::FormatDuration(m_seconds),
                               m_work.Formats().FormatMoney(m_cost)));
}
