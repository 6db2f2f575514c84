#pragma once

#include <QtGlobal>

#include <cmath>
#include <optional>

// The whole number a double read from outside (JSON, a setting) holds, when
// it is one within [lowest, highest]: no fraction, not NaN or infinite, and
// checked before any conversion (a double out of qint64's range must never be
// converted). The bounds are at most 2^53 in size, where doubles are exact.
inline std::optional<qint64> WholeNumberIn(double value, qint64 lowest, qint64 highest)
{
    Q_ASSERT(lowest >= -(qint64(1) << 53) && highest <= (qint64(1) << 53));
    if (!(value >= double(lowest) && value <= double(highest)) || value != std::trunc(value))
        return std::nullopt;
    return qint64(value);
}
