/*
 * Shows an alarm's alert in a top-most dialog and keeps it in step with an AlarmMonitor. The
 * monitor's AlertChanged refreshes the message, gauge and deactivate button, and AlertClosed
 * closes the window; the buttons and a one-second timer call back into the monitor.
 * AlertWindowHost makes the dialog on AlertShown and marks it to delete itself on close. It makes
 * a new dialog when the old one is already closing. The m_closing flag decides whether the
 * window's going is reported back with AlertGone, so the monitor hears at most once of a window it
 * did not close itself.
 */
#include "gui/alarms/alertmessage.h"

#include "base/alarms/alarmcheck.h"
#include "base/alarms/alarmkinds.h"
#include "gui/widgets/icons.h"

#include <QCloseEvent>
#include <QGuiApplication>
#include <QHBoxLayout>
#include <QHideEvent>
#include <QLabel>
#include <QPainter>
#include <QPushButton>
#include <QScreen>
#include <QTimer>
#include <QVBoxLayout>

namespace {
constexpr int CountdownIntervalMs = 1000;
constexpr int MessagePointSize = 16;
constexpr int HeadingPointSize = 12;
} // namespace

SegmentGauge::SegmentGauge(QWidget *parent) : QWidget(parent)
{
    setObjectName(QStringLiteral("AlertGauge"));
}

void SegmentGauge::SetRange(int maximum, int value)
{
    m_maximum = maximum;
    m_value = value;
    update();
}

int SegmentGauge::LitSegments() const
{
    // An empty range, or a value of zero or less, lights nothing; this also keeps the division
    // below from dividing by zero.
    if (m_maximum <= 0 || m_value <= 0)
        return 0;
    // Rounds up so any positive value lights at least one segment. With maximum 30, value 1 gives
    // (50 + 29) / 30 = 2, and value 30 gives exactly 50. The product is taken in 64 bits so value
    // times 50 cannot overflow, and a value past the maximum is capped at 50 segments.
    const qint64 lit = (qint64(m_value) * Segments + m_maximum - 1) / m_maximum;
    return int(qMin<qint64>(lit, Segments));
}

QSize SegmentGauge::sizeHint() const
{
    return {Segments * 6, 14};
}

void SegmentGauge::paintEvent(QPaintEvent *)
{
    QPainter p(this);
    const int lit = LitSegments();
    // Each segment gets an equal share of the width and is drawn one pixel in from every side, so
    // dark gaps separate the segments; a segment is never narrower than one pixel.
    const qreal step = qreal(width()) / Segments;
    const QColor on(0xE0, 0x30, 0x30);
    const QColor off(0x40, 0x40, 0x40);
    for (int i = 0; i < Segments; ++i) {
        const QRectF r(i * step + 1, 1, qMax<qreal>(1, step - 2), height() - 2);
        p.fillRect(r, i < lit ? on : off);
    }
}

TAlertMessage::TAlertMessage(AlarmMonitor &monitor, QWidget *parent)
    : QDialog(parent), m_monitor(monitor)
{
    setObjectName(QStringLiteral("AlertMessage"));
    setWindowTitle(QStringLiteral("AlertMessage"));
    // CustomizeWindowHint with only the title hint leaves the title bar without close, minimise or
    // maximise buttons.
    setWindowFlags(Qt::Dialog | Qt::CustomizeWindowHint | Qt::WindowTitleHint |
                   Qt::WindowStaysOnTopHint);
    setWindowIcon(TollbeamIcon(QStringLiteral("alarms")));
    setModal(false);

    auto *outer = new QVBoxLayout(this);
    auto *panel = new QFrame(this);
    panel->setObjectName(QStringLiteral("AlertPanel"));
    panel->setAutoFillBackground(true);
    QPalette black = panel->palette();
    black.setColor(QPalette::Window, Qt::black);
    black.setColor(QPalette::WindowText, Qt::white);
    panel->setPalette(black);
    outer->addWidget(panel);

    auto *panelLayout = new QVBoxLayout(panel);
    auto *top = new QHBoxLayout;
    auto *icon = new QLabel(panel);
    icon->setPixmap(TollbeamIcon(QStringLiteral("alarms")).pixmap(48, 48));
    top->addWidget(icon, 0, Qt::AlignTop);
    auto *texts = new QVBoxLayout;
    m_heading = new QLabel(AlarmTexts::AlertHeading(), panel);
    m_heading->setObjectName(QStringLiteral("LabelHeading"));
    QFont headingFont = m_heading->font();
    headingFont.setPointSize(HeadingPointSize);
    headingFont.setBold(true);
    m_heading->setFont(headingFont);
    texts->addWidget(m_heading);
    m_message = new QLabel(panel);
    m_message->setObjectName(QStringLiteral("LabelMessage"));
    m_message->setWordWrap(true);
    QFont messageFont = m_message->font();
    messageFont.setPointSize(MessagePointSize);
    m_message->setFont(messageFont);
    m_message->setMinimumWidth(360);
    texts->addWidget(m_message);
    top->addLayout(texts, 1);
    panelLayout->addLayout(top);
    m_gauge = new SegmentGauge(panel);
    m_gauge->setMinimumHeight(14);
    panelLayout->addWidget(m_gauge);

    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    m_disconnect = new QPushButton(tr("Disconnect Now"), this);
    m_disconnect->setObjectName(QStringLiteral("ButtonDisconnect"));
    m_deactivate = new QPushButton(tr("DeActivate Alarm"), this);
    m_deactivate->setObjectName(QStringLiteral("ButtonDeactivate"));
    buttons->addWidget(m_disconnect);
    buttons->addWidget(m_deactivate);
    outer->addLayout(buttons);
    // Enter presses Disconnect Now rather than DeActivate Alarm.
    m_disconnect->setDefault(true);

    m_timer = new QTimer(this);
    m_timer->setObjectName(QStringLiteral("TimerCountdown"));
    m_timer->setInterval(CountdownIntervalMs);
    // Each tick goes to the monitor. The window keeps no count of its own and shows only what
    // UpdateFromMonitor reads back.
    connect(m_timer, &QTimer::timeout, this, [this] { m_monitor.CountdownTick(); });
    connect(m_disconnect, &QPushButton::clicked, this, [this] { m_monitor.DisconnectNow(); });
    connect(m_deactivate, &QPushButton::clicked, this, [this] { m_monitor.DeactivateAlarm(); });
    connect(&m_monitor, &AlarmMonitor::AlertChanged, this, &TAlertMessage::UpdateFromMonitor);
    connect(&m_monitor, &AlarmMonitor::AlertClosed, this, &TAlertMessage::CloseFromMonitor);
}

TAlertMessage::~TAlertMessage()
{
    m_timer->stop();
    // A window destroyed before the monitor closed it, and before any hide by the program, still
    // tells the monitor it is gone. After CloseFromMonitor or a non-spontaneous hide, m_closing is
    // set and the monitor is not told again.
    if (!m_closing)
        m_monitor.AlertGone();
}

void TAlertMessage::ShowAlert()
{
    // The alert is read before sizing, so adjustSize fits the new message text and CentreOnScreen
    // centres the final size.
    UpdateFromMonitor();
    adjustSize();
    CentreOnScreen();
    show();
    raise();
    activateWindow();
    // The host also calls this on a window that is already open, so the timer is stopped again
    // when the new alert has no countdown.
    if (m_monitor.Alert().TimerOn)
        m_timer->start();
    else
        m_timer->stop();
}

void TAlertMessage::UpdateFromMonitor()
{
    const AlertState &a = m_monitor.Alert();
    m_message->setText(a.Message);
    m_gauge->setVisible(a.GaugeVisible);
    m_gauge->SetRange(a.GaugeMaximum, a.GaugeValue);
    m_deactivate->setVisible(a.DeactivateVisible);
}

void TAlertMessage::CloseFromMonitor()
{
    // m_closing is set before close() because closeEvent refuses every close that comes without
    // it. The hideEvent that follows then finds the flag set and does not report back to the
    // monitor.
    m_timer->stop();
    m_closing = true;
    close();
}

void TAlertMessage::CentreOnScreen()
{
    const QScreen *screen = QGuiApplication::primaryScreen();
    // Without a primary screen the window stays where the system placed it.
    if (!screen)
        return;
    // frameGeometry includes the window frame, so the whole window, not just its contents, is
    // centred in the available area (the screen less task bars).
    QRect frame = frameGeometry();
    frame.moveCenter(screen->availableGeometry().center());
    move(frame.topLeft());
}

void TAlertMessage::reject()
{
    // Escape does not dismiss an alarm; the buttons decide.
}

void TAlertMessage::closeEvent(QCloseEvent *event)
{
    // The window manager's close, and any other close the monitor did not ask for, is refused.
    if (!m_closing) {
        event->ignore();
        return;
    }
    m_timer->stop();
    // Not QDialog's: that would ask reject(), which keeps the alarm up.
    event->accept();
}

void TAlertMessage::hideEvent(QHideEvent *event)
{
    QDialog::hideEvent(event);
    // Spontaneous hides come from the window system and leave the alert and its countdown running.
    // Only a hide made by the program counts as the window going away.
    if (event->spontaneous())
        return;
    m_timer->stop();
    // The monitor is told only once: when the hide follows CloseFromMonitor, the flag is already
    // set.
    if (!m_closing) {
        m_closing = true;
        m_monitor.AlertGone();
    }
}

AlertWindowHost::AlertWindowHost(AlarmMonitor &monitor, QWidget *windowParent, QObject *parent)
    : QObject(parent), m_monitor(monitor), m_windowParent(windowParent)
{
    connect(&m_monitor, &AlarmMonitor::AlertShown, this, &AlertWindowHost::Show);
}

AlertWindowHost::~AlertWindowHost()
{
    // A window still open when the host goes is deleted here. The QPointer is null when the window
    // has already deleted itself, and deleting null does nothing.
    delete m_window.data();
}

void AlertWindowHost::Show()
{
    // A window the monitor has closed may still exist, because WA_DeleteOnClose deletes it later.
    // It is let go, and a fresh window is made rather than the closing one shown again.
    if (m_window && m_window->IsClosing()) {
        m_window->deleteLater();
        m_window.clear();
    }
    if (!m_window) {
        m_window = new TAlertMessage(m_monitor, m_windowParent);
        // A close by the monitor then deletes the window, and the QPointer clears itself.
        m_window->setAttribute(Qt::WA_DeleteOnClose);
    }
    m_window->ShowAlert();
}
