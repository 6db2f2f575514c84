/*
 * A framed, filled label with a pointing cursor that emits Clicked on a left-button release, and a
 * helper that makes the flat arrow button placed beside such panels.
 */
#include "gui/calllog/clicklabel.h"

#include <QMouseEvent>
#include <QToolButton>

ClickLabel::ClickLabel(QWidget *parent) : QLabel(parent)
{
    setFrameStyle(QFrame::Panel | QFrame::Sunken);
    setAutoFillBackground(true);
    setCursor(Qt::PointingHandCursor);
    setMargin(2);
}

void ClickLabel::mouseReleaseEvent(QMouseEvent *event)
{
    QLabel::mouseReleaseEvent(event);
    // Releasing the button outside the label cancels the click.
    if (event->button() == Qt::LeftButton && rect().contains(event->position().toPoint()))
        Q_EMIT Clicked();
}

QToolButton *MakeDropArrow(QWidget *parent, const QString &objectName)
{
    auto *button = new QToolButton(parent);
    button->setObjectName(objectName);
    button->setArrowType(Qt::DownArrow);
    button->setAutoRaise(true);
    return button;
}
