#pragma once

#include <QColor>
#include <QWidget>

class QPainter;

// The 24-hour dial of the tariff editor: a black box with a green sector
// from the window's start clockwise to its end and white pixels at the 24
// hour marks; midnight at the top, 6:00 on the right.
class HourDial : public QWidget
{
    Q_OBJECT

public:
    static constexpr int DesignSize = 93;
    static const QColor SectorColour;

    explicit HourDial(QWidget *parent = nullptr);

    void SetWindow(int startSeconds, int endSeconds);
    int StartSeconds() const { return m_start; }
    int EndSeconds() const { return m_end; }

    // Draws the dial for a window into a box of `size` at the painter's origin.
    static void Paint(QPainter &painter, QSize size, int startSeconds, int endSeconds);

    QSize sizeHint() const override { return {DesignSize, DesignSize}; }

Q_SIGNALS:
    void Clicked();

protected:
    void paintEvent(QPaintEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;

private:
    int m_start = 0;
    int m_end = 0;
};
