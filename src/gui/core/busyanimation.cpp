/*
 * Draws a small busy indicator: a ring of twelve dots around a centre dot, driven entirely by its
 * caller. Start and Stop switch the mode and reset the frame to 0. Step advances one frame only
 * while running. No timer lives here, so the caller sets the animation's pace.
 */
#include "gui/core/busyanimation.h"

#include <QPainter>
#include <QPainterPath>

#include <cmath>

BusyAnimation::BusyAnimation(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("pbMainAnim"));
    setFixedSize(47, 36);
    // The opaque flag is valid only because paintEvent first fills the whole rectangle with black.
    setAttribute(Qt::WA_OpaquePaintEvent);
}

void BusyAnimation::Start()
{
    m_frame = 0;
    m_running = true;
    update();
}

void BusyAnimation::Stop()
{
    m_frame = 0;
    m_running = false;
    update();
}

void BusyAnimation::Step()
{
    if (!m_running)
        return;
    m_frame = (m_frame + 1) % FrameCount;
    update();
}

void BusyAnimation::paintEvent(QPaintEvent *)
{
    // Twelve beads on a ring; the lit bead and its fading tail turn one step
    // per frame. Idle, the ring shows one steady amber bead at the top.
    QPainter p(this);
    p.fillRect(rect(), Qt::black);
    p.setRenderHint(QPainter::Antialiasing);
    const QPointF centre(width() / 2.0, height() / 2.0);
    const double radius = 12.0;
    for (int i = 0; i < FrameCount; ++i) {
        // Dot 0 sits at the top (-90 degrees), and each later dot is 30 degrees further round.
        // Screen y grows downwards, so the ring runs clockwise.
        const double angle = (i * 30.0 - 90.0) * M_PI / 180.0;
        const QPointF at(centre.x() + radius * std::cos(angle),
                         centre.y() + radius * std::sin(angle));
        QColor colour(40, 60, 40);
        if (m_running) {
            // This counts how many steps dot i trails the current frame. At frame 2, dot 2 trails
            // by 0, dot 1 by 1, dot 0 by 2 and dot 11 by 3, so those four are lit with values 255,
            // 205, 155 and 105.
            const int behind = (m_frame - i + FrameCount) % FrameCount;
            if (behind < 4)
                colour = QColor::fromHsv(110, 255, 255 - behind * 50);
        } else if (i == 0) {
            colour = QColor(255, 176, 0);
        }
        p.setPen(Qt::NoPen);
        p.setBrush(colour);
        p.drawEllipse(at, 2.6, 2.6);
    }
    p.setBrush(m_running ? QColor(120, 255, 120) : QColor(255, 176, 0));
    p.drawEllipse(centre, 3.0, 3.0);
}
