#pragma once

#include "gui/core/toolregistry.h"

#include <vector>

// The program's tools, in the order of the left bar and the Utilities menu.
// The main window opens the first at its start.
std::vector<ToolMaker> ProgramTools();
