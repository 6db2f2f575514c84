#pragma once

#include "base/platform/shell.h"

// The desktop's shell: addresses and documents go to the user's default
// handlers through QDesktopServices; command lines start detached, without a
// shell (ProcessShell).
class DesktopShell final : public Shell
{
public:
    bool OpenUrl(const QString &address) override;
    bool RunCommandLine(const QString &commandLine) override;
};
