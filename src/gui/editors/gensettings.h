#pragma once

#include "base/editors/preferences.h"
#include "gui/editors/editorpanel.h"

#include <array>
#include <functional>

class DropDownGroup;
class DropDownMenu;
class QCheckBox;
class QLabel;
class QLineEdit;
class QPushButton;
class QStackedWidget;
class Workspace;

// The general preferences: three pages (application settings, dates and
// times, what to do on connection) with Edit, Save and Cancel.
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
    void SetFileChooser(FileChooser chooser) { m_chooseFile = std::move(chooser); }

private:
    void BuildPages();
    void SetControlsEnabled(bool enabled);
    void ShowFormats(const FormatChoice &formats);
    void ToggleFormat();
    void SetUseCustom(bool custom);
    void StepPlaces(QLabel *label, int delta);
    void Browse();

    Workspace &m_work;
    FileChooser m_chooseFile;

    QStackedWidget *m_pages = nullptr;
    std::array<QCheckBox *, 9> m_appChecks{};
    QPushButton *m_toggle = nullptr;
    bool m_useCustom = false;
    DropDownGroup *m_menus = nullptr;
    DropDownMenu *m_decimal = nullptr;
    DropDownMenu *m_thousands = nullptr;
    DropDownMenu *m_dateFormat = nullptr;
    DropDownMenu *m_dateSeparator = nullptr;
    QLineEdit *m_currency = nullptr;
    QLabel *m_tariffPlaces = nullptr;
    QLabel *m_displayPlaces = nullptr;
    std::array<QPushButton *, 4> m_placesButtons{}; // tariff -, tariff +, display -, display +
    QCheckBox *m_minimise = nullptr;
    QCheckBox *m_runUrl = nullptr;
    QLineEdit *m_url = nullptr;
    QCheckBox *m_runApp = nullptr;
    QLineEdit *m_program = nullptr;
    QLineEdit *m_parameters = nullptr;
    QPushButton *m_browse = nullptr;
};
