#pragma once

#include "gui/core/toolregistry.h"

namespace ToolKind {
inline constexpr ToolId InternetTimer{"InternetTimer"};
}

// The Internet Timer: the main window's first tool, kept in step with the
// timing engine; its Timer menu holds the call log's commands.
ToolDescriptor InternetTimerTool();
