/*
 * Answers whether a tray exists by asking QSystemTrayIcon directly.
 */
#include "gui/platform/qtsystemtray.h"

#include <QSystemTrayIcon>

bool QtSystemTray::Available() const
{
    return QSystemTrayIcon::isSystemTrayAvailable();
}
