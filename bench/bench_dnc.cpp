// The domain checker's lookup of a full list (498 names x 4 columns, 1992
// queries) against the local whois server of the tests, and the reading and
// writing of a full .dnc file. With --serve the program only runs that server
// (for bench/peers/whois.sh): it prints its port and answers until killed.
#include "base/dnc/dncfile.h"
#include "base/dnc/dnclookup.h"

// The local whois server the tests use; compiled in so the benchmark needs
// no test library.
#include "../tests/support/whoisfixture.cpp"

#include <QCoreApplication>
#include <QElapsedTimer>
#include <QEventLoop>
#include <QTextStream>

#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstring>

namespace {

WhoisFixture *Server = nullptr;

DomainList FullList()
{
    DomainList list;
    list.CustomTld = QStringLiteral(".de");
    list.Selected = {true, true, true, true};
    for (int i = 0; i < DomainList::RowCount; ++i) {
        rdncGridOutput &row = list.Row(i);
        row.Name = (i % 3 == 0 ? QStringLiteral("free-name%1") : QStringLiteral("name%1")).arg(i);
        row.Ticked = true;
    }
    return list;
}

void BM_CheckFullList(benchmark::State &state)
{
    WhoisServers servers;
    servers.SetOverride(WhoisServer::Parse(Server->Address()));
    int available = 0;
    qint64 longestGapNs = 0;
    for (auto _ : state) {
        DomainList list = FullList();
        DncLookup lookup(list, servers);
        QEventLoop loop;
        QElapsedTimer gap;
        // The longest stretch between two events of the lookup: how long a
        // window running it would go without answering.
        QObject::connect(&lookup, &DncLookup::RowChanged, &loop, [&] {
            longestGapNs = std::max(longestGapNs, gap.nsecsElapsed());
            gap.restart();
        });
        QObject::connect(&lookup, &DncLookup::Finished, &loop, [&](int count) {
            available = count;
            loop.quit();
        });
        gap.start();
        lookup.Run(false);
        loop.exec();
    }
    state.counters["queries"] = DomainList::RowCount * DncColumnCount;
    state.counters["available"] = available;
    state.counters["longest_gap_ms"] = double(longestGapNs) / 1e6;
}
BENCHMARK(BM_CheckFullList)->Unit(benchmark::kMillisecond)->Iterations(3);

void BM_WriteAndReadFullFile(benchmark::State &state)
{
    DomainList list = FullList();
    for (int i = 0; i < DomainList::RowCount; ++i)
        for (int c = 0; c < DncColumnCount; ++c)
            list.Row(i).Whois[size_t(c)] =
                QString::fromUtf8(WhoisFixture::TakenReply(list.Row(i).Name));
    for (auto _ : state) {
        const QByteArray bytes = DncFileBytes(list);
        DomainList back;
        benchmark::DoNotOptimize(ReadDncBytes(bytes, back));
        state.SetBytesProcessed(state.bytes_processed() + bytes.size());
    }
}
BENCHMARK(BM_WriteAndReadFullFile)->Unit(benchmark::kMillisecond);

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    WhoisFixture server;
    if (argc > 1 && std::strcmp(argv[1], "--serve") == 0) {
        if (!server.Start(argc > 2 ? quint16(std::atoi(argv[2])) : 0))
            return 1;
        std::printf("%u\n", unsigned(server.Port()));
        std::fflush(stdout);
        return app.exec();
    }
    if (!server.Start())
        return 1;
    Server = &server;
    benchmark::Initialize(&argc, argv);
    benchmark::RunSpecifiedBenchmarks();
    benchmark::Shutdown();
    return 0;
}
