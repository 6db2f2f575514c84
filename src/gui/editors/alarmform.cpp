/*
 * Builds and runs the alarm editor panel: check boxes, text fields, a drop-down of alarm events,
 * and either hour/minute/second boxes or a money field for the chosen event's trigger value. The
 * panel starts read-only and shows the current alarm. Add or Edit gets a draft from m_editing,
 * loads it with LoadFields, unlocks the fields and shows the value input for the kind. Save hands
 * Draft() back to m_editing and Cancel discards it; both end in Leave, which locks the fields and
 * reloads the current alarm. m_kind, set only through SetKind, decides which value input and label
 * appear.
 */
#include "gui/editors/alarmform.h"

#include "base/alarms/alarmkinds.h"
#include "base/core/formats.h"
#include "base/core/workspace.h"
#include "gui/editors/moneyfield.h"
#include "gui/widgets/dropdownmenu.h"

#include <QCheckBox>
#include <QDir>
#include <QFileDialog>
#include <QFrame>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QListWidget>
#include <QPushButton>
#include <QSpinBox>

namespace {

// One part of the time entry: a spin box without arrows, limited to 0..maximum, right-aligned and
// wide enough for three digits plus a 12-pixel margin.
QSpinBox *TimePart(int maximum, const QString &name, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, maximum);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QStringLiteral("000")) + 12);
    return box;
}

} // namespace

// Starts locked with the value inputs hidden, the same state Leave returns to; file choosing
// defaults to DefaultChooser with this panel as parent.
Talarmform::Talarmform(Workspace &work, Prompter &prompts, QWidget *parent)
    : EditorPanel(parent), m_work(work), m_editing(work, prompts)
{
    setObjectName(QStringLiteral("Talarmform"));
    m_chooseFile = [this](FileKind kind, const QString &current) {
        return DefaultChooser(this, kind, current);
    };
    BuildControls();
    SetFieldsEditable(false);
    HideValueFields();
}

void Talarmform::BuildControls()
{
    auto *grid = new QGridLayout(this);
    int row = 0;

    // LoadFields, Draft and SetFieldsEditable reach these boxes by index, so slots 0 to 5 must
    // stay active, auto disconnect, grace, user can deactivate, run application and play sound.
    m_flags[0] = new QCheckBox(tr("Alarm is active"), this);
    m_flags[0]->setObjectName(QStringLiteral("CheckActive"));
    grid->addWidget(m_flags[0], row++, 0, 1, 4);

    grid->addWidget(new QLabel(tr("Description of Alarm"), this), row, 0);
    m_description = new QLineEdit(this);
    m_description->setObjectName(QStringLiteral("EditDescription"));
    m_description->setMaxLength(ralert::DescriptionCapacity);
    grid->addWidget(m_description, row++, 1, 1, 3);

    grid->addWidget(
        new QLabel(tr("Automatically activate this alarm when the following occurs"), this), row++,
        0, 1, 4);
    m_event = new DropDownMenu(EventListWidth, this);
    m_event->setObjectName(QStringLiteral("ButtonEvent"));
    m_event->setStyleSheet(QStringLiteral("text-align: left; padding: 2px 6px;"));
    grid->addWidget(m_event, row++, 0, 1, 4);
    FillEventMenu();

    m_valueCaption = new QLabel(this);
    m_valueCaption->setObjectName(QStringLiteral("LabelValueCaption"));
    grid->addWidget(m_valueCaption, row, 0);
    m_valueLabel = new QLabel(this);
    m_valueLabel->setObjectName(QStringLiteral("LabelValue"));
    grid->addWidget(m_valueLabel, row, 1);
    // The time row and the money field share one grid cell (columns 2 and 3 of this row);
    // ShowValueFields shows at most one of them.
    m_timeRow = new QWidget(this);
    auto *timeLayout = new QHBoxLayout(m_timeRow);
    timeLayout->setContentsMargins(0, 0, 0, 0);
    timeLayout->setSpacing(2);
    m_time[0] = TimePart(MaxAlarmHours, QStringLiteral("EditHours"), m_timeRow);
    m_time[1] = TimePart(59, QStringLiteral("EditMinutes"), m_timeRow);
    m_time[2] = TimePart(59, QStringLiteral("EditSeconds"), m_timeRow);
    timeLayout->addWidget(m_time[0]);
    timeLayout->addWidget(new QLabel(QStringLiteral(":"), m_timeRow));
    timeLayout->addWidget(m_time[1]);
    timeLayout->addWidget(new QLabel(QStringLiteral(":"), m_timeRow));
    timeLayout->addWidget(m_time[2]);
    timeLayout->addStretch(1);
    grid->addWidget(m_timeRow, row, 2, 1, 2);
    m_amount = new MoneyField(this);
    m_amount->setObjectName(QStringLiteral("EditAmount"));
    grid->addWidget(m_amount, row++, 2, 1, 2);

    m_flags[1] = new QCheckBox(tr("Automatically disconnect"), this);
    m_flags[1]->setObjectName(QStringLiteral("CheckAutoDisconnect"));
    grid->addWidget(m_flags[1], row++, 0, 1, 4);
    m_flags[2] = new QCheckBox(tr("Give grace period of"), this);
    m_flags[2]->setObjectName(QStringLiteral("CheckGrace"));
    grid->addWidget(m_flags[2], row, 0);
    m_grace = new QSpinBox(this);
    m_grace->setObjectName(QStringLiteral("EditGraceSeconds"));
    m_grace->setRange(0, 99999);
    m_grace->setButtonSymbols(QAbstractSpinBox::NoButtons);
    grid->addWidget(m_grace, row, 1);
    grid->addWidget(new QLabel(tr("seconds"), this), row++, 2);
    m_flags[3] = new QCheckBox(tr("User can deactivate alarm"), this);
    m_flags[3]->setObjectName(QStringLiteral("CheckUserCanDeactivate"));
    grid->addWidget(m_flags[3], row++, 0, 1, 4);

    m_flags[4] = new QCheckBox(tr("Run application"), this);
    m_flags[4]->setObjectName(QStringLiteral("CheckRunApplication"));
    grid->addWidget(m_flags[4], row, 0);
    m_application = new QLineEdit(this);
    m_application->setObjectName(QStringLiteral("EditApplication"));
    m_application->setMaxLength(ralert::PathCapacity);
    grid->addWidget(m_application, row, 1, 1, 2);
    m_browseApplication = new QPushButton(tr("..."), this);
    m_browseApplication->setObjectName(QStringLiteral("ButtonBrowseApplication"));
    m_browseApplication->setToolTip(tr("Choose the application"));
    grid->addWidget(m_browseApplication, row++, 3);

    m_flags[5] = new QCheckBox(tr("Play sound"), this);
    m_flags[5]->setObjectName(QStringLiteral("CheckPlaySound"));
    grid->addWidget(m_flags[5], row, 0);
    m_sound = new QLineEdit(this);
    m_sound->setObjectName(QStringLiteral("EditSoundFile"));
    m_sound->setMaxLength(ralert::PathCapacity);
    grid->addWidget(m_sound, row, 1, 1, 2);
    m_browseSound = new QPushButton(tr("..."), this);
    m_browseSound->setObjectName(QStringLiteral("ButtonBrowseSound"));
    m_browseSound->setToolTip(tr("Choose the sound file"));
    grid->addWidget(m_browseSound, row++, 3);

    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);

    // Menu values that IsAlarmKind rejects are ignored, so m_kind only ever changes to a real
    // alarm kind.
    connect(m_event, &DropDownMenu::ItemChosen, this, [this](int, int value, const QString &) {
        if (IsAlarmKind(value))
            ChooseEvent(value);
    });
    // Any change to hours, minutes, seconds or the amount redraws the formatted value label at
    // once.
    for (QSpinBox *box : m_time)
        connect(box, &QSpinBox::valueChanged, this, &Talarmform::UpdateValueLabel);
    connect(m_amount, &MoneyField::MoneyEdited, this, &Talarmform::UpdateValueLabel);
    connect(m_browseApplication, &QPushButton::clicked, this, &Talarmform::BrowseApplication);
    connect(m_browseSound, &QPushButton::clicked, this, &Talarmform::BrowseSound);
    // The tooltip follows the text, so a long path can be read in full.
    connect(m_application, &QLineEdit::textChanged, m_application, &QLineEdit::setToolTip);
    connect(m_sound, &QLineEdit::textChanged, m_sound, &QLineEdit::setToolTip);
}

// Adds each group's kinds in order and puts one unselectable separator row before every group but
// the first; with three groups, two separators are added. The separator is the item just added, so
// it is found at ItemCount() - 1 and gets a sunken line as its widget.
void Talarmform::FillEventMenu()
{
    const QList<QList<int>> groups = AlarmMenuGroups();
    for (qsizetype g = 0; g < groups.size(); ++g) {
        if (g > 0) {
            // A line between groups; it cannot be chosen.
            m_event->AddItem(QString(), 0);
            QListWidgetItem *item = m_event->List()->item(m_event->ItemCount() - 1);
            item->setFlags(Qt::NoItemFlags);
            auto *line = new QFrame;
            line->setFrameShape(QFrame::HLine);
            line->setFrameShadow(QFrame::Sunken);
            m_event->List()->setItemWidget(item, line);
        }
        for (int kind : groups[g])
            m_event->AddItem(AlarmKindOf(kind).MenuCaption, kind);
    }
}

// Outside editing, showing the panel reloads the current alarm, so it does not display values from
// before it was hidden.
void Talarmform::showEvent(QShowEvent *event)
{
    EditorPanel::showEvent(event);
    if (!IsEditing())
        UpdateAlertsDisplay();
}

void Talarmform::SetPath(QLineEdit *box, const QString &path)
{
    box->setText(path);
    box->setToolTip(path);
}

void Talarmform::LoadFields(const AlarmDraft &d)
{
    m_flags[0]->setChecked(d.AlarmActive);
    m_flags[1]->setChecked(d.AutoDisconnect);
    m_flags[2]->setChecked(d.GraceOn);
    m_flags[3]->setChecked(d.UserCanDeactivate);
    m_flags[4]->setChecked(d.RunApplication);
    m_flags[5]->setChecked(d.PlaySound);
    m_description->setText(d.Description);
    m_grace->setValue(d.GraceSeconds);
    SetPath(m_application, d.ApplicationPath);
    SetPath(m_sound, d.SoundFile);
    // Both values are kept by Save whatever the kind, so both come from the
    // record (never from the alarm shown before).
    const qint64 t = qMax<qint32>(0, d.TriggerTime);
    // Signals are blocked so the three setValue calls do not each redraw the label; SetKind below
    // calls UpdateValueLabel once with all three parts set.
    const QSignalBlocker b0(m_time[0]), b1(m_time[1]), b2(m_time[2]);
    m_time[0]->setValue(int(qMin<qint64>(t / 3600, MaxAlarmHours)));
    m_time[1]->setValue(int(t / 60 % 60));
    m_time[2]->setValue(int(t % 60));
    m_amount->SetMoney(d.TriggerCost);
    SetKind(d.Kind);
}

void Talarmform::SetKind(int kind)
{
    // Any kind that is not an alarm kind becomes 0, which shows the no-event caption and clears
    // the value caption and label.
    m_kind = IsAlarmKind(kind) ? kind : 0;
    m_event->SetValue(m_kind);
    if (m_kind == 0) {
        m_event->setText(AlarmTexts::NoEventCaption());
        m_valueCaption->clear();
        m_valueLabel->clear();
        return;
    }
    const AlarmKindInfo info = AlarmKindOf(m_kind);
    m_event->setText(info.ButtonCaption);
    m_valueCaption->setText(info.ValueCaption);
    UpdateValueLabel();
}

void Talarmform::UpdateValueLabel()
{
    switch (AlarmKindOf(m_kind).ValueType) {
    case AlarmValueType::Duration:
        // Total seconds from the three boxes, with the hours widened to qint64 before multiplying;
        // 1, 2 and 5 format 3725 seconds.
        m_valueLabel->setText(DisplayFormats::FormatLongDuration(
            qint64(m_time[0]->value()) * 3600 + m_time[1]->value() * 60 + m_time[2]->value()));
        m_valueLabel->setVisible(true);
        break;
    case AlarmValueType::Amount:
        m_valueLabel->setText(m_work.Formats().FormatMoney(m_amount->GetMoney()));
        m_valueLabel->setVisible(true);
        break;
    case AlarmValueType::None:
        m_valueLabel->clear();
        m_valueLabel->setVisible(false);
        break;
    }
}

// Does nothing while editing, so a refresh cannot overwrite unsaved input. When there is no
// current alarm, the fields keep whatever they last showed.
void Talarmform::UpdateAlertsDisplay()
{
    if (IsEditing())
        return;
    const std::optional<AlarmDraft> current = m_editing.CurrentAlarm();
    if (!current)
        return;
    LoadFields(*current);
    HideValueFields();
}

void Talarmform::ChooseEvent(int kind)
{
    if (!IsAlarmKind(kind))
        return;
    // The value inputs appear only while editing; when locked, the kind just updates the caption
    // and label.
    SetKind(kind);
    if (IsEditing())
        ShowValueFields();
}

// The label stays visible for any kind that has a value, next to the matching input.
void Talarmform::ShowValueFields()
{
    const AlarmValueType type = AlarmKindOf(m_kind).ValueType;
    m_timeRow->setVisible(type == AlarmValueType::Duration);
    m_amount->setVisible(type == AlarmValueType::Amount);
    m_valueLabel->setVisible(type != AlarmValueType::None);
}

// The value label is left alone, so a locked panel still shows the trigger value as text.
void Talarmform::HideValueFields()
{
    m_timeRow->setVisible(false);
    m_amount->setVisible(false);
}

// Text fields become read-only rather than disabled, while check boxes, browse buttons and the
// event button are disabled. Locking also closes any open event list.
void Talarmform::SetFieldsEditable(bool editable)
{
    m_description->setReadOnly(!editable);
    m_grace->setReadOnly(!editable);
    m_application->setReadOnly(!editable);
    m_sound->setReadOnly(!editable);
    for (QCheckBox *box : m_flags)
        box->setEnabled(editable);
    m_browseApplication->setEnabled(editable);
    m_browseSound->setEnabled(editable);
    m_event->setEnabled(editable);
    if (!editable)
        m_event->CloseList();
}

// Reads every field, both the time and the amount whatever the kind, so Save keeps both values;
// 1:02:05 gives TriggerTime 3725.
AlarmDraft Talarmform::Draft() const
{
    AlarmDraft d;
    d.Description = m_description->text();
    d.Kind = m_kind;
    d.TriggerTime = m_time[0]->value() * 3600 + m_time[1]->value() * 60 + m_time[2]->value();
    d.TriggerCost = m_amount->GetMoney();
    d.AlarmActive = m_flags[0]->isChecked();
    d.AutoDisconnect = m_flags[1]->isChecked();
    d.GraceOn = m_flags[2]->isChecked();
    d.GraceSeconds = m_grace->value();
    d.UserCanDeactivate = m_flags[3]->isChecked();
    d.RunApplication = m_flags[4]->isChecked();
    d.ApplicationPath = m_application->text();
    d.PlaySound = m_flags[5]->isChecked();
    d.SoundFile = m_sound->text();
    return d;
}

// Ignored while editing. Focus moves to the description only when a draft was obtained.
void Talarmform::Add()
{
    if (IsEditing())
        return;
    if (StartEditing(m_editing.BeginAdd()))
        m_description->setFocus();
}

void Talarmform::Edit()
{
    if (IsEditing())
        return;
    StartEditing(m_editing.BeginEdit());
}

// With no draft the panel stays locked and false is returned. Fields are loaded before they are
// unlocked, and SetEditing(true) comes before ShowValueFields.
bool Talarmform::StartEditing(const std::optional<AlarmDraft> &draft)
{
    if (!draft)
        return false;
    LoadFields(*draft);
    SetFieldsEditable(true);
    SetEditing(true);
    ShowValueFields();
    return true;
}

// Stays in edit mode only when the save fails and m_editing still reports editing; if it fails but
// editing has ended, the panel leaves as well.
void Talarmform::Save()
{
    if (!IsEditing())
        return;
    if (!m_editing.Save(Draft()) && m_editing.IsEditing())
        return;
    Leave();
}

void Talarmform::Cancel()
{
    m_editing.Cancel();
    Leave();
}

// SetEditing(false) must come before UpdateAlertsDisplay, which returns early while editing and
// would otherwise leave the draft on screen.
void Talarmform::Leave()
{
    SetFieldsEditable(false);
    SetEditing(false);
    HideValueFields();
    UpdateAlertsDisplay();
}

// Allowed only outside editing; the display reloads only when the delete succeeds.
void Talarmform::Delete()
{
    if (IsEditing())
        return;
    if (m_editing.Delete())
        UpdateAlertsDisplay();
}

// Works only while editing and when a chooser is set; an empty result keeps the current path.
void Talarmform::BrowseApplication()
{
    if (!IsEditing() || !m_chooseFile)
        return;
    const QString path = m_chooseFile(ApplicationFile, m_application->text());
    if (!path.isEmpty())
        SetPath(m_application, path);
}

void Talarmform::BrowseSound()
{
    if (!IsEditing() || !m_chooseFile)
        return;
    const QString path = m_chooseFile(SoundFile, m_sound->text());
    if (!path.isEmpty())
        SetPath(m_sound, path);
}

// Asks for one existing file, starting at the current path when there is one, as a window-modal
// dialog. Returns the first chosen file, or an empty string on cancel.
QString Talarmform::DefaultChooser(QWidget *parent, FileKind kind, const QString &current)
{
    QFileDialog dialog(parent);
    dialog.setFileMode(QFileDialog::ExistingFile);
    dialog.setAcceptMode(QFileDialog::AcceptOpen);
    if (!current.isEmpty())
        dialog.selectFile(current);
    if (kind == ApplicationFile) {
        dialog.setWindowTitle(tr("Run application"));
        // Programs and scripts are the files marked executable; the desktop's
        // own dialog cannot filter by that, so Qt's dialog is used here.
        dialog.setOption(QFileDialog::DontUseNativeDialog);
        dialog.setNameFilter(tr("Applications (*)"));
        dialog.setFilter(QDir::AllDirs | QDir::Files | QDir::Executable | QDir::NoDotAndDotDot);
    } else {
        dialog.setWindowTitle(tr("Play sound"));
        dialog.setNameFilter(tr("Wav Files (*.wav *.WAV)"));
    }
    dialog.setWindowModality(Qt::WindowModal);
    if (dialog.exec() != QDialog::Accepted || dialog.selectedFiles().isEmpty())
        return {};
    return dialog.selectedFiles().first();
}

// Hands the panel back as an EditorPanel owned by parent.
EditorPanel *CreateAlarmEditor(Workspace &work, Prompter &prompts, QWidget *parent)
{
    return new Talarmform(work, prompts, parent);
}
