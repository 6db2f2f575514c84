/*
 * Edits one tariff record. Read-only view and edit mode share the same widgets: HideEditFields and
 * ShowEditFields switch between them, and UpdateTarifDisplay fills them from TariffEditing's
 * current tariff. The day-rule drop-down stores each rule kind minus one, so every reader adds one
 * back. The rule's value lives in m_whenValue and the two date serials, not in any widget. Draft
 * collects all of this, and Save hands it to TariffEditing. The hour dial follows the start and
 * end fields through TimeFieldChanged.
 */
#include "gui/editors/callcharges.h"

#include "base/core/dateserial.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"
#include "gui/editors/moneyfield.h"
#include "gui/widgets/dropdownmenu.h"
#include "gui/widgets/hourdial.h"
#include "gui/widgets/popupcalendar.h"

#include <QGridLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

namespace {
constexpr int WhenListWidth = 277;
constexpr int UnitListWidth = 210;
constexpr int NameMaxLength = 60;

// Right-aligned spin box with the given range. The time and count fields get ranges that reach
// below zero and past their real limits; the limit lambda in BuildControls pulls typed values back
// afterwards.
QSpinBox *NumberField(QWidget *parent, int low, int high, const QString &name)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(low, high);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    return box;
}
} // namespace

TCallCharges::TCallCharges(Workspace &work, Prompter &prompts, QWidget *parent)
    : EditorPanel(parent), m_work(work), m_editing(work, prompts)
{
    setObjectName(QStringLiteral("TCallCharges"));
    BuildControls();
    // Starts in view mode. The defaults below stay on screen whenever UpdateTarifDisplay finds no
    // current tariff and returns early.
    HideEditFields();
    // A fresh editor has Monday to Friday pressed and the every-day rule.
    for (int day = 1; day <= 5; ++day)
        m_days[size_t(day - 1)]->setChecked(true);
    // The menu's value is the rule kind minus one, matching how BuildControls fills it.
    m_when->SetValue(TariffWhen::EveryDay - 1);
    m_when->setText(TariffTexts::DayRuleCaption(TariffWhen::EveryDay));
    SetUnit(TariffUnit::PerMinute);
    SetType(TariffCharge::Incremental);
    ApplyDecimals();
    UpdateTarifDisplay();
}

TCallCharges::~TCallCharges() = default;

void TCallCharges::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);
    layout->setSpacing(4);

    // Name.
    auto *nameRow = new QHBoxLayout;
    nameRow->addWidget(new QLabel(tr("Name of Tariff"), this));
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EditTariffName"));
    m_name->setMaxLength(NameMaxLength);
    m_name->setToolTip(TariffTexts::NameHint());
    nameRow->addWidget(m_name, 1);
    layout->addLayout(nameRow);

    // Time window beside the dial.
    auto *timeRow = new QHBoxLayout;
    auto *times = new QGridLayout;
    const auto addTime = [this, times](int row, const QString &caption,
                                       std::array<QSpinBox *, 3> &fields, QLabel *&text,
                                       const QString &prefix) {
        // Caption spans four columns: the hours, minutes and seconds fields plus the text label
        // that replaces them in view mode.
        times->addWidget(new QLabel(caption, this), row, 0, 1, 4);
        static const char *const parts[] = {"Hours", "Minutes", "Seconds"};
        fields[0] = NumberField(this, -99, 999, prefix + QLatin1String(parts[0]));
        fields[1] = NumberField(this, -99, 999, prefix + QLatin1String(parts[1]));
        fields[2] = NumberField(this, -99, 999, prefix + QLatin1String(parts[2]));
        for (int i = 0; i < 3; ++i) {
            times->addWidget(fields[size_t(i)], row + 1, i);
            // Any change to a time part redraws the dial from a fresh Draft.
            connect(fields[size_t(i)], &QSpinBox::valueChanged, this,
                    &TCallCharges::TimeFieldChanged);
        }
        text = new QLabel(this);
        text->setObjectName(prefix + QStringLiteral("Text"));
        text->setFrameShape(QFrame::StyledPanel);
        times->addWidget(text, row + 1, 3);
    };
    addTime(0, tr("Start charging at"), m_start, m_startText, QStringLiteral("Start"));
    addTime(2, tr("Finish charging at"), m_end, m_endText, QStringLiteral("End"));
    timeRow->addLayout(times, 1);
    m_dial = new HourDial(this);
    m_dial->setObjectName(QStringLiteral("Dial"));
    timeRow->addWidget(m_dial, 0, Qt::AlignTop);
    layout->addLayout(timeRow);

    // Charging.
    m_menus = new DropDownGroup(this);
    auto *charging = new QGridLayout;
    charging->addWidget(new QLabel(tr("A charging unit is"), this), 0, 0);
    m_unit = new DropDownMenu(UnitListWidth, this);
    m_unit->setObjectName(QStringLiteral("ButtonUnit"));
    // Items carry the unit constant itself as their value, so m_unit->Value() is a TariffUnit
    // constant.
    for (int unit = TariffUnit::PerMinute; unit <= TariffUnit::PerPulse; ++unit)
        m_unit->AddItem(TariffTexts::ChargeUnitItem(unit), unit);
    m_unit->SetGroup(m_menus);
    charging->addWidget(m_unit, 1, 0);
    m_unitSecondsCaption = new QLabel(tr("Seconds per pulse"), this);
    charging->addWidget(m_unitSecondsCaption, 0, 1);
    m_unitSeconds = NumberField(this, -99, 999999, QStringLiteral("EditUnitSeconds"));
    charging->addWidget(m_unitSeconds, 1, 1);

    charging->addWidget(new QLabel(tr("Charge type"), this), 2, 0);
    m_type = new DropDownMenu(UnitListWidth, this);
    m_type->setObjectName(QStringLiteral("ButtonType"));
    for (int type = TariffCharge::Incremental; type <= TariffCharge::Single; ++type)
        m_type->AddItem(TariffTexts::ChargeTypeItem(type), type);
    m_type->SetGroup(m_menus);
    charging->addWidget(m_type, 3, 0);
    m_costCaption = new QLabel(this);
    m_costCaption->setObjectName(QStringLiteral("LabelCost"));
    charging->addWidget(m_costCaption, 2, 1);
    m_cost = new MoneyField(this);
    m_cost->setObjectName(QStringLiteral("EditUnitCost"));
    charging->addWidget(m_cost, 3, 1);
    charging->addWidget(new QLabel(tr("Minimum charge"), this), 4, 1);
    m_minimum = new MoneyField(this);
    m_minimum->setObjectName(QStringLiteral("EditMinimumCharge"));
    charging->addWidget(m_minimum, 5, 1);

    auto *minimumGroup = new QGroupBox(tr("Minimum Charge (in seconds)"), this);
    auto *minimumLayout = new QGridLayout(minimumGroup);
    minimumLayout->setContentsMargins(4, 2, 4, 2);
    minimumLayout->addWidget(new QLabel(tr("Min charge starts at"), minimumGroup), 0, 0);
    m_minStart = NumberField(minimumGroup, -99, 99999999, QStringLiteral("EditMinChargeStart"));
    minimumLayout->addWidget(m_minStart, 0, 1);
    minimumLayout->addWidget(new QLabel(tr("Min charge duration"), minimumGroup), 1, 0);
    m_minDuration =
        NumberField(minimumGroup, -99, 99999999, QStringLiteral("EditMinChargeDuration"));
    minimumLayout->addWidget(m_minDuration, 1, 1);
    charging->addWidget(minimumGroup, 4, 0, 2, 1);
    layout->addLayout(charging);

    // Day rule.
    m_when = new DropDownMenu(WhenListWidth, this);
    m_when->setObjectName(QStringLiteral("ButtonWhen"));
    // Stored value is kind minus one. For example, kind TariffWhen::First is stored as First - 1,
    // and readers recover the kind with Value() + 1.
    for (int kind = TariffWhen::First; kind <= TariffWhen::Last; ++kind)
        m_when->AddItem(TariffTexts::DayRuleItem(kind), kind - 1);
    m_when->SetGroup(m_menus);
    layout->addWidget(m_when);

    auto *ruleRow = new QHBoxLayout;
    ruleRow->setSpacing(2);
    m_valueLabel = new QLabel(this);
    m_valueLabel->setObjectName(QStringLiteral("LabelWhenValue"));
    ruleRow->addWidget(m_valueLabel, 1);
    for (int day = 1; day <= 7; ++day) {
        auto *button = new QPushButton(TariffTexts::ShortDayName(day), this);
        button->setObjectName(QStringLiteral("ButtonDay%1").arg(day));
        button->setCheckable(true);
        button->setFixedWidth(40);
        ruleRow->addWidget(button);
        m_days[size_t(day - 1)] = button;
    }
    m_minus = new QPushButton(QStringLiteral("-"), this);
    m_minus->setObjectName(QStringLiteral("ButtonMinus"));
    m_minus->setFixedWidth(24);
    m_plus = new QPushButton(QStringLiteral("+"), this);
    m_plus->setObjectName(QStringLiteral("ButtonPlus"));
    m_plus->setFixedWidth(24);
    ruleRow->addWidget(m_minus);
    ruleRow->addWidget(m_plus);
    m_date1 = new QPushButton(this);
    m_date1->setObjectName(QStringLiteral("ButtonDate1"));
    m_date2 = new QPushButton(this);
    m_date2->setObjectName(QStringLiteral("ButtonDate2"));
    ruleRow->addWidget(m_date1);
    ruleRow->addWidget(m_date2);
    layout->addLayout(ruleRow);
    layout->addStretch(1);

    m_calendar = new PopupCalendar(this);
    m_calendar->setObjectName(QStringLiteral("Calendar"));

    // Only m_when's handler sets the menu's value and text itself. The unit and type handlers
    // leave that to SetUnit and SetType.
    connect(m_unit, &DropDownMenu::ItemChosen, this,
            [this](int, int value, const QString &) { SetUnit(value); });
    connect(m_type, &DropDownMenu::ItemChosen, this,
            [this](int, int value, const QString &) { SetType(value); });
    connect(m_when, &DropDownMenu::ItemChosen, this, [this](int, int value, const QString &text) {
        m_when->SetValue(value);
        m_when->setText(text);
        // False: a newly chosen rule kind gets a fresh value through ChosenKindValue instead of
        // keeping the old kind's value.
        UpdateTariffWhenDisplay(false);
    });
    connect(m_minus, &QPushButton::clicked, this, [this] { StepValue(-1); });
    connect(m_plus, &QPushButton::clicked, this, [this] { StepValue(+1); });
    connect(m_date1, &QPushButton::clicked, this, [this] { OpenCalendar(0); });
    connect(m_date2, &QPushButton::clicked, this, [this] { OpenCalendar(1); });
    connect(m_calendar, &PopupCalendar::DatePicked, this, &TCallCharges::DatePicked);
    // The day buttons only set the weekday bitmask when it is rebuilt: here on a dial click, or on
    // Save.
    connect(m_dial, &HourDial::Clicked, this, [this] {
        if (m_when->Value() + 1 == TariffWhen::Weekdays)
            RebuildWeekdays();
    });

    // Limits applied while typing.
    const auto limit = [this](QSpinBox *box, int (*rule)(int)) {
        connect(box, &QSpinBox::valueChanged, this, [this, box, rule](int value) {
            const int limited = rule(value);
            if (limited != value && !m_limiting) {
                m_limiting = true;
                box->setValue(limited);
                m_limiting = false;
            }
        });
    };
    limit(m_start[0], LimitHours);
    limit(m_end[0], LimitHours);
    for (int i = 1; i < 3; ++i) {
        limit(m_start[size_t(i)], LimitMinutesSeconds);
        limit(m_end[size_t(i)], LimitMinutesSeconds);
    }
    limit(m_minStart, LimitNonNegative);
    limit(m_minDuration, LimitNonNegative);
    // Hours use their own rule, minutes and seconds share one, and both minimum-charge fields are
    // kept non-negative.
    limit(m_unitSeconds, LimitUnitSeconds);
}

void TCallCharges::showEvent(QShowEvent *event)
{
    EditorPanel::showEvent(event);
    // Decimal places are reapplied on each show so a changed TariffDecimalPlaces setting takes
    // effect.
    ApplyDecimals();
    // While editing, the fields hold unsaved input, so they are not reloaded from the stored
    // tariff.
    if (!IsEditing())
        UpdateTarifDisplay();
}

void TCallCharges::ApplyDecimals()
{
    const int places = m_work.Settings().TariffDecimalPlaces;
    m_cost->SetDecimalPlaces(places);
    m_minimum->SetDecimalPlaces(places);
}

void TCallCharges::UpdateTarifDisplay()
{
    // Nothing changes when there is no current tariff; the previous contents stay.
    const std::optional<TariffDraft> shown = m_editing.CurrentTariff();
    if (!shown)
        return;
    const TariffDraft &d = *shown;
    ApplyDecimals();
    LoadFields(d);

    // View mode: every rule control is hidden and the rule is described in m_valueLabel alone.
    for (QPushButton *b : m_days)
        b->hide();
    m_date1->hide();
    m_date2->hide();
    m_minus->hide();
    m_plus->hide();
    m_valueLabel->show();
    m_when->SetValue(d.WhenKind - 1);
    m_when->setText(TariffTexts::DayRuleCaption(d.WhenKind));
    // The every-day rule carries no value, so it is reset to 0 whatever the record holds.
    m_whenValue = d.WhenKind == TariffWhen::EveryDay ? 0 : d.WhenValue;
    const auto dateText = [this](double serial) {
        return m_work.Formats().ShortDateText(SerialToDate(serial));
    };
    switch (d.WhenKind) {
    case TariffWhen::Weekdays:
        for (int day = 1; day <= 7; ++day)
            m_days[size_t(day - 1)]->setChecked(d.WhenValue & WeekdayBit(day));
        m_valueLabel->setText(TariffTexts::WeekdaySetText(d.WhenValue));
        break;
    case TariffWhen::Date:
        SetDateButton(0, d.WhenDate, TariffTexts::DatePrefix());
        // Reuses the text SetDateButton just wrote, prefix included.
        m_valueLabel->setText(m_date1->text());
        break;
    case TariffWhen::DateRange:
        SetDateButton(0, d.WhenDate, TariffTexts::FromPrefix());
        SetDateButton(1, d.WhenDateTo, TariffTexts::ToPrefix());
        // Built directly from the serials because the two buttons are hidden here.
        m_valueLabel->setText(TariffTexts::FromPrefix() + dateText(d.WhenDate) +
                              TariffTexts::RangeToSeparator() + dateText(d.WhenDateTo));
        break;
    default:
        m_valueLabel->setText(TariffTexts::StoredValueText(d.WhenKind, d.WhenValue));
        break;
    }
    m_startText->setText(TariffTexts::TimeOfDayText(d.StartTime));
    m_endText->setText(TariffTexts::TimeOfDayText(d.EndTime));
}

void TCallCharges::LoadFields(const TariffDraft &d)
{
    m_name->setText(d.Name);
    int h = 0;
    int m = 0;
    int s = 0;
    // Each setValue below emits valueChanged, so the dial is redrawn from half-loaded times. The
    // TimeFieldChanged call at the end draws the final window, and also covers fields whose value
    // did not change and so emitted nothing.
    SplitTimeOfDay(d.StartTime, h, m, s);
    m_start[0]->setValue(h);
    m_start[1]->setValue(m);
    m_start[2]->setValue(s);
    SplitTimeOfDay(d.EndTime, h, m, s);
    m_end[0]->setValue(h);
    m_end[1]->setValue(m);
    m_end[2]->setValue(s);
    m_minStart->setValue(d.MinChargeStart);
    m_minDuration->setValue(d.MinChargeDuration);
    m_unitSeconds->setValue(d.UnitSeconds);
    // SetUnit runs after m_unitSeconds is set, so for a non-pulse unit the loaded seconds are
    // replaced by UnitSecondsFor's result.
    SetUnit(d.ChargeUnit);
    SetType(d.ChargeType);
    m_cost->SetMoney(d.UnitCost);
    m_minimum->SetMoney(d.MinimumCharge);
    TimeFieldChanged();
}

void TCallCharges::SetUnit(int unit)
{
    m_unit->SetValue(unit);
    m_unit->setText(TariffTexts::ChargeUnitCaption(unit));
    const bool pulse = unit == TariffUnit::PerPulse;
    // Only the per-pulse unit lets the user enter seconds. Every other unit derives them, and the
    // field and its caption are hidden.
    if (!pulse)
        m_unitSeconds->setValue(UnitSecondsFor(unit, m_unitSeconds->value()));
    m_unitSeconds->setVisible(pulse);
    m_unitSecondsCaption->setVisible(pulse);
}

void TCallCharges::SetType(int type)
{
    m_type->SetValue(type);
    m_type->setText(TariffTexts::ChargeTypeCaption(type));
    // The cost caption's wording depends on the charge type.
    m_costCaption->setText(TariffTexts::CostCaption(type));
}

// Edit-mode counterpart of UpdateTarifDisplay's rule section: shows only the controls the current
// kind needs. keepValue true, used by Edit, keeps the loaded m_whenValue. False passes it through
// ChosenKindValue for the kind.
void TCallCharges::UpdateTariffWhenDisplay(bool keepValue)
{
    for (QPushButton *b : m_days)
        b->hide();
    m_valueLabel->hide();
    m_minus->hide();
    m_plus->hide();
    m_date1->hide();
    m_date2->hide();
    const int kind = m_when->Value() + 1;
    if (!keepValue)
        m_whenValue = ChosenKindValue(kind, m_whenValue);
    switch (kind) {
    case TariffWhen::EveryDay:
        m_valueLabel->setText(TariffTexts::EveryDayChosenText());
        m_valueLabel->show();
        break;
    case TariffWhen::Weekdays:
        // Shows the day buttons but leaves the label hidden. m_whenValue is rebuilt only by a dial
        // click or by Save.
        for (QPushButton *b : m_days)
            b->show();
        break;
    case TariffWhen::DayOfMonth:
    case TariffWhen::Month:
    case TariffWhen::Year:
        // Day-of-month, month and year rules share one numeric value, which the minus and plus
        // buttons step.
        ShowValue();
        m_valueLabel->show();
        m_minus->show();
        m_plus->show();
        break;
    case TariffWhen::Date:
        m_date1->show();
        break;
    case TariffWhen::DateRange:
        m_date1->show();
        m_date2->show();
        break;
    }
}

void TCallCharges::ShowValue()
{
    m_valueLabel->setText(TariffTexts::StoredValueText(m_when->Value() + 1, m_whenValue));
}

void TCallCharges::StepValue(int delta)
{
    // StepWhenValue gets the kind, so each kind can apply its own range to the step.
    m_whenValue = StepWhenValue(m_when->Value() + 1, m_whenValue, delta);
    ShowValue();
}

void TCallCharges::RebuildWeekdays()
{
    // Bitmask of the pressed day buttons, one WeekdayBit per day 1 to 7. For example, with only
    // days 1 and 2 pressed, set is WeekdayBit(1) | WeekdayBit(2).
    int set = 0;
    for (int day = 1; day <= 7; ++day) {
        if (m_days[size_t(day - 1)]->isChecked())
            set |= WeekdayBit(day);
    }
    m_whenValue = set;
    m_valueLabel->setText(TariffTexts::WeekdaySetText(set));
}

void TCallCharges::OpenCalendar(int which)
{
    // Remembers which button opened the calendar; DatePicked writes the chosen date there.
    m_calendarFor = which;
    const double serial = which == 0 ? m_date1Serial : m_date2Serial;
    // A serial of 0 means no date is set, so the calendar opens on today's date from the workspace
    // clock.
    const QDate date = serial != 0 ? SerialToDate(serial) : m_work.GetClock().Today();
    m_calendar->ShowBelow(which == 0 ? m_date1 : m_date2, date);
}

void TCallCharges::DatePicked(QDate date)
{
    // Picked dates are written with an empty prefix.
    SetDateButton(m_calendarFor, DateToSerial(date), QString());
}

void TCallCharges::SetDateButton(int which, double serial, const QString &prefix)
{
    // Drops the fraction (time of day), so the stored serial is a whole day. A serial of 0 shows
    // as "-".
    const double whole = std::floor(serial);
    (which == 0 ? m_date1Serial : m_date2Serial) = whole;
    const QString text =
        whole != 0 ? m_work.Formats().ShortDateText(SerialToDate(whole)) : QStringLiteral("-");
    (which == 0 ? m_date1 : m_date2)->setText(prefix + text);
}

void TCallCharges::TimeFieldChanged()
{
    // Reads every field through Draft, so the dial shows exactly the times Save would store.
    const TariffDraft d = Draft();
    m_dial->SetWindow(d.StartTime, d.EndTime);
}

TariffDraft TCallCharges::Draft() const
{
    TariffDraft d;
    d.Name = m_name->text();
    d.StartTime = TimeOfDay(m_start[0]->value(), m_start[1]->value(), m_start[2]->value());
    d.EndTime = TimeOfDay(m_end[0]->value(), m_end[1]->value(), m_end[2]->value());
    d.ChargeUnit = m_unit->Value();
    // Seconds go through UnitSecondsFor again, so hidden non-pulse values follow the unit rather
    // than the field.
    d.UnitSeconds = UnitSecondsFor(d.ChargeUnit, m_unitSeconds->value());
    d.ChargeType = m_type->Value();
    d.UnitCost = m_cost->GetMoney();
    d.MinimumCharge = m_minimum->GetMoney();
    d.MinChargeStart = m_minStart->value();
    d.MinChargeDuration = m_minDuration->value();
    // Both date serials are copied whatever the rule kind, so a non-date rule still carries the
    // last dates shown.
    d.WhenKind = m_when->Value() + 1;
    d.WhenValue = m_whenValue;
    d.WhenDate = m_date1Serial;
    d.WhenDateTo = m_date2Serial;
    return d;
}

void TCallCharges::ShowEditFields()
{
    m_name->setReadOnly(false);
    // In edit mode the time spin boxes replace the read-only text labels.
    for (QSpinBox *box : {m_start[0], m_start[1], m_start[2], m_end[0], m_end[1], m_end[2]}) {
        box->show();
        box->setReadOnly(false);
    }
    m_startText->hide();
    m_endText->hide();
    for (QSpinBox *box : {m_unitSeconds, m_minStart, m_minDuration})
        box->setReadOnly(false);
    m_cost->setReadOnly(false);
    m_minimum->setReadOnly(false);
    for (QWidget *w : {static_cast<QWidget *>(m_unit), static_cast<QWidget *>(m_type),
                       static_cast<QWidget *>(m_when), static_cast<QWidget *>(m_minus),
                       static_cast<QWidget *>(m_plus), static_cast<QWidget *>(m_date1),
                       static_cast<QWidget *>(m_date2)})
        w->setEnabled(true);
    for (QPushButton *b : m_days)
        b->setEnabled(true);
}

void TCallCharges::HideEditFields()
{
    m_name->setReadOnly(true);
    for (QSpinBox *box : {m_start[0], m_start[1], m_start[2], m_end[0], m_end[1], m_end[2]}) {
        box->hide();
        box->setReadOnly(true);
    }
    m_startText->show();
    m_endText->show();
    for (QSpinBox *box : {m_unitSeconds, m_minStart, m_minDuration})
        box->setReadOnly(true);
    m_cost->setReadOnly(true);
    m_minimum->setReadOnly(true);
    // Closes any open drop-down and the calendar, so none stays usable after the panel turns
    // read-only.
    m_menus->CloseAllExcept(nullptr);
    m_calendar->hide();
    for (QWidget *w : {static_cast<QWidget *>(m_unit), static_cast<QWidget *>(m_type),
                       static_cast<QWidget *>(m_when), static_cast<QWidget *>(m_minus),
                       static_cast<QWidget *>(m_plus), static_cast<QWidget *>(m_date1),
                       static_cast<QWidget *>(m_date2)})
        w->setEnabled(false);
    for (QPushButton *b : m_days)
        b->setEnabled(false);
}

void TCallCharges::ButtonNewClick()
{
    if (IsEditing())
        return;
    // BeginAdd gets the rule kind and value now shown and may refuse by returning nothing.
    const std::optional<TariffDraft> fresh = m_editing.BeginAdd(m_when->Value() + 1, m_whenValue);
    if (!fresh)
        return;
    // The day rule, the day buttons and the dates stay as they were shown.
    LoadFields(*fresh);
    // LoadFields does not touch the rule, so the new record's value is taken here.
    // UpdateTariffWhenDisplay(false) then passes it through ChosenKindValue.
    m_whenValue = fresh->WhenValue;
    ShowEditFields();
    SetEditing(true);
    UpdateTariffWhenDisplay(false);
}

void TCallCharges::ButtonEditClick()
{
    if (IsEditing())
        return;
    // BeginEdit may refuse, and then the panel stays in view mode.
    const std::optional<TariffDraft> current = m_editing.BeginEdit();
    if (!current)
        return;
    // Reloads the stored record, including its day buttons and dates, before the fields turn
    // editable.
    UpdateTarifDisplay();
    ShowEditFields();
    SetEditing(true);
    // True: keeps the stored rule value instead of resetting it for the kind.
    UpdateTariffWhenDisplay(true);
}

void TCallCharges::ButtonSaveClick()
{
    if (!IsEditing())
        return;
    // Updates the bitmask from the buttons in case days were toggled without a dial click.
    if (m_when->Value() + 1 == TariffWhen::Weekdays)
        RebuildWeekdays();
    // A false result still closes the editor when TariffEditing has itself left editing.
    if (!m_editing.Save(Draft()) && m_editing.IsEditing())
        return; // refused: the edit stays open
    HideEditFields();
    SetEditing(false);
    UpdateTarifDisplay();
}

void TCallCharges::ButtonCancelClick()
{
    if (!IsEditing())
        return;
    m_editing.Cancel();
    HideEditFields();
    SetEditing(false);
    UpdateTarifDisplay();
}

void TCallCharges::ButtonDeleteClick()
{
    if (IsEditing())
        return;
    // The display is reloaded only when the delete went through.
    if (m_editing.Delete())
        UpdateTarifDisplay();
}
