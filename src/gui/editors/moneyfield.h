#pragma once

#include "base/core/money.h"

#include <QDoubleSpinBox>

// A decimal field for an amount of money. It shows the amount with the
// given decimals but keeps the stored amount exactly until the user changes
// it, so showing a four-decimal price with two decimals and saving it
// unchanged does not round it.
class MoneyField : public QDoubleSpinBox
{
    Q_OBJECT

public:
    explicit MoneyField(QWidget *parent = nullptr);

    void SetMoney(Money amount);
    // The stored amount, or the typed one (rounded to whole ten-thousandths)
    // once the user changed the field.
    Money GetMoney() const;
    void SetDecimalPlaces(int places);
    bool IsEdited() const { return m_edited; }

Q_SIGNALS:
    // The user changed the amount.
    void MoneyEdited();

private:
    Money m_amount = 0;
    bool m_edited = false;
    bool m_setting = false;
};
