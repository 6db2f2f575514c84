#pragma once

#include "base/core/records.h"

#include <QDateTime>
#include <QString>

// A call-log entry of `seconds` from `start`, as the session writer leaves it.
inline rcalllog CallEntry(int provider, const QDateTime &start, qint32 seconds, Money cost = 0,
                          quint8 tariff = 0, const QString &user = QStringLiteral("Administrator"))
{
    rcalllog e;
    e.StartStamp = CallStamp::FromDateTime(start);
    e.EndStamp = CallStamp::FromDateTime(start.addSecs(seconds));
    e.LogProvider = quint8(provider);
    e.LogDuration = seconds;
    e.LogCost = cost;
    e.LogTariff = tariff;
    e.LogUser = user;
    return e;
}
