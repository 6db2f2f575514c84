/*
 * Builds each kind of preference control and registers it through Bind, which stores one Binding
 * per control. A Binding holds the key address, the control, the widgets to enable, and show and
 * take functions that copy one MainSettings member into and out of the control. Show, Take,
 * SetEnabled and ControlFor then walk m_bindings in registration order.
 */
#include "gui/editors/preferencecontrols.h"

#include "gui/widgets/dropdownmenu.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

#include <algorithm>

QCheckBox *PreferenceControls::Check(const Preference<bool> &preference, const char *name,
                                     QWidget *parent)
{
    // The preference's label becomes the check box's own caption as well as its accessible name.
    return Bind(preference, new QCheckBox(PreferenceLabel(preference.Key), parent),
                QLatin1String(name), &QCheckBox::setChecked, &QCheckBox::isChecked);
}

QLineEdit *PreferenceControls::Line(const Preference<QString> &preference, const char *name,
                                    QWidget *parent)
{
    return Bind(preference, new QLineEdit(parent), QLatin1String(name), &QLineEdit::setText,
                &QLineEdit::text);
}

DropDownMenu *PreferenceControls::Menu(const Preference<QChar> &preference, const char *name,
                                       DropDownMenu *menu)
{
    // The menu's text is SeparatorText of the character, and SeparatorOf turns that text back into
    // a character when the value is taken.
    return Bind(
        preference, menu, QLatin1String(name),
        [](DropDownMenu *m, QChar c) { m->setText(SeparatorText(c)); },
        [](const DropDownMenu *m) { return SeparatorOf(m->text()); });
}

DropDownMenu *PreferenceControls::Menu(const Preference<QString> &preference, const char *name,
                                       DropDownMenu *menu)
{
    return Bind(preference, menu, QLatin1String(name), &DropDownMenu::setText, &DropDownMenu::text);
}

QWidget *PreferenceControls::Stepper(const Preference<int> &preference, const char *name,
                                     QWidget *parent)
{
    const QString part = QLatin1String(name);
    auto *stepper = new QWidget(parent);
    auto *box = new QHBoxLayout(stepper);
    box->setContentsMargins(0, 0, 0, 0);
    auto *label = new QLabel(stepper);
    label->setObjectName(QStringLiteral("Label") + part);
    label->setFrameShape(QFrame::StyledPanel);
    label->setAlignment(Qt::AlignCenter);
    label->setMinimumWidth(30);
    auto *minus = new QPushButton(QStringLiteral("-"), stepper);
    auto *plus = new QPushButton(QStringLiteral("+"), stepper);
    minus->setObjectName(QStringLiteral("Button%1Minus").arg(part));
    plus->setObjectName(QStringLiteral("Button%1Plus").arg(part));
    box->addWidget(label);
    for (auto [button, delta] : {std::pair(minus, -1), std::pair(plus, +1)}) {
        button->setFixedWidth(24);
        box->addWidget(button);
        const SettingKey &key = preference.Key;
        // Each click reads the shown number (text that is not a number reads as 0) and passes it
        // with a step of one to StepInRange, whose result is shown.
        QObject::connect(button, &QPushButton::clicked, label, [label, &key, delta = delta] {
            label->setText(QString::number(StepInRange(key, label->text().toInt(), delta)));
        });
    }
    box->addStretch(1);
    // The whole stepper is the bound control, and its value is the label's number.
    Bind(
        preference, stepper, QStringLiteral("Stepper") + part,
        [label](QWidget *, int v) { label->setText(QString::number(v)); },
        [label](const QWidget *) { return label->text().toInt(); });
    // The number stays readable; only the buttons follow Edit.
    m_bindings.back().Inputs = {minus, plus};
    return stepper;
}

void PreferenceControls::Show(const MainSettings &values) const
{
    for (const Binding &b : m_bindings)
        b.Show(values);
}

void PreferenceControls::Show(const MainSettings &values,
                              std::span<const SettingKey *const> keys) const
{
    for (const Binding &b : m_bindings) {
        // Keys are matched by address, so `keys` must hold the very SettingKey objects the
        // preferences were bound with. Each binding scans the whole list.
        if (std::find(keys.begin(), keys.end(), b.Key) != keys.end())
            b.Show(values);
    }
}

void PreferenceControls::Take(MainSettings &values) const
{
    // Each binding writes its member in registration order. Members with no binding keep the value
    // they already had in `values`.
    for (const Binding &b : m_bindings)
        b.Take(values);
}

void PreferenceControls::SetEnabled(bool enabled) const
{
    for (const Binding &b : m_bindings) {
        // Only each binding's Inputs change, which for a stepper are its two buttons.
        for (QWidget *input : b.Inputs)
            input->setEnabled(enabled);
    }
}

QWidget *PreferenceControls::ControlFor(const SettingKey &key) const
{
    // Finds the first binding whose key has the same address. A key that was never bound gives
    // nullptr.
    const auto found = std::find_if(m_bindings.begin(), m_bindings.end(),
                                    [&key](const Binding &b) { return b.Key == &key; });
    return found == m_bindings.end() ? nullptr : found->Control;
}
