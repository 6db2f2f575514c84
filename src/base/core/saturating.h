#pragma once

#include <QtGlobal>

#include <algorithm>
#include <limits>
#include <type_traits>

// Totals (calls, seconds, money) stop at their field's limits instead of
// wrapping: a counter that has run full stays full, a sum of money stays the
// largest amount rather than turning negative.

// `value` brought into the range of T.
template <typename T> constexpr T SaturatingCast(qint64 value)
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    static_assert(sizeof(T) < 8 || std::is_signed_v<T>, "unsigned 64-bit totals are not used");
    if constexpr (sizeof(T) == 8) {
        return T(value);
    } else {
        return T(std::clamp<qint64>(value, qint64(std::numeric_limits<T>::min()),
                                    qint64(std::numeric_limits<T>::max())));
    }
}

// total + amount, held at the limits of T.
template <typename T> constexpr T SaturatingAdd(T total, qint64 amount)
{
    static_assert(std::is_integral_v<T> && !std::is_same_v<T, bool>);
    static_assert(sizeof(T) < 8 || std::is_signed_v<T>, "unsigned 64-bit totals are not used");
    if constexpr (sizeof(T) == 8) {
        T sum = 0;
        if (__builtin_add_overflow(total, amount, &sum))
            return amount > 0 ? std::numeric_limits<T>::max() : std::numeric_limits<T>::min();
        return sum;
    } else {
        // Both fit in 64 bits, so the sum is exact before it is held.
        return SaturatingCast<T>(qint64(total) + amount);
    }
}

// amount * times, held at the limits of 64 bits.
constexpr qint64 SaturatingProduct(qint64 amount, qint64 times)
{
    qint64 product = 0;
    if (__builtin_mul_overflow(amount, times, &product))
        return (amount > 0) == (times > 0) ? std::numeric_limits<qint64>::max()
                                           : std::numeric_limits<qint64>::min();
    return product;
}

// Grows a total in place.
template <typename T> constexpr void Accumulate(T &total, qint64 amount)
{
    total = SaturatingAdd(total, amount);
}
