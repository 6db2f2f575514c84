/*
 * Tests the NetworkManager dial-up backend in two parts. Mapping feeds lists of
 * NmConnectionSnapshot into AdvanceNmProgress and compares the flattened state/error pairs, with
 * no bus at all. The other tests need the DBusMockFixture. initTestCase starts a private bus and
 * looks for python-dbusmock once, recording a skip reason if either fails. Each bus test calls
 * REQUIRE_MOCK to start the mock NetworkManager or skip, adds profiles and devices through the
 * fixture, builds a service with MakeService, waits for IsReady and watches DialStateChanged
 * through a QSignalSpy. cleanup stops the mock after every test.
 */
#include "base/dialup/dialuperrors.h"
#include "base/dialup/networkmanagerdialup.h"
#include "base/dialup/nmstatemap.h"
#include "support/dbusmockfixture.h"

#include <QFile>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

#include <memory>

namespace {

using Snapshot = NmConnectionSnapshot;

// The path AddModemDevice is expected to return for ttyUSB0, checked in DialReportsStatesInOrder.
const QString ModemPath = QStringLiteral("/org/freedesktop/NetworkManager/Devices/ttyUSB0");
const QString MobileUuid = QStringLiteral("11111111-1111-4111-8111-111111111111");
const QString DslUuid = QStringLiteral("22222222-2222-4222-8222-222222222222");

// A snapshot with a device: the active connection is still activating, and the device's state and
// reason drive the mapping.
Snapshot Device(uint state, uint reason = 0)
{
    Snapshot now;
    now.ActiveState = NmActiveState::Activating;
    now.HasDevice = true;
    now.DeviceState = state;
    now.DeviceReason = reason;
    return now;
}

// A snapshot without a device, so only the active connection's state and reason count.
Snapshot ActiveOnly(uint state, uint reason = 0)
{
    Snapshot now;
    now.ActiveState = state;
    now.ActiveReason = reason;
    return now;
}

// Marks the active connection as gone; in the mapping rows this ends a connected dial and adds
// nothing after a failure.
Snapshot Removed(uint reason = 0)
{
    Snapshot now = ActiveOnly(NmActiveState::Activated, reason);
    now.Removed = true;
    return now;
}

// Each status becomes two numbers, state then error, to match the shape of the `reported` column.
QList<int> Flatten(const QList<DialStatus> &states)
{
    QList<int> flat;
    for (const DialStatus &status : states)
        flat << status.State << status.Error;
    return flat;
}

// Keeps only the signals for `handle`, flattened the same way; the signal's arguments are handle,
// state and error, in that order.
QList<int> SpyStates(const QSignalSpy &spy, quint64 handle)
{
    QList<int> flat;
    for (const QList<QVariant> &arguments : spy) {
        if (arguments.at(0).toULongLong() == handle)
            flat << arguments.at(1).toInt() << arguments.at(2).toInt();
    }
    return flat;
}

NmSettings Setting(const QString &name, const QVariantMap &values)
{
    NmSettings settings;
    settings.insert(name, values);
    return settings;
}

} // namespace

// The NetworkManager backend, against python-dbusmock's NetworkManager on a
// private bus the test starts. The mapping of NetworkManager's states to the
// dial-up states is checked on its own first; it needs no bus.
class TestNetworkManagerDialUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void cleanup();

    void Mapping_data();
    void Mapping();

    void EntriesAreDialUpProfilesInOrder_data();
    void EntriesAreDialUpProfilesInOrder();
    void EntriesFollowProfileChanges();
    void DialParamsWithoutSecrets();
    void DialReportsStatesInOrder();
    void DialAnsweredActivatedAtOnce();
    void HangUpEndsTheConnection();
    void LineDroppedFromOutside();
    void FailedActivationGivesErrorCode();
    void RefusedActivationGivesErrorCode();
    void OutsideConnectionsAreListed();
    void ConnectedStateFlags_data();
    void ConnectedStateFlags();
    void SystemProxyGivesProxyFlag();
    void ServiceAbsentMeansFailure();
    void EntryEditor();

private:
    bool StartMock();
    std::unique_ptr<NetworkManagerDialUp> MakeService(NetworkManagerDialUpOptions options = {});
    void AddStandardProfiles();

    DBusMockFixture m_fixture;
    QString m_skipReason;
    QString m_mobile;
    QString m_dsl;
};

void TestNetworkManagerDialUp::initTestCase()
{
    QString why;
    // A bus that will not start, or a missing python-dbusmock, only sets m_skipReason; the bus
    // tests skip with that reason while Mapping still runs.
    if (!m_fixture.StartBus(why)) {
        m_skipReason = why;
        return;
    }
    if (DBusMockFixture::FindDBusMockPython(why).isEmpty())
        m_skipReason = why;
}

void TestNetworkManagerDialUp::cleanupTestCase()
{
    m_fixture.StopBus();
}

void TestNetworkManagerDialUp::init()
{
    // Clears the profile paths that AddStandardProfiles filled in during a previous test.
    m_mobile.clear();
    m_dsl.clear();
}

void TestNetworkManagerDialUp::cleanup()
{
    // Stopping the mock after each test means the next test starts it afresh through REQUIRE_MOCK.
    m_fixture.StopNetworkManager();
}

bool TestNetworkManagerDialUp::StartMock()
{
    // Once a reason is recorded, later tests skip at once instead of trying again.
    if (!m_skipReason.isEmpty())
        return false;
    QString why;
    if (!m_fixture.StartNetworkManager(why)) {
        m_skipReason = why;
        return false;
    }
    return true;
}

// QSKIP returns from the calling test function, so the check has to expand inside it as a macro
// rather than live in a helper.
#define REQUIRE_MOCK()                                                                             \
    do {                                                                                           \
        if (!StartMock())                                                                          \
            QSKIP(qPrintable(m_skipReason));                                                       \
    } while (false)

std::unique_ptr<NetworkManagerDialUp>
TestNetworkManagerDialUp::MakeService(NetworkManagerDialUpOptions options)
{
    // AskSystemProxy is forced off so the flags do not depend on the machine's proxy settings;
    // SystemProxyGivesProxyFlag builds its service directly to keep the option's default.
    options.AskSystemProxy = false;
    auto service = std::make_unique<NetworkManagerDialUp>(m_fixture.Connect(), options);
    return service;
}

void TestNetworkManagerDialUp::AddStandardProfiles()
{
    // Mobile has password-flags 0 and Home DSL has 2, which DialParamsWithoutSecrets reads back as
    // PasswordStored true and false.
    m_mobile = m_fixture.AddProfile(
        QStringLiteral("Mobile"), QStringLiteral("gsm"), MobileUuid,
        Setting(QStringLiteral("gsm"), {{QStringLiteral("username"), QStringLiteral("web")},
                                        {QStringLiteral("apn"), QStringLiteral("internet")},
                                        {QStringLiteral("password-flags"), 0u}}));
    m_dsl = m_fixture.AddProfile(
        QStringLiteral("Home DSL"), QStringLiteral("pppoe"), DslUuid,
        Setting(QStringLiteral("pppoe"), {{QStringLiteral("username"), QStringLiteral("me@isp")},
                                          {QStringLiteral("password-flags"), 2u}}));
    // An empty path means the fixture refused the profile, and its last error says why.
    QVERIFY2(!m_mobile.isEmpty() && !m_dsl.isEmpty(), qPrintable(m_fixture.LastError()));
}

// ---------------------------------------------------------------------------

void TestNetworkManagerDialUp::Mapping_data()
{
    QTest::addColumn<QList<Snapshot>>("snapshots");
    QTest::addColumn<QList<int>>("reported"); // state, error, state, error...

    using namespace NmDeviceState;
    // Traced: activating gives 0, a disconnected device adds nothing yet, Prepare gives 1, Config
    // 2, NeedAuth both 3 and 5, IpConfig 14, IpCheck 18 and Activated 8192.
    QTest::newRow("modem dial, step by step")
        << QList<Snapshot>{ActiveOnly(NmActiveState::Activating),
                           Device(Disconnected),
                           Device(Prepare),
                           Device(Config),
                           Device(NeedAuth),
                           Device(IpConfig),
                           Device(IpCheck),
                           Device(Activated)}
        << QList<int>{0, 0, 1, 0, 2, 0, 3, 0, 5, 0, 14, 0, 18, 0, 8192, 0};
    // Config gives 2; IpConfig first fills in the skipped 3 and then gives 14.
    QTest::newRow("device connected is reported once, even when skipped")
        << QList<Snapshot>{Device(Config), Device(IpConfig), Device(Activated)}
        << QList<int>{2, 0, 3, 0, 14, 0, 8192, 0};
    // With no device state seen, Activated alone yields 3 and then 8192.
    QTest::newRow("activated at once")
        << QList<Snapshot>{ActiveOnly(NmActiveState::Activated)} << QList<int>{3, 0, 8192, 0};
    // NeedAuth passes through 3 on its way to 5; the later Config would map to 2, below 3, so it
    // is dropped.
    QTest::newRow("no fall back below device connected after asking for secrets")
        << QList<Snapshot>{Device(Config), Device(NeedAuth), Device(Config), Device(IpConfig)}
        << QList<int>{2, 0, 3, 0, 5, 0, 14, 0};
    // A state equal to the last one reported adds nothing.
    QTest::newRow("repeated states are not repeated")
        << QList<Snapshot>{Device(Prepare), Device(Prepare), Device(Config)}
        << QList<int>{1, 0, 2, 0};
    // The error is DeviceReasonBase plus the device reason, 23 here; the removal that follows adds
    // nothing.
    QTest::newRow("device failure carries its reason")
        << QList<Snapshot>{Device(Config), Device(Failed, 23), Removed()}
        << QList<int>{2, 0, 8193, DialError::DeviceReasonBase + 23};
    // A zero reason still yields a nonzero error, 1001, so this failure does not read as a clean
    // end.
    QTest::newRow("device failure without reason is still an error")
        << QList<Snapshot>{Device(Failed, 0)} << QList<int>{8193, 1001};
    // Reason 2 on the way down after connecting still ends with error 0, and the removal adds
    // nothing.
    QTest::newRow("hang-up after connecting ends without error")
        << QList<Snapshot>{ActiveOnly(NmActiveState::Activated),
                           ActiveOnly(NmActiveState::Deactivating, 2),
                           ActiveOnly(NmActiveState::Deactivated, 2), Removed(2)}
        << QList<int>{3, 0, 8192, 0, 8193, 0};
    // Before connecting, an active-connection reason becomes ActiveReasonBase plus that reason, 9
    // here.
    QTest::newRow("connection ended before connecting with a failure reason")
        << QList<Snapshot>{Device(Config), ActiveOnly(NmActiveState::Deactivated, 9)}
        << QList<int>{2, 0, 8193, DialError::ActiveReasonBase + 9};
    // Reason 2 before connecting gives error 0, unlike reason 9 in the row above.
    QTest::newRow("connection withdrawn by the user before connecting")
        << QList<Snapshot>{Device(Prepare), ActiveOnly(NmActiveState::Deactivated, 2)}
        << QList<int>{1, 0, 8193, 0};
    // Falling back to Disconnected ends the dial only because device-connected state 3 was already
    // reached.
    QTest::newRow("line dropped after device connected")
        << QList<Snapshot>{Device(IpConfig), Device(Disconnected)}
        << QList<int>{3, 0, 14, 0, 8193, 0};
    // Once connected, removal ends the dial with error 0 whatever reason it carries.
    QTest::newRow("removed after connecting, even with a failure reason")
        << QList<Snapshot>{Device(Activated), Removed(3)} << QList<int>{3, 0, 8192, 0, 8193, 0};
    // A device that is deactivating reports nothing.
    QTest::newRow("deactivating device changes nothing")
        << QList<Snapshot>{Device(Activated), Device(Deactivating)} << QList<int>{3, 0, 8192, 0};
}

void TestNetworkManagerDialUp::Mapping()
{
    QFETCH(QList<Snapshot>, snapshots);
    QFETCH(QList<int>, reported);
    NmProgress progress;
    QList<int> all;
    // One NmProgress carries state across all snapshots of a row, which is what the skip and
    // no-repeat rules depend on.
    for (const Snapshot &now : snapshots)
        all += Flatten(AdvanceNmProgress(progress, now));
    QCOMPARE(all, reported);
    // Status must match the last reported pair: the state at size - 2 and the error as the last
    // element.
    QCOMPARE(progress.Status().State, reported.at(reported.size() - 2));
    QCOMPARE(progress.Status().Error, reported.last());
}

// ---------------------------------------------------------------------------

void TestNetworkManagerDialUp::EntriesAreDialUpProfilesInOrder_data()
{
    QTest::addColumn<QStringList>("extraTypes");
    QTest::addColumn<QStringList>("entries");

    // Profiles come out in the order they were added. Office LAN, Cafe and the guessed-metered
    // profile are left out, while the ethernet profile with metered set to 1 is kept.
    QTest::newRow("modem-like and metered")
        << QStringList()
        << QStringList{QStringLiteral("Mobile"),         QStringLiteral("Home DSL"),
                       QStringLiteral("Metered Office"), QStringLiteral("Phone BT"),
                       QStringLiteral("ADSL Line"),      QStringLiteral("Old CDMA")};
    // Naming wireguard in ExtraProfileTypes adds Tunnel at its place in that order.
    QTest::newRow("with an extra type")
        << QStringList{QStringLiteral("wireguard")}
        << QStringList{QStringLiteral("Mobile"),         QStringLiteral("Home DSL"),
                       QStringLiteral("Metered Office"), QStringLiteral("Tunnel"),
                       QStringLiteral("Phone BT"),       QStringLiteral("ADSL Line"),
                       QStringLiteral("Old CDMA")};
}

void TestNetworkManagerDialUp::EntriesAreDialUpProfilesInOrder()
{
    QFETCH(QStringList, extraTypes);
    QFETCH(QStringList, entries);
    REQUIRE_MOCK();

    m_fixture.AddProfile(QStringLiteral("Office LAN"), QStringLiteral("802-3-ethernet"),
                         QStringLiteral("aaaaaaaa-0000-4000-8000-000000000001"));
    AddStandardProfiles();
    // NetworkManager's metered values: 1 yes, 2 no, 3 guessed yes.
    m_fixture.AddProfile(QStringLiteral("Metered Office"), QStringLiteral("802-3-ethernet"),
                         QStringLiteral("aaaaaaaa-0000-4000-8000-000000000002"),
                         Setting(QStringLiteral("connection"), {{QStringLiteral("metered"), 1}}));
    m_fixture.AddProfile(QStringLiteral("Guessed Metered"), QStringLiteral("802-3-ethernet"),
                         QStringLiteral("aaaaaaaa-0000-4000-8000-000000000003"),
                         Setting(QStringLiteral("connection"), {{QStringLiteral("metered"), 3}}));
    m_fixture.AddProfile(QStringLiteral("Tunnel"), QStringLiteral("wireguard"),
                         QStringLiteral("aaaaaaaa-0000-4000-8000-000000000004"));
    m_fixture.AddProfile(QStringLiteral("Phone BT"), QStringLiteral("bluetooth"),
                         QStringLiteral("aaaaaaaa-0000-4000-8000-000000000005"));
    m_fixture.AddProfile(QStringLiteral("ADSL Line"), QStringLiteral("adsl"),
                         QStringLiteral("aaaaaaaa-0000-4000-8000-000000000006"));
    m_fixture.AddProfile(QStringLiteral("Cafe"), QStringLiteral("802-11-wireless"),
                         QStringLiteral("aaaaaaaa-0000-4000-8000-000000000007"));
    m_fixture.AddProfile(QStringLiteral("Old CDMA"), QStringLiteral("cdma"),
                         QStringLiteral("aaaaaaaa-0000-4000-8000-000000000008"));

    NetworkManagerDialUpOptions options;
    options.ExtraProfileTypes = extraTypes;
    auto service = MakeService(options);
    // IsReady becomes true only after the event loop has run, so it is polled.
    QTRY_VERIFY(service->IsReady());
    QStringList names;
    QVERIFY(service->Entries(names));
    QCOMPARE(names, entries);
}

void TestNetworkManagerDialUp::EntriesFollowProfileChanges()
{
    REQUIRE_MOCK();
    AddStandardProfiles();
    auto service = MakeService();
    QTRY_VERIFY(service->IsReady());

    const QString added =
        m_fixture.AddProfile(QStringLiteral("Travel SIM"), QStringLiteral("gsm"),
                             QStringLiteral("33333333-3333-4333-8333-333333333333"));
    QVERIFY2(!added.isEmpty(), qPrintable(m_fixture.LastError()));
    QStringList names;
    // The new profile shows up only after the event loop runs, so the list is polled until Travel
    // SIM appears and then compared whole for order.
    QTRY_VERIFY(service->Entries(names) && names.contains(QStringLiteral("Travel SIM")));
    QCOMPARE(names, (QStringList{QStringLiteral("Mobile"), QStringLiteral("Home DSL"),
                                 QStringLiteral("Travel SIM")}));

    QVERIFY2(m_fixture.DeleteProfile(m_mobile), qPrintable(m_fixture.LastError()));
    // Deleting a profile drops its entry the same way and keeps the others in order.
    QTRY_VERIFY(service->Entries(names) && !names.contains(QStringLiteral("Mobile")));
    QCOMPARE(names, (QStringList{QStringLiteral("Home DSL"), QStringLiteral("Travel SIM")}));
}

void TestNetworkManagerDialUp::DialParamsWithoutSecrets()
{
    REQUIRE_MOCK();
    AddStandardProfiles();
    // Flags 4 and no username should give an empty UserName and no stored password.
    m_fixture.AddProfile(QStringLiteral("No Password"), QStringLiteral("gsm"),
                         QStringLiteral("44444444-4444-4444-8444-444444444444"),
                         Setting(QStringLiteral("gsm"), {{QStringLiteral("password-flags"), 4u}}));
    auto service = MakeService();
    QTRY_VERIFY(service->IsReady());

    DialParams params;
    QCOMPARE(service->EntryDialParams(QStringLiteral("Mobile"), params), 0);
    QCOMPARE(params.UserName, QStringLiteral("web"));
    QVERIFY(params.PasswordStored);
    QCOMPARE(service->EntryDialParams(QStringLiteral("Home DSL"), params), 0);
    QCOMPARE(params.UserName, QStringLiteral("me@isp"));
    QVERIFY(!params.PasswordStored); // NOT_SAVED
    QCOMPARE(service->EntryDialParams(QStringLiteral("No Password"), params), 0);
    QCOMPARE(params.UserName, QString());
    QVERIFY(!params.PasswordStored); // NOT_REQUIRED
    // An unknown name returns UnknownEntry, which also has error text.
    QCOMPARE(service->EntryDialParams(QStringLiteral("Nowhere"), params), DialError::UnknownEntry);
    QVERIFY(!service->ErrorText(DialError::UnknownEntry).isEmpty());

    quint64 handle = 0;
    QCOMPARE(service->Dial(QStringLiteral("Mobile"), params, handle), 0);
    QTRY_COMPARE(m_fixture.ActiveConnectionPaths().size(), 1);
    // Neither reading parameters nor dialing asked NetworkManager for either profile's secrets.
    for (const QString &profile : {m_mobile, m_dsl})
        QVERIFY(m_fixture.MethodCalls(profile, QStringLiteral("GetSecrets")).isEmpty());
}

void TestNetworkManagerDialUp::DialReportsStatesInOrder()
{
    REQUIRE_MOCK();
    AddStandardProfiles();
    const QString modem =
        m_fixture.AddModemDevice(QStringLiteral("ttyUSB0"), NmDeviceState::Disconnected);
    QCOMPARE(modem, ModemPath);
    // Without staged activation the mock activates at once, as DialAnsweredActivatedAtOnce shows;
    // with it, the test steps the modem through its states itself.
    QVERIFY2(m_fixture.UseStagedActivation(modem), qPrintable(m_fixture.LastError()));
    auto service = MakeService();
    QTRY_VERIFY(service->IsReady());
    QSignalSpy spy(service.get(), &DialUpService::DialStateChanged);

    quint64 handle = 0;
    QCOMPARE(service->Dial(QStringLiteral("Mobile"), DialParams{}, handle), 0);
    QVERIFY(handle != 0);
    QVERIFY(spy.isEmpty()); // nothing inside Dial itself
    QTRY_COMPARE(m_fixture.ActiveConnectionPaths().size(), 1);
    const QString active = m_fixture.ActiveConnectionPaths().constFirst();

    const QList<QVariantList> calls = m_fixture.MethodCalls(
        QStringLiteral("/org/freedesktop/NetworkManager"), QStringLiteral("ActivateConnection"));
    QCOMPARE(calls.size(), 1);
    // ActivateConnection receives the profile path and "/" for both the device and the specific
    // object, leaving the choice of device to NetworkManager.
    QCOMPARE(calls.constFirst().value(0).value<QDBusObjectPath>().path(), m_mobile);
    QCOMPARE(calls.constFirst().value(1).value<QDBusObjectPath>().path(), QStringLiteral("/"));
    QCOMPARE(calls.constFirst().value(2).value<QDBusObjectPath>().path(), QStringLiteral("/"));

    // Only 0 arrives until the modem changes state.
    QTRY_COMPARE(SpyStates(spy, handle), (QList<int>{0, 0}));
    QList<DialConnection> connections;
    // The dial is listed as soon as NetworkManager has its active connection, before any state
    // beyond 0.
    QTRY_VERIFY(service->ActiveConnections(connections) && !connections.isEmpty());
    QCOMPARE(connections.size(), 1);
    QCOMPARE(connections.constFirst().Handle, handle);
    QCOMPARE(connections.constFirst().EntryName, QStringLiteral("Mobile"));

    using namespace NmDeviceState;
    QVERIFY2(m_fixture.SetDeviceState(modem, Prepare, 0), qPrintable(m_fixture.LastError()));
    QTRY_COMPARE(SpyStates(spy, handle), (QList<int>{0, 0, 1, 0}));
    QVERIFY2(m_fixture.SetDeviceState(modem, Config, 0), qPrintable(m_fixture.LastError()));
    QTRY_COMPARE(SpyStates(spy, handle), (QList<int>{0, 0, 1, 0, 2, 0}));
    QVERIFY2(m_fixture.SetDeviceState(modem, NeedAuth, 0), qPrintable(m_fixture.LastError()));
    QTRY_COMPARE(SpyStates(spy, handle), (QList<int>{0, 0, 1, 0, 2, 0, 3, 0, 5, 0}));
    DialStatus status;
    QVERIFY(service->ConnectionStatus(handle, status));
    // As in the mapping rows, NeedAuth reports 3 before 5, and ConnectionStatus then reads
    // Authenticating.
    QCOMPARE(status.State, DialState::Authenticating);
    QVERIFY2(m_fixture.SetDeviceState(modem, IpConfig, 0), qPrintable(m_fixture.LastError()));
    QVERIFY2(m_fixture.SetDeviceState(modem, Activated, 0), qPrintable(m_fixture.LastError()));
    // IpConfig adds 14 and the activated states add 8192; IpCheck is never set here, so no 18
    // appears.
    QVERIFY2(m_fixture.SetActiveState(active, NmActiveState::Activated, 0),
             qPrintable(m_fixture.LastError()));
    QTRY_COMPARE(SpyStates(spy, handle),
                 (QList<int>{0, 0, 1, 0, 2, 0, 3, 0, 5, 0, 14, 0, 8192, 0}));

    QVERIFY(service->ConnectionStatus(handle, status));
    QCOMPARE(status.State, DialState::Connected);
    QCOMPARE(status.Error, 0);
    QVERIFY(service->ActiveConnections(connections));
    QCOMPARE(connections.size(), 1);
    QCOMPARE(connections.constFirst().Handle, handle);

    // The connection's traffic goes through the device's IP interface once
    // NetworkManager names it; until then through the device itself.
    QTRY_COMPARE(service->ConnectionInterface(handle), QStringLiteral("ttyUSB0"));
    QVERIFY2(m_fixture.SetDeviceIpInterface(modem, QStringLiteral("ppp0")),
             qPrintable(m_fixture.LastError()));
    QTRY_COMPARE(service->ConnectionInterface(handle), QStringLiteral("ppp0"));
    // An unknown handle gives an empty interface name.
    QCOMPARE(service->ConnectionInterface(9999), QString());
}

void TestNetworkManagerDialUp::DialAnsweredActivatedAtOnce()
{
    // The template's own ActivateConnection: the connection is there already
    // activated, with no state change on the way.
    REQUIRE_MOCK();
    AddStandardProfiles();
    auto service = MakeService();
    QTRY_VERIFY(service->IsReady());
    QSignalSpy spy(service.get(), &DialUpService::DialStateChanged);

    quint64 handle = 0;
    QCOMPARE(service->Dial(QStringLiteral("Home DSL"), DialParams{}, handle), 0);
    // Dialing gives 0, then 3 and 8192 together, since no device state was seen, as in the
    // activated-at-once mapping row.
    QTRY_COMPARE(SpyStates(spy, handle), (QList<int>{0, 0, 3, 0, 8192, 0}));
    QList<DialConnection> connections;
    QVERIFY(service->ActiveConnections(connections));
    QCOMPARE(connections.size(), 1);
    QCOMPARE(connections.constFirst().Handle, handle);
    QCOMPARE(connections.constFirst().EntryName, QStringLiteral("Home DSL"));
}

void TestNetworkManagerDialUp::HangUpEndsTheConnection()
{
    REQUIRE_MOCK();
    AddStandardProfiles();
    // Without a device the template's DeactivateConnection removes nothing.
    QVERIFY(
        !m_fixture.AddEthernetDevice(QStringLiteral("eth0"), NmDeviceState::Activated).isEmpty());
    auto service = MakeService();
    QTRY_VERIFY(service->IsReady());
    QSignalSpy spy(service.get(), &DialUpService::DialStateChanged);

    quint64 handle = 0;
    QCOMPARE(service->Dial(QStringLiteral("Mobile"), DialParams{}, handle), 0);
    QTRY_COMPARE(SpyStates(spy, handle), (QList<int>{0, 0, 3, 0, 8192, 0}));
    const QString active = m_fixture.ActiveConnectionPaths().value(0);

    QCOMPARE(service->HangUp(handle), 0);
    // A connection being hung up is no connection to time: it leaves the
    // list at once, before NetworkManager has torn it down.
    QList<DialConnection> connections;
    QVERIFY(service->ActiveConnections(connections));
    QVERIFY(connections.isEmpty());
    QTRY_VERIFY(m_fixture.ActiveConnectionPaths().isEmpty());
    const QList<QVariantList> calls = m_fixture.MethodCalls(
        QStringLiteral("/org/freedesktop/NetworkManager"), QStringLiteral("DeactivateConnection"));
    // Exactly one DeactivateConnection was made, for the path this dial created.
    QCOMPARE(calls.size(), 1);
    QCOMPARE(calls.constFirst().value(0).value<QDBusObjectPath>().path(), active);

    DialStatus status;
    QTRY_VERIFY(service->ConnectionStatus(handle, status) &&
                status.State == DialState::Disconnected);
    QCOMPARE(status.Error, 0);
    // The caller hung up: no notification follows.
    QCOMPARE(spy.size(), 3);
    // A second HangUp on the same handle still returns 0; only an unknown handle gives
    // UnknownHandle.
    QCOMPARE(service->HangUp(handle), 0);
    QCOMPARE(service->HangUp(9999), DialError::UnknownHandle);
}

void TestNetworkManagerDialUp::LineDroppedFromOutside()
{
    REQUIRE_MOCK();
    AddStandardProfiles();
    // An ethernet device for the same reason as in HangUpEndsTheConnection.
    QVERIFY(
        !m_fixture.AddEthernetDevice(QStringLiteral("eth0"), NmDeviceState::Activated).isEmpty());
    auto service = MakeService();
    QTRY_VERIFY(service->IsReady());
    QSignalSpy spy(service.get(), &DialUpService::DialStateChanged);

    quint64 handle = 0;
    QCOMPARE(service->Dial(QStringLiteral("Mobile"), DialParams{}, handle), 0);
    QTRY_COMPARE(SpyStates(spy, handle), (QList<int>{0, 0, 3, 0, 8192, 0}));
    QVERIFY(m_fixture.DeactivateFromOutside(m_fixture.ActiveConnectionPaths().value(0)));
    // A deactivation the program did not ask for ends the dial with 8193 and error 0, and unlike a
    // hang-up it is reported.
    QTRY_COMPARE(SpyStates(spy, handle), (QList<int>{0, 0, 3, 0, 8192, 0, 8193, 0}));
}

void TestNetworkManagerDialUp::FailedActivationGivesErrorCode()
{
    REQUIRE_MOCK();
    AddStandardProfiles();
    const QString modem =
        m_fixture.AddModemDevice(QStringLiteral("ttyUSB0"), NmDeviceState::Disconnected);
    QVERIFY(m_fixture.UseStagedActivation(modem));
    auto service = MakeService();
    QTRY_VERIFY(service->IsReady());
    QSignalSpy spy(service.get(), &DialUpService::DialStateChanged);

    quint64 handle = 0;
    QCOMPARE(service->Dial(QStringLiteral("Mobile"), DialParams{}, handle), 0);
    QTRY_COMPARE(SpyStates(spy, handle), (QList<int>{0, 0}));
    const QString active = m_fixture.ActiveConnectionPaths().value(0);
    QVERIFY2(m_fixture.SetDeviceState(modem, NmDeviceState::Config, 0),
             qPrintable(m_fixture.LastError()));
    QTRY_COMPARE(SpyStates(spy, handle), (QList<int>{0, 0, 2, 0}));
    // NM_DEVICE_STATE_REASON_MODEM_BUSY
    QVERIFY2(m_fixture.SetDeviceState(modem, NmDeviceState::Failed, 23),
             qPrintable(m_fixture.LastError()));
    // The code carried by both the spy and ConnectionStatus is DeviceReasonBase plus 23.
    const int busy = DialError::DeviceReasonBase + 23;
    QTRY_COMPARE(SpyStates(spy, handle), (QList<int>{0, 0, 2, 0, 8193, busy}));

    // What NetworkManager does next adds nothing for this dial.
    QVERIFY2(m_fixture.SetActiveState(active, NmActiveState::Deactivated, 3),
             qPrintable(m_fixture.LastError()));
    QVERIFY(m_fixture.DeactivateFromOutside(active));
    QList<DialConnection> connections;
    QTRY_VERIFY(service->ActiveConnections(connections) && connections.isEmpty());
    // Still three signals: the later deactivation and removal changed nothing after the failure.
    QCOMPARE(spy.size(), 3);

    DialStatus status;
    QVERIFY(service->ConnectionStatus(handle, status));
    QCOMPARE(status.State, DialState::Disconnected);
    QCOMPARE(status.Error, busy);
    // The code maps back to readable text for the user.
    QCOMPARE(service->ErrorText(busy), QStringLiteral("The line is busy."));
}

void TestNetworkManagerDialUp::RefusedActivationGivesErrorCode()
{
    REQUIRE_MOCK();
    AddStandardProfiles();
    // The mock answers ActivateConnection with this D-Bus error. Dial still returns 0, and the
    // refusal arrives later as Disconnected with PermissionDenied.
    QVERIFY(m_fixture.FailActivation(
        QStringLiteral("org.freedesktop.NetworkManager.PermissionDenied")));
    auto service = MakeService();
    QTRY_VERIFY(service->IsReady());
    QSignalSpy spy(service.get(), &DialUpService::DialStateChanged);

    quint64 handle = 0;
    QCOMPARE(service->Dial(QStringLiteral("Mobile"), DialParams{}, handle), 0);
    QTRY_COMPARE(SpyStates(spy, handle),
                 (QList<int>{0, 0, DialState::Disconnected, DialError::PermissionDenied}));
    QList<DialConnection> connections;
    QVERIFY(service->ActiveConnections(connections));
    QVERIFY(connections.isEmpty());
    const QString text = service->ErrorText(DialError::PermissionDenied);
    // Error text is kept to at most 100 characters, a limit also checked in EntryEditor.
    QVERIFY(!text.isEmpty() && text.size() <= 100);

    // Office LAN is not a profile in this test, so the name is unknown.
    QCOMPARE(service->Dial(QStringLiteral("Office LAN"), DialParams{}, handle),
             DialError::UnknownEntry);
}

void TestNetworkManagerDialUp::OutsideConnectionsAreListed()
{
    REQUIRE_MOCK();
    AddStandardProfiles();
    const QString lan =
        m_fixture.AddProfile(QStringLiteral("Office LAN"), QStringLiteral("802-3-ethernet"),
                             QStringLiteral("aaaaaaaa-0000-4000-8000-00000000000a"));
    auto service = MakeService();
    QTRY_VERIFY(service->IsReady());
    QSignalSpy spy(service.get(), &DialUpService::DialStateChanged);

    // The mock activates the profiles directly, not through the service, so these connections come
    // from outside.
    QVERIFY(!m_fixture.ActivateFromOutside(lan).isEmpty());
    QVERIFY(!m_fixture.ActivateFromOutside(m_dsl).isEmpty());
    QVERIFY(!m_fixture.ActivateFromOutside(m_mobile).isEmpty());
    QList<DialConnection> connections;
    QTRY_VERIFY(service->ActiveConnections(connections) && connections.size() == 2);
    // The LAN profile is no dial-up entry; the others keep NetworkManager's order.
    QCOMPARE(connections.at(0).EntryName, QStringLiteral("Home DSL"));
    QCOMPARE(connections.at(1).EntryName, QStringLiteral("Mobile"));
    // Each outside connection gets its own handle, which ConnectionStatus accepts.
    QVERIFY(connections.at(0).Handle != connections.at(1).Handle);
    DialStatus status;
    QVERIFY(service->ConnectionStatus(connections.at(0).Handle, status));
    QCOMPARE(status.State, DialState::Connected);
    // Only dials of the program are reported.
    QVERIFY(spy.isEmpty());
}

void TestNetworkManagerDialUp::ConnectedStateFlags_data()
{
    QTest::addColumn<bool>("withEntries");
    QTest::addColumn<uint>("managerState");
    QTest::addColumn<QString>("primaryType");
    QTest::addColumn<bool>("connected");
    QTest::addColumn<quint32>("flags");

    // Every row expects ServiceInstalled. A wired or wireless primary adds Lan, and a gsm or pppoe
    // primary adds Modem; the site-only and offline rows also depend on whether there are entries
    // to dial.
    const quint32 service = ConnectionFlag::ServiceInstalled;
    QTest::newRow("ethernet primary") << true << 70u << QStringLiteral("802-3-ethernet") << true
                                      << (service | ConnectionFlag::Lan);
    QTest::newRow("wifi primary") << true << 70u << QStringLiteral("802-11-wireless") << true
                                  << (service | ConnectionFlag::Lan);
    QTest::newRow("gsm primary") << true << 70u << QStringLiteral("gsm") << true
                                 << (service | ConnectionFlag::Modem);
    QTest::newRow("pppoe primary")
        << true << 70u << QStringLiteral("pppoe") << true << (service | ConnectionFlag::Modem);
    QTest::newRow("site only, entries to dial")
        << true << 60u << QStringLiteral("802-3-ethernet") << true
        << (service | ConnectionFlag::Lan | ConnectionFlag::Modem);
    // Offline with entries to dial still answers true with Modem; with none it answers false with
    // only ServiceInstalled.
    QTest::newRow("offline, entries to dial")
        << true << 20u << QString() << true << (service | ConnectionFlag::Modem);
    QTest::newRow("offline, nothing to dial") << false << 20u << QString() << false << service;
}

void TestNetworkManagerDialUp::ConnectedStateFlags()
{
    QFETCH(bool, withEntries);
    QFETCH(uint, managerState);
    QFETCH(QString, primaryType);
    QFETCH(bool, connected);
    QFETCH(quint32, flags);
    REQUIRE_MOCK();

    if (withEntries)
        AddStandardProfiles();
    QVERIFY2(m_fixture.SetPrimaryConnectionType(primaryType), qPrintable(m_fixture.LastError()));
    QVERIFY(m_fixture.SetManagerState(managerState));
    auto service = MakeService();
    QTRY_VERIFY(service->IsReady());
    quint32 answer = 0;
    // The return value is checked against the `connected` column and the answer against the
    // `flags` column.
    QCOMPARE(service->ConnectedState(answer), connected);
    QCOMPARE(answer, flags);

    // Later changes arrive by signal.
    QVERIFY(m_fixture.SetPrimaryConnectionType(QStringLiteral("802-3-ethernet")));
    QVERIFY(m_fixture.SetManagerState(70));
    QTRY_VERIFY(service->ConnectedState(answer) &&
                answer == (ConnectionFlag::ServiceInstalled | ConnectionFlag::Lan));
}

void TestNetworkManagerDialUp::SystemProxyGivesProxyFlag()
{
    REQUIRE_MOCK();
    QVERIFY(m_fixture.SetPrimaryConnectionType(QStringLiteral("802-3-ethernet")));
    // http_proxy is saved here and restored at the end, so the environment is as it was before.
    const QByteArray before = qgetenv("http_proxy");
    qputenv("http_proxy", "http://127.0.0.1:3128");
    NetworkManagerDialUpOptions options;
    auto service = std::make_unique<NetworkManagerDialUp>(m_fixture.Connect(), options);
    QTRY_VERIFY(service->IsReady());
    quint32 flags = 0;
    // The system's answer is asked in the background; it arrives shortly.
    QTRY_VERIFY(service->ConnectedState(flags) && (flags & ConnectionFlag::Proxy) != 0);
    // Proxy is added on top of the Lan flag from the ethernet primary.
    QCOMPARE(flags, ConnectionFlag::ServiceInstalled | ConnectionFlag::Lan | ConnectionFlag::Proxy);
    if (before.isNull())
        qunsetenv("http_proxy");
    else
        qputenv("http_proxy", before);
}

void TestNetworkManagerDialUp::ServiceAbsentMeansFailure()
{
    // The mock is not started yet, so NetworkManager is absent from the bus; only a bus-level skip
    // applies here.
    if (!m_skipReason.isEmpty())
        QSKIP(qPrintable(m_skipReason));
    auto service = MakeService();
    QList<DialConnection> connections;
    QStringList names;
    quint32 flags = 0xFF;
    // Give NetworkManager's absence time to be answered by the bus.
    QTest::qWait(200);
    QVERIFY(!service->ActiveConnections(connections));
    QVERIFY(!service->Entries(names));
    // On failure ConnectedState sets the flags to 0, which the 0xFF starting value shows.
    QVERIFY(!service->ConnectedState(flags));
    QCOMPARE(flags, 0u);
    quint64 handle = 1;
    QCOMPARE(service->Dial(QStringLiteral("Mobile"), DialParams{}, handle),
             DialError::ServiceNotRunning);
    QVERIFY(service->ErrorText(DialError::ServiceNotRunning)
                .contains(QStringLiteral("NetworkManager")));

    // It comes up: the backend notices and answers.
    REQUIRE_MOCK();
    // REQUIRE_MOCK above brought NetworkManager up under the existing service object, which picks
    // it up without being rebuilt.
    AddStandardProfiles();
    QTRY_VERIFY(service->IsReady());
    QVERIFY(service->ActiveConnections(connections));
    QVERIFY(service->Entries(names));
    // The two standard profiles.
    QCOMPARE(names.size(), 2);

    // It goes away again.
    m_fixture.StopNetworkManager();
    // Calls fail again once the service notices the stop, so the first check is polled.
    QTRY_VERIFY(!service->ActiveConnections(connections));
    QVERIFY(!service->Entries(names));
}

void TestNetworkManagerDialUp::EntryEditor()
{
    REQUIRE_MOCK();
    AddStandardProfiles();
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString editor = dir.filePath(QStringLiteral("editor"));
    const QString record = dir.filePath(QStringLiteral("arguments"));
    {
        QFile script(editor);
        QVERIFY(script.open(QIODevice::WriteOnly));
        // The script appends each argument it gets on its own line to the record file, so the
        // lines are exactly what the service passed.
        script.write(
            QStringLiteral("#!/bin/sh\nprintf '%s\\n' \"$@\" >> '%1'\n").arg(record).toUtf8());
        script.setPermissions(script.permissions() | QFileDevice::ExeOwner);
    }

    NetworkManagerDialUpOptions options;
    options.EditorProgram = editor;
    auto service = MakeService(options);
    QTRY_VERIFY(service->IsReady());
    QVERIFY(service->HasEntryEditor());
    // Returns an empty list while the record file does not exist yet, so the QTRY checks keep
    // polling.
    auto lines = [&record] {
        QFile file(record);
        return file.open(QIODevice::ReadOnly) ? QString::fromUtf8(file.readAll()).split(u'\n')
                                              : QStringList();
    };
    QCOMPARE(service->EditEntry(QStringLiteral("Home DSL")), 0);
    // One argument plus the empty string after the final newline makes 2 lines.
    QTRY_COMPARE(lines().size(), 2);
    QCOMPARE(service->CreateEntry(), 0);
    // The unknown entry adds no lines, so the total stays at four: --edit with Home DSL's uuid,
    // --create with --type=gsm, and the trailing empty string.
    QCOMPARE(service->EditEntry(QStringLiteral("Nowhere")), DialError::UnknownEntry);
    QTRY_COMPARE(lines().size(), 4);
    QCOMPARE(lines(), (QStringList{QStringLiteral("--edit=") + DslUuid, QStringLiteral("--create"),
                                   QStringLiteral("--type=gsm"), QString()}));

    // With an editor path that does not exist, HasEntryEditor is false and both editor calls
    // return EditorMissing.
    options.EditorProgram = dir.filePath(QStringLiteral("not-installed"));
    auto without = MakeService(options);
    QTRY_VERIFY(without->IsReady());
    QVERIFY(!without->HasEntryEditor());
    QCOMPARE(without->CreateEntry(), DialError::EditorMissing);
    QCOMPARE(without->EditEntry(QStringLiteral("Mobile")), DialError::EditorMissing);
    const QString text = without->ErrorText(DialError::EditorMissing);
    QVERIFY(text.contains(QStringLiteral("nm-connection-editor")));
    QVERIFY(text.size() <= 100);
}

QTEST_GUILESS_MAIN(TestNetworkManagerDialUp)
#include "tst_networkmanagerdialup.moc"
