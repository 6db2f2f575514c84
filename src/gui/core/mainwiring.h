#pragma once

#include "base/alarms/alarmcheck.h"
#include "base/platform/notifier.h"
#include "gui/alarms/alertmessage.h"
#include "gui/editors/settingswindow.h"

#include <QString>

#include <functional>
#include <memory>

class Clock;
class TMainForm;
class ToolTipSwitch;

using ShowHelpFunction = std::function<void(const QString &topic)>;

// Opens the settings window with every editor from the main window's commands.
void RegisterSettingsWindow(TMainForm &window, ShowHelpFunction showHelp, ToolTipSwitch &toolTips);
// The services that window is opened with: the main window's, and the
// alarm, users and own-details editors.
SettingsServices MainSettingsServices(TMainForm &window, ShowHelpFunction showHelp);

// The alarms: checked every second of a session, shown in the alert window,
// and posted as a desktop notification when the main window was out of sight.
class AlarmWiring
{
public:
    AlarmWiring(TMainForm &window, Clock &clock);
    ~AlarmWiring();

    AlarmMonitor &Monitor() { return *m_monitor; }

private:
    DBusNotifier m_desktopNotifier;
    UnseenWindowNotifier m_notifier; // only while the main window is out of sight
    std::unique_ptr<AlarmMonitor> m_monitor;
    std::unique_ptr<AlertWindowHost> m_host;
};
