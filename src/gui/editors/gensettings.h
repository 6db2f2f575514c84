#pragma once

#include "base/editors/preferences.h"
#include "gui/editors/editorpanel.h"
#include "gui/editors/preferencecontrols.h"

#include <functional>

class DropDownGroup;
class DropDownMenu;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class Workspace;

// The general preferences: three pages (application settings, dates and
// times, what to do on connection) with Edit, Save and Cancel. Every
// preference the editor edits is bound to its control in one line of
// BuildPages (PreferenceControls).
class TGenSettings : public EditorPanel
{
    Q_OBJECT

public:
    // Chooses the program to run on connection; returns the file or nothing.
    using FileChooser = std::function<QString(QWidget *parent, const QString &current)>;

    // A Save stores, applies and writes the settings; the workspace then
    // tells its listeners (Workspace::SettingsChanged).
    explicit TGenSettings(Workspace &work, QWidget *parent = nullptr);

    void ShowRecord() override { DisplaySettings(); }
    void ShowPage(int page) override;
    void Edit() override;
    void Save() override { ButtonOkayClick(); }
    void Cancel() override;

    void DisplaySettings();
    void ButtonOkayClick();
    int Page() const;

    // The values in the controls, as Save would store them.
    PreferencesDraft Draft() const;
    // The control that edits the preference of `key`, or nullptr.
    QWidget *ControlFor(const SettingKey &key) const { return m_controls.ControlFor(key); }
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

private:
    void BuildPages();
    void SetControlsEnabled(bool enabled);
    void ToggleFormat();
    void SetUseCustom(bool custom);
    void Browse();

    Workspace &m_work;
    FileChooser m_chooseFile;
    PreferenceControls m_controls;

    QStackedWidget *m_pages = nullptr;
    QPushButton *m_toggle = nullptr;
    bool m_useCustom = false;
    DropDownGroup *m_menus = nullptr;
    DropDownMenu *m_decimal = nullptr;
    DropDownMenu *m_thousands = nullptr;
    DropDownMenu *m_dateFormat = nullptr;
    DropDownMenu *m_dateSeparator = nullptr;
    QLineEdit *m_currency = nullptr;
    QLineEdit *m_program = nullptr;
    QPushButton *m_browse = nullptr;
};
