#pragma once

#include "base/core/datafiles.h"
#include "base/core/money.h"

#include <QDateTime>

// Which tariff is in force at a moment, and the figures taken from it.

// SelectTariff's answer when no tariff matches.
inline constexpr int NoTariffMatches = 999;
// FindTariffById's answer when no tariff carries the id.
inline constexpr int TariffIdNotFound = 1000;

// The index of the tariff in force at a local moment: of all tariffs whose
// time-of-day window (both ends included, whole seconds) and day rule match,
// the one furthest down the table; NoTariffMatches when none does.
int SelectTariff(const TariffTable &tariffs, const QDateTime &moment);

// Whether one tariff applies at a moment (its window and its day rule).
bool TariffMatches(const rtariff &tariff, const QDateTime &moment);

// The index of the first tariff with this 16-bit id, TariffIdNotFound when none.
int FindTariffById(const TariffTable &tariffs, int id);

// The length of one charging unit in seconds: 60 per minute, 0 per second
// (a unit every tick), the pulse length per pulse, 0 for anything else.
qint32 ActiveUnitSecondsOf(const rtariff &tariff);

// The price of one minute for a unit cost and unit length (0 meaning a unit
// every second), rounded half to even to four decimals.
Money PerMinuteRate(Money unitCost, qint32 unitSeconds);
