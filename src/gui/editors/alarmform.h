#pragma once

#include "base/alarms/alarmediting.h"
#include "gui/editors/editorpanel.h"

#include <array>
#include <functional>

class DropDownMenu;
class MoneyField;
class Prompter;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class Workspace;

// The alarm editor: one alarm with its event and threshold, what it does
// when it fires (disconnect after a grace period, run a program, play a
// sound) and whether it is armed.
class Talarmform : public EditorPanel
{
    Q_OBJECT

public:
    enum FileKind
    {
        ApplicationFile = 0,
        SoundFile = 1
    };
    // Asks for an existing file of a kind; empty when the user cancelled.
    using FileChooser = std::function<QString(FileKind kind, const QString &current)>;

    // Width of the event drop-down.
    static constexpr int EventListWidth = 450;

    Talarmform(Workspace &work, Prompter &prompts, QWidget *parent = nullptr);

    void ShowRecord() override { UpdateAlertsDisplay(); }
    void Add() override;
    void Edit() override;
    void Save() override;
    void Cancel() override;
    void Delete() override;

    void UpdateAlertsDisplay();
    // Picks an event as the drop-down does.
    void ChooseEvent(int kind);
    void BrowseApplication();
    void BrowseSound();
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

    int EditMode() const { return m_editing.EditMode(); }
    // The fields as Save would take them.
    AlarmDraft Draft() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void FillEventMenu();
    // Shows a draft in editable fields and enters editing; false without one.
    bool StartEditing(const std::optional<AlarmDraft> &draft);
    void LoadFields(const AlarmDraft &draft);
    void SetKind(int kind);
    void ShowValueFields();
    void HideValueFields();
    void UpdateValueLabel();
    void SetFieldsEditable(bool editable);
    void SetPath(QLineEdit *box, const QString &path);
    void Leave();
    static QString DefaultChooser(QWidget *parent, FileKind kind, const QString &current);

    Workspace &m_work;
    AlarmEditing m_editing;
    FileChooser m_chooseFile;
    int m_kind = 0;

    // 0 active, 1 auto disconnect, 2 grace, 3 user can deactivate, 4 run
    // application, 5 play sound.
    std::array<QCheckBox *, 6> m_flags{};
    QLineEdit *m_description = nullptr;
    DropDownMenu *m_event = nullptr;
    QLabel *m_valueCaption = nullptr;
    QLabel *m_valueLabel = nullptr;
    std::array<QSpinBox *, 3> m_time{}; // hours, minutes, seconds
    QWidget *m_timeRow = nullptr;
    MoneyField *m_amount = nullptr;
    QSpinBox *m_grace = nullptr;
    QLineEdit *m_application = nullptr;
    QLineEdit *m_sound = nullptr;
    QPushButton *m_browseApplication = nullptr;
    QPushButton *m_browseSound = nullptr;
};

// The alarm editor for the settings window's alarms section.
EditorPanel *CreateAlarmEditor(Workspace &work, Prompter &prompts, QWidget *parent);
