// The Ping window: its controls and defaults, Begin and Cancel, the grid over
// the workspace's rows, with a scripted probe; and one real run to loopback.

#include "base/core/settingskeys.h"
#include "base/core/workspace.h"
#include "gui/core/lefttoolbar.h"
#include "gui/core/mainform.h"
#include "gui/nettools/nettools.h"
#include "gui/nettools/pingform.h"
#include "gui/nettools/traceform.h"
#include "support/findchild.h"
#include "support/gui/mainharness.h"
#include "support/scriptedechoprobe.h"
#include "support/scriptedprompter.h"

#include <QCheckBox>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTableView>
#include <QTemporaryDir>
#include <QToolButton>
#include <QtTest>

namespace {
// One Ping window over a result table, with a scripted probe unless told.
struct PingWindow
{
    // Builds the context the form takes: the same results table and prompter are handed to every
    // window made over them, and each SetBusy call is appended to Busy, so a run that starts and
    // ends leaves {true, false}.
    PingWindow(EchoResultTable &results, ScriptedPrompter &prompts, bool realProbe = false)
    {
        EchoToolContext context{.Results = results,
                                .Prompts = prompts,
                                .SetBusy = [this](bool busy) { Busy.append(busy); }};
        // With realProbe the MakeProbe hook is left unset; realPingToLoopback relies on the form
        // then sending real echo requests, and Probe stays null there.
        if (!realProbe) {
            // The form owns each probe through the returned unique_ptr, so only a raw pointer is
            // kept; each probe it asks for replaces Probe, which thus points at the latest one.
            context.MakeProbe = [this] {
                auto probe = std::make_unique<ScriptedEchoProbe>();
                Probe = probe.get();
                return probe;
            };
        }
        // Form is a QPointer, so it turns null if the widget is deleted elsewhere, for example on
        // close; the destructor then deletes nullptr, which does nothing.
        Form = new TPingForm(std::move(context));
        Form->resize(700, 400);
    }
    ~PingWindow() { delete Form.data(); }

    // Controls are found by object name, so renaming one in the form breaks these lookups.
    QLabel *Prompt() const { return Child<QLabel>(Form, QStringLiteral("PromptLine")); }
    QLineEdit *Address() const { return Child<QLineEdit>(Form, QStringLiteral("AddressEdit")); }
    QPushButton *BeginButton() const
    {
        return Child<QPushButton>(Form, QStringLiteral("BeginButton"));
    }
    QTableView *Grid() const { return Child<QTableView>(Form, QStringLiteral("ResultsGrid")); }
    // An index outside the model is invalid and its data converts to an empty string, so a missing
    // cell reads as "".
    QString Cell(int row, int column) const
    {
        return Grid()->model()->index(row, column).data().toString();
    }

    QPointer<TPingForm> Form;
    ScriptedEchoProbe *Probe = nullptr;
    // One entry per SetBusy call, in call order.
    QList<bool> Busy;
};
} // namespace

class TestPingForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void startsWithItsDefaults();
    void beginNeedsAnAddress();
    void webAddressIsCutToItsHostBeforeTheLookup();
    void emptyHostIsAnError();
    void runFillsTheGridAndTheLine();
    void cancelEndsTheRunAtOnce();
    void rowsStayWhenTheWindowIsReopened();
    void realPingToLoopback();
    void hostedByTheMainWindow();
    void traceRemembersKeepGoing();
};

void TestPingForm::startsWithItsDefaults()
{
    EchoResultTable results;
    ScriptedPrompter prompts;
    PingWindow w(results, prompts);
    // The prompt is checked only at its start and end, so the example address between the quotes
    // may change.
    QVERIFY(w.Prompt()->text().startsWith(QStringLiteral("Please enter URL address such as: \"")));
    QVERIFY(w.Prompt()->text().endsWith(QStringLiteral("\" then press Begin Ping button")));
    QCOMPARE(Child<QSpinBox>(w.Form, QStringLiteral("PingCountEdit"))->text(), QStringLiteral("5"));
    QCOMPARE(Child<QSpinBox>(w.Form, QStringLiteral("TimeoutEdit"))->text(), QStringLiteral("10"));
    QCOMPARE(w.BeginButton()->text(), QStringLiteral("Begin Ping"));
    QCOMPARE(Child<QPushButton>(w.Form, QStringLiteral("CancelButton"))->text(),
             QStringLiteral("Cancel Ping"));
    const QStringList headers{QStringLiteral("Ping"), QStringLiteral("IP Address"),
                              QStringLiteral("Hostname"), QStringLiteral("Duration")};
    QAbstractItemModel *model = w.Grid()->model();
    for (int c = 0; c < headers.size(); ++c)
        QCOMPARE(model->headerData(c, Qt::Horizontal).toString(), headers.at(c));
    // Expected pixel widths for columns 0, 1 and 3 in that order (column 1 is 211); the Hostname
    // column is not checked.
    const QList<int> widths{38, 211, 85};
    const QList<int> columns{0, 1, 3};
    for (int i = 0; i < columns.size(); ++i)
        QCOMPARE(w.Grid()->horizontalHeader()->sectionSize(columns.at(i)), widths.at(i));
    QCOMPARE(model->rowCount(), 0);
}

void TestPingForm::beginNeedsAnAddress()
{
    EchoResultTable results;
    ScriptedPrompter prompts;
    PingWindow w(results, prompts);
    // Begin follows whether the address line holds text: one character enables it and clearing
    // disables it again.
    QVERIFY(!w.BeginButton()->isEnabled());
    QTest::keyClicks(w.Address(), QStringLiteral("h"));
    QVERIFY(w.BeginButton()->isEnabled());
    w.Address()->clear();
    QVERIFY(!w.BeginButton()->isEnabled());
}

void TestPingForm::webAddressIsCutToItsHostBeforeTheLookup()
{
    EchoResultTable results;
    ScriptedPrompter prompts;
    PingWindow w(results, prompts);
    // The scheme is matched although its first letter is a capital; the path is dropped and only
    // the host is kept.
    w.Address()->setText(QStringLiteral("Http://www.example.org/news/index.html"));
    QTest::mouseClick(w.BeginButton(), Qt::LeftButton);
    // The host is written back into the edit and selected, and it alone is looked up.
    QCOMPARE(w.Address()->text(), QStringLiteral("www.example.org"));
    QCOMPARE(w.Address()->selectedText(), QStringLiteral("www.example.org"));
    QCOMPARE(w.Probe->LookedUp, QStringList{QStringLiteral("www.example.org")});
    QCOMPARE(w.Prompt()->text(), QStringLiteral("Starting Ping..."));
    // Both come from the defaults: a 56-byte packet, and the 10-second spin box times 1000 gives
    // 10000 ms.
    QCOMPARE(w.Probe->Size, 56);
    QCOMPARE(w.Probe->Timeout, 10000);
    QCOMPARE(w.Busy, QList<bool>{true});
    QCOMPARE(prompts.CallCount(), 0);
}

void TestPingForm::emptyHostIsAnError()
{
    EchoResultTable results;
    ScriptedPrompter prompts;
    PingWindow w(results, prompts);
    // The URL has a scheme and a path but no host, so Begin ends in an Error prompt, with no
    // lookup and no SetBusy call.
    w.Address()->setText(QStringLiteral("http:///index.html"));
    QTest::mouseClick(w.BeginButton(), Qt::LeftButton);
    QCOMPARE(prompts.CallCount(), 1);
    QCOMPARE(prompts.LastCall().kind, int(Prompter::Error));
    QCOMPARE(prompts.LastCall().text, QStringLiteral("Please fill in the URL address."));
    QVERIFY(w.Probe->LookedUp.isEmpty());
    QVERIFY(w.Busy.isEmpty());
}

void TestPingForm::runFillsTheGridAndTheLine()
{
    EchoResultTable results;
    ScriptedPrompter prompts;
    PingWindow w(results, prompts);
    w.Address()->setText(QStringLiteral("target.example"));
    // Return in the address line starts the run as Begin does.
    QTest::keyClick(w.Address(), Qt::Key_Return);
    const QHostAddress target(QStringLiteral("192.0.2.1"));
    const QHostAddress router(QStringLiteral("192.0.2.254"));
    // The test drives the run by emitting the probe's signals in the order a run produces them:
    // name lookup, address confirmed, then each reply followed by the reverse lookup of its
    // sender.
    Q_EMIT w.Probe->NameLookedUp(0, target.toString());
    // Resolved is set before AddressConfirmed fires, the order every test here keeps.
    w.Probe->Resolved = target;
    Q_EMIT w.Probe->AddressConfirmed(0);
    QCOMPARE(w.Prompt()->text(), QStringLiteral("Pinging 192.0.2.1"));
    // A TtlExpired reply from the router after 7 ms becomes the first row, with Ping 1 and "7ms".
    Q_EMIT w.Probe->EchoReplied(EchoReply{EchoStatus::TtlExpired, router, 7});
    Q_EMIT w.Probe->ReverseLookedUp(QStringLiteral("gw.example"));
    // Display adds a row of its own between the two replies: Ping 0, no address, the text in the
    // Hostname column and "0ms".
    Q_EMIT w.Probe->Display(QStringLiteral("a note"));
    // A Success reply from the target ends the run once its reverse lookup returns, although 5
    // pings were asked for: the prompt reads "Done early." and busy is switched off.
    Q_EMIT w.Probe->EchoReplied(EchoReply{EchoStatus::Success, target, 12});
    Q_EMIT w.Probe->ReverseLookedUp(QString());
    QCOMPARE(w.Prompt()->text(), QStringLiteral("Done early."));
    QCOMPARE(w.Grid()->model()->rowCount(), 3);
    // Rows in arrival order; the empty reverse lookup leaves the target's Hostname cell empty.
    const QList<QStringList> rows{
        {QStringLiteral("1"), router.toString(), QStringLiteral("gw.example"),
         QStringLiteral("7ms")},
        {QStringLiteral("0"), QString(), QStringLiteral("a note"), QStringLiteral("0ms")},
        {QStringLiteral("2"), target.toString(), QString(), QStringLiteral("12ms")},
    };
    for (int r = 0; r < rows.size(); ++r) {
        for (int c = 0; c < 4; ++c)
            QCOMPARE(w.Cell(r, c), rows[r][c]);
    }
    QCOMPARE(w.Busy, (QList<bool>{true, false}));
}

// The request for hop 2 is out and would wait its whole time-out: Cancel
// ends the run as soon as the click has been handled.
void TestPingForm::cancelEndsTheRunAtOnce()
{
    EchoResultTable results;
    ScriptedPrompter prompts;
    PingWindow w(results, prompts);
    w.Address()->setText(QStringLiteral("192.0.2.1"));
    QTest::mouseClick(w.BeginButton(), Qt::LeftButton);
    Q_EMIT w.Probe->NameLookedUp(0, QStringLiteral("192.0.2.1"));
    w.Probe->Resolved = QHostAddress(QStringLiteral("192.0.2.1"));
    Q_EMIT w.Probe->AddressConfirmed(0);
    Q_EMIT w.Probe->EchoReplied(EchoReply{EchoStatus::TtlExpired, QHostAddress("192.0.2.9"), 1});
    Q_EMIT w.Probe->ReverseLookedUp(QString());
    // After the TtlExpired reply for hop 1 the form asked again with TTL 2.
    QCOMPARE(w.Probe->PingTtls, (QList<int>{1, 2}));
    // Aborts is read before Cancel, so the check below counts only the abort that Cancel causes.
    const int aborts = w.Probe->Aborts;

    QTest::mouseClick(Child<QPushButton>(w.Form, QStringLiteral("CancelButton")), Qt::LeftButton);
    // QTRY polls for at most 100 ms, so Cancel must not wait for the 10-second time-out of the
    // request in flight.
    QTRY_COMPARE_WITH_TIMEOUT(w.Prompt()->text(), QStringLiteral("Cancelled Ping"), 100);
    QCOMPARE(w.Busy, (QList<bool>{true, false}));
    QCOMPARE(w.Probe->Aborts, aborts + 1);
    // A reply that was already on its way changes nothing.
    Q_EMIT w.Probe->EchoReplied(EchoReply{EchoStatus::TtlExpired, QHostAddress("192.0.2.8"), 1});
    QCOMPARE(w.Prompt()->text(), QStringLiteral("Cancelled Ping"));
    // Still only hop 1's row, and no third request was sent.
    QCOMPARE(w.Grid()->model()->rowCount(), 1);
    QCOMPARE(w.Probe->PingTtls, (QList<int>{1, 2}));
}

void TestPingForm::rowsStayWhenTheWindowIsReopened()
{
    // The results table lives outside both windows; the rows are kept in it, not in the window.
    EchoResultTable results;
    ScriptedPrompter prompts;
    QString address;
    {
        PingWindow w(results, prompts);
        w.Address()->setText(QStringLiteral("192.0.2.1"));
        QTest::mouseClick(w.BeginButton(), Qt::LeftButton);
        Q_EMIT w.Probe->NameLookedUp(0, QStringLiteral("192.0.2.1"));
        w.Probe->Resolved = QHostAddress(QStringLiteral("192.0.2.1"));
        Q_EMIT w.Probe->AddressConfirmed(0);
        Q_EMIT w.Probe->EchoReplied(EchoReply{EchoStatus::Success, w.Probe->Resolved, 3});
        Q_EMIT w.Probe->ReverseLookedUp(QString());
        address = w.Cell(0, 1);
        // Closing may delete the form, leaving Form null, or only hide it; both are accepted.
        w.Form->close();
        QVERIFY(w.Form.isNull() || !w.Form->isVisible());
    }
    // A new window with a new probe over the same table shows the row from the first run.
    PingWindow again(results, prompts);
    QCOMPARE(again.Grid()->model()->rowCount(), 1);
    QCOMPARE(again.Cell(0, 1), address);
    QCOMPARE(address, QStringLiteral("192.0.2.1"));
}

// Real ICMP to this machine's loopback: one row, the target itself.
void TestPingForm::realPingToLoopback()
{
    EchoResultTable results;
    ScriptedPrompter prompts;
    PingWindow w(results, prompts, true);
    w.Address()->setText(QStringLiteral("127.0.0.1"));
    QTest::mouseClick(w.BeginButton(), Qt::LeftButton);
    // The second Busy entry arrives when the run ends, whether it succeeded or failed; up to 15 s
    // is allowed for it.
    QTRY_VERIFY_WITH_TIMEOUT(w.Busy.size() == 2, 15000);
    // A prompt naming ping_group_range means the run failed for lack of ICMP permission, and the
    // test is skipped rather than failed.
    if (w.Prompt()->text().contains(QStringLiteral("ping_group_range")))
        QSKIP("ICMP is not permitted for this user here (neither datagram nor raw sockets)");
    QCOMPARE(w.Prompt()->text(), QStringLiteral("Done early."));
    QCOMPARE(w.Grid()->model()->rowCount(), 1);
    // Loopback answers the first request, so there is one row numbered 1; the duration varies and
    // only its "ms" ending is checked.
    QCOMPARE(w.Cell(0, 0), QStringLiteral("1"));
    QCOMPARE(w.Cell(0, 1), QStringLiteral("127.0.0.1"));
    QVERIFY(w.Cell(0, 3).endsWith(QStringLiteral("ms")));
}

// Registered as the program does: the tool buttons come on, the windows
// open inside the main window and show the workspace's rows of their own kind.
void TestPingForm::hostedByTheMainWindow()
{
    // The harness keeps its workspace files in this directory, which is removed when the test
    // ends.
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MainHarness h(dir.path());
    auto window = h.Open();
    // A tool is not available until InstallTool has been called for it.
    QVERIFY(!window->Tools().IsAvailable(ToolKind::Ping));
    for (ToolId kind : {ToolKind::Ping, ToolKind::TraceRoute}) {
        window->InstallTool(kind);
        QVERIFY(window->Tools().IsAvailable(kind));
        QVERIFY(window->LeftBar().ToolButton(kind)->isEnabled());
    }
    // Fills slot 0 of the workspace's ping table directly; with Count set to 1 the grid shows
    // exactly that one row.
    h.tools.PingResults().Rows[0] = EchoResultRow{1, QStringLiteral("192.0.2.7"), {}, 4};
    h.tools.PingResults().Count = 1;

    window->OpenTool(ToolKind::Ping);
    // qobject_cast gives null if the window is not a TPingForm, which the next check catches.
    auto *ping = qobject_cast<TPingForm *>(window->Tools().Window(ToolKind::Ping));
    QVERIFY(ping);
    QTableView *grid = Child<QTableView>(ping, QStringLiteral("ResultsGrid"));
    QCOMPARE(grid->model()->rowCount(), 1);
    QCOMPARE(grid->model()->index(0, 1).data().toString(), QStringLiteral("192.0.2.7"));

    window->OpenTool(ToolKind::TraceRoute);
    auto *trace = qobject_cast<TfrmTrace *>(window->Tools().Window(ToolKind::TraceRoute));
    QVERIFY(trace);
    // The trace window keeps a separate table, so the ping row does not appear in it.
    QCOMPARE(Child<QTableView>(trace, QStringLiteral("ResultsGrid"))->model()->rowCount(), 0);
}

// The trace's "go on past routers that do not answer" is kept in the
// settings and shown again when the window is opened anew.
void TestPingForm::traceRemembersKeepGoing()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    MainHarness h(dir.path());
    auto window = h.Open();
    window->InstallTool(ToolKind::TraceRoute);
    // A fresh workspace starts with the setting off.
    QVERIFY(!h.work.Store().Bool(SettingsKeys::Trace::KeepGoing));
    window->OpenTool(ToolKind::TraceRoute);
    QPointer<QWidget> trace = window->Tools().Window(ToolKind::TraceRoute);
    QVERIFY(trace);
    auto *box = Child<QCheckBox>(trace, QStringLiteral("KeepGoingCheck"));
    QVERIFY(!box->isChecked());
    QCOMPARE(box->text(), QStringLiteral("&Go on past routers that do not answer"));
    box->click();
    // The click writes the setting at once, before the window is closed.
    QVERIFY(h.work.Store().Bool(SettingsKeys::Trace::KeepGoing));

    trace->close();
    // QTRY_VERIFY lets the event loop run until the QPointer reports the window deleted.
    QTRY_VERIFY(!trace);
    window->OpenTool(ToolKind::TraceRoute);
    QWidget *again = window->Tools().Window(ToolKind::TraceRoute);
    QVERIFY(again);
    // The new window reads the stored setting back into the box.
    QVERIFY(Child<QCheckBox>(again, QStringLiteral("KeepGoingCheck"))->isChecked());
}

QTEST_MAIN(TestPingForm)
#include "tst_pingform.moc"
