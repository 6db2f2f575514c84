#pragma once

#include <QLabel>

class QToolButton;

// A sunken label that reacts to a click, used for the call-log view's filter
// and total panels.
class ClickLabel : public QLabel
{
    Q_OBJECT

public:
    explicit ClickLabel(QWidget *parent = nullptr);

Q_SIGNALS:
    void Clicked();

protected:
    void mouseReleaseEvent(QMouseEvent *event) override;
};

// The flat down arrow beside a panel that opens its list or calendar.
QToolButton *MakeDropArrow(QWidget *parent, const QString &objectName);
