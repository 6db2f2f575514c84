// Every read-only tollbeam-cli command on one fixed data folder, compared
// byte for byte with the files in tests/base/cli/expected/. The outputs are
// the program's interface to scripts, so any difference fails, however small.
//
// After a deliberate change of an output, write the expected files anew from
// the current build and review the difference before committing it:
//
//   TOLLBEAM_UPDATE_GOLDEN=1 build/test/bin/tst_clioutputs
//
// The commands run on the machine's clock and locale. The test pins the time
// zone and the locale for itself and the commands it starts (see main), and
// the fixture's dates lie in 2025, long before any day the test runs, so no
// entry is "today". The one date that follows the real clock, today's date in
// the titles of the call-log and users reports, is written as "<today>" in
// the expected files.

#include "base/core/datafiles.h"
#include "base/core/dateserial.h"
#include "base/core/formats.h"
#include "base/core/mainsettings.h"
#include "base/core/settingskeys.h"
#include "base/core/settingsstore.h"
#include "base/core/userpasswords.h"
#include "support/clirunner.h"
#include "support/testfiles.h"
#include "support/testrecords.h"

#include <QCryptographicHash>
#include <QDir>
#include <QDirIterator>
#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QLocale>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Golden files are read from, and in update mode written into, the source tree, because the path
// is built at compile time from TOLLBEAM_SOURCE_DIR and not from the build folder.
const QString ExpectedDir = QStringLiteral(TOLLBEAM_SOURCE_DIR "/tests/base/cli/expected");
// Stands in the expected files wherever today's date appears, and replaces each form of that date
// in the outputs before they are compared.
const QString TodayMark = QStringLiteral("<today>");

// Only the value 1 turns updating on: qEnvironmentVariableIntValue gives 0 for an unset variable
// or for text such as "yes", so those leave the golden files untouched.
bool UpdatingGolden()
{
    return qEnvironmentVariableIntValue("TOLLBEAM_UPDATE_GOLDEN") == 1;
}

// Builds a local time with no zone given, so it follows the TZ that main pins. Seconds default to
// 0.
QDateTime At(int y, int m, int d, int hh, int mm, int ss = 0)
{
    return QDateTime(QDate(y, m, d), QTime(hh, mm, ss));
}

// Converts a date, with an optional hour and minute, into the serial number the record date fields
// hold. Serial(2025, 6, 15) is midnight at the start of 15 June.
double Serial(int y, int m, int d, int hh = 0, int mm = 0)
{
    return DateTimeToSerial(At(y, m, d, hh, mm));
}

// Fills the fields an import validates. The unit, type and kind are narrowed to quint8, so a value
// above 255 would wrap. WhenValue defaults to 0.
rtariff Tariff(quint16 id, const QString &name, int start, int end, int unit, int unitSeconds,
               int type, Money unitCost, int kind, int value = 0)
{
    rtariff t;
    t.TariffId = id;
    t.TariffName = name;
    t.StartTime = start;
    t.EndTime = end;
    t.ChargeUnit = quint8(unit);
    t.UnitSeconds = unitSeconds;
    t.ChargeType = quint8(type);
    t.UnitCost = unitCost;
    t.WhenKind = quint8(kind);
    t.WhenValue = value;
    return t;
}

// Writes the five data files: three providers with totals, a call log over
// two days with a deleted entry, tariffs of every day rule, unit and charge
// type, three alarms and two users.
bool WriteFixture(const DataFiles &files)
{
    // The tables live on the heap and are freed when WriteFixture returns. The call log alone has
    // 16384 slots.
    auto providers = std::make_unique<ProviderTable>();
    // Clears every slot first, because the dump of Providers.data prints the unused slots too.
    ClearProviderTable(*providers);
    // Binds a reference to the slot after assigning the new record, so the field settings below
    // change the stored record itself. 7384 seconds is 2 h 3 min 4 s, which exercises hours,
    // minutes and seconds together.
    rprovider &one = providers->Records[0] =
        NewProvider(QStringLiteral("Dial One"), QDate(2025, 1, 2));
    one.TodateSeconds = 7384;
    one.TodateCost = 123456;
    one.ChargesTodate = 50000;
    one.TodateCalls = 7;
    one.DetailsEdited = true;
    one.MonthSeconds = 1800;
    one.MonthCost = 4500;
    one.MonthCalls = 2;
    one.TodaySeconds = 60;
    one.TodayCost = 125;
    one.TodayCalls = 1;
    one.MonthlyMaxHours = 40;
    one.ExcessHourCost = 15000;
    one.MonthlyFee = 99900;
    one.DayDate = Serial(2025, 6, 15);
    one.MonthDate = Serial(2025, 6, 1);
    one.LastCallDate = Serial(2025, 6, 15, 8, 1);
    rprovider &two = providers->Records[1] =
        NewProvider(QStringLiteral("Fibre Zoë"), QDate(2024, 11, 30));
    two.TodateSeconds = 120;
    two.TodateCost = 2500;
    // A negative charge, -1 for the monthly hours, and a fee of 123456789012, which is above 2^31
    // - 1 = 2147483647.
    two.ChargesTodate = -2500;
    two.TodateCalls = 1;
    two.MonthlyMaxHours = -1;
    two.MonthlyFee = 123456789012;
    two.LastCallDate = Serial(2025, 6, 15, 0, 1);
    // The third provider keeps NewProvider's values and has no totals.
    providers->Records[2] = NewProvider(QStringLiteral("LAN"), QDate(2025, 3, 1));
    // Count must match the three filled slots.
    providers->Count = 3;
    providers->Current = 1;

    auto log = std::make_unique<CallLogTable>();
    ClearCallLogTable(*log);
    const QString admin = QStringLiteral("Administrator");
    const QString bob = QStringLiteral("bob");
    // The entries cover the last evening of May, a call that starts a minute before midnight on 14
    // June, a zero-length call by "Zoë" (who is not one of the two users written below) and a
    // negative amount of -125.
    const rcalllog entries[] = {
        CallEntry(0, At(2025, 5, 31, 22, 0), 900, 11250, 1, admin),
        CallEntry(0, At(2025, 6, 14, 10, 15), 3930, 12345000, 3, admin),
        CallEntry(1, At(2025, 6, 14, 23, 59), 120, 2500, 44, bob),
        CallEntry(0, At(2025, 6, 15, 8, 0), 60, 500, 3, bob),
        CallEntry(0, At(2025, 6, 15, 9, 0), 60, 500, 3, admin),
        CallEntry(2, At(2025, 6, 15, 12, 30, 15), 0, 0, 0, QStringLiteral("Zoë")),
        CallEntry(1, At(2025, 6, 15, 18, 45, 59), 4, -125, 44, admin),
    };
    // Appends after whatever Count ClearCallLogTable left, so each entry's index matches its place
    // in the list.
    for (const rcalllog &e : entries)
        log->Records[log->Count++] = e;
    // The fifth entry (15 June 09:00, Administrator) is marked deleted by giving its provider the
    // DeletedProvider marker. It stays in the file.
    log->Records[4].LogProvider = rcalllog::DeletedProvider;
    log->Current = 6;

    // Unlike the providers and the call log, this table is not cleared. Slots past Count keep what
    // the table's construction gives them, and the --all dump prints them.
    auto tariffs = std::make_unique<TariffTable>();
    TariffTable &t = *tariffs;
    // 0 to 86399 is the whole day, up to its last second. Kind 1 takes no value.
    t.Records[0] = Tariff(1, QStringLiteral("Off-peak"), 0, 86399, 1, 60, 1, 125, 1);
    t.Records[0].UsedSeconds = 960;
    t.Records[0].UsedCost = 11250;
    t.Records[0].UsedCalls = 1;
    // 08:00:00 to 17:59:59 (28800 to 64799). Kind 2 is a weekday set, as the refusals of 0 and 128
    // show, and 31 sets five of its seven bits.
    t.Records[1] = Tariff(3, QStringLiteral("Peak"), 8 * 3600, 18 * 3600 - 1, 2, 1, 1, 4, 2, 31);
    t.Records[1].MinimumCharge = 500;
    t.Records[1].MinChargeDuration = 60;
    t.Records[1].UsedSeconds = 3990;
    t.Records[1].UsedCost = 12345500;
    t.Records[1].UsedCalls = 2;
    // Kind 6 is a single date, which the tariff-at "holiday" moment of 25 December hits.
    t.Records[2] = Tariff(4, QStringLiteral("Christmas"), 0, 86399, 1, 60, 2, 2000, 6);
    t.Records[2].WhenDate = Serial(2025, 12, 25);
    // Kind 7 is a date range from WhenDate to WhenDateTo. The times run from 06:00 to exactly
    // 22:00 (79200), and the "range-end" moment 21:59:59.999 probes the last instant before the
    // end. Unit 3 needs a non-zero UnitSeconds; here it is 90.
    t.Records[3] = Tariff(5, QStringLiteral("Summer break"), 6 * 3600, 22 * 3600, 3, 90, 1, 350, 7);
    t.Records[3].WhenDate = Serial(2025, 7, 1);
    t.Records[3].WhenDateTo = Serial(2025, 8, 31);
    t.Records[3].MinimumCharge = 1000;
    t.Records[3].MinChargeStart = 30;
    t.Records[3].MinChargeDuration = 120;
    // Kind 3 is a day of the month: the 25th from 18:00 onward, matched by the "day-of-month"
    // moment of 25 June at 19:00.
    t.Records[4] = Tariff(6, QStringLiteral("Payday"), 18 * 3600, 86399, 1, 60, 1, 90, 3, 25);
    // Kind 4 is a month: June between 12:00 and 13:00, matched by the "month" moment of 3 June at
    // 12:30.
    t.Records[5] = Tariff(7, QStringLiteral("Zoë's June"), 12 * 3600, 13 * 3600, 2, 1, 1, 1, 4, 6);
    // Kind 5 is a year. The "year" moment (1 January 2025, 00:30) falls inside it; "other-year"
    // has the same time in 2024 and falls outside.
    t.Records[6] = Tariff(8, QStringLiteral("Year 2025"), 0, 3600, 1, 60, 1, 100, 5, 2025);
    // A non-zero spare value, so the dump and export show that the field is carried through.
    t.Records[6].TariffSpare = 77;
    // Id 300 does not fit in one byte. A reimport renumbers it to 8. 96 sets the two highest bits
    // of the weekday set.
    t.Records[7] = Tariff(300, QStringLiteral("Weekend"), 0, 86399, 1, 60, 2, 9999, 2, 96);
    // importRoundTrip expects exactly these eight tariffs in the export, in this order.
    t.Count = 8;
    t.Current = 1;

    auto alerts = std::make_unique<AlertTable>();
    // Alarm kinds 1 and 2 compare against a time (120 s) and a cost (1000). Kind 10 has no
    // threshold set.
    ralert &a0 = alerts->Records[0];
    a0.AlarmIndex = 1;
    a0.AlarmActive = true;
    a0.AlarmDescription = QStringLiteral("Two minutes");
    a0.TriggerKind = 1;
    a0.TriggerTime = 120;
    a0.GraceOn = true;
    a0.GraceSeconds = 15;
    a0.PlaySound = true;
    a0.SoundFile = QStringLiteral("/usr/share/sounds/alarm.wav");
    a0.UserCanDeactivate = true;
    ralert &a1 = alerts->Records[1];
    a1.AlarmIndex = 2;
    a1.AlarmActive = true;
    a1.AlarmDescription = QStringLiteral("Ten pence, Zoë");
    a1.TriggerKind = 2;
    a1.TriggerCost = 1000;
    a1.AutoDisconnect = true;
    a1.GraceOn = true;
    a1.GraceSeconds = 30;
    a1.RunApplication = true;
    // The embedded double quotes must come out escaped in the JSON dump.
    a1.ApplicationPath = QStringLiteral("/usr/bin/notify-send \"cost\"");
    // The third alarm is left inactive, with its other fields at their defaults.
    ralert &a2 = alerts->Records[2];
    a2.AlarmIndex = 3;
    a2.AlarmDescription = QStringLiteral("Tariff change");
    a2.TriggerKind = 10;
    alerts->Count = 3;
    alerts->Current = 2;

    // Administrator's period ends at 86399, the last second of the day. bob's period runs from
    // 08:00 to 22:00 (28800 to 79200), with a limit of 36000 s, i.e. 10 hours.
    auto users = std::make_unique<UserTable>();
    ruser &u0 = users->Records[0];
    u0.UserId = 1;
    u0.IsAdministrator = true;
    u0.LoginName = admin;
    // The password goes through SetPassword instead of being set on the record's fields directly.
    SetPassword(u0, QStringLiteral("secret"));
    u0.LastUsed = Serial(2025, 6, 15, 18, 46);
    u0.PeriodTo = 86399;
    u0.TotalSeconds = 4834;
    u0.Uses = 4;
    u0.MayEditTariffs = u0.MayEditProviders = u0.MayEditAlarms = u0.MayEditCallLog = true;
    ruser &u1 = users->Records[1];
    u1.UserId = 2;
    u1.LoginName = bob;
    u1.LastUsed = Serial(2025, 6, 15, 8, 1);
    u1.PeriodFrom = 8 * 3600;
    u1.PeriodTo = 22 * 3600;
    u1.LimitOn = true;
    u1.MaxSeconds = 36000;
    u1.TotalSeconds = 180;
    u1.Uses = 2;
    u1.MayEditCallLog = true;
    users->Count = 2;

    // The && chain stops at the first failed save and returns false. initTestCase then fails on
    // this QVERIFY before it counts the files.
    return files.SaveProviders(*providers).Ok && files.SaveCallLog(*log).Ok &&
           files.SaveTariffs(*tariffs).Ok && files.SaveAlerts(*alerts).Ok &&
           files.SaveUsers(*users).Ok;
}

// Name and content of every file below a folder.
QMap<QString, QByteArray> Snapshot(const QString &folder)
{
    // A QMap keeps its keys sorted, so two snapshots compare equal whatever order the iterator
    // visits files in. Empty folders are not listed, since only files are collected.
    QMap<QString, QByteArray> files;
    // Hidden files and subfolders count too, so a stray dotfile, anything written below xdg, or a
    // leftover out/ folder changes the snapshot.
    QDirIterator it(folder, QDir::Files | QDir::Hidden, QDirIterator::Subdirectories);
    while (it.hasNext()) {
        const QString path = it.next();
        files.insert(QDir(folder).relativeFilePath(path), ReadWholeFile(path));
    }
    return files;
}

} // namespace

// QTest runs private slots in declaration order, so readingChangesNothing comes after every other
// slot has started its commands on the fixture.
class TestCliOutputs : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void initTestCase();
    void outputs_data();
    void outputs();
    void exportToFileMatchesPrinted();
    void importRoundTrip();
    void importReadsLooseEntries();
    void importRefusals();
    void readingChangesNothing();

private:
    // Both paths lie in the temporary folder. t.conf is never created, which the count of five
    // files in initTestCase confirms.
    QString Data() const { return m_dir.filePath(QStringLiteral("data")); }
    QString Config() const { return m_dir.filePath(QStringLiteral("t.conf")); }
    // Every command gets its data folder and config file explicitly, and main unsets
    // TOLLBEAM_DATA_DIR and TOLLBEAM_CONFIG. This way no run reads the user's own files.
    CliResult Cli(const QString &data, const QString &config, const QStringList &args) const
    {
        return RunCli(
            QStringList{QStringLiteral("--data-dir"), data, QStringLiteral("--config"), config} +
            args);
    }
    // Today's date as the reports show it, in the formats before and after
    // the user's settings apply.
    QStringList TodayTexts(QDate today) const;
    // Compares `actual` with the expected file, or writes the file when
    // updating.
    void CompareWithExpected(const QString &name, const QByteArray &actual) const;

    // Removed with its contents when the test object is destroyed, since QTemporaryDir
    // auto-removes by default.
    QTemporaryDir m_dir;
    // The state of the fixture folder right after it was written. readingChangesNothing compares
    // against it.
    QMap<QString, QByteArray> m_before;
};

void TestCliOutputs::initTestCase()
{
    QVERIFY(m_dir.isValid());
    QVERIFY(QDir().mkpath(Data()));
    // Nothing the commands might write below the user's configuration
    // folder goes outside the test's folder.
    qputenv("XDG_CONFIG_HOME", m_dir.filePath(QStringLiteral("xdg")).toUtf8());
    // The key of Users.data as the settings give it (the file does not exist).
    const SettingsStore store(Config());
    // The key comes from the same SettingsStore lookup on the same config path that the commands
    // are given, so the test and the commands use the same key for Users.data.
    QVERIFY(WriteFixture(
        DataFiles(Data(), quint16(store.Value(SettingsKeys::Settings::UserFileKey).toInt()))));
    // Taken before any command runs, so anything a later slot writes below m_dir shows up as a
    // difference.
    m_before = Snapshot(m_dir.path());
    // Exactly the five data files. An extra file created by the SettingsStore constructor or a
    // save fails here.
    QCOMPARE(m_before.size(), 5);
    // The expected folder is created only in update mode. A normal run relies on it existing.
    if (UpdatingGolden())
        QVERIFY(QDir().mkpath(ExpectedDir));
}

QStringList TestCliOutputs::TodayTexts(QDate today) const
{
    // Two renderings of the same date: asStarted uses the system formats alone. applied starts
    // from them, loads the config's settings on top, and then applies those settings.
    const SystemFormats system = SystemFormats::FromLocale(QLocale::system());
    DisplayFormats asStarted(system);
    MainSettings settings;
    system.StartUserFormats(settings);
    LoadMainSettings(SettingsStore(Config()), settings);
    DisplayFormats applied(system);
    applied.ApplyFormats(settings);
    return {asStarted.ShortDateText(today), applied.ShortDateText(today)};
}

void TestCliOutputs::CompareWithExpected(const QString &name, const QByteArray &actual) const
{
    const QString path = ExpectedDir + u'/' + name;
    // After writing, the file is still read back and compared, so a write that failed or came out
    // short still fails the test.
    if (UpdatingGolden()) {
        QVERIFY2(WriteWholeFile(path, actual), qPrintable(path));
        qInfo("wrote %s", qPrintable(path));
    }
    const QByteArray expected = ReadWholeFile(path);
    // An expected text that reads as empty passes only when the actual output is empty too.
    QVERIFY2(!expected.isEmpty() || actual.isEmpty(),
             qPrintable(path + QStringLiteral(" is missing or empty")));
    if (actual != expected) {
        // Point at the first difference; the whole texts may be long.
        qsizetype at = 0;
        // Stops at the first differing byte or at the end of the shorter text. If one text is a
        // prefix of the other, `at` is the shorter length.
        while (at < actual.size() && at < expected.size() && actual[at] == expected[at])
            ++at;
        // A window of 160 bytes that begins 60 bytes before the difference, clamped at 0. For at =
        // 10 it shows bytes 0 to 159; for at = 500 it shows bytes 440 to 599.
        const QByteArray got = actual.mid(qMax<qsizetype>(0, at - 60), 160);
        const QByteArray want = expected.mid(qMax<qsizetype>(0, at - 60), 160);
        QFAIL(qPrintable(QStringLiteral("%1 differs at byte %2 of %3 (expected %4 bytes)\n"
                                        "--- got:\n%5\n--- expected:\n%6")
                             .arg(name)
                             .arg(at)
                             .arg(actual.size())
                             .arg(expected.size())
                             .arg(QString::fromUtf8(got), QString::fromUtf8(want))));
    }
}

void TestCliOutputs::outputs_data()
{
    QTest::addColumn<QStringList>("args");
    QTest::addColumn<int>("status");
    // Standard output goes to <name>; standard error, when the command writes
    // any, to <name>.err.
    QTest::addColumn<QString>("name");

    // Each name gives a case like "Providers.data", with stem "providers" and expected file
    // dump-providers.json.
    const QStringList files = {QStringLiteral("Providers.data"), QStringLiteral("Log.data"),
                               QStringLiteral("Tariffs.data"), QStringLiteral("Alerts.data"),
                               QStringLiteral("Users.data")};
    for (const QString &file : files) {
        const QString stem = file.section(u'.', 0, 0).toLower();
        QTest::addRow("dump %s", qPrintable(file)) << QStringList{QStringLiteral("dump"), file} << 0
                                                   << QStringLiteral("dump-%1.json").arg(stem);
    }
    // Every slot of the tables of 256 (the call log's 16384 are left out:
    // its unused slots are written by ClearCallLogTable alone).
    for (const QString &file : {QStringLiteral("Tariffs.data"), QStringLiteral("Users.data")}) {
        const QString stem = file.section(u'.', 0, 0).toLower();
        QTest::addRow("dump %s --all", qPrintable(file))
            << QStringList{QStringLiteral("dump"), file, QStringLiteral("--all")} << 0
            << QStringLiteral("dump-%1-all.json").arg(stem);
    }

    // Each moment aims at one tariff's day rule, or just past its edge: weekday set, single date,
    // range end, day of month, month, year and a year outside.
    const struct
    {
        const char *moment;
        const char *name;
    } moments[] = {
        {"2025-06-16 09:00:00", "weekday-peak"}, {"2025-06-14 10:00:00", "saturday"},
        {"2025-12-25 12:00:00", "holiday"},      {"2025-07-15 21:59:59.999", "range-end"},
        {"2025-06-25 19:00:00", "day-of-month"}, {"2025-06-03 12:30:00", "month"},
        {"2025-01-01 00:30:00", "year"},         {"2024-01-02 00:30:00", "other-year"},
    };
    for (const auto &m : moments) {
        QTest::addRow("tariff-at %s", m.name)
            << QStringList{QStringLiteral("tariff-at"), QString::fromLatin1(m.moment)} << 0
            << QStringLiteral("tariff-at-%1.txt").arg(QLatin1String(m.name));
    }

    // 07:58:30 plus 150 s ends at 08:01:00, so the call crosses the Peak tariff's start at
    // 08:00:00 (28800).
    QTest::newRow("simulate across a tariff change")
        << QStringList{QStringLiteral("simulate"),
                       QStringLiteral("--start"),
                       QStringLiteral("2025-06-16 07:58:30"),
                       QStringLiteral("--seconds"),
                       QStringLiteral("150"),
                       QStringLiteral("--provider"),
                       QStringLiteral("Dial One")}
        << 0 << QStringLiteral("simulate-peak.json");
    // 23:59:00 plus 95 s ends at 00:00:35 on 25 December, the Christmas date. "New Net" is not in
    // Providers.data. The counter starts 296 below 2^32 = 4294967296.
    QTest::newRow("simulate a new provider over midnight")
        << QStringList{QStringLiteral("simulate"),
                       QStringLiteral("--start"),
                       QStringLiteral("2025-12-24 23:59:00"),
                       QStringLiteral("--seconds"),
                       QStringLiteral("95"),
                       QStringLiteral("--provider"),
                       QStringLiteral("New Net"),
                       QStringLiteral("--user"),
                       QStringLiteral("Administrator"),
                       QStringLiteral("--tick-ms"),
                       QStringLiteral("250"),
                       QStringLiteral("--counter-start"),
                       QStringLiteral("4294967000")}
        << 0 << QStringLiteral("simulate-midnight.json");
    // 21:58:00 plus 60 s ends at 21:59:00, inside bob's period of 08:00 to 22:00.
    QTest::newRow("simulate a user within the period")
        << QStringList{QStringLiteral("simulate"),
                       QStringLiteral("--start"),
                       QStringLiteral("2025-06-14 21:58:00"),
                       QStringLiteral("--seconds"),
                       QStringLiteral("60"),
                       QStringLiteral("--user"),
                       QStringLiteral("bob")}
        << 0 << QStringLiteral("simulate-user.json");
    // 22:00:01 is 79201 s into the day, one past bob's PeriodTo of 79200. The command must exit
    // with status 3 and print its refusal.
    QTest::newRow("simulate a user outside the period")
        << QStringList{QStringLiteral("simulate"),
                       QStringLiteral("--start"),
                       QStringLiteral("2025-06-14 22:00:01"),
                       QStringLiteral("--seconds"),
                       QStringLiteral("60"),
                       QStringLiteral("--user"),
                       QStringLiteral("bob")}
        << 3 << QStringLiteral("simulate-refused.txt");

    QTest::newRow("tariffs export")
        << QStringList{QStringLiteral("tariffs"), QStringLiteral("export")} << 0
        << QStringLiteral("tariffs-export.json");

    // June leaves out the 31 May entry. twoDays, from 31 May to 15 June, covers every entry's
    // start date.
    const QStringList june = {QStringLiteral("--from"), QStringLiteral("2025-06-01"),
                              QStringLiteral("--to"), QStringLiteral("2025-06-30")};
    const QStringList twoDays = {QStringLiteral("--from"), QStringLiteral("2025-05-31"),
                                 QStringLiteral("--to"), QStringLiteral("2025-06-15")};
    QTest::newRow("report") << QStringList{QStringLiteral("report")} + twoDays << 0
                            << QStringLiteral("report.txt");
    QTest::newRow("report of a provider and user")
        << QStringList{QStringLiteral("report"), QStringLiteral("--provider"),
                       QStringLiteral("Dial One"), QStringLiteral("--user"),
                       QStringLiteral("bob")} +
               june
        << 0 << QStringLiteral("report-provider-user.txt");
    QTest::newRow("log csv") << QStringList{QStringLiteral("log"), QStringLiteral("--format"),
                                            QStringLiteral("csv")} +
                                    twoDays
                             << 0 << QStringLiteral("log.csv");
    QTest::newRow("log json") << QStringList{QStringLiteral("log"), QStringLiteral("--format"),
                                             QStringLiteral("json")} +
                                     twoDays
                              << 0 << QStringLiteral("log.json");
    // Zoë has only the zero-length entry of 15 June at 12:30:15.
    QTest::newRow("log json of a user")
        << QStringList{QStringLiteral("log"), QStringLiteral("--format"), QStringLiteral("json"),
                       QStringLiteral("--user"), QStringLiteral("Zoë")} +
               june
        << 0 << QStringLiteral("log-user.json");
    QTest::newRow("users report") << QStringList{QStringLiteral("users"), QStringLiteral("report")}
                                  << 0 << QStringLiteral("users-report.txt");
}

void TestCliOutputs::outputs()
{
    QFETCH(QStringList, args);
    QFETCH(int, status);
    QFETCH(QString, name);

    // Today's date is masked; should midnight pass during the run, run again.
    CliResult run;
    QDate today;
    // The date is read before and after the run. If it changed, the command ran across midnight
    // and is run once more. After a second change the last result is used anyway.
    for (int attempt = 0; attempt < 2; ++attempt) {
        today = QDate::currentDate();
        run = Cli(Data(), Config(), args);
        if (QDate::currentDate() == today)
            break;
    }
    // The exit status is checked before masking, since masking touches only the texts.
    QCOMPARE(run.Status, status);
    // Both date forms are masked on both streams, because a report may print the date before or
    // after the user's formats apply.
    for (const QString &text : TodayTexts(today)) {
        run.Out.replace(text.toUtf8(), TodayMark.toUtf8());
        run.Err.replace(text.toUtf8(), TodayMark.toUtf8());
    }
    CompareWithExpected(name, run.Out);
    // Standard error is also compared when an .err file exists. A command that stops writing to
    // standard error then fails against the old file instead of passing silently.
    if (!run.Err.isEmpty() || QFileInfo::exists(ExpectedDir + u'/' + name + QStringLiteral(".err")))
        CompareWithExpected(name + QStringLiteral(".err"), run.Err);
}

void TestCliOutputs::exportToFileMatchesPrinted()
{
    // The file lives below m_dir, so it and its folder must be removed at the end, or
    // readingChangesNothing would see them.
    const QString target = m_dir.filePath(QStringLiteral("out/tariffs.json"));
    QVERIFY(QDir().mkpath(QFileInfo(target).path()));
    const CliResult run =
        Cli(Data(), Config(),
            {QStringLiteral("tariffs"), QStringLiteral("export"), QStringLiteral("-o"), target});
    QCOMPARE(run.Status, 0);
    // With -o the export goes only to the file; standard output stays empty.
    QCOMPARE(run.Out, QByteArray());
    QCOMPARE(ReadWholeFile(target),
             Cli(Data(), Config(), {QStringLiteral("tariffs"), QStringLiteral("export")}).Out);
    QVERIFY(QFile::remove(target));
    QVERIFY(QDir().rmdir(QFileInfo(target).path()));
}

// The exported table, imported into an empty folder, exports again as it
// was, except that every tariff has a new id from the folder's counter and
// no usage yet.
void TestCliOutputs::importRoundTrip()
{
    const CliResult exported =
        Cli(Data(), Config(), {QStringLiteral("tariffs"), QStringLiteral("export")});
    QCOMPARE(exported.Status, 0);

    // A separate temporary folder, so the import never writes into the fixture.
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString data = other.filePath(QStringLiteral("data"));
    const QString config = other.filePath(QStringLiteral("t.conf"));
    const QString source = other.filePath(QStringLiteral("tariffs.json"));
    QVERIFY(QDir().mkpath(data));
    QVERIFY(WriteWholeFile(source, exported.Out));
    const CliResult imported =
        Cli(data, config, {QStringLiteral("tariffs"), QStringLiteral("import"), source});
    QCOMPARE(imported.Status, 0);
    CompareWithExpected(QStringLiteral("tariffs-import.txt"), imported.Out);
    if (!imported.Err.isEmpty())
        CompareWithExpected(QStringLiteral("tariffs-import.txt.err"), imported.Err);

    const CliResult again =
        Cli(data, config, {QStringLiteral("tariffs"), QStringLiteral("export")});
    QCOMPARE(again.Status, 0);
    CompareWithExpected(QStringLiteral("tariffs-reimport.json"), again.Out);

    // Builds the expected reimport from the original export. Ids become 1 to 8 in table order, and
    // usage is reset, with money written as text with four decimals.
    QJsonObject original = QJsonDocument::fromJson(exported.Out).object();
    QJsonArray tariffs = original[QStringLiteral("tariffs")].toArray();
    QCOMPARE(tariffs.size(), 8);
    for (qsizetype i = 0; i < tariffs.size(); ++i) {
        QJsonObject t = tariffs[i].toObject();
        t[QStringLiteral("TariffId")] = int(i + 1);
        t[QStringLiteral("UsedSeconds")] = 0;
        t[QStringLiteral("UsedCost")] = QStringLiteral("0.0000");
        t[QStringLiteral("UsedCalls")] = 0;
        tariffs[i] = t;
    }
    original[QStringLiteral("tariffs")] = tariffs;
    // QJsonObject keeps its keys sorted, so this byte comparison also requires the export to list
    // keys in sorted order and to indent as QJsonDocument::Indented does.
    QCOMPARE(again.Out, QJsonDocument(original).toJson(QJsonDocument::Indented));

    // A second import continues the ids where the first one stopped.
    QCOMPARE(
        Cli(data, config, {QStringLiteral("tariffs"), QStringLiteral("import"), source}).Status, 0);
    const QJsonArray twice =
        QJsonDocument::fromJson(
            Cli(data, config, {QStringLiteral("tariffs"), QStringLiteral("export")}).Out)
            .object()[QStringLiteral("tariffs")]
            .toArray();
    // The second import appends another eight tariffs. Ids continue at 9, and the last one is
    // again Weekend, the fixture's last tariff.
    QCOMPARE(twice.size(), 16);
    QCOMPARE(twice[8].toObject()[QStringLiteral("TariffId")].toInt(), 9);
    QCOMPARE(twice[15].toObject()[QStringLiteral("TariffName")].toString(),
             QStringLiteral("Weekend"));
}

namespace {

// The first tariff of an exported table with some fields changed or added
// and some left out.
QJsonObject ChangedEntry(const QByteArray &exported, const QJsonObject &changes,
                         const QStringList &removed = {})
{
    // Takes the first tariff of the export, which is Off-peak. insert overwrites keys that already
    // exist, and removal runs after the changes, so a key that is both changed and removed ends up
    // absent.
    QJsonObject entry = QJsonDocument::fromJson(exported)
                            .object()[QStringLiteral("tariffs")]
                            .toArray()
                            .at(0)
                            .toObject();
    for (auto it = changes.begin(); it != changes.end(); ++it)
        entry.insert(it.key(), it.value());
    for (const QString &key : removed)
        entry.remove(key);
    return entry;
}

QByteArray TariffFile(const QJsonArray &entries)
{
    // Only the "tariffs" key is written, with no format or version.
    return QJsonDocument(QJsonObject{{QStringLiteral("tariffs"), entries}}).toJson();
}

} // namespace

// What an import takes leniently: a bare list, money as numbers, absent or
// null optional fields, unknown keys, ids and usage of any kind (they are set
// anew), and a tariff defined twice (with a warning).
void TestCliOutputs::importReadsLooseEntries()
{
    const QByteArray exported =
        Cli(Data(), Config(), {QStringLiteral("tariffs"), QStringLiteral("export")}).Out;
    // The first entry has money as a number, a null WhenDateTo, junk ids and usage, an unknown
    // key, and three fields left out. The second has a name of 70 accented characters (140 UTF-8
    // bytes), a range across the year end, and the lowest int as its spare value. The third has a
    // pulse unit with the largest int as its length, and all seven weekday bits (127).
    const QJsonArray entries = {
        ChangedEntry(exported,
                     {{"UnitCost", 0.0125},
                      {"MinimumCharge", 2},
                      {"WhenDateTo", QJsonValue::Null},
                      {"TariffId", "not a number"},
                      {"UsedSeconds", -5},
                      {"UsedCost", "lots"},
                      {"Comment", "kept out"}},
                     {QStringLiteral("TariffSpare"), QStringLiteral("WhenDate"),
                      QStringLiteral("UsedCalls")}),
        ChangedEntry(exported, {{"TariffName", QString(70, u'\u00e9')},
                                {"ChargeUnit", 2},
                                {"UnitSeconds", 45},
                                {"WhenKind", 7},
                                {"WhenDate", "2025-12-24"},
                                {"WhenDateTo", "2026-01-02"},
                                {"TariffSpare", -2147483647 - 1}}),
        ChangedEntry(exported, {{"ChargeUnit", 3},
                                {"UnitSeconds", 2147483647},
                                {"ChargeType", 2},
                                {"StartTime", 0},
                                {"EndTime", 1},
                                {"MinChargeStart", 2147483647},
                                {"WhenKind", 2},
                                {"WhenValue", 127}}),
        // The same time and days as the first: imported with a warning.
        ChangedEntry(exported, {{"TariffName", "Off-peak again"}}),
    };
    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString data = other.filePath(QStringLiteral("data"));
    const QString config = other.filePath(QStringLiteral("t.conf"));
    const QString source = other.filePath(QStringLiteral("loose.json"));
    QVERIFY(QDir().mkpath(data));
    // Written as a bare JSON array, without the object wrapper the export has.
    QVERIFY(WriteWholeFile(source, QJsonDocument(entries).toJson()));
    const CliResult imported =
        Cli(data, config, {QStringLiteral("tariffs"), QStringLiteral("import"), source});
    QVERIFY2(imported.Status == 0, imported.Err.constData());
    // Output and warnings go into one expected file, so the duplicate's warning is checked as
    // well.
    CompareWithExpected(QStringLiteral("tariffs-import-loose.txt"), imported.Out + imported.Err);
    const CliResult again =
        Cli(data, config, {QStringLiteral("tariffs"), QStringLiteral("export")});
    QCOMPARE(again.Status, 0);
    CompareWithExpected(QStringLiteral("tariffs-import-loose.json"), again.Out);
}

// Every way a file is refused, with its message; nothing is written.
void TestCliOutputs::importRefusals()
{
    const QByteArray exported =
        Cli(Data(), Config(), {QStringLiteral("tariffs"), QStringLiteral("export")}).Out;
    const auto one = [&exported](const QJsonObject &changes, const QStringList &removed = {}) {
        return TariffFile({ChangedEntry(exported, changes, removed)});
    };
    QJsonArray tooMany;
    // One entry more than the table holds.
    for (int i = 0; i < TariffTable::Capacity + 1; ++i)
        tooMany.append(ChangedEntry(exported, {}));
    const std::pair<const char *, QByteArray> cases[] = {
        {"not json", "{\"tariffs\": ["},
        {"other format", "{\"format\": \"x\", \"tariffs\": []}"},
        {"other version", "{\"format\": \"tollbeam-tariffs\", \"version\": 2, \"tariffs\": []}"},
        {"no list", "{\"version\": 1}"},
        {"list not an array", "{\"tariffs\": {}}"},
        {"neither object nor list", "5"},
        {"entry not an object", "{\"tariffs\": [5]}"},
        {"too many", TariffFile(tooMany)},
        {"missing name", one({}, {QStringLiteral("TariffName")})},
        {"null name", one({{"TariffName", QJsonValue::Null}})},
        {"name not a text", one({{"TariffName", 5}})},
        {"empty name", one({{"TariffName", ""}})},
        {"start fraction", one({{"StartTime", 1.5}})},
        {"start negative", one({{"StartTime", -1}})},
        {"end beyond the day", one({{"EndTime", 86400}})},
        {"end missing", one({}, {QStringLiteral("EndTime")})},
        {"unit 0", one({{"ChargeUnit", 0}})},
        {"unit 4", one({{"ChargeUnit", 4}})},
        {"unit seconds too large", one({{"UnitSeconds", 2147483648.0}})},
        {"charge type 3", one({{"ChargeType", 3}})},
        {"unit cost bad text", one({{"UnitCost", "1,5x"}})},
        {"unit cost negative", one({{"UnitCost", "-0.5000"}})},
        {"unit cost huge number", one({{"UnitCost", 1e15}})},
        {"minimum charge missing", one({}, {QStringLiteral("MinimumCharge")})},
        {"spare null", one({{"TariffSpare", QJsonValue::Null}})},
        {"minimum charge negative number", one({{"MinimumCharge", -1}})},
        {"min charge start negative", one({{"MinChargeStart", -1}})},
        {"min charge duration text", one({{"MinChargeDuration", "60"}})},
        {"min charge duration negative", one({{"MinChargeDuration", -60}})},
        {"kind 0", one({{"WhenKind", 0}})},
        {"kind 8", one({{"WhenKind", 8}})},
        {"value text", one({{"WhenValue", "1"}})},
        {"date not iso", one({{"WhenDate", "25/12/2024"}})},
        {"date to a number", one({{"WhenDateTo", 45000}})},
        {"spare fraction", one({{"TariffSpare", 0.5}})},
        {"two faults, the first counts", one({{"EndTime", -3}, {"UnitCost", "x"}})},
        {"pulse without a length", one({{"ChargeUnit", 3}, {"UnitSeconds", 0}})},
        {"empty weekday set", one({{"WhenKind", 2}, {"WhenValue", 0}})},
        {"weekday set too large", one({{"WhenKind", 2}, {"WhenValue", 128}})},
        {"day 32", one({{"WhenKind", 3}, {"WhenValue", 32}})},
        {"month 13", one({{"WhenKind", 4}, {"WhenValue", 13}})},
        {"year 0", one({{"WhenKind", 5}, {"WhenValue", 0}})},
        {"start not before end", one({{"StartTime", 7200}, {"EndTime", 7200}})},
        {"range not ascending",
         one({{"WhenKind", 7}, {"WhenDate", "2025-12-25"}, {"WhenDateTo", "2025-12-25"}})},
        {"second entry bad",
         TariffFile({ChangedEntry(exported, {}), ChangedEntry(exported, {{"ChargeType", 9}})})},
    };

    QTemporaryDir other;
    QVERIFY(other.isValid());
    const QString data = other.filePath(QStringLiteral("data"));
    const QString config = other.filePath(QStringLiteral("t.conf"));
    const QString source = other.filePath(QStringLiteral("bad.json"));
    QVERIFY(QDir().mkpath(data));
    QByteArray printed;
    // Every case reuses the same source path. Its path in the message is replaced by FILE, so the
    // expected text does not depend on the temporary folder's name.
    for (const auto &[name, json] : cases) {
        QVERIFY(WriteWholeFile(source, json));
        const CliResult run =
            Cli(data, config, {QStringLiteral("tariffs"), QStringLiteral("import"), source});
        // Status 2 with nothing on standard output for every refused file.
        QVERIFY2(run.Status == 2, name);
        QVERIFY2(run.Out.isEmpty(), name);
        printed += name + QByteArray(": ") + QByteArray(run.Err).replace(source.toUtf8(), "FILE");
    }
    CompareWithExpected(QStringLiteral("tariffs-import-refused.txt"), printed);
    // After all the refusals, the data folder is still empty and no config file has been created.
    QVERIFY(QDir(data).isEmpty());
    QVERIFY(!QFileInfo::exists(config));
}

// None of the commands above writes to the fixture's folder or settings.
void TestCliOutputs::readingChangesNothing()
{
    // This holds only because the imports write into their own temporary folders and
    // exportToFileMatchesPrinted removes what it wrote below m_dir.
    QCOMPARE(Snapshot(m_dir.path()), m_before);
}

// The commands this test starts inherit its environment: the time zone and
// locale are set before anything reads them.
int main(int argc, char *argv[])
{
    // Pins the local time that At and the commands use. The fixture's dates and the tariff-at
    // moments are read in this zone.
    qputenv("TZ", "Europe/London");
    qputenv("LC_ALL", "C.UTF-8");
    qputenv("LANG", "C.UTF-8");
    // Unset because GNU gettext lets LANGUAGE override LC_ALL for message languages.
    qunsetenv("LANGUAGE");
    // Without these variables, only the explicit --data-dir and --config reach the commands.
    qunsetenv("TOLLBEAM_DATA_DIR");
    qunsetenv("TOLLBEAM_CONFIG");
    // Created after the environment is set, so Qt reads the pinned locale and zone.
    QCoreApplication app(argc, argv);
    TestCliOutputs test;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&test, argc, argv);
}

#include "tst_clioutputs.moc"
