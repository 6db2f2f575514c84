#pragma once

#include "gui/core/toolregistry.h"

namespace ToolKind {
inline constexpr ToolId DomainChecker{"DomainChecker"};
}

// The Domain Name Checker as a tool of the main window: its window over the
// workspace's domain list, the main window's busy animation, and its DNC
// file items and toolbar forwarded to it while it is open.
ToolDescriptor DomainCheckerTool();
