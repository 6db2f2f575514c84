#pragma once

#include "base/calllog/allowance.h"
#include "base/platform/volumemeter.h"

#include <QList>
#include <QString>

class Workspace;

// The volume the usage database keeps for a provider over a range of days,
// asked once a second by the readouts and the allowance check: read from the
// database only when it changed (its generation moved) or for a question not
// asked before, never made where there is none.
class KeptVolume
{
public:
    explicit KeptVolume(Workspace &work) : m_work(work) {}

    ByteCounters Between(const QString &provider, const BillingPeriod &range);

private:
    struct Answer
    {
        QString Provider;
        BillingPeriod Range;
        quint64 Generation = 0;
        ByteCounters Bytes;
    };
    static constexpr int Remembered = 4;

    Workspace &m_work;
    QList<Answer> m_answers; // the latest first
};
