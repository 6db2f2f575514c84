#pragma once

#include "base/users/usersediting.h"
#include "gui/editors/editorpanel.h"

#include <QLineEdit>

#include <array>
#include <functional>
#include <optional>

class Prompter;
class QCheckBox;
class QLabel;
class QPushButton;
class QSpinBox;
class Workspace;

// A password box that never holds the stored secret: a stored password is
// shown as a fixed mask of the same length whatever the password, and the
// first key (or paste) replaces the mask. Typed() is the typed password, or
// none while the box was not touched.
class PasswordField : public QLineEdit
{
    Q_OBJECT

public:
    static constexpr int MaskLength = 8;

    explicit PasswordField(QWidget *parent = nullptr);

    // Shows the mask for a stored password, nothing when there is none; the
    // box counts as untouched.
    void ShowStored(bool hasPassword);
    // Empties the box and counts it as typed (a new, empty password).
    void ClearTyped();
    bool Touched() const { return m_touched; }
    std::optional<QString> Typed() const;

protected:
    void keyPressEvent(QKeyEvent *event) override;
    void focusInEvent(QFocusEvent *event) override;

private:
    void Touch();

    bool m_touched = false;
};

// The users editor (administrators): one user record with its rights, limit
// and connection period, and the users report.
class Tusersform : public EditorPanel
{
    Q_OBJECT

public:
    // Asks for the report's file name; empty when the user cancelled.
    using FileAsker = std::function<QString()>;

    Tusersform(Workspace &work, Prompter &prompts, QWidget *parent = nullptr);

    void ShowRecord() override { UpdateUsersDisplay(); }
    void Add() override;
    void Edit() override;
    void Save() override;
    void Cancel() override;
    void Delete() override;

    void UpdateUsersDisplay();
    // "Export users report to a file".
    void ExportReport();
    // Replaces the save dialog (tests).
    void SetReportFileAsker(FileAsker asker) { m_askFile = std::move(asker); }

    int EditMode() const { return m_editing.EditMode(); }
    // The fields as Save would take them.
    UserDraft Draft() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void LoadFields(const UserDraft &draft);
    void ShowAdministratorRules();
    void ClearFields();
    void SetFieldsEditable(bool editable);
    void Leave();

    Workspace &m_work;
    Prompter &m_prompts;
    UsersEditing m_editing;
    FileAsker m_askFile;

    QLineEdit *m_name = nullptr;
    PasswordField *m_password = nullptr;
    QLabel *m_lastUsed = nullptr;
    QLabel *m_totalTime = nullptr;
    QLabel *m_uses = nullptr;
    // 0 tariffs, 1 alarms, 2 call log, 3 providers, 4 barred, 5 limit on.
    std::array<QCheckBox *, 6> m_flags{};
    QCheckBox *m_admin = nullptr;
    QLabel *m_adminNote = nullptr;
    std::array<QSpinBox *, 3> m_max{};
    std::array<QSpinBox *, 3> m_from{};
    std::array<QSpinBox *, 3> m_to{};
    QPushButton *m_report = nullptr;
};

// The users editor for the settings window's users section.
EditorPanel *CreateUsersEditor(Workspace &work, Prompter &prompts, QWidget *parent);
