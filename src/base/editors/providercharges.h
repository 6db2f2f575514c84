#pragma once

#include "base/core/datafiles.h"
#include "base/core/money.h"

#include <array>
#include <optional>

// A provider's own charges and how much they add up to so far.

// Connection seconds of one provider by calendar month: 100 years (2000 to
// 2099) of 12 months; cell (year - 2000) * 12 + month - 1.
using ProviderMonthTable = std::array<qint64, 1200>;

inline constexpr int ProviderMonthIndex(int year, int month)
{
    return (year - 2000) * 12 + month - 1;
}

// Every call-log entry of the provider adds its duration to the cell of its
// start year and month, entries before the start date too. Entries whose start
// lies outside 2000..2099 (or whose month is no month) have no cell and are
// skipped. Deleted entries carry a provider index that matches no provider.
ProviderMonthTable GetTotalDurationForProviderMonth(const CallLogTable &log, int providerIndex);

// The values the charges are computed from, as typed in the editor.
struct ProviderCharges
{
    double DateStarted = 0; // whole days; 0 when none was chosen
    Money MonthlyFee = 0;
    int MonthlyMaxHours = 0;
    Money ExcessHourCost = 0;
};

// Whether a start date is set: the editor shows "-" for a value of 1 or less
// (none chosen, or the date serial's first days), and such a value counts as
// no date at all.
inline bool HasStartDate(double dateStarted)
{
    return dateStarted > 1;
}

// The charges to date at `nowSerial`: nothing (keep the stored figure) when
// no start date is set; 0 when the start date is not yet past; otherwise one
// monthly fee for every started period of 30 days since the start date, plus,
// when monthly hours are set, the excess-hour cost for every whole hour above
// them in each calendar month of the call log.
std::optional<Money> CalcTodateProviderCost(const ProviderCharges &charges, const CallLogTable &log,
                                            int providerIndex, double nowSerial);

// The editable values of a provider record.
ProviderCharges ChargesOf(const rprovider &provider);
// Save: the four values, and DetailsEdited set.
void StoreProviderCharges(rprovider &provider, const ProviderCharges &charges);

// The largest number "Monthly max hours" can hold (a 16-bit field).
inline constexpr int MaxMonthlyHours = 32767;
