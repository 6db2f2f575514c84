#pragma once

#include "gui/core/toolregistry.h"

namespace ToolKind {
inline constexpr ToolId HotWeb{"HotWeb"};
}

// The bookmark manager as a tool of the main window: its window (which asks
// the HotWeb password when one is set), its file, folder, bookmark and view
// commands forwarded to it, and those commands following its state.
ToolDescriptor HotWebTool();
