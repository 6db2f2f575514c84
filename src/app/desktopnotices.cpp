#include "desktopnotices.h"

#include "gui/core/mainform.h"

DesktopNotices::DesktopNotices(TMainForm &window)
    : m_whenUnseen(m_desktop, [&window] { return !window.isVisible() || window.isMinimized(); }),
      m_sessions(window.Services().Engine, window.Services().Work, m_whenUnseen),
      m_allowance(window.Services().Engine, window.Services().Work, window.Services().Prompts,
                  m_whenUnseen)
{
}
