// The byte counters of network interfaces: the kernel's own through sysfs,
// a sysfs-shaped folder made by the test, the default route's interface, and
// a session's volume summed over readings that wrap, reset and fail.

#include "base/platform/volumemeter.h"
#include "support/testfiles.h"

#include <QDir>
#include <QHostAddress>
#include <QTemporaryDir>
#include <QTest>
#include <QUdpSocket>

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

} // namespace

class TestVolumeMeter : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void loopbackCountsRealTraffic();
    void sysfsFolder_data();
    void sysfsFolder();
    void defaultRoute_data();
    void defaultRoute();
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
    QTest::addColumn<QString>("expected");
    QTest::newRow("one default") << head + "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0"
                                           "\t0\t0\neth0\t000200C0\t00000000\t0001\t0\t0\t100\t"
                                           "00FFFFFF\t0\t0\t0\n"
                                 << "eth0";
    QTest::newRow("lowest metric wins")
        << head + "wlan0\t00000000\t0101A8C0\t0003\t0\t0\t600\t00000000\t0\t0\t0\n"
                  "ppp0\t00000000\t00000000\t0001\t0\t0\t50\t00000000\t0\t0\t0\n"
                  "eth0\t00000000\t010200C0\t0003\t0\t0\t100\t00000000\t0\t0\t0\n"
        << "ppp0";
    QTest::newRow("a route that is down") << head + "ppp0\t00000000\t00000000\t0000\t0\t0\t0\t"
                                                    "00000000\t0\t0\t0\n"
                                          << "";
    QTest::newRow("no default route")
        << head + "eth0\t000200C0\t00000000\t0001\t0\t0\t0\t00FFFFFF\t0\t0\t0\n"
        << "";
    QTest::newRow("garbage") << QByteArray("not\na routing table\n\x01\x02\x03") << "";
    QTest::newRow("empty") << QByteArray() << "";
}

void TestVolumeMeter::defaultRoute()
{
    QFETCH(QByteArray, table);
    QFETCH(QString, expected);
    QTemporaryDir dir;
    const QString path = dir.filePath(QStringLiteral("route"));
    QVERIFY(WriteWholeFile(path, table));
    QCOMPARE(DefaultRouteInterface(path), expected);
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
