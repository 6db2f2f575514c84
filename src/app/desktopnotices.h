#pragma once

#include "base/platform/notifier.h"
#include "base/timing/allowancenotices.h"
#include "base/timing/sessionnotices.h"

class TMainForm;

// Connection events as desktop notifications while the main window is out
// of sight (the alarms post theirs through AlarmWiring the same way), and
// the data allowance's warnings as messages and such notifications.
class DesktopNotices
{
public:
    explicit DesktopNotices(TMainForm &window);

private:
    DBusNotifier m_desktop;
    UnseenWindowNotifier m_whenUnseen;
    SessionNotices m_sessions;
    AllowanceNotices m_allowance;
};
