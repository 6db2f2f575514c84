/*
 * Checks the JSON form of the tariff table. TariffsToJson writes each field under its name, money
 * as four-decimal strings and dates as ISO text. ImportTariffs appends entries with new ids drawn
 * from a counter and reports overlaps as warnings. It refuses the whole file on any bad entry or
 * on overflow, leaving the table and the counter untouched. The command-line tool is run as a
 * child process against a temporary data folder and config. Its export goes to a file or to
 * stdout, its import behaves like ImportTariffs, and it exits with status 2 on any refusal.
 */
#include "base/core/datafiles.h"
#include "base/core/dateserial.h"
#include "base/core/mainsettings.h"
#include "base/core/settingsstore.h"
#include "base/editors/tariffjson.h"
#include "base/editors/tariffrules.h"
#include "support/testfiles.h"

#include <QJsonArray>
#include <QJsonDocument>
#include <QJsonObject>
#include <QProcess>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

// Every field depends on the index so entries can be told apart. The name holds a non-ASCII euro
// sign, which the round trip must keep. Usage totals are non-zero so tests can see that an import
// resets them.
rtariff Sample(int index)
{
    rtariff t;
    t.TariffId = quint16(100 + index);
    // For index 1 this exports as "Tariff €1".
    t.TariffName = QStringLiteral("Tariff €%1").arg(index);
    t.StartTime = 3600 * index;
    t.EndTime = 3600 * index + 1800;
    t.ChargeUnit = quint8(TariffUnit::PerPulse);
    t.UnitSeconds = 150 + index;
    t.ChargeType = quint8(TariffCharge::Single);
    // For index 1, 1235 is exported as "0.1235", so money is held in ten-thousandths. For the same
    // reason, 50000 below becomes "5.0000".
    t.UnitCost = 1234 + index;
    t.MinimumCharge = 50000;
    t.MinChargeStart = 5;
    t.MinChargeDuration = 60;
    t.WhenKind = quint8(TariffWhen::DateRange);
    t.WhenDate = DateToSerial(QDate(2024, 12, 24));
    // The range ends on 26 December plus the index, so for index 1 it is "2024-12-27".
    t.WhenDateTo = DateToSerial(QDate(2024, 12, 26 + index));
    t.TariffSpare = 3;
    t.UsedSeconds = 999;
    t.UsedCost = 888;
    t.UsedCalls = 7;
    return t;
}

// Writes into the slot at Count, then raises Count.
void Append(TariffTable &table, const rtariff &t)
{
    table.Records[table.Count] = t;
    table.Count = quint16(table.Count + 1);
}

// Everything but the id and the usage totals, which an import sets anew.
void CompareImported(const rtariff &got, const rtariff &want)
{
    QCOMPARE(got.TariffName, want.TariffName);
    QCOMPARE(got.StartTime, want.StartTime);
    QCOMPARE(got.EndTime, want.EndTime);
    QCOMPARE(got.ChargeUnit, want.ChargeUnit);
    QCOMPARE(got.UnitSeconds, want.UnitSeconds);
    QCOMPARE(got.ChargeType, want.ChargeType);
    QCOMPARE(got.UnitCost, want.UnitCost);
    QCOMPARE(got.MinimumCharge, want.MinimumCharge);
    QCOMPARE(got.MinChargeStart, want.MinChargeStart);
    QCOMPARE(got.MinChargeDuration, want.MinChargeDuration);
    QCOMPARE(got.WhenKind, want.WhenKind);
    QCOMPARE(got.WhenValue, want.WhenValue);
    QCOMPARE(got.WhenDate, want.WhenDate);
    QCOMPARE(got.WhenDateTo, want.WhenDateTo);
    QCOMPARE(got.TariffSpare, want.TariffSpare);
    // Whatever the source held, an imported tariff starts with no usage.
    QCOMPARE(got.UsedSeconds, 0);
    QCOMPARE(got.UsedCost, Money(0));
    QCOMPARE(got.UsedCalls, quint16(0));
}

// Exports Sample(0) and takes its single entry. Each change whose value is undefined removes that
// key, and any other value replaces it. The result is a document holding only a tariffs list with
// that one entry.
QByteArray OneEntry(const QJsonObject &changes)
{
    // The table is built through a heap object and returned as a copy for TariffsToJson.
    QJsonObject entry = TariffsToJson([] {
                            auto t = std::make_unique<TariffTable>();
                            Append(*t, Sample(0));
                            return *t;
                        }())
                            .object()
                            .value(QStringLiteral("tariffs"))
                            .toArray()
                            .at(0)
                            .toObject();
    for (auto it = changes.begin(); it != changes.end(); ++it) {
        if (it.value().isUndefined())
            entry.remove(it.key());
        else
            entry.insert(it.key(), it.value());
    }
    // No format member is written. The CLI test shows that such a file still imports, so the
    // malformed rows fail on their entry, not on the missing tag.
    return QJsonDocument(QJsonObject{{QStringLiteral("tariffs"), QJsonArray{entry}}}).toJson();
}

struct Run
{
    // Stays -1 unless the process result is read into it.
    int Status = -1;
    QByteArray Out;
    QByteArray Err;
};

// The data folder and the config under the given root always come before the subcommand arguments.
// The process is given up to 30 seconds to finish before its exit code and both output streams are
// read.
Run Cli(const QString &root, const QStringList &args)
{
    QProcess p;
    p.setProgram(QStringLiteral(TOLLBEAM_CLI_PATH));
    p.setArguments(QStringList{QStringLiteral("--data-dir"), root + QStringLiteral("/data"),
                               QStringLiteral("--config"), root + QStringLiteral("/t.conf")} +
                   args);
    p.start();
    p.waitForFinished(30000);
    return {p.exitCode(), p.readAllStandardOutput(), p.readAllStandardError()};
}

} // namespace

class TestTariffJson : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void exportWritesFieldsByName();
    void roundTripAppendsWithNewIds();
    void conflictsAreWarnings();
    void malformedEntryRefusesTheWholeFile_data();
    void malformedEntryRefusesTheWholeFile();
    void overflowIsRefused();
    void cliRoundTrip();
    void cliRefusesBadFileAndWritesNothing();
};

void TestTariffJson::exportWritesFieldsByName()
{
    auto table = std::make_unique<TariffTable>();
    Append(*table, Sample(1));
    rtariff plain = Sample(2);
    plain.WhenKind = quint8(TariffWhen::EveryDay);
    plain.WhenDate = plain.WhenDateTo = 0;
    Append(*table, plain);
    const QJsonObject root = TariffsToJson(*table).object();
    QCOMPARE(root.value(QStringLiteral("format")).toString(), QStringLiteral("tollbeam-tariffs"));
    const QJsonArray tariffs = root.value(QStringLiteral("tariffs")).toArray();
    QCOMPARE(tariffs.size(), 2);
    const QJsonObject first = tariffs[0].toObject();
    QCOMPARE(first.value(QStringLiteral("TariffName")).toString(), QStringLiteral("Tariff €1"));
    QCOMPARE(first.value(QStringLiteral("UnitCost")).toString(), QStringLiteral("0.1235"));
    QCOMPARE(first.value(QStringLiteral("MinimumCharge")).toString(), QStringLiteral("5.0000"));
    QCOMPARE(first.value(QStringLiteral("WhenDate")).toString(), QStringLiteral("2024-12-24"));
    QCOMPARE(first.value(QStringLiteral("WhenDateTo")).toString(), QStringLiteral("2024-12-27"));
    // The id is written as a number, unlike the money and date fields.
    QCOMPARE(first.value(QStringLiteral("TariffId")).toInt(), 101);
    // An every-day rule with zero dates exports WhenDate as JSON null, not as a date string.
    QVERIFY(tariffs[1].toObject().value(QStringLiteral("WhenDate")).isNull());
}

// The existing tariff uses a year rule, so the date-range samples cannot clash with it. With the
// counter at 41, the three entries take ids 42, 43 and 44, and the counter ends at 44. They are
// appended after the existing record, and Current stays on it.
void TestTariffJson::roundTripAppendsWithNewIds()
{
    auto source = std::make_unique<TariffTable>();
    for (int i = 0; i < 3; ++i)
        Append(*source, Sample(i));
    const QByteArray json = TariffsToJson(*source).toJson();

    auto target = std::make_unique<TariffTable>();
    rtariff existing = Sample(9);
    existing.WhenKind = quint8(TariffWhen::Year);
    existing.WhenValue = 2030;
    Append(*target, existing);
    target->Current = 0;
    int counter = 41;
    const TariffImportResult result = ImportTariffs(json, *target, counter);
    QVERIFY2(result.Ok, qPrintable(result.Error));
    QCOMPARE(result.Imported, 3);
    QCOMPARE(counter, 44);
    QCOMPARE(target->Count, quint16(4));
    QCOMPARE(target->Current, quint16(0));
    for (int i = 0; i < 3; ++i) {
        // Imported records start at slot 1, in file order.
        const rtariff &got = target->Records[size_t(1 + i)];
        QCOMPARE(got.TariffId, quint16(42 + i));
        CompareImported(got, source->Records[size_t(i)]);
    }
}

// Both Day entries fall inside the all-day window of the stored tariff, so each raises one
// warning. Even so, every entry is imported, giving Count 3.
void TestTariffJson::conflictsAreWarnings()
{
    auto table = std::make_unique<TariffTable>();
    rtariff allDay;
    allDay.TariffName = QStringLiteral("All day");
    allDay.StartTime = 0;
    allDay.EndTime = LastSecondOfDay;
    allDay.WhenKind = quint8(TariffWhen::EveryDay);
    allDay.ChargeUnit = 1;
    allDay.ChargeType = 1;
    Append(*table, allDay);
    rtariff day = allDay;
    day.TariffName = QStringLiteral("Day");
    day.StartTime = 9 * 3600;
    day.EndTime = 17 * 3600;
    auto file = std::make_unique<TariffTable>();
    Append(*file, day);
    Append(*file, day); // also clashes with the first entry of the same file
    int counter = 0;
    const TariffImportResult result = ImportTariffs(TariffsToJson(*file).toJson(), *table, counter);
    QVERIFY(result.Ok);
    QCOMPARE(result.Imported, 2);
    QCOMPARE(result.Warnings.size(), 2);
    // The names appear in quotes. The second warning names Day because the first Day is already
    // appended when the second is checked. This fits the conflict search returning the last
    // clashing record.
    QVERIFY(result.Warnings[0].contains(QStringLiteral("\"All day\"")));
    QVERIFY(result.Warnings[1].contains(QStringLiteral("\"Day\"")));
    QCOMPARE(table->Count, quint16(3));
}

// Each row pairs a document with a word the error text must contain. The rows cover parse
// failures, a wrong format tag, a missing list, a non-object entry, the editor's own rule texts,
// values outside their ranges, fractional numbers and over-large amounts given as strings or as
// numbers.
void TestTariffJson::malformedEntryRefusesTheWholeFile_data()
{
    QTest::addColumn<QByteArray>("json");
    QTest::addColumn<QString>("mention");
    const QJsonValue missing;
    QTest::newRow("not json") << QByteArray("{\"tariffs\": [") << "JSON";
    QTest::newRow("other format") << QByteArray("{\"format\": \"x\", \"tariffs\": []}") << "format";
    // A document without a tariffs list is refused even though it parses.
    QTest::newRow("no list") << QByteArray("{\"version\": 1}") << "tariffs";
    QTest::newRow("entry not an object") << QByteArray("{\"tariffs\": [5]}") << "not an object";
    QTest::newRow("missing name") << OneEntry({{"TariffName", missing}}) << "TariffName";
    QTest::newRow("empty name") << OneEntry({{"TariffName", ""}})
                                << "Please enter a name for this Tariff";
    QTest::newRow("start not before end")
        << OneEntry({{"StartTime", 7200}, {"EndTime", 7200}}) << "starting time";
    QTest::newRow("equal range dates")
        << OneEntry({{"WhenDate", "2024-12-25"}, {"WhenDateTo", "2024-12-25"}}) << "Era";
    QTest::newRow("bad date") << OneEntry({{"WhenDate", "25/12/2024"}}) << "WhenDate";
    QTest::newRow("hour beyond the day") << OneEntry({{"EndTime", 86400}}) << "EndTime";
    QTest::newRow("fraction") << OneEntry({{"StartTime", 1.5}}) << "StartTime";
    QTest::newRow("unknown unit") << OneEntry({{"ChargeUnit", 4}}) << "ChargeUnit";
    QTest::newRow("unknown kind") << OneEntry({{"WhenKind", 8}}) << "WhenKind";
    QTest::newRow("bad money") << OneEntry({{"UnitCost", "1,5x"}}) << "UnitCost";
    QTest::newRow("negative money") << OneEntry({{"UnitCost", "-0.5000"}}) << "UnitCost";
    QTest::newRow("money past any price")
        << OneEntry({{"UnitCost", "461168601842738.7904"}}) << "largest amount";
    QTest::newRow("minimum charge past any price")
        << OneEntry({{"MinimumCharge", "100000000000.0000"}}) << "MinimumCharge";
    QTest::newRow("money past any price as a number")
        << OneEntry({{"MinimumCharge", 5e13}}) << "largest amount";
    QTest::newRow("month 13") << OneEntry({{"WhenKind", 4}, {"WhenValue", 13}}) << "month";
    QTest::newRow("pulse without a length")
        << OneEntry({{"ChargeUnit", 3}, {"UnitSeconds", 0}}) << "UnitSeconds";
    QTest::newRow("empty weekday set")
        << OneEntry({{"WhenKind", 2}, {"WhenValue", 0}}) << "weekday";
}

// A bad file must change nothing. Count and the counter keep their values (counter 6), and slot 1,
// past the end of the table, keeps its old name.
void TestTariffJson::malformedEntryRefusesTheWholeFile()
{
    QFETCH(QByteArray, json);
    QFETCH(QString, mention);
    auto table = std::make_unique<TariffTable>();
    Append(*table, Sample(5));
    // A heap copy of the whole table, taken before the import, for comparison.
    const auto before = std::make_unique<TariffTable>(*table);
    int counter = 6;
    // A good entry first: nothing of it may be kept either.
    QByteArray withGoodFirst = json;
    const QJsonDocument doc = QJsonDocument::fromJson(json);
    // Only a parsed object with exactly one entry gets a valid entry placed in front of it. This
    // proves that a good entry read before the bad one is not kept. The other rows are fed in as
    // written.
    if (doc.isObject() && doc.object().value(QStringLiteral("tariffs")).toArray().size() == 1) {
        QJsonArray list =
            QJsonDocument::fromJson(OneEntry({})).object()[QStringLiteral("tariffs")].toArray();
        list.append(doc.object().value(QStringLiteral("tariffs")).toArray().at(0));
        withGoodFirst = QJsonDocument(QJsonObject{{QStringLiteral("tariffs"), list}}).toJson();
    }
    const TariffImportResult result = ImportTariffs(withGoodFirst, *table, counter);
    QVERIFY(!result.Ok);
    QVERIFY2(result.Error.contains(mention), qPrintable(result.Error));
    QCOMPARE(counter, 6);
    QCOMPARE(table->Count, before->Count);
    QCOMPARE(table->Records[1].TariffName, before->Records[1].TariffName);
}

// One free slot and two entries: the import is refused as a whole rather than taking the first
// entry.
void TestTariffJson::overflowIsRefused()
{
    auto table = std::make_unique<TariffTable>();
    table->Count = TariffTable::Capacity - 1;
    auto file = std::make_unique<TariffTable>();
    Append(*file, Sample(1));
    Append(*file, Sample(2));
    int counter = 0;
    const TariffImportResult result = ImportTariffs(TariffsToJson(*file).toJson(), *table, counter);
    QVERIFY(!result.Ok);
    QCOMPARE(table->Count, quint16(TariffTable::Capacity - 1));
    QCOMPARE(counter, 0);
}

// init creates the data folder and the config. A table is then saved as the editor would save it,
// and exported both to a file and to stdout. Importing that export appends both tariffs a second
// time, with new ids and a warning for each.
void TestTariffJson::cliRoundTrip()
{
    QTemporaryDir dir;
    QCOMPARE(Cli(dir.path(), {QStringLiteral("init")}).Status, 0);
    // Put a table in place as the editor would have written it.
    SettingsStore store(dir.path() + QStringLiteral("/t.conf"));
    const DataFiles files(dir.path() + QStringLiteral("/data"),
                          quint16(store.Int(SettingsKeys::Settings::UserFileKey)));
    auto table = std::make_unique<TariffTable>();
    QCOMPARE(files.LoadTariffs(*table), LoadOutcome::Loaded);
    for (int i = 0; i < 2; ++i)
        Append(*table, Sample(i));
    QVERIFY(files.SaveTariffs(*table).Ok);

    const QString exported = dir.path() + QStringLiteral("/tariffs.json");
    const Run out = Cli(dir.path(), {QStringLiteral("tariffs"), QStringLiteral("export"),
                                     QStringLiteral("-o"), exported});
    QVERIFY2(out.Status == 0, out.Err.constData());
    const Run toStdout = Cli(dir.path(), {QStringLiteral("tariffs"), QStringLiteral("export")});
    QCOMPARE(toStdout.Status, 0);
    // The two export paths must produce byte-identical text.
    QCOMPARE(toStdout.Out, ReadWholeFile(exported));

    const Run in = Cli(dir.path(), {QStringLiteral("tariffs"), QStringLiteral("import"), exported});
    QVERIFY2(in.Status == 0, in.Err.constData());
    // Importing a table next to itself: every tariff is defined twice.
    QCOMPARE(in.Err.count("warning"), 2);

    auto after = std::make_unique<TariffTable>();
    QCOMPARE(files.LoadTariffs(*after), LoadOutcome::Loaded);
    QCOMPARE(after->Count, quint16(4));
    for (int i = 0; i < 2; ++i) {
        CompareImported(after->Records[size_t(2 + i)], table->Records[size_t(i)]);
        // The ids 1 and 2 show the counter was still 0 after init and that the sample ids 100 and
        // 101 were not kept. The counter is then saved back to the config.
        QCOMPARE(after->Records[size_t(2 + i)].TariffId, quint16(1 + i));
    }
    SettingsStore reread(dir.path() + QStringLiteral("/t.conf"));
    QCOMPARE(reread.Int(SettingsKeys::Main::LastTariffIdNumber), 2);
}

// A refused import exits with 2, says nothing was imported, and leaves Tariffs.data byte for byte
// as before. A unit cost of 99999999999.0000 is accepted. An unknown subcommand, or import without
// a file, also exits with 2.
void TestTariffJson::cliRefusesBadFileAndWritesNothing()
{
    QTemporaryDir dir;
    QCOMPARE(Cli(dir.path(), {QStringLiteral("init")}).Status, 0);
    const QString tariffs = dir.path() + QStringLiteral("/data/Tariffs.data");
    const QByteArray before = ReadWholeFile(tariffs);
    const QString bad = dir.path() + QStringLiteral("/bad.json");
    // A start of 9000 after an end of 10 breaks the start-before-end rule.
    QVERIFY(WriteWholeFile(bad, OneEntry({{"StartTime", 9000}, {"EndTime", 10}})));
    const Run in = Cli(dir.path(), {QStringLiteral("tariffs"), QStringLiteral("import"), bad});
    QCOMPARE(in.Status, 2);
    QVERIFY(in.Err.contains("nothing was imported"));
    QCOMPARE(ReadWholeFile(tariffs), before);

    // An amount past any price: a few seconds of it would pass the range of money.
    // The second is past what money holds at all: too large, not malformed.
    for (const char *amount : {"461168601842738.7904", "922337203685479"}) {
        QVERIFY(WriteWholeFile(bad, OneEntry({{"UnitCost", amount}})));
        const Run dear =
            Cli(dir.path(), {QStringLiteral("tariffs"), QStringLiteral("import"), bad});
        QCOMPARE(dear.Status, 2);
        QVERIFY2(dear.Err.contains("UnitCost is beyond the largest amount a tariff takes"),
                 dear.Err.constData());
        QCOMPARE(ReadWholeFile(tariffs), before);
    }
    const QString fair = dir.path() + QStringLiteral("/fair.json");
    // A large but accepted unit cost imports with status 0.
    QVERIFY(WriteWholeFile(fair, OneEntry({{"UnitCost", "99999999999.0000"}})));
    QCOMPARE(Cli(dir.path(), {QStringLiteral("tariffs"), QStringLiteral("import"), fair}).Status,
             0);

    QCOMPARE(Cli(dir.path(), {QStringLiteral("tariffs"), QStringLiteral("frobnicate")}).Status, 2);
    QCOMPARE(Cli(dir.path(), {QStringLiteral("tariffs"), QStringLiteral("import")}).Status, 2);
}

QTEST_GUILESS_MAIN(TestTariffJson)
#include "tst_tariffjson.moc"
