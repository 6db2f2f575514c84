/*
 * Declares the tariff editor panel. EditorPanel's Add, Edit, Save, Cancel and Delete map
 * one-to-one onto the button handlers. Draft and the WhenValue and DateSerial getters expose the
 * state those handlers work on. The day-rule value and the two dates are kept in plain members
 * rather than in widgets.
 */
#pragma once

#include "base/editors/tariffediting.h"
#include "gui/editors/editorpanel.h"

#include <array>

class DropDownGroup;
class DropDownMenu;
class HourDial;
class MoneyField;
class PopupCalendar;
class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class Workspace;

// The tariff editor: one record of the tariff table with its time window,
// charging values and day rule, and the 24-hour dial of the window.
class TCallCharges : public EditorPanel
{
    Q_OBJECT

public:
    TCallCharges(Workspace &work, Prompter &prompts, QWidget *parent = nullptr);
    ~TCallCharges() override;

    void ShowRecord() override { UpdateTarifDisplay(); }
    void Add() override { ButtonNewClick(); }
    void Edit() override { ButtonEditClick(); }
    void Save() override { ButtonSaveClick(); }
    void Cancel() override { ButtonCancelClick(); }
    void Delete() override { ButtonDeleteClick(); }

    void UpdateTarifDisplay();
    void ButtonNewClick();
    void ButtonEditClick();
    void ButtonSaveClick();
    void ButtonCancelClick();
    void ButtonDeleteClick();

    int EditMode() const { return m_editing.EditMode(); }
    // The values in the fields, as Save would take them.
    TariffDraft Draft() const;

    // Current day-rule value: a weekday bitmask, a stepped number, or 0 for the every-day rule,
    // depending on the kind.
    int WhenValue() const { return m_whenValue; }
    // Whole-day serial of the first (0) or second (any other value) date button; 0 when no date is
    // set.
    double DateSerial(int which) const { return which == 0 ? m_date1Serial : m_date2Serial; }

protected:
    void showEvent(QShowEvent *event) override;

private:
    void BuildControls();
    void ShowEditFields();
    void HideEditFields();
    void UpdateTariffWhenDisplay(bool keepValue);
    void LoadFields(const TariffDraft &draft);
    void SetUnit(int unit);
    void SetType(int type);
    void SetWhenKind(int kind);
    void ShowValue();
    void StepValue(int delta);
    void RebuildWeekdays();
    void OpenCalendar(int which);
    void DatePicked(QDate date);
    void SetDateButton(int which, double serial, const QString &prefix);
    void TimeFieldChanged();
    void ApplyDecimals();

    Workspace &m_work;
    TariffEditing m_editing;

    QLineEdit *m_name = nullptr;
    std::array<QSpinBox *, 3> m_start{};
    std::array<QSpinBox *, 3> m_end{};
    QLabel *m_startText = nullptr;
    QLabel *m_endText = nullptr;
    DropDownGroup *m_menus = nullptr;
    DropDownMenu *m_unit = nullptr;
    DropDownMenu *m_type = nullptr;
    // Holds the day-rule kind minus one; add one for the TariffWhen constant.
    DropDownMenu *m_when = nullptr;
    QLabel *m_unitSecondsCaption = nullptr;
    QSpinBox *m_unitSeconds = nullptr;
    QLabel *m_costCaption = nullptr;
    MoneyField *m_cost = nullptr;
    MoneyField *m_minimum = nullptr;
    QSpinBox *m_minStart = nullptr;
    QSpinBox *m_minDuration = nullptr;
    QLabel *m_valueLabel = nullptr;
    std::array<QPushButton *, 7> m_days{};
    QPushButton *m_minus = nullptr;
    QPushButton *m_plus = nullptr;
    QPushButton *m_date1 = nullptr;
    QPushButton *m_date2 = nullptr;
    PopupCalendar *m_calendar = nullptr;
    HourDial *m_dial = nullptr;

    // Value of the current day rule; its meaning depends on the kind shown in m_when.
    int m_whenValue = 0;
    // Whole-day serials behind m_date1 and m_date2; 0 shows as "-".
    double m_date1Serial = 0;
    double m_date2Serial = 0;
    // Which date button (0 or 1) receives the calendar's next pick.
    int m_calendarFor = 0;
    // Set while a typing limit writes back its corrected value.
    bool m_limiting = false;
};
