/*
 * Implements the users editor: a form over one user record, plus a password box that never shows
 * the stored secret. The form holds no record itself: UsersEditing supplies the current user,
 * starts add and edit, and saves a UserDraft that Draft() builds from the fields. Add, Edit, Save,
 * Cancel and Delete move the form between a read-only view, refreshed by UpdateUsersDisplay, and
 * an editable state; Leave ends each edit. The administrator flag is never shown, but it decides
 * whether the barred flag, the limit flag and the time fields can be changed.
 */
#include "gui/editors/usersform.h"

#include "base/core/formats.h"
#include "base/core/prompter.h"
#include "base/core/workspace.h"
#include "base/platform/clock.h"
#include "base/platform/paths.h"
#include "base/users/usersreport.h"
#include "base/users/userstexts.h"

#include <QApplication>
#include <QCheckBox>
#include <QFileDialog>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QLabel>
#include <QPushButton>
#include <QSpinBox>
#include <QVBoxLayout>

namespace {

// Caps the number of characters the login name and password boxes accept.
constexpr int TypedTextLimit = 60;

// Builds a button-less spin box as wide as digits + 1 zeros plus 12 pixels, so two-digit parts get
// room for "000".
QSpinBox *TimePart(int maximum, int digits, const QString &name, QWidget *parent)
{
    auto *box = new QSpinBox(parent);
    box->setObjectName(name);
    box->setRange(0, maximum);
    box->setButtonSymbols(QAbstractSpinBox::NoButtons);
    box->setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    box->setFixedWidth(box->fontMetrics().horizontalAdvance(QString(digits + 1, u'0')) + 12);
    return box;
}

// Hours, minutes and seconds fields side by side, named `prefix` and
// "Hours", "Minutes", "Seconds".
QWidget *TimeFields(std::array<QSpinBox *, 3> &parts, int maxHours, int hourDigits,
                    const QString &prefix, QWidget *parent)
{
    auto *row = new QWidget(parent);
    auto *layout = new QHBoxLayout(row);
    layout->setContentsMargins(0, 0, 0, 0);
    layout->setSpacing(2);
    parts[0] = TimePart(maxHours, hourDigits, prefix + QStringLiteral("Hours"), row);
    parts[1] = TimePart(59, 2, prefix + QStringLiteral("Minutes"), row);
    parts[2] = TimePart(59, 2, prefix + QStringLiteral("Seconds"), row);
    layout->addWidget(parts[0]);
    layout->addWidget(new QLabel(QStringLiteral(":"), row));
    layout->addWidget(parts[1]);
    layout->addWidget(new QLabel(QStringLiteral(":"), row));
    layout->addWidget(parts[2]);
    layout->addStretch(1);
    return row;
}

// Splits a count of seconds into the three boxes; negative counts show as zero, and hours above
// the box's maximum are cut to it, so 90000 s in a 23-hour box shows 23:00:00, while 3725 s shows
// 1:02:05.
void SetSeconds(std::array<QSpinBox *, 3> &parts, qint64 seconds)
{
    const qint64 s = qMax<qint64>(0, seconds);
    parts[0]->setValue(int(qMin<qint64>(s / 3600, parts[0]->maximum())));
    parts[1]->setValue(int(s / 60 % 60));
    parts[2]->setValue(int(s % 60));
}

// Reverses SetSeconds within the boxes' ranges: 1:02:05 gives 3600 + 120 + 5 = 3725.
qint32 SecondsOf(const std::array<QSpinBox *, 3> &parts)
{
    return parts[0]->value() * 3600 + parts[1]->value() * 60 + parts[2]->value();
}

} // namespace

PasswordField::PasswordField(QWidget *parent) : QLineEdit(parent)
{
    setEchoMode(QLineEdit::Password);
    setMaxLength(TypedTextLimit);
    // Only keys change the box, so the mask is always replaced whole.
    setContextMenuPolicy(Qt::NoContextMenu);
    // Dropped text would also change the box without a key press.
    setAcceptDrops(false);
}

// The mask is always MaskLength stars, so its length tells nothing of the stored password; Typed()
// stays none until the next key.
void PasswordField::ShowStored(bool hasPassword)
{
    m_touched = false;
    setText(hasPassword ? QString(MaskLength, u'*') : QString());
}

// Used for a new record: Typed() then gives an empty string instead of none, so the draft carries
// a password even when nothing is typed.
void PasswordField::ClearTyped()
{
    clear();
    m_touched = true;
}

// None means the mask was never replaced; an empty string means it was erased.
std::optional<QString> PasswordField::Typed() const
{
    if (!m_touched)
        return std::nullopt;
    return text();
}

// Clears only on the first touch, so later keys edit the typed text normally.
void PasswordField::Touch()
{
    if (m_touched)
        return;
    m_touched = true;
    clear();
}

void PasswordField::keyPressEvent(QKeyEvent *event)
{
    // A read-only or already touched box behaves as a plain line edit.
    if (!isReadOnly() && !m_touched) {
        const bool erase = event->key() == Qt::Key_Backspace || event->key() == Qt::Key_Delete;
        // Only a printable first character counts as typing, so Tab, Enter and arrow keys leave
        // the mask in place.
        const bool typing = !event->text().isEmpty() && event->text().at(0).isPrint();
        if (erase || typing || event->matches(QKeySequence::Paste) ||
            event->matches(QKeySequence::Cut)) {
            Touch();
            // Backspace or Delete is used up in clearing the mask; typed characters and paste go
            // on to QLineEdit and land in the now-empty box.
            if (erase) {
                event->accept();
                return;
            }
        }
    }
    QLineEdit::keyPressEvent(event);
}

void PasswordField::focusInEvent(QFocusEvent *event)
{
    QLineEdit::focusInEvent(event);
    // Selecting the mask shows that the first key replaces it whole.
    if (!m_touched)
        selectAll();
}

Tusersform::Tusersform(Workspace &work, Prompter &prompts, QWidget *parent)
    : EditorPanel(parent), m_work(work), m_prompts(prompts), m_editing(work, prompts)
{
    setObjectName(QStringLiteral("Tusersform"));
    // The default asker is a save dialog; SetReportFileAsker can replace it.
    m_askFile = [this] {
        return QFileDialog::getSaveFileName(this, tr("Export users report to a file"), QString(),
                                            UsersTexts::ReportFileFilter());
    };
    BuildControls();
    // The form opens as a read-only view.
    SetFieldsEditable(false);
}

void Tusersform::BuildControls()
{
    // Three columns: captions in column 0, fields spanning columns 1 and 2.
    auto *grid = new QGridLayout(this);
    int row = 0;

    grid->addWidget(new QLabel(tr("Users login name"), this), row, 0);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EditLoginName"));
    m_name->setMaxLength(TypedTextLimit);
    grid->addWidget(m_name, row++, 1, 1, 2);

    grid->addWidget(new QLabel(tr("Users Password"), this), row, 0);
    m_password = new PasswordField(this);
    m_password->setObjectName(QStringLiteral("EditPassword"));
    grid->addWidget(m_password, row++, 1, 1, 2);

    grid->addWidget(new QLabel(tr("Last used on"), this), row, 0);
    m_lastUsed = new QLabel(this);
    m_lastUsed->setObjectName(QStringLiteral("LabelLastUsed"));
    grid->addWidget(m_lastUsed, row++, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Total connection time"), this), row, 0);
    m_totalTime = new QLabel(this);
    m_totalTime->setObjectName(QStringLiteral("LabelTotalTime"));
    grid->addWidget(m_totalTime, row++, 1, 1, 2);
    grid->addWidget(new QLabel(tr("Total number of uses"), this), row, 0);
    m_uses = new QLabel(this);
    m_uses->setObjectName(QStringLiteral("LabelUses"));
    grid->addWidget(m_uses, row++, 1, 1, 2);

    // Captions and object names run in the order of m_flags (0 tariffs to 5 limit) and must stay
    // in step with it; QT_TR_NOOP only marks them, and tr() translates them in the loop.
    const char *captions[] = {
        QT_TR_NOOP("Allow editing of Tariffs"),   QT_TR_NOOP("Allow Alarm editing"),
        QT_TR_NOOP("Allow Call Log editing"),     QT_TR_NOOP("Allow Provider editing"),
        QT_TR_NOOP("User is barred from logins"), QT_TR_NOOP("Maximum connection time allowed")};
    const char *names[] = {"CheckEditTariffs",   "CheckEditAlarms", "CheckEditCallLog",
                           "CheckEditProviders", "CheckBarred",     "CheckLimit"};
    for (size_t i = 0; i < m_flags.size(); ++i) {
        m_flags[i] = new QCheckBox(tr(captions[i]), this);
        m_flags[i]->setObjectName(QLatin1String(names[i]));
    }
    // The four rights sit two to a row, the barred flag takes a whole row, and the limit flag sits
    // beside the maximum time.
    grid->addWidget(m_flags[0], row, 0);
    grid->addWidget(m_flags[1], row++, 1, 1, 2);
    grid->addWidget(m_flags[2], row, 0);
    grid->addWidget(m_flags[3], row++, 1, 1, 2);
    grid->addWidget(m_flags[4], row++, 0, 1, 3);
    grid->addWidget(m_flags[5], row, 0);
    // The maximum time allows MaxUserHours hours in four-digit room; the period fields are clock
    // times, 0 to 23 hours.
    grid->addWidget(TimeFields(m_max, MaxUserHours, 4, QStringLiteral("Max"), this), row++, 1, 1,
                    2);

    grid->addWidget(new QLabel(tr("Only allowed connections from (time)"), this), row, 0);
    grid->addWidget(TimeFields(m_from, 23, 2, QStringLiteral("From"), this), row++, 1, 1, 2);
    grid->addWidget(new QLabel(tr("to (time)"), this), row, 0);
    grid->addWidget(TimeFields(m_to, 23, 2, QStringLiteral("To"), this), row++, 1, 1, 2);

    // Bound to the record's administrator flag and never shown: the flag
    // goes through Save as it was, and nobody is made an administrator here.
    m_admin = new QCheckBox(tr("User is an Administrator"), this);
    m_admin->setObjectName(QStringLiteral("CheckAdministrator"));
    m_admin->setVisible(false);
    m_adminNote = new QLabel(tr("An administrator is never barred and may connect at any time, "
                                "without a time limit."),
                             this);
    m_adminNote->setObjectName(QStringLiteral("LabelAdministratorRules"));
    m_adminNote->setWordWrap(true);
    // A grid gives a wrapped label one line unless told; the note takes two.
    m_adminNote->setMinimumHeight(2 * m_adminNote->fontMetrics().lineSpacing() + 2);
    m_adminNote->setVisible(false);
    grid->addWidget(m_adminNote, row++, 0, 1, 3);

    m_report = new QPushButton(tr("Export users report to a file"), this);
    m_report->setObjectName(QStringLiteral("ButtonReport"));
    grid->addWidget(m_report, row++, 0, 1, 3, Qt::AlignLeft);
    // Extra height goes below the last row, so the fields stay at the top.
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(2, 1);

    connect(m_report, &QPushButton::clicked, this, &Tusersform::ExportReport);
}

void Tusersform::showEvent(QShowEvent *event)
{
    EditorPanel::showEvent(event);
    // A shown form reloads the current record, except while editing, so typed values are kept.
    if (!IsEditing())
        UpdateUsersDisplay();
}

// Password and usage labels are left alone here; callers set them.
void Tusersform::LoadFields(const UserDraft &d)
{
    m_name->setText(d.LoginName);
    m_flags[0]->setChecked(d.MayEditTariffs);
    m_flags[1]->setChecked(d.MayEditAlarms);
    m_flags[2]->setChecked(d.MayEditCallLog);
    m_flags[3]->setChecked(d.MayEditProviders);
    m_flags[4]->setChecked(d.Barred);
    m_flags[5]->setChecked(d.LimitOn);
    m_admin->setChecked(d.IsAdministrator);
    SetSeconds(m_max, d.MaxSeconds);
    SetSeconds(m_from, d.PeriodFrom);
    SetSeconds(m_to, d.PeriodTo);
    // Runs last so the enabled state follows the administrator flag just loaded.
    ShowAdministratorRules();
}

void Tusersform::ShowAdministratorRules()
{
    // The connection rules do not apply to administrators: they are shown
    // off, with the reason, instead of as a bar nobody enforces.
    const bool admin = m_admin->isChecked();
    m_adminNote->setVisible(admin);
    // Disabled instead of read-only, so the fields look off.
    for (auto *parts : {&m_max, &m_from, &m_to}) {
        for (QSpinBox *box : *parts)
            box->setEnabled(!admin);
    }
}

void Tusersform::ClearFields()
{
    // The limit flag, maximum and end time are then forced off and zero, whatever UserDraft's
    // defaults are; the start time keeps its default.
    LoadFields(UserDraft{});
    m_flags[5]->setChecked(false);
    SetSeconds(m_max, 0);
    SetSeconds(m_to, 0);
    m_password->ShowStored(false);
    m_lastUsed->clear();
    m_totalTime->clear();
    m_uses->clear();
}

void Tusersform::UpdateUsersDisplay()
{
    const ruser *u = m_editing.CurrentUser();
    // With no current user the form is emptied instead.
    if (!u) {
        ClearFields();
        return;
    }
    LoadFields(DraftOfUser(*u));
    // Only the presence of a stored password is shown, as the mask.
    m_password->ShowStored(!u->Password.isEmpty());
    m_lastUsed->setText(LastUsedText(*u, m_work.Formats()));
    m_totalTime->setText(DisplayFormats::FormatLongDuration(u->TotalSeconds));
    m_uses->setText(QString::number(u->Uses));
}

UserDraft Tusersform::Draft() const
{
    UserDraft d;
    d.LoginName = m_name->text();
    // None unless the password box was touched, empty if it was erased.
    d.NewPassword = m_password->Typed();
    d.MayEditTariffs = m_flags[0]->isChecked();
    d.MayEditAlarms = m_flags[1]->isChecked();
    d.MayEditCallLog = m_flags[2]->isChecked();
    d.MayEditProviders = m_flags[3]->isChecked();
    d.Barred = m_flags[4]->isChecked();
    d.LimitOn = m_flags[5]->isChecked();
    d.IsAdministrator = m_admin->isChecked();
    d.MaxSeconds = SecondsOf(m_max);
    d.PeriodFrom = SecondsOf(m_from);
    d.PeriodTo = SecondsOf(m_to);
    return d;
}

void Tusersform::SetFieldsEditable(bool editable)
{
    // Text and time fields become read-only but stay enabled, so their values remain readable;
    // check boxes are disabled.
    m_name->setReadOnly(!editable);
    m_password->setReadOnly(!editable);
    for (QCheckBox *box : m_flags)
        box->setEnabled(editable);
    for (auto *parts : {&m_max, &m_from, &m_to}) {
        for (QSpinBox *box : *parts)
            box->setReadOnly(!editable);
    }
    // The report is available only outside editing.
    m_report->setEnabled(!editable);
    // Must follow the loop over m_flags: it takes the barred and limit flags back out for an
    // administrator, even while editing.
    for (QCheckBox *box : {m_flags[4], m_flags[5]})
        box->setEnabled(editable && !m_admin->isChecked());
}

void Tusersform::Add()
{
    if (IsEditing())
        return;
    // No draft means UsersEditing refused the add; the view stays as it was.
    const std::optional<UserDraft> draft = m_editing.BeginAdd();
    if (!draft)
        return;
    LoadFields(*draft);
    // Marks the new record's password as typed and blanks the usage labels, which a new record
    // does not have yet.
    m_password->ClearTyped();
    m_lastUsed->clear();
    m_totalTime->clear();
    m_uses->clear();
    SetFieldsEditable(true);
    SetEditing(true);
    m_name->setFocus();
}

void Tusersform::Edit()
{
    if (IsEditing())
        return;
    // When the edit is refused, the form stays read-only.
    if (!m_editing.BeginEdit())
        return;
    // Reloads the stored record first, so editing starts from its current values.
    UpdateUsersDisplay();
    SetFieldsEditable(true);
    SetEditing(true);
    m_name->setFocus();
}

void Tusersform::Save()
{
    if (!IsEditing())
        return;
    // A failed save that left UsersEditing still editing keeps the form open for correction; a
    // success, or a failure that ended the edit, leaves.
    if (!m_editing.Save(Draft()) && m_editing.IsEditing())
        return;
    Leave();
}

void Tusersform::Cancel()
{
    // Leave reloads the stored record, dropping whatever was typed.
    m_editing.Cancel();
    Leave();
}

void Tusersform::Leave()
{
    // Locks the fields and ends editing before reloading, so the reload shows the record in view
    // mode.
    SetFieldsEditable(false);
    SetEditing(false);
    UpdateUsersDisplay();
}

void Tusersform::Delete()
{
    if (IsEditing())
        return;
    // The view is refreshed only when UsersEditing reports the delete done.
    if (m_editing.Delete())
        UpdateUsersDisplay();
}

void Tusersform::ExportReport()
{
    // Exporting is refused while editing, in step with the disabled report button.
    if (IsEditing())
        return;
    // Without an asker the path is empty; a cancelled dialog gives an empty name as well, and
    // either ends the export silently.
    const QString path =
        WithDefaultSuffix(m_askFile ? m_askFile() : QString(), QStringLiteral("txt"));
    if (path.isEmpty())
        return;
    // The wait cursor covers only the write and is restored before any notice is shown.
    QApplication::setOverrideCursor(Qt::WaitCursor);
    const SaveResult result =
        WriteUsersReport(path, m_work.Users(), m_work.Formats(), m_work.GetClock().Today());
    QApplication::restoreOverrideCursor();
    if (!result.Ok)
        m_prompts.ShowNotice(Prompter::Error, result.Error);
    else
        m_prompts.ShowNotice(Prompter::Information, UsersTexts::ReportSaved(path));
}

EditorPanel *CreateUsersEditor(Workspace &work, Prompter &prompts, QWidget *parent)
{
    // The panel is a child of `parent`, which owns it under Qt's parent–child rule.
    return new Tusersform(work, prompts, parent);
}
