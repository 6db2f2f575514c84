// tollbeam-cli ping and trace as a user runs them, inside the sender's
// namespace of a chain made by the test ("ip netns exec", which also gives
// the sender the chain's hosts file, so every hop has a name).

#include "support/clirunner.h"
#include "support/netnschain.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QtTest>

namespace {
constexpr int Routers = 4;
constexpr int TargetHop = Routers + 1;

// The first item of prefix is the program and the rest its arguments, followed by the CLI's path
// and args. A run that takes over 60 seconds is killed and reported as status -1 with "timed out"
// on standard error; a crash also gives -1.
CliResult RunIn(const QStringList &prefix, const QStringList &args)
{
    QProcess p;
    QStringList command = prefix;
    const QString program = command.takeFirst();
    p.start(program, command + QStringList{QStringLiteral(TOLLBEAM_CLI_PATH)} + args);
    if (!p.waitForFinished(60000)) {
        p.kill();
        p.waitForFinished();
        return {-1, p.readAllStandardOutput(), QByteArrayLiteral("timed out")};
    }
    return {p.exitStatus() == QProcess::NormalExit ? p.exitCode() : -1, p.readAllStandardOutput(),
            p.readAllStandardError()};
}
} // namespace

class TestIcmpCli : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    // Only builds the chain; unlike the probe tests, this process stays outside it, and each CLI
    // run enters the sender's namespace on its own through InSender.
    void initTestCase();
    void cleanupTestCase();
    void rowsThenResult_data();
    void rowsThenResult();
    void jsonHoldsRowsAndResult();
    void unreachableTargetFails();
    void noIcmpPermissionSaysWhatToChange();
    void badArgumentsAreRefused_data();
    void badArgumentsAreRefused();

private:
    CliResult InSender(const QStringList &args) const;
    NetnsChain m_chain;
    QString m_skip;
};

void TestIcmpCli::initTestCase()
{
    m_skip = NetnsChain::MissingReason(false);
    if (!m_skip.isEmpty())
        return;
    QString error;
    QVERIFY2(m_chain.Up(QStringLiteral("c"), Routers, 0, &error), qPrintable(error));
}

void TestIcmpCli::cleanupTestCase()
{
    m_chain.Down();
}

// Prefixes "ip" and the arguments that run a command inside the sender's namespace.
CliResult TestIcmpCli::InSender(const QStringList &args) const
{
    return RunIn(QStringList{QStringLiteral("ip")} + InNamespace(m_chain.SenderNamespace(), {}),
                 args);
}

void TestIcmpCli::rowsThenResult_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<bool>("v6");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QString>("result");
    const QString target4 = NetnsChain::HopAddress4(TargetHop);
    const QString target6 = NetnsChain::HopAddress6(TargetHop);
    // Same rule as the probe run: three pings over five hops stop at the limit, ten pings to hop 3
    // end early with three rows.
    QTest::newRow("ping -c 3, five hops")
        << QStringList{QStringLiteral("ping"), target4, QStringLiteral("-c"), QStringLiteral("3")}
        << false << 3 << QStringLiteral("Maximum number of pings reached");
    QTest::newRow("ping by name, three hops")
        << QStringList{QStringLiteral("ping"), NetnsChain::HopName(3), QStringLiteral("-c"),
                       QStringLiteral("10")}
        << false << 3 << QStringLiteral("Done early.");
    // -s sets the payload size and -W the time-out in seconds; the 1000-byte IPv6 trace must still
    // reach the target.
    QTest::newRow("trace IPv6") << QStringList{QStringLiteral("trace"), target6,
                                               QStringLiteral("-s"),    QStringLiteral("1000"),
                                               QStringLiteral("-W"),    QStringLiteral("2")}
                                << true << TargetHop << QStringLiteral("Host reached.");
    QTest::newRow("trace of a web address")
        << QStringList{QStringLiteral("trace"),
                       QStringLiteral("http://") + target4 + QStringLiteral("/index.html")}
        << false << TargetHop << QStringLiteral("Host reached.");
}

// One line per hop (hop, address, the name from the hosts file, time), the
// result text last, exit 0.
void TestIcmpCli::rowsThenResult()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    QFETCH(QStringList, args);
    QFETCH(bool, v6);
    QFETCH(int, rows);
    QFETCH(QString, result);
    const CliResult r = InSender(args);
    QCOMPARE(r.Status, 0);
    // Empty lines are skipped, so a trailing newline does not count; rows plus the result line
    // must be all there is.
    const QStringList lines = QString::fromUtf8(r.Out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), rows + 1);
    for (int hop = 1; hop <= rows; ++hop) {
        // Each hop line has exactly four tab-separated fields: hop, address, name, and round-trip
        // time as a whole number of ms that is not negative.
        const QStringList fields = lines.at(hop - 1).split(u'\t');
        QCOMPARE(fields.size(), 4);
        QCOMPARE(fields.at(0), QString::number(hop));
        QCOMPARE(fields.at(1), v6 ? NetnsChain::HopAddress6(hop) : NetnsChain::HopAddress4(hop));
        QCOMPARE(fields.at(2), NetnsChain::HopName(hop));
        bool number = false;
        QVERIFY(fields.at(3).toInt(&number) >= 0 && number);
    }
    QCOMPARE(lines.last(), result);
}

void TestIcmpCli::jsonHoldsRowsAndResult()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    // A trace to hop 2 ends there, so the document holds two rows and the result text.
    const CliResult r =
        InSender({QStringLiteral("trace"), NetnsChain::HopAddress4(2), QStringLiteral("--json")});
    QCOMPARE(r.Status, 0);
    const QJsonObject doc = QJsonDocument::fromJson(r.Out).object();
    QCOMPARE(doc.value(u"result").toString(), QStringLiteral("Host reached."));
    const QJsonArray rows = doc.value(u"rows").toArray();
    QCOMPARE(rows.size(), 2);
    for (int i = 0; i < rows.size(); ++i) {
        const QJsonObject row = rows.at(i).toObject();
        QCOMPARE(row.value(u"hop").toInt(), i + 1);
        QCOMPARE(row.value(u"address").toString(), NetnsChain::HopAddress4(i + 1));
        QCOMPARE(row.value(u"hostname").toString(), NetnsChain::HopName(i + 1));
        // In JSON the time is a number, where the text output prints an integer.
        QVERIFY(row.value(u"ms").isDouble());
    }
}

// No route from the sender: the first request fails, no row, exit 1.
void TestIcmpCli::unreachableTargetFails()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    // An address in a documentation range that the chain does not route.
    const QString nowhere = QStringLiteral("203.0.113.9");
    const CliResult r = InSender({QStringLiteral("ping"), nowhere});
    QCOMPARE(r.Status, 1);
    const QStringList lines = QString::fromUtf8(r.Out).split(u'\n', Qt::SkipEmptyParts);
    QCOMPARE(lines.size(), 1);
    // Only the start of the failure line is checked; the status text after ") : " depends on how
    // the request failed.
    QVERIFY2(lines.first().startsWith(QStringLiteral("Cannot ping host (") + nowhere +
                                      QStringLiteral(") : ")),
             qPrintable(lines.first()));
}

// Datagram ICMP closed and no right to raw sockets: one message naming the
// sysctl and setcap, exit 2.
void TestIcmpCli::noIcmpPermissionSaysWhatToChange()
{
    if (!m_skip.isEmpty())
        QSKIP(qPrintable(m_skip));
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty())
        QSKIP("dropping the raw-socket right needs setpriv (package util-linux)");
    // Closes the sender's datagram ICMP, and setpriv below drops net_raw from the bounding set of
    // the CLI's process, so neither way of sending ICMP is left to it.
    QVERIFY(m_chain.SetPingGroupOpen(false));
    const CliResult r = RunIn(
        QStringList{QStringLiteral("ip")} +
            InNamespace(m_chain.SenderNamespace(),
                        {QStringLiteral("setpriv"), QStringLiteral("--bounding-set=-net_raw")}),
        {QStringLiteral("ping"), NetnsChain::HopAddress4(1)});
    // Reopened before any comparison, so a failing check does not leave datagram ICMP closed for
    // the tests after it.
    QVERIFY(m_chain.SetPingGroupOpen(true));
    QCOMPARE(r.Status, 2);
    const QString out = QString::fromUtf8(r.Out);
    QVERIFY2(out.contains(QStringLiteral("net.ipv4.ping_group_range")), qPrintable(out));
    QVERIFY2(out.contains(QStringLiteral("setcap cap_net_raw+ep")), qPrintable(out));
    // The whole output is one line, which must name both the sysctl and the setcap command.
    QCOMPARE(out.count(u'\n'), 1);
}

void TestIcmpCli::badArgumentsAreRefused_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::newRow("no host") << QStringList{QStringLiteral("ping")};
    QTest::newRow("count 0") << QStringList{QStringLiteral("ping"), QStringLiteral("192.0.2.1"),
                                            QStringLiteral("-c"), QStringLiteral("0")};
    QTest::newRow("count not a number")
        << QStringList{QStringLiteral("ping"), QStringLiteral("192.0.2.1"), QStringLiteral("-c"),
                       QStringLiteral("x")};
    // -s belongs to trace only; given to ping it is refused.
    QTest::newRow("size is the trace's")
        << QStringList{QStringLiteral("ping"), QStringLiteral("192.0.2.1"), QStringLiteral("-s"),
                       QStringLiteral("100")};
    QTest::newRow("timeout missing")
        << QStringList{QStringLiteral("trace"), QStringLiteral("192.0.2.1"), QStringLiteral("-W")};
    QTest::newRow("two hosts") << QStringList{QStringLiteral("trace"), QStringLiteral("192.0.2.1"),
                                              QStringLiteral("192.0.2.2")};
    // A web address whose host part is empty leaves nothing to send to, and is refused like a
    // missing host.
    QTest::newRow("host part empty")
        << QStringList{QStringLiteral("trace"), QStringLiteral("http:///index.html")};
}

// Refused before anything is sent (so these run outside any namespace).
void TestIcmpCli::badArgumentsAreRefused()
{
    QFETCH(QStringList, args);
    const CliResult r = RunCli(args);
    // Exit 2 with nothing on standard output and the reason on standard error.
    QCOMPARE(r.Status, 2);
    QVERIFY(r.Out.isEmpty());
    QVERIFY(!r.Err.isEmpty());
}

QTEST_GUILESS_MAIN(TestIcmpCli)
#include "tst_icmpcli.moc"
