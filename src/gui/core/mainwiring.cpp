#include "gui/core/mainwiring.h"

#include "base/alarms/alarmfacts.h"
#include "base/core/desktophelpers.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"
#include "base/timing/datareadouts.h"
#include "base/timing/timingengine.h"
#include "gui/calllog/nettimer.h"
#include "gui/calllog/timerlivepanel.h"
#include "gui/core/maincommands.h"
#include "gui/core/mainform.h"
#include "gui/editors/alarmform.h"
#include "gui/editors/loneuser.h"
#include "gui/editors/settingswindow.h"
#include "gui/editors/tooltipswitch.h"
#include "gui/editors/usersform.h"

#include <QAction>

namespace {

// The Internet Timer follows the engine's connect controls.
void ApplyControls(TimerLivePanel &live, const ConnectControls &c)
{
    if (!c.CommandsAvailable) {
        live.HideConnectControls();
        return;
    }
    live.SetConnectCaptions(c.ConnectCaption(), c.DisconnectCaption());
    live.SetConnectButtons(c.Online, c.ArrowVisible);
    live.SetArrowEnabled(c.ArrowEnabled);
}

} // namespace

void RegisterInternetTimer(TMainForm &window, ShowHelpFunction showHelp)
{
    window.RegisterTool(ToolKind::InternetTimer, [&window, showHelp](QWidget *parent) {
        const MainServices &s = window.Services();
        TimingEngine &engine = s.Engine;
        NetTimerContext context{.Work = s.Work, .Prompts = s.Prompts, .ShowHelp = showHelp};
        context.IsOnline = [&engine] { return engine.SessionActive(); };
        TfNetTimer *timer = CreateNetTimer(context, parent);

        QObject::connect(timer, &TfNetTimer::ConnectRequested, &engine, &TimingEngine::Connect);
        QObject::connect(timer, &TfNetTimer::DisconnectRequested, &engine,
                         &TimingEngine::Disconnect);
        TimerLivePanel &live = timer->Live();
        QObject::connect(timer, &TfNetTimer::DialUpArrowPressed, &window,
                         [&window, &live] { window.ShowDialUpMenu(live.DialUpArrow()); });
        QObject::connect(&engine, &TimingEngine::ControlsChanged, &live,
                         [&live](const ConnectControls &c) { ApplyControls(live, c); });
        QObject::connect(&engine, &TimingEngine::DisplayChanged, timer,
                         &TfNetTimer::RefreshLiveTexts);
        // The volume readouts follow the displayed provider each tick.
        auto data = std::make_shared<DataReadouts>(s.Work, engine);
        const auto showData = [&live, data] { live.ShowData(data->Texts()); };
        QObject::connect(&engine, &TimingEngine::DisplayChanged, &live, showData);
        QObject::connect(&engine, &TimingEngine::DialStatusCleared, &live,
                         &TimerLivePanel::ClearStatusList);
        QObject::connect(&engine, &TimingEngine::DialStatusAppended, &live,
                         &TimerLivePanel::AppendStatus);
        QObject::connect(&engine, &TimingEngine::DialStatusVisibleChanged, &live,
                         [&live](bool visible) {
                             if (visible)
                                 live.ShowStatusList();
                             else
                                 live.HideStatusList();
                         });
        QObject::connect(&engine, &TimingEngine::LogChanged, timer, &TfNetTimer::RefreshLogView);

        MainCommands &c = window.Commands();
        QObject::connect(c.ExportLog, &QAction::triggered, timer, &TfNetTimer::ExportLog);
        QObject::connect(c.PrintLog, &QAction::triggered, timer, &TfNetTimer::PrintLog);
        QObject::connect(c.DeleteAllLog, &QAction::triggered, timer, &TfNetTimer::DeleteAll);
        QObject::connect(c.DeleteLog, &QAction::triggered, timer, &TfNetTimer::DeleteSelected);
        QObject::connect(c.EditLogEntry, &QAction::triggered, timer, &TfNetTimer::EditEntry);
        QObject::connect(timer, &TfNetTimer::EditCommandsChanged, &window,
                         [&c](bool visible, bool enabled) {
                             for (QAction *a : {c.DeleteAllLog, c.DeleteLog, c.EditLogEntry}) {
                                 a->setVisible(visible);
                                 a->setEnabled(enabled);
                             }
                         });
        for (QAction *a : {c.DeleteAllLog, c.DeleteLog, c.EditLogEntry})
            a->setEnabled(false);

        ApplyControls(live, engine.Controls());
        timer->RefreshLiveTexts();
        showData();
        return timer;
    });
}

void RegisterSettingsWindow(TMainForm &window, ShowHelpFunction showHelp, ToolTipSwitch &toolTips)
{
    // Saved preferences: the hints follow ShowHint, the displays the formats.
    {
        const MainServices &s = window.Services();
        Workspace &work = s.Work;
        TimingEngine &engine = s.Engine;
        QObject::connect(&work, &Workspace::SettingsChanged, &engine, [&work, &engine, &toolTips] {
            toolTips.SetEnabled(work.Settings().ShowHint);
            engine.RefreshStatistics();
        });
    }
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
        m_notifier.Notify(title, message);
    };
    actions.Disconnect = [&engine] { engine.Disconnect(); };
    m_monitor = std::make_unique<AlarmMonitor>(s.Work.Alerts(), actions);
    m_host = std::make_unique<AlertWindowHost>(*m_monitor, &window);
    Workspace &work = s.Work;
    AlarmMonitor *monitor = m_monitor.get();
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
