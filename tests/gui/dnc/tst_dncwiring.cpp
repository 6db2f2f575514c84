/*
 * Runs the domain checker as a tool of the main window against a local whois fixture, and drives
 * it only through the DNC toolbar's actions, which are found on the window by object name. Between
 * steps the test reads the workspace's domain list through h.tools.Domains(), so results a lookup
 * wrote can be checked after the tool window is closed and again after it is reopened. Each close
 * answers the save question with No through the scripted prompter.
 */
#include "base/core/settingskeys.h"
#include "gui/core/mainform.h"
#include "gui/dnc/dnctool.h"
#include "gui/dnc/whoisform.h"
#include "support/findchild.h"
#include "support/gui/mainharness.h"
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
        MainHarness h(dir.path());
        Workspace &work = h.work;
        ScriptedPrompter &prompter = h.prompter;
        // Points whois lookups at the fixture; this is stored before the window opens.
        work.Store().Write(SettingsKeys::Whois::ServerOverride, fixture.Address());
        h.dialUp.SetEntries({QStringLiteral("Demo Mobile")});
        auto window = h.Open();
        window->InstallTool(ToolKind::DomainChecker);
        QVERIFY(window->Tools().IsAvailable(ToolKind::DomainChecker));

        // The name goes straight into the shared list, so the form starts with one named row.
        h.tools.Domains().Row(0).Name = QStringLiteral("free-w");
        window->OpenTool(ToolKind::DomainChecker);
        auto *form = qobject_cast<TWhoisForm *>(window->Tools().Window(ToolKind::DomainChecker));
        QVERIFY(form);
        QVERIFY(!Child<QToolBar>(window.get(), QStringLiteral("ToolbarDNC"))->isHidden());
        // Looks an action up on the main window, not on the form, by its object name.
        const auto command = [&window](const char *name) {
            return Child<QAction>(window.get(), QLatin1String(name));
        };
        QAction *stop = command("DncStop");
        QAction *save = command("SaveDncFile");
        QVERIFY(!stop->isEnabled());

        command("DncSelectAll")->trigger();
        QVERIFY(h.tools.Domains().Row(0).Ticked);
        command("DncCheckSelected")->trigger();
        QVERIFY(form->Busy());
        QVERIFY(stop->isEnabled());
        QVERIFY(!save->isEnabled());
        // The lookup runs in the background; this waits up to 30 seconds for the form to go idle.
        QVERIFY(QTest::qWaitFor([form] { return !form->Busy(); }, 30000));
        QVERIFY(!stop->isEnabled());
        QVERIFY(save->isEnabled());
        // One name gives three requests, in .com, .net, .org order.
        QCOMPARE(fixture.Requests(), (QStringList{"free-w.com", "free-w.net", "free-w.org"}));

        // Closing without saving keeps the list in the workspace.
        prompter.Queue(Prompter::No);
        QVERIFY(window->CloseAllTools());
        QVERIFY(!window->Tools().Exists(ToolKind::DomainChecker));
        // Every prompt found a queued answer.
        QCOMPARE(prompter.UnscriptedCount(), 0);
        QCOMPARE(prompter.LastCall().text,
                 QStringLiteral("Do you want to save changes to untitled.dnc"));
        // The .com result is still in the shared list after the tool window is gone.
        QCOMPARE(h.tools.Domains().Row(0).Results[ComColumn], DncResult::Available);

        // Reopened, the window shows the same list; "Clear all" empties it.
        window->OpenTool(ToolKind::DomainChecker);
        QVERIFY(window->Tools().Exists(ToolKind::DomainChecker));
        QCOMPARE(h.tools.Domains().NamedCount(), 1);
        command("DncClearAll")->trigger();
        QCOMPARE(h.tools.Domains().NamedCount(), 0);
        // Queues No for the save question of this second close.
        prompter.Queue(Prompter::No);
        QVERIFY(window->CloseAllTools());
    }
};

QTEST_MAIN(TestDncWiring)
#include "tst_dncwiring.moc"
