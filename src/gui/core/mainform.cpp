/*
 * Assembles the main window and ties it to the services it is given: the workspace of settings and
 * data files, the timing engine, the tool host and the platform helpers. The constructor builds
 * the commands, then the panels, then the tool host, and wires the actions. It then starts the
 * workspace and tools, applies the stored view and placement, and sets the engine ticking and
 * polling. After that, the engine drives the window through its signals for controls, cursor,
 * animation, title and display lines. Tool requests from the left bar and the Utilities menu go
 * through OpenTool to the tool host and come back through RefreshToolButtons. Closing goes through
 * closeEvent, which asks, ends the session, stores the placement and saves once.
 */
#include "gui/core/mainform.h"
#include "gui/core/toolstores.h"

#include "base/core/desktophelpers.h"
#include "base/core/prompter.h"
#include "base/core/workspace.h"
#include "base/dialup/dialupservice.h"
#include "base/platform/clock.h"
#include "base/platform/helpviewer.h"
#include "base/platform/systemtray.h"
#include "base/timing/sessionjournal.h"
#include "base/timing/timingengine.h"
#include "gui/core/aboutbox.h"
#include "gui/core/busyanimation.h"
#include "gui/core/lefttoolbar.h"
#include "gui/core/maincommands.h"
#include "gui/core/toolbarfit.h"
#include "gui/widgets/chargeindicator.h"
#include "gui/widgets/icons.h"

#include <QAction>
#include <QApplication>
#include <QCloseEvent>
#include <QCursor>
#include <QHBoxLayout>
#include <QLabel>
#include <QMenu>
#include <QMenuBar>
#include <QScreen>
#include <QScrollArea>
#include <QStatusBar>
#include <QStatusTipEvent>
#include <QSystemTrayIcon>
#include <QTimer>
#include <QToolBar>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// The help topic offered with the exit confirmation.
const QString ExitTopic = QStringLiteral("Application Dialog Messages/Exit TBM.htm");

// Makes a centred, sunken, fixed-width label, used for the status bar's tariff, duration and cost
// panels.
QLabel *StatusPanel(QWidget *parent, const char *name, int width)
{
    auto *label = new QLabel(parent);
    label->setObjectName(QLatin1String(name));
    label->setAlignment(Qt::AlignCenter);
    label->setFixedWidth(width);
    label->setFrameShape(QFrame::StyledPanel);
    label->setFrameShadow(QFrame::Sunken);
    return label;
}
} // namespace

TMainForm::TMainForm(MainServices services, const std::vector<ToolMaker> &tools, QWidget *parent)
    : QMainWindow(parent), m_services(services), m_registry(tools)
{
    setObjectName(QStringLiteral("TMainForm"));
    setWindowTitle(tr("Velmora Tollbeam"));
    setWindowIcon(TollbeamIcon(QStringLiteral("tollbeam")));
    setMinimumSize(640, 186);

    Workspace &work = m_services.Work;
    connect(&work, &Workspace::SaveFailed, this, [this](const QString &message) {
        m_services.Prompts.ShowNotice(Prompter::Warning, message);
    });

    // MainCommands must exist before BuildWindow takes its menus and bars. BuildWindow in turn
    // creates m_toolArea for ToolHost and the panels that ConnectCommands toggles.
    m_commands = new MainCommands(m_registry, this);
    BuildWindow();
    m_tools = new ToolHost(m_registry, m_toolArea, this);
    // A tool that is about to open switches the toolbar row to its bars; any change in the set of
    // tools refreshes the buttons and menus.
    connect(m_tools, &ToolHost::ToolOpening, m_commands, &MainCommands::ShowToolbarsOf);
    connect(m_tools, &ToolHost::ToolsChanged, this, &TMainForm::RefreshToolButtons);
    ConnectCommands();

    // Bring the tables, the settings and the signed-in user's rights up, then
    // the providers of the phone book and the display.
    const auto started = work.Start();
    m_services.Tools.Start();
    // Files that could not be read or were damaged are told of once, together,
    // when the window is up. The users file was dealt with by the log-in step.
    for (const StartupFile &f : started) {
        if (f.Id == DataFileId::Users)
            continue;
        // Files whose description comes back empty are not reported.
        if (const QString text = DescribeStartupFile(work.Files(), f); !text.isEmpty())
            m_startupProblems.append(text);
    }
    // A session that a killed run left in the journal is logged before any
    // other starts, and told of with the rest.
    if (const JournalRecovery left = RecoverLeftSession(work); !left.Message.isEmpty())
        m_startupProblems.append(left.Message);
    ApplyViewSettings();
    ApplyPlacement();
    TimingEngine &engine = m_services.Engine;
    // The engine's signals are connected before it enumerates entries and updates the display, so
    // the first controls and display lines reach the window.
    FollowEngine();
    engine.EnumerateDialUpEntries();
    // Statistics are only updated when the workspace has at least one provider.
    if (work.Providers().Count > 0)
        engine.UpdateStatistics();
    engine.UpdateDisplay();

    m_animationTimer = new QTimer(this);
    m_animationTimer->setObjectName(QStringLiteral("AnimationTimer"));
    m_animationTimer->setInterval(100);
    connect(m_animationTimer, &QTimer::timeout, m_leftBar->Animation(), &BusyAnimation::Step);
    // The animation starts stopped; the engine switches it through BusyAnimationChanged, and while
    // it runs the timer steps it every 100 ms.
    StopBusyAnimation();
    engine.StartTicking();

    RefreshToolButtons();
    engine.PollConnection();
    // FirstStart runs from the event loop after construction, so the gathered warnings appear once
    // the window can be shown.
    QTimer::singleShot(0, this, &TMainForm::FirstStart);
}

TMainForm::~TMainForm()
{
    // Tool windows die with the window's children; by then the buttons they
    // would refresh are gone.
    disconnect(m_tools, nullptr, this, nullptr);
    disconnect(&m_services.Engine, nullptr, this, nullptr);
}

void TMainForm::BuildWindow()
{
    // The menu bar comes first: ToolToolbars below has entries only once BuildMenuBar has made
    // each tool's commands.
    m_commands->BuildMenuBar(menuBar());

    auto *central = new QWidget(this);
    auto *layout = new QVBoxLayout(central);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(0);

    m_toolbarPanel = new QWidget(central);
    m_toolbarPanel->setObjectName(QStringLiteral("PanelMainToolbar"));
    auto *rows = new QVBoxLayout(m_toolbarPanel);
    rows->setContentsMargins(0, 0, 0, 0);
    rows->setSpacing(0);
    auto *bars = new QHBoxLayout;
    bars->setContentsMargins(0, 0, 0, 0);
    bars->setSpacing(0);
    // The connection or provider bar, then the open tool's own.
    const QList<QToolBar *> toolBars = m_commands->ToolToolbars();
    const QList<QToolBar *> leftBars =
        QList<QToolBar *>{m_commands->ToolbarMain(), m_commands->ToolbarSup()} + toolBars;
    for (QToolBar *bar : leftBars)
        bars->addWidget(bar);
    bars->addStretch(1);
    bars->addWidget(m_commands->ToolbarRight());
    // The second row holds only a stretch at first; ToolbarFit moves a tool bar into it when
    // needed.
    auto *second = new QHBoxLayout;
    second->setContentsMargins(0, 0, 0, 0);
    second->setSpacing(0);
    second->addStretch(1);
    rows->addLayout(bars);
    rows->addLayout(second);
    layout->addWidget(m_toolbarPanel);
    // At least the 28 pixels of the design, and as high as the bars need
    // with the desktop's font and style.
    int barHeight = 28;
    for (QToolBar *bar : leftBars + QList<QToolBar *>{m_commands->ToolbarRight()})
        barHeight = qMax(barHeight, bar->sizeHint().height());
    // The open tool's own bar takes a second row when the window is too
    // narrow for it even with icons alone.
    new ToolbarFit({m_toolbarPanel, bars, second, barHeight}, leftBars,
                   {m_commands->ToolbarRight()}, toolBars);
    // Looked up by the object name MainCommands gives the provider label. If the label is not
    // found this stays null, which ShowDisplay allows for.
    m_providerName =
        m_commands->ProviderPanel()->findChild<QLabel *>(QStringLiteral("PanelProviderName"));

    m_titlePanel = new QWidget(central);
    m_titlePanel->setObjectName(QStringLiteral("PanelTitleBar"));
    m_titlePanel->setFixedHeight(27);
    m_titlePanel->setAutoFillBackground(true);
    QPalette black = m_titlePanel->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, QColor(0xD0, 0xD0, 0xD0));
    m_titlePanel->setPalette(black);
    auto *title = new QHBoxLayout(m_titlePanel);
    title->setContentsMargins(4, 0, 4, 0);
    m_captionBar = new QLabel(m_titlePanel);
    m_captionBar->setObjectName(QStringLiteral("MainCaptionBar"));
    QFont bold = m_captionBar->font();
    bold.setBold(true);
    m_captionBar->setFont(bold);
    title->addWidget(m_captionBar, 1);
    m_chargeIndicator = new ChargeIndicator(m_titlePanel);
    m_chargeIndicator->setFixedSize(244, 14);
    title->addWidget(m_chargeIndicator);
    layout->addWidget(m_titlePanel);

    auto *body = new QHBoxLayout;
    body->setContentsMargins(0, 0, 0, 0);
    body->setSpacing(0);
    m_leftBar = new LeftToolBar(m_registry, central);
    // Clicks on the left bar go straight to OpenTool.
    connect(m_leftBar, &LeftToolBar::ToolRequested, this, &TMainForm::OpenTool);
    body->addWidget(m_leftBar);

    m_winHolder = new QWidget(central);
    m_winHolder->setObjectName(QStringLiteral("PanelWinHolder"));
    auto *holder = new QVBoxLayout(m_winHolder);
    holder->setContentsMargins(0, 0, 0, 0);
    holder->setSpacing(0);
    // A tool shows whole: below its smallest size the area scrolls.
    auto *toolScroll = new QScrollArea(m_winHolder);
    toolScroll->setObjectName(QStringLiteral("ToolScroll"));
    toolScroll->setFrameShape(QFrame::NoFrame);
    // With a resizable widget, the tool area fills the view whenever the view is larger than the
    // area's minimum size.
    toolScroll->setWidgetResizable(true);
    m_toolArea = new QWidget;
    m_toolArea->setObjectName(QStringLiteral("ToolArea"));
    toolScroll->setWidget(m_toolArea);
    holder->addWidget(toolScroll, 1);
    auto *strip = new QWidget(m_winHolder);
    strip->setObjectName(QStringLiteral("HintStrip"));
    auto *stripLayout = new QHBoxLayout(strip);
    stripLayout->setContentsMargins(0, 0, 0, 0);
    stripLayout->setSpacing(0);
    m_hintPanel = new QLabel(strip);
    m_hintPanel->setObjectName(QStringLiteral("HintPanel"));
    m_hintPanel->setFixedWidth(350);
    m_hintPanel->setFrameShape(QFrame::StyledPanel);
    m_hintPanel->setFrameShadow(QFrame::Sunken);
    m_clockPanel = new QLabel(strip);
    m_clockPanel->setObjectName(QStringLiteral("ClockPanel"));
    m_clockPanel->setAlignment(Qt::AlignCenter);
    m_clockPanel->setMinimumWidth(140);
    m_clockPanel->setFrameShape(QFrame::StyledPanel);
    m_clockPanel->setFrameShadow(QFrame::Sunken);
    stripLayout->addWidget(m_hintPanel);
    // The clock panel takes all the width left beside the 350 px hint panel.
    stripLayout->addWidget(m_clockPanel, 1);
    holder->addWidget(strip);
    body->addWidget(m_winHolder, 1);
    layout->addLayout(body, 1);
    setCentralWidget(central);

    QStatusBar *bar = statusBar();
    bar->setObjectName(QStringLiteral("StatusBar"));
    bar->setSizeGripEnabled(true);
    m_statusTariff = StatusPanel(bar, "StatusTariff", 190);
    m_statusDuration = StatusPanel(bar, "StatusDuration", 190);
    m_statusCost = StatusPanel(bar, "StatusCost", 150);
    bar->addWidget(m_statusTariff);
    bar->addWidget(m_statusDuration);
    bar->addWidget(m_statusCost);

    m_tray = new QSystemTrayIcon(TollbeamIcon(QStringLiteral("tray-offline")), this);
    m_tray->setObjectName(QStringLiteral("TrayIcon"));
    connect(m_tray, &QSystemTrayIcon::activated, this,
            [this](QSystemTrayIcon::ActivationReason reason) {
                // Only a plain Trigger activation restores the window; other activation reasons
                // are ignored.
                if (reason == QSystemTrayIcon::Trigger)
                    RestoreFromTray();
            });
    // The icon shows only where the platform has a tray.
    ShowTrayIcon();

    // The starting hint comes from the workspace's display texts and gets the same leading space
    // that event gives later hints.
    m_hintPanel->setText(u' ' + m_services.Work.Display().HintText);
}

void TMainForm::ConnectCommands()
{
    MainCommands &c = *m_commands;
    for (const ToolDescriptor &tool : m_registry) {
        const ToolId id = tool.Id;
        // Each Utilities entry opens its own tool; the lambda holds a copy of the id.
        connect(c.OpenAction(id), &QAction::triggered, this, [this, id] { OpenTool(id); });
    }
    // Exit goes through close, so closeEvent's confirmation and saving apply to it.
    connect(c.Exit, &QAction::triggered, this, &QWidget::close);
    connect(c.ViewTitleBar, &QAction::triggered, this,
            [this] { ToggleView(m_commands->ViewTitleBar, m_titlePanel); });
    connect(c.ViewMainToolbar, &QAction::triggered, this,
            [this] { ToggleView(m_commands->ViewMainToolbar, m_toolbarPanel); });
    connect(c.ViewStatusBar, &QAction::triggered, this,
            [this] { ToggleView(m_commands->ViewStatusBar, statusBar()); });
    connect(c.ViewQuickBar, &QAction::triggered, this,
            [this] { ToggleView(m_commands->ViewQuickBar, m_leftBar); });

    auto openAt = [this](SettingsSection section) {
        // openAt returns a separate handler per section, each passing its own section to
        // OpenSettingsAt.
        return [this, section] { OpenSettingsAt(section); };
    };
    connect(c.EditProvider, &QAction::triggered, this, openAt(SettingsSection::Providers));
    connect(c.EditUsers, &QAction::triggered, this, openAt(SettingsSection::Users));
    connect(c.EditTariffs, &QAction::triggered, this, openAt(SettingsSection::Tariffs));
    connect(c.EditAlarms, &QAction::triggered, this, openAt(SettingsSection::Alarms));
    connect(c.Settings, &QAction::triggered, this, openAt(SettingsSection::General));
    connect(c.SupSettings, &QAction::triggered, this, openAt(SettingsSection::General));

    connect(c.HowToUse, &QAction::triggered, this, [this] { ShowHelpTopic(HowToUseTopic()); });
    connect(c.CustomerSupport, &QAction::triggered, this,
            [this] { ShowHelpTopic(QStringLiteral("Support/Support.htm")); });
    connect(c.OtherApplications, &QAction::triggered, this,
            [this] { ShowHelpTopic(QStringLiteral("Other Velmora Applications\\Tollbeam.htm")); });
    connect(c.About, &QAction::triggered, this, &TMainForm::ShowAbout);
    connect(c.WebSite, &QAction::triggered, this, [this] { m_services.Desktop.OpenWebSite(); });
    connect(c.Mail, &QAction::triggered, this, [this] { m_services.Desktop.OpenSupportMail(); });

    TimingEngine &engine = m_services.Engine;
    // Both Connect actions go to the same engine slot, and so do both Disconnect actions.
    for (QAction *a : {c.Connect, c.SupConnect})
        connect(a, &QAction::triggered, &engine, &TimingEngine::Connect);
    for (QAction *a : {c.Disconnect, c.SupDisconnect})
        connect(a, &QAction::triggered, &engine, &TimingEngine::Disconnect);
    connect(c.DialUpList, &QAction::triggered, this, [this] {
        // The arrow button is found by the object name MainCommands gave it, so the menu can be
        // placed against it.
        QWidget *arrow = m_commands->ProviderPanel()->findChild<QWidget *>(
            QStringLiteral("MMGradButton1Button"));
        ShowDialUpMenu(arrow);
    });
    connect(c.NewDialup, &QAction::triggered, this, &TMainForm::CreateNewDialup);
    // New dialup is enabled only when the dial-up service has an entry editor.
    c.NewDialup->setEnabled(m_services.DialUp.HasEntryEditor());

    // Commands whose windows and engines arrive later stay off until a
    // feature registers them.
    for (QAction *a : {c.EditProvider, c.EditUsers, c.EditTariffs, c.EditAlarms, c.Settings,
                       c.SupSettings, c.SmallMode})
        a->setEnabled(false);
}

void TMainForm::InstallTool(ToolId id)
{
    const ToolDescriptor *tool = m_registry.Find(id);
    // A descriptor without Install leaves its tool unregistered.
    if (tool && tool->Install)
        RegisterTool(id, tool->Install(*this));
}

void TMainForm::InstallTools()
{
    for (const ToolDescriptor &tool : m_registry)
        InstallTool(tool.Id);
}

void TMainForm::RegisterTool(ToolId id, ToolHost::Factory factory)
{
    m_tools->RegisterTool(id, std::move(factory));
    // The refresh lets the buttons and menu entries show the new registration at once.
    RefreshToolButtons();
}

void TMainForm::RegisterSettingsWindow(std::function<void(SettingsSection)> open)
{
    m_openSettings = std::move(open);
    // Passing an empty function disables the settings commands again. SmallMode is not among these
    // and stays disabled either way.
    const bool on = bool(m_openSettings);
    for (QAction *a : {m_commands->EditProvider, m_commands->EditUsers, m_commands->EditTariffs,
                       m_commands->EditAlarms, m_commands->Settings, m_commands->SupSettings})
        a->setEnabled(on);
}

void TMainForm::OpenTool(ToolId id)
{
    const ToolDescriptor *tool = m_registry.Find(id);
    // For an unknown id, or a tool whose window already exists, only the buttons and menu states
    // are put back in step.
    if (!tool || m_tools->Exists(id)) {
        RefreshToolButtons();
        return;
    }
    // The first tool is the window's own: its caption stands while it is
    // asked for.
    if (m_registry.IndexOf(id) == 0)
        SetCaption(tool->Label);
    // If opening fails, the buttons are refreshed and the caption stays as it was, except for the
    // first tool, whose caption was set just before.
    if (!m_tools->OpenTool(id)) {
        RefreshToolButtons();
        return;
    }
    RefreshToolButtons();
    SetCaption(tool->Label);
}

bool TMainForm::CloseAllTools()
{
    return m_tools->CloseAllTools();
}

void TMainForm::RefreshToolButtons()
{
    for (const ToolDescriptor &tool : m_registry) {
        // Both are used without a null check. They are made from the same registry, so every
        // registry tool has a button and an Utilities action.
        QToolButton *button = m_leftBar->ToolButton(tool.Id);
        const bool available = m_tools->IsAvailable(tool.Id);
        // A button is checked while its tool's window exists and enabled while the tool is
        // available.
        button->setChecked(m_tools->Exists(tool.Id));
        button->setEnabled(available);
        // A tool this build does not have yet says so where it is offered.
        const QString tip =
            available ? tool.Label
                      : tr("%1 is not available yet in this version of Tollbeam.").arg(tool.Label);
        button->setToolTip(tip);
        QAction *open = m_commands->OpenAction(tool.Id);
        open->setEnabled(available);
        open->setToolTip(tip);
        open->setStatusTip(tip);
    }
    // Then only the open tool's menus and File items are shown.
    m_commands->ShowToolItems(m_tools->OpenKind());
}

void TMainForm::OpenSettingsAt(SettingsSection section)
{
    // With no settings window registered, the request does nothing.
    if (m_openSettings)
        m_openSettings(section);
}

void TMainForm::ShowHelpTopic(const QString &topic)
{
    m_services.Help.ShowHelpTopic(topic);
}

void TMainForm::StartBusyAnimation()
{
    m_leftBar->Animation()->Start();
    m_animationTimer->start();
}

void TMainForm::StopBusyAnimation()
{
    m_animationTimer->stop();
    m_leftBar->Animation()->Stop();
}

void TMainForm::SetBusyAnimation(bool running)
{
    if (running)
        StartBusyAnimation();
    else
        StopBusyAnimation();
}

void TMainForm::ShowDialUpMenu(QWidget *arrow)
{
    TimingEngine &engine = m_services.Engine;
    // No menu is shown while a session is being timed, or without the arrow to place it by.
    if (engine.SessionActive() || !arrow)
        return;
    // When the engine asks for a fresh menu, the menu is created once and then refilled. Otherwise
    // the last menu built, if any, is shown again unchanged.
    if (engine.ShowDialUpMenu()) {
        if (!m_dialUpMenu) {
            m_dialUpMenu = new QMenu(this);
            m_dialUpMenu->setObjectName(QStringLiteral("PopupMenu_DialUps"));
            m_dialUpMenu->setMinimumWidth(200);
        }
        m_dialUpMenu->clear();
        int tag = 0;
        for (const QString &entry : engine.DialUpMenuItems()) {
            QAction *item = m_dialUpMenu->addAction(entry);
            // Items are tagged 1, 2, 3 and so on in list order. Each one selects its own entry
            // text, which the lambda holds a copy of.
            item->setData(++tag);
            connect(item, &QAction::triggered, &engine,
                    [&engine, entry] { engine.SelectDialUpEntry(entry); });
        }
    }
    if (!m_dialUpMenu || m_dialUpMenu->isEmpty())
        return;
    // Closing first lets a menu that is already open pop up again at the new position.
    m_dialUpMenu->close();
    // Left edge 118 px left of the arrow, top 19 px below the arrow's top;
    // the menu keeps itself on the screen.
    m_dialUpMenu->popup(arrow->mapToGlobal(QPoint(-118, 19)));
}

void TMainForm::CreateNewDialup()
{
    // Any nonzero result from CreateEntry is reported as a failure.
    if (m_services.DialUp.CreateEntry() != 0) {
        m_services.Prompts.ShowNotice(Prompter::Error,
                                      tr("Tollbeam couldn''t create a new dial up connection. Make "
                                         "sure you have NetworkManager fully installed and "
                                         "configured properly."));
    }
}

void TMainForm::FollowEngine()
{
    TimingEngine &engine = m_services.Engine;
    connect(&engine, &TimingEngine::ControlsChanged, this, &TMainForm::ShowControls);
    connect(&engine, &TimingEngine::BusyCursorChanged, this, &TMainForm::SetBusyCursor);
    connect(&engine, &TimingEngine::BusyAnimationChanged, this, &TMainForm::SetBusyAnimation);
    // The engine can ask for the window to be minimised, for example so that the minimise-to-tray
    // handling in changeEvent runs.
    connect(&engine, &TimingEngine::MinimiseRequested, this, &QWidget::showMinimized);
    connect(&engine, &TimingEngine::SettingsRequested, this, &TMainForm::OpenSettingsAt);
    connect(&engine, &TimingEngine::TitleChanged, this, &TMainForm::ShowTitle);
    connect(&engine, &TimingEngine::DisplayChanged, this, &TMainForm::ShowDisplay);
}

void TMainForm::ShowControls(const ConnectControls &controls)
{
    MainCommands &c = *m_commands;
    for (QAction *a : {c.Connect, c.SupConnect})
        a->setEnabled(controls.ConnectEnabled());
    for (QAction *a : {c.Disconnect, c.SupDisconnect})
        a->setEnabled(controls.DisconnectEnabled());
    c.DialUpList->setEnabled(controls.ArrowEnabled);
    if (QWidget *arrow =
            c.ProviderPanel()->findChild<QWidget *>(QStringLiteral("MMGradButton1Button")))
        arrow->setVisible(controls.ArrowVisible);
    // The tray icon follows the online state on every control update.
    m_tray->setIcon(TollbeamIcon(controls.Online ? QStringLiteral("tray-online")
                                                 : QStringLiteral("tray-offline")));
}

void TMainForm::SetBusyCursor(bool on)
{
    // This guard keeps the override-cursor stack balanced: each set is matched by exactly one
    // restore, however often the engine repeats a state.
    if (on == m_busyCursor)
        return;
    m_busyCursor = on;
    if (on)
        QApplication::setOverrideCursor(Qt::WaitCursor);
    else
        QApplication::restoreOverrideCursor();
}

void TMainForm::ShowTitle(const QString &title)
{
    // The main window's own title is what the task bar shows for the
    // program; dialogs keep their own plain titles.
    setWindowTitle(title);
}

void TMainForm::ShowDisplay(const MainDisplayLines &lines)
{
    m_statusTariff->setText(lines.StatusTariff);
    m_statusDuration->setText(lines.StatusDuration);
    m_statusCost->setText(lines.StatusCost);
    m_clockPanel->setText(lines.ClockPanel);
    if (m_providerName)
        m_providerName->setText(lines.ProviderPanel);
    const ChargeMeter &meter = m_services.Engine.Meter();
    // The charge indicator takes its maximum and value from the engine's meter on every display
    // update.
    m_chargeIndicator->SetMaximum(meter.Maximum);
    m_chargeIndicator->SetValue(meter.Value);
}

void TMainForm::UpdateDisplay()
{
    m_services.Engine.UpdateDisplay();
}

void TMainForm::SetCaption(const QString &label)
{
    // The caption is 14 spaces, then the translated prefix, then the label.
    m_captionBar->setText(QString(14, u' ') + tr("Tollbeam - ") + label);
}

QString TMainForm::Caption() const
{
    // The text returned includes the padding and the prefix.
    return m_captionBar->text();
}

QString TMainForm::HowToUseTopic() const
{
    // Falls back to Welcome.htm when no tool is open, when the open id is unknown or when its
    // topic is empty.
    const ToolDescriptor *open = m_registry.Find(m_tools->OpenKind());
    if (open && !open->HelpTopic.isEmpty())
        return open->HelpTopic;
    return QStringLiteral("Welcome.htm");
}

void TMainForm::ApplyViewSettings()
{
    const MainSettings &s = m_services.Work.Settings();
    // setChecked does not emit triggered, so ToggleView does not run here. The panels' visibility
    // is therefore set directly below to match.
    m_commands->ViewQuickBar->setChecked(s.PanelLeftToolBar);
    m_commands->ViewTitleBar->setChecked(s.PanelTitleBar);
    m_commands->ViewStatusBar->setChecked(s.StatusBar);
    m_commands->ViewMainToolbar->setChecked(s.PanelMainToolbar);
    m_leftBar->setVisible(s.PanelLeftToolBar);
    m_titlePanel->setVisible(s.PanelTitleBar);
    statusBar()->setVisible(s.StatusBar);
    m_toolbarPanel->setVisible(s.PanelMainToolbar);
    m_tray->setIcon(TollbeamIcon(QStringLiteral("tray-offline")));
}

void TMainForm::ApplyPlacement()
{
    const MainSettings &s = m_services.Work.Settings();
    // Values edited by hand can be anything: hold them to what a screen can
    // mean before any arithmetic on them.
    constexpr int Far = 1 << 20;
    // Far is 1,048,576, so a stored Left of 5,000,000 becomes 1,048,576. A stored Width of 0 is
    // raised to the 640 px minimum width.
    QRect placed(qBound(-Far, s.Left, Far), qBound(-Far, s.Top, Far),
                 qBound(minimumWidth(), s.Width, Far), qBound(minimumHeight(), s.Height, Far));
    if (const QScreen *primary = QGuiApplication::primaryScreen()) {
        // The size is capped to the primary screen's available area but never below the minimum.
        // For example, a stored 2000×1000 on a 1366×728 area becomes 1366×728.
        const QSize room = primary->availableGeometry().size().expandedTo(minimumSize());
        placed.setSize(placed.size().boundedTo(room));
    }
    // Keep the window reachable when the stored place is off every screen.
    bool visible = false;
    for (QScreen *screen : QGuiApplication::screens())
        visible = visible || screen->availableGeometry().intersects(placed);
    if (!visible && QGuiApplication::primaryScreen())
        placed.moveCenter(QGuiApplication::primaryScreen()->availableGeometry().center());
    setGeometry(placed);
    if (s.Maximized)
        setWindowState(windowState() | Qt::WindowMaximized);
}

void TMainForm::StorePlacement()
{
    MainSettings &s = m_services.Work.Settings();
    s.Maximized = isMaximized();
    // While maximised, only the flag is written, and the rectangle stored earlier is kept.
    if (!s.Maximized) {
        const QRect g = normalGeometry().isValid() ? normalGeometry() : geometry();
        s.Top = g.top();
        s.Left = g.left();
        s.Width = g.width();
        s.Height = g.height();
    }
}

void TMainForm::ToggleView(QAction *action, QWidget *panel)
{
    panel->setVisible(action->isChecked());
    // All four flags are rewritten from the actions, whichever one changed.
    MainSettings &s = m_services.Work.Settings();
    s.PanelLeftToolBar = m_commands->ViewQuickBar->isChecked();
    s.PanelTitleBar = m_commands->ViewTitleBar->isChecked();
    s.StatusBar = m_commands->ViewStatusBar->isChecked();
    s.PanelMainToolbar = m_commands->ViewMainToolbar->isChecked();
}

void TMainForm::ShowAbout()
{
    // Help topics asked for from the box go through the window's help viewer.
    TfAbout about(
        m_services.Desktop, [this](const QString &topic) { ShowHelpTopic(topic); }, this);
    about.setWindowModality(Qt::WindowModal);
    // exec blocks until the box closes; the box is a local object and ends on return.
    about.exec();
}

void TMainForm::FirstStart()
{
    if (!m_startupProblems.isEmpty()) {
        // The warnings are joined with blank lines between them, then cleared so they are shown
        // only once.
        m_services.Prompts.ShowNotice(Prompter::Warning, m_startupProblems.join(u"\n\n"));
        m_startupProblems.clear();
    }
    m_services.Engine.NoticeMissingAccounts();
}

void TMainForm::showEvent(QShowEvent *event)
{
    QMainWindow::showEvent(event);
    // Only the first show plays the welcome sound and opens the first tool.
    if (m_firstShowDone)
        return;
    m_firstShowDone = true;
    m_services.Desktop.PlayEventSound(SoundWelcome);
    // The first tool opens with the window.
    if (m_registry.Count() > 0) {
        const ToolDescriptor &first = m_registry.At(0);
        // The caption is set even when the first tool is not available and so does not open.
        SetCaption(first.Label);
        if (m_tools->IsAvailable(first.Id))
            m_tools->OpenTool(first.Id);
    }
    RefreshToolButtons();
}

bool TMainForm::ConfirmClose()
{
    MainSettings &s = m_services.Work.Settings();
    if (s.ConfirmExit) {
        const int result = m_services.Prompts.AskYesNoOptOut(
            false, Prompter::Confirmation, tr("Are you sure you want to exit Tollbeam?"),
            ExitTopic);
        // The opt-out tick is kept whatever the answer, so someone who ticks it and says No is not
        // asked next time.
        if (Prompter::OptOutTicked(result))
            s.ConfirmExit = false;
        if (Prompter::OptOutAnswer(result) != Prompter::Yes)
            return false;
    }
    // Even after the question, any tool can still stop the exit by refusing to close.
    return CloseAllTools();
}

void TMainForm::closeEvent(QCloseEvent *event)
{
    // Once closing has begun, any later close event is accepted at once, so the steps below run a
    // single time.
    if (m_closing) {
        event->accept();
        return;
    }
    // With m_askNothing set, neither the question nor the tools' close is run.
    if (!m_askNothing && !ConfirmClose()) {
        event->ignore();
        return;
    }
    // This is set before the saves, so a close event that arrives during them just passes.
    m_closing = true;
    // A session still being timed is logged now rather than lost; the
    // connection itself stays up.
    if (m_services.Engine.SessionActive())
        m_services.Engine.EndSession();
    m_services.Engine.StopTicking();
    m_animationTimer->stop();
    // The placement has to go into the settings before SaveSettings writes them.
    StorePlacement();
    Workspace &work = m_services.Work;
    work.SaveSettings();
    work.SaveAllDataFiles();
    // Nobody was asked about unsaved bookmarks: they are kept aside.
    if (m_askNothing) {
        // A failure to keep the unsaved work aside is only logged; the close goes on.
        if (const SaveResult kept = m_services.Tools.KeepUnsavedWork(); !kept)
            qWarning("%s", qPrintable(kept.Error));
    }
    m_tray->hide();
    // An open help window would keep the program running.
    m_services.Help.CloseHelp();
    event->accept();
    // Closed is emitted only after every save step above has run.
    Q_EMIT Closed();
}

bool TMainForm::ShowTrayIcon()
{
    // Returns whether the tray is available and shows the icon when it is. Callers use the result
    // to decide whether the window may live in the tray.
    if (!m_services.Tray.Available())
        return false;
    m_tray->show();
    return true;
}

void TMainForm::RestoreFromTray()
{
    // showNormal undoes minimising; show, raise and activateWindow then bring a hidden window to
    // the front.
    if (isMinimized())
        showNormal();
    show();
    raise();
    activateWindow();
}

void TMainForm::ShowAtStart()
{
    const MainSettings &s = m_services.Work.Settings();
    // StartingWindow chooses from the two settings and tray availability. Calling ShowTrayIcon
    // here also shows the icon.
    switch (StartingWindow(s.LoadMinimised, s.MinimiseToTray, ShowTrayIcon())) {
    case StartWindow::Shown:
        show();
        break;
    case StartWindow::Minimised:
        showMinimized();
        break;
    case StartWindow::InTray:
        // The tool area fills when the window is first shown from the tray.
        break;
    }
}

void TMainForm::changeEvent(QEvent *event)
{
    QMainWindow::changeEvent(event);
    // Acts only when a state change leaves the window minimised, and never once closing has begun.
    if (event->type() != QEvent::WindowStateChange || !isMinimized() || m_closing)
        return;
    if (!HidesWhenMinimised(m_services.Work.Settings().MinimiseToTray, ShowTrayIcon()))
        return;
    // Hidden once the minimising has run its course; the tray icon brings
    // the window back.
    QTimer::singleShot(0, this, [this] {
        if (isMinimized())
            hide();
    });
}

void TMainForm::CloseWithoutQuestions()
{
    // This flag makes closeEvent skip the exit question and the tools' close, and keep unsaved
    // work aside. close runs closeEvent before the loop is told to exit.
    m_askNothing = true;
    close();
    // Dialogs still open (and their event loops) end too.
    QCoreApplication::exit(0);
}

bool TMainForm::event(QEvent *event)
{
    if (event->type() == QEvent::StatusTip) {
        // The long hint of whatever is under the mouse goes to the hint strip.
        const QString tip = static_cast<QStatusTipEvent *>(event)->tip();
        DisplayTexts &d = m_services.Work.EditDisplay();
        // An empty tip restores the default text. The text is stored in the workspace's display
        // texts, which is where BuildWindow reads it at start.
        d.HintText = tip.isEmpty() ? tr("Tollbeam v2.0") : tip;
        m_hintPanel->setText(u' ' + d.HintText);
        // Returning true stops QMainWindow from also showing the tip as a status-bar message.
        return true;
    }
    return QMainWindow::event(event);
}
