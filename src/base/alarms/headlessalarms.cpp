/*
 * Runs the alarm check with no one at the window and records each alarm that fires. The monitor's
 * only action, Disconnect, sets the flag that stops further ticks and marks the last recorded
 * alarm as the one that disconnected.
 */
#include "base/alarms/headlessalarms.h"

#include <QJsonObject>

HeadlessAlarms::HeadlessAlarms(AlertTable &alerts)
    : m_monitor(alerts, AlarmActions{.Disconnect = [this] {
                    m_disconnectDue = true;
                    // At most one alert is shown at a time, so the alarm whose countdown ends is
                    // the last one recorded.
                    if (!m_fired.isEmpty())
                        m_fired.last().Disconnected = true;
                }})
{
}

void HeadlessAlarms::Second(const AlarmFacts &facts)
{
    // Once a disconnection is due, nothing further runs in this session.
    if (m_disconnectDue)
        return;
    const AlertState &alert = m_monitor.Alert();
    if (alert.Visible) {
        // The countdown steps before the check; an alert without a timer is dismissed.
        if (alert.TimerOn)
            m_monitor.CountdownTick();
        else
            m_monitor.DeactivateAlarm();
    }
    // A countdown that ended on this tick leaves no room for a new alarm.
    if (m_disconnectDue)
        return;
    const int index = m_monitor.CheckAlarms(facts);
    if (index >= 0)
        m_fired.append(FiredAlarm{index, m_monitor.Alert().Kind, facts.SessionSeconds, false});
}

QJsonArray HeadlessAlarms::FiredJson() const
{
    QJsonArray list;
    for (const FiredAlarm &f : m_fired) {
        list.append(QJsonObject{
            {QStringLiteral("index"), f.Index},
            {QStringLiteral("kind"), f.Kind},
            {QStringLiteral("second"), f.Second},
            {QStringLiteral("disconnected"), f.Disconnected},
        });
    }
    return list;
}
