#pragma once

#include "base/core/records.h"

#include <QJsonArray>
#include <QJsonObject>

// The records as JSON objects keyed by their field names, for tollbeam-cli and
// scripts: every field of the record's field list (records.h), money as a
// string with four decimals, date-times as serial numbers, stamps as six
// integers, flags as booleans. A password is never written out: "***" when
// one is set, "" when none.

// How whole-day dates (FieldFlag::Day) are written: as serial numbers like
// every other date, or as ISO dates ("2024-12-25") with null for none.
enum class JsonDays
{
    Serial,
    Iso,
};

QJsonObject ToJson(const rprovider &r);
QJsonObject ToJson(const rcalllog &r);
QJsonObject ToJson(const rtariff &r, JsonDays days = JsonDays::Serial);
QJsonObject ToJson(const ralert &r);
QJsonObject ToJson(const ruser &r);

QJsonArray StampToJson(const CallStamp &stamp);
