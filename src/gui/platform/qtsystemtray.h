#pragma once

#include "base/platform/systemtray.h"

// The desktop's tray as Qt finds it (a status notifier host on D-Bus, or an
// XEmbed tray).
class QtSystemTray final : public SystemTray
{
public:
    bool Available() const override;
};
