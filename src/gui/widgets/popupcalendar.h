#pragma once

#include <QDate>
#include <QFrame>

class QCalendarWidget;

// A month calendar that pops up directly below a control; picking a day
// closes it and reports the date. Clicking elsewhere or Escape closes it
// without a choice.
class PopupCalendar : public QFrame
{
    Q_OBJECT

public:
    explicit PopupCalendar(QWidget *parent = nullptr);

    // Shows the calendar below `anchor` on `date` (today's date when invalid).
    void ShowBelow(QWidget *anchor, QDate date);
    QCalendarWidget *Calendar() const { return m_calendar; }
    // Picks a date as the user does.
    void Pick(QDate date);

Q_SIGNALS:
    void DatePicked(QDate date);

private:
    QCalendarWidget *m_calendar = nullptr;
};
