#include "base/calllog/usagestore.h"
#include "base/dialup/dialuperrors.h"
#include "base/dialup/networkmanagerdialup.h"
#include "base/platform/volumemeter.h"
#include "base/timing/enginefixture.h"
#include "base/timing/sessionusage.h"
#include "base/timing/timingtexts.h"
#include "support/namespacesysfs.h"
#include "support/realnmfixture.h"

#include <QSignalSpy>
#include <QtTest>

#include <memory>

namespace {

const QString Metered = QStringLiteral("Tollbeam Metered");
const QString SecondProfile = QStringLiteral("Tollbeam Metered Two");
const QString GatewayProfile = QStringLiteral("Tollbeam Metered Gateway");

// One tick is one second of the program's time; between two ticks the event
// loop runs this long for NetworkManager's answers and signals.
constexpr int TickGapMs = 200;

NetworkManagerDialUpOptions Options()
{
    NetworkManagerDialUpOptions options;
    // The machine's proxy settings must not turn the connection kind into
    // "Proxy".
    options.AskSystemProxy = false;
    return options;
}

// A connection of its own to the private bus, closed when it goes.
struct BusLink
{
    explicit BusLink(QDBusConnection connection) : Connection(std::move(connection)) {}
    ~BusLink() { QDBusConnection::disconnectFromBus(Connection.name()); }
    BusLink(const BusLink &) = delete;
    BusLink &operator=(const BusLink &) = delete;

    QDBusConnection Connection;
};

// The last state the backend reported for a dial, -1 before any.
int LastState(const QSignalSpy &spy, quint64 handle, int *error = nullptr)
{
    int state = -1;
    for (const QList<QVariant> &arguments : spy) {
        if (arguments.at(0).toULongLong() != handle)
            continue;
        state = arguments.at(1).toInt();
        if (error)
            *error = arguments.at(2).toInt();
    }
    return state;
}

// The program as the composition root builds it, on a fresh data folder: the
// NetworkManager backend on the private bus and, right after it, the timing
// engine, with a fake clock the test moves one second per tick.
struct Program
{
    explicit Program(RealNetworkManagerFixture &nm)
        : work(TestEnvironment(dir.path(), PlainFormats()), clock),
          desktop(player, shell, QStringLiteral("/snd"),
                  DesktopSettings{[] { return true; }, [] { return QString(); },
                                  [] { return QString(); }}),
          bus(nm.Connect()), backend(bus.Connection, Options()),
          engine(work, clock, backend, prompts, desktop)
    {
        hooks.Listen(engine);
    }

    // What the main window does when it opens, waiting for nothing.
    void Open()
    {
        work.Start();
        engine.EnumerateDialUpEntries();
        if (work.Providers().Count > 0)
            engine.UpdateStatistics();
        engine.UpdateDisplay();
        engine.PollConnection();
    }

    // A start once NetworkManager has answered (as on a later start, when the
    // provider is known already), ready to dial the metered profile.
    bool OpenWhenListed()
    {
        QDeadlineTimer deadline(5000);
        while (!Entries().contains(Metered) && !deadline.hasExpired())
            QTest::qWait(20);
        Open();
        return TickUntil(
            [this] {
                return engine.DialMode() && engine.Controls().ConnectEnabled() &&
                       work.Display().CurrentProviderName == Metered;
            },
            3);
    }

    QStringList Entries()
    {
        QStringList names;
        if (!backend.Entries(names))
            return {};
        return names;
    }

    void Tick()
    {
        clock.AdvanceMs(1000);
        engine.Tick();
    }
    void RunTicks(int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            QTest::qWait(TickGapMs);
            Tick();
        }
    }
    // Runs the event loop with a tick a second of program time until `done`
    // holds, for at most `ticks` ticks; whether it held.
    template <typename Done> bool TickUntil(Done done, int ticks)
    {
        for (int i = 0; i < ticks; ++i) {
            QTest::qWait(TickGapMs);
            if (done())
                return true;
            Tick();
        }
        QTest::qWait(TickGapMs);
        return done();
    }

    // A provider's call counters (today, this month, to date); empty when
    // there is none of that name.
    QList<int> Calls(const QString &name) const
    {
        const ProviderTable &providers = work.Providers();
        for (int i = 0; i < providers.Count; ++i) {
            const rprovider &p = providers.Records[size_t(i)];
            if (p.ProviderName == name)
                return {int(p.TodayCalls), int(p.MonthCalls), int(p.TodateCalls)};
        }
        return {};
    }

    QString SessionProvider() const
    {
        return work.Providers().Records[engine.Session().SessionProvider].ProviderName;
    }
    // The notices shown whose text holds `text`.
    int Notices(const QString &text) const
    {
        int count = 0;
        for (const ScriptedPrompter::Call &call : prompts.Calls()) {
            if (call.variant == ScriptedPrompter::VariantNotice && call.text.contains(text))
                ++count;
        }
        return count;
    }

    // The engine's state in one line, for a failure message.
    QString Describe()
    {
        QStringList notices;
        for (const ScriptedPrompter::Call &call : prompts.Calls())
            notices << call.text.left(60);
        QStringList names;
        const bool listed = backend.Entries(names);
        const ConnectControls &c = engine.Controls();
        return QStringLiteral("provider \"%1\", entries %2 [%3], dial mode %4, session %5 "
                              "(%6 s), commands %7, online %8, log entries %9, notices [%10]")
            .arg(work.Display().ProviderShown(),
                 listed ? QStringLiteral("ok") : QStringLiteral("failed"),
                 names.join(QStringLiteral(", ")))
            .arg(engine.DialMode())
            .arg(engine.SessionActive())
            .arg(engine.Session().CallSeconds)
            .arg(c.CommandsAvailable)
            .arg(c.Online)
            .arg(work.CallLog().Count)
            .arg(notices.join(QStringLiteral(" | ")));
    }

    QTemporaryDir dir;
    FakeClock clock{At(2026, 3, 2, 12, 0)};
    Workspace work;
    ScriptedPrompter prompts;
    RecordingSoundPlayer player;
    RecordingShell shell;
    DesktopHelpers desktop;
    RecordingHooks hooks;
    BusLink bus;
    NetworkManagerDialUp backend;
    TimingEngine engine;
};

} // namespace

// The NetworkManager backend and the timing engine against a real
// NetworkManager in a network namespace of its own, on a private bus, with a
// metered ethernet profile on a veth pair (support/realnmfixture.h). One
// daemon serves the whole run; each test leaves its connections down and
// only the metered profile behind.
class TestRealNetworkManager : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void init();
    void cleanup();

    void BackendDialsAndSeesTheHangUp();
    void FirstStartFindsTheProfileAndDials();
    void ConnectionEndedElsewhereEndsTheSession_data();
    void ConnectionEndedElsewhereEndsTheSession();
    void ProfilesAddedWhileRunningAppear();
    void DaemonStoppingEndsTheSessionAndIsFoundAgain_data();
    void DaemonStoppingEndsTheSessionAndIsFoundAgain();
    void DaemonStartedAgainIsFoundAndDials();
    void DisconnectLeavesOneEntry_data();
    void DisconnectLeavesOneEntry();
    void ProviderKeptAcrossARestart();

private:
    // Starts a session on the metered profile: dialled by the program or
    // started with nmcli.
    void StartSession(Program &program, bool dialledHere);

    std::unique_ptr<RealNetworkManagerFixture> m_nm;
};

void TestRealNetworkManager::initTestCase()
{
    QString why;
    if (!RealNetworkManagerFixture::Available(why))
        QSKIP(qPrintable(why));
    m_nm = std::make_unique<RealNetworkManagerFixture>();
    QVERIFY2(m_nm->Start(why), qPrintable(why));
    QVERIFY2(m_nm->AddMeteredEthernetProfile(Metered), qPrintable(m_nm->LastError()));
    QVERIFY2(m_nm->Profiles().contains(Metered), qPrintable(m_nm->LastError()));
}

void TestRealNetworkManager::init()
{
    if (m_nm->DaemonRunning())
        return;
    QString why;
    QVERIFY2(m_nm->StartDaemon(why) && m_nm->WaitUntilAnswering(),
             qPrintable(why + m_nm->DaemonLogTail()));
}

void TestRealNetworkManager::cleanup()
{
    if (QTest::currentTestFailed())
        qWarning().noquote() << "NetworkManager's log:\n" << m_nm->DaemonLogTail();
    if (!m_nm->DaemonRunning())
        return;
    const QStringList active = m_nm->ActiveProfiles();
    for (const QString &id : {Metered, SecondProfile, GatewayProfile}) {
        if (active.contains(id))
            m_nm->Down(id);
    }
    const QStringList profiles = m_nm->Profiles();
    for (const QString &id : {SecondProfile, GatewayProfile}) {
        if (profiles.contains(id))
            m_nm->Delete(id);
    }
}

void TestRealNetworkManager::StartSession(Program &program, bool dialledHere)
{
    if (dialledHere)
        program.engine.Connect();
    else
        QVERIFY2(m_nm->Up(Metered), qPrintable(m_nm->LastError()));
    // A connection started elsewhere is noticed within two seconds.
    QVERIFY2(program.TickUntil([&] { return program.engine.SessionActive(); }, 2),
             qPrintable(program.Describe()));
    QCOMPARE(program.SessionProvider(), Metered);
    QVERIFY(m_nm->ActiveProfiles().contains(Metered));
}

// The fixture's own path: the backend lists the profile, dials it through
// NetworkManager and reports the hang-up made with nmcli.
void TestRealNetworkManager::BackendDialsAndSeesTheHangUp()
{
    const BusLink bus(m_nm->Connect());
    NetworkManagerDialUp backend(bus.Connection, Options());
    QSignalSpy states(&backend, &DialUpService::DialStateChanged);
    QStringList names;
    QTRY_VERIFY_WITH_TIMEOUT(backend.Entries(names) && names.contains(Metered), 5000);

    DialParams params;
    QCOMPARE(backend.EntryDialParams(Metered, params), 0);
    quint64 handle = 0;
    QCOMPARE(backend.Dial(Metered, params, handle), 0);
    QTRY_COMPARE_WITH_TIMEOUT(LastState(states, handle), DialState::Connected, 10000);
    QVERIFY(m_nm->ActiveProfiles().contains(Metered));
    // The backend's list follows NetworkManager's signals, a moment after
    // the state on a busy machine.
    QList<DialConnection> connections;
    QTRY_VERIFY_WITH_TIMEOUT(backend.ActiveConnections(connections) && connections.size() == 1,
                             5000);
    QCOMPARE(connections.first().EntryName, Metered);

    QVERIFY2(m_nm->Down(Metered), qPrintable(m_nm->LastError()));
    int error = -1;
    QTRY_COMPARE_WITH_TIMEOUT(LastState(states, handle, &error), DialState::Disconnected, 2000);
    QCOMPARE(error, 0); // it was connected: hanging up is no failure
    QVERIFY(!m_nm->ActiveProfiles().contains(Metered));
    QTRY_VERIFY_WITH_TIMEOUT(backend.ActiveConnections(connections) && connections.isEmpty(), 2000);
}

// A fresh data folder, the engine made right after the backend: the profile
// becomes the provider as soon as NetworkManager has answered, without the
// "no dial-up accounts" notice, and Connect dials it.
void TestRealNetworkManager::FirstStartFindsTheProfileAndDials()
{
    Program program(*m_nm);
    program.Open();
    QVERIFY2(program.TickUntil(
                 [&] {
                     return program.engine.ProviderExists(Metered) &&
                            program.engine.Controls().ConnectEnabled();
                 },
                 5),
             qPrintable(program.Describe()));
    QCOMPARE(program.work.Display().CurrentProviderName, Metered);
    QCOMPARE(program.Notices(TimingTexts::NoAccounts()), 0);
    QVERIFY(program.engine.DialMode());

    program.engine.Connect();
    QVERIFY2(program.TickUntil([&] { return program.engine.SessionActive(); }, 5),
             qPrintable(program.Describe()));
    QCOMPARE(program.SessionProvider(), Metered);
    QVERIFY(m_nm->ActiveProfiles().contains(Metered));
    QCOMPARE(program.Notices(TimingTexts::NoAccounts()), 0);
}

// A daemon just started again: the program finds its profile within a few
// seconds, offers Connect, and dials it.
static void FindsTheDaemonAgainAndDials(Program &program, RealNetworkManagerFixture &nm)
{
    QVERIFY2(program.TickUntil([&] { return program.Entries().contains(Metered); }, 25),
             qPrintable(program.Describe()));
    QVERIFY2(
        program.TickUntil(
            [&] { return program.engine.DialMode() && program.engine.Controls().ConnectEnabled(); },
            3),
        qPrintable(program.Describe()));
    program.engine.Connect();
    QVERIFY2(program.TickUntil([&] { return program.engine.SessionActive(); }, 5),
             qPrintable(program.Describe()));
    QCOMPARE(program.SessionProvider(), Metered);
    QVERIFY(nm.ActiveProfiles().contains(Metered));
}

// The two ways a session starts: dialled here, or by nmcli elsewhere.
static void AddStartKinds()
{
    QTest::addColumn<bool>("dialledHere");
    QTest::newRow("dialled by the program") << true;
    QTest::newRow("started with nmcli") << false;
}

void TestRealNetworkManager::ConnectionEndedElsewhereEndsTheSession_data()
{
    AddStartKinds();
}

// nmcli c down (as the cable or the modem would) ends and logs the session
// within two seconds, with the time it really lasted, and the commands go
// back offline.
void TestRealNetworkManager::ConnectionEndedElsewhereEndsTheSession()
{
    QFETCH(bool, dialledHere);
    Program program(*m_nm);
    QVERIFY2(program.OpenWhenListed(), qPrintable(program.Describe()));
    StartSession(program, dialledHere);
    if (QTest::currentTestFailed())
        return;
    program.RunTicks(3);
    QVERIFY2(program.engine.SessionActive() && program.engine.Session().CallSeconds >= 3,
             qPrintable(program.Describe()));

    const int logged = program.work.CallLog().Count;
    const qint64 seconds = program.engine.Session().CallSeconds;
    QVERIFY2(m_nm->Down(Metered), qPrintable(m_nm->LastError()));
    QVERIFY2(program.TickUntil([&] { return !program.engine.SessionActive(); }, 2),
             qPrintable(program.Describe()));
    QCOMPARE(program.work.CallLog().Count, logged + 1);
    const rcalllog &entry = program.work.CallLog().Records[size_t(logged)];
    QVERIFY2(
        entry.LogDuration >= seconds && entry.LogDuration <= seconds + 2,
        qPrintable(QStringLiteral("logged %1 s for %2 s").arg(entry.LogDuration).arg(seconds)));
    QVERIFY2(!program.engine.Controls().Online, qPrintable(program.Describe()));
    QVERIFY(program.engine.Controls().ConnectEnabled());
    QVERIFY(!program.hooks.Controls.Online);
}

// A profile added with nmcli while the program runs becomes an entry and a
// provider without a restart; deleted, it leaves the phone book.
void TestRealNetworkManager::ProfilesAddedWhileRunningAppear()
{
    Program program(*m_nm);
    QVERIFY2(program.OpenWhenListed(), qPrintable(program.Describe()));
    QVERIFY(!program.engine.ProviderExists(SecondProfile));

    QVERIFY2(m_nm->AddMeteredEthernetProfile(SecondProfile), qPrintable(m_nm->LastError()));
    QVERIFY2(program.TickUntil(
                 [&] {
                     return program.Entries().contains(SecondProfile) &&
                            program.engine.ProviderExists(SecondProfile);
                 },
                 3),
             qPrintable(program.Describe()));
    QVERIFY(program.engine.ShowDialUpMenu());
    QCOMPARE(program.engine.DialUpMenuItems(), (QStringList{Metered, SecondProfile}));
    // The provider in use stays the chosen one.
    QCOMPARE(program.work.Display().CurrentProviderName, Metered);

    QVERIFY2(m_nm->Delete(SecondProfile), qPrintable(m_nm->LastError()));
    QVERIFY2(program.TickUntil([&] { return !program.Entries().contains(SecondProfile); }, 3),
             qPrintable(program.Describe()));
    QVERIFY(program.engine.ShowDialUpMenu());
    QCOMPARE(program.engine.DialUpMenuItems(), QStringList{Metered});
}

void TestRealNetworkManager::DaemonStoppingEndsTheSessionAndIsFoundAgain_data()
{
    AddStartKinds();
}

// NetworkManager stopping during a session ends and logs it with the
// "NetworkManager stopped" message and leaves the commands offline. The link
// stays up meanwhile (as NetworkManager leaves it): started again, the
// daemon takes it over with its profile, and the program times it again from
// then on, as a connection started elsewhere; hung up, it dials it again.
void TestRealNetworkManager::DaemonStoppingEndsTheSessionAndIsFoundAgain()
{
    QFETCH(bool, dialledHere);
    Program program(*m_nm);
    QVERIFY2(program.OpenWhenListed(), qPrintable(program.Describe()));
    StartSession(program, dialledHere);
    if (QTest::currentTestFailed())
        return;
    program.RunTicks(2);

    const int logged = program.work.CallLog().Count;
    m_nm->StopDaemon();
    QVERIFY2(program.TickUntil([&] { return !program.engine.SessionActive(); }, 2),
             qPrintable(program.Describe()));
    QCOMPARE(program.work.CallLog().Count, logged + 1);
    QCOMPARE(program.Notices(program.backend.ErrorText(DialError::ServiceStopped)), 1);
    QVERIFY2(!program.engine.Controls().Online, qPrintable(program.Describe()));
    QVERIFY(!program.hooks.Controls.Online);
    QStringList names;
    QVERIFY(!program.backend.Entries(names));

    // Straight back to the event loop: the program meets the daemon while it
    // is still exporting its objects.
    QString why;
    QVERIFY2(m_nm->StartDaemon(why), qPrintable(why));
    QVERIFY2(program.TickUntil([&] { return program.engine.SessionActive(); }, 25),
             qPrintable(program.Describe()));
    QCOMPARE(program.SessionProvider(), Metered);
    QVERIFY(m_nm->ActiveProfiles().contains(Metered));
    program.RunTicks(2);
    program.engine.Disconnect();
    QVERIFY2(program.TickUntil([&] { return !m_nm->ActiveProfiles().contains(Metered); }, 10),
             qPrintable(program.Describe()));
    program.RunTicks(2);
    QCOMPARE(program.work.CallLog().Count, logged + 2);
    QCOMPARE(program.work.Display().CurrentProviderName, Metered);
    program.engine.Connect();
    QVERIFY2(program.TickUntil([&] { return program.engine.SessionActive(); }, 5),
             qPrintable(program.Describe()));
    QCOMPARE(program.SessionProvider(), Metered);
}

// NetworkManager stopped and started again while the program is idle: the
// program meets the new daemon before it has exported its objects and keeps
// asking until they answer.
void TestRealNetworkManager::DaemonStartedAgainIsFoundAndDials()
{
    Program program(*m_nm);
    QVERIFY2(program.OpenWhenListed(), qPrintable(program.Describe()));
    m_nm->StopDaemon();
    QVERIFY2(program.TickUntil([&] { return program.Entries().isEmpty(); }, 2),
             qPrintable(program.Describe()));

    QString why;
    QVERIFY2(m_nm->StartDaemon(why), qPrintable(why));
    FindsTheDaemonAgainAndDials(program, *m_nm);
}

void TestRealNetworkManager::DisconnectLeavesOneEntry_data()
{
    QTest::addColumn<QString>("profile");
    QTest::addColumn<int>("cycles");
    QTest::newRow("without a gateway") << Metered << 3;
    // NetworkManager reports the machine online through it: the line must
    // still be timed as the profile, never as "LAN".
    QTest::newRow("with a default gateway") << GatewayProfile << 10;
}

// Connect and Disconnect in the program, again and again: each cycle logs
// exactly one entry under the profile and counts one call, although
// NetworkManager still lists the connection for a while as it tears it
// down; the profile stays the provider and Connect dials it again.
void TestRealNetworkManager::DisconnectLeavesOneEntry()
{
    QFETCH(QString, profile);
    QFETCH(int, cycles);
    if (profile == GatewayProfile)
        QVERIFY2(m_nm->AddMeteredProfileWithGateway(profile), qPrintable(m_nm->LastError()));
    Program program(*m_nm);
    program.Open();
    QVERIFY2(program.TickUntil(
                 [&] {
                     return program.Entries().contains(profile) &&
                            program.engine.ProviderExists(profile) &&
                            program.engine.Controls().ConnectEnabled();
                 },
                 5),
             qPrintable(program.Describe()));
    program.engine.SelectDialUpEntry(profile);
    // The session's volume as the program counts it, on the link's counters.
    NamespaceSysfs sysfs(m_nm->Namespace());
    QVERIFY(sysfs.Mounted());
    SysfsVolumeMeter meter(sysfs.NetRoot());
    SessionUsage usage(meter, [] { return QString(); });
    program.engine.SetSessionUsage(&usage);
    for (int cycle = 0; cycle < cycles; ++cycle) {
        const int logged = program.work.CallLog().Count;
        const QList<int> calls = program.Calls(profile);
        QCOMPARE(calls.size(), 3);
        program.engine.Connect();
        QVERIFY2(program.TickUntil([&] { return program.engine.SessionActive(); }, 5),
                 qPrintable(program.Describe()));
        QCOMPARE(program.SessionProvider(), profile);
        program.RunTicks(2);
        // Through the gateway the bytes cross the link and count.
        const bool throughGateway = profile == GatewayProfile && cycle == 0;
        if (throughGateway) {
            QVERIFY2(m_nm->PingGateway(5, 1000), qPrintable(m_nm->LastError()));
            program.RunTicks(1);
            QVERIFY2(usage.SessionTotal().Sent >= 5 * 1000,
                     qPrintable(QString::number(usage.SessionTotal().Sent)));
            QVERIFY(usage.SessionTotal().Received >= 5 * 1000);
        }
        program.engine.Disconnect();
        QVERIFY2(program.TickUntil([&] { return !m_nm->ActiveProfiles().contains(profile); }, 10),
                 qPrintable(program.Describe()));
        program.RunTicks(3);
        QVERIFY2(!program.engine.SessionActive(), qPrintable(program.Describe()));
        QCOMPARE(program.work.CallLog().Count, logged + 1);
        // Every call counter counts the one call.
        QCOMPARE(program.Calls(profile), (QList<int>{calls[0] + 1, calls[1] + 1, calls[2] + 1}));
        if (throughGateway) {
            const rcalllog &written = program.work.CallLog().Records[size_t(logged)];
            const std::optional<ByteCounters> kept =
                program.work.Usage().SegmentVolume(written.StartStamp, profile, written.LogUser);
            QVERIFY(kept && kept->Sent >= 5 * 1000);
        }
        const rcalllog &entry = program.work.CallLog().Records[size_t(logged)];
        QCOMPARE(program.work.Providers().Records[entry.LogProvider].ProviderName, profile);
        QVERIFY(entry.LogDuration >= 2);
        QCOMPARE(program.work.Display().CurrentProviderName, profile);
        QVERIFY2(program.engine.DialMode(), qPrintable(program.Describe()));
    }
}

// After a disconnect and a restart of NetworkManager the chosen profile is
// still the provider, and Connect dials it (never "LAN").
void TestRealNetworkManager::ProviderKeptAcrossARestart()
{
    Program program(*m_nm);
    QVERIFY2(program.OpenWhenListed(), qPrintable(program.Describe()));
    StartSession(program, true);
    if (QTest::currentTestFailed())
        return;
    program.RunTicks(2);
    program.engine.Disconnect();
    QVERIFY2(program.TickUntil([&] { return !m_nm->ActiveProfiles().contains(Metered); }, 10),
             qPrintable(program.Describe()));
    m_nm->StopDaemon();
    QVERIFY2(program.TickUntil([&] { return program.Entries().isEmpty(); }, 3),
             qPrintable(program.Describe()));
    QString why;
    QVERIFY2(m_nm->StartDaemon(why), qPrintable(why));
    FindsTheDaemonAgainAndDials(program, *m_nm);
    QCOMPARE(program.work.Display().CurrentProviderName, Metered);
}

QTEST_GUILESS_MAIN(TestRealNetworkManager)
#include "tst_realnetworkmanager.moc"
