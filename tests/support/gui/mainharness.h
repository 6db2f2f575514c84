#pragma once

#include "base/core/desktophelpers.h"
#include "base/core/workspace.h"
#include "base/timing/timingengine.h"
#include "gui/core/toolstores.h"
#include "gui/editors/tooltipswitch.h"
#include "support/fakeclock.h"
#include "support/fakedesktop.h"
#include "support/fakedialup.h"
#include "support/fakesystemtray.h"
#include "support/recordinghelpviewer.h"
#include "support/scriptedprompter.h"

#include <QDateTime>

#include <memory>
#include <optional>

class DialUpService;
class TMainForm;

// What a test may choose of a program start; everything else is the same in
// every harness.
struct MainHarnessSetup
{
    QDateTime Now = QDateTime(QDate(2026, 12, 16), QTime(15, 5, 9));
    quint32 Tick = 0; // the clock's millisecond counter
    // The system formats; the test environment's (English, United Kingdom)
    // when empty.
    std::optional<SystemFormats> Formats = {};
    // The dial-up service the engine and the window use; the harness's own
    // FakeDialUp when null.
    DialUpService *DialUp = nullptr;
};

// One program start on a temporary data folder and settings file, with the
// services the program builds in its composition root: fakes for the clock,
// the dial-up service, the desktop and every prompt.
struct MainHarness
{
    explicit MainHarness(const QString &root, const MainHarnessSetup &setup = {});
    ~MainHarness();

    // The main window with the program's tools listed and none installed
    // (none offered until a test installs or registers one).
    std::unique_ptr<TMainForm> Open();
    // The main window with every tool and the settings window registered, as
    // the program has it.
    std::unique_ptr<TMainForm> OpenWhole();

    Workspace::Environment env;
    FakeClock clock;
    Workspace work;
    ScriptedPrompter prompter;
    RecordingSoundPlayer sounds;
    RecordingShell shell;
    RecordingHelpViewer help;
    DesktopHelpers desktop;
    FakeDialUp dialUp;
    DialUpService &dialUpService; // dialUp unless the setup named another
    TimingEngine engine;
    ToolStores tools{work};
    FakeSystemTray tray;
    ToolTipSwitch toolTips;
};
