#pragma once

#include <QDialog>
#include <QPointer>
#include <QWidget>

class AlarmMonitor;
class QLabel;
class QPushButton;
class QTimer;

// A bar of 50 segments showing a value against a maximum (the seconds left
// of the grace period).
class SegmentGauge : public QWidget
{
    Q_OBJECT

public:
    static constexpr int Segments = 50;

    explicit SegmentGauge(QWidget *parent = nullptr);

    void SetRange(int maximum, int value);
    int Maximum() const { return m_maximum; }
    int Value() const { return m_value; }
    // Segments lit: the value's share of the maximum, rounded up.
    int LitSegments() const;

    QSize sizeHint() const override;

protected:
    void paintEvent(QPaintEvent *event) override;

private:
    int m_maximum = 0;
    int m_value = 0;
};

// The alert window: always on top, centred on the desktop, without
// title-bar buttons. It shows the alarm on display in the AlarmMonitor, runs
// the one-second countdown while an automatic disconnection is pending and
// forwards "Disconnect Now" and "DeActivate Alarm" to the monitor. Only the
// buttons (or the countdown) close it; Escape and the window manager's close
// are ignored.
class TAlertMessage : public QDialog
{
    Q_OBJECT

public:
    explicit TAlertMessage(AlarmMonitor &monitor, QWidget *parent = nullptr);
    ~TAlertMessage() override;

    // Takes the monitor's alert, shows the window centred and on top, and
    // starts the timer when the alert asks for it.
    void ShowAlert();

    // Closed by the monitor (or hidden); the window is on its way out.
    bool IsClosing() const { return m_closing; }

public Q_SLOTS:
    void reject() override;

protected:
    void closeEvent(QCloseEvent *event) override;
    void hideEvent(QHideEvent *event) override;

private:
    void UpdateFromMonitor();
    void CloseFromMonitor();
    void CentreOnScreen();

    AlarmMonitor &m_monitor;
    QLabel *m_heading = nullptr;
    QLabel *m_message = nullptr;
    SegmentGauge *m_gauge = nullptr;
    QPushButton *m_disconnect = nullptr;
    QPushButton *m_deactivate = nullptr;
    QTimer *m_timer = nullptr;
    bool m_closing = false;
};

// Makes the alert window when an alarm fires and lets it go when it closes.
// The main window keeps one for its AlarmMonitor.
class AlertWindowHost : public QObject
{
    Q_OBJECT

public:
    // `windowParent` may be null (a window of its own). The host must go
    // before the monitor.
    AlertWindowHost(AlarmMonitor &monitor, QWidget *windowParent = nullptr,
                    QObject *parent = nullptr);
    ~AlertWindowHost() override;

private:
    void Show();

    AlarmMonitor &m_monitor;
    QPointer<QWidget> m_windowParent;
    QPointer<TAlertMessage> m_window;
};
