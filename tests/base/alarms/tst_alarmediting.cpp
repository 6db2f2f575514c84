/*
 * Tests the alarm editor against a workspace on a temporary folder. Each test builds a Fixture,
 * opens an AlarmEditing over its workspace and scripted prompter, and checks what BeginAdd,
 * BeginEdit, Save, Cancel and Delete leave in the alert table and in the saved files. An add is
 * always BeginAdd followed by Save, as AddThrough does it, and a Save that comes after Cancel is
 * refused. Prompter answers are queued before the call that asks for them. The kinds table's menu
 * groups and texts are checked on their own.
 */
#include "base/alarms/alarmediting.h"
#include "base/alarms/alarmkinds.h"
#include "base/core/workspace.h"
#include "support/fakeclock.h"
#include "support/scriptedprompter.h"
#include "support/testworkspace.h"

#include <QTemporaryDir>
#include <QTest>

namespace {

// Fields are built in declaration order, so dir and clock exist before work is built from dir's
// path and the clock; moving work above them would hand Workspace an unbuilt folder or clock.
struct Fixture
{
    // Formats come from the C locale rather than the machine's, so the texts the tests compare
    // come out the same on any machine.
    Fixture() : work(TestEnvironment(dir.path(), SystemFormats::FromLocale(QLocale::c())), clock)
    {
        work.Start();
    }

    // Adds an alarm through the editor's rules.
    void AddThrough(const AlarmDraft &draft)
    {
        // A fresh editor for each add, so no add depends on an editor kept from an earlier call.
        AlarmEditing e(work, prompts);
        QVERIFY(e.BeginAdd());
        QVERIFY(e.Save(draft));
    }

    QTemporaryDir dir;
    FakeClock clock;
    Workspace work;
    ScriptedPrompter prompts;
};

} // namespace

class TestAlarmEditing : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void addDefaults()
    {
        Fixture f;
        // Count is raised by hand, with no records behind it, only to steer the default name: a
        // Count of 2 gives "Alarm 3", the number after it.
        f.work.Alerts().Count = 2;
        AlarmEditing e(f.work, f.prompts);
        const std::optional<AlarmDraft> d = e.BeginAdd();
        QVERIFY(d);
        // EditMode is 0 for an add and 1 for an edit (see editAndCancel).
        QCOMPARE(e.EditMode(), 0);
        QCOMPARE(d->Description, QStringLiteral("Alarm 3"));
        QCOMPARE(d->Kind, 0);
        // Times are in seconds, so 3600 is one hour.
        QCOMPARE(d->TriggerTime, 3600);
        QCOMPARE(d->TriggerCost, Money(0));
        QCOMPARE(d->GraceSeconds, 15);
        QVERIFY(d->AlarmActive && d->AutoDisconnect);
        QVERIFY(!d->GraceOn && !d->UserCanDeactivate && !d->RunApplication && !d->PlaySound);
        QVERIFY(d->ApplicationPath.isEmpty() && d->SoundFile.isEmpty());
    }

    // Save writes every field, both values whatever the kind, the index and
    // Alerts.data; texts are cut to their capacities and the unnamed bytes of
    // the record stay as they were.
    void saveStoresEverything()
    {
        Fixture f;
        f.AddThrough(NewAlarmDraft(0));
        AlertTable &t = f.work.Alerts();
        // The byte is set before the second add writes slot 1. Save writes only named fields, so
        // it is still 0x5A after the reload (checked below).
        t.Records[1].Raw[8] = 0x5A; // an unnamed byte of the next slot
        AlarmDraft d = NewAlarmDraft(1);
        // 90 characters against the 80 the description keeps; the sound file below sends 300
        // against the 255 it keeps.
        d.Description = QString(90, u'd');
        d.Kind = 7;
        // 99 h 59 min 58 s: 356400 + 3540 + 58 = 359998 seconds.
        d.TriggerTime = 99 * 3600 + 59 * 60 + 58;
        // Kind 7 takes no value (see kindsTable), yet the cost is still stored.
        d.TriggerCost = 12345;
        d.GraceOn = true;
        d.GraceSeconds = 42;
        d.PlaySound = true;
        d.SoundFile = QString(300, u's');
        f.AddThrough(d);
        QCOMPARE(t.Count, quint16(2));
        // Current follows the record just saved, index 1 after the second add.
        QCOMPARE(t.Current, quint16(1));

        // Reading the files back into a separate table checks what Save put on disk, not what is
        // in memory.
        AlertTable reloaded;
        QCOMPARE(f.work.Files().LoadAlerts(reloaded), LoadOutcome::Loaded);
        const ralert &r = reloaded.Records[1];
        QCOMPARE(r.AlarmIndex, 1);
        QCOMPARE(r.AlarmDescription, QString(80, u'd'));
        QCOMPARE(r.TriggerKind, 7);
        QCOMPARE(r.TriggerTime, 99 * 3600 + 59 * 60 + 58);
        QCOMPARE(r.TriggerCost, Money(12345));
        QCOMPARE(r.GraceSeconds, 42);
        QVERIFY(r.GraceOn && r.PlaySound && r.AlarmActive && r.AutoDisconnect);
        QCOMPARE(r.SoundFile, QString(255, u's'));
        QCOMPARE(r.Raw[8], quint8(0x5A));
        // A draft made from the stored record starts from the cut text, not the 90 characters that
        // were typed.
        QCOMPARE(DraftOfAlarm(r).Description, QString(80, u'd'));
    }

    void editAndCancel()
    {
        Fixture f;
        f.AddThrough(NewAlarmDraft(0));
        AlarmEditing e(f.work, f.prompts);
        std::optional<AlarmDraft> d = e.BeginEdit();
        QVERIFY(d);
        QCOMPARE(e.EditMode(), 1);
        d->Description = QStringLiteral("changed");
        // After Cancel no edit is open, so the Save below returns false and record 0 keeps "Alarm
        // 1".
        e.Cancel();
        QVERIFY(!e.Save(*d));
        QCOMPARE(f.work.Alerts().Records[0].AlarmDescription, QStringLiteral("Alarm 1"));
        // A new BeginEdit works after Cancel. Saving an edit rewrites record 0 in place, so Count
        // stays 1.
        d = e.BeginEdit();
        d->Description = QStringLiteral("changed");
        QVERIFY(e.Save(*d));
        QCOMPARE(f.work.Alerts().Count, quint16(1));
        QCOMPARE(f.work.Alerts().Records[0].AlarmDescription, QStringLiteral("changed"));
    }

    // Delete asks; Yes moves every later record down with all its bytes.
    void deleteMovesRecords_data()
    {
        QTest::addColumn<int>("answer");
        QTest::newRow("yes") << int(Prompter::Yes);
        QTest::newRow("no") << int(Prompter::No);
    }
    void deleteMovesRecords()
    {
        QFETCH(int, answer);
        Fixture f;
        for (int i = 0; i < 3; ++i)
            f.AddThrough(NewAlarmDraft(i));
        AlertTable &t = f.work.Alerts();
        // A byte of the third record, checked again after Delete moves that record into slot 1.
        t.Records[2].Raw[130] = 0x77;
        // Current picks the record Delete removes: the middle one, "Alarm 2".
        t.Current = 1;
        AlarmEditing e(f.work, f.prompts);
        // The answer must be queued before Delete asks.
        f.prompts.Queue(answer);
        QCOMPARE(e.Delete(), answer == Prompter::Yes);
        QCOMPARE(f.prompts.LastCall().text,
                 QStringLiteral("Are you sure you want to remove this Alarm?"));
        QCOMPARE(f.prompts.LastCall().kind, int(Prompter::Confirmation));
        if (answer == Prompter::Yes) {
            QCOMPARE(t.Count, quint16(2));
            QCOMPARE(t.Records[1].AlarmDescription, QStringLiteral("Alarm 3"));
            QCOMPARE(t.Records[1].Raw[130], quint8(0x77));
        } else {
            QCOMPARE(t.Count, quint16(3));
            QCOMPARE(t.Records[1].AlarmDescription, QStringLiteral("Alarm 2"));
        }
    }

    void emptyOrFullTable()
    {
        Fixture f;
        AlarmEditing e(f.work, f.prompts);
        // With an empty table, Delete returns false without asking anything.
        QVERIFY(!e.Delete());
        QCOMPARE(f.prompts.CallCount(), 0);
        // With the table at Capacity, BeginAdd refuses with a notice rather than a question, and
        // leaves no edit open.
        f.work.Alerts().Count = AlertTable::Capacity;
        QVERIFY(!e.BeginAdd());
        QCOMPARE(f.prompts.LastCall().variant, ScriptedPrompter::VariantNotice);
        QVERIFY(!e.IsEditing());
    }

    // The drop-down's groups and the texts of the kinds table.
    void kindsTable()
    {
        // The groups hold kinds 1 to 10, each once. Kind 11 is past them, and AlarmKindOf returns
        // a kind of 0 for it.
        QCOMPARE(AlarmMenuGroups(), (QList<QList<int>>{{1, 2}, {3, 4, 9}, {5, 6}, {7, 8}, {10}}));
        QCOMPARE(AlarmKindOf(8).Message,
                 QStringLiteral("Your Total Connection Time has reached it''s limit"));
        QCOMPARE(AlarmKindOf(1).MenuCaption,
                 QStringLiteral("Activate when my current session time reaches a specific time"));
        QCOMPARE(AlarmKindOf(1).ButtonCaption,
                 QStringLiteral("Activate when my current session duration reaches a specific "
                                "time"));
        QCOMPARE(AlarmKindOf(6).MenuCaption,
                 QStringLiteral("Activate when the Total Connect Cost reaches a specific amount"));
        // Kind 7 takes no value, kind 8 a duration and kind 6 an amount.
        QCOMPARE(AlarmKindOf(7).ValueType, AlarmValueType::None);
        QCOMPARE(AlarmKindOf(8).ValueType, AlarmValueType::Duration);
        QCOMPARE(AlarmKindOf(6).ValueType, AlarmValueType::Amount);
        QCOMPARE(AlarmKindOf(11).Kind, 0);
    }
};

// QTEST_GUILESS_MAIN makes a main() with a QCoreApplication and no GUI. The .moc include is needed
// because the Q_OBJECT class is declared in this .cpp.
QTEST_GUILESS_MAIN(TestAlarmEditing)
#include "tst_alarmediting.moc"
