#pragma once

#include "base/core/mainsettings.h"
#include "base/editors/preferences.h"

#include <QList>
#include <QString>
#include <QWidget>

#include <functional>
#include <span>
#include <vector>

class DropDownMenu;
class QCheckBox;
class QLineEdit;

// The controls of the preferences editor, each bound in one line to the
// Main preference it edits: the control gets its object name and the
// preference's label (a check box's caption, any other control's accessible
// name, which the page shows beside it), shows that preference of a set of
// values and gives it back. Nothing is stored here: the values are a draft.
class PreferenceControls
{
public:
    QCheckBox *Check(const Preference<bool> &preference, const char *name, QWidget *parent);
    QLineEdit *Line(const Preference<QString> &preference, const char *name, QWidget *parent);
    // A drop-down that shows the value as its text; its items are the caller's.
    DropDownMenu *Menu(const Preference<QChar> &preference, const char *name, DropDownMenu *menu);
    DropDownMenu *Menu(const Preference<QString> &preference, const char *name, DropDownMenu *menu);
    // A number in a framed label ("Label" + name) with "-" and "+" buttons
    // ("Button" + name + "Minus" / "Plus") that step it within its range.
    QWidget *Stepper(const Preference<int> &preference, const char *name, QWidget *parent);

    // Any other control: `show(control, value)` puts the value into it,
    // `take(control)` gives it back.
    template <typename T, typename Control, typename Show, typename Take>
    Control *Bind(const Preference<T> &preference, Control *control, const QString &name, Show show,
                  Take take)
    {
        control->setObjectName(name);
        control->setAccessibleName(PreferenceLabel(preference.Key));
        T MainSettings::*member = preference.Member;
        m_bindings.push_back({&preference.Key,
                              control,
                              {control},
                              [control, member, show](const MainSettings &values) {
                                  std::invoke(show, control, values.*member);
                              },
                              [control, member, take](MainSettings &values) {
                                  values.*member = std::invoke(take, control);
                              }});
        return control;
    }

    // Every control shows its preference of `values`.
    void Show(const MainSettings &values) const;
    // Only the controls of `keys`.
    void Show(const MainSettings &values, std::span<const SettingKey *const> keys) const;
    // Every control's value into `values`.
    void Take(MainSettings &values) const;
    // The controls take input only while editing.
    void SetEnabled(bool enabled) const;
    // The control bound to `key`, or nullptr.
    QWidget *ControlFor(const SettingKey &key) const;

private:
    struct Binding
    {
        const SettingKey *Key;
        QWidget *Control;
        QList<QWidget *> Inputs; // enabled while editing
        std::function<void(const MainSettings &)> Show;
        std::function<void(MainSettings &)> Take;
    };
    std::vector<Binding> m_bindings;
};
