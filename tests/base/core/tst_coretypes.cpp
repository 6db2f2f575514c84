/*
 * Checks the core value types and the rules for where the program keeps its data and settings.
 * Money is a qint64 in units of one ten-thousandth, rounded half to even whenever text, doubles or
 * fewer decimals are involved. Totals stop at the ends of their ranges instead of wrapping.
 * Moments are day serials counted from 30 December 1899, and call stamps are six packed bytes.
 * Short strings are a length byte followed by UTF-8 text. The path tests build a temporary folder
 * tree, pass its paths to ResolveAppPaths and TakeOverFormerSettings, and compare the chosen
 * folder and settings file.
 */
#include "base/core/dateserial.h"
#include "base/core/money.h"
#include "base/core/saturating.h"
#include "base/core/shortstring.h"
#include "base/core/stamp.h"
#include "base/core/stampkey.h"
#include "base/platform/paths.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QMap>
#include <QTemporaryDir>
#include <QTest>

#include <array>
#include <limits>

using StampBytes = std::array<quint8, 6>;
// Registered so a six-byte stamp can be a data column in stampKeyText_data.
Q_DECLARE_METATYPE(StampBytes)

class TestCoreTypes : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void parseMoney_data();
    void parseMoney();
    void moneyToFixed_data();
    void moneyToFixed();
    void moneyExtremes();
    void totalsSaturate_data();
    void totalsSaturate();
    void serialRoundTrip_data();
    void serialRoundTrip();
    void serialKnownValues();
    void shortStringCutsWholeCharacters();
    void shortStringKeepsTrailingBytes();
    void shortStringReadsLatin1Fallback();
    void stampOfMoment();
    void stampKeyText_data();
    void stampKeyText();
    void dataFolderRules_data();
    void dataFolderRules();
    void formerSettingsTakenOver_data();
    void formerSettingsTakenOver();
};

// One unit is a ten-thousandth, so "12" parses to 120000 and "0.1234" to 1234; rows that should
// fail carry a value of 0 that is never compared.
void TestCoreTypes::parseMoney_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QChar>("separator");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<qint64>("value");
    QTest::newRow("whole") << "12" << QChar(u'.') << true << qint64(120000);
    QTest::newRow("four decimals") << "0.1234" << QChar(u'.') << true << qint64(1234);
    // 0.00005 is exactly half a unit; half to even gives 0, while 0.00015 is 1.5 units and goes up
    // to 2.
    QTest::newRow("half to even down") << "0.00005" << QChar(u'.') << true << qint64(0);
    QTest::newRow("half to even up") << "0.00015" << QChar(u'.') << true << qint64(2);
    QTest::newRow("above half") << "0.000051" << QChar(u'.') << true << qint64(1);
    // Digits far past the fifth decide the tie here: 2.50000000000001 units is above half, so the
    // result is 3, not the 2 that the tie rule would give for an exact 2.5.
    QTest::newRow("tie decided far out")
        << "0.00025000000000001" << QChar(u'.') << true << qint64(3);
    QTest::newRow("negative tie") << "-0.00015" << QChar(u'.') << true << qint64(-2);
    // Spaces around the text are accepted, and the decimal mark is whatever character is passed
    // in, here a comma.
    QTest::newRow("comma separator") << " 3,25 " << QChar(u',') << true << qint64(32500);
    QTest::newRow("leading separator") << ".5" << QChar(u'.') << true << qint64(5000);
    QTest::newRow("two separators") << "1.2.3" << QChar(u'.') << false << qint64(0);
    QTest::newRow("letters") << "12a" << QChar(u'.') << false << qint64(0);
    QTest::newRow("empty") << "" << QChar(u'.') << false << qint64(0);
    QTest::newRow("sign only") << "-" << QChar(u'.') << false << qint64(0);
    // 99999999999999999 times 10000 is about 1e21, far past qint64's limit of about 9.22e18, so
    // the parse reports failure instead of wrapping.
    QTest::newRow("too large") << "99999999999999999" << QChar(u'.') << false << qint64(0);
}

void TestCoreTypes::parseMoney()
{
    QFETCH(QString, text);
    QFETCH(QChar, separator);
    QFETCH(bool, ok);
    QFETCH(qint64, value);
    // ParseMoney returns an optional, and *parsed is read only when a value is expected.
    const auto parsed = ParseMoney(text, separator);
    QCOMPARE(parsed.has_value(), ok);
    if (ok)
        QCOMPARE(*parsed, value);
}

void TestCoreTypes::moneyToFixed_data()
{
    QTest::addColumn<qint64>("money");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("text");
    QTest::newRow("four") << qint64(1500) << 4 << "0.1500";
    QTest::newRow("negative") << qint64(-12345) << 4 << "-1.2345";
    QTest::newRow("two, tie to even down") << qint64(1250) << 2 << "0.12";
    QTest::newRow("two, tie to even up") << qint64(1350) << 2 << "0.14";
    QTest::newRow("zero decimals") << qint64(25000) << 0 << "2";
    QTest::newRow("negative small") << qint64(-1) << 4 << "-0.0001";
}

void TestCoreTypes::moneyToFixed()
{
    QFETCH(qint64, money);
    QFETCH(int, decimals);
    QFETCH(QString, text);
    QCOMPARE(MoneyToFixed(money, decimals), text);
}

void TestCoreTypes::moneyExtremes()
{
    // The lowest qint64 is the one value whose negation does not fit, yet its text must still show
    // every digit: 15 before the point and four after. startsWith allows anything that follows.
    const Money lowest = std::numeric_limits<qint64>::min();
    QVERIFY(MoneyToFixed(lowest).startsWith(u"-922337203685477.5808"));
    // 0.15 has no exact double and is stored slightly below 0.15, so a result of 1500 shows the
    // conversion rounds to the nearest unit rather than cutting off.
    QCOMPARE(MoneyFromDouble(0.15), Money(1500));
    // As these results show, ties round to even for negative values too: -0.5 goes to 0 and -1.5
    // goes to -2.
    QCOMPARE(RoundHalfEven(-5, 10), qint64(0));
    QCOMPARE(RoundHalfEven(-15, 10), qint64(-2));
}

// Each kind of total the program keeps, grown past either end of its range.
void TestCoreTypes::totalsSaturate_data()
{
    QTest::addColumn<int>("width"); // 16: calls, 32: seconds, 64: money
    QTest::addColumn<qint64>("total");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<qint64>("expected");
    constexpr qint64 maxCalls = 65535;
    constexpr qint64 maxSeconds = 2147483647;
    constexpr qint64 maxMoney = std::numeric_limits<qint64>::max();
    constexpr qint64 minMoney = std::numeric_limits<qint64>::min();
    QTest::newRow("calls grow") << 16 << qint64(7) << qint64(1) << qint64(8);
    QTest::newRow("calls stay full") << 16 << maxCalls << qint64(1) << maxCalls;
    // Unsigned 16-bit call counts stop at 0: 2 plus -5 gives 0, not a wrapped 65533.
    QTest::newRow("calls never below zero") << 16 << qint64(2) << qint64(-5) << qint64(0);
    QTest::newRow("seconds grow") << 32 << qint64(100) << qint64(20) << qint64(120);
    QTest::newRow("seconds stay full") << 32 << maxSeconds - 3 << qint64(10) << maxSeconds;
    // The signed 32-bit low end is one below -maxSeconds: -2147483647 plus -10 stops at
    // -2147483648.
    QTest::newRow("seconds at the low end") << 32 << -maxSeconds << qint64(-10) << -maxSeconds - 1;
    QTest::newRow("money grows") << 64 << qint64(1500) << qint64(-500) << qint64(1000);
    QTest::newRow("money stays the largest amount") << 64 << maxMoney - 1 << qint64(2) << maxMoney;
    QTest::newRow("money stays the lowest amount") << 64 << minMoney + 1 << qint64(-2) << minMoney;
    // maxMoney plus minMoney is exactly -1; the sum fits, so extreme operands alone must not
    // trigger saturation.
    QTest::newRow("money from the top down") << 64 << maxMoney << minMoney << qint64(-1);
}

void TestCoreTypes::totalsSaturate()
{
    QFETCH(int, width);
    QFETCH(qint64, total);
    QFETCH(qint64, amount);
    QFETCH(qint64, expected);
    switch (width) {
    case 16: {
        quint16 calls = quint16(total);
        Accumulate(calls, amount);
        QCOMPARE(qint64(calls), expected);
        // The 16-bit case also checks that SaturatingCast of the exact 64-bit sum clamps the same
        // way as Accumulate.
        QCOMPARE(qint64(SaturatingCast<quint16>(total + amount)), expected);
        break;
    }
    case 32: {
        qint32 seconds = qint32(total);
        Accumulate(seconds, amount);
        QCOMPARE(qint64(seconds), expected);
        break;
    }
    default:
        // Money is already 64 bits wide, so SaturatingAdd works on the fetched values directly.
        QCOMPARE(SaturatingAdd<Money>(total, amount), expected);
    }
}

void TestCoreTypes::serialRoundTrip_data()
{
    QTest::addColumn<QDateTime>("moment");
    // Day 0 of the serial is 30 December 1899. The rows include a moment before it, a leap day and
    // the last millisecond of a day, so both the day and its fraction must survive the round trip
    // to the millisecond.
    QTest::newRow("epoch") << QDateTime(QDate(1899, 12, 30), QTime(0, 0));
    QTest::newRow("noon") << QDateTime(QDate(2026, 12, 16), QTime(12, 0));
    QTest::newRow("last ms of day") << QDateTime(QDate(2026, 2, 28), QTime(23, 59, 59, 999));
    QTest::newRow("before epoch") << QDateTime(QDate(1899, 12, 29), QTime(6, 0));
    QTest::newRow("leap day") << QDateTime(QDate(2024, 2, 29), QTime(1, 2, 3));
}

void TestCoreTypes::serialRoundTrip()
{
    QFETCH(QDateTime, moment);
    const double serial = DateTimeToSerial(moment);
    QCOMPARE(SerialToDateTime(serial), moment);
    QCOMPARE(SerialToDate(serial), moment.date());
    // Seconds of the day drop the milliseconds: 23:59:59.999 gives 86399, the same as the integer
    // division on the right.
    QCOMPARE(SerialSecondsOfDay(serial), moment.time().msecsSinceStartOfDay() / 1000);
}

void TestCoreTypes::serialKnownValues()
{
    // Counting from 30 December 1899 makes 1 January 1900 day 2 and 1 January 2000 day 36526;
    // 18:00 adds three quarters of a day, giving 36526.75.
    QCOMPARE(DateToSerial(QDate(1900, 1, 1)), 2.0);
    QCOMPARE(DateToSerial(QDate(2000, 1, 1)), 36526.0);
    QCOMPARE(DateTimeToSerial(QDateTime(QDate(2000, 1, 1), QTime(18, 0))), 36526.75);
    // -1.25 is 29 December 1899, 06:00: the fraction counts forward in the day.
    QCOMPARE(SerialToDateTime(-1.25), QDateTime(QDate(1899, 12, 29), QTime(6, 0)));
    // A NaN serial and a serial far beyond any calendar give invalid results instead of a wrapped
    // date.
    QVERIFY(!SerialToDateTime(std::numeric_limits<double>::quiet_NaN()).isValid());
    QVERIFY(!SerialToDate(1e300).isValid());
}

void TestCoreTypes::shortStringCutsWholeCharacters()
{
    // The field is one byte longer than the largest capacity used, because byte 0 holds the length
    // and up to capacity bytes of UTF-8 follow it.
    std::array<quint8, 6> field{};
    // "ab€" is 5 bytes in UTF-8; a capacity of 4 cannot hold the euro sign.
    WriteShortString(field.data(), 4, QStringLiteral("ab€"));
    QCOMPARE(int(field[0]), 2);
    QCOMPARE(ReadShortString(field.data(), 4), QStringLiteral("ab"));
    // Capacity 5 holds a, b and the three bytes of the euro sign exactly, so the length byte
    // becomes 5.
    WriteShortString(field.data(), 5, QStringLiteral("ab€"));
    QCOMPARE(int(field[0]), 5);
    QCOMPARE(ReadShortString(field.data(), 5), QStringLiteral("ab€"));
    // é takes two bytes in UTF-8, so "éé" needs 4; a limit of 3 keeps one whole é rather than a
    // split byte.
    QCOMPARE(FitShortString(QStringLiteral("éé"), 3), QStringLiteral("é"));
}

void TestCoreTypes::shortStringKeepsTrailingBytes()
{
    std::array<quint8, 9> field;
    // Filled with 0xAA so that any byte the write leaves alone shows up.
    field.fill(0xAA);
    WriteShortString(field.data(), 8, QStringLiteral("xy"));
    QCOMPARE(int(field[0]), 2);
    // Index 3 is the first byte after "xy" (length at 0, text at 1 and 2), and it still holds
    // 0xAA.
    QCOMPARE(int(field[3]), 0xAA);
    // A length byte above the capacity reads as the capacity.
    field[0] = 200;
    QCOMPARE(ReadShortStringBytes(field.data(), 8).size(), 8);
}

void TestCoreTypes::shortStringReadsLatin1Fallback()
{
    const quint8 field[] = {3, 'c', 0xE9, 'z'}; // "cez" with é in Latin-1
    // 0xE9 followed by 'z' is not valid UTF-8, so the reader falls back to Latin-1, in which 0xE9
    // is é.
    QCOMPARE(ReadShortString(field, 3), QStringLiteral("c\u00e9z"));
}

void TestCoreTypes::stampOfMoment()
{
    // As the expected bytes show, the order is day, month, year minus 2000, hour, minute and
    // second.
    const CallStamp s = CallStamp::FromDateTime(QDateTime(QDate(2031, 7, 4), QTime(23, 5, 9)));
    QCOMPARE(s.Bytes, (std::array<quint8, 6>{4, 7, 31, 23, 5, 9}));
    QCOMPARE(s.Date(), QDate(2031, 7, 4));
    QCOMPARE(s.Time(), QTime(23, 5, 9));
    CallStamp bad;
    // 31 February and hour 25 make Date and Time invalid instead of rolling over into the next
    // month or day.
    bad.Bytes = {31, 2, 26, 25, 0, 0};
    QVERIFY(!bad.Date().isValid());
    QVERIFY(!bad.Time().isValid());
}

void TestCoreTypes::stampKeyText_data()
{
    // Rows stored in the usage database are found by these texts: they are
    // fixed, whatever reports and exports show.
    QTest::addColumn<StampBytes>("bytes");
    QTest::addColumn<QString>("key");
    QTest::newRow("date and time")
        << StampBytes{4, 7, 31, 23, 5, 9} << QStringLiteral("2031-07-04T23:05:09");
    // Each field is padded to two digits, and year byte 0 stands for 2000.
    QTest::newRow("small numbers padded")
        << StampBytes{1, 2, 0, 0, 0, 0} << QStringLiteral("2000-02-01T00:00:00");
    // An impossible date gives the raw bytes instead: day_month_year, a space, then the time
    // separated by colons.
    QTest::newRow("no date: the bytes")
        << StampBytes{31, 2, 26, 10, 0, 7} << QStringLiteral("31_02_26 10:00:07");
    // With a valid date but an impossible time, the date is formatted normally and the time bytes
    // are printed as plain numbers, so 200 stays as three digits.
    QTest::newRow("no time: the bytes")
        << StampBytes{1, 3, 26, 25, 61, 200} << QStringLiteral("2026-03-01T25:61:200");
}

void TestCoreTypes::stampKeyText()
{
    QFETCH(StampBytes, bytes);
    QFETCH(QString, key);
    CallStamp stamp;
    stamp.Bytes = bytes;
    QCOMPARE(StampKeyText(stamp), key);
}

// Expected order of choice: the option, then the environment folder, then the executable's folder
// when it holds a file named portable, and otherwise the standard data folder.
void TestCoreTypes::dataFolderRules_data()
{
    QTest::addColumn<QString>("option");
    QTest::addColumn<QString>("env");
    QTest::addColumn<bool>("portable");
    QTest::addColumn<QString>("expected"); // relative to the temp dir; "exe" or "std" or a name
    QTest::newRow("option wins") << "opt"
                                 << "envdir" << true << "opt";
    QTest::newRow("environment next") << ""
                                      << "envdir" << true << "envdir";
    QTest::newRow("portable marker") << ""
                                     << "" << true << "exe";
    QTest::newRow("standard location") << ""
                                       << "" << false << "std";
}

void TestCoreTypes::dataFolderRules()
{
    QFETCH(QString, option);
    QFETCH(QString, env);
    QFETCH(bool, portable);
    QFETCH(QString, expected);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QDir root(tmp.path());
    QVERIFY(root.mkpath(QStringLiteral("exe")));
    if (portable) {
        QFile marker(root.filePath(QStringLiteral("exe/portable")));
        QVERIFY(marker.open(QIODevice::WriteOnly));
    }
    PathInputs in;
    // Empty columns become null strings, so ResolveAppPaths sees no option or environment folder
    // at all.
    in.DataDirOption = option.isEmpty() ? QString() : root.filePath(option);
    in.DataDirEnv = env.isEmpty() ? QString() : root.filePath(env);
    in.ExecutableDir = root.filePath(QStringLiteral("exe"));
    in.StandardDataDir = root.filePath(QStringLiteral("std"));
    in.StandardConfigDir = root.filePath(QStringLiteral("stdconf"));
    const AppPaths paths = ResolveAppPaths(in);
    QCOMPARE(paths.DataDir, root.filePath(expected));
    // The settings file follows only the portable marker. In the "option wins" row the program is
    // also portable, so its settings stay beside the executable even though data goes to the
    // chosen folder.
    const QString expectedConfig = portable
                                       ? root.filePath(QStringLiteral("exe/tollbeam.conf"))
                                       : root.filePath(QStringLiteral("stdconf/tollbeam.conf"));
    QCOMPARE(paths.ConfigFile, expectedConfig);
}

void TestCoreTypes::formerSettingsTakenOver_data()
{
    QTest::addColumn<QString>("setup"); // words: former, standard, portable, option, blocked
    QTest::addColumn<QString>("used");  // the settings file of the run: std, former, exe, opt
    QTest::addColumn<bool>("copied");   // the former file's bytes are now at the standard place
    QTest::newRow("only the former place") << "former"
                                           << "std" << true;
    QTest::newRow("both: the standard one stays") << "former standard"
                                                  << "std" << false;
    QTest::newRow("neither") << ""
                             << "std" << false;
    QTest::newRow("portable program") << "former portable"
                                      << "exe" << false;
    QTest::newRow("named file") << "former option"
                                << "opt" << false;
    // A regular file sits where the standard folder must go, so the folder cannot be made and the
    // run keeps using the former file where it is.
    QTest::newRow("standard folder cannot be made") << "former blocked"
                                                    << "former" << false;
}

// A settings file where the manual once said it was is taken over once, when
// the standard place has none; a file that is there or a chosen file wins.
void TestCoreTypes::formerSettingsTakenOver()
{
    QFETCH(QString, setup);
    QFETCH(QString, used);
    QFETCH(bool, copied);
    const QStringList words = setup.split(u' ', Qt::SkipEmptyParts);
    QTemporaryDir tmp;
    QVERIFY(tmp.isValid());
    QDir root(tmp.path());
    QVERIFY(root.mkpath(QStringLiteral("exe")));
    QVERIFY(root.mkpath(QStringLiteral("config/Velmora")));
    const QString formerFile = root.filePath(QStringLiteral("config/Velmora/tollbeam.conf"));
    const QString standardDir = root.filePath(QStringLiteral("config/Velmora/Tollbeam"));
    const QString standardFile = standardDir + QStringLiteral("/tollbeam.conf");
    // The two contents differ in one value, so reading a file back shows which one was copied or
    // kept.
    const QByteArray formerBytes = "[Main]\nConfirmExit=0\n";
    const QByteArray standardBytes = "[Main]\nConfirmExit=1\n";
    auto write = [](const QString &path, const QByteArray &bytes) {
        QFile f(path);
        return f.open(QIODevice::WriteOnly) && f.write(bytes) == bytes.size();
    };
    if (words.contains(u"former"))
        QVERIFY(write(formerFile, formerBytes));
    if (words.contains(u"standard")) {
        QVERIFY(root.mkpath(standardDir));
        QVERIFY(write(standardFile, standardBytes));
    }
    if (words.contains(u"portable"))
        QVERIFY(write(root.filePath(QStringLiteral("exe/portable")), {}));
    if (words.contains(u"blocked"))
        QVERIFY(write(standardDir, "a file where the folder would be"));

    PathInputs in;
    in.ExecutableDir = root.filePath(QStringLiteral("exe"));
    in.StandardDataDir = root.filePath(QStringLiteral("data"));
    in.StandardConfigDir = standardDir;
    in.FormerConfigFile = formerFile;
    if (words.contains(u"option"))
        in.ConfigOption = root.filePath(QStringLiteral("opt.conf"));
    AppPaths paths = ResolveAppPaths(in);
    // TakeOverFormerSettings runs on the resolved paths. Afterwards FormerConfigFile is empty in
    // every row, whether the former file was copied, ignored or used in place.
    TakeOverFormerSettings(paths);
    const QMap<QString, QString> files{{QStringLiteral("std"), standardFile},
                                       {QStringLiteral("former"), formerFile},
                                       {QStringLiteral("exe"), in.ExecutableDir + "/tollbeam.conf"},
                                       {QStringLiteral("opt"), in.ConfigOption}};
    QCOMPARE(paths.ConfigFile, files.value(used));
    QVERIFY(paths.FormerConfigFile.isEmpty());
    if (copied) {
        QFile taken(standardFile);
        QVERIFY(taken.open(QIODevice::ReadOnly));
        QCOMPARE(taken.readAll(), formerBytes);
        // The copy must carry no group or other permission bits, whatever the former file had.
        const QFileDevice::Permissions others = QFileDevice::ReadGroup | QFileDevice::WriteGroup |
                                                QFileDevice::ExeGroup | QFileDevice::ReadOther |
                                                QFileDevice::WriteOther | QFileDevice::ExeOther;
        QCOMPARE(taken.permissions() & others, QFileDevice::Permissions());
        // Once: the next start finds the standard file and leaves the former.
        const AppPaths again = ResolveAppPaths(in);
        QCOMPARE(again.ConfigFile, standardFile);
        QVERIFY(again.FormerConfigFile.isEmpty());
    } else if (words.contains(u"standard")) {
        QFile kept(standardFile);
        QVERIFY(kept.open(QIODevice::ReadOnly));
        QCOMPARE(kept.readAll(), standardBytes);
    } else if (used != u"former") {
        // With no copy made and no standard file there before, nothing may appear at the standard
        // place, except in the blocked row where the folder could not be made.
        QVERIFY(!QFileInfo::exists(standardFile));
    }
    if (words.contains(u"former")) {
        QFile former(formerFile);
        QVERIFY(former.open(QIODevice::ReadOnly));
        QCOMPARE(former.readAll(), formerBytes); // the user's file is left as it was
    }
}

QTEST_GUILESS_MAIN(TestCoreTypes)
#include "tst_coretypes.moc"
