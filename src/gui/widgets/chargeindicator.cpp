/*
 * Paints a segmented meter in which the number of lit segments is the value scaled to the maximum.
 * Both setters repaint only when the stored number actually changes.
 */
#include "gui/widgets/chargeindicator.h"

#include <QPainter>

ChargeIndicator::ChargeIndicator(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("ChargeIndicator"));
    // The minimum width gives each segment one pixel plus a 2-pixel border on each side.
    setMinimumSize(Segments + 4, 8);
}

void ChargeIndicator::SetMaximum(int maximum)
{
    // The maximum is kept at 1 or more, so LitSegments never divides by zero.
    maximum = qMax(1, maximum);
    if (maximum == m_maximum)
        return;
    m_maximum = maximum;
    update();
}

void ChargeIndicator::SetValue(int value)
{
    if (value == m_value)
        return;
    m_value = value;
    update();
}

int ChargeIndicator::LitSegments() const
{
    // The value is clamped to 0..maximum and widened before the multiplication. For example, a
    // value of 30 with a maximum of 60 gives 30*80/60 = 40 lit segments.
    const qint64 v = qBound(0, m_value, m_maximum);
    return int(v * Segments / m_maximum);
}

void ChargeIndicator::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    const double width = double(this->width() - 4) / Segments;
    const int lit = LitSegments();
    for (int i = 0; i < Segments; ++i) {
        QColor on = i < 60 ? QColor(0, 255, 0) : i < 70 ? QColor(255, 220, 0) : QColor(255, 40, 40);
        // An unlit segment keeps its band colour, darkened.
        const QColor colour = i < lit ? on : on.darker(450);
        const QRectF segment(2 + i * width, 2, qMax(1.0, width - 1), height() - 4);
        p.fillRect(segment, colour);
    }
}
