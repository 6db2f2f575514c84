#pragma once

#include "base/nettools/echoprobe.h"

#include <QList>

// An echo probe whose answers the test gives by emitting its signals; it
// records what the run asked for.
class ScriptedEchoProbe final : public EchoProbe
{
public:
    using EchoProbe::EchoProbe;

    void LookupName(const QString &name) override { LookedUp.append(name); }
    void DnsLookup(const QString &address) override { Confirming.append(address); }
    void Ping() override { PingTtls.append(TTL); }
    void ReverseLookup(const QHostAddress &address) override { Reversed.append(address); }
    void Abort() override { ++Aborts; }
    QHostAddress ResolvedAddress() const override { return Resolved; }
    QString ErrorStatusText() const override { return EchoStatusText(LastStatus); }

    QHostAddress Resolved;
    EchoStatus LastStatus = EchoStatus::TimedOut;
    QStringList LookedUp;
    QStringList Confirming;
    QList<int> PingTtls;
    QList<QHostAddress> Reversed;
    int Aborts = 0;
};
