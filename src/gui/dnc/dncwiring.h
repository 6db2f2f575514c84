#pragma once

#include "gui/core/mainwiring.h"

class TMainForm;

// Makes the Domain Name Checker a tool of the main window: its window over
// the workspace's domain list, the main window's busy animation, and the
// DNC file items and toolbar forwarded to it while it is open.
void RegisterDomainChecker(TMainForm &window, ShowHelpFunction showHelp);
