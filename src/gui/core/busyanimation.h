#pragma once

#include <QWidget>

// The paint box at the top of the left button bar: a still beam while idle,
// a turning beam of twelve frames while a tool works.
class BusyAnimation : public QWidget
{
    Q_OBJECT

public:
    static constexpr int FrameCount = 12;

    explicit BusyAnimation(QWidget *parent = nullptr);

    int Frame() const { return m_frame; }
    bool Running() const { return m_running; }

    void Start();
    void Stop();
    // One animation step: the next frame, wrapping from 11 to 0.
    void Step();

    QSize sizeHint() const override { return {47, 36}; }

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_frame = 0;
    bool m_running = false;
};
