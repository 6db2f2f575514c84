/*
 * Checks the tariff rules and the editor built on them. The pure rules cover the display texts and
 * stepping of a rule value, clamping of edit fields, defaults for a new draft, the order of
 * validation checks, when two tariffs clash, storing into and removing from the fixed-size table,
 * and dial geometry. The editing tests drive TariffEditing through a started Workspace on a
 * temporary folder, with a scripted prompter supplying answers. They follow the id counter, the
 * notices and questions it raises, and when the tariff file and settings are written.
 */
#include "base/core/dateserial.h"
#include "base/core/workspace.h"
#include "base/editors/tariffediting.h"
#include "base/editors/tariffrules.h"
#include "support/fakeclock.h"
#include "support/scriptedprompter.h"
#include "support/testworkspace.h"

#include <QFile>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

int At(int h, int m, int s)
{
    return TimeOfDay(h, m, s);
}

// Charging is fixed at per-minute, 60-second, incremental, so only the name, the times and the
// rule vary between records.
rtariff Stored(const QString &name, int start, int end, int kind = TariffWhen::EveryDay,
               int value = 0, double date = 0, double dateTo = 0)
{
    rtariff t;
    t.TariffName = name;
    t.StartTime = start;
    t.EndTime = end;
    t.WhenKind = quint8(kind);
    t.WhenValue = value;
    t.WhenDate = date;
    t.WhenDateTo = dateTo;
    t.ChargeUnit = TariffUnit::PerMinute;
    t.UnitSeconds = 60;
    t.ChargeType = TariffCharge::Incremental;
    return t;
}

// The same shape as Stored, for a draft. Charging fields keep their TariffDraft defaults.
TariffDraft Draft(const QString &name, int start, int end, int kind = TariffWhen::EveryDay,
                  int value = 0, double date = 0, double dateTo = 0)
{
    TariffDraft d;
    d.Name = name;
    d.StartTime = start;
    d.EndTime = end;
    d.WhenKind = kind;
    d.WhenValue = value;
    d.WhenDate = date;
    d.WhenDateTo = dateTo;
    return d;
}

void Append(TariffTable &table, const rtariff &t)
{
    table.Records[table.Count] = t;
    table.Count = quint16(table.Count + 1);
}

double Serial(int y, int m, int d)
{
    return DateToSerial(QDate(y, m, d));
}

// A started workspace on a temporary folder.
struct Harness
{
    // The clock, the workspace, the prompter and the editing object are built in the order they
    // are declared. This lets the initialiser list hand the clock to the workspace, and the
    // workspace and prompter to the editor. Start runs before any test touches the tariffs.
    explicit Harness(const QString &root)
        : work(TestEnvironment(root), clock), editing(work, prompter)
    {
        work.Start();
    }

    FakeClock clock;
    Workspace work;
    ScriptedPrompter prompter;
    TariffEditing editing;
};

} // namespace

// Needed so drafts and records can serve as QTest data columns.
Q_DECLARE_METATYPE(TariffDraft)
Q_DECLARE_METATYPE(rtariff)

class TestTariffRules : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void valueTexts_data();
    void valueTexts();
    void steppersWrap_data();
    void steppersWrap();
    void fieldLimits();
    void newTariffDefaults();
    void validation_data();
    void validation();
    void conflicts_data();
    void conflicts();
    void conflictNamesTheLastAndAsks();
    void storeAddsAndEditKeepsUsage();
    void removeMovesLaterRecordsDown();
    void dialPoints();

    void editingAddSpendsCounterAndWritesFiles();
    void editingRefusalsKeepTheEditOpen();
    void editingUnchangedTariffRaisesNoConflict();
    void editingConflictAnswers();
    void editingFullTableRefusesAdd();
    void editingDeleteAsks();
};

void TestTariffRules::valueTexts_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("every day") << 1 << 0 << "Monday -> Sunday";
    // For kind 2 the value is a set of day bits, Monday first. 31 is Monday to Friday, 96 is
    // Saturday and Sunday, and 65 is Monday and Sunday.
    QTest::newRow("weekdays") << 2 << 31 << "Mon Tue Wed Thu Fri ";
    QTest::newRow("weekend") << 2 << 96 << "Sat Sun";
    QTest::newRow("mon and sun") << 2 << 65 << "Mon Sun";
    QTest::newRow("1st") << 3 << 1 << "1st";
    QTest::newRow("2nd") << 3 << 2 << "2nd";
    QTest::newRow("3rd") << 3 << 3 << "3rd";
    // 11, 12 and 13 take "th", while 21, 22 and 23 take "st", "nd" and "rd".
    QTest::newRow("11th") << 3 << 11 << "11th";
    QTest::newRow("12th") << 3 << 12 << "12th";
    QTest::newRow("13th") << 3 << 13 << "13th";
    QTest::newRow("21st") << 3 << 21 << "21st";
    QTest::newRow("22nd") << 3 << 22 << "22nd";
    QTest::newRow("23rd") << 3 << 23 << "23rd";
    QTest::newRow("28th") << 3 << 28 << "28th";
    QTest::newRow("31st") << 3 << 31 << "31st";
    QTest::newRow("january") << 4 << 1 << "January";
    QTest::newRow("december") << 4 << 12 << "December";
    QTest::newRow("year") << 5 << 2004 << "2004";
}

void TestTariffRules::valueTexts()
{
    QFETCH(int, kind);
    QFETCH(int, value);
    QFETCH(QString, text);
    QCOMPARE(TariffTexts::StoredValueText(kind, value), text);
}

// Days of the month run 1 to 28 and months 1 to 12, both wrapping each way. Years wrap only
// upward, from 2100 back to 2000, and stepping down stops at 2000. A weekday set is left as it is.
void TestTariffRules::steppersWrap_data()
{
    QTest::addColumn<int>("kind");
    QTest::addColumn<int>("value");
    QTest::addColumn<int>("delta");
    QTest::addColumn<int>("expected");
    QTest::newRow("day up") << 3 << 27 << 1 << 28;
    QTest::newRow("day 28 up wraps to 1") << 3 << 28 << 1 << 1;
    QTest::newRow("day 1 down wraps to 28") << 3 << 1 << -1 << 28;
    QTest::newRow("month 12 up wraps to 1") << 4 << 12 << 1 << 1;
    QTest::newRow("month 1 down wraps to 12") << 4 << 1 << -1 << 12;
    QTest::newRow("month down") << 4 << 7 << -1 << 6;
    QTest::newRow("year up") << 5 << 2004 << 1 << 2005;
    QTest::newRow("year 2100 up returns to 2000") << 5 << 2100 << 1 << 2000;
    QTest::newRow("year down") << 5 << 2005 << -1 << 2004;
    QTest::newRow("year down stops at 2000") << 5 << 2000 << -1 << 2000;
    QTest::newRow("weekdays untouched") << 2 << 31 << 1 << 31;
}

void TestTariffRules::steppersWrap()
{
    QFETCH(int, kind);
    QFETCH(int, value);
    QFETCH(int, delta);
    QFETCH(int, expected);
    QCOMPARE(StepWhenValue(kind, value, delta), expected);
}

// Hours are clamped to 0..23, minutes and seconds to 0..59, and other figures to at least 0. A
// unit length is at least 1 second. Per-minute and per-second units force 60 and 1 seconds, and
// only a pulse keeps the given length.
void TestTariffRules::fieldLimits()
{
    QCOMPARE(LimitHours(-1), 0);
    QCOMPARE(LimitHours(24), 23);
    QCOMPARE(LimitHours(17), 17);
    QCOMPARE(LimitMinutesSeconds(60), 59);
    QCOMPARE(LimitMinutesSeconds(-5), 0);
    QCOMPARE(LimitNonNegative(-3), 0);
    QCOMPARE(LimitUnitSeconds(0), 1);
    QCOMPARE(LimitUnitSeconds(-7), 1);
    QCOMPARE(LimitUnitSeconds(150), 150);
    QCOMPARE(UnitSecondsFor(TariffUnit::PerMinute, 150), 60);
    QCOMPARE(UnitSecondsFor(TariffUnit::PerSecond, 150), 1);
    QCOMPARE(UnitSecondsFor(TariffUnit::PerPulse, 150), 150);
}

void TestTariffRules::newTariffDefaults()
{
    // The number becomes the default name. The window covers the whole day.
    const TariffDraft d = NewTariffDraft(1, TariffWhen::EveryDay, 0);
    QCOMPARE(d.Name, QStringLiteral("Tariff 1"));
    QCOMPARE(d.StartTime, 0);
    QCOMPARE(d.EndTime, At(23, 59, 59));
    QCOMPARE(d.ChargeUnit, TariffUnit::PerMinute);
    QCOMPARE(d.UnitSeconds, 60);
    QCOMPARE(d.ChargeType, TariffCharge::Incremental);
    QCOMPARE(d.UnitCost, Money(0));
    QCOMPARE(d.MinimumCharge, Money(0));
    QCOMPARE(d.MinChargeStart, 0);
    QCOMPARE(d.MinChargeDuration, 0);
    QCOMPARE(d.WhenKind, TariffWhen::EveryDay);

    // The rule of the tariff on display is carried over; kinds 3 to 5 start
    // at their first value, a weekday set is kept.
    QCOMPARE(NewTariffDraft(7, TariffWhen::Weekdays, 96).WhenValue, 96);
    QCOMPARE(NewTariffDraft(7, TariffWhen::DayOfMonth, 22).WhenValue, 1);
    QCOMPARE(NewTariffDraft(7, TariffWhen::Month, 9).WhenValue, 1);
    QCOMPARE(NewTariffDraft(7, TariffWhen::Year, 2004).WhenValue, 2000);
    QCOMPARE(NewTariffDraft(7, TariffWhen::Year, 2004).WhenKind, TariffWhen::Year);
    // Kind 0 is no valid rule and falls back to every day.
    QCOMPARE(NewTariffDraft(7, 0, 0).WhenKind, TariffWhen::EveryDay);
}

// The name is checked before the times, so an empty name with equal times reports EmptyName. The
// start must be strictly before the end. Dates must strictly ascend for a range rule (kind 7), but
// a single-date rule (kind 6) ignores the second date.
void TestTariffRules::validation_data()
{
    QTest::addColumn<TariffDraft>("draft");
    QTest::addColumn<int>("problem");
    QTest::newRow("fine") << Draft("Peak", At(8, 0, 0), At(18, 0, 0)) << int(TariffProblem::None);
    QTest::newRow("empty name") << Draft("", At(8, 0, 0), At(18, 0, 0))
                                << int(TariffProblem::EmptyName);
    QTest::newRow("empty name before times")
        << Draft("", At(8, 0, 0), At(8, 0, 0)) << int(TariffProblem::EmptyName);
    QTest::newRow("start equals end")
        << Draft("A", At(8, 0, 0), At(8, 0, 0)) << int(TariffProblem::StartNotBeforeEnd);
    QTest::newRow("start after end")
        << Draft("A", At(18, 0, 0), At(8, 0, 0)) << int(TariffProblem::StartNotBeforeEnd);
    QTest::newRow("last hour") << Draft("A", At(23, 0, 0), At(23, 59, 59))
                               << int(TariffProblem::None);
    QTest::newRow("equal range dates")
        << Draft("A", 0, At(23, 59, 59), 7, 0, Serial(2024, 12, 25), Serial(2024, 12, 25))
        << int(TariffProblem::RangeNotAscending);
    QTest::newRow("reversed range")
        << Draft("A", 0, At(23, 59, 59), 7, 0, Serial(2024, 12, 26), Serial(2024, 12, 24))
        << int(TariffProblem::RangeNotAscending);
    QTest::newRow("range") << Draft("A", 0, At(23, 59, 59), 7, 0, Serial(2024, 12, 24),
                                    Serial(2024, 12, 26))
                           << int(TariffProblem::None);
    QTest::newRow("equal dates of a single date rule do not matter")
        << Draft("A", 0, At(23, 59, 59), 6, 0, Serial(2024, 12, 25), Serial(2024, 12, 25))
        << int(TariffProblem::None);
}

void TestTariffRules::validation()
{
    QFETCH(TariffDraft, draft);
    QFETCH(int, problem);
    QCOMPARE(int(CheckTariff(draft)), problem);
}

// Only tariffs of the same kind with an equal rule value can clash, so weekday sets must match
// exactly, not merely overlap. Times clash when the draft's start or end falls within the stored
// window, bounds included. A stored window lying wholly inside the draft therefore does not clash.
// Date ranges clash when they share a first or a last date, but a range nested inside another does
// not.
void TestTariffRules::conflicts_data()
{
    QTest::addColumn<rtariff>("stored");
    QTest::addColumn<TariffDraft>("draft");
    QTest::addColumn<bool>("conflict");
    const double xmas = Serial(2024, 12, 25);
    QTest::newRow("every day inside a whole-day tariff")
        << Stored("All day", 0, At(23, 59, 59)) << Draft("Day", At(9, 0, 0), At(17, 0, 0)) << true;
    QTest::newRow("stored window inside the new one")
        << Stored("Late morning", At(10, 0, 0), At(12, 0, 0))
        << Draft("Day", At(9, 0, 0), At(17, 0, 0)) << false;
    QTest::newRow("new end on the stored start (bounds included)")
        << Stored("Evening", At(17, 0, 0), At(20, 0, 0)) << Draft("Day", At(9, 0, 0), At(17, 0, 0))
        << true;
    QTest::newRow("different kinds never")
        << Stored("All day", 0, At(23, 59, 59)) << Draft("Wk", At(9, 0, 0), At(17, 0, 0), 2, 31)
        << false;
    QTest::newRow("Mon-Fri against Sat-Sun")
        << Stored("Week", At(9, 0, 0), At(17, 0, 0), 2, 31)
        << Draft("Weekend", At(9, 0, 0), At(17, 0, 0), 2, 96) << false;
    QTest::newRow("Mon-Fri against Mon-Fri")
        << Stored("Week", At(9, 0, 0), At(17, 0, 0), 2, 31)
        << Draft("Week 2", At(9, 0, 0), At(17, 0, 0), 2, 31) << true;
    QTest::newRow("overlapping weekday sets that differ")
        << Stored("Week", At(9, 0, 0), At(17, 0, 0), 2, 31)
        << Draft("Mon", At(9, 0, 0), At(17, 0, 0), 2, 1) << false;
    QTest::newRow("same day of month") << Stored("D", 0, At(12, 0, 0), 3, 15)
                                       << Draft("D2", At(6, 0, 0), At(13, 0, 0), 3, 15) << true;
    QTest::newRow("other day of month") << Stored("D", 0, At(12, 0, 0), 3, 15)
                                        << Draft("D2", At(6, 0, 0), At(13, 0, 0), 3, 16) << false;
    QTest::newRow("same month") << Stored("M", 0, At(12, 0, 0), 4, 12)
                                << Draft("M2", At(6, 0, 0), At(13, 0, 0), 4, 12) << true;
    QTest::newRow("same year") << Stored("Y", 0, At(12, 0, 0), 5, 2004)
                               << Draft("Y2", At(6, 0, 0), At(13, 0, 0), 5, 2004) << true;
    QTest::newRow("other year") << Stored("Y", 0, At(12, 0, 0), 5, 2004)
                                << Draft("Y2", At(6, 0, 0), At(13, 0, 0), 5, 2005) << false;
    QTest::newRow("same date") << Stored("X", 0, At(23, 59, 59), 6, 0, xmas)
                               << Draft("X2", At(6, 0, 0), At(13, 0, 0), 6, 0, xmas) << true;
    QTest::newRow("other date") << Stored("X", 0, At(23, 59, 59), 6, 0, xmas)
                                << Draft("X2", At(6, 0, 0), At(13, 0, 0), 6, 0, xmas + 1) << false;
    QTest::newRow("range with the same first date")
        << Stored("R", 0, At(23, 59, 59), 7, 0, xmas - 1, xmas + 1)
        << Draft("R2", At(6, 0, 0), At(13, 0, 0), 7, 0, xmas - 1, xmas + 5) << true;
    QTest::newRow("range with the same last date")
        << Stored("R", 0, At(23, 59, 59), 7, 0, xmas - 1, xmas + 1)
        << Draft("R2", At(6, 0, 0), At(13, 0, 0), 7, 0, xmas - 3, xmas + 1) << true;
    QTest::newRow("range inside another")
        << Stored("R", 0, At(23, 59, 59), 7, 0, xmas - 3, xmas + 3)
        << Draft("R2", At(6, 0, 0), At(13, 0, 0), 7, 0, xmas - 1, xmas + 1) << false;
}

void TestTariffRules::conflicts()
{
    QFETCH(rtariff, stored);
    QFETCH(TariffDraft, draft);
    QFETCH(bool, conflict);
    auto table = std::make_unique<TariffTable>();
    Append(*table, stored);
    // An exclusion index of -1 compares against every record.
    QCOMPARE(FindConflictingTariff(*table, draft, -1), conflict ? 0 : -1);
    // The tariff being edited is never compared with itself.
    QCOMPARE(FindConflictingTariff(*table, draft, 0), -1);
}

// Records 0 and 2 both clash with the draft. The search returns the last one, 2, and skips the
// year rule in between. The question trims the name's spaces and uses \r for its line breaks.
void TestTariffRules::conflictNamesTheLastAndAsks()
{
    auto table = std::make_unique<TariffTable>();
    Append(*table, Stored("First", 0, At(23, 59, 59)));
    Append(*table, Stored("Other", 0, At(23, 59, 59), 5, 2004));
    Append(*table, Stored("  Second  ", At(8, 0, 0), At(20, 0, 0)));
    QCOMPARE(FindConflictingTariff(*table, Draft("New", At(9, 0, 0), At(17, 0, 0)), -1), 2);
    QCOMPARE(ConflictQuestion(table->Records[2].TariffName),
             QStringLiteral("You have a tariff (Second) already defined for\rthis time/date/day "
                            "you have just edited.\r\rDo you want to re-edit this tariff?"));
}

// On add, the record goes to the next slot, becomes Current, takes the given id, and has its name
// cut to 64 characters. Per-second charging replaces the 30-second unit with 1. An edit overwrites
// Current in place and ignores the id passed in. It keeps the old id and usage.
void TestTariffRules::storeAddsAndEditKeepsUsage()
{
    auto table = std::make_unique<TariffTable>();
    rtariff old = Stored("Old", 0, 100);
    old.TariffId = 4;
    old.UsedSeconds = 3600;
    old.UsedCost = 12345;
    old.UsedCalls = 7;
    Append(*table, old);
    // A slot that held a removed tariff: its usage must not leak into a new one.
    table->Records[1].UsedSeconds = 99;
    table->Records[1].UsedCalls = 9;

    TariffDraft d = Draft(QString(70, u'x'), At(1, 0, 0), At(2, 0, 0), 3, 12);
    d.ChargeUnit = TariffUnit::PerSecond;
    d.UnitSeconds = 30;
    d.UnitCost = 125;
    QCOMPARE(StoreTariff(*table, d, true, 9), 1);
    QCOMPARE(table->Count, quint16(2));
    QCOMPARE(table->Current, quint16(1));
    const rtariff &added = table->Records[1];
    QCOMPARE(added.TariffId, quint16(9));
    QCOMPARE(added.TariffName, QString(64, u'x'));
    QCOMPARE(added.UnitSeconds, 1);
    QCOMPARE(added.UnitCost, Money(125));
    QCOMPARE(added.WhenKind, quint8(3));
    QCOMPARE(added.WhenValue, 12);
    // The usage fields of the reused slot are zeroed rather than inherited.
    QCOMPARE(added.UsedSeconds, 0);
    QCOMPARE(added.UsedCalls, quint16(0));

    table->Current = 0;
    QCOMPARE(StoreTariff(*table, Draft("Renamed", 0, 200), false, 77), 0);
    QCOMPARE(table->Count, quint16(2));
    QCOMPARE(table->Records[0].TariffName, QStringLiteral("Renamed"));
    QCOMPARE(table->Records[0].TariffId, quint16(4));
    QCOMPARE(table->Records[0].UsedSeconds, 3600);
    QCOMPARE(table->Records[0].UsedCost, Money(12345));
    QCOMPARE(table->Records[0].UsedCalls, quint16(7));

    // With Count at capacity, an add returns -1 and changes nothing.
    table->Count = TariffTable::Capacity;
    QCOMPARE(StoreTariff(*table, d, true, 10), -1);
    QCOMPARE(table->Count, quint16(TariffTable::Capacity));
}

// Removing record 1 moves records 2 and 3 down whole, including bytes that have no named field. An
// index at or past Count is refused, and removing the only record leaves the table empty.
void TestTariffRules::removeMovesLaterRecordsDown()
{
    auto table = std::make_unique<TariffTable>();
    for (int i = 0; i < 4; ++i) {
        rtariff t = Stored(QStringLiteral("T%1").arg(i), i, 100 + i, 3, i + 1);
        t.TariffId = quint16(10 + i);
        t.UsedCalls = quint16(i);
        t.Raw[158] = quint8(0xA0 + i); // an unnamed byte moves with its record
        Append(*table, t);
    }
    const rtariff third = table->Records[2];
    const rtariff fourth = table->Records[3];
    table->Current = 1;
    QVERIFY(RemoveTariff(*table, 1));
    QCOMPARE(table->Count, quint16(3));
    QCOMPARE(table->Records[0].TariffName, QStringLiteral("T0"));
    QCOMPARE(table->Records[1].TariffName, third.TariffName);
    QCOMPARE(table->Records[1].TariffId, third.TariffId);
    QCOMPARE(table->Records[1].WhenValue, third.WhenValue);
    QCOMPARE(table->Records[1].UsedCalls, third.UsedCalls);
    QCOMPARE(table->Records[1].Raw, third.Raw);
    QCOMPARE(table->Records[2].TariffId, fourth.TariffId);
    QCOMPARE(table->Records[2].Raw, fourth.Raw);

    QVERIFY(!RemoveTariff(*table, 3));
    table->Count = 1;
    QVERIFY(RemoveTariff(*table, 0));
    QCOMPARE(table->Count, quint16(0));
}

// The day maps onto one turn, clockwise from the top, around the centre (46, 46). Hour marks use
// the same 24-hour turn. Hour 3 is 45 degrees, so 46 + 46 × 0.7071 ≈ 78.5 rounds to 79 and 46 −
// 32.5 ≈ 13.5 rounds to 13.
void TestTariffRules::dialPoints()
{
    // A 93 x 93 box: half sizes 46.
    QCOMPARE(DialPoint(0, 46, 46), QPoint(46, 0));             // midnight at the top
    QCOMPARE(DialPoint(At(6, 0, 0), 46, 46), QPoint(92, 46));  // 6:00 on the right
    QCOMPARE(DialPoint(At(12, 0, 0), 46, 46), QPoint(46, 92)); // noon at the bottom
    QCOMPARE(DialPoint(At(18, 0, 0), 46, 46), QPoint(0, 46));  // 18:00 on the left
    QCOMPARE(DialHourMark(0, 46, 46), QPoint(46, 0));
    QCOMPARE(DialHourMark(3, 46, 46), QPoint(79, 13));
    QCOMPARE(DialHourMark(6, 46, 46), QPoint(92, 46));
}

// BeginAdd takes a number from the counter as soon as it is called. A cancelled add does not give
// it back, so the next add is "Tariff 2" with id 2. A clean save asks nothing, appends the record,
// writes Tariffs.data and stores the counter in the config.
void TestTariffRules::editingAddSpendsCounterAndWritesFiles()
{
    QTemporaryDir dir;
    Harness h(dir.path());
    QCOMPARE(h.work.Settings().LastTariffIdNumber, 0);

    std::optional<TariffDraft> d = h.editing.BeginAdd(TariffWhen::EveryDay, 0);
    QVERIFY(d);
    QCOMPARE(d->Name, QStringLiteral("Tariff 1"));
    QCOMPARE(h.editing.EditMode(), 0);
    QCOMPARE(h.editing.NewId(), quint16(1));
    h.editing.Cancel();
    QVERIFY(!h.editing.IsEditing());
    QCOMPARE(h.work.Tariffs().Count, quint16(0));

    // The cancelled number stays spent.
    d = h.editing.BeginAdd(TariffWhen::EveryDay, 0);
    QCOMPARE(d->Name, QStringLiteral("Tariff 2"));
    d->UnitCost = 1500;
    QVERIFY(h.editing.Save(*d));
    QCOMPARE(h.prompter.CallCount(), qsizetype(0));
    QCOMPARE(h.work.Tariffs().Count, quint16(1));
    QCOMPARE(h.work.Tariffs().Records[0].TariffId, quint16(2));

    // Tariffs.data and the counter were written.
    auto loaded = std::make_unique<TariffTable>();
    QCOMPARE(h.work.Files().LoadTariffs(*loaded), LoadOutcome::Loaded);
    QCOMPARE(loaded->Count, quint16(1));
    QCOMPARE(loaded->Records[0].TariffName, QStringLiteral("Tariff 2"));
    QCOMPARE(loaded->Records[0].UnitCost, Money(1500));
    SettingsStore store(h.work.Store().FilePath());
    QCOMPARE(store.Int(SettingsKeys::Main::LastTariffIdNumber), 2);
}

// Each failed check shows an error notice whose text is the rule's message followed by the same
// advice. The edit stays open as an add and nothing is stored until the draft passes.
void TestTariffRules::editingRefusalsKeepTheEditOpen()
{
    QTemporaryDir dir;
    Harness h(dir.path());
    std::optional<TariffDraft> d = h.editing.BeginAdd(TariffWhen::EveryDay, 0);
    const QString advice = QStringLiteral(
        "\r\rPress Okay to go back and edit this, or\rPress Cancel to Abort this Tariff.");

    d->Name.clear();
    QVERIFY(!h.editing.Save(*d));
    QVERIFY(h.editing.IsEditing());
    QCOMPARE(h.prompter.LastCall().variant, ScriptedPrompter::VariantNotice);
    QCOMPARE(h.prompter.LastCall().kind, int(Prompter::Error));
    QCOMPARE(h.prompter.LastCall().text,
             QStringLiteral("Please enter a name for this Tariff") + advice);

    d->Name = QStringLiteral("Night");
    d->StartTime = d->EndTime = At(8, 0, 0);
    QVERIFY(!h.editing.Save(*d));
    QCOMPARE(h.prompter.LastCall().text,
             QStringLiteral("The starting time must be less than the ending time.") + advice);

    d->EndTime = At(9, 0, 0);
    d->WhenKind = TariffWhen::DateRange;
    d->WhenDate = d->WhenDateTo = Serial(2025, 1, 1);
    QVERIFY(!h.editing.Save(*d));
    QCOMPARE(h.prompter.LastCall().text,
             QStringLiteral("The Era Start Date must be less than the End date.") + advice);
    QCOMPARE(h.work.Tariffs().Count, quint16(0));

    d->WhenDateTo = Serial(2025, 1, 2);
    QVERIFY(h.editing.Save(*d));
    QCOMPARE(h.work.Tariffs().Count, quint16(1));
    QCOMPARE(h.work.Tariffs().Records[0].WhenDate, Serial(2025, 1, 1));
}

// Saving a record unchanged raises no question, because its own slot is excluded from the search.
// The other record has a different weekday set.
void TestTariffRules::editingUnchangedTariffRaisesNoConflict()
{
    QTemporaryDir dir;
    Harness h(dir.path());
    TariffTable &table = h.work.Tariffs();
    Append(table, Stored("Week", At(9, 0, 0), At(17, 0, 0), 2, 31));
    Append(table, Stored("Weekend", At(9, 0, 0), At(17, 0, 0), 2, 96));
    table.Current = 0;
    const std::optional<TariffDraft> d = h.editing.BeginEdit();
    QVERIFY(d);
    QCOMPARE(h.editing.EditMode(), 1);
    QVERIFY(h.editing.Save(*d));
    QCOMPARE(h.prompter.CallCount(), qsizetype(0));
    QCOMPARE(table.Count, quint16(2));
}

// The clash is put to the user as a yes/no error. Yes means re-edit: Save fails, the edit stays
// open, and the question names the stored tariff with its name trimmed. No stores the draft
// anyway, appending it after the clashing record. No prompt may go beyond the queued answers.
void TestTariffRules::editingConflictAnswers()
{
    QTemporaryDir dir;
    Harness h(dir.path());
    Append(h.work.Tariffs(), Stored("All day ", 0, At(23, 59, 59)));

    std::optional<TariffDraft> d = h.editing.BeginAdd(TariffWhen::EveryDay, 0);
    d->StartTime = At(9, 0, 0);
    d->EndTime = At(17, 0, 0);
    h.prompter.Queue(Prompter::Yes); // re-edit
    QVERIFY(!h.editing.Save(*d));
    QVERIFY(h.editing.IsEditing());
    QCOMPARE(h.prompter.LastCall().variant, ScriptedPrompter::VariantYesNo);
    QCOMPARE(h.prompter.LastCall().kind, int(Prompter::Error));
    QVERIFY(h.prompter.LastCall().text.startsWith(QStringLiteral("You have a tariff (All day) ")));
    QCOMPARE(h.work.Tariffs().Count, quint16(1));

    h.prompter.Queue(Prompter::No); // store all the same
    QVERIFY(h.editing.Save(*d));
    QCOMPARE(h.work.Tariffs().Count, quint16(2));
    QCOMPARE(h.work.Tariffs().Records[1].StartTime, At(9, 0, 0));
    QCOMPARE(h.prompter.UnscriptedCount(), qsizetype(0));
}

// A full table is refused before any number is taken, so the counter stays at 0. One notice is
// shown and no edit is opened.
void TestTariffRules::editingFullTableRefusesAdd()
{
    QTemporaryDir dir;
    Harness h(dir.path());
    h.work.Tariffs().Count = TariffTable::Capacity;
    QVERIFY(!h.editing.BeginAdd(TariffWhen::EveryDay, 0));
    QVERIFY(!h.editing.IsEditing());
    QCOMPARE(h.work.Settings().LastTariffIdNumber, 0);
    QCOMPARE(h.prompter.CallCount(), qsizetype(1));
    QCOMPARE(h.prompter.LastCall().variant, ScriptedPrompter::VariantNotice);
}

// No keeps both records. Yes removes Current, record A, leaving B in slot 0.
void TestTariffRules::editingDeleteAsks()
{
    QTemporaryDir dir;
    Harness h(dir.path());
    Append(h.work.Tariffs(), Stored("A", 0, 10));
    Append(h.work.Tariffs(), Stored("B", 0, 10));
    h.work.Tariffs().Current = 0;
    // The file's bytes are read before Delete, for comparison afterwards.
    const QByteArray before = [&] {
        QFile f(h.work.Files().PathOf(DataFileId::Tariffs));
        f.open(QIODevice::ReadOnly);
        return f.readAll();
    }();

    h.prompter.Queue(Prompter::No);
    QVERIFY(!h.editing.Delete());
    QCOMPARE(h.work.Tariffs().Count, quint16(2));
    QCOMPARE(h.prompter.LastCall().kind, int(Prompter::Confirmation));
    QCOMPARE(h.prompter.LastCall().text,
             QStringLiteral("Are you sure you want to remove this Tariff?"));

    h.prompter.Queue(Prompter::Yes);
    QVERIFY(h.editing.Delete());
    QCOMPARE(h.work.Tariffs().Count, quint16(1));
    QCOMPARE(h.work.Tariffs().Records[0].TariffName, QStringLiteral("B"));
    // The file is written with the next tariff save, not now.
    QFile f(h.work.Files().PathOf(DataFileId::Tariffs));
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
}

QTEST_GUILESS_MAIN(TestTariffRules)
#include "tst_tariffrules.moc"
