/*
 * Tests the alarm editor form against a workspace whose alert table holds one prepared record.
 * Each test builds a Harness, opens a Talarmform on it and reaches the form's widgets through the
 * helpers below, which find them by object name. The form reads the shown record from the
 * workspace's alert table, and Save, Add and Delete write back to it, so the tests check both the
 * widgets and the stored ralert after each step. Confirmations, such as the delete question, are
 * answered by the scripted prompter.
 */
#include "base/alarms/alarmkinds.h"
#include "base/core/workspace.h"
#include "gui/editors/alarmform.h"
#include "gui/editors/moneyfield.h"
#include "gui/widgets/dropdownmenu.h"
#include "support/fakeclock.h"
#include "support/findchild.h"
#include "support/scriptedprompter.h"
#include "support/testworkspace.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSignalSpy>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

namespace {

// Owns a workspace in a temporary folder with alert 0 filled in and Count set to 1, so one alarm
// exists.
struct Harness
{
    // work is built from dir and clock, which are declared before it and so are already
    // constructed.
    Harness() : work(TestEnvironment(dir.path()), clock)
    {
        work.Start();
        work.ApplyFormats();
        AlertTable &t = work.Alerts();
        ralert &a = t.Records[0];
        a.AlarmActive = true;
        a.AlarmDescription = QStringLiteral("Hour");
        a.TriggerKind = 1;
        // 5025 seconds, shown as 0001:23:45 (1 h 23 min 45 s).
        a.TriggerTime = 5025;
        // The money value that the drop-down test expects to see through FormatMoney.
        a.TriggerCost = 25000;
        a.AutoDisconnect = true;
        a.GraceOn = true;
        a.GraceSeconds = 20;
        a.ApplicationPath = QStringLiteral("/usr/bin/true");
        t.Count = 1;
    }

    QTemporaryDir dir;
    FakeClock clock;
    Workspace work;
    ScriptedPrompter prompter;
};

// The form's widgets, found by object name.
// Flags: 0 active, 1 auto disconnect, 2 grace, 3 user can deactivate, 4 run
// application, 5 play sound.
QCheckBox *FlagBox(const Talarmform &f, int which)
{
    // Indexed by which, which must be 0 to 5.
    static const char *const names[] = {"CheckActive",         "CheckAutoDisconnect",
                                        "CheckGrace",          "CheckUserCanDeactivate",
                                        "CheckRunApplication", "CheckPlaySound"};
    return Child<QCheckBox>(&f, QLatin1String(names[which]));
}
QLineEdit *DescriptionField(const Talarmform &f)
{
    return Child<QLineEdit>(&f, QStringLiteral("EditDescription"));
}
DropDownMenu *EventButton(const Talarmform &f)
{
    return Child<DropDownMenu>(&f, QStringLiteral("ButtonEvent"));
}
QLabel *ValueCaption(const Talarmform &f)
{
    return Child<QLabel>(&f, QStringLiteral("LabelValueCaption"));
}
QLabel *ValueLabel(const Talarmform &f)
{
    return Child<QLabel>(&f, QStringLiteral("LabelValue"));
}
// Part 0 hours, 1 minutes, 2 seconds.
QSpinBox *TimeField(const Talarmform &f, int part)
{
    // part must be 0 to 2.
    static const char *const names[] = {"EditHours", "EditMinutes", "EditSeconds"};
    return Child<QSpinBox>(&f, QLatin1String(names[part]));
}
MoneyField *AmountField(const Talarmform &f)
{
    return Child<MoneyField>(&f, QStringLiteral("EditAmount"));
}
QSpinBox *GraceField(const Talarmform &f)
{
    return Child<QSpinBox>(&f, QStringLiteral("EditGraceSeconds"));
}
QLineEdit *ApplicationField(const Talarmform &f)
{
    return Child<QLineEdit>(&f, QStringLiteral("EditApplication"));
}
QLineEdit *SoundField(const Talarmform &f)
{
    return Child<QLineEdit>(&f, QStringLiteral("EditSoundFile"));
}
QPushButton *ApplicationBrowse(const Talarmform &f)
{
    return Child<QPushButton>(&f, QStringLiteral("ButtonBrowseApplication"));
}
QPushButton *SoundBrowse(const Talarmform &f)
{
    return Child<QPushButton>(&f, QStringLiteral("ButtonBrowseSound"));
}

} // namespace

class TestAlarmForm : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void display()
    {
        Harness h;
        Talarmform form(h.work, h.prompter);
        form.show();
        // Fills the widgets from record 0 outside edit mode.
        form.ShowRecord();
        QCOMPARE(DescriptionField(form)->text(), QStringLiteral("Hour"));
        QCOMPARE(EventButton(form)->text(), AlarmKindOf(1).ButtonCaption);
        QCOMPARE(ValueCaption(form)->text(), QStringLiteral("Activated when the Duration reaches"));
        // 5025 seconds as hours:minutes:seconds, with four digits of hours.
        QCOMPARE(ValueLabel(form)->text(), QStringLiteral("0001:23:45"));
        QCOMPARE(GraceField(form)->value(), 20);
        QCOMPARE(ApplicationField(form)->toolTip(), QStringLiteral("/usr/bin/true"));
        QVERIFY(FlagBox(form, 0)->isChecked() && FlagBox(form, 2)->isChecked());
        // Outside editing, the flags and the event button are disabled and the value shows as a
        // label, with the time and amount fields hidden.
        QVERIFY(!FlagBox(form, 0)->isEnabled());
        QVERIFY(!EventButton(form)->isEnabled());
        QVERIFY(!TimeField(form, 0)->isVisible());
        QVERIFY(!AmountField(form)->isVisible());

        // Kind 0 is no event: the button asks for a choice and no value is shown.
        h.work.Alerts().Records[0].TriggerKind = 0;
        form.ShowRecord();
        QCOMPARE(EventButton(form)->text(),
                 QStringLiteral("Click to choose an event which fires this alarm"));
        QVERIFY(ValueCaption(form)->text().isEmpty());
        QVERIFY(ValueLabel(form)->text().isEmpty());
    }

    // The 450-pixel drop-down lists the kinds in five groups with their item
    // captions; a choice shows the kinds-table caption and the value fields
    // of its type.
    void eventDropDown()
    {
        Harness h;
        Talarmform form(h.work, h.prompter);
        form.show();
        DropDownMenu *menu = EventButton(form);
        QCOMPARE(menu->ListWidth(), 450);
        // Values in list order; each 0 is a separator line between groups.
        QList<int> values;
        for (int i = 0; i < menu->ItemCount(); ++i)
            values << menu->ItemValue(i);
        // Fourteen items: ten kinds in five groups, split by four lines.
        QCOMPARE(values, (QList<int>{1, 2, 0, 3, 4, 9, 0, 5, 6, 0, 7, 8, 0, 10}));
        QCOMPARE(menu->ItemText(0),
                 QStringLiteral("Activate when my current session time reaches a specific time"));
        // Item 10 holds kind 7; its item text differs from the button caption shown after it is
        // chosen.
        QCOMPARE(menu->ItemText(10),
                 QStringLiteral("Activate when the User Remaining Connection Time is near zero"));

        // Edit mode shows the time fields for kind 1.
        form.Edit();
        QVERIFY(menu->isEnabled());
        QVERIFY(TimeField(form, 0)->isVisible());
        menu->ChooseItem(1); // kind 2
        QCOMPARE(menu->text(), AlarmKindOf(2).ButtonCaption);
        QCOMPARE(menu->Value(), 2);
        // A money kind shows the amount field, and the label shows the stored cost through
        // FormatMoney.
        QVERIFY(AmountField(form)->isVisible());
        QVERIFY(!TimeField(form, 0)->isVisible());
        QCOMPARE(ValueLabel(form)->text(), h.work.Formats().FormatMoney(25000));
        menu->ChooseItem(10); // kind 7: no value
        QCOMPARE(menu->text(),
                 QStringLiteral("Activate when the User Remaining Connection Time expires"));
        QVERIFY(!AmountField(form)->isVisible());
        QVERIFY(!TimeField(form, 0)->isVisible());
        QVERIFY(!ValueLabel(form)->isVisible());
        menu->ChooseItem(2); // a line: nothing happens
        QCOMPARE(menu->Value(), 7);

        // Saved with kind 7: both values stay in the record.
        form.Save();
        const ralert &r = h.work.Alerts().Records[0];
        // Kind 7 is saved, while the time and the cost keep the values of the kinds not chosen.
        QCOMPARE(r.TriggerKind, 7);
        QCOMPARE(r.TriggerTime, 5025);
        QCOMPARE(r.TriggerCost, Money(25000));
        // Save leaves edit mode and hides the fields again.
        QVERIFY(!TimeField(form, 0)->isVisible());
    }

    void addDefaultsAndSave()
    {
        Harness h;
        Talarmform form(h.work, h.prompter);
        form.show();
        // Counts the EditingChanged signals that Add sends.
        QSignalSpy editing(&form, &EditorPanel::EditingChanged);
        form.Add();
        QCOMPARE(editing.count(), 1);
        QCOMPARE(form.EditMode(), 0);
        // The default name for the second alarm.
        QCOMPARE(DescriptionField(form)->text(), QStringLiteral("Alarm 2"));
        QCOMPARE(EventButton(form)->text(),
                 QStringLiteral("Click to choose an event which fires this alarm"));
        QCOMPARE(GraceField(form)->value(), 15);
        // One hour by default, and at most 99 hours.
        QCOMPARE(TimeField(form, 0)->value(), 1);
        QCOMPARE(TimeField(form, 0)->maximum(), 99);
        QCOMPARE(AmountField(form)->GetMoney(), Money(0));
        QVERIFY(FlagBox(form, 0)->isChecked() && FlagBox(form, 1)->isChecked());
        for (int i : {2, 3, 4, 5})
            QVERIFY(!FlagBox(form, i)->isChecked());
        QVERIFY(ApplicationField(form)->text().isEmpty());

        // Kind 2, a money kind, so the amount field is used.
        form.ChooseEvent(2);
        // Entered as 1.5 and expected below as Money(15000).
        AmountField(form)->setValue(1.5);
        // Only the sound dialog returns a path; the application dialog returns empty, as a
        // cancelled one does.
        form.SetFileChooser([](Talarmform::FileKind kind, const QString &) {
            return kind == Talarmform::SoundFile ? QStringLiteral("/snd/bell.wav") : QString();
        });
        SoundBrowse(form)->click();
        QCOMPARE(SoundField(form)->text(), QStringLiteral("/snd/bell.wav"));
        QCOMPARE(SoundField(form)->toolTip(), QStringLiteral("/snd/bell.wav"));
        ApplicationBrowse(form)->click(); // cancelled: unchanged
        QVERIFY(ApplicationField(form)->text().isEmpty());
        FlagBox(form, 5)->setChecked(true);
        form.Save();
        QVERIFY(!form.IsEditing());
        // Save appended the new alarm as record 1.
        QCOMPARE(h.work.Alerts().Count, quint16(2));
        const ralert &r = h.work.Alerts().Records[1];
        QCOMPARE(r.AlarmIndex, 1);
        QCOMPARE(r.TriggerKind, 2);
        QCOMPARE(r.TriggerCost, Money(15000));
        // The default one hour is stored as 3600 seconds, even though kind 2 is a money kind.
        QCOMPARE(r.TriggerTime, 3600);
        QVERIFY(r.PlaySound);
        QCOMPARE(r.SoundFile, QStringLiteral("/snd/bell.wav"));
        AlertTable reloaded;
        // Reloading from the files shows the save reached disk.
        QCOMPARE(h.work.Files().LoadAlerts(reloaded), LoadOutcome::Loaded);
        QCOMPARE(reloaded.Count, quint16(2));
    }

    void cancelAndDelete()
    {
        Harness h;
        Talarmform form(h.work, h.prompter);
        form.show();
        form.Edit();
        DescriptionField(form)->setText(QStringLiteral("changed"));
        // Cancel restores the record and leaves edit mode.
        form.Cancel();
        QCOMPARE(DescriptionField(form)->text(), QStringLiteral("Hour"));
        QVERIFY(DescriptionField(form)->isReadOnly());
        // Answers Yes to the delete question.
        h.prompter.Queue(Prompter::Yes);
        form.Delete();
        QCOMPARE(h.prompter.LastCall().text,
                 QStringLiteral("Are you sure you want to remove this Alarm?"));
        QCOMPARE(h.work.Alerts().Count, quint16(0));
    }
};

QTEST_MAIN(TestAlarmForm)
#include "tst_alarmform.moc"
