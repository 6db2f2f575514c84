#pragma once

#include "base/platform/volumemeter.h"

#include <QString>

#include <functional>

class UsageStore;

// The data volume of the running session: its interface's counters read at
// every tick, summed over wraps and resets, and cut into the segments the
// call log has (one per log entry: a midnight split starts a new one).
class SessionUsage
{
public:
    // `defaultInterface` names the interface of a session without a
    // connection of its own (the manual timer): the default route's.
    SessionUsage(VolumeMeter &meter, std::function<QString()> defaultInterface);

    // A session begins on `connectionInterface` (empty: the default route's).
    void Begin(const QString &connectionInterface);
    // One reading of the session's interface.
    void Sample();
    // The connection's interface once it is known (empty changes nothing);
    // the session counts on it from the next reading on.
    void SetConnectionInterface(const QString &interface)
    {
        if (!interface.isEmpty())
            m_connectionInterface = interface;
    }
    bool HasConnectionInterface() const { return !m_connectionInterface.isEmpty(); }
    // What went through since the session began or the last segment ended;
    // the next segment starts now.
    ByteCounters TakeSegment();
    // The whole session's volume so far.
    ByteCounters SessionTotal() const { return m_volume.Total(); }
    // What the segment now running has carried (not yet in any log entry).
    ByteCounters CurrentSegment() const
    {
        const ByteCounters total = m_volume.Total();
        return {total.Received - m_segmentStart.Received, total.Sent - m_segmentStart.Sent};
    }
    bool Running() const { return m_running; }
    // Whether the last reading found the session's interface: not, for
    // instance, when the program runs outside the network namespace that
    // carries the connection, or no default route leads anywhere.
    bool InterfaceVisible() const { return m_visible; }
    void End() { m_running = false; }

private:
    // The interface to read now: the connection's, or the default route's.
    QString Interface() const;

    VolumeMeter &m_meter;
    std::function<QString()> m_defaultInterface;
    QString m_connectionInterface;
    SessionVolume m_volume;
    ByteCounters m_segmentStart;
    bool m_running = false;
    bool m_visible = true;
};
