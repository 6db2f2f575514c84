#pragma once

#include "gui/core/toolregistry.h"

namespace ToolKind {
inline constexpr ToolId TraceRoute{"TraceRoute"};
inline constexpr ToolId Ping{"Ping"};
inline constexpr ToolId DateTime{"DateTime"};
inline constexpr ToolId NSLookup{"NSLookup"};
} // namespace ToolKind

// The network tools of the main window; each turns the busy animation while
// it works.
ToolDescriptor TraceRouteTool();
ToolDescriptor PingTool();
// Sets the clock through timedated on the system bus.
ToolDescriptor DateTimeTool();
ToolDescriptor NSLookupTool();
