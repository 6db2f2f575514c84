#pragma once

#include <QString>

// The texts the main window, the Internet Timer, the small window and the
// title show, with their start values. The timing engine fills them.
struct DisplayTexts
{
    // The provider in use; empty until there is one (shown as "None").
    QString CurrentProviderName;
    QString StatusText = QStringLiteral("None");
    QString TariffText = QStringLiteral("None");
    QString RateText;
    QString DurationText = QStringLiteral("00000:00:00");
    QString CostText = QStringLiteral("0.00");
    QString TimeTodayText = QStringLiteral("00:00:00");
    QString CostTodayText = QStringLiteral("0.00");
    QString TimeMonthText = QStringLiteral("000:00:00");
    QString CostMonthText = QStringLiteral("0.00");
    QString TimeTodateText = QStringLiteral("00000:00:00");
    QString CostTodateText = QStringLiteral("0.00");
    QString CallCountText = QStringLiteral("0");
    QString ClockText = QStringLiteral("Welcome to Tollbeam");
    QString HintText = QStringLiteral("Welcome to Tollbeam");

    bool HasProvider() const { return !CurrentProviderName.isEmpty(); }
    // The provider's name as the windows show it.
    QString ProviderShown() const
    {
        return HasProvider() ? CurrentProviderName : QStringLiteral("None");
    }
};

// The pattern of the clock line: "3:05:09 pm - Mon, 14 January 2002".
inline const QString ClockPattern = QStringLiteral("h:nn:ss am/pm - ddd, d mmmm yyyy");
