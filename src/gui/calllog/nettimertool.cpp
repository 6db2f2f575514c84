/*
 * Registers the Internet Timer tool: the descriptor pairs a command builder, which makes the Timer
 * menu's actions, with a window factory, which builds the timer window and wires it to the timing
 * engine. CreateTimer expects the actions that AddTimerCommands filled in, and connects each one
 * to a window slot. Engine signals drive the live panel (connect controls, display texts, data
 * readouts, dial status), and log changes rebuild the view. The window's EditCommandsChanged
 * signal in turn sets the visibility and enablement of the three edit actions.
 */
#include "gui/calllog/nettimertool.h"

#include "base/core/workspace.h"
#include "base/timing/datareadouts.h"
#include "base/timing/timingengine.h"
#include "gui/calllog/nettimer.h"
#include "gui/calllog/timerlivepanel.h"
#include "gui/core/mainform.h"
#include "gui/core/toolcommands.h"
#include "gui/usage/usagetool.h"

#include <QAction>
#include <QCoreApplication>
#include <QMenu>

#include <memory>

namespace {

QString Tr(const char *text)
{
    return QCoreApplication::translate("InternetTimerTool", text);
}

// The Timer menu's commands.
struct TimerCommands
{
    QAction *ExportLog = nullptr;
    QAction *PrintLog = nullptr;
    QAction *DeleteAllLog = nullptr;
    QAction *DeleteLog = nullptr;
    QAction *EditLogEntry = nullptr;
};

// Builds five actions. The three edit actions start disabled, because no log row is selected yet.
void AddTimerCommands(ToolCommands &c, TimerCommands &t)
{
    t.ExportLog = c.Make(Tr("Export log to ..."), "ExportLog");
    t.PrintLog = c.Make(Tr("Print log"), "PrintLog");
    t.DeleteAllLog = c.Make(Tr("Delete all"), "DeleteAllLog");
    t.DeleteLog = c.Make(Tr("Delete"), "DeleteLog");
    t.EditLogEntry = c.Make(Tr("Edit entry"), "EditLogEntry");
    for (QAction *a : {t.DeleteAllLog, t.DeleteLog, t.EditLogEntry})
        a->setEnabled(false);
    QMenu *menu = c.AddMenu(Tr("&Timer"), "TimerMenu");
    menu->addActions({t.ExportLog, t.PrintLog});
    menu->addSeparator();
    menu->addActions({t.DeleteAllLog, t.DeleteLog, t.EditLogEntry});
    // The usage chart's own tool action, listed with the timer's too.
    if (QAction *usage = c.OpenAction(ToolKind::Usage)) {
        menu->addSeparator();
        menu->addAction(usage);
    }
}

// The Internet Timer follows the engine's connect controls.
void ApplyControls(TimerLivePanel &live, const ConnectControls &c)
{
    // Without connect commands the controls are only hidden; their captions and button states keep
    // their last values.
    if (!c.CommandsAvailable) {
        live.HideConnectControls();
        return;
    }
    live.SetConnectCaptions(c.ConnectCaption(), c.DisconnectCaption());
    live.SetConnectButtons(c.Online, c.ArrowVisible);
    live.SetArrowEnabled(c.ArrowEnabled);
}

TfNetTimer *CreateTimer(TMainForm &window, const TimerCommands &c, QWidget *parent)
{
    const MainServices &s = window.Services();
    TimingEngine &engine = s.Engine;
    // The lambdas below keep references to window and engine, so both have to outlive the timer
    // window. The printer, export, preview and PDF functions stay empty, so the window uses its
    // defaults.
    NetTimerContext context{.Work = s.Work, .Prompts = s.Prompts};
    context.ShowHelp = [&window](const QString &topic) { window.ShowHelpTopic(topic); };
    // The window rebuilds provider and user totals from the log only while this returns false,
    // that is, while no session is active.
    context.IsOnline = [&engine] { return engine.SessionActive(); };
    TfNetTimer *timer = CreateNetTimer(context, parent);

    QObject::connect(timer, &TfNetTimer::ConnectRequested, &engine, &TimingEngine::Connect);
    QObject::connect(timer, &TfNetTimer::DisconnectRequested, &engine, &TimingEngine::Disconnect);
    TimerLivePanel &live = timer->Live();
    // Using window as the context object ends this connection when the main window is destroyed;
    // live is captured by reference.
    QObject::connect(timer, &TfNetTimer::DialUpArrowPressed, &window,
                     [&window, &live] { window.ShowDialUpMenu(live.DialUpArrow()); });
    QObject::connect(&engine, &TimingEngine::ControlsChanged, &live,
                     [&live](const ConnectControls &c) { ApplyControls(live, c); });
    QObject::connect(&engine, &TimingEngine::DisplayChanged, timer, &TfNetTimer::RefreshLiveTexts);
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

    QObject::connect(c.ExportLog, &QAction::triggered, timer, &TfNetTimer::ExportLog);
    QObject::connect(c.PrintLog, &QAction::triggered, timer, &TfNetTimer::PrintLog);
    QObject::connect(c.DeleteAllLog, &QAction::triggered, timer, &TfNetTimer::DeleteAll);
    QObject::connect(c.DeleteLog, &QAction::triggered, timer, &TfNetTimer::DeleteSelected);
    QObject::connect(c.EditLogEntry, &QAction::triggered, timer, &TfNetTimer::EditEntry);
    const QList<QAction *> edits{c.DeleteAllLog, c.DeleteLog, c.EditLogEntry};
    // The edits list is copied into the lambda, so the lambda does not depend on this function's
    // locals after it returns.
    QObject::connect(timer, &TfNetTimer::EditCommandsChanged, &window,
                     [edits](bool visible, bool enabled) {
                         for (QAction *a : edits) {
                             a->setVisible(visible);
                             a->setEnabled(enabled);
                         }
                     });
    // The actions stay disabled until the window sends its first EditCommandsChanged.
    for (QAction *a : edits)
        a->setEnabled(false);

    // The engine's signals report only changes, so the panel is filled once here from the current
    // controls, display texts and readouts.
    ApplyControls(live, engine.Controls());
    timer->RefreshLiveTexts();
    showData();
    return timer;
}

} // namespace

ToolDescriptor InternetTimerTool()
{
    // The toolbar caption is marked with QT_TRANSLATE_NOOP in the LeftToolBar context, so it is
    // translated where it is shown; F5 opens the tool.
    ToolDescriptor tool(ToolKind::InternetTimer, QT_TRANSLATE_NOOP("LeftToolBar", "NetTimer"),
                        Tr("Internet Timer"), Tr("Internet Timer"), QStringLiteral("nettimer"),
                        Qt::Key_F5);
    tool.ConnectionToolbar = true;
    tool.SetCommandsAndWindow<TimerCommands>(AddTimerCommands, CreateTimer);
    return tool;
}
