#pragma once

#include "base/core/settingssection.h"
#include "base/timing/connectcontrols.h"
#include "base/timing/statisticstexts.h"
#include "gui/core/toolhost.h"
#include "gui/core/toolregistry.h"

#include <QMainWindow>
#include <QPointer>
#include <QStringList>

#include <functional>
#include <vector>

class ChargeIndicator;
class DesktopHelpers;
class DialUpService;
class HelpViewer;
class LeftToolBar;
class MainCommands;
class Prompter;
class QLabel;
class QSystemTrayIcon;
class QMenu;
class QTimer;
class SystemTray;
class TimingEngine;
class ToolStores;
class Workspace;

// The services the main window works with; the composition root builds the
// real ones, tests pass fakes.
struct MainServices
{
    Workspace &Work;
    Prompter &Prompts;
    DesktopHelpers &Desktop;
    HelpViewer &Help;
    TimingEngine &Engine;
    DialUpService &DialUp;
    ToolStores &Tools;
    SystemTray &Tray;
};

// The one top-level window that stays for the whole run: menus, toolbars, the
// black caption bar, the left button bar, the tool area with its hint and
// clock strip, and the status bar. It brings the workspace up, hosts the tool
// windows of its tool registry and saves everything when it closes.
class TMainForm : public QMainWindow
{
    Q_OBJECT

public:
    // The tools are listed from the start; each is offered once installed.
    TMainForm(MainServices services, const std::vector<ToolMaker> &tools,
              QWidget *parent = nullptr);
    ~TMainForm() override;

    // Installs a tool of the registry: its descriptor makes its window's
    // factory. InstallTools installs every tool, as the program does.
    void InstallTool(ToolId id);
    void InstallTools();
    // Registers the window of a tool directly; tools without one are not
    // offered.
    void RegisterTool(ToolId id, ToolHost::Factory factory);
    // Registers the settings window, opened at a section (0 general, 2 alarms,
    // 3 providers, 4 tariffs, 5 users). Without one the commands are off.
    void RegisterSettingsWindow(std::function<void(SettingsSection section)> open);

    // Closes as the user's close does, but asks nothing and asks no tool
    // window: for a termination signal or the session manager's quit. The
    // running session is logged and everything is saved; the program ends.
    void CloseWithoutQuestions();

    // Shows the window as the program starts: normally, or with "Load in a
    // minimised state" minimised or hidden in the tray (StartingWindow).
    void ShowAtStart();

    ToolHost &Tools() const { return *m_tools; }
    const MainServices &Services() const { return m_services; }
    MainCommands &Commands() const { return *m_commands; }
    LeftToolBar &LeftBar() const { return *m_leftBar; }
    QWidget *ToolArea() const { return m_toolArea; }

    void OpenTool(ToolId id);
    bool CloseAllTools();
    void RefreshToolButtons();
    void OpenSettingsAt(SettingsSection section);
    void ShowHelpTopic(const QString &topic);
    void StartBusyAnimation();
    void StopBusyAnimation();
    void SetBusyAnimation(bool running);

    // Copies the display texts to the clock strip, status bar and provider panel.
    void UpdateDisplay();
    ChargeIndicator &Meter() const { return *m_chargeIndicator; }
    // The drop-down of dial-up entries under the arrow beside the provider name.
    QMenu *DialUpMenu() const { return m_dialUpMenu; }
    // Opens the drop-down of dial-up entries below an arrow button.
    void ShowDialUpMenu(QWidget *arrow);
    // The caption bar text for a tool.
    void SetCaption(const QString &label);
    QString Caption() const;

    // The help topic of "How to use Tollbeam" for the open tool.
    QString HowToUseTopic() const;

Q_SIGNALS:
    // The window closed for good (its close was accepted): the program ends.
    void Closed();

protected:
    void showEvent(QShowEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void changeEvent(QEvent *event) override;
    bool event(QEvent *event) override;

private:
    // What the window shows of the timing engine (the busy animation and the
    // settings window are public operations above).
    void FollowEngine();
    void ShowControls(const ConnectControls &controls);
    void SetBusyCursor(bool on);
    void ShowTitle(const QString &title);
    void ShowDisplay(const MainDisplayLines &lines);

    void CreateNewDialup();
    void BuildWindow();
    void ConnectCommands();
    void ApplyViewSettings();
    void ApplyPlacement();
    void StorePlacement();
    void ToggleView(QAction *action, QWidget *panel);
    void ShowAbout();
    void FirstStart();
    bool ConfirmClose();
    // Shows the tray icon when the desktop has a tray; false without one.
    bool ShowTrayIcon();
    void RestoreFromTray();

    MainServices m_services;
    ToolRegistry m_registry;
    MainCommands *m_commands = nullptr;
    ToolHost *m_tools = nullptr;
    LeftToolBar *m_leftBar = nullptr;
    QWidget *m_toolbarPanel = nullptr;
    QWidget *m_titlePanel = nullptr;
    QLabel *m_captionBar = nullptr;
    ChargeIndicator *m_chargeIndicator = nullptr;
    QWidget *m_winHolder = nullptr;
    QWidget *m_toolArea = nullptr;
    QLabel *m_hintPanel = nullptr;
    QLabel *m_clockPanel = nullptr;
    QLabel *m_statusTariff = nullptr;
    QLabel *m_statusDuration = nullptr;
    QLabel *m_statusCost = nullptr;
    QLabel *m_providerName = nullptr;
    QSystemTrayIcon *m_tray = nullptr;
    QMenu *m_dialUpMenu = nullptr;
    bool m_busyCursor = false;
    QTimer *m_animationTimer = nullptr;
    std::function<void(SettingsSection)> m_openSettings;
    bool m_firstShowDone = false;
    bool m_closing = false;
    bool m_askNothing = false;
    QStringList m_startupProblems; // shown once the window is up
};
