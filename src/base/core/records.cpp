#include "base/core/records.h"

#include "base/core/dateserial.h"
#include "base/core/shortstring.h"

#include <QtEndian>

#include <bit>
#include <cmath>
#include <cstring>
#include <type_traits>

namespace {

// The reader and the writer walk each record's field list (VisitFields in
// records.h), so the offsets live in one place per record.

struct FieldReader
{
    const quint8 *p;

    template <typename T> void operator()(const RecordField &f, T &value) const
    {
        const quint8 *at = p + f.Offset;
        if constexpr (std::is_same_v<T, QString>) {
            value = ReadShortString(at, f.Capacity);
        } else if constexpr (std::is_same_v<T, bool>) {
            value = *at != 0;
        } else if constexpr (std::is_same_v<T, double>) {
            // A date that is not a number (NaN, infinite) reads as 0, "not set".
            value = std::bit_cast<double>(qFromLittleEndian<quint64>(at));
            if (!std::isfinite(value))
                value = 0;
        } else if constexpr (std::is_same_v<T, CallStamp>) {
            std::memcpy(value.Bytes.data(), at, value.Bytes.size());
        } else {
            static_assert(std::is_integral_v<T>);
            value = qFromLittleEndian<T>(at);
        }
    }
};

// Starts from the bytes last read: a flag or a text that still reads as it did
// is left as stored, so a record that was not changed is written back byte for
// byte (a flag byte of 7 stays 7, undecodable text bytes stay as they were).
struct FieldWriter
{
    quint8 *p;
    const quint8 *raw;

    template <typename T> void operator()(const RecordField &f, const T &value) const
    {
        quint8 *at = p + f.Offset;
        if constexpr (std::is_same_v<T, QString>) {
            if (value != ReadShortString(raw + f.Offset, f.Capacity))
                WriteShortString(at, f.Capacity, value);
        } else if constexpr (std::is_same_v<T, bool>) {
            if ((raw[f.Offset] != 0) != value)
                *at = value ? 1 : 0;
        } else if constexpr (std::is_same_v<T, double>) {
            qToLittleEndian<quint64>(std::bit_cast<quint64>(value), at);
        } else if constexpr (std::is_same_v<T, CallStamp>) {
            std::memcpy(at, value.Bytes.data(), value.Bytes.size());
        } else {
            static_assert(std::is_integral_v<T>);
            qToLittleEndian<T>(value, at);
        }
    }
};

template <typename R> R Read(const quint8 *bytes)
{
    R r;
    std::memcpy(r.Raw.data(), bytes, R::Size);
    R::VisitFields(r, FieldReader{bytes});
    return r;
}

template <typename R> void Write(const R &r, quint8 *out)
{
    std::memcpy(out, r.Raw.data(), R::Size);
    R::VisitFields(r, FieldWriter{out, r.Raw.data()});
}

} // namespace

rprovider rprovider::FromBytes(const quint8 *bytes)
{
    return Read<rprovider>(bytes);
}

void rprovider::ToBytes(quint8 *out) const
{
    Write(*this, out);
}

void rprovider::ClearMidnightBytes()
{
    std::memset(Raw.data() + 80, 0, 8);
}

rprovider NewProvider(const QString &name, QDate today)
{
    rprovider p;
    p.Raw[68] = 1;
    p.ProviderName = FitShortString(name, rprovider::NameCapacity);
    p.DateStarted = DateToSerial(today);
    return p;
}

rcalllog rcalllog::FromBytes(const quint8 *bytes)
{
    return Read<rcalllog>(bytes);
}

void rcalllog::ToBytes(quint8 *out) const
{
    Write(*this, out);
}

rtariff rtariff::FromBytes(const quint8 *bytes)
{
    return Read<rtariff>(bytes);
}

void rtariff::ToBytes(quint8 *out) const
{
    Write(*this, out);
}

ralert ralert::FromBytes(const quint8 *bytes)
{
    return Read<ralert>(bytes);
}

void ralert::ToBytes(quint8 *out) const
{
    Write(*this, out);
}

ruser ruser::FromBytes(const quint8 *bytes)
{
    return Read<ruser>(bytes);
}

void ruser::ToBytes(quint8 *out) const
{
    Write(*this, out);
    if (Password != ReadShortString(Raw.data() + PasswordOffset, TextCapacity)) {
        const int tail = 1 + out[PasswordOffset];
        std::memset(out + PasswordOffset + tail, 0, size_t(1 + TextCapacity - tail));
    }
}
