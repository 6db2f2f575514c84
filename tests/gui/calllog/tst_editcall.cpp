/*
 * Tests the call-log entry editor, built from a CallEdit that CallEditRules::FromEntry makes out
 * of a stored log record. Helpers find the dialog's spin boxes, date edits and line edits by
 * object name, and the tests type into them or set values, then read back the widgets and
 * Values(). They cover the entry's first display, how typed times are held to their ranges, the
 * duration rebuilt from the six time fields, cost parsing with either decimal separator, and the
 * help, Cancel and OK buttons. The duration fields are read-only and change only when a time field
 * does.
 */
#include "gui/calllog/editcall.h"
#include "support/findchild.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

namespace {

// The dialog's widgets, found by object name. Time fields in order: start
// hours, minutes, seconds, end hours, minutes, seconds.
QSpinBox *TimeField(const TEditCall &d, int i)
{
    // i runs 0 to 5, giving "EditTime0" to "EditTime5".
    return Child<QSpinBox>(&d, QStringLiteral("EditTime%1").arg(i));
}
QDateEdit *StartDateField(const TEditCall &d)
{
    return Child<QDateEdit>(&d, QStringLiteral("EditStartDate"));
}
QDateEdit *EndDateField(const TEditCall &d)
{
    return Child<QDateEdit>(&d, QStringLiteral("EditEndDate"));
}
QLineEdit *CostField(const TEditCall &d)
{
    return Child<QLineEdit>(&d, QStringLiteral("EditCost"));
}
// The three duration fields: hours, minutes, seconds.
QLineEdit *DurationField(const TEditCall &d, int i)
{
    // i runs 0 to 2, giving "EditDuration0" to "EditDuration2".
    return Child<QLineEdit>(&d, QStringLiteral("EditDuration%1").arg(i));
}

} // namespace

class TestEditCall : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void showsTheEntry();
    void typingIsCorrected_data();
    void typingIsCorrected();
    void durationFollowsTimesOfDay_data();
    void durationFollowsTimesOfDay();
    void costAsTyped();
    void helpAndButtons();

private:
    static CallEdit Sample();
};

// The same entry for every test; its stamps hold day, month, two-digit year, hour, minute and
// second, as showsTheEntry reads them back.
CallEdit TestEditCall::Sample()
{
    rcalllog e;
    e.StartStamp.Bytes = {5, 3, 26, 10, 15, 0};
    e.EndStamp.Bytes = {6, 3, 26, 11, 20, 30};
    e.LogDuration = 90061; // 25 h 1 min 1 s, as logged
    // Cost in ten-thousandths, shown as "1.2345".
    e.LogCost = 12345;
    return CallEditRules::FromEntry(e, QDate(2026, 1, 1));
}

void TestEditCall::showsTheEntry()
{
    // Provider name, entry, decimal separator and an empty help callback.
    TEditCall dialog(QStringLiteral("Dial One"), Sample(), u'.', {});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tollbeam - Edit Call Log Entry"));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("EditProvider"))->text(),
             QStringLiteral("Dial One"));
    QVERIFY(dialog.findChild<QLineEdit *>(QStringLiteral("EditProvider"))->isReadOnly());
    const int times[6] = {10, 15, 0, 11, 20, 30};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(TimeField(dialog, i)->value(), times[i]);
    QCOMPARE(StartDateField(dialog)->date(), QDate(2026, 3, 5));
    QCOMPARE(EndDateField(dialog)->date(), QDate(2026, 3, 6));
    // Four decimal places, with the separator given to the constructor.
    QCOMPARE(CostField(dialog)->text(), QStringLiteral("1.2345"));
    // The logged duration until a time changes.
    QCOMPARE(DurationField(dialog, 0)->text(), QStringLiteral("25"));
    QCOMPARE(DurationField(dialog, 1)->text(), QStringLiteral("1"));
    QCOMPARE(DurationField(dialog, 2)->text(), QStringLiteral("1"));
    QVERIFY(DurationField(dialog, 0)->isReadOnly());
}

void TestEditCall::typingIsCorrected_data()
{
    // Field index as TimeField numbers it, the text typed and the value the box must hold
    // afterwards.
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kept");
    // Out-of-range text ends at the field's nearest bound: minutes and seconds at 59, hours at 23,
    // a negative at 0; a valid value stays as typed.
    QTest::newRow("75 in start minutes") << 1 << "75" << 59;
    QTest::newRow("60 in end seconds") << 5 << "60" << 59;
    QTest::newRow("24 in start hours") << 0 << "24" << 23;
    QTest::newRow("99 in end hours") << 3 << "99" << 23;
    QTest::newRow("-5 in end minutes") << 4 << "-5" << 0;
    QTest::newRow("7 in start seconds") << 2 << "7" << 7;
}

void TestEditCall::typingIsCorrected()
{
    QFETCH(int, field);
    QFETCH(QString, typed);
    TEditCall dialog(QStringLiteral("Dial One"), Sample(), u'.', {});
    // Shown and focused so key clicks reach the box as they would from a user.
    dialog.show();
    QSpinBox *box = TimeField(dialog, field);
    box->setFocus();
    // Selecting first makes the typed text replace the value instead of being added to it.
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTEST(box->value(), "kept");
    // The duration always follows the corrected times.
    const CallEdit v = dialog.Values();
    // The expected parts come from the same rules the dialog uses, applied to its current values.
    const DurationParts parts = CallEditRules::SplitDuration(CallEditRules::DurationOf(v));
    QCOMPARE(DurationField(dialog, 0)->text(), QString::number(parts.Hours));
    QCOMPARE(DurationField(dialog, 1)->text(), QString::number(parts.Minutes));
    QCOMPARE(DurationField(dialog, 2)->text(), QString::number(parts.Seconds));
}

void TestEditCall::durationFollowsTimesOfDay_data()
{
    // Six values in TimeField order, and the expected hours, minutes and seconds as text.
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QStringList>("duration");
    QTest::newRow("10:15:00 to 11:20:30")
        << QList<int>{10, 15, 0, 11, 20, 30} << QStringList{"1", "5", "30"};
    // 23:50:00 and 00:10:00 are 23 h 40 min apart as times of day; the expected result is that
    // gap, not the 20 minutes across midnight.
    QTest::newRow("23:50:00 to 00:10:00")
        << QList<int>{23, 50, 0, 0, 10, 0} << QStringList{"23", "40", "0"};
}

void TestEditCall::durationFollowsTimesOfDay()
{
    QFETCH(QList<int>, times);
    QFETCH(QStringList, duration);
    TEditCall dialog(QStringLiteral("Dial One"), Sample(), u'.', {});
    // The first row equals the entry's own times, and setting a spin box to its current value
    // emits no change, so each field is moved to 1 first or the logged 25 h 1 min 1 s would stay.
    for (int i = 0; i < 6; ++i) {
        TimeField(dialog, i)->setValue(1); // a change from the entry's own
        TimeField(dialog, i)->setValue(times[i]);
    }
    // Whatever the dates say.
    EndDateField(dialog)->setDate(QDate(2026, 3, 20));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(DurationField(dialog, i)->text(), duration[i]);
}

void TestEditCall::costAsTyped()
{
    TEditCall dialog(QStringLiteral("Dial One"), Sample(), u'.', {});
    dialog.show();
    CostField(dialog)->setFocus();
    CostField(dialog)->selectAll();
    // The field accepts five decimal places even though the stored cost keeps four.
    QTest::keyClicks(CostField(dialog), QStringLiteral("1.23456"));
    QCOMPARE(CostField(dialog)->text(), QStringLiteral("1.23456"));
    // 1.23456 rounds to 1.2346, stored as 12346 ten-thousandths.
    QCOMPARE(dialog.Values().Cost, Money(12346));
    // Letters are not taken.
    QTest::keyClicks(CostField(dialog), QStringLiteral("x"));
    QCOMPARE(CostField(dialog)->text(), QStringLiteral("1.23456"));
    // A cost that is no number keeps the entry's.
    CostField(dialog)->setText(QStringLiteral("-"));
    // Values() falls back to the entry's 12345 rather than zero.
    QCOMPARE(dialog.Values().Cost, Money(12345));

    // With a comma separator the same entry shows "1,2345", and "2,5" reads as 2.5, or 25000.
    TEditCall comma(QStringLiteral("Dial One"), Sample(), u',', {});
    QCOMPARE(CostField(comma)->text(), QStringLiteral("1,2345"));
    CostField(comma)->setText(QStringLiteral("2,5"));
    QCOMPARE(comma.Values().Cost, Money(25000));
}

void TestEditCall::helpAndButtons()
{
    QStringList topics;
    // The callback collects each help topic the dialog asks for.
    TEditCall dialog(QStringLiteral("Dial One"), Sample(), u'.',
                     [&topics](const QString &t) { topics.append(t); });
    dialog.show();
    auto *help = dialog.findChild<QPushButton *>(QStringLiteral("ButtonHelp"));
    QCOMPARE(help->toolTip(), QStringLiteral("Help"));
    QTest::mouseClick(help, Qt::LeftButton);
    QCOMPARE(topics, QStringList{QStringLiteral(
                         "Using Tollbeam\\Internet Timer\\The Call Log Report.htm")});
    // Asking for help leaves the dialog open.
    QVERIFY(dialog.isVisible());

    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("ButtonCancel"));
    QCOMPARE(cancel->toolTip(), QStringLiteral("Close"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    // Cancel ends the dialog as rejected; showing it again lets OK be tried on the same instance.
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("ButtonOK")), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestEditCall)
#include "tst_editcall.moc"
