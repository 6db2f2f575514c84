#pragma once

#include "gui/core/mainwiring.h"

class TMainForm;

// Makes the bookmark manager a tool of the main window: its factory (which
// asks the HotWeb password when one is set), the main window's HotWeb items
// forwarded to it, and those items following its state.
void RegisterHotWeb(TMainForm &window, ShowHelpFunction showHelp);
