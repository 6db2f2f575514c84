/*
 * Edits one call-log entry in a dialog and hands back the edited values through Values(). Six spin
 * boxes hold the start and end hours, minutes and seconds. Each change passes through TimeChanged,
 * which corrects the value with CallEditRules and recomputes the read-only duration from all
 * fields. The cost field accepts only number-like text with the given decimal separator.
 */
#include "gui/calllog/editcall.h"

#include "base/calllog/calllogtexts.h"

#include <QDateEdit>
#include <QDialogButtonBox>
#include <QFormLayout>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QRegularExpressionValidator>
#include <QScreen>
#include <QSpinBox>
#include <QVBoxLayout>

TEditCall::TEditCall(const QString &providerName, const CallEdit &values, QChar decimalSeparator,
                     HelpTopicFunction help, QWidget *parent)
    : QDialog(parent), m_original(values), m_decimalSeparator(decimalSeparator),
      m_help(std::move(help))
{
    setObjectName(QStringLiteral("TEditCall"));
    setWindowTitle(tr("Tollbeam - Edit Call Log Entry"));
    // Window-modal: input to the parent window is blocked, not input to the whole program.
    setWindowModality(Qt::WindowModal);

    auto *form = new QFormLayout;

    auto *provider = new QLineEdit(providerName, this);
    provider->setObjectName(QStringLiteral("EditProvider"));
    provider->setReadOnly(true);
    form->addRow(tr("Connected by"), provider);

    auto timeRow = [this](int first, const int values[3]) {
        auto *row = new QHBoxLayout;
        for (int i = 0; i < 3; ++i) {
            auto *field = new QSpinBox(this);
            field->setObjectName(QStringLiteral("EditTime%1").arg(first + i));
            // Two characters at most; values past the limits are corrected
            // as they are typed rather than refused.
            field->setRange(-9, 99);
            // The value is set before valueChanged is connected, so building the rows never calls
            // TimeChanged. That call would read dates, later spin boxes and duration fields that
            // do not exist yet.
            field->setValue(values[i]);
            field->setFixedWidth(56);
            m_time[size_t(first + i)] = field;
            row->addWidget(field);
            // Boxes are numbered 0 to 5: start hour, minute and second, then end hour, minute and
            // second. TimeChanged and Values rely on this order.
            const int index = first + i;
            connect(field, &QSpinBox::valueChanged, this, [this, index] { TimeChanged(index); });
        }
        row->addStretch();
        return row;
    };
    const int start[3] = {values.StartHour, values.StartMinute, values.StartSecond};
    const int end[3] = {values.EndHour, values.EndMinute, values.EndSecond};
    form->addRow(tr("Time started connection"), timeRow(0, start));
    form->addRow(tr("Time finished connection"), timeRow(3, end));

    m_startDate = new QDateEdit(values.StartDate, this);
    m_startDate->setObjectName(QStringLiteral("EditStartDate"));
    m_startDate->setCalendarPopup(true);
    m_endDate = new QDateEdit(values.EndDate, this);
    m_endDate->setObjectName(QStringLiteral("EditEndDate"));
    m_endDate->setCalendarPopup(true);
    form->addRow(tr("Start of connection"), m_startDate);
    form->addRow(tr("End of connection"), m_endDate);

    auto *durationRow = new QHBoxLayout;
    for (int i = 0; i < 3; ++i) {
        auto *field = new QLineEdit(this);
        field->setObjectName(QStringLiteral("EditDuration%1").arg(i));
        field->setReadOnly(true);
        field->setFixedWidth(56);
        m_duration[size_t(i)] = field;
        durationRow->addWidget(field);
    }
    durationRow->addStretch();
    form->addRow(tr("Duration of session"), durationRow);

    m_cost = new QLineEdit(CallEditRules::CostText(values.Cost, decimalSeparator), this);
    m_cost->setObjectName(QStringLiteral("EditCost"));
    // The separator is escaped so that a '.' separator matches only a dot. With ',' the pattern
    // accepts "-12,50" and partial input such as "-" or "12,", but not a second separator or
    // letters. Integer digits stop at 14.
    const QString separator = QRegularExpression::escape(QString(decimalSeparator));
    m_cost->setValidator(new QRegularExpressionValidator(
        QRegularExpression(QStringLiteral("-?\\d{0,14}(%1\\d*)?").arg(separator)), m_cost));
    form->addRow(tr("Cost of session"), m_cost);

    auto *buttons = new QDialogButtonBox(this);
    QPushButton *helpButton = buttons->addButton(tr("Help"), QDialogButtonBox::HelpRole);
    helpButton->setObjectName(QStringLiteral("ButtonHelp"));
    helpButton->setToolTip(tr("Help"));
    QPushButton *ok = buttons->addButton(tr("OK"), QDialogButtonBox::AcceptRole);
    ok->setObjectName(QStringLiteral("ButtonOK"));
    ok->setDefault(true);
    QPushButton *cancel = buttons->addButton(tr("Cancel"), QDialogButtonBox::RejectRole);
    cancel->setObjectName(QStringLiteral("ButtonCancel"));
    cancel->setToolTip(tr("Close"));
    connect(buttons, &QDialogButtonBox::accepted, this, &QDialog::accept);
    connect(buttons, &QDialogButtonBox::rejected, this, &QDialog::reject);
    // Help does nothing when no help function was given.
    connect(helpButton, &QPushButton::clicked, this, [this] {
        if (m_help)
            m_help(CallLogTexts::EditHelpTopic());
    });

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addWidget(buttons);

    // The duration shows the entry's own until a time changes.
    ShowDuration(values.EntryDuration);
}

void TEditCall::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // The dialog is centred only on its first show; later shows keep wherever the user moved it.
    if (m_centred)
        return;
    m_centred = true;
    // Uses the dialog's own screen, or the primary screen when it has none yet. With neither, the
    // dialog stays where it is.
    if (QScreen *screen = this->screen() ? this->screen() : QGuiApplication::primaryScreen()) {
        QRect frame = frameGeometry();
        frame.moveCenter(screen->availableGeometry().center());
        move(frame.topLeft());
    }
}

void TEditCall::TimeChanged(int field)
{
    QSpinBox *box = m_time[size_t(field)];
    const int value = box->value();
    // Fields 0 and 3 are hours and get the hour limits; the other four get the minute-and-second
    // limits.
    const int corrected = field % 3 == 0 ? CallEditRules::ClampHours(value)
                                         : CallEditRules::ClampMinutesOrSeconds(value);
    // The duration is left to the nested call, so it is computed once and only from corrected
    // values.
    if (corrected != value) {
        box->setValue(corrected); // comes back here with the corrected value
        return;
    }
    ShowDuration(CallEditRules::DurationOf(Values()));
}

void TEditCall::ShowDuration(qint64 seconds)
{
    // The seconds are split into hours, minutes and seconds, each shown in its own field.
    const DurationParts parts = CallEditRules::SplitDuration(seconds);
    m_duration[0]->setText(QString::number(parts.Hours));
    m_duration[1]->setText(QString::number(parts.Minutes));
    m_duration[2]->setText(QString::number(parts.Seconds));
}

CallEdit TEditCall::Values() const
{
    CallEdit v;
    // The entry's own duration is carried through unchanged. Times and dates are read from the
    // fields as they stand.
    v.EntryDuration = m_original.EntryDuration;
    v.StartDate = m_startDate->date();
    v.EndDate = m_endDate->date();
    v.StartHour = m_time[0]->value();
    v.StartMinute = m_time[1]->value();
    v.StartSecond = m_time[2]->value();
    v.EndHour = m_time[3]->value();
    v.EndMinute = m_time[4]->value();
    v.EndSecond = m_time[5]->value();
    // When ParseCost yields no value, the entry's original cost is kept.
    v.Cost = CallEditRules::ParseCost(m_cost->text(), m_decimalSeparator).value_or(m_original.Cost);
    return v;
}
