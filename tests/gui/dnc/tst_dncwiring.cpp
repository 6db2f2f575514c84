#include "base/core/desktophelpers.h"
#include "base/core/settingskeys.h"
#include "base/core/workspace.h"
#include "base/timing/timingengine.h"
#include "gui/core/maincommands.h"
#include "gui/core/mainform.h"
#include "gui/dnc/dncwiring.h"
#include "gui/dnc/whoisform.h"
#include "support/fakeclock.h"
#include "support/fakedesktop.h"
#include "support/fakedialup.h"
#include "support/recordinghelpviewer.h"
#include "support/scriptedprompter.h"
#include "support/testworkspace.h"
#include "support/whoisfixture.h"

#include <QAction>
#include <QTemporaryDir>
#include <QTest>
#include <QToolBar>

// The checker as a tool of the main window: the DNC toolbar drives it, the
// list outlives the window.
class TestDncWiring : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void ToolbarDrivesTheChecker()
    {
        WhoisFixture fixture;
        QVERIFY(fixture.Start());
        QTemporaryDir dir;
        QVERIFY(dir.isValid());
        FakeClock clock;
        Workspace work(TestEnvironment(dir.path()), clock);
        work.Store().Write(SettingsKeys::Whois::ServerOverride, fixture.Address());
        ScriptedPrompter prompter;
        RecordingSoundPlayer sounds;
        RecordingShell shell;
        RecordingHelpViewer help;
        DesktopHelpers desktop(sounds, shell, dir.path(),
                               DesktopSettings{[] { return true; }, [] { return QString(); },
                                               [] { return QString(); }});
        FakeDialUp dialUp;
        dialUp.SetEntries({QStringLiteral("Demo Mobile")});
        TimingEngine engine(work, clock, dialUp, prompter, desktop);
        TMainForm window(MainServices{work, prompter, desktop, help, engine, dialUp});
        RegisterDomainChecker(window, [](const QString &) {});
        QVERIFY(window.Tools().IsAvailable(ToolKind::DomainChecker));

        work.Domains().Row(0).Name = QStringLiteral("free-w");
        window.OpenTool(ToolKind::DomainChecker);
        auto *form = qobject_cast<TWhoisForm *>(window.Tools().Window(ToolKind::DomainChecker));
        QVERIFY(form);
        QVERIFY(!window.Commands().ToolbarDNC()->isHidden());
        MainCommands &c = window.Commands();
        QVERIFY(!c.DncStop->isEnabled());

        c.DncSelectAll->trigger();
        QVERIFY(work.Domains().Row(0).Ticked);
        c.DncCheckSelected->trigger();
        QVERIFY(form->Busy());
        QVERIFY(c.DncStop->isEnabled());
        QVERIFY(!c.SaveDnc->isEnabled());
        QVERIFY(QTest::qWaitFor([form] { return !form->Busy(); }, 30000));
        QVERIFY(!c.DncStop->isEnabled());
        QVERIFY(c.SaveDnc->isEnabled());
        QCOMPARE(fixture.Requests(), (QStringList{"free-w.com", "free-w.net", "free-w.org"}));

        // Closing without saving keeps the list in the workspace.
        prompter.Queue(Prompter::No);
        QVERIFY(window.CloseAllTools());
        QVERIFY(!window.Tools().Exists(ToolKind::DomainChecker));
        QCOMPARE(prompter.UnscriptedCount(), 0);
        QCOMPARE(prompter.LastCall().text,
                 QStringLiteral("Do you want to save changes to untitled.dnc"));
        QCOMPARE(work.Domains().Row(0).Results[ComColumn], DncResult::Available);

        // Reopened, the window shows the same list; "Clear all" empties it.
        window.OpenTool(ToolKind::DomainChecker);
        QVERIFY(window.Tools().Exists(ToolKind::DomainChecker));
        QCOMPARE(work.Domains().NamedCount(), 1);
        c.DncClearAll->trigger();
        QCOMPARE(work.Domains().NamedCount(), 0);
        prompter.Queue(Prompter::No);
        QVERIFY(window.CloseAllTools());
    }
};

QTEST_MAIN(TestDncWiring)
#include "tst_dncwiring.moc"
