#pragma once

#include "base/core/desktophelpers.h"
#include "base/core/workspace.h"
#include "base/timing/timingengine.h"
#include "gui/editors/tooltipswitch.h"
#include "support/fakeclock.h"
#include "support/fakedesktop.h"
#include "support/fakedialup.h"
#include "support/recordinghelpviewer.h"
#include "support/scriptedprompter.h"

#include <memory>

class TMainForm;

// One program start on a temporary data folder and settings file, with the
// services the program builds in its composition root: fakes for the clock,
// the dial-up service, the desktop and every prompt.
struct MainHarness
{
    explicit MainHarness(const QString &root);
    ~MainHarness();

    // The main window with the Internet Timer only, as a bare start has it.
    std::unique_ptr<TMainForm> Open();
    // The main window with every tool and the settings window registered, as
    // the program has it.
    std::unique_ptr<TMainForm> OpenWhole();

    Workspace::Environment env;
    FakeClock clock{QDateTime(QDate(2026, 12, 16), QTime(15, 5, 9))};
    Workspace work;
    ScriptedPrompter prompter;
    RecordingSoundPlayer sounds;
    RecordingShell shell;
    RecordingHelpViewer help;
    DesktopHelpers desktop;
    FakeDialUp dialUp;
    TimingEngine engine;
    ToolTipSwitch toolTips;
};
