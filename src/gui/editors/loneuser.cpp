/*
 * Shows the signed-in user's usage figures and lets that user change the log-in name and password,
 * while LoneUserEditing does the reading, checking and storing. UpdateDisplay fills every field
 * from LoneUserEditing::Details, or clears them all when there are none. Edit starts an edit
 * through BeginEdit and unlocks the three text fields, and Save hands their text to
 * LoneUserEditing::Save and acts on its outcome. Whenever the user can no longer be edited,
 * CloseEditor cancels, hides the panel and emits Closed.
 */
#include "gui/editors/loneuser.h"

#include "base/core/formats.h"
#include "gui/editors/usersform.h"

#include <QGridLayout>
#include <QLabel>
#include <QLineEdit>

namespace {
// Most characters the login name field accepts.
constexpr int TypedTextLimit = 60;
} // namespace

TLoneUser::TLoneUser(Workspace &work, Prompter &prompts, QWidget *parent)
    : EditorPanel(parent), m_editing(work, prompts)
{
    setObjectName(QStringLiteral("TLoneUser"));
    setWindowTitle(tr("User details"));

    auto *grid = new QGridLayout(this);
    int row = 0;
    m_heading = new QLabel(tr("You may change your Tollbeam login and password here"), this);
    m_heading->setObjectName(QStringLiteral("LabelHeading"));
    QFont bold = m_heading->font();
    bold.setBold(true);
    m_heading->setFont(bold);
    grid->addWidget(m_heading, row++, 0, 1, 2);

    // Adds a caption in column 0 and a named, empty value label in column 1 of the current row. It
    // then advances the row and returns the value label for UpdateDisplay to fill.
    const auto figure = [&](const QString &caption, const QString &name) {
        grid->addWidget(new QLabel(caption, this), row, 0);
        auto *value = new QLabel(this);
        value->setObjectName(name);
        grid->addWidget(value, row++, 1);
        return value;
    };
    m_uses = figure(tr("Total number of uses"), QStringLiteral("LabelUses"));
    m_total = figure(tr("Total connection time"), QStringLiteral("LabelTotalTime"));
    m_maximum =
        figure(tr("Maximum connection credit time allowed"), QStringLiteral("LabelMaximum"));
    m_remaining = figure(tr("Connection credit time remaining"), QStringLiteral("LabelRemaining"));

    grid->addWidget(new QLabel(tr("Tollbeam login name"), this), row, 0);
    m_name = new QLineEdit(this);
    m_name->setObjectName(QStringLiteral("EditLoginName"));
    m_name->setMaxLength(TypedTextLimit);
    grid->addWidget(m_name, row++, 1);
    grid->addWidget(new QLabel(tr("Password"), this), row, 0);
    m_password = new PasswordField(this);
    m_password->setObjectName(QStringLiteral("EditPassword"));
    grid->addWidget(m_password, row++, 1);
    grid->addWidget(
        new QLabel(tr("Confirm Password") + u'\n' + tr("(must be the same as above)"), this), row,
        0);
    m_confirmation = new PasswordField(this);
    m_confirmation->setObjectName(QStringLiteral("EditConfirmation"));
    grid->addWidget(m_confirmation, row++, 1, Qt::AlignTop);

    m_advice = new QLabel(tr("We would advise you to not to forget your password and not to give "
                             "your password on to anyone else."),
                          this);
    m_advice->setObjectName(QStringLiteral("LabelAdvice"));
    m_advice->setWordWrap(true);
    grid->addWidget(m_advice, row++, 0, 1, 2);
    grid->setRowStretch(row, 1);
    grid->setColumnStretch(1, 1);

    // Fields start read-only, and only a successful Edit unlocks them.
    SetFieldsEditable(false);
}

void TLoneUser::showEvent(QShowEvent *event)
{
    EditorPanel::showEvent(event);
    // While editing, a refresh would overwrite the typed values, so it is skipped.
    if (!IsEditing())
        UpdateDisplay();
}

void TLoneUser::UpdateDisplay()
{
    const std::optional<OwnDetails> d = m_editing.Details();
    if (!d) {
        for (QLabel *l : {m_uses, m_total, m_maximum, m_remaining})
            l->clear();
        m_name->clear();
        m_password->ShowStored(false);
        m_confirmation->ShowStored(false);
        return;
    }
    m_uses->setText(QString::number(d->Uses));
    m_total->setText(DisplayFormats::FormatLongDuration(d->TotalSeconds));
    m_maximum->setText(DisplayFormats::FormatLongDuration(d->MaxSeconds));
    m_remaining->setText(DisplayFormats::FormatLongDuration(d->RemainingSeconds));
    m_name->setText(d->LoginName);
    m_password->ShowStored(d->HasPassword);
    m_confirmation->ShowStored(d->HasPassword);
}

void TLoneUser::SetFieldsEditable(bool editable)
{
    // The casts give the braced list a single element type.
    for (QLineEdit *box : {static_cast<QLineEdit *>(m_name), static_cast<QLineEdit *>(m_password),
                           static_cast<QLineEdit *>(m_confirmation)})
        box->setReadOnly(!editable);
}

void TLoneUser::ButtonEditClick()
{
    if (IsEditing())
        return;
    // Refreshes first, so the edit starts from the stored values.
    UpdateDisplay();
    // If the edit cannot begin, the panel closes itself instead of entering editing.
    if (!m_editing.BeginEdit()) {
        CloseEditor();
        return;
    }
    SetFieldsEditable(true);
    SetEditing(true);
    m_name->setFocus();
}

void TLoneUser::Save()
{
    if (!IsEditing())
        return;
    // Only Stored leaves editing. A clash or mismatch keeps the typed text and moves focus to the
    // field to correct.
    switch (m_editing.Save(m_name->text(), m_password->Typed(), m_confirmation->Typed())) {
    case LoneUserEditing::SaveOutcome::NameInUse:
        m_name->setFocus();
        return;
    case LoneUserEditing::SaveOutcome::PasswordsDiffer:
        m_confirmation->setFocus();
        return;
    // The user has vanished from the table, so nothing is stored and the panel closes.
    case LoneUserEditing::SaveOutcome::UserGone:
        CloseEditor();
        return;
    case LoneUserEditing::SaveOutcome::Stored:
        break;
    }
    SetFieldsEditable(false);
    SetEditing(false);
    UpdateDisplay();
}

void TLoneUser::ButtonCancelClick()
{
    // Unlike Save and Edit, this runs even when not editing, and it passes the cancel on to
    // LoneUserEditing anyway.
    m_editing.Cancel();
    SetFieldsEditable(false);
    SetEditing(false);
    UpdateDisplay();
}

void TLoneUser::CloseEditor()
{
    m_editing.Cancel();
    SetFieldsEditable(false);
    SetEditing(false);
    UpdateDisplay();
    // Resets to the browsing state before hiding, so a later show starts read-only and refreshed.
    hide();
    Q_EMIT Closed();
}

EditorPanel *CreateLoneUserEditor(Workspace &work, Prompter &prompts, QWidget *parent)
{
    return new TLoneUser(work, prompts, parent);
}
