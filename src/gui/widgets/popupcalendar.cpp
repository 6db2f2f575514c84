/*
 * A popup frame around a calendar widget. ShowBelow selects the date, sizes the frame and places
 * it under the anchor within the screen's free area. Clicking or activating a day goes through
 * Pick, which hides the frame and emits DatePicked for any valid date.
 */
#include "gui/widgets/popupcalendar.h"

#include <QCalendarWidget>
#include <QScreen>
#include <QVBoxLayout>

PopupCalendar::PopupCalendar(QWidget *parent) : QFrame(parent, Qt::Popup)
{
    setObjectName(QStringLiteral("PopupCalendar"));
    setFrameShape(QFrame::Box);
    // The click that closes the popup is not replayed to the widget beneath it, so clicking the
    // anchor does not reopen the calendar at once.
    setAttribute(Qt::WA_NoMouseReplay);
    auto *layout = new QVBoxLayout(this);
    layout->setContentsMargins(1, 1, 1, 1);
    m_calendar = new QCalendarWidget(this);
    m_calendar->setGridVisible(true);
    m_calendar->setVerticalHeaderFormat(QCalendarWidget::NoVerticalHeader);
    layout->addWidget(m_calendar);
    connect(m_calendar, &QCalendarWidget::clicked, this, &PopupCalendar::Pick);
    connect(m_calendar, &QCalendarWidget::activated, this, &PopupCalendar::Pick);
}

void PopupCalendar::ShowBelow(QWidget *anchor, QDate date)
{
    m_calendar->setSelectedDate(date.isValid() ? date : QDate::currentDate());
    // The frame is sized before placement so that width() and height() are the real extents.
    adjustSize();
    // Without an anchor, the popup stays where it already is.
    QPoint below = anchor ? anchor->mapToGlobal(QPoint(0, anchor->height())) : pos();
    if (const QScreen *screen = anchor ? anchor->screen() : this->screen()) {
        const QRect area = screen->availableGeometry();
        if (below.x() + width() > area.right())
            below.setX(qMax(area.left(), area.right() - width()));
        // The popup flips above only when there is an anchor whose top it can align to.
        if (below.y() + height() > area.bottom() && anchor)
            below.setY(anchor->mapToGlobal(QPoint(0, 0)).y() - height());
    }
    move(below);
    show();
    m_calendar->setFocus();
}

void PopupCalendar::Pick(QDate date)
{
    // An invalid date is ignored and leaves the popup open.
    if (!date.isValid())
        return;
    hide();
    Q_EMIT DatePicked(date);
}
