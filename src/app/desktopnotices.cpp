/*
 * Wires session and allowance notices to one desktop notifier, gated on whether the main window is
 * hidden or minimized, and routes the allowance's disconnect to the alarms' countdown.
 */
#include "desktopnotices.h"

#include "base/alarms/alarmcheck.h"
#include "base/timing/timingengine.h"
#include "gui/core/mainform.h"

// Members are built in declaration order, so m_desktop exists before m_whenUnseen takes it.
DesktopNotices::DesktopNotices(TMainForm &window, AlarmMonitor &alarms)
    : m_whenUnseen(m_desktop, [&window] { return !window.isVisible() || window.isMinimized(); }),
      m_sessions(window.Services().Engine, window.Services().Work, m_whenUnseen),
      m_allowance(window.Services().Engine, window.Services().Work, window.Services().Prompts,
                  m_whenUnseen)
{
    TimingEngine &engine = window.Services().Engine;
    m_allowance.SetDisconnectAlert([&alarms, &engine](const QString &message) {
        return alarms.RaiseDisconnectAlert(engine.SessionActive(), message, DefaultGraceSeconds);
    });
}
