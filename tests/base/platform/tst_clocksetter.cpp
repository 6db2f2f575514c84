// Setting the clock through timedated: python-dbusmock's timedated template
// on a private bus takes the call, so the machine's clock is never changed.
// The fallback for a machine without the service is a recording stand-in.
#include "base/platform/clocksetter.h"
#include "support/dbusmockfixture.h"

#include <QDBusArgument>
#include <QDBusMessage>
#include <QSignalSpy>
#include <QTest>

namespace {

const QString Service = QStringLiteral("org.freedesktop.timedate1");
const QString Path = QStringLiteral("/org/freedesktop/timedate1");

// Calls SetTime and spins the event loop until the callback runs, for up to 20 s, because the
// answer can come back asynchronously over the bus.
ClockSetResult SetAndWait(ClockSetter &setter, const QDateTime &utc)
{
    ClockSetResult result{ClockSetResult::Outcome::Failed, QStringLiteral("<no answer>")};
    bool answered = false;
    setter.SetTime(utc, [&](const ClockSetResult &r) {
        result = r;
        answered = true;
    });
    // An unanswered call stays the "<no answer>" failure above.
    if (!QTest::qWaitFor([&] { return answered; }, 20000))
        qWarning("the clock setter did not answer");
    return result;
}

} // namespace

class TestClockSetter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void cleanup();
    void CallCarriesTimeAndFlags();
    void RefusalsBecomeOutcomes_data();
    void RefusalsBecomeOutcomes();
    void WithoutServiceSetsDirectly();

private:
    std::unique_ptr<DBusMockFixture> m_mock;
    QList<QDateTime> m_direct;
    // The setter's direct path. It records each time it is given in m_direct and reports the clock
    // as set, so a test can tell whether the service was bypassed.
    TimedatedClockSetter::DirectSetter Recorder()
    {
        return [this](const QDateTime &utc) {
            m_direct.append(utc);
            return ClockSetResult{ClockSetResult::Outcome::Set, {}};
        };
    }
};

void TestClockSetter::init()
{
    m_direct.clear();
    // Each test gets a new private bus, and cleanup destroys it, so a template or method added by
    // one test never reaches the next. When the bus cannot start, its reason skips the test.
    m_mock = std::make_unique<DBusMockFixture>();
    QString why;
    if (!m_mock->StartBus(why))
        QSKIP(qPrintable(why));
}

void TestClockSetter::cleanup()
{
    m_mock.reset();
}

void TestClockSetter::CallCarriesTimeAndFlags()
{
    QString why;
    if (!m_mock->StartTemplate(QStringLiteral("timedated"), Service, why))
        QSKIP(qPrintable(why));
    TimedatedClockSetter setter(m_mock->Connect(), Recorder());
    const QDateTime moment(QDate(2002, 6, 19), QTime(22, 22, 17, 250), Qt::UTC);

    const ClockSetResult result = SetAndWait(setter, moment);
    QVERIFY(result.Ok());
    QCOMPARE(result.SetBy, ClockSetResult::Way::TimeService);
    QVERIFY(DescribeClockSet(result).contains(QStringLiteral("systemd-timedated")));

    // The mock's GetMethodCalls returns every recorded SetTime call as an array of structures,
    // each holding a call time followed by the argument list.
    QDBusMessage calls =
        QDBusMessage::createMethodCall(Service, Path, QStringLiteral("org.freedesktop.DBus.Mock"),
                                       QStringLiteral("GetMethodCalls"));
    calls << QStringLiteral("SetTime");
    const QDBusMessage reply = m_mock->Connect().call(calls);
    QCOMPARE(reply.type(), QDBusMessage::ReplyMessage);
    const QDBusArgument list = reply.arguments().value(0).value<QDBusArgument>();
    QList<QVariantList> recorded;
    list.beginArray();
    while (!list.atEnd()) {
        qulonglong time = 0;
        QVariantList arguments;
        list.beginStructure();
        list >> time >> arguments;
        list.endStructure();
        // Only the arguments are kept; the call time is read and dropped.
        recorded.append(arguments);
    }
    list.endArray();
    QCOMPARE(recorded.size(), 1);
    // Microseconds since the epoch in UTC, absolute, interactive.
    const QVariantList expected = {qlonglong(moment.toMSecsSinceEpoch()) * 1000, false, true};
    // For example, 250 ms past the second becomes 250,000 µs, so a lost fraction would fail this
    // comparison.
    QCOMPARE(recorded.first(), expected);
    // A successful service call must not also set the clock directly.
    QVERIFY(m_direct.isEmpty());
}

void TestClockSetter::RefusalsBecomeOutcomes_data()
{
    QTest::addColumn<QString>("error");
    QTest::addColumn<int>("outcome");
    QTest::addColumn<QString>("logged"); // part of the log line
    QTest::newRow("automatic sync on") << "org.freedesktop.timedate1.AutomaticTimeSyncEnabled"
                                       << int(ClockSetResult::Outcome::AutomaticSync)
                                       << "automatic time synchronisation is switched on";
    QTest::newRow("polkit said no")
        << "org.freedesktop.DBus.Error.AccessDenied" << int(ClockSetResult::Outcome::NotAllowed)
        << "permission to set the date and time was not given";
    // For an error name the setter does not single out, the exception's own message appears in the
    // log line.
    QTest::newRow("something else")
        << "org.freedesktop.DBus.Error.IOError" << int(ClockSetResult::Outcome::Failed)
        << "The clock was not changed: refused by the test";
}

void TestClockSetter::RefusalsBecomeOutcomes()
{
    QFETCH(QString, error);
    QFETCH(int, outcome);
    QFETCH(QString, logged);
    QString why;
    if (!m_mock->StartTemplate(QStringLiteral("timedated"), Service, why))
        QSKIP(qPrintable(why));
    // AddMethod replaces the template's SetTime with one taking the same three arguments (x, b, b)
    // and returning nothing. Its body raises a D-Bus error with the row's name.
    QDBusMessage refuse = QDBusMessage::createMethodCall(
        Service, Path, QStringLiteral("org.freedesktop.DBus.Mock"), QStringLiteral("AddMethod"));
    refuse << Service << QStringLiteral("SetTime") << QStringLiteral("xbb") << QString()
           << QStringLiteral("raise dbus.exceptions.DBusException('refused by the test', "
                             "name='%1')")
                  .arg(error);
    // The mock must accept the new method before the setter is built.
    QCOMPARE(m_mock->Connect().call(refuse).type(), QDBusMessage::ReplyMessage);
    TimedatedClockSetter setter(m_mock->Connect(), Recorder());

    const ClockSetResult result =
        SetAndWait(setter, QDateTime(QDate(2030, 1, 1), QTime(0, 0), Qt::UTC));

    // The outcome is compared as int because the data column stores the enumeration as int.
    QCOMPARE(int(result.Result), outcome);
    QVERIFY2(DescribeClockSet(result).contains(logged), qPrintable(DescribeClockSet(result)));
    // A refusal is final: the clock is not set some other way.
    QVERIFY(m_direct.isEmpty());
}

void TestClockSetter::WithoutServiceSetsDirectly()
{
    // The bus runs, but nothing owns the time service's name.
    TimedatedClockSetter setter(m_mock->Connect(), Recorder());
    const QDateTime moment(QDate(2031, 5, 6), QTime(7, 8, 9), Qt::UTC);
    // With no owner for the name, the setter must use Recorder, which the check on m_direct below
    // proves.
    const ClockSetResult result = SetAndWait(setter, moment);
    QVERIFY(result.Ok());
    QCOMPARE(m_direct, QList<QDateTime>{moment});
    // The log line says the clock was set without the service.
    QCOMPARE(result.SetBy, ClockSetResult::Way::Direct);
    QVERIFY2(DescribeClockSet(result).contains(QStringLiteral("set directly")),
             qPrintable(DescribeClockSet(result)));
}

QTEST_GUILESS_MAIN(TestClockSetter)
#include "tst_clocksetter.moc"
