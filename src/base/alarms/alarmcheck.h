#pragma once

#include "base/alarms/alarmfacts.h"
#include "base/core/datafiles.h"

#include <QObject>
#include <QString>

#include <functional>

// The grace period an alarm starts with, and that of the automatic
// disconnections that come from elsewhere (a data allowance used up).
inline constexpr qint32 DefaultGraceSeconds = 15;

// The seconds an alarm of this record fires ahead of its threshold: the
// grace period when one is given, else 0.
qint64 AlarmLead(const ralert &alarm);
// Seconds ahead at which a coming change of tariff is looked for: the grace
// period when one is given, else 60.
int TariffLookAhead(const ralert &alarm);

// Whether an armed or disarmed alarm's event has come (AlarmActive is not
// looked at):
//  1 session seconds >= threshold - lead       2 session cost >= amount
//  3 provider to-date seconds >= threshold - lead
//  4 provider to-date cost >= amount
//  5 all providers' to-date seconds >= threshold - lead
//  6 all providers' to-date cost >= amount
//  7 the user's remaining time (with a limit) <= lead
//  8 the user's total time >= threshold - lead
//  9 the provider's month seconds >= its monthly hours - lead (hours set)
// 10 the tariff selected for now + look-ahead differs from the one in force
// Any other kind never fires.
bool IsAlarmDue(const ralert &alarm, const AlarmFacts &facts);

// The last armed alarm in table order whose event has come; -1 when none.
int FindDueAlarm(const AlertTable &alerts, const AlarmFacts &facts);

// The command line that starts an alarm's program: a path naming an existing
// file is quoted so blanks in it stay part of the name; anything else is
// taken as a command line with its arguments.
QString AlarmCommandLine(const QString &applicationPath);

// What the alarm check does outside the tables. Each may be left empty.
struct AlarmActions
{
    // Restore the application when it is minimised and bring it to the front.
    std::function<void()> RaiseApplication = {};
    // Play a sound file asynchronously, whatever the program's sound setting.
    std::function<void(const QString &path)> PlaySound = {};
    // Start a command line without a shell, not waiting for it.
    std::function<void(const QString &commandLine)> RunApplication = {};
    // A desktop notification, so the alarm is seen when the window is hidden.
    std::function<void(const QString &title, const QString &message)> Notify = {};
    // End the connection.
    std::function<void()> Disconnect = {};
};

// What the alert window shows.
struct AlertState
{
    bool Visible = false;
    int ShownAlarm = -1;
    int Kind = 0;
    QString Message;
    // Seconds left before the automatic disconnection.
    int CountdownSeconds = 0;
    // The window's one-second timer runs (an automatic disconnection is pending).
    bool TimerOn = false;
    bool GaugeVisible = false;
    int GaugeMaximum = 0;
    int GaugeValue = 0;
    bool DeactivateVisible = false;
};

// The alarm check and the state of the alert window. CheckAlarms runs at the
// end of every tick of a session; the alert window shows Alert(), calls
// CountdownTick from its one-second timer and forwards its two buttons. At
// most one alarm is on display; while it is, no other fires. Changes of
// AlarmActive stay in memory until the alarms are next saved.
class AlarmMonitor : public QObject
{
    Q_OBJECT

public:
    AlarmMonitor(AlertTable &alerts, AlarmActions actions, QObject *parent = nullptr);

    const AlertState &Alert() const { return m_alert; }

    // Evaluates the armed alarms; shows the alert for the last one due
    // (disarming it, raising the application, playing its sound, starting its
    // program and posting a notification). Returns the alarm's index, -1 when
    // none fired: no session, nothing due or the alert already on display.
    int CheckAlarms(const AlarmFacts &facts);

    // One second of the countdown: at zero or below, "Disconnect Now".
    void CountdownTick();
    // "Disconnect Now": re-arms the alarm on display, ends the connection
    // and closes the alert.
    void DisconnectNow();
    // "DeActivate Alarm": the alarm stays disarmed; the alert closes.
    void DeactivateAlarm();
    // An automatic disconnection that comes from outside the alarm table (a
    // data allowance used up): the same window with `message`, the countdown
    // of `graceSeconds` and the button that calls it off. False, and nothing
    // shown, when no session runs or an alert is already on display.
    bool RaiseDisconnectAlert(bool sessionActive, const QString &message, int graceSeconds);
    // The alert window went away without a button (hidden or destroyed): its
    // timer stops and the alarm stays disarmed.
    void AlertGone();

Q_SIGNALS:
    // The alert must be shown (the window made when needed) with Alert().
    void AlertShown();
    // The countdown moved.
    void AlertChanged();
    // The alert is over: the window closes.
    void AlertClosed();

private:
    void Close();

    AlertTable &m_alerts;
    AlarmActions m_actions;
    AlertState m_alert;
};
