#include "base/core/dateserial.h"
#include "base/core/workspace.h"
#include "base/editors/tariffrules.h"
#include "gui/editors/callcharges.h"
#include "gui/editors/moneyfield.h"
#include "gui/widgets/dropdownmenu.h"
#include "gui/widgets/hourdial.h"
#include "gui/widgets/popupcalendar.h"
#include "support/fakeclock.h"
#include "support/scriptedprompter.h"
#include "support/testworkspace.h"

#include <QCalendarWidget>
#include <QImage>
#include <QLabel>
#include <QLineEdit>
#include <QPainter>
#include <QPushButton>
#include <QSpinBox>
#include <QTemporaryDir>
#include <QTest>

#include <memory>

namespace {

struct Harness
{
    explicit Harness(const QString &root) : work(TestEnvironment(root), clock)
    {
        work.Start();
        // Short dates as dd/mm/yyyy whatever the machine's locale.
        work.Settings().UseUserCurrency = true;
        work.Settings().UserDateFormat = QStringLiteral("dd/mm/yyyy");
        work.Settings().UserDateSeparator = u'/';
        work.ApplyFormats();
    }

    rtariff &Add(const QString &name, int start, int end, int kind = 1, int value = 0)
    {
        TariffTable &t = work.Tariffs();
        rtariff &r = t.Records[t.Count];
        r.TariffId = quint16(t.Count + 1);
        r.TariffName = name;
        r.StartTime = start;
        r.EndTime = end;
        r.ChargeUnit = 1;
        r.UnitSeconds = 60;
        r.ChargeType = 1;
        r.WhenKind = quint8(kind);
        r.WhenValue = value;
        t.Count = quint16(t.Count + 1);
        return r;
    }

    std::unique_ptr<TCallCharges> Editor()
    {
        auto editor = std::make_unique<TCallCharges>(work, prompter);
        editor->show();
        return editor;
    }

    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0))};
    Workspace work;
    ScriptedPrompter prompter;
};

int At(int h, int m, int s)
{
    return TimeOfDay(h, m, s);
}

void ChooseKind(TCallCharges &e, int kind)
{
    e.WhenButton()->ChooseItem(kind - 1);
}

QImage Dial(int start, int end)
{
    QImage image(HourDial::DesignSize, HourDial::DesignSize, QImage::Format_RGB32);
    image.fill(Qt::red);
    QPainter painter(&image);
    HourDial::Paint(painter, image.size(), start, end);
    return image;
}

const QRgb Black = qRgb(0, 0, 0);
const QRgb White = qRgb(255, 255, 255);
const QRgb Green = HourDial::SectorColour.rgb();

} // namespace

class TestTariffEditor : public QObject
{
    Q_OBJECT

private Q_SLOTS:
    void init();
    void addShowsTheDefaults();
    void addCarriesTheDayRuleOver();
    void dayRuleControlsPerKind();
    void steppersWrap();
    void fieldLimitsWhileTyping();
    void unitAndTypeFollowTheDropDowns();
    void dropDownsOpenOneAtATimeBelowTheirButton();
    void storedTariffIsShown();
    void weekdaySetAndDatesAreSaved();
    void unchangedEditKeepsTheRecordExactly();
    void removalShowsTheNextTariff();
    void dialPixels_data();
    void dialPixels();
    void dialFollowsTheTimeFields();

private:
    std::unique_ptr<QTemporaryDir> m_dir;
};

void TestTariffEditor::init()
{
    m_dir = std::make_unique<QTemporaryDir>();
    QVERIFY(m_dir->isValid());
}

void TestTariffEditor::addShowsTheDefaults()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    QVERIFY(!e->StartField(0)->isVisible()); // browsing shows the times as text
    e->ButtonNewClick();
    QVERIFY(e->IsEditing());
    QCOMPARE(e->EditMode(), 0);
    QCOMPARE(e->NameField()->text(), QStringLiteral("Tariff 1"));
    QVERIFY(!e->NameField()->isReadOnly());
    QVERIFY(e->StartField(0)->isVisible());
    QCOMPARE(e->StartField(0)->value(), 0);
    QCOMPARE(e->EndField(0)->value(), 23);
    QCOMPARE(e->EndField(1)->value(), 59);
    QCOMPARE(e->EndField(2)->value(), 59);
    QCOMPARE(e->UnitButton()->text(), QStringLiteral("Per Minute"));
    QVERIFY(!e->UnitSecondsField()->isVisible());
    QCOMPARE(e->TypeButton()->text(), QStringLiteral("Incremental"));
    QCOMPARE(e->CostCaption()->text(), QStringLiteral("Cost per Unit"));
    QCOMPARE(e->CostField()->GetMoney(), Money(0));
    QCOMPARE(e->MinimumChargeField()->GetMoney(), Money(0));
    QCOMPARE(e->MinChargeStartField()->value(), 0);
    QCOMPARE(e->MinChargeDurationField()->value(), 0);
    QCOMPARE(e->WhenButton()->text(), QStringLiteral("Every day of the week"));
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("Every day: Monday to Sunday"));
    QCOMPARE(e->CostField()->decimals(), 4);

    e->ButtonSaveClick();
    QVERIFY(!e->IsEditing());
    QCOMPARE(h.work.Tariffs().Count, quint16(1));
    const rtariff &r = h.work.Tariffs().Records[0];
    QCOMPARE(r.TariffId, quint16(1));
    QCOMPARE(r.EndTime, LastSecondOfDay);
    QCOMPARE(r.UnitSeconds, 60);
    QCOMPARE(r.WhenKind, quint8(1));
    QCOMPARE(e->StartText()->text(), QStringLiteral(" 00:00:00"));
    QCOMPARE(e->EndText()->text(), QStringLiteral(" 23:59:59"));
}

void TestTariffEditor::addCarriesTheDayRuleOver()
{
    Harness h(m_dir->path());
    h.Add(QStringLiteral("Year"), 0, 3600, TariffWhen::Year, 2004);
    h.work.Settings().LastTariffIdNumber = 6;
    auto e = h.Editor();
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("2004"));
    e->ButtonNewClick();
    QCOMPARE(e->NameField()->text(), QStringLiteral("Tariff 7"));
    QCOMPARE(e->WhenButton()->Value() + 1, TariffWhen::Year);
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("2000"));
    QVERIFY(e->PlusButton()->isVisible());
    // Cancel keeps the number spent and shows the stored tariff again.
    e->ButtonCancelClick();
    QCOMPARE(h.work.Settings().LastTariffIdNumber, 7);
    QCOMPARE(e->NameField()->text(), QStringLiteral("Year"));
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("2004"));
    QCOMPARE(h.work.Tariffs().Count, quint16(1));
}

void TestTariffEditor::dayRuleControlsPerKind()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->ButtonNewClick();
    ChooseKind(*e, TariffWhen::Weekdays);
    QCOMPARE(e->WhenButton()->text(), QStringLiteral("Specific chosen days of the week"));
    for (int day = 1; day <= 7; ++day) {
        QVERIFY(e->DayButton(day)->isVisible());
        QCOMPARE(e->DayButton(day)->isChecked(), day <= 5); // Monday to Friday on a fresh editor
    }
    QVERIFY(!e->ValueLabel()->isVisible());
    ChooseKind(*e, TariffWhen::DayOfMonth);
    QVERIFY(!e->DayButton(1)->isVisible());
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("1st"));
    QVERIFY(e->MinusButton()->isVisible() && e->PlusButton()->isVisible());
    ChooseKind(*e, TariffWhen::Month);
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("January"));
    ChooseKind(*e, TariffWhen::Date);
    QVERIFY(e->DateButton(0)->isVisible());
    QVERIFY(!e->DateButton(1)->isVisible());
    QVERIFY(!e->PlusButton()->isVisible());
    ChooseKind(*e, TariffWhen::DateRange);
    QVERIFY(e->DateButton(0)->isVisible() && e->DateButton(1)->isVisible());
    ChooseKind(*e, TariffWhen::EveryDay);
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("Every day: Monday to Sunday"));
}

void TestTariffEditor::steppersWrap()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->ButtonNewClick();
    ChooseKind(*e, TariffWhen::DayOfMonth);
    e->MinusButton()->click();
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("28th"));
    e->PlusButton()->click();
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("1st"));
    e->PlusButton()->click();
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("2nd"));
    for (int i = 0; i < 20; ++i)
        e->PlusButton()->click();
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("22nd"));

    ChooseKind(*e, TariffWhen::Month);
    e->MinusButton()->click();
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("December"));
    e->PlusButton()->click();
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("January"));

    ChooseKind(*e, TariffWhen::Year);
    e->MinusButton()->click();
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("2000"));
    for (int i = 0; i < 100; ++i)
        e->PlusButton()->click();
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("2100"));
    e->PlusButton()->click();
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("2000"));
    e->PlusButton()->click();
    e->ButtonSaveClick();
    QCOMPARE(h.work.Tariffs().Records[0].WhenValue, 2001);
}

void TestTariffEditor::fieldLimitsWhileTyping()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->ButtonNewClick();
    QSpinBox *hours = e->StartField(0);
    hours->selectAll();
    QTest::keyClicks(hours, QStringLiteral("30"));
    QCOMPARE(hours->value(), 23);
    hours->setValue(-4);
    QCOMPARE(hours->value(), 0);
    e->EndField(1)->setValue(60);
    QCOMPARE(e->EndField(1)->value(), 59);
    e->EndField(2)->setValue(75);
    QCOMPARE(e->EndField(2)->value(), 59);
    e->MinChargeStartField()->setValue(-1);
    QCOMPARE(e->MinChargeStartField()->value(), 0);
    e->MinChargeDurationField()->setValue(-9);
    QCOMPARE(e->MinChargeDurationField()->value(), 0);
    e->UnitButton()->ChooseItem(2); // per pulse
    e->UnitSecondsField()->setValue(0);
    QCOMPARE(e->UnitSecondsField()->value(), 1);
}

void TestTariffEditor::unitAndTypeFollowTheDropDowns()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->ButtonNewClick();
    QCOMPARE(e->UnitButton()->ItemText(0), QStringLiteral("Per 1 Minute"));
    QCOMPARE(e->UnitButton()->ItemText(1), QStringLiteral("Per 1 Second"));
    QCOMPARE(e->UnitButton()->ItemText(2), QStringLiteral("Per Pulse/Unit"));
    QCOMPARE(e->TypeButton()->ItemText(1), QStringLiteral("Single unit charge per call"));
    e->UnitButton()->ChooseItem(2);
    QCOMPARE(e->UnitButton()->text(), QStringLiteral("Per Pulse"));
    QVERIFY(e->UnitSecondsField()->isVisible());
    QCOMPARE(e->UnitSecondsField()->value(), 60); // keeps its value
    e->UnitSecondsField()->setValue(150);
    e->UnitButton()->ChooseItem(1);
    QCOMPARE(e->UnitButton()->text(), QStringLiteral("Per Second"));
    QVERIFY(!e->UnitSecondsField()->isVisible());
    QCOMPARE(e->UnitSecondsField()->value(), 1);
    e->TypeButton()->ChooseItem(1);
    QCOMPARE(e->TypeButton()->text(), QStringLiteral("Single"));
    QCOMPARE(e->CostCaption()->text(), QStringLiteral("Cost per Call"));
    e->ButtonSaveClick();
    const rtariff &r = h.work.Tariffs().Records[0];
    QCOMPARE(r.ChargeUnit, quint8(2));
    QCOMPARE(r.UnitSeconds, 1);
    QCOMPARE(r.ChargeType, quint8(2));
}

void TestTariffEditor::dropDownsOpenOneAtATimeBelowTheirButton()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->ButtonNewClick();
    QVERIFY(QTest::qWaitForWindowExposed(e.get()));
    e->UnitButton()->OpenList();
    QVERIFY(e->UnitButton()->IsListOpen());
    QCOMPARE(e->UnitButton()->ListWindow()->geometry().topLeft(),
             e->UnitButton()->mapToGlobal(QPoint(0, e->UnitButton()->height())));
    QCOMPARE(e->UnitButton()->ListWindow()->width(), 210);
    e->WhenButton()->OpenList();
    QVERIFY(e->WhenButton()->IsListOpen());
    QVERIFY(!e->UnitButton()->IsListOpen());
    QCOMPARE(e->WhenButton()->ListWindow()->width(), 277);
    e->WhenButton()->ChooseItem(3);
    QVERIFY(!e->WhenButton()->IsListOpen());
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("January"));
}

void TestTariffEditor::storedTariffIsShown()
{
    Harness h(m_dir->path());
    h.Add(QStringLiteral("Week"), At(8, 0, 0), At(18, 30, 5), TariffWhen::Weekdays, 1 + 4 + 64);
    rtariff &range = h.Add(QStringLiteral("Xmas"), 0, At(23, 59, 59), TariffWhen::DateRange);
    range.WhenDate = DateToSerial(QDate(2024, 12, 24));
    range.WhenDateTo = DateToSerial(QDate(2024, 12, 26));
    range.ChargeUnit = 3;
    range.UnitSeconds = 150;
    range.ChargeType = 2;
    range.UnitCost = 12500;
    h.Add(QStringLiteral("Day"), 0, 60, TariffWhen::DayOfMonth, 23);
    h.work.Settings().TariffDecimalPlaces = 2;
    auto e = h.Editor();
    QCOMPARE(e->NameField()->text(), QStringLiteral("Week"));
    QCOMPARE(e->StartText()->text(), QStringLiteral(" 08:00:00"));
    QCOMPARE(e->EndText()->text(), QStringLiteral(" 18:30:05"));
    QCOMPARE(e->WhenButton()->text(), QStringLiteral("Specific days of the week"));
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("Mon Wed Sun"));
    QCOMPARE(e->CostField()->decimals(), 2);

    h.work.Tariffs().Current = 1;
    e->UpdateTarifDisplay();
    QCOMPARE(e->WhenButton()->text(), QStringLiteral("Holiday/Special date range from and to"));
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("From: 24/12/2024  To: 26/12/2024"));
    QCOMPARE(e->DateButton(0)->text(), QStringLiteral("From: 24/12/2024"));
    QCOMPARE(e->DateButton(1)->text(), QStringLiteral("To: 26/12/2024"));
    QVERIFY(!e->DateButton(0)->isVisible());
    QCOMPARE(e->UnitButton()->text(), QStringLiteral("Per Pulse"));
    QVERIFY(e->UnitSecondsField()->isVisible());
    QCOMPARE(e->UnitSecondsField()->value(), 150);
    QCOMPARE(e->CostCaption()->text(), QStringLiteral("Cost per Call"));
    QCOMPARE(e->CostField()->text(), QStringLiteral("1.25"));

    h.work.Tariffs().Current = 2;
    e->UpdateTarifDisplay();
    QCOMPARE(e->WhenButton()->text(), QStringLiteral("Specific day in any month"));
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("23rd"));
    // Editing shows the stepper with the stored day.
    e->ButtonEditClick();
    QCOMPARE(e->EditMode(), 1);
    QVERIFY(e->PlusButton()->isVisible());
    e->PlusButton()->click();
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("24th"));
    e->ButtonCancelClick();
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("23rd"));

    // An index past the table changes nothing.
    h.work.Tariffs().Current = 7;
    e->UpdateTarifDisplay();
    QCOMPARE(e->NameField()->text(), QStringLiteral("Day"));
}

void TestTariffEditor::weekdaySetAndDatesAreSaved()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->ButtonNewClick();
    ChooseKind(*e, TariffWhen::Weekdays);
    e->DayButton(1)->click(); // Monday off
    e->DayButton(6)->click(); // Saturday on
    e->ButtonSaveClick();
    QCOMPARE(h.work.Tariffs().Records[0].WhenValue, 2 + 4 + 8 + 16 + 32);
    QCOMPARE(e->ValueLabel()->text(), QStringLiteral("Tue Wed Thu Fri Sat "));

    e->ButtonNewClick();
    ChooseKind(*e, TariffWhen::DateRange);
    QVERIFY(QTest::qWaitForWindowExposed(e.get()));
    e->DateButton(0)->click();
    QVERIFY(e->Calendar()->isVisible());
    // With no date held the calendar opens on today (the workspace's clock).
    QCOMPARE(e->Calendar()->Calendar()->selectedDate(), QDate(2026, 3, 2));
    e->Calendar()->Pick(QDate(2025, 12, 24));
    QVERIFY(!e->Calendar()->isVisible());
    QCOMPARE(e->DateButton(0)->text(), QStringLiteral("24/12/2025"));
    e->DateButton(1)->click();
    e->Calendar()->Pick(QDate(2025, 12, 24));
    // Equal dates are refused and the edit stays open.
    e->ButtonSaveClick();
    QVERIFY(e->IsEditing());
    QVERIFY(h.prompter.LastCall().text.startsWith(
        QStringLiteral("The Era Start Date must be less than the End date.")));
    e->DateButton(1)->click();
    QCOMPARE(e->Calendar()->Calendar()->selectedDate(), QDate(2025, 12, 24));
    e->Calendar()->Pick(QDate(2025, 12, 26));
    e->ButtonSaveClick();
    QVERIFY(!e->IsEditing());
    const rtariff &r = h.work.Tariffs().Records[1];
    QCOMPARE(r.WhenDate, DateToSerial(QDate(2025, 12, 24)));
    QCOMPARE(r.WhenDateTo, DateToSerial(QDate(2025, 12, 26)));
}

void TestTariffEditor::unchangedEditKeepsTheRecordExactly()
{
    Harness h(m_dir->path());
    rtariff &r = h.Add(QStringLiteral("Precise"), At(9, 0, 0), At(17, 0, 0), 2, 31);
    r.UnitCost = 125; // 0.0125, more decimals than shown
    r.MinimumCharge = 3333;
    r.UsedCalls = 4;
    h.work.Settings().TariffDecimalPlaces = 2;
    std::array<quint8, rtariff::Size> before{};
    r.ToBytes(before.data());
    auto e = h.Editor();
    e->ButtonEditClick();
    e->ButtonSaveClick();
    QVERIFY(!e->IsEditing());
    QCOMPARE(h.prompter.CallCount(), qsizetype(0));
    std::array<quint8, rtariff::Size> after{};
    h.work.Tariffs().Records[0].ToBytes(after.data());
    QCOMPARE(after, before);

    // A typed amount is taken as typed.
    e->ButtonEditClick();
    e->CostField()->setValue(0.5);
    e->ButtonSaveClick();
    QCOMPARE(h.work.Tariffs().Records[0].UnitCost, Money(5000));
}

void TestTariffEditor::removalShowsTheNextTariff()
{
    Harness h(m_dir->path());
    h.Add(QStringLiteral("A"), 0, 10);
    h.Add(QStringLiteral("B"), 0, 10, 5, 2004);
    auto e = h.Editor();
    h.prompter.Queue(Prompter::Yes);
    e->ButtonDeleteClick();
    QCOMPARE(h.work.Tariffs().Count, quint16(1));
    QCOMPARE(e->NameField()->text(), QStringLiteral("B"));
    h.prompter.Queue(Prompter::Yes);
    e->ButtonDeleteClick();
    QCOMPARE(h.work.Tariffs().Count, quint16(0));
    // The display keeps the last values shown.
    QCOMPARE(e->NameField()->text(), QStringLiteral("B"));
    e->ButtonDeleteClick(); // nothing left: no question
    QCOMPARE(h.prompter.CallCount(), qsizetype(2));
}

void TestTariffEditor::dialPixels_data()
{
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<uint>("colour");
    const int six = At(6, 0, 0);
    const int noon = At(12, 0, 0);
    // The box is black; hour marks are white, midnight at the top.
    QTest::newRow("corner") << six << noon << QPoint(0, 0) << uint(Black);
    QTest::newRow("midnight mark") << six << noon << QPoint(46, 0) << uint(White);
    QTest::newRow("6:00 mark") << six << noon << QPoint(92, 46) << uint(White);
    QTest::newRow("noon mark") << six << noon << QPoint(46, 92) << uint(White);
    QTest::newRow("18:00 mark") << six << noon << QPoint(0, 46) << uint(White);
    QTest::newRow("3:00 mark") << six << noon << QPoint(79, 13) << uint(White);
    QTest::newRow("between marks") << six << noon << QPoint(60, 1) << uint(Black);
    // 06:00-12:00 covers the lower right quarter only.
    QTest::newRow("9:00 inside") << six << noon << QPoint(70, 70) << uint(Green);
    QTest::newRow("3:00 outside") << six << noon << QPoint(70, 22) << uint(Black);
    QTest::newRow("15:00 outside") << six << noon << QPoint(22, 70) << uint(Black);
    QTest::newRow("21:00 outside") << six << noon << QPoint(22, 22) << uint(Black);
    QTest::newRow("5 px margin") << six << noon << QPoint(90, 50) << uint(Black);
    // 18:00-23:59:59: the upper left quarter, clockwise from the left.
    QTest::newRow("evening 21:00")
        << At(18, 0, 0) << LastSecondOfDay << QPoint(22, 22) << uint(Green);
    QTest::newRow("evening 3:00") << At(18, 0, 0) << LastSecondOfDay << QPoint(70, 22)
                                  << uint(Black);
    // 03:00-21:00 runs clockwise through noon, leaving the top free.
    QTest::newRow("long noon") << At(3, 0, 0) << At(21, 0, 0) << QPoint(46, 80) << uint(Green);
    QTest::newRow("long midnight") << At(3, 0, 0) << At(21, 0, 0) << QPoint(46, 15) << uint(Black);
}

void TestTariffEditor::dialPixels()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QPoint, point);
    QFETCH(uint, colour);
    const QImage image = Dial(start, end);
    QCOMPARE(image.pixel(point) & 0xFFFFFF, colour & 0xFFFFFF);
}

void TestTariffEditor::dialFollowsTheTimeFields()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->ButtonNewClick();
    e->StartField(0)->setValue(6);
    e->EndField(0)->setValue(12);
    e->EndField(1)->setValue(0);
    e->EndField(2)->setValue(0);
    QCOMPARE(e->Dial()->StartSeconds(), At(6, 0, 0));
    QCOMPARE(e->Dial()->EndSeconds(), At(12, 0, 0));
    const QImage shown = e->Dial()->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(93, 93));
    QCOMPARE(shown.pixel(70, 70) & 0xFFFFFF, Green & 0xFFFFFF);
    QCOMPARE(shown.pixel(22, 22) & 0xFFFFFF, Black & 0xFFFFFF);
}

QTEST_MAIN(TestTariffEditor)
#include "tst_tariffeditor.moc"
