/*
 * Swallows tool-tip events while switched off; all other events pass through.
 */
#include "gui/editors/tooltipswitch.h"

#include <QEvent>

bool ToolTipSwitch::eventFilter(QObject *watched, QEvent *event)
{
    if (!m_enabled && event->type() == QEvent::ToolTip)
        return true;
    return QObject::eventFilter(watched, event);
}
