#pragma once

#include "base/calllog/allowance.h"
#include "base/editors/providercharges.h"
#include "gui/editors/editorpanel.h"

#include <array>

class DialUpService;
class MoneyField;
class PopupCalendar;
class QCheckBox;
class QComboBox;
class QDoubleSpinBox;
class Prompter;
class QLabel;
class QLineEdit;
class QPushButton;
class QSpinBox;
class Workspace;

// The provider editor: a provider's usage figures and its own charges (the
// monthly fee, the hours included each month, the price of every hour beyond
// them and the date the contract started), from which the charges to date
// are computed; its monthly data allowance; and the system's properties
// dialog of the connection.
class TProviderEdit : public EditorPanel
{
    Q_OBJECT

public:
    // `dialUp` may be null; the properties button is then hidden, as it is
    // when the backend has no entry editor.
    TProviderEdit(Workspace &work, Prompter &prompts, DialUpService *dialUp,
                  QWidget *parent = nullptr);

    void ShowRecord() override { UpdateProviderDisplay(); }
    void Edit() override { ButtonEditClick(); }
    void Save() override { ButtonSaveClick(); }
    void Cancel() override { ButtonCancelClick(); }

    void UpdateProviderDisplay();
    void ButtonEditClick();
    void ButtonSaveClick();
    void ButtonCancelClick();
    void ButtonEditConnectionClick();
    // Recomputes "Charges Todate" from the fields and writes it to the record.
    void CalcTodateProviderCost();

    // The fields as Save would store them.
    ProviderCharges Charges() const;
    DataAllowance Allowance() const;

protected:
    void showEvent(QShowEvent *event) override;

private:
    // Row 0 today, 1 this month, 2 to date; column 0 duration, 1 cost, 2 calls.
    QLabel *UsageCell(int row, int column) const { return m_usage[size_t(row * 3 + column)]; }
    void BuildControls();
    QWidget *BuildAllowanceControls();
    void ShowAllowance(const QString &provider);
    void SetFieldsEditable(bool editable);
    void SetDate(double serial);
    void DatePicked(QDate date);
    void FieldTyped(QWidget *field);
    rprovider *CurrentProvider();

    Workspace &m_work;
    Prompter &m_prompts;
    DialUpService *m_dialUp;

    QLabel *m_heading = nullptr;
    std::array<QLabel *, 9> m_usage{};
    MoneyField *m_fee = nullptr;
    QSpinBox *m_maxHours = nullptr;
    MoneyField *m_excess = nullptr;
    QPushButton *m_date = nullptr;
    QLineEdit *m_charges = nullptr;
    QPushButton *m_connection = nullptr;
    PopupCalendar *m_calendar = nullptr;
    QDoubleSpinBox *m_allowance = nullptr;
    QComboBox *m_allowanceUnit = nullptr;
    QSpinBox *m_startDay = nullptr;
    QCheckBox *m_disconnect = nullptr;
    // The allowance as stored and as first shown: an amount left as it was
    // keeps the stored bytes, which one decimal may not say exactly.
    DataAllowance m_storedAllowance;
    AllowanceAmount m_shownAmount;
    double m_dateSerial = 0;
    bool m_loading = false;
};
