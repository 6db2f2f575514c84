#include "gui/calllog/editcall.h"

#include <QDateEdit>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QTest>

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

CallEdit TestEditCall::Sample()
{
    rcalllog e;
    e.StartStamp.Bytes = {5, 3, 26, 10, 15, 0};
    e.EndStamp.Bytes = {6, 3, 26, 11, 20, 30};
    e.LogDuration = 90061; // 25 h 1 min 1 s, as logged
    e.LogCost = 12345;
    return CallEditRules::FromEntry(e, QDate(2026, 1, 1));
}

void TestEditCall::showsTheEntry()
{
    TEditCall dialog(QStringLiteral("Dial One"), Sample(), u'.', {});
    QCOMPARE(dialog.windowTitle(), QStringLiteral("Tollbeam - Edit Call Log Entry"));
    QCOMPARE(dialog.findChild<QLineEdit *>(QStringLiteral("EditProvider"))->text(),
             QStringLiteral("Dial One"));
    QVERIFY(dialog.findChild<QLineEdit *>(QStringLiteral("EditProvider"))->isReadOnly());
    const int times[6] = {10, 15, 0, 11, 20, 30};
    for (int i = 0; i < 6; ++i)
        QCOMPARE(dialog.TimeField(i)->value(), times[i]);
    QCOMPARE(dialog.StartDateField()->date(), QDate(2026, 3, 5));
    QCOMPARE(dialog.EndDateField()->date(), QDate(2026, 3, 6));
    QCOMPARE(dialog.CostField()->text(), QStringLiteral("1.2345"));
    // The logged duration until a time changes.
    QCOMPARE(dialog.DurationField(0)->text(), QStringLiteral("25"));
    QCOMPARE(dialog.DurationField(1)->text(), QStringLiteral("1"));
    QCOMPARE(dialog.DurationField(2)->text(), QStringLiteral("1"));
    QVERIFY(dialog.DurationField(0)->isReadOnly());
}

void TestEditCall::typingIsCorrected_data()
{
    QTest::addColumn<int>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("kept");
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
    dialog.show();
    QSpinBox *box = dialog.TimeField(field);
    box->setFocus();
    box->selectAll();
    QTest::keyClicks(box, typed);
    QTEST(box->value(), "kept");
    // The duration always follows the corrected times.
    const CallEdit v = dialog.Values();
    const DurationParts parts = CallEditRules::SplitDuration(CallEditRules::DurationOf(v));
    QCOMPARE(dialog.DurationField(0)->text(), QString::number(parts.Hours));
    QCOMPARE(dialog.DurationField(1)->text(), QString::number(parts.Minutes));
    QCOMPARE(dialog.DurationField(2)->text(), QString::number(parts.Seconds));
}

void TestEditCall::durationFollowsTimesOfDay_data()
{
    QTest::addColumn<QList<int>>("times");
    QTest::addColumn<QStringList>("duration");
    QTest::newRow("10:15:00 to 11:20:30")
        << QList<int>{10, 15, 0, 11, 20, 30} << QStringList{"1", "5", "30"};
    QTest::newRow("23:50:00 to 00:10:00")
        << QList<int>{23, 50, 0, 0, 10, 0} << QStringList{"23", "40", "0"};
}

void TestEditCall::durationFollowsTimesOfDay()
{
    QFETCH(QList<int>, times);
    QFETCH(QStringList, duration);
    TEditCall dialog(QStringLiteral("Dial One"), Sample(), u'.', {});
    for (int i = 0; i < 6; ++i) {
        dialog.TimeField(i)->setValue(1); // a change from the entry's own
        dialog.TimeField(i)->setValue(times[i]);
    }
    // Whatever the dates say.
    dialog.EndDateField()->setDate(QDate(2026, 3, 20));
    for (int i = 0; i < 3; ++i)
        QCOMPARE(dialog.DurationField(i)->text(), duration[i]);
}

void TestEditCall::costAsTyped()
{
    TEditCall dialog(QStringLiteral("Dial One"), Sample(), u'.', {});
    dialog.show();
    dialog.CostField()->setFocus();
    dialog.CostField()->selectAll();
    QTest::keyClicks(dialog.CostField(), QStringLiteral("1.23456"));
    QCOMPARE(dialog.CostField()->text(), QStringLiteral("1.23456"));
    QCOMPARE(dialog.Values().Cost, Money(12346));
    // Letters are not taken.
    QTest::keyClicks(dialog.CostField(), QStringLiteral("x"));
    QCOMPARE(dialog.CostField()->text(), QStringLiteral("1.23456"));
    // A cost that is no number keeps the entry's.
    dialog.CostField()->setText(QStringLiteral("-"));
    QCOMPARE(dialog.Values().Cost, Money(12345));

    TEditCall comma(QStringLiteral("Dial One"), Sample(), u',', {});
    QCOMPARE(comma.CostField()->text(), QStringLiteral("1,2345"));
    comma.CostField()->setText(QStringLiteral("2,5"));
    QCOMPARE(comma.Values().Cost, Money(25000));
}

void TestEditCall::helpAndButtons()
{
    QStringList topics;
    TEditCall dialog(QStringLiteral("Dial One"), Sample(), u'.',
                     [&topics](const QString &t) { topics.append(t); });
    dialog.show();
    auto *help = dialog.findChild<QPushButton *>(QStringLiteral("ButtonHelp"));
    QCOMPARE(help->toolTip(), QStringLiteral("Help"));
    QTest::mouseClick(help, Qt::LeftButton);
    QCOMPARE(topics, QStringList{QStringLiteral(
                         "Using Tollbeam\\Internet Timer\\The Call Log Report.htm")});
    QVERIFY(dialog.isVisible());

    auto *cancel = dialog.findChild<QPushButton *>(QStringLiteral("ButtonCancel"));
    QCOMPARE(cancel->toolTip(), QStringLiteral("Close"));
    QTest::mouseClick(cancel, Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Rejected));

    dialog.show();
    QTest::mouseClick(dialog.findChild<QPushButton *>(QStringLiteral("ButtonOK")), Qt::LeftButton);
    QCOMPARE(dialog.result(), int(QDialog::Accepted));
}

QTEST_MAIN(TestEditCall)
#include "tst_editcall.moc"
