#pragma once

#include "base/platform/systemtray.h"

// A tray that is there or not, as the test says; none at first, like the
// offscreen platform's.
class FakeSystemTray final : public SystemTray
{
public:
    bool Present = false;
    bool Available() const override { return Present; }
};
