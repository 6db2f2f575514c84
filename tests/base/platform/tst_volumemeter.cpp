// The byte counters of network interfaces: the kernel's own through sysfs
// (loopback, and a veth pair between network namespaces the test makes),
// a sysfs-shaped folder made by the test, the default route's interface, and
// a session's volume summed over readings that wrap, reset and fail.

#include "base/platform/volumemeter.h"
#include "base/timing/sessionusage.h"
#include "support/namespacesysfs.h"
#include "support/netnschain.h"
#include "support/testfiles.h"

#include <QDir>
#include <QHostAddress>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QStandardPaths>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

#include <memory>

Q_DECLARE_METATYPE(ByteCounters)
Q_DECLARE_METATYPE(std::optional<ByteCounters>)

namespace {

using Reading = std::optional<ByteCounters>;

// An interface folder as sysfs has it.
void WriteInterface(const QString &root, const QString &name, const QByteArray &rx,
                    const QByteArray &tx)
{
    const QString statistics = root + u'/' + name + QStringLiteral("/statistics");
    QVERIFY(QDir().mkpath(statistics));
    QVERIFY(WriteWholeFile(statistics + QStringLiteral("/rx_bytes"), rx));
    QVERIFY(WriteWholeFile(statistics + QStringLiteral("/tx_bytes"), tx));
}

constexpr quint64 Wrap32 = quint64(1) << 32;

// A counter as the kernel shows it inside the namespace, read by "cat" run
// there (ip netns exec mounts the namespace's own /sys).
std::optional<quint64> CounterInNamespace(const QString &ns, const QString &link,
                                          const char *counter)
{
    QProcess cat;
    cat.start(
        QStringLiteral("ip"),
        InNamespace(ns, {QStringLiteral("cat"), QStringLiteral("/sys/class/net/%1/statistics/%2")
                                                    .arg(link, QLatin1String(counter))}));
    if (!cat.waitForFinished(10000) || cat.exitCode() != 0)
        return std::nullopt;
    bool ok = false;
    const quint64 value = cat.readAllStandardOutput().trimmed().toULongLong(&ok);
    return ok ? std::optional<quint64>(value) : std::nullopt;
}

// Two namespaces made here, joined by a veth pair, the sender's interfaces
// seen through a sysfs mounted for the test, and one echo exchanged so the
// link has settled and carried traffic.
class VethPair
{
public:
    // Why the pair cannot be made here, or "" when it can.
    static QString Missing()
    {
        const QString missing = NetnsChain::MissingReason(false);
        if (!missing.isEmpty())
            return missing;
        if (QStandardPaths::findExecutable(QStringLiteral("ping")).isEmpty())
            return QStringLiteral("ping (iputils-ping) is not installed");
        return {};
    }

    bool Up(const QString &tag, QString *error)
    {
        if (!m_chain.Up(tag, 0, 0, error))
            return false;
        m_sysfs = std::make_unique<NamespaceSysfs>(m_chain.SenderNamespace());
        if (!m_sysfs->Mounted()) {
            *error = QStringLiteral("cannot mount sysfs for the namespace");
            return false;
        }
        return Run(Ping(1, 56), error);
    }

    // Runs a command in the sender's namespace.
    bool Run(const QStringList &command, QString *error) const
    {
        return m_chain.RunIn(m_chain.SenderNamespace(), command, error);
    }
    // Echo requests of `payload` bytes to the other end, 10 ms apart.
    static QStringList Ping(int count, int payload)
    {
        return {QStringLiteral("ping"), QStringLiteral("-q"),      QStringLiteral("-c"),
                QString::number(count), QStringLiteral("-i"),      QStringLiteral("0.01"),
                QStringLiteral("-s"),   QString::number(payload),  QStringLiteral("-W"),
                QStringLiteral("5"),    NetnsChain::HopAddress4(1)};
    }

    QString Namespace() const { return m_chain.SenderNamespace(); }
    QString Link() const { return m_chain.SenderLink(); }
    QString NetRoot() const { return m_sysfs->NetRoot(); }

private:
    NetnsChain m_chain;
    std::unique_ptr<NamespaceSysfs> m_sysfs; // unmounted before the chain goes
};

} // namespace

class TestVolumeMeter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loopbackCountsRealTraffic();
    void vethInNamespaceCountsTheTransfer();
    void interfaceMadeAnewIsReadAnew();
    void sysfsFolder_data();
    void sysfsFolder();
    void defaultRoute_data();
    void defaultRoute();
    void defaultRouteOfTheKernel();
    void sessionVolume_data();
    void sessionVolume();
};

// The kernel's counters of the loopback interface grow by what the test sends.
void TestVolumeMeter::loopbackCountsRealTraffic()
{
    SysfsVolumeMeter meter;
    const Reading before = meter.Read(QStringLiteral("lo"));
    if (!before)
        QSKIP("/sys/class/net/lo/statistics is not readable here");
    QUdpSocket receiver;
    QVERIFY(receiver.bind(QHostAddress::LocalHost, 0));
    QUdpSocket sender;
    const QByteArray payload(1000, 'x');
    for (int i = 0; i < 20; ++i)
        QCOMPARE(sender.writeDatagram(payload, QHostAddress::LocalHost, receiver.localPort()),
                 qint64(payload.size()));
    const Reading after = meter.Read(QStringLiteral("lo"));
    QVERIFY(after);
    // Loopback receives what it sends; other traffic may add to both.
    QVERIFY(after->Received >= before->Received + 20 * 1000);
    QVERIFY(after->Sent >= before->Sent + 20 * 1000);
}

// A session on the sender's end of a veth pair between two namespaces made
// here: 20 echo requests of 1000 bytes go out and their replies come back;
// the session counts them with their headers, exactly what the kernel's
// counters moved by, and nothing but a few stray neighbour packets more.
void TestVolumeMeter::vethInNamespaceCountsTheTransfer()
{
    if (const QString missing = VethPair::Missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    VethPair pair;
    QString error;
    QVERIFY2(pair.Up(QStringLiteral("vol"), &error), qPrintable(error));
    const QString ns = pair.Namespace();
    const QString link = pair.Link();

    SysfsVolumeMeter meter(pair.NetRoot());
    SessionUsage session(meter, [] { return QString(); });
    const std::optional<quint64> sentBefore = CounterInNamespace(ns, link, "tx_bytes");
    const std::optional<quint64> receivedBefore = CounterInNamespace(ns, link, "rx_bytes");
    QVERIFY(sentBefore && receivedBefore);
    session.Begin(link);
    QVERIFY(session.Running());

    constexpr int Packets = 20;
    constexpr int Payload = 1000;
    QVERIFY2(pair.Run(VethPair::Ping(Packets, Payload), &error), qPrintable(error));
    session.Sample();
    const std::optional<quint64> sentAfter = CounterInNamespace(ns, link, "tx_bytes");
    const std::optional<quint64> receivedAfter = CounterInNamespace(ns, link, "rx_bytes");
    QVERIFY(sentAfter && receivedAfter);
    const ByteCounters counted = session.TakeSegment();

    // Each echo on the wire: Ethernet 14, IPv4 20, ICMP 8, then the payload.
    constexpr quint64 Known = quint64(Packets) * Payload;
    constexpr quint64 Headers = quint64(Packets) * (14 + 20 + 8);
    constexpr quint64 Stray = 2048; // neighbour and router solicitations
    for (const auto &[what, bytes] :
         {std::pair{"sent", counted.Sent}, std::pair{"received", counted.Received}}) {
        QVERIFY2(bytes >= Known + Headers && bytes <= Known + Headers + Stray,
                 qPrintable(QStringLiteral("%1: %2 bytes").arg(QLatin1String(what)).arg(bytes)));
    }
    // The session's reads came between the two of the kernel's.
    QVERIFY(counted.Sent <= *sentAfter - *sentBefore);
    QVERIFY(counted.Received <= *receivedAfter - *receivedBefore);
    QVERIFY(*sentAfter - *sentBefore - counted.Sent <= Stray);
}

// An interface deleted while its counters are open reads as gone, not as
// its last values; one made anew under the same name is read from zero.
void TestVolumeMeter::interfaceMadeAnewIsReadAnew()
{
    if (const QString missing = VethPair::Missing(); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    VethPair pair;
    QString error;
    QVERIFY2(pair.Up(QStringLiteral("new"), &error), qPrintable(error));
    const QString link = pair.Link();
    SysfsVolumeMeter meter(pair.NetRoot());
    const Reading before = meter.Read(link);
    QVERIFY(before);
    QVERIFY(before->Sent > 0 && before->Received > 0);

    QVERIFY2(pair.Run({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("del"), link},
                      &error),
             qPrintable(error));
    QCOMPARE(meter.Read(link), Reading());

    QVERIFY2(pair.Run({QStringLiteral("ip"), QStringLiteral("link"), QStringLiteral("add"), link,
                       QStringLiteral("type"), QStringLiteral("veth"), QStringLiteral("peer"),
                       QStringLiteral("name"), link + QStringLiteral("p")},
                      &error),
             qPrintable(error));
    const Reading anew = meter.Read(link);
    QVERIFY(anew);
    QCOMPARE(*anew, (ByteCounters{0, 0}));
}

void TestVolumeMeter::sysfsFolder_data()
{
    QTest::addColumn<QString>("interface");
    QTest::addColumn<QByteArray>("rx");
    QTest::addColumn<QByteArray>("tx");
    QTest::addColumn<Reading>("expected");
    QTest::newRow("counters") << "ppp0" << QByteArray("123456\n") << QByteArray("789\n")
                              << Reading(ByteCounters{123456, 789});
    QTest::newRow("beyond 32 bits")
        << "wwan0" << QByteArray("18446744073709551615\n") << QByteArray("4294967296\n")
        << Reading(ByteCounters{18446744073709551615ull, Wrap32});
    QTest::newRow("not a number") << "eth1" << QByteArray("lots\n") << QByteArray("1\n")
                                  << Reading();
    QTest::newRow("negative") << "eth2" << QByteArray("-5\n") << QByteArray("1\n") << Reading();
    QTest::newRow("empty file") << "eth3" << QByteArray() << QByteArray("1\n") << Reading();
    QTest::newRow("no such interface") << "" << QByteArray() << QByteArray() << Reading();
    QTest::newRow("a path, not a name") << "../ppp0" << QByteArray() << QByteArray() << Reading();
}

void TestVolumeMeter::sysfsFolder()
{
    QFETCH(QString, interface);
    QFETCH(QByteArray, rx);
    QFETCH(QByteArray, tx);
    QFETCH(Reading, expected);
    QTemporaryDir dir;
    const QString root = dir.filePath(QStringLiteral("net"));
    QVERIFY(QDir().mkpath(root));
    // A real interface beside the one read, which must never be read instead.
    WriteInterface(dir.path(), QStringLiteral("ppp0"), "1\n", "2\n");
    if (!interface.isEmpty() && !interface.contains(u'/'))
        WriteInterface(root, interface, rx, tx);
    SysfsVolumeMeter meter(root);
    QCOMPARE(meter.Read(interface.isEmpty() ? QStringLiteral("missing0") : interface), expected);
}

void TestVolumeMeter::defaultRoute_data()
{
    const QByteArray head = "Iface\tDestination\tGateway \tFlags\tRefCnt\tUse\tMetric\tMask\t\tMTU"
                            "\tWindow\tIRTT\n";
    QTest::addColumn<QByteArray>("table");
    QTest::addColumn<QByteArray>("ipv6Table");
    QTest::addColumn<QString>("expected");
    const QByteArray noIpv6;
    const QByteArray zeros(32, '0');
    // The kernel's own IPv6 lines: a reject route on lo, a prefix and a default.
    const QByteArray ipv6 = zeros + " 00 " + zeros + " 00 " + zeros +
                            " ffffffff 00000001 00000000 00200200       lo\n"
                            "fd000000000000000000000000000000 40 " +
                            zeros + " 00 " + zeros +
                            " 00000100 00000001 00000000 00000001     eth1\n" + zeros + " 00 " +
                            zeros +
                            " 00 fd000000000000000000000000000001"
                            " 00000400 00000001 00000000 00000003     wwan0\n";
    QTest::newRow("one default") << head + "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0"
                                           "\t0\t0\neth0\t000200C0\t00000000\t0001\t0\t0\t100\t"
                                           "00FFFFFF\t0\t0\t0\n"
                                 << noIpv6 << "eth0";
    QTest::newRow("lowest metric wins")
        << head + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                  "ppp0\t00000000\t00000000\t0001\t0\t0\t50\t00000000\t0\t0\t0\n"
                  "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        << noIpv6 << "ppp0";
    QTest::newRow("a route that is down") << head + "ppp0\t00000000\t00000000\t0000\t0\t0\t0\t"
                                                    "00000000\t0\t0\t0\n"
                                          << noIpv6 << "";
    QTest::newRow("no default route")
        << head + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        << noIpv6 << "";
    QTest::newRow("garbage") << QByteArray("not\na routing table\n\x01\x02\x03") << noIpv6 << "";
    QTest::newRow("empty") << QByteArray() << noIpv6 << "";
    QTest::newRow("IPv6 only") << head << ipv6 << "wwan0";
    QTest::newRow("IPv4 first")
        << head + "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        << ipv6 << "eth0";
}

void TestVolumeMeter::defaultRoute()
{
    QFETCH(QByteArray, table);
    QFETCH(QByteArray, ipv6Table);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("route"));
    const QString ipv6Path = dir.filePath(QStringLiteral("ipv6_route"));
    QVERIFY(WriteWholeFile(path, table));
    QVERIFY(WriteWholeFile(ipv6Path, ipv6Table));
    QCOMPARE(DefaultRouteInterface(path, ipv6Path), expected);
}

// The kernel's own tables, read as the command-line tool reads them inside a
// namespace made here: its IPv4 default route, then an IPv6-only one.
void TestVolumeMeter::defaultRouteOfTheKernel()
{
    if (const QString missing = NetnsChain::MissingReason(false); !missing.isEmpty())
        QSKIP(qPrintable(missing));
    NetnsChain chain;
    QString error;
    QVERIFY2(chain.Up(QStringLiteral("route"), 0, 0, &error), qPrintable(error));
    const QString ns = chain.SenderNamespace();
    const auto counters = [&] {
        QProcess cli;
        cli.start(QStringLiteral("ip"),
                  InNamespace(ns, {QStringLiteral(TOLLBEAM_CLI_PATH), QStringLiteral("counters"),
                                   QStringLiteral("--format"), QStringLiteral("json")}));
        cli.waitForFinished(30000);
        return QJsonDocument::fromJson(cli.readAllStandardOutput())
            .object()
            .value(QStringLiteral("interface"))
            .toString();
    };
    QVERIFY2(
        chain.RunIn(ns,
                    {QStringLiteral("ip"), QStringLiteral("route"), QStringLiteral("add"),
                     QStringLiteral("default"), QStringLiteral("via"), NetnsChain::HopAddress4(1)},
                    &error),
        qPrintable(error));
    QCOMPARE(counters(), chain.SenderLink());
    QVERIFY2(chain.RunIn(ns,
                         {QStringLiteral("ip"), QStringLiteral("route"), QStringLiteral("del"),
                          QStringLiteral("default")},
                         &error),
             qPrintable(error));
    QVERIFY2(chain.RunIn(ns,
                         {QStringLiteral("ip"), QStringLiteral("-6"), QStringLiteral("route"),
                          QStringLiteral("add"), QStringLiteral("default"), QStringLiteral("via"),
                          NetnsChain::HopAddress6(1), QStringLiteral("dev"), chain.SenderLink()},
                         &error),
             qPrintable(error));
    QCOMPARE(counters(), chain.SenderLink());
}

// Each step is (interface, received, sent), -1 for a failed reading; the
// first step starts the session.
void TestVolumeMeter::sessionVolume_data()
{
    QTest::addColumn<QList<QVariantList>>("steps");
    QTest::addColumn<ByteCounters>("expected");
    const auto step = [](const char *iface, qint64 rx, qint64 tx) {
        return QVariantList{QString::fromLatin1(iface), rx, tx};
    };
    QTest::newRow("steady") << QList<QVariantList>{step("ppp0", 1000, 500), step("ppp0", 1500, 700),
                                                   step("ppp0", 4000, 900)}
                            << ByteCounters{3000, 400};
    QTest::newRow("32-bit wrap") << QList<QVariantList>{step("ppp0", qint64(Wrap32 - 100), 10),
                                                        step("ppp0", 50, 20)}
                                 << ByteCounters{150, 10};
    QTest::newRow("reset: the interface made anew")
        << QList<QVariantList>{step("ppp0", 900000, 5000), step("ppp0", 1000000, 6000),
                               step("ppp0", 300, 40)}
        << ByteCounters{100000 + 300, 1000 + 40};
    QTest::newRow("a failed reading adds nothing")
        << QList<QVariantList>{step("ppp0", 1000, 100), step("ppp0", -1, -1),
                               step("ppp0", 1600, 160)}
        << ByteCounters{600, 60};
    QTest::newRow("gone and back anew")
        << QList<QVariantList>{step("ppp0", 5000, 500), step("ppp0", -1, -1), step("ppp0", 70, 7)}
        << ByteCounters{70, 7};
    QTest::newRow("another interface starts from its reading")
        << QList<QVariantList>{step("ppp0", 1000, 100), step("ppp0", 1200, 150),
                               step("wwan0", 9000000, 800000), step("wwan0", 9000500, 800050)}
        << ByteCounters{700, 100};
    QTest::newRow("not up at the start")
        << QList<QVariantList>{step("ppp0", -1, -1), step("ppp0", 80000, 9000),
                               step("ppp0", 81000, 9100)}
        << ByteCounters{1000, 100};
    QTest::newRow("large 64-bit counters never wrap")
        << QList<QVariantList>{step("eth0", qint64(Wrap32) * 10, 0),
                               step("eth0", qint64(Wrap32) * 10 + 5, 3)}
        << ByteCounters{5, 3};
}

void TestVolumeMeter::sessionVolume()
{
    QFETCH(QList<QVariantList>, steps);
    QFETCH(ByteCounters, expected);
    SessionVolume volume;
    ByteCounters shown;
    for (qsizetype i = 0; i < steps.size(); ++i) {
        const QString iface = steps[i][0].toString();
        const qint64 rx = steps[i][1].toLongLong();
        const Reading reading =
            rx < 0 ? Reading() : Reading(ByteCounters{quint64(rx), steps[i][2].toULongLong()});
        if (i == 0)
            volume.Start(iface, reading);
        else
            volume.Add(iface, reading);
        // Never backwards.
        QVERIFY(volume.Total().Received >= shown.Received);
        QVERIFY(volume.Total().Sent >= shown.Sent);
        shown = volume.Total();
    }
    QCOMPARE(volume.Total(), expected);
}

QTEST_GUILESS_MAIN(TestVolumeMeter)
#include "tst_volumemeter.moc"
