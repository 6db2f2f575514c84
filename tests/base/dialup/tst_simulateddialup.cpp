/*
 * Exercises the simulated dial-up service end to end: the built-in demo phone book, phone books
 * parsed from JSON text or loaded from files, timed dial scripts reported through
 * DialStateChanged, and connections made outside the program that appear and vanish on their own
 * schedule. Each test builds its own SimulatedDialUp from a phone book and drives it through the
 * event loop, with QTRY and qWait letting the service's timers fire. The factory test also builds
 * NetworkManager-backed services, so initTestCase must run first to point the system bus at a
 * socket that does not exist.
 */
#include "base/dialup/dialuperrors.h"
#include "base/dialup/dialupfactory.h"
#include "base/dialup/networkmanagerdialup.h"
#include "base/dialup/simulateddialup.h"
#include "support/testfiles.h"

#include <QElapsedTimer>
#include <QRegularExpression>
#include <QSignalSpy>
#include <QTemporaryDir>
#include <QtTest>

namespace {

// Collects the state from each recorded DialStateChanged emission, in order. Its arguments are the
// handle, the state and the error, so index 1 is the state.
QList<int> States(const QSignalSpy &spy)
{
    QList<int> states;
    for (const QList<QVariant> &arguments : spy)
        states << arguments.at(1).toInt();
    return states;
}

// Parses a phone book for a test. On failure it only warns and returns the default book, so a
// broken literal shows up as failed checks later in the test.
SimulatedPhoneBook Parse(const QByteArray &json)
{
    SimulatedPhoneBook book;
    QString error;
    if (!ParseSimulatedPhoneBook(json, book, error))
        qWarning("phone book rejected: %s", qPrintable(error));
    return book;
}

} // namespace

// The simulated dial-up service: its built-in demo, phone books read from
// JSON, scripted dials and connections made outside the program.
class TestSimulatedDialUp : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase();
    void DemoDialRunsThroughTheStatesInTime();
    void HangUpStopsTheScript();
    void ConnectionsCarryTraffic();
    void ScriptedFailures();
    void OutsideConnectionsComeAndGo();
    void ServiceNotRunning();
    void ParseErrors_data();
    void ParseErrors();
    void FileDefaultsAndFlags();
    void DocumentedExampleLoads();
    void FactoryChoices();
};

// Every later MakeDialUpService call that yields a NetworkManager service then finds no bus, which
// FactoryChoices checks at the end of its loop.
void TestSimulatedDialUp::initTestCase()
{
    // The factory's NetworkManager choice must never reach the machine's bus.
    qputenv("DBUS_SYSTEM_BUS_ADDRESS", "unix:path=/nonexistent/tollbeam-test-bus");
}

// Checks the demo book's entries and parameters, then times a full dial of "Demo Mobile" against
// StandardDialScript.
void TestSimulatedDialUp::DemoDialRunsThroughTheStatesInTime()
{
    SimulatedDialUp service(DemoPhoneBook());
    QStringList names;
    QVERIFY(service.Entries(names));
    QCOMPARE(names, (QStringList{QStringLiteral("Demo Mobile"), QStringLiteral("Demo DSL")}));
    DialParams params;
    QCOMPARE(service.EntryDialParams(QStringLiteral("Demo Mobile"), params), 0);
    QCOMPARE(params.UserName, QStringLiteral("demo"));
    QVERIFY(params.PasswordStored);
    quint32 flags = 0;
    QVERIFY(service.ConnectedState(flags));
    QCOMPARE(flags, ConnectionFlag::Modem | ConnectionFlag::ServiceInstalled);

    // The spy records the arguments, and the lambda records when each emission arrived, so both
    // lists share one index per state.
    QSignalSpy spy(&service, &DialUpService::DialStateChanged);
    QList<qint64> arrivals;
    QElapsedTimer clock;
    connect(&service, &DialUpService::DialStateChanged, this,
            [&arrivals, &clock] { arrivals << clock.elapsed(); });
    quint64 handle = 0;
    clock.start();
    QCOMPARE(service.Dial(QStringLiteral("Demo Mobile"), params, handle), 0);
    // Dial itself reports nothing, not even a first step with no delay; states arrive only once
    // the event loop runs.
    QVERIFY(spy.isEmpty());
    QList<DialConnection> connections;
    QVERIFY(service.ActiveConnections(connections));
    QCOMPARE(connections.size(), 1);
    QCOMPARE(connections.constFirst().Handle, handle);
    QCOMPARE(connections.constFirst().EntryName, QStringLiteral("Demo Mobile"));

    // Waits up to 10 s for the whole script, which takes 2000 ms by the sum checked below.
    QTRY_COMPARE_WITH_TIMEOUT(States(spy), (QList<int>{0, 1, 2, 3, 5, 14, 8192}), 10000);
    for (const QList<QVariant> &arguments : std::as_const(spy)) {
        QCOMPARE(arguments.at(0).toULongLong(), handle);
        QCOMPARE(arguments.at(2).toInt(), 0);
    }
    // Each state comes no sooner than its place in the script.
    const QList<SimulatedStep> script = StandardDialScript();
    // Delays are relative to the step before, so each step is due at the running sum. The 5 ms
    // slack allows for Qt's default coarse timers, which may fire slightly early.
    qint64 due = 0;
    for (int i = 0; i < script.size(); ++i) {
        due += script.at(i).DelayMs;
        QVERIFY2(arrivals.at(i) >= due - 5,
                 qPrintable(QStringLiteral("state %1 after %2 ms, due at %3 ms")
                                .arg(script.at(i).State)
                                .arg(arrivals.at(i))
                                .arg(due)));
    }
    QCOMPARE(due, 2000);

    DialStatus status;
    QVERIFY(service.ConnectionStatus(handle, status));
    QCOMPARE(status.State, DialState::Connected);
    // After hang-up the connection leaves the active list, but its handle still answers
    // ConnectionStatus, now Disconnected. A handle that was never issued is refused with
    // UnknownHandle.
    QCOMPARE(service.HangUp(handle), 0);
    QVERIFY(service.ActiveConnections(connections));
    QVERIFY(connections.isEmpty());
    QVERIFY(service.ConnectionStatus(handle, status));
    QCOMPARE(status.State, DialState::Disconnected);
    QCOMPARE(service.HangUp(handle + 100), DialError::UnknownHandle);
}

// The script has states at 0, 20 and 40 ms and a last state at 240 ms; hanging up after the third
// state must cancel the pending last step.
void TestSimulatedDialUp::HangUpStopsTheScript()
{
    SimulatedDialUp service(Parse(R"({"entries": [{"name": "Fast", "dial": [
        {"state": 0}, {"state": 1, "delay_ms": 20}, {"state": 2, "delay_ms": 20},
        {"state": 8192, "delay_ms": 200}]}]})"));
    QSignalSpy spy(&service, &DialUpService::DialStateChanged);
    quint64 handle = 0;
    QCOMPARE(service.Dial(QStringLiteral("Fast"), DialParams{}, handle), 0);
    // Waits for the first three states, up to QTRY's default timeout of 5 s.
    QTRY_COMPARE(States(spy), (QList<int>{0, 1, 2}));
    QCOMPARE(service.HangUp(handle), 0);
    QTest::qWait(400); // past the script's end
    QCOMPARE(States(spy), (QList<int>{0, 1, 2}));
}

// A connected entry's interface counts its rates; before it is up and on
// another interface nothing.
void TestSimulatedDialUp::ConnectionsCarryTraffic()
{
    SimulatedDialUp service(Parse(R"({"entries": [{"name": "Fast",
        "dial": [{"state": 0}, {"state": 8192, "delay_ms": 50}],
        "rx_bytes_per_second": 100000, "tx_bytes_per_second": 10000}]})"));
    // The service is its own volume meter, so Read on the service returns its byte counters.
    QVERIFY(service.OwnVolumeMeter() == &service);
    // Connected no earlier than the dial: an upper bound of its time up.
    QElapsedTimer sinceDial;
    sinceDial.start();
    quint64 handle = 0;
    QCOMPARE(service.Dial(QStringLiteral("Fast"), DialParams{}, handle), 0);
    // A dialled connection gets an interface name at once, and Read on it gives zeroed counters
    // rather than nothing until the entry is up.
    const QString iface = service.ConnectionInterface(handle);
    QVERIFY(!iface.isEmpty());
    QCOMPARE(service.Read(iface), std::optional<ByteCounters>(ByteCounters{}));
    DialStatus status;
    QTRY_VERIFY(service.ConnectionStatus(handle, status) && status.State == DialState::Connected);
    QTest::qWait(300);
    const std::optional<ByteCounters> counted = service.Read(iface);
    QVERIFY(counted);
    // 100 kB/s for at least the 0.3 s waited, at most the time since the dial.
    QVERIFY(counted->Received >= 30000);
    // The counters can only have run since the dial, at most elapsed ms times 100 bytes per ms.
    // For example, 350 ms since the dial allows at most 35000 bytes.
    QVERIFY(counted->Received <= quint64(sinceDial.elapsed()) * 100);
    // The send rate is a tenth of the receive rate, so Sent is exactly Received / 10, e.g. 3200
    // for 32000 received.
    QCOMPARE(counted->Sent, counted->Received / 10);
    // An interface that belongs to no connection gives no reading at all, and an unknown handle
    // gives an empty interface name.
    QVERIFY(!service.Read(QStringLiteral("eth0")));
    QCOMPARE(service.ConnectionInterface(handle + 1), QString());
}

void TestSimulatedDialUp::ScriptedFailures()
{
    // "Busy" scripts a step carrying an error, and "Broken" makes Dial itself return 633. Only 633
    // has a text in the book.
    SimulatedDialUp service(Parse(R"({
        "entries": [
            {"name": "Busy", "dial": [{"state": 0}, {"state": 2, "delay_ms": 10},
                                      {"state": 2, "error": 1023, "delay_ms": 10},
                                      {"state": 8192, "delay_ms": 10}]},
            {"name": "Broken", "dial_result": 633}
        ],
        "error_texts": {"633": "The modem is already in use or is not configured properly."}
    })"));
    QSignalSpy spy(&service, &DialUpService::DialStateChanged);
    quint64 handle = 0;
    // Dial hands back the scripted result as its return value.
    QCOMPARE(service.Dial(QStringLiteral("Broken"), DialParams{}, handle), 633);
    QCOMPARE(service.ErrorText(633),
             QStringLiteral("The modem is already in use or is not configured properly."));
    // 1023 has no text in the book, so ErrorText falls back to the service's own text.
    QCOMPARE(service.ErrorText(1023), QStringLiteral("The line is busy."));
    QCOMPARE(service.Dial(QStringLiteral("Nobody"), DialParams{}, handle), DialError::UnknownEntry);

    QCOMPARE(service.Dial(QStringLiteral("Busy"), DialParams{}, handle), 0);
    // States 0 and 2 and then 2 with error 1023 are reported; the step after the error is never
    // emitted.
    QTRY_COMPARE(spy.size(), 3);
    QCOMPARE(spy.last().at(2).toInt(), 1023);
    QTest::qWait(100);
    QCOMPARE(spy.size(), 3); // the error ends the script
    // Like a failed dial on the system, it stays until it is hung up.
    QList<DialConnection> connections;
    QVERIFY(service.ActiveConnections(connections));
    QCOMPARE(connections.size(), 1);
    DialStatus status;
    QVERIFY(service.ConnectionStatus(handle, status));
    // The status keeps the state and error of the step that failed.
    QCOMPARE(status.State, 2);
    QCOMPARE(status.Error, 1023);
    QCOMPARE(service.HangUp(handle), 0);
    QVERIFY(service.ActiveConnections(connections));
    QVERIFY(connections.isEmpty());
}

void TestSimulatedDialUp::OutsideConnectionsComeAndGo()
{
    // The "Demo DSL" connection appears at 50 ms, runs its own states and goes at 600 ms.
    // "Neighbour" appears at 100 ms, has no states and no end, and names no phone-book entry.
    SimulatedDialUp service(Parse(R"({
        "entries": [{"name": "Demo DSL"}],
        "outside_connections": [
            {"entry": "Demo DSL", "appear_ms": 50, "disappear_ms": 600,
             "states": [{"state": 3}, {"state": 8192, "delay_ms": 150}]},
            {"entry": "Neighbour", "appear_ms": 100}
        ]
    })"));
    QSignalSpy spy(&service, &DialUpService::DialStateChanged);
    QList<DialConnection> connections;
    QVERIFY(service.ActiveConnections(connections));
    QVERIFY(connections.isEmpty());

    // The test expects "Demo DSL" first, the earlier of the two to appear.
    QTRY_VERIFY(service.ActiveConnections(connections) && connections.size() == 2);
    QCOMPARE(connections.at(0).EntryName, QStringLiteral("Demo DSL"));
    QCOMPARE(connections.at(1).EntryName, QStringLiteral("Neighbour"));
    const quint64 first = connections.at(0).Handle;
    DialStatus status;
    // "Demo DSL" reaches Connected 150 ms after it appears. "Neighbour", with no states given, is
    // already Connected.
    QTRY_VERIFY(service.ConnectionStatus(first, status) && status.State == DialState::Connected);
    QVERIFY(service.ConnectionStatus(connections.at(1).Handle, status));
    QCOMPARE(status.State, DialState::Connected);

    // After 600 ms only "Neighbour" remains; the departed handle still reports Disconnected.
    QTRY_VERIFY(service.ActiveConnections(connections) && connections.size() == 1);
    QCOMPARE(connections.at(0).EntryName, QStringLiteral("Neighbour"));
    QVERIFY(service.ConnectionStatus(first, status));
    QCOMPARE(status.State, DialState::Disconnected);
    QVERIFY(spy.isEmpty()); // only the program's own dials are reported
}

void TestSimulatedDialUp::ServiceNotRunning()
{
    // With service_running false, the book's "connected" and "flags" values do not show, and every
    // query fails.
    SimulatedDialUp service(Parse(R"({"entries": [{"name": "A"}], "service_running": false,
                                      "connected": true, "flags": ["lan"]})"));
    QStringList names;
    QList<DialConnection> connections;
    // Starts non-zero so the check below proves that a failed ConnectedState clears the flags.
    quint32 flags = 0xFF;
    QVERIFY(!service.Entries(names));
    QVERIFY(!service.ActiveConnections(connections));
    QVERIFY(!service.ConnectedState(flags));
    QCOMPARE(flags, 0u);
    quint64 handle = 0;
    QCOMPARE(service.Dial(QStringLiteral("A"), DialParams{}, handle), DialError::ServiceNotRunning);
    QVERIFY(!service.HasEntryEditor());
    // The simulation has no entry editor, so CreateEntry fails with its own code.
    QCOMPARE(service.CreateEntry(), DialError::NoSimulatedEditor);
}

void TestSimulatedDialUp::ParseErrors_data()
{
    // Each row is a phone book that must be refused, with a fragment its error text must contain.
    // The fragments also show the path to the fault, such as entries[1] or entries[0].dial[0].
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("fault"); // a piece of the error text

    QTest::newRow("not JSON") << QByteArray("{\"entries\": [") << QStringLiteral("not valid JSON");
    QTest::newRow("not an object") << QByteArray("[]") << QStringLiteral("one JSON object");
    QTest::newRow("unknown top-level key")
        << QByteArray(R"({"entrys": []})") << QStringLiteral("unknown key \"entrys\"");
    QTest::newRow("entries not a list")
        << QByteArray(R"({"entries": {}})") << QStringLiteral("\"entries\" must be a list");
    QTest::newRow("entry without name")
        << QByteArray(R"({"entries": [{"name": "A"}, {"user_name": "x"}]})")
        << QStringLiteral("entries[1]: \"name\"");
    QTest::newRow("state not a number")
        << QByteArray(R"({"entries": [{"name": "A", "dial": [{"state": "3"}]}]})")
        << QStringLiteral("entries[0].dial[0]: \"state\" must be a whole number");
    QTest::newRow("state missing")
        << QByteArray(R"({"entries": [{"name": "A", "dial": [{"delay_ms": 3}]}]})")
        << QStringLiteral("entries[0].dial[0]: \"state\" is missing");
    QTest::newRow("fractional delay")
        << QByteArray(R"({"entries": [{"name": "A", "dial": [{"state": 1, "delay_ms": 2.5}]}]})")
        << QStringLiteral("\"delay_ms\" must be a whole number");
    // Numbers far outside any integer's range are refused, not converted.
    QTest::newRow("delay past every integer")
        << QByteArray(R"({"entries": [{"name": "A", "dial": [{"state": 1, "delay_ms": 3e66}]}]})")
        << QStringLiteral("\"delay_ms\" must be a whole number");
    QTest::newRow("flags past every integer")
        << QByteArray(R"({"flags": -1e300})")
        << QStringLiteral("must be a flag number or a list of flag names");
    QTest::newRow("negative delay")
        << QByteArray(R"({"entries": [{"name": "A", "dial": [{"state": 1, "delay_ms": -1}]}]})")
        << QStringLiteral("\"delay_ms\" must be at least 0");
    QTest::newRow("password flag not boolean")
        << QByteArray(R"({"entries": [{"name": "A", "password_stored": "yes"}]})")
        << QStringLiteral("\"password_stored\" must be true or false");
    QTest::newRow("disappears before it appears")
        << QByteArray(R"({"outside_connections": [{"entry": "A", "appear_ms": 10,
                                                    "disappear_ms": 5}]})")
        << QStringLiteral("outside_connections[0]: \"disappear_ms\" comes before");
    QTest::newRow("unknown flag") << QByteArray(R"({"flags": ["modem", "isdn"]})")
                                  << QStringLiteral("unknown flag \"isdn\"");
    QTest::newRow("error text key not a number")
        << QByteArray(R"({"error_texts": {"busy": "x"}})")
        << QStringLiteral("error_texts.busy: the key must be an error number");
}

// The output book is seeded with one entry so the final check can show a failed parse leaves it as
// it was.
void TestSimulatedDialUp::ParseErrors()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, fault);
    SimulatedPhoneBook book;
    book.Entries.append({QStringLiteral("kept"), {}, {}, 0});
    QString error;
    QVERIFY(!ParseSimulatedPhoneBook(json, book, error));
    QVERIFY2(error.contains(fault), qPrintable(error));
    QCOMPARE(book.Entries.size(), 1); // untouched on failure
}

// Loads from a file and checks the defaults that fill gaps: a missing password_stored is false and
// a missing dial becomes the standard script.
void TestSimulatedDialUp::FileDefaultsAndFlags()
{
    QTemporaryDir dir;
    QVERIFY(dir.isValid());
    const QString path = dir.filePath(QStringLiteral("book.json"));
    QVERIFY(WriteWholeFile(path, R"({
        "entries": [{"name": "Work", "user_name": "jo", "password_stored": true},
                    {"name": "Spare"}],
        "connected": false,
        "flags": 18
    })"));
    SimulatedPhoneBook book;
    QString error;
    QVERIFY2(LoadSimulatedPhoneBook(path, book, error), qPrintable(error));
    QCOMPARE(book.Entries.size(), 2);
    QCOMPARE(book.Entries.at(0).Params.UserName, QStringLiteral("jo"));
    QVERIFY(book.Entries.at(0).Params.PasswordStored);
    QVERIFY(!book.Entries.at(1).Params.PasswordStored);
    QCOMPARE(book.Entries.at(1).Dial.size(), StandardDialScript().size());
    QVERIFY(!book.Connected);
    // "flags" may also be given as a plain number, read as the bit mask itself, instead of a list
    // of names.
    QCOMPARE(book.Flags, ConnectionFlag::Lan | ConnectionFlag::ServiceInstalled);

    // A file that cannot be read fails, with its path in the error.
    QVERIFY(!LoadSimulatedPhoneBook(dir.filePath(QStringLiteral("missing.json")), book, error));
    QVERIFY2(error.contains(QStringLiteral("missing.json")), qPrintable(error));
}

// Keeps the example in docs/dialup.md loadable: the first json code block must parse and fill both
// entries and outside connections.
void TestSimulatedDialUp::DocumentedExampleLoads()
{
    const QString doc =
        QString::fromUtf8(ReadWholeFile(QStringLiteral(TOLLBEAM_SOURCE_DIR "/docs/dialup.md")));
    QVERIFY(!doc.isEmpty());
    // The lazy match stops at the first closing fence, and DotMatchesEverythingOption lets it run
    // across the block's lines.
    const QRegularExpression block(QStringLiteral("```json\\n(.*?)```"),
                                   QRegularExpression::DotMatchesEverythingOption);
    const QRegularExpressionMatch match = block.match(doc);
    QVERIFY(match.hasMatch());
    SimulatedPhoneBook book;
    QString error;
    QVERIFY2(ParseSimulatedPhoneBook(match.captured(1).toUtf8(), book, error), qPrintable(error));
    QVERIFY(!book.Entries.isEmpty());
    QVERIFY(!book.Outside.isEmpty());
}

// Covers the factory's choice strings and how it reports load errors through the error pointer.
void TestSimulatedDialUp::FactoryChoices()
{
    // Pre-filled so the check below shows that a successful choice clears the error.
    QString error = QStringLiteral("stale");
    auto demo = MakeDialUpService(QStringLiteral("simulated"), nullptr, &error);
    QVERIFY(error.isEmpty());
    QStringList names;
    QVERIFY(demo->Entries(names));
    QCOMPARE(names.size(), 2);

    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("one.json"));
    QVERIFY(WriteWholeFile(path, R"({"entries": [{"name": "Only"}]})"));
    auto fromFile = MakeDialUpService(QStringLiteral("simulated:") + path, nullptr, &error);
    QVERIFY(error.isEmpty());
    QVERIFY(fromFile->Entries(names));
    QCOMPARE(names, QStringList{QStringLiteral("Only")});

    const QString bad = dir.filePath(QStringLiteral("bad.json"));
    QVERIFY(WriteWholeFile(bad, R"({"entries": [{"name": 5}]})"));
    // A book that fails to load still yields a simulated service, with an empty book. The same
    // error text is kept as its LoadError.
    auto fallback = MakeDialUpService(QStringLiteral("simulated:") + bad, nullptr, &error);
    QVERIFY2(error.contains(QStringLiteral("bad.json")) &&
                 error.contains(QStringLiteral("entries[0]")),
             qPrintable(error));
    auto *simulated = qobject_cast<SimulatedDialUp *>(fallback.get());
    QVERIFY(simulated != nullptr);
    QCOMPARE(simulated->LoadError(), error);
    QVERIFY(fallback->Entries(names));
    QVERIFY(names.isEmpty());

    // Each of these choices yields a NetworkManager service. Only a choice IsDialUpChoice does not
    // accept sets an error, which names that choice and lists the accepted ones.
    for (const QString &choice :
         {QStringLiteral("networkmanager"), QStringLiteral(""), QStringLiteral("ras")}) {
        auto service = MakeDialUpService(choice, nullptr, &error);
        QVERIFY(qobject_cast<NetworkManagerDialUp *>(service.get()) != nullptr);
        // A choice the program does not know is named, with the ones it does.
        QCOMPARE(IsDialUpChoice(choice), error.isEmpty());
        if (!error.isEmpty()) {
            QVERIFY2(error.contains(choice) && error.contains(QStringLiteral("networkmanager")) &&
                         error.contains(QStringLiteral("simulated:FILE")),
                     qPrintable(error));
        }
        QList<DialConnection> connections;
        QVERIFY(!service->ActiveConnections(connections)); // no bus here
    }
}

// Runs the tests under a core application whose event loop drives the simulated timers.
QTEST_GUILESS_MAIN(TestSimulatedDialUp)
#include "tst_simulateddialup.moc"
