#pragma once

#include "base/users/loneuserediting.h"
#include "gui/editors/editorpanel.h"

class PasswordField;
class Prompter;
class QLabel;
class QLineEdit;
class Workspace;

// The own-details editor (users who are not administrators): the signed-in
// user's usage figures, and that user's log-in name and password.
class TLoneUser : public EditorPanel
{
    Q_OBJECT

public:
    TLoneUser(Workspace &work, Prompter &prompts, QWidget *parent = nullptr);

    void ShowRecord() override { UpdateDisplay(); }
    void Edit() override { ButtonEditClick(); }
    void Save() override;
    void Cancel() override { ButtonCancelClick(); }

    void UpdateDisplay();
    void ButtonEditClick();
    void ButtonCancelClick();

Q_SIGNALS:
    // The signed-in name is no longer in the table: the editor closed itself
    // (hidden, nothing stored); the settings window may show something else.
    void Closed();

protected:
    void showEvent(QShowEvent *event) override;

private:
    void SetFieldsEditable(bool editable);
    void CloseEditor();

    LoneUserEditing m_editing;

    QLabel *m_heading = nullptr;
    QLabel *m_advice = nullptr;
    QLabel *m_uses = nullptr;
    QLabel *m_total = nullptr;
    QLabel *m_maximum = nullptr;
    QLabel *m_remaining = nullptr;
    QLineEdit *m_name = nullptr;
    PasswordField *m_password = nullptr;
    PasswordField *m_confirmation = nullptr;
};

// The own-details editor for the settings window's "Tollbeam User" section.
EditorPanel *CreateLoneUserEditor(Workspace &work, Prompter &prompts, QWidget *parent);
