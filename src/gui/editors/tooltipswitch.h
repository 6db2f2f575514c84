#pragma once

#include <QObject>

// Switches the tool tips of the whole application on and off at once: when
// installed as an event filter of the application, it swallows every
// tool-tip request while tool tips are off ("Show Mouse Tool Tips").
class ToolTipSwitch : public QObject
{
    Q_OBJECT

public:
    using QObject::QObject;

    void SetEnabled(bool enabled) { m_enabled = enabled; }
    bool IsEnabled() const { return m_enabled; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    bool m_enabled = true;
};
