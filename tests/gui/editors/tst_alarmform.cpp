#include "base/alarms/alarmkinds.h"
#include "base/core/workspace.h"
#include "gui/editors/alarmform.h"
#include "gui/editors/moneyfield.h"
#include "gui/widgets/dropdownmenu.h"
#include "support/fakeclock.h"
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

struct Harness
{
    Harness() : work(TestEnvironment(dir.path()), clock)
    {
        work.Start();
        work.ApplyFormats();
        AlertTable &t = work.Alerts();
        ralert &a = t.Records[0];
        a.AlarmActive = true;
        a.AlarmDescription = QStringLiteral("Hour");
        a.TriggerKind = 1;
        a.TriggerTime = 5025;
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
        form.ShowRecord();
        QCOMPARE(form.DescriptionField()->text(), QStringLiteral("Hour"));
        QCOMPARE(form.EventButton()->text(), AlarmKindOf(1).ButtonCaption);
        QCOMPARE(form.ValueCaption()->text(),
                 QStringLiteral("Activated when the Duration reaches"));
        QCOMPARE(form.ValueLabel()->text(), QStringLiteral("0001:23:45"));
        QCOMPARE(form.GraceField()->value(), 20);
        QCOMPARE(form.ApplicationField()->toolTip(), QStringLiteral("/usr/bin/true"));
        QVERIFY(form.FlagBox(0)->isChecked() && form.FlagBox(2)->isChecked());
        QVERIFY(!form.FlagBox(0)->isEnabled());
        QVERIFY(!form.EventButton()->isEnabled());
        QVERIFY(!form.TimeField(0)->isVisible());
        QVERIFY(!form.AmountField()->isVisible());

        h.work.Alerts().Records[0].TriggerKind = 0;
        form.ShowRecord();
        QCOMPARE(form.EventButton()->text(),
                 QStringLiteral("Click to choose an event which fires this alarm"));
        QVERIFY(form.ValueCaption()->text().isEmpty());
        QVERIFY(form.ValueLabel()->text().isEmpty());
    }

    // The 450-pixel drop-down lists the kinds in five groups with their item
    // captions; a choice shows the kinds-table caption and the value fields
    // of its type.
    void eventDropDown()
    {
        Harness h;
        Talarmform form(h.work, h.prompter);
        form.show();
        DropDownMenu *menu = form.EventButton();
        QCOMPARE(menu->ListWidth(), 450);
        QList<int> values;
        for (int i = 0; i < menu->ItemCount(); ++i)
            values << menu->ItemValue(i);
        QCOMPARE(values, (QList<int>{1, 2, 0, 3, 4, 9, 0, 5, 6, 0, 7, 8, 0, 10}));
        QCOMPARE(menu->ItemText(0),
                 QStringLiteral("Activate when my current session time reaches a specific time"));
        QCOMPARE(menu->ItemText(10),
                 QStringLiteral("Activate when the User Remaining Connection Time is near zero"));

        form.Edit();
        QVERIFY(menu->isEnabled());
        QVERIFY(form.TimeField(0)->isVisible());
        menu->ChooseItem(1); // kind 2
        QCOMPARE(menu->text(), AlarmKindOf(2).ButtonCaption);
        QCOMPARE(menu->Value(), 2);
        QVERIFY(form.AmountField()->isVisible());
        QVERIFY(!form.TimeField(0)->isVisible());
        QCOMPARE(form.ValueLabel()->text(), h.work.Formats().FormatMoney(25000));
        menu->ChooseItem(10); // kind 7: no value
        QCOMPARE(menu->text(),
                 QStringLiteral("Activate when the User Remaining Connection Time expires"));
        QVERIFY(!form.AmountField()->isVisible());
        QVERIFY(!form.TimeField(0)->isVisible());
        QVERIFY(!form.ValueLabel()->isVisible());
        menu->ChooseItem(2); // a line: nothing happens
        QCOMPARE(menu->Value(), 7);

        // Saved with kind 7: both values stay in the record.
        form.Save();
        const ralert &r = h.work.Alerts().Records[0];
        QCOMPARE(r.TriggerKind, 7);
        QCOMPARE(r.TriggerTime, 5025);
        QCOMPARE(r.TriggerCost, Money(25000));
        QVERIFY(!form.TimeField(0)->isVisible());
    }

    void addDefaultsAndSave()
    {
        Harness h;
        Talarmform form(h.work, h.prompter);
        form.show();
        QSignalSpy editing(&form, &EditorPanel::EditingChanged);
        form.Add();
        QCOMPARE(editing.count(), 1);
        QCOMPARE(form.EditMode(), 0);
        QCOMPARE(form.DescriptionField()->text(), QStringLiteral("Alarm 2"));
        QCOMPARE(form.EventButton()->text(),
                 QStringLiteral("Click to choose an event which fires this alarm"));
        QCOMPARE(form.GraceField()->value(), 15);
        QCOMPARE(form.TimeField(0)->value(), 1);
        QCOMPARE(form.TimeField(0)->maximum(), 99);
        QCOMPARE(form.AmountField()->GetMoney(), Money(0));
        QVERIFY(form.FlagBox(0)->isChecked() && form.FlagBox(1)->isChecked());
        for (int i : {2, 3, 4, 5})
            QVERIFY(!form.FlagBox(i)->isChecked());
        QVERIFY(form.ApplicationField()->text().isEmpty());

        form.ChooseEvent(2);
        form.AmountField()->setValue(1.5);
        form.SetFileChooser([](Talarmform::FileKind kind, const QString &) {
            return kind == Talarmform::SoundFile ? QStringLiteral("/snd/bell.wav") : QString();
        });
        form.SoundBrowse()->click();
        QCOMPARE(form.SoundField()->text(), QStringLiteral("/snd/bell.wav"));
        QCOMPARE(form.SoundField()->toolTip(), QStringLiteral("/snd/bell.wav"));
        form.ApplicationBrowse()->click(); // cancelled: unchanged
        QVERIFY(form.ApplicationField()->text().isEmpty());
        form.FlagBox(5)->setChecked(true);
        form.Save();
        QVERIFY(!form.IsEditing());
        QCOMPARE(h.work.Alerts().Count, quint16(2));
        const ralert &r = h.work.Alerts().Records[1];
        QCOMPARE(r.AlarmIndex, 1);
        QCOMPARE(r.TriggerKind, 2);
        QCOMPARE(r.TriggerCost, Money(15000));
        QCOMPARE(r.TriggerTime, 3600);
        QVERIFY(r.PlaySound);
        QCOMPARE(r.SoundFile, QStringLiteral("/snd/bell.wav"));
        AlertTable reloaded;
        QCOMPARE(h.work.Files().LoadAlerts(reloaded), LoadOutcome::Loaded);
        QCOMPARE(reloaded.Count, quint16(2));
    }

    void cancelAndDelete()
    {
        Harness h;
        Talarmform form(h.work, h.prompter);
        form.show();
        form.Edit();
        form.DescriptionField()->setText(QStringLiteral("changed"));
        form.Cancel();
        QCOMPARE(form.DescriptionField()->text(), QStringLiteral("Hour"));
        QVERIFY(form.DescriptionField()->isReadOnly());
        h.prompter.Queue(Prompter::Yes);
        form.Delete();
        QCOMPARE(h.prompter.LastCall().text,
                 QStringLiteral("Are you sure you want to remove this Alarm?"));
        QCOMPARE(h.work.Alerts().Count, quint16(0));
    }
};

QTEST_MAIN(TestAlarmForm)
#include "tst_alarmform.moc"
