/*
 * StartingWindow reuses HidesWhenMinimised, so a window loaded minimised goes to the tray exactly
 * when a later minimise would hide it.
 */
#include "base/platform/systemtray.h"

StartWindow StartingWindow(bool loadMinimised, bool minimiseToTray, bool trayAvailable)
{
    if (!loadMinimised)
        return StartWindow::Shown;
    return HidesWhenMinimised(minimiseToTray, trayAvailable) ? StartWindow::InTray
                                                             : StartWindow::Minimised;
}

bool HidesWhenMinimised(bool minimiseToTray, bool trayAvailable)
{
    return minimiseToTray && trayAvailable;
}
