/*
 * Checks that each fixed-size record type (provider, call log, tariff, alert, user) reads every
 * field from its byte offset and writes an unchanged record back byte for byte. Each offset test
 * fills an Image with a distinctive byte pattern and plants values at known offsets. It then
 * parses the image with FromBytes and compares both the fields and Written's output with the
 * image, so bytes between fields must survive the round trip too. SpansOf and CheckFieldList check
 * each VisitFields list against the record's Size. The later tests cover how changed fields,
 * over-long or non-UTF-8 texts, new providers and cleared tables come out as bytes.
 */
#include "base/core/datafiles.h"
#include "base/core/dateserial.h"
#include "base/core/records.h"

#include <QSet>
#include <QTest>
#include <QtEndian>

#include <array>
#include <bit>
#include <cstring>
#include <type_traits>

namespace {

// A record image whose every byte differs from its neighbours, with helpers
// that put a value at a documented offset.
struct Image
{
    QByteArray b;

    // The pattern wraps modulo 256 as a char: bytes 0, 1 and 2 hold 0x40, 0x47 and 0x4E. A field
    // read from or written to a shifted offset therefore gives a value the test did not plant.
    explicit Image(int size) : b(size, Qt::Uninitialized)
    {
        for (int i = 0; i < size; ++i)
            b[i] = char(0x40 + i * 7);
    }
    quint8 *at(int off) { return reinterpret_cast<quint8 *>(b.data()) + off; }
    void U8(int off, quint8 v) { *at(off) = v; }
    // Every multi-byte value is stored little-endian, whatever the host's byte order.
    void U16(int off, quint16 v) { qToLittleEndian(v, at(off)); }
    void I16(int off, qint16 v) { qToLittleEndian(v, at(off)); }
    void I32(int off, qint32 v) { qToLittleEndian(v, at(off)); }
    void I64(int off, qint64 v) { qToLittleEndian(v, at(off)); }
    // A double goes in as its raw 64-bit pattern, so the comparison after reading is exact.
    void F64(int off, double v) { qToLittleEndian(std::bit_cast<quint64>(v), at(off)); }
    // Puts a length byte and then the text's bytes; the bytes after the text keep the pattern,
    // which lets a test see whether a writer touches the unused part of a text's area.
    void Str(int off, const QByteArray &s)
    {
        b[off] = char(s.size());
        b.replace(off + 1, s.size(), s);
    }
    const quint8 *data() const { return reinterpret_cast<const quint8 *>(b.constData()); }
};

// The bytes [Begin, End) a named field takes in its record.
struct FieldSpan
{
    QByteArray Name;
    int Begin = 0;
    int End = 0;
    bool IsText = false;
    int Capacity = 0;
};

// Runs VisitFields on a default record and turns each visited field into its byte span. A text
// takes one length byte plus its capacity; any other value takes the size of its C++ type.
template <typename R> QList<FieldSpan> SpansOf()
{
    QList<FieldSpan> spans;
    const R r;
    R::VisitFields(r, [&spans](const RecordField &f, const auto &value) {
        using T = std::decay_t<decltype(value)>;
        const bool isText = std::is_same_v<T, QString>;
        int size = 0;
        if constexpr (std::is_same_v<T, QString>)
            size = 1 + f.Capacity;
        else
            size = int(sizeof(T));
        spans.append({QByteArray(f.Name), f.Offset, f.Offset + size, isText, f.Capacity});
    });
    return spans;
}

// A field list in offset order, every field inside the record, no two sharing
// a byte, each name once, a capacity given exactly for the texts.
template <typename R> void CheckFieldList()
{
    const QList<FieldSpan> spans = SpansOf<R>();
    QVERIFY(!spans.isEmpty());
    QSet<QByteArray> names;
    int end = 0;
    for (const FieldSpan &s : spans) {
        // Begin must not fall before the previous field's end, which checks both the order and
        // that no byte is shared; gaps between fields are allowed.
        QVERIFY2(s.Begin >= end, s.Name.constData());
        QVERIFY2(s.End <= R::Size, s.Name.constData());
        QVERIFY2(!s.Name.isEmpty() && !names.contains(s.Name), s.Name.constData());
        // A field counts as text exactly when its capacity is positive.
        QVERIFY2(s.IsText == (s.Capacity > 0), s.Name.constData());
        names.insert(s.Name);
        end = s.End;
    }
}

// Starts from zeros, so any image byte that ToBytes does not reproduce shows up as a mismatch in
// the comparisons below.
template <typename R> QByteArray Written(const R &r)
{
    QByteArray out(R::Size, '\0');
    r.ToBytes(reinterpret_cast<quint8 *>(out.data()));
    return out;
}

} // namespace

class TestRecords : public QObject
{
    Q_OBJECT

private slots:
    void providerFieldsAtTheirOffsets();
    void callLogFieldsAtTheirOffsets();
    void tariffFieldsAtTheirOffsets();
    void alertFieldsAtTheirOffsets();
    void userFieldsAtTheirOffsets();
    void fieldListsTileTheirRecords();
    void changedFieldsAreWrittenOverRaw();
    void longTextIsCutToWholeCharacters_data();
    void longTextIsCutToWholeCharacters();
    void invalidUtf8ReadsAsLatin1();
    void changedPasswordLeavesNoOldBytes();
    void newProviderAndMidnightBytes();
    void clearedTables();
};

void TestRecords::providerFieldsAtTheirOffsets()
{
    // Bytes the test leaves alone, such as 0 to 1, 115 and 154 to 175, keep the pattern. Written
    // starts from zeros, so matching the image at the end shows that the record keeps and rewrites
    // the bytes it read outside its fields.
    Image img(rprovider::Size);
    img.Str(2, "Dial Up One");
    img.I32(88, 1000001);
    img.I64(96, 2000002);
    img.I64(104, 3000003);
    img.U16(112, 4004);
    img.U8(114, 1);
    img.I32(116, 5000005);
    img.I64(120, 6000006);
    img.U16(136, 7007);
    img.I32(140, 8000008);
    img.I64(144, 9000009);
    img.U16(152, 1010);
    // The negative values check that these fields are read as signed.
    img.I16(176, -111);
    img.I64(184, -12000012);
    img.I64(192, 13000013);
    img.F64(200, 36000.5);
    img.F64(208, 36001.25);
    img.F64(216, 36002.75);
    img.F64(224, 36003.125);

    const rprovider p = rprovider::FromBytes(img.data());
    QCOMPARE(p.ProviderName, QStringLiteral("Dial Up One"));
    QCOMPARE(p.TodateSeconds, 1000001);
    QCOMPARE(p.TodateCost, Money(2000002));
    QCOMPARE(p.ChargesTodate, Money(3000003));
    QCOMPARE(p.TodateCalls, quint16(4004));
    QCOMPARE(p.DetailsEdited, true);
    QCOMPARE(p.MonthSeconds, 5000005);
    QCOMPARE(p.MonthCost, Money(6000006));
    QCOMPARE(p.MonthCalls, quint16(7007));
    QCOMPARE(p.TodaySeconds, 8000008);
    QCOMPARE(p.TodayCost, Money(9000009));
    QCOMPARE(p.TodayCalls, quint16(1010));
    QCOMPARE(p.MonthlyMaxHours, qint16(-111));
    QCOMPARE(p.ExcessHourCost, Money(-12000012));
    QCOMPARE(p.MonthlyFee, Money(13000013));
    QCOMPARE(p.DateStarted, 36000.5);
    QCOMPARE(p.DayDate, 36001.25);
    QCOMPARE(p.MonthDate, 36002.75);
    QCOMPARE(p.LastCallDate, 36003.125);
    QCOMPARE(Written(p), img.b);
}

void TestRecords::callLogFieldsAtTheirOffsets()
{
    Image img(rcalllog::Size);
    // Stamps are copied as six raw bytes and compared as arrays, so nothing about them is
    // interpreted on reading.
    const std::array<quint8, 6> start{2, 3, 26, 14, 5, 6}, end{2, 3, 26, 15, 7, 8};
    std::memcpy(img.at(0), start.data(), 6);
    std::memcpy(img.at(6), end.data(), 6);
    img.U8(12, 17);
    img.I32(16, 3723);
    img.I64(24, 12345);
    img.U8(32, 201);
    img.Str(33, "alice");

    const rcalllog c = rcalllog::FromBytes(img.data());
    QCOMPARE(c.StartStamp.Bytes, start);
    QCOMPARE(c.EndStamp.Bytes, end);
    QCOMPARE(c.LogProvider, quint8(17));
    QCOMPARE(c.LogDuration, 3723);
    QCOMPARE(c.LogCost, Money(12345));
    QCOMPARE(c.LogTariff, quint8(201));
    QCOMPARE(c.LogUser, QStringLiteral("alice"));
    QCOMPARE(Written(c), img.b);
}

void TestRecords::tariffFieldsAtTheirOffsets()
{
    Image img(rtariff::Size);
    img.U16(0, 40001);
    img.Str(2, "Evening");
    img.I32(68, 64800);
    img.I32(72, 86399);
    img.U8(76, 3);
    img.I32(80, 45);
    img.U8(84, 2);
    img.I64(88, 150);
    img.I64(96, 2500);
    img.I32(104, 11);
    img.I32(108, 22);
    img.U8(112, 7);
    img.I32(116, 0x7F);
    img.F64(120, 46000.0);
    img.F64(128, 46010.0);
    img.I32(136, -33);
    img.I32(140, 44444);
    img.I64(144, 555555);
    img.U16(152, 666);

    const rtariff t = rtariff::FromBytes(img.data());
    QCOMPARE(t.TariffId, quint16(40001));
    QCOMPARE(t.TariffName, QStringLiteral("Evening"));
    QCOMPARE(t.StartTime, 64800);
    QCOMPARE(t.EndTime, 86399);
    QCOMPARE(t.ChargeUnit, quint8(3));
    QCOMPARE(t.UnitSeconds, 45);
    QCOMPARE(t.ChargeType, quint8(2));
    QCOMPARE(t.UnitCost, Money(150));
    QCOMPARE(t.MinimumCharge, Money(2500));
    QCOMPARE(t.MinChargeStart, 11);
    QCOMPARE(t.MinChargeDuration, 22);
    QCOMPARE(t.WhenKind, quint8(7));
    QCOMPARE(t.WhenValue, 0x7F);
    QCOMPARE(t.WhenDate, 46000.0);
    QCOMPARE(t.WhenDateTo, 46010.0);
    QCOMPARE(t.TariffSpare, -33);
    QCOMPARE(t.UsedSeconds, 44444);
    QCOMPARE(t.UsedCost, Money(555555));
    QCOMPARE(t.UsedCalls, quint16(666));
    QCOMPARE(Written(t), img.b);
}

void TestRecords::alertFieldsAtTheirOffsets()
{
    Image img(ralert::Size);
    img.I32(0, 9);
    img.U8(4, 1);
    img.Str(12, "Over an hour");
    img.I32(96, 4);
    img.I32(100, 3600);
    img.I64(120, 98765);
    img.U8(144, 1);
    img.U8(145, 0);
    img.I32(148, 30);
    img.U8(152, 1);
    // The length byte at 153 and the 255 bytes after it reach exactly to the flag at 409; the
    // sound file's length byte at 410 and its 255 bytes likewise end at 666.
    img.Str(153, "/usr/bin/notify-send");
    img.U8(409, 0);
    img.Str(410, "/usr/share/sounds/alarm.wav");
    img.U8(666, 1);

    const ralert a = ralert::FromBytes(img.data());
    QCOMPARE(a.AlarmIndex, 9);
    QCOMPARE(a.AlarmActive, true);
    QCOMPARE(a.AlarmDescription, QStringLiteral("Over an hour"));
    QCOMPARE(a.TriggerKind, 4);
    QCOMPARE(a.TriggerTime, 3600);
    QCOMPARE(a.TriggerCost, Money(98765));
    QCOMPARE(a.AutoDisconnect, true);
    QCOMPARE(a.GraceOn, false);
    QCOMPARE(a.GraceSeconds, 30);
    QCOMPARE(a.RunApplication, true);
    QCOMPARE(a.ApplicationPath, QStringLiteral("/usr/bin/notify-send"));
    QCOMPARE(a.UserCanDeactivate, false);
    QCOMPARE(a.SoundFile, QStringLiteral("/usr/share/sounds/alarm.wav"));
    QCOMPARE(a.PlaySound, true);
    QCOMPARE(Written(a), img.b);
}

void TestRecords::userFieldsAtTheirOffsets()
{
    Image img(ruser::Size);
    img.I32(0, 1);
    img.U8(4, 0);
    img.U8(5, 1);
    img.Str(6, "Administrator");
    // LoginName's length byte at 6 and the 80 bytes after it end where the password's length byte
    // sits at 87.
    img.Str(87, "s3cret");
    img.F64(168, 46083.0);
    img.I32(176, 28800);
    img.I32(180, 61200);
    img.U8(184, 1);
    img.I32(188, 180000);
    img.I32(192, 3599);
    img.I32(196, 12);
    img.U8(200, 1);
    img.U8(201, 0);
    img.U8(202, 1);
    img.U8(203, 0);

    const ruser u = ruser::FromBytes(img.data());
    QCOMPARE(u.UserId, 1);
    QCOMPARE(u.Barred, false);
    QCOMPARE(u.IsAdministrator, true);
    QCOMPARE(u.LoginName, QStringLiteral("Administrator"));
    QCOMPARE(u.Password, QStringLiteral("s3cret"));
    QCOMPARE(u.LastUsed, 46083.0);
    QCOMPARE(u.PeriodFrom, 28800);
    QCOMPARE(u.PeriodTo, 61200);
    QCOMPARE(u.LimitOn, true);
    QCOMPARE(u.MaxSeconds, 180000);
    QCOMPARE(u.TotalSeconds, 3599);
    QCOMPARE(u.Uses, 12);
    QCOMPARE(u.MayEditTariffs, true);
    QCOMPARE(u.MayEditProviders, false);
    QCOMPARE(u.MayEditAlarms, true);
    QCOMPARE(u.MayEditCallLog, false);
    QCOMPARE(Written(u), img.b);
}

void TestRecords::fieldListsTileTheirRecords()
{
    CheckFieldList<rprovider>();
    CheckFieldList<rcalllog>();
    CheckFieldList<rtariff>();
    CheckFieldList<ralert>();
    CheckFieldList<ruser>();
}

void TestRecords::changedFieldsAreWrittenOverRaw()
{
    // A flag stored as 7 reads true; once changed it is written as 1 or 0, and
    // a shorter text keeps the bytes after its length as they were.
    Image img(ruser::Size);
    img.U8(4, 7);
    img.U8(5, 7);
    // Byte 201 starts as 0, so setting MayEditProviders later must visibly write a 1.
    img.U8(201, 0);
    img.Str(6, "Somebody Else");
    ruser u = ruser::FromBytes(img.data());
    QVERIFY(u.Barred && u.IsAdministrator);

    u.Barred = false;
    u.LoginName = QStringLiteral("Bob");
    u.Uses = -2;
    const QByteArray out = Written(u);
    QCOMPARE(quint8(out[4]), quint8(0));
    QCOMPARE(quint8(out[5]), quint8(7));
    QCOMPARE(quint8(out[6]), quint8(3));
    QCOMPARE(out.mid(7, 3), QByteArray("Bob"));
    // Bytes 10 to 19 are the tail of the old name and stay in place, because only the new length
    // byte and three characters are written.
    QCOMPARE(out.mid(10, 10), img.b.mid(10, 10));
    QCOMPARE(qFromLittleEndian<qint32>(out.constData() + 196), -2);
    u.Barred = true; // reads as stored again: the 7 stays
    u.MayEditProviders = true;
    const QByteArray again = Written(u);
    // Barred is true again, which is what the stored 7 reads as, so the raw byte goes back rather
    // than a 1.
    QCOMPARE(quint8(again[4]), quint8(7));
    QCOMPARE(quint8(again[201]), quint8(1));
}

void TestRecords::longTextIsCutToWholeCharacters_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("stored");
    // NameCapacity works out as 64: 64 characters fit and 70 are cut to 64. 63 a's plus a two-byte
    // character would need 65 bytes, so that whole character is dropped. 30 three-byte characters
    // need 90 bytes, and 21 of them, 63 bytes, is the most that fits.
    const QString a63(63, u'a');
    QTest::newRow("fits") << QString(64, u'x') << QString(64, u'x');
    QTest::newRow("ascii too long") << QString(70, u'x') << QString(64, u'x');
    QTest::newRow("two-byte character across the end") << a63 + QChar(0xE9) << a63;
    QTest::newRow("three-byte characters")
        << QString(30, QChar(0x20AC)) << QString(21, QChar(0x20AC));
}

void TestRecords::longTextIsCutToWholeCharacters()
{
    QFETCH(QString, text);
    QFETCH(QString, stored);
    rtariff t;
    t.TariffName = text;
    std::array<quint8, rtariff::Size> out{};
    t.ToBytes(out.data());
    // The length byte counts UTF-8 bytes, not characters, and must stay within the capacity.
    QVERIFY(out[2] <= rtariff::NameCapacity);
    QCOMPARE(rtariff::FromBytes(out.data()).TariffName, stored);
}

void TestRecords::invalidUtf8ReadsAsLatin1()
{
    Image img(rcalllog::Size);
    // These bytes are not valid UTF-8, so FromBytes falls back to reading them as Latin-1.
    img.Str(33, "Ren\xE9 M\xFCller");
    const rcalllog c = rcalllog::FromBytes(img.data());
    QCOMPARE(c.LogUser, QString::fromUtf8("René Müller"));
    // Unchanged, the old bytes go back as they were.
    QCOMPARE(Written(c), img.b);
}

void TestRecords::changedPasswordLeavesNoOldBytes()
{
    Image img(ruser::Size);
    // A 60-byte old password, longer than the new one, so any of its bytes left behind would show
    // after the new text.
    img.Str(87, QByteArray(60, 'p'));
    ruser u = ruser::FromBytes(img.data());
    u.Password = QStringLiteral("new");
    const QByteArray out = Written(u);
    QCOMPARE(out.mid(87, 4), QByteArray("\x03new"));
    // Bytes 91 to 167, from the end of the new text up to LastUsed at 168, must all be zero,
    // unlike LoginName, whose old tail is kept.
    QCOMPARE(out.mid(91, 77), QByteArray(77, '\0'));
    QCOMPARE(out.mid(168), img.b.mid(168));
}

void TestRecords::newProviderAndMidnightBytes()
{
    const QDate today(2026, 3, 2);
    const rprovider p = NewProvider(QStringLiteral("My ISP"), today);

    // NewProvider starts from a zeroed record; only the name's length and bytes, byte 68 and
    // DateStarted at 200 are set.
    QByteArray expected(rprovider::Size, '\0');
    expected[2] = 6;
    expected.replace(3, 6, "My ISP");
    expected[68] = 1;
    const double serial = DateToSerial(today);
    QCOMPARE(serial, 46083.0);
    qToLittleEndian(std::bit_cast<quint64>(serial), expected.data() + 200);
    QCOMPARE(Written(p), expected);

    Image img(rprovider::Size);
    rprovider q = rprovider::FromBytes(img.data());
    // ClearMidnightBytes zeros bytes 80 to 87 and leaves every other byte as it was read.
    q.ClearMidnightBytes();
    QByteArray cleared = img.b;
    cleared.replace(80, 8, QByteArray(8, '\0'));
    QCOMPARE(Written(q), cleared);
}

void TestRecords::clearedTables()
{
    CallLogTable log;
    log.Count = 5;
    log.Records[0].LogProvider = 3;
    ClearCallLogTable(log);
    QCOMPARE(log.Count, quint16(0));
    std::array<quint8, rcalllog::Size> out{};
    // Slots 0, 1 and 16382 are sampled; each must be all 0xFF after clearing, which is also why
    // LogProvider then reads as UnwrittenProvider.
    for (const int slot : {0, 1, 16382}) {
        log.Records[size_t(slot)].ToBytes(out.data());
        QVERIFY2(std::all_of(out.begin(), out.end(), [](quint8 b) { return b == 0xFF; }),
                 qPrintable(QString::number(slot)));
    }
    QCOMPARE(log.Records[0].LogProvider, rcalllog::UnwrittenProvider);
    // The final slot differs from the sampled ones: it must be all zeros.
    log.Records.back().ToBytes(out.data());
    QVERIFY(std::all_of(out.begin(), out.end(), [](quint8 b) { return b == 0; }));

    ProviderTable providers;
    providers.Count = 2;
    providers.Current = 1;
    providers.Records[1] = NewProvider(QStringLiteral("LAN"), QDate(2026, 1, 1));
    // Clearing resets Count and Current and zeros every byte of a record that was filled before.
    ClearProviderTable(providers);
    QCOMPARE(providers.Count, quint16(0));
    QCOMPARE(providers.Current, quint16(0));
    std::array<quint8, rprovider::Size> pout{};
    providers.Records[1].ToBytes(pout.data());
    QVERIFY(std::all_of(pout.begin(), pout.end(), [](quint8 b) { return b == 0; }));
}

QTEST_GUILESS_MAIN(TestRecords)
#include "tst_records.moc"
