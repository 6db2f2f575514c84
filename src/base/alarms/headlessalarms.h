#pragma once

#include "base/alarms/alarmcheck.h"

#include <QJsonArray>
#include <QList>

// One alarm that fired in a run without windows.
struct FiredAlarm
{
    int Index = -1;
    int Kind = 0;
    qint64 Second = 0;         // session seconds when it fired
    bool Disconnected = false; // its countdown ended the session
};

// The alarm check of a run without windows (tollbeam-cli simulate). Nobody
// sits at the alert window: an alert without automatic disconnection is
// dismissed at the next second as "DeActivate Alarm" would; one with it runs
// its countdown (one step per second, before the check) and then asks for
// the disconnection. Sounds, programs and notifications are left out.
class HeadlessAlarms
{
public:
    explicit HeadlessAlarms(AlertTable &alerts);

    // Once per tick of a running session, from the timing engine's
    // CheckAlarms hook, with the facts of that tick.
    void Second(const AlarmFacts &facts);

    // An alarm's countdown ran out: the caller ends the session after the
    // tick (the alarm has been re-armed as "Disconnect Now" does).
    bool DisconnectDue() const { return m_disconnectDue; }
    const QList<FiredAlarm> &Fired() const { return m_fired; }
    // [{"index", "kind", "second", "disconnected"}, ...]
    QJsonArray FiredJson() const;

private:
    AlarmMonitor m_monitor;
    QList<FiredAlarm> m_fired;
    bool m_disconnectDue = false;
};
