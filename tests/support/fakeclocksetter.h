#pragma once

#include "base/platform/clocksetter.h"

#include <QList>
#include <QTimer>

// A ClockSetter that never touches the machine's clock: it records every
// time it is asked to set and answers with `Answer` on the event loop.
class FakeClockSetter final : public ClockSetter
{
public:
    void SetTime(const QDateTime &utc, Done done) override
    {
        Requests.append(utc);
        const ClockSetResult answer = Answer;
        QTimer::singleShot(0, [done, answer] { done(answer); });
    }

    ClockSetResult Answer{ClockSetResult::Outcome::Set, {}, ClockSetResult::Way::TimeService};
    QList<QDateTime> Requests;
};
