#pragma once

#include "base/core/money.h"
#include "base/core/stamp.h"

#include <QDate>
#include <QString>
#include <QtGlobal>

#include <array>

// The five fixed-size records of the data files. Each record keeps the bytes
// it was last read from in Raw, so bytes without a name (and whatever an
// unused slot holds) are written back unchanged; ToBytes starts from Raw and
// puts every named field at its offset, little-endian. Flags read as true when
// non-zero and are written as 1 or 0 once changed. Texts are short strings
// (length byte and UTF-8 bytes, cut to whole characters), rewritten only when
// the text differs from what the stored bytes read as, so a record that was
// not changed goes back to the file byte for byte.

// One dial-up entry or pseudo-connection ("LAN", "Proxy").
struct rprovider
{
    static constexpr int Size = 232;
    static constexpr int NameCapacity = 64;

    QString ProviderName;       // 2, [64]
    qint32 TodateSeconds = 0;   // 88
    Money TodateCost = 0;       // 96
    Money ChargesTodate = 0;    // 104
    quint16 TodateCalls = 0;    // 112
    bool DetailsEdited = false; // 114
    qint32 MonthSeconds = 0;    // 116
    Money MonthCost = 0;        // 120
    quint16 MonthCalls = 0;     // 136
    qint32 TodaySeconds = 0;    // 140
    Money TodayCost = 0;        // 144
    quint16 TodayCalls = 0;     // 152
    qint16 MonthlyMaxHours = 0; // 176
    Money ExcessHourCost = 0;   // 184
    Money MonthlyFee = 0;       // 192
    double DateStarted = 0;     // 200
    double DayDate = 0;         // 208
    double MonthDate = 0;       // 216
    double LastCallDate = 0;    // 224

    std::array<quint8, Size> Raw{};

    static rprovider FromBytes(const quint8 *bytes);
    void ToBytes(quint8 *out) const;

    // Zeroes the eight unnamed bytes at offset 80, which are reset whenever a
    // session crosses midnight.
    void ClearMidnightBytes();
};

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

    CallStamp StartStamp;   // 0
    CallStamp EndStamp;     // 6
    quint8 LogProvider = 0; // 12; 254 deleted, 255 never written
    qint32 LogDuration = 0; // 16
    Money LogCost = 0;      // 24
    quint8 LogTariff = 0;   // 32, low eight bits of the tariff id
    QString LogUser;        // 33, [64]

    std::array<quint8, Size> Raw{};

    static rcalllog FromBytes(const quint8 *bytes);
    void ToBytes(quint8 *out) const;
};

// One telephone tariff.
struct rtariff
{
    static constexpr int Size = 160;
    static constexpr int NameCapacity = 64;

    quint16 TariffId = 0;         // 0
    QString TariffName;           // 2, [64]
    qint32 StartTime = 0;         // 68
    qint32 EndTime = 0;           // 72
    quint8 ChargeUnit = 0;        // 76
    qint32 UnitSeconds = 0;       // 80
    quint8 ChargeType = 0;        // 84
    Money UnitCost = 0;           // 88
    Money MinimumCharge = 0;      // 96
    qint32 MinChargeStart = 0;    // 104
    qint32 MinChargeDuration = 0; // 108
    quint8 WhenKind = 0;          // 112
    qint32 WhenValue = 0;         // 116
    double WhenDate = 0;          // 120
    double WhenDateTo = 0;        // 128
    qint32 TariffSpare = 0;       // 136
    qint32 UsedSeconds = 0;       // 140
    Money UsedCost = 0;           // 144
    quint16 UsedCalls = 0;        // 152

    std::array<quint8, Size> Raw{};

    static rtariff FromBytes(const quint8 *bytes);
    void ToBytes(quint8 *out) const;
};

// One alarm.
struct ralert
{
    static constexpr int Size = 672;
    static constexpr int DescriptionCapacity = 80;
    static constexpr int PathCapacity = 255;

    qint32 AlarmIndex = 0;          // 0
    bool AlarmActive = false;       // 4
    QString AlarmDescription;       // 12, [80]
    qint32 TriggerKind = 0;         // 96
    qint32 TriggerTime = 0;         // 100
    Money TriggerCost = 0;          // 120
    bool AutoDisconnect = false;    // 144
    bool GraceOn = false;           // 145
    qint32 GraceSeconds = 0;        // 148
    bool RunApplication = false;    // 152
    QString ApplicationPath;        // 153, [255]
    bool UserCanDeactivate = false; // 409
    QString SoundFile;              // 410, [255]
    bool PlaySound = false;         // 666

    std::array<quint8, Size> Raw{};

    static ralert FromBytes(const quint8 *bytes);
    void ToBytes(quint8 *out) const;
};

// One user. In memory LoginName and Password are plain; the data file holds
// them scrambled (see DataFiles). Password holds "" (no password), a digest
// or a legacy plain password (see userpasswords.h).
struct ruser
{
    static constexpr int Size = 208;
    static constexpr int TextCapacity = 80;
    static constexpr int LoginNameOffset = 6;
    static constexpr int PasswordOffset = 87;

    qint32 UserId = 0;             // 0
    bool Barred = false;           // 4
    bool IsAdministrator = false;  // 5
    QString LoginName;             // 6, [80]
    QString Password;              // 87, [80]
    double LastUsed = 0;           // 168
    qint32 PeriodFrom = 0;         // 176
    qint32 PeriodTo = 0;           // 180
    bool LimitOn = false;          // 184
    qint32 MaxSeconds = 0;         // 188
    qint32 TotalSeconds = 0;       // 192
    qint32 Uses = 0;               // 196
    bool MayEditTariffs = false;   // 200
    bool MayEditProviders = false; // 201
    bool MayEditAlarms = false;    // 202
    bool MayEditCallLog = false;   // 203

    std::array<quint8, Size> Raw{};

    static ruser FromBytes(const quint8 *bytes);
    // When the password differs from the one last read, the bytes after its
    // length are zeroed so no part of an older secret stays in the file.
    void ToBytes(quint8 *out) const;
};
