/*
 * Builds one program start for GUI tests: a test environment on the root folder, a fake clock, a
 * workspace over both, recording desktop fakes and a timing engine. It then opens the main window
 * over those services, either bare or with the tools and settings window registered.
 */
#include "support/gui/mainharness.h"

#include "gui/core/mainform.h"
#include "gui/core/mainwiring.h"
#include "gui/core/programtools.h"
#include "gui/core/smallwiring.h"
#include "support/testworkspace.h"

// Members are initialised in their declaration order in the header, so env and clock exist before
// work, and dialUp exists before dialUpService binds to it. The settings lambda reads work only
// when called, which is after construction.
MainHarness::MainHarness(const QString &root, const MainHarnessSetup &setup)
    : env(setup.Formats ? TestEnvironment(root, *setup.Formats) : TestEnvironment(root)),
      clock(setup.Now, setup.Tick), work(env, clock),
      desktop(sounds, shell, root + QStringLiteral("/sounds"),
              DesktopSettings{[this] { return work.Settings().PlayApplicationSounds; },
                              [] { return QStringLiteral("https://example.invalid"); },
                              [] { return QStringLiteral("help@example.invalid"); }}),
      dialUpService(setup.DialUp ? *setup.DialUp : dialUp),
      engine(work, clock, dialUpService, prompter, desktop)
{
}

MainHarness::~MainHarness() = default;

std::unique_ptr<TMainForm> MainHarness::Open()
{
    return std::make_unique<TMainForm>(
        MainServices{work, prompter, desktop, help, engine, dialUpService, tools, tray},
        ProgramTools());
}

std::unique_ptr<TMainForm> MainHarness::OpenWhole()
{
    auto window = Open();
    window->InstallTools();
    RegisterSmallMode(*window);
    RegisterSettingsWindow(
        *window, [this](const QString &topic) { help.ShowHelpTopic(topic); }, toolTips);
    return window;
}
