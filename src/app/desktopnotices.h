#pragma once

#include "base/platform/notifier.h"
#include "base/timing/allowancenotices.h"
#include "base/timing/sessionnotices.h"

class AlarmMonitor;
class TMainForm;

// Connection events as desktop notifications while the main window is out
// of sight (the alarms post theirs through AlarmWiring the same way), and
// the data allowance's warnings as messages and such notifications; an
// allowance used up that asks for it ends the session through the alarms'
// countdown.
class DesktopNotices
{
public:
    DesktopNotices(TMainForm &window, AlarmMonitor &alarms);

private:
    DBusNotifier m_desktop;
    UnseenWindowNotifier m_whenUnseen;
    SessionNotices m_sessions;
    AllowanceNotices m_allowance;
};
