// Monthly data allowances: billing periods from a start day, the levels of
// use, warnings once per period, and volumes written for people.

#include "base/calllog/allowance.h"
#include "base/core/settingsstore.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <limits>

// Needed so AllowanceLevel can be a QTest data column and fetched with QFETCH in levels.
Q_DECLARE_METATYPE(AllowanceLevel)

class TestAllowance : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void periods_data();
    void periods();
    void levels_data();
    void levels();
    void warningsOncePerPeriod();
    void volumeTexts_data();
    void volumeTexts();
    void amounts_data();
    void amounts();
    void keptInTheSettings_data();
    void keptInTheSettings();
    void handEditedSettings();
};

void TestAllowance::periods_data()
{
    QTest::addColumn<QDate>("day");
    QTest::addColumn<int>("startDay");
    QTest::addColumn<QDate>("first");
    QTest::addColumn<QDate>("last");
    QTest::newRow("calendar month")
        << QDate(2026, 12, 17) << 1 << QDate(2026, 12, 1) << QDate(2026, 12, 31);
    // The 17th is past a start day of 15, so the period runs from 15 December to 14 January,
    // across the year end.
    QTest::newRow("after the start day")
        << QDate(2026, 12, 17) << 15 << QDate(2026, 12, 15) << QDate(2027, 1, 14);
    // The 10th comes before the 15th, so the period began on 15 November.
    QTest::newRow("before the start day")
        << QDate(2026, 12, 10) << 15 << QDate(2026, 11, 15) << QDate(2026, 12, 14);
    QTest::newRow("on the start day")
        << QDate(2026, 12, 15) << 15 << QDate(2026, 12, 15) << QDate(2027, 1, 14);
    // April has 30 days, so a start day of 31 falls on 30 April. May has 31 days, so the next
    // period starts on 31 May and this one ends on 30 May.
    QTest::newRow("the 31st in April")
        << QDate(2026, 4, 30) << 31 << QDate(2026, 4, 30) << QDate(2026, 5, 30);
    // June has 30 days, so the next period starts on 30 June and the one from 31 May ends on 29
    // June.
    QTest::newRow("the 31st into June")
        << QDate(2026, 5, 31) << 31 << QDate(2026, 5, 31) << QDate(2026, 6, 29);
    // February 2026 has 28 days, so a start day of 30 falls on 28 February. 1 March is in that
    // period, which ends the day before 30 March.
    QTest::newRow("the 30th in February")
        << QDate(2026, 3, 1) << 30 << QDate(2026, 2, 28) << QDate(2026, 3, 29);
    // February 2024 has 29 days, so the period starts on the 29th. It ends on 30 March because the
    // next one starts on 31 March.
    QTest::newRow("leap day") << QDate(2024, 2, 29) << 31 << QDate(2024, 2, 29)
                              << QDate(2024, 3, 30);
    QTest::newRow("across the year")
        << QDate(2027, 1, 5) << 20 << QDate(2026, 12, 20) << QDate(2027, 1, 19);
    // A start day of 0 gives plain calendar months, the same as 1.
    QTest::newRow("no such start day")
        << QDate(2026, 7, 4) << 0 << QDate(2026, 7, 1) << QDate(2026, 7, 31);
}

// PeriodHolding gives the billing period that contains the day, with First and Last both inside
// it.
void TestAllowance::periods()
{
    QFETCH(QDate, day);
    QFETCH(int, startDay);
    QFETCH(QDate, first);
    QFETCH(QDate, last);
    const BillingPeriod period = PeriodHolding(day, startDay);
    QCOMPARE(period.First, first);
    QCOMPARE(period.Last, last);
    // The next period starts the day after this one ends.
    QCOMPARE(PeriodHolding(last.addDays(1), startDay).First, last.addDays(1));
}

void TestAllowance::levels_data()
{
    constexpr quint64 Max = std::numeric_limits<quint64>::max();
    QTest::addColumn<quint64>("used");
    QTest::addColumn<quint64>("allowance");
    QTest::addColumn<AllowanceLevel>("level");
    QTest::addColumn<quint64>("left");
    // An allowance of 0 means none: any use is Under with 0 left.
    QTest::newRow("no allowance") << quint64(5000) << quint64(0) << AllowanceLevel::Under
                                  << quint64(0);
    QTest::newRow("below 80 %") << quint64(799) << quint64(1000) << AllowanceLevel::Under
                                << quint64(201);
    // The warning starts at 80 %: 800 of 1000 is Warning with 200 left.
    QTest::newRow("80 %") << quint64(800) << quint64(1000) << AllowanceLevel::Warning
                          << quint64(200);
    QTest::newRow("just below 100 %")
        << quint64(999) << quint64(1000) << AllowanceLevel::Warning << quint64(1);
    QTest::newRow("100 %") << quint64(1000) << quint64(1000) << AllowanceLevel::Reached
                           << quint64(0);
    // Use past the allowance leaves 0, never a negative amount.
    QTest::newRow("past it") << quint64(5000) << quint64(1000) << AllowanceLevel::Reached
                             << quint64(0);
    // Here used × 100 would not fit in quint64, yet Max − 1 of Max still comes out as Warning with
    // 1 left.
    QTest::newRow("largest figures") << Max - 1 << Max << AllowanceLevel::Warning << quint64(1);
}

void TestAllowance::levels()
{
    QFETCH(quint64, used);
    QFETCH(quint64, allowance);
    QFETCH(AllowanceLevel, level);
    QFETCH(quint64, left);
    QCOMPARE(LevelOf(used, allowance), level);
    QCOMPARE(AllowanceLeft(used, allowance), left);
}

void TestAllowance::warningsOncePerPeriod()
{
    const BillingPeriod december = PeriodHolding(QDate(2026, 12, 17), 1);
    const BillingPeriod january = PeriodHolding(QDate(2027, 1, 2), 1);
    AllowanceWarnings warnings;
    using Told = std::optional<AllowanceLevel>;
    // Check reports a level only when the use first reaches it in a period: 850 crosses 80 % and
    // is told once, 900 is told nothing, and 1000 reaches 100 % and is told once.
    QCOMPARE(warnings.Check(december, 100, 1000), Told());
    QCOMPARE(warnings.Check(december, 850, 1000), Told(AllowanceLevel::Warning));
    QCOMPARE(warnings.Check(december, 900, 1000), Told());
    QCOMPARE(warnings.Check(december, 1000, 1000), Told(AllowanceLevel::Reached));
    QCOMPARE(warnings.Check(december, 1200, 1000), Told());
    // A new period starts afresh; a jump past 100 % is told once, as such.
    QCOMPARE(warnings.Check(january, 50, 1000), Told());
    QCOMPARE(warnings.Check(january, 1100, 1000), Told(AllowanceLevel::Reached));
    QCOMPARE(warnings.Check(january, 1200, 1000), Told());
}

void TestAllowance::volumeTexts_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("text");
    const QLocale c = QLocale::c();
    const QLocale german(QLocale::German, QLocale::Germany);
    // Units are powers of 1024. Whole bytes have no decimal; from KB upwards there is one.
    QTest::newRow("nothing") << quint64(0) << c << "0 B";
    QTest::newRow("bytes") << quint64(1023) << c << "1023 B";
    QTest::newRow("one KB") << quint64(1024) << c << "1.0 KB";
    QTest::newRow("a half") << quint64(1536) << c << "1.5 KB";
    // 1048524 / 1024 = 1023.949…, which shows as 1023.9 KB.
    QTest::newRow("stays in KB") << quint64(1048524) << c << "1023.9 KB";
    // 1048535 / 1024 = 1023.96…, which rounds to 1024.0 KB and so shows as the next unit, 1.0 MB.
    QTest::newRow("rounds up into MB") << quint64(1048535) << c << "1.0 MB";
    QTest::newRow("gigabytes") << quint64(5) * 1024 * 1024 * 1024 << c << "5.0 GB";
    // The locale's decimal separator is used: ',' in German.
    QTest::newRow("German") << quint64(1536) << german << "1,5 KB";
    // 2^64 bytes / 2^40 = 2^24 = 16777216, so TB is the largest unit and is not carried further.
    QTest::newRow("everything") << std::numeric_limits<quint64>::max() << c << "16777216.0 TB";
}

void TestAllowance::volumeTexts()
{
    QFETCH(quint64, bytes);
    QFETCH(QLocale, locale);
    QFETCH(QString, text);
    QCOMPARE(VolumeText(bytes, locale), text);
}

// Any provider name keeps its own allowance across a save and a new start.
// The editor's amount and unit, and back: what it shows of a stored
// allowance gives the same bytes again whenever one decimal can say it.
void TestAllowance::amounts_data()
{
    QTest::addColumn<quint64>("bytes");
    QTest::addColumn<double>("amount");
    QTest::addColumn<int>("unit");
    QTest::addColumn<bool>("exact");
    constexpr quint64 MB = 1024 * 1024;
    constexpr quint64 GB = MB * 1024;
    QTest::newRow("30 GB") << 30 * GB << 30.0 << int(AllowanceUnit::GB) << true;
    // 1.5 GB can be said with one decimal in GB, so the editor shows GB.
    QTest::newRow("1.5 GB") << GB + GB / 2 << 1.5 << int(AllowanceUnit::GB) << true;
    // 1500 MB is 1.46484375 GB, which one decimal can't say, so it stays in MB.
    QTest::newRow("1500 MB stays in MB") << 1500 * MB << 1500.0 << int(AllowanceUnit::MB) << true;
    QTest::newRow("500 MB") << 500 * MB << 500.0 << int(AllowanceUnit::MB) << true;
    // 1234567 bytes is 1.177… MB and shows as 1.2. Turned back, 1.2 × 1048576 = 1258291.2 bytes,
    // not the stored figure, so exact is false.
    QTest::newRow("a hand-written odd number")
        << quint64(1234567) << 1.2 << int(AllowanceUnit::MB) << false;
}

void TestAllowance::amounts()
{
    QFETCH(quint64, bytes);
    QFETCH(double, amount);
    QFETCH(int, unit);
    QFETCH(bool, exact);
    const AllowanceAmount shown = AmountOf(bytes);
    QCOMPARE(shown.Amount, amount);
    QCOMPARE(int(shown.Unit), unit);
    QCOMPARE(BytesOf(shown.Amount, shown.Unit) == bytes, exact);
    // A negative amount gives 0 bytes.
    QCOMPARE(BytesOf(-3, AllowanceUnit::GB), quint64(0));
}

void TestAllowance::keptInTheSettings_data()
{
    QTest::addColumn<QString>("provider");
    // Each row is a provider name with characters a settings key can't hold as written; each must
    // read back under the same name.
    QTest::newRow("plain") << "Demo Mobile";
    QTest::newRow("slashes") << "Net/Works\\Dial";
    QTest::newRow("percent and equals") << "100% = fast";
    QTest::newRow("brackets") << "[Main]";
    QTest::newRow("accents") << "Télé Mobile ñ";
}

void TestAllowance::keptInTheSettings()
{
    QFETCH(QString, provider);
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("t.conf"));
    // 30 GB starting on the 17th, written for this row's provider and read back after a new store
    // opens the file.
    const DataAllowance plan{quint64(30) * 1024 * 1024 * 1024, 17, true};
    {
        SettingsStore store(ini);
        // A provider with nothing written reads back as the default DataAllowance.
        QCOMPARE(ReadAllowance(store, provider), DataAllowance{});
        WriteAllowance(store, provider, plan);
        // A second provider shows that the keys of different names stay apart.
        WriteAllowance(store, QStringLiteral("Other"), {5000, 3});
        // Sync writes the file before a second store reads it at the next step.
        QVERIFY(store.Sync().Ok);
    }
    SettingsStore again(ini);
    QCOMPARE(ReadAllowance(again, provider), plan);
    QCOMPARE(ReadAllowance(again, QStringLiteral("Other")), (DataAllowance{5000, 3}));
    // Zero bytes: no allowance, and nothing of the provider's kept.
    WriteAllowance(again, provider, {0, 9});
    QCOMPARE(ReadAllowance(again, provider), DataAllowance{});
    // Clearing one provider leaves the other's allowance as it was.
    QCOMPARE(ReadAllowance(again, QStringLiteral("Other")), (DataAllowance{5000, 3}));
}

void TestAllowance::handEditedSettings()
{
    QTemporaryDir dir;
    const QString ini = dir.filePath(QStringLiteral("t.conf"));
    {
        QFile file(ini);
        QVERIFY(file.open(QIODevice::WriteOnly));
        // Hand-written keys: Demo%20Mobile stands for "Demo Mobile". The other providers have a
        // negative byte count, a byte count that isn't a number, a start day past 31, or no start
        // day.
        file.write("[Allowance]\n"
                   "Demo%20Mobile/Bytes=3000\nDemo%20Mobile/StartDay=15\n"
                   "Negative/Bytes=-5\n"
                   "Words/Bytes=lots\n"
                   "BadDay/Bytes=1000\nBadDay/StartDay=45\n"
                   "NoDay/Bytes=2000\n");
    }
    SettingsStore store(ini);
    // As the README shows it: the settings file's own escapes for the name.
    QCOMPARE(ReadAllowance(store, QStringLiteral("Demo Mobile")), (DataAllowance{3000, 15}));
    // A byte count that is negative or not a number gives no allowance at all.
    QCOMPARE(ReadAllowance(store, QStringLiteral("Negative")), DataAllowance{});
    QCOMPARE(ReadAllowance(store, QStringLiteral("Words")), DataAllowance{});
    // A start day of 45, or none at all, falls back to 1 while the byte count is kept.
    QCOMPARE(ReadAllowance(store, QStringLiteral("BadDay")), (DataAllowance{1000, 1}));
    QCOMPARE(ReadAllowance(store, QStringLiteral("NoDay")), (DataAllowance{2000, 1}));
}

QTEST_GUILESS_MAIN(TestAllowance)
#include "tst_allowance.moc"
