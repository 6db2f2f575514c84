#include "support/gui/mainharness.h"

#include "gui/core/mainform.h"
#include "gui/core/mainwiring.h"
#include "gui/core/smallwiring.h"
#include "gui/dnc/dncwiring.h"
#include "gui/hotweb/hotwebwiring.h"
#include "gui/nettools/atomictimeform.h"
#include "gui/nettools/nslookupform.h"
#include "gui/nettools/pingform.h"
#include "gui/usage/usagechartform.h"
#include "support/testworkspace.h"

MainHarness::MainHarness(const QString &root)
    : env(TestEnvironment(root)), work(env, clock),
      desktop(sounds, shell, root + QStringLiteral("/sounds"),
              DesktopSettings{[this] { return work.Settings().PlayApplicationSounds; },
                              [] { return QStringLiteral("https://example.invalid"); },
                              [] { return QStringLiteral("help@example.invalid"); }}),
      engine(work, clock, dialUp, prompter, desktop)
{
}

MainHarness::~MainHarness() = default;

std::unique_ptr<TMainForm> MainHarness::Open()
{
    return std::make_unique<TMainForm>(MainServices{work, prompter, desktop, help, engine, dialUp});
}

std::unique_ptr<TMainForm> MainHarness::OpenWhole()
{
    auto window = Open();
    auto showHelp = [this](const QString &topic) { help.ShowHelpTopic(topic); };
    RegisterInternetTimer(*window, showHelp);
    RegisterSmallMode(*window);
    RegisterNetTools(*window);
    RegisterHotWeb(*window, showHelp);
    RegisterDomainChecker(*window, showHelp);
    RegisterAtomicTime(*window);
    RegisterNSLookup(*window);
    RegisterUsageChart(*window);
    RegisterSettingsWindow(*window, showHelp, toolTips);
    return window;
}
