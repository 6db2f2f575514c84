/*
 * Shows and edits the workspace's current provider record: usage figures, monthly charges, start
 * date and data allowance. UpdateProviderDisplay copies the record into the widgets with m_loading
 * set, so the value changes it causes do not recalculate. CalcTodateProviderCost then works out
 * the charges to date from the shown values and writes them into the record. Edit unlocks the
 * fields. Save stores the charges into the record, tells the workspace the provider table changed,
 * and writes the allowance only if it differs from the one read. Cancel shows the record again.
 */
#include "gui/editors/provideredit.h"

#include "base/core/dateserial.h"
#include "base/core/formats.h"
#include "base/core/prompter.h"
#include "base/core/workspace.h"
#include "base/dialup/dialupservice.h"
#include "base/platform/clock.h"
#include "gui/editors/moneyfield.h"
#include "gui/widgets/popupcalendar.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QDoubleSpinBox>
#include <QGridLayout>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

#include <cmath>

TProviderEdit::TProviderEdit(Workspace &work, Prompter &prompts, DialUpService *dialUp,
                             QWidget *parent)
    : EditorPanel(parent), m_work(work), m_prompts(prompts), m_dialUp(dialUp)
{
    setObjectName(QStringLiteral("TProviderEdit"));
    BuildControls();
    SetFieldsEditable(false);
    UpdateProviderDisplay();
}

void TProviderEdit::BuildControls()
{
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(4, 4, 4, 4);

    m_heading = new QLabel(this);
    m_heading->setObjectName(QStringLiteral("LabelProviderName"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    // The provider name is shown bold and a fifth larger than the panel font.
    bold.setPointSizeF(bold.pointSizeF() * 1.2);
    m_heading->setFont(bold);
    layout->addWidget(m_heading);

    auto *grid = new QGridLayout;
    grid->setHorizontalSpacing(8);
    const QString columns[] = {tr("Duration"), tr("Dial-up Connection Cost"), tr("Calls")};
    const QString rows[] = {tr("Today"), tr("This Month"), tr("Todate")};
    for (int c = 0; c < 3; ++c) {
        auto *caption = new QLabel(columns[c], this);
        caption->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
        grid->addWidget(caption, 0, c + 1);
    }
    for (int r = 0; r < 3; ++r) {
        grid->addWidget(new QLabel(rows[r], this), r + 1, 0);
        for (int c = 0; c < 3; ++c) {
            auto *cell = new QLabel(this);
            cell->setObjectName(QStringLiteral("Usage%1%2").arg(r).arg(c));
            cell->setFrameShape(QFrame::StyledPanel);
            cell->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
            grid->addWidget(cell, r + 1, c + 1);
            // Cells are stored row by row, with row r and column c at r * 3 + c. For example, this
            // month's calls (row 1, column 2) go at 5.
            m_usage[size_t(r * 3 + c)] = cell;
        }
    }
    layout->addLayout(grid);

    auto *form = new QGridLayout;
    form->addWidget(new QLabel(tr("Monthly Fee"), this), 0, 0);
    m_fee = new MoneyField(this);
    m_fee->setObjectName(QStringLiteral("EditMonthlyFee"));
    form->addWidget(m_fee, 0, 1);
    form->addWidget(new QLabel(tr("Monthly max hours"), this), 1, 0);
    m_maxHours = new QSpinBox(this);
    m_maxHours->setObjectName(QStringLiteral("EditMonthlyMaxHours"));
    m_maxHours->setRange(0, MaxMonthlyHours);
    m_maxHours->setButtonSymbols(QAbstractSpinBox::NoButtons);
    m_maxHours->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addWidget(m_maxHours, 1, 1);
    form->addWidget(new QLabel(tr("Every excess hour, add"), this), 2, 0);
    m_excess = new MoneyField(this);
    m_excess->setObjectName(QStringLiteral("EditExcessHourCost"));
    form->addWidget(m_excess, 2, 1);
    form->addWidget(new QLabel(tr("Date started"), this), 3, 0);
    m_date = new QPushButton(this);
    m_date->setObjectName(QStringLiteral("ButtonDateStarted"));
    form->addWidget(m_date, 3, 1);
    form->addWidget(new QLabel(tr("Charges Todate"), this), 4, 0);
    m_charges = new QLineEdit(this);
    m_charges->setObjectName(QStringLiteral("EditChargesTodate"));
    m_charges->setReadOnly(true);
    m_charges->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    form->addWidget(m_charges, 4, 1);
    form->setColumnStretch(2, 1);
    layout->addLayout(form);
    layout->addWidget(BuildAllowanceControls());

    m_connection = new QPushButton(tr("Dailup Connection Properties"), this);
    m_connection->setObjectName(QStringLiteral("ButtonEditConnection"));
    m_connection->setToolTip(tr("Edit Dialup connection"));
    // The connection button appears only with a dial-up service that can edit entries.
    m_connection->setVisible(m_dialUp && m_dialUp->HasEntryEditor());
    layout->addWidget(m_connection, 0, Qt::AlignLeft);
    layout->addStretch(1);

    m_calendar = new PopupCalendar(this);
    m_calendar->setObjectName(QStringLiteral("Calendar"));

    connect(m_date, &QPushButton::clicked, this, [this] {
        // The calendar opens at the start date, or at today when the record has none.
        const QDate date =
            HasStartDate(m_dateSerial) ? SerialToDate(m_dateSerial) : m_work.GetClock().Today();
        m_calendar->ShowBelow(m_date, date);
    });
    connect(m_calendar, &PopupCalendar::DatePicked, this, &TProviderEdit::DatePicked);
    connect(m_connection, &QPushButton::clicked, this, &TProviderEdit::ButtonEditConnectionClick);
    // Value changes go through FieldTyped, which recalculates only for the user's own typing.
    connect(m_fee, &MoneyField::valueChanged, this, [this] { FieldTyped(m_fee); });
    connect(m_excess, &MoneyField::valueChanged, this, [this] { FieldTyped(m_excess); });
    connect(m_maxHours, &QSpinBox::valueChanged, this, [this] { FieldTyped(m_maxHours); });
}

QWidget *TProviderEdit::BuildAllowanceControls()
{
    auto *box = new QGroupBox(tr("Data allowance"), this);
    box->setObjectName(QStringLiteral("GroupAllowance"));
    auto *grid = new QGridLayout(box);
    auto *amountLabel = new QLabel(tr("&Allowance each period"), box);
    grid->addWidget(amountLabel, 0, 0);
    m_allowance = new QDoubleSpinBox(box);
    m_allowance->setObjectName(QStringLiteral("EditAllowance"));
    m_allowance->setDecimals(1);
    m_allowance->setRange(0, 999999.9);
    // At the minimum, 0, the box shows None instead of a number.
    m_allowance->setSpecialValueText(tr("None"));
    m_allowance->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_allowance->setToolTip(tr("How much may be received and sent together in a billing period; "
                               "None for no allowance"));
    amountLabel->setBuddy(m_allowance);
    grid->addWidget(m_allowance, 0, 1);
    m_allowanceUnit = new QComboBox(box);
    m_allowanceUnit->setObjectName(QStringLiteral("ComboAllowanceUnit"));
    // Each unit carries its enum value as item data, which ShowAllowance and Allowance convert to
    // and from the enum.
    m_allowanceUnit->addItem(tr("MB"), int(AllowanceUnit::MB));
    m_allowanceUnit->addItem(tr("GB"), int(AllowanceUnit::GB));
    grid->addWidget(m_allowanceUnit, 0, 2);
    auto *dayLabel = new QLabel(tr("&Period starts on day"), box);
    grid->addWidget(dayLabel, 1, 0);
    m_startDay = new QSpinBox(box);
    m_startDay->setObjectName(QStringLiteral("EditPeriodStartDay"));
    m_startDay->setRange(1, 31);
    m_startDay->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    m_startDay->setToolTip(tr("The day of the month a new billing period begins; in a month "
                              "without that day, its last day"));
    dayLabel->setBuddy(m_startDay);
    grid->addWidget(m_startDay, 1, 1);
    m_disconnect = new QCheckBox(tr("&Disconnect when it is used up"), box);
    m_disconnect->setObjectName(QStringLiteral("CheckDisconnectWhenUsedUp"));
    m_disconnect->setToolTip(tr("At 100 % the connection ends after the alarms' countdown, "
                                "which can call it off"));
    grid->addWidget(m_disconnect, 2, 0, 1, 3);
    grid->setColumnStretch(3, 1);
    return box;
}

void TProviderEdit::ShowAllowance(const QString &provider)
{
    // Both the stored allowance and the amount it was shown as are kept, so Allowance can tell
    // whether the user changed the figure.
    m_storedAllowance = ReadAllowance(m_work.Store(), provider);
    m_shownAmount = AmountOf(m_storedAllowance.Bytes);
    m_allowance->setValue(m_shownAmount.Amount);
    m_allowanceUnit->setCurrentIndex(m_allowanceUnit->findData(int(m_shownAmount.Unit)));
    m_startDay->setValue(m_storedAllowance.PeriodStartDay);
    m_disconnect->setChecked(m_storedAllowance.DisconnectWhenUsedUp);
}

DataAllowance TProviderEdit::Allowance() const
{
    const auto unit = AllowanceUnit(m_allowanceUnit->currentData().toInt());
    const double amount = m_allowance->value();
    // An unchanged amount and unit give back the stored bytes exactly. Only an edit goes through
    // BytesOf, so the one-decimal display does not alter an untouched allowance.
    const bool untouched = unit == m_shownAmount.Unit && amount == m_shownAmount.Amount;
    return {untouched ? m_storedAllowance.Bytes : BytesOf(amount, unit), m_startDay->value(),
            m_disconnect->isChecked()};
}

void TProviderEdit::showEvent(QShowEvent *event)
{
    EditorPanel::showEvent(event);
    // The refresh on show is skipped while editing, so typed values survive the panel being hidden
    // and shown again.
    if (!IsEditing())
        UpdateProviderDisplay();
}

rprovider *TProviderEdit::CurrentProvider()
{
    ProviderTable &table = m_work.Providers();
    // Returns nullptr for an empty table or a current index past its end. Otherwise the pointer
    // points into the table's records.
    if (table.Count == 0 || table.Current >= table.Count)
        return nullptr;
    return &table.Records[table.Current];
}

void TProviderEdit::UpdateProviderDisplay()
{
    const rprovider *p = CurrentProvider();
    if (!p)
        return;
    const DisplayFormats &formats = m_work.Formats();
    // Set while the widgets are filled, so their change signals do not start a recalculation for
    // every field.
    m_loading = true;
    m_heading->setText(p->ProviderName);
    const qint32 seconds[] = {p->TodaySeconds, p->MonthSeconds, p->TodateSeconds};
    const Money costs[] = {p->TodayCost, p->MonthCost, p->TodateCost};
    const int calls[] = {p->TodayCalls, p->MonthCalls, p->TodateCalls};
    for (int r = 0; r < 3; ++r) {
        // The trailing space keeps each right-aligned figure off the cell's frame.
        UsageCell(r, 0)->setText(DisplayFormats::FormatLongDuration(seconds[r]) + u' ');
        UsageCell(r, 1)->setText(formats.FormatMoney(costs[r]) + u' ');
        UsageCell(r, 2)->setText(QString::number(calls[r]) + u' ');
    }
    const int places = formats.DisplayDecimalPlaces();
    // Decimals are set before the amounts, and SetMoney keeps the exact amount, so a price with
    // more places than shown is not rounded.
    m_fee->SetDecimalPlaces(places);
    m_excess->SetDecimalPlaces(places);
    m_fee->SetMoney(p->MonthlyFee);
    m_excess->SetMoney(p->ExcessHourCost);
    m_maxHours->setValue(p->MonthlyMaxHours);
    SetDate(p->DateStarted);
    ShowAllowance(p->ProviderName);
    // Cleared before the recalculation, which then runs once with every field filled.
    m_loading = false;
    CalcTodateProviderCost();
}

ProviderCharges TProviderEdit::Charges() const
{
    // Fee and excess come from MoneyField::GetMoney, which gives the stored amount unless the user
    // changed it.
    return {m_dateSerial, m_fee->GetMoney(), m_maxHours->value(), m_excess->GetMoney()};
}

void TProviderEdit::CalcTodateProviderCost()
{
    rprovider *p = CurrentProvider();
    if (!p)
        return;
    // The wait cursor is shown while the charges are calculated over the call log.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const std::optional<Money> charges = ::CalcTodateProviderCost(
        Charges(), m_work.CallLog(), m_work.Providers().Current, m_work.GetClock().NowSerial());
    QApplication::restoreOverrideCursor();
    // With no result the record keeps its previous charges, which are shown either way.
    if (charges)
        p->ChargesTodate = *charges;
    m_charges->setText(m_work.Formats().FormatMoney(p->ChargesTodate));
}

void TProviderEdit::FieldTyped(QWidget *field)
{
    // Signals that arrive while loading, or from a field without focus such as one set by code,
    // are ignored.
    if (m_loading || !field->hasFocus())
        return;
    CalcTodateProviderCost();
}

void TProviderEdit::SetDate(double serial)
{
    // Drops the time of day, so a serial of 45000.75 becomes 45000. A serial that HasStartDate
    // rejects is shown as a dash.
    m_dateSerial = std::floor(serial);
    m_date->setText(HasStartDate(m_dateSerial)
                        ? m_work.Formats().ShortDateText(SerialToDate(m_dateSerial))
                        : QStringLiteral("-"));
}

void TProviderEdit::DatePicked(QDate date)
{
    // A picked date takes effect on the charges to date at once.
    SetDate(DateToSerial(date));
    CalcTodateProviderCost();
}

void TProviderEdit::SetFieldsEditable(bool editable)
{
    m_fee->setReadOnly(!editable);
    m_excess->setReadOnly(!editable);
    m_maxHours->setReadOnly(!editable);
    m_allowance->setReadOnly(!editable);
    m_allowanceUnit->setEnabled(editable);
    m_startDay->setReadOnly(!editable);
    m_disconnect->setEnabled(editable);
    m_date->setEnabled(editable);
    // The connection button works the other way round: it can be used only while browsing.
    m_connection->setEnabled(!editable);
    // Leaving editing also closes a calendar left open.
    if (!editable)
        m_calendar->hide();
}

void TProviderEdit::ButtonEditClick()
{
    // There is nothing to edit without a current provider.
    if (IsEditing() || !CurrentProvider())
        return;
    // Refreshes first, so editing starts from the record as stored.
    UpdateProviderDisplay();
    SetFieldsEditable(true);
    SetEditing(true);
}

void TProviderEdit::ButtonSaveClick()
{
    if (!IsEditing())
        return;
    // Editing ends before storing, so if the provider has gone, the panel still returns to
    // browsing with nothing stored.
    SetFieldsEditable(false);
    SetEditing(false);
    if (rprovider *p = CurrentProvider()) {
        StoreProviderCharges(*p, Charges());
        m_work.NotifyTableChanged(DataFileId::Providers);
        const DataAllowance allowance = Allowance();
        // The allowance is written and the settings saved only when it differs from the one read.
        if (allowance != m_storedAllowance) {
            WriteAllowance(m_work.Store(), p->ProviderName, allowance);
            m_work.SaveSettings();
        }
    }
    // Shows the record as stored, including the recalculated charges.
    UpdateProviderDisplay();
}

void TProviderEdit::ButtonCancelClick()
{
    if (!IsEditing())
        return;
    // Discards the typed values by showing the record again.
    SetFieldsEditable(false);
    SetEditing(false);
    UpdateProviderDisplay();
}

void TProviderEdit::ButtonEditConnectionClick()
{
    const rprovider *p = CurrentProvider();
    if (!p || !m_dialUp)
        return;
    // A non-zero result from EditEntry is treated as the provider having no dial-up entry, and the
    // user is warned.
    if (m_dialUp->EditEntry(p->ProviderName) != 0) {
        m_prompts.ShowNotice(
            Prompter::Warning,
            tr("This Provider is not an active Dialup Networking Connection in your "
               "NetworkManager."));
    }
}
