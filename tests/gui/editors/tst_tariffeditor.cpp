/*
 * Qt Test checks for the tariff editor widget TCallCharges, driven through a Harness that starts a
 * workspace in a fresh temporary directory with a fixed clock and a scripted prompter. Each test
 * builds its own Harness, may seed tariff records with Add, opens the editor, then checks widgets
 * found by object name and the records left in the workspace's tariff table. Qt Test calls init
 * before every test function, so no test sees another's files. The dial tests paint HourDial into
 * an image, or grab the live widget, and sample single pixels.
 */
#include "base/core/dateserial.h"
#include "base/core/workspace.h"
#include "base/editors/tariffrules.h"
#include "gui/editors/callcharges.h"
#include "gui/editors/moneyfield.h"
#include "gui/widgets/dropdownmenu.h"
#include "gui/widgets/hourdial.h"
#include "gui/widgets/popupcalendar.h"
#include "support/fakeclock.h"
#include "support/findchild.h"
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

// Owns the objects one editor needs. Members are built in declaration order, so the clock must
// stay declared before the workspace, whose constructor takes it.
struct Harness
{
    explicit Harness(const QString &root) : work(TestEnvironment(root), clock)
    {
        // The format settings are written only after Start, then ApplyFormats is called; the date
        // texts expected later, such as "24/12/2024", depend on this order.
        work.Start();
        // Short dates as dd/mm/yyyy whatever the machine's locale.
        work.Settings().UseUserCurrency = true;
        work.Settings().UserDateFormat = QStringLiteral("dd/mm/yyyy");
        work.Settings().UserDateSeparator = u'/';
        work.ApplyFormats();
    }

    // Appends a record at index Count with the next id, so on an empty table the first call gives
    // TariffId 1 and Count 1. The defaults are unit 1, 60 seconds per unit and type 1, the same
    // values the editor saves for a new tariff. It returns a reference so a test can set further
    // fields before the editor opens.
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

    // The editor is shown so that isVisible checks mean something, since Qt reports a widget as
    // hidden until its window is shown. Tests declare the returned pointer after the Harness, so
    // the editor is destroyed before the workspace it uses.
    std::unique_ptr<TCallCharges> Editor()
    {
        auto editor = std::make_unique<TCallCharges>(work, prompter);
        editor->show();
        return editor;
    }

    // Fixed clock; the calendar check expects the editor's "today" to be exactly this date.
    FakeClock clock{QDateTime(QDate(2026, 3, 2), QTime(12, 0))};
    Workspace work;
    ScriptedPrompter prompter;
};

int At(int h, int m, int s)
{
    return TimeOfDay(h, m, s);
}

// The editor's widgets, found by object name. Parts of a time: 0 hours,
// 1 minutes, 2 seconds.
QSpinBox *TimePart(const TCallCharges &e, const char *prefix, int part)
{
    // Object names are the prefix plus a part name, for example "Start" with part 1 gives
    // "StartMinutes"; part must be 0, 1 or 2.
    static const char *const parts[] = {"Hours", "Minutes", "Seconds"};
    return Child<QSpinBox>(&e, QLatin1String(prefix) + QLatin1String(parts[part]));
}
QLineEdit *NameField(const TCallCharges &e)
{
    return Child<QLineEdit>(&e, QStringLiteral("EditTariffName"));
}
QSpinBox *StartField(const TCallCharges &e, int part)
{
    return TimePart(e, "Start", part);
}
QSpinBox *EndField(const TCallCharges &e, int part)
{
    return TimePart(e, "End", part);
}
QLabel *StartText(const TCallCharges &e)
{
    return Child<QLabel>(&e, QStringLiteral("StartText"));
}
QLabel *EndText(const TCallCharges &e)
{
    return Child<QLabel>(&e, QStringLiteral("EndText"));
}
DropDownMenu *UnitButton(const TCallCharges &e)
{
    return Child<DropDownMenu>(&e, QStringLiteral("ButtonUnit"));
}
DropDownMenu *TypeButton(const TCallCharges &e)
{
    return Child<DropDownMenu>(&e, QStringLiteral("ButtonType"));
}
DropDownMenu *WhenButton(const TCallCharges &e)
{
    return Child<DropDownMenu>(&e, QStringLiteral("ButtonWhen"));
}
QSpinBox *UnitSecondsField(const TCallCharges &e)
{
    return Child<QSpinBox>(&e, QStringLiteral("EditUnitSeconds"));
}
QLabel *CostCaption(const TCallCharges &e)
{
    return Child<QLabel>(&e, QStringLiteral("LabelCost"));
}
MoneyField *CostField(const TCallCharges &e)
{
    return Child<MoneyField>(&e, QStringLiteral("EditUnitCost"));
}
MoneyField *MinimumChargeField(const TCallCharges &e)
{
    return Child<MoneyField>(&e, QStringLiteral("EditMinimumCharge"));
}
QSpinBox *MinChargeStartField(const TCallCharges &e)
{
    return Child<QSpinBox>(&e, QStringLiteral("EditMinChargeStart"));
}
QSpinBox *MinChargeDurationField(const TCallCharges &e)
{
    return Child<QSpinBox>(&e, QStringLiteral("EditMinChargeDuration"));
}
QLabel *ValueLabel(const TCallCharges &e)
{
    return Child<QLabel>(&e, QStringLiteral("LabelWhenValue"));
}
QPushButton *DayButton(const TCallCharges &e, int dayOfWeek) // 1 Monday .. 7 Sunday
{
    // Names run from ButtonDay1 to ButtonDay7.
    return Child<QPushButton>(&e, QStringLiteral("ButtonDay%1").arg(dayOfWeek));
}
QPushButton *MinusButton(const TCallCharges &e)
{
    return Child<QPushButton>(&e, QStringLiteral("ButtonMinus"));
}
QPushButton *PlusButton(const TCallCharges &e)
{
    return Child<QPushButton>(&e, QStringLiteral("ButtonPlus"));
}
QPushButton *DateButton(const TCallCharges &e, int which) // 0 first, 1 second
{
    // which 0 maps to ButtonDate1 and 1 to ButtonDate2.
    return Child<QPushButton>(&e, QStringLiteral("ButtonDate%1").arg(which + 1));
}
PopupCalendar *Calendar(const TCallCharges &e)
{
    return Child<PopupCalendar>(&e, QStringLiteral("Calendar"));
}
HourDial *DialOf(const TCallCharges &e)
{
    return Child<HourDial>(&e, QStringLiteral("Dial"));
}

// Tariff kinds count from 1 and menu items from 0, so kind 1 picks item 0; the same offset appears
// where Value() + 1 is compared with a kind.
void ChooseKind(TCallCharges &e, int kind)
{
    WhenButton(e)->ChooseItem(kind - 1);
}

// The red fill is expected in no sample, so any red pixel means Paint left that area untouched.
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
// Taken from the widget's own colour, so the pixel checks follow any change to it.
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
    // Replaced in init before each test; assigning the new pointer destroys the previous
    // directory.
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
    QVERIFY(!StartField(*e, 0)->isVisible()); // browsing shows the times as text
    // A new tariff opens in edit mode 0, while editing a stored one is mode 1.
    e->ButtonNewClick();
    QVERIFY(e->IsEditing());
    QCOMPARE(e->EditMode(), 0);
    // The default name comes from the last tariff number plus one; with a setting of 6 the next
    // name is "Tariff 7".
    QCOMPARE(NameField(*e)->text(), QStringLiteral("Tariff 1"));
    QVERIFY(!NameField(*e)->isReadOnly());
    QVERIFY(StartField(*e, 0)->isVisible());
    QCOMPARE(StartField(*e, 0)->value(), 0);
    QCOMPARE(EndField(*e, 0)->value(), 23);
    QCOMPARE(EndField(*e, 1)->value(), 59);
    QCOMPARE(EndField(*e, 2)->value(), 59);
    QCOMPARE(UnitButton(*e)->text(), QStringLiteral("Per Minute"));
    QVERIFY(!UnitSecondsField(*e)->isVisible());
    QCOMPARE(TypeButton(*e)->text(), QStringLiteral("Incremental"));
    QCOMPARE(CostCaption(*e)->text(), QStringLiteral("Cost per Unit"));
    QCOMPARE(CostField(*e)->GetMoney(), Money(0));
    QCOMPARE(MinimumChargeField(*e)->GetMoney(), Money(0));
    QCOMPARE(MinChargeStartField(*e)->value(), 0);
    QCOMPARE(MinChargeDurationField(*e)->value(), 0);
    QCOMPARE(WhenButton(*e)->text(), QStringLiteral("Every day of the week"));
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("Every day: Monday to Sunday"));
    // Four decimals with default settings; a TariffDecimalPlaces of 2 gives two.
    QCOMPARE(CostField(*e)->decimals(), 4);

    e->ButtonSaveClick();
    QVERIFY(!e->IsEditing());
    QCOMPARE(h.work.Tariffs().Count, quint16(1));
    const rtariff &r = h.work.Tariffs().Records[0];
    QCOMPARE(r.TariffId, quint16(1));
    // The default end of 23:59:59 shown in the fields is saved as LastSecondOfDay.
    QCOMPARE(r.EndTime, LastSecondOfDay);
    QCOMPARE(r.UnitSeconds, 60);
    QCOMPARE(r.WhenKind, quint8(1));
    // Browsing texts carry a leading space.
    QCOMPARE(StartText(*e)->text(), QStringLiteral(" 00:00:00"));
    QCOMPARE(EndText(*e)->text(), QStringLiteral(" 23:59:59"));
}

void TestTariffEditor::addCarriesTheDayRuleOver()
{
    Harness h(m_dir->path());
    // A Year rule for 2004 is stored so the new tariff can be seen taking over the kind but not
    // the value.
    h.Add(QStringLiteral("Year"), 0, 3600, TariffWhen::Year, 2004);
    h.work.Settings().LastTariffIdNumber = 6;
    auto e = h.Editor();
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("2004"));
    e->ButtonNewClick();
    QCOMPARE(NameField(*e)->text(), QStringLiteral("Tariff 7"));
    QCOMPARE(WhenButton(*e)->Value() + 1, TariffWhen::Year);
    // The kind carries over, but the year starts again at 2000 rather than 2004.
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("2000"));
    QVERIFY(PlusButton(*e)->isVisible());
    // Cancel keeps the number spent and shows the stored tariff again.
    e->ButtonCancelClick();
    QCOMPARE(h.work.Settings().LastTariffIdNumber, 7);
    QCOMPARE(NameField(*e)->text(), QStringLiteral("Year"));
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("2004"));
    QCOMPARE(h.work.Tariffs().Count, quint16(1));
}

// Each kind shows its own controls: day buttons for weekdays, a label with minus and plus for day,
// month and year, and one or two date buttons for dates.
void TestTariffEditor::dayRuleControlsPerKind()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->ButtonNewClick();
    ChooseKind(*e, TariffWhen::Weekdays);
    QCOMPARE(WhenButton(*e)->text(), QStringLiteral("Specific chosen days of the week"));
    for (int day = 1; day <= 7; ++day) {
        QVERIFY(DayButton(*e, day)->isVisible());
        QCOMPARE(DayButton(*e, day)->isChecked(), day <= 5); // Monday to Friday on a fresh editor
    }
    QVERIFY(!ValueLabel(*e)->isVisible());
    ChooseKind(*e, TariffWhen::DayOfMonth);
    QVERIFY(!DayButton(*e, 1)->isVisible());
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("1st"));
    QVERIFY(MinusButton(*e)->isVisible() && PlusButton(*e)->isVisible());
    ChooseKind(*e, TariffWhen::Month);
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("January"));
    ChooseKind(*e, TariffWhen::Date);
    QVERIFY(DateButton(*e, 0)->isVisible());
    // A single date shows only the first date button and no stepper.
    QVERIFY(!DateButton(*e, 1)->isVisible());
    QVERIFY(!PlusButton(*e)->isVisible());
    ChooseKind(*e, TariffWhen::DateRange);
    QVERIFY(DateButton(*e, 0)->isVisible() && DateButton(*e, 1)->isVisible());
    ChooseKind(*e, TariffWhen::EveryDay);
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("Every day: Monday to Sunday"));
}

void TestTariffEditor::steppersWrap()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->ButtonNewClick();
    ChooseKind(*e, TariffWhen::DayOfMonth);
    // Day of month wraps downward from 1st to 28th, not 31st.
    MinusButton(*e)->click();
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("28th"));
    PlusButton(*e)->click();
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("1st"));
    PlusButton(*e)->click();
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("2nd"));
    // From 2nd, twenty steps up land on 22nd.
    for (int i = 0; i < 20; ++i)
        PlusButton(*e)->click();
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("22nd"));

    ChooseKind(*e, TariffWhen::Month);
    MinusButton(*e)->click();
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("December"));
    PlusButton(*e)->click();
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("January"));

    ChooseKind(*e, TariffWhen::Year);
    // The first step down shows 2000; a hundred steps up then reach 2100, and one more wraps back
    // to 2000.
    MinusButton(*e)->click();
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("2000"));
    for (int i = 0; i < 100; ++i)
        PlusButton(*e)->click();
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("2100"));
    PlusButton(*e)->click();
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("2000"));
    PlusButton(*e)->click();
    // After the wrap one more step gives 2001, and that is the value saved.
    e->ButtonSaveClick();
    QCOMPARE(h.work.Tariffs().Records[0].WhenValue, 2001);
}

void TestTariffEditor::fieldLimitsWhileTyping()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->ButtonNewClick();
    QSpinBox *hours = StartField(*e, 0);
    // Typing "30" over the selected hours is held to the maximum of 23.
    hours->selectAll();
    QTest::keyClicks(hours, QStringLiteral("30"));
    QCOMPARE(hours->value(), 23);
    // QSpinBox clamps setValue to its range, so these checks read back the range limits: hours 0
    // to 23, minutes and seconds up to 59, minimum-charge fields from 0.
    hours->setValue(-4);
    QCOMPARE(hours->value(), 0);
    EndField(*e, 1)->setValue(60);
    QCOMPARE(EndField(*e, 1)->value(), 59);
    EndField(*e, 2)->setValue(75);
    QCOMPARE(EndField(*e, 2)->value(), 59);
    MinChargeStartField(*e)->setValue(-1);
    QCOMPARE(MinChargeStartField(*e)->value(), 0);
    MinChargeDurationField(*e)->setValue(-9);
    QCOMPARE(MinChargeDurationField(*e)->value(), 0);
    // Per pulse makes the unit length editable, and its lowest value is 1 second.
    UnitButton(*e)->ChooseItem(2); // per pulse
    UnitSecondsField(*e)->setValue(0);
    QCOMPARE(UnitSecondsField(*e)->value(), 1);
}

void TestTariffEditor::unitAndTypeFollowTheDropDowns()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->ButtonNewClick();
    // List items carry longer texts than the button captions shown after a choice.
    QCOMPARE(UnitButton(*e)->ItemText(0), QStringLiteral("Per 1 Minute"));
    QCOMPARE(UnitButton(*e)->ItemText(1), QStringLiteral("Per 1 Second"));
    QCOMPARE(UnitButton(*e)->ItemText(2), QStringLiteral("Per Pulse/Unit"));
    QCOMPARE(TypeButton(*e)->ItemText(1), QStringLiteral("Single unit charge per call"));
    UnitButton(*e)->ChooseItem(2);
    QCOMPARE(UnitButton(*e)->text(), QStringLiteral("Per Pulse"));
    QVERIFY(UnitSecondsField(*e)->isVisible());
    // Switching to per pulse keeps the 60 seconds set for per minute.
    QCOMPARE(UnitSecondsField(*e)->value(), 60); // keeps its value
    UnitSecondsField(*e)->setValue(150);
    // Per second forces the unit length to 1, overwriting the 150 just typed, and saves it as
    // UnitSeconds 1.
    UnitButton(*e)->ChooseItem(1);
    QCOMPARE(UnitButton(*e)->text(), QStringLiteral("Per Second"));
    QVERIFY(!UnitSecondsField(*e)->isVisible());
    QCOMPARE(UnitSecondsField(*e)->value(), 1);
    TypeButton(*e)->ChooseItem(1);
    QCOMPARE(TypeButton(*e)->text(), QStringLiteral("Single"));
    QCOMPARE(CostCaption(*e)->text(), QStringLiteral("Cost per Call"));
    e->ButtonSaveClick();
    const rtariff &r = h.work.Tariffs().Records[0];
    // Saved codes are the chosen item plus one: item 1 of each list is stored as 2.
    QCOMPARE(r.ChargeUnit, quint8(2));
    QCOMPARE(r.UnitSeconds, 1);
    QCOMPARE(r.ChargeType, quint8(2));
}

void TestTariffEditor::dropDownsOpenOneAtATimeBelowTheirButton()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->ButtonNewClick();
    // Waiting for the window to appear gives mapToGlobal and the popup geometry real screen
    // positions.
    QVERIFY(QTest::qWaitForWindowExposed(e.get()));
    UnitButton(*e)->OpenList();
    QVERIFY(UnitButton(*e)->IsListOpen());
    // The list opens with its top left at the button's bottom left, in global coordinates.
    QCOMPARE(UnitButton(*e)->ListWindow()->geometry().topLeft(),
             UnitButton(*e)->mapToGlobal(QPoint(0, UnitButton(*e)->height())));
    QCOMPARE(UnitButton(*e)->ListWindow()->width(), 210);
    // Opening a second list closes the first, so at most one is open.
    WhenButton(*e)->OpenList();
    QVERIFY(WhenButton(*e)->IsListOpen());
    QVERIFY(!UnitButton(*e)->IsListOpen());
    QCOMPARE(WhenButton(*e)->ListWindow()->width(), 277);
    // Item 3 is the kind whose label starts at January; choosing it also closes the list.
    WhenButton(*e)->ChooseItem(3);
    QVERIFY(!WhenButton(*e)->IsListOpen());
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("January"));
}

void TestTariffEditor::storedTariffIsShown()
{
    Harness h(m_dir->path());
    // Weekday sets are bit masks with Monday as 1 up to Sunday as 64, so 1 + 4 + 64 means Monday,
    // Wednesday and Sunday.
    h.Add(QStringLiteral("Week"), At(8, 0, 0), At(18, 30, 5), TariffWhen::Weekdays, 1 + 4 + 64);
    rtariff &range = h.Add(QStringLiteral("Xmas"), 0, At(23, 59, 59), TariffWhen::DateRange);
    range.WhenDate = DateToSerial(QDate(2024, 12, 24));
    range.WhenDateTo = DateToSerial(QDate(2024, 12, 26));
    range.ChargeUnit = 3;
    range.UnitSeconds = 150;
    range.ChargeType = 2;
    // Amounts are held in ten-thousandths: 12500 is 1.25, shown here with the two decimals set
    // below.
    range.UnitCost = 12500;
    h.Add(QStringLiteral("Day"), 0, 60, TariffWhen::DayOfMonth, 23);
    h.work.Settings().TariffDecimalPlaces = 2;
    auto e = h.Editor();
    QCOMPARE(NameField(*e)->text(), QStringLiteral("Week"));
    QCOMPARE(StartText(*e)->text(), QStringLiteral(" 08:00:00"));
    QCOMPARE(EndText(*e)->text(), QStringLiteral(" 18:30:05"));
    // While browsing, the weekday kind has a shorter caption than the one shown during editing.
    QCOMPARE(WhenButton(*e)->text(), QStringLiteral("Specific days of the week"));
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("Mon Wed Sun"));
    QCOMPARE(CostField(*e)->decimals(), 2);

    // Current picks the record to show and UpdateTarifDisplay reloads every field from it.
    h.work.Tariffs().Current = 1;
    e->UpdateTarifDisplay();
    QCOMPARE(WhenButton(*e)->text(), QStringLiteral("Holiday/Special date range from and to"));
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("From: 24/12/2024  To: 26/12/2024"));
    QCOMPARE(DateButton(*e, 0)->text(), QStringLiteral("From: 24/12/2024"));
    QCOMPARE(DateButton(*e, 1)->text(), QStringLiteral("To: 26/12/2024"));
    // Date buttons keep their texts but stay hidden while browsing; the label shows both dates
    // instead.
    QVERIFY(!DateButton(*e, 0)->isVisible());
    QCOMPARE(UnitButton(*e)->text(), QStringLiteral("Per Pulse"));
    // Per pulse shows the unit length even while browsing.
    QVERIFY(UnitSecondsField(*e)->isVisible());
    QCOMPARE(UnitSecondsField(*e)->value(), 150);
    QCOMPARE(CostCaption(*e)->text(), QStringLiteral("Cost per Call"));
    QCOMPARE(CostField(*e)->text(), QStringLiteral("1.25"));

    h.work.Tariffs().Current = 2;
    e->UpdateTarifDisplay();
    QCOMPARE(WhenButton(*e)->text(), QStringLiteral("Specific day in any month"));
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("23rd"));
    // Editing shows the stepper with the stored day.
    e->ButtonEditClick();
    QCOMPARE(e->EditMode(), 1);
    QVERIFY(PlusButton(*e)->isVisible());
    // The stepper starts from the stored day, so one step up gives 24th; cancel restores 23rd.
    PlusButton(*e)->click();
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("24th"));
    e->ButtonCancelClick();
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("23rd"));

    // An index past the table changes nothing.
    h.work.Tariffs().Current = 7;
    e->UpdateTarifDisplay();
    QCOMPARE(NameField(*e)->text(), QStringLiteral("Day"));
}

void TestTariffEditor::weekdaySetAndDatesAreSaved()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->ButtonNewClick();
    ChooseKind(*e, TariffWhen::Weekdays);
    // A fresh weekday set has Monday to Friday on, so clicking Monday turns it off and clicking
    // Saturday turns it on, giving the mask 2 + 4 + 8 + 16 + 32 = 62.
    DayButton(*e, 1)->click(); // Monday off
    DayButton(*e, 6)->click(); // Saturday on
    e->ButtonSaveClick();
    QCOMPARE(h.work.Tariffs().Records[0].WhenValue, 2 + 4 + 8 + 16 + 32);
    // The built label ends with a space after the last day.
    QCOMPARE(ValueLabel(*e)->text(), QStringLiteral("Tue Wed Thu Fri Sat "));

    e->ButtonNewClick();
    ChooseKind(*e, TariffWhen::DateRange);
    // The popup calendar needs a shown window before its visibility can be checked.
    QVERIFY(QTest::qWaitForWindowExposed(e.get()));
    DateButton(*e, 0)->click();
    QVERIFY(Calendar(*e)->isVisible());
    // With no date held the calendar opens on today (the workspace's clock).
    QCOMPARE(Calendar(*e)->Calendar()->selectedDate(), QDate(2026, 3, 2));
    Calendar(*e)->Pick(QDate(2025, 12, 24));
    QVERIFY(!Calendar(*e)->isVisible());
    // While editing, the button shows the date without the "From:" prefix used when browsing.
    QCOMPARE(DateButton(*e, 0)->text(), QStringLiteral("24/12/2025"));
    DateButton(*e, 1)->click();
    Calendar(*e)->Pick(QDate(2025, 12, 24));
    // Equal dates are refused and the edit stays open.
    e->ButtonSaveClick();
    QVERIFY(e->IsEditing());
    QVERIFY(h.prompter.LastCall().text.startsWith(
        QStringLiteral("The Era Start Date must be less than the End date.")));
    DateButton(*e, 1)->click();
    // Reopening the second button starts the calendar on its held date rather than on today.
    QCOMPARE(Calendar(*e)->Calendar()->selectedDate(), QDate(2025, 12, 24));
    Calendar(*e)->Pick(QDate(2025, 12, 26));
    e->ButtonSaveClick();
    QVERIFY(!e->IsEditing());
    // Index 1, because the weekday tariff saved first holds index 0.
    const rtariff &r = h.work.Tariffs().Records[1];
    QCOMPARE(r.WhenDate, DateToSerial(QDate(2025, 12, 24)));
    QCOMPARE(r.WhenDateTo, DateToSerial(QDate(2025, 12, 26)));
}

void TestTariffEditor::unchangedEditKeepsTheRecordExactly()
{
    Harness h(m_dir->path());
    rtariff &r = h.Add(QStringLiteral("Precise"), At(9, 0, 0), At(17, 0, 0), 2, 31);
    // 125 ten-thousandths cannot be shown with two decimals, so a save that rebuilt the cost from
    // the field would change it.
    r.UnitCost = 125; // 0.0125, more decimals than shown
    r.MinimumCharge = 3333;
    r.UsedCalls = 4;
    h.work.Settings().TariffDecimalPlaces = 2;
    // The whole record is compared as bytes, so fields the editor does not show, such as
    // UsedCalls, must also be left as they were.
    std::array<quint8, rtariff::Size> before{};
    r.ToBytes(before.data());
    auto e = h.Editor();
    e->ButtonEditClick();
    e->ButtonSaveClick();
    QVERIFY(!e->IsEditing());
    // An unchanged save asks the user nothing.
    QCOMPARE(h.prompter.CallCount(), qsizetype(0));
    std::array<quint8, rtariff::Size> after{};
    h.work.Tariffs().Records[0].ToBytes(after.data());
    QCOMPARE(after, before);

    // A typed amount is taken as typed.
    e->ButtonEditClick();
    CostField(*e)->setValue(0.5);
    e->ButtonSaveClick();
    // 0.5 typed in the field is stored as 5000 ten-thousandths.
    QCOMPARE(h.work.Tariffs().Records[0].UnitCost, Money(5000));
}

void TestTariffEditor::removalShowsTheNextTariff()
{
    Harness h(m_dir->path());
    h.Add(QStringLiteral("A"), 0, 10);
    h.Add(QStringLiteral("B"), 0, 10, 5, 2004);
    auto e = h.Editor();
    // The queued Yes answers the delete question; the first record goes and the next one, B, is
    // shown.
    h.prompter.Queue(Prompter::Yes);
    e->ButtonDeleteClick();
    QCOMPARE(h.work.Tariffs().Count, quint16(1));
    QCOMPARE(NameField(*e)->text(), QStringLiteral("B"));
    h.prompter.Queue(Prompter::Yes);
    e->ButtonDeleteClick();
    QCOMPARE(h.work.Tariffs().Count, quint16(0));
    // The display keeps the last values shown.
    QCOMPARE(NameField(*e)->text(), QStringLiteral("B"));
    // With the table empty, delete asks nothing, so the prompter still shows only the two earlier
    // calls.
    e->ButtonDeleteClick(); // nothing left: no question
    QCOMPARE(h.prompter.CallCount(), qsizetype(2));
}

void TestTariffEditor::dialPixels_data()
{
    // Each row paints a dial for a start and end time and names one pixel and its expected colour.
    QTest::addColumn<int>("start");
    QTest::addColumn<int>("end");
    QTest::addColumn<QPoint>("point");
    QTest::addColumn<uint>("colour");
    const int six = At(6, 0, 0);
    // In a 93 pixel box the centre is 46, and 24 hours run clockwise from the top, 15 degrees an
    // hour. The 3:00 mark at 45 degrees lands near 46 + 46 × 0.707 ≈ 79 across and 46 − 32.5 ≈ 13
    // down.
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
    // This point lies within the 06:00 to 12:00 angles but close to the rim, so it stays black;
    // the sector stops short of the edge.
    QTest::newRow("5 px margin") << six << noon << QPoint(90, 50) << uint(Black);
    // 18:00-23:59:59: the upper left quarter, clockwise from the left.
    QTest::newRow("evening 21:00")
        << At(18, 0, 0) << LastSecondOfDay << QPoint(22, 22) << uint(Green);
    QTest::newRow("evening 3:00") << At(18, 0, 0) << LastSecondOfDay << QPoint(70, 22)
                                  << uint(Black);
    // 03:00-21:00 runs clockwise through noon, leaving the top free.
    QTest::newRow("long noon") << At(3, 0, 0) << At(21, 0, 0) << QPoint(46, 80) << uint(Green);
    // The top of the dial, between 21:00 and 3:00, stays black.
    QTest::newRow("long midnight") << At(3, 0, 0) << At(21, 0, 0) << QPoint(46, 15) << uint(Black);
}

void TestTariffEditor::dialPixels()
{
    QFETCH(int, start);
    QFETCH(int, end);
    QFETCH(QPoint, point);
    QFETCH(uint, colour);
    const QImage image = Dial(start, end);
    // The low 24 bits are compared, so only the RGB channels count and the alpha byte of either
    // value does not.
    QCOMPARE(image.pixel(point) & 0xFFFFFF, colour & 0xFFFFFF);
}

void TestTariffEditor::dialFollowsTheTimeFields()
{
    Harness h(m_dir->path());
    auto e = h.Editor();
    e->ButtonNewClick();
    // Setting the spin boxes alone updates the dial, with no save, giving 06:00:00 to 12:00:00.
    StartField(*e, 0)->setValue(6);
    EndField(*e, 0)->setValue(12);
    EndField(*e, 1)->setValue(0);
    EndField(*e, 2)->setValue(0);
    QCOMPARE(DialOf(*e)->StartSeconds(), At(6, 0, 0));
    QCOMPARE(DialOf(*e)->EndSeconds(), At(12, 0, 0));
    // The grabbed widget is converted to RGB32 so its pixels compare like the painted images, and
    // it should match the dial rows for 06:00 to 12:00 at the same points.
    const QImage shown = DialOf(*e)->grab().toImage().convertToFormat(QImage::Format_RGB32);
    QCOMPARE(shown.size(), QSize(93, 93));
    QCOMPARE(shown.pixel(70, 70) & 0xFFFFFF, Green & 0xFFFFFF);
    QCOMPARE(shown.pixel(22, 22) & 0xFFFFFF, Black & 0xFFFFFF);
}

QTEST_MAIN(TestTariffEditor)
#include "tst_tariffeditor.moc"
