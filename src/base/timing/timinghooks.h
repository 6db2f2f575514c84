#pragma once

#include "base/timing/statisticstexts.h"

#include <QString>

// The state of the connect and disconnect commands and of the windows'
// connect controls, as the connection monitor leaves it.
struct ConnectControls
{
    // False while there is no provider at all: every connect and disconnect
    // command is disabled and the call-log and small windows hide their
    // connect, disconnect and arrow buttons.
    bool CommandsAvailable = true;
    // A session is on (or being dialled): the disconnect commands are enabled,
    // the connect commands disabled; the windows show their disconnect button
    // instead of their connect button; the tray shows the online image.
    bool Online = false;
    // The drop-down arrow beside the provider name (main window and call-log
    // window alike).
    bool ArrowVisible = true;
    bool ArrowEnabled = true;
    // The small window's connect and disconnect buttons.
    bool SmallButtonsEnabled = true;
    // Captions of the call-log and small windows' buttons: "Connect" and
    // "Disconnect" for a dial-up entry, "Start Timer" and "Stop Timer" for
    // the manual timer.
    QString ConnectCaption = QStringLiteral("Connect");
    QString DisconnectCaption = QStringLiteral("Disconnect");

    bool ConnectEnabled() const { return CommandsAvailable && !Online; }
    bool DisconnectEnabled() const { return CommandsAvailable && Online; }

    bool operator==(const ConnectControls &) const = default;
};

// How the timing engine reaches the windows. The main window implements what
// it shows; every hook does nothing by default (tollbeam-cli, tests).
class TimingHooks
{
public:
    virtual ~TimingHooks() = default;

    // The busy animation of the left button bar.
    virtual void StartBusyAnimation() {}
    virtual void StopBusyAnimation() {}
    // The hourglass cursor while a dial is being started.
    virtual void BusyCursor(bool on) { Q_UNUSED(on); }
    // The connect controls changed (sent only on a change).
    virtual void ConnectControlsChanged(const ConnectControls &controls) { Q_UNUSED(controls); }
    // The call-log window's dialling status list.
    virtual void DialStatusCleared() {}
    virtual void DialStatusAppended(const QString &line) { Q_UNUSED(line); }
    virtual void DialStatusVisible(bool visible) { Q_UNUSED(visible); }
    // Minimise the application (an on-connect action).
    virtual void Minimise() {}
    // Open the settings window at a section (5: users).
    virtual void OpenSettingsAt(int section) { Q_UNUSED(section); }
    // The application title during a session.
    virtual void TitleChanged(const QString &title) { Q_UNUSED(title); }
    // New texts for the status bar, provider panel and clock strip; the
    // Internet Timer's live panel, the small window and the charge meter
    // read the workspace's display texts and the engine at the same moment.
    virtual void DisplayChanged(const MainDisplayLines &lines) { Q_UNUSED(lines); }
    // The call log changed (an entry was written): the call-log view rebuilds.
    virtual void LogChanged() {}
    // Once per second of a session, after its time and cost are up to date.
    virtual void CheckAlarms() {}
};
