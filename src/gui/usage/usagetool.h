#pragma once

#include "gui/core/toolregistry.h"

namespace ToolKind {
inline constexpr ToolId Usage{"Usage"};
}

// The usage chart as a tool of the main window, kept up to date while it is
// open.
ToolDescriptor UsageTool();
