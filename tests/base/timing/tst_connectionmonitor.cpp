/*
 * Tests how the timing engine watches the dial-up service and reacts to what it finds: who may
 * connect, what happens when the service has no entries or has not answered yet, connections made
 * outside the program, dials the program makes itself, the manual timer, the limits of the
 * provider table and the texts it shows. Each test builds an EngineFixture, scripts its fake
 * dial-up service, prompter, clock and hooks, then drives the engine with Tick, TickSeconds,
 * Announce or EmitState. It then checks the display, the hooks, the prompts and the call log. The
 * helpers User and SignInDayUser seed the user table that the permission checks read.
 */
#include "base/dialup/dialuperrors.h"
#include "base/timing/steppedclock.h"
#include "base/timing/ticksource.h"
#include "base/timing/timingtexts.h"
#include "base/timing/userrules.h"
#include "enginefixture.h"
#include "support/fakedialup.h"

#include <QTest>

#include <algorithm>

namespace {

// The exact confirmation text that refusedUser compares whole, so any change to the engine's
// wording must be made here too; the "\r\r" line breaks are part of the expected text.
const QString NotPossible = QStringLiteral(
    "It is not possible to connect. Please make sure your Tollbeam user settings and your "
    "Dialup Networking configuration is correct.\r\rWould you like to view your user settings?");

// Returns a user whom neither the period nor the limit refuses: the period covers the whole day
// and the limit is on but large, 180000 s being 50 hours. Each test then narrows only the field it
// is about.
ruser User(const QString &name, bool admin = false)
{
    ruser u;
    u.LoginName = name;
    u.IsAdministrator = admin;
    u.PeriodFrom = 0;
    // 86399 s after midnight is 23:59:59. The "period end" row shows that PeriodTo is inclusive,
    // so this covers the last second of the day.
    u.PeriodTo = 86399;
    u.LimitOn = true;
    u.MaxSeconds = 180000;
    return u;
}

// Signs in an ordinary user who may connect only between 08:00 and 17:00.
void SignInDayUser(EngineFixture &f)
{
    // The kid may connect from 8*3600 = 28800 s (08:00) to 17*3600 = 61200 s (17:00). refusedUser
    // runs at 18:00 and refusedUserConnectionHungUp at 07:00, so both fall outside this period.
    ruser kid = User(QStringLiteral("kid"));
    kid.PeriodFrom = 8 * 3600;
    kid.PeriodTo = 17 * 3600;
    UserTable &users = f.work.Users();
    // The table is filled by hand: each append writes slot Count and then increments it, which
    // puts the administrator at index 0 and the kid at index 1.
    users.Records[users.Count++] = User(QStringLiteral("Administrator"), true);
    users.Records[users.Count++] = kid;
    f.work.SignIn(QStringLiteral("kid"));
}

} // namespace

class TestConnectionMonitor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // The rows pin down the boundaries of UserMayConnect. With a limit of 3600, a total of 3600 is
    // refused and 3599 is allowed, so refusal starts at total >= max. The period check includes
    // both ends (08:00 and 17:00 pass, one second either side fails). A limit that is off is
    // ignored even at 9000 of 3600. An administrator, whether by record or by being signed in, is
    // allowed despite Barred, a zero limit with 10 s used, and a time of 3 s that lies outside the
    // period.
    void userMayConnect_data()
    {
        QTest::addColumn<bool>("barred");
        QTest::addColumn<bool>("recordAdmin");
        QTest::addColumn<bool>("signedInAdmin");
        QTest::addColumn<int>("from");
        QTest::addColumn<int>("to");
        QTest::addColumn<bool>("limitOn");
        QTest::addColumn<int>("maxSeconds");
        QTest::addColumn<int>("totalSeconds");
        QTest::addColumn<int>("now");
        QTest::addColumn<bool>("allowed");

        // h8 and h17 are seconds since midnight, matching PeriodFrom and PeriodTo. day is 86399,
        // the last second of the day.
        const int h8 = 8 * 3600, h17 = 17 * 3600, day = 86399;
        QTest::newRow("limit used up")
            << false << false << false << 0 << day << true << 3600 << 3600 << 43200 << false;
        QTest::newRow("one second left")
            << false << false << false << 0 << day << true << 3600 << 3599 << 43200 << true;
        QTest::newRow("limit exceeded but off")
            << false << false << false << 0 << day << false << 3600 << 9000 << 43200 << true;
        QTest::newRow("period start")
            << false << false << false << h8 << h17 << false << 0 << 0 << h8 << true;
        QTest::newRow("period end")
            << false << false << false << h8 << h17 << false << 0 << 0 << h17 << true;
        QTest::newRow("one second after the period")
            << false << false << false << h8 << h17 << false << 0 << 0 << h17 + 1 << false;
        QTest::newRow("one second before the period")
            << false << false << false << h8 << h17 << false << 0 << 0 << h8 - 1 << false;
        QTest::newRow("barred ordinary user")
            << true << false << false << 0 << day << false << 0 << 0 << 43200 << false;
        QTest::newRow("barred administrator record")
            << true << true << false << 0 << day << true << 0 << 10 << 3 << true;
        QTest::newRow("signed-in administrator")
            << true << false << true << h8 << h17 << true << 0 << 10 << 3 << true;
    }
    // Every column is fetched into a local so it can be written into one user record before the
    // single call under test.
    void userMayConnect()
    {
        QFETCH(bool, barred);
        QFETCH(bool, recordAdmin);
        QFETCH(bool, signedInAdmin);
        QFETCH(int, from);
        QFETCH(int, to);
        QFETCH(bool, limitOn);
        QFETCH(int, maxSeconds);
        QFETCH(int, totalSeconds);
        QFETCH(int, now);
        QFETCH(bool, allowed);

        UserTable users;
        // Slot 0 holds a different user so that the tested record is not the first one; this
        // checks that UserMayConnect reads the index it is given.
        users.Records[0] = User(QStringLiteral("someone"));
        ruser &u = users.Records[1];
        u = User(QStringLiteral("tested"), recordAdmin);
        u.Barred = barred;
        u.PeriodFrom = from;
        u.PeriodTo = to;
        u.LimitOn = limitOn;
        u.MaxSeconds = maxSeconds;
        u.TotalSeconds = totalSeconds;
        // Count is set only after both slots are written, which makes index 1 a valid record.
        users.Count = 2;
        QCOMPARE(UserMayConnect(users, 1, now, signedInAdmin), allowed);
    }

    // Index -1 stands for no user at all. It is allowed even with an empty table and a time of 0.
    void unknownUserMayConnect()
    {
        UserTable users;
        QVERIFY(UserMayConnect(users, -1, 0, false));
    }

    // With no provider the notice is shown once per run, says where entries
    // come from, and the manual timer is offered at once.
    void noProviderNotice()
    {
        // The active-connections query fails while the service counts as settled, its default
        // here, so the engine finds no entries. The notice follows, and two ticks still give only
        // one prompt.
        EngineFixture f;
        f.dialUp.SetActiveConnectionsFail(true);
        f.engine->Tick();
        f.engine->Tick();
        QCOMPARE(f.prompts.CallCount(), 1);
        QCOMPARE(f.prompts.LastCall().variant, ScriptedPrompter::VariantNotice);
        QCOMPARE(f.prompts.LastCall().kind, int(Prompter::Information));
        QVERIFY(f.prompts.LastCall().text.startsWith(QStringLiteral(
            "Tollbeam couldn't locate any valid dialup accounts on your system.\r")));
        QCOMPARE(f.prompts.LastCall().helpTopic,
                 QStringLiteral("Using Tollbeam\\Settings\\Providers.htm"));
        QVERIFY(f.prompts.LastCall().text.contains(QStringLiteral("NetworkManager")));
        QVERIFY(f.prompts.LastCall().text.contains(QStringLiteral("--dialup=simulated")));
        QVERIFY(f.engine->NoAccountsNoticeShown());

        // After the notice, exactly one pseudo-provider named TimingTexts::Lan() exists and is
        // current. Dial mode is off, so the drop-down arrow is hidden and Connect reads "Start
        // Timer".
        QCOMPARE(f.work.Providers().Count, quint16(1));
        QCOMPARE(f.work.Providers().Records[0].ProviderName, TimingTexts::Lan());
        QCOMPARE(f.work.Display().CurrentProviderName, TimingTexts::Lan());
        QVERIFY(f.hooks.Controls.CommandsAvailable);
        QVERIFY(f.hooks.Controls.ConnectEnabled());
        QVERIFY(!f.hooks.Controls.ArrowVisible);
        QVERIFY(!f.engine->DialMode());
        QCOMPARE(f.hooks.Controls.ConnectCaption(), QStringLiteral("Start Timer"));

        // Start Timer times a session by hand.
        f.engine->Connect();
        QVERIFY(f.engine->SessionActive());
        f.TickSeconds(3);
        f.engine->Disconnect();
        QVERIFY(!f.engine->SessionActive());
        QCOMPARE(f.work.CallLog().Count, quint16(1));
        // Starting and ending a session by hand does not bring the notice back; the count is still
        // the single prompt from the first tick.
        QCOMPARE(f.prompts.CallCount(), 1);
    }

    // While the dial-up service has not answered yet, no pseudo-provider is
    // made: its entries may still come.
    void noProviderBeforeServiceAnswers()
    {
        // SetSettled(false) marks a service that has not answered yet. Under that condition the
        // same failing query gives no prompt, no provider and no commands, unlike
        // noProviderNotice.
        EngineFixture f;
        f.dialUp.SetActiveConnectionsFail(true);
        f.dialUp.SetSettled(false);
        f.engine->Tick();
        QCOMPARE(f.prompts.CallCount(), 0);
        QCOMPARE(f.work.Providers().Count, quint16(0));
        QVERIFY(!f.hooks.Controls.CommandsAvailable);
    }

    // Only the first of two active connections is watched and named.
    void firstOfTwoConnectionsWatched()
    {
        // Beta is chosen as current, but the fake lists Alpha's connection (handle 11) first. The
        // engine follows that first connection and switches the current provider to Alpha, record
        // 0.
        EngineFixture f;
        f.dialUp.SetEntries({QStringLiteral("Alpha"), QStringLiteral("Beta")});
        f.engine->EnumerateDialUpEntries();
        f.work.EditDisplay().CurrentProviderName = QStringLiteral("Beta");
        f.dialUp.AddConnection(QStringLiteral("Alpha"), {DialState::Connected, 0}, 11);
        f.dialUp.AddConnection(QStringLiteral("Beta"), {DialState::Connected, 0}, 22);

        f.engine->Tick();
        QVERIFY(f.engine->SessionActive());
        QCOMPARE(f.engine->ConnectionHandle(), quint64(11));
        QCOMPARE(f.work.Display().CurrentProviderName, QStringLiteral("Alpha"));
        QCOMPARE(f.engine->Session().SessionProvider, quint16(0));
        QCOMPARE(f.work.Display().StatusText, QStringLiteral("Connected"));
        // The connection is already in state Connected at the first tick, so both sounds play in
        // order during that one tick.
        QCOMPARE(f.SoundsPlayed(),
                 (QStringList{QStringLiteral("connecting.wav"), QStringLiteral("connected.wav")}));
        QVERIFY(f.hooks.Controls.Online);
        QCOMPARE(f.hooks.Controls.ConnectCaption(), QStringLiteral("Connect"));
    }

    // A connection made outside the program is noticed within one tick,
    // passes "connecting..." with its sound and is timed from state 3 on.
    void outsideConnectionNoticed()
    {
        // SetConnectedState with ServiceInstalled puts the engine in dial mode. Before any
        // connection exists, the status reads "RM: Not Connected".
        EngineFixture f;
        f.dialUp.SetEntries({QStringLiteral("Alpha")});
        f.engine->EnumerateDialUpEntries();
        f.work.EditDisplay().CurrentProviderName = QStringLiteral("Alpha");
        f.dialUp.SetConnectedState(true, ConnectionFlag::ServiceInstalled);
        f.engine->Tick();
        QCOMPARE(f.work.Display().StatusText, QStringLiteral("RM: Not Connected"));
        QVERIFY(f.engine->DialMode());

        // A connection in ConnectingDevice shows "connecting..." and plays its sound on the first
        // tick only; the second tick adds no sound and starts no session.
        f.dialUp.AddConnection(QStringLiteral("Alpha"), {DialState::ConnectingDevice, 0}, 7);
        f.TickSeconds(1);
        QCOMPARE(f.work.Display().StatusText, QStringLiteral("connecting..."));
        QCOMPARE(f.hooks.Lines.StatusDuration, QStringLiteral("connecting...: 00:00:00"));
        f.TickSeconds(1);
        QCOMPARE(f.SoundsPlayed(), QStringList{QStringLiteral("connecting.wav")});
        QVERIFY(!f.engine->SessionActive());

        // DeviceConnected is enough to start timing. The connected sound is not played for it;
        // firstOfTwoConnectionsWatched shows that sound following the Connected state.
        f.dialUp.SetStatus(7, DialState::DeviceConnected);
        f.TickSeconds(1);
        QVERIFY(f.engine->SessionActive());
        QCOMPARE(f.work.Display().StatusText, QStringLiteral("Connected"));
        QCOMPARE(f.SoundsPlayed(), QStringList{QStringLiteral("connecting.wav")});
        f.TickSeconds(5);
        // Five ticks after the tick that started the session give 5 s, so the starting tick itself
        // adds no second.
        QCOMPARE(f.engine->Session().CallSeconds, qint64(5));

        // Disconnect on a connection made elsewhere hangs it up by its handle, 7, logs 5 s and
        // takes the controls offline.
        f.engine->Disconnect();
        QCOMPARE(f.dialUp.HungUpHandles(), QList<quint64>{7});
        QVERIFY(!f.engine->SessionActive());
        QCOMPARE(f.work.Display().StatusText, QStringLiteral("Not Connected"));
        QCOMPARE(f.LastEntry().LogDuration, 5);
        QVERIFY(!f.hooks.Controls.Online);
    }

    // A service that answers only after start-up: no notice while it has
    // not answered, and its entries become providers the moment they come.
    void entriesArrivingAfterStart()
    {
        // Every query fails while the service is unsettled. Calling enumeration, polling and the
        // notice check one by one shows that none of them prompts, and Connect stays disabled.
        EngineFixture f;
        f.dialUp.SetSettled(false);
        f.dialUp.SetEntriesFail(true);
        f.dialUp.SetActiveConnectionsFail(true);
        f.engine->EnumerateDialUpEntries();
        f.engine->PollConnection();
        f.engine->NoticeMissingAccounts();
        f.engine->Tick();
        QCOMPARE(f.prompts.CallCount(), 0);
        QVERIFY(!f.hooks.Controls.ConnectEnabled());

        // Announce stands in for the service's change signal, and the engine reacts before it
        // returns. The new entry becomes the current provider, and the panel shows it with a
        // leading space.
        f.dialUp.SetSettled(true);
        f.dialUp.SetEntriesFail(false);
        f.dialUp.SetActiveConnectionsFail(false);
        f.dialUp.SetEntries({QStringLiteral("Metered")});
        f.dialUp.Announce();
        QCOMPARE(f.work.Display().CurrentProviderName, QStringLiteral("Metered"));
        QVERIFY(f.hooks.Controls.ConnectEnabled());
        QCOMPARE(f.hooks.Lines.ProviderPanel, QStringLiteral(" Metered"));
        f.TickSeconds(2);
        // Once an entry exists, the notice check stays silent even after further ticks.
        f.engine->NoticeMissingAccounts();
        QCOMPARE(f.prompts.CallCount(), 0);

        // A second entry added while running is a provider too.
        f.dialUp.AddEntry(QStringLiteral("Second"));
        f.dialUp.Announce();
        QVERIFY(f.engine->ProviderExists(QStringLiteral("Second")));
    }

    // Once the service has answered with nothing, the notice comes, once.
    void settledEmptyServiceGivesTheNotice()
    {
        EngineFixture f;
        f.dialUp.SetSettled(false);
        f.dialUp.SetActiveConnectionsFail(true);
        f.engine->Tick();
        QCOMPARE(f.prompts.CallCount(), 0);
        f.dialUp.SetSettled(true);
        f.dialUp.Announce();
        f.engine->Tick();
        QCOMPARE(f.prompts.CallCount(), 1);
        QVERIFY(f.prompts.LastCall().text.startsWith(QStringLiteral("Tollbeam couldn't locate")));
    }

    // A session timed on a connection made elsewhere ends when the
    // connection ends elsewhere: logged at once, commands offline; a
    // service that stopped says so.
    void outsideSessionEndsWithItsConnection_data()
    {
        // error 0 is an ordinary end; ServiceStopped must also produce a prompt. announced chooses
        // whether the end reaches the engine through the service's signal or is only seen at the
        // next tick.
        QTest::addColumn<int>("error");
        QTest::addColumn<bool>("announced");
        QTest::newRow("ended elsewhere, signalled") << 0 << true;
        QTest::newRow("ended elsewhere, seen at the tick") << 0 << false;
        QTest::newRow("service stopped") << int(DialError::ServiceStopped) << true;
    }
    void outsideSessionEndsWithItsConnection()
    {
        QFETCH(int, error);
        QFETCH(bool, announced);
        EngineFixture f;
        f.dialUp.SetEntries({QStringLiteral("Alpha")});
        f.dialUp.Announce();
        // The first tick sees the connection and starts the session, and the next 15 ticks give 15
        // s. The log count is taken before the end so that exactly one new entry can be checked.
        f.dialUp.AddConnection(QStringLiteral("Alpha"), {DialState::Connected, 0}, 7);
        f.TickSeconds(1);
        QVERIFY(f.engine->SessionActive());
        f.TickSeconds(15);
        const quint16 logged = f.work.CallLog().Count;

        // The connection is both marked Disconnected and removed from the list, as an end made
        // elsewhere would look.
        f.dialUp.SetStatus(7, DialState::Disconnected, error);
        f.dialUp.SetListed(7, false);
        if (announced)
            f.dialUp.Announce();
        else
            f.TickSeconds(1);
        QVERIFY(!f.engine->SessionActive());
        QCOMPARE(f.work.CallLog().Count, quint16(logged + 1));
        // In the tick case the tick that sees the end adds no second, so the entry keeps 15 s in
        // both cases.
        QCOMPARE(f.LastEntry().LogDuration, 15);
        QVERIFY(!f.hooks.Controls.Online);
        QVERIFY(f.hooks.Controls.ConnectEnabled());
        // Nothing is hung up because the connection is already gone. A prompt appears only when
        // error is nonzero, and its text begins "Error N".
        QVERIFY(f.dialUp.HungUpHandles().isEmpty());
        QCOMPARE(f.prompts.CallCount(), error != 0 ? 1 : 0);
        if (error != 0)
            QVERIFY(f.prompts.LastCall().text.startsWith(QStringLiteral("Error %1").arg(error)));
        // Nothing more is charged.
        f.TickSeconds(5);
        // The five ticks after the end add no entry, showing that the session did not resume.
        QCOMPARE(f.work.CallLog().Count, quint16(logged + 1));
    }

    // A dial of the program's own dropped from outside leaves the commands
    // offline, not waiting for a Disconnect.
    void ownDialDroppedGoesOffline()
    {
        // The fixture's DialEntry starts a dial of Alpha under handle 42. EmitState then delivers
        // states for that handle straight to the engine.
        EngineFixture f;
        f.DialEntry(QStringLiteral("Alpha"), 42);
        f.dialUp.EmitState(42, DialState::Connected);
        QVERIFY(f.engine->SessionActive());
        QVERIFY(f.hooks.Controls.Online);
        f.TickSeconds(3);
        // A Disconnected state on the program's own handle ends both the session and the dial.
        // Connect is enabled again, and there is no prompt because no error came with it.
        f.dialUp.EmitState(42, DialState::Disconnected);
        QVERIFY(!f.engine->SessionActive());
        QVERIFY(!f.engine->Dialling());
        QVERIFY(!f.hooks.Controls.Online);
        QVERIFY(f.hooks.Controls.ConnectEnabled());
        QCOMPARE(f.prompts.CallCount(), 0);
    }

    // The manual timer needs no dial-up call at either end.
    void manualTimerMakesNoDialUpCall()
    {
        // The manual timer goes online at Connect with Disconnect enabled. It dials nothing and
        // hangs up nothing, and the log still gets the 3 s.
        EngineFixture f;
        f.UseManualTimer();
        f.engine->Connect();
        QVERIFY(f.engine->SessionActive());
        QVERIFY(f.hooks.Controls.Online);
        QVERIFY(f.hooks.Controls.DisconnectEnabled());
        f.TickSeconds(3);
        QCOMPARE(f.hooks.Lines.StatusDuration, QStringLiteral("Connected: 00:00:03"));
        f.engine->Disconnect();
        QVERIFY(f.dialUp.DialledEntries().isEmpty());
        QVERIFY(f.dialUp.HungUpHandles().isEmpty());
        QCOMPARE(f.LastEntry().LogDuration, 3);
        QVERIFY(f.hooks.Controls.ConnectEnabled());
        // "busy on" must come exactly once. "busy off" is only required at least once because it
        // may be raised more than once.
        QCOMPARE(f.hooks.Events.count(QStringLiteral("busy on")), 1);
        QVERIFY(f.hooks.Events.count(QStringLiteral("busy off")) >= 1);
    }

    // A computer on a network only: "via Network" on the provider "LAN",
    // added once, and the manual timer captions.
    void lanOnly_data()
    {
        // The network flags give the status "via Network" and the provider "LAN"; the proxy flag
        // wins over Lan and gives "via Proxy" and "Proxy".
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<QString>("status");
        QTest::addColumn<QString>("provider");
        QTest::newRow("network") << quint32(ConnectionFlag::Lan | ConnectionFlag::ServiceInstalled)
                                 << "via Network"
                                 << "LAN";
        QTest::newRow("proxy") << quint32(ConnectionFlag::Lan | ConnectionFlag::Proxy)
                               << "via Proxy"
                               << "Proxy";
    }
    void lanOnly()
    {
        QFETCH(quint32, flags);
        QFETCH(QString, status);
        QFETCH(QString, provider);
        EngineFixture f;
        f.dialUp.SetConnectedState(true, flags);
        // Three ticks show that the provider is created once, not once per tick.
        for (int i = 0; i < 3; ++i)
            f.TickSeconds(1);
        QCOMPARE(f.work.Display().StatusText, status);
        QCOMPARE(f.work.Display().CurrentProviderName, provider);
        QCOMPARE(f.work.Providers().Count, quint16(1));
        QCOMPARE(f.work.Providers().Records[0].ProviderName, provider);
        QVERIFY(!f.engine->DialMode());
        QCOMPARE(f.hooks.Controls.ConnectCaption(), QStringLiteral("Start Timer"));
        QCOMPARE(f.hooks.Controls.DisconnectCaption(), QStringLiteral("Stop Timer"));
        QVERIFY(!f.hooks.Controls.ArrowVisible);
        QVERIFY(f.hooks.Controls.ConnectEnabled());

        // RunSession(2) charges the session to that single provider: its to-date total becomes 2
        // s, and no second record appears.
        f.RunSession(2);
        QCOMPARE(f.work.Providers().Count, quint16(1));
        QCOMPARE(f.work.Providers().Records[0].TodateSeconds, 2);
    }

    // Without a dial-up service the status names the kind of connection.
    void serviceMissingShowsTheKind()
    {
        // With no SetConnectedState call the kind is Unknown and the status says so. The small
        // buttons are disabled, but the manual timer can still be started.
        EngineFixture f;
        f.UseManualTimer();
        f.engine->Tick();
        QCOMPARE(f.work.Display().StatusText, QStringLiteral("Uses: Unknown"));
        QVERIFY(!f.hooks.Controls.SmallButtonsEnabled);
        QCOMPARE(f.hooks.Controls.ConnectCaption(), QStringLiteral("Start Timer"));
        QVERIFY(f.hooks.Controls.ConnectEnabled());
    }

    // An entry renamed in the system becomes a new provider; the old record
    // and its totals stay.
    void renamedEntryBecomesNewProvider()
    {
        // The old record gets TodateSeconds 500 so that the test can check its totals survive the
        // rename.
        EngineFixture f;
        f.dialUp.SetEntries({QStringLiteral("Old name")});
        f.engine->EnumerateDialUpEntries();
        f.work.Providers().Records[0].TodateSeconds = 500;
        f.work.EditDisplay().CurrentProviderName = QStringLiteral("Old name");

        f.dialUp.SetEntries({QStringLiteral("New name")});
        // The renamed entry appears with a connection in Authenticating state. At the next tick it
        // is added as record 1 and made current, while record 0 keeps its name and 500 s.
        f.dialUp.AddConnection(QStringLiteral("New name"), {DialState::Authenticating, 0}, 3);
        f.dialUp.Announce();
        f.engine->Tick();
        QCOMPARE(f.work.Providers().Count, quint16(2));
        QCOMPARE(f.work.Providers().Records[0].ProviderName, QStringLiteral("Old name"));
        QCOMPARE(f.work.Providers().Records[0].TodateSeconds, 500);
        QCOMPARE(f.work.Display().CurrentProviderName, QStringLiteral("New name"));
        QCOMPARE(f.work.Providers().Current, quint16(1));
        // A second tick adds no third record, so a name is only added while it is not yet in the
        // table.
        f.engine->Tick();
        QCOMPARE(f.work.Providers().Count, quint16(2));
    }

    // The phone book is read when the service says it changed, not every
    // second: an idle minute and a session's minute ask it nothing, a change
    // is listed at once.
    void phoneBookListedOnChange()
    {
        // The engine reads the phone book once up front. After that, each measured stretch starts
        // from ClearCalls, so asked() counts only the "Entries" requests made within it.
        EngineFixture f;
        f.dialUp.SetEntries({QStringLiteral("Mobile")});
        f.engine->EnumerateDialUpEntries();
        f.engine->PollConnection();
        // The lambda captures the fixture by reference and counts afresh on each call, so it
        // reflects the calls made since the last ClearCalls.
        const auto asked = [&f] {
            return std::count_if(f.dialUp.Calls().cbegin(), f.dialUp.Calls().cend(),
                                 [](const FakeDialUp::Call &c) { return c.Name == u"Entries"; });
        };
        f.dialUp.ClearCalls();
        f.TickSeconds(60);
        QCOMPARE(asked(), 0);
        // The connection arrives through Announce, which starts the session before any tick. The
        // following 60 ticks give CallSeconds 60 without a single phone-book read.
        f.dialUp.AddConnection(QStringLiteral("Mobile"), {DialState::Connected, 0}, 7);
        f.dialUp.Announce();
        QVERIFY(f.engine->SessionActive());
        f.dialUp.ClearCalls();
        f.TickSeconds(60);
        QCOMPARE(asked(), 0);
        QCOMPARE(f.engine->Session().CallSeconds, 60);

        // One new entry and one Announce give exactly one read. The new entry becomes a provider,
        // but the current provider stays Mobile.
        f.dialUp.AddEntry(QStringLiteral("Spare"));
        f.dialUp.Announce();
        QCOMPARE(asked(), 1);
        QVERIFY(f.engine->ProviderExists(QStringLiteral("Spare")));
        QCOMPARE(f.work.Display().CurrentProviderName, QStringLiteral("Mobile"));
    }

    // A service that cannot be asked yet is asked again each second until it
    // answers; after that, only on a change.
    void phoneBookAskedUntilItAnswers()
    {
        // The phone book fails for three ticks and then answers at the fourth. The five ticks
        // after that make no "Entries" call, so retrying stops once it has answered.
        EngineFixture f;
        f.dialUp.SetEntriesFail(true);
        f.dialUp.SetActiveConnectionsFail(true);
        f.engine->EnumerateDialUpEntries();
        f.TickSeconds(3);
        f.dialUp.SetEntriesFail(false);
        f.dialUp.SetEntries({QStringLiteral("Mobile")});
        f.TickSeconds(1);
        f.dialUp.ClearCalls();
        f.TickSeconds(5);
        QVERIFY(std::none_of(f.dialUp.Calls().cbegin(), f.dialUp.Calls().cend(),
                             [](const FakeDialUp::Call &c) { return c.Name == u"Entries"; }));
    }

    // The engine keeps its own second: each tick of its source is one Tick,
    // until it stops.
    void engineRunsOnItsTickSource()
    {
        EngineFixture f;
        f.UseManualTimer();
        // The engine is driven by a SteppedTicks source over a SteppedClock that starts at noon.
        // Each step moves the clock 250 ms and emits one tick.
        SteppedClock stepped(At(2026, 3, 2, 12, 0), 0);
        SteppedTicks ticks(stepped, 250);
        int ticked = 0;
        QObject::connect(f.engine.get(), &TimingEngine::Ticked, [&ticked] { ++ticked; });
        f.engine->StartTicking(&ticks);
        QVERIFY(f.engine->Ticking());
        // RunFor(1100) reports the 1100 ms it ran. That gives ticks at 250, 500, 750 and 1000 ms
        // and a final short one at 1100 ms, five in all, and leaves the clock at 12:00:01.100.
        QCOMPARE(ticks.RunFor(1100), qint64(1100));
        QCOMPARE(ticked, 5); // four steps of 250 ms and the last of 100
        QCOMPARE(stepped.Now(), At(2026, 3, 2, 12, 0, 1, 100));
        // The predicate stops the run at the seventh tick. From 1100 ms that takes two 250 ms
        // steps, to 1350 and 1600, so RunFor reports 500 ms.
        QCOMPARE(ticks.RunFor(10000, [&ticked] { return ticked == 7; }), qint64(500));
        f.engine->StopTicking();
        QVERIFY(!f.engine->Ticking());
        // After StopTicking the source runs for no time, reports 0 and emits no ticks, so the
        // count stays at 7.
        QCOMPARE(ticks.RunFor(1000), qint64(0));
        QCOMPARE(ticked, 7);

        // Without a source of its own it runs on a real one-second timer.
        f.engine->StartTicking();
        QVERIFY(f.engine->Ticking());
        // QTRY_VERIFY_WITH_TIMEOUT keeps the event loop running for up to 3000 ms, which gives the
        // real one-second timer time to fire at least once.
        QTRY_VERIFY_WITH_TIMEOUT(ticked > 7, 3000);
        f.engine->StopTicking();
    }

    // An entry name longer than a provider record holds finds its provider.
    void longEntryNameAddedOnce()
    {
        EngineFixture f;
        // An 80-character name is stored as its first 64 characters. Enumerating twice still
        // leaves one record, so the lookup matches the name against the shortened record.
        const QString longName = QString(80, u'n');
        f.dialUp.SetEntries({longName});
        f.engine->EnumerateDialUpEntries();
        f.engine->EnumerateDialUpEntries();
        QCOMPARE(f.work.Providers().Count, quint16(1));
        QCOMPARE(f.work.Providers().Records[0].ProviderName, longName.left(64));
    }

    // The 257th distinct name is refused; the current provider stays.
    void provider257Refused()
    {
        EngineFixture f;
        // P0 to P255 fill the table's 256 records. Each of these additions must succeed, and P9 is
        // then made current, which is record 9.
        for (int i = 0; i < 256; ++i)
            QVERIFY(f.engine->AddProvider(QStringLiteral("P%1").arg(i)));
        f.engine->SelectProvider(QStringLiteral("P9"));
        QVERIFY(!f.engine->AddProvider(QStringLiteral("One too many")));
        QCOMPARE(f.work.Providers().Count, quint16(256));
        QCOMPARE(f.work.Providers().Current, quint16(9));

        // UpdateStatistics runs first so that the display names P9. The refused selection that
        // follows must leave that name, the count and Current as they were.
        f.engine->UpdateStatistics();
        f.engine->SelectDialUpEntry(QStringLiteral("One too many"));
        QCOMPARE(f.work.Providers().Count, quint16(256));
        QCOMPARE(f.work.Providers().Current, quint16(9));
        QCOMPARE(f.work.Display().CurrentProviderName, QStringLiteral("P9"));
        // Refused with a message that names the entry.
        QCOMPARE(f.prompts.CallCount(), 1);
        QCOMPARE(f.prompts.LastCall().kind, int(Prompter::Warning));
        QVERIFY(f.prompts.LastCall().text.contains(QStringLiteral("\"One too many\"")));
    }

    // A user outside the allowed period hears "problem" and is offered the
    // user settings; nothing is dialled or timed.
    void refusedUser_data()
    {
        // In dial mode or with the manual timer, Connect at 18:00 is refused. Answering Yes opens
        // the Users section of the settings; answering No opens nothing.
        QTest::addColumn<bool>("dialMode");
        QTest::addColumn<int>("answer");
        QTest::newRow("dial, wants the settings") << true << int(Prompter::Yes);
        QTest::newRow("dial, declines") << true << int(Prompter::No);
        QTest::newRow("manual timer, wants the settings") << false << int(Prompter::Yes);
    }
    void refusedUser()
    {
        QFETCH(bool, dialMode);
        QFETCH(int, answer);
        EngineFixture f(At(2026, 3, 2, 18, 0));
        SignInDayUser(f);
        if (dialMode) {
            f.dialUp.SetEntries({QStringLiteral("Alpha")});
            f.engine->SelectDialUpEntry(QStringLiteral("Alpha"));
        } else {
            f.UseManualTimer();
        }
        // The answer is queued before Connect because the confirmation is asked during Connect.
        f.prompts.Queue(answer);

        f.engine->Connect();
        QVERIFY(!f.engine->SessionActive());
        QVERIFY(f.dialUp.DialledEntries().isEmpty());
        QCOMPARE(f.SoundsPlayed(), QStringList{QStringLiteral("problem.wav")});
        QCOMPARE(f.prompts.CallCount(), 1);
        QCOMPARE(f.prompts.LastCall().kind, int(Prompter::Confirmation));
        QCOMPARE(f.prompts.LastCall().text, NotPossible);
        QCOMPARE(f.prompts.LastCall().helpTopic,
                 QStringLiteral("Application Dialog Messages/Not possible to connect.htm"));
        // hooks.Sections records the settings sections that were opened, so it holds Users only
        // after a Yes.
        QCOMPARE(f.hooks.Sections, answer == Prompter::Yes
                                       ? QList<SettingsSection>{SettingsSection::Users}
                                       : QList<SettingsSection>{});
        QVERIFY(!f.hooks.Controls.Online);
        QCOMPARE(f.work.CallLog().Count, quint16(0));
    }

    // A connection the refused user made outside the program is hung up.
    void refusedUserConnectionHungUp()
    {
        // At 07:00 the kid is outside the period. The connection found at the tick is hung up by
        // its handle, 5, the problem sound plays, and the provider counts no call.
        EngineFixture f(At(2026, 3, 2, 7, 0));
        SignInDayUser(f);
        f.dialUp.SetEntries({QStringLiteral("Alpha")});
        f.engine->EnumerateDialUpEntries();
        f.work.EditDisplay().CurrentProviderName = QStringLiteral("Alpha");
        f.dialUp.AddConnection(QStringLiteral("Alpha"), {DialState::Connected, 0}, 5);
        f.engine->Tick();
        QVERIFY(!f.engine->SessionActive());
        QCOMPARE(f.dialUp.HungUpHandles(), QList<quint64>{5});
        QVERIFY(f.SoundsPlayed().contains(QStringLiteral("problem.wav")));
        QCOMPARE(f.work.Providers().Records[0].TodateCalls, quint16(0));
    }

    // Dialling an entry: the status list, the notifications and the session.
    void dialAndNotifications()
    {
        // Starting a dial raises, in order: busy on, a cleared status list, the attempt line, and
        // the list being shown. The controls are online while the dial is under way.
        EngineFixture f;
        f.DialEntry(QStringLiteral("Alpha"), 42);
        QCOMPARE(f.dialUp.DialledEntries(), QStringList{QStringLiteral("Alpha")});
        QVERIFY(f.engine->Dialling());
        QCOMPARE(f.hooks.Events,
                 (QStringList{QStringLiteral("busy on"), QStringLiteral("list clear"),
                              QStringLiteral("list + Attempting connection to Alpha"),
                              QStringLiteral("list show")}));
        QVERIFY(f.hooks.Controls.Online);

        f.dialUp.EmitState(42, DialState::PortOpened);
        QCOMPARE(f.work.Display().StatusText, QStringLiteral("Port opened"));
        // A state for handle 99 is not for this dial and starts nothing; only the states for
        // handle 42 move the session.
        f.dialUp.EmitState(99, DialState::DeviceConnected); // not our dial
        QVERIFY(!f.engine->SessionActive());
        f.dialUp.EmitState(42, DialState::DeviceConnected);
        QVERIFY(f.engine->SessionActive());
        QCOMPARE(f.work.Display().StatusText, QStringLiteral("Connected"));
        // The status list is hidden at the first tick of the session. The connected sound comes
        // with the Connected state, which arrives after timing has already begun at
        // DeviceConnected.
        f.TickSeconds(1);
        QVERIFY(f.hooks.Events.contains(QStringLiteral("list hide")));
        f.dialUp.EmitState(42, DialState::Connected);
        QCOMPARE(f.SoundsPlayed(),
                 (QStringList{QStringLiteral("connecting.wav"), QStringLiteral("connected.wav")}));
        f.TickSeconds(9);
        f.dialUp.EmitState(42, DialState::Disconnected);
        QVERIFY(!f.engine->SessionActive());
        // The 1 + 9 ticks after DeviceConnected give 10 s. Each state text is added to the list
        // exactly once.
        QCOMPARE(f.LastEntry().LogDuration, 10);
        QCOMPARE(f.hooks.Events.count(QStringLiteral("list + Port opened")), 1);
        QCOMPARE(f.hooks.Events.count(QStringLiteral("list + Disconnected")), 1);
    }

    // An error that comes with a dial state turns the status to "Not Connected" and adds an error
    // line to the list. The dial stays open until Disconnect hangs up the handle it was given.
    void dialErrorNotification()
    {
        EngineFixture f;
        f.dialUp.SetEntries({QStringLiteral("Alpha")});
        f.engine->SelectDialUpEntry(QStringLiteral("Alpha"));
        f.engine->Connect();
        f.dialUp.EmitState(f.dialUp.LastDialHandle(), DialState::ConnectingDevice, 678);
        QCOMPARE(f.work.Display().StatusText, QStringLiteral("Not Connected"));
        const QString line = f.hooks.Events.last();
        QVERIFY(line.startsWith(QStringLiteral("list + >Error 678: ")));
        // After its "list + >" prefix the list line is exactly 100 characters long, however long
        // the message behind error 678 is.
        QCOMPARE(line.size(), QStringLiteral("list + >").size() + 100);
        QVERIFY(f.engine->Dialling());
        f.engine->Disconnect();
        QVERIFY(!f.engine->Dialling());
        QCOMPARE(f.dialUp.HungUpHandles(), QList<quint64>{f.dialUp.LastDialHandle()});
    }

    // A dial that fails at once shows the error and hangs up; the commands
    // stay online so the user ends it with Disconnect.
    void dialFailures_data()
    {
        // A parameters error (623) stops the dial before it is made. A dial error (633) comes
        // after the dial and leads to a hang-up. In each row one of the two is 0, so their sum is
        // the error that is shown.
        QTest::addColumn<int>("paramsError");
        QTest::addColumn<int>("dialError");
        QTest::addColumn<bool>("dialled");
        QTest::newRow("stored parameters unreadable") << 623 << 0 << false;
        QTest::newRow("dial refused at once") << 0 << 633 << true;
    }
    void dialFailures()
    {
        QFETCH(int, paramsError);
        QFETCH(int, dialError);
        QFETCH(bool, dialled);
        EngineFixture f;
        f.dialUp.SetEntries({QStringLiteral("Alpha")});
        f.engine->SelectDialUpEntry(QStringLiteral("Alpha"));
        f.dialUp.SetDialParamsError(QStringLiteral("Alpha"), paramsError);
        f.dialUp.SetDialResult(dialError, true);
        f.engine->Connect();
        QCOMPARE(!f.dialUp.DialledEntries().isEmpty(), dialled);
        QCOMPARE(f.prompts.CallCount(), 1);
        QCOMPARE(f.prompts.LastCall().kind, int(Prompter::Error));
        // "Error 623:" and "Error 633:" are both ten characters long, so left(10) compares the
        // whole prefix. The message as a whole is exactly 100 characters.
        QCOMPARE(f.prompts.LastCall().text.left(10),
                 QStringLiteral("Error %1:").arg(paramsError + dialError));
        QCOMPARE(f.prompts.LastCall().text.size(), 100);
        QVERIFY(!f.engine->Dialling());
        QCOMPARE(f.dialUp.HungUpHandles().size(), dialled ? 1 : 0);
        // The controls stay online after the failure, so the user must end it with Disconnect.
        QVERIFY(f.hooks.Controls.Online);
    }

    // A whole dial on the shared fake service, its states arriving from the
    // event loop as the real backends deliver them.
    void dialThroughTheEventLoop()
    {
        EngineFixture f;
        // Here the dial's states come from the event loop and its connection
        // is listed, as the real backends do.
        f.dialUp.SetDialListsConnection(true);
        f.dialUp.SetEntries({QStringLiteral("Mobile"), QStringLiteral("DSL")});
        // Here the fake service plays each scripted state to the engine through the event loop
        // instead of through direct EmitState calls.
        f.dialUp.SetDialScript({{DialState::PortOpened, 0, 0},
                                {DialState::DeviceConnected, 0, 10},
                                {DialState::Connected, 0, 10}});
        f.engine->EnumerateDialUpEntries();
        f.engine->SelectDialUpEntry(QStringLiteral("DSL"));
        f.engine->Connect();
        QVERIFY(f.engine->Dialling());
        // QTRY_VERIFY and QTRY_COMPARE run the event loop until the scripted states have arrived,
        // then check the session and both sounds.
        QTRY_VERIFY(f.engine->SessionActive());
        QTRY_COMPARE(f.SoundsPlayed(), (QStringList{QStringLiteral("connecting.wav"),
                                                    QStringLiteral("connected.wav")}));
        QCOMPARE(f.work.Display().CurrentProviderName, QStringLiteral("DSL"));
        f.TickSeconds(4);
        f.engine->Disconnect();
        // Disconnect makes exactly one HangUp, and it is the last call the service saw, made with
        // the dial's own handle.
        QCOMPARE(f.dialUp.CountOf(QStringLiteral("HangUp")), 1);
        QCOMPARE(f.dialUp.Calls().last().Handle, f.dialUp.LastDialHandle());
        QCOMPARE(f.LastEntry().LogDuration, 4);
        // DSL is the second enumerated entry, so the logged provider index is 1.
        QCOMPARE(int(f.LastEntry().LogProvider), 1);
    }

    // The drop-down lists the phone book and picks an entry to dial.
    void dialUpMenu()
    {
        EngineFixture f;
        const QStringList book = {QStringLiteral("Alpha"), QStringLiteral("Beta")};
        f.dialUp.SetEntries(book);
        // The menu lists the phone book in order. When a later read fails it still shows two
        // items, the entries it read before.
        QVERIFY(f.engine->ShowDialUpMenu());
        QCOMPARE(f.engine->DialUpMenuItems(), book);
        f.dialUp.SetEntriesFail(true);
        QVERIFY(f.engine->ShowDialUpMenu());
        QCOMPARE(f.engine->DialUpMenuItems().size(), 2);

        f.dialUp.SetEntriesFail(false);
        f.engine->SelectDialUpEntry(QStringLiteral("Beta"));
        QVERIFY(f.engine->DialMode());
        QCOMPARE(f.work.Display().CurrentProviderName, QStringLiteral("Beta"));
        QCOMPARE(f.hooks.Lines.ProviderPanel, QStringLiteral(" Beta"));
        QCOMPARE(f.hooks.Controls.ConnectCaption(), QStringLiteral("Connect"));

        // During a session the menu cannot be opened, and selecting another entry leaves the
        // session's provider, Beta, current.
        f.engine->StartSession();
        QVERIFY(!f.engine->ShowDialUpMenu());
        f.engine->SelectDialUpEntry(QStringLiteral("Alpha"));
        QCOMPARE(f.work.Display().CurrentProviderName, QStringLiteral("Beta"));
    }

    // An entry that appears during a session is added without taking the
    // place of the session's provider.
    void newEntryDuringSessionKeepsProvider()
    {
        // The manual session runs on LAN, record 0. Gamma arrives through Announce halfway and
        // becomes record 1 without being made current, so all 3 ticks go to LAN.
        EngineFixture f;
        f.UseManualTimer();
        f.engine->Connect();
        f.TickSeconds(1);
        f.dialUp.SetEntriesFail(false);
        f.dialUp.SetEntries({QStringLiteral("Gamma")});
        f.dialUp.Announce();
        f.TickSeconds(1);
        QCOMPARE(f.work.Providers().Count, quint16(2));
        QCOMPARE(f.work.Display().CurrentProviderName, QStringLiteral("LAN"));
        QCOMPARE(f.work.Providers().Current, quint16(0));
        f.TickSeconds(1);
        f.engine->Disconnect();
        QCOMPARE(f.Provider(QStringLiteral("LAN")).TodateSeconds, 3);
    }

    // The on-connect actions run once, at the first tick of a session.
    void onConnectActions()
    {
        // Nothing runs at Connect itself. Over three ticks the window is minimised once, the URL
        // is opened once and the program is started once.
        EngineFixture f;
        f.UseManualTimer();
        MainSettings &s = f.work.Settings();
        s.OnConnectMinimise = true;
        s.OnConnectRunURL = true;
        s.OnConnectRunURLString = QStringLiteral("http://www.example.com/");
        s.OnConnectRunApplication = true;
        s.OnConnectRunAppString = QStringLiteral("/opt/mail tools/fetch");
        s.OnConnectRunAppParamsString = QStringLiteral("--all");
        f.engine->Connect();
        QVERIFY(!f.hooks.Events.contains(QStringLiteral("minimise")));
        f.TickSeconds(3);
        QCOMPARE(f.hooks.Events.count(QStringLiteral("minimise")), 1);
        QCOMPARE(f.shell.Opened(), QStringList{QStringLiteral("http://www.example.com/")});
        // The program path contains a space, so it is wrapped in double quotes and its parameters
        // follow after a space.
        QCOMPARE(f.shell.CommandLines(),
                 QStringList{QStringLiteral("\"/opt/mail tools/fetch\" --all")});
        // The on-connect work is bracketed by busy on and busy off, and busy off is the last
        // event.
        QCOMPARE(f.hooks.Events.last(), QStringLiteral("busy off"));
    }

    void stateTexts()
    {
        EngineFixture f;
        // StateText(state, error) maps a state code to its text. A code with no text gives an
        // empty string, and a nonzero error gives ">Error N:" followed by the message, whatever
        // the state.
        QCOMPARE(f.engine->StateText(0, 0), QStringLiteral("Opening port"));
        QCOMPARE(f.engine->StateText(21, 0), QStringLiteral("Logging on..."));
        QCOMPARE(f.engine->StateText(4099, 0), QStringLiteral("Password Expired"));
        QCOMPARE(f.engine->StateText(8193, 0), QStringLiteral("Disconnected"));
        QCOMPARE(f.engine->StateText(22, 0), QString());
        QCOMPARE(f.engine->StateText(8192, 5).left(9), QStringLiteral(">Error 5:"));
    }

    void connectionKind_data()
    {
        QTest::addColumn<bool>("online");
        QTest::addColumn<quint32>("flags");
        QTest::addColumn<ConnectionKind>("kind");
        QTest::addColumn<QString>("text");
        // Proxy beats Lan, and Lan beats Modem. ServiceInstalled alone counts as Modem. Offline is
        // Unknown even when Lan is set, and online with no flags is also Unknown.
        QTest::newRow("offline") << false << quint32(ConnectionFlag::Lan) << ConnectionKind::Unknown
                                 << "Unknown";
        QTest::newRow("service only") << true << quint32(ConnectionFlag::ServiceInstalled)
                                      << ConnectionKind::Modem << "RAS Modem";
        QTest::newRow("modem") << true << quint32(ConnectionFlag::Modem) << ConnectionKind::Modem
                               << "RAS Modem";
        QTest::newRow("lan beats modem")
            << true << quint32(ConnectionFlag::Modem | ConnectionFlag::Lan) << ConnectionKind::Lan
            << "LAN";
        QTest::newRow("proxy beats lan")
            << true << quint32(ConnectionFlag::Lan | ConnectionFlag::Proxy) << ConnectionKind::Proxy
            << "via Proxy";
        QTest::newRow("no flags") << true << quint32(0) << ConnectionKind::Unknown << "Unknown";
    }
    void connectionKind()
    {
        QFETCH(bool, online);
        QFETCH(quint32, flags);
        QFETCH(ConnectionKind, kind);
        QFETCH(QString, text);
        EngineFixture f;
        f.dialUp.SetConnectedState(online, flags);
        QCOMPARE(f.engine->CurrentConnectionKind(), kind);
        QCOMPARE(ConnectionKindText(kind), text);
    }

    // The provider panel, the status bar and the title.
    void statisticsTexts()
    {
        // 36000 s is 10 hours: the month shows "0010:00:00" with four-digit hours, today shows
        // "10:00:00", and 360000 s to date shows "0100:00:00". DayDate and MonthDate match the
        // fixture's date so that the totals count as this day's and this month's.
        EngineFixture f(At(2026, 1, 14, 15, 5, 9));
        f.UseManualTimer();
        rprovider &p = f.Provider(QStringLiteral("LAN"));
        p.MonthSeconds = 36000;
        p.TodaySeconds = 36000;
        p.TodateSeconds = 360000;
        p.TodateCalls = 12;
        p.DayDate = DateToSerial(QDate(2026, 1, 14));
        p.MonthDate = DateToSerial(QDate(2026, 1, 1));
        f.engine->UpdateStatistics();
        QCOMPARE(f.work.Display().TimeMonthText, QStringLiteral("0010:00:00"));
        QCOMPARE(f.work.Display().TimeTodayText, QStringLiteral("10:00:00"));
        QCOMPARE(f.work.Display().TimeTodateText, QStringLiteral("0100:00:00"));
        QCOMPARE(f.work.Display().CallCountText, QStringLiteral("12"));

        // The tariff price of 500 shows as 0.05 per minute. After 5 s the cost is already 0.050,
        // one whole unit's price, displayed with the three decimal places set here.
        f.AddTariff(Tariff(1, QStringLiteral("Peak"), 500));
        f.work.Formats().SetDisplayDecimalPlaces(3);
        f.engine->Connect();
        f.TickSeconds(5);
        // The clock started at 15:05:09, so five ticks make it 3:05:14 pm. The title shows the
        // time and cost of the session and the provider.
        QCOMPARE(f.work.Display().ClockText, QStringLiteral("3:05:14 pm - Wed, 14 January 2026"));
        QCOMPARE(f.work.Display().CostText, QStringLiteral("0.050"));
        QCOMPARE(f.work.Display().RateText, QStringLiteral("0.05 per.min"));
        QCOMPARE(f.hooks.Lines.StatusCost, QStringLiteral("Cost: 0.050"));
        QCOMPARE(f.hooks.Lines.StatusDuration, QStringLiteral("Connected: 00:00:05"));
        QCOMPARE(f.hooks.Lines.ClockPanel, f.work.Display().ClockText);
        QCOMPARE(f.hooks.Titles.last(), QStringLiteral("00:00:05 0.050 - LAN"));
        // Five ticks give five alarm checks, one per tick of the session.
        QCOMPARE(f.hooks.AlarmChecks, 5);

        f.work.Settings().ShowConnectionTimeOnTitle = false;
        f.TickSeconds(1);
        // With the connection time turned off the title goes back to its plain form at the next
        // tick, which is also the sixth alarm check.
        QCOMPARE(f.hooks.Titles.last(), QStringLiteral("Tollbeam 2"));
        f.engine->Disconnect();
        const int titles = f.hooks.Titles.size();
        f.TickSeconds(2);
        // After Disconnect the two idle ticks add no title and no alarm check, so both are made
        // only during a session.
        QCOMPARE(f.hooks.Titles.size(), titles);
        QCOMPARE(f.hooks.AlarmChecks, 6);
    }

    // The monitor decides on whether a provider is chosen, not on the words
    // shown for "no provider": an entry that happens to be called "None" is
    // a provider like any other.
    void entryNamedNoneIsAProvider()
    {
        // Selecting an entry called "None" gives no prompt and enables the commands in dial mode,
        // just as any other entry name would.
        EngineFixture f;
        f.dialUp.SetEntries({QStringLiteral("None")});
        f.engine->SelectDialUpEntry(QStringLiteral("None"));
        f.engine->Tick();
        QCOMPARE(f.prompts.CallCount(), 0);
        QVERIFY(f.hooks.Controls.CommandsAvailable);
        QVERIFY(f.hooks.Controls.ConnectEnabled());
        QVERIFY(f.engine->DialMode());
        QCOMPARE(f.hooks.Lines.ProviderPanel, QStringLiteral(" None"));
    }

    // Listeners hear of a session's start once and of its end once, after
    // its entry is in the log.
    void sessionSignals()
    {
        EngineFixture f;
        f.UseManualTimer();
        int logAtEnd = -1;
        // SessionEnded records the log size at the moment it fires. Matching the final count shows
        // that the entry is written before listeners hear of the end.
        QObject::connect(f.engine.get(), &TimingEngine::SessionEnded,
                         [&] { logAtEnd = f.work.CallLog().Count; });
        f.engine->Connect();
        QCOMPARE(f.hooks.SessionsStarted, 1);
        f.TickSeconds(3);
        // A second Connect during the session starts no second session, and a second Disconnect
        // does not end it again.
        f.engine->Connect();
        QCOMPARE(f.hooks.SessionsStarted, 1);
        QCOMPARE(f.hooks.SessionsEnded, 0);
        f.engine->Disconnect();
        f.engine->Disconnect();
        QCOMPARE(f.hooks.SessionsEnded, 1);
        QCOMPARE(logAtEnd, int(f.work.CallLog().Count));
        QVERIFY(logAtEnd > 0);
    }

    // With no provider (the service has not answered yet) the totals keep
    // their start values; the clock moves.
    void noProviderKeepsStartTexts()
    {
        // With an unsettled service and no provider, the to-date time keeps its start text with
        // five-digit hours and today's cost stays "0.00". The clock still advances by one second
        // per tick.
        EngineFixture f(At(2026, 1, 14, 9, 0, 0));
        f.dialUp.SetActiveConnectionsFail(true);
        f.dialUp.SetSettled(false);
        f.engine->Tick();
        QCOMPARE(f.work.Display().TimeTodateText, QStringLiteral("00000:00:00"));
        QCOMPARE(f.work.Display().CostTodayText, QStringLiteral("0.00"));
        const QString clock = f.work.Display().ClockText;
        f.TickSeconds(1);
        QVERIFY(f.work.Display().ClockText != clock);
        QCOMPARE(f.work.Display().ClockText, QStringLiteral("9:00:01 am - Wed, 14 January 2026"));
    }
};

// QTEST_GUILESS_MAIN builds main on a QCoreApplication without a GUI. The moc include is needed
// because the Q_OBJECT class is declared inside this .cpp.
QTEST_GUILESS_MAIN(TestConnectionMonitor)
#include "tst_connectionmonitor.moc"
