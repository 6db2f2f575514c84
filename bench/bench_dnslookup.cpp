// The name-server lookup and the time-server replies: 1000 A lookups in a
// row against a local dnsmasq (each a whole DnsLookup: question built with
// ldns, UDP exchange on the event loop, reply parsed and formatted), the
// same for ALL (seven exchanges each, as the server declines ANY), and the
// strict reading of a daytime reply and of an SNTP reply.

#include "base/nettools/daytime.h"
#include "base/nettools/dnslookup.h"
#include "base/nettools/sntp.h"

#include <QCoreApplication>
#include <QEventLoop>
#include <QFile>
#include <QProcess>
#include <QStandardPaths>
#include <QTcpSocket>
#include <QTemporaryDir>
#include <QThread>
#include <QUdpSocket>
#include <QtEndian>

#include <benchmark/benchmark.h>

#include <memory>

namespace {

// dnsmasq on a free loopback port with a small zone, for the whole run.
struct LocalDns
{
    QTemporaryDir Dir;
    QProcess Process;
    quint16 Port = 0;
    QString Why;

    LocalDns()
    {
        QString program = QStandardPaths::findExecutable(QStringLiteral("dnsmasq"));
        if (program.isEmpty())
            program = QStandardPaths::findExecutable(QStringLiteral("dnsmasq"),
                                                     {QStringLiteral("/usr/sbin")});
        if (program.isEmpty()) {
            Why = QStringLiteral("dnsmasq is not installed (package dnsmasq-base)");
            return;
        }
        {
            QUdpSocket probe;
            probe.bind(QHostAddress::LocalHost, 0);
            Port = probe.localPort();
        }
        QFile conf(Dir.filePath(QStringLiteral("dnsmasq.conf")));
        if (!conf.open(QIODevice::WriteOnly)) {
            Why = QStringLiteral("cannot write the dnsmasq configuration");
            return;
        }
        conf.write(QStringLiteral("port=%1\nlisten-address=127.0.0.1\nbind-interfaces\n"
                                  "no-resolv\nno-hosts\nno-poll\npid-file=\n"
                                  "host-record=www.example.test,192.0.2.10\n"
                                  "host-record=ns1.example.test,192.0.2.53\n"
                                  "mx-host=example.test,mail.example.test,10\n"
                                  "auth-server=ns1.example.test,lo\n"
                                  "auth-zone=example.test,192.0.2.0/24\n"
                                  "auth-soa=2026121601,hostmaster.example.test,1200,120,604800\n")
                       .arg(Port)
                       .toUtf8());
        conf.close();
        Process.start(program, {QStringLiteral("--keep-in-foreground"),
                                QStringLiteral("--conf-file=") + conf.fileName()});
        for (int i = 0; i < 100; ++i) {
            QTcpSocket s;
            s.connectToHost(QHostAddress::LocalHost, Port);
            if (s.waitForConnected(100))
                return;
            QThread::msleep(100);
        }
        Why = QStringLiteral("dnsmasq did not come up");
    }
    ~LocalDns()
    {
        Process.terminate();
        Process.waitForFinished(5000);
    }
    QString Server() const { return QStringLiteral("127.0.0.1:%1").arg(Port); }
};

// Made in main, with the application, and ended before it.
std::unique_ptr<LocalDns> g_dns;

LocalDns &Dns()
{
    return *g_dns;
}

// Runs `count` lookups one after the other; false at the first that fails.
bool LookupMany(DnsLookup &lookup, const QString &name, DnsType type, int count)
{
    QEventLoop loop;
    bool ok = true;
    int left = count;
    const QString server = Dns().Server();
    QObject::connect(&lookup, &DnsLookup::Finished, &loop, [&](const DnsResult &r) {
        if (r.Result != DnsResult::Outcome::Answered) {
            ok = false;
            loop.quit();
            return;
        }
        if (--left == 0) {
            loop.quit();
            return;
        }
        // The next one from the event loop, as a user's next press would.
        QMetaObject::invokeMethod(
            &lookup, [&lookup, name, type, server] { lookup.Start(name, type, server); },
            Qt::QueuedConnection);
    });
    lookup.Start(name, type, server);
    loop.exec();
    lookup.disconnect(&loop);
    return ok;
}

void BM_Lookups(benchmark::State &state, DnsType type, const char *name)
{
    if (!Dns().Why.isEmpty()) {
        state.SkipWithError(qPrintable(Dns().Why));
        return;
    }
    const int count = int(state.range(0));
    DnsLookup lookup;
    for (auto _ : state) {
        if (!LookupMany(lookup, QString::fromLatin1(name), type, count)) {
            state.SkipWithError("a lookup failed");
            return;
        }
    }
    state.counters["per_lookup_us"] = benchmark::Counter(
        double(count), benchmark::Counter::kIsIterationInvariantRate | benchmark::Counter::kInvert,
        benchmark::Counter::OneK::kIs1000);
}
BENCHMARK_CAPTURE(BM_Lookups, A, DnsType::A, "www.example.test")
    ->Arg(1000)
    ->Unit(benchmark::kMillisecond);
BENCHMARK_CAPTURE(BM_Lookups, ALL, DnsType::All, "example.test")
    ->Arg(100)
    ->Unit(benchmark::kMillisecond);

void BM_ParseDaytime(benchmark::State &state)
{
    const QByteArray reply("\n52444 02-06-19 22:22:17 50 0 0 50.0 UTC(NIST) *\n");
    for (auto _ : state)
        benchmark::DoNotOptimize(ParseDaytimeReply(reply));
}
BENCHMARK(BM_ParseDaytime);

void BM_ReadSntpReply(benchmark::State &state)
{
    const quint64 sent = MSecsToNtp(1'800'000'000'000LL);
    QByteArray reply(48, '\0');
    reply[0] = char((4 << 3) | 4);
    reply[1] = char(2);
    qToBigEndian<quint64>(sent, reply.data() + 24);
    qToBigEndian<quint64>(MSecsToNtp(1'800'000'000'040LL), reply.data() + 32);
    qToBigEndian<quint64>(MSecsToNtp(1'800'000'000'041LL), reply.data() + 40);
    for (auto _ : state)
        benchmark::DoNotOptimize(ReadSntpReply(reply, sent, 1'800'000'000'090LL));
}
BENCHMARK(BM_ReadSntpReply);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    benchmark::Initialize(&argc, argv);
    if (benchmark::ReportUnrecognizedArguments(argc, argv))
        return 1;
    g_dns = std::make_unique<LocalDns>();
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    g_dns.reset();
    return 0;
}
