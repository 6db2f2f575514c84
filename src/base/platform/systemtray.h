#pragma once

// Whether the desktop has a system tray that shows programs' icons. Asked
// whenever it matters, since a panel with a tray can come and go.
class SystemTray
{
public:
    virtual ~SystemTray() = default;
    virtual bool Available() const = 0;
};

// How the main window comes up at the program's start.
enum class StartWindow
{
    Shown,
    Minimised,
    InTray, // hidden, only the tray icon shows
};

// "Load in a minimised state" starts the window out of the way: in the tray
// when minimising goes there ("Minimise to system tray" and a tray), else
// minimised to the task bar.
StartWindow StartingWindow(bool loadMinimised, bool minimiseToTray, bool trayAvailable);

// Whether a minimised main window hides, leaving its tray icon: only with
// "Minimise to system tray" and a tray to bring it back from.
bool HidesWhenMinimised(bool minimiseToTray, bool trayAvailable);
