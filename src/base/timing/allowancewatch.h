#pragma once

#include "base/calllog/allowance.h"
#include "base/timing/keptvolume.h"

#include <QObject>

#include <optional>

class Clock;
class SessionUsage;
class Workspace;

// Watches the running session's provider against its data allowance: the
// period's volume so far (received and sent together; the log entries' in
// the usage database plus the segment now running) is checked once a
// second, and a level reached for the first time in the period (80 %,
// 100 %) is told once.
class AllowanceWatch : public QObject
{
    Q_OBJECT

public:
    AllowanceWatch(Workspace &work, const SessionUsage &usage, const Clock &clock,
                   QObject *parent = nullptr);

    // One second of a session on `provider`.
    void Second(const QString &provider);

Q_SIGNALS:
    void LevelReached(AllowanceLevel level, quint64 used, const DataAllowance &allowance);

private:
    Workspace &m_work;
    const SessionUsage &m_usage;
    const Clock &m_clock;
    QString m_provider;
    AllowanceWarnings m_warnings;
    KeptVolume m_kept;
};
