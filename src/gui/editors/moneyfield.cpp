/*
 * Keeps the Money set by SetMoney until the user edits. m_setting marks value changes made by this
 * class, which the valueChanged handler ignores, so only the user's own changes set m_edited and
 * emit MoneyEdited.
 */
#include "gui/editors/moneyfield.h"

MoneyField::MoneyField(QWidget *parent) : QDoubleSpinBox(parent)
{
    setRange(0, 99999999999.0);
    setButtonSymbols(QAbstractSpinBox::NoButtons);
    setAlignment(Qt::AlignRight | Qt::AlignVCenter);
    setDecimals(4);
    connect(this, &QDoubleSpinBox::valueChanged, this, [this] {
        if (m_setting)
            return;
        m_edited = true;
        Q_EMIT MoneyEdited();
    });
}

void MoneyField::SetMoney(Money amount)
{
    m_setting = true;
    m_amount = amount;
    m_edited = false;
    setValue(MoneyToDouble(amount));
    m_setting = false;
}

Money MoneyField::GetMoney() const
{
    return m_edited ? MoneyFromDouble(value()) : m_amount;
}

void MoneyField::SetDecimalPlaces(int places)
{
    if (places == decimals())
        return;
    m_setting = true;
    // Read before the decimals change, so an unedited amount such as 1.2345 stays exact.
    const Money typed = GetMoney();
    setDecimals(places);
    setValue(MoneyToDouble(typed));
    m_setting = false;
}
