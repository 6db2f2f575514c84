#include "gui/widgets/hourdial.h"

#include "base/editors/tariffrules.h"

#include <QMouseEvent>
#include <QPainter>

#include <cmath>
#include <numbers>

const QColor HourDial::SectorColour(0, 128, 0);

namespace {
// The direction of a point seen from the centre, in degrees counter-clockwise
// from three o'clock (the painter's pie angles).
double AngleOf(QPointF point, QPointF centre)
{
    return std::atan2(-(point.y() - centre.y()), point.x() - centre.x()) * 180.0 / std::numbers::pi;
}
} // namespace

HourDial::HourDial(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("PaintBox1"));
    setFixedSize(DesignSize, DesignSize);
}

void HourDial::SetWindow(int startSeconds, int endSeconds)
{
    if (startSeconds == m_start && endSeconds == m_end)
        return;
    m_start = startSeconds;
    m_end = endSeconds;
    update();
}

void HourDial::Paint(QPainter &painter, QSize size, int startSeconds, int endSeconds)
{
    painter.save();
    painter.setRenderHint(QPainter::Antialiasing, false);
    painter.fillRect(QRect(QPoint(0, 0), size), Qt::black);

    const int w = size.width() / 2;
    const int h = size.height() / 2;
    const QPoint from = DialPoint(endSeconds, w, h);
    const QPoint to = DialPoint(startSeconds, w, h);

    // The pie runs counter-clockwise from the radial through the end to the
    // radial through the start; equal radials make the whole disc.
    const QRectF box(5, 5, size.width() - 10, size.height() - 10);
    const QPointF centre = box.center();
    const double startAngle = AngleOf(from, centre);
    double span = AngleOf(to, centre) - startAngle;
    while (span <= 0)
        span += 360.0;
    while (span > 360.0)
        span -= 360.0;
    painter.setPen(Qt::NoPen);
    painter.setBrush(SectorColour);
    painter.drawPie(box, int(std::lround(startAngle * 16)), int(std::lround(span * 16)));

    painter.setPen(Qt::white);
    for (int i = 0; i < 24; ++i)
        painter.drawPoint(DialHourMark(i, w, h));
    painter.restore();
}

void HourDial::paintEvent(QPaintEvent *)
{
    QPainter painter(this);
    Paint(painter, size(), m_start, m_end);
}

void HourDial::mousePressEvent(QMouseEvent *event)
{
    if (event->button() == Qt::LeftButton)
        Q_EMIT Clicked();
    QWidget::mousePressEvent(event);
}
