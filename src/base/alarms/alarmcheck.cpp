/*
 * Decides which stored alarm has reached its threshold and runs the alert that follows. The free
 * functions judge one alarm record against an AlarmFacts snapshot. AlarmMonitor picks the last
 * armed alarm that is due, disarms it, fills AlertState, emits AlertShown and calls whichever
 * actions are set. The alert window then drives CountdownTick, DisconnectNow, DeactivateAlarm or
 * AlertGone, and each of these clears Visible so that the next CheckAlarms can fire again. The
 * monitor holds the AlertTable by reference, so AlarmActive changes land in the caller's table.
 */
#include "base/alarms/alarmcheck.h"

#include "base/alarms/alarmkinds.h"
#include "base/timing/tariffselection.h"

#include <QFileInfo>

// With GraceOn false the lead is 0 even when GraceSeconds holds a value; with GraceOn and 15
// seconds, a time alarm fires 15 seconds early.
qint64 AlarmLead(const ralert &alarm)
{
    return alarm.GraceOn ? alarm.GraceSeconds : 0;
}

int TariffLookAhead(const ralert &alarm)
{
    // Unlike AlarmLead, a negative grace period is held at 0 here.
    constexpr int DefaultLookAhead = 60;
    return alarm.GraceOn ? qMax(0, alarm.GraceSeconds) : DefaultLookAhead;
}

bool IsAlarmDue(const ralert &alarm, const AlarmFacts &f)
{
    const qint64 lead = AlarmLead(alarm);
    // TriggerTime 3600 with a 15-second lead gives a mark of 3585, so kinds 1, 3, 5 and 8 fire at
    // 3585 seconds; the cost kinds compare the amount without any lead.
    const qint64 timeMark = qint64(alarm.TriggerTime) - lead;
    switch (alarm.TriggerKind) {
    case 1:
        return f.SessionSeconds >= timeMark;
    case 2:
        return f.SessionCost >= alarm.TriggerCost;
    case 3:
        return f.ProviderTodateSeconds >= timeMark;
    case 4:
        return f.ProviderTodateCost >= alarm.TriggerCost;
    case 5:
        return f.AllTodateSeconds >= timeMark;
    case 6:
        return f.AllTodateCost >= alarm.TriggerCost;
    case 7:
        // Without a grace period the lead is 0, so this fires once the remaining time (session
        // included) reaches 0 or goes below.
        return f.UserFound && f.UserLimitOn && f.UserRemainingSeconds <= lead;
    case 8:
        return f.UserFound && f.UserTotalSeconds >= timeMark;
    case 9:
        // A limit of 0 means no monthly hours are set, so the alarm never fires; 10 hours gives
        // 36000 seconds, and a 15-second lead fires at 35985.
        return f.ProviderMonthlyLimitSeconds > 0 &&
               f.ProviderMonthSeconds >= f.ProviderMonthlyLimitSeconds - lead;
    case 10: {
        // An empty tariff table (-1) or no look-ahead function means no change can be seen.
        if (f.TariffInForce < 0 || !f.TariffAhead)
            return false;
        const int ahead = f.TariffAhead(TariffLookAhead(alarm));
        // A moment where no tariff matches does not count as a change.
        return ahead != NoTariffMatches && ahead != f.TariffInForce;
    }
    }
    return false;
}

int FindDueAlarm(const AlertTable &alerts, const AlarmFacts &facts)
{
    int due = -1;
    // A Count above Capacity reads only Capacity records.
    const int count = qMin(int(alerts.Count), AlertTable::Capacity);
    for (int i = 0; i < count; ++i) {
        const ralert &a = alerts.Records[size_t(i)];
        // Later matches overwrite earlier ones, so the highest index wins: with alarms 0 and 2
        // both due, 2 is returned.
        if (a.AlarmActive && IsAlarmDue(a, facts))
            due = i;
    }
    return due;
}

QString AlarmCommandLine(const QString &applicationPath)
{
    if (!applicationPath.isEmpty() && QFileInfo(applicationPath).isFile()) {
        QString quoted = applicationPath;
        // Within quotes, three quotes stand for one literal quote.
        quoted.replace(u'"', QStringLiteral("\"\"\""));
        return u'"' + quoted + u'"';
    }
    return applicationPath;
}

AlarmMonitor::AlarmMonitor(AlertTable &alerts, AlarmActions actions, QObject *parent)
    : QObject(parent), m_alerts(alerts), m_actions(std::move(actions))
{
}

int AlarmMonitor::CheckAlarms(const AlarmFacts &facts)
{
    // Outside a session nothing fires and nothing is disarmed.
    if (!facts.SessionActive)
        return -1;
    const int index = FindDueAlarm(m_alerts, facts);
    // While an alert is on display the due alarm stays armed, so it fires at the first check after
    // the alert closes.
    if (index < 0 || m_alert.Visible)
        return -1;

    ralert &alarm = m_alerts.Records[size_t(index)];
    // Disarmed at once so it does not fire again every second; only DisconnectNow arms it again.
    alarm.AlarmActive = false;
    const AlarmKindInfo kind = AlarmKindOf(alarm.TriggerKind);

    AlertState s;
    s.Visible = true;
    s.ShownAlarm = index;
    s.Kind = alarm.TriggerKind;
    s.Message = kind.Message;
    // With no grace period the countdown starts at 0, so the first CountdownTick takes it below
    // zero and disconnects; with 15 seconds, the fifteenth tick does.
    if (alarm.AutoDisconnect) {
        s.DeactivateVisible = alarm.UserCanDeactivate;
        s.CountdownSeconds = alarm.GraceOn ? alarm.GraceSeconds : 0;
        s.GaugeVisible = alarm.GraceOn;
        s.GaugeMaximum = s.CountdownSeconds;
        s.GaugeValue = s.CountdownSeconds;
        s.TimerOn = true;
    } else {
        // The timer stays off, so CountdownTick leaves this alert alone and it waits for a button.
        constexpr int UnattendedCountdown = 60;
        s.GaugeVisible = false;
        s.CountdownSeconds = UnattendedCountdown;
        s.DeactivateVisible = true;
        s.TimerOn = false;
    }
    m_alert = s;

    // The window is raised and told to show before the sound, the program and the notification
    // run.
    if (m_actions.RaiseApplication)
        m_actions.RaiseApplication();
    Q_EMIT AlertShown();
    if (alarm.PlaySound && m_actions.PlaySound)
        m_actions.PlaySound(alarm.SoundFile);
    if (alarm.RunApplication && m_actions.RunApplication)
        m_actions.RunApplication(AlarmCommandLine(alarm.ApplicationPath));
    if (m_actions.Notify)
        m_actions.Notify(AlarmTexts::AlertHeading(), s.Message);
    return index;
}

bool AlarmMonitor::RaiseDisconnectAlert(bool sessionActive, const QString &message,
                                        int graceSeconds)
{
    // Such an alert has ShownAlarm -1, so DisconnectNow re-arms no table record for it.
    if (!sessionActive || m_alert.Visible)
        return false;
    AlertState s;
    s.Visible = true;
    s.Message = message;
    s.DeactivateVisible = true;
    // A negative grace is held at 0; at 0 the gauge is hidden and the first tick disconnects.
    s.CountdownSeconds = qMax(0, graceSeconds);
    s.GaugeVisible = s.CountdownSeconds > 0;
    s.GaugeMaximum = s.CountdownSeconds;
    s.GaugeValue = s.CountdownSeconds;
    s.TimerOn = true;
    m_alert = s;
    if (m_actions.RaiseApplication)
        m_actions.RaiseApplication();
    Q_EMIT AlertShown();
    if (m_actions.Notify)
        m_actions.Notify(AlarmTexts::AlertHeading(), s.Message);
    return true;
}

void AlarmMonitor::CountdownTick()
{
    if (!m_alert.Visible || !m_alert.TimerOn)
        return;
    // The final tick emits AlertClosed through DisconnectNow instead of AlertChanged.
    m_alert.CountdownSeconds -= 1;
    if (m_alert.CountdownSeconds <= 0) {
        DisconnectNow();
        return;
    }
    m_alert.GaugeValue = m_alert.CountdownSeconds;
    Q_EMIT AlertChanged();
}

void AlarmMonitor::DisconnectNow()
{
    if (!m_alert.Visible)
        return;
    const int shown = m_alert.ShownAlarm;
    // The bounds check also covers the -1 of an alert raised by RaiseDisconnectAlert.
    if (shown >= 0 && shown < AlertTable::Capacity)
        m_alerts.Records[size_t(shown)].AlarmActive = true;
    // Closed first, so an alarm check run by the disconnection sees no alert.
    Close();
    if (m_actions.Disconnect)
        m_actions.Disconnect();
}

void AlarmMonitor::DeactivateAlarm()
{
    // The alarm was disarmed when it fired and stays so, until it is next armed by other means.
    if (m_alert.Visible)
        Close();
}

void AlarmMonitor::AlertGone()
{
    // AlertClosed is not emitted, since the window is already gone.
    if (!m_alert.Visible)
        return;
    m_alert.Visible = false;
    m_alert.TimerOn = false;
}

void AlarmMonitor::Close()
{
    // The one path that emits AlertClosed; DisconnectNow and DeactivateAlarm both end here.
    m_alert.Visible = false;
    m_alert.TimerOn = false;
    Q_EMIT AlertClosed();
}
