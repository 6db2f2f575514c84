#pragma once

#include "base/core/displaytexts.h"
#include "base/core/money.h"
#include "base/core/records.h"

#include <QString>

class DisplayFormats;

// The texts of the status bar, the provider panel and the clock strip, as the
// main window places them.
struct MainDisplayLines
{
    QString ProviderPanel;  // " " + provider name
    QString StatusTariff;   // tariff in force
    QString StatusDuration; // status + ": " + duration
    QString StatusCost;     // "Cost: " + cost
    QString ClockPanel;     // the clock line

    bool operator==(const MainDisplayLines &) const = default;
};

// The provider's totals: today and this month and to date, and its calls.
void FillProviderTexts(DisplayTexts &texts, const rprovider &provider,
                       const DisplayFormats &formats);
// The running session's duration and cost (zero outside a session).
void FillSessionTexts(DisplayTexts &texts, qint64 callSeconds, Money callCost,
                      const DisplayFormats &formats);
MainDisplayLines ComposeMainDisplay(const DisplayTexts &texts);
// The application title during a session: duration, cost and provider when
// the connection time is shown on the title, "Tollbeam 2" otherwise.
QString SessionTitle(const DisplayTexts &texts, bool showConnectionTime);
