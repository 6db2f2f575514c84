#pragma once

#include "base/platform/instancechannel.h"

#include <QPointer>
#include <QWidget>

class Prompter;
class Workspace;

// One copy of the desktop program per data folder. The first start holds the
// folder's lock and answers later starts on the folder's channel; a later
// start asks it to show its main window and ends with status 0. A folder held
// by a program that does not answer (a tollbeam-cli command that writes) is
// waited for a few seconds, then the start ends with a message and status 2.
class SingleInstance
{
public:
    explicit SingleInstance(Workspace &work);

    // True when this start goes on; otherwise ExitStatus() ends it.
    bool Claim(Prompter &prompter, int patienceMs = 5000);
    int ExitStatus() const { return m_exitStatus; }

    // Brings `window` to the front (out of the tray, unminimised) whenever a
    // later start asks; before it exists, the open dialog (the log-in) is.
    void ShowOnRequest(QWidget &window);

private:
    void Surface();

    Workspace &m_work;
    InstanceChannel m_channel;
    QPointer<QWidget> m_window;
    int m_exitStatus = 0;
};
