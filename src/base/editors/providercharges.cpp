/*
 * Sums a provider's call-log seconds by calendar month and prices the provider's charges to date
 * from the start date, the monthly fee and the excess-hour rate. It also copies the four editable
 * charge values between a provider record and a ProviderCharges. CalcTodateProviderCost builds the
 * month table only when an hour limit is set, and adds every charge with saturating arithmetic.
 */
#include "base/editors/providercharges.h"

#include "base/core/saturating.h"

#include <cmath>
#include <limits>

ProviderMonthTable GetTotalDurationForProviderMonth(const CallLogTable &log, int providerIndex)
{
    ProviderMonthTable cells{};
    // Count is clamped to Capacity, so a stored count larger than the array cannot index past
    // Records.
    const int count = qMin(int(log.Count), CallLogTable::Capacity);
    for (int i = 0; i < count; ++i) {
        const rcalllog &entry = log.Records[size_t(i)];
        if (entry.LogProvider != providerIndex)
            continue;
        const int year2 = entry.StartStamp.Year2();
        const int month = entry.StartStamp.Month();
        if (year2 > 99 || month < 1 || month > 12)
            continue;
        // Example: a call starting in March 2024 (Year2 24, month 3) lands in cell 24 * 12 + 2 =
        // 290.
        cells[size_t(ProviderMonthIndex(2000 + year2, month))] += entry.LogDuration;
    }
    return cells;
}

std::optional<Money> CalcTodateProviderCost(const ProviderCharges &charges, const CallLogTable &log,
                                            int providerIndex, double nowSerial)
{
    if (!HasStartDate(charges.DateStarted))
        return std::nullopt;
    Money total = 0;
    if (nowSerial > charges.DateStarted) {
        const qint64 days = qint64(std::floor(nowSerial - charges.DateStarted));
        const qint64 periods = days / 30;
        // Huge fees or dates saturate the total rather than wrapping it.
        const auto add = [&total](Money amount, qint64 times) {
            Accumulate(total, SaturatingProduct(amount, times));
        };
        // Fees count started periods: 10 days gives periods 0 and one fee; 45 days gives periods 1
        // and two fees.
        add(charges.MonthlyFee, periods + 1);
        if (charges.MonthlyMaxHours > 0) {
            const ProviderMonthTable cells = GetTotalDurationForProviderMonth(log, providerIndex);
            for (qint64 seconds : cells) {
                // Only whole hours count. 10799 seconds is 2 hours, so with a limit of 2 that
                // month adds nothing.
                const qint64 used = seconds / 3600;
                if (used > charges.MonthlyMaxHours)
                    add(charges.ExcessHourCost, used - charges.MonthlyMaxHours);
            }
        }
    }
    return total;
}

ProviderCharges ChargesOf(const rprovider &provider)
{
    return {provider.DateStarted, provider.MonthlyFee, provider.MonthlyMaxHours,
            provider.ExcessHourCost};
}

void StoreProviderCharges(rprovider &provider, const ProviderCharges &charges)
{
    provider.MonthlyFee = charges.MonthlyFee;
    provider.DetailsEdited = true;
    // The hours are clamped to 0..MaxMonthlyHours before narrowing to 16 bits, so 40000 is stored
    // as 32767 rather than a wrapped value.
    provider.MonthlyMaxHours = qint16(qBound(0, charges.MonthlyMaxHours, MaxMonthlyHours));
    provider.ExcessHourCost = charges.ExcessHourCost;
    provider.DateStarted = std::floor(charges.DateStarted);
}
