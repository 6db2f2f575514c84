#pragma once

#include "base/core/money.h"
#include "base/core/stamp.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <array>
#include <type_traits>

// The five fixed-size records of the data files. Each record keeps the bytes
// it was last read from in Raw, so bytes without a name (and whatever an
// unused slot holds) are written back unchanged; ToBytes starts from Raw and
// puts every named field at its offset, little-endian. Flags read as true when
// non-zero and are written as 1 or 0 once changed. Texts are short strings
// (length byte and UTF-8 bytes, cut to whole characters), rewritten only when
// the text differs from what the stored bytes read as, so a record that was
// not changed goes back to the file byte for byte.
//
// Each record names its fields once, in its VisitFields list: name, offset,
// flags and, for a text, its capacity. The byte reader and writer, the JSON
// of tollbeam-cli and the tariff file all walk that list. The type of a field
// says how it is stored and shown: bool a flag byte; Money (the records' only
// 64-bit integers) ten-thousandths; other integers their own width; double a
// date serial; CallStamp six bytes; QString a short string.

// What a field list tells about a field beyond its type.
namespace FieldFlag {
// A date of whole days, 0 for none. The tariff file writes it as an ISO date
// ("2024-12-25") or null; elsewhere it is a serial number like every date.
inline constexpr unsigned Day = 1u << 0;
// Never shown: JSON carries "***" when it is set and "" when it is not.
inline constexpr unsigned Secret = 1u << 1;
// Handed out by the program; a tariff import gives a new one.
inline constexpr unsigned Id = 1u << 2;
// A running total the program keeps; a tariff import starts it at zero.
inline constexpr unsigned Usage = 1u << 3;
// An imported tariff may leave it out; it is then 0.
inline constexpr unsigned Optional = 1u << 4;
} // namespace FieldFlag

// One named field of a record, as a field list hands it to its visitor.
struct RecordField
{
    const char *Name; // as JSON writes it
    int Offset;
    unsigned Flags = 0;
    int Capacity = 0; // texts only: the bytes after the length byte

    constexpr bool Has(unsigned flag) const { return (Flags & flag) != 0; }

    static constexpr RecordField At(const char *name, int offset, unsigned flags = 0)
    {
        return {name, offset, flags, 0};
    }
    static constexpr RecordField Text(const char *name, int offset, int capacity,
                                      unsigned flags = 0)
    {
        return {name, offset, flags, capacity};
    }
};

// One dial-up entry or pseudo-connection ("LAN", "Proxy").
struct rprovider
{
    static constexpr int Size = 232;
    static constexpr int NameCapacity = 64;

    QString ProviderName;
    qint32 TodateSeconds = 0;
    Money TodateCost = 0;
    Money ChargesTodate = 0;
    quint16 TodateCalls = 0;
    bool DetailsEdited = false;
    qint32 MonthSeconds = 0;
    Money MonthCost = 0;
    quint16 MonthCalls = 0;
    qint32 TodaySeconds = 0;
    Money TodayCost = 0;
    quint16 TodayCalls = 0;
    qint16 MonthlyMaxHours = 0;
    Money ExcessHourCost = 0;
    Money MonthlyFee = 0;
    double DateStarted = 0;
    double DayDate = 0;
    double MonthDate = 0;
    double LastCallDate = 0;

    std::array<quint8, Size> Raw{};

    // Calls v(field, value) for every named field in offset order; `r` is a
    // record or a const one.
    template <typename Self, typename V> static void VisitFields(Self &r, V &&v);

    static rprovider FromBytes(const quint8 *bytes);
    void ToBytes(quint8 *out) const;

    // Zeroes the eight unnamed bytes at offset 80, which are reset whenever a
    // session crosses midnight.
    void ClearMidnightBytes();
};

template <typename Self, typename V> void rprovider::VisitFields(Self &r, V &&v)
{
    static_assert(std::is_same_v<std::remove_const_t<Self>, rprovider>);
    using F = RecordField;
    v(F::Text("ProviderName", 2, NameCapacity), r.ProviderName);
    v(F::At("TodateSeconds", 88), r.TodateSeconds);
    v(F::At("TodateCost", 96), r.TodateCost);
    v(F::At("ChargesTodate", 104), r.ChargesTodate);
    v(F::At("TodateCalls", 112), r.TodateCalls);
    v(F::At("DetailsEdited", 114), r.DetailsEdited);
    v(F::At("MonthSeconds", 116), r.MonthSeconds);
    v(F::At("MonthCost", 120), r.MonthCost);
    v(F::At("MonthCalls", 136), r.MonthCalls);
    v(F::At("TodaySeconds", 140), r.TodaySeconds);
    v(F::At("TodayCost", 144), r.TodayCost);
    v(F::At("TodayCalls", 152), r.TodayCalls);
    v(F::At("MonthlyMaxHours", 176), r.MonthlyMaxHours);
    v(F::At("ExcessHourCost", 184), r.ExcessHourCost);
    v(F::At("MonthlyFee", 192), r.MonthlyFee);
    v(F::At("DateStarted", 200), r.DateStarted);
    v(F::At("DayDate", 208), r.DayDate);
    v(F::At("MonthDate", 216), r.MonthDate);
    v(F::At("LastCallDate", 224), r.LastCallDate);
}

// A provider record as created for a new entry: all zero except the name,
// byte 68 (1) and the start date (today, time 0).
rprovider NewProvider(const QString &name, QDate today);

// One logged session segment.
struct rcalllog
{
    static constexpr int Size = 104;
    static constexpr int UserCapacity = 64;
    static constexpr quint8 DeletedProvider = 254;
    static constexpr quint8 UnwrittenProvider = 255;

    CallStamp StartStamp;
    CallStamp EndStamp;
    quint8 LogProvider = 0; // 254 deleted, 255 never written
    qint32 LogDuration = 0;
    Money LogCost = 0;
    quint8 LogTariff = 0; // low eight bits of the tariff id
    QString LogUser;

    std::array<quint8, Size> Raw{};

    // An entry made at a start from the journal of a session whose program
    // was killed carries "REC" in the three unused bytes after LogProvider;
    // the record layout is unchanged.
    static constexpr int RecoveredOffset = 13;
    bool IsRecovered() const
    {
        return Raw[RecoveredOffset] == 'R' && Raw[RecoveredOffset + 1] == 'E' &&
               Raw[RecoveredOffset + 2] == 'C';
    }
    void MarkRecovered()
    {
        Raw[RecoveredOffset] = 'R';
        Raw[RecoveredOffset + 1] = 'E';
        Raw[RecoveredOffset + 2] = 'C';
    }

    // Calls v(field, value) for every named field in offset order; `r` is a
    // record or a const one.
    template <typename Self, typename V> static void VisitFields(Self &r, V &&v);

    static rcalllog FromBytes(const quint8 *bytes);
    void ToBytes(quint8 *out) const;
};

template <typename Self, typename V> void rcalllog::VisitFields(Self &r, V &&v)
{
    static_assert(std::is_same_v<std::remove_const_t<Self>, rcalllog>);
    using F = RecordField;
    v(F::At("StartStamp", 0), r.StartStamp);
    v(F::At("EndStamp", 6), r.EndStamp);
    v(F::At("LogProvider", 12), r.LogProvider);
    v(F::At("LogDuration", 16), r.LogDuration);
    v(F::At("LogCost", 24), r.LogCost);
    v(F::At("LogTariff", 32), r.LogTariff);
    v(F::Text("LogUser", 33, UserCapacity), r.LogUser);
}

// One telephone tariff.
struct rtariff
{
    static constexpr int Size = 160;
    static constexpr int NameCapacity = 64;

    quint16 TariffId = 0;
    QString TariffName;
    qint32 StartTime = 0;
    qint32 EndTime = 0;
    quint8 ChargeUnit = 0;
    qint32 UnitSeconds = 0;
    quint8 ChargeType = 0;
    Money UnitCost = 0;
    Money MinimumCharge = 0;
    qint32 MinChargeStart = 0;
    qint32 MinChargeDuration = 0;
    quint8 WhenKind = 0;
    qint32 WhenValue = 0;
    double WhenDate = 0;
    double WhenDateTo = 0;
    qint32 TariffSpare = 0;
    qint32 UsedSeconds = 0;
    Money UsedCost = 0;
    quint16 UsedCalls = 0;

    std::array<quint8, Size> Raw{};

    // Calls v(field, value) for every named field in offset order; `r` is a
    // record or a const one.
    template <typename Self, typename V> static void VisitFields(Self &r, V &&v);

    static rtariff FromBytes(const quint8 *bytes);
    void ToBytes(quint8 *out) const;
};

template <typename Self, typename V> void rtariff::VisitFields(Self &r, V &&v)
{
    static_assert(std::is_same_v<std::remove_const_t<Self>, rtariff>);
    using F = RecordField;
    v(F::At("TariffId", 0, FieldFlag::Id), r.TariffId);
    v(F::Text("TariffName", 2, NameCapacity), r.TariffName);
    v(F::At("StartTime", 68), r.StartTime);
    v(F::At("EndTime", 72), r.EndTime);
    v(F::At("ChargeUnit", 76), r.ChargeUnit);
    v(F::At("UnitSeconds", 80), r.UnitSeconds);
    v(F::At("ChargeType", 84), r.ChargeType);
    v(F::At("UnitCost", 88), r.UnitCost);
    v(F::At("MinimumCharge", 96), r.MinimumCharge);
    v(F::At("MinChargeStart", 104), r.MinChargeStart);
    v(F::At("MinChargeDuration", 108), r.MinChargeDuration);
    v(F::At("WhenKind", 112), r.WhenKind);
    v(F::At("WhenValue", 116), r.WhenValue);
    v(F::At("WhenDate", 120, FieldFlag::Day), r.WhenDate);
    v(F::At("WhenDateTo", 128, FieldFlag::Day), r.WhenDateTo);
    v(F::At("TariffSpare", 136, FieldFlag::Optional), r.TariffSpare);
    v(F::At("UsedSeconds", 140, FieldFlag::Usage), r.UsedSeconds);
    v(F::At("UsedCost", 144, FieldFlag::Usage), r.UsedCost);
    v(F::At("UsedCalls", 152, FieldFlag::Usage), r.UsedCalls);
}

// One alarm.
struct ralert
{
    static constexpr int Size = 672;
    static constexpr int DescriptionCapacity = 80;
    static constexpr int PathCapacity = 255;

    qint32 AlarmIndex = 0;
    bool AlarmActive = false;
    QString AlarmDescription;
    qint32 TriggerKind = 0;
    qint32 TriggerTime = 0;
    Money TriggerCost = 0;
    bool AutoDisconnect = false;
    bool GraceOn = false;
    qint32 GraceSeconds = 0;
    bool RunApplication = false;
    QString ApplicationPath;
    bool UserCanDeactivate = false;
    QString SoundFile;
    bool PlaySound = false;

    std::array<quint8, Size> Raw{};

    // Calls v(field, value) for every named field in offset order; `r` is a
    // record or a const one.
    template <typename Self, typename V> static void VisitFields(Self &r, V &&v);

    static ralert FromBytes(const quint8 *bytes);
    void ToBytes(quint8 *out) const;
};

template <typename Self, typename V> void ralert::VisitFields(Self &r, V &&v)
{
    static_assert(std::is_same_v<std::remove_const_t<Self>, ralert>);
    using F = RecordField;
    v(F::At("AlarmIndex", 0), r.AlarmIndex);
    v(F::At("AlarmActive", 4), r.AlarmActive);
    v(F::Text("AlarmDescription", 12, DescriptionCapacity), r.AlarmDescription);
    v(F::At("TriggerKind", 96), r.TriggerKind);
    v(F::At("TriggerTime", 100), r.TriggerTime);
    v(F::At("TriggerCost", 120), r.TriggerCost);
    v(F::At("AutoDisconnect", 144), r.AutoDisconnect);
    v(F::At("GraceOn", 145), r.GraceOn);
    v(F::At("GraceSeconds", 148), r.GraceSeconds);
    v(F::At("RunApplication", 152), r.RunApplication);
    v(F::Text("ApplicationPath", 153, PathCapacity), r.ApplicationPath);
    v(F::At("UserCanDeactivate", 409), r.UserCanDeactivate);
    v(F::Text("SoundFile", 410, PathCapacity), r.SoundFile);
    v(F::At("PlaySound", 666), r.PlaySound);
}

// One user. In memory LoginName and Password are plain; the data file holds
// them scrambled (see DataFiles). Password holds "" (no password), a digest
// or a legacy plain password (see userpasswords.h).
struct ruser
{
    static constexpr int Size = 208;
    static constexpr int TextCapacity = 80;
    static constexpr int LoginNameOffset = 6;
    static constexpr int PasswordOffset = 87;

    qint32 UserId = 0;
    bool Barred = false;
    bool IsAdministrator = false;
    QString LoginName;
    QString Password;
    double LastUsed = 0;
    qint32 PeriodFrom = 0;
    qint32 PeriodTo = 0;
    bool LimitOn = false;
    qint32 MaxSeconds = 0;
    qint32 TotalSeconds = 0;
    qint32 Uses = 0;
    bool MayEditTariffs = false;
    bool MayEditProviders = false;
    bool MayEditAlarms = false;
    bool MayEditCallLog = false;

    std::array<quint8, Size> Raw{};

    // Calls v(field, value) for every named field in offset order; `r` is a
    // record or a const one.
    template <typename Self, typename V> static void VisitFields(Self &r, V &&v);

    static ruser FromBytes(const quint8 *bytes);
    // When the password differs from the one last read, the bytes after its
    // length are zeroed so no part of an older secret stays in the file.
    void ToBytes(quint8 *out) const;
};

template <typename Self, typename V> void ruser::VisitFields(Self &r, V &&v)
{
    static_assert(std::is_same_v<std::remove_const_t<Self>, ruser>);
    using F = RecordField;
    v(F::At("UserId", 0), r.UserId);
    v(F::At("Barred", 4), r.Barred);
    v(F::At("IsAdministrator", 5), r.IsAdministrator);
    v(F::Text("LoginName", LoginNameOffset, TextCapacity), r.LoginName);
    v(F::Text("Password", PasswordOffset, TextCapacity, FieldFlag::Secret), r.Password);
    v(F::At("LastUsed", 168), r.LastUsed);
    v(F::At("PeriodFrom", 176), r.PeriodFrom);
    v(F::At("PeriodTo", 180), r.PeriodTo);
    v(F::At("LimitOn", 184), r.LimitOn);
    v(F::At("MaxSeconds", 188), r.MaxSeconds);
    v(F::At("TotalSeconds", 192), r.TotalSeconds);
    v(F::At("Uses", 196), r.Uses);
    v(F::At("MayEditTariffs", 200), r.MayEditTariffs);
    v(F::At("MayEditProviders", 201), r.MayEditProviders);
    v(F::At("MayEditAlarms", 202), r.MayEditAlarms);
    v(F::At("MayEditCallLog", 203), r.MayEditCallLog);
}
