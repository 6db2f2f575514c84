/*
 * Wires the main window's services to the settings window and to the alarms.
 * RegisterSettingsWindow ties saved-settings changes to the tooltip switch and the engine's
 * statistics, then gives the main window a callback that opens the settings window. That callback
 * builds its services fresh through MainSettingsServices on each open. AlarmWiring builds an alarm
 * monitor whose actions reach the window, the desktop helpers and the engine, shows its alerts
 * through an alert window host, and checks the alarms on each second the engine charges.
 */
#include "gui/core/mainwiring.h"

#include "base/alarms/alarmfacts.h"
#include "base/core/desktophelpers.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"
#include "base/timing/timingengine.h"
#include "gui/core/mainform.h"
#include "gui/editors/alarmform.h"
#include "gui/editors/loneuser.h"
#include "gui/editors/settingswindow.h"
#include "gui/editors/tooltipswitch.h"
#include "gui/editors/usersform.h"

void RegisterSettingsWindow(TMainForm &window, ShowHelpFunction showHelp, ToolTipSwitch &toolTips)
{
    // Saved preferences: the hints follow ShowHint, the displays the formats.
    {
        const MainServices &s = window.Services();
        Workspace &work = s.Work;
        TimingEngine &engine = s.Engine;
        // The lambda holds references to the workspace and engine from the window's services and
        // to the caller's toolTips, so all three must outlive the connection. With the engine as
        // context object, the connection ends when the engine goes.
        QObject::connect(&work, &Workspace::SettingsChanged, &engine, [&work, &engine, &toolTips] {
            toolTips.SetEnabled(work.Settings().ShowHint);
            engine.RefreshStatistics();
        });
    }
    // Services are rebuilt on every open, so the editors always get the window's current
    // workspace, prompter and engine. The window must outlive this registration, since the
    // callback keeps a reference to it.
    window.RegisterSettingsWindow([&window, showHelp](SettingsSection section) {
        OpenSettingsWindow(MainSettingsServices(window, showHelp), section, &window);
    });
}

SettingsServices MainSettingsServices(TMainForm &window, ShowHelpFunction showHelp)
{
    const MainServices &s = window.Services();
    Workspace &work = s.Work;
    Prompter &prompts = s.Prompts;
    TimingEngine &engine = s.Engine;
    SettingsServices services{
        .Work = work, .Prompts = prompts, .ShowHelp = std::move(showHelp), .DialUp = &s.DialUp};
    // The session state is asked for when it is needed rather than read once at open, so it
    // follows a session that starts or ends while the settings window is up.
    services.SessionActive = [&engine] { return engine.SessionActive(); };
    services.Editors.insert(SettingsSection::Alarms, [&work, &prompts](QWidget *parent) {
        return CreateAlarmEditor(work, prompts, parent);
    });
    services.Editors.insert(SettingsSection::Users, [&work, &prompts](QWidget *parent) {
        return CreateUsersEditor(work, prompts, parent);
    });
    services.Editors.insert(SettingsSection::OwnDetails, [&work, &prompts](QWidget *parent) {
        return CreateLoneUserEditor(work, prompts, parent);
    });
    return services;
}

// m_notifier takes m_desktopNotifier, which is declared before it and so already built. Its
// predicate reports the window out of sight when it is hidden or minimised.
AlarmWiring::AlarmWiring(TMainForm &window, Clock &clock)
    : m_notifier(m_desktopNotifier,
                 [&window] { return !window.isVisible() || window.isMinimized(); })
{
    const MainServices &s = window.Services();
    DesktopHelpers &desktop = s.Desktop;
    TimingEngine &engine = s.Engine;
    AlarmActions actions;
    actions.RaiseApplication = [this, &window] {
        m_notifier.Capture();
        if (window.isMinimized())
            window.showNormal();
        window.raise();
        window.activateWindow();
    };
    actions.PlaySound = [&desktop](const QString &path) { desktop.PlaySoundFile(path); };
    actions.RunApplication = [&desktop](const QString &line) { desktop.RunCommandLine(line); };
    actions.Notify = [this](const QString &title, const QString &message) {
        m_notifier.Notify(NoticeKind::Alert, title, message);
    };
    actions.Disconnect = [&engine] { engine.Disconnect(); };
    // The monitor works on the workspace's alert list. The host shows that monitor with the main
    // window as parent, so the host must go before the monitor.
    m_monitor = std::make_unique<AlarmMonitor>(s.Work.Alerts(), actions);
    m_host = std::make_unique<AlertWindowHost>(*m_monitor, &window);
    Workspace &work = s.Work;
    AlarmMonitor *monitor = m_monitor.get();
    // Each charged second gathers facts from the workspace, the engine's session and the clock's
    // current time. The monitor is the context object, so the connection ends with it; work,
    // engine and clock must outlive it.
    QObject::connect(
        &engine, &TimingEngine::SecondCharged, monitor, [monitor, &work, &engine, &clock] {
            monitor->CheckAlarms(CollectAlarmFacts(work, engine.Session(), clock.Now()));
        });
}

AlarmWiring::~AlarmWiring()
{
    // The alert window goes before the monitor it shows.
    m_host.reset();
    m_monitor.reset();
}
