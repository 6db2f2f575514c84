#include "base/core/records.h"

#include "base/core/dateserial.h"
#include "base/core/shortstring.h"

#include <QtEndian>

#include <bit>
#include <cstring>
#include <type_traits>

namespace {

// Each record lists its named fields once, in Visit below; the reader and the
// writer walk that list, so the offsets live in one place per record.

struct FieldReader
{
    const quint8 *p;

    template <typename T> void operator()(int offset, T &value) const
    {
        if constexpr (std::is_same_v<T, bool>) {
            value = p[offset] != 0;
        } else if constexpr (std::is_same_v<T, double>) {
            value = std::bit_cast<double>(qFromLittleEndian<quint64>(p + offset));
        } else if constexpr (std::is_same_v<T, CallStamp>) {
            std::memcpy(value.Bytes.data(), p + offset, value.Bytes.size());
        } else {
            static_assert(std::is_integral_v<T>);
            value = qFromLittleEndian<T>(p + offset);
        }
    }
    void operator()(int offset, int capacity, QString &text) const
    {
        text = ReadShortString(p + offset, capacity);
    }
};

// Starts from the bytes last read: a flag or a text that still reads as it did
// is left as stored, so a record that was not changed is written back byte for
// byte (a flag byte of 7 stays 7, undecodable text bytes stay as they were).
struct FieldWriter
{
    quint8 *p;
    const quint8 *raw;

    template <typename T> void operator()(int offset, const T &value) const
    {
        if constexpr (std::is_same_v<T, bool>) {
            if ((raw[offset] != 0) != value)
                p[offset] = value ? 1 : 0;
        } else if constexpr (std::is_same_v<T, double>) {
            qToLittleEndian<quint64>(std::bit_cast<quint64>(value), p + offset);
        } else if constexpr (std::is_same_v<T, CallStamp>) {
            std::memcpy(p + offset, value.Bytes.data(), value.Bytes.size());
        } else {
            static_assert(std::is_integral_v<T>);
            qToLittleEndian<T>(value, p + offset);
        }
    }
    void operator()(int offset, int capacity, const QString &text) const
    {
        if (text != ReadShortString(raw + offset, capacity))
            WriteShortString(p + offset, capacity, text);
    }
};

template <typename R, typename V> void VisitProvider(R &r, const V &v)
{
    v(2, rprovider::NameCapacity, r.ProviderName);
    v(88, r.TodateSeconds);
    v(96, r.TodateCost);
    v(104, r.ChargesTodate);
    v(112, r.TodateCalls);
    v(114, r.DetailsEdited);
    v(116, r.MonthSeconds);
    v(120, r.MonthCost);
    v(136, r.MonthCalls);
    v(140, r.TodaySeconds);
    v(144, r.TodayCost);
    v(152, r.TodayCalls);
    v(176, r.MonthlyMaxHours);
    v(184, r.ExcessHourCost);
    v(192, r.MonthlyFee);
    v(200, r.DateStarted);
    v(208, r.DayDate);
    v(216, r.MonthDate);
    v(224, r.LastCallDate);
}

template <typename R, typename V> void VisitCallLog(R &r, const V &v)
{
    v(0, r.StartStamp);
    v(6, r.EndStamp);
    v(12, r.LogProvider);
    v(16, r.LogDuration);
    v(24, r.LogCost);
    v(32, r.LogTariff);
    v(33, rcalllog::UserCapacity, r.LogUser);
}

template <typename R, typename V> void VisitTariff(R &r, const V &v)
{
    v(0, r.TariffId);
    v(2, rtariff::NameCapacity, r.TariffName);
    v(68, r.StartTime);
    v(72, r.EndTime);
    v(76, r.ChargeUnit);
    v(80, r.UnitSeconds);
    v(84, r.ChargeType);
    v(88, r.UnitCost);
    v(96, r.MinimumCharge);
    v(104, r.MinChargeStart);
    v(108, r.MinChargeDuration);
    v(112, r.WhenKind);
    v(116, r.WhenValue);
    v(120, r.WhenDate);
    v(128, r.WhenDateTo);
    v(136, r.TariffSpare);
    v(140, r.UsedSeconds);
    v(144, r.UsedCost);
    v(152, r.UsedCalls);
}

template <typename R, typename V> void VisitAlert(R &r, const V &v)
{
    v(0, r.AlarmIndex);
    v(4, r.AlarmActive);
    v(12, ralert::DescriptionCapacity, r.AlarmDescription);
    v(96, r.TriggerKind);
    v(100, r.TriggerTime);
    v(120, r.TriggerCost);
    v(144, r.AutoDisconnect);
    v(145, r.GraceOn);
    v(148, r.GraceSeconds);
    v(152, r.RunApplication);
    v(153, ralert::PathCapacity, r.ApplicationPath);
    v(409, r.UserCanDeactivate);
    v(410, ralert::PathCapacity, r.SoundFile);
    v(666, r.PlaySound);
}

template <typename R, typename V> void VisitUser(R &r, const V &v)
{
    v(0, r.UserId);
    v(4, r.Barred);
    v(5, r.IsAdministrator);
    v(ruser::LoginNameOffset, ruser::TextCapacity, r.LoginName);
    v(ruser::PasswordOffset, ruser::TextCapacity, r.Password);
    v(168, r.LastUsed);
    v(176, r.PeriodFrom);
    v(180, r.PeriodTo);
    v(184, r.LimitOn);
    v(188, r.MaxSeconds);
    v(192, r.TotalSeconds);
    v(196, r.Uses);
    v(200, r.MayEditTariffs);
    v(201, r.MayEditProviders);
    v(202, r.MayEditAlarms);
    v(203, r.MayEditCallLog);
}

template <typename R, typename Visitor> R Read(const quint8 *bytes, Visitor visit)
{
    R r;
    std::memcpy(r.Raw.data(), bytes, R::Size);
    visit(r, FieldReader{bytes});
    return r;
}

template <typename R, typename Visitor> void Write(const R &r, quint8 *out, Visitor visit)
{
    std::memcpy(out, r.Raw.data(), R::Size);
    visit(r, FieldWriter{out, r.Raw.data()});
}

} // namespace

rprovider rprovider::FromBytes(const quint8 *bytes)
{
    return Read<rprovider>(bytes, [](auto &r, const auto &v) { VisitProvider(r, v); });
}

void rprovider::ToBytes(quint8 *out) const
{
    Write(*this, out, [](auto &r, const auto &v) { VisitProvider(r, v); });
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
    return Read<rcalllog>(bytes, [](auto &r, const auto &v) { VisitCallLog(r, v); });
}

void rcalllog::ToBytes(quint8 *out) const
{
    Write(*this, out, [](auto &r, const auto &v) { VisitCallLog(r, v); });
}

rtariff rtariff::FromBytes(const quint8 *bytes)
{
    return Read<rtariff>(bytes, [](auto &r, const auto &v) { VisitTariff(r, v); });
}

void rtariff::ToBytes(quint8 *out) const
{
    Write(*this, out, [](auto &r, const auto &v) { VisitTariff(r, v); });
}

ralert ralert::FromBytes(const quint8 *bytes)
{
    return Read<ralert>(bytes, [](auto &r, const auto &v) { VisitAlert(r, v); });
}

void ralert::ToBytes(quint8 *out) const
{
    Write(*this, out, [](auto &r, const auto &v) { VisitAlert(r, v); });
}

ruser ruser::FromBytes(const quint8 *bytes)
{
    return Read<ruser>(bytes, [](auto &r, const auto &v) { VisitUser(r, v); });
}

void ruser::ToBytes(quint8 *out) const
{
    Write(*this, out, [](auto &r, const auto &v) { VisitUser(r, v); });
    if (Password != ReadShortString(Raw.data() + PasswordOffset, TextCapacity)) {
        const int tail = 1 + out[PasswordOffset];
        std::memset(out + PasswordOffset + tail, 0, size_t(1 + TextCapacity - tail));
    }
}
