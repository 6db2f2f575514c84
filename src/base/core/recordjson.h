#pragma once

#include "base/core/records.h"

#include <QJsonArray>
#include <QJsonObject>

// The records as JSON objects keyed by their field names, for tollbeam-cli and
// scripts: money as a string with four decimals, date-times as serial numbers,
// stamps as six integers, flags as booleans. A password is never written out:
// "***" when one is set, "" when none.
QJsonObject ToJson(const rprovider &r);
QJsonObject ToJson(const rcalllog &r);
QJsonObject ToJson(const rtariff &r);
QJsonObject ToJson(const ralert &r);
QJsonObject ToJson(const ruser &r);

QJsonArray StampToJson(const CallStamp &stamp);
