#pragma once

#include "base/platform/volumemeter.h"

#include <QHash>
#include <QStringList>

// Interfaces whose counters the test sets; an interface it never set cannot
// be read. Every read is noted.
class FakeVolumeMeter final : public VolumeMeter
{
public:
    QHash<QString, ByteCounters> Counters;
    QStringList Reads;

    std::optional<ByteCounters> Read(const QString &interface) override
    {
        Reads.append(interface);
        const auto found = Counters.constFind(interface);
        if (found == Counters.constEnd())
            return std::nullopt;
        return *found;
    }

    // Traffic through an interface: its counters grow.
    void Carry(const QString &interface, quint64 received, quint64 sent)
    {
        ByteCounters &c = Counters[interface];
        c.Received += received;
        c.Sent += sent;
    }
};
