// The ping and trace-route run: the cost of the run's own work per reply
// (a 64-hop trace answered by a probe that replies at once), and one real
// ICMP echo to loopback through the event loop.

#include "base/nettools/echoproberun.h"
#include "base/nettools/icmpechoprobe.h"
#include "benchmain.h"

#include <QCoreApplication>
#include <QEventLoop>

#include <benchmark/benchmark.h>

namespace {

// Answers every request at once from a router, never from the target.
class InstantProbe final : public EchoProbe
{
public:
    void LookupName(const QString &name) override { Q_EMIT NameLookedUp(0, name); }
    void DnsLookup(const QString &) override { Q_EMIT AddressConfirmed(0); }
    void Ping() override { m_ttls.push_back(TTL); }
    void ReverseLookup(const QHostAddress &) override { m_names.push_back(true); }
    void Abort() override {}
    QHostAddress ResolvedAddress() const override { return QHostAddress(0xC0000201u); }
    QString ErrorStatusText() const override { return {}; }

    // Replies to whatever is outstanding until the run stops asking.
    void Drive()
    {
        const QHostAddress router(0xC6336401u);
        while (!m_ttls.empty()) {
            m_ttls.pop_back();
            Q_EMIT EchoReplied(EchoReply{EchoStatus::TtlExpired, router, 1});
            if (!m_names.empty()) {
                m_names.pop_back();
                Q_EMIT ReverseLookedUp(QStringLiteral("router.example"));
            }
        }
    }

private:
    std::vector<int> m_ttls;
    std::vector<bool> m_names;
};

void BM_TraceRunOf64Hops(benchmark::State &state)
{
    InstantProbe probe;
    EchoResultTable results;
    EchoProbeRun run(probe, results);
    EchoRunParameters parameters;
    parameters.Kind = EchoRunKind::Trace;
    for (auto _ : state) {
        run.Begin(QStringLiteral("192.0.2.1"), parameters);
        probe.Drive();
        benchmark::DoNotOptimize(results.Count);
    }
    state.SetItemsProcessed(state.iterations() * EchoProbeRun::TraceHopLimit);
}
BENCHMARK(BM_TraceRunOf64Hops);

void BM_LoopbackEcho(benchmark::State &state)
{
    IcmpEchoProbe probe;
    probe.DnsLookup(QStringLiteral("127.0.0.1"));
    QCoreApplication::processEvents();
    QEventLoop loop;
    EchoReply last;
    QObject::connect(&probe, &EchoProbe::EchoReplied, &loop, [&](const EchoReply &reply) {
        last = reply;
        loop.quit();
    });
    probe.Timeout = 1000;
    for (auto _ : state) {
        probe.Ping();
        loop.exec();
        if (last.Status != EchoStatus::Success) {
            state.SkipWithError(qPrintable(EchoStatusText(last.Status)));
            break;
        }
    }
}
BENCHMARK(BM_LoopbackEcho);

} // namespace

TOLLBEAM_BENCHMARK_MAIN()
